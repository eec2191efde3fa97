#pragma once
// The grid's cell components: the cell base (its look taken from the grid
// unless set on the cell), the per-cell override store, string cells and
// the column and row heading cells.
#include <memory>

#include "controls/ec/ecspary.h"
#include "controls/ec/ectcmmn.h"
#include "platform/visual/stdctrls.h"

class TEcBaseTableCell : public TEcTableCellAncestor {
public:
  explicit TEcBaseTableCell(TComponent* AOwner);
  ~TEcBaseTableCell() override;

  String About() const { return "v4.05"; }
  void SetAbout(const String&) {}

  // The colour and font, fetched from the grid while they follow it.
  TColor GetColor();
  TFont* GetFont();
  void SetColor(TColor Value);
  void SetFont(const TFont* Value);
  const String& Hint() const { return hint_; }
  void SetHint(const String& Value) { hint_ = Value; }
  int Margin() const { return margin_; }
  void SetMargin(int Value);
  TColor TextHiColor() const { return textHiColor_; }
  void SetTextHiColor(TColor Value);
  TEcTblAccess Access() const { return access_; }
  void SetAccess(TEcTblAccess Value);
  TEcTblAdjust Adjust() const { return adjust_; }
  void SetAdjust(TEcTblAdjust Value);
  bool ShowHint = false;
  bool TableColor() const { return tableColor_; }
  void SetTableColor(bool Value);
  bool TableFont() const { return tableFont_; }
  bool HasOwnColor() const { return !tableColor_; }
  bool HasOwnFont() const { return !tableFont_; }
  void SetTableFont(bool Value);
  TEcTextStyle TextStyle() const { return textStyle_; }
  void SetTextStyle(TEcTextStyle Value);

  TEcTableAncestor* Table() const { return table_; }
  void SetTable(TEcTableAncestor* Value);
  int RefCount() const { return refs_; }
  void IncRefs();
  void DecRefs();

  TNotifyEvent OnClick, OnDblClick, OnEnter, OnExit;
  TCellPaintNotifyEvent OnOwnerDraw;

  void Paint(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum, const TEcCellAttributes& CellAttr,
             void* Data);
  virtual void ResolveAttributes(int RowNum, int ColNum, TEcCellAttributes& CellAttr);
  void tcResetTableValues() override;
  void tcChangeScale(int M, int D) override;

  // Editing: the base has no editor.
  virtual TWinControl* GetCellEditor() { return nullptr; }
  virtual HWND EditHandle() { return nullptr; }
  virtual void EditHide() {}
  virtual void EditMove(const TRect&) {}
  virtual bool CanSaveEditedData(bool) { return true; }
  bool CanStopEditing(bool SaveValue) { return CanSaveEditedData(SaveValue); }
  virtual TEcTblKeyNeeds FilterTableKey(TMessage& Msg);
  virtual void SaveEditedData(void*) {}
  virtual void StartEditing(int, int, const TRect&, const TEcCellAttributes&, TEcTblEditorStyle, void*) {}
  virtual void StopEditing(bool, void*) {}
  virtual bool SpecialCellSupported(int) { return false; }
  virtual int SpecialCellDataSize() { return 0; }
  virtual void SpecialCellDataTransfer(int, void*, TEcCellDataPurpose) {}

  // Queries to the grid: 0 (false) without a grid window.
  int tcRetrieveTableActiveCol();
  int tcRetrieveTableActiveRow();
  int tcRetrieveTableLockedCols();
  int tcRetrieveTableLockedRows();
  bool TableWantsTab();
  bool TableWantsEnter();

protected:
  virtual bool DoOwnerDraw(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
                           const TEcCellAttributes& CellAttr, void* Data);
  virtual void tcPaint(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
                       const TEcCellAttributes& CellAttr, void* Data);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  LRESULT Query(UINT Msg);
  bool TableHasWindow() const;
  TColor OwnColor() const { return color_; }
  TFont* OwnFont() const { return font_.get(); }

private:
  void FetchColor();
  void FetchFont();
  void tcFontHasChanged(TObject*);

