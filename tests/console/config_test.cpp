// The settings dialog against the simulated central unit: its texts, what a
// showing loads, the enabling rules, the time entries' checks, the sound
// preview, OK's steps in their order with the failed ones keeping the dialog
// open, the port change and Cancel's repair, the power switch sent to the
// central unit, the password, the main window's links, and each page's image.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/config.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "console/splash.h"
#include "controls/ec/eccombo.h"
#include "controls/sc/ScPrgres.h"
#include "controls/sc/ScSpnEdt.h"
#include "engine/commthrd.h"
#include "engine/confcont.h"
#include "tests/console/console_harness.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;

namespace {

// Runs each test against a main window and a settings dialog, reached through form and Configure.
// A test calls CreateBoth, sets values in the engine and the main window, and hands Run the steps
// that act while the dialog is modal. Checks of the open dialog belong in a step; checks of what
// OK or Cancel left behind come after Run has returned.
class Settings : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    // One output device is reported whatever the machine has, so the sound controls can be used. A
    // test that wants none replaces the hook before it calls CreateBoth.
    WaveOutDeviceCountHook = [] { return 1u; };
  }
  void TearDown() override {
    // The dialog was constructed with form, so it goes while form still exists, before the base
    // class takes its turn. A test that has deleted the dialog itself must leave null here, which
    // delete passes over.
    delete Configure;
    Configure = nullptr;
    // The links outlive a single test and can hold lambdas that capture a test's locals by
    // reference. Empty links keep the base teardown and the next test from calling into a stack
    // frame that is gone.
    OtherWindows() = OtherWindowLinks{};
    MainWindow::TearDown();
  }
  // The main window with the dialog made as the start makes it.
  void CreateBoth() {
    // The order is fixed: the dialog needs form, and the plugging follows once Configure points at
    // the dialog. Registry values and hooks that the start must see have to be written before this
    // call.
    Create();
    Configure = new TConfigure(form);
    PlugSettingsDialog();
  }
  // Runs the settings command; each step runs in turn in the dialog's modal
  // loop while the dialog is open. Answers how many steps ran. A dialog left
  // open after its steps is closed, so a fault fails instead of hanging.
  std::size_t Run(std::vector<std::function<void()>> steps, std::function<void()> command = nullptr) {
    // Serves as the index of the next step and as the answer. A step that closes the dialog keeps
    // the later ones from running, so a test can append a step that only reports a failure and
    // expect a count one below the number of steps.
    std::size_t next = 0;
    int idle = 0;
    bool exposed = false;
    QTimer t;
    // With an interval of 0 the timer fires whenever an event loop has nothing else to do, the
    // dialog's nested modal loop included. That is how the steps get in while the command below is
    // still blocked.
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, [&] {
      // Ticks before the dialog is modal are passed over, since the command may run other event
      // loops first. A window that has to be answered before the dialog appears therefore needs a
      // timer of its own, as the meeting's question has further down.
      if (!Configure->Modal()) return;
      if (!exposed) {
        // Done once per run, at the first modal tick, so that the first step meets a window on the
        // screen. Each wait lasts at most two seconds and its result is ignored: on a window
        // system that activates nothing the steps still run.
        exposed = true;
        (void)QTest::qWaitForWindowExposed(WidgetOf(Configure), 2000);
        WidgetOf(Configure)->activateWindow();
        (void)QTest::qWaitForWindowActive(WidgetOf(Configure), 2000);
        winharness::Pump();
      }
      if (next < steps.size()) {
        // The index moves on before the step is called, so a step counts as run even when an
        // ASSERT leaves it early. Such an ASSERT ends only the step's lambda; the next tick goes
        // on with the following step.
        steps[next++]();
        idle = 0;
        return;
      }
      // The ticks after the last step are a grace period in which an OK or Cancel may finish
      // closing. The 51st idle tick reports the failure and ends the modal loop.
      if (++idle > 50) {
        ADD_FAILURE() << "the dialog stayed open";
        // KeepOpen is lowered before the modal result is set, so that a dialog held open by a
        // failed OK lets go as well.
        Configure->KeepOpen = false;
        Configure->SetModalResult(mrCancel);
      }
    });
    t.start();
    // The call blocks until the dialog has closed, so the timer must already be running. A test
    // passes its own command when it needs ShowModal's result or another way into the dialog;
    // otherwise the menu item is clicked.
    if (command) command();
    else form->ConfigureMenu->Click();
    t.stop();
    return next;
  }
  // Types into an edit as the operator would, over what it held (an empty
  // text is typed as a character taken back).
  static void Type(TWinControl* edit, const QString& text) {
    // A control on a page that is not in front cannot take the focus, so its page comes forward
    // first.
    ShowPageOf(edit);
    edit->SetFocus();
    winharness::Pump();
    // The old text is removed in code, but the new one arrives as key events, so it passes the
    // entry's key filter and counts as the operator's edit. Setting the whole text in code would
    // go round both.
    edit->SetText(String());
    if (text.isEmpty()) {
      // A digit is used because the number and time entries accept it too. It leaves the edit
      // empty again, yet with real keystrokes behind it.
      QTest::keyClicks(WidgetOf(edit), "1");
      QTest::keyClick(WidgetOf(edit), Qt::Key_Backspace);
    } else {
      // Letters beyond ASCII go as key events carrying their text.
      for (QChar ch : text) {
        // The letter "ä" is 228, so it takes the other branch: its capital, 196, becomes the key
        // code while the event's text stays "ä". Plain digits, colons and ASCII letters are below
        // 128 and go through keyClicks.
        if (ch.unicode() < 128) QTest::keyClicks(WidgetOf(edit), QString(ch));
        else QTest::sendKeyEvent(QTest::Click, WidgetOf(edit), Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
      }
    }
    winharness::Pump();
  }
  // The page that holds a control comes to the front.
  static void ShowPageOf(TControl* c) {
    // Climbs from the control through its parents to the nearest tab sheet, so a button inside a
    // radio group finds its page as well. A control that lies on no page, such as OK or Cancel,
    // runs the walk to null and leaves the page in front unchanged.
    for (TControl* p = c; p; p = p->Parent())
      if (auto* page = dynamic_cast<TTabSheet*>(p)) {
        Configure->ConfigPageControl->SetActivePage(page);
        winharness::Pump();
        return;
      }
  }
  // The port number stepped with the arrow keys, as the operator would.
  static void SpinTo(int port) {
    // The arrow keys are used instead of setting the value in code, so that the dialog sees the
    // port change the way an operator makes it.
    TScSpinEdit* spin = Configure->ComPortScSpinEdit;
    ShowPageOf(spin);
    spin->SetFocus();
    winharness::Pump();
    // From 1 to 7 takes six presses of Up, and the way back six of Down. The guard ends the loop
    // after 20 presses if the value does not follow, so the caller's expectations fail instead of
    // the test hanging.
    for (int guard = 0; guard < 20 && spin->GetIntValue() != port; ++guard)
      winharness::Key(spin, spin->GetIntValue() < port ? Qt::Key_Up : Qt::Key_Down);
    winharness::Pump();
  }
  static void ClickOn(TControl* c) {
    ShowPageOf(c);
    winharness::Click(c);
    winharness::Pump();
  }
  // The focus leaves for the OK button's neighbour on the page.
  void Leave() {
    // Only the focus moves to Cancel; the button is not pressed. The difference matters: losing
    // the focus this way checks the entry, while a press on Cancel leaves it unchecked and closes
    // the dialog.
    Configure->Cancel->SetFocus();
    winharness::Pump();
  }
  void PressOK() {
    // Calls the button's Click and sends no mouse press. Where the press itself is under test, as
    // with a refused time entry, winharness::Click is used instead.
    Configure->OK->Click();
    winharness::Pump();
  }
  void PressCancel() { Configure->Cancel->Click(); }
  // The message texts shown, by string id.
  std::vector<String> Texts(std::initializer_list<int> ids) const {
    // The result is compared with the whole list of shown messages, so such a check covers their
    // number and their order too, and an extra message fails it.
    std::vector<String> out;
    for (int id : ids) out.push_back(LoadStr(id));
    return out;
  }
  bool Stored(const String& name, int value) const { return SettingsRegistry->ReadInteger(name) == value; }
};

// ---------------------------------------------------------------- texts

