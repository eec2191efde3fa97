/*
 * Drives the styled combo box and its font-family variant through real key clicks, messages and
 * property calls, then checks text, selection, events and pixels. Each test builds its controls on
 * the host fixture's form, acts on them, and compares counters that the fixture's handlers raise.
 * The font tests extend the same fixture and first put a fixed family list in place of the
 * system's, so names, order and icons are predictable. Pixel tests take a picture of the closed
 * box or the open list and probe points worked out from the control's geometry.
 */
#include "controls/sc/ScCmboBx.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <algorithm>
#include <cstdlib>

#include "platform/visual/fontfamilies.h"
#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"

using namespace winharness;

namespace {

// The fixture keeps one set of counters for the test. Every combo made by Make reports into them,
// so a test sets a counter to zero just before the step it measures.
class ScComboTest : public schost::HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    // The hook captures this fixture, so it must not outlive it. It turns each beep into a count
    // that a test can compare.
    MessageBeepHook = [this](UINT) { ++beeps; };
  }
  void TearDown() override {
    // The hook goes before the host is torn down, so a beep during teardown no longer reaches the
    // fixture.
    MessageBeepHook = nullptr;
    HostTest::TearDown();
  }
  // The handlers are attached last, so nothing raised while the style is set and the items are
  // added can reach the counters. The default top leaves room for a second control at 60.
  TScComboBox* Make(TComboBoxStyle style, std::initializer_list<const char*> items, int top = 10) {
    auto* c = Place<TScComboBox>(form, form, 10, top, 150, 23);
    c->SetStyle(style);
    for (const char* s : items) c->Add(s);
    c->OnMatch = [this](TObject*) { ++matches; };
    c->OnChange = [this](TObject*) { ++changes; };
    return c;
  }
  // Sends one key click per character to the widget, so the text passes through the control's key
  // handling, unlike SetText. It walks bytes, so keys must hold plain ASCII.
  void Type(TWinControl* c, const char* keys) {
    for (const char* p = keys; *p; ++p) QTest::keyClick(WidgetOf(c), *p);
  }
  int beeps = 0, matches = 0, changes = 0;
};

TEST_F(ScComboTest, TypingCompletesToTheFirstMatchAndSelectsTheRest) {
  // Both settings share the completion checks. They part only at the key that matches no item.
  for (bool allowEdit : {true, false}) {
    SCOPED_TRACE(allowEdit ? "AllowEdit" : "no AllowEdit");
    auto* c = Make(csDropDown, {"Arial", "Arial Black"});
    c->SetAllowEdit(allowEdit);
    Shot("sc_combo_complete");
    c->SetFocus();
    matches = beeps = 0;
    Type(c, "ar");
    if (allowEdit) Shot("sc_combo_completed");
    EXPECT_EQ(c->Text(), "Arial");
    // Both items begin with "ar"; the first in list order wins.
    EXPECT_EQ(c->ItemIndex(), 0);
    // Two characters were typed, so the selection starts at 2 and covers the other 5 - 2 = 3 of
    // "Arial". The next key then replaces the completed part.
    EXPECT_EQ(c->GetSelStart(), 2);
    EXPECT_EQ(c->GetSelLength(), 3);  // "ial"
    // One match for "a" and one for "r": OnMatch comes with each key that finds an item.
    EXPECT_EQ(matches, 2);
    EXPECT_EQ(c->SearchString(), "ar");

    // No item begins with "arx". With AllowEdit the key replaces the selected "ial" and the choice
    // is dropped; without it the key is refused with a beep, and text and selection stay as they
    // were.
    Type(c, "x");
    if (allowEdit) {
      EXPECT_EQ(c->Text(), "arx");
      EXPECT_EQ(c->ItemIndex(), -1);
      EXPECT_EQ(beeps, 0);
    } else {
      EXPECT_EQ(c->Text(), "Arial");
      EXPECT_EQ(c->GetSelStart(), 2);
      EXPECT_EQ(c->GetSelLength(), 3);
      EXPECT_EQ(beeps, 1);
    }
    // The next pass places its combo at the same spot with the same items, so this one has to go
    // first.
    delete c;
  }
}

