/*
 * Runs the seating editor, a grid on the seating table whose commands act on the current seat and
 * on the delegate chosen in the register. UpdateMenus decides from the row, the selected column
 * and the conference state which commands are on. Changes of the seated delegate, presence and
 * voting mostly pass through StoreSeat, which during a conference joins the seat and its
 * attendance log in one transaction. A seat still being typed has to go through PostPendingSeat
 * before a search, a double click or a report moves or reads the table. The words for yes and no
 * are shared by the grid, the comparisons and the seat snapshot.
 */
#include "database/EditSeating.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "database/EditDatabase.h"
#include "database/EditorSettings.h"
#include "database/QRFrame.h"
#include "database/QRSeating.h"
#include "database/QRSeatingByName.h"
#include "database/SeatSnapshot.h"
#include "engine/regstri.h"
#include "platform/data/db.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/runtime/classes.h"
#include "platform/runtime/textcase.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/menus.h"
#include "platform/visual/printers.h"

// The destructor sets this back to null when it points at the form being destroyed.
TEditSeatingForm* EditSeatingForm = nullptr;

namespace {

constexpr int StrSeatingEditorCaption = 11000;
constexpr int StrNoText = 2;
constexpr int StrEraseQuestion = 42;
constexpr int StrAllOrdinaryQuestion = 11057;
constexpr int StrSeatingEditorYes = 11200, StrSeatingEditorNo = 11201;
constexpr int StrOrdinaryDuringConference = 11211;
constexpr int StrPresentWithoutUnit = 11212;
constexpr int StrSearchDone = 11222;

// The grid's columns by field name: title, read-only, and the width a
// column has until the operator sizes it (the lookups' field sizes would
// make the names and organisations a screen wide). Presence and voting right
// take no typed text: a typed "Ja" would make a seat present without a unit
// and pass by the attendance log, a typed "JA" would make it silently absent;
// the double click and the seat commands change them, with their checks.
struct ColumnText {
  const char* field;
  int title;
  bool readOnly;
  int width;
};
constexpr ColumnText Columns[] = {
    {"SeatNumber", 11100, false, 50},
    {"OrdinaryDelegateNameLookup", 11110, false, 160},
    {"OrdinaryDelegateOrganisationLookup", 11112, true, 130},
    {"DelegateNameLookup", 11102, false, 160},
    {"DelegateOrganisationLookup", 11112, true, 130},
    {"DelegateFunctionLookup", 11114, true, 110},
    {"Present", 11104, true, 80},
    {"Voting", 11116, true, 60},
    {"DelegateUnitID", 11108, false, 80},
    {"CameraPreset", 11118, false, 64},
};

// Compared with the selected column to decide whether a command means the seat's ordinary delegate
// or the one sitting there now.
const char OrdinaryName[] = "OrdinaryDelegateNameLookup";
const char OrdinaryOrganisation[] = "OrdinaryDelegateOrganisationLookup";
const char DelegateName[] = "DelegateNameLookup";
const char UnitID[] = "DelegateUnitID";

// Ties the names in the form description to the members and handlers of the class. It has to run
// before the description is read, and call_once keeps a second form from registering again.
void SeatingEditorRegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    using F = TEditSeatingForm;
    // Static, so that the registration outlives this function and serves later forms too.
    static const TRegisterClass<F, TForm> reg("TEditSeatingForm", {
        Field("SeatingDBGrid", &F::SeatingDBGrid),
        Field("SeatingPopupMenu", &F::SeatingPopupMenu),
        Field("SelectDelegatePopupMenu", &F::SelectDelegatePopupMenu),
        Field("ReplaceDelegatePopupMenu", &F::ReplaceDelegatePopupMenu),
        Field("DelegateNotPresentPopupMenu", &F::DelegateNotPresentPopupMenu),
        Field("OrdinaryDelegatePopupMenu", &F::OrdinaryDelegatePopupMenu),
        Field("NoDelegatePopupMenu", &F::NoDelegatePopupMenu),
        Field("NewSeatPopupMenu", &F::NewSeatPopupMenu),
        Field("EraseSeatPopupMenu", &F::EraseSeatPopupMenu),
        Field("MainMenu1", &F::MainMenu1),
        Field("FileMenu", &F::FileMenu),
        Field("PrintMenu", &F::PrintMenu),
        Field("PrintParticipantsBySeatMenu", &F::PrintParticipantsBySeatMenu),
        Field("PrintParticipantsByNameMenu", &F::PrintParticipantsByNameMenu),
        Field("ExportMenu", &F::ExportMenu),
        Field("ExportParticipantsBySeatMenu", &F::ExportParticipantsBySeatMenu),
        Field("ExportParticipantsByNameMenu", &F::ExportParticipantsByNameMenu),
        Field("CloseMenu", &F::CloseMenu),
        Field("EditMenu", &F::EditMenu),
        Field("SelectDelegateMenu", &F::SelectDelegateMenu),
        Field("ReplaceDelegateMenu", &F::ReplaceDelegateMenu),
        Field("DelegateNotPresentMenu", &F::DelegateNotPresentMenu),
        Field("OrdinaryDelegateMenu", &F::OrdinaryDelegateMenu),
        Field("NoDelegateMenu", &F::NoDelegateMenu),
        Field("AllDelegatesOrdinaryMenu", &F::AllDelegatesOrdinaryMenu),
        Field("AllDelegatesVoteMenu", &F::AllDelegatesVoteMenu),
        Field("NewSeatMenu", &F::NewSeatMenu),
        Field("EraseSeatMenu", &F::EraseSeatMenu),
        Field("SearchMenu", &F::SearchMenu),
        Field("SearchNameMenu", &F::SearchNameMenu),
        Field("ShowMenu", &F::ShowMenu),
        Field("ShowOrdinaryMenu", &F::ShowOrdinaryMenu),
        Field("ShowUnitIDMenu", &F::ShowUnitIDMenu),
        Field("SaveDialog", &F::SaveDialog),
        Field("FindDialog", &F::FindDialog),
        Handler("FormCreate", &F::FormCreate),
        Handler("FormShow", &F::FormShow),
        Handler("FormHide", &F::FormHide),
        Handler("FormActivate", &F::FormActivate),
        Handler("FormDeactivate", &F::FormDeactivate),
        Handler("FormDestroy", &F::FormDestroy),
        Handler("SeatingDBGridColEnter", &F::SeatingDBGridColEnter),
        Handler("SeatingDBGridColExit", &F::SeatingDBGridColExit),
        Handler("SeatingDBGridDblClick", &F::SeatingDBGridDblClick),
        Handler("SeatingDBGridKeyDown", &F::SeatingDBGridKeyDown),
        Handler("SelectDelegateMenuClick", &F::SelectDelegateMenuClick),
        Handler("ReplaceDelegateMenuClick", &F::ReplaceDelegateMenuClick),
        Handler("DelegateNotPresentMenuClick", &F::DelegateNotPresentMenuClick),
        Handler("OrdinaryDelegateMenuClick", &F::OrdinaryDelegateMenuClick),
        Handler("NoDelegateMenuClick", &F::NoDelegateMenuClick),
        Handler("AllDelegatesOrdinaryMenuClick", &F::AllDelegatesOrdinaryMenuClick),
        Handler("AllDelegatesVoteMenuClick", &F::AllDelegatesVoteMenuClick),
        Handler("NewSeatMenuClick", &F::NewSeatMenuClick),
        Handler("EraseSeatMenuClick", &F::EraseSeatMenuClick),
        Handler("ShowOrdinaryMenuClick", &F::ShowOrdinaryMenuClick),
        Handler("ShowUnitIDMenuClick", &F::ShowUnitIDMenuClick),
        Handler("SearchNameMenuClick", &F::SearchNameMenuClick),
        Handler("FindDialogFind", &F::FindDialogFind),
        Handler("PrintParticipantsBySeatMenuClick", &F::PrintParticipantsBySeatMenuClick),
        Handler("ExportParticipantsBySeatMenuClick", &F::ExportParticipantsBySeatMenuClick),
        Handler("PrintParticipantsByNameMenuClick", &F::PrintParticipantsByNameMenuClick),
        Handler("ExportParticipantsByNameMenuClick", &F::ExportParticipantsByNameMenuClick),
        Handler("CloseMenuClick", &F::CloseMenuClick),
    });
  });
}


