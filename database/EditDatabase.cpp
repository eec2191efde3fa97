/*
 * Runs the delegate editor window: the delegate register on one page and, on the other, the lists
 * its columns draw values from, such as organisations, regions, speaking times and fees. The
 * tables are reached through DM1, and the form remembers the table of the grid last entered, on
 * which New and Erase act. SetupColumns fills titles, pick lists and filter lists and must run
 * before LoadColumnWidths, which measures the titles. Sort and filter choices are kept in the form
 * and applied to the delegate table. Pending rows and column widths are stored when the window is
 * deactivated, its bounds when it is destroyed.
 */
#include "database/EditDatabase.h"

#include <algorithm>
#include <mutex>

#include "database/EditorSettings.h"
#include "database/QRDelegate.h"
#include "database/QRFrame.h"
#include "engine/regstri.h"
#include "platform/data/db.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/comctrls.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/menus.h"
#include "platform/visual/modalstate.h"
#include "platform/visual/printers.h"
#include "platform/visual/stdctrls.h"

// The constructor does not set this pointer, so the code that makes the form has to assign it; the
// destructor clears it if it still points to the form being destroyed.
TEditDelegateForm* EditDelegateForm = nullptr;

// One set of hooks for the whole program, made at the first call. A hook may be unset, so the form
// tests each one before calling it.
TEditDelegateLinks& EditDelegateLinks() {
  static TEditDelegateLinks links;
  return links;
}

namespace {

// Ties the names used in the form's description to members and handlers. It has to run before
// ReadComponentRes; call_once lets several forms be made while the registration happens a single
// time.
void DelegateEditorRegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    using F = TEditDelegateForm;
    // The strings are looked up by name, so renaming a member or handler here without the same
    // change in the form's description breaks the link between them.
    static const TRegisterClass<F, TForm> reg("TEditDelegateForm", {
        Field("PageControl", &F::PageControl),
        Field("DelegateTabSheet", &F::DelegateTabSheet),
        Field("FilterGroupBox", &F::FilterGroupBox),
        Field("UseFilterCheckBox", &F::UseFilterCheckBox),
        Field("FilterOrganisationComboBox", &F::FilterOrganisationComboBox),
        Field("FilterFunctionComboBox", &F::FilterFunctionComboBox),
        Field("FilterRegionComboBox", &F::FilterRegionComboBox),
        Field("DelegateDBGrid", &F::DelegateDBGrid),
        Field("ValidationTabSheet", &F::ValidationTabSheet),
        Field("OrgGroupBox", &F::OrgGroupBox),
        Field("OrgDBGrid", &F::OrgDBGrid),
        Field("FuncGroupBox", &F::FuncGroupBox),
        Field("FuncDBGrid", &F::FuncDBGrid),
        Field("SpeakTimeGroupBox", &F::SpeakTimeGroupBox),
        Field("SpeakTimeDBGrid", &F::SpeakTimeDBGrid),
        Field("RegionGroupBox", &F::RegionGroupBox),
        Field("RegionDBGrid", &F::RegionDBGrid),
        Field("FeeGroupBox", &F::FeeGroupBox),
        Field("FeeTypeDBGrid", &F::FeeTypeDBGrid),
        Field("FeeDBGrid", &F::FeeDBGrid),
        Field("MainMenu1", &F::MainMenu1),
        Field("FileMenu", &F::FileMenu),
        Field("PrintMenu", &F::PrintMenu),
        Field("PrintDelegatesMenu", &F::PrintDelegatesMenu),
        Field("ExportMenu", &F::ExportMenu),
        Field("ExportDelegatesToRTFMenu", &F::ExportDelegatesToRTFMenu),
        Field("ExportDelegatesToExcelMenu", &F::ExportDelegatesToExcelMenu),
        Field("CloseMenu", &F::CloseMenu),
        Field("EditMenu", &F::EditMenu),
        Field("EditCopyMenu", &F::EditCopyMenu),
        Field("EditPasteMenu", &F::EditPasteMenu),
        Field("NewRecordMenu", &F::NewRecordMenu),
        Field("EraseRecordMenu", &F::EraseRecordMenu),
        Field("SearchMenu", &F::SearchMenu),
        Field("SearchInColumnMenu", &F::SearchInColumnMenu),
        Field("SortingMenu", &F::SortingMenu),
        Field("UseSortingMenu", &F::UseSortingMenu),
        Field("Sorting1", &F::Sorting1),
        Field("Sorting2", &F::Sorting2),
        Field("Sorting3", &F::Sorting3),
        Field("Sorting4", &F::Sorting4),
        Field("Sorting5", &F::Sorting5),
        Field("Sorting6", &F::Sorting6),
        Field("Sorting7", &F::Sorting7),
        Field("PopupMenu", &F::PopupMenu),
        Field("CopyPopupMenu", &F::CopyPopupMenu),
        Field("PastePopupMenu", &F::PastePopupMenu),
        Field("NewRecordPopupMenu", &F::NewRecordPopupMenu),
        Field("EraseRecordPopupMenu", &F::EraseRecordPopupMenu),
        Field("SaveDialog", &F::SaveDialog),
        Field("FindDialog", &F::FindDialog),
        Handler("FormCreate", &F::FormCreate),
        Handler("FormShow", &F::FormShow),
        Handler("FormHide", &F::FormHide),
        Handler("FormDeactivate", &F::FormDeactivate),
        Handler("FormDestroy", &F::FormDestroy),
        Handler("PageControlChange", &F::PageControlChange),
        Handler("PageControlResize", &F::PageControlResize),
        Handler("ValidationTabSheetResize", &F::ValidationTabSheetResize),
        Handler("DelegateDBGridEnter", &F::DelegateDBGridEnter),
        Handler("OrgDBGridEnter", &F::OrgDBGridEnter),
        Handler("FuncDBGridEnter", &F::FuncDBGridEnter),
        Handler("SpeakTimeDBGridEnter", &F::SpeakTimeDBGridEnter),
        Handler("RegionDBGridEnter", &F::RegionDBGridEnter),
        Handler("FeeTypeDBGridEnter", &F::FeeTypeDBGridEnter),
        Handler("FeeDBGridEnter", &F::FeeDBGridEnter),
        Handler("DelegateDBGridColEnter", &F::DelegateDBGridColEnter),
        Handler("OrgDBGridColEnter", &F::OrgDBGridColEnter),
        Handler("FuncDBGridColEnter", &F::FuncDBGridColEnter),
        Handler("SpeakTimeDBGridColEnter", &F::SpeakTimeDBGridColEnter),
        Handler("RegionDBGridColEnter", &F::RegionDBGridColEnter),
        Handler("FeeTypeDBGridColEnter", &F::FeeTypeDBGridColEnter),
        Handler("FeeDBGridColEnter", &F::FeeDBGridColEnter),
        Handler("OrgDBGridKeyDown", &F::OrgDBGridKeyDown),
        Handler("FuncDBGridKeyDown", &F::FuncDBGridKeyDown),
        Handler("SpeakTimeDBGridKeyDown", &F::SpeakTimeDBGridKeyDown),
        Handler("RegionDBGridKeyDown", &F::RegionDBGridKeyDown),
        Handler("FeeTypeDBGridKeyDown", &F::FeeTypeDBGridKeyDown),
        Handler("FeeDBGridKeyDown", &F::FeeDBGridKeyDown),
        Handler("NewRecordMenuClick", &F::NewRecordMenuClick),
        Handler("EraseRecordMenuClick", &F::EraseRecordMenuClick),
        Handler("EditCopyMenuClick", &F::EditCopyMenuClick),
        Handler("EditPasteMenuClick", &F::EditPasteMenuClick),
        Handler("UseSortingMenuClick", &F::UseSortingMenuClick),
        Handler("Sorting1Click", &F::Sorting1Click),
        Handler("UseFilterCheckBoxClick", &F::UseFilterCheckBoxClick),
        Handler("FilterOrganisationComboBoxChange", &F::FilterOrganisationComboBoxChange),
        Handler("PrintDelegatesMenuClick", &F::PrintDelegatesMenuClick),
        Handler("ExportDelegatesToRTFMenuClick", &F::ExportDelegatesToRTFMenuClick),
        Handler("ExportDelegatesToExcelMenuClick", &F::ExportDelegatesToExcelMenuClick),
        Handler("SearchInColumnMenuClick", &F::SearchInColumnMenuClick),
        Handler("FindDialogFind", &F::FindDialogFind),
        Handler("CloseMenuClick", &F::CloseMenuClick),
    });
  });
}

