#pragma once
// The vote window: the operator's control of one vote after another while
// it is open. Opening puts the engine in vote mode and enables the present
// voters' units; the operator sets the time, the type and what Yes and No
// mean, starts, follows, ends early, cancels or clears a vote; a finished
// vote's texts go into the delegate table and its result is printed and
// exported, automatically when so set. Closing ends the vote mode and
// returns the hall to the speaker lists.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/visual/dialogs.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/menus.h"
#include "platform/visual/stdctrls.h"

class TScMenuButton;
class TQuickRep;
struct TReportJob;

// The tally as the primary display shows it.
struct TVoteDisplayTally {
  String Yes, No, Abstain, Total, Absent;  // weights and the absent count as text
  int YesPercent = 0, NoPercent = 0, AbstainPercent = 0;
};

// The primary display and its seat plan as the vote drives them. Every
// member does nothing here; the display plugs in an implementation
// (VoteDisplay()), tests one that watches.
class TVoteDisplay {
public:
  virtual ~TVoteDisplay() = default;
  // Mode 0 table, 1 bar graph, 2 time, 3 summary, 4 seats.
  virtual void SetVoteDisplay(int) {}
  virtual bool Visible() { return false; }
  virtual void SetShown(bool) {}
  // Back to the speaker queue, its tables and the main window's repainted.
  virtual void ShowSpeakerQueue() {}
  virtual void SetMatter(const String&) {}
  virtual void SetYesDescription(const String&) {}
  virtual void SetNoDescription(const String&) {}
  virtual void SetTimeLeft(const String&) {}
  virtual void ShowTally(const TVoteDisplayTally&) {}
  // The vote table: one row per voter below the heading, row 1 shown.
  virtual void SetVoteListRows(int) {}
  virtual void RepaintVoteList() {}
  virtual void SetVoteListRedraw(bool) {}
  // The seat view's seats, background and the present voters' seats; false
  // when the view does not exist.
  virtual bool LoadSeatView(int) { return false; }
  virtual void FreeSeatView() {}
  // The seats' symbols whose blink flag is set, drawn in that phase.
  virtual void BlinkSeats(bool) {}
};
TVoteDisplay& VoteDisplay();
// Puts a display in place (null: the one that does nothing).
void SetVoteDisplay(TVoteDisplay* display);

class TVoteDashForm : public TForm {
public:
  explicit TVoteDashForm(TComponent* AOwner);
  ~TVoteDashForm() override;

  // ---- Components of the description.
  TLabel* MatterOrderLabel = nullptr;
  TEdit* MatterOrderEdit = nullptr;
  TLabel* MatterLabel = nullptr;
  TEdit* MatterEdit = nullptr;
  TButton* NextMatterButton = nullptr;
  TButton* EditAgendaButton = nullptr;
  TLabel* VoteTimeEditLabel = nullptr;
  TEdit* VoteTimeEdit = nullptr;
  TLabel* YesVoteDescriptionLabel = nullptr;
  TEdit* YesVoteDescriptionEdit = nullptr;
  TLabel* NoVoteDescriptionLabel = nullptr;
  TEdit* NoVoteDescriptionEdit = nullptr;
  TRadioGroup* VoteType = nullptr;
  TButton* VoteExecuteButton = nullptr;
  TRadioGroup* ShowVoteDuringSelectRadioGroup = nullptr;
  TRadioGroup* ShowVoteAfterSelectRadioGroup = nullptr;
  TLabel* VoteInfoCaption = nullptr;
  TEdit* VoteInfoEdit = nullptr;
  // Why the line to the central unit keeps the vote from running, while it does.
  TLabel* LineNote = nullptr;
  TLabel* NumberOfVotersLabel = nullptr;
  TEdit* NumberOfVotersShow = nullptr;
  TLabel* VoteTimeLeftLabel = nullptr;
  TEdit* VoteTimeLeftShow = nullptr;
  TLabel* NumberOfVotesMadeLabel = nullptr;
  TEdit* NumberOfVotesMadeShow = nullptr;
  TLabel* BadVoteReadingsLabel = nullptr;
  TEdit* BadVoteReadingsShow = nullptr;
  TButton* HandleBadReadingsButton = nullptr;
  TLabel* YesVotesLabel = nullptr;
  TEdit* YesVotesShow = nullptr;
  TLabel* NoVotesLabel = nullptr;
  TEdit* NoVotesShow = nullptr;
  TLabel* AbstainVotesLabel = nullptr;
  TEdit* AbstainVotesShow = nullptr;
  TLabel* AbsentVotesLabel = nullptr;
  TEdit* AbsentVotesShow = nullptr;
  TLabel* NumberOfFinalVoteReadingsLeftLabel = nullptr;
  TEdit* NumberOfFinalVoteReadingsLeftShow = nullptr;
  TButton* StartVoteButton = nullptr;
  TButton* VoteDoneButton = nullptr;
  TButton* CancelVoteButton = nullptr;
  TButton* ClearVoteSystemButton = nullptr;
  TButton* ExitVoteButton = nullptr;
  TScMenuButton* PrintVoteResultButton = nullptr;
  TScMenuButton* ExportVoteResultButton = nullptr;
  TPopupMenu* PrintVotePopupMenu = nullptr;
  TMenuItem* ShortVoteResultPopupMenu = nullptr;
  TMenuItem* LongVoteResultPopupMenu = nullptr;
  TMenuItem* PrintShortAutomaticPopupMenu = nullptr;
  TMenuItem* PrintLongAutomaticPopupMenu = nullptr;
  TPopupMenu* ExportPopupMenu = nullptr;
  TMenuItem* ExportShortVoteResultPopupMenu = nullptr;
  TMenuItem* ExportLongVoteResultPopupMenu = nullptr;
  TMenuItem* ExportShortVoteResultAsRTFAutomaticallyPopupMenu = nullptr;
  TMenuItem* ExportLongVoteResultAsRTFAutomaticallyPopupMenu = nullptr;
  TSaveDialog* SaveDialog = nullptr;