// Null without a data module or with the table closed, which the commands take as nothing to do. A
// result that is not null also means that DM1 is set, so callers use DM1 without a further test.
TTable* Seats() { return DM1 && DM1->SeatingTable->Active() ? DM1->SeatingTable : nullptr; }
TTable* SeatingEditorDelegates() { return DM1 && DM1->DelegateTable->Active() ? DM1->DelegateTable : nullptr; }

bool Running() { return DM1 && DM1->ConferenceRunning(); }

// Without a data module no box appears and the answer is mrOk. The yes/no questions here compare
// with mrYes, so they count as declined.
int Ask(const String& text, int icon, int buttons, int defaultButton = 0) {
  return DM1 ? DM1->Ask(text, icon, buttons, defaultButton) : mrOk;
}

// The seating table's data-aware controls off while a command works.
class ControlsOff {
public:
  // DisableControls and EnableControls are counted, so these guards may be nested. The table must
  // not be null and has to outlive the guard.
  explicit ControlsOff(TDataSet* t) : t_(t) { t_->DisableControls(); }
  ~ControlsOff() { t_->EnableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

private:
  TDataSet* t_;
};

// Runs a seat command's post; false when the posting checks refused it. A
// seat they refused stays in edit for the operator to correct; their
// message has been shown.
bool PostSeat(TTable* t) {
  // Catches the refusal of the posting checks alone. Any other error goes on to the caller, where
  // StoreSeat cancels the edit and shows the message.
  try {
    t->Post();
    return true;
  } catch (const EAbort&) {
    return false;
  }
}

using SeatChange = std::vector<std::pair<String, Variant>>;

// Stores the current seat with `change` made, with its data-aware controls
// off; `pending` sets the editor's log actions just before the post, and
// `after` writes what the seat's change logs besides. During a conference a
// seat's change also writes its attendance-log rows, here or in the rules
// after the post: both are stored or neither. An arrival logged for a seat
// the table refused would count (and pay) the delegate to the conference's
// end; a changed seat whose log row was refused would lose the old
// delegate's departure. A refusal leaves the seat as the tables hold it and
// no log change pending, and tells the operator why.
// The rules' messages are asked before that transaction opens: a message
// box runs the program's events, and a writer they run (a vote ending by its
// time) would fail on the open transaction, or join it and be taken back
// with it. Nothing inside the transaction asks.
void StoreSeat(TTable* t, SeatingEditorState& editor, const SeatChange& change, const std::function<void()>& pending,
               const std::function<void()>& after) {
  // Puts the row in edit, sets the fields and then names the log action. The action comes last, so
  // an Edit or a field that fails leaves none behind.
  auto write = [&] {
    t->Edit();
    for (const auto& [field, value] : change) t->FieldByName(field)->SetValue(value);
    if (pending) pending();
  };
  try {
    // Outside a conference there is no log row to keep in step, so the post runs without a
    // transaction, and a refused seat stays in edit.
    if (!Running()) {
      ControlsOff off(t);
      write();
      if (PostSeat(t) && after) after();
    } else {
      // A no here leaves before Edit, so the seat has not been touched.
      if (!DM1->AskSeatQuestions(t, change)) return;
      ControlsOff off(t);
      // Declared before the transaction, so it is destroyed after it: on a failure the transaction
      // ends first, then the questions are released, and the controls come back on last.
      TDM1::THeldQuestions held(*DM1);
      TDbTransaction both({t, DM1->DelegateLogTable});
      write();
      // Posts directly and not through PostSeat, which would swallow the refusal and let the code
      // run on to Commit.
      t->Post();
      if (after) after();
      both.Commit();
    }
  } catch (const Exception& e) {
    editor.SelectAction = {};
    editor.ReplaceAction = {};
    // The row has to leave edit before the refresh, so that the refused values are dropped and the
    // row is read again from the table.
    if (t->State() == dsEdit) t->Cancel();
    t->Refresh();
    if (DM1 && DM1->ShowError) DM1->ShowError(e.Message());
  }
}

// Takes the program's own clock text when that link is filled, otherwise the system time in the
// log's format.
String ClockText() {
  if (DM1 && DM1->CurrentTimeText) return DM1->CurrentTimeText();
  return LogTimeText(Now());
}

// Whether the name holds the text, in upper case unless the case must match.
bool NameHolds(const String& name, const String& text, bool matchCase) {
  // An empty search text is contained in every name, with or without case matching.
  if (matchCase) return name.find(text) != String::npos;
  return AnsiUpperCase(name).find(AnsiUpperCase(text)) != String::npos;
}

}  // namespace