// The filter lists, in the order the filter reads them.
const char* const FilterFields[3] = {"Organisation", "Function", "Region"};

// Pairs a grid column's field name with the number of the text that LoadStr fetches as its title.
struct Title {
  const char* field;
  int text;
};

// The delegate grid's column titles.
const Title DelegateTitles[] = {
    {"LastName", 10042},     {"FirstName", 10040},     {"Organisation", 10044}, {"Function", 10046},
    {"OrderNumber", 10048},  {"Region", 10052},        {"SocSecNumber", 10050}, {"VoteWeight", 10060},
    {"FeeTypeLookup", 10054}, {"SpeakingTime", 10056}, {"ReplyTime", 10058},
};

// The validation grids' column titles; the region's is the delegate grid's.
const Title ListTitles[] = {
    {"OrganisationName", 10100}, {"FunctionName", 10150}, {"SpeakingTimeData", 10200}, {"RegionName", 10052},
    {"FeeAmount", 10250},        {"FeeTime", 10252},      {"FeeName", 10260},          {"FeeMethod", 10261},
};

// Room beside a column title's text, as the grid gives a title it sizes itself.
constexpr int TitleMargin = 4;

// Linear search by exact field name. A field missing from the list gets text 2, the same fallback
// the agenda editor uses, so a new column needs an entry here to have a title of its own.
int TitleOf(const Title* titles, std::size_t count, const String& field) {
  for (std::size_t i = 0; i < count; ++i)
    if (field == titles[i].field) return titles[i].text;
  return 2;
}

