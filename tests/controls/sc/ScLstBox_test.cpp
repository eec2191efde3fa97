// The styled list boxes: the typed-ahead search and its pause, the tabbed
// list's stops and cells, and editing an item in place.
#include "controls/sc/ScLstBox.h"

#include <QAbstractScrollArea>

#include "platform/runtime/formfile.h"
#include "platform/visual/headerctrl.h"
#include "tests/controls/sc/schost.h"

namespace {

// Drives the list boxes through real key and mouse events on a form and reads back selection,
// search text, cells and editor state. The fixture builds a list with its items and swaps the
// global beep hook for a counter, which must be unhooked again because it captures the fixture.
// Pauses are not waited for: a test runs a timer's handler itself, so results do not depend on the
// clock. The editing tests use a derived fixture that adds single mouse events on an item's row.
class ScListTest : public schost::HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    MessageBeepHook = [this](UINT) { ++beeps; };
  }
  void TearDown() override {
    MessageBeepHook = nullptr;
    HostTest::TearDown();
  }
  // Items are added in the order given, so in an unsorted list an index in a test is the position
  // between the braces.
  template <class T>
  T* List(std::initializer_list<const char*> items) {
    auto* l = winharness::Place<T>(form, form, 10, 10, 200, 120);
    for (const char* s : items) l->Items()->Add(s);
    return l;
  }
  // Runs the handler directly, whether or not the timer is enabled; tests that care about the
  // timer being armed check Enabled() themselves.
  void Tick(TTimer* t) { t->OnTimer(t); }
  int beeps = 0;
};

TEST_F(ScListTest, TypedLettersSearchUntilAPause) {
  auto* l = List<TScListBox>({"Apple", "Banana", "Bread"});
  int matches = 0;
  l->OnMatch = [&](TObject*) { ++matches; };
  winharness::ShowAndWait(form);
  winharness::TypeInto(l, "b");
  EXPECT_EQ(l->ItemIndex(), 1);
  // The letter extends the search to "br", which Banana no longer matches, so the selection moves
  // on to Bread. Each of the two letters found an item, hence two OnMatch calls.
  winharness::TypeInto(l, "r");
  EXPECT_EQ(l->ItemIndex(), 2);
  EXPECT_EQ(l->SearchString(), "br");
  EXPECT_EQ(matches, 2);
  EXPECT_TRUE(l->SearchTimer()->Enabled());
  // A pause: the next letter starts a new search.
  Tick(l->SearchTimer());
  EXPECT_EQ(l->SearchString(), "");
  // Had the old text survived the pause, this would search for "bra", match nothing and beep.
  winharness::TypeInto(l, "a");
  EXPECT_EQ(l->ItemIndex(), 0);
  EXPECT_EQ(beeps, 0);
}

TEST_F(ScListTest, AMissBeepsAndKeepsTheSelectionAndBackspaceWalksBack) {
  auto* l = List<TScListBox>({"Apple", "Banana", "Bread"});
  winharness::ShowAndWait(form);
  // The b selects Banana; "bx" matches nothing, so the x beeps once and is dropped. The search
  // stays at "b", and the r typed next makes "br", not "bxr".
  winharness::TypeInto(l, "bx");
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(l->ItemIndex(), 1);
  EXPECT_EQ(l->SearchString(), "b");
  winharness::TypeInto(l, "r");
  EXPECT_EQ(l->ItemIndex(), 2);
  winharness::Key(l, Qt::Key_Backspace);
  EXPECT_EQ(l->SearchString(), "b");
  EXPECT_EQ(l->ItemIndex(), 1);
  // Emptying the search text moves the selection to the first item rather than leaving it on
  // Banana.
  winharness::Key(l, Qt::Key_Backspace);
  EXPECT_EQ(l->SearchString(), "");
  EXPECT_EQ(l->ItemIndex(), 0);
  // Arrows end the search.
  winharness::TypeInto(l, "b");
  winharness::Key(l, Qt::Key_Down);
  EXPECT_EQ(l->SearchString(), "");
}

