/*
 * Exercises a number edit wrapped in a bordered holder, and the calculator that drops down from
 * it. The tests act on the wrapper and then look at the inner edit, or type into the inner edit
 * and read the wrapper, so each checks that values, properties and events cross between the two.
 * Drawing is checked by grabbing pixels, which needs the form shown and its messages pumped first.
 * The description tests register the library's classes before reading component text, and one of
 * them writes the form back to text. The last test takes a plain number edit and follows the focus
 * through its open calculator.
 */
#include "controls/ec/ecbcalc.h"

#include <gtest/gtest.h>

#include "controls/ec/ecregister.h"
#include "platform/visual/stdctrls.h"
#include "platform/runtime/formfile.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

class EcBorderedNumberEdit : public FormTest {
protected:
  // The base SetUp has to run first, as the lines after it already use form.
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(300, 100, 400, 300);  // room on the left for a right-anchored calculator
    form->SetColor(clBtnFace);
    edit = Place<TEcBorderedNumberEdit>(form, form, 20, 20, 120, 21);
  }
  // Belongs to the form; ReadFromItsDescription deletes it and must not touch this pointer
  // afterwards.
  TEcBorderedNumberEdit* edit = nullptr;
};

TEST_F(EcBorderedNumberEdit, AFreshOneShowsOnlyALineUnderTheField) {
  ShowAndWait(form);
  Pump();
  QImage img = Grab(edit);
  testsupport::SaveGrab(img, "ecbcalc_bordered");
  const int w = img.width(), h = img.height();
  ASSERT_EQ(h, 21);
  // Each comparison adds 0 or 1, so these end up as counts of black pixels: on the bottom row, and
  // on the sides and top.
  int bottom = 0, elsewhere = 0;
  for (int x = 0; x < w - 2; ++x) bottom += PixelAt(img, x, h - 1) == clBlack;
  // The sides are sampled down to row 17 only (y < 21 - 3), since the two-pixel line fills rows 19
  // and 20 and would be counted as a side border.
  for (int y = 0; y < h - 3; ++y) elsewhere += PixelAt(img, 0, y) == clBlack || PixelAt(img, w - 1, y) == clBlack;
  for (int x = 0; x < w; ++x) elsewhere += PixelAt(img, x, 0) == clBlack;
  // The loop looks at w - 2 columns and more than w - 6 must be black, so up to three pixels may
  // be missing at the line's ends.
  EXPECT_GT(bottom, w - 6);
  EXPECT_EQ(elsewhere, 0);
  // The field stands above the line, the whole width.
  EXPECT_EQ(edit->Edit()->Width(), edit->Width());
  // 2 is the default pen width, taken off the height by the one border that is on.
  EXPECT_EQ(edit->Edit()->Height(), 21 - 2);
}

// Values set on the wrapper show up as the inner edit's text, and text typed there is read back as
// the wrapper's number.
TEST_F(EcBorderedNumberEdit, TheValueIsTheInnerEditsBothWays) {
  ShowAndWait(form);
  edit->SetAsInteger(5);
  EXPECT_EQ(edit->Edit()->Text(), "5");
  // Emptied first, so that the typed 7 stands alone whatever the caret or selection was after the
  // 5.
  edit->Edit()->SetText("");
  TypeInto(edit->Edit(), "7");
  EXPECT_EQ(edit->GetAsInteger(), 7);
  int changes = 0;
  // Attached only now, so the earlier edits are not counted. The sender must be the wrapper: a
  // notice naming the inner edit would add 0 and fail the test.
  edit->OnChange = [&](TObject* s) { changes += s == edit; };
  edit->SetAsString("12");
  EXPECT_EQ(changes, 1);
}

TEST_F(EcBorderedNumberEdit, AnchoredRightTheCalculatorOpensRightAlignedUnderTheField) {
  edit->SetPopupAnchor(paRight);
  int opened = 0;
  edit->OnPopupOpen = [&](TObject* s) { opened += s == edit; };
  ShowAndWait(form);
  edit->Edit()->SetFocus();
  // Alt+Down goes to the inner edit's widget, the one that has the focus; the wrapper's
  // OnPopupOpen must still hear of it.
  QTest::keyClick(WidgetOf(edit->Edit()), Qt::Key_Down, Qt::AltModifier);
  Pump();
  TEcCalculator* calc = edit->Calculator();
  // Both are fatal checks, because the lines below read the calculator's bounds through this
  // pointer.
  ASSERT_NE(calc, nullptr);
  ASSERT_TRUE(calc->Visible());
  TEcNumberEditEx* inner = edit->Edit();
  // The expected corner, in screen coordinates. The calculator's right edge falls one pixel short
  // of the field's, and its top overlaps the field by two. With a field of 120 by 19 and a popup
  // 150 wide, the corner would be at (-31, 17) from the field's own corner, which is why SetUp
  // leaves room on the left.
  const TPoint p = inner->ClientToScreen(Point(inner->Width() - edit->PopupWidth() - 1, inner->Height() - 2));
  EXPECT_EQ(calc->BoundsRect().Left, p.X);
  EXPECT_EQ(calc->BoundsRect().Top, p.Y);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(edit->PopupActive());
  // Escape is sent to the calculator itself. It is hidden rather than destroyed, so calc can still
  // be asked whether it is visible.
  Key(calc, Qt::Key_Escape);
  Pump();
  EXPECT_FALSE(calc->Visible());
}