  // ---- State.
  bool VoteStarted = false;
  bool ResultPrinted = false, ResultExported = false;
  bool YesDescriptionChanged = false, NoDescriptionChanged = false, MatterChanged = false;
  bool Resetting = false;
  bool SuppressShowChoice = false;
  bool SavedDelegateFilter = false;
  String SavedDelegateIndex;
  bool ClearAccepted = false;
  int DuringVoteDisplayMode = 0, AfterVoteDisplayMode = 0;
  bool SeatViewLoaded = false;
  int BlinkTicks = 0;
  bool BlinkPhase = false;

  // The pause of the display delay and after a print or export; tests
  // shorten it. Processes the main thread's messages meanwhile.
  std::function<void(DWORD ms)> Pause;

  // ---- Operations for the main window and the dialog.
  void ShowWaitingForStart();
  void ClearVoteControls();
  void ClearVoteDisplay();
  void RebuildVoteList();
  void StartEnabling();
  void StopEnabling();
  // The main window controls the central unit again: the enabling starts
  // again by itself unless a vote or its result is on view.
  void LineBack();
  // Whether the engine controls the central unit on a line that is there,
  // so that units can be enabled and votes read.
  bool LineUp() const;
  enum class LineNoteKind : BYTE { None, NoLine, VoteFailed };
  LineNoteKind LineNoteShown() const { return lineNote_; }
  void BlinkSeatSymbols();
  void VoteFinished(BYTE result);
  // False when the table could not be written (nothing of it is kept).
  bool StoreSeatNumbers();
  bool StoreVoteResults();
  void ClearVoteResults();
  // The automatic export's file: the folder followed by the name built from
  // the matter and the vote counter, never one that exists.
  String AutomaticExportFile(bool full) const;
  // The result's own name, without folder or extension: the matter (or
  // "Vorlan Control"), " - Short_" or " - Full_", and the vote's number.
  String ResultFileName(bool full) const;

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void VoteExecuteButtonClick(TObject* Sender);
  void VoteTypeClick(TObject* Sender);
  void YesVoteDescriptionEditChange(TObject* Sender);
  void NoVoteDescriptionEditChange(TObject* Sender);
  void StartVoteButtonClick(TObject* Sender);
  void VoteDoneButtonClick(TObject* Sender);
  void CancelVoteButtonClick(TObject* Sender);
  void ClearVoteSystemButtonClick(TObject* Sender);
  void ExitVoteButtonClick(TObject* Sender);
  void MatterEditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void MatterEditChange(TObject* Sender);
  void EditAgendaButtonClick(TObject* Sender);
  void NextMatterButtonClick(TObject* Sender);
  void VoteTimeEditKeyPress(TObject* Sender, char32_t& Key);
  void VoteTimeEditExit(TObject* Sender);
  void ShowVoteDuringSelectRadioGroupClick(TObject* Sender);
  void ShowVoteAfterSelectRadioGroupClick(TObject* Sender);
  void HandleBadReadingsButtonClick(TObject* Sender);
  void ShortVoteResultPopupMenuClick(TObject* Sender);
  void LongVoteResultPopupMenuClick(TObject* Sender);
  void PrintShortAutomaticPopupMenuClick(TObject* Sender);
  void PrintLongAutomaticPopupMenuClick(TObject* Sender);
  void ExportShortVoteResultPopupMenuClick(TObject* Sender);
  void ExportShortVoteResultAsRTFAutomaticallyPopupMenuClick(TObject* Sender);
  void ExportLongVoteResultAsRTFAutomaticallyPopupMenuClick(TObject* Sender);
  void SaveDialogTypeChange(TObject* Sender);

  // The short or the long report of the vote's type.
  TQuickRep* CreateReportFor(bool full, TComponent* owner) const;

private:
  TControl* FindMainControl(const char* name) const;
  void EnableSettings(bool on);
  void EnableResultMenus(bool on);
  void ShowMatter();
  void ShowTimeLeftOfEdit();
  void NewProgress(TComponent* owner, int max, const String& caption);
  void FreeProgress();
  TQuickRep* CreateReport(bool full, TComponent* owner) const;
  // The print or export of the short or the full result, named by the vote.
  TReportJob ReportJob(bool full);
  bool PrintResult(bool full);
  bool ExportAutomatically(bool full);
  void EnablingEnded();
  // The enabling with its progress window, only on a line the engine
  // controls; without one the note says why nothing is enabled.
  void EnableWithProgress(TComponent* owner);
  void ShowLineNote(LineNoteKind kind);
  LineNoteKind lineNote_ = LineNoteKind::None;
  String lastStoreError_;
  bool aborting_ = false, closing_ = false;
  // The enabling's end is watched while it runs: a unit's lost acknowledgement
  // ends it before every voter is enabled.
  TTimer* enablingWatch_ = nullptr;
  bool enablingRuns_ = false;
  BYTE pendingEnd_ = 0;  // an end posted during the abort's wait
};

// Made at start; null before that and after the program's end.
extern TVoteDashForm* VoteDashForm;
// The vote window made, plugged into the main window's links and the
// reports, and the engine's vote side pointed at the main window.
void CreateVoteWindow();
// The vote reports read the finished vote from the windows and the engine.
void PlugVoteReports();