TEST_F(ScListTest, CellsByColumnAndRow) {
  auto* l = List<TScTabbedListBox>({"a\tb"});
  EXPECT_EQ(l->GetCellText(1, 0), "b");
  // The single row has columns 0 and 1, so these are the nearest values outside the range on
  // either side, and the first row past the end.
  for (auto [col, row, msg] : {std::tuple{2, 0, "Column parameter out of range"},
                               std::tuple{-1, 0, "Column parameter out of range"},
                               std::tuple{0, 1, "Row parameter out of range"}}) {
    try {
      l->GetCellText(col, row);
      ADD_FAILURE() << col << "," << row;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), msg);
    }
  }
  // Only the text before the tab is replaced; the second cell stays.
  l->SetCellText(0, 0, "x");
  EXPECT_EQ(l->Items()->Get(0), "x\tb");
  EXPECT_THROW(l->SetCellText(5, 0, "y"), EListError);
}

// With 8-pixel average characters a stop of 10 puts its column at 80 pixels.
TEST_F(ScListTest, AStopOfTenIsEightyPixelsAtEightPixelCharacters) {
  auto* l = List<TScTabbedListBox>({"\tX"});
  l->Font()->SetName("Arial");
  int size = 0;
  // Character widths depend on the installed fonts, so the first size averaging 8 pixels is
  // searched for; size stays 0 when there is none.
  for (int s = 6; s <= 24 && !size; ++s) {
    l->Font()->SetSize(s);
    if (GetAvgCharWidth(l->Font()) == 8) size = s;
  }
  if (!size) GTEST_SKIP() << "no font size gives 8-pixel characters here";
  l->Font()->SetSize(size);
  l->TabStops()->Add(10);
  l->UpdateTabStops();
  QImage img = Shot("ScTabbedListBox");
  ASSERT_EQ(l->AvgCharWidth(), 8);
  // The array counts in quarters of an average character: 10 * 4 = 40, and 40 * 8 / 4 = 80 pixels.
  EXPECT_EQ(l->GetTabArray(), std::vector<int>{40});
  EXPECT_EQ(l->TabPixels(), std::vector<int>{80});
  // The first ink of the item's row (inside its focus frame) lies at the stop.
  const TRect r = l->ItemRect(0);
  int first = -1;
  // Scans column by column from the left. The item starts with a tab, so the first pixel that
  // differs from the background belongs to the X.
  for (int x = r.Left + 2; x < r.Right - 2 && first < 0; ++x)
    for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
      if (At(img, l, x, y) != ColorToRGB(clWindow)) {
        first = x - r.Left;
        break;
      }
  // The few pixels of slack allow for the blank space a glyph may have on its left.
  EXPECT_GE(first, 80);
  EXPECT_LE(first, 84);
}

TEST_F(ScListTest, StopsFromAHeaderAndOnlyFromAHeader) {
  auto* l = List<TScTabbedListBox>({"a\tb\tc"});
  auto* h = winharness::Place<THeaderControl>(form, form, 10, 140, 200, 20);
  h->Sections()->Add()->SetWidth(80);
  h->Sections()->Add()->SetWidth(120);
  l->TabStops()->Add(1);
  l->TabStops()->Add(1);
  winharness::ShowAndWait(form);
  const int a = l->AvgCharWidth();
  l->UpdateFromHeader(h);
  // A stop is the section's right edge in whole characters plus one, so the column starts past the
  // edge. With 8-pixel characters, 80 gives 11 (88 pixels) and the summed 80 + 120 = 200 gives 26
  // (208 pixels).
  EXPECT_EQ((*l->TabStops())[0], 80 / a + 1);
  EXPECT_EQ((*l->TabStops())[1], 200 / a + 1);
  try {
    l->UpdateFromHeader(l);
    FAIL();
  } catch (const EHeaderError& e) {
    EXPECT_EQ(e.Message(), "Only THeader and THeaderControl components can be passed to TScTabbedListBox.UpdateFromHeader");
  }
}

