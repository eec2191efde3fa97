// The main window's menus and toolbar against the simulated central unit:
// captions, hints and glyphs, each command reaching its window (the windows
// not built yet through a recorder), the operator password, its stored form,
// "Kom i vy", the settings command's order, and the vote command's checks
// and channel wait.
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QMenu>
#include <QTimer>

#include <map>
#include <string>
#include <tuple>

#include "console/ConferenceDash.h"
#include "console/InputString.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "console/splash.h"
#include "database/QRFrame.h"
#include "engine/confcont.h"
#include "platform/visual/buttons.h"
#include "platform/runtime/messages.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace mainfixture;

namespace {

// The names end up inside the logged call strings ("modal settings", "show cameras"), which the
// tests compare word for word, so renaming one here means changing the expected lists too. A value
// outside the cases falls out of the switch and gives "?".
const char* NameOf(OtherWindow w) {
  switch (w) {
    case OtherWindow::Settings: return "settings";
    case OtherWindow::DisplayConfiguration: return "display configuration";
    case OtherWindow::DelegateUnitTest: return "unit test";
    case OtherWindow::DatabaseManager: return "database manager";
    case OtherWindow::RollCall: return "roll call";
    case OtherWindow::VoteWindow: return "vote window";
    case OtherWindow::CameraSettings: return "cameras";
    case OtherWindow::DelegateEditor: return "delegate editor";
    case OtherWindow::SeatingEditor: return "seating editor";
    case OtherWindow::PrimaryDisplay: return "primary display";
    case OtherWindow::StatusBox: return "status";
    case OtherWindow::CentralUnitSettings: return "central unit";
    case OtherWindow::DelegateUnitSettings: return "delegate unit";
    case OtherWindow::BatteryStatus: return "battery";
  }
  return "?";
}

// What the commands asked of the windows that are not built yet, and the
// operator's answers to the password prompt.
struct Recorder {
  // One scripted reply to the password prompt: the text put into its edit and the modal result it
  // ends with. A right text with mrCancel still counts as a refusal to the caller.
  struct Answer {
    String text;
    int result;
  };
  // The prompt as the program had set it up at the moment of showing, copied before the scripted
  // answer overwrites the edit.
  struct PromptSeen {
    String prompt;
    char32_t passwordChar;
    String textAtShow;
  };
  // Requests in the order they came. Most tests compare the whole list, so a changed order or one
  // request too many fails as surely as a missing one.
  std::vector<std::string> calls;
  // Windows that the Form link hands out. The pointers are borrowed, and a window without an entry
  // is reported as nullptr, which to the program means it does not exist.
  std::map<OtherWindow, TCustomForm*> forms;
  // Runs inside the ShowModal link after the call is logged, so it sees the program in the state
  // it has while the dialog would be open. Left empty, the dialog simply ends at once.
  std::function<void(OtherWindow)> duringModal;
  // Taken from the front, one for each prompt. A test that queues too few gets mrCancel for the
  // rest.
  std::deque<Answer> answers;
  std::vector<PromptSeen> prompts;

  // Plugs lambdas into the global OtherWindows() links. They hold this recorder's address, so the
  // links must be cleared before the recorder dies; the fixture's TearDown does that.
  void Install() {
    OtherWindowLinks& l = OtherWindows();
    l.ShowModal = [this](OtherWindow w) {
      calls.push_back(std::string("modal ") + NameOf(w));
      if (duringModal) duringModal(w);
    };
    l.SetShown = [this](OtherWindow w, bool shown) {
      calls.push_back(std::string(shown ? "show " : "hide ") + NameOf(w));
    };
    l.Form = [this](OtherWindow w) {
      auto it = forms.find(w);
      return it == forms.end() ? nullptr : it->second;
    };
    l.ReloadEditorColumns = [this] { calls.push_back("editor columns"); };
    l.RebuildSeatInfo = [this] { calls.push_back("seat snapshot"); };
    l.RunPrinterSetup = [this](TCommonDialog& d) {
      // The printer settings, not the print dialog.
      calls.push_back(dynamic_cast<TPrinterSetupDialog*>(&d) ? "printer setup" : "other dialog");
      return true;
    };
    // Stands in for running the prompt dialog: it notes what the operator would have seen, then
    // sets the text and returns the result. The order matters, since noting after SetText would
    // record the test's own answer as the text at showing.
    l.RunPasswordPrompt = [this](TInputStringForm& d) {
      prompts.push_back({d.StringEditCaption->Caption(), d.TextInput->PasswordChar(), d.GetText()});
      if (answers.empty()) return static_cast<int>(mrCancel);  // never loop for ever
      const Answer a = answers.front();
      answers.pop_front();
      d.SetText(a.text);
      return a.result;
    };
  }
  std::size_t Count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }
};