// The sort orders by the menu items' tags 1 to 7.
const char* const SortIndexes[] = {"byLastName",  "byFirstName", "byLastNameOrganisation", "byOrganisation",
                                   "byRegOrgOrd", "byFunction",  "byRegion"};

// Null when there is no data module, so callers test the result, mostly through
// DelegateEditorOpen.
TTable* DelegateEditorDelegates() { return DM1 ? DM1->DelegateTable : nullptr; }

// Accepts null, which lets callers pass a table straight from DM1 or from currentTable_ without a
// test of their own.
bool DelegateEditorOpen(const TTable* t) { return t && t->Active(); }

}  // namespace

// The order matters: class registration first, then the report services that make the data
// module's sources known by name, then the description that refers to both. AfterConstruction
// comes last because FormCreate uses the controls the description has made.
TEditDelegateForm::TEditDelegateForm(TComponent* AOwner) : TForm(AOwner) {
  DelegateEditorRegisterOnce();
  // The description names the data module's sources as "DM1.DelegateDS".
  ReportServices();
  ReadComponentRes(this);
  AfterConstruction();
}

// BeforeDestruction runs FormDestroy while this class's members still exist. The two pointers are
// cleared if they point to this form, so destroying one editor does not unhook another that has
// taken its place.
TEditDelegateForm::~TEditDelegateForm() {
  BeforeDestruction();
  if (DM1 && DM1->DelegateEditor == this) DM1->DelegateEditor = nullptr;
  if (EditDelegateForm == this) EditDelegateForm = nullptr;
}

// ---------------------------------------------------------------- creation

void TEditDelegateForm::FormCreate(TObject*) {
  // Registered before anything below runs, so the data module can already reach this editor while
  // its lists are being filled.
  if (DM1) DM1->DelegateEditor = this;
  SetCaption(LoadStr(10000));
  DelegateTabSheet->SetCaption(LoadStr(10020));
  ValidationTabSheet->SetCaption(LoadStr(10021));
  OrgGroupBox->SetCaption(LoadStr(10030));
  FuncGroupBox->SetCaption(LoadStr(10031));
  SpeakTimeGroupBox->SetCaption(LoadStr(10032));
  RegionGroupBox->SetCaption(LoadStr(10034));
  FeeGroupBox->SetCaption(LoadStr(10033));
  FilterGroupBox->SetCaption(LoadStr(10400));
  UseFilterCheckBox->SetCaption(LoadStr(10402));
  FilterOrganisationComboBox->SetHint(LoadStr(10404));
  FilterFunctionComboBox->SetHint(LoadStr(10406));
  FilterRegionComboBox->SetHint(LoadStr(10408));
  // Main menu and popup items with the same action share a text number. The numbers of the sort
  // items do not follow the items' order (Sorting3 has 10376, Sorting1 has 10377), so they cannot
  // be computed from the tag.
  const struct {
    TMenuItem* item;
    int text;
  } captions[] = {
      {FileMenu, 10300},           {PrintMenu, 10302},          {PrintDelegatesMenu, 10304},
      {ExportMenu, 10306},         {ExportDelegatesToRTFMenu, 10308}, {ExportDelegatesToExcelMenu, 10312},
      {CloseMenu, 10313},          {EditMenu, 10350},           {NewRecordMenu, 10352},
      {NewRecordPopupMenu, 10352}, {EraseRecordMenu, 10354},    {EraseRecordPopupMenu, 10354},
      {EditCopyMenu, 10356},       {CopyPopupMenu, 10356},      {EditPasteMenu, 10358},
      {PastePopupMenu, 10358},     {SortingMenu, 10375},        {SearchMenu, 11450},
      {SearchInColumnMenu, 11451}, {UseSortingMenu, 10383},     {Sorting1, 10377},
      {Sorting2, 10378},           {Sorting3, 10376},           {Sorting4, 10379},
      {Sorting5, 10380},           {Sorting6, 10381},           {Sorting7, 10382},
  };
  for (const auto& c : captions) c.item->SetCaption(LoadStr(c.text));
  // The data module's PrinterCount hook, when set, replaces the platform's count. With no printer
  // the whole print submenu is switched off; export stays available.
  const int printers = DM1 && DM1->PrinterCount ? DM1->PrinterCount() : ::PrinterCount();
  if (printers == 0) PrintMenu->SetEnabled(false);

  // Titles first, widths second: LoadColumnWidths takes the width of each title as its lower
  // limit.
  SetupColumns();
  LoadColumnWidths();
  Sorting1->SetChecked(true);
  // Set along with the tick, because ApplySort reads this name and does not look at which sort
  // item is ticked.
  sortIndexName_ = SortIndexes[0];
  // Sorting starts switched on, where the window once opened unsorted with the
  // first order merely ticked: a register of hundreds shown in the order its rows
  // were entered cannot be searched by eye, and the tick already promises the order.
  UseSortingMenu->SetChecked(true);
  ApplySort();
  UseFilterCheckBox->SetChecked(false);
  // Entry 0 stands for no condition, since SelectedFilter returns a text from entry 1 on. An empty
  // list gets -1. The lists stay disabled until the filter box is ticked.
  for (TComboBox* c : {FilterOrganisationComboBox, FilterFunctionComboBox, FilterRegionComboBox}) {
    c->SetItemIndex(c->Items()->Count() > 0 ? 0 : -1);
    c->SetEnabled(false);
  }
  for (String& t : filterText_) t.clear();
  BuildFeeCache();
  currentSlot_ = NoSlot;
  // The group box takes its new width after the page control is told of
  // its own: the row of lists follows the box as well.
  FilterGroupBox->OnResize = [this](TObject* Sender) { PageControlResize(Sender); };
  if (DM1 && DM1->SplashStep) DM1->SplashStep();
  using namespace regstri;
  // The window's own bounds serve as defaults when nothing is stored. This comes after the
  // OnResize hook is set, so a size change made here can already lay out the filter lists.
  SetBounds(ReadEditorSetting(EditDatabaseFormLeft, Left()), ReadEditorSetting(EditDatabaseFormTop, Top()),
            ReadEditorSetting(EditDatabaseFormWidth, Width()), ReadEditorSetting(EditDatabaseFormHeight, Height()));
}