TEST_F(Settings, TextsHintsAndItemsComeFromTheStringTable) {
  CreateBoth();
  TConfigure& c = *Configure;
  EXPECT_EQ(c.Caption(), "Inställningar");
  const std::vector<std::pair<TControl*, int>> captions = {
      {c.OK, 2001}, {c.Cancel, 2002}, {c.ConfigConferenceSystem, 2005}, {c.ConfigVoting, 2006},
      {c.ConfigHardware, 2007}, {c.ConfigProgram, 2008}, {c.ConfigSecurity, 2009},
      {c.ProtectItemGroupBox, 2500}, {c.ProtectDelegateSettingsCheckBox, 2501},
      {c.ProtectCentralSettingsCheckBox, 2502}, {c.ProtectConnectIDRollCallCheckBox, 2503},
      {c.ProtectDelegateDatabaseCheckBox, 2504}, {c.ProtectSeatingTableCheckBox, 2505},
      {c.ProtectDatabaseManagerCheckBox, 2506}, {c.PasswordLabel, 2510}, {c.ConfirmPasswordLabel, 2511},
      {c.OnePasswordIsEnoughCheckBox, 2512}, {c.ReportHeaderLabel, 2025}, {c.FeeModeLabel, 2031},
      {c.ShowNamesAtFreeArrivalCheckBox, 2042}, {c.OnlyShowMainDisplayDuringVoteCheckBox, 2044},
      {c.ShowMatterOrderCheckBox, 2048}, {c.CommPortSelect, 2050}, {c.ShutDownModeRadioGroup, 2055},
      {c.RestoreCentralUnitAtQuitCheckBox, 2065}, {c.DisableDelegateUnitPowerSwitchCheckBox, 2070},
      {c.VoteMode, 2100}, {c.VoteType, 2110}, {c.VoteTimeLabel, 2120},
      {c.NonVotingVotersAreAbsentCheckBox, 2125}, {c.EmphasizeManualVoteResultCheckBox, 2135},
      {c.VoteResultDisplayDelayTimeLabel, 2130}, {c.ChairmanUnitLabel, 2200}, {c.PriorityUnitLabel, 2210},
      {c.ChairmanModeLabel, 2220}, {c.NumberOfConcurrentSpeakersLabel, 2230}, {c.SpeakerListSizeLabel, 2240},
      {c.SpeakerQueueControlLabel, 2250}, {c.PriviligedSpeakersAutomaticCheckBox, 2320},
      {c.ReplicateControlLabel, 2260}, {c.ReplyListSizeLabel, 2265}, {c.InterruptSpeakerCheck, 2280},
      {c.WarnAtTimeLabel, 2290}, {c.LimitReplyTimeCheckBox, 2295}, {c.ShowSelectedSoundLabel, 2300},
      {c.PlayWarningSoundCheck, 2310}, {c.ShowReplyListCheckBox, 2330}};
  for (auto [control, id] : captions) {
    // An id missing from the table would load as an empty text, and an empty caption would then
    // equal it. The ASSERT keeps such a pair from passing unnoticed.
    ASSERT_FALSE(LoadStr(id).empty()) << id;
    EXPECT_EQ(control->Caption(), LoadStr(id)) << control->Name();
  }
  EXPECT_EQ(c.SelectWarningSoundFile->Title, "Välj ljudfil");

  // The hint is the control's, also where the caption is its label's.
  const std::vector<std::pair<TControl*, int>> hints = {
      {c.ReportHeaderEdit, 2026}, {c.FeeModeEcComboBox, 2032}, {c.ShowNamesAtFreeArrivalCheckBox, 2043},
      {c.CommPortSelect, 2051}, {c.ShutDownModeRadioGroup, 2056}, {c.RestoreCentralUnitAtQuitCheckBox, 2066},
      {c.DisableDelegateUnitPowerSwitchCheckBox, 2071}, {c.VoteMode, 2101}, {c.VoteType, 2111},
      {c.VoteTimeEdit, 2121}, {c.NonVotingVotersAreAbsentCheckBox, 2126},
      {c.EmphasizeManualVoteResultCheckBox, 2136}, {c.VoteResultDisplayDelayTimeEdit, 2131},
      {c.ChairmanUnitEdit, 2201}, {c.PriorityUnitEdit, 2211}, {c.ChairmanModeComboBox, 2221},
      {c.NumberOfConcurrentSpeakersEcComboBox, 2231}, {c.SpeakerListSizeEdit, 2241},
      {c.SpeakerQueueControlComboBox, 2251}, {c.PriviligedSpeakersAutomaticCheckBox, 2321},
      {c.ReplicateControlComboBox, 2261}, {c.ReplyListSizeEdit, 2266}, {c.InterruptSpeakerCheck, 2281},
      {c.WarnAtTimeEdit, 2291}, {c.LimitReplyTimeCheckBox, 2296}, {c.SelectWarningSound, 2301},
      {c.PlayWarningSoundCheck, 2311}, {c.ShowReplyListCheckBox, 2331}};
  for (auto [control, id] : hints) {
    EXPECT_EQ(control->Hint(), LoadStr(id)) << control->Name();
    // A hint text alone shows nothing: the control must also have its hints switched on, so both
    // are checked.
    EXPECT_TRUE(control->ShowHint()) << control->Name();
  }
  // This box has a caption in the list above but no entry among the hints, and the check holds it
  // to that.
  EXPECT_TRUE(c.OnlyShowMainDisplayDuringVoteCheckBox->Hint().empty());

  // Copying the items into a vector lets one comparison cover their texts, number and order. The
  // order matters because the dialog uses the index as the setting: chairman mode 1 is the second
  // entry, text 2223.
  const auto items = [](TStrings* s) {
    std::vector<String> v;
    for (int i = 0; i < s->Count(); ++i) v.push_back(s->Strings(i));
    return v;
  };
  EXPECT_EQ(items(c.FeeModeEcComboBox->Items()), Texts({2033, 2034}));
  EXPECT_EQ(items(c.ShutDownModeRadioGroup->Items()), Texts({2057, 2058, 2059}));
  EXPECT_EQ(items(c.VoteMode->Items()), Texts({2102, 2103}));
  EXPECT_EQ(items(c.VoteType->Items()), Texts({2112, 2113}));
  EXPECT_EQ(items(c.ChairmanModeComboBox->Items()), Texts({2222, 2223, 2224}));
  EXPECT_EQ(items(c.NumberOfConcurrentSpeakersEcComboBox->Items()), Texts({2232, 2233, 2234}));
  EXPECT_EQ(items(c.SpeakerQueueControlComboBox->Items()), Texts({2252, 2253}));
  EXPECT_EQ(items(c.ReplicateControlComboBox->Items()), Texts({2262, 2263}));
  EXPECT_EQ(c.ConfigPageControl->ActivePageIndex(), 0);
  EXPECT_EQ(c.PasswordEdit->PasswordChar(), U'*');
  EXPECT_EQ(c.ReportHeaderEdit->MaxLength(), 64);
  EXPECT_EQ(c.PasswordEdit->MaxLength(), 32);
}

// A box that kept recently chosen items would put a copy of the choice from
// its dropped-down list at the top, and the dialog's index would then read
// another entry.
TEST_F(Settings, AChoiceFromTheDroppedDownListIsTheEntryTheDialogReads) {
  CreateBoth();
  const auto choose = [](TEcComboBox* box, int i) {
    ShowPageOf(box);
    consoletest::ChooseFromDroppedList(box, i);
  };
  for (TEcComboBox* box : {Configure->NumberOfConcurrentSpeakersEcComboBox, Configure->FeeModeEcComboBox}) {
    SCOPED_TRACE(box->Name());
    std::vector<String> texts;
    Run({[&] {
      const int count = box->Items()->Count();
      // The choices below use index 1, so a shorter list could not be tested.
      ASSERT_GE(count, 2);
      // With three entries the choices are 2, 0, 2, 1, and with two they are 1, 0, 1, 1. The last
      // entry is chosen twice with another in between, so a box that moved or copied a choice to
      // the top would show it in the count or in the index.
      for (int chosen : {count - 1, 0, count - 1, 1}) {
        texts.push_back(box->Items()->Strings(chosen));
        choose(box, chosen);
        EXPECT_EQ(box->Items()->Count(), count);
        EXPECT_EQ(box->GetListIndex(), chosen);
        EXPECT_EQ(box->Items()->Strings(box->ItemIndex()), texts.back());
      }
      Configure->Cancel->Click();
    }});
    // If the dialog had never opened, no step would have run and nothing inside it could have
    // failed. Four collected texts prove that each choice was made.
    EXPECT_EQ(texts.size(), 4u);
  }
}

// The dialog's constructor counts as one part of the program's start. The bar is set to 3 of 19
// parts beforehand, so one step forward must read 4. The dialog is made by hand here because the
// splash form and the tag have to be in place between the two constructions.
TEST_F(Settings, CreatedDuringTheStartItAdvancesTheSplashBar) {
  Create();
  SplashForm = new TSplashForm(nullptr);
  SplashForm->StartProgramScProgressBar->SetTotalParts(19);
  SplashForm->StartProgramScProgressBar->SetPartsComplete(3);
  Application->Tag = 1;
  Configure = new TConfigure(form);
  EXPECT_EQ(SplashForm->StartProgramScProgressBar->PartsComplete(), 4);
  // The tag and the splash pointer go back before teardown, so that nothing made or destroyed
  // later takes the start to be under way and reaches for a deleted form.
  Application->Tag = 0;
  delete SplashForm;
  SplashForm = nullptr;
}

TEST_F(Settings, WithoutASoundDeviceTheSoundControlsCannotBeUsed) {
  // Replaces the single device from SetUp. It has to happen before CreateBoth, so that the dialog
  // is made with no device present.
  WaveOutDeviceCountHook = [] { return 0u; };
  CreateBoth();
  EXPECT_FALSE(Configure->ShowSelectedSound->Enabled());
  EXPECT_FALSE(Configure->PlayWarningSoundCheck->Enabled());
  bool asked = false;
  // The assignment records the call and also answers true, as if a file had been chosen. Any
  // opening of the file dialog would therefore show in asked.
  Configure->RunSoundFileDialog = [&](TOpenDialog&) { return asked = true; };
  Run({[&] {
    // The handler is called directly because a disabled control gets no clicks. This shows that
    // the handler itself turns the request down, not merely that its control is greyed.
    Configure->SelectWarningSoundClick(Configure->ShowSelectedSound);
    PressCancel();
  }});
  EXPECT_FALSE(asked);
}

// ---------------------------------------------------------------- loading

