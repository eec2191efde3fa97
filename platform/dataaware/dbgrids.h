#pragma once
// A grid over a data source's data set: one column per visible field, one
// line per row, the current row marked, cells edited in place.
#include <map>
#include <memory>
#include <vector>

#include "platform/dataaware/dbctrls.h"

class TDBGrid;

// A column of the grid: its field, title and width in pixels.
class TDBGridColumn {
public:
  TField* Field() const { return field_; }
  String FieldName() const { return fieldName_; }
  String Title() const { return title_; }
  void SetTitle(const String& v);
  int Width() const { return width_; }
  void SetWidth(int v);

private:
  friend class TDBGrid;
  TDBGrid* grid_ = nullptr;
  TField* field_ = nullptr;
  String fieldName_, title_;
  int width_ = 64;
};

// The current row follows the data set and the data set follows the rows
// chosen with the mouse or the keys. A typed character or F2 opens the cell's
// editor; its text goes to the field as it is typed. Leaving the row posts
// (a new row nothing was typed into is dropped), Enter posts after the
// OnKeyDown handler had its turn, Esc gives back the row as it was; Insert
// inserts a row before the current one, Down on the last row appends one,
// Ctrl+Delete deletes the current row.
class TDBGrid : public TCustomControl {
public:
  explicit TDBGrid(TComponent* AOwner);
  ~TDBGrid() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* s);
  bool ReadOnly = false;

  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TDBGridColumn* Columns(int i) const { return columns_.at(static_cast<size_t>(i)).get(); }
  int SelectedIndex() const { return selected_; }
  void SetSelectedIndex(int i);
  TField* SelectedField() const;
  bool EditorMode() const;
  void SetEditorMode(bool on);
  // The text in the open editor (empty when it is closed).
  String EditorText() const;

  // Geometry, for the program and the tests: the rectangle of a cell (row 0
  // is the title line, row 1 the first line shown) and the line height.
  TRect CellRect(int column, int row) const;
  int RowHeight() const;
  int TopRow() const { return topRow_; }

  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;

  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void BoundsChanged(bool sizeChanged) override;

private:
  class Link;
  friend class Link;
  friend class TDBGridColumn;
  void BuildColumns();
  void LinkChanged(bool scrolled);
  int Lines() const;        // lines shown, with a row being inserted
  int CurrentLine() const;  // the current row's line
  int InsertLine() const;   // the new row's line, or -1
  int VisibleLines() const;
  void MakeCurrentVisible();
  void MoveToLine(int line);
  void MoveBy(int delta);
  void LeaveNewRow();
  bool CanEditCell() const;
  void ShowEditor(const String* typed);
  void HideEditor();
  void EditorTyped();
  void PlaceEditor();
  int IndicatorWidth() const { return 12; }

  std::unique_ptr<Link> link_;
  std::vector<std::unique_ptr<TDBGridColumn>> columns_;
  std::map<String, std::pair<String, int>> kept_;  // title and width by field name
  int selected_ = 0;
  int topRow_ = 0;
  TEdit* editor_ = nullptr;
  bool loadingEditor_ = false;
  bool writing_ = false;
};