  TColor color_ = clBtnFace;
  std::unique_ptr<TFont> font_;
  String hint_;
  int margin_ = 4;
  int refs_ = 0;
  TEcTableAncestor* table_ = nullptr;
  TColor textHiColor_ = clBtnHighlight;
  TEcTblAccess access_ = otxDefault;
  TEcTblAdjust adjust_ = otaDefault;
  bool tableColor_ = true;
  bool tableFont_ = true;
  TEcTextStyle textStyle_ = TEcTextStyle::tsFlat;
  bool colorPending_ = true;
  bool fontPending_ = true;
  bool fetchingFont_ = false;
};

// The per-cell overrides of one grid.
class TEcTableCells : public TObject {
public:
  explicit TEcTableCells(TEcTableAncestor* Table);
  ~TEcTableCells() override;

  TNotifyEvent OnChange;
  TEcTableAncestor* Table = nullptr;

  TEcTblAccess GetAccess(int R, int C) const;
  TEcTblAdjust GetAdjust(int R, int C) const;
  TColor GetColor(int R, int C) const;
  TFont* GetFont(int R, int C) const;
  TEcBaseTableCell* GetCell(int R, int C) const;
  void ResolveFullAttr(int R, int C, TEcSparseAttr& SCA) const;
  void SetAccess(int R, int C, TEcTblAccess Value);
  void SetAdjust(int R, int C, TEcTblAdjust Value);
  void SetColor(int R, int C, TColor Value);
  void SetFont(int R, int C, const TFont* Font);
  void SetCell(int R, int C, TEcBaseTableCell* Cell);
  void ResetCell(int R, int C);
  void InsertRow(int R);
  void DeleteRow(int R);
  void InsertCol(int C);
  void DeleteCol(int C);
  void ExchangeRows(int R1, int R2);
  void ExchangeCols(int C1, int C2);
  // Every override forgets Cell, which is going away and resets its own
  // reference count; the override records stay.
  void tcNotifyCellDeletion(const TComponent* Cell);
  int Count() const { return count_; }

private:
  TEcSparseAttr* Find(int R, int C) const;
  TEcSparseAttr* Make(int R, int C);
  // Removes the override when it holds nothing, then reports the change.
  void Settle(int R, int C, TEcSparseAttr* A);
  void Free(TEcSparseAttr* A);
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TEcSparseArray rows_;  // items: TEcSparseArray* of TEcSparseAttr*
  int count_ = 0;
};

class TEcTCBaseString : public TEcBaseTableCell {
public:
  using TEcBaseTableCell::TEcBaseTableCell;
  bool UseASCIIZStrings() const { return asciiz_; }
  void SetUseASCIIZStrings(bool Value);
  bool UseWordWrap() const { return wordWrap_; }
  void SetUseWordWrap(bool Value);

  void tcPaintStrZ(TCanvas* TableCanvas, const TRect& CellRect, const TEcCellAttributes& CellAttr, const String& S);

protected:
  void tcPaint(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
               const TEcCellAttributes& CellAttr, void* Data) override;
  // Background, then the text unless the cell is invisible or the text empty.
  void PaintText(TCanvas* TableCanvas, const TRect& CellRect, const TEcCellAttributes& CellAttr, const String& S);
  // The marker's corner and size for a cell of the given rectangle.
  void MarkerPlace(const TRect& CellRect, const TEcCellAttributes& CellAttr, int S, int& X, int& Y) const;

private:
  bool asciiz_ = false;
  bool wordWrap_ = false;
};

class TEcTCCustomString;
class TEcTCCustomMemo;

// The one-line editor a text cell puts over the grid's active cell.
class TEcTCStringEdit : public TEdit {
public:
  explicit TEcTCStringEdit(TComponent* AOwner) : TEdit(AOwner) {}
  TEcTCCustomString* Cell = nullptr;
  void Dispatch(TMessage& Message) override;
};

// The many-line editor of a memo cell.
class TEcTCMemoEdit : public TMemo {
public:
  explicit TEcTCMemoEdit(TComponent* AOwner) : TMemo(AOwner) {}
  TEcTCCustomMemo* Cell = nullptr;
  void Dispatch(TMessage& Message) override;
};

// Stores an editor's text in the owner's cell data: at most MaxLength
// characters (all of them for 0), cut at a character boundary; NUL-terminated,
// or length-prefixed (one length byte, at most 255 bytes).
void StoreCellText(const String& Text, int MaxLength, bool ASCIIZ, void* Data);

