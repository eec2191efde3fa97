#pragma once
// The seating editor: one grid row per seat, with its ordinary delegate, the
// delegate now in the seat, presence, voting right, unit and camera preset.
// Before a conference the operator builds the seats; during one he seats
// substitutes and marks delegates present and absent, which the seating
// rules write to the attendance log. It prints and exports the participant
// lists, finds a delegate by name and rebuilds the seat snapshot whenever it
// loses the focus.
#include <cstdint>
#include <functional>

#include "database/DataModule1.h"
#include "platform/visual/forms.h"

class SeatInfoStore;
class TDBGrid;
class TFindDialog;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TSaveDialog;
class TSeatingByNameQuickReport;

// What the editor reaches in windows built elsewhere; each link that is
// empty does nothing.
struct TEditSeatingLinks {
  // The seat snapshot the engine and the windows read.
  SeatInfoStore* Snapshot = nullptr;
  // The main window's menu item of the editor, checked while it shows.
  std::function<void(bool checked)> CheckMenu;
  // The delegate chosen in the register (the delegate editor's current
  // delegate); without it the delegate table's current row. Null: none.
  std::function<Variant()> ChosenDelegate;
};
TEditSeatingLinks& EditSeatingLinks();

class TEditSeatingForm : public TForm, public SeatingEditorState {
public:
  explicit TEditSeatingForm(TComponent* AOwner);
  ~TEditSeatingForm() override;

  // ---- Components of the description.
  TDBGrid* SeatingDBGrid = nullptr;
  TPopupMenu* SeatingPopupMenu = nullptr;
  TMenuItem* SelectDelegatePopupMenu = nullptr;
  TMenuItem* ReplaceDelegatePopupMenu = nullptr;
  TMenuItem* DelegateNotPresentPopupMenu = nullptr;
  TMenuItem* OrdinaryDelegatePopupMenu = nullptr;
  TMenuItem* NoDelegatePopupMenu = nullptr;
  TMenuItem* NewSeatPopupMenu = nullptr;
  TMenuItem* EraseSeatPopupMenu = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* FileMenu = nullptr;
  TMenuItem* PrintMenu = nullptr;
  TMenuItem* PrintParticipantsBySeatMenu = nullptr;
  TMenuItem* PrintParticipantsByNameMenu = nullptr;
  TMenuItem* ExportMenu = nullptr;
  TMenuItem* ExportParticipantsBySeatMenu = nullptr;
  TMenuItem* ExportParticipantsByNameMenu = nullptr;
  TMenuItem* CloseMenu = nullptr;
  TMenuItem* EditMenu = nullptr;
  TMenuItem* SelectDelegateMenu = nullptr;
  TMenuItem* ReplaceDelegateMenu = nullptr;
  TMenuItem* DelegateNotPresentMenu = nullptr;
  TMenuItem* OrdinaryDelegateMenu = nullptr;
  TMenuItem* NoDelegateMenu = nullptr;
  TMenuItem* AllDelegatesOrdinaryMenu = nullptr;
  TMenuItem* AllDelegatesVoteMenu = nullptr;
  TMenuItem* NewSeatMenu = nullptr;
  TMenuItem* EraseSeatMenu = nullptr;
  TMenuItem* SearchMenu = nullptr;
  TMenuItem* SearchNameMenu = nullptr;
  TMenuItem* ShowMenu = nullptr;
  TMenuItem* ShowOrdinaryMenu = nullptr;
  TMenuItem* ShowUnitIDMenu = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TFindDialog* FindDialog = nullptr;

  // ---- State (PreviousDelegateID, PreviousOrdinaryDelegateID, SelectAction,
  // ReplaceAction and PresentText come with SeatingEditorState).
  // Widths of the two ordinary-delegate columns and of the unit-id column,
  // kept while they are hidden.
  std::uint32_t OrdinaryNameColumnWidth = 0;
  std::uint32_t OrdinaryOrganisationColumnWidth = 0;
  std::uint32_t UnitIDColumnWidth = 0;
  // The delegate table's filtering and index during the list by name.
  bool SavedDelegateFiltered = false;
  String SavedDelegateIndexName;
  String AbsentText;    // "Nej"
  String NotVotingText;  // "Nej"
  String VotingText;     // "Ja"

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormDeactivate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void SeatingDBGridColEnter(TObject* Sender);
  void SeatingDBGridColExit(TObject* Sender);
  void SeatingDBGridDblClick(TObject* Sender);
  void SeatingDBGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void SelectDelegateMenuClick(TObject* Sender);
  void ReplaceDelegateMenuClick(TObject* Sender);
  void DelegateNotPresentMenuClick(TObject* Sender);
  void OrdinaryDelegateMenuClick(TObject* Sender);
  void NoDelegateMenuClick(TObject* Sender);
  void AllDelegatesOrdinaryMenuClick(TObject* Sender);
  void AllDelegatesVoteMenuClick(TObject* Sender);
  void NewSeatMenuClick(TObject* Sender);
  void EraseSeatMenuClick(TObject* Sender);
  void ShowOrdinaryMenuClick(TObject* Sender);
  void ShowUnitIDMenuClick(TObject* Sender);
  void SearchNameMenuClick(TObject* Sender);
  void FindDialogFind(TObject* Sender);
  void PrintParticipantsBySeatMenuClick(TObject* Sender);
  void ExportParticipantsBySeatMenuClick(TObject* Sender);
  void PrintParticipantsByNameMenuClick(TObject* Sender);
  void ExportParticipantsByNameMenuClick(TObject* Sender);
  void CloseMenuClick(TObject* Sender);

  // The column widths from the settings (also after the database manager
  // closed); and back into them.
  void LoadColumnWidths();
  void SaveColumnWidths();
  void SetupColumns();
  void UpdateMenus();
  void ShowOrdinaryColumns(bool show);
  void ShowUnitIDColumn(bool show);
  // The seat snapshot read again from the seating table.
  void RebuildSeatInfo();
  // The conference window's switch of the items that seat nobody or every
  // ordinary delegate.
  void EnableSeatingMenus(bool enabled);

  // The list by name: the seated ordinary delegates marked with their seat
  // and the report told of them and of their substitutes; and everything
  // back as it was afterwards.
  void PrepareParticipantsByName(TSeatingByNameQuickReport& report);
  void EndParticipantsByName();

private:
  bool byNamePrepared_ = false;
  bool posting_ = false;  // PostPendingSeat is running
  // The field of the grid's selected column ("" when none).
  String SelectedFieldName() const;
  Variant ChosenDelegate() const;
  // Posts a seat being edited or inserted; false when the rules refused it.
  bool PostPendingSeat();
  void ParticipantsByName(bool print);
};

// Made at start; null before that and after the program's end.
extern TEditSeatingForm* EditSeatingForm;

// The seating rules off while a writer of many seats works (the double
// click, the roll call), as they were afterwards.
class SeatingChecksOff {
public:
  SeatingChecksOff();
  ~SeatingChecksOff();
  SeatingChecksOff(const SeatingChecksOff&) = delete;
  SeatingChecksOff& operator=(const SeatingChecksOff&) = delete;

private:
  bool saved_;
};

// The hourglass while a long command runs, however it ends.
class HourglassCursor {
public:
  HourglassCursor();
  ~HourglassCursor();
  HourglassCursor(const HourglassCursor&) = delete;
  HourglassCursor& operator=(const HourglassCursor&) = delete;

private:
  short saved_;
};