TEST_F(ScComboTest, BackspaceShortensTheSearchAndCompletesAgain) {
  auto* c = Make(csDropDown, {"Arial", "Bookman"});
  Shot("sc_combo_backspace");
  c->SetFocus();
  Type(c, "ar");
  // The selected "ial" is not merely deleted. The search loses its last letter, "ar" to "a", and
  // completion runs again, leaving 5 - 1 = 4 characters selected.
  QTest::keyClick(WidgetOf(c), Qt::Key_Backspace);
  EXPECT_EQ(c->SearchString(), "a");
  EXPECT_EQ(c->Text(), "Arial");
  EXPECT_EQ(c->GetSelStart(), 1);
  EXPECT_EQ(c->GetSelLength(), 4);
  // Escape drops the choice and the search.
  QTest::keyClick(WidgetOf(c), Qt::Key_Escape);
  EXPECT_EQ(c->ItemIndex(), -1);
  EXPECT_EQ(c->SearchString(), "");
}

TEST_F(ScComboTest, TextSetByTheProgramIsCompletedToo) {
  auto* c = Make(csDropDown, {"Arial", "Bookman"});
  Shot("sc_combo_settext");
  // Completion works as for typed keys: "boo" finds "Bookman" without regard to case, and the 7 -
  // 3 = 4 added characters are selected.
  c->SetText("boo");
  EXPECT_EQ(c->Text(), "Bookman");
  EXPECT_EQ(c->ItemIndex(), 1);
  EXPECT_EQ(c->SearchString(), "boo");
  EXPECT_EQ(c->GetSelStart(), 3);
  EXPECT_EQ(c->GetSelLength(), 4);
  // Text that begins no item stays as set.
  c->SetText("zz");
  EXPECT_EQ(c->Text(), "zz");
  EXPECT_EQ(c->ItemIndex(), -1);
}

TEST_F(ScComboTest, ListStyleSearchRestartsAfterAPause) {
  auto* c = Make(csDropDownList, {"Arial", "Arial Black", "Bookman", "Courier"});
  Shot("sc_combo_list");
  c->SetFocus();
  // The timer is idle until a key starts a search, and its interval is in milliseconds.
  TTimer* t = c->SearchTimer();
  EXPECT_EQ(t->Interval(), 1500u);
  EXPECT_FALSE(t->Enabled());

  Type(c, "ar");
  EXPECT_EQ(c->ItemIndex(), 0);
  EXPECT_EQ(c->SearchString(), "ar");
  EXPECT_TRUE(t->Enabled());
  // Without a pause b goes on the search, which matches nothing.
  beeps = 0;
  // The search would become "arb". The refused key leaves both the chosen item and the search "ar"
  // untouched, so a later key still continues from "ar".
  Type(c, "b");
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(c->ItemIndex(), 0);
  EXPECT_EQ(c->SearchString(), "ar");

  // The 1.5 seconds elapse: the next key starts a new search.
  t->OnTimer(t);
  // Calling the handler directly spares the test a real wait. The handler empties the search and
  // stops the timer, so "b" alone now finds item 2.
  EXPECT_EQ(c->SearchString(), "");
  EXPECT_FALSE(t->Enabled());
  Type(c, "b");
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(c->Text(), "Bookman");
}

TEST_F(ScComboTest, BackspaceOnAnEmptySearchBeepsAndSelectsTheFirstItem) {
  auto* c = Make(csDropDownList, {"Arial", "Bookman", "Courier"});
  // An index set by the program starts no search, so the Backspace below finds nothing to shorten.
  c->SetItemIndex(2);
  Shot("sc_combo_list_backspace");
  c->SetFocus();
  beeps = changes = 0;
  // From item 2 the key goes to item 0 and raises one OnChange, in spite of the beep.
  QTest::keyClick(WidgetOf(c), Qt::Key_Backspace);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(c->ItemIndex(), 0);
  EXPECT_EQ(changes, 1);
}