// The recorder is installed in SetUp but the window is not created there. Each test calls Create()
// itself, so that it can first prepare what the start reads, such as the stored password.
class MainMenus : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    rec.Install();
  }
  // The links are cleared because their lambdas point into rec, which goes away with the fixture.
  // The two windows are globals that only one test creates; deleting a null pointer does nothing,
  // and setting them back to null keeps a dangling pointer from the next test.
  void TearDown() override {
    MainWindow::TearDown();
    OtherWindows() = OtherWindowLinks{};
    delete ConferenceDashForm;
    ConferenceDashForm = nullptr;
    delete SplashForm;
    SplashForm = nullptr;
  }
  // Writes the fields directly and so skips the stored form and its decoding. PasswordSet is the
  // switch that makes guarded commands ask; the text alone does not.
  void SetPassword(const String& password, bool oneIsEnough) {
    form->OperatorPassword = password;
    form->PasswordSet = true;
    form->OnePasswordIsEnough = oneIsEnough;
  }
  // A seat snapshot of the given seats: unit id, vote weight, present.
  using SeatRows = std::vector<std::tuple<int, float, bool>>;
  // Publishes a new snapshot built from the rows. Seats are numbered from 1 in the order given,
  // and an empty list publishes a snapshot with no seats.
  static void Seats(const SeatRows& seats) {
    std::vector<seatinfo> v;
    int number = 1;
    for (auto [unit, weight, present] : seats) {
      seatinfo s;
      s.SeatNumber = number++;
      // The number has already been stepped on, so the delegate id is one above the seat number:
      // seat 1 holds delegate 2, seat 2 holds delegate 3. The two can therefore not be mixed up
      // unnoticed.
      s.DelegateID = number;
      s.DelegateUnitID = unit;
      s.VoteWeight = weight;
      s.PresentAndVoting = present;
      v.push_back(s);
    }
    SeatInfo().Publish(std::move(v));
  }
  // The four fields in a fixed order, i from 0 to 3 with no range check. The vote tests use their
  // Tag: 0 means the channel is free, another value that it is busy.
  TEdit* ChannelShow(int i) const {
    TEdit* shows[4] = {form->AudioChannelOneUserShow, form->AudioChannelTwoUserShow,
                       form->AudioChannelThreeUserShow, form->PlatformUserShow};
    return shows[i];
  }
  Recorder rec;
};