// Keeps the state it found instead of assuming the checks were on, so an inner guard does not
// switch them on while an outer one still wants them off.
SeatingChecksOff::SeatingChecksOff() : saved_(DM1 ? DM1->SeatingChecksEnabled : true) {
  if (DM1) DM1->SeatingChecksEnabled = false;
}

SeatingChecksOff::~SeatingChecksOff() {
  if (DM1) DM1->SeatingChecksEnabled = saved_;
}

// Remembers the cursor in force, so that nested waits end with the cursor the outermost one found.
HourglassCursor::HourglassCursor() : saved_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }

HourglassCursor::~HourglassCursor() { Screen->SetCursor(saved_); }

// Made at the first call, so it can be filled before any seating form exists.
TEditSeatingLinks& EditSeatingLinks() {
  static TEditSeatingLinks links;
  return links;
}

TEditSeatingForm::TEditSeatingForm(TComponent* AOwner) : TForm(AOwner) {
  SeatingEditorRegisterOnce();
  // The description names the data module's source as "DM1.SeatingDS".
  ReportServices();
  // Creates the controls and fills the registered members by name. The lines above have to run
  // first, and AfterConstruction after it, since the creation handler uses those members.
  ReadComponentRes(this);
  // A form made with new (not through the application) is created here.
  AfterConstruction();
}

// BeforeDestruction is called here while the object is still a whole TEditSeatingForm, so the
// destroy handler can read its position. The shared pointers are cleared when they point at this
// form, which leaves a newer form's entry alone.
TEditSeatingForm::~TEditSeatingForm() {
  BeforeDestruction();
  if (DM1 && DM1->SeatingEditor == this) DM1->SeatingEditor = nullptr;
  if (EditSeatingForm == this) EditSeatingForm = nullptr;
}

// ---------------------------------------------------------------- creation

void TEditSeatingForm::FormCreate(TObject*) {
  using namespace regstri;
  // A setting not stored yet falls back to the position and size from the form description.
  SetBounds(ReadEditorSetting(EditSeatingFormLeft, Left()), ReadEditorSetting(EditSeatingFormTop, Top()),
            ReadEditorSetting(EditSeatingFormWidth, Width()), ReadEditorSetting(EditSeatingFormHeight, Height()));
  SetCaption(LoadStr(StrSeatingEditorCaption));
  // The widths come first because SetupColumns widens a column too narrow for its title; the other
  // way round a stored width would undo that. Hiding the columns follows, since it keeps the width
  // they have by then.
  LoadColumnWidths();
  SetupColumns();
  ShowOrdinaryMenu->SetChecked(false);
  ShowOrdinaryColumns(false);
  ShowUnitIDMenu->SetChecked(false);
  ShowUnitIDColumn(false);

  const struct {
    TMenuItem* item;
    int text;
  } captions[] = {
      {FileMenu, 11150},
      {PrintMenu, 11152},
      {PrintParticipantsBySeatMenu, 11154},
      {PrintParticipantsByNameMenu, 11155},
      {ExportMenu, 11160},
      {ExportParticipantsBySeatMenu, 11162},
      {ExportParticipantsByNameMenu, 11163},
      {CloseMenu, 11164},
      {EditMenu, 11050},
      {SelectDelegateMenu, 11051},
      {SelectDelegatePopupMenu, 11051},
      {ReplaceDelegateMenu, 11058},
      {ReplaceDelegatePopupMenu, 11058},
      {DelegateNotPresentMenu, 11059},
      {DelegateNotPresentPopupMenu, 11059},
      {OrdinaryDelegateMenu, 11052},
      {OrdinaryDelegatePopupMenu, 11052},
      {NoDelegateMenu, 11053},
      {NoDelegatePopupMenu, 11053},
      {AllDelegatesOrdinaryMenu, 11056},
      {AllDelegatesVoteMenu, 11060},
      {NewSeatMenu, 11054},
      {NewSeatPopupMenu, 11054},
      {EraseSeatMenu, 11055},
      {EraseSeatPopupMenu, 11055},
      {SearchMenu, 11220},
      {SearchNameMenu, 11221},
      {ShowMenu, 11075},
      {ShowOrdinaryMenu, 11076},
      {ShowUnitIDMenu, 11077},
  };
  for (const auto& c : captions) c.item->SetCaption(LoadStr(c.text));
  // The commands that need a seat or a chosen delegate start switched off; UpdateMenus turns them
  // on when the row and column allow it.
  for (TMenuItem* m : {SelectDelegateMenu, SelectDelegatePopupMenu, ReplaceDelegateMenu, ReplaceDelegatePopupMenu,
                       DelegateNotPresentMenu, DelegateNotPresentPopupMenu, OrdinaryDelegateMenu,
                       OrdinaryDelegatePopupMenu, NoDelegateMenu, NoDelegatePopupMenu, NewSeatPopupMenu,
                       EraseSeatMenu, EraseSeatPopupMenu})
    m->SetEnabled(false);
  for (TMenuItem* m : {AllDelegatesOrdinaryMenu, AllDelegatesVoteMenu, NewSeatMenu}) m->SetEnabled(true);
  // The data module's printer count goes before the platform's when it is given. With no printer
  // the print menu is off, while the exports stay available.
  const int printers = DM1 && DM1->PrinterCount ? DM1->PrinterCount() : ::PrinterCount();
  if (printers == 0) PrintMenu->SetEnabled(false);

  SelectAction = {};
  ReplaceAction = {};
  if (DM1) DM1->SeatingEditor = this;
  // Has to follow SetupColumns, because the snapshot is given the words for present and voting
  // that are loaded there.
  RebuildSeatInfo();
  if (DM1 && DM1->SplashStep) DM1->SplashStep();
}

