#include "console/VoteDash.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "cameras/camerasetng.h"
#include "console/BadReadings.h"
#include "console/ConferenceDash.h"
#include "console/PrintProgress.h"
#include "console/ProgressBar.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "console/splash.h"
#include "controls/ec/ecregister.h"
#include "controls/sc/ScCommon.h"
#include "controls/sc/ScMenuBtn.h"
#include "database/DataModule1.h"
#include "database/DataModule2.h"
#include "database/QRFrame.h"
#include "database/QRVote.h"
#include "engine/confcont.h"
#include "engine/regstri.h"
#include "engine/vclsynch.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/system.h"
#include "platform/runtime/typinfo.h"

TVoteDashForm* VoteDashForm = nullptr;

namespace {

// Texts of the window.
constexpr int StrWrongVoteTime = 171, StrRunningExit = 197, StrNotStored = 198, StrVoteDashInvalidTime = 67;
constexpr int StrVoteDashMinutesSeconds = 170, StrVoteDashUpdatingDatabase = 66;
constexpr int StrPrintShort = 900, StrPrintLong = 901, StrPrintShortAuto = 903, StrPrintLongAuto = 904;
constexpr int StrExportShort = 910, StrExportLong = 912, StrExportTitle = 914, StrExportShortAuto = 915,
              StrExportLongAuto = 916;
constexpr int StrStatus = 1900, StrVoteDashStarted = 1901, StrWaiting = 1902, StrAborted = 1905,
              StrVoteDashFailed = 1906, StrFinished = 1907, StrAutoExportFailed = 1908, StrStoreFailed = 1909;
constexpr int StrVoteDashCaption = 1910, StrNoSeatView = 1911, StrWaitingForView = 1912, StrEnablingBroken = 1913;
constexpr int StrVoteLineLost = 1914, StrEnableNoLine = 1915, StrStartNoLine = 1916;
constexpr int StrVoteDashOrder = 1015, StrVoteDashOrderHint = 1016, StrVoteDashMatter = 1010, StrVoteDashMatterHint = 1011;
constexpr int StrVoteDashNext = 1002, StrVoteDashNextHint = 1003, StrVoteDashEditAgenda = 1012, StrVoteDashEditAgendaHint = 1013;
constexpr int ModeSeats = 4;
constexpr BYTE ResultFinished = 1, ResultFailed = 2, ResultAborted = 3;
constexpr int VoteTextAbsent = 5;


const TRegisterClass<TVoteDashForm, TForm> regVoteDash("TVoteDashForm", {
    Field("MatterOrderLabel", &TVoteDashForm::MatterOrderLabel),
    Field("MatterOrderEdit", &TVoteDashForm::MatterOrderEdit),
    Field("MatterLabel", &TVoteDashForm::MatterLabel),
    Field("MatterEdit", &TVoteDashForm::MatterEdit),
    Field("NextMatterButton", &TVoteDashForm::NextMatterButton),
    Field("EditAgendaButton", &TVoteDashForm::EditAgendaButton),
    Field("VoteTimeEditLabel", &TVoteDashForm::VoteTimeEditLabel),
    Field("VoteTimeEdit", &TVoteDashForm::VoteTimeEdit),
    Field("YesVoteDescriptionLabel", &TVoteDashForm::YesVoteDescriptionLabel),
    Field("YesVoteDescriptionEdit", &TVoteDashForm::YesVoteDescriptionEdit),
    Field("NoVoteDescriptionLabel", &TVoteDashForm::NoVoteDescriptionLabel),
    Field("NoVoteDescriptionEdit", &TVoteDashForm::NoVoteDescriptionEdit),
    Field("VoteType", &TVoteDashForm::VoteType),
    Field("VoteExecuteButton", &TVoteDashForm::VoteExecuteButton),
    Field("ShowVoteDuringSelectRadioGroup", &TVoteDashForm::ShowVoteDuringSelectRadioGroup),
    Field("ShowVoteAfterSelectRadioGroup", &TVoteDashForm::ShowVoteAfterSelectRadioGroup),
    Field("VoteInfoCaption", &TVoteDashForm::VoteInfoCaption),
    Field("VoteInfoEdit", &TVoteDashForm::VoteInfoEdit),
    Field("LineNote", &TVoteDashForm::LineNote),
    Field("NumberOfVotersLabel", &TVoteDashForm::NumberOfVotersLabel),
    Field("NumberOfVotersShow", &TVoteDashForm::NumberOfVotersShow),
    Field("VoteTimeLeftLabel", &TVoteDashForm::VoteTimeLeftLabel),
    Field("VoteTimeLeftShow", &TVoteDashForm::VoteTimeLeftShow),
    Field("NumberOfVotesMadeLabel", &TVoteDashForm::NumberOfVotesMadeLabel),
    Field("NumberOfVotesMadeShow", &TVoteDashForm::NumberOfVotesMadeShow),
    Field("BadVoteReadingsLabel", &TVoteDashForm::BadVoteReadingsLabel),
    Field("BadVoteReadingsShow", &TVoteDashForm::BadVoteReadingsShow),
    Field("HandleBadReadingsButton", &TVoteDashForm::HandleBadReadingsButton),
    Field("YesVotesLabel", &TVoteDashForm::YesVotesLabel),
    Field("YesVotesShow", &TVoteDashForm::YesVotesShow),
    Field("NoVotesLabel", &TVoteDashForm::NoVotesLabel),
    Field("NoVotesShow", &TVoteDashForm::NoVotesShow),
    Field("AbstainVotesLabel", &TVoteDashForm::AbstainVotesLabel),
    Field("AbstainVotesShow", &TVoteDashForm::AbstainVotesShow),
    Field("AbsentVotesLabel", &TVoteDashForm::AbsentVotesLabel),
    Field("AbsentVotesShow", &TVoteDashForm::AbsentVotesShow),
    Field("NumberOfFinalVoteReadingsLeftLabel", &TVoteDashForm::NumberOfFinalVoteReadingsLeftLabel),
    Field("NumberOfFinalVoteReadingsLeftShow", &TVoteDashForm::NumberOfFinalVoteReadingsLeftShow),
    Field("StartVoteButton", &TVoteDashForm::StartVoteButton),
    Field("VoteDoneButton", &TVoteDashForm::VoteDoneButton),
    Field("CancelVoteButton", &TVoteDashForm::CancelVoteButton),
    Field("ClearVoteSystemButton", &TVoteDashForm::ClearVoteSystemButton),
    Field("ExitVoteButton", &TVoteDashForm::ExitVoteButton),
    Field("PrintVoteResultButton", &TVoteDashForm::PrintVoteResultButton),
    Field("ExportVoteResultButton", &TVoteDashForm::ExportVoteResultButton),
    Field("PrintVotePopupMenu", &TVoteDashForm::PrintVotePopupMenu),
    Field("ShortVoteResultPopupMenu", &TVoteDashForm::ShortVoteResultPopupMenu),
    Field("LongVoteResultPopupMenu", &TVoteDashForm::LongVoteResultPopupMenu),
    Field("PrintShortAutomaticPopupMenu", &TVoteDashForm::PrintShortAutomaticPopupMenu),
    Field("PrintLongAutomaticPopupMenu", &TVoteDashForm::PrintLongAutomaticPopupMenu),
    Field("ExportPopupMenu", &TVoteDashForm::ExportPopupMenu),
    Field("ExportShortVoteResultPopupMenu", &TVoteDashForm::ExportShortVoteResultPopupMenu),
    Field("ExportLongVoteResultPopupMenu", &TVoteDashForm::ExportLongVoteResultPopupMenu),
    Field("ExportShortVoteResultAsRTFAutomaticallyPopupMenu",
          &TVoteDashForm::ExportShortVoteResultAsRTFAutomaticallyPopupMenu),
    Field("ExportLongVoteResultAsRTFAutomaticallyPopupMenu",
          &TVoteDashForm::ExportLongVoteResultAsRTFAutomaticallyPopupMenu),
    Field("SaveDialog", &TVoteDashForm::SaveDialog),
    Handler("FormCreate", &TVoteDashForm::FormCreate),
    Handler("FormShow", &TVoteDashForm::FormShow),
    Handler("FormHide", &TVoteDashForm::FormHide),
    Handler("FormDestroy", &TVoteDashForm::FormDestroy),
    Handler("VoteExecuteButtonClick", &TVoteDashForm::VoteExecuteButtonClick),
    Handler("VoteTypeClick", &TVoteDashForm::VoteTypeClick),
    Handler("YesVoteDescriptionEditChange", &TVoteDashForm::YesVoteDescriptionEditChange),
    Handler("NoVoteDescriptionEditChange", &TVoteDashForm::NoVoteDescriptionEditChange),
    Handler("StartVoteButtonClick", &TVoteDashForm::StartVoteButtonClick),
    Handler("VoteDoneButtonClick", &TVoteDashForm::VoteDoneButtonClick),
    Handler("CancelVoteButtonClick", &TVoteDashForm::CancelVoteButtonClick),
    Handler("ClearVoteSystemButtonClick", &TVoteDashForm::ClearVoteSystemButtonClick),
    Handler("ExitVoteButtonClick", &TVoteDashForm::ExitVoteButtonClick),
    Handler("MatterEditKeyDown", &TVoteDashForm::MatterEditKeyDown),
    Handler("MatterEditChange", &TVoteDashForm::MatterEditChange),
    Handler("EditAgendaButtonClick", &TVoteDashForm::EditAgendaButtonClick),
    Handler("NextMatterButtonClick", &TVoteDashForm::NextMatterButtonClick),
    Handler("VoteTimeEditKeyPress", &TVoteDashForm::VoteTimeEditKeyPress),
    Handler("VoteTimeEditExit", &TVoteDashForm::VoteTimeEditExit),
    Handler("ShowVoteDuringSelectRadioGroupClick", &TVoteDashForm::ShowVoteDuringSelectRadioGroupClick),
    Handler("ShowVoteAfterSelectRadioGroupClick", &TVoteDashForm::ShowVoteAfterSelectRadioGroupClick),
    Handler("HandleBadReadingsButtonClick", &TVoteDashForm::HandleBadReadingsButtonClick),
    Handler("ShortVoteResultPopupMenuClick", &TVoteDashForm::ShortVoteResultPopupMenuClick),
    Handler("LongVoteResultPopupMenuClick", &TVoteDashForm::LongVoteResultPopupMenuClick),
    Handler("PrintShortAutomaticPopupMenuClick", &TVoteDashForm::PrintShortAutomaticPopupMenuClick),
    Handler("PrintLongAutomaticPopupMenuClick", &TVoteDashForm::PrintLongAutomaticPopupMenuClick),
    Handler("ExportShortVoteResultPopupMenuClick", &TVoteDashForm::ExportShortVoteResultPopupMenuClick),
    Handler("ExportShortVoteResultAsRTFAutomaticallyPopupMenuClick",
            &TVoteDashForm::ExportShortVoteResultAsRTFAutomaticallyPopupMenuClick),
    Handler("ExportLongVoteResultAsRTFAutomaticallyPopupMenuClick",
            &TVoteDashForm::ExportLongVoteResultAsRTFAutomaticallyPopupMenuClick),
    Handler("SaveDialogTypeChange", &TVoteDashForm::SaveDialogTypeChange),
});

TVoteDisplay noDisplay;
TVoteDisplay* display = &noDisplay;

void VoteDashEnable(TControl* c, bool on) {
  if (c) c->SetEnabled(on);
}

// The label centred over its edit.
void CentreOver(TLabel* label, TControl* edit) {
  label->SetLeft(edit->Left() + edit->Width() / 2 - label->Width() / 2);
}

String MinutesSeconds(int seconds) {
  if (seconds < 0) seconds = 0;
  return Format(LoadStr(StrVoteDashMinutesSeconds).c_str(), seconds / 60, seconds % 60);
}

}  // namespace

