// A radio button's choice that its click handler refuses, with a modal box,
// and puts back: refused once, whichever way the box is closed and however
// the focus comes back to the refused button. The arrow keys still move the
// focus and the choice; the focus the program gives chooses nothing. The
// styled radio button keeps its own rule and refuses once too.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "controls/sc/ScCommon.h"
#include "controls/sc/ScRadChk.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/refusalbox.h"
#include "tests/platform/winharness.h"
#include "tests/support/testsupport.h"

namespace {

using winharness::Place;

// Three choices, the third refused: as a radio group, or as radio buttons
// on a panel sharing one handler.
enum class RadioKind { RadioGroup, ButtonsOnAPanel };

class RadioRefusal : public winharness::WindowTest {
protected:
  void TearDown() override {
    delete win;
    WindowTest::TearDown();
  }

  // A new window of the kind, shown and active, the second choice made.
  void Make(RadioKind k) {
    delete win;
    win = new TForm(nullptr);
    win->SetBounds(60, 60, 420, 260);
    before = Place<TEdit>(win, win, 10, 10, 120, 22);
    kind = k;
    if (k == RadioKind::RadioGroup) {
      group = new TRadioGroup(win);
      group->SetParent(win);
      static_cast<TControl*>(group)->SetBounds(10, 50, 200, 120);
      group->SetCaption(" Visa ");
      for (const char* item : {"Tabell", "Stapel", "Platser"}) group->Items()->Add(item);
      group->SetItemIndex(1);
      group->OnClick = [this](TObject*) { Chosen(group->ItemIndex()); };
      for (int i = 0; i < 3; ++i) buttons[i] = group->Buttons(i);
    } else {
      auto* panel = Place<TPanel>(win, win, 10, 50, 200, 120);
      for (int i = 0; i < 3; ++i) {
        buttons[i] = Place<TRadioButton>(win, panel, 10, 10 + 30 * i, 150, 20);
        buttons[i]->SetCaption(i == 0 ? "Tabell" : i == 1 ? "Stapel" : "Platser");
        buttons[i]->OnClick = [this, i](TObject*) { Chosen(i); };
      }
      buttons[1]->SetChecked(true);
    }
    auto* after = Place<TButton>(win, win, 10, 220, 90, 25);
    after->SetCaption("Stäng");
    accepted = 1;
    clicks.clear();
    winharness::ShowAndWait(win);
  }
  int Checked() const {
    for (int i = 0; i < 3; ++i)
      if (buttons[i]->Checked()) return i;
    return -1;
  }
  // The window's handler: the third choice is refused with a box and the
  // last accepted one put back. A fault that refuses for ever gets no box
  // after the fifth, so the test ends and counts them.
  void Chosen(int i) {
    if (puttingBack) return;
    clicks.push_back(i);
    if (i != 2) {
      accepted = i;
      return;
    }
    ++refusals;
    if (refusals <= 5) box.Show();
    puttingBack = true;
    if (kind == RadioKind::RadioGroup)
      group->SetItemIndex(accepted);
    else
      buttons[accepted]->SetChecked(true);
    puttingBack = false;
  }
  void UntilTheWindowIsBack() { ASSERT_TRUE(refusalbox::UntilBack(box, win)); }
  void Press(Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget(), k);
    UntilTheWindowIsBack();
  }

  TForm* win = nullptr;
  TEdit* before = nullptr;
  refusalbox::Box box;
  TRadioGroup* group = nullptr;
  TRadioButton* buttons[3] = {};
  RadioKind kind = RadioKind::RadioGroup;
  bool puttingBack = false;
  int accepted = 1, refusals = 0;
  std::vector<int> clicks;
};

const RadioKind radioKinds[] = {RadioKind::RadioGroup, RadioKind::ButtonsOnAPanel};

std::string RadioKindText(RadioKind k) {
  return k == RadioKind::RadioGroup ? "a radio group" : "radio buttons on a panel";
}

// The mouse on the refused choice, the box closed each way: one box, the
// old choice checked, and the refused button keeps the focus unchecked.
TEST_F(RadioRefusal, AClickedChoiceRefusedWithABoxIsRefusedOnce) {
  for (RadioKind k : radioKinds)
    for (refusalbox::Close c : {refusalbox::Close::Enter, refusalbox::Close::Escape, refusalbox::Close::MouseOnOk}) {
      SCOPED_TRACE(RadioKindText(k) + ", the box closed by " + refusalbox::Name(c));
      Make(k);
      box.how = c;
      refusals = box.shown = 0;
      winharness::Click(buttons[2]);
      ASSERT_NO_FATAL_FAILURE(UntilTheWindowIsBack());
      EXPECT_EQ(refusals, 1);
      EXPECT_EQ(box.shown, 1);
      EXPECT_EQ(Checked(), 1);
      EXPECT_TRUE(buttons[2]->Focused()) << "the focus came back to the refused button";
      // The window left and made active again: the focus returns once more.
      TForm other(nullptr);
      other.SetBounds(500, 300, 200, 100);
      winharness::ShowAndWait(&other);
      other.Hide();
      WidgetOf(win)->activateWindow();
      ASSERT_NO_FATAL_FAILURE(UntilTheWindowIsBack());
      EXPECT_EQ(refusals, 1);
      EXPECT_EQ(Checked(), 1);
      // An accepted click still chooses.
      winharness::Click(buttons[0]);
      winharness::Pump();
      EXPECT_EQ(Checked(), 0);
      EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
    }
}

