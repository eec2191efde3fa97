// The wave player: which files it opens, its notification at the end of a
// play, and the device count a test can set.
#include "platform/desktop/media.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/testsupport.h"

namespace {

void Write(const std::filesystem::path& p, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // player opens the file.
  std::ofstream(p, std::ios::binary) << bytes;
}

// Lowest byte first, as RIFF sizes are stored, whatever the byte order of the host: 28 becomes 1C
// 00 00 00.
std::string Le32(std::uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

// Builds a minimal RIFF file with sizes that match its contents. extraChunk goes ahead of the
// format chunk and must bring its own header and padding; fmtSize sets both the stated and the
// real length of the format chunk.
std::string Wave(const std::string& extraChunk = "", std::uint32_t fmtSize = 16) {
  std::string fmt = "fmt " + Le32(fmtSize) + std::string(fmtSize, '\1');
  std::string data = "data" + Le32(4) + std::string(4, '\0');
  std::string body = "WAVE" + extraChunk + fmt + data;
  return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

TEST(Media, OnlyWaveFilesOpen) {
  testsupport::TempDir dir;
  struct Row {
    const char* name;
    std::string bytes;
    bool wave;
  };
  // The LIST chunk holds 3 bytes plus one pad byte, since RIFF chunks start at even offsets; a
  // reader that forgets the pad misses the format chunk. In the row without data the size 28 is 4
  // for WAVE, 8 for the chunk header and 16 for the format.
  const Row rows[] = {
      {"plain.wav", Wave(), true},
      {"list first.wav", Wave("LIST" + Le32(3) + "abc" + std::string(1, '\0')), true},
      {"short format.wav", Wave("", 8), false},
      {"no data.wav", "RIFF" + Le32(28) + "WAVEfmt " + Le32(16) + std::string(16, '\1'), false},
      {"text.wav", "this is not a sound", false},
      {"empty.wav", "", false},
      {"avi.wav", "RIFF" + Le32(4) + "AVI ", false},
  };
  for (const Row& r : rows) {
    Write(dir.path() / r.name, r.bytes);
    EXPECT_EQ(IsWaveFile((dir.path() / r.name).string()), r.wave) << r.name;
    TMediaPlayer player;
    player.SetFileName((dir.path() / r.name).string());
    EXPECT_EQ(player.Open(), r.wave) << r.name;
    EXPECT_EQ(player.IsOpen(), r.wave) << r.name;
  }
  TMediaPlayer missing;
  missing.SetFileName((dir.path() / "gone.wav").string());
  EXPECT_FALSE(missing.Open());
  EXPECT_FALSE(missing.Play());
}

TEST(Media, APlayEndsWithOneNotification) {
  testsupport::TempDir dir;
  Write(dir.path() / "a.wav", Wave());
  // Reports no devices, so the result does not depend on the machine: Play still succeeds and
  // counts, only inaudibly.
  WaveOutDeviceCountHook = [] { return 0u; };
  EXPECT_EQ(WaveOutDeviceCount(), 0u);
  TMediaPlayer player;
  int notes = 0;
  player.OnNotify = [&](TObject*) { ++notes; };
  player.SetFileName((dir.path() / "a.wav").string());
  ASSERT_TRUE(player.Open());
  EXPECT_TRUE(player.Play());
  EXPECT_TRUE(player.Playing());
  EXPECT_FALSE(player.Audible());  // no device to play on
  player.FinishPlaying();
  // The second call finds nothing playing and must not notify again.
  player.FinishPlaying();
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(player.PlayCount(), 1u);
  player.Close();
  EXPECT_FALSE(player.Play());
  // The hook outlives the test, so it is cleared to keep the zero count from later tests.
  WaveOutDeviceCountHook = nullptr;
}

}  // namespace