TEST_F(Settings, AShowingLoadsTheSettingsInForceWithEveryMarkCleared) {
  CreateBoth();
  ConferenceController& e = *ConfController;
  TMainForm& m = *form;
  const std::string wave = (folders.data() / "gong.wav").string();
  WriteWave(wave);
  // The values are set after the dialog was made. It must show what is in force at the moment it
  // opens, so a dialog that read its settings only in its constructor would fail here.
  e.SetChairmanUnit(1234);
  e.SetPriorityUnit(77);
  e.SetSpeakerListControl(1, false);
  e.SetChairmanMode(1);
  e.SetVoteMode(1);
  e.SetVoteType(1);
  e.SetSpeakerListSize(300);
  e.SetUseSpeakerTimeWarning(true);
  e.SetSpeakerTimeWarningSound(wave);
  e.SetInterruptSpeakerAutomatically(false);
  e.SetSpeakerTimeForewarning(75);
  e.SetLimitReplyTime(false);
  e.SetVoteTime(3725);  // refused: the engine keeps 120
  e.SetVoteTime(95);
  e.SetReplyFunction(0);
  e.SetReplyListSize(20);
  // Goes with chairman mode 1 set above. With chairman mode 2 it would be the combination that the
  // dialog refuses on OK.
  e.SetNumberOfConcSpeakers(0);
  m.ShutDownMode = 1;
  m.VoteResultDisplayDelayTime = 7;
  m.NonVotingVotersAreAbsent = true;
  m.EmphasizeManualVoteResult = false;
  m.RestoreCentralUnitAtQuit = false;
  m.ShowReplyList = true;
  m.ReportHeader = "Årsmöte";
  m.FeeMethod = 1;
  m.ShowNamesAtFreeArrival = false;
  m.OnlyShowMainDisplayDuringVote = true;
  m.ShowMatterOrder = true;
  m.OperatorPassword = "hemlig";
  m.OnePasswordIsEnough = false;
  m.ProtectCentralSettings = false;
  m.ProtectSeatingTable = false;
  m.DelegateUnitPowerOffEnabled = false;
  Run({[&] {
    TConfigure& c = *Configure;
    EXPECT_EQ(c.ComPortScSpinEdit->GetIntValue(), 1);
    EXPECT_EQ(c.SelectedPort, 1);
    EXPECT_EQ(c.ChairmanUnitEdit->Text(), "1234");
    EXPECT_EQ(c.PriorityUnitEdit->Text(), "77");
    EXPECT_EQ(c.SpeakerQueueControlComboBox->ItemIndex(), 1);
    EXPECT_FALSE(c.PriviligedSpeakersAutomaticCheckBox->Checked());
    EXPECT_TRUE(c.PriviligedSpeakersAutomaticCheckBox->Enabled());
    EXPECT_EQ(c.ChairmanModeComboBox->ItemIndex(), 1);
    EXPECT_EQ(c.VoteMode->ItemIndex(), 1);
    EXPECT_EQ(c.VoteType->ItemIndex(), 1);
    EXPECT_EQ(c.SpeakerListSizeEdit->Text(), "300");
    EXPECT_TRUE(c.PlayWarningSoundCheck->Checked());
    // The wave file's full path is split in two: the edit shows the bare file name, and the folder
    // becomes the place where the file dialog opens.
    EXPECT_EQ(c.ShowSelectedSound->Text(), "gong.wav");
    EXPECT_EQ(c.SelectWarningSoundFile->InitialDir, folders.data().string());
    EXPECT_FALSE(c.InterruptSpeakerCheck->Checked());
    // Times are kept in seconds and shown as hours, minutes and seconds: 75 becomes 00:01:15, the
    // vote time of 95 becomes 00:01:35 and the delay of 7 becomes 00:00:07.
    EXPECT_EQ(c.WarnAtTimeEdit->Text(), "00:01:15");
    EXPECT_FALSE(c.LimitReplyTimeCheckBox->Checked());
    EXPECT_EQ(c.ShutDownModeRadioGroup->ItemIndex(), 1);
    EXPECT_EQ(c.VoteTimeEdit->Text(), "00:01:35");
    EXPECT_EQ(c.VoteResultDisplayDelayTimeEdit->Text(), "00:00:07");
    EXPECT_TRUE(c.NonVotingVotersAreAbsentCheckBox->Checked());
    EXPECT_FALSE(c.EmphasizeManualVoteResultCheckBox->Checked());
    EXPECT_FALSE(c.RestoreCentralUnitAtQuitCheckBox->Checked());
    EXPECT_TRUE(c.ShowReplyListCheckBox->Checked());
    EXPECT_TRUE(c.ShowReplyListCheckBox->Enabled());
    EXPECT_EQ(c.ReplicateControlComboBox->ItemIndex(), 0);
    EXPECT_EQ(c.ReplyListSizeEdit->Text(), "20");
    EXPECT_EQ(c.NumberOfConcurrentSpeakersEcComboBox->ItemIndex(), 0);
    EXPECT_EQ(c.ReportHeaderEdit->Text(), "Årsmöte");
    EXPECT_EQ(c.FeeModeEcComboBox->ItemIndex(), 1);
    EXPECT_FALSE(c.ShowNamesAtFreeArrivalCheckBox->Checked());
    EXPECT_TRUE(c.OnlyShowMainDisplayDuringVoteCheckBox->Checked());
    EXPECT_TRUE(c.ShowMatterOrderCheckBox->Checked());
    EXPECT_EQ(c.PasswordEdit->Text(), "hemlig");
    // The confirmation stays empty beside the loaded password. The OK below still raises no
    // message, so a password that was not touched needs no confirmation.
    EXPECT_TRUE(c.ConfirmPasswordEdit->Text().empty());
    EXPECT_FALSE(c.OnePasswordIsEnoughCheckBox->Checked());
    EXPECT_TRUE(c.ProtectDelegateSettingsCheckBox->Checked());
    EXPECT_FALSE(c.ProtectCentralSettingsCheckBox->Checked());
    EXPECT_FALSE(c.ProtectSeatingTableCheckBox->Checked());
    // The box says "disable", so it shows the opposite of DelegateUnitPowerOffEnabled, which was
    // set to false above.
    EXPECT_TRUE(c.DisableDelegateUnitPowerSwitchCheckBox->Checked());
    // One preview is held back in each showing. The sound test below uses it up with the first
    // file selected.
    EXPECT_EQ(c.PreviewSkipCount, 1);
    EXPECT_FALSE(c.Filling);
    EXPECT_FALSE(c.PortChanged);
    // Loading writes to the same controls as the operator does. A mark left standing afterwards
    // would make OK apply and store a setting nobody had touched. A failure prints the position in
    // this array, counted from 0.
    const bool marks[] = {
        c.ListControlChanged, c.PriviligedAutomaticChanged, c.ChairmanModeChanged, c.VoteModeChanged,
        c.VoteTypeChanged, c.WarningSoundChanged, c.InterruptChanged, c.ForewarningChanged,
        c.LimitReplyTimeChanged, c.ShutDownModeChanged, c.VoteTimeChanged, c.DisplayDelayChanged,
        c.RestoreAtQuitChanged, c.ReplyFunctionChanged, c.ConcSpeakersChanged, c.ShowReplyListChanged,
        c.FeeMethodChanged, c.PowerSwitchChanged, c.NonVotingAbsentChanged, c.EmphasizeManualChanged,
        c.ProtectDelegateSettingsChanged, c.ProtectCentralSettingsChanged, c.ProtectConnectIDRollCallChanged,
        c.ProtectDelegateDatabaseChanged, c.ProtectSeatingTableChanged, c.ProtectDatabaseManagerChanged,
        c.OnePasswordIsEnoughChanged, c.ShowNamesChanged, c.OnlyShowDisplayChanged, c.ShowMatterOrderChanged};
    for (std::size_t i = 0; i < std::size(marks); ++i) EXPECT_FALSE(marks[i]) << "mark " << i;
    // The text entries have no mark of their own in the list above; for them it is Modified that
    // tells an edit from a loaded text.
    for (TEdit* edit : {static_cast<TEdit*>(c.ChairmanUnitEdit), static_cast<TEdit*>(c.PriorityUnitEdit),
                        static_cast<TEdit*>(c.SpeakerListSizeEdit), static_cast<TEdit*>(c.ReplyListSizeEdit),
                        c.ReportHeaderEdit, c.PasswordEdit, c.ConfirmPasswordEdit, c.ShowSelectedSound})
      EXPECT_FALSE(edit->Modified()) << edit->Name();
    // OK with nothing changed applies and stores nothing.
    PressOK();
  }});
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(e.GetChairmanUnit(), 1234u);
  // The chairman 1234 and the vote mode 1 reached the engine through its setters only. Had OK
  // written them, these values would no longer read 0.
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::ChairmanUnit), 0);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::VoteMode), 0);
}

// Two rules are followed in one showing. With list control 0 the privileged box cannot be used but
// keeps its tick, and with reply function 1 the reply list box cannot be used. The handlers
// enforce them while the dialog is open, and OK then applies and stores what the combo boxes say.
TEST_F(Settings, TheListControlAndTheReplyFunctionEnableTheirNeighbours) {
  CreateBoth();
  ConfController->SetSpeakerListControl(1, true);
  ConfController->SetReplyFunction(1);
  Run({[&] {
    TConfigure& c = *Configure;
    EXPECT_TRUE(c.PriviligedSpeakersAutomaticCheckBox->Enabled());
    EXPECT_FALSE(c.ShowReplyListCheckBox->Enabled());
    // Automatic: disabled, and its state kept.
    c.SpeakerQueueControlComboBox->SetItemIndex(0);
    // The index was set in code, so the change handler is called by hand to follow it, as it would
    // follow the operator's choice. It updates the neighbouring box and raises the mark that OK
    // goes by.
    c.SpeakerQueueControlComboBoxChange(c.SpeakerQueueControlComboBox);
    EXPECT_FALSE(c.PriviligedSpeakersAutomaticCheckBox->Enabled());
    EXPECT_TRUE(c.PriviligedSpeakersAutomaticCheckBox->Checked());
    EXPECT_TRUE(c.ListControlChanged);
    c.ReplicateControlComboBox->SetItemIndex(0);
    c.ReplicateControlComboBoxChange(c.ReplicateControlComboBox);
    EXPECT_TRUE(c.ShowReplyListCheckBox->Enabled());
    PressOK();
  }});
  // Both start out different from the expected answers, so a getter that wrote nothing could not
  // pass.
  BYTE mode = 9;
  bool privileged = false;
  ConfController->GetSpeakerListControl(mode, privileged);
  // The privileged flag is still true although its box was disabled when OK was pressed: greying
  // the box does not clear the setting.
  EXPECT_EQ(mode, 0);
  EXPECT_TRUE(privileged);
  EXPECT_TRUE(Stored(regstri::SpeakerListControl, 0));
  EXPECT_EQ(ConfController->GetReplyFunction(), 0);
  EXPECT_TRUE(Stored(regstri::ReplyFunction, 0));
  EXPECT_TRUE(form->ReplyListActionPanel->Visible()) << "the main window shows the reply list";
}

// ---------------------------------------------------------------- time entries

