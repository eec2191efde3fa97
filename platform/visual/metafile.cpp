// Metafiles: the file's structure is checked here, then the enhanced or the
// old format is turned into SVG by its converter library and played through
// Qt's SVG renderer. The converters were written for trusted files and read
// past malformed records, so they run in a child process: a file that makes
// them fault costs the child, never the program.
#include "platform/visual/metafile.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/visual/graphics_qt.h"

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace {

// An inch is 2540 hundredths of a millimetre, so 2540 of them make 96 screen pixels.
constexpr int kScreenDpi = 96;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kEmrHeader = 1, kEmrEof = 14, kEmrLastType = 122;
// Bounds the work spent on a file made of a great many tiny records.
constexpr std::size_t kMaxRecords = 4'000'000;
// A converter that has not answered by then is taken as stuck on the file.
constexpr int kConvertSeconds = 20;

// Reads byte by byte, so neither alignment nor the host's byte order matters. The casts to
// unsigned char keep bytes above 0x7F from extending their sign. There is no range check here: the
// caller must know that four bytes exist at the offset.
std::uint32_t LeU32(const String& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::int32_t LeI32(const String& b, std::size_t at) { return static_cast<std::int32_t>(LeU32(b, at)); }
unsigned LeU16(const String& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
// The narrowing restores the sign: 0xFFFF reads as -1. Frame corners can be negative.
int LeI16(const String& b, std::size_t at) { return static_cast<std::int16_t>(LeU16(b, at)); }

// Rounds halves away from zero: 5 / 2 gives 3 and -5 / 2 gives -3. The divisor must not be zero.
// Callers multiply in long long before they get here.
int RoundDiv(long long num, long long den) {
  return static_cast<int>(std::llround(static_cast<double>(num) / static_cast<double>(den)));
}

// Filled by whichever parser accepts the file; the values count only when that parser returned
// true.
struct Header {
  bool enhanced = true;
  int mmWidth = 0, mmHeight = 0;  // hundredths of a millimetre
  int width = 0, height = 0;      // screen pixels
  // Enhanced: the picture frame in the reference device's pixels, which is
  // the unit of the converter's drawing. Old: the frame in points.
  double frameLeft = 0, frameTop = 0, frameWidth = 0, frameHeight = 0;
};

// The header and the chain of records must hold together and end in an
// end-of-file record; anything else is not a metafile we read.
bool ParseEmf(const String& b, Header& h) {
  const std::size_t len = b.size();
  // The fixed fields read below end at byte 88, so the length test has to come first.
  if (len < 88 || LeU32(b, 0) != kEmrHeader || LeU32(b, 40) != kEmfSignature) return false;
  std::uint32_t headerSize = LeU32(b, 4);
  if (headerSize < 88 || headerSize > len || headerSize % 4 != 0) return false;
  std::uint32_t descChars = LeU32(b, 64), descAt = LeU32(b, 68);
  // The description, two bytes a character, must lie inside the header record and after its fixed
  // fields. The sum is made in 64 bits, since an offset near the 32-bit limit would wrap around
  // and pass.
  if (descChars != 0 &&
      (descAt < 88 || static_cast<std::uint64_t>(descAt) + 2ull * descChars > headerSize))
    return false;
  std::size_t at = 0, records = 0;
  bool ended = false;
  while (!ended) {
    // A file that stops before its end record fails here, because the next eight bytes are not
    // there.
    if (at + 8 > len || ++records > kMaxRecords) return false;
    std::uint32_t type = LeU32(b, at), size = LeU32(b, at + 4);
    // The minimum of 8 makes each pass advance. Comparing with len - at avoids an addition that
    // could overflow, and at never exceeds len.
    if (size < 8 || size % 4 != 0 || size > len - at) return false;
    if (type == 0 || type > kEmrLastType || (type == kEmrHeader && at != 0)) return false;
    // The walk stops at the end record; bytes after it are not looked at.
    ended = type == kEmrEof;
    at += size;
  }
  // Held in 64 bits so that the differences of two 32-bit corners cannot overflow.
  long long fl = LeI32(b, 24), ft = LeI32(b, 28), fr = LeI32(b, 32), fb = LeI32(b, 36);
  long long devW = LeI32(b, 72), devH = LeI32(b, 76), mmW = LeI32(b, 80), mmH = LeI32(b, 84);
  if (fr <= fl || fb <= ft) return false;
  h.enhanced = true;
  h.mmWidth = static_cast<int>(fr - fl);
  h.mmHeight = static_cast<int>(fb - ft);
  // A frame 5080 hundredths wide gives 5080 * 96 / 2540 = 192 pixels. At least one pixel is kept,
  // because Empty takes a size of 0 for no picture.
  h.width = std::max(1, RoundDiv(h.mmWidth * static_cast<long long>(kScreenDpi), 2540));
  h.height = std::max(1, RoundDiv(h.mmHeight * static_cast<long long>(kScreenDpi), 2540));
  // Frame to reference pixels; without a sane reference device, screen pixels.
  double sx = devW > 0 && mmW > 0 ? double(devW) / (double(mmW) * 100) : kScreenDpi / 2540.0;
  // The device size is in whole millimetres and the frame in hundredths, hence the 100. A device
  // of 1080 pixels over 270 mm gives 0.04 pixels per hundredth. Each axis falls back by itself.
  double sy = devH > 0 && mmH > 0 ? double(devH) / (double(mmH) * 100) : kScreenDpi / 2540.0;
  // The converter's drawing starts at the bounds' corner.
  h.frameLeft = fl * sx - LeI32(b, 8);
  // With a frame top of 1000, a scale of 0.04 and bounds starting at 25, the frame starts at 40 -
  // 25 = 15 in the drawing.
  h.frameTop = ft * sy - LeI32(b, 12);
  h.frameWidth = (fr - fl) * sx;
  h.frameHeight = (fb - ft) * sy;
  return true;
}

// Only the placeable form, which says how large the picture is.
bool ParseWmf(const String& b, Header& h) {
  const std::size_t len = b.size();
  // 22 bytes of placeable header, then 18 bytes of the format's own header.
  if (len < 22 + 18 || LeU32(b, 0) != kPlaceableKey) return false;
  int left = LeI16(b, 6), top = LeI16(b, 8), right = LeI16(b, 10), bottom = LeI16(b, 12);
  unsigned inch = LeU16(b, 14);
  if (inch == 0 || right <= left || bottom <= top) return false;
  const std::size_t meta = 22;
  unsigned type = LeU16(b, meta), headerWords = LeU16(b, meta + 2), version = LeU16(b, meta + 4);
  // The header length is counted in 16-bit words: nine are the 18 bytes skipped before the first
  // record.
  if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x100 && version != 0x300)) return false;
  std::size_t at = meta + 18, records = 0;
  bool ended = false;
  while (!ended) {
    if (at + 6 > len || ++records > kMaxRecords) return false;
    std::uint64_t words = LeU32(b, at);
    // Records are also sized in words, and three hold just the size and the function number. The
    // 64-bit type keeps the doubling from overflowing.
    if (words < 3 || words * 2 > len - at) return false;
    // Function number 0 is the end record.
    ended = LeU16(b, at + 4) == 0;
    at += words * 2;
  }
  h.enhanced = false;
  // The frame is in units of which inch make one inch. With 1440 to the inch, a width of 2880
  // gives 5080 hundredths of a millimetre, 192 pixels and 144 points.
  h.mmWidth = RoundDiv((right - left) * 2540ll, inch);
  h.mmHeight = RoundDiv((bottom - top) * 2540ll, inch);
  h.width = std::max(1, RoundDiv((right - left) * static_cast<long long>(kScreenDpi), inch));
  h.height = std::max(1, RoundDiv((bottom - top) * static_cast<long long>(kScreenDpi), inch));
  h.frameLeft = left * 72.0 / inch;
  h.frameTop = top * 72.0 / inch;
  h.frameWidth = (right - left) * 72.0 / inch;
  h.frameHeight = (bottom - top) * 72.0 / inch;
  return true;
}

// ---- the converters (run in the child) ----

bool EmfToSvg(String bytes, String& svg) {
  generatorOptions options{};
  char ns[] = "";
  options.nameSpace = ns;
  options.svgDelimiter = true;
  options.emfplus = true;
  char* out = nullptr;
  std::size_t outLength = 0;
  int ok = emf2svg(bytes.data(), bytes.size(), &out, &outLength, &options);
  if (out) svg.assign(out, outLength);
  // The converter allocates the buffer and the caller frees it, also after a failed conversion.
  std::free(out);
  return ok != 0 && !svg.empty();
}

// Opens the bytes in memory, scans them, sets up the SVG device and then plays the records into
// it. Past the creation step, success and failure both end in wmf_api_destroy.
bool WmfToSvg(String bytes, const Header& h, String& svg) {
  wmfAPI* api = nullptr;
  wmfAPI_Options options{};
  options.function = wmf_svg_function;
  unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    return false;
  }
  bool ok = false;
  // Receives the extent the scan finds, which is then passed over in favour of the placeable
  // frame.
  wmfD_Rect box{};
  if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<long>(bytes.size())) ==
          wmf_E_None &&
      wmf_scan(api, 0, &box) == wmf_E_None) {
    wmf_svg_t* dev = WMF_SVG_GetData(api);
    // Without a file the stream collects its output in memory, and destroying the stream hands it
    // over.
    dev->out = wmf_stream_create(api, nullptr);
    char description[] = "";
    dev->Description = description;
    dev->flags |= WMF_SVG_INLINE_IMAGES;
    // The placeable frame, not the drawing's extent, is the picture.
    dev->bbox.TL.x = static_cast<float>(h.frameLeft);
    dev->bbox.TL.y = static_cast<float>(h.frameTop);
    dev->bbox.BR.x = static_cast<float>(h.frameLeft + h.frameWidth);
    dev->bbox.BR.y = static_cast<float>(h.frameTop + h.frameHeight);
    dev->width = static_cast<unsigned>(h.width);
    dev->height = static_cast<unsigned>(h.height);
    wmfD_Rect playBox = dev->bbox;
    ok = wmf_play(api, 0, &playBox) == wmf_E_None;
    char* mem = nullptr;
    unsigned long memLength = 0;
    wmf_stream_destroy(api, dev->out, &mem, &memLength);  // the library frees it with the api
    // The text must be copied before the api is destroyed, as that frees mem.
    if (ok && mem) svg.assign(mem, memLength);
  }
  wmf_api_destroy(api);
  return ok && !svg.empty();
}