TVoteDisplay& VoteDisplay() { return *display; }
void SetVoteDisplay(TVoteDisplay* d) { display = d ? d : &noDisplay; }

TVoteDashForm::TVoteDashForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterEcLibrary();
  RegisterScClasses();
  Pause = [](DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    do {
      Application->ProcessMessages();
      Sleep(std::min<DWORD>(10, ms));
      // The program's end waits for no pause: what follows it runs at once.
    } while (static_cast<int>(until - GetTickCount()) > 0 && !Application->Terminated());
  };
  ReadComponentRes(this);
  enablingWatch_ = new TTimer(this);
  enablingWatch_->SetEnabled(false);
  enablingWatch_->SetInterval(100);
  enablingWatch_->OnTimer = [this](TObject*) {
    if (enablingRuns_ && ConfController && ConfController->GetVoteState() == vsIdle) EnablingEnded();
  };
  AfterConstruction();
}

TVoteDashForm::~TVoteDashForm() {
  BeforeDestruction();
  if (VoteDashForm == this) VoteDashForm = nullptr;
}

// ---------------------------------------------------------------- creation

void TVoteDashForm::FormCreate(TObject*) {
  // 1.
  SuppressShowChoice = true;
  SetLeft(ReadRegistryInteger(regstri::VoteDashFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::VoteDashFormTop, Top()));
  if (MainForm) MainForm->VoteWindowOpen = false;

  // 2.
  SetCaption(LoadStr(StrVoteDashCaption));
  VoteInfoCaption->SetCaption(LoadStr(StrStatus));
  VoteTimeEditLabel->SetCaption(LoadStr(1921));
  VoteTimeEdit->SetHint(LoadStr(1922));
  VoteExecuteButton->SetCaption(LoadStr(1923));
  VoteExecuteButton->SetHint(LoadStr(1924));
  YesVoteDescriptionLabel->SetCaption(LoadStr(1927));
  YesVoteDescriptionEdit->SetHint(LoadStr(1928));
  NoVoteDescriptionLabel->SetCaption(LoadStr(1929));
  NoVoteDescriptionEdit->SetHint(LoadStr(1930));
  VoteType->SetCaption(LoadStr(1931));
  VoteType->Items()->Clear();
  VoteType->Items()->Add(LoadStr(1932));
  VoteType->Items()->Add(LoadStr(1933));
  ShowVoteDuringSelectRadioGroup->SetCaption(LoadStr(1940));
  ShowVoteAfterSelectRadioGroup->SetCaption(LoadStr(1950));
  for (TRadioGroup* g : {ShowVoteDuringSelectRadioGroup, ShowVoteAfterSelectRadioGroup}) {
    g->Items()->Clear();
    for (int i = 1941; i <= 1945; ++i) g->Items()->Add(LoadStr(i));
  }
  const struct {
    TLabel* label;
    TControl* edit;
    int caption;
  } counts[] = {
      {NumberOfVotersLabel, NumberOfVotersShow, 1951}, {VoteTimeLeftLabel, VoteTimeLeftShow, 1953},
      {NumberOfVotesMadeLabel, NumberOfVotesMadeShow, 1955}, {BadVoteReadingsLabel, BadVoteReadingsShow, 1957},
      {YesVotesLabel, YesVotesShow, 1959}, {NoVotesLabel, NoVotesShow, 1961},
      {AbstainVotesLabel, AbstainVotesShow, 1963}, {AbsentVotesLabel, AbsentVotesShow, 1967},
      {NumberOfFinalVoteReadingsLeftLabel, NumberOfFinalVoteReadingsLeftShow, 1965},
  };
  for (const auto& c : counts) {
    c.label->SetCaption(LoadStr(c.caption));
    c.edit->SetHint(LoadStr(c.caption + 1));
  }
  HandleBadReadingsButton->SetCaption(LoadStr(1969));
  HandleBadReadingsButton->SetHint(LoadStr(1970));
  StartVoteButton->SetCaption(LoadStr(1978));
  StartVoteButton->SetHint(LoadStr(1980));
  VoteDoneButton->SetCaption(LoadStr(1997));
  VoteDoneButton->SetHint(LoadStr(1998));
  PrintVoteResultButton->SetCaption(LoadStr(1982));
  PrintVoteResultButton->SetHint(LoadStr(1984));
  ShortVoteResultPopupMenu->SetCaption(LoadStr(StrPrintShort));
  LongVoteResultPopupMenu->SetCaption(LoadStr(StrPrintLong));
  PrintShortAutomaticPopupMenu->SetCaption(LoadStr(StrPrintShortAuto));
  PrintLongAutomaticPopupMenu->SetCaption(LoadStr(StrPrintLongAuto));
  ExportVoteResultButton->SetCaption(LoadStr(1986));
  ExportVoteResultButton->SetHint(LoadStr(1988));
  ExportShortVoteResultPopupMenu->SetCaption(LoadStr(StrExportShort));
  ExportLongVoteResultPopupMenu->SetCaption(LoadStr(StrExportLong));
  ExportShortVoteResultAsRTFAutomaticallyPopupMenu->SetCaption(LoadStr(StrExportShortAuto));
  ExportLongVoteResultAsRTFAutomaticallyPopupMenu->SetCaption(LoadStr(StrExportLongAuto));
  ClearVoteSystemButton->SetCaption(LoadStr(1990));
  ClearVoteSystemButton->SetHint(LoadStr(1992));
  ExitVoteButton->SetCaption(LoadStr(1993));
  ExitVoteButton->SetHint(LoadStr(1994));
  CancelVoteButton->SetCaption(LoadStr(1995));
  CancelVoteButton->SetHint(LoadStr(1996));
  MatterLabel->SetCaption(LoadStr(StrVoteDashMatter));
  MatterEdit->SetHint(LoadStr(StrVoteDashMatterHint));
  MatterOrderLabel->SetCaption(LoadStr(StrVoteDashOrder));
  MatterOrderEdit->SetHint(LoadStr(StrVoteDashOrderHint));
  NextMatterButton->SetCaption(LoadStr(StrVoteDashNext));
  NextMatterButton->SetHint(LoadStr(StrVoteDashNextHint));
  EditAgendaButton->SetCaption(LoadStr(StrVoteDashEditAgenda));
  EditAgendaButton->SetHint(LoadStr(StrVoteDashEditAgendaHint));

  // 3.
  for (auto [label, edit] : {std::pair<TLabel*, TControl*>{YesVotesLabel, YesVotesShow}, {NoVotesLabel, NoVotesShow},
                             {AbstainVotesLabel, AbstainVotesShow}, {AbsentVotesLabel, AbsentVotesShow},
                             {MatterOrderLabel, MatterOrderEdit}})
    CentreOver(label, edit);

  // 4.
  PrintVoteResultButton->SetEnabled(MainForm && MainForm->Printers() != 0);

  // 5.
  const int selectedView = MainForm ? MainForm->SelectedViewID : 0;
  auto mode = [selectedView](const String& name) {
    int m = ReadRegistryInteger(name, 0);
    // A stored mode outside the choices would check no item: it reads as the table.
    if (m < 0 || m > ModeSeats || (m == ModeSeats && selectedView == 0)) m = 0;
    return m;
  };
  DuringVoteDisplayMode = mode(regstri::DisplaySelectedVoteDisplayDuringVote);
  AfterVoteDisplayMode = mode(regstri::DisplaySelectedVoteDisplayAfterVote);
  ShowVoteDuringSelectRadioGroup->SetItemIndex(DuringVoteDisplayMode);
  ShowVoteAfterSelectRadioGroup->SetItemIndex(AfterVoteDisplayMode);

  // 6.
  YesVoteDescriptionEdit->SetMaxLength(32);
  NoVoteDescriptionEdit->SetMaxLength(32);
  for (TEdit* e : {VoteInfoEdit, VoteTimeLeftShow, MatterOrderEdit}) e->SetReadOnly(true);
  for (TEdit* e : {NumberOfVotersShow, NumberOfVotesMadeShow, BadVoteReadingsShow, YesVotesShow, NoVotesShow,
                           AbstainVotesShow, AbsentVotesShow, NumberOfFinalVoteReadingsLeftShow})
    e->SetReadOnly(true);
  SaveDialog->FilterIndex = 1;
  SaveDialog->DefaultExt = "RTF";
  SaveDialog->Options = OpenOption(ofOverwritePrompt) | OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing);
  SaveDialog->OnTypeChange = [this](TObject* Sender) { SaveDialogTypeChange(Sender); };
  SeatViewLoaded = false;
  AdvanceStartupProgress();
  SuppressShowChoice = false;
}