TEST_F(ScComboTest, LeavingWithTextOutsideTheListReportsIt) {
  auto* c = Make(csDropDown, {"Arial", "Arial Black"});
  auto* other = Place<TScEdit>(form, form, 10, 60, 100, 21);
  int notInList = 0;
  c->OnNotInList = [&](TObject*) { ++notInList; };
  Shot("sc_combo_notinlist");
  c->SetFocus();
  // No item begins with "zz", so the text stays as typed and the report comes when focus leaves.
  Type(c, "zz");
  other->SetFocus();
  Pump();
  EXPECT_EQ(notInList, 1);

  // An exact item (in other letter case) becomes the selection instead.
  c->SetFocus();
  // This text differs from item 1 only in case, so leaving adds no report: the count stays at 1
  // from the first round.
  c->SetText("arial black");
  other->SetFocus();
  Pump();
  EXPECT_EQ(notInList, 1);
  EXPECT_EQ(c->ItemIndex(), 1);
}

TEST_F(ScComboTest, WheelStepsThroughTheItemsAndStopsAtTheEnds) {
  auto* c = Make(csDropDownList, {"a", "b", "c"});
  c->SetItemIndex(1);
  // WM_MOUSEWHEEL carries the signed delta in the high word of WParam. The cast to WORD keeps the
  // bits of a negative delta, and a negative delta moves towards the end of the list.
  auto wheel = [&](int delta) { c->Perform(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(delta)), 0); };
  changes = 0;
  wheel(-WHEEL_DELTA);
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(changes, 1);
  wheel(-WHEEL_DELTA);  // at the last item: nothing
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(changes, 1);
  // Two steps, 2 to 1 to 0, each raise a change, which takes the count from 1 to 3.
  wheel(WHEEL_DELTA);
  wheel(WHEEL_DELTA);
  EXPECT_EQ(c->ItemIndex(), 0);
  EXPECT_EQ(changes, 3);
  wheel(WHEEL_DELTA);  // at the first item: stays, no event
  EXPECT_EQ(c->ItemIndex(), 0);
  EXPECT_EQ(changes, 3);
}

TEST_F(ScComboTest, MaxLengthBeepsUnlessTextIsSelected) {
  auto* c = Make(csDropDown, {});
  c->MaxLength = 5;
  Shot("sc_combo_maxlength");
  c->SetFocus();
  Type(c, "abcde");
  beeps = 0;
  Type(c, "f");
  EXPECT_EQ(c->Text(), "abcde");
  EXPECT_EQ(beeps, 1);
  // With all five characters selected the key replaces them, so the result is one character long
  // and within the limit. The beep count therefore stays at 1.
  c->SetSelStart(0);
  c->SetSelLength(5);
  Type(c, "f");
  EXPECT_EQ(c->Text(), "f");
  EXPECT_EQ(beeps, 1);
}

