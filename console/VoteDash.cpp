/*
 * Runs the operator's window for a vote. Opening it fills the vote list from a snapshot of the
 * seats, narrows the delegate table and locks the delegate and seating editors; hiding it undoes
 * this. In between, the start button sends the pending settings to the display and hands the vote
 * to ConfController, whose end comes back through VoteFinished, where the result is stored, shown,
 * printed and exported. Flags decide what a handler may do while others are at work: Resetting and
 * SuppressShowChoice mute the edits and the display choices, aborting_ postpones a vote's end and
 * closing_ drops it. Several steps let waiting events run, so the order of flags, buttons and
 * calls matters.
 */
#include "console/VoteDash.h"

#include <algorithm>
#include <utility>

#include "cameras/camerasetng.h"
#include "console/BadReadings.h"
#include "console/ConferenceDash.h"
#include "console/ProgressBar.h"
#include "console/VoteDashParts.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "controls/ec/ecregister.h"
#include "controls/sc/ScCommon.h"
#include "controls/sc/ScMenuBtn.h"
#include "database/DataModule1.h"
#include "database/DataModule2.h"
#include "engine/confcont.h"
#include "engine/vclsynch.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/system.h"
#include "platform/runtime/typinfo.h"

// Set by CreateVoteWindow and cleared by the form's destructor, so code that may run before or
// after the form's life must test it.
TVoteDashForm* VoteDashForm = nullptr;

using namespace votedash;

namespace {

// Takes the calls while no display is plugged in, so VoteDisplay() has an object to return from
// the start.
TVoteDisplay noDisplay;
TVoteDisplay* display = &noDisplay;

// Accepts null because FindMainControl returns null when the main window or the named control does
// not exist.
void VoteDashEnable(TControl* c, bool on) {
  if (c) c->SetEnabled(on);
}

// Minutes do not roll over into hours: 125 gives 2 and 5, 3725 gives 62 and 5. A negative time
// counts as 0.
String MinutesSeconds(int seconds) {
  if (seconds < 0) seconds = 0;
  return Format(LoadStr(StrVoteDashMinutesSeconds).c_str(), seconds / 60, seconds % 60);
}

}  // namespace

TVoteDisplay& VoteDisplay() { return *display; }
// Null goes back to noDisplay. The display is not deleted here, so its owner must plug in null
// before destroying it.
void SetVoteDisplay(TVoteDisplay* d) { display = d ? d : &noDisplay; }

// The component classes are registered before ReadComponentRes, because reading the form's
// description creates its components by class name.
TVoteDashForm::TVoteDashForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterEcLibrary();
  RegisterScClasses();
  // Waits while the window keeps handling events, so buttons, timers and queued reports can run
  // inside a pause. A caller must check its state again afterwards.
  Pause = [](DWORD ms) {
    // The sum may wrap past 32 bits, which is why the loop tests the signed difference: started at
    // 0xFFFFFFF0 with 100 ms, until is 0x54 and the difference is still 100.
    const DWORD until = GetTickCount() + ms;
    do {
      Application->ProcessMessages();
      Sleep(std::min<DWORD>(10, ms));
      // The program's end waits for no pause: what follows it runs at once.
    } while (static_cast<int>(until - GetTickCount()) > 0 && !Application->Terminated());
  };
  ReadComponentRes(this);
  // Looks every 100 ms whether the engine has gone idle during an enabling. It stays off until
  // StartEnabling turns it on.
  enablingWatch_ = new TTimer(this);
  enablingWatch_->SetEnabled(false);
  enablingWatch_->SetInterval(100);
  enablingWatch_->OnTimer = [this](TObject*) {
    // enablingRuns_ is tested as well, so a tick that comes after StopEnabling is not taken for an
    // enabling that ran to its end.
    if (enablingRuns_ && ConfController && ConfController->GetVoteState() == vsIdle) EnablingEnded();
  };
  AfterConstruction();
}