void TVoteDashForm::FormDestroy(TObject*) {
  if (!SettingsRegistry) return;
  SettingsRegistry->WriteInteger(regstri::DisplaySelectedVoteDisplayDuringVote,
                                 ShowVoteDuringSelectRadioGroup->ItemIndex());
  SettingsRegistry->WriteInteger(regstri::DisplaySelectedVoteDisplayAfterVote,
                                 ShowVoteAfterSelectRadioGroup->ItemIndex());
  SettingsRegistry->WriteInteger(regstri::VoteDashFormLeft, Left());
  SettingsRegistry->WriteInteger(regstri::VoteDashFormTop, Top());
}

// ---------------------------------------------------------------- small parts

void TVoteDashForm::EnableSettings(bool on) {
  for (TControl* c : std::initializer_list<TControl*>{VoteType, VoteTimeEdit, YesVoteDescriptionEdit,
                                                      NoVoteDescriptionEdit})
    c->SetEnabled(on);
}

void TVoteDashForm::EnableResultMenus(bool on) {
  for (TMenuItem* m : {ShortVoteResultPopupMenu, LongVoteResultPopupMenu, ExportShortVoteResultPopupMenu,
                       ExportLongVoteResultPopupMenu})
    m->SetEnabled(on);
}

void TVoteDashForm::ShowTimeLeftOfEdit() {
  int t = TMainForm::ParseTimeText(VoteTimeEdit->Text());
  // A text that is no time shows the time the engine will use, not zero.
  if (t < 0 && ConfController) t = ConfController->GetVoteTime();
  const String text = MinutesSeconds(t);
  VoteTimeLeftShow->SetText(text);
  VoteDisplay().SetTimeLeft(text);
}

void TVoteDashForm::NewProgress(TComponent* owner, int max, const String& caption) {
  FreeProgress();
  ProgressBarForm = new TProgressBarForm(owner);
  if (!caption.empty()) ProgressBarForm->SetCaption(caption);
  ProgressBarForm->ProgressBar->SetTotalParts(std::max(max, 1));
  ProgressBarForm->Show();
}