TEST_F(ScComboTest, FlatDropButtonWhileNeitherFocusedNorHovered) {
  auto* c = Make(csDropDownList, {"Arial"});
  c->SetFrameVisible(true);
  c->SetFrameColor(clRed);
  auto* other = Place<TScEdit>(form, form, 10, 60, 100, 21);
  Shot("sc_combo_flat");
  // The flat look needs the focus to be elsewhere, so the edit takes it before the picture is
  // made.
  other->SetFocus();
  Pump();
  QImage img = Shot("sc_combo_flat");
  const TColor window = ColorToRGB(clWindow);
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  const int left = c->Width() - w - 2;
  // The arrow's centre column and a reference row. For a button 16 wide in this 150 by 23 box,
  // left is 132, x is 139 and y is 13. The arrow is widest at y - 5, reaching x - 4, and narrows
  // downwards, so at y - 1 that column is background again.
  const int x = w / 2 + left - 1, y = c->Height() / 2 + 2;
  EXPECT_EQ(At(img, c, 0, 0), clRed);                   // the frame line
  EXPECT_EQ(At(img, c, c->Width() - 1, 5), clRed);
  EXPECT_EQ(At(img, c, 1, 5), window);                // the bevel in the control's colour
  EXPECT_EQ(At(img, c, left + 1, 4), window);         // the flat button's face
  EXPECT_EQ(At(img, c, x, y - 3), clBlack);             // its arrow
  EXPECT_EQ(At(img, c, x - 4, y - 5), clBlack);
  EXPECT_EQ(At(img, c, x - 4, y - 1), window);        // beside the arrow's tip

  // Focused, the control's own button shows.
  c->SetFocus();
  Pump();
  img = Shot("sc_combo_flat_focused");
  EXPECT_NE(At(img, c, x - 4, y - 5), clBlack);  // the wide flat arrow is gone
  EXPECT_EQ(At(img, c, 0, 0), clRed);
}

TEST_F(ScComboTest, EnterMovesOnAndTheControllerSetsTheButtons) {
  auto* c = Make(csDropDown, {"Arial"});
  auto* next = Place<TScEdit>(form, form, 10, 60, 100, 21);
  auto* ctl = new TScFrameController(form);
  ctl->SetFlatButtons(false);
  ctl->SetFrameFlat(true);
  // Attaching the controller hands its current settings to the control, which is why they are set
  // beforehand.
  c->SetFrameController(ctl);
  next->SetFrameController(ctl);  // no FlatButtons there: the rest still arrives
  EXPECT_FALSE(c->FlatButtons());
  EXPECT_TRUE(c->FrameFlat());
  EXPECT_TRUE(next->FrameFlat());

  c->SetTabOnEnter(true);
  Shot("sc_combo_tabonenter");
  c->SetFocus();
  Pump();
  QTest::keyClick(WidgetOf(c), Qt::Key_Return);
  Pump();
  EXPECT_TRUE(next->Focused());
}

TEST_F(ScComboTest, DropDownWidthOutlivesTheWindow) {
  auto* c = Make(csDropDownList, {"a"});
  c->SetDropDownWidth(300);
  // The width is asked of the window by message, so this shows that the value got there and not
  // just into the property. After RecreateWnd a new window has to be given it again.
  EXPECT_EQ(c->Perform(CB_GETDROPPEDWIDTH), 300);
  c->SetStyle(csDropDown);
  c->RecreateWnd();
  EXPECT_EQ(c->Perform(CB_GETDROPPEDWIDTH), 300);
}

TEST_F(ScComboTest, ComboBoxFromADescription) {
  // AllowEdit differs from its default here and BeepOnInvalidKey is left out, which the check of
  // the written text below depends on.
  const char* kText = R"(object F: TForm
  Left = 0
  Top = 0
  Width = 200
  Height = 100
  object Fee: TScComboBox
    Left = 4
    Top = 4
    Width = 120
    Height = 21
    AllowEdit = False
    Style = csDropDownList
    Items.Strings = (
      'Individuell'
      'Sammanslagen')
    ItemIndex = 1
    FrameVisible = True
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(kText, "f.form", &root);
  auto* c = dynamic_cast<TScComboBox*>(root.FindComponent("Fee"));
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->AllowEdit());
  EXPECT_EQ(c->Count(), 2);
  EXPECT_EQ(c->ItemIndex(), 1);
  EXPECT_TRUE(c->FrameVisible());
  const String text = WriteComponentText(&root);
  EXPECT_NE(text.find("AllowEdit = False"), String::npos) << text;
  // A property still at its default is not written.
  EXPECT_EQ(text.find("BeepOnInvalidKey"), String::npos) << text;
}

// ---------------------------------------------------------------- font combo box