TEST_F(Settings, TimeEntriesAreFilteredCheckedWhenLeftAndAppliedOnOK) {
  CreateBoth();
  struct Case {
    const char* entry;
    QString typed;
    const char* shown;  // after leaving; null: refused
    int message;        // 0: none
  };
  // The vote time ends at 30:00, which is 1800 seconds; one second more is refused. "1:60" and
  // "5:" fail on their form and get message 67, not the message of a limit. A single number counts
  // as seconds and two numbers as minutes and seconds, so "1:5" becomes 00:01:05.
  const std::vector<Case> cases = {
      {"VoteTimeEdit", "1:5", "00:01:05", 0},
      {"VoteTimeEdit", "30:00", "00:30:00", 0},
      {"VoteTimeEdit", "30:01", nullptr, 2405},
      {"VoteTimeEdit", "1:60", nullptr, 67},
      {"VoteResultDisplayDelayTimeEdit", "11", nullptr, 2412},
      {"VoteResultDisplayDelayTimeEdit", "10", "00:00:10", 0},
      {"WarnAtTimeEdit", "5:", nullptr, 67},
      {"WarnAtTimeEdit", "2:00:00", nullptr, 2404},  // beyond what the engine keeps
      {"WarnAtTimeEdit", "1:2:3", "01:02:03", 0},
      // Letters are discarded by the key filter.
      {"VoteTimeEdit", "4x5", "00:00:45", 0},
  };
  Run({[&] {
         for (const Case& k : cases) {
           auto* edit = dynamic_cast<TEdit*>(Configure->FindComponent(k.entry));
           ASSERT_NE(edit, nullptr);
           // Cleared for each row, so that the count below belongs to this entry alone.
           messages.texts.clear();
           Type(edit, k.typed);
           Leave();
           if (k.message == 0) {
             EXPECT_TRUE(messages.texts.empty()) << k.entry << " " << k.typed.toStdString();
             EXPECT_EQ(edit->Text(), k.shown) << k.entry << " " << k.typed.toStdString();
           } else {
             ASSERT_EQ(messages.texts.size(), 1u) << k.entry << " " << k.typed.toStdString();
             String expected = LoadStr(k.message);
             // This text has a placeholder for the limit, so it is filled in before the
             // comparison. The other messages are compared as they stand in the table.
             if (k.message == 2412) expected = Format(expected.c_str(), 10);
             EXPECT_EQ(messages.texts[0], expected);
             EXPECT_EQ(Configure->ActiveControl(), edit) << "the focus goes back";
             // Esc puts the value in force back.
             winharness::Key(edit, Qt::Key_Escape);
             EXPECT_TRUE(Configure->Modal()) << "Esc restores the entry and keeps the dialog";
             // The refusal brought the focus back to the entry. With the value in force restored
             // it can be left again, and the next row starts from outside it.
             Leave();
           }
         }
         EXPECT_EQ(Format(LoadStr(2412).c_str(), 10),
                   "Fördröjningen av röstresultatvyändring kan inte vara längre än 10 sekunder");
       },
       [&] {
         // Nothing applied before OK.
         EXPECT_EQ(ConfController->GetVoteTime(), 120);
         Type(Configure->VoteTimeEdit, "1:5");
         Leave();
         PressOK();
       }});
  // The entry "1:5" is 60 + 5 = 65 seconds. The delay of 10 and the forewarning of 1:2:3, which is
  // 3600 + 120 + 3 = 3723, are the last accepted entries of the rows above and are applied by the
  // same OK.
  EXPECT_EQ(ConfController->GetVoteTime(), 65);
  EXPECT_TRUE(Stored(regstri::DelegateVoteTime, 65));
  EXPECT_EQ(form->VoteResultDisplayDelayTime, 10);
  EXPECT_TRUE(Stored(regstri::VoteResultDisplayDelayTime, 10));
  EXPECT_EQ(ConfController->GetSpeakerTimeForewarning(), 3723u);
  EXPECT_TRUE(Stored(regstri::SpeakerTimeForewarning, 3723));
}

// A time with four parts is refused when the entry is left, and Escape then replaces it with the
// engine's 95 seconds, shown as 00:01:35. The single message shows that the restored text passes
// the check, and the OK afterwards leaves the engine's value as it was.
TEST_F(Settings, EscapeRestoresTheValueInForce) {
  CreateBoth();
  ConfController->SetVoteTime(95);
  Run({[&] {
    TConfigure& c = *Configure;
    Type(c.VoteTimeEdit, "1:2:3:4");
    Leave();
    // The box says how to get out and how to write the time.
    ASSERT_EQ(messages.texts, std::vector<String>{"Ogiltig tid. Tryck ESC för att återgå\r\neller skriv tiden som "
                                                  "ss, mm:ss eller tt:mm:ss (till exempel 01:30): högst två "
                                                  "siffror i varje del, minuter och sekunder 0-59."});
    winharness::Key(c.VoteTimeEdit, Qt::Key_Escape);
    EXPECT_EQ(c.VoteTimeEdit->Text(), "00:01:35");
    Leave();
    EXPECT_EQ(messages.texts.size(), 1u);
    PressOK();
  }});
  EXPECT_EQ(ConfController->GetVoteTime(), 95);
}

// A refused entry holds the operator at OK and at every other field, never at
// Cancel: a press on "Avbryt" leaves the entry unchecked and closes the
// dialog with nothing applied.
TEST_F(Settings, CancelClosesPastARefusedEntryWhileOKAndTheOtherFieldsStillCheckIt) {
  CreateBoth();
  ConfController->SetSpeakerTimeForewarning(75);
  const std::size_t ran = Run({[&] {
                                 TConfigure& c = *Configure;
                                 // 01:50:00 is 6600 seconds, more than the forewarning may be,
                                 // though each part is well formed. The refusal is therefore
                                 // message 2404 and not the one about the time's form.
                                 Type(c.WarnAtTimeEdit, "01:50:00");
                                 // Moving within the dialog checks it.
                                 ClickOn(c.InterruptSpeakerCheck);
                                 EXPECT_EQ(messages.texts, Texts({2404}));
                                 EXPECT_EQ(c.ActiveControl(), c.WarnAtTimeEdit);
                                 // So does OK, which then keeps the dialog open.
                                 messages.texts.clear();
                                 // A real mouse press is needed here, because the press and the
                                 // move of the focus that comes with it are what must not let the
                                 // entry through.
                                 winharness::Click(c.OK);
                                 winharness::Pump();
                                 EXPECT_EQ(messages.texts, Texts({2404}));
                                 EXPECT_TRUE(c.Modal());
                                 EXPECT_EQ(c.ActiveControl(), c.WarnAtTimeEdit);
                               },
                               [&] {
                                 messages.texts.clear();
                                 winharness::Click(Configure->Cancel);
                                 winharness::Pump();
                               },
                               [&] { ADD_FAILURE() << "Avbryt left the dialog open"; }});
  // The third step would have run had the dialog still been open after Cancel, so a count of 2
  // proves that the press closed it.
  EXPECT_EQ(ran, 2u);
  // The streamed text is evaluated only when the check fails, and then the list has an element, so
  // front() is not called on an empty one.
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  EXPECT_EQ(ConfController->GetSpeakerTimeForewarning(), 75u);
  EXPECT_FALSE(Configure->Visible());
}

// Escape is "Avbryt" wherever the focus stands: the dialog closes with
// nothing applied. A time entry typed over takes the first Escape itself and
// puts the value in force back; the next one closes the dialog.
TEST_F(Settings, EscapeIsAvbrytFromEveryKindOfField) {
  CreateBoth();
  ConfController->SetVoteTime(95);
  const String header = form->ReportHeader;
  // The key as the keyboard gives it: to the widget that has the focus (an
  // editable combo box's edit), also where the window system has made no
  // window active.
  auto escape = [] {
    QWidget* to = QApplication::focusWidget();
    if (!to && Configure->ActiveControl()) {
      to = WidgetOf(Configure->ActiveControl());
      if (to->focusProxy()) to = to->focusProxy();
    }
    // The dialog's own widget is the last resort, used when no widget has the focus and no control
    // is active either.
    QTest::keyClick(to ? to : WidgetOf(Configure), Qt::Key_Escape);
    winharness::Pump();
  };
  const char* const fields[] = {"ConfigPageControl",    "ChairmanUnitEdit",      "ChairmanModeComboBox",
                                "NumberOfConcurrentSpeakersEcComboBox", "InterruptSpeakerCheck",
                                "VoteType",             "VoteTimeEdit",          "ComPortScSpinEdit",
                                "ComPortDeviceComboBox", "ShutDownModeRadioGroup", "ReportHeaderEdit",
                                "PasswordEdit",         "OK"};
  for (const char* field : fields) {
    // A start value of -1 is no result of the dialog, so it cannot be mistaken for mrCancel if
    // ShowModal never returned one.
    int result = -1;
    Run({[&] {
          TConfigure& c = *Configure;
          // The heading is changed first in every round, so that each Escape has something to
          // throw away. The comparison after the round shows that it was not applied.
          Type(c.ReportHeaderEdit, "Ändrad rubrik");
          auto* target = dynamic_cast<TWinControl*>(c.FindComponent(field));
          ASSERT_NE(target, nullptr) << field;
          // A radio group's focus is on its checked button.
          if (auto* group = dynamic_cast<TRadioGroup*>(target)) target = group->Buttons(group->ItemIndex());
          ShowPageOf(target);
          if (!target->CanFocus()) {
            // The dialog is closed through its modal result before the step gives up. Otherwise
            // the second step would run and blame Escape for a key that was never sent.
            ADD_FAILURE() << field << " cannot take the focus";
            c.SetModalResult(mrCancel);
            return;
          }
          target->SetFocus();
          winharness::Pump();
          EXPECT_EQ(c.ActiveControl(), target) << field;
          escape();
        },
         [&] {
           ADD_FAILURE() << "Escape in " << field << " left the dialog open";
           Configure->SetModalResult(mrCancel);
         }},
        [&] { result = Configure->ShowModal(); });
    // ShowModal serves as the command in this test because a click on the menu item gives back no
    // modal result.
    EXPECT_EQ(result, mrCancel) << field;
    EXPECT_EQ(form->ReportHeader, header) << field;
  }

  int result = -1;
  Run({[&] {
        Type(Configure->VoteTimeEdit, "1:5");
        // The order matters: the entry's text has to be read after the first Escape and before the
        // second, which closes the dialog.
        escape();
        EXPECT_TRUE(Configure->Modal()) << "the first Escape is the entry's";
        EXPECT_EQ(Configure->VoteTimeEdit->Text(), "00:01:35");
        escape();
      },
       [&] {
         ADD_FAILURE() << "the second Escape left the dialog open";
         Configure->SetModalResult(mrCancel);
       }},
      [&] { result = Configure->ShowModal(); });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(ConfController->GetVoteTime(), 95);
}