void TEditDelegateForm::FormDestroy(TObject*) {
  using namespace regstri;
  // Only the window's bounds are written here; the column widths are saved by FormDeactivate.
  WriteEditorSetting(EditDatabaseFormLeft, Left());
  WriteEditorSetting(EditDatabaseFormTop, Top());
  WriteEditorSetting(EditDatabaseFormWidth, Width());
  WriteEditorSetting(EditDatabaseFormHeight, Height());
}

// ---------------------------------------------------------------- columns

TColumn* TEditDelegateForm::ColumnByFieldName(const String& fieldName) const {
  // Searches the delegate grid alone, by exact field name; null when it has no such column, which
  // callers have to test.
  for (int i = 0; i < DelegateDBGrid->ColumnCount(); ++i)
    if (DelegateDBGrid->Columns(i)->FieldName() == fieldName) return DelegateDBGrid->Columns(i);
  return nullptr;
}

// Maps a filter field to its list. The order is that of FilterFields, which also numbers the slots
// of filterText_, so the three have to change together. Null for other names.
TComboBox* TEditDelegateForm::FilterCombo(const String& fieldName) const {
  if (fieldName == FilterFields[0]) return FilterOrganisationComboBox;
  if (fieldName == FilterFields[1]) return FilterFunctionComboBox;
  if (fieldName == FilterFields[2]) return FilterRegionComboBox;
  return nullptr;
}

// Can be run again at any time through ReloadEditorColumns: titles are overwritten and lists are
// refilled, while a filter choice survives by its text.
void TEditDelegateForm::SetupColumns() {
  for (int i = 0; i < DelegateDBGrid->ColumnCount(); ++i) {
    TColumn* c = DelegateDBGrid->Columns(i);
    c->SetTitle(LoadStr(TitleOf(DelegateTitles, std::size(DelegateTitles), c->FieldName())));
  }
  for (TDBGrid* g : {OrgDBGrid, FuncDBGrid, SpeakTimeDBGrid, RegionDBGrid, FeeTypeDBGrid, FeeDBGrid})
    for (int i = 0; i < g->ColumnCount(); ++i) {
      TColumn* c = g->Columns(i);
      c->SetTitle(LoadStr(TitleOf(ListTitles, std::size(ListTitles), c->FieldName())));
      // The fee method is chosen from two fixed texts held by the data module. The list is cleared
      // first, or a second run would offer each text twice.
      if (c->FieldName() == "FeeMethod" && DM1) {
        TStrings* methods = c->PickList();
        methods->Clear();
        methods->Add(DM1->HourlyFeeText);
        methods->Add(DM1->PeriodFeeText);
      }
    }
  // Without a data module the titles above are still set, but there are no tables to fill lists
  // from.
  if (!DM1) return;
  struct List {
    TTable* table;
    const char* column;
    const char* field;
    bool filter;
  };
  // Each row names a source table, the delegate column it serves and the field read from it.
  // Speaking time and reply time share one table. Rows marked true also feed a filter list, so
  // their column names must be known to FilterCombo, whose result is used below without a null
  // test.
  const List lists[] = {
      {DM1->OrganisationTable, "Organisation", "OrganisationName", true},
      {DM1->FunctionTable, "Function", "FunctionName", true},
      {DM1->RegionTable, "Region", "RegionName", true},
      {DM1->SpeakingTimeTable, "SpeakingTime", "SpeakingTimeData", false},
      {DM1->SpeakingTimeTable, "ReplyTime", "SpeakingTimeData", false},
  };
  for (const List& l : lists) {
    // A closed table leaves the lists it would have filled as they are.
    if (!DelegateEditorOpen(l.table)) continue;
    if (TColumn* c = ColumnByFieldName(l.column)) DM1->FillListFromTable(l.table, c->PickList(), false, l.field);
    if (l.filter) {
      DM1->FillListFromTable(l.table, FilterCombo(l.column)->Items(), true, l.field);
      // Must follow the refill at once: it puts the selection back on the remembered name, or
      // drops the condition when that name is gone.
      FilterItemsFilled(l.column);
    }
  }
}