class ScFontComboTest : public ScComboTest {
protected:
  void SetUp() override {
    ScComboTest::SetUp();
    // Five families, unsorted and in mixed case, cover all four combinations of the two flags.
    // TMPF_FIXED_PITCH works backwards from its name: when set, the pitch varies, so "alpha mono"
    // and "Bitmap Fixed" are the fixed ones.
    fontfamilies::testing::SetSource([] {
      return std::vector<TFontFamily>{
          {"Zeta Sans", TMPF_TRUETYPE | TMPF_FIXED_PITCH},
          {"alpha mono", TMPF_TRUETYPE},
          {"Bitmap Fixed", 0},
          {"Beta Serif", TMPF_TRUETYPE | TMPF_FIXED_PITCH},
          {"Bitmap Wide", TMPF_FIXED_PITCH},
      };
    });
  }
  void TearDown() override {
    fontfamilies::testing::SetSource(nullptr);
    ScComboTest::TearDown();
  }
  static std::vector<String> Names(TScFontComboBox* c) {
    std::vector<String> out;
    for (int i = 0; i < c->Count(); ++i) out.push_back(c->Items()->Get(i));
    return out;
  }
};

TEST_F(ScFontComboTest, ListsTheChosenKindOfFamilySorted) {
  auto* c = Place<TScFontComboBox>(form, form, 10, 10, 150, 23);
  c->HandleNeeded();
  // The order ignores case; by character code "alpha mono" would come last.
  EXPECT_EQ(Names(c), (std::vector<String>{"alpha mono", "Beta Serif", "Bitmap Fixed", "Bitmap Wide", "Zeta Sans"}));
  c->SetFontType(ftTrueType);
  EXPECT_EQ(Names(c), (std::vector<String>{"alpha mono", "Beta Serif", "Zeta Sans"}));
  c->SetFontType(ftFixedPitch);
  // These are the two families without the TMPF_FIXED_PITCH bit, whether TrueType or not.
  EXPECT_EQ(Names(c), (std::vector<String>{"alpha mono", "Bitmap Fixed"}));
}

TEST_F(ScFontComboTest, NamesAreLookedUpWithoutRegardToCase) {
  auto* c = Place<TScFontComboBox>(form, form, 10, 10, 150, 23);
  c->SetFontType(ftTrueType);
  int changed = 0;
  c->OnChange = [&](TObject*) { ++changed; };
  Shot("sc_fontcombo");

  // The TrueType list is alpha mono, Beta Serif, Zeta Sans, hence index 1. GetFontName gives the
  // list's spelling, not the caller's.
  c->SetFontName("BETA SERIF");
  EXPECT_EQ(c->ItemIndex(), 1);
  EXPECT_EQ(c->GetFontName(), "Beta Serif");
  ASSERT_NE(c->GetSelectedFont(), nullptr);
  EXPECT_EQ(c->GetSelectedFont()->Name(), "Beta Serif");
  EXPECT_EQ(c->GetSelectedFont()->Size(), 8);

  // The family stays chosen when the control's font makes the window anew.
  TFont f;
  f.SetSize(12);
  c->SetFont(&f);
  EXPECT_EQ(c->GetFontName(), "Beta Serif");

  // An unknown name clears the choice instead of keeping the old one. The selected font is then
  // null, so callers have to test for it.
  c->SetFontName("Not Installed");
  EXPECT_EQ(c->ItemIndex(), -1);
  EXPECT_EQ(c->GetFontName(), "");
  EXPECT_EQ(c->GetSelectedFont(), nullptr);
  EXPECT_EQ(changed, 0);  // the program's choices raise no change

  // The operator's choice does, by typing in the list.
  c->SetFocus();
  Type(c, "z");
  EXPECT_EQ(c->GetFontName(), "Zeta Sans");
  EXPECT_EQ(changed, 1);
  Shot("sc_fontcombo_chosen");
}

