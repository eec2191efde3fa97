#pragma once
// The delegate editor: the delegate register of the selected database with
// its filter and sort orders, and the validation lists (organisations,
// functions, speaking times, regions, fee types and fee steps). It keeps the
// fee cache the fee report reads, and a private copy and paste of single
// cells that never touches the clipboard.
//
// The seating editor seats "the delegate chosen in the register": that is
// CurrentDelegateID(), the delegate table's current row.
#include <cstdint>
#include <functional>
#include <vector>

#include "database/DataModule1.h"
#include "database/QRAttending.h"
#include "platform/visual/forms.h"

class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TFindDialog;
class TGroupBox;
class TMainMenu;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TSaveDialog;
class TTabSheet;

// One slot of the private copy and paste: a copied cell's value, kept as
// the field's own type.
struct GEpasterepository {
  String Text;
  std::int32_t Integer = 0;
  double Number = 0;  // weights, amounts, and times as a fraction of a day
  bool Filled = false;
  bool Null = false;  // the copied cell was empty; a paste empties the cell
};

// What the editor reaches of windows built elsewhere (the database library
// cannot include the console's). The console fills them when the editor is
// made; empty links do nothing.
struct TEditDelegateLinks {
  // The main window's menu item EditDelegateListMenu checked or not.
  std::function<void(bool checked)> SetMenuChecked;
  // The seat snapshot read again from the seating table.
  std::function<void()> RebuildSeatInfo;
};
TEditDelegateLinks& EditDelegateLinks();

class TEditDelegateForm : public TForm, public DelegateEditorLists {
public:
  // Slots of the copy and paste repository; NoSlot where the column has none.
  static constexpr int SlotCount = 18, NoSlot = 18;

  explicit TEditDelegateForm(TComponent* AOwner);
  ~TEditDelegateForm() override;

  TPageControl* PageControl = nullptr;
  TTabSheet* DelegateTabSheet = nullptr;
  TGroupBox* FilterGroupBox = nullptr;
  TCheckBox* UseFilterCheckBox = nullptr;
  TComboBox* FilterOrganisationComboBox = nullptr;
  TComboBox* FilterFunctionComboBox = nullptr;
  TComboBox* FilterRegionComboBox = nullptr;
  TDBGrid* DelegateDBGrid = nullptr;
  TTabSheet* ValidationTabSheet = nullptr;
  TGroupBox* OrgGroupBox = nullptr;
  TDBGrid* OrgDBGrid = nullptr;
  TGroupBox* FuncGroupBox = nullptr;
  TDBGrid* FuncDBGrid = nullptr;
  TGroupBox* SpeakTimeGroupBox = nullptr;
  TDBGrid* SpeakTimeDBGrid = nullptr;
  TGroupBox* RegionGroupBox = nullptr;
  TDBGrid* RegionDBGrid = nullptr;
  TGroupBox* FeeGroupBox = nullptr;
  TDBGrid* FeeTypeDBGrid = nullptr;
  TDBGrid* FeeDBGrid = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* FileMenu = nullptr;
  TMenuItem* PrintMenu = nullptr;
  TMenuItem* PrintDelegatesMenu = nullptr;
  TMenuItem* ExportMenu = nullptr;
  TMenuItem* ExportDelegatesToRTFMenu = nullptr;
  TMenuItem* ExportDelegatesToExcelMenu = nullptr;
  TMenuItem* CloseMenu = nullptr;
  TMenuItem* EditMenu = nullptr;
  TMenuItem* EditCopyMenu = nullptr;
  TMenuItem* EditPasteMenu = nullptr;
  TMenuItem* NewRecordMenu = nullptr;
  TMenuItem* EraseRecordMenu = nullptr;
  TMenuItem* SearchMenu = nullptr;
  TMenuItem* SearchInColumnMenu = nullptr;
  TMenuItem* SortingMenu = nullptr;
  TMenuItem* UseSortingMenu = nullptr;
  TMenuItem* Sorting1 = nullptr;
  TMenuItem* Sorting2 = nullptr;
  TMenuItem* Sorting3 = nullptr;
  TMenuItem* Sorting4 = nullptr;
  TMenuItem* Sorting5 = nullptr;
  TMenuItem* Sorting6 = nullptr;
  TMenuItem* Sorting7 = nullptr;
  TPopupMenu* PopupMenu = nullptr;
  TMenuItem* CopyPopupMenu = nullptr;
  TMenuItem* PastePopupMenu = nullptr;
  TMenuItem* NewRecordPopupMenu = nullptr;
  TMenuItem* EraseRecordPopupMenu = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TFindDialog* FindDialog = nullptr;