void TVoteDashForm::FreeProgress() {
  if (!ProgressBarForm) return;
  ProgressBarForm->Hide();
  delete ProgressBarForm;
  ProgressBarForm = nullptr;
}

void TVoteDashForm::ShowMatter() {
  if (!DM1 || !DM1->AgendaTable->Active()) return;
  TTable& agenda = *DM1->AgendaTable;
  const bool any = !(agenda.Eof() && agenda.Bof());
  MatterOrderEdit->SetText(any ? agenda.FieldByName("MatterOrderNumber")->AsString() : String());
  MatterEdit->SetText(any ? agenda.FieldByName("Matter")->AsString() : String());
}

// ---------------------------------------------------------------- operations

void TVoteDashForm::ShowWaitingForStart() {
  VoteInfoEdit->SetText(LoadStr(StrWaiting));
  StartVoteButton->SetEnabled(true);
  VoteDoneButton->SetEnabled(false);
  EnableSettings(true);
}

void TVoteDashForm::StartEnabling() {
  if (!ConfController || !ConfController->StartVoteEnabling(false)) return;
  enablingRuns_ = true;
  enablingWatch_->SetEnabled(true);
}

bool TVoteDashForm::LineUp() const { return ConfController && ConfController->LineUp(); }

void TVoteDashForm::EnableWithProgress(TComponent* owner) {
  if (!LineUp()) {
    // A vote's failure stays told until the next start.
    if (lineNote_ != LineNoteKind::VoteFailed) ShowLineNote(LineNoteKind::NoLine);
    return;
  }
  NewProgress(owner, static_cast<int>(SeatInfo().SeatInfo()->PresentVoterCount), String());
  StartEnabling();
}

void TVoteDashForm::ShowLineNote(LineNoteKind kind) {
  lineNote_ = kind;
  LineNote->Font()->SetColor(static_cast<TColor>(0x0000FF));
  LineNote->SetCaption(kind == LineNoteKind::NoLine       ? LoadStr(StrEnableNoLine)
                       : kind == LineNoteKind::VoteFailed ? LoadStr(StrVoteLineLost)
                                                          : String());
}

void TVoteDashForm::LineBack() {
  if (!Visible() || !MainForm || !MainForm->VoteWindowOpen) return;
  if (lineNote_ == LineNoteKind::NoLine) ShowLineNote(LineNoteKind::None);
  // A vote or a finished result keeps the units as they are; the clear
  // enables them again.
  if (enablingRuns_ || ProgressBarForm || VoteStarted || ClearVoteSystemButton->Enabled()) return;
  if (!ConfController || ConfController->GetVoteState() != vsIdle) return;
  EnableWithProgress(this);
}

void TVoteDashForm::StopEnabling() {
  enablingRuns_ = false;
  enablingWatch_->SetEnabled(false);
  if (ConfController) ConfController->StopVoteEnabling();
}

// The engine left its enabling rounds by itself. Whatever the result the
// progress window goes, so "Rösta" can start the vote with the units enabled
// so far; a link error is told with their number rather than left silent.
void TVoteDashForm::EnablingEnded() {
  enablingRuns_ = false;
  enablingWatch_->SetEnabled(false);
  // The progress the engine posted before it stopped counts first.
  if (CallQueueThread) CallQueueThread->RunQueued();
  vote_tally t;
  ConfController->GetVoteTally(t);
  const DWORD present = SeatInfo().SeatInfo()->PresentVoterCount;
  // A progress window still up means the first round was not completed.
  const DWORD enabled = ProgressBarForm ? std::min<DWORD>(t.VoterCursor, present) : present;
  FreeProgress();
  if (t.Result != vrIncomplete) return;
  if (t.LineLost) {
    // The main window tells of the lost line; here only what it means for
    // the vote, which stays in view.
    if (lineNote_ != LineNoteKind::VoteFailed) ShowLineNote(LineNoteKind::NoLine);
    return;
  }
  VoteInfoEdit->SetText(LoadStr(StrWaiting));
  ShowMainMessage(Format(LoadStr(StrEnablingBroken).c_str(), static_cast<int>(enabled), static_cast<int>(present)),
                  mainmessage::IconWarning, mainmessage::ButtonsOK, 0);
}

void TVoteDashForm::ClearVoteControls() {
  Resetting = true;
  EnableSettings(true);
  YesVoteDescriptionEdit->SetText("");
  NoVoteDescriptionEdit->SetText("");
  StartVoteButton->SetEnabled(true);
  VoteDoneButton->SetEnabled(false);
  VoteStarted = false;
  EnableResultMenus(false);
  ClearVoteSystemButton->SetEnabled(false);
  CancelVoteButton->SetEnabled(false);
  ResultPrinted = ResultExported = false;
  for (TEdit* e : {YesVotesShow, NoVotesShow, AbstainVotesShow, AbsentVotesShow, NumberOfVotesMadeShow})
    e->SetText(IntToStr(0));
  BadVoteReadingsShow->SetText("");
  BadVoteReadingsShow->Font()->SetColor(clWindowText);
  NumberOfFinalVoteReadingsLeftShow->SetText("-");
  ShowTimeLeftOfEdit();
  HandleBadReadingsButton->SetEnabled(false);
  if (ConfController) ConfController->ClearVotes();
  VoteDisplay().RepaintVoteList();
  if (HandleBadReadingsForm) HandleBadReadingsForm->ResetRows();
  if (MainForm) MainForm->BadReadingVoters.clear();
  Resetting = false;
}

void TVoteDashForm::ClearVoteDisplay() {
  TVoteDisplay& d = VoteDisplay();
  d.SetMatter("");
  d.SetYesDescription("");
  d.SetNoDescription("");
  TVoteDisplayTally zero;
  zero.Yes = zero.No = zero.Abstain = zero.Absent = "0";
  d.ShowTally(zero);
  for (TEdit* e : {NumberOfVotesMadeShow, YesVotesShow, NoVotesShow, AbstainVotesShow, AbsentVotesShow})
    e->SetText(IntToStr(0));
  BadVoteReadingsShow->SetText("");
  BadVoteReadingsShow->Font()->SetColor(clWindowText);
  NumberOfFinalVoteReadingsLeftShow->SetText("-");
  ShowTimeLeftOfEdit();
  if (SeatViewLoaded && LoadedVoteSeatPlan) {
    VoteSeatPlan& plan = *LoadedVoteSeatPlan;
    for (std::size_t i = 0; i < plan.SeatCount(); ++i) {
      if (!plan.HasSeat(i)) continue;
      plan.SetOn(i, 0, false);
      plan.SetOn(i, 2, false);
    }
  }
}

void TVoteDashForm::RebuildVoteList() {
  if (!MainForm || !ConfController) return;
  MainForm->ClearVoteRowTexts();
  const SeatSnapshotPtr snap = SeatInfo().SeatInfo();
  std::vector<showdelegateintable> rows;
  rows.reserve(snap->Voters.size());
  for (std::int32_t index : snap->Voters) {
    const seatinfo& s = snap->Seats.at(static_cast<std::size_t>(index));
    showdelegateintable row{};
    CopyFixedText(row.Name, sizeof row.Name, showdelegateintable::NameChars, s.Name);
    CopyFixedText(row.Organisation, sizeof row.Organisation, showdelegateintable::TextChars, s.Organisation);
    CopyFixedText(row.Function, sizeof row.Function, showdelegateintable::TextChars, s.Function);
    CopyFixedText(row.VoteText, sizeof row.VoteText, showdelegateintable::TextChars,
                  s.PresentAndVoting ? String("- - -") : ConfController->VoteText[VoteTextAbsent]);
    rows.push_back(row);
  }
  MainForm->VoteRows[0] = rows;
  MainForm->VoteRows[1] = std::move(rows);
  MainForm->VoteRowsShown = 0;
}

