// Check boxes and radio buttons drawn from glyph strips: the cell shown for
// each state, the click cycle, exclusivity among radio buttons.
#include <QTest>

#include "controls/sc/ScPanel.h"
#include "controls/sc/ScRadChk.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/actnlist.h"
#include "tests/controls/sc/schost.h"

namespace {

using winharness::Place;

// Compares painted glyphs pixel by pixel with the bitmap strips they come from, and follows the
// state, focus and click count of the controls through mouse, keyboard, program calls and form
// descriptions. StripOf loads a strip, and ShowsCell holds one of its cells against a shot of the
// form. Tests that send mouse or key events first show the form and, after a change of focus, pump
// events so that the focus has settled. OnClick handlers count their calls throughout, because
// telling a reported change from a quiet one is a large part of what is checked.
class ScRadChkTest : public schost::HostTest {
protected:
  // Each call loads a fresh bitmap, which the caller owns.
  static std::unique_ptr<TBitmap> StripOf(const char* name) {
    auto b = std::make_unique<TBitmap>();
    b->LoadFromResourceName(HInstance, name);
    return b;
  }
  // Whether the control shows strip cell `index` at its glyph place, with the
  // outside key in `face` and the inside key in the window colour.
  ::testing::AssertionResult ShowsCell(const QImage& img, TScCustomGlyphButton* c, TBitmap& strip, int index,
                                       TColor face) {
    // The glyph is centred vertically with integer division: a height of 16 gives row 1, and 17
    // gives row 2. Columns are counted from the control's left edge, so this check does not fit a
    // box whose glyph sits on the right.
    const int top = (c->Height() - 13) / 2;
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 13; ++x) {
        // Cells lie side by side, 13 pixels wide; cell 4, for example, starts at x = 52.
        TColor want = strip.Canvas()->Pixels(index * 13 + x, y);
        // Olive and teal are placeholders in the strip and are replaced by system colours before
        // comparing. Any other pixel must appear unchanged.
        if (want == ColorToRGB(clOlive)) want = ColorToRGB(face);
        else if (want == ColorToRGB(clTeal)) want = ColorToRGB(clWindow);
        const TColor got = At(img, c, x, top + y);
        // Stops at the first differing pixel and names it, with both colours in hexadecimal.
        if (got != want)
          return ::testing::AssertionFailure()
                 << "cell " << index << ": pixel (" << x << ", " << y << ") is " << std::hex << got << ", not "
                 << want;
      }
    return ::testing::AssertionSuccess();
  }
};

// The sound window's kind of box: 13 x 16, no caption.
TEST_F(ScRadChkTest, CheckBoxShowsTheCellOfItsStateEnabledAndPressed) {
  auto* box = Place<TScCheckBox>(form, form, 20, 20, 13, 16);
  auto* other = Place<TScCheckBox>(form, form, 60, 20, 13, 16);
  auto strip = StripOf("SCRADCHK_CHECKBOXES");
  // Nine cells of 13 pixels make 117; the cell numbers in the table below rely on this.
  ASSERT_EQ(strip->Width(), 117);
  ASSERT_EQ(strip->Height(), 13);
  winharness::ShowAndWait(form);
  struct Row {
    TCheckBoxState state;
    bool enabled, pressed;
    int cell;
  };
  // The cell is the state's place in the order unchecked, checked, grayed, plus 3 while pressed or
  // 6 when disabled. A pressed grayed box, for instance, shows 2 + 3 = 5.
  const Row rows[] = {
      {cbUnchecked, true, false, 0}, {cbChecked, true, false, 1}, {cbGrayed, true, false, 2},
      {cbUnchecked, true, true, 3},  {cbChecked, true, true, 4},  {cbGrayed, true, true, 5},
      {cbUnchecked, false, false, 6}, {cbChecked, false, false, 7}, {cbGrayed, false, false, 8},
  };
  for (const Row& r : rows) {
    box->SetEnabled(r.enabled);
    // Sets the starting state afresh for each row, which also undoes the toggle caused by
    // releasing Space in the row before.
    box->InitState(r.state);
    if (r.pressed) {
      box->SetFocus();
      winharness::Pump();
      // Space stays down while the glyph index and the image are checked, since the pressed cells
      // show only during the press.
      QTest::keyPress(WidgetOf(box), Qt::Key_Space);  // held
    }
    EXPECT_EQ(box->GlyphIndex(), r.cell);
    QImage img = Shot("sc_checkbox_cell");
    EXPECT_TRUE(ShowsCell(img, box, *strip, r.cell, clBtnFace));
    if (r.pressed) {
      QTest::keyRelease(WidgetOf(box), Qt::Key_Space);
      EXPECT_FALSE(box->Pressed());
      // Moves the focus away, so that each pressed row focuses the box anew and the box is not
      // focused when the disabled rows begin.
      other->SetFocus();
    }
  }
}