// The operator follows the lost line's note by keyboard during a meeting:
// "Inställningar" first asks whether to go on, in the program's own box, whose
// letters answer it with Alt or without; in the dialog Escape is "Avbryt".
TEST_F(Settings, TheMeetingsQuestionTakesItsLettersAndEscapeLeavesTheDialog) {
  CreateBoth();
  MainMessageBox = nullptr;  // the real box
  ASSERT_NE(MessageBoxForm, nullptr);
  // A conference state other than 0 is what brings the question up before the dialog.
  form->ConferenceState = 1;
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool opens;
  };
  const Row rows[] = {{Qt::Key_J, Qt::AltModifier, true},
                      {Qt::Key_N, Qt::AltModifier, false},
                      {Qt::Key_J, Qt::NoModifier, true},
                      {Qt::Key_N, Qt::NoModifier, false}};
  for (const Row& row : rows) {
    // The Qt codes of the letter keys equal the capital letters, so the cast gives J or N for the
    // failure text.
    const String why = Format("%c alt %d", static_cast<char>(row.key), row.modifiers.testFlag(Qt::AltModifier) ? 1 : 0);
    // Cleared in each round so that the question comes again; without it only the first row would
    // be sure to meet the box.
    form->SettingsWarningGiven = false;
    String asked;
    bool keyed = false, opened = false;
    int stuck = 0;
    // Each window as it comes up active, as the operator meets it.
    auto keyTo = [](TCustomForm* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers) {
      WidgetOf(dialog)->activateWindow();
      (void)QTest::qWaitForWindowActive(WidgetOf(dialog), 2000);
      TWinControl* target = dialog->ActiveControl() ? dialog->ActiveControl() : dialog;
      QTest::keyClick(WidgetOf(target), key, modifiers);
    };
    // Run would wait for the dialog and never answer the question that comes before it. This timer
    // therefore looks after both windows: the box gets the row's key, and the dialog, if it opens,
    // gets Escape.
    QTimer t;
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, [&] {
      if (MessageBoxForm->Modal()) {
        if (!keyed) {
          // Set before the key is sent, so each window gets one key only. Later ticks count how
          // long it stays open; past 50 of them the window is closed by its modal result and the
          // row fails instead of hanging.
          keyed = true;
          asked = MessageBoxForm->MessageLabel->Caption();
          keyTo(MessageBoxForm, row.key, row.modifiers);
        } else if (++stuck > 50) {
          ADD_FAILURE() << "the letter left the box open: " << why;
          MessageBoxForm->SetModalResult(mrNo);
        }
        return;
      }
      if (Configure->Modal()) {
        if (!opened) {
          opened = true;
          keyTo(Configure, Qt::Key_Escape, Qt::NoModifier);
        } else if (++stuck > 50) {
          ADD_FAILURE() << "Escape left the dialog open: " << why;
          Configure->SetModalResult(mrCancel);
        }
      }
    });
    t.start();
    form->ConfigureMenuClick(form->ConfigureMenu);
    t.stop();
    EXPECT_EQ(asked, "Ändringar under aktivt möte kan skapa problem, fortsätt ändå?") << why;
    // J has to open the dialog and N must not, so opened is compared with the row. The checks
    // after it hold for both answers, since the session has to be running again either way.
    EXPECT_EQ(opened, row.opens) << why;
    EXPECT_FALSE(Configure->Visible()) << why;
    EXPECT_EQ(form->CentralUnitStatus, 0) << why << ": the session is back";
  }
  // The meeting is ended again before teardown closes the main window.
  form->ConferenceState = 0;
}

// ---------------------------------------------------------------- OK's steps

TEST_F(Settings, AFailedStepKeepsTheDialogOpenAndTheLaterStepsStillRun) {
  CreateBoth();
  ConfController->SetChairmanUnit(42);
  const std::size_t ran = Run({
      [&] {
        TConfigure& c = *Configure;
        // The list size is typed before the chairman, but the messages come as 2400 for the
        // chairman and then 2402 for the size: their order is that of OK's steps and not of the
        // typing. 512 and 16777216 are each one above the highest value allowed.
        Type(c.SpeakerListSizeEdit, "512");
        Type(c.ChairmanUnitEdit, "16777216");
        ClickOn(c.VoteType->Buttons(1));
        Type(c.ReportHeaderEdit, "Kommunfullmäktige");
        PressOK();
      },
      [&] {
        EXPECT_TRUE(Configure->Modal()) << "kept open";
        EXPECT_EQ(messages.texts, Texts({2400, 2402})) << "in the order of the steps";
        // The other changes are applied and stored.
        EXPECT_EQ(ConfController->GetVoteType(), 1);
        EXPECT_TRUE(Stored(regstri::VoteType, 1));
        EXPECT_EQ(form->ReportHeader, "Kommunfullmäktige");
        EXPECT_EQ(SettingsRegistry->ReadString(regstri::ReportHeader), "Kommunfullmäktige");
        EXPECT_EQ(ConfController->GetChairmanUnit(), 42u);
        EXPECT_EQ(ConfController->GetSpeakerListSize(), 256);
        // The close box is refused too.
        Configure->Close();
      },
      [&] {
        EXPECT_TRUE(Configure->Modal()) << "the close box cannot leave a failed OK";
        messages.texts.clear();
        // Only the list size mended: the refused chairman is asked for again,
        // not dropped by a silent close.
        Type(Configure->SpeakerListSizeEdit, "511");
        PressOK();
      },
      [&] {
        EXPECT_TRUE(Configure->Modal()) << "the refused chairman keeps the dialog open";
        // Only the chairman is complained about this time. The size was accepted, while the
        // chairman's entry is still waiting from the first OK and is tried again although it was
        // not typed anew.
        EXPECT_EQ(messages.texts, std::vector<String>{"Felaktig ordförandeenhet!\r\nAnge enhetens serienummer "
                                                      "som ett heltal från 0 till 16777215."});
        EXPECT_EQ(ConfController->GetSpeakerListSize(), 511) << "the mended size applied meanwhile";
        EXPECT_EQ(ConfController->GetChairmanUnit(), 42u);
        messages.texts.clear();
        Type(Configure->ChairmanUnitEdit, "4711");
        PressOK();
      },
      [&] { ADD_FAILURE() << "the OK with every entry mended should have closed the dialog"; },
  });
  // The fifth step exists only to fail. Four steps run means that the OK with the last entry
  // mended closed the dialog.
  EXPECT_EQ(ran, 4u);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_FALSE(Configure->Visible());
  EXPECT_EQ(ConfController->GetChairmanUnit(), 4711u);
  EXPECT_TRUE(Stored(regstri::ChairmanUnit, 4711));
  EXPECT_EQ(ConfController->GetSpeakerListSize(), 511);
  EXPECT_TRUE(Stored(regstri::SpeakerListSize, 511));
  EXPECT_EQ(form->CentralUnitStatus, 0) << "a new session after the dialog";
}

// Each row opens the dialog anew, types one value and presses OK. The rows give the highest
// accepted value and the first refused one, with the unit limit shared between the chairman and
// the priority unit. An empty unit number is refused as well and is not read as 0.
TEST_F(Settings, ListSizeAndUnitLimits) {
  CreateBoth();
  struct Case {
    const char* edit;
    const char* typed;
    int message;  // 0: accepted
  };
  const std::vector<Case> cases = {
      {"SpeakerListSizeEdit", "511", 0}, {"SpeakerListSizeEdit", "512", 2402},
      {"ReplyListSizeEdit", "63", 0},    {"ReplyListSizeEdit", "64", 2407},
      {"ChairmanUnitEdit", "16777215", 0}, {"PriorityUnitEdit", "16777216", 2401},
      {"PriorityUnitEdit", "", 2401},
  };
  for (const Case& k : cases) {
    messages.texts.clear();
    // The second step is reached only when OK kept the dialog open. The count therefore tells the
    // outcome: 1 for an accepted value, 2 for a refused one that Cancel had to close.
    const std::size_t ran = Run({[&] {
                                   Type(dynamic_cast<TWinControl*>(Configure->FindComponent(k.edit)), k.typed);
                                   PressOK();
                                 },
                                 [&] { PressCancel(); }});
    if (k.message == 0) {
      EXPECT_EQ(ran, 1u) << k.edit << " " << k.typed;
      EXPECT_TRUE(messages.texts.empty()) << k.edit << " " << k.typed;
    } else {
      EXPECT_EQ(ran, 2u) << k.edit << " " << k.typed;
      EXPECT_EQ(messages.texts, Texts({k.message})) << k.edit << " " << k.typed;
    }
  }
  // The accepted values survive the refused rows that follow: 511 outlasts the 512, and 63 the 64.
  // The priority unit had only refused entries and stays at 0.
  EXPECT_EQ(ConfController->GetSpeakerListSize(), 511);
  EXPECT_EQ(ConfController->GetReplyListSize(), 63);
  EXPECT_EQ(ConfController->GetChairmanUnit(), 16777215u);
  EXPECT_EQ(ConfController->GetPriorityUnit(), 0u);
}

// Chairman mode 2 and speaker choice 0 are each valid alone but not together. Both are changed in
// one dialog, so each step finds its partner's new choice in the way and each gives its own
// message, 2408 for the mode and 2409 for the number of speakers.
TEST_F(Settings, OneChannelOwnedByTheChairmanIsRefusedFromBothSides) {
  CreateBoth();
  ConfController->SetChairmanMode(0);
  ConfController->SetNumberOfConcSpeakers(2);
  const std::size_t ran = Run({
      [&] {
        TConfigure& c = *Configure;
        c.ChairmanModeComboBox->SetItemIndex(2);
        c.ChairmanModeComboBoxChange(c.ChairmanModeComboBox);
        c.NumberOfConcurrentSpeakersEcComboBox->SetItemIndex(0);
        c.NumberOfConcurrentSpeakersEcComboBoxChange(c.NumberOfConcurrentSpeakersEcComboBox);
        PressOK();
      },
      [&] {
        EXPECT_EQ(messages.texts, Texts({2408, 2409}));
        // Neither half of the refused pair has gone through: the engine and the registry both keep
        // mode 0 and choice 2.
        EXPECT_EQ(ConfController->GetChairmanMode(), 0);
        EXPECT_EQ(ConfController->GetNumberOfConcSpeakers(), 2);
        EXPECT_TRUE(Stored(regstri::ChairmanMode, 0));
        EXPECT_TRUE(Stored(regstri::NumberOfConcSpeakers, 2));
        messages.texts.clear();
        // Another chairman mode: the next OK applies both.
        TConfigure& c = *Configure;
        // Only the mode is chosen again. The speaker choice still stands at 0 from the first OK
        // and is still waiting to be applied, so this OK carries out both.
        c.ChairmanModeComboBox->SetItemIndex(1);
        c.ChairmanModeComboBoxChange(c.ChairmanModeComboBox);
        PressOK();
      },
  });
  EXPECT_EQ(ran, 2u);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(ConfController->GetChairmanMode(), 1);
  EXPECT_EQ(ConfController->GetNumberOfConcSpeakers(), 0);
  EXPECT_TRUE(Stored(regstri::ChairmanMode, 1));
  EXPECT_TRUE(Stored(regstri::NumberOfConcSpeakers, 0));
}