TEST_F(MainMenus, CaptionsHintsAndGlyphsComeFromTheStringTableAndOurPictures) {
  Create();
  const std::vector<std::pair<TMenuItem*, int>> menus = {
      {form->FileMenu, 200}, {form->ConfigureMenu, 204}, {form->ConfigureMainDisplayMenu, 205},
      {form->TestDelegateUnitsMenu, 208}, {form->CameraSettingsMenu, 209}, {form->ManageDatabaseMenu, 207},
      {form->EditDelegateListMenu, 215}, {form->EditSeatingListMenu, 230}, {form->PrinterSettingsMenu, 206},
      {form->ExitMenu, 220}, {form->ViewMenu, 300}, {form->UserInformationMenu, 305},
      {form->SoftwareStatusMenu, 310}, {form->CentralUnitSettingsMenu, 315},
      {form->DelegateUnitSettingsMenu, 320}, {form->DelegateBattStatusMenu, 325}, {form->ControlMenu, 350},
      {form->ControlConferenceMenu, 351}, {form->ControlRollCallMenu, 352}, {form->ControlVoteMenu, 353},
      {form->HelpMenu, 500}, {form->AboutMenu, 510}, {form->ComeToViewPopupMenu, 400}};
  for (auto [item, id] : menus) {
    // Without this check a string missing from the table would match a caption that is empty as
    // well, and the comparison below would pass on nothing.
    ASSERT_FALSE(LoadStr(id).empty()) << id;
    EXPECT_EQ(item->Caption(), LoadStr(id)) << item->Name();
  }
  // Two captions are compared with literal text. The loop above only shows that caption and table
  // agree, not that the table holds the right words.
  EXPECT_EQ(form->ConfigureMenu->Caption(), "&Inställningar...");
  EXPECT_EQ(form->ComeToViewPopupMenu->Caption(), "Kom i vy");

  const std::vector<std::pair<const char*, int>> buttons = {
      {"ScToolbarButton1", 800}, {"ScToolbarButton5", 802}, {"EditSeatingListButton", 804},
      {"EditDelegateListButton", 806}, {"ShowConferenceControllerButton", 820}, {"ShowRollCallButton", 822},
      {"ShowVoteControllerButton", 824}, {"ShowUserInformationToolbarButton", 808},
      {"ShowCentralUnitSettingsToolbarButton", 812}, {"ShowDelUnitSettToolbarButton", 814},
      {"ShowDelegateBattStatus", 818}};
  std::vector<std::vector<TColor>> pictures;
  for (auto [name, id] : buttons) {
    // The cast also checks the type: a control of that name that is not a speed button gives
    // nullptr here and stops the test before its glyph is used.
    auto* b = dynamic_cast<TSpeedButton*>(Control(*form, name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->Hint(), LoadStr(id)) << name;
    EXPECT_TRUE(b->ShowHint()) << name;
    ASSERT_EQ(b->Glyph()->Width(), 16) << name;
    ASSERT_EQ(b->Glyph()->Height(), 16) << name;
    // The glyph's 256 pixels, row by row, kept for comparing the buttons with each other further
    // down. Olive is the background colour, so the pixels of another colour are the picture
    // itself.
    std::vector<TColor> pixels;
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        pixels.push_back(b->Glyph()->Canvas()->Pixels(x, y));
        if (pixels.back() != clOlive) ++drawn;
      }
    EXPECT_GT(drawn, 20) << name << ": a picture, not the bare background";
    EXPECT_EQ(b->Glyph()->Canvas()->Pixels(0, 15), clOlive) << name << ": the transparent corner";
    pictures.push_back(pixels);
  }
  // Each pair once, 55 comparisons for the 11 buttons, so that no two commands share a picture by
  // mistake.
  for (std::size_t i = 0; i < pictures.size(); ++i)
    for (std::size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_NE(pictures[i], pictures[j]) << buttons[i].first << " and " << buttons[j].first;
  EXPECT_EQ(Control(*form, "ShowDelegateBattStatus")->PopupMenu(), nullptr);
  EXPECT_EQ(Control(*form, "ShowRollCallButton")->PopupMenu(), form->ShowWindowPopupMenu);
}

// Each command by its menu item and its toolbar button (a real click on the
// shown window), and what it asked for.
TEST_F(MainMenus, EveryMenuCommandAndToolbarButtonRunsItsHandler) {
  Create();
  winharness::ShowAndWait(form);
  // One present seat with a unit and a vote weight is enough to pass the vote command's checks.
  // Without it the vote row would end in a refusal instead of opening its window.
  Seats({{5, 1.0f, true}});
  // Enabled by hand, so that the rows below do not depend on the state in which the window starts
  // these commands.
  form->ControlVoteMenu->SetEnabled(true);
  Control(*form, "ShowVoteControllerButton")->SetEnabled(true);
  form->TestDelegateUnitsMenu->SetEnabled(true);
  form->CameraSettingsMenu->SetEnabled(true);
  form->PrinterSettingsMenu->SetEnabled(true);

  // The button is null for commands without one on the toolbar. The calls are the full list
  // expected from one click, the same for item and button.
  struct Row {
    TMenuItem* item;
    const char* button;
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows = {
      {form->ConfigureMenu, "ScToolbarButton5", {"modal settings"}},
      {form->ConfigureMainDisplayMenu, nullptr, {"modal display configuration"}},
      {form->TestDelegateUnitsMenu, nullptr, {"modal unit test"}},
      {form->CameraSettingsMenu, nullptr, {"show cameras"}},
      {form->ManageDatabaseMenu, nullptr,
       {"hide delegate editor", "hide seating editor", "modal database manager", "editor columns",
        "seat snapshot"}},
      {form->EditDelegateListMenu, "EditDelegateListButton", {"show delegate editor"}},
      {form->EditSeatingListMenu, "EditSeatingListButton", {"show seating editor"}},
      {form->PrinterSettingsMenu, nullptr, {"printer setup"}},
      {form->UserInformationMenu, "ShowUserInformationToolbarButton", {"show primary display"}},
      {form->SoftwareStatusMenu, nullptr, {"show status"}},
      {form->CentralUnitSettingsMenu, "ShowCentralUnitSettingsToolbarButton", {"show central unit"}},
      {form->DelegateUnitSettingsMenu, "ShowDelUnitSettToolbarButton", {"show delegate unit"}},
      {form->DelegateBattStatusMenu, "ShowDelegateBattStatus", {"show battery"}},
      {form->ControlRollCallMenu, "ShowRollCallButton", {"modal roll call"}},
      {form->ControlVoteMenu, "ShowVoteControllerButton", {"modal vote window"}},
  };
  // The conference state is set anew for each row. Left at 1 after the vote row, it would make the
  // settings command stop at its warning about a running meeting.
  for (const Row& row : rows) {
    // Only the vote command needs a running conference.
    form->ConferenceState = row.item == form->ControlVoteMenu ? 1 : 0;
    rec.calls.clear();
    row.item->Click();
    EXPECT_EQ(rec.calls, row.calls) << row.item->Name();
    if (!row.button) continue;
    // Back to the state before, so the button does what the item did.
    if (row.item->Checked()) row.item->SetChecked(false);
    rec.calls.clear();
    winharness::Click(Control(*form, row.button));
    EXPECT_EQ(rec.calls, row.calls) << row.button;
  }

  // A tool window's second use hides it again.
  rec.calls.clear();
  // This row has no button, so the loop left the item checked, as it is when its window is open.
  // The click here is therefore the one that hides.
  form->SoftwareStatusMenu->Click();
  EXPECT_EQ(rec.calls, std::vector<std::string>{"hide status"});
  EXPECT_FALSE(form->SoftwareStatusMenu->Checked());

  // The windows that exist are called themselves.
  ConferenceDashForm = new TConferenceDashForm(nullptr);
  int conferenceShown = 0;
  // The conference window runs a modal loop, and the clicks below do not return until it ends. A
  // timer with interval 0 fires inside that loop and ends it with mrOk; without it the test would
  // hang.
  QTimer close;
  close.setInterval(0);
  QObject::connect(&close, &QTimer::timeout, [&] {
    if (ConferenceDashForm->Modal()) {
      ++conferenceShown;
      ConferenceDashForm->SetModalResult(mrOk);
    }
  });
  close.start();
  form->ControlConferenceMenu->Click();
  winharness::Click(Control(*form, "ShowConferenceControllerButton"));
  close.stop();
  // Once from the menu item and once from the toolbar button.
  EXPECT_EQ(conferenceShown, 2);

  SplashForm = new TSplashForm(nullptr);
  // Set to 3 so that the 0 expected after the command shows a real reset and not just the starting
  // value.
  SplashForm->StartProgramScProgressBar->SetPartsComplete(3);
  form->AboutMenu->Click();
  EXPECT_TRUE(SplashForm->Visible());
  EXPECT_FALSE(SplashForm->SplashTimer->Enabled());
  EXPECT_EQ(SplashForm->StartProgramScProgressBar->PartsComplete(), 0);

  // Closing asks the operator (answered Nej here) by item and button alike.
  form->ConferenceState = 0;
  messages.texts.clear();
  form->ExitMenu->Click();
  winharness::Click(Control(*form, "ScToolbarButton1"));
  // The question comes twice, once for each way of closing. The second one also shows that the
  // first refusal left the window running.
  EXPECT_EQ(messages.texts, (std::vector<String>{LoadStr(156), LoadStr(156)}));
}

TEST_F(MainMenus, PrimaryDisplayWaitsForTheVoteWhenSoSet) {
  Create();
  form->OnlyShowMainDisplayDuringVote = true;
  // The item is checked although no window is asked for: the check mark records the wish, and
  // showing is put off. The second click asks for hiding even so, which covers a window opened by
  // a vote in between.
  form->UserInformationMenu->Click();
  EXPECT_TRUE(form->UserInformationMenu->Checked());
  EXPECT_TRUE(rec.calls.empty());
  form->UserInformationMenu->Click();
  EXPECT_FALSE(form->UserInformationMenu->Checked());
  EXPECT_EQ(rec.calls, std::vector<std::string>{"hide primary display"});
}

// ---------------------------------------------------------------- password

TEST_F(MainMenus, WrongPasswordIsToldAndAskedAgainUntilRightOrCancel) {
  Create();
  SetPassword("Hemlig", false);
  // The first answer differs from the password only in its first letter's case, so the comparison
  // must be case-sensitive. Two wrong answers and a right one make three prompts and two
  // complaints.
  rec.answers = {{"hemlig", mrOk}, {"fel", mrOk}, {"Hemlig", mrOk}};
  form->CentralUnitSettingsMenu->Click();
  ASSERT_EQ(rec.prompts.size(), 3u);
  for (const Recorder::PromptSeen& p : rec.prompts) {
    EXPECT_EQ(p.prompt, LoadStr(60));
    EXPECT_EQ(p.passwordChar, U'*');
    EXPECT_TRUE(p.textAtShow.empty()) << "the edit is emptied before each showing";
  }
  EXPECT_EQ(messages.texts, (std::vector<String>{LoadStr(61), LoadStr(61)}));
  EXPECT_EQ(LoadStr(61), "Ogiltigt lösenord!");
  EXPECT_EQ(rec.calls, std::vector<std::string>{"show central unit"});
  EXPECT_TRUE(form->PasswordSet) << "asked again next time";

  // Cancel refuses and leaves everything as it was.
  rec.calls.clear();
  // The item is still checked from the round above, so this click tries to hide the window. Hiding
  // is guarded like showing: after the cancel there is no call and the check mark stays.
  rec.answers = {{"fel", mrOk}, {"", mrCancel}};
  form->CentralUnitSettingsMenu->Click();
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_TRUE(form->CentralUnitSettingsMenu->Checked());
}

// The real prompt, typed into as the operator would: the keys reach its
// edit and Enter answers OK.
TEST_F(MainMenus, RealPromptTakesTheTypedPassword) {
  Create();
  winharness::ShowAndWait(form);
  SetPassword("Ab1", false);
  // With the link empty the program runs its own dialog, so the rest of the test works on the real
  // edit and its key handling.
  OtherWindows().RunPasswordPrompt = nullptr;
  int shown = 0;
  bool answered = false;
  String textShown;
  // The click further down blocks in the prompt's modal loop, so the typing has to be done from a
  // timer that fires within that loop.
  QTimer drive;
  drive.setInterval(0);
  QObject::connect(&drive, &QTimer::timeout, [&] {
    // The prompt is created inside the command and the test holds no pointer to it, so it is
    // looked up among the screen's forms. The tick passes over a form that is not a running,
    // visible prompt.
    for (int i = 0; i < Screen->FormCount(); ++i) {
      auto* d = dynamic_cast<TInputStringForm*>(Screen->Forms(i));
      if (!d || !d->Modal() || !d->Visible()) continue;
      // The timer can fire again before the dialog has closed. Text in the edit then means the
      // given answer is still there; an empty edit means a new showing, since the program empties
      // it each time.
      if (answered && !d->TextInput->Text().empty()) return;  // the answer is on its way
      ++shown;
      winharness::Pump();
      if (shown > 1) {  // asked again: give up
        d->SetModalResult(mrCancel);
        return;
      }
      answered = true;
      // The keys are sent without Shift and give "ab1", which is checked at the end. That shows
      // they reached the edit, while the password itself needs the capital A.
      for (Qt::Key k : {Qt::Key_A, Qt::Key_B, Qt::Key_1}) winharness::Key(d->TextInput, k);
      textShown = d->TextInput->Text();
      d->TextInput->SetText("Ab1");  // the letter case the keys above do not give
      winharness::Key(d->TextInput, Qt::Key_Return);
      return;
    }
  });
  drive.start();
  form->CentralUnitSettingsMenu->Click();
  drive.stop();
  // A single showing means that Enter was taken as OK and the text as right; a refused text would
  // have brought the prompt up again.
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(textShown, "ab1");
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(rec.calls, std::vector<std::string>{"show central unit"});
}

TEST_F(MainMenus, OneCorrectEntryLastsForTheRunWhenSoSet) {
  Create();
  SetPassword("Hemlig", true);
  // Only one answer is queued. A second question would be cancelled, and both the prompt count and
  // the counts of opened dialogs would show it.
  rec.answers = {{"Hemlig", mrOk}};
  form->DelegateUnitSettingsMenu->Click();
  form->DelegateUnitSettingsMenu->Click();
  form->EditSeatingListMenu->Click();
  form->ManageDatabaseMenu->Click();
  form->ConfigureMenu->Click();
  EXPECT_EQ(rec.prompts.size(), 1u);
  // This is how the entry lasts: after the right answer the switch itself is turned off, so the
  // later commands find no password to ask for.
  EXPECT_FALSE(form->PasswordSet);
  EXPECT_EQ(rec.Count("modal settings"), 1u);
  EXPECT_EQ(rec.Count("modal database manager"), 1u);
}

// Every guarded command asks (showing and hiding alike) while its switch is
// on, and runs without asking while it is off; the settings dialog always
// asks while a password is set.
TEST_F(MainMenus, EveryGuardedCommandAsksByItsSwitch) {
  Create();
  // The guard points at the form's own switch, so the loop can turn it on and off. The camera and
  // delegate unit commands share one switch.
  struct Row {
    TMenuItem* item;
    bool* guard;
    std::string call;
  };
  // The settings dialog has no switch of its own. This local one fills its place in the table, and
  // turning off the password takes the place of turning off the switch.
  bool always = true;
  const std::vector<Row> rows = {
      {form->ConfigureMenu, &always, "modal settings"},
      {form->CameraSettingsMenu, &form->ProtectDelegateSettings, "show cameras"},
      {form->DelegateUnitSettingsMenu, &form->ProtectDelegateSettings, "show delegate unit"},
      {form->CentralUnitSettingsMenu, &form->ProtectCentralSettings, "show central unit"},
      {form->EditDelegateListMenu, &form->ProtectDelegateDatabase, "show delegate editor"},
      {form->EditSeatingListMenu, &form->ProtectSeatingTable, "show seating editor"},
      {form->ManageDatabaseMenu, &form->ProtectDatabaseManager, "modal database manager"},
  };
  form->CameraSettingsMenu->SetEnabled(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.item->Name());
    // Set again for each row, because the settings row ends with PasswordSet off. The switches are
    // all turned on again for the same reason.
    SetPassword("x", false);
    for (const Row& r : rows) *r.guard = true;
    // Refused: nothing happens.
    rec.calls.clear();
    rec.prompts.clear();
    rec.answers = {{"", mrCancel}};
    row.item->Click();
    EXPECT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.Count(row.call), 0u);
    // Right: it runs, and again when it hides its window.
    rec.answers = {{"x", mrOk}, {"x", mrOk}};
    row.item->Click();
    EXPECT_EQ(rec.Count(row.call), 1u);
    row.item->Click();
    EXPECT_EQ(rec.prompts.size(), 3u);
    // Back to unchecked, so that the click without a question is a showing again and logs the
    // expected call.
    row.item->SetChecked(false);
    // Switch off (or no password at all): no question.
    if (row.guard != &always) *row.guard = false;
    else form->PasswordSet = false;
    rec.calls.clear();
    rec.prompts.clear();
    row.item->Click();
    EXPECT_TRUE(rec.prompts.empty());
    EXPECT_EQ(rec.Count(row.call), 1u);
    row.item->SetChecked(false);
  }
  // Commands without a guard never ask.
  SetPassword("x", false);
  rec.prompts.clear();
  form->SoftwareStatusMenu->Click();
  form->DelegateBattStatusMenu->Click();
  form->UserInformationMenu->Click();
  EXPECT_TRUE(rec.prompts.empty());
}

