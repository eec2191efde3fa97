// The styled radio buttons, which a focus checks, in a window whose click
// handler refuses a choice with a modal box and puts the old one back:
// refused once, however the box is closed, as the focus comes back.
#include <QTest>

#include <string>

#include "controls/sc/ScRadChk.h"
#include "tests/controls/sc/schost.h"
#include "tests/platform/refusalbox.h"

namespace {

using refusalbox::Close;
using winharness::Place;

class ScRadioRefusal : public schost::HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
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
  for (Close c : {Close::Enter, Close::Escape, Close::MouseOnOk}) {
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
