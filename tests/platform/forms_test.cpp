#include <signal.h>
#include <unistd.h>
#include <cstdio>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFile>
#include <QLibraryInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <string>
#include <thread>
#include <vector>

#include "platform/visual/qt_access.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/menus.h"
#include "platform/visual/dialogs.h"
#include "platform/os/session.h"
#include "platform/visual/modalstate.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"
#include "tests/support/testsupport.h"

using namespace winharness;

namespace {

class LineEdit : public TWinControl {
public:
  explicit LineEdit(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    SetBounds(0, 0, 120, 24);
  }

protected:
  TWidgetHostBase* CreateWidget() override { return MakeHost<QLineEdit>(this); }
};

TButton* MakeButton(TCustomForm* f, const char* caption, int left, std::vector<std::string>& log) {
  auto* b = new TButton(f);
  b->SetParent(f);
  b->SetCaption(caption);
  b->SetBounds(left, 100, 75, 25);
  std::string name = caption;
  b->OnClick = [&log, name](TObject*) { log.push_back(name); };
  return b;
}

class FormsTest : public WindowTest {};

TEST_F(FormsTest, EnterClicksTheDefaultButtonUnlessAnotherButtonHasTheFocusAndEscTheCancelButton) {
  std::vector<std::string> log;
  TForm form(nullptr);
  auto* edit = new LineEdit(&form);
  edit->SetParent(&form);
  TButton* ok = MakeButton(&form, "OK", 10, log);
  TButton* other = MakeButton(&form, "Other", 100, log);
  TButton* cancel = MakeButton(&form, "Cancel", 190, log);
  ok->SetDefault(true);
  cancel->SetCancel(true);
  form.SetActiveControl(edit);
  ShowAndWait(&form);
  ASSERT_EQ(form.ActiveControl(), edit);

  struct Step {
    TWinControl* focus;
    Qt::Key key;
    const char* clicked;
  } steps[] = {
      {edit, Qt::Key_Return, "OK"},   {other, Qt::Key_Return, "Other"}, {cancel, Qt::Key_Return, "Cancel"},
      {edit, Qt::Key_Escape, "Cancel"}, {other, Qt::Key_Escape, "Cancel"}, {edit, Qt::Key_Enter, "OK"},
  };
  for (const Step& s : steps) {
    log.clear();
    s.focus->SetFocus();
    Pump();
    ASSERT_TRUE(s.focus->Focused());
    Key(s.focus, s.key);
    EXPECT_EQ(log, std::vector<std::string>{s.clicked}) << "focus on " << s.focus->Caption() << ", key " << s.key;
  }
  // Back in the edit, the default button is the active one again.
  edit->SetFocus();
  Pump();
  EXPECT_TRUE(ok->Active());
  EXPECT_FALSE(other->Active());
  // Alt and an accelerator letter click the button whose caption has it.
  log.clear();
  other->SetCaption("O&ther");
  Key(edit, Qt::Key_T, Qt::AltModifier);
  EXPECT_EQ(log, std::vector<std::string>{"Other"});
  EXPECT_TRUE(exceptions.empty());
}

// The toolkit's own dialogs speak Swedish: their texts come from the
// toolkit's installed Swedish translation, and the standard buttons always.
TEST_F(FormsTest, TheToolkitsDialogsAreTranslatedIntoSwedish) {
  TApplication::LoadToolkitTranslations();
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Avbryt");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString(), "&Ja");
  const bool installed = QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qt_sv.qm");
  if (installed) {
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open").toStdString(), "Öppna");
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print").toStdString(), "Skriv ut");
  }
  TApplication::UnloadToolkitTranslations();
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
  if (!installed) GTEST_SKIP() << "the toolkit's Swedish translation (qt6-translations-l10n) is not installed";
}

TEST_F(FormsTest, ShowModalReturnsTheModalResultOfThePressedButton) {
  struct Case {
    const char* what;
    std::function<void(TForm*, TButton*, TButton*)> act;
    TModalResult expected;
  } cases[] = {
      {"click OK", [](TForm*, TButton* ok, TButton*) { Click(ok); }, mrOk},
      {"click Cancel", [](TForm*, TButton*, TButton* c) { Click(c); }, mrCancel},
      {"press Enter", [](TForm*, TButton* ok, TButton*) { Key(ok, Qt::Key_Return); }, mrOk},
      {"press Esc", [](TForm*, TButton* ok, TButton*) { Key(ok, Qt::Key_Escape); }, mrCancel},
      {"close the window", [](TForm* f, TButton*, TButton*) { WidgetOf(f)->close(); }, mrCancel},
  };
  for (const Case& c : cases) {
    TForm dlg(nullptr);
    dlg.SetBorderStyle(bsDialog);
    dlg.SetPosition(poScreenCenter);
    std::vector<std::string> log;
    TButton* ok = MakeButton(&dlg, "OK", 10, log);
    TButton* cancel = MakeButton(&dlg, "Cancel", 100, log);
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    std::vector<std::string> events;
    dlg.OnShow = [&](TObject*) { events.push_back("show"); };
    dlg.OnClose = [&](TObject*, TCloseAction& a) { events.push_back("close " + std::to_string(a)); };
    dlg.OnHide = [&](TObject*) { events.push_back("hide"); };
    bool acted = false;
    QTimer::singleShot(0, [&] {
      (void)QTest::qWaitForWindowExposed(WidgetOf(&dlg), 2000);
      acted = true;
      c.act(&dlg, ok, cancel);
    });
    EXPECT_EQ(dlg.ShowModal(), c.expected) << c.what;
    EXPECT_TRUE(acted);
    EXPECT_FALSE(dlg.Visible());
    EXPECT_FALSE(WidgetOf(&dlg)->isVisible());
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close 1", "hide"})) << c.what;
  }
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(FormsTest, CloseQueryCanKeepAModalFormOpen) {
  TForm dlg(nullptr);
  std::vector<std::string> log;
  TButton* ok = MakeButton(&dlg, "OK", 10, log);
  ok->SetModalResult(mrOk);
  int asked = 0;
  dlg.OnCloseQuery = [&](TObject*, bool& can) {
    can = ++asked > 1;
    if (!can)
      QTimer::singleShot(0, [&] {
        EXPECT_TRUE(WidgetOf(&dlg)->isVisible());  // refused the first time
        Click(ok);
      });
  };
  QTimer::singleShot(0, [&] {
    (void)QTest::qWaitForWindowExposed(WidgetOf(&dlg), 2000);
    Click(ok);
  });
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  EXPECT_EQ(asked, 2);
  // A modal form cannot be shown modally again while visible.
  dlg.Show();
  EXPECT_THROW(dlg.ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, ModalLoopsRunningCountsNestedModalForms) {
  EXPECT_EQ(ModalLoopsRunning(), 0);
  TForm outer(nullptr), inner(nullptr);
  std::vector<int> seen;
  QTimer::singleShot(0, [&] {
    seen.push_back(ModalLoopsRunning());
    QTimer::singleShot(0, [&] {
      seen.push_back(ModalLoopsRunning());
      inner.SetModalResult(mrOk);
    });
    inner.ShowModal();
    seen.push_back(ModalLoopsRunning());
    outer.SetModalResult(mrCancel);
  });
  outer.ShowModal();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(ModalLoopsRunning(), 0);
}

TEST_F(FormsTest, AnExceptionInAClickHandlerIsReportedAndTheApplicationGoesOn) {
  TForm form(nullptr);
  std::vector<std::string> log;
  TButton* bad = MakeButton(&form, "Bad", 10, log);
  TButton* good = MakeButton(&form, "Good", 100, log);
  bad->OnClick = [](TObject*) { throw Exception("Ingen kontakt med centralenheten!"); };
  auto* timer = new TTimer(&form);
  timer->SetEnabled(false);
  timer->SetInterval(1);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) {
    if (++ticks == 1) throw std::runtime_error("timer failed");
  };
  ShowAndWait(&form);
  Click(bad);
  Click(good);
  Key(bad, Qt::Key_Space);
  timer->SetEnabled(true);
  for (int i = 0; i < 50 && ticks < 3; ++i) QTest::qWait(5);
  timer->SetEnabled(false);
  EXPECT_EQ(log, std::vector<std::string>{"Good"});
  EXPECT_GE(ticks, 3);
  // The library's English text is not the operator's: the action stopped, in Swedish.
  EXPECT_EQ(exceptions, (std::vector<std::string>{
                            "Ingen kontakt med centralenheten!", "Ingen kontakt med centralenheten!",
                            "Ett internt fel inträffade. Åtgärden avbröts. Försök igen; kommer felet tillbaka, "
                            "starta om programmet."}));
}

TEST_F(FormsTest, FormEventsAndFocusNotifications) {
  std::vector<std::string> log;
  auto* form = new TForm(nullptr);
  form->OnCreate = [&](TObject*) { log.push_back("create"); };
  form->OnDestroy = [&](TObject*) { log.push_back("destroy"); };
  form->OnShow = [&](TObject*) { log.push_back("show"); };
  form->OnHide = [&](TObject*) { log.push_back("hide"); };
  form->OnActivate = [&](TObject*) { log.push_back("activate"); };
  form->AfterConstruction();
  auto* a = new LineEdit(form);
  a->SetParent(form);
  auto* b = new LineEdit(form);
  b->SetParent(form);
  b->SetTop(40);
  a->OnEnter = [&](TObject*) { log.push_back("a enter"); };
  a->OnExit = [&](TObject*) { log.push_back("a exit"); };
  b->OnEnter = [&](TObject*) { log.push_back("b enter"); };
  ShowAndWait(form);
  EXPECT_EQ(form->ActiveControl(), a);  // the first tab stop
  Key(a, Qt::Key_Tab);
  Pump();
  EXPECT_EQ(form->ActiveControl(), b);
  EXPECT_TRUE(b->Focused());
  form->Hide();
  form->BeforeDestruction();
  delete form;
  EXPECT_EQ(log, (std::vector<std::string>{"create", "show", "a enter", "activate", "a exit", "b enter", "hide",
                                           "destroy"}));
}

TEST_F(FormsTest, ReleaseFreesTheFormAfterTheCurrentMessage) {
  auto* form = new TForm(nullptr);
  std::vector<std::string> log;
  TButton* b = MakeButton(form, "Free", 10, log);
  bool gone = false;
  struct Tracker : TComponent {
    bool* flag;
    Tracker(TComponent* o, bool* f) : TComponent(o), flag(f) {}
    ~Tracker() override { *flag = true; }
  };
  new Tracker(form, &gone);
  b->OnClick = [&](TObject*) {
    form->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    form->Close();
    log.push_back(gone ? "gone" : "still here");
  };
  ShowAndWait(form);
  Click(b);
  EXPECT_EQ(log, std::vector<std::string>{"still here"});
  Pump();
  EXPECT_TRUE(gone);
}

TEST_F(FormsTest, ApplicationHintFollowsTheMouse) {
  TForm form(nullptr);
  auto* s1 = Place<TShape>(&form, &form, 10, 10, 40, 40);
  s1->SetHint("Plats|Platsens delegat");
  auto* s2 = Place<TShape>(&form, &form, 100, 10, 40, 40);
  s2->SetHint("Röst");
  std::vector<std::string> hints;
  Application->OnHint = [&](TObject*) { hints.push_back(Application->Hint()); };
  ShowAndWait(&form);
  MoveTo(s1, Point(5, 5));
  MoveTo(s2, Point(5, 5));
  MoveTo(&form, Point(300, 200));
  Application->OnHint = nullptr;
  EXPECT_EQ(hints, (std::vector<std::string>{"Platsens delegat", "Röst", ""}));
  EXPECT_EQ(GetShortHint(s1->Hint()), "Plats");
}

TEST_F(FormsTest, ScreenReportsItsGeometryAndFonts) {
  EXPECT_GT(Screen->Width(), 0);
  EXPECT_GT(Screen->Height(), 0);
  EXPECT_GE(Screen->MonitorCount(), 1);
  TRect wa = Screen->WorkAreaRect();
  EXPECT_LE(wa.Width(), Screen->Width());
  EXPECT_TRUE(Screen->Monitors(0).Primary);
  EXPECT_GT(Screen->Fonts()->Count(), 0);
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace

namespace {

// Terminate is for good, so this runs in a process of its own.
TEST(ApplicationRunDeathTest, TerminateEndsEveryModalLoopAndRunEvenIfAFormRefusesToClose) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TForm* mainForm = nullptr;
        Application->CreateForm(mainForm);
        mainForm->SetBounds(0, 0, 200, 100);
        int shown = 0;
        TModalResult result = mrNone;
        mainForm->OnShow = [&](TObject*) {
          ++shown;
          QTimer::singleShot(0, [&] {
            TForm dlg(nullptr);
            dlg.OnCloseQuery = [](TObject*, bool& can) { can = false; };
            QTimer::singleShot(10, [] { Application->Terminate(); });
            result = dlg.ShowModal();
          });
        };
        Application->Run();
        std::exit(shown == 1 && result == mrCancel && Application->Terminated() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The end of the session reaching the innermost of nested modal windows: a
// modal form, the plain message box over it, a message dialog and a colour
// dialog over that. Every one of them ends at once, and what opens after
// the end returns at once without waiting for an answer. A window that
// kept waiting would hold the process until the alarm ends it.
// Runs in the death test's own process: the end is for good.
[[noreturn]] void EndTheSessionUnderNestedModalWindows() {
  alarm(20);
  TForm* mainForm = nullptr;
  Application->CreateForm(mainForm);
  mainForm->SetBounds(0, 0, 200, 100);
  SetEndSessionHandler([] { Application->Terminate(); });
  int formResult = -1, boxResult = -1, dialogResult = -1;
  bool colourChosen = true;
  int shownAfter = 0;
  int afterForm = -1, afterBox = -1, afterDialog = -1;
  mainForm->OnShow = [&](TObject*) {
    QTimer::singleShot(0, [&] {
      TForm dlg(nullptr);
      QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
          QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            TColorDialog colour(nullptr);
            colourChosen = colour.Execute();
          });
          dialogResult = MessageDlg("Fråga", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0);
        });
        boxResult = Application->MessageBox("Meddelande", "", MB_OKCANCEL);
      });
      formResult = dlg.ShowModal();
      // Opened after the end: none shows or waits.
      TForm later(nullptr);
      later.OnShow = [&](TObject*) { ++shownAfter; };
      afterForm = later.ShowModal();
      afterBox = Application->MessageBox("Efter slutet", "", MB_YESNO);
      afterDialog = MessageDlg("Efter slutet", mtInformation, TMsgDlgButtons{mbOK}, 0);
    });
  };
  Application->Run();
  const bool ok = formResult == mrCancel && boxResult == IDCANCEL && dialogResult == mrCancel &&
                  !colourChosen && shownAfter == 0 && afterForm == mrCancel && afterBox == IDCANCEL &&
                  afterDialog == mrCancel && ModalLoopsRunning() == 0;
  if (!ok)
    std::fprintf(stderr, "form %d box %d dialog %d colour %d shown %d after %d %d %d\n", formResult,
                 boxResult, dialogResult, colourChosen ? 1 : 0, shownAfter, afterForm, afterBox, afterDialog);
  // What the toolkit's dialogs cache for the process (fonts) is no part of
  // this: no leak report at the exit.
  std::fflush(stderr);
  _exit(ok ? 0 : 1);
}

