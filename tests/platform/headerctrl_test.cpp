// The header control: sections side by side, sized by dragging their right
// edges (tracked, then resized) and clicked, read from a description.
#include "platform/visual/headerctrl.h"

#include <cstdlib>

#include "platform/runtime/formfile.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// Writes the grab only when VR_GRAB_DIR is set, so an ordinary run leaves no picture behind.
void Save(const QImage& img, const char* name) {
  if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/" + name);
}

TEST_F(FormTest, SectionsAreSizedAndClicked) {
  auto* h = Place<THeaderControl>(form, form, 0, 0, 300, 20);
  for (auto [t, w, a] : {std::tuple{"Plats", 50, taCenter}, {"Namn", 150, taLeftJustify}, {"Röst", 80, taRightJustify}}) {
    THeaderSection* s = h->Sections()->Add();
    s->SetText(t);
    s->SetWidth(w);
    s->SetAlignment(a);
  }
  std::vector<std::string> events;
  h->OnSectionTrack = [&](THeaderControl*, THeaderSection* s, int w, TSectionTrackState st) {
    events.push_back("track " + std::to_string(s->Index()) + " " + std::to_string(w) + " " + std::to_string(st));
  };
  h->OnSectionResize = [&](THeaderControl*, THeaderSection* s) { events.push_back("resize " + std::to_string(s->Width())); };
  h->OnSectionClick = [&](THeaderControl*, THeaderSection* s) { events.push_back("click " + s->Text()); };
  ShowAndWait(form);
  Save(Grab(h), "headercontrol.png");
  // A section's left edge is the sum of the widths before it: 50 + 150 = 200. By the same sum x =
  // 120 falls in section 1, which spans 50 to 200.
  EXPECT_EQ(h->Sections()->Items(2)->Left(), 200);
  EXPECT_EQ(h->SectionAt(120), 1);

  // x = 50 is the border between sections 0 and 1, so this press takes hold of section 0's right
  // edge instead of clicking a section.
  auto [w, p] = Target(h, Point(50, 10));
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, p);
  // Both moves are measured from the press point, so the tracked widths are 50 + 10 = 60 and then
  // 50 + 25 = 75.
  QTest::mouseMove(w, p + QPoint(10, 0));
  QTest::mouseMove(w, p + QPoint(25, 0));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, p + QPoint(25, 0));
  EXPECT_EQ(h->Sections()->Items(0)->Width(), 75);
  EXPECT_EQ(h->Sections()->Items(1)->Left(), 75);
  Click(h);  // the middle: the name section
  // The last number of a track entry is its state: 0 at the press, 1 for each move, 2 at the
  // release. The resize follows once, after the last track, and the drag itself gives no click.
  // The single click comes from x = 150, inside section 1, which now spans 75 to 225.
  EXPECT_EQ(events, (std::vector<std::string>{"track 0 50 0", "track 0 60 1", "track 0 75 1", "track 0 75 2",
                                              "resize 75", "click Namn"}));
  // MinWidth holds while tracking.
  h->Sections()->Items(0)->SetMinWidth(40);
  events.clear();
  // The edge has moved to 75 with the first drag. Pulling it 60 to the left asks for a width of
  // 15, which MinWidth raises to 40.
  auto [w2, q] = Target(h, Point(75, 10));
  QTest::mousePress(w2, Qt::LeftButton, Qt::NoModifier, q);
  QTest::mouseMove(w2, q - QPoint(60, 0));
  QTest::mouseRelease(w2, Qt::LeftButton, Qt::NoModifier, q - QPoint(60, 0));
  EXPECT_EQ(h->Sections()->Items(0)->Width(), 40);
}

TEST_F(WindowTest, SectionsComeFromTheDescription) {
  TForm f(nullptr);
  ReadComponentText(
      "object F: TForm\n"
      "  object H: THeaderControl\n"
      "    Sections = <\n"
      "      item\n"
      "        Text = 'Plats'\n"
      "        Width = 40\n"
      "      end\n"
      "      item\n"
      "        Alignment = taCenter\n"
      "        Text = 'Namn'\n"
      "        Width = 120\n"
      "      end>\n"
      "  end\n"
      "end\n",
      "header.form", &f);
  auto* h = dynamic_cast<THeaderControl*>(f.FindComponent("H"));
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->Sections()->Count(), 2);
  EXPECT_EQ(h->Sections()->Items(1)->Text(), "Namn");
  EXPECT_EQ(h->Sections()->Items(1)->Alignment(), taCenter);
  EXPECT_EQ(h->Sections()->Items(1)->Width(), 120);
  // The description sets no Align, so this is the control's own default.
  EXPECT_EQ(h->Align(), alTop);
}

}  // namespace
