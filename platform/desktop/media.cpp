/*
 * Checks and plays wave files, and counts the sound outputs. Open validates the file and, where a
 * device exists, prepares a Qt sound effect; Play then starts it from the beginning. Without an
 * effect a play still counts as started but is silent, and lasts until FinishPlaying or Close. The
 * end of a play goes through Finished, which the effect's signals and FinishPlaying share, with
 * playing_ telling whether a notification is still due.
 */
#include "platform/desktop/media.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/runtime/typinfo.h"

#ifdef VR_HAVE_QT_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QObject>
#include <QSoundEffect>
#include <QUrl>
#endif

std::function<unsigned()> WaveOutDeviceCountHook;

unsigned WaveOutDeviceCount() {
  if (WaveOutDeviceCountHook) return WaveOutDeviceCountHook();
#ifdef VR_HAVE_QT_MULTIMEDIA
  return static_cast<unsigned>(QMediaDevices::audioOutputs().size());
#else
  return 0;
#endif
}

namespace {
std::uint32_t LittleEndian32(const unsigned char* p) {
  // The top byte is widened to unsigned first, because shifting it as an int could reach the sign
  // bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

bool IsWaveFile(const String& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return false;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
  bool format = false;
  // Walk the chunks: a format chunk must come before the data chunk.
  for (int guard = 0; guard < 64; ++guard) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) return false;
    const std::uint32_t size = LittleEndian32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return false;
      format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      return format;
    }
    // Chunks are padded to an even length and the size leaves the pad byte out: a size of 5 skips
    // 6 bytes.
    in.seekg(size + (size & 1), std::ios::cur);
    if (!in) return false;
  }
  return false;
}

struct TMediaPlayer::Impl {
#ifdef VR_HAVE_QT_MULTIMEDIA
  std::unique_ptr<QSoundEffect> effect;
#endif
};

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TComponent(AOwner), d_(std::make_unique<Impl>()) {}

TMediaPlayer::~TMediaPlayer() { Close(); }

bool TMediaPlayer::Open() {
  Close();
  if (fileName_.empty() || !IsWaveFile(fileName_)) return false;
  open_ = true;
#ifdef VR_HAVE_QT_MULTIMEDIA
  if (WaveOutDeviceCount() > 0) {
    d_->effect = std::make_unique<QSoundEffect>();
    d_->effect->setSource(QUrl::fromLocalFile(QString::fromStdString(fileName_)));
    QObject::connect(d_->effect.get(), &QSoundEffect::playingChanged, [this] {
      if (d_->effect && !d_->effect->isPlaying() && playing_) Finished();
    });
    // A file the device cannot play ends its play at once.
    QObject::connect(d_->effect.get(), &QSoundEffect::statusChanged, [this] {
      if (d_->effect && d_->effect->status() == QSoundEffect::Error && playing_) Finished();
    });
  }
#endif
  return true;
}

void TMediaPlayer::Close() {
#ifdef VR_HAVE_QT_MULTIMEDIA
  if (d_->effect) {
    // Disconnected before stopping, since playing_ is still true here and the stop would otherwise
    // raise OnNotify for a play that was closed, not finished.
    d_->effect->disconnect();
    d_->effect->stop();
    d_->effect.reset();
  }
#endif
  open_ = false;
  playing_ = false;
}

bool TMediaPlayer::Play() {
  if (!open_) return false;
  ++playCount_;
  playing_ = true;
  audible_ = false;
#ifdef VR_HAVE_QT_MULTIMEDIA
  if (d_->effect) {
    d_->effect->stop();
    d_->effect->play();
    audible_ = true;
  }
#endif
  return true;
}

bool TMediaPlayer::Playing() const { return playing_; }

void TMediaPlayer::FinishPlaying() {
#ifdef VR_HAVE_QT_MULTIMEDIA
  if (d_->effect) d_->effect->stop();
#endif
  // Stopping the effect may already have called Finished through its signal; the check keeps the
  // notification from coming twice.
  if (playing_) Finished();
}

void TMediaPlayer::Finished() {
  // Cleared before the handler runs, so the handler sees an ended play and may start a new one.
  playing_ = false;
  if (OnNotify) OnNotify(this);
}

namespace {
const TRegisterClass<TMediaPlayer, TComponent> regMediaPlayer("TMediaPlayer", {
    Event("OnNotify", &TMediaPlayer::OnNotify),
});
}  // namespace
