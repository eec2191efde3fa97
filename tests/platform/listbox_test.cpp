// The list-box base: tab stops and tabbed items, the top item by message,
// owner-drawn fixed and variable items through CN_MEASUREITEM and
// CN_DRAWITEM, the horizontal extent, item objects and the selection kinds.
#include <QAbstractScrollArea>
#include <QListWidget>
#include <QScrollBar>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

void Save(const QImage& img, const char* name) {
  if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/" + name);
}

// A list as a styled list box builds on it: its own window styles, and the
// items it is asked to measure and draw counted.
class TProtocolList : public TCustomListBox {
public:
  using TCustomListBox::TCustomListBox;
  DWORD extraStyle = 0;
  int drawn = 0, measured = 0;
  TObject* lastData = nullptr;
  void Dispatch(TMessage& M) override {
    if (M.Msg == CN_DRAWITEM) {
      ++drawn;
      lastData = reinterpret_cast<TDrawItemStruct*>(M.LParam)->itemData;
    }
    if (M.Msg == CN_MEASUREITEM) ++measured;
    TCustomListBox::Dispatch(M);
  }

protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomListBox::CreateParams(Params);
    Params.Style |= extraStyle;
  }
};

// True when some pixel of the column x, from top to bottom, is dark.
bool InkAt(const QImage& img, int x, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    if (qGray(img.pixel(x, y)) < 100) return true;
  return false;
}

TEST_F(FormTest, ATabbedOwnerDrawnListScrolledByMessages) {
  auto* l = Place<TProtocolList>(form, form, 8, 8, 360, 200);
  l->SetStyle(lbOwnerDrawFixed);
  l->SetItemHeight(18);
  for (int i = 1; i <= 40; ++i)
    l->Items()->AddObject(IntToStr(i) + "\tÅsa Öberg " + IntToStr(i) + "\tJa", i == 25 ? l : nullptr);
  ShowAndWait(form);
  int stops[] = {24, 120};
  EXPECT_EQ(l->Perform(LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)), 1);
  EXPECT_EQ(l->Perform(LB_SETTOPINDEX, 20, 0), 0);
  Pump();
  EXPECT_EQ(l->Perform(LB_GETTOPINDEX, 0, 0), 20);
  EXPECT_EQ(l->TopIndex(), 20);
  EXPECT_EQ(l->Perform(LB_SETTOPINDEX, 99, 0), LB_ERR);
  QImage img = Grab(l);
  Save(img, "listbox_tabbed.png");
  EXPECT_GT(l->drawn, 0);
  // The second column starts at its stop: ink just after it, none in the gap before.
  std::vector<int> px = l->TabPositions();
  ASSERT_EQ(px.size(), 2u);
  TRect r = l->ItemRect(24);
  ASSERT_GT(r.Height(), 0);
  int stop = r.Left + 2 + px[0];
  bool after = false;
  for (int x = stop; x < stop + 6; ++x) after = after || InkAt(img, x, r.Top, r.Bottom);
  EXPECT_TRUE(after);
  EXPECT_FALSE(InkAt(img, stop - 3, r.Top, r.Bottom));
  int third = r.Left + 2 + px[1];
  EXPECT_FALSE(InkAt(img, third - 3, r.Top, r.Bottom));
  bool ink = false;
  for (int x = third; x < third + 6; ++x) ink = ink || InkAt(img, x, r.Top, r.Bottom);
  EXPECT_TRUE(ink);
  // The item's object comes with it.
  EXPECT_EQ(l->Perform(LB_GETITEMDATA, 24, 0), reinterpret_cast<LRESULT>(l));
  l->drawn = 0;
  l->Perform(LB_SETTOPINDEX, 24, 0);
  Pump();
  Grab(l);
  EXPECT_GT(l->drawn, 0);
}

TEST_F(FormTest, VariableItemsAreMeasuredOneByOne) {
  auto* l = Place<TProtocolList>(form, form, 8, 8, 200, 200);
  l->SetStyle(lbOwnerDrawVariable);
  l->OnMeasureItem = [](TWinControl*, int i, int& h) { h = 14 + (i % 3) * 10; };
  std::vector<int> drawnItems;
  l->OnDrawItem = [&](TWinControl* c, int i, TRect r, TOwnerDrawState) {
    drawnItems.push_back(i);
    auto* lb = static_cast<TCustomListBox*>(c);
    lb->Canvas()->FillRect(r);
    lb->Canvas()->TextOut(r.Left + 2, r.Top, lb->Items()->Get(i));
  };
  for (const char* s : {"Ett", "Två", "Tre", "Fyra"}) l->Items()->Add(s);
  ShowAndWait(form);
  Grab(l);
  EXPECT_GT(l->measured, 0);
  EXPECT_EQ(l->ItemRect(0).Height(), 14);
  EXPECT_EQ(l->ItemRect(1).Height(), 24);
  EXPECT_EQ(l->ItemRect(2).Height(), 34);
  EXPECT_EQ(l->ItemRect(1).Top, l->ItemRect(0).Bottom);
  EXPECT_FALSE(drawnItems.empty());
}

