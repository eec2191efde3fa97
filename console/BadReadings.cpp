/*
 * Lists voters whose readings were bad and lets an operator settle them with a manual vote, a
 * reread, or by accepting the bad readings as a whole. The grid stores no cell text: each paint
 * looks it up through MainForm->BadReadingVoters, the current seat snapshot and ConfController.
 * Grid row r shows list entry r - 1 below the title row, and the grid's Tag is 0 while row 1 is
 * only a blank placeholder. Adding or resetting rows here changes the row count and Tag but not
 * the voter list, so callers must keep the two in step.
 */
#include "console/BadReadings.h"

#include <algorithm>

#include "console/main.h"
#include "console/VoteDash.h"
#include "console/splash.h"
#include "engine/confcont.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

THandleBadReadingsForm* HandleBadReadingsForm = nullptr;

namespace {

// StrTitles is the first of three consecutive ids, 16010 to 16012, one per grid column.
constexpr int StrBadReadingsCaption = 16000, StrFinishQuestion = 16001, StrTitles = 16010, StrGroup = 16013;
constexpr int StrBadReadingsOK = 16020, StrFinish = 16021, StrBadReadingsYes = 16022, StrBadReadingsNo = 16023, StrBadReadingsAbstain = 16024;
constexpr int StrNoVote = 16025, StrTryAgain = 16026;
constexpr BYTE VoteNone = 0, VoteNo = 1, VoteAbstain = 2, VoteYes = 3;

const TRegisterClass<THandleBadReadingsForm, TForm> regBadReadings("THandleBadReadingsForm", {
    Field("BadReadingShowStringGrid", &THandleBadReadingsForm::BadReadingShowStringGrid),
    Field("VoterControlGroupBox", &THandleBadReadingsForm::VoterControlGroupBox),
    Field("YesButton", &THandleBadReadingsForm::YesButton),
    Field("NoButton", &THandleBadReadingsForm::NoButton),
    Field("AbstainButton", &THandleBadReadingsForm::AbstainButton),
    Field("NoVoteButton", &THandleBadReadingsForm::NoVoteButton),
    Field("TryAgainButton", &THandleBadReadingsForm::TryAgainButton),
    Field("FinishVoteButton", &THandleBadReadingsForm::FinishVoteButton),
    Field("OKButton", &THandleBadReadingsForm::OKButton),
    Handler("FormCreate", &THandleBadReadingsForm::FormCreate),
    Handler("FormShow", &THandleBadReadingsForm::FormShow),
    Handler("FormResize", &THandleBadReadingsForm::FormResize),
    Handler("BadReadingShowStringGridDrawCell", &THandleBadReadingsForm::BadReadingShowStringGridDrawCell),
    Handler("YesButtonClick", &THandleBadReadingsForm::YesButtonClick),
    Handler("NoButtonClick", &THandleBadReadingsForm::NoButtonClick),
    Handler("AbstainButtonClick", &THandleBadReadingsForm::AbstainButtonClick),
    Handler("NoVoteButtonClick", &THandleBadReadingsForm::NoVoteButtonClick),
    Handler("TryAgainButtonClick", &THandleBadReadingsForm::TryAgainButtonClick),
    Handler("FinishVoteButtonClick", &THandleBadReadingsForm::FinishVoteButtonClick),
    Handler("OKButtonClick", &THandleBadReadingsForm::OKButtonClick),
});

}  // namespace

THandleBadReadingsForm::THandleBadReadingsForm(TComponent* AOwner) : TForm(AOwner) {
  // The controls must be in place before FormCreate runs, because it dereferences them without
  // null checks.
  ReadComponentRes(this);
  AfterConstruction();
}

THandleBadReadingsForm::~THandleBadReadingsForm() {
  // The global is cleared only if it points here, so destroying another instance leaves it intact.
  if (HandleBadReadingsForm == this) HandleBadReadingsForm = nullptr;
}