TVoteDashForm::~TVoteDashForm() {
  BeforeDestruction();
  // Only the form the global points at clears it; destroying another instance leaves it alone.
  if (VoteDashForm == this) VoteDashForm = nullptr;
}

// ---------------------------------------------------------------- small parts

void TVoteDashForm::EnableSettings(bool on) {
  for (TControl* c : std::initializer_list<TControl*>{VoteType, VoteTimeEdit, YesVoteDescriptionEdit,
                                                      NoVoteDescriptionEdit})
    c->SetEnabled(on);
}

// VoteFinished turns these on when there is a result to print or export; opening, starting and
// clearing turn them off.
void TVoteDashForm::EnableResultMenus(bool on) {
  for (TMenuItem* m : {ShortVoteResultPopupMenu, LongVoteResultPopupMenu, ExportShortVoteResultPopupMenu,
                       ExportLongVoteResultPopupMenu})
    m->SetEnabled(on);
}

void TVoteDashForm::ShowTimeLeftOfEdit() {
  // A negative value means the text is no time. Without a controller it stays negative, and
  // MinutesSeconds then shows zero.
  int t = TMainForm::ParseTimeText(VoteTimeEdit->Text());
  // A text that is no time shows the time the engine will use, not zero.
  if (t < 0 && ConfController) t = ConfController->GetVoteTime();
  const String text = MinutesSeconds(t);
  VoteTimeLeftShow->SetText(text);
  VoteDisplay().SetTimeLeft(text);
}

// One progress window exists at a time: an earlier one is deleted first. At least one part is set,
// so a maximum of 0 still gives a valid bar.
void TVoteDashForm::NewProgress(TComponent* owner, int max, const String& caption) {
  FreeProgress();
  ProgressBarForm = new TProgressBarForm(owner);
  if (!caption.empty()) ProgressBarForm->SetCaption(caption);
  ProgressBarForm->ProgressBar->SetTotalParts(std::max(max, 1));
  ProgressBarForm->Show();
}

// May be called with none open. The pointer must end up null, since StartVoteButtonClick refuses
// to start while it is set.
void TVoteDashForm::FreeProgress() {
  if (!ProgressBarForm) return;
  ProgressBarForm->Hide();
  delete ProgressBarForm;
  ProgressBarForm = nullptr;
}