// Stores position and size; the column widths are stored when the window hides.
void TEditSeatingForm::FormDestroy(TObject*) {
  using namespace regstri;
  WriteEditorSetting(EditSeatingFormLeft, Left());
  WriteEditorSetting(EditSeatingFormTop, Top());
  WriteEditorSetting(EditSeatingFormWidth, Width());
  WriteEditorSetting(EditSeatingFormHeight, Height());
}

// Sets the titles and read-only marks from Columns and loads the words for presence and voting. It
// works on the columns the grid has at the moment, so it has to run again when they are made anew.
void TEditSeatingForm::SetupColumns() {
  for (int i = 0; i < SeatingDBGrid->ColumnCount(); ++i) {
    TColumn* c = SeatingDBGrid->Columns(i);
    const String field = c->FieldName();
    // A column missing from the table above keeps this text as its title and can be typed in.
    int title = StrNoText;
    bool readOnly = false;
    for (const ColumnText& t : Columns)
      if (field == t.field) {
        title = t.title;
        readOnly = t.readOnly;
      }
    c->SetTitle(LoadStr(title));
    c->SetReadOnly(readOnly);
    // A title longer than the field's own label is shown whole.
    const int titleWidth = SeatingDBGrid->Canvas()->TextWidth(c->Title()) + 8;
    // Widens but does not narrow. With a title 90 pixels wide the least width is 98: a column of
    // 80 grows to 98, one of 130 stays.
    if (c->Width() < titleWidth) c->SetWidth(titleWidth);
    if (field == "Present") {
      AbsentText = LoadStr(StrSeatingEditorNo);
      PresentText = LoadStr(StrSeatingEditorYes);
      // The default handed over for presence is the word for no, while the one for voting below is
      // the word for yes: absent, but with the right to vote.
      if (DM1) DM1->SetDefaultPresent(AbsentText);
    } else if (field == "Voting") {
      NotVotingText = LoadStr(StrSeatingEditorNo);
      VotingText = LoadStr(StrSeatingEditorYes);
      if (DM1) DM1->SetDefaultVoting(VotingText);
    }
  }
  // The words stand also while the tables are closed (no columns then).
  if (PresentText.empty()) PresentText = LoadStr(StrSeatingEditorYes);
  // Each word is filled separately if still empty, so that later comparisons with the seat's text
  // do not run against an empty word.
  if (AbsentText.empty()) AbsentText = LoadStr(StrSeatingEditorNo);
  if (VotingText.empty()) VotingText = LoadStr(StrSeatingEditorYes);
  if (NotVotingText.empty()) NotVotingText = LoadStr(StrSeatingEditorNo);
}

// ---------------------------------------------------------------- columns

void TEditSeatingForm::LoadColumnWidths() {
  for (int i = 0; i < SeatingDBGrid->ColumnCount(); ++i) {
    TColumn* c = SeatingDBGrid->Columns(i);
    int designed = c->Width();
    for (const ColumnText& t : Columns)
      if (c->FieldName() == t.field) designed = t.width;
    // The stored width wins, then the width in Columns, then the one the grid column already has.
    // SeatNumber without a stored setting gets 50.
    const int width = ReadEditorSetting(regstri::EditSeatingFieldWidth + c->FieldName(), designed);
    c->SetWidth(width);
    // A hidden column shows with this width when it comes back.
    if (c->FieldName() == OrdinaryName) OrdinaryNameColumnWidth = static_cast<std::uint32_t>(width);
    else if (c->FieldName() == OrdinaryOrganisation)
      OrdinaryOrganisationColumnWidth = static_cast<std::uint32_t>(width);
    else if (c->FieldName() == UnitID) UnitIDColumnWidth = static_cast<std::uint32_t>(width);
  }
}

void TEditSeatingForm::SaveColumnWidths() {
  // Hidden ordinary columns are brought back first, so that the loop reads their real widths.
  // FormShow hides them again according to the menu's check mark.
  ShowOrdinaryColumns(true);
  for (int i = 0; i < SeatingDBGrid->ColumnCount(); ++i) {
    TColumn* c = SeatingDBGrid->Columns(i);
    int width = c->Width();
    // The unit-id column stores the width it shows with, also while hidden.
    if (c->FieldName() == UnitID && !c->Visible()) width = static_cast<int>(UnitIDColumnWidth);
    WriteEditorSetting(regstri::EditSeatingFieldWidth + c->FieldName(), width);
  }
}

// Shows or hides the two columns of the ordinary delegate. Calling it twice with the same value
// changes nothing the second time.
void TEditSeatingForm::ShowOrdinaryColumns(bool show) {
  for (int i = 0; i < SeatingDBGrid->ColumnCount(); ++i) {
    TColumn* c = SeatingDBGrid->Columns(i);
    // Points at the member that remembers this column's width, or is null for the columns this
    // method leaves alone.
    std::uint32_t* kept = c->FieldName() == OrdinaryName           ? &OrdinaryNameColumnWidth
                          : c->FieldName() == OrdinaryOrganisation ? &OrdinaryOrganisationColumnWidth
                                                                   : nullptr;
    if (!kept) continue;
    if (show) {
      // The kept width is applied on the change from hidden to visible. A column already shown
      // keeps the width the operator gave it.
      if (!c->Visible()) {
        c->SetWidth(static_cast<int>(*kept));
        c->SetVisible(true);
      }
    } else if (c->Visible()) {
      *kept = static_cast<std::uint32_t>(c->Width());
      c->SetVisible(false);
    }
  }
}

// Works like ShowOrdinaryColumns for the single unit-id column: the width is remembered on hiding
// and given back on showing.
void TEditSeatingForm::ShowUnitIDColumn(bool show) {
  for (int i = 0; i < SeatingDBGrid->ColumnCount(); ++i) {
    TColumn* c = SeatingDBGrid->Columns(i);
    if (c->FieldName() != UnitID) continue;
    if (show) {
      if (!c->Visible()) {
        c->SetWidth(static_cast<int>(UnitIDColumnWidth));
        c->SetVisible(true);
      }
    } else if (c->Visible()) {
      UnitIDColumnWidth = static_cast<std::uint32_t>(c->Width());
      c->SetVisible(false);
    }
  }
}