TEST(ApplicationRunDeathTest, TheEndOfTheSessionEndsEveryNestedModalWindowAndNoneWaitsAfterIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndTheSessionUnderNestedModalWindows(), ::testing::ExitedWithCode(0), "");
}

// The end of the session reaching the toolkit's own loops: a popup menu
// dropped down over a modal form, and inside a save dialog the question it
// asks itself, "already exists, replace?". Both close; the save dialog is
// not executed and leaves the file; an item chosen after the end does not
// run, and a menu asked for after it does not drop down. A loop left
// running would hold the process until the alarm ends it.
[[noreturn]] void EndTheSessionUnderTheToolkitsOwnLoops(const std::string& existing) {
  alarm(20);
  TForm* mainForm = nullptr;
  Application->CreateForm(mainForm);
  mainForm->SetBounds(0, 0, 200, 100);
  SetEndSessionHandler([] { Application->Terminate(); });
  TPopupMenu menu(mainForm);
  auto* item = new TMenuItem(&menu);
  item->SetCaption("Välj");
  int ran = 0, poppedUp = 0;
  item->OnClick = [&](TObject*) { ++ran; };
  menu.Items()->Add(item);
  menu.OnPopup = [&](TObject*) { ++poppedUp; };
  bool saved = true, menuClosed = false, questionClosed = false;
  auto question = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
    return false;
  };
  mainForm->OnShow = [&](TObject*) {
    QTimer::singleShot(0, [&] {
      TForm dlg(nullptr);
      QTimer::singleShot(0, [&] {
        // In the dialog's loop: the save dialog, then the toolkit's question.
        QTimer::singleShot(0, [&] {
          auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
          if (!files) return;
          files->selectFile(QString::fromStdString(existing));
          QTimer::singleShot(0, [&] {
            // In the question's loop: the popup menu, then the end.
            QTimer::singleShot(50, [] { ::raise(SIGTERM); });
            menu.Popup(10, 10);
            menuClosed = QApplication::activePopupWidget() == nullptr;
            questionClosed = !question();
          });
          static_cast<QDialog*>(files)->accept();  // as its Save button does
        });
        TSaveDialog save(nullptr);
        save.Options = OpenOption(ofOverwritePrompt);
        saved = save.Execute();
        dlg.Close();
      });
      dlg.ShowModal();
      // Chosen after the end: the item does not run; no menu drops down.
      MenuAction(item)->trigger();
      menu.Popup(10, 10);
    });
  };
  Application->Run();
  const bool ok = !saved && menuClosed && questionClosed && ran == 0 && poppedUp == 1 &&
                  testsupport::ReadFile(existing) == "kvar" && ModalLoopsRunning() == 0;
  if (!ok)
    std::fprintf(stderr, "saved %d menu closed %d question closed %d ran %d popped up %d\n", saved, menuClosed,
                 questionClosed, ran, poppedUp);
  std::fflush(stderr);
  _exit(ok ? 0 : 1);
}