void THandleBadReadingsForm::FormCreate(TObject*) {
  // Two rows are the minimum kept: the titles and one blank row, which Tag 0 marks as holding no
  // entry.
  BadReadingShowStringGrid->SetRowCount(2);
  BadReadingShowStringGrid->Tag = 0;
  SetCaption(LoadStr(StrBadReadingsCaption));
  for (int i = 0; i < 3; ++i) ColumnTitles[i] = LoadStr(StrTitles + i);
  VoterControlGroupBox->SetCaption(LoadStr(StrGroup));
  OKButton->SetCaption(LoadStr(StrBadReadingsOK));
  FinishVoteButton->SetCaption(LoadStr(StrFinish));
  YesButton->SetCaption(LoadStr(StrBadReadingsYes));
  NoButton->SetCaption(LoadStr(StrBadReadingsNo));
  AbstainButton->SetCaption(LoadStr(StrBadReadingsAbstain));
  NoVoteButton->SetCaption(LoadStr(StrNoVote));
  TryAgainButton->SetCaption(LoadStr(StrTryAgain));
  TSizeConstraints* c = Constraints();
  // With a group box at 8 and a finish button at 400 that is 90 wide, the minimum is 400 + 90 - 8
  // + 32 = 514.
  c->SetMinWidth(FinishVoteButton->Left() + FinishVoteButton->Width() - VoterControlGroupBox->Left() + 32);
  // Nothing to resolve until the first bad reading's row enables them.
  EnableResolutionButtons(false);
  AdvanceStartupProgress();
}

void THandleBadReadingsForm::FormShow(TObject* Sender) {
  FormResize(Sender);
  vote_tally tally;
  if (ConfController) ConfController->GetVoteTally(tally);
  // This overrides whatever state EnableResolutionButtons left on the button. The ConfController
  // test comes first, so tally is read only after GetVoteTally was called.
  FinishVoteButton->SetEnabled(ConfController && tally.FinalReading);
}

void THandleBadReadingsForm::FormResize(TObject*) {
  TDrawGrid* g = BadReadingShowStringGrid;
  g->SetColWidths(0, 40);
  g->SetColWidths(2, 100);
  // The middle column takes what the fixed 40 and 100 leave, less 30 spare: a width of 500 gives
  // 330. Below 210 it stays at 40.
  g->SetColWidths(1, std::max(g->Width() - 170, 40));
}

void THandleBadReadingsForm::EnableResolutionButtons(bool on) {
  for (TButton* b : {FinishVoteButton, TryAgainButton, NoButton, NoVoteButton, YesButton, AbstainButton})
    b->SetEnabled(on);
  BadReadingShowStringGrid->Invalidate();
}

// The first entry takes over the blank row, so three calls after a reset give row counts of 2, 3
// and 4. Returns true only for that first entry, which also enables the buttons.
bool THandleBadReadingsForm::AddBadReadingRow() {
  TDrawGrid* g = BadReadingShowStringGrid;
  bool first = g->Tag == 0;
  if (first) {
    g->Tag = 1;
    EnableResolutionButtons(true);
  } else {
    g->SetRowCount(g->RowCount() + 1);
  }
  g->Invalidate();
  return first;
}

void THandleBadReadingsForm::ResetRows() {
  BadReadingShowStringGrid->SetRowCount(2);
  BadReadingShowStringGrid->Tag = 0;
  BadReadingShowStringGrid->Invalidate();
}

// Returns either nothing, meaning the row has no entry to draw, or exactly three strings in column
// order. Row 3 reads voters[2], which is an index into PresentVoters, whose SeatIndex in turn
// selects the seat.
std::vector<String> THandleBadReadingsForm::RowTexts(int row) const {
  if (row < 1 || BadReadingShowStringGrid->Tag == 0 || !MainForm) return {};
  const std::vector<DWORD>& voters = MainForm->BadReadingVoters;
  if (static_cast<std::size_t>(row - 1) >= voters.size()) return {};
  const DWORD voter = voters[static_cast<std::size_t>(row - 1)];
  // One snapshot serves the whole lookup, so the bounds check and the seat read use the same data.
  const SeatSnapshotPtr snap = SeatInfo().SeatInfo();
  if (voter >= snap->PresentVoters.size()) return {};
  const seatinfo seat = snap->Seat(static_cast<std::size_t>(snap->PresentVoters[voter].SeatIndex));
  String vote;
  // Without a controller, or with a code above 5, the vote stays blank while seat number and name
  // are still shown.
  if (ConfController && seat.VoteCode <= 5) {
    vote = ConfController->VoteText[seat.VoteCode];
    if (seat.ManualVote && MainForm->EmphasizeManualVoteResult) vote = VoteUpperCase(vote);
  }
  return {IntToStr(seat.SeatNumber), String(seat.Name), vote};
}