void TEditDelegateForm::LoadColumnWidths() {
  for (int i = 0; i < DelegateDBGrid->ColumnCount(); ++i) {
    TColumn* c = DelegateDBGrid->Columns(i);
    // Never narrower than its title, also when a narrower width was stored.
    const int title = DelegateDBGrid->Canvas()->TextWidth(c->Title()) + TitleMargin;
    // The wider of title and stored width wins. With a title 60 pixels wide the limit is 64: a
    // stored 40 becomes 64, a stored 120 stays 120. The current width is the default when nothing
    // is stored.
    c->SetWidth(std::max(title, ReadEditorSetting(regstri::EditDatabaseFieldWidthBase + c->FieldName(), c->Width())));
  }
}

void TEditDelegateForm::SaveColumnWidths() {
  for (int i = 0; i < DelegateDBGrid->ColumnCount(); ++i) {
    TColumn* c = DelegateDBGrid->Columns(i);
    // Stored by field name, not by position, so the widths still match if the columns change their
    // order.
    WriteEditorSetting(regstri::EditDatabaseFieldWidthBase + c->FieldName(), c->Width());
  }
}

// Titles before widths, as in FormCreate, because a new title may need a wider column.
void TEditDelegateForm::ReloadEditorColumns() {
  SetupColumns();
  LoadColumnWidths();
}

// Returns the column's own list, not a copy, so changes show in the grid; null when the grid has
// no such column.
TStrings* TEditDelegateForm::ColumnPickList(const String& fieldName) {
  TColumn* c = ColumnByFieldName(fieldName);
  return c ? c->PickList() : nullptr;
}

// Hands out the list's live items. Whoever refills them should call FilterItemsFilled afterwards,
// so that the choice is restored.
TStrings* TEditDelegateForm::FilterItems(const String& fieldName) {
  TComboBox* c = FilterCombo(fieldName);
  return c ? c->Items() : nullptr;
}

// Empty means no condition: an unknown field, nothing selected (-1) or entry 0. The text comes
// from the list itself, whether or not the filter is switched on.
String TEditDelegateForm::SelectedFilter(const String& fieldName) {
  TComboBox* c = FilterCombo(fieldName);
  if (!c) return String();
  const int i = c->ItemIndex();
  return i > 0 && i < c->Items()->Count() ? c->Items()->Strings(i) : String();
}

void TEditDelegateForm::FilterItemsFilled(const String& fieldName) {
  TComboBox* c = FilterCombo(fieldName);
  if (!c) return;
  // A reference into filterText_, so clearing it below removes the remembered condition itself.
  String& kept = filterText_[c == FilterOrganisationComboBox ? 0 : c == FilterFunctionComboBox ? 1 : 2];
  // The list was filled anew: the choice stays on its text, not on its
  // place, so that a name added above it does not change the filter.
  int at = kept.empty() ? 0 : -1;
  // Starts at 1 because entry 0 means no condition. If "North" was kept and the new list has
  // "East" at 1 and "North" at 2, the loop ends with at = 2. With nothing kept, at is already 0
  // and the loop does not run.
  for (int i = 1; at < 0 && i < c->Items()->Count(); ++i)
    if (c->Items()->Strings(i) == kept) at = i;  // exactly, as the filter compares
  // A name that was not found falls back to entry 0, or to -1 when the list is empty.
  c->SetItemIndex(at >= 0 ? at : (c->Items()->Count() > 0 ? 0 : -1));
  if (at < 0) {
    // The chosen name is gone from its list: the condition goes with it.
    kept.clear();
    // The delegates shown still follow the lost condition, so the texts are read again and the
    // tables refreshed. With the filter off that is not needed.
    if (UseFilterCheckBox->Checked()) FilterOrganisationComboBoxChange(c);
  }
}

// ---------------------------------------------------------------- the register

Variant TEditDelegateForm::CurrentDelegateID() const {
  // An empty Variant means there is no stored current delegate: table missing, closed or empty, or
  // a new row still being typed.
  TTable* t = DelegateEditorDelegates();
  if (!DelegateEditorOpen(t) || t->IsEmpty() || t->State() == dsInsert) return Variant();
  return t->FieldByName("DelegateID")->Value();
}

// Unlike CurrentDelegateID, this does not look at whether a new row is being typed.
bool TEditDelegateForm::HasDelegates() const {
  TTable* t = DelegateEditorDelegates();
  return DelegateEditorOpen(t) && !t->IsEmpty();
}

// ---------------------------------------------------------------- showing

void TEditDelegateForm::FormShow(TObject*) {
  if (EditDelegateLinks().SetMenuChecked) EditDelegateLinks().SetMenuChecked(true);
  // The editor opens on the delegates page whatever page it was left on. The change handler is
  // called directly so that menus, focus and fee cache are brought in line here.
  PageControl->SetActivePage(DelegateTabSheet);
  PageControlChange(PageControl);
  if (!DM1) return;
  // Both tables are read again, so changes made elsewhere while the window was hidden show up.
  for (TTable* t : {DM1->DelegateTable, DM1->DelegateLookupTable})
    if (DelegateEditorOpen(t)) t->Refresh();
}

