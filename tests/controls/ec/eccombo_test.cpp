#include "controls/ec/eccombo.h"

#include "controls/ec/ecedit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

std::vector<String> ItemsOf(TEcBaseComboBox* c) {
  std::vector<String> out;
  for (int i = 0; i < c->Items()->Count(); ++i) out.push_back(c->Items()->Get(i));
  return out;
}

// A combo box on a form, the default controller's timer pool on a test clock
// and beeps counted.
class EcComboBox : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    pool = DefaultController()->TimerPool();
    savedClock = pool->Clock;
    pool->Clock = [this] { return now; };
    MessageBeepHook = [this](UINT) { ++beeps; };
    combo = Place<TEcComboBox>(form, form, 10, 30, 150, 24);
    for (const char* s : {"Alfa", "Bravo", "Charlie", "Delta", "Echo"}) combo->Items()->Add(s);
  }
  void TearDown() override {
    FormTest::TearDown();
    MessageBeepHook = nullptr;
    pool->Clock = savedClock;
  }
  // The operator picks item i from the dropped-down list.
  void Choose(int i) {
    combo->SetDroppedDown(true);
    emit static_cast<QComboBox*>(WidgetOf(combo))->activated(i);
    combo->SetDroppedDown(false);
    Pump();
  }
  void Wait(DWORD ms) {
    now += ms;
    pool->DoTriggerNotification();
  }
  TEcTimerPool* pool = nullptr;
  std::function<DWORD()> savedClock;
  DWORD now = 100000;
  int beeps = 0;
  TEcComboBox* combo = nullptr;
};

TEST_F(EcComboBox, ListIndexWithoutAndWithMostRecentlyUsedItems) {
  combo->SetStyle(ocsDropDownList);
  ShowAndWait(form);

  // No most-recently-used items kept: the list index is the item index.
  combo->SetMRUListCount(0);
  Choose(2);
  EXPECT_EQ(ItemsOf(combo), (std::vector<String>{"Alfa", "Bravo", "Charlie", "Delta", "Echo"}));
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->GetListIndex(), 2);
  EXPECT_EQ(combo->MRUCount(), 0);

  // Three kept, the most recent first, above the regular items.
  combo->SetMRUListCount(3);
  Choose(1);  // Bravo
  Choose(combo->MRUCount() + 2);  // Charlie
  Choose(combo->MRUCount() + 1);  // Bravo again: to the front
  EXPECT_EQ(ItemsOf(combo),
            (std::vector<String>{"Bravo", "Charlie", "Alfa", "Bravo", "Charlie", "Delta", "Echo"}));
  EXPECT_EQ(combo->Text(), "Bravo");
  EXPECT_EQ(combo->ItemIndex(), 3);  // the regular copy
  EXPECT_EQ(combo->GetListIndex(), 1);
  Choose(combo->MRUCount() + 3);  // Delta
  Choose(combo->MRUCount() + 4);  // Echo: Charlie drops out
  EXPECT_EQ(ItemsOf(combo),
            (std::vector<String>{"Echo", "Delta", "Bravo", "Alfa", "Bravo", "Charlie", "Delta", "Echo"}));
  EXPECT_EQ(combo->ItemIndex(), 7);
  EXPECT_EQ(combo->GetListIndex(), 4);
  EXPECT_EQ(combo->List()->Count(), 5);
  EXPECT_EQ(combo->List()->Get(0), "Alfa");

  // The last recent item is the taller one (room for the line under it).
  const int h = combo->GetItemHeight();
  EXPECT_EQ(combo->ItemHeightOf(1), h);
  EXPECT_EQ(combo->ItemHeightOf(2), h + 3);
  EXPECT_EQ(combo->ItemHeightOf(3), h);

  combo->SetListIndex(0);
  EXPECT_EQ(combo->ItemIndex(), 3);
  EXPECT_EQ(combo->Text(), "Alfa");
  combo->SetListIndex(5);
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetListIndex(-1);
  EXPECT_EQ(combo->ItemIndex(), -1);

  // Escape picks the first item, the most recent one.
  combo->SetFocus();
  Pump();
  Key(combo, Qt::Key_Escape);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), "Echo");

  // Changing the count empties the recent items.
  combo->SetMRUListCount(0);
  EXPECT_EQ(ItemsOf(combo), (std::vector<String>{"Alfa", "Bravo", "Charlie", "Delta", "Echo"}));
}

