// The text-input dialog: its width follows the prompt, its buttons and keys
// answer OK or Cancel, and the typed text comes back.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

#include "console/InputString.h"
#include "platform/visual/captionwidth.h"
#include "platform/runtime/strings.h"
#include "tests/console/console_harness.h"
#include "tests/support/grab.h"
#include "tests/support/windowmanager.h"

using namespace winharness;
using consoletest::RunModal;

namespace {

// Drives the text-input dialog through its real modal loop, with synthetic keys and clicks, and
// checks layout, answers and returned text. Each test starts with a fresh dialog made on the
// fixture's owner window. Layout tests read the geometry without showing the dialog. The others
// pass Run a callback that acts while the dialog is open and ends by closing it, then compare the
// modal result and whatever the callback saved.
class InputStringTest : public consoletest::OwnerWindowTest {
protected:
  void SetUp() override {
    OwnerWindowTest::SetUp();
    dlg = new TInputStringForm(owner);
  }
  int Run(const std::function<void()>& during) {
    return RunModal(dlg, [&] { return dlg->ShowModal(); }, during);
  }
  // The layout that every width gives.
  void ExpectLaidOut(const char* what) {
    // Every expected position derives from the client width. At 300 the edit is 284 wide, Cancel
    // stands at 217 and OK at 126, so OK ends at 201 and leaves 16 before Cancel.
    const int cw = dlg->ClientWidth();
    EXPECT_EQ(dlg->TextInput->Left(), 8) << what;
    EXPECT_EQ(dlg->TextInput->Width(), cw - 16) << what;
    EXPECT_EQ(dlg->CancelButton->Left(), cw - 75 - 8) << what;
    EXPECT_EQ(dlg->OKButton->Left(), dlg->CancelButton->Left() - 75 - 16) << what;
    EXPECT_EQ(dlg->ClientHeight(), dlg->OKButton->Top() + dlg->OKButton->Height() + 8) << what;
  }
  TInputStringForm* dlg = nullptr;
};

// The 182 in the minimum is the button row: margin 8, OK 75, gap 16, Cancel 75, margin 8. At that
// client width OK starts at 8, level with the edit. The larger of this and the caption's need
// wins.
TEST_F(InputStringTest, CreationSetsTitleButtonsAndMinimum) {
  EXPECT_EQ(dlg->Caption(), "Vorlan Control");
  EXPECT_EQ(dlg->OKButton->Caption(), "OK");
  EXPECT_EQ(dlg->CancelButton->Caption(), "Avbryt");
  EXPECT_EQ(dlg->OKButton->ModalResult(), mrOk);
  EXPECT_EQ(dlg->CancelButton->ModalResult(), mrCancel);
  EXPECT_EQ(dlg->TextInput->PasswordChar(), 0u);
  EXPECT_EQ(dlg->StringEditCaption->Left(), 8);
  // As wide as the two buttons, and as the title bar needs for the caption.
  EXPECT_EQ(dlg->Constraints()->MinWidth(),
            std::max(dlg->Width() - dlg->ClientWidth() + 75 + 75 + 32, CaptionWidth(*dlg)));
  EXPECT_EQ(dlg->ActiveControl(), dlg->TextInput);
  EXPECT_TRUE(dlg->BorderIcons().Contains(biSystemMenu)) << "with a close box";
  ExpectLaidOut("as created");
}

TEST_F(InputStringTest, WidthGrowsToALongPromptAndShrinksToTheMinimum) {
  dlg->SetPrompt("Ange ett namn på den nya databasen som ska skapas i mappen för databaser:");
  // Read after SetPrompt, because the label's width depends on the new text.
  const int labelRight = dlg->StringEditCaption->Left() + dlg->StringEditCaption->Width();
  // Guards the next check: the prompt must be long enough that it, and not the minimum, sets the
  // width.
  ASSERT_GT(labelRight, 300);
  EXPECT_EQ(dlg->ClientWidth(), labelRight + 8);
  ExpectLaidOut("long prompt");

  // The same dialog, still wide from the long prompt, has to come back down to its minimum.
  dlg->SetPrompt("Namn:");
  EXPECT_EQ(dlg->Width(), dlg->Constraints()->MinWidth());
  ExpectLaidOut("short prompt");
}

// OK and Enter answer 1; Cancel, Escape and the close box answer 2.
TEST_F(InputStringTest, ButtonsKeysAndCloseBoxAnswer) {
  struct Row {
    const char* how;
    std::function<void(TInputStringForm*)> act;
    int result;
  };
  // Both keys go to the edit, not to a button, so they answer only if the dialog passes them on
  // from there.
  const Row rows[] = {
      {"OK button", [](TInputStringForm* d) { Click(d->OKButton); }, mrOk},
      {"Enter", [](TInputStringForm* d) { QTest::keyClick(WidgetOf(d->TextInput), Qt::Key_Return); }, mrOk},
      {"Cancel button", [](TInputStringForm* d) { Click(d->CancelButton); }, mrCancel},
      {"Escape", [](TInputStringForm* d) { QTest::keyClick(WidgetOf(d->TextInput), Qt::Key_Escape); }, mrCancel},
      {"close box", [](TInputStringForm* d) { WidgetOf(d)->close(); }, mrCancel},
  };
  // One dialog serves all five rows, so an answer left over from one showing must not affect the
  // next.
  for (const Row& row : rows) {
    EXPECT_EQ(Run([&] { row.act(dlg); }), row.result) << row.how;
    EXPECT_FALSE(dlg->Visible()) << row.how;
  }
}

TEST_F(InputStringTest, TypedTextComesBackAndThePasswordIsHidden) {
  dlg->SetPrompt("Ange lösenord:");
  dlg->TextInput->SetPasswordChar(U'*');
  QString shown;
  int r = Run([&] {
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(dlg->TextInput)) << "the focus is in the edit";
    QTest::keyClicks(WidgetOf(dlg->TextInput), QString::fromUtf8("Hemligt ÅÄÖ 7"));
    // displayText gives what the edit draws, mask included, whereas GetText below must return the
    // real characters.
    shown = static_cast<QLineEdit*>(WidgetOf(dlg->TextInput))->displayText();
    QImage img = Grab(dlg);
    testsupport::SaveGrab(img, "console_inputstring_password");
    QTest::keyClick(WidgetOf(dlg->TextInput), Qt::Key_Return);
  });
  EXPECT_EQ(r, mrOk);
  EXPECT_EQ(dlg->GetText(), "Hemligt ÅÄÖ 7");
  EXPECT_FALSE(shown.contains(QString::fromUtf8("Hemligt"))) << shown.toStdString();