void TEditDelegateForm::FormHide(TObject*) {
  if (EditDelegateLinks().SetMenuChecked) EditDelegateLinks().SetMenuChecked(false);
}

void TEditDelegateForm::CloseMenuClick(TObject*) { Close(); }

void TEditDelegateForm::PageControlChange(TObject*) {
  // Sorting and searching are offered on the delegates page alone; the other page starts in the
  // organisation grid.
  const bool delegates = PageControl->ActivePage() == DelegateTabSheet;
  SortingMenu->SetEnabled(delegates);
  SearchMenu->SetEnabled(delegates);
  TDBGrid* grid = delegates ? DelegateDBGrid : OrgDBGrid;
  // A grid that cannot take the focus yet, as while the window is still being shown, is made the
  // active control instead.
  if (grid->CanFocus()) grid->SetFocus();
  else SetActiveControl(grid);
  // A change of page is the usual moment when fee steps just typed have to reach the cache.
  BuildFeeCache();
}

void TEditDelegateForm::FormDeactivate(TObject*) {
  // A question or message of the editor's own (or of the tables' checks
  // while a row is being stored) takes the focus in the middle of the work:
  // the row is not stored from under it. The editor is active again after it.
  if (deactivating_ || ModalLoopsRunning() > 0) return;
  // Guards against a second run while this one is under way, for example when an error message
  // shown below deactivates the window again. The local Reset object clears the flag on every way
  // out, the early return and exceptions included.
  deactivating_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{deactivating_};
  if (!DM1) return;
  TTable* delegates = DM1->DelegateTable;
  // An untouched new row is dropped, not posted: it would be an empty delegate.
  EndPendingEdit(delegates);
  // Runs after the delegate's pending row has been dealt with, so that the seat information can
  // take in what was just stored.
  if (EditDelegateLinks().RebuildSeatInfo) EditDelegateLinks().RebuildSeatInfo();
  SaveColumnWidths();
  // The delegate table comes round again, last, for its flush; if its row was already ended above,
  // EndPendingEdit returns at once.
  for (TTable* t : {DM1->FeeTable, DM1->FeeTypeTable, DM1->RegionTable, DM1->SpeakingTimeTable,
                    DM1->OrganisationTable, DM1->FunctionTable, delegates}) {
    if (!DelegateEditorOpen(t)) continue;
    EndPendingEdit(t);
    // Flushed even when the pending row was refused, so rows posted earlier still get written out.
    t->FlushBuffers();
  }
  // Steps typed since the last page change reach the fee report too; a fee
  // row refused above stays as typed and the cache as it was.
  if (DM1->FeeTable->State() == dsBrowse && DM1->FeeTypeTable->State() == dsBrowse) BuildFeeCache();
}

// Ends a row being edited or inserted. True means nothing is left pending, including for a closed
// table or one that is only browsing; false means the post was refused and the row is still open
// with what was typed. Expects DM1 to exist, since errors are reported through it.
bool TEditDelegateForm::EndPendingEdit(TTable* t) {
  if (!DelegateEditorOpen(t) || (t->State() != dsEdit && t->State() != dsInsert)) return true;
  // Cancelling an untouched row avoids posting an empty new one or rewriting an unchanged one.
  if (!t->Modified()) {
    t->Cancel();
    return true;
  }
  try {
    t->Post();
    return true;
  } catch (const EAbort&) {
    // refused by the table's own check, which has told the operator
  } catch (const Exception& e) {
    // The row stays as typed, for the operator to mend.
    if (DM1->ShowError) DM1->ShowError(e.Message());
  }
  return false;
}

// ---------------------------------------------------------------- layout

void TEditDelegateForm::PageControlResize(TObject*) {
  // The three filter lists share the room right of the check box equally. If the box ends at 110
  // and the group is 718 wide, start is 118 and w is (718 - 118 - 8) / 3 = 197, so the lists stand
  // at 118, 315 and 512, each 189 wide with a gap of 8.
  const int start = UseFilterCheckBox->Left() + UseFilterCheckBox->Width() + 8;
  const int w = (FilterGroupBox->Width() - start - 8) / 3;
  TComboBox* combos[] = {FilterOrganisationComboBox, FilterFunctionComboBox, FilterRegionComboBox};
  for (int i = 0; i < 3; ++i) {
    TComboBox* c = combos[i];
    c->SetBounds(start + i * w, c->Top(), w - 8, c->Height());
  }
}

void TEditDelegateForm::ValidationTabSheetResize(TObject*) {
  // Two groups fill the upper half and three the lower. For 900 by 600 the upper ones are 448 wide
  // at 0 and 450, the lower ones start at 0, 300 and 600 with y = 300, and all are 298 high.
  const int W = ValidationTabSheet->Width(), H = ValidationTabSheet->Height();
  OrgGroupBox->SetBounds(0, 0, W / 2 - 2, H / 2 - 2);
  FuncGroupBox->SetBounds(W / 2, 0, W / 2 - 2, H / 2 - 2);
  SpeakTimeGroupBox->SetBounds(0, H / 2, W / 3 - 2, H / 2 - 2);
  RegionGroupBox->SetBounds(W / 3, H / 2, W / 3 - 2, H / 2 - 2);
  FeeGroupBox->SetBounds(2 * (W / 3), H / 2, W / 3, H / 2 - 2);
  // Taken from the fee group's new height, so it has to follow that group's SetBounds.
  FeeTypeDBGrid->SetHeight(FeeGroupBox->Height() / 2);
}