// The check mark holds the state. It is turned over first and the columns then follow it; FormShow
// reads the same mark.
void TEditSeatingForm::ShowOrdinaryMenuClick(TObject*) {
  ShowOrdinaryMenu->SetChecked(!ShowOrdinaryMenu->Checked());
  ShowOrdinaryColumns(ShowOrdinaryMenu->Checked());
}

void TEditSeatingForm::ShowUnitIDMenuClick(TObject*) {
  ShowUnitIDMenu->SetChecked(!ShowUnitIDMenu->Checked());
  ShowUnitIDColumn(ShowUnitIDMenu->Checked());
}

// ---------------------------------------------------------------- showing, focus

void TEditSeatingForm::FormShow(TObject*) {
  if (EditSeatingLinks().CheckMenu) EditSeatingLinks().CheckMenu(true);
  // Needed at each showing, because saving the widths at the last hiding made the ordinary columns
  // visible.
  ShowOrdinaryColumns(ShowOrdinaryMenu->Checked());
  if (TTable* t = Seats()) t->Refresh();
  SeatingDBGrid->Repaint();
  UpdateMenus();
}

void TEditSeatingForm::FormHide(TObject*) {
  if (EditSeatingLinks().CheckMenu) EditSeatingLinks().CheckMenu(false);
  SaveColumnWidths();
}

void TEditSeatingForm::FormActivate(TObject*) { UpdateMenus(); }

// The order matters: the typed seat is posted first so that the snapshot includes it, and the
// buffers are flushed last so that the post goes with them.
void TEditSeatingForm::FormDeactivate(TObject*) {
  PostPendingSeat();
  RebuildSeatInfo();
  if (TTable* t = Seats()) t->FlushBuffers();
}

// Posts a seat still being typed. True means that nothing is pending any more, false that the seat
// was refused or is being posted already; callers then stop and leave the row as it is.
bool TEditSeatingForm::PostPendingSeat() {
  TTable* t = Seats();
  if (!t || (t->State() != dsEdit && t->State() != dsInsert)) return true;
  // A refused post's message box deactivates this window, whose deactivation
  // posts again: the same seat would be refused into the box already shown.
  if (posting_) return false;
  posting_ = true;
  // Clears the flag on every return and on an exception. Left set, it would make all later posts
  // report false.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{posting_};
  try {
    t->Post();
  } catch (const EAbort&) {
    // The checks have already told the operator why, so this refusal stays quiet; other errors are
    // shown below.
    return false;
  } catch (const Exception& e) {
    if (DM1 && DM1->ShowError) DM1->ShowError(e.Message());
    return false;
  }
  return true;
}

void TEditSeatingForm::SeatingDBGridColEnter(TObject*) { UpdateMenus(); }

// Leaving the seat number posts the row, so the number is checked at once. Leaving another column
// keeps the row in edit.
void TEditSeatingForm::SeatingDBGridColExit(TObject*) {
  if (SelectedFieldName() == "SeatNumber") PostPendingSeat();
}

void TEditSeatingForm::SeatingDBGridKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN) PostPendingSeat();
}

// An empty text when no field is selected. It equals none of the column names, so the commands
// that compare take it as some other column.
String TEditSeatingForm::SelectedFieldName() const {
  TField* f = SeatingDBGrid->SelectedField();
  return f ? f->FieldName() : String();
}

// Gives the store the current words first and then lets it read the seating table. Without a store
// nothing happens; without a data module the words are set but no rebuild follows.
void TEditSeatingForm::RebuildSeatInfo() {
  SeatInfoStore* store = EditSeatingLinks().Snapshot;
  if (!store) return;
  store->PresentText = PresentText;
  store->VotingText = VotingText;
  if (!DM1) return;
  // Closed tables give an empty snapshot.
  ControlsOff off(DM1->SeatingTable);
  store->RebuildSeatInfo(*DM1->SeatingTable);
}

// UpdateMenus later sets the two commands for no delegate again from the current row, but it does
// not touch AllDelegatesOrdinaryMenu, which keeps what is set here.
void TEditSeatingForm::EnableSeatingMenus(bool enabled) {
  NoDelegateMenu->SetEnabled(enabled);
  NoDelegatePopupMenu->SetEnabled(enabled);
  AllDelegatesOrdinaryMenu->SetEnabled(enabled);
}

// ---------------------------------------------------------------- menus

void TEditSeatingForm::UpdateMenus() {
  // Works out the state of the seat commands from four things: the current seat, the delegate
  // register, the selected column and whether a conference runs. Example without a conference: in
  // the delegate column, on a seat with an ordinary delegate but nobody seated, going back to the
  // ordinary delegate is on, while no delegate, replace and not present are off.
  TTable* t = Seats();
  TTable* d = SeatingEditorDelegates();
  const bool running = Running();
  const bool seats = t && !t->IsEmpty();
  // The test for a seat comes first, because an empty table has no row whose fields could be read.
  const bool hasOrdinary = seats && !t->FieldByName("OrdinaryDelegateID")->IsNull();
  const bool hasDelegate = seats && !t->FieldByName("DelegateID")->IsNull();
  // 1.
  bool select = EditDelegateForm ? EditDelegateForm->HasDelegates() : d && !d->IsEmpty();
  // 2.
  const bool newSeat = !running;
  const bool erase = !running && seats;
  bool ordinary = false, replace = false, notPresent = false;
  // Starts from the present state, since one case below, the delegate column during a conference,
  // leaves it as it is.
  bool none = NoDelegatePopupMenu->Enabled();
  const String column = SelectedFieldName();
  if (column == OrdinaryName) {
    // 3.
    if (running) {
      // The ordinary delegate of a seat is fixed while a conference runs, so it can be neither
      // chosen nor removed.
      select = false;
      none = false;
    } else {
      none = hasOrdinary;
    }
  } else if (column == DelegateName) {
    // 4. (during a conference No delegate keeps its state)
    ordinary = hasOrdinary;
    if (running) {
      // Both follow the register here: with no delegate to choose, replacing and marking as not
      // present are off together.
      replace = notPresent = select;
    } else {
      none = hasDelegate;
    }
  } else {
    // 5.
    select = ordinary = none = false;
  }
  SelectDelegatePopupMenu->SetEnabled(select);
  ReplaceDelegatePopupMenu->SetEnabled(replace);
  DelegateNotPresentPopupMenu->SetEnabled(notPresent);
  OrdinaryDelegatePopupMenu->SetEnabled(ordinary);
  NoDelegatePopupMenu->SetEnabled(none);
  NewSeatPopupMenu->SetEnabled(newSeat);
  EraseSeatPopupMenu->SetEnabled(erase);
  // 6.
  DelegateNotPresentMenu->SetEnabled(DelegateNotPresentPopupMenu->Enabled());
  // The main menu copies the state from the popup items set above, so the two menus cannot differ.
  // A new rule therefore belongs in the popup part.
  EraseSeatMenu->SetEnabled(EraseSeatPopupMenu->Enabled());
  NewSeatMenu->SetEnabled(NewSeatPopupMenu->Enabled());
  SelectDelegateMenu->SetEnabled(SelectDelegatePopupMenu->Enabled());
  ReplaceDelegateMenu->SetEnabled(ReplaceDelegatePopupMenu->Enabled());
  OrdinaryDelegateMenu->SetEnabled(OrdinaryDelegatePopupMenu->Enabled());
  NoDelegateMenu->SetEnabled(NoDelegatePopupMenu->Enabled());
}