TEST(OperatorPassword, StoredFormIsTheScrambleInHexAndDecodesBack) {
  // The scramble: reversed, each byte c as 254 - c.
  EXPECT_EQ(TMainForm::EncodePassword("A"), "BD");
  // Reversed first, B then A: 254 - 66 = 188 is BC and 254 - 65 = 189 is BD. Each byte takes two
  // hex digits, so the stored form is twice as long as the password.
  EXPECT_EQ(TMainForm::EncodePassword("AB"), "BCBD");
  EXPECT_EQ(TMainForm::EncodePassword(""), "");
  EXPECT_EQ(TMainForm::DecodePassword(""), "");

  // Every byte value, in both orders, and the byte whose scramble is 0.
  String all, reversed;
  // 254 - c does not fit a byte for c = 255; the result must wrap to 255 again, so that byte
  // stands for itself. The 256 results stay distinct, which is what makes decoding possible.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  reversed.assign(all.rbegin(), all.rend());
  for (const String& plain : {all, reversed, String("\xFE"), String("þ"), String("Lösenþ\xFE\x01x")}) {
    const String stored = TMainForm::EncodePassword(plain);
    EXPECT_EQ(stored.size(), 2 * plain.size());
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), String::npos) << "plain text for the settings file";
    EXPECT_EQ(TMainForm::DecodePassword(stored), plain);
  }
  // 254 - 254 = 0. As a raw byte this would be a zero inside a string; in hex it is ordinary text.
  EXPECT_EQ(TMainForm::EncodePassword("\xFE"), "00");

  // The older raw form (the scrambled bytes themselves) is still read.
  EXPECT_EQ(TMainForm::DecodePassword("\xBD"), "A");
  // BC and BD as single bytes are not hex digits, so they are taken as scrambled bytes: 254 - 188
  // = 66 and 254 - 189 = 65 give B and A, reversed to "AB".
  EXPECT_EQ(TMainForm::DecodePassword("\xBC\xBD"), "AB");
  // Read as raw bytes instead: b is 0x62 and gives 9C, c gives 9B, d gives 9A. The sequence 9C 9B
  // 9C 9A reversed is the expected text.
  EXPECT_EQ(TMainForm::DecodePassword("bcbd"), "\x9A\x9C\x9B\x9C") << "lower case is not our hex";
}