TEST(ApplicationRunDeathTest, TheEndOfTheSessionClosesMenusAndTheToolkitsOwnQuestions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::TempDir dir;
  const std::string existing = (dir.path() / "resultat.rtf").string();
  testsupport::WriteFile(existing, "kvar");
  EXPECT_EXIT(EndTheSessionUnderTheToolkitsOwnLoops(existing), ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

TEST_F(FormsTest, BorderStylesStayOnTopAndPositionShapeTheWindow) {
  TForm owner(nullptr);
  owner.SetBounds(100, 80, 400, 300);
  owner.SetCaption("Ägare");
  ShowAndWait(&owner);
  EXPECT_EQ(WidgetOf(&owner)->windowTitle().toStdString(), "Ägare");

  TForm dlg(&owner);
  dlg.SetBorderStyle(bsDialog);
  dlg.SetFormStyle(fsStayOnTop);
  dlg.SetPosition(poOwnerFormCenter);
  dlg.SetBounds(0, 0, 200, 100);
  ShowAndWait(&dlg);
  EXPECT_EQ(dlg.BoundsRect(), Rect(200, 180, 400, 280));
  QWidget* w = WidgetOf(&dlg);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());  // the user cannot resize a dialog
  // The program can: a fixed window takes its new size.
  dlg.SetBounds(dlg.Left(), dlg.Top(), 260, 140);
  Pump();
  // The window the layer makes is the client area: the outer size less a
  // dialog frame (3) on each side and the title (19).
  EXPECT_EQ(w->size(), QSize(254, 115));
  EXPECT_EQ(dlg.Width(), 260);
  EXPECT_EQ(dlg.Height(), 140);
  EXPECT_EQ(dlg.ClientWidth(), 254);
  EXPECT_EQ(dlg.ClientHeight(), 115);
  dlg.SetFormStyle(fsNormal);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);

  TForm bare(nullptr);
  bare.SetBorderStyle(bsNone);
  bare.SetPosition(poScreenCenter);
  bare.SetBounds(0, 0, 120, 60);
  ShowAndWait(&bare);
  EXPECT_TRUE(WidgetOf(&bare)->windowFlags() & Qt::FramelessWindowHint);
  TRect wa = Screen->WorkAreaRect();
  EXPECT_EQ(bare.Left(), wa.Left + (wa.Width() - 120) / 2);
  EXPECT_EQ(bare.Top(), wa.Top + (wa.Height() - 60) / 2);
}

