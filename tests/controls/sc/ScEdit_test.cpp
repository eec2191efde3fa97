/*
 * Drives the library's edits, memo and combo box on a form with text set from code, synthetic
 * keys, mouse input and window messages, then checks text, value, caret, focus, frame style,
 * pixels and beeps. The fixture replaces the global format settings and beep hook before a test
 * and puts them back after it, so tests don't depend on the machine's locale or on one another.
 * Tests that send keys show the form first and pump messages before reading what a focus change
 * did. The memo fixture adds lists that record what the memo's events report. Tables run many
 * cases on one control, so a row has to set up the state it relies on.
 */
#include "controls/sc/ScEdit.h"

#include "controls/sc/ScCmboBx.h"
#include "controls/sc/ScSpnEdt.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"

using namespace winharness;

namespace {

// Edits on a shown window, beeps counted, numbers written the English way
// so the thousand separator and the decimal point differ visibly.
class ScEditTest : public schost::HostTest {
protected:
  // The base runs first because it supplies the form. The global settings are copied before the
  // separators are overwritten; the other way round TearDown would put the test's own values back.
  void SetUp() override {
    HostTest::SetUp();
    saved_ = FormatSettings;
    FormatSettings.DecimalSeparator = U'.';
    FormatSettings.ThousandSeparator = U',';
    // The hook captures this fixture and is global, so it must be cleared before the fixture is
    // destroyed, or a later beep would write into a dead object.
    MessageBeepHook = [this](UINT) { ++beeps; };
  }
  // Undoes SetUp in reverse. The hook goes first, so a beep while the base tears down is no longer
  // counted here.
  void TearDown() override {
    MessageBeepHook = nullptr;
    FormatSettings = saved_;
    HostTest::TearDown();
  }
  // The default size puts the last pixel of a control at (99, 20), which the frame test relies on
  // for its corner.
  template <class T>
  T* Make(int left, int top, int width = 100, int height = 21) {
    return Place<T>(form, form, left, top, width, height);
  }
  // The pixel at a point of the control's window (its frame included).
  TColor AtWindow(const QImage& img, TControl* c, int x, int y) { return At(img, form, c->Left() + x, c->Top() + y); }
  // Types the text on the focused control as keys.
  void Type(TWinControl* c, const char* text) {
    // Sends one key per byte, which suits the ASCII texts used with it. Words with letters outside
    // ASCII go through TypeInto instead.
    for (const char* p = text; *p; ++p) QTest::keyClick(WidgetOf(c), *p);
  }
  TFormatSettings saved_;
  // Runs on through a whole test, so cases set it to 0 just before the action whose beeps they
  // count.
  int beeps = 0;
};

// Evaluation drops what is not part of a number: in "kr 1,234.50" the letters, the space and the
// comma go, leaving 1234.5. Brackets and a minus both negate. Empty text is a quiet 0, while text
// that can't be read as a number is a 0 with a beep.
TEST_F(ScEditTest, TextEvaluatesToTheNumberItStandsFor) {
  auto* e = Make<TScNumericEdit>(10, 10);
  struct Case {
    const char* text;
    double value;
    int beeps;
  } cases[] = {
      {"(1,234)", -1234, 0},  // brackets and group separators
      {"12-3", -123, 0},      // a minus anywhere makes it negative
      {"abc", 0, 1},          // no digits: a beep and 0
      {"", 0, 0},
      {"1.2.3", 0, 1},        // two separators
      {"kr 1,234.50", 1234.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    e->SetText(c.text);
    // Reset after SetText, so a beep from setting the text can't be mistaken for one from
    // EvaluateText.
    beeps = 0;
    EXPECT_DOUBLE_EQ(e->EvaluateText(), c.value);
    EXPECT_EQ(beeps, c.beeps);
  }
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values outside int stop at its
// limits, since converting such a double directly is undefined in C++.
TEST_F(ScEditTest, GetIntValueRoundsHalfToEvenAndSaturates) {
  auto* e = Make<TScNumericEdit>(10, 10);
  // Fractions are under test here, so whole-number mode is turned off before the texts go in.
  e->SetIntegersOnly(false);
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"99999999999", INT_MAX}, {"(99999999999)", INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    e->SetText(c.text);
    EXPECT_EQ(e->GetIntValue(), c.value);
  }
  // The same limit must hold for a number set directly, without any text being typed or assigned.
  e->SetValue(1e30);
  EXPECT_EQ(e->GetIntValue(), INT_MAX);

  // With a range in force the value is clamped to it before rounding.
  e->SetMin(1);
  e->SetMax(18);
  e->SetText("99999999999");
  // 18 and not INT_MAX: the control's own range wins over the limit of int. Below, -7 comes up to
  // 1 in the same way.
  EXPECT_EQ(e->GetIntValue(), 18);
  e->SetText("-7");
  EXPECT_EQ(e->GetIntValue(), 1);
}

// Built by hand and not with Make, because Make passes a size and would hide the default of 65 by
// 21.
TEST_F(ScEditTest, NewNumericEditShowsZeroRightAligned) {
  auto* e = new TScNumericEdit(form);
  e->SetParent(form);
  EXPECT_EQ(e->Text(), "0");
  EXPECT_EQ(e->Width(), 65);
  EXPECT_EQ(e->Height(), 21);
  EXPECT_EQ(e->Alignment(), taRightJustify);
  // Asks the window itself: the property could say right-aligned while the window was created
  // without the style.
  EXPECT_NE(GetWindowLong(e->Handle(), GWL_STYLE) & ES_RIGHT, 0);
  // A round trip: the number is shown with groups and brackets, and that text must read back as
  // the same negative number.
  e->SetIntValue(-1234567);
  EXPECT_EQ(e->Text(), "(1,234,567)");
  EXPECT_EQ(e->GetIntValue(), -1234567);
}

// EvaluateText turns empty text into 0, which lies outside 5..100. GetValue gives the lower bound
// instead, and the text is checked as well so that box and value agree.
TEST_F(ScEditTest, EmptyTextReadsAsMinAndShowsIt) {
  auto* e = Make<TScNumericEdit>(10, 10);
  e->SetMax(100);
  e->SetMin(5);
  e->SetText("");
  EXPECT_DOUBLE_EQ(e->GetValue(), 5);
  EXPECT_EQ(e->Text(), "5");
}

// Typed keys: what reaches the text and what beeps.
TEST_F(ScEditTest, SignAndSeparatorRules) {
  auto* e = Make<TScNumericEdit>(10, 10);
  Shot("sc_numericedit_keys");
  e->SetFocus();
  struct Case {
    const char* what;
    bool integersOnly;
    const char* text;
    // Zero-based character offset and length of the selection; a length of 0 is a plain caret. The
    // outcome depends on them: a minus in "12" is taken at 0 but refused at 1.
    int selStart, selLength;
    char key;
    const char* after;
    int beeps;
  } cases[] = {
      {"separator refused for whole numbers", true, "12", 2, 0, '.', "12", 1},
      {"separator taken", false, "12", 2, 0, '.', "12.", 0},
      {"second separator refused", false, "1.5", 3, 0, '.', "1.5", 1},
      {"second separator replaces a selection holding the first", false, "1.5", 1, 2, '.', "1.", 0},
      {"sign between digits refused", true, "12", 1, 0, '-', "12", 1},
      {"sign at the start taken", true, "12", 0, 0, '-', "-12", 0},
      {"second sign refused at the start", true, "-12", 0, 0, '-', "-12", 1},
      {"sign over the whole text taken", true, "-12", 0, 3, '+', "+", 0},
      {"letters refused", true, "12", 2, 0, 'x', "12", 1},
      {"digits taken", true, "12", 2, 0, '7', "127", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Mode, text and selection are all set again for each row, because the key of the row before
    // may have changed the text. The start goes in before the length, which is measured from it.
    e->SetIntegersOnly(c.integersOnly);
    e->SetText(c.text);
    e->SetSelStart(c.selStart);
    e->SetSelLength(c.selLength);
    beeps = 0;
    // The rules judge the text as it would be after the key. With ".5" selected in "1.5" the old
    // separator is about to go, so a new one is taken and "1." remains; with the caret at the end
    // it would be a second one and is refused.
    QTest::keyClick(WidgetOf(e), c.key);
    EXPECT_EQ(e->Text(), c.after);
    EXPECT_EQ(beeps, c.beeps);
  }
}

TEST_F(ScEditTest, RangeIsAppliedWhenTheFocusLeaves) {
  auto* e = Make<TScNumericEdit>(10, 10);
  auto* next = Make<TScEdit>(10, 40);
  Shot("sc_numericedit_range");
  struct Case {
    double min, max;
    // Matters when the bounds are equal: false then means no range and true enforces it. The 1..18
    // rows leave it false and are still clamped, so unequal bounds are enough by themselves.
    bool checkRange;
    const char* typed;
    const char* shown;
  } cases[] = {
      {0, 0, false, "25", "25"},  // no range: anything passes
      {0, 0, true, "25", "0"},    // a forced empty range holds everything at 0
      {1, 18, false, "25", "18"},
      {1, 18, false, "-3", "1"},
      {1, 18, false, "1234", "18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    e->SetMax(c.max);
    e->SetMin(c.min);
    e->SetCheckRange(c.checkRange);
    e->SetFocus();
    // The box still shows the result of the previous row. Selecting it makes the typed text
    // replace it instead of being added to it.
    e->SelectAll();
    Type(e, c.typed);
    EXPECT_EQ(e->Text(), c.typed);  // not while typing
    next->SetFocus();
    // Lets pending messages run, so whatever the focus change has queued is done before the text
    // is read.
    Pump();
    EXPECT_EQ(e->Text(), c.shown);
  }
  Shot("sc_numericedit_left");
}

// The clipboard holds "7" and the box "42", so both failures would show: a paste would change the
// text, and a cut that still copied would change the clipboard.
TEST_F(ScEditTest, ReadOnlyNumericEditRefusesPasteAndCut) {
  auto* e = Make<TScNumericEdit>(10, 10);
  e->SetText("42");
  e->SetReadOnly(true);
  Clipboard()->SetAsText("7");
  e->SelectAll();
  // Sent as a message, so the refusal has to come from the control's message handling and not from
  // its filtering of keys.
  EXPECT_EQ(e->Perform(WM_PASTE), 0);
  e->CutToClipboard();
  EXPECT_EQ(e->Text(), "42");
  EXPECT_EQ(Clipboard()->AsText(), "7");
}

// The two edits are the only controls placed on the form, so moving on from the first lands on the
// second.
TEST_F(ScEditTest, EnterMovesOnAsTabWhenAsked) {
  auto* first = Make<TScEdit>(10, 10);
  auto* second = Make<TScEdit>(10, 40);
  first->SetText("ab");
  first->SetTabOnEnter(true);
  Shot("sc_edit_tabonenter");
  first->SetFocus();
  QTest::keyClick(WidgetOf(first), Qt::Key_Return);
  Pump();
  EXPECT_TRUE(second->Focused());
  // The first edit's text is unchanged, so Enter was used up as a move and left nothing behind.
  EXPECT_EQ(first->Text(), "ab");

  // Without it the focus stays.
  second->SetTabOnEnter(false);
  QTest::keyClick(WidgetOf(second), Qt::Key_Return);
  Pump();
  EXPECT_TRUE(second->Focused());
}

TEST_F(ScEditTest, FlatFrameFollowsHoverAndFocus) {
  auto* e = Make<TScEdit>(10, 10);
  auto* other = Make<TScEdit>(10, 40);
  // Flat mode also turns the frame on and chooses the fsStatus style, though neither was set here.
  e->SetFrameFlat(true);
  EXPECT_TRUE(e->FrameVisible());
  EXPECT_EQ(e->FrameStyle(), fsStatus);
  Shot("sc_edit_flat");
  // Focus alone gives fsLowered, so it is parked on the other edit to leave the pointer as the
  // sole cause of the next change.
  other->SetFocus();
  Pump();

  MoveTo(e, Point(5, 5));
  Pump();
  EXPECT_TRUE(e->MouseOver());
  EXPECT_EQ(e->FrameStyle(), fsLowered);
  MoveTo(other, Point(5, 5));
  Pump();
  EXPECT_FALSE(e->MouseOver());
  EXPECT_EQ(e->FrameStyle(), fsStatus);

  // Focused, leaving with the pointer keeps the focus style.
  e->SetFocus();
  Pump();
  EXPECT_EQ(e->FrameStyle(), fsLowered);
  // The messages are sent directly to go through enter and leave without moving the pointer. Leave
  // must look at the focus before it falls back to fsStatus.
  e->Perform(CM_MOUSEENTER);
  e->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(e->FrameStyle(), fsLowered);
  // With focus gone and the pointer outside, neither reason for the lowered look is left.
  other->SetFocus();
  Pump();
  EXPECT_EQ(e->FrameStyle(), fsStatus);
}

// Probes single pixels of three edits of 100 by 21: (0, 0) and (99, 20) are opposite corners, and
// (50, 1) is one pixel inside the top edge, where a sunken edge would still show.
TEST_F(ScEditTest, VisibleFrameReplacesTheSunkenEdge) {
  auto* plain = Make<TScEdit>(10, 10);
  auto* framed = Make<TScEdit>(10, 40);
  framed->SetFrameVisible(true);
  framed->SetFrameColor(clRed);
  auto* lowered = Make<TScEdit>(10, 70);
  lowered->SetFrameVisible(true);
  lowered->SetFrameStyle(fsLowered);
  lowered->SetFrameSides(TSides{sdLeft, sdTop});
  QImage img = Shot("sc_edit_frames");
  // clWindow and clBtnShadow name system colours, while the image holds real ones, so they are
  // resolved before comparing.
  const TColor window = ColorToRGB(clWindow), shadow = ColorToRGB(clBtnShadow);
  // The framed edit: one red line around, the window colour inside it
  // where the plain edit shows its sunken edge.
  EXPECT_EQ(AtWindow(img, framed, 0, 0), clRed);
  EXPECT_EQ(AtWindow(img, framed, 99, 20), clRed);
  EXPECT_EQ(AtWindow(img, framed, 50, 1), window);
  EXPECT_NE(AtWindow(img, plain, 50, 1), window);
  // A lowered frame on the left and top only: shadow there, the window
  // colour on the other sides.
  EXPECT_EQ(AtWindow(img, lowered, 50, 0), shadow);
  EXPECT_EQ(AtWindow(img, lowered, 0, 10), shadow);
  EXPECT_EQ(AtWindow(img, lowered, 99, 10), window);
  EXPECT_EQ(AtWindow(img, lowered, 50, 20), window);
}

TEST_F(ScEditTest, FrameControllerGivesItsSettingsToBoundEdits) {
  auto* ctl = new TScFrameController(form);
  ctl->SetFrameColor(clRed);
  ctl->SetFrameVisible(true);
  auto* bound = Make<TScEdit>(10, 10);
  auto* own = Make<TScEdit>(10, 40);
  // Opting out comes before linking, because linking passes the settings on at once. This edit is
  // linked too, so the flag is tested and not a missing link.
  own->SetUseFrameController(false);
  bound->SetFrameController(ctl);
  own->SetFrameController(ctl);
  EXPECT_TRUE(bound->FrameVisible());
  EXPECT_EQ(bound->FrameColor(), clRed);
  EXPECT_FALSE(own->FrameVisible());

  // A change after linking must reach the bound edit as well, along with the style that flat mode
  // implies.
  ctl->SetFrameFlat(true);
  EXPECT_TRUE(bound->FrameFlat());
  EXPECT_EQ(bound->FrameStyle(), fsStatus);
  EXPECT_FALSE(own->FrameFlat());

  // Settings that come from the controller are not written with the edit.
  bound->SetName("Bound");
  // The names are needed in the written text, where each edit is looked up by "object" and its
  // name.
  own->SetName("Own");
  own->SetFrameColor(clBlue);
  const String text = WriteComponentText(form);
  // Cuts one object out of the text, from its heading to the first "end" after it. That works
  // because these edits hold no nested objects and none of their values contains those letters. An
  // unknown name gives an empty string.
  auto block = [&](const char* name) {
    size_t at = text.find(String("object ") + name);
    return at == String::npos ? String() : text.substr(at, text.find("end", at) - at);
  };
  EXPECT_EQ(block("Bound").find("Frame"), String::npos) << text;
  EXPECT_NE(block("Own").find("FrameColor = clBlue"), String::npos) << text;

  // The controller goes before the edits linked to it, so they have to drop their pointer to it
  // and must not keep a dangling one.
  delete ctl;
  EXPECT_EQ(bound->FrameController(), nullptr);
}

TEST_F(ScEditTest, NumericEditFromADescription) {
  const char* kText = R"(object F: TForm
  Left = 0
  Top = 0
  Width = 200
  Height = 100
  object Count: TScNumericEdit
    Left = 4
    Top = 4
    Width = 65
    Height = 21
    Min = 1
    Max = 18
    ReadOnly = True
    FrameVisible = True
  end
  object Info: TScEdit
    Left = 4
    Top = 30
    Width = 65
    Height = 21
    Alignment = taRightJustify
    Color = clBtnFace
    Text = 'abc'
  end
end
)";
  // On the stack and without an owner: the root frees the controls read into it when the test
  // ends.
  TForm root(nullptr);
  ReadComponentText(kText, "f.form", &root);
  auto* count = dynamic_cast<TScNumericEdit*>(root.FindComponent("Count"));
  ASSERT_NE(count, nullptr);
  EXPECT_DOUBLE_EQ(count->Min(), 1);
  EXPECT_DOUBLE_EQ(count->Max(), 18);
  EXPECT_TRUE(count->ReadOnly());
  EXPECT_TRUE(count->FrameVisible());
  // Not in the description, so this is the default: groups without decimals, and a second part
  // that puts negative numbers in brackets, as in (1,234,567).
  EXPECT_EQ(count->DisplayFormat(), ",0;(,0)");
  auto* info = dynamic_cast<TScEdit*>(root.FindComponent("Info"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Alignment(), taRightJustify);
  EXPECT_EQ(info->Color(), clBtnFace);
  EXPECT_EQ(info->Text(), "abc");
  // Writing back keeps a colour that was set and leaves out the display format, which still has
  // its default.
  const String text = WriteComponentText(&root);
  EXPECT_NE(text.find("Color = clBtnFace"), String::npos) << text;
  EXPECT_EQ(text.find("DisplayFormat"), String::npos) << text;
}

// The narrow edit covers 10 to 70 and its neighbour starts at 80. Widened to 200 it reaches 210
// and overlaps the neighbour, which is why it must also come to the front.
TEST_F(ScEditTest, ExpandingEditWidensOnFocusAndToggles) {
  auto* e = Make<TScExpandEdit>(10, 10, 60);
  auto* right = Make<TScEdit>(80, 10, 60);
  auto* other = Make<TScEdit>(10, 40, 60);
  e->SetText("a long text to read");
  Shot("sc_expandedit");

  // Focus with no expanded width changes nothing.
  e->SetExpandOn(etFocus);
  e->SetFocus();
  Pump();
  EXPECT_EQ(e->Width(), 60);
  // Focus is moved away so that the next SetFocus is a real change and can trigger the widening.
  other->SetFocus();
  Pump();

  e->SetExpandedWidth(200);
  e->SetFocus();
  Pump();
  EXPECT_EQ(e->Width(), 200);
  Shot("sc_expandedit_open");
  // Brought to the front, over its right-hand neighbour.
  EXPECT_EQ(form->Controls(form->ControlCount() - 1), e);
  EXPECT_LT(right->Left(), e->Left() + e->Width());
  other->SetFocus();
  Pump();
  EXPECT_EQ(e->Width(), 60);

  // Right clicks toggle; tabbing away restores.
  e->SetExpandOn(etMouseButton2Click);
  // The edit is not focused at this point, so the right click has to focus it as well as widen it.
  Click(e, Qt::RightButton);
  Pump();
  EXPECT_EQ(e->Width(), 200);
  EXPECT_TRUE(e->Focused());
  Click(e, Qt::RightButton);
  Pump();
  EXPECT_EQ(e->Width(), 60);
  // Opened a third time so that losing the focus has something to restore.
  Click(e, Qt::RightButton);
  Pump();
  EXPECT_EQ(e->Width(), 200);
  other->SetFocus();
  Pump();
  EXPECT_EQ(e->Width(), 60);
  EXPECT_FALSE(e->Expanded());
}


// ---------------------------------------------------------------- framed memo

class ScMemoTest : public ScEditTest {
protected:
  TScMemo* MakeMemo(int lines) {
    auto* m = Make<TScMemo>(10, 10, 200, 80);
    String text;
    for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + (i < lines ? "\n" : "");
    m->SetText(text);
    // Hooked up after the text is set, so filling the memo adds nothing to the recorded reports.
    m->OnLineColChange = [this](TObject*, int line, int col) { reported.push_back({line, col}); };
    m->OnClipboardChange = [this](TObject*, bool sel, bool) { selections.push_back(sel); };
    return m;
  }
  // Line and column pairs in the order reported; the tests look at the last one.
  std::vector<std::pair<int, int>> reported;
  std::vector<bool> selections;
};

TEST_F(ScMemoTest, CaretByLineAndColumn) {
  auto* m = MakeMemo(3);
  Shot("sc_memo");
  m->JumpTo(2, 3);
  EXPECT_EQ(m->GetLine(), 2);
  EXPECT_EQ(m->GetColumn(), 3);
  EXPECT_EQ(reported.back(), std::make_pair(2, 3));

  // A line beyond the last leaves the caret and its column.
  m->JumpTo(9, 1);
  EXPECT_EQ(m->GetLine(), 2);
  EXPECT_EQ(m->GetColumn(), 3);

  // "line 2" is 6 long: column 8 is refused, 7 is the line's end.
  m->SetColumn(8);
  EXPECT_EQ(m->GetColumn(), 3);
  m->SetColumn(7);
  EXPECT_EQ(m->GetColumn(), 7);
  // 13 in all: 7 for the first line with its break counted as one, and 6 for the characters ahead
  // of column 7.
  EXPECT_EQ(m->SelStart(), 7 + 6);
}

TEST_F(ScMemoTest, ReleasingTheMouseReportsTheSelection) {
  auto* m = MakeMemo(3);
  Shot("sc_memo_selection");
  m->SetSelStart(0);
  m->SetSelLength(4);
  // Drops what setting the selection may have reported, so the next entry comes from the mouse
  // release.
  selections.clear();
  m->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  // An assertion, because back() on an empty vector is undefined.
  ASSERT_FALSE(selections.empty());
  EXPECT_TRUE(selections.back());
  m->SetSelLength(0);
  m->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  EXPECT_FALSE(selections.back());
}

// One notch moves one line, and with Ctrl held it moves WheelScrollLines. If that is 3, the first
// visible line goes 0, 1, 4 and back to 3.
TEST_F(ScMemoTest, WheelScrollsByLines) {
  auto* m = MakeMemo(40);
  Shot("sc_memo_wheel");
  auto first = [&] { return static_cast<int>(m->Perform(EM_GETFIRSTVISIBLELINE)); };
  ASSERT_EQ(first(), 0);
  // The high word carries the signed wheel distance, negative for scrolling down, and the low word
  // the keys held. The cast to WORD keeps the sign bits in place.
  m->Perform(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  Pump();
  EXPECT_EQ(first(), 1);
  m->Perform(WM_MOUSEWHEEL, MAKELONG(MK_CONTROL, static_cast<WORD>(-WHEEL_DELTA)), 0);
  Pump();
  EXPECT_EQ(first(), 1 + WheelScrollLines());
  m->Perform(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(WHEEL_DELTA)), 0);
  Pump();
  EXPECT_EQ(first(), WheelScrollLines());
}

TEST_F(ScMemoTest, EnterBreaksTheLineUnlessItMovesOn) {
  auto* m = MakeMemo(1);
  auto* next = Make<TScEdit>(10, 100);
  Shot("sc_memo_enter");
  m->SetFocus();
  Pump();
  // After "line", so the break leaves the space at the start of the second line.
  m->SetSelStart(4);
  QTest::keyClick(WidgetOf(m), Qt::Key_Return);
  Pump();
  EXPECT_EQ(m->Text(), "line\r\n 1");
  m->SetTabOnEnter(true);
  QTest::keyClick(WidgetOf(m), Qt::Key_Return);
  Pump();
  EXPECT_TRUE(next->Focused());
  // The same text as before: this Enter moved the focus and added no second break.
  EXPECT_EQ(m->Text(), "line\r\n 1");
}


// Swedish words typed key by key into the library's edits, memo and combo box
// are stored whole, with the caret after their last character.
TEST_F(ScEditTest, SwedishWordsTypedIntoEveryEditorAreStoredWhole) {
  auto* edit = Make<TScEdit>(10, 10, 160);
  auto* memo = Make<TScMemo>(10, 40, 160, 60);
  auto* combo = Make<TScComboBox>(10, 110, 160);
  ShowAndWait(form);
  // Counts characters in UTF-8 by skipping continuation bytes, those of the form 10xxxxxx. A
  // two-byte letter counts once, as the caret is expected to count it.
  auto characters = [](const String& w) {
    int n = 0;
    for (unsigned char ch : w) n += (ch & 0xC0) != 0x80;
    return n;
  };
  // Wraps the calls that differ, since the combo box names its caret GetSelStart and the edits
  // SelStart, so one loop can serve all three.
  struct Kind {
    const char* name;
    TWinControl* control;
    std::function<String()> text;
    std::function<int()> caret;
    std::function<void()> clear;
  };
  const Kind kinds[] = {
      {"edit", edit, [edit] { return edit->Text(); }, [edit] { return edit->SelStart(); }, [edit] { edit->SetText(""); }},
      {"memo", memo, [memo] { return memo->Text(); }, [memo] { return memo->SelStart(); }, [memo] { memo->SetText(""); }},
      {"combo box", combo, [combo] { return combo->Text(); }, [combo] { return combo->GetSelStart(); },
       [combo] { combo->SetText(""); }},
  };
  for (const Kind& k : kinds)
    for (const char* word : kSwedishWords) {
      SCOPED_TRACE(String(k.name) + ": " + word);
      // Each word starts from an empty control, or both the text and the caret would include the
      // word before.
      k.clear();
      TypeInto(k.control, word);
      EXPECT_EQ(k.text(), word);
      EXPECT_EQ(k.caret(), characters(word));
    }
}

// Ctrl+A selects the whole text of each of the library's edits and its
// memo, without a beep at the control character, so what is typed next
// replaces the text.
TEST_F(ScEditTest, CtrlASelectsTheWholeTextSoTypingReplacesIt) {
  auto* edit = Make<TScEdit>(10, 10, 160);
  auto* numeric = Make<TScNumericEdit>(10, 40, 160);
  auto* masked = Make<TScMaskEdit>(10, 70, 160);
  // The 1 in the mask's second field keeps the literal characters in the text, so the colons are
  // part of the strings compared below.
  masked->SetEditMask("00:00:00;1;_");
  auto* spin = Make<TScSpinEdit>(10, 100, 160);
  // The test types digits into the spin edit, so key entry is switched on.
  spin->SetAllowKeyEdit(true);
  auto* memo = Make<TScMemo>(180, 10, 160, 60);
  const struct {
    const char* name;
    TCustomEdit* control;
    const char* old;
    const char* typed;
  } kinds[] = {{"edit", edit, "gammal", "ny"},          {"numeric", numeric, "123", "45"},
               {"masked", masked, "00:01:00", "00:00:40"}, {"spin", spin, "12", "7"},
               {"memo", memo, "gammal", "ny"}};
  for (const auto& k : kinds) k.control->SetText(k.old);
  ShowAndWait(form);
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    k.control->SetFocus();
    Pump();
    // Puts the caret inside the text, so a selection from 0 to the end must come from Ctrl+A and
    // not from gaining the focus.
    k.control->SetSelStart(1);
    beeps = 0;
    QTest::keyClick(WidgetOf(k.control), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(k.control->SelStart(), 0);
    // size() counts bytes, which equals characters here because the old texts are ASCII.
    EXPECT_EQ(k.control->SelLength(), static_cast<int>(String(k.old).size()));
    EXPECT_EQ(beeps, 0);
    TypeInto(k.control, k.typed);
    EXPECT_EQ(k.control->Text(), k.typed);
  }
}

}  // namespace