void TVoteDashForm::BlinkSeatSymbols() {
  if (++BlinkTicks < 2) return;
  BlinkTicks = 0;
  BlinkPhase = !BlinkPhase;
  VoteDisplay().BlinkSeats(BlinkPhase);
}

// ---------------------------------------------------------------- opening

void TVoteDashForm::FormShow(TObject*) {
  TMainForm* m = MainForm;
  // 1.
  SeatViewLoaded = false;
  // A seat plan that cannot be read leaves the window without it, never half open.
  try {
    if (m && m->SelectedViewID != 0 && VoteDisplay().LoadSeatView(m->SelectedViewID)) SeatViewLoaded = true;
  } catch (const Exception&) {
    VoteDisplay().FreeSeatView();
    if (DM2) DM2->ReportDamagedView();
  }
  // 2.
  if (OtherWindows().SetShown) OtherWindows().SetShown(OtherWindow::SeatingEditor, false);
  // 3.
  if (DM1 && DM1->DelegateTable->Active()) {
    TTable& delegates = *DM1->DelegateTable;
    delegates.DisableControls();
    SavedDelegateFilter = delegates.Filtered();
    delegates.SetFiltered(false);
    StoreSeatNumbers();
    SavedDelegateIndex = delegates.IndexName();
    delegates.SetIndexName("byLastName");
    DM1->FilterMarkedDelegates = true;
    delegates.SetFiltered(true);
  }
  // 4.
  if (m) {
    m->EditDelegateListMenu->SetEnabled(false);
    m->EditSeatingListMenu->SetEnabled(false);
    VoteDashEnable(FindMainControl("EditDelegateListButton"), false);
    VoteDashEnable(FindMainControl("EditSeatingListButton"), false);
  }
  // 5.
  RebuildVoteList();
  if (ConfController) ConfController->ResetVote();
  if (m) m->VoteWindowOpen = true;
  // 6.
  if (ConfController) VoteTimeEdit->SetText(TMainForm::FormatSeconds(ConfController->GetVoteTime()));
  YesDescriptionChanged = NoDescriptionChanged = MatterChanged = false;
  Resetting = false;
  StartVoteButton->SetEnabled(false);
  EnableResultMenus(false);
  CancelVoteButton->SetEnabled(false);
  // 7.
  delete HandleBadReadingsForm;
  HandleBadReadingsForm = new THandleBadReadingsForm(this);
  // 8.
  ClearVoteDisplay();
  ClearVoteControls();
  // 9.
  const SeatSnapshotPtr snap = SeatInfo().SeatInfo();
  NumberOfVotersShow->SetText(IntToStr(static_cast<long long>(snap->VoterCount) - snap->AbsentVoterCount));
  if (ConfController) {
    SuppressShowChoice = true;
    VoteType->SetItemIndex(ConfController->GetVoteType());
    SuppressShowChoice = false;
  }
  ShowWaitingForStart();
  // 10.
  ShowLineNote(LineNoteKind::None);
  EnableWithProgress(m);
  // 11.
  const int selectedView = m ? m->SelectedViewID : 0;
  SuppressShowChoice = true;
  for (TRadioGroup* g : {ShowVoteDuringSelectRadioGroup, ShowVoteAfterSelectRadioGroup})
    if (g->ItemIndex() == ModeSeats && selectedView == 0) g->SetItemIndex(0);
  SuppressShowChoice = false;
  DuringVoteDisplayMode = ShowVoteDuringSelectRadioGroup->ItemIndex();
  AfterVoteDisplayMode = ShowVoteAfterSelectRadioGroup->ItemIndex();
  VoteDisplay().SetVoteDisplay(DuringVoteDisplayMode);
  // 12.
  VoteDisplay().SetVoteListRows(static_cast<int>(snap->VoterCount) + 1);
  // 13.
  ShowMatter();
  MatterChanged = true;
  VoteExecuteButton->SetEnabled(true);
  ExitVoteButton->SetEnabled(true);
  // 14.
  if (m && !VoteDisplay().Visible() && m->UserInformationMenu->Checked() && m->OnlyShowMainDisplayDuringVote)
    VoteDisplay().SetShown(true);
  // 15.
  StartVoteButton->SetEnabled(true);
}

TControl* TVoteDashForm::FindMainControl(const char* name) const {
  return MainForm ? dynamic_cast<TControl*>(MainForm->FindComponent(name)) : nullptr;
}

// ---------------------------------------------------------------- settings

void TVoteDashForm::VoteExecuteButtonClick(TObject*) {
  // 1. A time the engine refuses leaves its own; that is what is shown.
  const int t = TMainForm::ParseTimeText(VoteTimeEdit->Text());
  if (ConfController) {
    if (t >= 0 && t <= 65535) ConfController->SetVoteTime(static_cast<unsigned>(t));
    VoteTimeEdit->SetText(TMainForm::FormatSeconds(ConfController->GetVoteTime()));
  }
  // 2.
  ShowTimeLeftOfEdit();
  // 3.
  if (YesDescriptionChanged) VoteDisplay().SetYesDescription(YesVoteDescriptionEdit->Text());
  if (NoDescriptionChanged) VoteDisplay().SetNoDescription(NoVoteDescriptionEdit->Text());
  YesDescriptionChanged = NoDescriptionChanged = false;
  // 4.
  if (MatterChanged) {
    if (ConferenceDashForm) {
      ConferenceDashForm->MatterOrderEdit->SetText(MatterOrderEdit->Text());
      ConferenceDashForm->MatterEdit->SetText(MatterEdit->Text());
    }
    String text;
    if (MainForm && MainForm->ShowMatterOrder && !MatterOrderEdit->Text().empty()) text = MatterOrderEdit->Text() + ". ";
    VoteDisplay().SetMatter(text + MatterEdit->Text());
    MatterChanged = false;
  }
  // 5.
  VoteExecuteButton->SetEnabled(false);
}

void TVoteDashForm::VoteTypeClick(TObject*) {
  if (ConfController && VoteType->ItemIndex() >= 0) ConfController->SetVoteType(static_cast<unsigned>(VoteType->ItemIndex()));
  VoteDisplay().RepaintVoteList();
}

void TVoteDashForm::YesVoteDescriptionEditChange(TObject*) {
  if (Resetting || YesDescriptionChanged) return;
  YesDescriptionChanged = true;
  VoteExecuteButton->SetEnabled(true);
}

void TVoteDashForm::NoVoteDescriptionEditChange(TObject*) {
  if (Resetting || NoDescriptionChanged) return;
  NoDescriptionChanged = true;
  VoteExecuteButton->SetEnabled(true);
}

void TVoteDashForm::MatterEditKeyDown(TObject*, WORD&, TShiftState) { MatterOrderEdit->SetText(""); }

void TVoteDashForm::MatterEditChange(TObject*) {
  MatterChanged = true;
  VoteExecuteButton->SetEnabled(true);
}

void TVoteDashForm::EditAgendaButtonClick(TObject*) {
  NextMatterButton->SetEnabled(true);
  const auto& show = ConferencePeers().ShowAgendaEditor;
  if (show && show() == mrYes) ShowMatter();
}