// A description's Width and Height are the outer size, ClientWidth and
// ClientHeight the client size, whatever order they come in.
TEST_F(FormsTest, DesignedSizesAreOuterAndClientSizesByBorderStyle) {
  struct Case {
    const char* props;
    int width, height, clientWidth, clientHeight;
  } cases[] = {
      {"Width = 300\n  Height = 200", 300, 200, 292, 173},
      {"BorderStyle = bsDialog\n  Width = 300\n  Height = 200", 300, 200, 294, 175},
      {"Width = 300\n  Height = 200\n  BorderStyle = bsToolWindow", 300, 200, 294, 179},
      {"BorderStyle = bsSizeToolWin\n  Width = 300\n  Height = 200", 300, 200, 292, 177},
      {"BorderStyle = bsNone\n  Width = 300\n  Height = 200", 300, 200, 300, 200},
      {"ClientWidth = 249\n  ClientHeight = 93\n  BorderStyle = bsDialog", 255, 118, 249, 93},
      {"Width = 500\n  ClientWidth = 249\n  ClientHeight = 93", 257, 120, 249, 93},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.props);
    TForm f(nullptr);
    ReadComponentText(String("object F: TForm\n  ") + c.props + "\nend\n", "sizes.form", &f);
    EXPECT_EQ(f.Width(), c.width);
    EXPECT_EQ(f.Height(), c.height);
    EXPECT_EQ(f.ClientWidth(), c.clientWidth);
    EXPECT_EQ(f.ClientHeight(), c.clientHeight);
    ShowAndWait(&f);
    EXPECT_EQ(WidgetOf(&f)->size(), QSize(c.clientWidth, c.clientHeight));
    EXPECT_EQ(f.Width(), c.width);  // showing keeps the outer size
  }
  // A new border style keeps the outer size; the client area follows.
  TForm f(nullptr);
  f.SetBounds(10, 10, 300, 200);
  ShowAndWait(&f);
  f.SetBorderStyle(bsNone);
  Pump();
  EXPECT_EQ(f.ClientWidth(), 300);
  EXPECT_EQ(WidgetOf(&f)->size(), QSize(300, 200));
}

}  // namespace