TEST_F(EcBorderedNumberEdit, ReadFromItsDescription) {
  // The reader has to find TEcBorderedNumberEdit by its name in the text, so the class must be
  // registered before the read.
  RegisterEcLibrary();
  delete edit;
  ReadComponentText("object F: TForm\n"
                    "  object Fee: TEcBorderedNumberEdit\n"
                    "    Left = 10\n    Top = 10\n    Width = 100\n    Height = 21\n"
                    "    AllowIncDec = True\n    PopupDecimals = 3\n    ShowButton = False\n"
                    "    Borders.LeftBorder.Enabled = True\n    Borders.LeftBorder.PenColor = clRed\n"
                    "  end\n"
                    "end\n",
                    "fee.form", form);
  auto* fee = dynamic_cast<TEcBorderedNumberEdit*>(form->FindComponent("Fee"));
  // Null both when no component is called Fee and when it is of another class.
  ASSERT_NE(fee, nullptr);
  EXPECT_TRUE(fee->AllowIncDec());
  EXPECT_EQ(fee->PopupDecimals(), 3);
  EXPECT_FALSE(fee->ShowButton());
  EXPECT_TRUE(fee->Borders()->LeftBorder()->Enabled());
  // The text does not mention the bottom border: it is on by default, and reading the left one
  // leaves it so.
  EXPECT_TRUE(fee->Borders()->BottomBorder()->Enabled());
  ShowAndWait(form);
  Pump();
  EXPECT_EQ(fee->Edit()->Left(), 2);  // beside the left line
}

// A window whose description hands the bordered edit its handlers.
class TFeeForm : public TForm {
public:
  using TForm::TForm;
  // What the handlers heard, in order of arrival; the test compares the whole list, so order and
  // repeats count.
  std::vector<String> heard;
  void FeeKeyDown(TObject* s, WORD& Key, TShiftState) { heard.push_back(Tell(s, "down ", Key)); }
  void FeeKeyPress(TObject* s, char32_t& Key) { heard.push_back(Tell(s, "press ", Key)); }
  void FeeMouseDown(TObject* s, TMouseButton, TShiftState, int, int) { heard.push_back(Tell(s, "mouse", 0)); }
  void FeeClick(TObject* s) { heard.push_back(Tell(s, "click", 0)); }
  void FeeEnter(TObject* s) { heard.push_back(Tell(s, "enter", 0)); }

private:
  // Builds one log entry. A sender other than Fee puts "other " in front, which shows up an event
  // passed on with the inner edit as its sender. A key of 0 means there is none and adds no
  // number, so key 52 gives "down 52" and a click on the mouse just "mouse".
  String Tell(TObject* s, const char* what, unsigned key) {
    return String(s == FindComponent("Fee") ? "" : "other ") + what + (key ? std::to_string(key) : "");
  }
};
// Ties the handler names used in the description to the methods. Reading "OnKeyDown = FeeKeyDown"
// needs the pair, and so does writing the same line back.
const TRegisterClass<TFeeForm, TForm> regFeeForm("TFeeForm", {
    Handler("FeeKeyDown", &TFeeForm::FeeKeyDown),
    Handler("FeeKeyPress", &TFeeForm::FeeKeyPress),
    Handler("FeeMouseDown", &TFeeForm::FeeMouseDown),
    Handler("FeeClick", &TFeeForm::FeeClick),
    Handler("FeeEnter", &TFeeForm::FeeEnter),
});