// What the open list shows, saved under VR_GRAB_DIR; the list stays open.
QImage OpenList(TCustomComboBox* c, const char* name) {
  // Closing first makes the list open afresh, so a style changed since the last picture shows in
  // this one.
  c->SetDroppedDown(false);
  Pump();
  c->SetDroppedDown(true);
  Pump();
  auto* box = static_cast<QComboBox*>(WidgetOf(c));
  // The viewport is grabbed because visualRect gives viewport coordinates, so RowRect's values
  // index this image directly.
  QImage img = box->view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/" + name + ".png");
  return img;
}
// The row's rectangle in the coordinates of OpenList's image.
QRect RowRect(TCustomComboBox* c, int i) {
  auto* box = static_cast<QComboBox*>(WidgetOf(c));
  return box->view()->visualRect(box->model()->index(i, 0));
}

// The icon of each kind of font, 4 pixels into the 24-pixel margin before
// the name, on the control's colour: TrueType (two T's), fixed pitch (an F
// over a ruler), both (T's over the ruler), and the screen's own (a screen).
TEST_F(ScFontComboTest, EachFamilyShowsTheIconOfItsKind) {
  auto* c = Place<TScFontComboBox>(form, form, 10, 10, 220, 23);
  c->SetFontName("Bitmap Fixed");
  QImage closed = Shot("ScFontComboBox_closed");
  // The closed box: its field starts at 3, so the icon at 3 + 24 - 20.
  const int iconTop = 3 + (c->Height() - 6 - 12) / 2;
  // With a height of 23, iconTop is 3 + 5 / 2 = 5, so this probe lies at (8, 6).
  EXPECT_EQ(At(closed, c, 7 + 1, iconTop + 1), clNavy);  // the F
  EXPECT_EQ(At(closed, c, 7, iconTop), ColorToRGB(clWindow));  // olive left out

  QImage open = OpenList(c, "ScFontComboBox_open");
  // x and y count from the icon's top left corner, not the row's.
  struct Probe {
    int row;
    int x, y;
    TColor colour;
  };
  // alpha mono (TrueType, fixed), Beta Serif (TrueType), Bitmap Fixed,
  // Bitmap Wide (neither: the screen's), Zeta Sans (TrueType).
  const Probe probes[] = {{0, 0, 0, clGray},  {0, 0, 10, clBlack}, {1, 0, 1, clGray},   {1, 0, 0, ColorToRGB(clWindow)},
                          {2, 1, 1, clNavy},  {2, 1, 10, clBlack}, {3, 2, 2, clNavy},   {3, 1, 1, clBlack},
                          {4, 0, 1, clGray},  {4, 5, 4, clBlack}};
  for (const Probe& p : probes) {
    const QRect r = RowRect(c, p.row);
    // The icon is 12 high and centred in its row: in a row 16 high it starts 2 pixels down.
    const int x = r.left() + 4 + p.x, y = r.top() + (r.height() - 12) / 2 + p.y;
    EXPECT_EQ(PixelAt(open, x, y), p.colour) << "row " << p.row << " at " << p.x << "," << p.y;
  }
  // Each item is the control's font height plus 2 high.
  EXPECT_EQ(RowRect(c, 0).height(), GetMinFontHeight(c->Font()) + 2);
  c->SetDroppedDown(false);
}