  dlg->SetText("Konferens 2026");
  // Zero turns masking off again for the second showing.
  dlg->TextInput->SetPasswordChar(0);
  r = Run([&] {
    EXPECT_EQ(dlg->TextInput->Text(), "Konferens 2026");
    // End drops any selection and puts the cursor last, so Backspace removes only the 6: "2026"
    // becomes "202", then "2027".
    QTest::keyClick(WidgetOf(dlg->TextInput), Qt::Key_End);
    QTest::keyClick(WidgetOf(dlg->TextInput), Qt::Key_Backspace);
    QTest::keyClicks(WidgetOf(dlg->TextInput), "7");
    Click(dlg->OKButton);
  });
  EXPECT_EQ(r, mrOk);
  EXPECT_EQ(dlg->GetText(), "Konferens 2027");
}

TEST_F(InputStringTest, CaptionsCanBeChangedAndTheDialogIsCentredOnItsOwner) {
  dlg->SetOKCaption("Spara");
  dlg->SetCancelCaption("Stäng");
  dlg->SetPrompt("Namn på vyn:");
  TRect bounds;
  Run([&] {
    // Taken while the dialog is open, since the position under test is the one it has on screen.
    bounds = dlg->BoundsRect();
    EXPECT_TRUE(WidgetOf(dlg)->isModal());
    QImage img = Grab(dlg);
    testsupport::SaveGrab(img, "console_inputstring");
    Click(dlg->CancelButton);
  });
  EXPECT_EQ(dlg->OKButton->Caption(), "Spara");
  EXPECT_EQ(dlg->CancelButton->Caption(), "Stäng");
  ExpectCentredOnOwner(bounds, "input dialog");
}

// Under a window manager's title bar: the password prompt, the narrowest the
// dialog gets, still shows the program's title whole.
TEST_F(InputStringTest, TheTitleShowsWholeOnScreen) {
  // A machine without a window manager skips the test, but one that is present and fails to start
  // fails it.
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  const QImage title = windowmanager::WholeTitleText("Vorlan Control");
  ASSERT_FALSE(title.isNull()) << "no title text to compare with";
  dlg->SetPrompt(LoadStr(60));  // "Ange lösenord:"
  QImage bar;
  Run([&] {
    // The title bar has to be captured before the click, as it goes away with the dialog.
    bar = windowmanager::TitleBarShowing(WidgetOf(dlg), title);
    Click(dlg->CancelButton);
  });
  testsupport::SaveGrab(bar, "console_inputstring_title");
  EXPECT_TRUE(windowmanager::ShowsText(bar, title));
}

}  // namespace