void THandleBadReadingsForm::BadReadingShowStringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect,
                                                              TGridDrawState) {
  // Both ColumnTitles and the RowTexts result are indexed by column and hold three entries.
  if (ACol < 0 || ACol > 2) return;
  TCanvas* c = BadReadingShowStringGrid->Canvas();
  String text;
  bool centred = ARow == 0 || ACol == 0;
  if (ARow == 0) {
    text = ColumnTitles[ACol];
  } else {
    const std::vector<String> texts = RowTexts(ARow);
    if (texts.empty()) return;
    text = texts[static_cast<std::size_t>(ACol)];
    if (!centred) text = " " + text;
  }
  // A 20-wide text in a 40-wide cell starts 10 in. A 60-wide one would start at -10, so the max
  // below pins it to the left edge and keeps its beginning visible.
  const int x = centred ? Rect.Left + (Rect.Right - Rect.Left - c->TextWidth(text)) / 2 : Rect.Left;
  const int y = Rect.Top + (Rect.Bottom - Rect.Top - c->TextHeight(text)) / 2;
  c->TextRect(Rect, std::max(x, Rect.Left), y, text);
}

// Sets voter only when it returns true; callers must stop on false.
bool THandleBadReadingsForm::CurrentVoter(DWORD& voter) const {
  // A row without an entry (the list emptied meanwhile) resolves nobody.
  const int r = BadReadingShowStringGrid->Row();
  if (!MainForm || r < 1 || BadReadingShowStringGrid->Tag == 0) return false;
  const std::vector<DWORD>& voters = MainForm->BadReadingVoters;
  if (static_cast<std::size_t>(r - 1) >= voters.size()) return false;
  voter = voters[static_cast<std::size_t>(r - 1)];
  return true;
}

// The entry stays in the list, so its row remains and the repaint looks up its vote afresh.
// Buttons are disabled before the controller call, so if that call enables them again, the new
// state stands.
void THandleBadReadingsForm::Resolve(BYTE vote) {
  DWORD voter = 0;
  if (!CurrentVoter(voter)) return;
  EnableResolutionButtons(false);
  if (ConfController) ConfController->SetVoteManually(voter, vote);
  BadReadingShowStringGrid->Invalidate();
}

void THandleBadReadingsForm::YesButtonClick(TObject*) { Resolve(VoteYes); }
void THandleBadReadingsForm::NoButtonClick(TObject*) { Resolve(VoteNo); }
void THandleBadReadingsForm::AbstainButtonClick(TObject*) { Resolve(VoteAbstain); }
void THandleBadReadingsForm::NoVoteButtonClick(TObject*) { Resolve(VoteNone); }

void THandleBadReadingsForm::TryAgainButtonClick(TObject*) {
  DWORD voter = 0;
  if (!CurrentVoter(voter)) return;
  EnableResolutionButtons(false);
  TDrawGrid* g = BadReadingShowStringGrid;
  // Taken before the row count shrinks, because removing the last row can move the grid's
  // selection.
  const std::size_t entry = static_cast<std::size_t>(g->Row() - 1);
  // With only one entry left the row is kept as the blank placeholder and Tag drops to 0;
  // otherwise one row goes.
  if (g->RowCount() < 3) {
    g->Tag = 0;
  } else {
    g->Tag = 1;
    g->SetRowCount(g->RowCount() - 1);
  }
  if (ConfController) ConfController->RereadVote(voter);
  // CurrentVoter has already established that MainForm is not null.
  std::vector<DWORD>& voters = MainForm->BadReadingVoters;
  voters.erase(voters.begin() + static_cast<std::ptrdiff_t>(entry));
  g->Invalidate();
}

// Any answer but Yes leaves the form open with nothing changed. The voter list and grid rows are
// not cleared here even on Yes.
void THandleBadReadingsForm::FinishVoteButtonClick(TObject*) {
  if (ShowMainMessage(LoadStr(StrFinishQuestion), mainmessage::IconQuestion, mainmessage::ButtonsYesNo, 0) !=
      mainmessage::AnswerYes)
    return;
  if (ConfController) ConfController->AcceptBadReadings();
  if (VoteDashForm) VoteDashForm->HandleBadReadingsButton->SetEnabled(false);
  Close();
}

void THandleBadReadingsForm::OKButtonClick(TObject*) { Close(); }