TEST_F(ScListTest, DescriptionsGiveTabStopsAndSettings) {
  const char* text = R"(object Lists: TForm
  object Columns: TScTabbedListBox
    TabStops.Integers = (10 -30)
    BeepOnInvalidKey = False
    Items.Strings = ('a'#9'b')
  end
  object Names: TScEditListBox
    AllowDeleteByKbd = True
    Sorted = True
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(text, "lists.form", &root);
  auto* t = dynamic_cast<TScTabbedListBox*>(root.FindComponent("Columns"));
  auto* e = dynamic_cast<TScEditListBox*>(root.FindComponent("Names"));
  ASSERT_TRUE(t && e);
  EXPECT_EQ(t->TabStops()->Count(), 2);
  // The sign must survive reading.
  EXPECT_EQ((*t->TabStops())[1], -30);
  EXPECT_FALSE(t->BeepOnInvalidKey());
  EXPECT_TRUE(e->AllowDeleteByKbd());
  EXPECT_TRUE(e->Sorted());
  const String back = WriteComponentText(&root);
  EXPECT_NE(back.find("TabStops.Integers"), String::npos) << back;
  EXPECT_NE(back.find("AllowDeleteByKbd = True"), String::npos) << back;
}

class ScEditListTest : public ScListTest {
protected:
  // The operator's mouse on an item's row: a press, a double click's second
  // press or a release, as the window system delivers them.
  void Mouse(TScEditListBox* l, int item, QTest::MouseAction action) {
    // ItemRect is relative to the list, but the rows belong to its inner viewport, so the point is
    // mapped there before the event is sent.
    const TRect r = l->ItemRect(item);
    QWidget* rows = static_cast<QAbstractScrollArea*>(WidgetOf(l))->viewport();
    const QPoint at = rows->mapFrom(WidgetOf(l), QPoint(r.Left + 20, (r.Top + r.Bottom) / 2));
    QTest::mouseEvent(action, rows, Qt::LeftButton, Qt::NoModifier, at);
  }
  void Press(TScEditListBox* l, int item) { Mouse(l, item, QTest::MousePress); }
  void DoubleClick(TScEditListBox* l, int item) { Mouse(l, item, QTest::MouseDClick); }
  void Release(TScEditListBox* l, int item) { Mouse(l, item, QTest::MouseRelease); }
};

TEST_F(ScEditListTest, ASlowSecondClickEditsADoubleClickDoesNot) {
  auto* l = List<TScEditListBox>({"Apple", "Banana", "Bread"});
  winharness::ShowAndWait(form);
  // Apple is selected first so that the press on Banana changes the selection.
  l->SetItemIndex(0);
  // A first click on Banana selects it: no editor.
  Press(l, 1);
  EXPECT_EQ(l->ItemIndex(), 1);  // the list's own handling of the press
  Release(l, 1);
  Tick(l->EditTimer());
  EXPECT_FALSE(l->PopupVisible());
  // A double click on it: no editor either.
  Press(l, 1);
  Release(l, 1);
  Press(l, 1);
  // Banana is already selected, so the click before this could open the editor by itself; the
  // double click has to call that off.
  DoubleClick(l, 1);
  Release(l, 1);
  Tick(l->EditTimer());
  EXPECT_FALSE(l->PopupVisible());
  // A slow single click on the selected item opens it, 400 ms after the release.
  Press(l, 1);
  Release(l, 1);
  EXPECT_EQ(l->EditTimer()->Interval(), 400u);
  EXPECT_TRUE(l->EditTimer()->Enabled());
  Tick(l->EditTimer());
  EXPECT_TRUE(l->PopupVisible());
  EXPECT_EQ(l->Editor()->Text(), "Banana");
}

TEST_F(ScEditListTest, F2EditsAndEnterKeepsTheTextInSortedPlace) {
  auto* l = List<TScEditListBox>({"Apple", "Banana", "Bread"});
  l->SetSorted(true);
  winharness::ShowAndWait(form);
  l->SetFocus();
  l->SetItemIndex(0);
  winharness::Pump();
  winharness::Key(l, Qt::Key_F2);
  ASSERT_TRUE(l->PopupVisible());
  EXPECT_EQ(l->Editor()->Text(), "Apple");
  const TRect item = l->ItemRect(0);
  EXPECT_EQ(l->Editor()->Left(), item.Left + 2);
  l->Editor()->SetText("Citron");
  winharness::Key(l->Editor(), Qt::Key_Return);
  EXPECT_FALSE(l->PopupVisible());
  // Citron sorts after Bread, so the edited item moves from row 0 to row 2 and the selection goes
  // with it.
  EXPECT_EQ(l->Items()->Get(2), "Citron");
  EXPECT_EQ(l->ItemIndex(), 2);
  Shot("ScEditListBox");
  // Escape drops what was typed.
  winharness::Key(l, Qt::Key_F2);
  ASSERT_TRUE(l->PopupVisible());
  l->Editor()->SetText("Zzz");
  // Row 2 is still selected, so the editor was opened on Citron, which must come through
  // unchanged.
  winharness::Key(l->Editor(), Qt::Key_Escape);
  EXPECT_EQ(l->Items()->Get(2), "Citron");
}

}  // namespace
