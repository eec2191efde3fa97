// A control that keeps the focus can drop the click that tried to take it.
#include "platform/visual/mouseclick.h"

#include <vector>

#include "platform/visual/buttons.h"
#include "platform/visual/forms.h"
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

// A cancel button is pressed past a field that refuses to be left: the press
// neither moves the focus nor asks the field, and the button acts. Reached by
// Tab it takes the focus, and the field is asked as before.
TEST_F(MouseClickTest, ACancelButtonsPressLeavesTheFocusAndTheFieldsCheckAlone) {
  auto* edit = Place<TStubbornEdit>(form, form, 10, 10, 120, 24);
  auto* byResult = Place<TButton>(form, form, 10, 50, 80, 26);
  byResult->SetModalResult(mrCancel);
  auto* byEscape = Place<TButton>(form, form, 100, 50, 80, 26);
  byEscape->SetCancel(true);
  auto* bitBtn = Place<TBitBtn>(form, form, 190, 50, 80, 26);
  bitBtn->SetKind(bkCancel);
  auto* ok = Place<TButton>(form, form, 280, 50, 80, 26);
  ok->SetModalResult(mrOk);
  int clicks = 0;
  for (TButton* b : {byResult, byEscape, static_cast<TButton*>(bitBtn), ok}) b->OnClick = [&](TObject*) { ++clicks; };
  ShowAndWait(form);
  edit->SetFocus();
  Pump();
  edit->refuse = true;

  for (TButton* b : {byResult, byEscape, static_cast<TButton*>(bitBtn)}) {
    SCOPED_TRACE(b->Caption());
    clicks = 0;
    form->SetModalResult(mrNone);
    Click(b);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit->Focused());
    EXPECT_TRUE(edit->byMouse.empty()) << "the field was asked";
  }
  EXPECT_EQ(form->ModalResult(), mrCancel);

  // Any other button asks the field, which keeps the focus and the click.
  clicks = 0;
  Click(ok);
  Pump();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(edit->byMouse.size(), 1u);

  // The keyboard still reaches the cancel button, through the field's check.
  edit->refuse = false;
  byResult->SetFocus();
  Pump();
  EXPECT_TRUE(byResult->Focused());
  EXPECT_EQ(edit->byMouse.size(), 2u);
}

}  // namespace