// The arrows move the focus and the choice: onto the refused one it is
// refused once and the focus stays there; back up, the accepted choices
// are made again. Tab reaches the group at its checked button and chooses
// nothing; the program's focus on an unchecked button chooses nothing.
TEST_F(RadioRefusal, TheArrowsChooseAndRefuseOnceTabAndTheProgramsFocusChooseNothing) {
  for (RadioKind k : radioKinds) {
    SCOPED_TRACE(RadioKindText(k));
    Make(k);
    refusals = box.shown = 0;
    before->SetFocus();
    winharness::Pump();
    Press(Qt::Key_Tab);
    EXPECT_TRUE(buttons[1]->Focused()) << "Tab into the group";
    EXPECT_TRUE(clicks.empty());

    Press(Qt::Key_Down);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(box.shown, 1);
    EXPECT_EQ(Checked(), 1);
    EXPECT_TRUE(buttons[2]->Focused());
    Press(Qt::Key_Up);
    EXPECT_TRUE(buttons[1]->Focused());
    EXPECT_EQ(Checked(), 1);
    Press(Qt::Key_Up);
    EXPECT_TRUE(buttons[0]->Focused());
    EXPECT_EQ(Checked(), 0);
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
    EXPECT_EQ(refusals, 1);

    // The program focuses the refused and another unchecked button.
    clicks.clear();
    buttons[2]->SetFocus();
    UntilTheWindowIsBack();
    buttons[1]->SetFocus();
    UntilTheWindowIsBack();
    EXPECT_TRUE(buttons[1]->Focused());
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(Checked(), 0);
    EXPECT_EQ(refusals, 1);
  }
}

// The styled radio buttons, which any focus but the mouse's checks, in a
// window that refuses the third choice the same way.
class ScRadioRefusal : public winharness::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    RegisterScClasses();
    first = Place<TEdit>(form, form, 200, 20, 120, 22);
    for (int i = 0; i < 3; ++i) {
      radios[i] = Place<TScRadioButton>(form, form, 20, 20 + 25 * i, 150, 17);
      radios[i]->SetCaption(i == 0 ? "Tabell" : i == 1 ? "Stapel" : "Platser");
      radios[i]->OnClick = [this, i](TObject*) { Chosen(i); };
    }
    radios[1]->SetChecked(true);
    winharness::ShowAndWait(form);
  }
  // The third choice is refused with a box and the last accepted one put
  // back; no box after the fifth, so a fault that refuses for ever ends.
  void Chosen(int i) {
    if (puttingBack) return;
    if (i != 2) {
      accepted = i;
      return;
    }
    ++refusals;
    if (refusals <= 5) box.Show();
    puttingBack = true;
    radios[accepted]->SetChecked(true);
    puttingBack = false;
  }
  int Checked() const {
    for (int i = 0; i < 3; ++i)
      if (radios[i]->GetChecked()) return i;
    return -1;
  }

  TEdit* first = nullptr;
  TScRadioButton* radios[3] = {};
  refusalbox::Box box;
  bool puttingBack = false;
  int accepted = 1, refusals = 0;
};

TEST_F(ScRadioRefusal, AChoiceRefusedWithABoxIsRefusedOnceAsTheFocusComesBack) {
  for (refusalbox::Close c : {refusalbox::Close::Enter, refusalbox::Close::Escape, refusalbox::Close::MouseOnOk}) {
    SCOPED_TRACE(std::string("the mouse, the box closed by ") + refusalbox::Name(c));
    box.how = c;
    refusals = box.shown = 0;
    first->SetFocus();
    ASSERT_TRUE(refusalbox::UntilBack(box, form));
    winharness::Click(radios[2]);
    ASSERT_TRUE(refusalbox::UntilBack(box, form));
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(box.shown, 1);
    EXPECT_EQ(Checked(), 1);
  }
  // Its own rule: the program's focus checks a button, and a refused one
  // is refused once.
  SCOPED_TRACE("the program's focus");
  refusals = box.shown = 0;
  first->SetFocus();
  ASSERT_TRUE(refusalbox::UntilBack(box, form));
  radios[2]->SetFocus();
  ASSERT_TRUE(refusalbox::UntilBack(box, form));
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(Checked(), 1);
  radios[0]->SetFocus();
  ASSERT_TRUE(refusalbox::UntilBack(box, form));
  EXPECT_EQ(Checked(), 0);
  EXPECT_EQ(refusals, 1);
}

}  // namespace
