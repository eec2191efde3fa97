#include "platform/visual/fontfamilies.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const TFontFamily* Find(const std::vector<TFontFamily>& list, const String& name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const TFontFamily& f) { return f.Name == name; });
  return it == list.end() ? nullptr : &*it;
}

// The setup installs the DejaVu families: one proportional, one fixed.
TEST(FontFamilies, OutlineFamiliesWithTheirPitch) {
  const auto list = EnumFontFamilies();
  const TFontFamily* sans = Find(list, "DejaVu Sans");
  const TFontFamily* mono = Find(list, "DejaVu Sans Mono");
  ASSERT_NE(sans, nullptr);
  ASSERT_NE(mono, nullptr);
  EXPECT_TRUE(sans->PitchAndFamily & TMPF_TRUETYPE);
  EXPECT_TRUE(mono->PitchAndFamily & TMPF_TRUETYPE);
  EXPECT_TRUE(sans->PitchAndFamily & TMPF_FIXED_PITCH);  // set: variable pitch
  EXPECT_FALSE(mono->PitchAndFamily & TMPF_FIXED_PITCH);
  // Once a family.
  for (const TFontFamily& f : list)
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const TFontFamily& g) { return g.Name == f.Name; }), 1)
        << f.Name;
}

// The faces the looks name by their classic names are listed under them, drawn
// with the metric-compatible face the setup installs.
TEST(FontFamilies, TheClassicFacesAreListedWhenTheirLookAlikesAreInstalled) {
  const auto list = EnumFontFamilies();
  for (const char* name : {"Arial", "Times New Roman", "Courier New"}) {
    const TFontFamily* f = Find(list, name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(f->PitchAndFamily & TMPF_TRUETYPE) << name;
  }
  EXPECT_FALSE(Find(list, "Courier New")->PitchAndFamily & TMPF_FIXED_PITCH);  // fixed pitch
}

TEST(FontFamilies, TestSourceReplacesTheSystemsList) {
  fontfamilies::testing::SetSource([] { return std::vector<TFontFamily>{{"Only", TMPF_TRUETYPE}}; });
  auto list = EnumFontFamilies(true);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "Only");
  fontfamilies::testing::SetSource(nullptr);
  EXPECT_EQ(Find(EnumFontFamilies(), "Only"), nullptr);
}

}  // namespace

namespace {

// The printer prints what the print file can carry as outlines: the screen's
// scalable families, in the screen's order, and not its bitmap ones.
TEST(FontFamilies, ThePrintersFamiliesAreTheScalableOnes) {
  fontfamilies::testing::SetSource([] {
    return std::vector<TFontFamily>{{"Outline", TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH},
                                    {"Bitmap", TMPF_FIXED_PITCH},
                                    {"Outline Mono", TMPF_TRUETYPE | TMPF_VECTOR}};
  });
  const auto printer = EnumFontFamilies(true);
  ASSERT_EQ(printer.size(), 2u);
  EXPECT_EQ(printer[0].Name, "Outline");
  EXPECT_EQ(printer[1].Name, "Outline Mono");
  EXPECT_EQ(EnumFontFamilies(false).size(), 3u);
  fontfamilies::testing::SetSource(nullptr);
  // The system's own: DejaVu is printable.
  EXPECT_NE(Find(EnumFontFamilies(true), "DejaVu Sans"), nullptr);
  for (const TFontFamily& f : EnumFontFamilies(true)) EXPECT_TRUE(f.PitchAndFamily & TMPF_TRUETYPE) << f.Name;
}

}  // namespace
