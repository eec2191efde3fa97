#pragma once
// What the table grid and its cell components share: the enumerations,
// records and events of the grid, the two ancestor classes, the grid's
// exception and the messages a cell sends its grid.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/ec/ecbase.h"
#include "controls/ec/ecmisc.h"
#include "controls/ec/ectsell.h"
#include "platform/visual/graphics.h"

enum TEcTblEditorStyle : std::uint8_t { tesNormal, tesBorder, tes3D };
enum TEcTblAdjust : std::uint8_t {
  otaDefault, otaTopLeft, otaTopCenter, otaTopRight, otaCenterLeft, otaCenter, otaCenterRight,
  otaBottomLeft, otaBottomCenter, otaBottomRight
};
enum TEcTblAccess : std::uint8_t { otxDefault, otxNormal, otxReadOnly, otxInvisible };
enum TEcTblState : std::uint8_t {
  otsFocused, otsUnfocused, otsDesigning, otsNormal, otsEditing, otsHiddenEdit, otsMouseSelect,
  otsShowSize, otsSizing, otsShowMove, otsMoving, otsDoingRow, otsDoingCol, otsANOther
};
enum TEcTblKeyNeeds : std::uint8_t { otkDontCare, otkWouldLike, otkMustHave };
enum TEcTblRegion : std::uint8_t { otrInMain, otrInLocked, otrInUnused, otrOutside };
enum TEcTblOption : std::uint8_t {
  otoBrowseRow, otoNoRowResizing, otoNoColResizing, otoTabToArrow, otoEnterToArrow, otoAlwaysEditing,
  otoNoSelection, otoMouseDragSelect, otoRowSelection, otoColSelection, otoThumbTrack, otoAllowColMoves,
  otoAllowRowMoves
};
enum TEcScrollBar : std::uint8_t { otsbVertical, otsbHorizontal };
enum TEcTblActions : std::uint8_t { taGeneral, taSingle, taAll, taInsert, taDelete, taExchange };
enum TEcCellDataPurpose : std::uint8_t { cdpForPaint, cdpForEdit, cdpForSave };
// Scoped: the styled controls have a text style with a tsRaised of their own.
enum class TEcTextStyle : std::uint8_t { tsFlat, tsRaised, tsLowered };

using TEcTblOptionSet = TSet<TEcTblOption>;
using TEcTblStates = TSet<TEcTblState>;

// "No colour set" in attributes and overrides.
constexpr TColor clEcNoColor = 0x02FFFFFF;

// The resolved look of one cell; Font belongs to the caller.
struct TEcCellAttributes {
  TEcTblAccess Access = otxDefault;
  TEcTblAdjust Adjust = otaDefault;
  TColor Color = 0;
  TFont* Font = nullptr;
  TColor FontColor = 0;
  TColor FontHiColor = 0;
  TEcTextStyle TextStyle = TEcTextStyle::tsFlat;
};

class TEcTableCellAncestor;

// One cell's override in a grid's override store.
struct TEcSparseAttr {
  TEcTblAccess Access = otxDefault;
  TEcTblAdjust Adjust = otaDefault;
  TColor Color = clEcNoColor;
  TFont* Font = nullptr;  // owned by the store
  TEcTableCellAncestor* Cell = nullptr;
  bool Empty() const {
    return Access == otxDefault && Adjust == otaDefault && Color == clEcNoColor && !Font && !Cell;
  }
};

struct TRowStyle {
  std::int32_t Height = -1;
  bool Hidden = false;
};
TRowStyle MakeRowStyle(int Height, bool Hidden);

struct TEcTblDisplayEntry {
  std::int32_t Number = 0;
  std::int32_t Offset = 0;
};

// The rows or columns on screen. Entries always holds Capacity + 1 items:
// the one after the last (index Count) carries the end offset.
struct TEcTblDisplayArray {
  std::uint16_t Capacity = 0;
  std::uint16_t Count = 0;
  std::vector<TEcTblDisplayEntry> Entries;
  int EndOffset() const { return Entries[Count].Offset; }
};
// Reallocates to NewSize entries (plus the spare one), keeping the first
// min(NewSize, Count); 0 releases.
void AssignDisplayArray(std::unique_ptr<TEcTblDisplayArray>& A, int NewSize);

struct TEcTableNumberArray {
  std::int32_t Capacity = 0;
  std::int32_t Count = 0;
  std::vector<std::int32_t> Numbers;
};