TEST_F(ScRadChkTest, ClicksCycleThroughGrayedOnlyWhenAllowedAndEachFiresOnClickOnce) {
  struct Row {
    bool allowGrayed;
    std::vector<TCheckBoxState> states;  // after each click
  };
  // With grayed allowed, the cycle from unchecked is grayed, checked, unchecked; without it, the
  // two plain states alternate.
  const Row rows[] = {
      {true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}},
      {false, {cbChecked, cbUnchecked, cbChecked}},
  };
  for (const Row& r : rows) {
    auto* box = Place<TScCheckBox>(form, form, 20, 20, 120, 17);
    box->SetCaption("Linje in");
    box->SetAllowGrayed(r.allowGrayed);
    int clicks = 0;
    box->OnClick = [&clicks](TObject*) { ++clicks; };
    winharness::ShowAndWait(form);
    for (size_t i = 0; i < r.states.size(); ++i) {
      winharness::Click(box);
      EXPECT_EQ(box->State(), r.states[i]) << "grayed " << r.allowGrayed << ", click " << i;
      EXPECT_EQ(clicks, static_cast<int>(i) + 1);
    }
    // Each row puts its box in the same place, so the old one has to go before the next is
    // clicked. Its handler also refers to this row's own counter.
    delete box;
  }
}

TEST_F(ScRadChkTest, SetCheckedFiresOnClickOnlyOnAChange) {
  auto* box = Place<TScCheckBox>(form, form, 20, 20, 13, 16);
  int clicks = 0;
  box->OnClick = [&](TObject*) {
    ++clicks;
    EXPECT_TRUE(box->GetChecked());  // the handler sees the new state
  };
  box->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  box->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  // The first handler insists on a checked box, so it is replaced before the box is unchecked.
  box->OnClick = [&](TObject*) { ++clicks; };
  box->SetChecked(false);
  EXPECT_EQ(clicks, 2);
  box->InitState(cbChecked);  // quietly
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(box->GetChecked());
}

TEST_F(ScRadChkTest, KeysOfACheckBoxSpaceTogglesEscapeCancelsAndEnterCanTab) {
  auto* box = Place<TScCheckBox>(form, form, 20, 20, 120, 17);
  box->SetCaption("&Telefon");
  auto* next = Place<TScCheckBox>(form, form, 20, 50, 120, 17);
  int keyDowns = 0;
  box->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++keyDowns; };
  winharness::ShowAndWait(form);
  box->SetFocus();
  winharness::Pump();
  winharness::Key(box, Qt::Key_Space);
  EXPECT_EQ(box->State(), cbChecked);
  // Space only arms the box; the toggle comes with the release. Escape in between disarms it, so
  // the later release finds nothing to complete.
  QTest::keyPress(WidgetOf(box), Qt::Key_Space);
  QTest::keyPress(WidgetOf(box), Qt::Key_Escape);
  EXPECT_FALSE(box->Pressed());
  QTest::keyRelease(WidgetOf(box), Qt::Key_Space);
  EXPECT_EQ(box->State(), cbChecked);  // let go after Escape: no change
  EXPECT_EQ(keyDowns, 0);              // the box keeps its keys
  // Its accelerator toggles it from elsewhere.
  next->SetFocus();
  winharness::Pump();
  // A result of 1 means that a control took the character. The box is checked at this point, so
  // the accelerator both focuses it and unchecks it.
  EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 't'), 1);
  EXPECT_TRUE(box->Focused());
  EXPECT_EQ(box->State(), cbUnchecked);

  // With this set, Enter moves the focus on to the next control, as Tab would.
  box->SetTabOnEnter(true);
  winharness::Key(box, Qt::Key_Return);
  winharness::Pump();
  EXPECT_TRUE(next->Focused());
}