// Changes the settings that the main window holds itself and watches the calls that go out to the
// primary display. The two link functions write into one list, so their order can be checked as
// well as their number.
TEST_F(Settings, MainWindowSettingsAndTheDisplayLinks) {
  CreateBoth();
  std::vector<std::string> calls;
  OtherWindows().SetShown = [&](OtherWindow w, bool shown) {
    if (w == OtherWindow::PrimaryDisplay) calls.push_back(shown ? "show display" : "hide display");
  };
  OtherWindows().RelayoutPrimaryDisplay = [&] { calls.push_back("display layout"); };
  // The menu's tick says that the display is on. Choosing to show it only during votes must then
  // take it away, which is the "hide display" expected at the end.
  form->UserInformationMenu->SetChecked(true);
  ConfController->SetReplyFunction(1);
  Run({[&] {
    TConfigure& c = *Configure;
    // This has to come before the clicks: with reply function 1 the reply list box is disabled,
    // and a click on it would do nothing.
    c.ReplicateControlComboBox->SetItemIndex(0);
    c.ReplicateControlComboBoxChange(c.ReplicateControlComboBox);
    for (TControl* box : std::initializer_list<TControl*>{
             c.ShowReplyListCheckBox, c.OnlyShowMainDisplayDuringVoteCheckBox, c.ShutDownModeRadioGroup->Buttons(0),
             c.RestoreCentralUnitAtQuitCheckBox, c.NonVotingVotersAreAbsentCheckBox,
             c.EmphasizeManualVoteResultCheckBox, c.ShowNamesAtFreeArrivalCheckBox, c.ShowMatterOrderCheckBox})
      ClickOn(box);
    c.FeeModeEcComboBox->SetItemIndex(1);
    c.FeeModeEcComboBoxChange(c.FeeModeEcComboBox);
    PressOK();
  }});
  // Both layouts come before the hiding, and nothing is sent to the display after it.
  EXPECT_EQ(calls, (std::vector<std::string>{"display layout", "display layout", "hide display"}));
  using namespace regstri;
  EXPECT_TRUE(form->ShowReplyList);
  EXPECT_TRUE(SettingsRegistry->ReadBool(regstri::ShowReplyList));
  EXPECT_TRUE(form->OnlyShowMainDisplayDuringVote);
  EXPECT_EQ(form->ShutDownMode, 0);
  EXPECT_TRUE(Stored(regstri::ShutDownMode, 0));
  EXPECT_FALSE(form->RestoreCentralUnitAtQuit);
  EXPECT_FALSE(SettingsRegistry->ReadBool(regstri::RestoreCentralUnitAtQuit));
  EXPECT_TRUE(form->NonVotingVotersAreAbsent);
  EXPECT_FALSE(form->EmphasizeManualVoteResult);
  EXPECT_FALSE(form->ShowNamesAtFreeArrival);
  EXPECT_TRUE(form->ShowMatterOrder);
  EXPECT_TRUE(SettingsRegistry->ReadBool(regstri::ShowMatterOrder));
  EXPECT_EQ(form->FeeMethod, 1);
  EXPECT_TRUE(Stored(regstri::FeeMethod, 1));
}

// ---------------------------------------------------------------- the link

TEST_F(Settings, ThePowerSwitchGoesToTheCentralUnitAtOnceAndIsStored) {
  CreateBoth();
  // The switch has to be enabled at first, or the click would not make the change whose message is
  // expected below.
  ASSERT_TRUE(form->DelegateUnitPowerOffEnabled);
  std::vector<Bytes> sent;
  Run({[&] {
         ClickOn(Configure->DisableDelegateUnitPowerSwitchCheckBox);
         // Emptied between the click and OK, so that what the unit receives from here on comes
         // from OK alone.
         unit.ClearLog();
         PressOK();
         // Copied inside the step, while the dialog is still closing. The session that starts
         // after the dialog would add its own messages to the log.
         sent = Received();
       },
       [&] { ADD_FAILURE() << "still open"; }});
  EXPECT_EQ(sent, (std::vector<Bytes>{{0x28, 0x01, 0x00}})) << "sent at once, before the dialog closed";
  EXPECT_FALSE(form->DelegateUnitPowerOffEnabled);
  EXPECT_FALSE(SettingsRegistry->ReadBool(regstri::DelegateUnitPowerOffEnabled));
}

// Follows a failed port change from start to end. OK cannot open port 7, so the link stays stopped
// and a change waiting for the line is not made; Cancel with the working number chosen again opens
// that port, and the session resumes.
TEST_F(Settings, AnUnusablePortStopsTheLinkAndCancelReopensTheWorkingOne) {
  // A value of this form gives the device path for one port number. The path named here does not
  // exist, so port 7 is sure to fail on any machine.
  SettingsRegistry->WriteString("ComPort7Device", (folders.data() / "no-such-tty").string());
  CreateBoth();
  ASSERT_EQ(form->CentralUnitStatus, 0);
  const std::size_t ran = Run({
      [&] {
        TConfigure& c = *Configure;
        SpinTo(7);
        EXPECT_TRUE(c.PortChanged);
        EXPECT_EQ(c.SelectedPort, 7);
        // The power switch waits for a usable port.
        ClickOn(c.DisableDelegateUnitPowerSwitchCheckBox);
        unit.ClearLog();
        PressOK();
      },
      [&] {
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.PortTold((folders.data() / "no-such-tty").string()), 1) << messages.texts[0];
        EXPECT_TRUE(Configure->Modal());
        EXPECT_TRUE(CentralUnitPortFailed);
        EXPECT_FALSE(CentralUnitPort.IsOpen());
        EXPECT_TRUE(SerialLinkThread->Suspended()) << "the link stays stopped";
        EXPECT_TRUE(Received().empty());
        // The change has to be sent over the line, and there is no open port. It is therefore
        // neither taken over by the main window nor stored, and the unit has received nothing.
        EXPECT_TRUE(form->DelegateUnitPowerOffEnabled) << "held back";
        EXPECT_TRUE(SettingsRegistry->ReadBool(regstri::DelegateUnitPowerOffEnabled));
        // The failed number is not stored either, so a restart would still use port 1.
        EXPECT_TRUE(Stored(regstri::ComPortNum, 1));
        messages.texts.clear();
        // The number must go back before Cancel is pressed. Cancel tries the port that the dialog
        // shows and would stay open on 7, as the next test has it.
        SpinTo(1);
        PressCancel();
      },
  });
  EXPECT_EQ(ran, 2u);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_FALSE(CentralUnitPortFailed);
  EXPECT_TRUE(CentralUnitPort.IsOpen());
  EXPECT_FALSE(SerialLinkThread->Suspended());
  EXPECT_EQ(CentralUnitPortNumber, 1);
  EXPECT_EQ(form->CentralUnitStatus, 0) << "the session starts again";
  EXPECT_TRUE(ConfController->Running());
  EXPECT_TRUE(form->DelegateUnitPowerOffEnabled) << "a cancelled change is forgotten";
}

// With the port closed by a failed OK, Cancel may not leave the program without a usable one.
// While 7 is still chosen it shows message 2406 and keeps the dialog open; only with port 1 chosen
// again does it close.
TEST_F(Settings, CancelOnTheUnusablePortSaysSoAndStaysOpen) {
  SettingsRegistry->WriteString("ComPort7Device", (folders.data() / "no-such-tty").string());
  CreateBoth();
  const std::size_t ran = Run({
      [&] {
        SpinTo(7);
        PressOK();
      },
      [&] {
        messages.texts.clear();
        PressCancel();
      },
      [&] {
        EXPECT_EQ(messages.texts, Texts({2406}));
        EXPECT_TRUE(Configure->Modal());
        messages.texts.clear();
        SpinTo(1);
        PressCancel();
      },
  });
  // Three steps run means that the first Cancel kept the dialog open and the second one closed it.
  EXPECT_EQ(ran, 3u);
  EXPECT_EQ(form->CentralUnitStatus, 0);
}

// Port 2 is pointed at the same simulated unit that port 1 uses. The change of number can
// therefore succeed with one unit, and the new session finds it at the other end.
TEST_F(Settings, AnotherWorkingPortIsTakenStoredAndUsedByTheNextSession) {
  SettingsRegistry->WriteString("ComPort2Device", unit.SlavePath());
  CreateBoth();
  Run({[&] {
    SpinTo(2);
    PressOK();
  }});
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(CentralUnitPortNumber, 2);
  EXPECT_TRUE(Stored(regstri::ComPortNum, 2));
  EXPECT_FALSE(CentralUnitPortFailed);
  EXPECT_EQ(form->CentralUnitStatus, 0);
}

// The hardware page names the device behind each port number, offers the
// system's serial devices, takes a typed path, and stores the device for the
// port only once it opened.
TEST_F(Settings, ThePortsDeviceIsChosenFromTheSerialDevicesAndKeptAcrossARestart) {
  // A made-up list takes the place of the machine's own devices, with the simulated unit in the
  // middle. It is put into the dialog object, so it has to be set again after each new
  // construction, which is what open does.
  const std::vector<String> devices{"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", unit.SlavePath(),
                                    "/dev/ttyUSB0"};
  const auto open = [&] {
    CreateBoth();
    Configure->ListSerialDevices = [&] { return devices; };
  };
  open();
  const String missing = (folders.data() / "ttyUSB9").string();
  const std::size_t ran = Run({
      [&] {
        TConfigure& c = *Configure;
        TComboBox* box = c.ComPortDeviceComboBox;
        ShowPageOf(box);
        std::vector<String> items;
        for (int i = 0; i < box->Items()->Count(); ++i) items.push_back(box->Items()->Strings(i));
        EXPECT_EQ(items, devices);
        EXPECT_EQ(box->Text(), unit.SlavePath());
        SpinTo(2);
        // Nothing is stored for port 2 yet, so its standard device is shown. The device names
        // count from 0, which puts port 2 at ttyS1.
        EXPECT_EQ(box->Text(), "/dev/ttyS1") << "the device port 2 stands for";
        // A typed path that does not open is refused and not stored.
        Type(box, QString::fromStdString(missing));
        PressOK();
      },
      [&] {
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.PortTold(missing), 1) << messages.texts[0];
        // The path belonged to port 2 in the dialog but did not open, so no value for it may have
        // been made in the registry.
        EXPECT_FALSE(SettingsRegistry->ValueExists("ComPort2Device"));
        messages.texts.clear();
        // Chosen from the list with the arrow keys.
        TComboBox* box = Configure->ComPortDeviceComboBox;
        box->SetFocus();
        winharness::Pump();
        // The typed path matches none of the three entries, so it is not certain where the list
        // stands. Three presses of Down and then three of Up pass the unit's entry from either
        // end.
        for (int guard = 0; guard < 6 && box->Text() != unit.SlavePath(); ++guard)
          winharness::Key(box, guard < 3 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(box->Text(), unit.SlavePath());
        PressOK();
      },
  });
  EXPECT_EQ(ran, 2u);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(CentralUnitPortNumber, 2);
  EXPECT_TRUE(Stored(regstri::ComPortNum, 2));
  EXPECT_EQ(SettingsRegistry->ReadString("ComPort2Device"), unit.SlavePath());

  // The program started again reads the same settings file.
  delete Configure;
  Configure = nullptr;
  OtherWindows() = OtherWindowLinks{};
  Destroy();
  CloseSettingsRegistry();
  ASSERT_TRUE(OpenSettingsRegistry());
  open();
  EXPECT_FALSE(CentralUnitPortFailed);
  EXPECT_EQ(CentralUnitPort.DeviceName(), unit.SlavePath());
  Run({[&] {
    EXPECT_EQ(Configure->ComPortScSpinEdit->GetIntValue(), 2);
    EXPECT_EQ(Configure->ComPortDeviceComboBox->Text(), unit.SlavePath());
    // The stored number and device were loaded, not chosen, so they do not count as a change of
    // the port.
    EXPECT_FALSE(Configure->PortChanged);
    PressCancel();
  }});
}