void TVoteDashForm::NextMatterButtonClick(TObject*) {
  if (!DM1 || !DM1->AgendaTable->Active()) return;
  TTable& agenda = *DM1->AgendaTable;
  if (agenda.Eof()) {
    NextMatterButton->SetEnabled(false);
    return;
  }
  agenda.Next();
  ShowMatter();
}

void TVoteDashForm::VoteTimeEditKeyPress(TObject*, char32_t& Key) {
  if (Key == 8 || (Key >= U'0' && Key <= U'9') || Key == U':') return;
  if (Key == 27 && ConfController) VoteTimeEdit->SetText(TMainForm::FormatSeconds(ConfController->GetVoteTime()));
  Key = 0;
}

void TVoteDashForm::VoteTimeEditExit(TObject*) {
  const int t = TMainForm::ParseTimeText(VoteTimeEdit->Text());
  int refusal = 0;
  if (t < 0) refusal = StrVoteDashInvalidTime;
  else if (t > 65535 || (ConfController && !ConfController->SetVoteTime(static_cast<unsigned>(t), true)))
    refusal = StrWrongVoteTime;
  if (refusal) {
    ShowMainMessage(LoadStr(refusal), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    if (VoteTimeEdit->CanFocus()) VoteTimeEdit->SetFocus();
    return;
  }
  VoteTimeEdit->SetText(TMainForm::FormatSeconds(t));
  VoteExecuteButton->SetEnabled(true);
}

// ---------------------------------------------------------------- display choices

void TVoteDashForm::ShowVoteDuringSelectRadioGroupClick(TObject*) {
  if (SuppressShowChoice) return;
  TRadioGroup* g = ShowVoteDuringSelectRadioGroup;
  if (g->ItemIndex() == ModeSeats && !SeatViewLoaded) {
    ShowMainMessage(LoadStr(StrNoSeatView), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    SuppressShowChoice = true;
    g->SetItemIndex(DuringVoteDisplayMode);
    SuppressShowChoice = false;
    return;
  }
  DuringVoteDisplayMode = g->ItemIndex();
  VoteDisplay().SetVoteDisplay(DuringVoteDisplayMode);
}

void TVoteDashForm::ShowVoteAfterSelectRadioGroupClick(TObject* Sender) {
  if (SuppressShowChoice) return;
  TRadioGroup* g = ShowVoteAfterSelectRadioGroup;
  if (g->ItemIndex() == ModeSeats && !SeatViewLoaded) {
    ShowMainMessage(LoadStr(StrNoSeatView), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    SuppressShowChoice = true;
    g->SetItemIndex(AfterVoteDisplayMode);
    SuppressShowChoice = false;
    return;
  }
  AfterVoteDisplayMode = g->ItemIndex();
  if (!Sender || ClearVoteSystemButton->Enabled()) VoteDisplay().SetVoteDisplay(AfterVoteDisplayMode);
}

// ---------------------------------------------------------------- the vote

// An enabling ended by a link error closes its progress window (above), so
// the start is not barred for good and runs with the units enabled so far.
void TVoteDashForm::StartVoteButtonClick(TObject*) {
  // 1.
  if (ProgressBarForm) return;
  // Keys cannot be read on a line that is gone.
  if (!LineUp()) {
    ShowMainMessage(LoadStr(StrStartNoLine), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    return;
  }
  // 2.
  StopEnabling();
  // 3.
  if (VoteExecuteButton->Enabled()) VoteExecuteButtonClick(VoteExecuteButton);
  // 4.
  if (!ConfController || ConfController->GetVoteState() != 0) return;
  // 5.
  SeatInfo().ClearSeatVoteState();
  if (!ConfController->StartVoteCollecting()) return;
  // 6.
  EnableSettings(false);
  VoteDoneButton->SetEnabled(true);
  StartVoteButton->SetEnabled(false);
  VoteStarted = true;
  EnableResultMenus(false);
  CancelVoteButton->SetEnabled(true);
  VoteInfoEdit->SetText(LoadStr(StrVoteDashStarted));
  ShowLineNote(LineNoteKind::None);
}

void TVoteDashForm::VoteDoneButtonClick(TObject*) {
  if (!ConfController || ConfController->GetVoteState() == 0) return;
  ConfController->StopVoteTime();
  VoteDoneButton->SetEnabled(false);
}

void TVoteDashForm::CancelVoteButtonClick(TObject*) {
  // 1.
  StopEnabling();
  CancelVoteButton->SetEnabled(false);
  // 2.
  TControl* kept[] = {ExitVoteButton, NextMatterButton, EditAgendaButton, VoteDoneButton};
  bool was[4];
  for (int i = 0; i < 4; ++i) {
    was[i] = kept[i]->Enabled();
    kept[i]->SetEnabled(false);
  }
  const bool started = VoteStarted;
  // 3. The end the engine posts meanwhile waits until the abort is over: its
  // clearing restarts the enabling, which the abort's wait must not see.
  aborting_ = true;
  pendingEnd_ = 0;
  if (ConfController) ConfController->AbortVote();
  // The abort returns once its end is queued: it is taken now, as pending.
  if (CallQueueThread) CallQueueThread->RunQueued();
  aborting_ = false;
  // 4.
  for (int i = 0; i < 4; ++i) kept[i]->SetEnabled(was[i]);
  // 5.
  RebuildVoteList();
  ClearVoteDisplay();
  ClearVoteControls();
  if (started) ShowWaitingForStart();
  // 6.
  EnableSettings(true);
  if (const BYTE end = std::exchange(pendingEnd_, 0)) VoteFinished(end);
}

void TVoteDashForm::ClearVoteSystemButtonClick(TObject* Sender) {
  // 1.
  if (!ResultPrinted && !ResultExported &&
      ShowMainMessage(LoadStr(StrNotStored), mainmessage::IconWarning, mainmessage::ButtonsYesNo, 0) != mainmessage::AnswerYes) {
    ClearAccepted = false;
    return;
  }
  // 2.
  StopEnabling();
  ClearVoteSystemButton->SetEnabled(false);
  // 3.
  if (Sender != ExitVoteButton) EnableWithProgress(this);
  // 4.
  RebuildVoteList();
  ClearVoteControls();
  ClearVoteDisplay();
  VoteInfoEdit->SetText(LoadStr(StrWaiting));
  VoteDisplay().SetVoteDisplay(DuringVoteDisplayMode);
  ClearAccepted = true;
}

void TVoteDashForm::ExitVoteButtonClick(TObject*) {
  // 1.
  if (CancelVoteButton->Enabled() &&
      ShowMainMessage(LoadStr(StrRunningExit), mainmessage::IconWarning, mainmessage::ButtonsYesNo, 1) != mainmessage::AnswerYes)
    return;
  // 2.
  ExitVoteButton->SetEnabled(false);
  const TCursor cursor = Cursor();
  SetCursor(crHourGlass);
  // 3.
  if (ClearVoteSystemButton->Enabled()) ClearVoteSystemButtonClick(ExitVoteButton);
  else ClearAccepted = true;
  // 4.
  if (ClearAccepted) {
    CancelVoteButtonClick(CancelVoteButton);
    StopEnabling();
    SetCursor(cursor);
    Close();
    return;
  }
  ExitVoteButton->SetEnabled(true);
  // 5.
  SetCursor(cursor);
}

void TVoteDashForm::HandleBadReadingsButtonClick(TObject*) {
  if (HandleBadReadingsForm) HandleBadReadingsForm->ShowModal();
}

// ---------------------------------------------------------------- the end of a vote

void TVoteDashForm::VoteFinished(BYTE result) {
  // While closing no vote is left to end; while aborting the end follows it.
  if (closing_) return;
  if (aborting_) {
    pendingEnd_ = result;
    return;
  }
  if (result == ResultFailed || result == ResultAborted) {
    vote_tally t;
    if (ConfController) ConfController->GetVoteTally(t);
    // Told once, and kept in view until the next start: the clear below
    // enables nothing on a line that is gone.
    if (result == ResultFailed && t.LineLost) ShowLineNote(LineNoteKind::VoteFailed);
    VoteInfoEdit->SetText(LoadStr(result == ResultFailed ? StrVoteDashFailed : StrAborted));
    ResultPrinted = ResultExported = true;
    CancelVoteButton->SetEnabled(false);
    ClearVoteSystemButtonClick(nullptr);
    if (lineNote_ == LineNoteKind::VoteFailed) VoteInfoEdit->SetText(LoadStr(StrVoteDashFailed));
    return;
  }
  if (result != ResultFinished) return;
  // The counts on view are the final ones, not the last paced refresh.
  if (MainForm) MainForm->ShowVoteTally();
  // 1. The display keeps the during-vote view meanwhile.
  const int delay = MainForm ? std::clamp(MainForm->VoteResultDisplayDelayTime, 0, 10) : 0;
  if (delay > 0) {
    NewProgress(this, delay * 10, LoadStr(StrWaitingForView));
    for (int i = 0; i < delay * 10; ++i) {
      Pause(100);
      if (ProgressBarForm) ProgressBarForm->ProgressBar->IncPartsByOne();
    }
    FreeProgress();
  }
  // 2.
  ShowVoteAfterSelectRadioGroupClick(nullptr);
  Application->ProcessMessages();
  // 3.
  if (MainForm) ++MainForm->VoteCounter;
  // 4.
  if (!StoreVoteResults())
    ShowMainMessage(Format(LoadStr(StrStoreFailed).c_str(), lastStoreError_.c_str()), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
  // 5.
  ResultPrinted = ResultExported = false;
  // 6.
  if (PrintShortAutomaticPopupMenu->Checked() && PrintResult(false)) ResultPrinted = true;
  if (PrintLongAutomaticPopupMenu->Checked() && PrintResult(true)) ResultPrinted = true;
  // 7. Only a file that was written counts as the result kept.
  if (ExportShortVoteResultAsRTFAutomaticallyPopupMenu->Checked() && ExportAutomatically(false)) ResultExported = true;
  if (ExportLongVoteResultAsRTFAutomaticallyPopupMenu->Checked() && ExportAutomatically(true)) ResultExported = true;
  // 8.
  VoteInfoEdit->SetText(LoadStr(StrFinished));
  EnableResultMenus(true);
  StartVoteButton->SetEnabled(false);
  ClearVoteSystemButton->SetEnabled(true);
  HandleBadReadingsButton->SetEnabled(false);
  CancelVoteButton->SetEnabled(false);
  BadVoteReadingsShow->SetText("");
}

// ---------------------------------------------------------------- the delegate table

bool TVoteDashForm::StoreSeatNumbers() {
  if (!DM1 || !DM1->DelegateTable->Active()) return false;
  const SeatSnapshotPtr snap = SeatInfo().SeatInfo();
  std::map<std::int32_t, std::int32_t> seats;
  for (std::int32_t index : snap->Voters) {
    const seatinfo& s = snap->Seats.at(static_cast<std::size_t>(index));
    seats.emplace(s.DelegateID, s.SeatNumber);  // the first seat of a delegate counts
  }
  NewProgress(MainForm, DM1->DelegateCount(), LoadStr(StrVoteDashUpdatingDatabase));
  String error;
  const bool ok = DM1->WriteVoteSeatNumbers(seats, [] {
    if (ProgressBarForm) ProgressBarForm->ProgressBar->IncPartsByOne();
  }, &error);
  FreeProgress();
  if (!ok) lastStoreError_ = error;
  return ok;
}

bool TVoteDashForm::StoreVoteResults() {
  if (!DM1 || !DM1->DelegateTable->Active() || !ConfController || !MainForm) return false;
  const SeatSnapshotPtr snap = SeatInfo().SeatInfo();
  std::map<std::int32_t, String> texts;
  for (std::int32_t index : snap->Voters) {
    const seatinfo s = snap->Seat(static_cast<std::size_t>(index));
    if (texts.count(s.DelegateID)) continue;  // the first seat of a delegate counts
    String text;
    if (!s.PresentAndVoting || (MainForm->NonVotingVotersAreAbsent && s.VoteCode == 0)) {
      text = ConfController->VoteText[VoteTextAbsent];
    } else {
      text = ConfController->VoteText[std::min<int>(s.VoteCode, 3)];
      if (s.ManualVote && MainForm->EmphasizeManualVoteResult) text = VoteUpperCase(text);
    }
    texts.emplace(s.DelegateID, text);
  }
  String error;
  const bool ok = DM1->WriteVoteResults(texts, &error);
  if (!ok) lastStoreError_ = error;
  return ok;
}

// Every row holding scratch values is cleared, not only the voters': a row
// left by a session that was killed would otherwise keep its seat number.
void TVoteDashForm::ClearVoteResults() {
  if (!DM1 || !DM1->DelegateTable->Active()) return;
  NewProgress(this, DM1->DelegateCount(), LoadStr(StrVoteDashUpdatingDatabase));
  String error;
  const bool ok = DM1->ClearVoteScratch([] {
    if (ProgressBarForm) ProgressBarForm->ProgressBar->IncPartsByOne();
  }, &error);
  FreeProgress();
  if (!ok) ShowMainMessage(Format(LoadStr(StrStoreFailed).c_str(), error.c_str()), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
}

// ---------------------------------------------------------------- print and export

TQuickRep* TVoteDashForm::CreateReport(bool full, TComponent* owner) const {
  const bool secret = VoteType->ItemIndex() == 1;
  if (secret) {
    if (full) return new TFullVoteClosedQuickReport(owner);
    return new TShortVoteClosedQuickReport(owner);
  }
  if (full) return new TFullVoteQuickReport(owner);
  return new TShortVoteQuickReport(owner);
}

namespace {
TReportJob VoteReportJob(TVoteDashForm* window, bool full) {
  TReportJob job;
  job.Window = window;
  job.Owner = window->Owner();
  job.Walked = DM1 ? DM1->DelegateTable : nullptr;
  job.WaitAfter = true;
  job.Create = [window, full](TComponent* owner) { return window->CreateReportFor(full, owner); };
  job.FileName = window->ResultFileName(full);
  return job;
}
}  // namespace

TQuickRep* TVoteDashForm::CreateReportFor(bool full, TComponent* owner) const { return CreateReport(full, owner); }

bool TVoteDashForm::PrintResult(bool full) { return PrintReportJob(VoteReportJob(this, full)); }

void TVoteDashForm::ShortVoteResultPopupMenuClick(TObject*) {
  if (PrintResult(false)) ResultPrinted = true;
}

void TVoteDashForm::LongVoteResultPopupMenuClick(TObject*) {
  if (PrintResult(true)) ResultPrinted = true;
}

void TVoteDashForm::PrintShortAutomaticPopupMenuClick(TObject*) {
  PrintShortAutomaticPopupMenu->SetChecked(!PrintShortAutomaticPopupMenu->Checked());
}
void TVoteDashForm::PrintLongAutomaticPopupMenuClick(TObject*) {
  PrintLongAutomaticPopupMenu->SetChecked(!PrintLongAutomaticPopupMenu->Checked());
}
void TVoteDashForm::ExportShortVoteResultAsRTFAutomaticallyPopupMenuClick(TObject*) {
  TMenuItem* m = ExportShortVoteResultAsRTFAutomaticallyPopupMenu;
  m->SetChecked(!m->Checked());
}
void TVoteDashForm::ExportLongVoteResultAsRTFAutomaticallyPopupMenuClick(TObject*) {
  TMenuItem* m = ExportLongVoteResultAsRTFAutomaticallyPopupMenu;
  m->SetChecked(!m->Checked());
}

void TVoteDashForm::SaveDialogTypeChange(TObject*) {
  switch (SaveDialog->FilterIndex) {
    case 1: SaveDialog->DefaultExt = "RTF"; break;
    case 2: SaveDialog->DefaultExt = "CSV"; break;
    case 3: SaveDialog->DefaultExt = "XLSX"; break;
    default: break;
  }
}

void TVoteDashForm::ExportShortVoteResultPopupMenuClick(TObject* Sender) {
  auto* item = dynamic_cast<TComponent*>(Sender);
  const bool full = item && item->Tag == 2;
  SaveDialog->Title = LoadStr(StrExportTitle);
  SaveDialog->Filter = ExportFilter(rfRTF) + "|" + ExportFilter(rfCSV) + "|" + ExportFilter(rfXLS);
  SaveDialog->DefaultExt = "RTF";
  SaveDialog->FilterIndex = 1;
  auto exportTo = [this](TQuickRep* report, const String& file) {
    auto* r = static_cast<TVoteQuickReport*>(report);
    switch (SaveDialog->FilterIndex) {
      case 2: return r->ExportToCSV(file);
      case 3: return r->ExportToXLS(file);
      default: return r->ExportToRTF(file);
    }
  };
  if (ExportReportJob(VoteReportJob(this, full), *SaveDialog, LoadStr(StrExportTitle), rfRTF, exportTo, true))
    ResultExported = true;
}

String TVoteDashForm::ResultFileName(bool full) const {
  String base = ConferenceDashForm ? ConferenceDashForm->MatterEdit->Text() : String();
  if (base.empty()) base = "Vorlan Control";
  return base + (full ? " - Full_" : " - Short_") + IntToStr(MainForm ? MainForm->VoteCounter : 0);
}

String TVoteDashForm::AutomaticExportFile(bool full) const {
  String folder = ReportExportFolder();
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  const String stem = ResultFileName(full);
  // A result of an earlier conference with the same matter and number stays:
  // the next free name is taken.
  for (int n = 1;; ++n) {
    String name = stem + (n == 1 ? String() : "(" + IntToStr(n) + ")") + ".rtf";
    SanitizeFileName(name);
    const String path = folder + name;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(path), ec)) return path;
  }
}

bool TVoteDashForm::ExportAutomatically(bool full) {
  const String file = AutomaticExportFile(full);
  std::unique_ptr<TQuickRep> report(CreateReport(full, Owner()));
  TReportServices& s = ReportServices();
  s.ShowPrintProgress(this, report.get());
  const bool ok = static_cast<TVoteQuickReport*>(report.get())->ExportToRTF(file);
  const String error = ok ? String() : report->LastError();
  s.FreePrintProgress();
  report.reset();
  if (!ok) ShowMainMessage(Format(LoadStr(StrAutoExportFailed).c_str(), file.c_str(), error.c_str()), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
  return ok;
}

// ---------------------------------------------------------------- closing

void TVoteDashForm::FormHide(TObject*) {
  TMainForm* m = MainForm;
  // 1.
  closing_ = true;
  enablingRuns_ = false;
  enablingWatch_->SetEnabled(false);
  if (ConfController && ConfController->EndVoteMode()) ConfController->WaitVoteIdle();
  // 2.
  if (ConfController) {
    BYTE mode = 0;
    bool privileged = false;
    ConfController->GetSpeakerListControl(mode, privileged);
    ConfController->SetSpeakerListControl(mode, privileged);
    ConfController->SetChairmanMode(ConfController->GetChairmanMode());
  }
  // 3.
  if (m) m->VoteWindowOpen = false;
  // 4.
  FreeProgress();
  // 5.
  ClearVoteResults();
  // 6.
  if (DM1 && DM1->DelegateTable->Active()) {
    TTable& delegates = *DM1->DelegateTable;
    DM1->FilterMarkedDelegates = false;
    delegates.SetFiltered(SavedDelegateFilter);
    delegates.SetIndexName(SavedDelegateIndex);
    delegates.EnableControls();
  }
  // 7., 8.
  VoteDisplay().FreeSeatView();
  SeatViewLoaded = false;
  // 9.
  if (m && VoteDisplay().Visible() && m->OnlyShowMainDisplayDuringVote) VoteDisplay().SetShown(false);
  // 10.
  VoteDisplay().ShowSpeakerQueue();
  // 11.
  if (m) {
    m->EditDelegateListMenu->SetEnabled(true);
    m->EditSeatingListMenu->SetEnabled(true);
    VoteDashEnable(FindMainControl("EditDelegateListButton"), true);
    VoteDashEnable(FindMainControl("EditSeatingListButton"), true);
  }
  // 12.
  delete HandleBadReadingsForm;
  HandleBadReadingsForm = nullptr;
  // 13.
  if (DM1) {
    for (TTable* t : {DM1->DelegateTable, DM1->AgendaTable})
      if (t->Active()) t->FlushBuffers();
  }
  // 14.
  if (CameraSettingForm) {
    CameraSettingForm->AllCamerasToNeutral();
    CameraSettingForm->ResumeSpeakerFollowing();
  }
  if (ConfController) ConfController->CameraFollowing = true;
  closing_ = false;
}

// ---------------------------------------------------------------- at start

void CreateVoteWindow() {
  VoteDashForm = new TVoteDashForm(Application);
  OtherWindowLinks& links = OtherWindows();
  links.ShowModal = [previous = links.ShowModal](OtherWindow w) {
    if (w != OtherWindow::VoteWindow) {
      if (previous) previous(w);
      return;
    }
    if (VoteDashForm) VoteDashForm->ShowModal();
  };
  links.Form = [previous = links.Form](OtherWindow w) -> TCustomForm* {
    if (w == OtherWindow::VoteWindow) return VoteDashForm;
    return previous ? previous(w) : nullptr;
  };
  PlugVoteReports();
}

void PlugVoteReports() {
  VoteReportSource().Values = [] {
    TVoteReportValues v;
    if (ConferenceDashForm) v.Matter = ConferenceDashForm->MatterEdit->Text();
    if (VoteDashForm) {
      v.YesDescription = VoteDashForm->YesVoteDescriptionEdit->Text();
      v.NoDescription = VoteDashForm->NoVoteDescriptionEdit->Text();
    }
    if (MainForm) {
      v.VoteCounter = MainForm->VoteCounter;
      v.NonVotingVotersAreAbsent = MainForm->NonVotingVotersAreAbsent;
    }
    if (ConfController) {
      vote_tally t;
      ConfController->GetVoteTally(t);
      v.YesWeight = t.YesWeight;
      v.NoWeight = t.NoWeight;
      v.AbstainWeight = t.AbstainWeight;
      v.NotVoted = t.NotVoted;
      v.YesText = ConfController->VoteText[3];
      v.NoText = ConfController->VoteText[1];
    }
    v.WholeWeights = SeatInfo().WholeVoteWeights.load();
    v.AbsentVoters = SeatInfo().SeatInfo()->AbsentVoterCount;
    return v;
  };
}
