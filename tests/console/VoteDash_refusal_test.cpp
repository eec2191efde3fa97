// The vote window without a seat view: the seat plan chosen in "Visa" or
// "Visa efter" is refused with the program's own box and the old choice put
// back, once, whichever way the operator closes the box and however the
// focus comes back to the refused choice. Headless, and under a window
// manager with the operator's mouse and keys.
#include "console/VoteDash.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "console/ConferenceDash.h"
#include "console/OurMessageBox.h"
#include "console/ProgressBar.h"
#include "console/mainwindows.h"
#include "database/DataModule1.h"
#include "engine/confcont.h"
#include "tests/console/console_harness.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowmanager.h"

using namespace mainfixture;

namespace {

constexpr DWORD RefusalFirstUnit = 0x3101;
constexpr int RefusalVoters = 3;
constexpr int SeatsMode = 4;  // the display mode the missing seat view refuses

// The display modes the window asked for.
struct RefusalModeLog : TVoteDisplay {
  std::vector<int> modes;
  void SetVoteDisplay(int mode) override { modes.push_back(mode); }
};

enum class ChosenBy { Mouse, DownArrow };
enum class ClosedBy { Enter, Escape, MouseOnOk };

const char* ChosenByText(ChosenBy c) { return c == ChosenBy::Mouse ? "the mouse" : "the Down arrow"; }
const char* ClosedByText(ClosedBy c) {
  switch (c) {
    case ClosedBy::Enter: return "Enter";
    case ClosedBy::Escape: return "Escape";
    case ClosedBy::MouseOnOk: return "a click on OK";
  }
  return "?";
}

// Counts the showings of the program's box and sees an Escape reach it, so
// that a box Escape leaves open is then closed by Enter.
class RefusalBoxWatch : public QObject {
public:
  int shows = 0, escapedAt = -1;

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (MessageBoxForm && MessageBoxForm->HandleAllocated()) {
      QWidget* box = WidgetOf(MessageBoxForm);
      if (e->type() == QEvent::Show && o == box) ++shows;
      if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
          qobject_cast<QWidget*>(o) && static_cast<QWidget*>(o)->window() == box)
        escapedAt = shows;
    }
    return false;
  }
};