// ---------------------------------------------------------------- seat commands

Variant TEditSeatingForm::ChosenDelegate() const {
  // The link goes first, then the register window, then the current row of the delegate table. The
  // result is null when none of them has a delegate, and the commands then do nothing.
  if (EditSeatingLinks().ChosenDelegate) return EditSeatingLinks().ChosenDelegate();
  if (EditDelegateForm) return EditDelegateForm->CurrentDelegateID();
  TTable* d = SeatingEditorDelegates();
  if (!d || d->IsEmpty()) return Variant();
  return d->FieldByName("DelegateID")->Value();
}

// Puts the chosen delegate on the current seat, as the ordinary one or as the one seated now,
// depending on the selected column. In other columns it changes nothing.
void TEditSeatingForm::SelectDelegateMenuClick(TObject*) {
  TTable* t = Seats();
  const Variant chosen = ChosenDelegate();
  if (!t || t->IsEmpty() || chosen.IsNull()) return;
  const String column = SelectedFieldName();
  if (column == OrdinaryName) {
    if (Running()) {
      Ask(LoadStr(StrOrdinaryDuringConference), mbIconInformation, mbButtonsOK);
      return;
    }
    ControlsOff off(t);
    t->Edit();
    // Read before the new value goes in, because afterwards the field no longer tells who was
    // there.
    PreviousOrdinaryDelegateID = t->FieldByName("OrdinaryDelegateID")->Value();
    t->FieldByName("OrdinaryDelegateID")->SetValue(chosen);
    PostSeat(t);
  } else if (column == DelegateName) {
    // Taken before the change, since the log action has to name both who leaves and who comes.
    const Variant old = t->FieldByName("DelegateID")->Value();
    PreviousDelegateID = old;
    // The action is set by the function StoreSeat runs just before the post, so it is not left
    // pending if a question is answered with no first.
    StoreSeat(t, *this, {{"DelegateID", chosen}}, [&] { SelectAction = {true, old, chosen}; }, {});
  }
  UpdateMenus();
}

// Seats the ordinary delegate again. This is a selection like any other, with the old delegate and
// the ordinary one in SelectAction, and it does not look at the selected column.
void TEditSeatingForm::OrdinaryDelegateMenuClick(TObject*) {
  TTable* t = Seats();
  if (!t || t->IsEmpty()) return;
  const Variant old = t->FieldByName("DelegateID")->Value();
  const Variant ordinary = t->FieldByName("OrdinaryDelegateID")->Value();
  PreviousDelegateID = old;
  StoreSeat(t, *this, {{"DelegateID", ordinary}}, [&] { SelectAction = {true, old, ordinary}; }, {});
  UpdateMenus();
}

void TEditSeatingForm::ReplaceDelegateMenuClick(TObject*) {
  TTable* t = Seats();
  const Variant chosen = ChosenDelegate();
  if (!t || t->IsEmpty() || chosen.IsNull() || SelectedFieldName() != DelegateName) return;
  const Variant old = t->FieldByName("DelegateID")->Value();
  PreviousDelegateID = old;
  // Differs from selecting in the action it leaves for the post: ReplaceAction instead of
  // SelectAction, so the two kinds of change stay apart.
  StoreSeat(t, *this, {{"DelegateID", chosen}}, [&] { ReplaceAction = {true, old, chosen}; }, {});
  UpdateMenus();
}

// Marks a present delegate as not present and then calls DeleteLoggedDelegate, where a double
// click on presence would log a departure. A seat that does not hold the word for present is left
// alone.
void TEditSeatingForm::DelegateNotPresentMenuClick(TObject*) {
  TTable* t = Seats();
  if (!t || t->IsEmpty() || SelectedFieldName() != DelegateName) return;
  if (t->FieldByName("Present")->AsString() != PresentText) return;
  // Read before the post, because the function below runs after it.
  const Variant delegate = t->FieldByName("DelegateID")->Value();
  StoreSeat(t, *this, {{"Present", Variant(AbsentText)}}, {}, [&] { DM1->DeleteLoggedDelegate(delegate); });
}

void TEditSeatingForm::NoDelegateMenuClick(TObject*) {
  TTable* t = Seats();
  if (!t || t->IsEmpty()) return;
  ControlsOff off(t);
  t->Edit();
  // In the ordinary delegate's column that delegate is removed; in any other column it is the one
  // seated now. The menus offer the command in just the two name columns.
  t->FieldByName(SelectedFieldName() == OrdinaryName ? "OrdinaryDelegateID" : "DelegateID")->Clear();
  PostSeat(t);
  UpdateMenus();
}

void TEditSeatingForm::AllDelegatesOrdinaryMenuClick(TObject*) {
  if (!Seats()) return;
  // Asked before the wait cursor appears, since the change covers more than the current seat.
  if (Ask(LoadStr(StrAllOrdinaryQuestion), mbIconWarning, mbButtonsYesNo) != mrYes) return;
  HourglassCursor wait;
  DM1->SeatOrdinaryDelegates();
}