TEST_F(ScRadChkTest, CheckingOneRadioButtonUnchecksItsSiblingsAndMakesItTheOnlyTabStop) {
  std::vector<TScRadioButton*> radios;
  std::vector<int> clicks(3, 0);
  for (int i = 0; i < 3; ++i) {
    auto* r = Place<TScRadioButton>(form, form, 20, 20 + 25 * i, 120, 17);
    r->SetCaption("Kanal " + IntToStr(i + 1));
    r->OnClick = [&clicks, i](TObject*) { ++clicks[static_cast<size_t>(i)]; };
    radios.push_back(r);
  }
  auto* panel = Place<TPanel>(form, form, 200, 20, 150, 60);
  // Sits on a panel of its own and is checked first, to show that exclusivity stops at the parent:
  // it must stay checked whatever happens to the three on the form.
  auto* elsewhere = Place<TScRadioButton>(form, panel, 5, 5, 120, 17);
  elsewhere->SetChecked(true);
  EXPECT_FALSE(radios[0]->TabStop());

  radios[0]->SetChecked(true);
  EXPECT_EQ(clicks, (std::vector<int>{1, 0, 0}));
  winharness::ShowAndWait(form);
  // The button that loses its check fires no click: its count stays at 1 while the clicked
  // button's goes from 0 to 1.
  winharness::Click(radios[2]);
  EXPECT_FALSE(radios[0]->GetChecked());
  EXPECT_FALSE(radios[1]->GetChecked());
  EXPECT_TRUE(radios[2]->GetChecked());
  EXPECT_EQ(clicks, (std::vector<int>{1, 0, 1}));
  EXPECT_FALSE(radios[0]->TabStop());
  EXPECT_FALSE(radios[1]->TabStop());
  EXPECT_TRUE(radios[2]->TabStop());
  EXPECT_TRUE(elsewhere->GetChecked());  // another parent's buttons are not its siblings
  winharness::Click(radios[2]);          // a checked one stays checked, quietly
  EXPECT_EQ(clicks, (std::vector<int>{1, 0, 1}));

  // Taking the focus by keyboard checks a button.
  radios[1]->SetFocus();
  winharness::Pump();
  EXPECT_TRUE(radios[1]->GetChecked());
  EXPECT_FALSE(radios[2]->GetChecked());
  EXPECT_EQ(clicks, (std::vector<int>{1, 1, 1}));

  QImage img = Shot("sc_radiobuttons");
  auto strip = StripOf("SCRADCHK_RADIOBUTTONS");
  EXPECT_TRUE(ShowsCell(img, radios[1], *strip, rbcChecked, clBtnFace));
  EXPECT_TRUE(ShowsCell(img, radios[0], *strip, rbcUnchecked, clBtnFace));
  // An image already taken does not change, so the disabled glyph is compared against a new shot.
  radios[0]->SetEnabled(false);
  EXPECT_TRUE(ShowsCell(Shot("sc_radiobuttons_disabled"), radios[0], *strip, rbcDisabled, clBtnFace));
}

TEST_F(ScRadChkTest, UserStripOfNineSixteenPixelCellsGivesSixteenPixelGlyphs) {
  auto* box = Place<TScCheckBox>(form, form, 20, 20, 120, 20);
  // Nine cells of 16 pixels make 144; the glyph size follows from the strip's own size. Only the
  // cell for the checked state is filled, so lime on screen proves that this cell was chosen.
  TBitmap user(144, 16);
  user.Canvas()->Brush()->SetColor(clLime);
  user.Canvas()->FillRect(Rect(16, 0, 32, 16));  // cell 1, checked
  box->SetCustomGlyphs(user);
  EXPECT_TRUE(box->UseCustomGlyphs());
  EXPECT_EQ(box->GlyphWidth(), 16);
  EXPECT_EQ(box->GlyphHeight(), 16);
  box->InitState(cbChecked);
  QImage img = Shot("sc_checkbox_custom");
  // In a box 20 high, a 16-pixel glyph starts at row (20 - 16) / 2 = 2. The two points are
  // therefore its top-left and bottom-right corners, and x = 16 is the first column outside it.
  EXPECT_EQ(At(img, box, 0, 2), clLime);
  EXPECT_EQ(At(img, box, 15, 17), clLime);
  EXPECT_NE(At(img, box, 16, 10), clLime);
  // An empty bitmap takes the user's strip away again, and the built-in 13-pixel glyphs return.
  box->SetCustomGlyphs(TBitmap());
  EXPECT_FALSE(box->UseCustomGlyphs());
  EXPECT_EQ(box->GlyphWidth(), 13);
}

