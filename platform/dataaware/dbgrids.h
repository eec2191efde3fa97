#pragma once
// A grid over a data source's data set: one column per visible field (or the
// columns its description gives), one line per row, the current row marked,
// cells edited in place.
#include <map>
#include <memory>
#include <vector>

#include "platform/dataaware/dbctrls.h"
#include "platform/runtime/collections.h"
#include "platform/visual/menus.h"

class TDBGrid;
class TColumn;

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

// A column's title: its caption and how the caption lines up.
class TColumnTitle : public TPersistent {
public:
  explicit TColumnTitle(TColumn* column) : column_(column) {}
  String Caption() const;
  void SetCaption(const String& v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);

private:
  friend class TColumn;
  friend class TDBGrid;
  TColumn* column_;
  String caption_;
  bool captionSet_ = false;  // else the field's label
  TAlignment alignment_ = taLeftJustify;
};

// A column of the grid: its field, title, width in pixels and how it edits.
// A hidden column keeps its width for when it is shown again.
class TColumn : public TCollectionItem {
public:
  explicit TColumn(TCollection* Collection);
  ~TColumn() override;
  TDBGrid* Grid() const;
  TField* Field() const { return field_; }
  String FieldName() const { return fieldName_; }
  void SetFieldName(const String& v);
  // The title's caption (the field's label until one is set).
  String Title() const { return title_->Caption(); }
  void SetTitle(const String& v) { title_->SetCaption(v); }
  TColumnTitle* TitleProps() const { return title_.get(); }
  int Width() const { return width_; }
  void SetWidth(int v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  // The cell's alignment: the field's unless set.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment v);
  // Texts offered in a drop-down while the cell is edited.
  TStrings* PickList() const { return pickList_.get(); }
  void SetPickList(const TStrings* v) { pickList_->Assign(*v); }
  TColumnButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TColumnButtonStyle v);
  // The cell offers a drop-down list: a pick list, or the lookup table's values.
  bool HasDropDown() const;

private:
  friend class TDBGrid;
  friend class TColumnTitle;
  void Changed();
  TField* field_ = nullptr;
  String fieldName_;
  std::unique_ptr<TColumnTitle> title_;
  int width_ = 64;
  bool widthSet_ = false;
  bool visible_ = true;
  bool readOnly_ = false;
  bool alignmentSet_ = false;
  TAlignment alignment_ = taLeftJustify;
  std::unique_ptr<TStringList> pickList_;
  TColumnButtonStyle buttonStyle_ = cbsAuto;
};

// The old name of a column, kept for the program's units.
using TDBGridColumn = TColumn;

// The grid's columns. A column being made is not yet one the grid can look
// at: the collection tells the grid of it once it is whole.
class TDBGridColumns : public TCollection {
public:
  explicit TDBGridColumns(TDBGrid* grid);
  TDBGrid* Grid() const { return grid_; }
  TColumn* Items(int Index) const { return static_cast<TColumn*>(TCollection::Items(Index)); }
  TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
  bool Making() const { return making_ > 0; }

private:
  TDBGrid* grid_;
  int making_ = 0;
};