TEST_F(MainMenus, StartReadsThePasswordInItsStoredForm) {
  // Written before Create(), because the window reads its settings while starting.
  SettingsRegistry->WriteString(regstri::BasicSDAFData_22, TMainForm::EncodePassword("Smörgåsþ"));
  SettingsRegistry->WriteBool(regstri::BasicSDAFData_22a, false);
  Create();
  EXPECT_TRUE(form->PasswordSet);
  EXPECT_EQ(form->OperatorPassword, "Smörgåsþ");
  EXPECT_FALSE(form->OnePasswordIsEnough);
}

// ---------------------------------------------------------------- "Kom i vy"

TEST_F(MainMenus, ComeToViewIsDisabledUntilAWindowButtonWasPressedThenMovesItsWindow) {
  Create();
  winharness::ShowAndWait(form);
  // A plain form plays the central unit's window. It starts away from the corner, so that a move
  // to 0,0 can be told from no move at all.
  TForm units(nullptr);
  units.SetBounds(300, 200, 240, 180);
  rec.forms[OtherWindow::CentralUnitSettings] = &units;

  // The popup's state as the operator would see it, and the item chosen.
  bool enabled = true;
  bool choose = false;
  int popups = 0;
  // The hook takes the place of running the popup: it looks at the item's real action and returns
  // the item chosen, or nullptr for a menu closed without a choice. It refuses a disabled item, as
  // a real menu does.
  TPopupMenu::ExecHook = [&](TPopupMenu* menu, int, int) -> TMenuItem* {
    ++popups;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
      TMenuItem* item = menu->Items()->Items(i);
      QAction* a = MenuAction(item);
      if (a->text().contains("Kom i vy")) {
        enabled = a->isEnabled();
        return choose && enabled ? item : nullptr;
      }
    }
    return nullptr;
  };
  // Called before a window button has been pressed, so there is no window to bring into view yet.
  form->ShowWindowPopupMenuPopup(form->ShowWindowPopupMenu);
  EXPECT_FALSE(form->ComeToViewPopupMenu->Enabled());
  EXPECT_EQ(form->PopupWindow, nullptr);

  // A right press on the central unit's button: its window, brought to 0,0.
  choose = true;
  winharness::Click(Control(*form, "ShowCentralUnitSettingsToolbarButton"), Qt::RightButton);
  winharness::Pump();
  EXPECT_EQ(popups, 1);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(form->PopupWindow, &units);
  EXPECT_EQ(units.Left(), 0);
  EXPECT_EQ(units.Top(), 0);
  // The width is as before: the window is moved, not resized.
  EXPECT_EQ(units.Width(), 240);

  // The button of a window that does not exist leaves the item disabled.
  choose = false;
  // The recorder has no form for the roll call, so the link returns nullptr. The window remembered
  // from the press before must be forgotten, or the item would move the wrong one.
  winharness::Click(Control(*form, "ShowRollCallButton"), Qt::RightButton);
  winharness::Pump();
  EXPECT_EQ(popups, 2);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(form->PopupWindow, nullptr);

  // A window freed after its button was pressed is not moved.
  units.SetBounds(300, 200, 240, 180);
  form->WindowButtonMouseDown(Control(*form, "ShowCentralUnitSettingsToolbarButton"), mbLeft, {}, 1, 1);
  // Only the recorder's entry goes; the form itself lives on, so that its position can still be
  // read below. To the program it looks freed.
  rec.forms.erase(OtherWindow::CentralUnitSettings);
  form->ShowWindowPopupMenuPopup(form->ShowWindowPopupMenu);
  EXPECT_FALSE(form->ComeToViewPopupMenu->Enabled());
  // The handler is called directly, past the disabled item, to show that it does not rely on the
  // item's state to leave the window alone.
  form->ComeToViewPopupMenuClick(form->ComeToViewPopupMenu);
  EXPECT_EQ(units.Left(), 300);
  // The hook is static and its lambda refers to this test's locals, so it must not stay behind for
  // the tests that follow.
  TPopupMenu::ExecHook = nullptr;
}

