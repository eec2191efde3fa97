#include "console/RollCallDash.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "console/ProgressBar.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "console/splash.h"
#include "database/DataModule1.h"
#include "database/EditSeating.h"
#include "database/QRFrame.h"
#include "engine/regstri.h"
#include "engine/vclsynch.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

TRollCallDashForm* RollCallDashForm = nullptr;

namespace {

constexpr int StrRollCallCaption = 12600, StrRollCallStart = 12601, StrRollCallStartHint = 12602, StrAbsent = 12603,
              StrAbsentHint = 12604, StrRollCallPresent = 12605, StrPresentHint = 12606, StrRollCallCancel = 12607,
              StrCancelHint = 12608, StrRollCallDone = 12609, StrDoneHint = 12610, StrRollCallClose = 12611;
constexpr int StrMethodCaption = 12620, StrMethodConnect = 12622, StrMethodTraditional = 12623,
              StrMethodFree = 12624, StrNumberPresent = 12630, StrCancelQuestion = 12635;
constexpr int StrAlreadyRegistered = 12636, StrSeatTaken = 12637, StrRollCallPrefix = 12638,
              StrWrongDelegate = 12639, StrSeatPrefix = 12640, StrArrivedSuffix = 12641,
              StrUnknownUnit = 12642, StrPreparing = 12643, StrRestoring = 12644;
constexpr int StrKeepFailed = 12645, StrRestoredAfterCrash = 12646, StrKeptUnreadable = 12647,
              StrForgetFailed = 12648, StrKeptUnfit = 12649, StrKeptUnfitNotAside = 12650,
              StrDoneNotForgotten = 12651, StrLineGoneRunning = 12652, StrLineGoneIdle = 12653;
constexpr int StrSeat = 11100, StrDelegate = 11102, StrRollCallOrganisation = 11112, StrRollCallFunction = 11114,
              StrPresentCaption = 11104, StrUnitID = 11108;
constexpr int StrFirstNavigatorHint = 11;
constexpr int RollCallPresentText = 11200, AbsentText = 11201;

// 500 ms ticks a free-arrival name stays on the display.
constexpr std::uint16_t NameHoldTicks = 3;


const TRegisterClass<TRollCallDashForm, TForm> regRollCall("TRollCallDashForm", {
    Field("StartButton", &TRollCallDashForm::StartButton),
    Field("CancelButton", &TRollCallDashForm::CancelButton),
    Field("PresentButton", &TRollCallDashForm::PresentButton),
    Field("AbsentButton", &TRollCallDashForm::AbsentButton),
    Field("CloseButton", &TRollCallDashForm::CloseButton),
    Field("RollCallTypeRadioGroup", &TRollCallDashForm::RollCallTypeRadioGroup),
    Field("SeatNumberDBEdit", &TRollCallDashForm::SeatNumberDBEdit),
    Field("NameDBEdit", &TRollCallDashForm::NameDBEdit),
    Field("OrganisationDBEdit", &TRollCallDashForm::OrganisationDBEdit),
    Field("FunctionDBEdit", &TRollCallDashForm::FunctionDBEdit),
    Field("DelegateUnitIDDBEdit", &TRollCallDashForm::DelegateUnitIDDBEdit),
    Field("PresentDBEdit", &TRollCallDashForm::PresentDBEdit),
    Field("DBNavigator", &TRollCallDashForm::DBNavigator),
    Field("NumberOfPresentEdit", &TRollCallDashForm::NumberOfPresentEdit),
    Field("NumberOfPresentCaption", &TRollCallDashForm::NumberOfPresentCaption),
    Field("SeatCaption", &TRollCallDashForm::SeatCaption),
    Field("NameCaption", &TRollCallDashForm::NameCaption),
    Field("OrganisationCaption", &TRollCallDashForm::OrganisationCaption),
    Field("FunctionCaption", &TRollCallDashForm::FunctionCaption),
    Field("PresentCaption", &TRollCallDashForm::PresentCaption),
    Field("DelegateUnitIDCaption", &TRollCallDashForm::DelegateUnitIDCaption),
    Field("LineNote", &TRollCallDashForm::LineNote),
    Handler("FormCreate", &TRollCallDashForm::FormCreate),
    Handler("FormShow", &TRollCallDashForm::FormShow),
    Handler("FormHide", &TRollCallDashForm::FormHide),
    Handler("FormDestroy", &TRollCallDashForm::FormDestroy),
    Handler("FormCloseQuery", &TRollCallDashForm::FormCloseQuery),
    Handler("StartButtonClick", &TRollCallDashForm::StartButtonClick),
    Handler("CancelButtonClick", &TRollCallDashForm::CancelButtonClick),
    Handler("PresentButtonClick", &TRollCallDashForm::PresentButtonClick),
    Handler("AbsentButtonClick", &TRollCallDashForm::AbsentButtonClick),
    Handler("CloseButtonClick", &TRollCallDashForm::CloseButtonClick),
});

TTable* Seats() { return DM1 && DM1->SeatingTable->Active() ? DM1->SeatingTable : nullptr; }

String PresentWord() { return EditSeatingForm ? EditSeatingForm->PresentText : LoadStr(RollCallPresentText); }
String AbsentWord() { return EditSeatingForm ? EditSeatingForm->AbsentText : LoadStr(AbsentText); }

// The roll call's progress window, freed however the walk ends.
class Progress {
public:
  Progress(TComponent* owner, int caption, int max) {
    ProgressBarForm = new TProgressBarForm(owner);
    form_ = ProgressBarForm;
    form_->SetCaption(LoadStr(caption));
    form_->ProgressBar->SetTotalParts(max);
    form_->Show();
  }
  ~Progress() {
    if (ProgressBarForm == form_) {
      delete form_;
      ProgressBarForm = nullptr;
    }
  }
  void Step() {
    if (ProgressBarForm == form_) form_->ProgressBar->IncPartsByOne();
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

private:
  TProgressBarForm* form_ = nullptr;
};

// ---- The seats before the roll call, on disk while it runs.
// The walk clears every seat's unit id and presence one posted row at a
// time, and the roll call lasts minutes: kept only in memory, a crash would
// lose every unit id for good. So they are written beside the tables before
// the first seat is cleared and removed at "Klar" or "Avbryt"; a copy found
// at start belongs to a roll call that never ended and is put back.

constexpr const char* KeptHeader = "vr-rollcall-seats 1";

std::filesystem::path KeptSeatsPath(const TTable& t) {
  return std::filesystem::path(t.DatabaseName.c_str()) / "RollCall.kept";
}

// Present is a short word; tabs, line ends and the escape itself are escaped.
String Escaped(const String& text) {
  String out;
  for (char c : text) {
    if (c != '%' && c != '\t' && c != '\n' && c != '\r') {
      out += c;
      continue;
    }
    const char* hex = "0123456789ABCDEF";
    out += '%';
    out += hex[static_cast<unsigned char>(c) >> 4];
    out += hex[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

bool Unescaped(const String& text, String& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const String hex = text.substr(i + 1, 2);
    if (!std::isxdigit(static_cast<unsigned char>(hex[0])) || !std::isxdigit(static_cast<unsigned char>(hex[1])))
      return false;
    out += static_cast<char>(std::stoi(hex, nullptr, 16));
    i += 2;
  }
  return true;
}

bool KeepSeats(const TTable& t, const std::vector<TRollCallDashForm::seatinfohold>& seats, String& error) {
  String out = String(KeptHeader) + "\n";
  for (const auto& s : seats)
    out += std::to_string(s.SeatNumberID) + "\t" + std::to_string(s.DelegateUnitID) + "\t" + Escaped(s.Present) + "\n";
  out += "end " + std::to_string(seats.size()) + "\n";
  const std::filesystem::path path = KeptSeatsPath(t);
  const TDiskResult r = durable::WriteFile(path.string(), out);
  if (r.Done()) return true;
  error = r.reason;
  // The roll call does not start; a copy a power cut could bring back
  // would take the seats back at a later start, over the work done since.
  if (r.NotKnownOnDisk()) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!r.keptOld.empty()) std::filesystem::remove(r.keptOld, ec);
    durable::SyncFolder(path.parent_path().string());
  }
  return false;
}

// The kept seats, read whole and checked: false for a file that is not one
// this program wrote completely.
bool ReadKeptSeats(const std::filesystem::path& path, std::vector<TRollCallDashForm::seatinfohold>& seats) {
  std::ifstream in(path, std::ios::binary);
  String line;
  if (!std::getline(in, line) || line != KeptHeader) return false;
  while (std::getline(in, line)) {
    if (line.rfind("end ", 0) == 0) {
      return line == "end " + std::to_string(seats.size()) && !std::getline(in, line);
    }
    std::istringstream fields(line);
    String id, unitId, present;
    if (!std::getline(fields, id, '\t') || !std::getline(fields, unitId, '\t')) return false;
    std::getline(fields, present);
    TRollCallDashForm::seatinfohold s;
    try {
      size_t used = 0;
      s.SeatNumberID = std::stoi(id, &used);
      if (used != id.size()) return false;
      s.DelegateUnitID = std::stoi(unitId, &used);
      if (used != unitId.size()) return false;
    } catch (const std::exception&) {
      return false;
    }
    if (!Unescaped(present, s.Present)) return false;
    seats.push_back(s);
  }
  return false;  // no end line: cut short
}

// True when no copy is left. A failure is told with `failedText`, which
// gets the copy's path.
bool ForgetKeptSeats(const TTable& t, int failedText = StrForgetFailed) {
  std::error_code ec;
  std::filesystem::remove(KeptSeatsPath(t), ec);
  if (!ec) return true;
  ShowMainMessage(Format(LoadStr(failedText).c_str(), KeptSeatsPath(t).string().c_str()), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
  return false;
}

// A copy that belongs to no seat of this database (brought along from
// another one) is moved beside it under a name of its own, so that it is
// neither lost nor offered again at every start. The name it got, or empty.
String SetKeptSeatsAside(const std::filesystem::path& path) {
  for (int n = 1; n <= 999; ++n) {
    std::filesystem::path aside = path;
    aside += n == 1 ? ".passar-inte" : ".passar-inte-" + std::to_string(n);
    std::error_code ec;
    if (std::filesystem::exists(aside, ec) || ec) continue;
    std::filesystem::rename(path, aside, ec);
    return ec ? String() : aside.string();
  }
  return String();
}

void RebuildSeatSnapshot() {
  if (OtherWindows().RebuildSeatInfo) OtherWindows().RebuildSeatInfo();
  else if (TTable* t = Seats()) SeatInfo().RebuildSeatInfo(*t);
}

}  // namespace

TRollCallPeers& RollCallPeers() {
  static TRollCallPeers peers;
  return peers;
}

TRollCallDashForm::TRollCallDashForm(TComponent* AOwner) : TForm(AOwner) {
  // The description names the data module's seating source as "DM1.SeatingDS".
  ReportServices();
  ReadComponentRes(this);
  AfterConstruction();
}

TRollCallDashForm::~TRollCallDashForm() {
  BeforeDestruction();
  if (RollCallDashForm == this) RollCallDashForm = nullptr;
}

// ---------------------------------------------------------------- creation

void TRollCallDashForm::FormCreate(TObject*) {
  designedClientHeight_ = ClientHeight();
  LineNote->Font()->SetColor(static_cast<TColor>(0x0000FF));
  SetCaption(LoadStr(StrRollCallCaption));
  AbsentButton->SetCaption(LoadStr(StrAbsent));
  AbsentButton->SetHint(LoadStr(StrAbsentHint));
  PresentButton->SetCaption(LoadStr(StrRollCallPresent));
  PresentButton->SetHint(LoadStr(StrPresentHint));
  CancelButton->SetCaption(LoadStr(StrRollCallCancel));
  CancelButton->SetHint(LoadStr(StrCancelHint));
  CloseButton->SetCaption(LoadStr(StrRollCallClose));
  NumberOfPresentCaption->SetCaption(LoadStr(StrNumberPresent));
  RollCallTypeRadioGroup->SetCaption(LoadStr(StrMethodCaption));
  RollCallTypeRadioGroup->Items()->Clear();
  for (int id : {StrMethodConnect, StrMethodTraditional, StrMethodFree})
    RollCallTypeRadioGroup->Items()->Add(LoadStr(id));
  RollCallTypeRadioGroup->SetItemIndex(0);
  SeatCaption->SetCaption(LoadStr(StrSeat));
  NameCaption->SetCaption(LoadStr(StrDelegate));
  OrganisationCaption->SetCaption(LoadStr(StrRollCallOrganisation));
  FunctionCaption->SetCaption(LoadStr(StrRollCallFunction));
  PresentCaption->SetCaption(LoadStr(StrPresentCaption));
  DelegateUnitIDCaption->SetCaption(LoadStr(StrUnitID));
  std::vector<String> hints;
  for (int i = 0; i < 10; ++i) hints.push_back(LoadStr(StrFirstNavigatorHint + i));
  DBNavigator->SetHints(hints);
  DBNavigator->OnNavClick = [this](TObject* sender, TNavigateBtn button) { DBNavigatorClick(sender, button); };
  SetLeft(ReadRegistryInteger(regstri::RollCallDashFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::RollCallDashFormTop, Top()));
  RollCallPrefix = LoadStr(StrRollCallPrefix);
  SeatPrefix = LoadStr(StrSeatPrefix);
  ArrivedSuffix = LoadStr(StrArrivedSuffix);
  ResetRollCall();
  // The 500 ms tick serves the roll call, the blinking, the unit test and
  // the tally's pacing from now on, for the rest of the run.
  if (CallQueueThread) {
    CallQueueThread->TickTimer()->SetInterval(500);
    CallQueueThread->TickTimer()->SetEnabled(true);
  }
  AdvanceStartupProgress();
}

void TRollCallDashForm::FormDestroy(TObject*) {
  if (!SettingsRegistry) return;
  try {
    SettingsRegistry->WriteInteger(regstri::RollCallDashFormLeft, Left());
    SettingsRegistry->WriteInteger(regstri::RollCallDashFormTop, Top());
  } catch (const ERegistryException&) {
    // a settings file that cannot be written keeps the old place
  }
}

void TRollCallDashForm::FormShow(TObject*) {
  // The roll-call command is refused without a line, but a window shown
  // all the same tells what it cannot do.
  lineGone_ = CentralUnitPortLost;
  ResetRollCall();
}

void TRollCallDashForm::FormHide(TObject*) {
  RebuildSeatSnapshot();
  if (TTable* t = Seats()) t->FlushBuffers();
}

// ---------------------------------------------------------------- states

void TRollCallDashForm::ResetRollCall() {
  for (TControl* c : std::initializer_list<TControl*>{AbsentButton, PresentButton, DBNavigator, CancelButton,
                                                      SeatNumberDBEdit, NameDBEdit, OrganisationDBEdit,
                                                      FunctionDBEdit, DelegateUnitIDDBEdit, PresentDBEdit})
    c->SetEnabled(false);
  StartButton->SetCaption(LoadStr(StrRollCallStart));
  StartButton->SetHint(LoadStr(StrRollCallStartHint));
  // The count is of the marks made in one roll call, not of the seats
  // present: idle, and after "Klar" (the marks kept), it reads 0.
  PresentCount = 0;
  ShowPresentCount();
  SetWelcome(String());
  RollCallTypeRadioGroup->SetEnabled(true);
  Mode = 0;
  // Reports of a roll call that is over are nobody's.
  IncomingUnits.clear();
  ShowLineNote();
}

void TRollCallDashForm::StartButtonClick(TObject*) {
  if (busy_) return;
  // 1. "Klar": the marks stay. While the copy of the seats before the roll
  // call is still on disk the roll call goes on: ended with it left there,
  // the next start would take the marks back.
  if (Mode != 0) {
    if (TTable* t = Seats(); t && !ForgetKeptSeats(*t, StrDoneNotForgotten)) return;
    ResetRollCall();
    return;
  }
  // 2.
  if (MainForm && MainForm->ProtectConnectIDRollCall && RollCallTypeRadioGroup->ItemIndex() == 0 &&
      !MainForm->CheckPassword())
    return;
  // 3.
  StartButton->SetEnabled(false);
  CancelButton->SetEnabled(false);
  {
    HourglassCursor wait;
    StartRollCall();
  }
  StartButton->SetEnabled(true);
  CancelButton->SetEnabled(Mode != 0);
  ShowLineNote();
  RunHeldClose();
}

void TRollCallDashForm::StartRollCall() {
  TTable* t = Seats();
  // 1. Reports from now on belong to this roll call; they wait until the
  // seats are ready.
  DisplayHoldTicks = 0;
  Mode = static_cast<std::uint8_t>(RollCallTypeRadioGroup->ItemIndex() + 1);
  SeatBackup.clear();
  RegisteredUnits.clear();
  IncomingUnits.clear();
  RollCallTypeRadioGroup->SetEnabled(false);
  if (!t) {
    ResetRollCall();
    return;
  }
  busy_ = true;
  bool failed = false, notKept = false;
  {
    // 2., 3.
    SeatingChecksOff checks;
    Progress progress(this, StrPreparing, t->RecordCount());
    // 4.
    t->CheckBrowseMode();
    t->DisableControls();
    try {
      for (t->First(); !t->Eof(); t->Next())
        SeatBackup.push_back({static_cast<std::int32_t>(t->FieldByName("DelegateUnitID")->AsInteger()),
                              t->FieldByName("Present")->AsString(),
                              static_cast<std::int32_t>(t->FieldByName("SeatNumberID")->AsInteger())});
      // On disk before the first seat is cleared, not only in memory: a crash
      // during the roll call must not lose the unit ids.
      String error;
      notKept = !KeepSeats(*t, SeatBackup, error);
      if (notKept) ShowMainMessage(Format(LoadStr(StrKeepFailed).c_str(), error.c_str()), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
      const String absent = AbsentWord();
      for (t->First(); !notKept && !t->Eof(); t->Next()) {
        t->Edit();
        if (Mode == 1) t->FieldByName("DelegateUnitID")->SetAsInteger(0);
        t->FieldByName("Present")->SetAsString(absent);
        t->Post();
        progress.Step();
        Application->ProcessMessages();
      }
    } catch (const Exception& e) {
      if (t->State() == dsEdit) t->Cancel();
      failed = true;
      ShowMainMessage(e.Message(), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    }
    // 5. (the checks and the progress window go with their scopes)
  }
  // 6.
  t->First();
  t->EnableControls();
  if (notKept) {
    // Nothing was changed.
    busy_ = false;
    SeatBackup.clear();
    ResetRollCall();
    return;
  }
  if (failed) {
    // The seats walked so far go back as they were; nothing is left half done.
    CancelRollCall();
    busy_ = false;
    return;
  }
  busy_ = false;
  DBNavigatorClick(DBNavigator, nbFirst);
  t->Refresh();
  // 7.
  PresentButton->SetEnabled(Mode != 1);
  for (TControl* c : std::initializer_list<TControl*>{AbsentButton, DBNavigator, CancelButton, SeatNumberDBEdit,
                                                      NameDBEdit, OrganisationDBEdit, FunctionDBEdit,
                                                      DelegateUnitIDDBEdit, PresentDBEdit})
    c->SetEnabled(true);
  StartButton->SetCaption(LoadStr(StrRollCallDone));
  StartButton->SetHint(LoadStr(StrDoneHint));
  // 8. (emptied before the walk, so that what came meanwhile is handled)
}

void TRollCallDashForm::CancelButtonClick(TObject*) {
  if (busy_ || Mode == 0) return;
  StartButton->SetEnabled(false);
  CancelButton->SetEnabled(false);
  {
    HourglassCursor wait;
    CancelRollCall();
  }
  StartButton->SetEnabled(true);
  RunHeldClose();
}

void TRollCallDashForm::CancelRollCall() {
  TTable* t = Seats();
  if (!t) {
    ResetRollCall();
    return;
  }
  const bool wasBusy = busy_;
  busy_ = true;
  // Nothing but the restore may touch a seat meanwhile.
  for (TControl* c : std::initializer_list<TControl*>{AbsentButton, PresentButton, DBNavigator})
    c->SetEnabled(false);
  {
    // 1., 2.
    t->CheckBrowseMode();
    t->DisableControls();
    SeatingChecksOff checks;
    Progress progress(this, StrRestoring, t->RecordCount());
    // 3. The window is modal: no seat came or went, the rows and the backup
    // match one to one; a shorter backup (a preparation that failed) restores
    // the rows it holds.
    try {
      auto kept = SeatBackup.cbegin();
      for (t->First(); !t->Eof() && kept != SeatBackup.cend(); t->Next(), ++kept) {
        t->Edit();
        if (Mode == 1) t->FieldByName("DelegateUnitID")->SetAsInteger(kept->DelegateUnitID);
        t->FieldByName("Present")->SetAsString(kept->Present);
        t->Post();
        progress.Step();
        Application->ProcessMessages();
      }
      // A restore cut short keeps the copy: the next start finishes it.
      ForgetKeptSeats(*t);
    } catch (const Exception& e) {
      if (t->State() == dsEdit) t->Cancel();
      ShowMainMessage(e.Message(), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    }
  }
  // 4.
  t->First();
  t->EnableControls();
  t->Refresh();
  busy_ = wasBusy;
  ResetRollCall();
}

// ---------------------------------------------------------------- the operator's marks

bool TRollCallDashForm::WriteCurrentSeat(const std::function<void(TTable&)>& write) {
  TTable* t = Seats();
  if (!t || t->IsEmpty()) return false;
  SeatingChecksOff checks;
  try {
    t->Edit();
    write(*t);
    t->Post();
  } catch (const Exception& e) {
    // A mark the table did not take is no mark: the row shows the table
    // again, in this window, the seating editor and the next snapshot.
    if (t->State() == dsEdit) t->Cancel();
    ShowMainMessage(e.Message(), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    return false;
  }
  return true;
}

bool TRollCallDashForm::SetCurrentPresent(const String& text) {
  return WriteCurrentSeat([&text](TTable& t) { t.FieldByName("Present")->SetAsString(text); });
}

void TRollCallDashForm::PresentButtonClick(TObject*) {
  TTable* t = Seats();
  if (busy_ || Mode == 0 || !t || t->IsEmpty()) return;
  if (t->FieldByName("Present")->AsString() == PresentWord()) return;
  if (!SetCurrentPresent(PresentWord())) return;
  ++PresentCount;
  ShowPresentCount();
}

void TRollCallDashForm::AbsentButtonClick(TObject*) {
  TTable* t = Seats();
  if (busy_ || Mode == 0 || !t || t->IsEmpty()) return;
  if (t->FieldByName("Present")->AsString() == AbsentWord()) return;
  if (!SetCurrentPresent(AbsentWord())) return;
  --PresentCount;
  ShowPresentCount();
}

void TRollCallDashForm::DBNavigatorClick(TObject*, TNavigateBtn) {
  if (Mode == 1 || Mode == 2) SetWelcome(SeatText(RollCallPrefix));
}

String TRollCallDashForm::SeatText(const String& prefix) {
  TTable* t = Seats();
  if (!t || t->IsEmpty()) return String();
  String text = prefix + t->FieldByName("SeatNumber")->AsString() + ", " +
                t->FieldByName("DelegateNameLookup")->AsString();
  const String organisation = t->FieldByName("DelegateOrganisationLookup")->AsString();
  if (!organisation.empty()) text += ", " + organisation;
  return text;
}

// ---------------------------------------------------------------- closing

void TRollCallDashForm::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (busy_) {
    // Done once the seats are ready, with its question.
    heldClose_ = std::max(heldClose_, 1);
    CanClose = false;
    return;
  }
  if (Mode == 0) return;
  if (ShowMainMessage(LoadStr(StrCancelQuestion), mainmessage::IconQuestion, mainmessage::ButtonsYesNo, 0) != mainmessage::AnswerYes) {
    CanClose = false;
    return;
  }
  CancelButtonClick(CancelButton);
}

void TRollCallDashForm::CloseButtonClick(TObject*) {
  if (busy_) {
    heldClose_ = 2;
    return;
  }
  if (CancelButton->Enabled()) CancelButtonClick(CancelButton);
  Close();
}

void TRollCallDashForm::RunHeldClose() {
  const int held = heldClose_;
  heldClose_ = 0;
  if (held == 2) CloseButtonClick(CloseButton);
  else if (held == 1) Close();
}

// ---------------------------------------------------------------- the hall's answers

void TRollCallDashForm::UnitReported(std::uint32_t unit) {
  if (Mode != 0) IncomingUnits.push_back(unit);
}

void TRollCallDashForm::Message(int stringId) { ShowMainMessage(LoadStr(stringId), mainmessage::IconStop, mainmessage::ButtonsOK, 0); }

void TRollCallDashForm::TickStep() {
  // Reports wait while the seats are prepared or restored, and while a
  // message of an earlier report is still open.
  if (Mode == 0 || busy_ || inTick_) return;
  TTable* t = Seats();
  if (!t) return;
  inTick_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inTick_};
  const String present = PresentWord();

  if (Mode == 1 || Mode == 2) {
    while (!IncomingUnits.empty() && Mode != 0) {
      const std::uint32_t u = IncomingUnits.front();
      IncomingUnits.pop_front();
      if (t->IsEmpty()) continue;
      const auto U = static_cast<std::uint32_t>(t->FieldByName("DelegateUnitID")->AsInteger());
      if (Mode == 1) {
        const bool registered = std::find(RegisteredUnits.begin(), RegisteredUnits.end(), u) != RegisteredUnits.end();
        if (registered && U != u) {
          Message(StrAlreadyRegistered);
        } else if (U == 0 || U == u) {
          const bool written = WriteCurrentSeat([&](TTable& seat) {
            if (U == 0) seat.FieldByName("DelegateUnitID")->SetAsInteger(u);
            seat.FieldByName("Present")->SetAsString(present);
          });
          if (written && U == 0) {
            RegisteredUnits.push_back(u);
            ++PresentCount;
            ShowPresentCount();
          }
        } else {
          Message(StrSeatTaken);
        }
      } else if (U != u) {
        Message(StrWrongDelegate);
      } else if (t->FieldByName("Present")->AsString() != present && SetCurrentPresent(present)) {
        ++PresentCount;
        ShowPresentCount();
      }
    }
    return;
  }

  // Free arrival.
  const bool showNames = MainForm && MainForm->ShowNamesAtFreeArrival;
  // 1.
  if (DisplayHoldTicks > 0) {
    --DisplayHoldTicks;
    if (DisplayHoldTicks > 0) return;
  }
  // 2.
  bool handled = false;
  while (!IncomingUnits.empty() && Mode == 3 && !(showNames && handled)) {
    handled = true;
    const std::uint32_t u = IncomingUnits.front();
    IncomingUnits.pop_front();
    bool found = false;
    {
      // The seat fields stay on the operator's seat; an arrival is named on
      // the hall display, not by moving the operator's row. The guard gives
      // the controls back however the walk ends: left off, the seating
      // editor would go on showing seats as they were.
      TCursorGuard keep(*t);
      for (t->First(); !t->Eof(); t->Next()) {
        if (static_cast<std::uint32_t>(t->FieldByName("DelegateUnitID")->AsInteger()) != u) continue;
        found = true;
        if (t->FieldByName("Present")->AsString() != present && SetCurrentPresent(present)) {
          ++PresentCount;
          ShowPresentCount();
        }
        if (showNames) {
          SetWelcome(SeatText(SeatPrefix) + ", " + ArrivedSuffix);
          DisplayHoldTicks = NameHoldTicks;
        }
        break;
      }
    }
    if (!found) Message(StrUnknownUnit);
  }
  // 3.
  if (showNames && !handled) SetWelcome(String());
}

// ---------------------------------------------------------------- the line

void TRollCallDashForm::LineGone() {
  lineGone_ = true;
  ShowLineNote();
}

void TRollCallDashForm::LineBack() {
  lineGone_ = false;
  ShowLineNote();
}

void TRollCallDashForm::ShowLineNote() {
  // A running roll call may still be ended with its marks or put back; an
  // idle window has only to be closed for the settings.
  if (lineGone_) {
    LineNote->SetCaption(LoadStr(Mode != 0 ? StrLineGoneRunning : StrLineGoneIdle));
    LineNote->SetVisible(true);
    SetClientHeight(std::max(designedClientHeight_, LineNote->Top() + LineNote->Height() + 8));
  } else {
    LineNote->SetVisible(false);
    SetClientHeight(designedClientHeight_);
  }
}

void TRollCallDashForm::ShowPresentCount() { NumberOfPresentEdit->SetText(IntToStr(PresentCount)); }

void TRollCallDashForm::SetWelcome(const String& text) {
  if (RollCallPeers().SetWelcomeText) RollCallPeers().SetWelcomeText(text);
}

// ---------------------------------------------------------------- after a crash

void RestoreInterruptedRollCall() {
  TTable* t = Seats();
  if (!t) return;
  const std::filesystem::path path = KeptSeatsPath(*t);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::vector<TRollCallDashForm::seatinfohold> kept;
  if (!ReadKeptSeats(path, kept)) {
    // Kept for whoever can mend it; nothing is changed from a file not whole.
    ShowMainMessage(Format(LoadStr(StrKeptUnreadable).c_str(), path.string().c_str()), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    return;
  }
  // A roll call over no seat at all left nothing to put back.
  if (kept.empty()) {
    ForgetKeptSeats(*t);
    return;
  }
  std::map<std::int32_t, const TRollCallDashForm::seatinfohold*> byId;
  for (const auto& s : kept) byId[s.SeatNumberID] = &s;
  // The copy is this seating list's only when it names exactly its seats:
  // no seat can come or go while a roll call runs. Seat ids are counted
  // from 1 in every database, so a copy from another one may well share
  // some of them; put back there, it would give seats units and presence
  // that were never theirs.
  bool fits = byId.size() == kept.size();
  try {
    t->CheckBrowseMode();
    t->DisableControls();
    {
      TCursorGuard keep(*t);
      size_t seats = 0;
      for (t->First(); fits && !t->Eof(); t->Next(), ++seats)
        fits = byId.count(static_cast<std::int32_t>(t->FieldByName("SeatNumberID")->AsInteger())) != 0;
      fits = fits && seats == byId.size();
    }
    t->EnableControls();
  } catch (const Exception& e) {
    t->EnableControls();
    ShowMainMessage(e.Message(), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    return;
  }
  if (!fits) {
    const String aside = SetKeptSeatsAside(path);
    if (aside.empty())
      ShowMainMessage(Format(LoadStr(StrKeptUnfitNotAside).c_str(), path.string().c_str()), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    else
      ShowMainMessage(Format(LoadStr(StrKeptUnfit).c_str(), path.string().c_str(), aside.c_str()), mainmessage::IconStop,
                      mainmessage::ButtonsOK, 0);
    return;
  }
  try {
    t->CheckBrowseMode();
    t->DisableControls();
    {
      TCursorGuard keep(*t);
      SeatingChecksOff checks;
      // Every seat back or none: a crash here leaves the copy for the next start.
      TDbTransaction together(t);
      for (t->First(); !t->Eof(); t->Next()) {
        const auto& seat = *byId.at(static_cast<std::int32_t>(t->FieldByName("SeatNumberID")->AsInteger()));
        t->Edit();
        t->FieldByName("DelegateUnitID")->SetAsInteger(seat.DelegateUnitID);
        t->FieldByName("Present")->SetAsString(seat.Present);
        t->Post();
      }
      together.Commit();
    }
    t->EnableControls();
  } catch (const Exception& e) {
    if (t->State() == dsEdit) t->Cancel();
    t->EnableControls();
    ShowMainMessage(e.Message(), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    return;
  }
  t->FlushBuffers();
  // The snapshot may have been built from the seats as the roll call left
  // them: the engine, the speaker list and the vote read it, not the table.
  RebuildSeatSnapshot();
  if (ForgetKeptSeats(*t)) ShowMainMessage(LoadStr(StrRestoredAfterCrash), mainmessage::IconInformation, mainmessage::ButtonsOK, 0);
}

// ---------------------------------------------------------------- the main window's link

void PlugRollCall() {
  OtherWindowLinks& links = OtherWindows();
  links.ShowModal = [previous = links.ShowModal](OtherWindow w) {
    if (w == OtherWindow::RollCall) {
      if (RollCallDashForm) RollCallDashForm->ShowModal();
      return;
    }
    if (previous) previous(w);
  };
  links.Form = [previous = links.Form](OtherWindow w) -> TCustomForm* {
    if (w == OtherWindow::RollCall) return RollCallDashForm;
    return previous ? previous(w) : nullptr;
  };
}