// The button pressed decides the answer; Escape gives Cancel's, or No's
// when there is no Cancel.
TEST_F(FormsTest, MessageDlgAnswersTheModalResultOfTheButtonPressed) {
  struct Row {
    TMsgDlgButtons buttons;
    QMessageBox::StandardButton press;  // NoButton: Escape
    int answer;
  } rows[] = {
      {mbYesNoCancel, QMessageBox::No, mrNo},
      {mbYesNoCancel, QMessageBox::NoButton, mrCancel},
      {TMsgDlgButtons{mbYes, mbNo}, QMessageBox::NoButton, mrNo},
      {mbOKCancel, QMessageBox::Ok, mrOk},
      {TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}, QMessageBox::Retry, mrRetry},
  };
  for (const Row& r : rows) {
    QString text, title;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      text = box->text();
      title = box->windowTitle();
      buttons = static_cast<int>(box->buttons().size());
      if (r.press == QMessageBox::NoButton)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->button(r.press)->click();
    });
    EXPECT_EQ(MessageDlg("Spara ändringar?", mtConfirmation, r.buttons, 0), r.answer);
    EXPECT_EQ(text, QString::fromUtf8("Spara ändringar?"));
    EXPECT_EQ(title, QString::fromUtf8("Bekräfta"));
    int wanted = 0;
    for (int b = mbYes; b <= mbHelp; ++b) wanted += r.buttons.Contains(static_cast<TMsgDlgBtn>(b));
    EXPECT_EQ(buttons, wanted);
  }
}