TEST_F(EcComboBox, RecentItemsAreDrawnOnTheirColourAboveALine) {
  combo->SetStyle(ocsDropDownList);
  combo->MRUListColor = clAqua;
  ShowAndWait(form);
  Choose(3);                      // Delta
  Choose(combo->MRUCount() + 1);  // Bravo
  ASSERT_EQ(combo->MRUCount(), 2);
  combo->SetDroppedDown(true);
  Pump();
  auto* box = static_cast<QComboBox*>(WidgetOf(combo));
  QAbstractItemView* view = box->view();
  QImage img = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (const char* out = getenv("VR_GRAB_DIR")) img.save(QString(out) + "/combo_recent.png");
  auto rect = [&](int i) { return view->visualRect(box->model()->index(i, 0)); };
  const int h = combo->GetItemHeight();
  EXPECT_EQ(rect(0).height(), h);
  EXPECT_EQ(rect(1).height(), h + 3);  // the last recent item, taller
  EXPECT_EQ(rect(2).height(), h);
  const int x = rect(0).right() - 3;
  EXPECT_EQ(PixelAt(img, x, rect(0).top() + 1), clAqua);
  EXPECT_EQ(PixelAt(img, x, rect(1).top() + 1), clAqua);
  // The band at the bottom of the last recent item: two grey lines.
  EXPECT_EQ(PixelAt(img, x, rect(1).bottom()), ColorToRGB(clGrayText));
  EXPECT_EQ(PixelAt(img, x, rect(1).bottom() - 2), ColorToRGB(clGrayText));
  EXPECT_EQ(PixelAt(img, x, rect(1).bottom() - 1), clAqua);
  // A regular item that is not the chosen one: the control's colour.
  EXPECT_EQ(PixelAt(img, x, rect(2).top() + 1), clWhite);
  combo->SetDroppedDown(false);
}

// Each item of the dropped-down list is high enough for its text: the tails
// of g, j, p, q and y are all there, in small and larger faces alike.
TEST_F(EcComboBox, ItemsAreHighEnoughForTheirDescenders) {
  combo->SetStyle(ocsDropDownList);
  combo->SetMRUListCount(0);
  combo->Items()->Clear();
  const String text = "gjpqy Avstängd";
  for (const char* s : {"Alfa", text.c_str(), "Charlie"}) combo->Items()->Add(s);
  // The lowest row of the text that holds ink, from the text's top.
  const auto lowestInk = [](const QImage& img, const QRect& r) {
    int lowest = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(img.pixel(x, y)) < 128) lowest = y - r.top();
    return lowest;
  };
  for (int size : {8, 10, 14}) {
    SCOPED_TRACE(size);
    combo->Font()->SetSize(size);
    ShowAndWait(form);
    combo->SetItemIndex(0);
    // The same text drawn with room to spare.
    TBitmap whole(400, 100);
    whole.Canvas()->Brush()->SetColor(clWhite);
    whole.Canvas()->FillRect(TRect{0, 0, 400, 100});
    whole.Canvas()->SetFont(*combo->Font());
    whole.Canvas()->TextOut(2, 0, text);
    const QImage reference = BitmapAccess::Image(whole).convertToFormat(QImage::Format_RGB32);
    const int expected = lowestInk(reference, QRect(0, 0, 400, 100));
    ASSERT_GT(expected, 0);
    combo->SetDroppedDown(true);
    Pump();
    auto* box = static_cast<QComboBox*>(WidgetOf(combo));
    QAbstractItemView* view = box->view();
    const QImage img = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* out = getenv("VR_GRAB_DIR")) img.save(QString(out) + "/combo_descenders.png");
    const QRect item = view->visualRect(box->model()->index(1, 0));
    EXPECT_EQ(lowestInk(img, item), expected) << "item height " << item.height();
    combo->SetDroppedDown(false);
    Pump();
  }
}