void TEditSeatingForm::AllDelegatesVoteMenuClick(TObject*) {
  if (!Seats()) return;
  HourglassCursor wait;
  DM1->SetVotingOnAllSeats(VotingText);
}

void TEditSeatingForm::NewSeatMenuClick(TObject*) {
  // Starts an empty row in the grid and stores nothing yet. The row is posted when Enter is
  // pressed, the seat number is left or the window loses the focus.
  if (TTable* t = Seats(); t && !Running()) t->Insert();
}

// Seats cannot be erased during a conference. The menu is off then as well, but the test here also
// covers a call that does not come from the menu.
void TEditSeatingForm::EraseSeatMenuClick(TObject*) {
  TTable* t = Seats();
  if (!t || t->IsEmpty() || Running()) return;
  if (Ask(LoadStr(StrEraseQuestion), mbIconQuestion, mbButtonsYesNo) != mrYes) return;
  if (t->State() == dsInsert)
    t->Cancel();  // the seat being made is not stored: nothing to delete
  else
    t->Delete();
  UpdateMenus();
}

// ---------------------------------------------------------------- double click

void TEditSeatingForm::SeatingDBGridDblClick(TObject*) {
  // Turns presence or voting over for the current seat; a double click in another column does
  // nothing.
  TTable* t = Seats();
  if (!t || t->IsEmpty()) return;
  const String column = SelectedFieldName();
  if (column != "Present" && column != "Voting") return;
  // A seat still being typed is posted with its checks first: editing the row under it would drop or half-post it.
  if (!PostPendingSeat()) return;
  // Declared after the pending seat is posted, so that the typed row still met the checks. They
  // stay off until the method ends, and the unit is tested below.
  SeatingChecksOff checks;
  if (column == "Present") {
    // Delegate and seat number are read now because the log is written after the post.
    const Variant delegate = t->FieldByName("DelegateID")->Value();
    const auto seat = static_cast<std::int32_t>(t->FieldByName("SeatNumber")->AsInteger());
    // Any text other than the word for present counts as absent, an empty field too, so the first
    // double click makes such a seat present.
    const bool arrives = t->FieldByName("Present")->AsString() != PresentText;
    // An empty unit field reads as 0, so it is refused like a stored 0. A departure needs no unit.
    if (arrives && t->FieldByName("DelegateUnitID")->AsInteger() == 0) {
      Ask(LoadStr(StrPresentWithoutUnit), mbIconStop, mbButtonsOK);
      return;
    }
    StoreSeat(t, *this, {{"Present", Variant(arrives ? PresentText : AbsentText)}}, {}, [&] {
      // Outside a conference the seat changes but no arrival or departure is logged. During one,
      // this runs inside StoreSeat's transaction, so the log row and the seat stand or fall
      // together.
      if (!Running()) return;
      if (arrives)
        DM1->LogArrived(delegate, seat, ClockText());
      else
        DM1->LogDeparted(delegate, seat, ClockText());
    });
  } else {
    // Taken the same way as presence: a text other than the word for voting turns into voting. No
    // log row is written here.
    const bool voting = t->FieldByName("Voting")->AsString() == VotingText;
    StoreSeat(t, *this, {{"Voting", Variant(voting ? NotVotingText : VotingText)}}, {}, {});
  }
  t->Refresh();
}

// ---------------------------------------------------------------- name search

void TEditSeatingForm::SearchNameMenuClick(TObject*) { FindDialog->Execute(); }

void TEditSeatingForm::FindDialogFind(TObject*) {
  // Goes once round the seats from the one after the current and stops at the first name that
  // contains the text. The seat number it started with tells when the round is complete.
  TTable* t = Seats();
  if (!t || t->IsEmpty()) return;
  // The search moves through the rows, which would post a seat being typed without its checks: post it first.
  if (!PostPendingSeat()) return;
  const String text = FindDialog->FindText();
  const bool matchCase = (FindDialog->Options & FindOption(frMatchCase)) != 0;
  // A hidden ordinary column is left out of the search, as a hit there would select a column the
  // operator cannot see.
  const bool ordinaryShown = ShowOrdinaryMenu->Checked();
  TField* number = t->FieldByName("SeatNumber");
  TField* ordinary = t->FieldByName(OrdinaryName);
  TField* delegate = t->FieldByName(DelegateName);
  // 1.
  const long long start = number->AsInteger();
  // After the last seat the walk goes on at the first. With seats 1, 2 and 3 and the start on 2 it
  // looks at 3, then 1, and ends on 2.
  auto step = [t] {
    t->Next();
    if (t->Eof()) t->First();
  };
  String hit;
  {
    // The controls are off for the walk alone. The block ends before the message and the
    // selection, so the grid shows the right row by then.
    ControlsOff off(t);
    step();
    // 2. The starting seat itself is not searched.
    while (number->AsInteger() != start) {
      // Tested before the delegate name, so when both names match, the ordinary delegate's column
      // is selected.
      if (ordinaryShown && NameHolds(ordinary->AsString(), text, matchCase)) {
        hit = OrdinaryName;
        break;
      }
      if (NameHolds(delegate->AsString(), text, matchCase)) {
        hit = DelegateName;
        break;
      }
      step();
    }
  }
  // 3.
  if (hit.empty()) {
    // The walk has come back to the starting seat by itself, so no bookmark is needed.
    Ask(LoadStr(StrSearchDone), mbIconInformation, mbButtonsOK);
    return;
  }
  // Columns are looked up by name, because their positions in the grid are not assumed.
  for (int i = 0; i < SeatingDBGrid->ColumnCount(); ++i)
    if (SeatingDBGrid->Columns(i)->FieldName() == hit) SeatingDBGrid->SetSelectedIndex(i);
  if (SeatingDBGrid->CanFocus()) SeatingDBGrid->SetFocus();
  UpdateMenus();
}

// ---------------------------------------------------------------- participant lists

void TEditSeatingForm::PrintParticipantsBySeatMenuClick(TObject*) {
  // The report reads the table, so a typed seat is posted first; if it is refused, no report
  // starts.
  if (!Seats() || !PostPendingSeat()) return;
  TReportJob job;
  job.Window = this;
  job.Owner = Owner();
  job.Walked = Seats();
  job.Create = [](TComponent* owner) -> TQuickRep* { return new TSeatingQuickReport(owner); };
  job.FileName = LoadStr(12004);  // the report's title
  PrintReportJob(job);
}