// A text with a long path in the layer's message boxes (the start's checks,
// the cameras' window, a handler's error): the box, with room for a window
// manager's frame, stays within a screen 1024 wide (and within this one),
// and its text is shown whole.
TEST_F(FormsTest, MessageBoxesWithALongPathFitAScreen1024Wide) {
  const String path =
      "/home/operator-konferenssalen/.local/share/Vorlan/VNDB/Kommunfullmaktige_2026_varsessionen/Arkiv/"
      "Tidigare_moten/Budgetmote_oktober/Kopior_fran_sekreteraren/DB_Standard/Restore.ready/Delegate.db";
  const String text = "Databasmappen " + path + " kan inte låsas:\r\n" + path + " är skrivskyddad.";
  const int limit = std::min(1024, Screen->WorkAreaRect().Width()) - 20;
  for (bool dialog : {false, true}) {
    SCOPED_TRACE(dialog ? "MessageDlg" : "MessageBox");
    int width = 0;
    bool whole = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      width = box->windowHandle()->frameGeometry().width();
      auto* label = box->findChild<QLabel*>("qt_msgbox_label");
      whole = label && label->width() >= label->minimumSizeHint().width() &&
              (!label->wordWrap() || label->height() >= label->heightForWidth(label->width())) &&
              box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size()));
      QTest::keyClick(box, Qt::Key_Escape);
    });
    if (dialog)
      MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0);
    else
      Application->MessageBox(text, "Vorlan Control", MB_ICONERROR);
    EXPECT_GT(width, 0);
    EXPECT_LE(width, limit);
    EXPECT_TRUE(whole);
  }
}