TEST_F(EcComboBox, ItemsAddedAndRemovedAroundTheRecentOnes) {
  combo->SetStyle(ocsDropDownList);
  ShowAndWait(form);
  Choose(3);  // Delta
  Choose(combo->MRUCount() + 0);  // Alfa
  ASSERT_EQ(ItemsOf(combo), (std::vector<String>{"Alfa", "Delta", "Alfa", "Bravo", "Charlie", "Delta", "Echo"}));

  EXPECT_EQ(combo->AddItem("bravo", nullptr), -1);  // already there (any case)
  EXPECT_EQ(combo->AddItem("Foxtrot", nullptr), 5);
  combo->InsertItem(0, "Zulu", nullptr);
  combo->InsertItem(99, "Nowhere", nullptr);  // outside the regular items: nothing
  EXPECT_EQ(ItemsOf(combo), (std::vector<String>{"Alfa", "Delta", "Zulu", "Alfa", "Bravo", "Charlie", "Delta",
                                                  "Echo", "Foxtrot"}));
  EXPECT_EQ(combo->Text(), "Alfa");

  // The selected item goes from both parts and the text empties.
  int selections = 0;
  combo->OnSelectionChange = [&](TObject*) { ++selections; };
  combo->RemoveItem("Alfa");
  EXPECT_EQ(ItemsOf(combo),
            (std::vector<String>{"Delta", "Zulu", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"}));
  EXPECT_EQ(combo->MRUCount(), 1);
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(selections, 1);

  // An item chosen earlier comes back to the recent ones on leaving.
  combo->SetItemIndex(5);  // Echo, set by the program
  combo->SetFocus();
  Pump();
  Place<TEdit>(form, form, 10, 100, 80, 24)->SetFocus();
  Pump();
  EXPECT_EQ(combo->MRUList()->Get(0), "Echo");

  combo->ClearItems();
  EXPECT_EQ(combo->Items()->Count(), 0);
  EXPECT_EQ(combo->MRUCount(), 0);
}

TEST_F(EcComboBox, TypedTextIsCompletedAfterTheKeyDelay) {
  combo->SetMRUListCount(0);
  combo->Items()->Add("Abcdef");
  ShowAndWait(form);
  combo->SetFocus();
  Pump();
  QWidget* edit = QApplication::focusWidget();
  ASSERT_NE(edit, nullptr);

  QTest::keyClicks(edit, "Ab");
  EXPECT_TRUE(combo->CompletionPending());
  Wait(400);
  EXPECT_EQ(combo->Text(), "Ab");  // not yet
  Wait(100);
  EXPECT_FALSE(combo->CompletionPending());
  EXPECT_EQ(combo->Text(), "Abcdef");
  EXPECT_EQ(combo->SelStart(), 2);  // the typed part stays, the rest is selected
  EXPECT_EQ(combo->SelLength(), 4);
  EXPECT_EQ(combo->ItemIndex(), 5);

  // After Backspace nothing is completed until another character is typed.
  combo->SetText("");
  QTest::keyClicks(edit, "Ech");
  QTest::keyClick(edit, Qt::Key_Backspace);
  Wait(500);
  EXPECT_EQ(combo->Text(), "Ec");
  QTest::keyClicks(edit, "h");
  Wait(500);
  EXPECT_EQ(combo->Text(), "Echo");
  EXPECT_EQ(combo->SelStart(), 3);
  EXPECT_EQ(combo->SelLength(), 1);

  // Each key starts the wait again; without AutoSearch nothing waits.
  combo->SetText("");
  QTest::keyClicks(edit, "D");
  Wait(300);
  QTest::keyClicks(edit, "e");
  Wait(300);
  EXPECT_EQ(combo->Text(), "De");
  Wait(200);
  EXPECT_EQ(combo->Text(), "Delta");
  combo->AutoSearch = false;
  combo->SetText("");
  QTest::keyClicks(edit, "Ch");
  EXPECT_FALSE(combo->CompletionPending());
  EXPECT_EQ(beeps, 0);
}

// Swedish words typed key by key into the library's edit-like controls are
// stored whole, with the caret after their last character; the combo box's
// completion waits its delay and finds nothing to add.
TEST_F(EcComboBox, SwedishWordsTypedIntoTheEditAndTheComboBoxAreStoredWhole) {
  auto* edit = Place<TEcEdit>(form, form, 10, 80, 150, 24);
  ShowAndWait(form);
  auto characters = [](const String& w) {
    int n = 0;
    for (unsigned char ch : w) n += (ch & 0xC0) != 0x80;
    return n;
  };
  for (const char* word : kSwedishWords) {
    SCOPED_TRACE(word);
    edit->SetText("");
    TypeInto(edit, word);
    EXPECT_EQ(edit->Text(), word);
    EXPECT_EQ(edit->SelStart(), characters(word));

    combo->SetText("");
    TypeInto(combo, word);
    Wait(600);
    Pump();
    EXPECT_EQ(combo->Text(), word);
    EXPECT_EQ(combo->SelStart(), characters(word));
    EXPECT_EQ(combo->SelLength(), 0);
  }
}

TEST_F(EcComboBox, EnterCompletesAMatchAndBeepsWithoutOne) {
  combo->SetMRUListCount(0);
  ShowAndWait(form);
  combo->SetFocus();
  Pump();
  QWidget* edit = QApplication::focusWidget();
  ASSERT_NE(edit, nullptr);
  int clicks = 0;
  combo->OnClick = [&](TObject*) { ++clicks; };

  QTest::keyClicks(edit, "cha");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(combo->Text(), "Charlie");
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(beeps, 0);

  combo->SetText("");
  QTest::keyClicks(edit, "Kilo");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(combo->Text(), "Kilo");
  EXPECT_EQ(clicks, 1);
}

TEST_F(EcComboBox, BordersTurnHotTrackingOnAndTheThreeDLookOff) {
  EXPECT_TRUE(combo->Ctl3D());
  EXPECT_FALSE(combo->HotTrack());
  combo->Borders()->BottomBorder()->SetEnabled(true);
  EXPECT_TRUE(combo->HotTrack());
  EXPECT_FALSE(combo->HotTrackBorder());
  EXPECT_FALSE(combo->Ctl3D());
  combo->SetHotTrackBorder(true);  // takes every side away
  EXPECT_FALSE(combo->Borders()->Bottom().Enabled());
  EXPECT_TRUE(combo->HotTrackBorder());
  EXPECT_TRUE(combo->Ctl3D());
  EXPECT_FALSE(combo->HotTrack());
}

// The flat face, in client pixels of the grabbed box.
class EcFlatCombo : public EcComboBox {
protected:
  void SetUp() override {
    EcComboBox::SetUp();
    combo->SetMRUListCount(0);
    combo->SetStyle(ocsDropDownList);
    combo->SetColor(clWhite);
    combo->SetHotTrack(true);
    combo->SetItemIndex(1);
    other = Place<TEcComboBox>(form, form, 10, 100, 150, 24);
    ShowAndWait(form);
    other->SetFocus();  // the flat box neither focused nor hot
    MoveTo(form, Point(300, 250));
    Pump();
  }
  QImage Face() {
    const QImage img = Grab(combo);
    const TPoint c0 = combo->ClientToScreen(Point(0, 0));
    const QPoint w0 = WidgetOf(combo)->mapToGlobal(QPoint(0, 0));
    return img.copy(c0.X - w0.x(), c0.Y - w0.y(), combo->ClientWidth(), combo->ClientHeight());
  }
  bool Any(const QImage& img, const TRect& r, TColor colour) {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (PixelAt(img, x, y) == ColorToRGB(colour)) return true;
    return false;
  }
  TEcComboBox* other = nullptr;
};

TEST_F(EcFlatCombo, ColdHotAndFocusedFaces) {
  const int W = combo->ClientWidth(), H = combo->ClientHeight(), X = W - 15, mid = H / 2;
  QImage img = Face();
  testsupport::SaveGrab(img, "combo_flat_cold");
  // Cold: no frame, the button area in the box's colour with a black arrow.
  EXPECT_EQ(PixelAt(img, 0, 0), clWhite);
  EXPECT_EQ(PixelAt(img, X + 1, 5), clWhite);
  EXPECT_EQ(PixelAt(img, X + 3, mid - 1), clBlack);
  EXPECT_EQ(PixelAt(img, X + 7, mid - 1), clBlack);
  EXPECT_EQ(PixelAt(img, X + 5, mid + 1), clBlack);
  EXPECT_EQ(PixelAt(img, X + 3, mid + 1), clWhite);
  EXPECT_TRUE(Any(img, Rect(4, 4, X - 1, H - 3), clBlack));  // "Bravo"

  // Hot: the sunken frame, a raised button face.
  MoveTo(combo, Point(20, H / 2));
  Pump();
  ASSERT_TRUE(combo->Hot());
  img = Face();
  testsupport::SaveGrab(img, "combo_flat_hot");
  EXPECT_EQ(PixelAt(img, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(img, W - 1, H - 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(img, 1, 1), clWhite);
  EXPECT_EQ(PixelAt(img, X, 3), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(img, X + 1, 4), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelAt(img, X + 3, mid - 1), clBlack);
  EXPECT_FALSE(Any(img, Rect(4, 4, X - 1, H - 3), clHighlight));

  // Focused: the item on the selection colour.
  combo->SetFocus();
  MoveTo(form, Point(300, 250));
  Pump();
  EXPECT_FALSE(combo->Hot());
  img = Face();
  EXPECT_EQ(PixelAt(img, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(img, 5, 5), ColorToRGB(clHighlight));
  EXPECT_TRUE(Any(img, Rect(4, 4, X - 1, H - 3), clHighlightText));
}

TEST_F(EcFlatCombo, BorderLinesAreDrawnOverTheFace) {
  TEcBorder* bottom = combo->Borders()->BottomBorder();
  bottom->SetPenColor(clRed);
  bottom->SetEnabled(true);  // 2 pixels wide
  combo->Borders()->LeftBorder()->SetPenColor(clBlue);
  combo->Borders()->LeftBorder()->SetEnabled(true);
  Pump();
  ASSERT_FALSE(combo->Ctl3D());
  ASSERT_EQ(combo->ClientWidth(), combo->Width());
  const int W = combo->Width() - 17, H = combo->Height();
  const QImage img = Face();
  testsupport::SaveGrab(img, "combo_flat_borders");
  // Two-pixel lines along the left and bottom edges (the canvas centres a
  // wide pen on its line), the bottom one ending left of the button.
  EXPECT_TRUE(Any(img, Rect(5, H - 2, 6, H), clRed));
  EXPECT_TRUE(Any(img, Rect(W - 3, H - 2, W - 2, H), clRed));
  EXPECT_FALSE(Any(img, Rect(W + 2, H - 2, combo->Width(), H), clRed));
  EXPECT_FALSE(Any(img, Rect(5, 0, 6, H - 3), clRed));
  EXPECT_TRUE(Any(img, Rect(0, H / 2, 3, H / 2 + 1), clBlue));
  EXPECT_FALSE(Any(img, Rect(4, 0, 5, H), clBlue));
}

TEST_F(EcComboBox, ReadFromADescription) {
  // The configuration window's boxes: a list only, no recent items, a label.
  RegisterEcLibrary();
  auto* f = new TForm(nullptr);
  ReadComponentText("object F: TForm\n"
                    "  object ChairmanModeComboBox: TEcComboBox\n"
                    "    Left = 8\n    Top = 40\n    Width = 120\n    Height = 21\n"
                    "    ItemHeight = 12\n    LabelInfo.OffsetX = 0\n    LabelInfo.OffsetY = -2\n"
                    "    LabelInfo.Visible = True\n    MRUListCount = 0\n    Style = ocsDropDownList\n"
                    "    Items.Strings = (\n      'Av'\n      'P\xc3\xa5')\n"
                    "  end\n"
                    "end\n",
                    "config.form", f);
  auto* c = dynamic_cast<TEcComboBox*>(f->FindComponent("ChairmanModeComboBox"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Style(), ocsDropDownList);
  EXPECT_EQ(c->MRUListCount(), 0);
  EXPECT_EQ(c->Items()->Count(), 2);
  EXPECT_TRUE(c->LabelInfo()->Visible());
  c->SetItemIndex(1);
  EXPECT_EQ(c->GetListIndex(), 1);
  delete f;
}

}  // namespace