// ---------------------------------------------------------------- settings

TEST_F(MainMenus, SettingsCommandStopsTheEngineEndsTheSessionThenRestartsIt) {
  Create();
  ASSERT_EQ(form->CentralUnitStatus, 0);
  // Waits for the start's own traffic to reach this command before the settings are opened, for at
  // most 20 seconds.
  ASSERT_TRUE(unit.WaitForCommand(0x29, 1, std::chrono::milliseconds(20000)));
  bool engineRunning = true, controlsEnabled = true;
  std::vector<Bytes> beforeDialog;
  // Samples the state while the dialog is open. The log is copied and then cleared, so that what
  // is read after the click was sent after the dialog and the new session's first command is its
  // first entry.
  rec.duringModal = [&](OtherWindow) {
    engineRunning = ConfController->Running();
    controlsEnabled = form->ControlConferenceMenu->Enabled();
    beforeDialog = Received();
    unit.ClearLog();
  };
  form->ConfigureMenu->Click();
  EXPECT_EQ(rec.calls, std::vector<std::string>{"modal settings"});
  EXPECT_FALSE(engineRunning);
  EXPECT_FALSE(controlsEnabled);
  ASSERT_FALSE(beforeDialog.empty());
  // Only the last command is compared; what the engine sent before it was stopped may vary.
  EXPECT_EQ(beforeDialog.back(), (Bytes{0x28, 0x00})) << "control released before the dialog";
  // Afterwards a new session, without the start's cancel-all and voting-off.
  const std::vector<Bytes> after = Received();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front(), (Bytes{0x28, 0x01, 0x01}));
  EXPECT_EQ(form->CentralUnitStatus, 0);
  EXPECT_TRUE(form->ControlConferenceMenu->Enabled());
  EXPECT_TRUE(ConfController->Running());
}