// Every title and button of the message dialog is Swedish.
TEST_F(FormsTest, MessageDlgTitlesAndButtonsAreSwedish) {
  TApplication::LoadToolkitTranslations();
  const struct {
    TMsgDlgType type;
    const char* title;
  } rows[] = {{mtWarning, "Varning"}, {mtError, "Fel"}, {mtInformation, "Information"}, {mtConfirmation, "Bekräfta"},
              {mtCustom, "Vorlan Control"}};
  Application->SetTitle("Vorlan Control");
  for (const auto& r : rows) {
    QString title;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    MessageDlg("Spara ändringar?", r.type, TMsgDlgButtons{mbYes, mbNo, mbAll, mbYesToAll, mbNoToAll, mbCancel}, 0);
    EXPECT_EQ(title, QString::fromUtf8(r.title));
    buttons.sort();
    EXPECT_EQ(buttons.join("|"), QString::fromUtf8("&Alla|&Ja|&Nej|Avbryt|Ja till &alla|N&ej till alla"));
  }
  TApplication::UnloadToolkitTranslations();
}

// A Yes/No question of the layer is answered by its letters, with Alt or
// without, whichever button has the focus; Escape is No where there is no
// Cancel.
TEST_F(FormsTest, YesNoQuestionsTakeTheirLetters) {
  TApplication::LoadToolkitTranslations();
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool yes;
  } rows[] = {{"Alt+J", Qt::Key_J, Qt::AltModifier, true},
              {"Alt+N", Qt::Key_N, Qt::AltModifier, false},
              {"J", Qt::Key_J, Qt::NoModifier, true},
              {"N", Qt::Key_N, Qt::NoModifier, false},
              {"Escape", Qt::Key_Escape, Qt::NoModifier, false}};
  for (bool dialog : {false, true})
    for (const auto& r : rows) {
      SCOPED_TRACE(testing::Message() << (dialog ? "MessageDlg " : "MessageBox ") << r.name);
      bool shown = false;
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = true;
        QWidget* focused = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focused, r.key, r.modifiers);
        // A box the key did not answer is closed, the answer then neither.
        QTimer::singleShot(0, [box = QPointer<QMessageBox>(box)] {
          if (box && QApplication::activeModalWidget() == box) box->done(QMessageBox::Abort);
        });
      });
      if (dialog) {
        const int answer = MessageDlg("Radera posten?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0);
        EXPECT_EQ(answer, r.yes ? mrYes : mrNo);
      } else {
        const int answer = Application->MessageBox("Radera posten?", "Vorlan Control", MB_YESNO | MB_DEFBUTTON2);
        EXPECT_EQ(answer, r.yes ? IDYES : IDNO);
      }
      EXPECT_TRUE(shown);
    }
  TApplication::UnloadToolkitTranslations();
}