// The start finds port 7 without a device. The main window then opens the settings by itself when
// it becomes active, with no command from the operator, and the port is put right with Cancel once
// 1 is chosen.
TEST_F(Settings, APortThatFailedAtStartBringsTheDialogAtActivation) {
  SettingsRegistry->WriteInteger(regstri::ComPortNum, 7);
  SettingsRegistry->WriteString("ComPort7Device", (folders.data() / "no-such-tty").string());
  CreateBoth();
  ASSERT_TRUE(CentralUnitPortFailed);
  bool opened = false;
  QTimer t;
  t.setInterval(0);
  // The dialog opens from the window's activation, so this timer stands ready before the window is
  // shown and answers from inside the modal loop.
  QObject::connect(&t, &QTimer::timeout, [&] {
    if (!Configure->Modal()) return;
    opened = true;
    EXPECT_EQ(messages.PortTold((folders.data() / "no-such-tty").string()), 1);
    Configure->ComPortScSpinEdit->SetValue(1);
    Configure->Cancel->Click();
  });
  t.start();
  winharness::ShowAndWait(form);
  // Waits for both: the dialog must have come up and must have closed again. Waiting for the
  // closed state alone would end at once, before the activation had done anything.
  testsupport::PumpUntil([&] { return opened && !Configure->Modal(); });
  t.stop();
  EXPECT_TRUE(opened);
  EXPECT_FALSE(CentralUnitPortFailed);
  EXPECT_EQ(form->CentralUnitStatus, 0);
}

// The central unit's adapter plugged in only after the start: the device
// its port stands for was missing then. The start's message sends the
// operator to the settings; an OK while the device is still missing says
// so again and keeps the dialog open, and the OK once it is there opens the
// port, though its setting never changed, and the session follows.
TEST_F(Settings, APortWhoseDeviceCameAfterTheStartOpensOnOK) {
  const std::filesystem::path device = folders.data() / "ttyUSB-centralunit";
  // The path lies in the test's own folder and nothing exists there yet, so the start fails until
  // the link is made further down.
  SettingsRegistry->WriteString("ComPort1Device", device.string());
  CreateBoth();
  ASSERT_TRUE(CentralUnitPortFailed);
  ASSERT_EQ(form->CentralUnitStatus, 1);
  const std::size_t ran = Run(
      {[&] {
         EXPECT_EQ(messages.PortTold(device.string()), 1) << "the start's message came before the dialog";
         // The number and the device are the stored ones, so there is no change to report. OK
         // still has to try the port, which means that a change alone cannot be its condition for
         // opening it.
         EXPECT_FALSE(Configure->PortChanged);
         messages.texts.clear();
         PressOK();
       },
       [&] {
         EXPECT_EQ(messages.PortTold(device.string()), 1);
         EXPECT_EQ(messages.texts.size(), 1u);
         EXPECT_TRUE(Configure->Modal());
         EXPECT_FALSE(CentralUnitPort.IsOpen());
         messages.texts.clear();
         // The path in the settings stays the same, but from now on it leads to the simulated
         // unit. This stands for the adapter being plugged in while the dialog is open.
         std::filesystem::create_symlink(unit.SlavePath(), device);
         PressOK();
       }},
      [&] { form->FormActivate(form); });
  // The dialog is brought up by calling FormActivate, so the window need not be shown. Two steps
  // run means that the second OK closed it.
  EXPECT_EQ(ran, 2u);
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  EXPECT_FALSE(CentralUnitPortFailed);
  EXPECT_TRUE(CentralUnitPort.IsOpen());
  // The port goes by the name from the settings, which is the link's path and not the device it
  // points to.
  EXPECT_EQ(CentralUnitPort.DeviceName(), device.string());
  EXPECT_FALSE(SerialLinkThread->Suspended());
  EXPECT_EQ(form->CentralUnitStatus, 0);
  EXPECT_TRUE(ConfController->Running());
  EXPECT_TRUE(Stored(regstri::ComPortNum, 1));
  EXPECT_EQ(SettingsRegistry->ReadString("ComPort1Device"), device.string());
}

// The line went away in the run (the cable's adapter pulled): once it is
// back, OK in the dialog opens the port again, though its setting did not
// change, and the session and the channels follow.
TEST_F(Settings, APortWhoseLineWentAwayOpensAgainOnOK) {
  CreateBoth();
  ASSERT_EQ(form->CentralUnitStatus, 0);
  unit.DropLine();
  // The loss is noticed by the running link and not by this call, so events are handled until the
  // message has come. Only then do the two states below hold.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !messages.texts.empty(); }));
  ASSERT_TRUE(CentralUnitPortFailed);
  ASSERT_TRUE(form->ChannelsUnknown());
  // The adapter plugged in again: a device of another name, chosen in the
  // settings.
  sim::SimulatedCentralUnit again;
  ASSERT_TRUE(again.Start()) << again.Error();
  again.SetFirmware(210, 130);
  // Written straight to the settings before the dialog opens, so the dialog loads the new device
  // as given. The port number is still 1, and PortChanged stays down.
  SettingsRegistry->WriteString("ComPort1Device", again.SlavePath());
  messages.texts.clear();
  Run({[&] {
    EXPECT_FALSE(Configure->PortChanged);
    PressOK();
  }});
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  EXPECT_FALSE(CentralUnitPortFailed);
  EXPECT_EQ(CentralUnitPort.DeviceName(), again.SlavePath());
  EXPECT_EQ(form->CentralUnitStatus, 0);
  EXPECT_TRUE(ConfController->Running());
  EXPECT_FALSE(form->ChannelsUnknown());
  EXPECT_EQ(form->AudioChannelOneUserShow->Text(), LoadStr(142));
}

TEST_F(Settings, TheMenuAndTheToolbarButtonOpenTheDialog) {
  CreateBoth();
  // The toolbar button is clicked with the mouse, so the main window must really be on the screen.
  winharness::ShowAndWait(form);
  const std::vector<std::function<void()>> commands = {
      [&] { form->ConfigureMenu->Click(); },
      [&] { winharness::Click(Control(*form, "ScToolbarButton5")); }};
  for (const auto& command : commands) {
    bool shown = false;
    // Each way in is passed to Run as the command. The flag is set inside the step, so it stays
    // false if the command opened nothing.
    Run({[&] {
          shown = Configure->Visible();
          PressCancel();
        }},
        command);
    EXPECT_TRUE(shown);
  }
}

// ---------------------------------------------------------------- password and sound

TEST_F(Settings, PasswordChangesNeedTheConfirmationAndAreStoredScrambled) {
  CreateBoth();
  // Set after the dialog was made, so the old password must be loaded when the dialog opens.
  // PasswordSet is lowered so that its rise can be seen once the new password is taken.
  form->OperatorPassword = "gammalt";
  form->PasswordSet = false;
  const std::size_t ran = Run({
      [&] {
        TConfigure& c = *Configure;
        // The two texts differ only in their last letter, and they begin with one beyond ASCII, so
        // the whole text has to be compared.
        Type(c.PasswordEdit, "Älgstek");
        Type(c.ConfirmPasswordEdit, "Älgsteg");
        PressOK();
      },
      [&] {
        TConfigure& c = *Configure;
        EXPECT_EQ(messages.texts, Texts({2411}));
        // A mismatch puts both entries back to their loaded state, so the operator has to type the
        // new password twice again. That is why the lines below fill in both.
        EXPECT_EQ(c.PasswordEdit->Text(), "gammalt") << "the password in force again";
        EXPECT_TRUE(c.ConfirmPasswordEdit->Text().empty());
        EXPECT_EQ(form->OperatorPassword, "gammalt");
        messages.texts.clear();
        Type(c.PasswordEdit, "Älgstek");
        Type(c.ConfirmPasswordEdit, "Älgstek");
        PressOK();
      },
  });
  EXPECT_EQ(ran, 2u);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(form->OperatorPassword, "Älgstek");
  EXPECT_TRUE(form->PasswordSet);
  const String stored = SettingsRegistry->ReadString(regstri::BasicSDAFData_22);
  // The registry holds what EncodePassword makes of the password, never the typed text itself.
  EXPECT_EQ(stored, TMainForm::EncodePassword("Älgstek"));
  EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), String::npos) << "kept in its hex form";

  // Emptied: no protection, without a confirmation.
  form->PasswordSet = false;  // answered once already
  Run({[&] {
    // Typed as a digit and a backspace, so the entry counts as edited though it ends up empty. OK
    // can tell this from an untouched entry, which would leave the password alone.
    Type(Configure->PasswordEdit, "");
    PressOK();
  }});
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_TRUE(form->OperatorPassword.empty());
  EXPECT_FALSE(form->PasswordSet);
  EXPECT_TRUE(SettingsRegistry->ReadString(regstri::BasicSDAFData_22).empty());
}