  // The fee types with their steps, as the fee report reads them; rebuilt
  // at creation, at every page change (so at every showing) and when the
  // window loses the focus.
  std::vector<feecache> FeeCache;
  void BuildFeeCache();

  // The delegate chosen in the register: DelegateID of the delegate table's
  // current row. Null when the table is closed or shows no delegate, and
  // while that row is a new one not stored yet.
  Variant CurrentDelegateID() const;
  // Whether the register shows a delegate (under the filter in force).
  bool HasDelegates() const;

  // Column titles, pick lists and filter lists from the tables (also after
  // the database manager closed).
  void SetupColumns();
  // The delegate grid's column widths from the settings and back.
  void LoadColumnWidths();
  void SaveColumnWidths();
  // SetupColumns and LoadColumnWidths: what the main window asks for after a
  // database switch.
  void ReloadEditorColumns();
  // The delegate grid's column of that field, or null.
  TColumn* ColumnByFieldName(const String& fieldName) const;

  // The table of the grid that last had the focus (null before the first);
  // new and erase act on it.
  TTable* CurrentTable() const { return currentTable_; }
  // The index of the sort order chosen last ("byLastName" at first).
  const String& SortIndexName() const { return sortIndexName_; }
  // The copy and paste repository and the focused column's slot.
  const GEpasterepository& Slot(int slot) const { return repository_[slot]; }
  int CurrentSlot() const { return currentSlot_; }

  // The data module's view of the editor's lists.
  TStrings* ColumnPickList(const String& fieldName) override;
  TStrings* FilterItems(const String& fieldName) override;
  String SelectedFilter(const String& fieldName) override;
  void FilterItemsFilled(const String& fieldName) override;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormDeactivate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void PageControlChange(TObject* Sender);
  void PageControlResize(TObject* Sender);
  void ValidationTabSheetResize(TObject* Sender);
  void DelegateDBGridEnter(TObject* Sender);
  void OrgDBGridEnter(TObject* Sender);
  void FuncDBGridEnter(TObject* Sender);
  void SpeakTimeDBGridEnter(TObject* Sender);
  void RegionDBGridEnter(TObject* Sender);
  void FeeTypeDBGridEnter(TObject* Sender);
  void FeeDBGridEnter(TObject* Sender);
  void DelegateDBGridColEnter(TObject* Sender);
  void OrgDBGridColEnter(TObject* Sender);
  void FuncDBGridColEnter(TObject* Sender);
  void SpeakTimeDBGridColEnter(TObject* Sender);
  void RegionDBGridColEnter(TObject* Sender);
  void FeeTypeDBGridColEnter(TObject* Sender);
  void FeeDBGridColEnter(TObject* Sender);
  void OrgDBGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FuncDBGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void SpeakTimeDBGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void RegionDBGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FeeTypeDBGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FeeDBGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void NewRecordMenuClick(TObject* Sender);
  void EraseRecordMenuClick(TObject* Sender);
  void EditCopyMenuClick(TObject* Sender);
  void EditPasteMenuClick(TObject* Sender);
  void UseSortingMenuClick(TObject* Sender);
  void Sorting1Click(TObject* Sender);
  void UseFilterCheckBoxClick(TObject* Sender);
  void FilterOrganisationComboBoxChange(TObject* Sender);
  void PrintDelegatesMenuClick(TObject* Sender);
  void ExportDelegatesToRTFMenuClick(TObject* Sender);
  void ExportDelegatesToExcelMenuClick(TObject* Sender);
  void SearchInColumnMenuClick(TObject* Sender);
  void FindDialogFind(TObject* Sender);
  void CloseMenuClick(TObject* Sender);

private:
  void GridEntered(TDBGrid* grid, TTable* table);
  void ColumnEntered(TDBGrid* grid);
  void ValidationKeyDown(TTable* table, WORD Key);
  void ApplySort();
  bool FilterQuestionAnswered(int question);
  void ExportDelegates(bool excel);
  // Ends a row being edited: stored when changed, dropped otherwise. False
  // when it could not be stored (the row stays as typed).
  bool EndPendingEdit(TTable* table);
  TTable* SlotTable(int slot) const;
  TDBGrid* SlotGrid(int slot) const;
  bool OnSlot() const;
  TComboBox* FilterCombo(const String& fieldName) const;

  TTable* currentTable_ = nullptr;
  String sortIndexName_;
  GEpasterepository repository_[SlotCount];
  int currentSlot_ = NoSlot;
  String filterText_[3];  // the filter lists' chosen texts, kept across refills
  bool deactivating_ = false;
};

// Made at start; null before that and after the program's end.
extern TEditDelegateForm* EditDelegateForm;