// Entry fields move on by posting WM_NEXTDLGCTL to their form.
TEST_F(FormsTest, NextDialogControlMovesTheFocusForwardBackOrToAHandle) {
  TForm form(nullptr);
  auto* a = Place<LineEdit>(&form, &form, 0, 0, 100, 24);
  auto* b = Place<LineEdit>(&form, &form, 0, 30, 100, 24);
  auto* c = Place<LineEdit>(&form, &form, 0, 60, 100, 24);
  ShowAndWait(&form);
  a->SetFocus();
  PostMessage(form.Handle(), WM_NEXTDLGCTL, 0, 0);
  Pump();
  EXPECT_TRUE(b->Focused());
  PostMessage(form.Handle(), WM_NEXTDLGCTL, 1, 0);
  Pump();
  EXPECT_TRUE(a->Focused());
  PostMessage(form.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c->Handle()), 1);
  Pump();
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(form.ActiveControl(), c);
  PostMessage(form.Handle(), WM_NEXTDLGCTL, 0, 0);  // past the last: round to the first
  Pump();
  EXPECT_TRUE(a->Focused());
}

TEST(ApplicationMessages, APostToTheApplicationReachesItsHookInOrderOnTheMainThread) {
  std::vector<std::pair<UINT, WPARAM>> seen;
  Application->OnMessage = [&](TMessage& Msg, bool& Handled) {
    seen.push_back({Msg.Msg, Msg.WParam});
    Handled = true;
  };
  HWND h = Application->Handle();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Application->Handle(), h);
  std::thread other([h] { PostMessage(h, WM_USER, 2, 0); });
  other.join();
  PostMessage(h, WM_USER + 1, 3, 0);
  EXPECT_TRUE(seen.empty());  // posted, not sent
  for (int i = 0; i < 20 && seen.size() < 2; ++i) Application->ProcessMessages();
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER, 2}, {WM_USER + 1, 3}}));
  Application->OnMessage = nullptr;
}