// The glyph on the right, and the parent showing through a transparent box.
TEST_F(ScRadChkTest, LeftJustifiedGlyphSitsAtTheRightAndTransparencyShowsTheParent) {
  auto* panel = Place<TScPanel>(form, form, 10, 10, 200, 60);
  panel->SetColor(clYellow);
  auto* box = Place<TScCheckBox>(form, panel, 10, 10, 120, 20);
  box->SetCaption("Mikrofon");
  // The 13-pixel glyph now fills columns 107 to 119 of the 120, and rows 3 to 15. So x = 119 - 13
  // = 106 is the last column beside it, and x = 119 - 6 = 113 is its middle.
  box->SetAlignment(taLeftJustify);
  box->SetParentColor(false);
  box->SetColor(clRed);
  QImage img = Shot("sc_checkbox_left");
  EXPECT_EQ(At(img, box, 119 - 13, 10), clRed);  // beside the glyph: the box's own colour
  EXPECT_EQ(At(img, box, 119 - 6, 10), ColorToRGB(clWindow));  // inside the glyph
  EXPECT_EQ(At(img, box, 107, 4), ColorToRGB(clBtnShadow));    // the glyph's top-left edge
  box->SetTransparent(true);
  img = Shot("sc_checkbox_transparent");
  EXPECT_EQ(At(img, box, 119 - 13, 10), clYellow);
  EXPECT_EQ(At(img, box, 106, 1), clYellow);
  // Transparency affects only the surroundings; the inside of the glyph still has the window
  // colour.
  EXPECT_EQ(At(img, box, 119 - 6, 10), ColorToRGB(clWindow));
}

class TSoundForm : public TForm {
public:
  using TForm::TForm;
  // Both controls in the description name this handler, so a single counter covers them.
  void InputClick(TObject*) { ++clicks; }
  int clicks = 0;
};

// Boxes read from a window description take their state quietly.
TEST_F(ScRadChkTest, StateReadFromADescriptionFiresNoClick) {
  // Registration ties the class and handler names used in the text to this code, so it has to come
  // before the text is read.
  static const TRegisterClass<TSoundForm, TForm> reg("TSoundForm", {
      Handler("InputClick", &TSoundForm::InputClick),
  });
  const char* text = R"(object SoundForm: TSoundForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  object LineIn: TScCheckBox
    Left = 10
    Top = 10
    Width = 13
    Height = 16
    OnClick = InputClick
    AllowGrayed = True
    State = cbGrayed
  end
  object Phone: TScRadioButton
    Left = 10
    Top = 40
    Width = 100
    Height = 17
    OnClick = InputClick
    Checked = True
  end
end
)";
  TSoundForm root(nullptr);
  ReadComponentText(text, "sound.form", &root);
  auto* box = dynamic_cast<TScCheckBox*>(root.FindComponent("LineIn"));
  auto* phone = dynamic_cast<TScRadioButton*>(root.FindComponent("Phone"));
  ASSERT_TRUE(box && phone);
  EXPECT_EQ(box->State(), cbGrayed);
  EXPECT_TRUE(phone->GetChecked());
  // The description does not mention TabStop; it follows from the button being checked.
  EXPECT_TRUE(phone->TabStop());
  // Both controls have the handler and a state other than unchecked in the description, yet
  // reading it must not count as a click.
  EXPECT_EQ(root.clicks, 0);
  box->SetChecked(true);  // after reading, the handler hears of changes
  EXPECT_EQ(root.clicks, 1);
  const String back = WriteComponentText(&root);
  // The text written back holds the present state, cbChecked, and not the cbGrayed that was read.
  EXPECT_NE(back.find("State = cbChecked"), String::npos) << back;
  EXPECT_NE(back.find("Checked = True"), String::npos);
}

// A check box bound to an action shows the action's checked state.
TEST_F(ScRadChkTest, ACheckBoxTakesItsActionsCheckedState) {
  auto* box = winharness::Place<TScCheckBox>(form, form, 10, 10, 120, 20);
  auto* action = new TAction(form);
  action->SetCaption("Tyst");
  // Binding copies the action's caption to the box. Later changes to the action's checked state
  // reach the box in both directions, without another call on the box.
  box->SetAction(action);
  EXPECT_EQ(box->Caption(), "Tyst");
  EXPECT_FALSE(box->GetChecked());
  action->SetChecked(true);
  EXPECT_TRUE(box->GetChecked());
  action->SetChecked(false);
  EXPECT_FALSE(box->GetChecked());
}

}  // namespace
