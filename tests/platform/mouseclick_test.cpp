// A control that keeps the focus can drop the click that tried to take it.
#include "platform/visual/mouseclick.h"

#include <vector>

#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// An edit that refuses to be left while it says so.
class TStubbornEdit : public TEdit {
public:
  using TEdit::TEdit;
  bool refuse = false;
  std::vector<bool> byMouse;

protected:
  void DoExit() override {
    byMouse.push_back(FocusMovedByMouse());
    if (!refuse) return TEdit::DoExit();
    SetFocus();
    SwallowMouseClick(this);
  }
};

class MouseClickTest : public FormTest {};

TEST_F(MouseClickTest, TheClickThatMovedTheFocusIsDroppedOnlyWhenAsked) {
  auto* edit = Place<TStubbornEdit>(form, form, 10, 10, 120, 24);
  auto* other = Place<TEdit>(form, form, 10, 50, 120, 24);
  auto* button = Place<TButton>(form, form, 10, 90, 80, 26);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  ShowAndWait(form);

  // Refused by the mouse: the focus stays and the button is not clicked.
  edit->SetFocus();
  Pump();
  edit->refuse = true;
  Click(button);
  Pump();
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(clicks, 0);
  ASSERT_EQ(edit->byMouse.size(), 1u);
  EXPECT_TRUE(edit->byMouse[0]);

  // Refused by the keyboard: nothing is swallowed later.
  other->SetFocus();
  Pump();
  EXPECT_TRUE(edit->Focused());
  ASSERT_EQ(edit->byMouse.size(), 2u);
  EXPECT_FALSE(edit->byMouse[1]);
  edit->refuse = false;
  Click(button);
  Pump();
  EXPECT_EQ(clicks, 1);
  Click(button);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