class VoteDashRefusal : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    unit.AddUnits(RefusalVoters, RefusalFirstUnit);
    unit.SetBufferState(20, 20);
    Create();
    ASSERT_EQ(form->CentralUnitStatus, 0);
    ASSERT_NE(MessageBoxForm, nullptr);
    DM1 = new TDM1(nullptr);
    DM1->Folders = &form->Folders();
    DM1->ShowError = [this](const String& t) { messages.texts.push_back(t); };
    DM1->DataModuleCreate();
    ASSERT_TRUE(DM1->DelegateTable->Active());
    for (int i = 0; i < RefusalVoters; ++i) AddVoter(i + 1);
    SeatInfo().RebuildSeatInfo(*DM1->SeatingTable);
    ASSERT_EQ(SeatInfo().SeatInfo()->PresentVoterCount, static_cast<unsigned>(RefusalVoters));
    ConferenceDashForm = new TConferenceDashForm(nullptr);
    form->ConferenceState = 1;
    form->SelectedViewID = 0;  // no seat view
    SetVoteDisplay(&display);
    CreateVoteWindow();
    win = VoteDashForm;
    // Every box is the program's own, answered by the operator.
    MainMessageBox = nullptr;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [this] { CloseTheBox(); });
    qApp->installEventFilter(&watch);
  }
  void TearDown() override {
    closer.stop();
    qApp->removeEventFilter(&watch);
    if (win && win->Visible()) win->Hide();
    delete VoteDashForm;
    VoteDashForm = nullptr;
    delete ConferenceDashForm;
    ConferenceDashForm = nullptr;
    SetVoteDisplay(nullptr);
    if (form) Destroy();
    delete DM1;
    DM1 = nullptr;
    MainWindow::TearDown();
  }

  void AddVoter(int seat) {
    TTable* d = DM1->DelegateTable;
    d->Append();
    d->FieldByName("FirstName")->SetAsString("Röst");
    d->FieldByName("LastName")->SetAsString(IntToStr(seat));
    d->FieldByName("VoteWeight")->SetAsFloat(1);
    d->Post();
    const auto id = d->FieldByName("DelegateID")->AsInteger();
    TTable* s = DM1->SeatingTable;
    DM1->SeatingChecksEnabled = false;
    s->Append();
    s->FieldByName("SeatNumber")->SetAsInteger(seat);
    s->FieldByName("OrdinaryDelegateID")->SetAsInteger(id);
    s->FieldByName("DelegateID")->SetAsInteger(id);
    s->FieldByName("Present")->SetAsString("Ja");
    s->FieldByName("Voting")->SetAsString("Ja");
    s->FieldByName("DelegateUnitID")->SetAsInteger(static_cast<long long>(RefusalFirstUnit + seat - 1));
    s->Post();
    DM1->SeatingChecksEnabled = true;
  }

  bool OnScreen() const { return QGuiApplication::platformName() == "xcb"; }
  void ClickOn(TControl* c) {
    if (OnScreen())
      ASSERT_TRUE(windowmanager::ClickAt(consoletest::ScreenMiddle(c))) << "xdotool";
    else
      winharness::Click(c);
  }
  void PressKey(const char* xname, Qt::Key key) {
    if (OnScreen())
      ASSERT_TRUE(windowmanager::Key(xname)) << "xdotool";
    else
      QTest::keyClick(QApplication::focusWidget(), key);
  }

  // The operator closes each box once it is up and has the keyboard. A
  // fault that refuses for ever has the group disabled at the fourth box,
  // so the focus cannot come back to it and the test ends and counts.
  void CloseTheBox() {
    QWidget* w = WidgetOf(MessageBoxForm);
    QWidget* f = QApplication::focusWidget();
    if (busy || !MessageBoxForm->Modal() || !w->isActiveWindow() || !f || f->window() != w) return;
    busy = true;
    struct Done {
      bool& b;
      ~Done() { b = false; }
    } done{busy};
    if (OnScreen() && !windowmanager::Framed(w)) return;
    if (answered == watch.shows) {
      // Escape reached this box and left it up: Enter closes it.
      if (how == ClosedBy::Escape && watch.escapedAt == watch.shows && !enterAfterEscape) {
        enterAfterEscape = true;
        PressKey("Return", Qt::Key_Return);
      }
      return;
    }
    answered = watch.shows;
    enterAfterEscape = false;
    texts.push_back(MessageBoxForm->MessageLabel->Caption());
    if (answered == 1 && OnScreen()) testsupport::SaveGrab(winharness::Grab(MessageBoxForm), "vote_refusal_box");
    if (answered >= 4) group->SetEnabled(false);
    switch (how) {
      case ClosedBy::Enter: PressKey("Return", Qt::Key_Return); break;
      case ClosedBy::Escape: PressKey("Escape", Qt::Key_Escape); break;
      case ClosedBy::MouseOnOk: ClickOn(MessageBoxForm->Button1); break;
    }
  }
  // Until the box is gone, the window is active again with the focus back
  // in it, and a few rounds more for anything that return sets off.
  void UntilTheWindowIsBack() {
    ASSERT_TRUE(testsupport::PumpUntil([this] {
      QWidget* f = QApplication::focusWidget();
      return watch.shows >= 1 && answered == watch.shows && !MessageBoxForm->Visible() && WidgetOf(win)->isActiveWindow() && f &&
             f->window() == WidgetOf(win);
    })) << "boxes " << watch.shows;
    winharness::Pump(20);
  }

  // Each group, each way of choosing the seat plan and of closing the box:
  // one box, the old choice kept, the display left on it.
  void EveryRefusalOnce() {
    struct Row {
      bool after;
      ChosenBy choose;
      ClosedBy close;
    };
    std::vector<Row> rows;
    for (bool after : {false, true}) {
      for (ClosedBy c : {ClosedBy::Enter, ClosedBy::Escape, ClosedBy::MouseOnOk}) rows.push_back({after, ChosenBy::Mouse, c});
      rows.push_back({after, ChosenBy::DownArrow, ClosedBy::Enter});
    }
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.after ? "\"Visa efter\"" : "\"Visa\"") + ", chosen by " + ChosenByText(row.choose) +
                   ", the box closed by " + ClosedByText(row.close));
      group = row.after ? win->ShowVoteAfterSelectRadioGroup : win->ShowVoteDuringSelectRadioGroup;
      group->SetEnabled(true);
      group->SetItemIndex(3);  // "Summering", accepted
      ASSERT_EQ(group->ItemIndex(), 3);
      watch.shows = answered = 0;
      watch.escapedAt = -1;
      texts.clear();
      display.modes.clear();
      how = row.close;
      TRadioButton* seats = group->Buttons(SeatsMode);
      if (row.choose == ChosenBy::Mouse) {
        ClickOn(seats);
      } else {
        group->Buttons(3)->SetFocus();
        ASSERT_TRUE(testsupport::PumpUntil([&] { return group->Buttons(3)->Focused(); }));
        PressKey("Down", Qt::Key_Down);
      }
      ASSERT_NO_FATAL_FAILURE(UntilTheWindowIsBack());
      EXPECT_EQ(watch.shows, 1);
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts[0], "Ingen platsvy är vald!");
      EXPECT_EQ(group->ItemIndex(), 3);
      EXPECT_TRUE(group->Buttons(3)->Checked());
      EXPECT_FALSE(seats->Checked());
      EXPECT_EQ(row.after ? win->AfterVoteDisplayMode : win->DuringVoteDisplayMode, 3);
      for (int m : display.modes) EXPECT_NE(m, SeatsMode);
      EXPECT_TRUE(seats->Focused()) << "the focus came back to the refused choice";
    }
  }

  TVoteDashForm* win = nullptr;
  RefusalModeLog display;
  TRadioGroup* group = nullptr;
  QTimer closer;
  RefusalBoxWatch watch;
  ClosedBy how = ClosedBy::Enter;
  bool busy = false, enterAfterEscape = false;
  int answered = 0;
  std::vector<String> texts;
};

TEST_F(VoteDashRefusal, TheSeatPlanWithoutASeatViewIsRefusedOnce) {
  consoletest::RunModal(win, [&] { return win->ShowModal(); }, [&] {
    ASSERT_TRUE(testsupport::PumpUntil([] { return ProgressBarForm == nullptr; })) << "enabling";
    closer.start();
    EveryRefusalOnce();
    win->SetModalResult(mrCancel);
  });
}

class VoteDashRefusalOnScreen : public VoteDashRefusal {};

TEST_F(VoteDashRefusalOnScreen, TheSeatPlanWithoutASeatViewIsRefusedOnce) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  consoletest::RunModal(win, [&] { return win->ShowModal(); }, [&] {
    ASSERT_TRUE(windowmanager::Framed(WidgetOf(win)));
    ASSERT_TRUE(testsupport::PumpUntil([] { return ProgressBarForm == nullptr; })) << "enabling";
    WidgetOf(win)->activateWindow();
    ASSERT_TRUE(testsupport::PumpUntil([this] { return WidgetOf(win)->isActiveWindow(); }));
    closer.start();
    EveryRefusalOnce();
    win->SetModalResult(mrCancel);
  });
}

}  // namespace