// What the text cells with an in-place editor share: the editor's life, its
// place over the cell and the saving of its text.
template <class TEditor>
class TEcTCEditorCell : public TEcTCBaseString {
public:
  using TEcTCBaseString::TEcTCBaseString;
  ~TEcTCEditorCell() override { delete editor_; }
  WORD MaxLength = 0;
  TNotifyEvent OnChange;
  bool GetModified() const { return editor_ && editor_->Modified(); }

  TWinControl* GetCellEditor() override { return editor_; }
  HWND EditHandle() override { return editor_ && editor_->HandleAllocated() ? editor_->Handle() : nullptr; }
  void EditHide() override;
  void EditMove(const TRect& CellRect) override;
  void StopEditing(bool SaveValue, void* Data) override;
  void SaveEditedData(void* Data) override;

protected:
  virtual TEditor* CreateEditControl(TComponent* AOwner) { return new TEditor(AOwner); }
  // Makes the editor over the cell with the text, the look, the length and
  // the cell's handlers, not yet on the grid (none without a grid window).
  TEditor* OpenEditor(const TRect& CellRect, const TEcCellAttributes& CellAttr, TEcTblEditorStyle CellStyle,
                      const String& Text);
  // Puts the editor on the grid.
  void PlaceEditor();
  virtual bool DataIsASCIIZ() const { return UseASCIIZStrings(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TEditor* editor_ = nullptr;
};

extern template class TEcTCEditorCell<TEcTCStringEdit>;
extern template class TEcTCEditorCell<TEcTCMemoEdit>;

// A text cell with a one-line in-place editor.
class TEcTCCustomString : public TEcTCEditorCell<TEcTCStringEdit> {
public:
  using TEcTCEditorCell::TEcTCEditorCell;
  bool AutoAdvanceChar = false;
  bool AutoAdvanceLeftRight = false;
  void StartEditing(int RowNum, int ColNum, const TRect& CellRect, const TEcCellAttributes& CellAttr,
                    TEcTblEditorStyle CellStyle, void* Data) override;
};

class TEcTCString : public TEcTCCustomString {
public:
  using TEcTCCustomString::TEcTCCustomString;
};

// A text cell with a many-line in-place editor; wraps its words.
class TEcTCCustomMemo : public TEcTCEditorCell<TEcTCMemoEdit> {
public:
  explicit TEcTCCustomMemo(TComponent* AOwner);
  bool WantReturns = false;
  bool WantTabs = false;
  void StartEditing(int RowNum, int ColNum, const TRect& CellRect, const TEcCellAttributes& CellAttr,
                    TEcTblEditorStyle CellStyle, void* Data) override;

protected:
  bool DataIsASCIIZ() const override { return true; }
};

class TEcTCMemo : public TEcTCCustomMemo {
public:
  using TEcTCCustomMemo::TEcTCCustomMemo;
};

class TEcTCColHead : public TEcTCBaseString {
public:
  explicit TEcTCColHead(TComponent* AOwner);
  TStringList* Headings() const { return headings_.get(); }
  void SetHeadings(const TStrings& Value);
  bool ShowActiveCol() const { return showActiveCol_; }
  void SetShowActiveCol(bool Value);
  bool ShowLetters() const { return showLetters_; }
  void SetShowLetters(bool Value);
  void chColumnsChanged(int ColNum1, int ColNum2, TEcTblActions Action);

protected:
  void tcPaint(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
               const TEcCellAttributes& CellAttr, void* Data) override;

private:
  std::unique_ptr<TStringList> headings_;
  bool showActiveCol_ = false;
  bool showLetters_ = true;
};

class TEcTCRowHead : public TEcTCBaseString {
public:
  explicit TEcTCRowHead(TComponent* AOwner);
  bool ShowActiveRow() const { return showActiveRow_; }
  void SetShowActiveRow(bool Value);
  bool ShowNumbers() const { return showNumbers_; }
  void SetShowNumbers(bool Value);

protected:
  void tcPaint(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
               const TEcCellAttributes& CellAttr, void* Data) override;

private:
  bool showActiveRow_ = false;
  bool showNumbers_ = true;
};

// Spreadsheet letters of a column number from 1: 1 "A", 26 "Z", 27 "AA".
String ColumnLetters(int N);