void TEditSeatingForm::ExportParticipantsBySeatMenuClick(TObject*) {
  if (!Seats() || !PostPendingSeat()) return;
  TReportJob job;
  job.Window = this;
  job.Owner = Owner();
  job.Create = [](TComponent* owner) -> TQuickRep* { return new TSeatingQuickReport(owner); };
  // The report keeps the seating table's controls off and its row meanwhile.
  ExportReportJob(job, *SaveDialog, String(), rfRTF,
                  [](TQuickRep* report, const String& file) {
                    // The cast holds because Create above makes exactly this type of report.
                    return static_cast<TSeatingQuickReport*>(report)->ExportToRTF(file);
                  },
                  true);
}

void TEditSeatingForm::PrintParticipantsByNameMenuClick(TObject*) { ParticipantsByName(true); }

void TEditSeatingForm::ExportParticipantsByNameMenuClick(TObject*) { ParticipantsByName(false); }

void TEditSeatingForm::ParticipantsByName(bool print) {
  // Prints or exports the list by name. Both ways share the preparation in Create and the clean-up
  // in EndParticipantsByName.
  if (!Seats() || !SeatingEditorDelegates() || !PostPendingSeat()) return;
  TReportJob job;
  job.Window = this;
  job.Owner = Owner();
  // Made once the dialog said yes: the marks are set for the report only.
  job.Create = [this](TComponent* owner) -> TQuickRep* {
    // Held by the unique pointer until the preparation is done, so an exception there deletes the
    // report instead of leaking it.
    auto report = std::make_unique<TSeatingByNameQuickReport>(owner);
    PrepareParticipantsByName(*report);
    return report.release();
  };
  // Named apart from the list by seat, so that neither file replaces the other.
  job.FileName = LoadStr(18101);
  try {
    if (print)
      PrintReportJob(job);
    else
      ExportReportJob(job, *SaveDialog, String(), rfRTF,
                      [](TQuickRep* report, const String& file) {
                        return static_cast<TSeatingByNameQuickReport*>(report)->ExportToRTF(file);
                      },
                      true);
  } catch (...) {
    // Undoes the marks, filter and sort order before the error goes on. When the report was not
    // created, for instance after a cancelled dialog, the call returns at once.
    EndParticipantsByName();
    throw;
  }
  EndParticipantsByName();
}

void TEditSeatingForm::PrepareParticipantsByName(TSeatingByNameQuickReport& report) {
  TTable* seats = Seats();
  TTable* delegates = SeatingEditorDelegates();
  if (!seats || !delegates) return;
  HourglassCursor wait;
  // Set before the delegate table is changed, so that EndParticipantsByName also cleans up after a
  // preparation that stops halfway.
  byNamePrepared_ = true;
  delegates->DisableControls();
  SavedDelegateFiltered = delegates->Filtered();
  // The register's filter is lifted, as otherwise Locate could miss seated delegates it hides.
  delegates->SetFiltered(false);
  // The seats first, without writing: each delegate's post refreshes the
  // seating table, which must not move under the walk.
  struct Seated {
    Variant ordinary;
    long long seat;
    bool substitute;
    String substituteName;
  };
  std::vector<Seated> seated;
  {
    ControlsOff off(seats);
    // Brings the seating table back to its row after the walk, so the editor's current seat does
    // not change.
    TCursorGuard keep(*seats);
    for (seats->First(); !seats->Eof(); seats->Next()) {
      const Variant ordinary = seats->FieldByName("OrdinaryDelegateID")->Value();
      // The list is made of ordinary delegates, so a seat without one is left out, even if someone
      // sits there.
      if (ordinary.IsNull()) continue;
      const Variant current = seats->FieldByName("DelegateID")->Value();
      // An empty seat has no substitute to name.
      const bool substitute = !current.IsNull() && current.AsInteger() != ordinary.AsInteger();
      seated.push_back({ordinary, seats->FieldByName("SeatNumber")->AsInteger(), substitute,
                        substitute ? seats->FieldByName(DelegateName)->AsString() : String()});
    }
  }
  for (const Seated& s : seated) {
    // A seat whose ordinary delegate is not in the delegate table is skipped and not counted.
    if (!delegates->Locate("DelegateID", {s.ordinary})) continue;
    delegates->Edit();
    // The seat number doubles as the mark that puts this delegate in the report; ClearScratchMarks
    // takes the marks away at the end.
    delegates->FieldByName("VoteResultSeatNumber")->SetAsInteger(s.seat);
    delegates->Post();
    ++report.QRLoopBand->PrintCount;
    if (s.substitute)
      report.ReplacementList.push_back({static_cast<std::int32_t>(s.ordinary.AsInteger()), s.substituteName});
  }
  // The sort order is switched after the writing loop, and the old name is kept so that the
  // register can be put back.
  SavedDelegateIndexName = delegates->IndexName();
  delegates->SetIndexName("byLastName");
  // Set before the filter is switched on, so that the filter already works by the marks when it
  // first runs.
  DM1->FilterMarkedDelegates = true;
  delegates->SetFiltered(true);
}

void TEditSeatingForm::EndParticipantsByName() {
  // Makes the call harmless when nothing was prepared, and a second call too.
  if (!byNamePrepared_) return;
  byNamePrepared_ = false;
  TTable* delegates = DM1->DelegateTable;
  // Turned off before the filter is restored, so that the register comes back under the operator's
  // own filter and not the one by marks.
  DM1->FilterMarkedDelegates = false;
  delegates->SetFiltered(SavedDelegateFiltered);
  delegates->SetIndexName(SavedDelegateIndexName);
  // Marks that cannot be cleared are reported, but the error must not leave the method, or the
  // controls would stay off.
  try {
    DM1->ClearScratchMarks();
  } catch (const Exception& e) {
    if (DM1->ShowError) DM1->ShowError(e.Message());
  }
  // Matches the DisableControls of the preparation. It comes last, so the register is drawn again
  // with its filter and order restored.
  delegates->EnableControls();
}

void TEditSeatingForm::CloseMenuClick(TObject*) { Close(); }