// The boxes are ticked to begin with, so a single click turns each one off. The password "x" is
// there because PasswordSet can only rise where there is a password to ask for; turning off "one
// password is enough" has to raise it.
TEST_F(Settings, OnePasswordIsEnoughAndTheProtectionSwitches) {
  CreateBoth();
  form->OperatorPassword = "x";
  form->PasswordSet = false;
  Run({[&] {
    TConfigure& c = *Configure;
    ClickOn(c.OnePasswordIsEnoughCheckBox);
    for (TCheckBox* b : {c.ProtectDelegateSettingsCheckBox, c.ProtectCentralSettingsCheckBox,
                         c.ProtectConnectIDRollCallCheckBox, c.ProtectDelegateDatabaseCheckBox,
                         c.ProtectSeatingTableCheckBox, c.ProtectDatabaseManagerCheckBox})
      ClickOn(b);
    PressOK();
  }});
  EXPECT_FALSE(form->OnePasswordIsEnough);
  EXPECT_TRUE(form->PasswordSet) << "the next protected command asks again";
  EXPECT_FALSE(SettingsRegistry->ReadBool(regstri::BasicSDAFData_22a));
  for (bool field : {form->ProtectDelegateSettings, form->ProtectCentralSettings, form->ProtectConnectIDRollCall,
                     form->ProtectDelegateDatabase, form->ProtectSeatingTable, form->ProtectDatabaseManager})
    EXPECT_FALSE(field);
  for (const String& name : {regstri::VNDB_1a, regstri::VNDB_1b, regstri::VNDB_2a, regstri::VNDB_3a, regstri::VNDB_4a,
                           regstri::VNDB_4b})
    EXPECT_FALSE(SettingsRegistry->ReadBool(name)) << name;
}

TEST_F(Settings, TheSoundPreviewSkipsTheFirstSelectionAndAChosenFileIsTestedOnOK) {
  CreateBoth();
  const std::string gong = (folders.data() / "gong.wav").string();
  // The extension is in capitals so that the preview has to recognise a wave file whatever the
  // case of its letters.
  const std::string bell = (folders.data() / "bell.WAV").string();
  const std::string text = (folders.data() / "notes.txt").string();
  const std::string broken = (folders.data() / "broken.wav").string();
  WriteWave(gong);
  WriteWave(bell);
  testsupport::WriteFile(text, "not a sound");
  testsupport::WriteFile(broken, "RIFF");
  TMediaPlayer* player = form->MediaPlayer;
  // Each opening selects these in turn; the last is chosen.
  std::vector<std::string> selections;
  // Like a real file dialog it reports each selection as it is made, and the last name stays as
  // the one chosen. An empty list answers false, which stands for a cancelled dialog.
  Configure->RunSoundFileDialog = [&](TOpenDialog& d) {
    for (const std::string& f : selections) {
      d.FileName = f;
      if (d.OnSelectionChange) d.OnSelectionChange(&d);
    }
    return !selections.empty();
  };
  Run({
      [&] {
        const unsigned before = player->PlayCount();
        // The first file, gong, is passed over, bell is played and the text file is ignored, so
        // the count goes up by one.
        selections = {gong, bell, text};
        ClickOn(Configure->SelectWarningSound);
        EXPECT_EQ(player->PlayCount(), before + 1) << "the first selection is not previewed; .txt not played";
        EXPECT_EQ(player->FileName(), bell);
        EXPECT_EQ(Configure->PreviewSkipCount, 0);
        // A second opening in the same showing previews every wave file.
        selections = {gong, bell};
        Configure->SelectWarningSoundClick(Configure->ShowSelectedSound);
        // The one skip of this showing is spent, so both files are heard now: one play from before
        // and two more make three.
        EXPECT_EQ(player->PlayCount(), before + 3);
        EXPECT_EQ(Configure->ShowSelectedSound->Text(), "bell.WAV");
        EXPECT_TRUE(Configure->ShowSelectedSound->Modified());
        EXPECT_EQ(ConfController->GetSpeakerTimeWarningSound(), "") << "nothing changes before OK";
        // A file the player cannot open, with the warning on: refused.
        selections = {broken};
        Configure->SelectWarningSoundClick(Configure->ShowSelectedSound);
        // The warning has to be on, since the file is tested only when it would be played. A file
        // of four bytes carries a wave file's first letters but no sound.
        Configure->PlayWarningSoundCheck->SetChecked(true);
        PressOK();
      },
      [&] {
        EXPECT_EQ(messages.texts, Texts({2410}));
        // The refusal takes the tick away as well. The box must therefore be ticked again below
        // before the good file can be applied together with the warning.
        EXPECT_FALSE(Configure->PlayWarningSoundCheck->Checked());
        EXPECT_FALSE(ConfController->GetUseSpeakerTimeWarning());
        EXPECT_TRUE(ConfController->GetSpeakerTimeWarningSound().empty());
        messages.texts.clear();
        selections = {gong};
        Configure->SelectWarningSoundClick(Configure->ShowSelectedSound);
        Configure->PlayWarningSoundCheck->SetChecked(true);
        PressOK();
      },
  });
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_TRUE(ConfController->GetUseSpeakerTimeWarning());
  EXPECT_EQ(ConfController->GetSpeakerTimeWarningSound(), gong);
  EXPECT_EQ(SettingsRegistry->ReadString(regstri::SpeakerTimeWarningSound), gong);
  EXPECT_TRUE(SettingsRegistry->ReadBool(regstri::UseSpeakerTimeWarning));
  // OK's trial leaves the player open on the chosen file, so the engine's warning finds it loaded.
  EXPECT_TRUE(player->IsOpen()) << "ready for the engine's warning";
  EXPECT_EQ(player->FileName(), gong);

  // Switching the warning off needs no test of the file.
  Run({[&] {
    Configure->PlayWarningSoundCheck->SetChecked(false);
    PressOK();
  }});
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_FALSE(ConfController->GetUseSpeakerTimeWarning());
  EXPECT_FALSE(SettingsRegistry->ReadBool(regstri::UseSpeakerTimeWarning));
}

// ---------------------------------------------------------------- images

TEST_F(Settings, EachPageAsTheOperatorSeesIt) {
  CreateBoth();
  // A heading with Swedish letters is used so that the saved image shows them as well.
  form->ReportHeader = "Årsmöte i Föreningen Åäö";
  Run({[&] {
    TConfigure& c = *Configure;
    EXPECT_EQ(c.FeeModeEcComboBox->Text(), "Individuell");
    EXPECT_EQ(c.ReportHeaderEdit->Text(), "Årsmöte i Föreningen Åäö");
    // Each page is brought forward and its image saved under a number from 1 on, while the index
    // runs from 0.
    for (int i = 0; i < c.ConfigPageControl->PageCount(); ++i) {
      c.ConfigPageControl->SetActivePageIndex(i);
      winharness::Pump();
      const QImage image = winharness::Grab(&c);
      testsupport::SaveGrab(image, "settings_page_" + std::to_string(i + 1));
      // The OK button is drawn where it stands, on every page.
      TRect r = c.OK->BoundsRect();
      // Compares two points at half the button's height, one pixel inside its left edge and four
      // pixels outside it. Equal colours would mean that the button was not drawn or that the page
      // covers it.
      EXPECT_NE(winharness::PixelAt(image, r.Left + 1, (r.Top + r.Bottom) / 2),
                winharness::PixelAt(image, r.Left - 4, (r.Top + r.Bottom) / 2));
    }
    PressCancel();
  }});
}

}  // namespace

namespace {

// Enter in an entry still being typed in: OK checks and applies it.
// Each combo box of the dialog shows its text whole, inside the field's
// margins: not against the frame, with its first letter and its top cut.
TEST_F(Settings, EveryComboBoxShowsItsTextWhole) {
  CreateBoth();
  Run({[&] {
    TConfigure& c = *Configure;
    for (TCustomComboBox* box : std::initializer_list<TCustomComboBox*>{
             c.ChairmanModeComboBox, c.NumberOfConcurrentSpeakersEcComboBox, c.SpeakerQueueControlComboBox,
             c.ReplicateControlComboBox, c.ComPortDeviceComboBox, c.FeeModeEcComboBox}) {
      SCOPED_TRACE(box->Name());
      ShowPageOf(box);
      // The focus is moved out of the box so that a highlight or a cursor is not taken for the ink
      // of the text.
      c.OK->SetFocus();
      winharness::Pump();
      const QImage image = winharness::Grab(box);
      // The ink of the text: dark pixels left of the button.
      const int fieldRight = box->Width() - 20;
      // The bounds start turned inside out, so the first dark pixel sets them all. If none is
      // found, bottom stays at -1 and the check below reports that there was no text.
      int left = image.width(), top = image.height(), bottom = -1;
      // The two outermost rows and columns are left out, because the frame would count as ink.
      for (int y = 2; y < box->Height() - 2; ++y)
        for (int x = 2; x < fieldRight; ++x)
          if (qGray(image.pixel(x, y)) < 96) {
            left = std::min(left, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      ASSERT_GE(bottom, 0) << "no text";
      EXPECT_GE(left, 4) << "the first letter starts inside the field's margin";
      EXPECT_GE(top, 4) << "the text's top inside the field's margin";
      // The last row is the height less one, so this leaves four free rows at the foot, as the
      // check above does at the top. In a box 24 pixels high the text may fill rows 4 to 19.
      EXPECT_LE(bottom, box->Height() - 5) << "the text's foot inside the field's margin";
      testsupport::SaveGrab(image, "settings_combo_" + box->Name());
    }
    PressCancel();
  }});
}

// Enter works as OK while the entry is still being typed in, so the check that otherwise comes
// with leaving it has to happen first. The first half shows that valid entries are applied, the
// second that a refused one holds the dialog open.
TEST_F(Settings, EnterOnAnEntryNotYetLeftChecksAndAppliesIt) {
  CreateBoth();
  Run({[&] {
         Type(Configure->VoteTimeEdit, "2:5");
         // Moving to this entry leaves the vote time and so checks it; this one is not left before
         // Enter. "2:5" gives 125 seconds and "0:30" gives 30.
         Type(Configure->WarnAtTimeEdit, "0:30");
         winharness::Key(Configure->WarnAtTimeEdit, Qt::Key_Return);
       },
       [&] {
         // The vote time was left and checked; the forewarning is checked now.
         ADD_FAILURE() << "Enter should have closed the dialog";
       }});
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(ConfController->GetVoteTime(), 125);
  EXPECT_EQ(ConfController->GetSpeakerTimeForewarning(), 30u);

  // A refused entry keeps the dialog open at Enter, and the value in force.
  const std::size_t ran = Run({[&] {
                                 // 45 minutes are beyond the 30 allowed for a vote, so Enter
                                 // brings message 2405 and the engine keeps the 125 seconds from
                                 // the first half.
                                 Type(Configure->VoteTimeEdit, "45:00");
                                 winharness::Key(Configure->VoteTimeEdit, Qt::Key_Return);
                               },
                               [&] {
                                 EXPECT_EQ(messages.texts, Texts({2405}));
                                 PressCancel();
                               }});
  EXPECT_EQ(ran, 2u);
  EXPECT_EQ(ConfController->GetVoteTime(), 125);
}

}  // namespace