enum TDBGridOption {
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
  dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
using TDBGridOptions = TSet<TDBGridOption>;
constexpr TDBGridOptions DefaultDBGridOptions{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                                              dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};

using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;

// The current row follows the data set and the data set follows the rows
// chosen with the mouse or the keys. A typed character or F2 opens the cell's
// editor; its text goes to the field as it is typed. Leaving the row posts
// (a new row nothing was typed into is dropped), Enter posts after the
// OnKeyDown handler had its turn, Esc gives back the row as it was; Insert
// inserts a row before the current one, Down on the last row appends one,
// Ctrl+Delete deletes the current row (asking first with dgConfirmDelete).
// A column with a pick list or over a lookup field edits in a drop-down; a
// lookup choice sets the key fields. The title line sizes columns at their
// edges and moves them by dragging (dgColumnResize).
class TDBGrid : public TCustomControl {
public:
  explicit TDBGrid(TComponent* AOwner);
  ~TDBGrid() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* s);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions v);

  TDBGridColumns* Columns() const { return columns_.get(); }
  int ColumnCount() const { return columns_->Count(); }
  TColumn* Columns(int i) const { return columns_->Items(i); }
  // Columns of the program's own are written with the grid; default ones not.
  bool ColumnsStored() const { return !defaultColumns_; }
  // The column index of the selected cell, among all columns.
  int SelectedIndex() const { return selected_; }
  void SetSelectedIndex(int i);
  TField* SelectedField() const;
  void SetSelectedField(TField* f);
  bool EditorMode() const;
  void SetEditorMode(bool on);
  // The text in the open editor (empty when it is closed).
  String EditorText() const;
  // The editor's own control while it shows (an edit or a drop-down), else null.
  TWinControl* InplaceEditor() const;
  // Writes the open editor's text into its field for good. A text the field
  // cannot hold is refused: the field and the cell go back to the value the
  // cell had before it was typed into, and the error (EFieldRangeError names
  // the column by its title) is raised. Leaving the cell or the row, Enter,
  // leaving the grid and every post of the data set do it first.
  void UpdateData();

  // Geometry, for the program and the tests: the rectangle of a cell (row 0
  // is the title line, row 1 the first line shown; a hidden column's is
  // empty) and the line height.
  TRect CellRect(int column, int row) const;
  int RowHeight() const;
  int TopRow() const { return topRow_; }
  // The first column shown after the scrolled-away ones.
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int column);

  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TMovedEvent OnColumnMoved;
  TDBGridClickEvent OnTitleClick;
  TNotifyEvent OnEditButtonClick;

  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void BoundsChanged(bool sizeChanged) override;

private:
  class Link;
  class InplaceEdit;
  class InplaceList;
  friend class Link;
  friend class TColumn;
  friend class TColumnTitle;
  void BuildColumns();
  void BindFields();
  void ColumnsChanged();
  void LinkChanged(bool scrolled);
  int Lines() const;        // lines shown, with a row being inserted
  int CurrentLine() const;  // the current row's line
  int InsertLine() const;   // the new row's line, or -1
  int VisibleLines() const;
  int TitleHeight() const;
  int DataLeft() const;
  void MakeCurrentVisible();
  void MakeSelectedVisible();
  void MoveToLine(int line);
  void MoveBy(int delta);
  void LeaveNewRow();
  bool CanEditCell() const;
  void ShowEditor(const String* typed);
  void HideEditor();
  void EditorTyped();
  void HoldBackCell(TField* f);
  void ResetCell(TField* f);
  void FieldChangedElsewhere();
  void DropDownChosen(int index);
  void PlaceEditor();
  void UpdateScrollBars();
  void ScrollMessage(TMessage& M, bool vertical);
  int NextShown(int from, int step) const;
  int ColumnAtX(int X) const;
  int EdgeAtX(int X) const;  // the column whose right edge lies under X, or -1
  void DeleteCurrent();
  int IndicatorWidth() const { return 12; }

  std::unique_ptr<Link> link_;
  std::unique_ptr<TDBGridColumns> columns_;
  // Default columns' settings by field name, for when the data set opens again.
  struct Kept {
    String title;
    bool titleSet = false;
    int width = 0;
    bool visible = true, readOnly = false;
    std::vector<String> pickList;
  };
  std::map<String, Kept> kept_;
  bool defaultColumns_ = true;
  bool building_ = false;
  bool readOnly_ = false;
  TDBGridOptions options_ = DefaultDBGridOptions;
  int selected_ = 0;
  int topRow_ = 0;
  int leftCol_ = 0;
  InplaceEdit* editor_ = nullptr;
  InplaceList* list_ = nullptr;
  TWinControl* active_ = nullptr;  // the editor showing: editor_ or list_
  std::vector<std::vector<String>> lookupKeys_;  // key values behind the drop-down's items
  bool loadingEditor_ = false;
  bool writing_ = false;
  Variant cellStart_;         // the field's value when the cell's editor opened
  bool cellRefused_ = false;  // the editor's text is not in the field
  // Mouse in the title line: sizing a column or dragging it elsewhere.
  int sizing_ = -1, sizeStartX_ = 0, sizeStartW_ = 0;
  int moving_ = -1, moveStartX_ = 0;
  bool moved_ = false;
};

// Registers the classes of this unit for the descriptions.
void RegisterDbGridsClasses();
