#include "platform/visual/metafile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "platform/visual/graphics_qt.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"

namespace {

// Little-endian record writer.
struct Bytes {
  String b;
  Bytes& u16(unsigned v) {
    b += char(v & 255);
    b += char((v >> 8) & 255);
    return *this;
  }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& i32(int v) { return u32(static_cast<std::uint32_t>(v)); }
};

// 100 x 100 screen pixels (2646 hundredths of a millimetre): the left half
// red, a blue ellipse in the lower right quarter, on nothing (transparent).
String MakeEmf() {
  Bytes r;
  r.u32(39).u32(24).u32(1).u32(0).u32(0x0000FF).u32(0);      // red brush as object 1
  r.u32(37).u32(12).u32(1);                                  // select it
  r.u32(37).u32(12).u32(0x80000008);                         // stock null pen
  r.u32(43).u32(24).i32(0).i32(0).i32(50).i32(100);          // rectangle
  r.u32(39).u32(24).u32(2).u32(0).u32(0xFF0000).u32(0);      // blue brush as object 2
  r.u32(37).u32(12).u32(2);
  r.u32(42).u32(24).i32(60).i32(60).i32(95).i32(95);         // ellipse
  r.u32(14).u32(20).u32(0).u32(16).u32(20);                  // end of file
  Bytes h;
  const int size = 88;
  h.u32(1).u32(size).i32(0).i32(0).i32(99).i32(99);          // bounds in pixels
  h.i32(0).i32(0).i32(2646).i32(2646);                       // frame
  h.u32(0x464D4520).u32(0x10000).u32(size + r.b.size()).u32(8).u16(3).u16(0);
  h.u32(0).u32(0).u32(0).i32(96).i32(96).i32(25).i32(25);    // device: 96 px in 25.4 mm... near enough
  return h.b + r.b;
}

// 200 x 100 screen pixels (units of 1/96 inch): left half green, right half
// red.
String MakeWmf() {
  Bytes r;
  auto rec = [&](unsigned fn, std::initializer_list<unsigned> p) {
    r.u32(3 + static_cast<std::uint32_t>(p.size())).u16(fn);
    for (unsigned v : p) r.u16(v);
  };
  rec(0x020B, {0, 0});                    // window origin
  rec(0x020C, {100, 200});                // window extent (y, x)
  rec(0x02FC, {0, 0xFF00, 0x0000, 0});    // green brush, object 0
  rec(0x012D, {0});
  rec(0x041B, {100, 100, 0, 0});          // rectangle (bottom, right, top, left)
  rec(0x01F0, {0});                       // delete object 0
  rec(0x02FC, {0, 0x00FF, 0x0000, 0});    // red brush, object 0 again
  rec(0x012D, {0});
  rec(0x041B, {100, 200, 0, 100});
  rec(0x0000, {});
  Bytes h;
  h.u16(1).u16(9).u16(0x300).u32(static_cast<std::uint32_t>((18 + r.b.size()) / 2)).u16(1).u32(7).u16(0);
  Bytes p;
  p.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(200).u16(100).u16(96).u32(0);
  unsigned check = 0;
  for (std::size_t i = 0; i < 20; i += 2)
    check ^= static_cast<unsigned char>(p.b[i]) | (static_cast<unsigned char>(p.b[i + 1]) << 8);
  p.u16(check);
  return p.b + h.b + r.b;
}

struct MetafileTest : ::testing::Test {
  testsupport::TempDir dir;
  String Write(const String& name, const String& content) {
    String path = dir.str() + "/" + name;
    testsupport::WriteFile(path, content);
    return path;
  }
};

TEST_F(MetafileTest, EnhancedMetafileHasItsFrameSizeAndDrawsScaled) {
  TMetafile m;
  m.LoadFromFile(Write("plan.emf", MakeEmf()));
  EXPECT_TRUE(m.Enhanced());
  EXPECT_EQ(m.MMWidth(), 2646);
  EXPECT_EQ(m.MMHeight(), 2646);
  EXPECT_EQ(m.Width(), 100);
  EXPECT_EQ(m.Height(), 100);

  // At twice its size, offset: the picture's parts land where they scale to
  // and what it leaves undrawn keeps the bitmap's own colour.
  TBitmap bmp(260, 220);
  bmp.Canvas()->StretchDraw(TRect{20, 10, 220, 210}, &m);
  struct Probe {
    int x, y;
    TColor c;
  } probes[] = {{30, 20, clRed},    {110, 200, clRed},  {125, 20, clWhite}, {10, 100, clWhite},
                {175, 165, clBlue}, {150, 60, clWhite}, {240, 100, clWhite}};
  for (auto& p : probes) EXPECT_EQ(bmp.Canvas()->Pixels(p.x, p.y), p.c) << p.x << "," << p.y;
  testsupport::SaveGrab(BitmapAccess::Image(bmp), "metafile_emf_stretched");

  // Draw uses the picture's own size.
  TBitmap small(120, 120);
  small.Canvas()->Draw(10, 10, &m);
  EXPECT_EQ(small.Canvas()->Pixels(15, 50), clRed);
  EXPECT_EQ(small.Canvas()->Pixels(65, 50), clWhite);
  EXPECT_EQ(small.Canvas()->Pixels(87, 87), clBlue);
  EXPECT_EQ(small.Canvas()->Pixels(115, 115), clWhite);
}

TEST_F(MetafileTest, WindowsMetafileHasItsPlaceableSizeAndDrawsScaled) {
  TMetafile m;
  m.LoadFromFile(Write("hall.wmf", MakeWmf()));
  EXPECT_FALSE(m.Enhanced());
  EXPECT_EQ(m.Width(), 200);
  EXPECT_EQ(m.Height(), 100);
  EXPECT_EQ(m.MMWidth(), 5292);
  EXPECT_EQ(m.MMHeight(), 2646);

  TBitmap bmp(120, 60);
  bmp.Canvas()->StretchDraw(TRect{0, 0, 100, 50}, &m);
  EXPECT_EQ(bmp.Canvas()->Pixels(10, 25), clLime);
  EXPECT_EQ(bmp.Canvas()->Pixels(90, 25), clRed);
  EXPECT_EQ(bmp.Canvas()->Pixels(110, 25), clWhite);
  EXPECT_EQ(bmp.Canvas()->Pixels(50, 55), clWhite);
  testsupport::SaveGrab(BitmapAccess::Image(bmp), "metafile_wmf_stretched");
}

TEST_F(MetafileTest, PictureLoadsByExtensionWhateverItsCase) {
  TBitmap b(4, 4);
  String bmpPath = dir.str() + "/seat.BmP";
  b.SaveToFile(bmpPath);
  struct Case {
    String path;
    bool metafile;
  } cases[] = {{Write("a.EMF", MakeEmf()), true},
               {Write("b.wMf", MakeWmf()), true},
               {Write("c.Emf", MakeEmf()), true},
               {bmpPath, false}};
  for (auto& c : cases) {
    TPicture p;
    p.LoadFromFile(c.path);
    EXPECT_EQ(dynamic_cast<TMetafile*>(p.Graphic()) != nullptr, c.metafile) << c.path;
    EXPECT_GT(p.Width(), 0) << c.path;
  }
  TPicture p;
  p.LoadFromFile(cases[0].path);
  TPicture copy;
  copy.Assign(p);
  ASSERT_NE(copy.Metafile(), nullptr);
  EXPECT_EQ(copy.Width(), 100);
}

TEST_F(MetafileTest, UnreadableFilesGiveTheInvalidGraphicErrorWithTheirName) {
  String emf = MakeEmf(), wmf = MakeWmf();
  String swapped = emf;
  swapped[40] = 'X';  // signature
  struct Case {
    const char* name;
    String content;
  } cases[] = {
      {"cut.emf", emf.substr(0, emf.size() - 20)},  // no end-of-file record
      {"header.emf", emf.substr(0, 60)},
      {"cut.wmf", wmf.substr(0, wmf.size() - 6)},
      {"text.wmf", "this is not a picture at all"},
      {"empty.emf", ""},
      {"sign.emf", swapped},
      {"plain.wmf", wmf.substr(22)},  // no placeable header: no size to draw at
  };
  for (auto& c : cases) {
    String path = Write(c.name, c.content);
    for (bool viaPicture : {false, true}) {
      try {
        if (viaPicture) {
          TPicture p;
          p.LoadFromFile(path);
        } else {
          TMetafile m;
          m.LoadFromFile(path);
        }
        ADD_FAILURE() << c.name << " was read";
      } catch (const EInvalidGraphic& e) {
        EXPECT_NE(String(e.Message()).find(c.name), String::npos) << e.Message();
      }
    }
  }
  TMetafile m;
  EXPECT_THROW(m.LoadFromFile(dir.str() + "/missing.emf"), EInvalidGraphic);
}

TEST_F(MetafileTest, SavesTheBytesItRead) {
  TMetafile m;
  m.LoadFromFile(Write("in.wmf", MakeWmf()));
  String out = dir.str() + "/out.wmf";
  m.SaveToFile(out);
  EXPECT_EQ(testsupport::ReadFile(out), MakeWmf());
  TMetafile empty;
  EXPECT_THROW(empty.SaveToFile(out), EInvalidGraphic);
}

// Mutated copies of both samples: every one either reads or gives the
// invalid-graphic error; none may bring the program down. VR_FUZZ_RUNS
// raises the number of runs of each for a longer search.
TEST_F(MetafileTest, MutatedFilesNeverCrashTheReader) {
  int runs = 300;
  if (const char* v = std::getenv("VR_FUZZ_RUNS")) runs = std::max(1, std::atoi(v));
  std::mt19937 rng(39);
  int read = 0, refused = 0;
  for (const String& seed : {MakeEmf(), MakeWmf()}) {
    for (int i = 0; i < runs; ++i) {
      String d = seed;
      for (int k = 1 + rng() % 6; k > 0 && !d.empty(); --k) {
        std::size_t at = rng() % d.size();
        switch (rng() % 4) {
          case 0: d[at] = static_cast<char>(rng()); break;
          case 1: d.resize(at); break;
          case 2:
            for (int j = 0; j < 4 && at + j < d.size(); ++j) d[at + j] = static_cast<char>(rng() % 3 ? rng() % 8 : rng());
            break;
          default: d.insert(at, String(rng() % 16, static_cast<char>(rng()))); break;
        }
      }
      TMetafile m;
      try {
        m.LoadFromBytes(d, "fuzz");
        TBitmap b(40, 40);
        b.Canvas()->StretchDraw(TRect{0, 0, 40, 40}, &m);
        ++read;
      } catch (const EInvalidGraphic&) {
        ++refused;
      }
    }
  }
  EXPECT_EQ(read + refused, 2 * runs);
  std::printf("metafile fuzz: %d runs of each reader, %d read, %d refused\n", runs, read, refused);
}

}  // namespace