TEST_F(FormTest, TheHorizontalExtentScrollsAListWithABar) {
  auto* l = Place<TProtocolList>(form, form, 8, 8, 150, 120);
  l->extraStyle = WS_HSCROLL;
  l->Items()->Add("En mycket lång rad som inte får plats i listan");
  l->Items()->Add("Kort");
  ShowAndWait(form);
  auto* w = static_cast<QListWidget*>(WidgetOf(l));
  EXPECT_EQ(w->horizontalScrollBar()->maximum(), 0);
  l->Perform(LB_SETHORIZONTALEXTENT, 600, 0);
  Pump();
  EXPECT_EQ(l->Perform(LB_GETHORIZONTALEXTENT, 0, 0), 600);
  EXPECT_GT(w->horizontalScrollBar()->maximum(), 0);
  EXPECT_TRUE(w->horizontalScrollBar()->isVisible());
  // Without WS_HSCROLL no bar, whatever the extent.
  auto* plain = Place<TListBox>(form, form, 170, 8, 150, 120);
  plain->Items()->Add("x");
  Pump();
  plain->Perform(LB_SETHORIZONTALEXTENT, 600, 0);
  Pump();
  EXPECT_FALSE(static_cast<QListWidget*>(WidgetOf(plain))->horizontalScrollBar()->isVisible());
}

TEST_F(FormTest, ExtendedAndPlainMultipleSelection) {
  auto* l = Place<TListBox>(form, form, 8, 8, 150, 120);
  for (const char* s : {"A", "B", "C", "D"}) l->Items()->Add(s);
  l->SetMultiSelect(true);
  l->SetExtendedSelect(false);
  ShowAndWait(form);
  auto* w = static_cast<QListWidget*>(WidgetOf(l));
  auto click = [&](int i, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::mouseClick(w->viewport(), Qt::LeftButton, m, w->visualItemRect(w->item(i)).center());
  };
  // Plain: each click toggles its item.
  click(0);
  click(2);
  EXPECT_EQ(l->SelCount(), 2);
  click(0);
  EXPECT_EQ(l->SelCount(), 1);
  EXPECT_TRUE(l->Selected(2));
  // Extended: a click chooses one, Shift a range, Ctrl adds.
  l->SetExtendedSelect(true);
  click(1);
  EXPECT_EQ(l->SelCount(), 1);
  click(3, Qt::ShiftModifier);
  EXPECT_EQ(l->SelCount(), 3);
  click(1, Qt::ControlModifier);
  EXPECT_EQ(l->SelCount(), 2);
  int items[4] = {};
  EXPECT_EQ(l->Perform(LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
  EXPECT_EQ(items[0], 2);
  EXPECT_EQ(items[1], 3);
}

// The mouse on a list's rows and on a memo's text reaches the control as
// its messages, in client coordinates: the row is chosen by the message's
// default handling, before the control's own reaction, and a control that
// keeps the press to itself leaves the row unchosen.
class TPressList : public TCustomListBox {
public:
  using TCustomListBox::TCustomListBox;
  bool keepPresses = false;
  std::vector<std::pair<UINT, int>> seen;  // message, item under it when it came
  void Dispatch(TMessage& M) override {
    if (M.Msg >= WM_LBUTTONDOWN && M.Msg <= WM_MBUTTONDBLCLK) {
      seen.push_back({M.Msg, ItemAtPos(Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)), true)});
      if (keepPresses && M.Msg == WM_LBUTTONDOWN) return;
    }
    TCustomListBox::Dispatch(M);
  }
};

TEST_F(FormTest, PressesOnTheRowsAreTheListsMessages) {
  auto* l = Place<TPressList>(form, form, 10, 10, 150, 120);
  for (const char* s : {"Anna", "Bertil", "Cesar"}) l->Items()->Add(s);
  int downAt = -2, downIndex = -2;
  l->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int y) {
    downAt = y;
    downIndex = l->ItemIndex();
  };
  ShowAndWait(form);
  auto* w = static_cast<QListWidget*>(WidgetOf(l));
  const QRect row = w->visualItemRect(w->item(2));
  QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  Pump();
  ASSERT_EQ(l->seen.size(), 2u);
  EXPECT_EQ(l->seen[0], (std::pair<UINT, int>{WM_LBUTTONDOWN, 2}));
  EXPECT_EQ(l->seen[1], (std::pair<UINT, int>{WM_LBUTTONUP, 2}));
  EXPECT_EQ(downIndex, 2);  // chosen before the control's reaction
  const QPoint rowAt = w->viewport()->mapToGlobal(row.center());
  EXPECT_EQ(downAt, l->ScreenToClient(Point(rowAt.x(), rowAt.y())).Y);
  EXPECT_EQ(l->ItemIndex(), 2);
  // A double click is the window's double-click message.
  l->seen.clear();
  QTest::mouseDClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  QTest::mouseRelease(w->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  ASSERT_FALSE(l->seen.empty());
  EXPECT_EQ(l->seen[0].first, UINT(WM_LBUTTONDBLCLK));
  // Kept presses choose nothing.
  l->keepPresses = true;
  QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, w->visualItemRect(w->item(0)).center());
  Pump();
  EXPECT_EQ(l->ItemIndex(), 2);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(FormTest, PressesOnAMemosTextAreTheMemosMessages) {
  auto* m = Place<TMemo>(form, form, 10, 10, 200, 100);
  m->SetText("Första raden\r\nAndra raden");
  std::vector<int> downs;
  m->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int) {
    if (b == mbLeft) downs.push_back(x);
  };
  ShowAndWait(form);
  auto* area = static_cast<QAbstractScrollArea*>(WidgetOf(m));
  const QPoint end = QPoint(area->viewport()->width() - 5, 5);
  QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, end);
  Pump();
  ASSERT_EQ(downs.size(), 1u);
  const QPoint endAt = area->viewport()->mapToGlobal(end);
  EXPECT_EQ(downs[0], m->ScreenToClient(Point(endAt.x(), endAt.y())).X);
  // The memo's own handling placed the caret: at the end of the first line.
  EXPECT_EQ(m->SelStart(), 12);
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