using TRowNotifyEvent = std::function<void(TObject* Sender, int RowNum)>;
using TColNotifyEvent = std::function<void(TObject* Sender, int ColNum)>;
using TColResizeEvent = std::function<void(TObject* Sender, int ColNum, int NewWidth)>;
using TRowResizeEvent = std::function<void(TObject* Sender, int RowNum, int NewHeight)>;
using TCellNotifyEvent = std::function<void(TObject* Sender, int RowNum, int ColNum)>;
using TCellDataNotifyEvent =
    std::function<void(TObject* Sender, int RowNum, int ColNum, void*& Data, TEcCellDataPurpose Purpose)>;
using TCellAttrNotifyEvent =
    std::function<void(TObject* Sender, int RowNum, int ColNum, TEcCellAttributes& CellAttr)>;
using TCellPaintNotifyEvent =
    std::function<void(TObject* Sender, TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
                       const TEcCellAttributes& CellAttr, void* Data, bool& DoneIt)>;
using TCellBeginEditNotifyEvent = std::function<void(TObject* Sender, int RowNum, int ColNum, bool& AllowIt)>;
using TCellEndEditNotifyEvent =
    std::function<void(TObject* Sender, TEcTableCellAncestor* Cell, int RowNum, int ColNum, bool& AllowIt)>;
using TCellMoveNotifyEvent = std::function<void(TObject* Sender, WORD Command, int& RowNum, int& ColNum)>;
using TCellChangeNotifyEvent = std::function<void(TObject* Sender, int& RowNum, int& ColNum)>;
using TRowChangeNotifyEvent =
    std::function<void(TObject* Sender, int RowNum1, int RowNum2, TEcTblActions Action)>;
using TColChangeNotifyEvent =
    std::function<void(TObject* Sender, int ColNum1, int ColNum2, TEcTblActions Action)>;
using TSizeCellEditorNotifyEvent = std::function<void(TObject* Sender, int RowNum, int ColNum, TRect& CellRect,
                                                      TEcTblEditorStyle& CellStyle)>;

// Messages a cell sends its grid (answers in the result) and the grid posts itself.
enum : UINT {
  ctimQueryOptions = 18757,
  ctimQueryColor = 18758,
  ctimQueryFont = 18759,
  ctimQueryLockedCols = 18760,
  ctimQueryLockedRows = 18761,
  ctimQueryActiveCol = 18762,
  ctimQueryActiveRow = 18763,
  ctimRemoveCell = 18767,
  ctimStartEdit = 18768,
  ctimStartEditMouse = 18769,
  ctimStartEditKey = 18770,
  ctimEditFocusGained = 18771,
  ctimEditFocusLost = 18772,
  ctimLoadDefaultCells = 18777,
};

class EEcTableError : public Exception {
public:
  using Exception::Exception;
};

[[noreturn]] void TableError(const String& Msg);
[[noreturn]] void TableErrorRes(WORD Number);

// A * B / C rounded half away from zero; -1 for C = 0.
int EcMulDiv(int A, int B, int C);

class TEcTableAncestor;

// The cell side of the grid-to-cell contract.
class TEcTableCellAncestor : public TComponent {
public:
  using TComponent::TComponent;
  TNotifyEvent OnCfgChanged;
  // The grid's colour or font changed.
  virtual void tcResetTableValues() = 0;
  virtual void tcChangeScale(int M, int D) { (void)M; (void)D; }
  void tcDoCfgChanged() {
    if (OnCfgChanged) OnCfgChanged(this);
  }
};

// The grid side of the contract.
class TEcTableAncestor : public TEcxCustomControl {
public:
  explicit TEcTableAncestor(TComponent* AOwner) : TEcxCustomControl(AOwner) {}
  ~TEcTableAncestor() override;

  TEcController* Controller() const {
    HearPendingController();
    return controller_;
  }
  bool ControllerAssigned() const { return controller_ != nullptr; }
  virtual void SetController(TEcController* Value);

  virtual void tbCellChanged(TObject* Sender) = 0;
  virtual TEcTblKeyNeeds FilterKey(TMessage& Msg) = 0;
  virtual void ResolveCellAttributes(int RowNum, int ColNum, TEcCellAttributes& CellAttr) = 0;

  void tbIncludeCell(TEcTableCellAncestor* Cell);
  void tbExcludeCell(TEcTableCellAncestor* Cell);
  void tbNotifyCellsOfTableChange();
  const std::vector<TEcTableCellAncestor*>& CellList() const { return cells_; }
  // "CellData": the attached cells by name ("Owner.Cell"), attached again
  // when the description is loaded.
  void DefineProperties(TFiler* Filer) override;

protected:
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void tbFinishLoadingCellList();

private:
  std::unique_ptr<std::vector<String>> pendingCells_;
  TEcController* controller_ = nullptr;
  std::vector<TEcTableCellAncestor*> cells_;  // attached, not owned; attachment order
};