// A pipe may take fewer bytes than offered, so the rest is offered again until all are written. An
// interrupted call is repeated.
bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Runs the converter in a child process and collects what it writes. False
// when it failed, crashed or took too long.
bool ConvertApart(const String& bytes, const Header& h, String& svg) {
  // The child writes the SVG into this pipe and the parent reads it until the end or the deadline.
  // The exit status then tells whether the text is complete.
  int fds[2];
  if (::pipe(fds) != 0) return false;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    String out;
    bool ok = h.enhanced ? EmfToSvg(bytes, out) : WmfToSvg(bytes, h, out);
    // _exit skips the exit handlers and buffered output inherited from the parent. The status is 0
    // only when the conversion worked and all of its text was written.
    _exit(ok && WriteAll(fds[1], out.data(), out.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  // The parent's write end is closed by now; while it stayed open, read would never report the end
  // of the output.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConvertSeconds);
  bool timedOut = false;
  char buf[65536];
  for (;;) {
    // Worked out anew on each pass, so neither interruptions nor output arriving in small pieces
    // extend the time allowed.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    // A poll that ran out of time goes back to the deadline test, which ends the loop.
    if (r <= 0) continue;
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // 0 is the end of the output and a negative count a read error; the checks after the loop
    // decide whether the text counts.
    if (n <= 0) break;
    svg.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // A stuck child must be killed before the wait, which would otherwise block on it. The wait also
  // clears away the finished process.
  if (timedOut) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has not exited normally, so the part of the SVG it wrote before a
  // crash is refused.
  return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !svg.empty();
}

[[noreturn]] void Invalid(const String& name) {
  throw EInvalidGraphic("Bildfilen \"" + name + "\" är ingen metafil som kan läsas");
}

}  // namespace

// Shared between the copies that Assign makes and left unchanged once loaded. The original bytes
// are kept for SaveToFile.
struct TMetafile::Impl {
  String bytes;
  std::unique_ptr<QSvgRenderer> svg;
};

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

// The loaded picture is shared, while the sizes are copied, so resizing one metafile leaves the
// other as it was.
void TMetafile::Assign(const TMetafile& o) {
  if (&o == this) return;
  d_ = o.d_;
  width_ = o.width_;
  height_ = o.height_;
  mmWidth_ = o.mmWidth_;
  mmHeight_ = o.mmHeight_;
  enhanced_ = o.enhanced_;
  transparent_ = o.transparent_;
  Changed();
}

// A loaded picture whose width or height was set to 0 also counts as empty.
bool TMetafile::Empty() const { return !d_ || width_ <= 0 || height_ <= 0; }

void TMetafile::Clear() {
  // Gives up only this object's share; other metafiles assigned from it keep the picture.
  d_.reset();
  width_ = height_ = mmWidth_ = mmHeight_ = 0;
  Changed();
}

// Keeps the two units in step: 192 pixels set 5080 hundredths of a millimetre.
void TMetafile::SetWidth(int w) {
  if (w == width_) return;
  width_ = w;
  mmWidth_ = RoundDiv(w * 2540ll, kScreenDpi);
  Changed();
}

void TMetafile::SetHeight(int h) {
  if (h == height_) return;
  height_ = h;
  mmHeight_ = RoundDiv(h * 2540ll, kScreenDpi);
  Changed();
}

// The given value is kept exactly and only the pixels are rounded: 1000 hundredths come to 37.8,
// so 38 pixels.
void TMetafile::SetMMWidth(int v) {
  if (v == mmWidth_) return;
  mmWidth_ = v;
  width_ = RoundDiv(v * static_cast<long long>(kScreenDpi), 2540);
  Changed();
}

void TMetafile::SetMMHeight(int v) {
  if (v == mmHeight_) return;
  mmHeight_ = v;
  height_ = RoundDiv(v * static_cast<long long>(kScreenDpi), 2540);
  Changed();
}

// The steps that can refuse the file work on local values, and the members are set only after
// them. A file that is refused therefore leaves the picture held before unchanged.
void TMetafile::LoadFromBytes(const String& bytes, const String& name) {
  TMetafile& m = *this;
  Header h;
  // ParseEmf fills h only after its checks have passed, so ParseWmf starts from a fresh header.
  if (!ParseEmf(bytes, h) && !ParseWmf(bytes, h)) Invalid(name);
  String svg;
  if (!ConvertApart(bytes, h, svg)) Invalid(name);
  auto impl = std::make_shared<TMetafile::Impl>();
  impl->bytes = bytes;
  impl->svg = std::make_unique<QSvgRenderer>(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  if (!impl->svg->isValid()) Invalid(name);
  // The enhanced drawing is in reference pixels and the view box cuts the frame out of it. The old
  // format was already drawn at the wanted width and height, so its box starts at 0, 0.
  if (h.enhanced)
    impl->svg->setViewBox(QRectF(h.frameLeft, h.frameTop, h.frameWidth, h.frameHeight));
  else
    impl->svg->setViewBox(QRectF(0, 0, h.width, h.height));
  m.d_ = std::move(impl);
  m.width_ = h.width;
  m.height_ = h.height;
  m.mmWidth_ = h.mmWidth;
  m.mmHeight_ = h.mmHeight;
  m.enhanced_ = h.enhanced;
  m.Changed();
}

void TMetafile::LoadFromFile(const String& FileName) {
  QFile f(QString::fromStdString(FileName));
  if (!f.open(QIODevice::ReadOnly)) throw EInvalidGraphic("Bildfilen \"" + FileName + "\" kunde inte läsas");
  QByteArray all = f.readAll();
  LoadFromBytes(String(all.constData(), static_cast<std::size_t>(all.size())), FileName);
}

void TMetafile::SaveToFile(const String& FileName) const {
  // Also ensures that d_ is set for the write below, which stores the bytes as loaded; a changed
  // width or height does not reach the file.
  if (Empty()) throw EInvalidGraphic("En tom metafil kan inte sparas i \"" + FileName + "\"");
  String error;
  QFile f(QString::fromStdString(FileName));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(d_->bytes.data(), static_cast<qint64>(d_->bytes.size())) != static_cast<qint64>(d_->bytes.size()))
    throw EInvalidGraphic("Bildfilen \"" + FileName + "\" kunde inte skrivas");
}

void TMetafile::DrawOn(TCanvas& ACanvas, const TRect& R) {
  if (Empty() || IsRectEmpty(R)) return;
  // Only the part that lands on the image is rendered, so a picture stretched
  // far past the canvas costs no more than one the canvas's size.
  TPoint org = ACanvas.ViewportOrg();
  // The image's area in canvas coordinates: with an origin of 10 and a width of 300 it runs from
  // -10 to 290.
  TRect onImage{-org.X, -org.Y, ACanvas.ImageWidth() - org.X, ACanvas.ImageHeight() - org.Y};
  TRect part;
  if (!IntersectRect(part, R, onImage)) return;
  QImage img(part.Width(), part.Height(), QImage::Format_ARGB32_Premultiplied);
  // Pixels the picture leaves alone stay transparent, so the canvas can show through.
  img.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is handed on.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    // The target is the whole of R, seen from the corner of the part, so clipping does not change
    // the scale. With R.Left at -100 and the part starting at 0, drawing begins at -100.
    d_->svg->render(&p, QRectF(R.Left - part.Left, R.Top - part.Top, R.Width(), R.Height()));
  }
  CanvasAccess::DrawImage(ACanvas, part, img);
}