TEST_F(MainMenus, SettingsDuringAMeetingWarnOncePerRun) {
  Create();
  form->ConferenceState = 1;
  messages.answers = {7};  // Nej
  form->ConfigureMenu->Click();
  EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(135)});
  EXPECT_TRUE(rec.calls.empty()) << "Nej ends the command";
  // The flag is set although the answer was no. The second click below therefore opens the dialog
  // without asking, with the meeting still on.
  EXPECT_TRUE(form->SettingsWarningGiven);
  EXPECT_TRUE(ConfController->Running()) << "nothing stopped";

  messages.texts.clear();
  form->ConfigureMenu->Click();
  EXPECT_TRUE(messages.texts.empty()) << "not asked again";
  EXPECT_EQ(rec.calls, std::vector<std::string>{"modal settings"});
}

TEST_F(MainMenus, SettingsWarningAnsweredJaOpensTheDialog) {
  Create();
  // State 3 brings the warning as well, not only state 1. The vote command treats the two
  // differently and runs at 1 alone.
  form->ConferenceState = 3;
  messages.answers = {6};
  form->ConfigureMenu->Click();
  EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(135)});
  EXPECT_EQ(rec.calls, std::vector<std::string>{"modal settings"});
}

TEST_F(MainMenus, DatabaseSwitchShowsTheEditorsThatWereOpenAndTheNewName) {
  Create();
  // The check mark is what tells the command that an editor was open. Only the seating editor has
  // it here, so only that one is shown again.
  form->EditSeatingListMenu->SetChecked(true);
  form->ConferenceStatusBar->Panels()->Items(3)->SetText("old");
  form->ManageDatabaseMenu->Click();
  // Both editors are hidden before the manager opens, checked or not. The showing again comes
  // before the columns and the seat snapshot are renewed, and the exact list holds that order.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"hide delegate editor", "hide seating editor",
                                                  "modal database manager", "show seating editor",
                                                  "editor columns", "seat snapshot"}));
  EXPECT_EQ(form->ConferenceStatusBar->Panels()->Items(3)->Text(),
            form->Folders().DisplayName(form->SelectedDatabaseIndex));
}

// ---------------------------------------------------------------- vote

TEST_F(MainMenus, VoteCommandChecksTheSeatsInOrderAndNeedsARunningConference) {
  Create();
  struct Row {
    const char* what;
    SeatRows seats;
    int refusal;  // 0: the vote window opens
  };
  // A unit id of 0 is no unit. The first row has one valid voter and one present without a unit,
  // and is refused. In the last row the seat without a unit is absent, so it does not count. A
  // vote weight of 0 makes a seat no voter.
  const Row rows[] = {
      {"present voter without unit", {{5, 1.0f, true}, {0, 1.0f, true}}, 1903},
      {"no voters", {{5, 0.0f, true}, {6, 0.0f, false}}, 165},
      {"none present", {{5, 1.0f, false}, {6, 2.0f, false}}, 166},
      {"absent voter without unit", {{0, 1.0f, false}, {6, 1.0f, true}}, 0},
  };
  form->ConferenceState = 1;
  form->ControlVoteMenu->SetEnabled(true);  // as the conference window does
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Seats(row.seats);
    messages.texts.clear();
    rec.calls.clear();
    form->ControlVoteMenu->Click();
    if (row.refusal) {
      EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(row.refusal)});
      EXPECT_TRUE(rec.calls.empty());
    } else {
      EXPECT_TRUE(messages.texts.empty());
      EXPECT_EQ(rec.calls, std::vector<std::string>{"modal vote window"});
    }
  }
  EXPECT_EQ(LoadStr(1903), "En eller flera platser har ett ogiltigt\nenhets-ID, kan inte starta omröstning!");

  // Outside a running conference nothing happens, not even a check.
  for (int state : {0, 3}) {
    form->ConferenceState = static_cast<BYTE>(state);
    // With no seats a check would have something to refuse. Silence here therefore shows that the
    // state is looked at first.
    Seats({});
    messages.texts.clear();
    rec.calls.clear();
    form->ControlVoteMenu->Click();
    EXPECT_TRUE(messages.texts.empty()) << int(state);
    EXPECT_TRUE(rec.calls.empty()) << int(state);
  }
}