TEST(EcBorderedNumberEditDescription, ThePublishedEditPropertiesAndEventsReachTheInnerEdit) {
  RegisterEcLibrary();
  // Made without an owner, so the test deletes it at the end.
  auto* form = new TFeeForm(nullptr);
  ReadComponentText("object FeeForm: TFeeForm\n"
                    "  Left = 100\n  Top = 100\n  Width = 300\n  Height = 200\n"
                    "  object Menu: TPopupMenu\n  end\n"
                    "  object Ctl: TEcController\n  end\n"
                    "  object Fee: TEcBorderedNumberEdit\n"
                    "    Left = 10\n    Top = 10\n    Width = 100\n    Height = 21\n"
                    "    AutoSelect = False\n    AutoSize = False\n    CharCase = ecUpperCase\n"
                    "    Controller = Ctl\n    Cursor = -3\n    DragCursor = -13\n    DragKind = dkDock\n"
                    "    DragMode = dmAutomatic\n    Font.Height = -17\n    Font.Name = 'Arial'\n"
                    "    HideSelection = False\n    ParentShowHint = False\n    ShowHint = True\n"
                    "    PasswordChar = '#'\n    PopupMenu = Menu\n    TabStop = True\n"
                    "    BiDiMode = bdRightToLeft\n    ParentBiDiMode = False\n"
                    "    OnClick = FeeClick\n    OnEnter = FeeEnter\n    OnKeyDown = FeeKeyDown\n"
                    "    OnKeyPress = FeeKeyPress\n    OnMouseDown = FeeMouseDown\n"
                    "  end\n"
                    "  object Other: TButton\n    Left = 10\n    Top = 60\n  end\n"
                    "end\n",
                    "fee.form", form);
  auto* fee = dynamic_cast<TEcBorderedNumberEdit*>(form->FindComponent("Fee"));
  ASSERT_NE(fee, nullptr);
  TEcNumberEditEx* inner = fee->Edit();
  EXPECT_FALSE(inner->AutoSelect);
  EXPECT_FALSE(inner->AutoSize);
  EXPECT_EQ(inner->CharCase(), ecUpperCase);
  // Controller and PopupMenu are given as names in the text and must have become the components of
  // this form.
  EXPECT_EQ(inner->Controller(), form->FindComponent("Ctl"));
  EXPECT_EQ(inner->Cursor(), -3);
  EXPECT_EQ(inner->DragCursor, -13);
  EXPECT_EQ(inner->DragKind(), dkDock);
  EXPECT_EQ(inner->DragMode(), dmAutomatic);
  EXPECT_EQ(inner->Font()->Height(), -17);
  EXPECT_EQ(inner->Font()->Name(), "Arial");
  EXPECT_FALSE(inner->HideSelection);
  EXPECT_TRUE(inner->ShowHint());
  EXPECT_EQ(inner->PasswordChar(), U'#');
  EXPECT_NE(inner->PopupMenu(), nullptr);  // the Menu: written back by its name below
  EXPECT_TRUE(inner->TabStop());
  EXPECT_EQ(inner->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(fee->BiDiMode(), bdRightToLeft);  // on both
  EXPECT_EQ(fee->Cursor(), crDefault);        // the wrapper keeps its own

  // Keys and presses happen in the inner edit and reach the wrapper's
  // handlers once (a plain click: no automatic drag or docking meanwhile).
  inner->SetDragMode(dmManual);
  inner->SetDragKind(dkDrag);
  ShowAndWait(form);
  inner->SetFocus();
  Pump();
  QTest::keyClick(WidgetOf(inner), Qt::Key_4);
  Click(inner);
  Pump();
  // 52 is both the key code and the character code of '4', hence the same number twice. The list
  // is exact: the mouse click is expected as "mouse" alone, with no "click" entry, and each event
  // once.
  EXPECT_EQ(form->heard, (std::vector<String>{"enter", "down 52", "press 52", "mouse"}));

  // Written back under the wrapper's names, from the inner edit's values.
  const String text = WriteComponentText(form);
  // Looks for each line anywhere in the text; on a miss the message shows the line and the whole
  // text.
  for (const char* line : {"CharCase = ecUpperCase", "Controller = Ctl", "PasswordChar = '#'", "PopupMenu = Menu",
                           "OnKeyDown = FeeKeyDown", "AutoSelect = False"})
    EXPECT_NE(text.find(line), String::npos) << line << "\n" << text;
  delete form;
}

// The number edit's own leftovers: its button shows the calculator glyph,
// and Tab in the open calculator moves the focus on from the edit.
class EcNumberEditPopup : public FormTest {};

TEST_F(EcNumberEditPopup, TheButtonShowsItsGlyphAndTabMovesTheFocusOn) {
  auto* edit = Place<TEcNumberEdit>(form, form, 10, 10, 120, 24);
  auto* next = Place<TEdit>(form, form, 10, 50, 120, 24);
  // Explicit tab orders make next the control that follows edit, which is where Tab has to lead.
  edit->SetTabOrder(0);
  next->SetTabOrder(1);
  ASSERT_GT(edit->ButtonGlyph()->Width(), 0);
  ShowAndWait(form);
  Pump();
  QImage img = Grab(edit->Button());
  testsupport::SaveGrab(img, "ecnedit_button_glyph");
  int dark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) dark += PixelAt(img, x, y) == clBlack;
  EXPECT_GT(dark, 6);
  edit->SetFocus();
  // A cursor other than the default, so that the check after closing proves the edit's own one was
  // put back.
  edit->SetCursor(crIBeam);
  Click(edit->Button());
  Pump();
  ASSERT_TRUE(edit->Calculator() && edit->Calculator()->Visible());
  EXPECT_EQ(edit->Cursor(), crArrow);  // the arrow while the calculator is open
  // The key goes to the calculator, not to the edit: it must close itself and hand the move on to
  // the form.
  Key(edit->Calculator(), Qt::Key_Tab);
  Pump(6);
  EXPECT_FALSE(edit->Calculator()->Visible());
  EXPECT_EQ(edit->Cursor(), crIBeam);
  EXPECT_TRUE(next->Focused());
}

}  // namespace