// ---------------------------------------------------------------- grids

void TEditDelegateForm::GridEntered(TDBGrid* grid, TTable* table) {
  // Remembered until another grid is entered: New and Erase come from menus and have no other way
  // to know which table is meant.
  currentTable_ = table;
  // Erase is offered when there is a row to erase. A null table counts as having none.
  const bool rows = DelegateEditorOpen(table) && !table->IsEmpty();
  EraseRecordMenu->SetEnabled(rows);
  EraseRecordPopupMenu->SetEnabled(rows);
  ColumnEntered(grid);
}

// Each of these handlers pairs a grid with its table. Without a data module null is passed on,
// which leaves New and Erase without effect.
void TEditDelegateForm::DelegateDBGridEnter(TObject*) { GridEntered(DelegateDBGrid, DM1 ? DM1->DelegateTable : nullptr); }
void TEditDelegateForm::OrgDBGridEnter(TObject*) { GridEntered(OrgDBGrid, DM1 ? DM1->OrganisationTable : nullptr); }
void TEditDelegateForm::FuncDBGridEnter(TObject*) { GridEntered(FuncDBGrid, DM1 ? DM1->FunctionTable : nullptr); }
void TEditDelegateForm::SpeakTimeDBGridEnter(TObject*) {
  GridEntered(SpeakTimeDBGrid, DM1 ? DM1->SpeakingTimeTable : nullptr);
}
void TEditDelegateForm::RegionDBGridEnter(TObject*) { GridEntered(RegionDBGrid, DM1 ? DM1->RegionTable : nullptr); }
void TEditDelegateForm::FeeTypeDBGridEnter(TObject*) { GridEntered(FeeTypeDBGrid, DM1 ? DM1->FeeTypeTable : nullptr); }
void TEditDelegateForm::FeeDBGridEnter(TObject*) { GridEntered(FeeDBGrid, DM1 ? DM1->FeeTable : nullptr); }

// Enter stores the row being typed in a validation grid; other keys and a table that is only
// browsing are left alone. Key is a copy here, so the handlers do not swallow the keystroke. An
// error from Post is not caught, unlike in EndPendingEdit.
void TEditDelegateForm::ValidationKeyDown(TTable* table, WORD Key) {
  if (Key != VK_RETURN || !DelegateEditorOpen(table)) return;
  if (table->State() == dsEdit || table->State() == dsInsert) table->Post();
}

void TEditDelegateForm::OrgDBGridKeyDown(TObject*, WORD& Key, TShiftState) {
  ValidationKeyDown(DM1 ? DM1->OrganisationTable : nullptr, Key);
}
void TEditDelegateForm::FuncDBGridKeyDown(TObject*, WORD& Key, TShiftState) {
  ValidationKeyDown(DM1 ? DM1->FunctionTable : nullptr, Key);
}
void TEditDelegateForm::SpeakTimeDBGridKeyDown(TObject*, WORD& Key, TShiftState) {
  ValidationKeyDown(DM1 ? DM1->SpeakingTimeTable : nullptr, Key);
}
void TEditDelegateForm::RegionDBGridKeyDown(TObject*, WORD& Key, TShiftState) {
  ValidationKeyDown(DM1 ? DM1->RegionTable : nullptr, Key);
}
void TEditDelegateForm::FeeTypeDBGridKeyDown(TObject*, WORD& Key, TShiftState) {
  ValidationKeyDown(DM1 ? DM1->FeeTypeTable : nullptr, Key);
}
void TEditDelegateForm::FeeDBGridKeyDown(TObject*, WORD& Key, TShiftState) {
  ValidationKeyDown(DM1 ? DM1->FeeTable : nullptr, Key);
}

void TEditDelegateForm::NewRecordMenuClick(TObject*) {
  // Opens a new row in the table of the grid last entered. Nothing is stored until that row is
  // posted, and EndPendingEdit drops it if it stays untouched.
  if (DelegateEditorOpen(currentTable_)) currentTable_->Insert();
}

void TEditDelegateForm::EraseRecordMenuClick(TObject*) {
  // Held in a local, so the question and the deletion concern the same table even if another grid
  // is entered in between.
  TTable* t = currentTable_;
  // A first row being typed into an empty table may be erased too, hence the extra test of the
  // state.
  if (!DelegateEditorOpen(t) || (t->IsEmpty() && t->State() != dsInsert)) return;
  // The question takes the focus, but FormDeactivate does nothing while a modal loop runs, so a
  // half-typed row is not posted before the answer.
  if (DM1->Ask(LoadStr(42), mbIconQuestion, mbButtonsYesNo) != mrYes) return;
  if (t->State() == dsInsert)
    t->Cancel();  // a row not stored yet: nothing to delete
  else
    t->Delete();
  // Worked out again because the last row may just have gone; no grid is entered afterwards to do
  // it.
  const bool rows = !t->IsEmpty();
  EraseRecordMenu->SetEnabled(rows);
  EraseRecordPopupMenu->SetEnabled(rows);
}