// The wait for free channels counts the window's 100 ms ticks: here each
// tenth step of the wait is a tick, as 10 ms sleeps would make it.
TEST_F(MainMenus, VoteCommandWaitsForTheChannelsAtMostFiftyTicks) {
  Create();
  form->ConferenceState = 1;
  form->ControlVoteMenu->SetEnabled(true);
  Seats({{5, 1.0f, true}});
  int steps = 0;
  std::function<void()> onStep;
  // Called once for each round of the wait. It drives the window's timer handler by hand, so the
  // test counts ticks without real time passing.
  OtherWindows().VoteWaitStep = [&] {
    ++steps;
    if (steps % 10 == 0) form->MainFormTimerTimer(form->MainFormTimer);
    if (onStep) onStep();
  };
  // No tick count can be -1, so the value shows whether the vote window was reached at all.
  int ticksAtVote = -1;
  rec.duringModal = [&](OtherWindow) { ticksAtVote = form->WaitTicks; };

  // Free channels: the vote window at once.
  form->ControlVoteMenu->Click();
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"modal vote window"});

  // A channel that stays busy: the whole wait, then the vote window anyway.
  ChannelShow(2)->Tag = 4711;
  rec.calls.clear();
  form->ControlVoteMenu->Click();
  // 50 ticks at ten steps each. At 100 ms a tick the operator waits 5 seconds at most.
  EXPECT_EQ(steps, 500);
  EXPECT_EQ(ticksAtVote, 0);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"modal vote window"});

  // Channels freed during the wait end it early, the ticks back to 0.
  for (int i = 0; i < 4; ++i) ChannelShow(i)->Tag = 10 + i;
  steps = 0;
  onStep = [&] {
    if (steps == 3)
      for (int i = 0; i < 4; ++i) ChannelShow(i)->Tag = 0;
  };
  form->ControlVoteMenu->Click();
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(ticksAtVote, 0);
}

// ---------------------------------------------------------------- messages

TEST_F(MainMenus, ApplicationHookTakesTheReportsRefreshAndServesPrintProgress) {
  // Emptied first, so that the functions found afterwards must have been put there by the window's
  // start.
  ReportServices() = TReportServices{};
  Create();
  EXPECT_TRUE(static_cast<bool>(ReportServices().ShowPrintProgress));
  EXPECT_TRUE(static_cast<bool>(ReportServices().RefreshPrintProgress));
  TMessage refresh;
  refresh.Msg = WM_USER;
  bool handled = false;
  form->ApplicationMessage(refresh, handled);
  EXPECT_TRUE(handled) << "swallowed also with no print running";
  TMessage other;
  other.Msg = WM_USER + 1;
  // The flag still holds true from the message before. The hook has to set it to false itself for
  // a message it does not take.
  form->ApplicationMessage(other, handled);
  EXPECT_FALSE(handled);
}

TEST_F(MainMenus, GrabOfTheToolbarShowsItsGlyphs) {
  Create();
  winharness::ShowAndWait(form);
  winharness::Pump();
  const QImage image = winharness::Grab(form);
  testsupport::SaveGrab(image, "main_window_toolbar");
  // Inside each button some pixels carry its picture's colours.
  for (const char* name : {"ScToolbarButton1", "ShowDelegateBattStatus", "ShowUserInformationToolbarButton"}) {
    TControl* b = Control(*form, name);
    // The difference between the two screen positions is the button's place within the grabbed
    // picture. Two pixels are left out along each edge, so that the frame does not count.
    const TPoint at = b->ClientToScreen(TPoint{0, 0});
    const TPoint origin = form->ClientToScreen(TPoint{0, 0});
    int coloured = 0;
    for (int y = at.Y - origin.Y + 2; y < at.Y - origin.Y + b->Height() - 2; ++y)
      for (int x = at.X - origin.X + 2; x < at.X - origin.X + b->Width() - 2; ++x) {
        const QRgb p = image.pixel(x, y);
        // Grey, black and white have equal red, green and blue. A pixel where they differ is
        // coloured and can come from the glyph, not from a plain grey button face.
        if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) ++coloured;
      }
    EXPECT_GT(coloured, 10) << name;
  }

  // The Arkiv menu opened from the keyboard, drawn over the window where it
  // stands, for a person to look at.
  winharness::Key(form, Qt::Key_A, Qt::AltModifier);
  QWidget* open = nullptr;
  // The menu opens through the event loop, so it may take a few rounds to appear. The limit of 50
  // lets a platform that shows none end in a skip instead of a hang.
  for (int i = 0; i < 50 && !open; ++i) {
    winharness::Pump();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMenu*>(w) && w->isVisible()) open = w;
  }
  if (!open) GTEST_SKIP() << "this platform opens no menu without a screen";
  // The menu is a top-level window of its own and is not part of the form's grab. It is painted
  // onto a copy, shifted by the form's position on the screen.
  QImage withMenu = image;
  QPainter painter(&withMenu);
  painter.drawPixmap(open->x() - form->Left(), open->y() - form->Top(), open->grab());
  painter.end();
  testsupport::SaveGrab(withMenu, "main_window_menu");
  QStringList texts;
  for (QAction* a : static_cast<QMenu*>(open)->actions()) texts << a->text();
  EXPECT_TRUE(texts.contains("&Inställningar...")) << texts.join("|").toStdString();
  winharness::Key(form, Qt::Key_Escape);
  open->close();
}

}  // namespace