void TVoteDashForm::ShowMatter() {
  if (!DM1 || !DM1->AgendaTable->Active()) return;
  TTable& agenda = *DM1->AgendaTable;
  // Eof and Bof together mean a table without rows, and both edits are emptied. Eof alone still
  // has a current row, the last, which is shown.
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

// The flag and the watch are set only when the engine accepted the enabling; otherwise the watch
// would find the engine idle and report an end to something that never ran.
void TVoteDashForm::StartEnabling() {
  if (!ConfController || !ConfController->StartVoteEnabling(false)) return;
  enablingRuns_ = true;
  enablingWatch_->SetEnabled(true);
}


// The flag and the watch go off before the engine is told, so the idle state that follows is not
// reported as an enabling's own end.
void TVoteDashForm::StopEnabling() {
  enablingRuns_ = false;
  enablingWatch_->SetEnabled(false);
  if (ConfController) ConfController->StopVoteEnabling();
}

void TVoteDashForm::ClearVoteControls() {
  // While this is set the description edits' change handlers return at once, so emptying the edits
  // does not mark them as changes to send to the display.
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
  // The engine's votes are cleared before the list is repainted, so the repaint does not bring the
  // old votes back.
  if (ConfController) ConfController->ClearVotes();
  VoteDisplay().RepaintVoteList();
  if (HandleBadReadingsForm) HandleBadReadingsForm->ResetRows();
  if (MainForm) MainForm->BadReadingVoters.clear();
  Resetting = false;
}

// Clears the public display and the window's own counts, but not the votes in the engine;
// ClearVoteControls does that, and the clearing paths call both.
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

// Builds one row for each voter in the snapshot, in the snapshot's order. A voter who is present
// and voting starts with dashes, another with the absent text.
void TVoteDashForm::RebuildVoteList() {
  if (!MainForm || !ConfController) return;
  MainForm->ClearVoteRowTexts();
  // Held for the whole loop, so that the voter indexes and the seats they point at come from the
  // same snapshot.
  const SeatSnapshotPtr snap = SeatInfo().SeatInfo();
  std::vector<showdelegateintable> rows;
  rows.reserve(snap->Voters.size());
  for (std::int32_t index : snap->Voters) {
    // at() throws on an index outside the seats instead of reading past them.
    const seatinfo& s = snap->Seats.at(static_cast<std::size_t>(index));
    showdelegateintable row{};
    CopyFixedText(row.Name, sizeof row.Name, showdelegateintable::NameChars, s.Name);
    CopyFixedText(row.Organisation, sizeof row.Organisation, showdelegateintable::TextChars, s.Organisation);
    CopyFixedText(row.Function, sizeof row.Function, showdelegateintable::TextChars, s.Function);
    CopyFixedText(row.VoteText, sizeof row.VoteText, showdelegateintable::TextChars,
                  s.PresentAndVoting ? String("- - -") : ConfController->VoteText[VoteTextAbsent]);
    rows.push_back(row);
  }
  // Both row sets start out equal. The first is copied and the second moved; moving first would
  // leave nothing for the other.
  MainForm->VoteRows[0] = rows;
  MainForm->VoteRows[1] = std::move(rows);
  MainForm->VoteRowsShown = 0;
}

void TVoteDashForm::BlinkSeatSymbols() {
  // Acts on every second call: the first only counts, the second resets the count and flips the
  // phase, so a full on-and-off cycle takes four calls.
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
    // The flag goes up only when a view was chosen and loading reported success without throwing;
    // the seat display mode is refused without it.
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
    // Stays in force while the window is open and is paired with EnableControls in FormHide.
    delegates.DisableControls();
    SavedDelegateFilter = delegates.Filtered();
    // The filter is lifted before StoreSeatNumbers runs, so that it is not limited to the rows an
    // earlier filter let through.
    delegates.SetFiltered(false);
    StoreSeatNumbers();
    // Index and filter state are kept for FormHide, which puts both back as they were.
    SavedDelegateIndex = delegates.IndexName();
    delegates.SetIndexName("byLastName");
    DM1->FilterMarkedDelegates = true;
    delegates.SetFiltered(true);
  }
  // 4.
  if (m) {
    // Delegates and seating must not be edited while the vote list built from them is in use;
    // FormHide opens the editors again.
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
  // Made before the clearing below, because ClearVoteControls resets this form's rows.
  HandleBadReadingsForm = new THandleBadReadingsForm(this);
  // 8.
  ClearVoteDisplay();
  ClearVoteControls();
  // 9.
  const SeatSnapshotPtr snap = SeatInfo().SeatInfo();
  // Voters present: with 40 voters of whom 3 are absent, 37 is shown.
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
  // Setting a choice in code would run its click handler, which could show a message or switch the
  // display before the modes below are read.
  SuppressShowChoice = true;
  for (TRadioGroup* g : {ShowVoteDuringSelectRadioGroup, ShowVoteAfterSelectRadioGroup})
    if (g->ItemIndex() == ModeSeats && selectedView == 0) g->SetItemIndex(0);
  SuppressShowChoice = false;
  // Read after the loop, so a seats choice without a selected view has already become choice 0.
  DuringVoteDisplayMode = ShowVoteDuringSelectRadioGroup->ItemIndex();
  AfterVoteDisplayMode = ShowVoteAfterSelectRadioGroup->ItemIndex();
  VoteDisplay().SetVoteDisplay(DuringVoteDisplayMode);
  // 12.
  VoteDisplay().SetVoteListRows(static_cast<int>(snap->VoterCount) + 1);
  // 13.
  ShowMatter();
  // ClearVoteDisplay emptied the matter on the display, so it is marked as changed and goes out
  // with the next execute or start.
  MatterChanged = true;
  VoteExecuteButton->SetEnabled(true);
  ExitVoteButton->SetEnabled(true);
  // 14.
  if (m && !VoteDisplay().Visible() && m->UserInformationMenu->Checked() && m->OnlyShowMainDisplayDuringVote)
    VoteDisplay().SetShown(true);
  // 15.
  StartVoteButton->SetEnabled(true);
}

// Null when there is no main window, no component of that name, or one that is not a control.
TControl* TVoteDashForm::FindMainControl(const char* name) const {
  return MainForm ? dynamic_cast<TControl*>(MainForm->FindComponent(name)) : nullptr;
}

// ---------------------------------------------------------------- settings

void TVoteDashForm::VoteExecuteButtonClick(TObject*) {
  // 1. A time the engine refuses leaves its own; that is what is shown.
  const int t = TMainForm::ParseTimeText(VoteTimeEdit->Text());
  if (ConfController) {
    // A negative or too large time never reaches the engine; the edit then falls back to the time
    // the engine holds.
    if (t >= 0 && t <= 65535) ConfController->SetVoteTime(static_cast<unsigned>(t));
    VoteTimeEdit->SetText(TMainForm::FormatSeconds(ConfController->GetVoteTime()));
  }
  // 2.
  ShowTimeLeftOfEdit();
  // 3.
  if (YesDescriptionChanged) VoteDisplay().SetYesDescription(YesVoteDescriptionEdit->Text());
  // Only a description edited since the last execute is sent; the flags are then lowered so that
  // the next edit is noticed.
  if (NoDescriptionChanged) VoteDisplay().SetNoDescription(NoVoteDescriptionEdit->Text());
  YesDescriptionChanged = NoDescriptionChanged = false;
  // 4.
  if (MatterChanged) {
    if (ConferenceDashForm) {
      // The conference window gets the same matter, with its order number in a separate edit even
      // when the display leaves the number out.
      ConferenceDashForm->MatterOrderEdit->SetText(MatterOrderEdit->Text());
      ConferenceDashForm->MatterEdit->SetText(MatterEdit->Text());
    }
    String text;
    // Order number 3 with the matter Budget is shown as "3. Budget"; with no number or with the
    // option off, only the matter is shown.
    if (MainForm && MainForm->ShowMatterOrder && !MatterOrderEdit->Text().empty()) text = MatterOrderEdit->Text() + ". ";
    VoteDisplay().SetMatter(text + MatterEdit->Text());
    MatterChanged = false;
  }
  // 5.
  VoteExecuteButton->SetEnabled(false);
}

void TVoteDashForm::VoteTypeClick(TObject*) {
  // An index of -1 means no type is chosen; cast to unsigned it would become a huge number, so it
  // is not passed on.
  if (ConfController && VoteType->ItemIndex() >= 0) ConfController->SetVoteType(static_cast<unsigned>(VoteType->ItemIndex()));
  VoteDisplay().RepaintVoteList();
}

void TVoteDashForm::YesVoteDescriptionEditChange(TObject*) {
  // Only the first change after an execute does any work; later keystrokes find the flag already
  // up.
  if (Resetting || YesDescriptionChanged) return;
  YesDescriptionChanged = true;
  VoteExecuteButton->SetEnabled(true);
}

void TVoteDashForm::NoVoteDescriptionEditChange(TObject*) {
  if (Resetting || NoDescriptionChanged) return;
  NoDescriptionChanged = true;
  VoteExecuteButton->SetEnabled(true);
}

// Any key pressed in the matter text drops the order number, so an agenda number does not stand
// beside a text of the operator's own.
void TVoteDashForm::MatterEditKeyDown(TObject*, WORD&, TShiftState) { MatterOrderEdit->SetText(""); }

void TVoteDashForm::MatterEditChange(TObject*) {
  MatterChanged = true;
  VoteExecuteButton->SetEnabled(true);
}

void TVoteDashForm::EditAgendaButtonClick(TObject*) {
  // The end of the agenda may have turned this button off; the agenda may grow or its row move in
  // the editor, so it gets another chance.
  NextMatterButton->SetEnabled(true);
  const auto& show = ConferencePeers().ShowAgendaEditor;
  if (show && show() == mrYes) ShowMatter();
}

void TVoteDashForm::NextMatterButtonClick(TObject*) {
  if (!DM1 || !DM1->AgendaTable->Active()) return;
  TTable& agenda = *DM1->AgendaTable;
  // Eof is set once Next has tried to go past the last row, so the button is turned off on the
  // click after that.
  if (agenda.Eof()) {
    NextMatterButton->SetEnabled(false);
    return;
  }
  agenda.Next();
  ShowMatter();
}

void TVoteDashForm::VoteTimeEditKeyPress(TObject*, char32_t& Key) {
  // Backspace, digits and the colon go through to the edit. Escape restores the engine's time, and
  // it and every other key are swallowed by zeroing Key.
  if (Key == 8 || (Key >= U'0' && Key <= U'9') || Key == U':') return;
  if (Key == 27 && ConfController) VoteTimeEdit->SetText(TMainForm::FormatSeconds(ConfController->GetVoteTime()));
  Key = 0;
}

void TVoteDashForm::VoteTimeEditExit(TObject*) {
  const int t = TMainForm::ParseTimeText(VoteTimeEdit->Text());
  // Stays 0 when the time is accepted. Text that is no time gives one message; a time above 65535,
  // such as 70000, gives the other without the engine being asked.
  int refusal = 0;
  if (t < 0) refusal = StrVoteDashInvalidTime;
  else if (t > 65535 || (ConfController && !ConfController->SetVoteTime(static_cast<unsigned>(t), true)))
    refusal = StrWrongVoteTime;
  if (refusal) {
    ShowMainMessage(LoadStr(refusal), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    // The refused text is left in place and the focus returned to it, so that the operator can
    // correct it.
    if (VoteTimeEdit->CanFocus()) VoteTimeEdit->SetFocus();
    return;
  }
  // Writes the accepted time back in the standard form. The button is enabled so that the time is
  // applied by the next execute or start.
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
    // Returns to the last accepted choice, with the handler muted so that it does not run again
    // for this change.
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
  // A null sender is VoteFinished asking for the switch, at a point where the clear button is not
  // yet enabled. A click switches the display only while a result is waiting to be cleared;
  // otherwise the choice is just remembered.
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
  // The seats' vote state is cleared before collecting starts, so no vote already received is
  // wiped. If the engine refuses, the buttons stay as they were and the start can be tried again.
  if (!ConfController->StartVoteCollecting()) return;
  // 6.
  EnableSettings(false);
  VoteDoneButton->SetEnabled(true);
  StartVoteButton->SetEnabled(false);
  VoteStarted = true;
  EnableResultMenus(false);
  // Enabled, this button also tells ExitVoteButtonClick that a vote is running and leaving needs a
  // question.
  CancelVoteButton->SetEnabled(true);
  VoteInfoEdit->SetText(LoadStr(StrVoteDashStarted));
  ShowLineNote(LineNoteKind::None);
}

void TVoteDashForm::VoteDoneButtonClick(TObject*) {
  if (!ConfController || ConfController->GetVoteState() == 0) return;
  // Only the voting time ends here; the window takes its finished state when the engine's end
  // reaches VoteFinished.
  ConfController->StopVoteTime();
  VoteDoneButton->SetEnabled(false);
}

void TVoteDashForm::CancelVoteButtonClick(TObject*) {
  // 1.
  StopEnabling();
  CancelVoteButton->SetEnabled(false);
  // 2.
  TControl* kept[] = {ExitVoteButton, NextMatterButton, EditAgendaButton, VoteDoneButton};
  // These buttons are held back during the abort and then given back the state they had, not
  // simply enabled.
  bool was[4];
  for (int i = 0; i < 4; ++i) {
    was[i] = kept[i]->Enabled();
    kept[i]->SetEnabled(false);
  }
  // Read now because ClearVoteControls lowers VoteStarted before it is needed below.
  const bool started = VoteStarted;
  // 3. The end the engine posts meanwhile waits until the abort is over: its
  // clearing restarts the enabling, which the abort's wait must not see.
  aborting_ = true;
  // Zero means no end has come in; an old value would otherwise be handled as this abort's end.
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

// Answers through ClearAccepted: false when the operator wants to keep an unsaved result. Called
// from the exit button it does not enable the units again, as the window is about to close.
void TVoteDashForm::ClearVoteSystemButtonClick(TObject* Sender) {
  // 1.
  if (!ResultPrinted && !ResultExported &&
      ShowMainMessage(LoadStr(StrNotStored), mainmessage::IconWarning, mainmessage::ButtonsYesNo, 0) != mainmessage::AnswerYes) {
    ClearAccepted = false;
    return;
  }
  // 2.
  StopEnabling();
  // Turned off early, so that the result cannot be cleared a second time while the enabling below
  // is under way.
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
    // Run even when no vote is going on, since it also stops the enabling and clears the window
    // before closing.
    CancelVoteButtonClick(CancelVoteButton);
    // Needed again: a pending end handled by the cancel goes through the clearing, which may have
    // started a new enabling.
    StopEnabling();
    SetCursor(cursor);
    Close();
    return;
  }
  // Reached only when the operator declined to give up an unsaved result; the window stays open.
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
    // Kept for CancelVoteButtonClick, which handles it as its last step, once the abort and its
    // clearing are done.
    pendingEnd_ = result;
    return;
  }
  if (result == ResultFailed || result == ResultAborted) {
    vote_tally t;
    if (ConfController) ConfController->GetVoteTally(t);
    // Told once, and kept in view until the next start: the clear below
    // enables nothing on a line that is gone.
    if (result == ResultFailed && t.EndedByLostLine) ShowLineNote(LineNoteKind::VoteFailed);
    VoteInfoEdit->SetText(LoadStr(result == ResultFailed ? StrVoteDashFailed : StrAborted));
    // There is no result to lose, so both flags are raised to keep the clearing from asking about
    // an unsaved one.
    ResultPrinted = ResultExported = true;
    CancelVoteButton->SetEnabled(false);
    ClearVoteSystemButtonClick(nullptr);
    // The clearing has written the waiting text over the failure; it is put back as long as the
    // note about the lost line is in view.
    if (lineNote_ == LineNoteKind::VoteFailed) VoteInfoEdit->SetText(LoadStr(StrVoteDashFailed));
    return;
  }
  if (result != ResultFinished) return;
  // The counts on view are the final ones, not the last paced refresh.
  if (MainForm) MainForm->ShowVoteTally();
  // 3., 4. Every key is read: the vote is stored before anything that lets
  // the main thread's events run (the delay, the display's choice), where a
  // box may come up (the line lost just now) and hold it until answered.
  if (MainForm) ++MainForm->VoteCounter;
  // A failed store is reported, but the result is still shown and can be printed or exported.
  if (!StoreVoteResults())
    ShowMainMessage(Format(LoadStr(StrStoreFailed).c_str(), lastStoreError_.c_str()), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
  // 1. The display keeps the during-vote view meanwhile.
  const int delay = MainForm ? std::clamp(MainForm->VoteResultDisplayDelayTime, 0, 10) : 0;
  if (delay > 0) {
    // Ten parts a second, one for each 100 ms pause: a delay of 3 seconds gives 30 parts.
    NewProgress(this, delay * 10, LoadStr(StrWaitingForView));
    for (int i = 0; i < delay * 10; ++i) {
      Pause(100);
      // Events run during the pause may have closed the progress window, so it is tested at every
      // step.
      if (ProgressBarForm) ProgressBarForm->ProgressBar->IncPartsByOne();
    }
    FreeProgress();
  }
  // 2.
  ShowVoteAfterSelectRadioGroupClick(nullptr);
  Application->ProcessMessages();
  // 5.
  ResultPrinted = ResultExported = false;
  // 6.
  if (PrintShortAutomaticPopupMenu->Checked() && PrintResult(false)) ResultPrinted = true;
  // Either form of print is enough to count the result as kept; a failed one leaves the flag as it
  // was.
  if (PrintLongAutomaticPopupMenu->Checked() && PrintResult(true)) ResultPrinted = true;
  // 7. Only a file that was written counts as the result kept.
  if (ExportShortVoteResultAsRTFAutomaticallyPopupMenu->Checked() && ExportAutomatically(false)) ResultExported = true;
  if (ExportLongVoteResultAsRTFAutomaticallyPopupMenu->Checked() && ExportAutomatically(true)) ResultExported = true;
  // 8.
  VoteInfoEdit->SetText(LoadStr(StrFinished));
  EnableResultMenus(true);
  // A new start has to wait until the result is cleared, which is where the button comes back on.
  StartVoteButton->SetEnabled(false);
  ClearVoteSystemButton->SetEnabled(true);
  HandleBadReadingsButton->SetEnabled(false);
  CancelVoteButton->SetEnabled(false);
  BadVoteReadingsShow->SetText("");
}

// ---------------------------------------------------------------- closing

void TVoteDashForm::FormHide(TObject*) {
  TMainForm* m = MainForm;
  // 1.
  closing_ = true;
  // Stopped before the engine leaves vote mode, so that the watch does not report an enabling's
  // end while the window closes.
  enablingRuns_ = false;
  enablingWatch_->SetEnabled(false);
  // An end that arrives during this wait is dropped by VoteFinished, because closing_ is already
  // up.
  if (ConfController && ConfController->EndVoteMode()) ConfController->WaitVoteIdle();
  // 2.
  if (ConfController) {
    BYTE mode = 0;
    bool privileged = false;
    // The speaker list control and the chairman mode are read and written back unchanged: the
    // writing is what counts, so that the engine applies them again after vote mode.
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
    // Lowered before the saved filter returns, so the table is not filtered by the vote's rule any
    // longer.
    DM1->FilterMarkedDelegates = false;
    delegates.SetFiltered(SavedDelegateFilter);
    delegates.SetIndexName(SavedDelegateIndex);
    // Pairs with DisableControls in FormShow; left out, the controls bound to the table would stay
    // frozen.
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
  // ClearVoteControls and the bad readings button test this pointer, so it must not keep the
  // deleted form's address.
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
  // Lowered last. Left up, it would make VoteFinished ignore every vote of the next opening.
  closing_ = false;
}

// ---------------------------------------------------------------- at start

void CreateVoteWindow() {
  // Owned by Application, which destroys it at the program's end if nothing did so before.
  VoteDashForm = new TVoteDashForm(Application);
  OtherWindowLinks& links = OtherWindows();
  // Chains onto the handler already there: the old one is copied into the lambda before the
  // assignment and still serves the other windows. Captured by reference, it would call itself
  // without end.
  links.ShowModal = [previous = links.ShowModal](OtherWindow w) {
    if (w != OtherWindow::VoteWindow) {
      if (previous) previous(w);
      return;
    }
    if (VoteDashForm) VoteDashForm->ShowModal();
  };
  links.Form = [previous = links.Form](OtherWindow w) -> TCustomForm* {
    // Returns null once the form is destroyed, since the global is read at each call and not
    // captured.
    if (w == OtherWindow::VoteWindow) return VoteDashForm;
    return previous ? previous(w) : nullptr;
  };
  PlugVoteReports();
}