// ---------------------------------------------------------------- sorting

void TEditDelegateForm::UseSortingMenuClick(TObject*) {
  // The item does not switch its own tick, so it is turned over here before ApplySort reads it.
  UseSortingMenu->SetChecked(!UseSortingMenu->Checked());
  ApplySort();
}

// Serves the sort items through their tags, so it needs the Sender; a call with anything but a
// menu item is ignored.
void TEditDelegateForm::Sorting1Click(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  item->SetChecked(true);
  // Tags count from 1 and the array from 0: tag 3 gives SortIndexes[2], "byLastNameOrganisation".
  // A tag outside 1 to 7 keeps the previous order.
  if (item->Tag >= 1 && item->Tag <= 7) sortIndexName_ = SortIndexes[item->Tag - 1];
  ApplySort();
}

// With sorting off the table's index name is cleared while sortIndexName_ is kept. An order picked
// meanwhile is therefore remembered and takes effect once sorting is switched on.
void TEditDelegateForm::ApplySort() {
  TTable* t = DelegateEditorDelegates();
  if (!t) return;
  t->SetIndexName(UseSortingMenu->Checked() ? sortIndexName_ : String());
}

// ---------------------------------------------------------------- filter

void TEditDelegateForm::UseFilterCheckBoxClick(TObject*) {
  // Unticking disables the lists but does not reset them, so the same conditions apply again when
  // the box is ticked.
  const bool on = UseFilterCheckBox->Checked();
  for (TComboBox* c : {FilterOrganisationComboBox, FilterFunctionComboBox, FilterRegionComboBox}) c->SetEnabled(on);
  if (TTable* t = DelegateEditorDelegates(); DelegateEditorOpen(t)) t->SetFiltered(on);
}

void TEditDelegateForm::FilterOrganisationComboBoxChange(TObject*) {
  // Reads all three lists whichever one changed, so the handler can serve any of them and
  // FilterItemsFilled can call it as well.
  for (int i = 0; i < 3; ++i) filterText_[i] = SelectedFilter(FilterFields[i]);
  if (!DM1) return;
  // Refreshing makes the tables go through their rows again with the new conditions.
  for (TTable* t : {DM1->DelegateTable, DM1->DelegateLookupTable})
    if (DelegateEditorOpen(t)) t->Refresh();
}

// ---------------------------------------------------------------- print and export

bool TEditDelegateForm::FilterQuestionAnswered(int question) {
  // With the filter off there is nothing to ask and the job goes ahead. With it on, the operator
  // has to answer yes; without a data module to ask through, the answer counts as no.
  if (!UseFilterCheckBox->Checked()) return true;
  return DM1 && DM1->Ask(LoadStr(question), mbIconWarning, mbButtonsYesNo) == mrYes;
}

void TEditDelegateForm::PrintDelegatesMenuClick(TObject*) {
  if (!FilterQuestionAnswered(10314)) return;
  TReportJob job;
  job.Window = this;
  job.Owner = Owner();
  // The export jobs leave this unset, because there the report itself looks after the table's
  // controls and row.
  job.Walked = DelegateEditorDelegates();
  // The job gets a function that makes the report, not a finished report, so nothing is built
  // here.
  job.Create = [](TComponent* owner) -> TQuickRep* { return new TDelegateQuickReport(owner); };
  job.FileName = LoadStr(12105);  // the report's title
  PrintReportJob(job);
}

void TEditDelegateForm::ExportDelegatesToRTFMenuClick(TObject*) { ExportDelegates(false); }
void TEditDelegateForm::ExportDelegatesToExcelMenuClick(TObject*) { ExportDelegates(true); }

// The one flag picks the dialog's text, the file format and the export method, which have to
// agree. The texts 10308 and 10312 are the captions of the two export menu items.
void TEditDelegateForm::ExportDelegates(bool excel) {
  if (!FilterQuestionAnswered(10316)) return;
  TReportJob job;
  job.Window = this;
  job.Owner = Owner();
  job.Create = [](TComponent* owner) -> TQuickRep* { return new TDelegateQuickReport(owner); };
  // The report keeps the delegate table's controls off and its row meanwhile.
  ExportReportJob(job, *SaveDialog, LoadStr(excel ? 10312 : 10308), excel ? rfXLS : rfRTF,
                  [excel](TQuickRep* report, const String& file) {
                    // The cast holds because job.Create above makes exactly this report type;
                    // changing one means changing the other.
                    auto* delegates = static_cast<TDelegateQuickReport*>(report);
                    return excel ? delegates->ExportToXLS(file) : delegates->ExportToRTF(file);
                  });
}

// ---------------------------------------------------------------- fee cache

// The rebuild posts pending fee edits first (a walk would lose them) and
// leaves the fee type table on the operator's row, not on its last one.
void TEditDelegateForm::BuildFeeCache() { FeeCache = ::BuildFeeCache(); }