// Name and sample side by side in the list, split by a line; the closed
// box shows the name alone.
TEST_F(ScFontComboTest, NameAndSampleAreSplitInTheListOnly) {
  auto* c = Place<TScFontComboBox>(form, form, 10, 10, 300, 23);
  c->SetShowStyle(ssFontNameAndSample);
  c->SetFontName("Zeta Sans");
  QImage closed = Shot("ScFontComboBox_name_and_sample");
  const int fieldRight = c->Width() - 3 - 16;
  // Where the line would fall if the closed box drew one: the field runs from 27 to 300 - 19 =
  // 281, so the column is 27 + 127 - 2 = 152.
  const int faceLine = 27 + (fieldRight - 27) / 2 - 4 + 2;
  for (int y = 4; y < c->Height() - 4; ++y) EXPECT_NE(At(closed, c, faceLine, y), clBlack) << y;

  QImage open = OpenList(c, "ScFontComboBox_name_and_sample_open");
  // The chosen row is drawn in selection colours, so an unchosen one is probed.
  const QRect r = RowRect(c, 0);  // not the chosen row
  // QRect's right() is the last column inside, so 1 is added to get the exclusive edge.
  const int left = r.left() + 24, right = r.right() + 1;
  const int line = left + (right - left) / 2 - 4 + 2;
  EXPECT_EQ(PixelAt(open, line, r.center().y()), clBlack);
  EXPECT_EQ(PixelAt(open, line, r.top()), clBlack);
  EXPECT_NE(PixelAt(open, line + 1, r.center().y()), clBlack);
  c->SetDroppedDown(false);
}

// The sample is written in the family itself: a fixed-pitch family's name
// runs wider than in the control's proportional font.
TEST_F(ScFontComboTest, TheSampleIsWrittenInTheFamily) {
  // Invented families have no glyphs of their own to draw, so this test needs the system's.
  fontfamilies::testing::SetSource(nullptr);
  auto* c = Place<TScFontComboBox>(form, form, 10, 10, 300, 23);
  c->SetFontType(ftTrueType);
  // Another family is chosen, so that the measured row is not highlighted and its ink is black.
  c->SetFontName("DejaVu Serif");
  const int row = c->Items()->IndexOf("DejaVu Sans Mono");
  ASSERT_GE(row, 0);
  Shot("ScFontComboBox_sample_closed");
  // Finds the rightmost black column of the row, skipping the 24-pixel margin that holds the icon.
  // It gives -1 when the row has no black at all.
  auto inkRight = [&](const QImage& img) {
    const QRect r = RowRect(c, row);
    int right = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left() + 24; x <= r.right(); ++x)
        if (PixelAt(img, x, y) == clBlack) right = std::max(right, x);
    return right;
  };
  const int nameRight = inkRight(OpenList(c, "ScFontComboBox_names"));
  c->SetShowStyle(ssFontSample);
  const int sampleRight = inkRight(OpenList(c, "ScFontComboBox_samples"));
  // Without this, a list with no ink would give -1 and make the comparison below pass too easily.
  ASSERT_GT(nameRight, 0);
  EXPECT_GT(sampleRight, nameRight + 10);
  c->SetDroppedDown(false);
}

// The printer's families are those it prints as outlines.
TEST_F(ScFontComboTest, ThePrinterListsItsOwnFamilies) {
  auto* c = Place<TScFontComboBox>(form, form, 10, 10, 150, 23);
  c->SetFontDevice(fdPrinter);
  c->HandleNeeded();
  EXPECT_EQ(Names(c), (std::vector<String>{"alpha mono", "Beta Serif", "Zeta Sans"}));
  c->SetFontDevice(fdScreen);
  // Back on the screen device, the printer type selects the same three families, those with the
  // TrueType bit.
  c->SetFontType(ftPrinter);
  EXPECT_EQ(Names(c), (std::vector<String>{"alpha mono", "Beta Serif", "Zeta Sans"}));
}

TEST_F(ScFontComboTest, SystemFamiliesThroughTheLayer) {
  fontfamilies::testing::SetSource(nullptr);
  auto* c = Place<TScFontComboBox>(form, form, 10, 10, 150, 23);
  c->SetFontType(ftTrueType);
  c->SetFontName("dejavu sans");
  EXPECT_EQ(c->GetFontName(), "DejaVu Sans");
  // Neighbours are compared without regard to case, and equal names are allowed.
  for (int i = 1; i < c->Count(); ++i)
    EXPECT_LE(AnsiCompareText(c->Items()->Get(i - 1), c->Items()->Get(i)), 0);
}

}  // namespace
