// What a native widget says of its state through the message protocol: the
// list box's scroll bars and frame, and the keys down as the last input left
// them. Tests named OnScreen run offscreen and again on a virtual X display.
#include <QAbstractScrollArea>
#include <QListWidget>
#include <QScrollBar>

#include <cctype>

#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

namespace {

using namespace winharness;

// ---- the list box's scroll state

class ListScroll : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    list = Place<TListBox>(form, form, 10, 10, 150, 100);
    for (int i = 0; i < 40; ++i) list->Items()->Add("Rad " + IntToStr(i));
    ShowAndWait(form);
  }
  int Visible() const { return list->ClientHeight() / list->ItemHeight(); }
  TListBox* list = nullptr;
};

TEST_F(ListScroll, ScrollPositionAndInfoFollowTheTopItem) {
  list->Perform(LB_SETTOPINDEX, 12, 0);
  Pump();
  EXPECT_EQ(list->Perform(LB_GETTOPINDEX, 0, 0), 12);
  EXPECT_EQ(list->GetScrollPos(SB_VERT), 12);
  TScrollInfo si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(list->GetScrollInfo(SB_VERT, si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 39);
  EXPECT_EQ(static_cast<int>(si.nPage), Visible());
  EXPECT_EQ(si.nPos, 12);
  // No horizontal bar was asked for.
  EXPECT_EQ(list->GetScrollPos(SB_HORZ), 0);
}

TEST_F(ListScroll, VerticalScrollMessagesMoveTheList) {
  const int last = 40 - Visible();
  struct Case {
    WORD code;
    WORD pos;
    int from, want;
  } cases[] = {
      {SB_THUMBPOSITION, 20, 0, 20}, {SB_THUMBTRACK, 7, 0, 7}, {SB_LINEDOWN, 0, 5, 6},
      {SB_LINEUP, 0, 5, 4},          {SB_LINEUP, 0, 0, 0},     {SB_PAGEDOWN, 0, 0, Visible()},
      {SB_PAGEUP, 0, 20, 20 - Visible()}, {SB_BOTTOM, 0, 0, last}, {SB_TOP, 0, 20, 0},
      {SB_LINEDOWN, 0, last, last},
  };
  for (const Case& k : cases) {
    list->SetTopIndex(k.from);
    Pump();
    ASSERT_EQ(list->TopIndex(), k.from);
    list->Perform(WM_VSCROLL, MAKELONG(k.code, k.pos), 0);
    Pump();
    EXPECT_EQ(list->TopIndex(), k.want) << "code " << k.code << " from " << k.from;
    EXPECT_EQ(list->GetScrollPos(SB_VERT), k.want) << "code " << k.code << " from " << k.from;
  }
}

TEST_F(FormTest, ListBoxFrameAndBarsFollowItsCreateParams) {
  auto* plain = Place<TListBox>(form, form, 10, 10, 150, 100);
  ShowAndWait(form);
  TCreateParams params;
  // The classic sunken edge, as edits and memos have; the vertical bar when needed.
  const auto style = static_cast<DWORD>(GetWindowLong(plain->Handle(), GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLong(plain->Handle(), GWL_EXSTYLE));
  EXPECT_TRUE(exStyle & WS_EX_CLIENTEDGE);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_FALSE(style & WS_HSCROLL);
  EXPECT_EQ(plain->ClientWidth(), 146);
  QImage img = Grab(form);
  TPoint o = plain->ClientToScreen(Point(0, 0));
  QPoint top = WidgetOf(form)->mapFromGlobal(QPoint(o.X, o.Y));
  EXPECT_EQ(PixelAt(img, top.x() - 2, top.y() + 20), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(img, top.x() - 1, top.y() + 20), ColorToRGB(cl3DDkShadow));
  // Without Ctl3D a single line; without a border none.
  plain->SetCtl3D(false);
  EXPECT_EQ(plain->ClientWidth(), 148);
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLong(plain->Handle(), GWL_STYLE)) & WS_BORDER);
  plain->SetBorderStyle(bsNone);
  EXPECT_EQ(plain->ClientWidth(), 150);
  auto* area = qobject_cast<QAbstractScrollArea*>(WidgetOf(plain));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// ---- the keys down outside an input event

// Records the characters and key-downs it is sent.
class KeyLog : public TEdit {
public:
  using TEdit::TEdit;
  std::vector<WPARAM> chars;
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_CHAR) chars.push_back(M.WParam);
    TEdit::Dispatch(M);
  }
};

TEST_F(FormTest, KeyStateOnScreenIsTheLastInputsAfterCtrlIsReleased) {
  auto* first = Place<KeyLog>(form, form, 10, 10, 100, 24);
  auto* second = Place<KeyLog>(form, form, 10, 40, 100, 24);
  ShowAndWait(form);
  first->SetFocus();
  Pump();
  // Ctrl+A typed and released: Ctrl is up afterwards.
  Key(first, Qt::Key_A, Qt::ControlModifier);
  Pump();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  first->chars.clear();
  PostMessage(first->Handle(), WM_KEYDOWN, 'Q', 0);
  Pump();
  ASSERT_EQ(first->chars.size(), 1u);
  EXPECT_NE(first->chars[0], 0x11u);
  EXPECT_EQ(std::tolower(static_cast<int>(first->chars[0])), 'q');
  PostMessage(first->Handle(), WM_KEYDOWN, VK_TAB, 0);
  Pump();
  EXPECT_TRUE(second->Focused());
  // Inside an input event its own modifiers count.
  bool ctrlSeen = false;
  second->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ctrlSeen = GetKeyState(VK_CONTROL) < 0; };
  Key(second, Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(ctrlSeen);
}

}  // namespace
