#pragma once
// Data-aware controls: a text, an edit and a navigator bar over a data
// source's current row.
#include <functional>
#include <memory>
#include <vector>

#include "platform/data/db.h"
#include "platform/visual/stdctrls.h"

// Ties one control to one field of a data source's data set: it tells the
// control when the row, the field's value or the data set's state changes,
// and lets the control start an edit and write its text back.
class TFieldDataLink : public TDataLink {
public:
  String FieldName() const { return fieldName_; }
  void SetFieldName(const String& name);
  TField* Field() const { return field_; }
  bool Editing() const { return editing_; }
  // Puts the data set into edit state when the source allows it; whether
  // the control may now change the field.
  bool Edit();
  bool CanModify() const;

  std::function<void()> OnDataChange;     // the row or the field's value changed
  std::function<void()> OnEditingChange;  // the data set began or left editing
  std::function<void()> OnActiveChange;   // opened, closed, or another field/source
  std::function<void()> OnUpdateData;     // before a post: write the shown text

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void RecordChanged(TField* Field) override;
  void EditingChanged() override;
  void UpdateData() override {
    if (OnUpdateData) OnUpdateData();
  }

private:
  void UpdateField();
  String fieldName_;
  TField* field_ = nullptr;
  bool editing_ = false;
};

// A field's display text, read only, drawn like a label.
class TDBText : public TLabel {
public:
  explicit TDBText(TComponent* AOwner);
  ~TDBText() override;
  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* s);
  String DataField() const { return link_.FieldName(); }
  void SetDataField(const String& v) { link_.SetFieldName(v); }
  TField* Field() const { return link_.Field(); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void DataChange();
  TFieldDataLink link_;
};

// A one-line edit of a field of the current row. Typing puts the data set
// into edit state and writes the text to the field; Esc gives back the
// field's value. A text the field cannot hold (half typed, or out of the
// field's range) leaves the field as it was before the typing; leaving the
// edit or a post then refuses it: the edit shows the field's value again,
// the error is raised and the edit keeps the focus.
class TDBEdit : public TCustomMaskEdit {
public:
  explicit TDBEdit(TComponent* AOwner);
  ~TDBEdit() override;
  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* s);
  String DataField() const { return link_.FieldName(); }
  void SetDataField(const String& v) { link_.SetFieldName(v); }
  TField* Field() const { return link_.Field(); }
  // Read-only as set (by the description or the program), whatever the
  // field allows: such an edit only shows the row. An edit that may type
  // is read-only still while its field cannot change.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  // Writes the text to the field now; a text the field cannot hold is
  // refused as above (EConvertError, or EFieldRangeError naming the limit).
  void UpdateRecord();
  void Dispatch(TMessage& Message) override;

protected:
  void Change() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void DataChange();
  void EditingChange();
  bool StartEdit();
  void HoldBack();
  bool readOnly_ = false;  // as set, apart from what the field allows
  bool loading_ = false;
  bool writing_ = false;  // the field takes the typed text
  bool dirty_ = false;  // typed text not yet in the field
  bool typed_ = false;  // typed into since the field's value was shown
  Variant original_;    // the value shown before the typing, for Esc
  TFieldDataLink link_;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TNavButtonSet = TSet<TNavigateBtn>;
using TNavClickEvent = std::function<void(TObject* Sender, TNavigateBtn Button)>;

// A bar of buttons that move through a data source's data set and edit it;
// each button is enabled only where its action makes sense.
class TDBNavigator : public TCustomControl {
public:
  explicit TDBNavigator(TComponent* AOwner);
  ~TDBNavigator() override;
  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* s);
  TNavButtonSet VisibleButtons() const { return visible_; }
  void SetVisibleButtons(TNavButtonSet v);
  // One hint per button, in button order; the empty ones keep their default.
  // The hint of the button under the mouse shows as the navigator's own.
  std::vector<String> Hints() const;
  void SetHints(const std::vector<String>& v);
  TStrings* HintStrings() const { return hints_.get(); }
  String ButtonHint(TNavigateBtn b) const;
  bool ConfirmDelete = true;
  std::function<bool()> OnConfirmDelete;  // asked before a delete when ConfirmDelete; no handler: yes

  bool ButtonEnabled(TNavigateBtn b) const;
  TRect ButtonRect(TNavigateBtn b) const;  // empty when the button is not shown
  // What a press of the button does, then OnClick.
  void BtnClick(TNavigateBtn b);
  TNavClickEvent OnNavClick;

  void SetEnabled(bool v) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  class Link : public TDataLink {
  public:
    TDBNavigator* Owner = nullptr;

  protected:
    void ActiveChanged() override { Owner->Invalidate(); }
    void DataSetChanged() override { Owner->Invalidate(); }
    void EditingChanged() override { Owner->Invalidate(); }
  };
  std::vector<TNavigateBtn> Shown() const;
  void DrawGlyph(TCanvas* c, TNavigateBtn b, const TRect& r, bool enabled);
  Link link_;
  TNavButtonSet visible_{nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh};
  std::unique_ptr<TStringList> hints_ = std::make_unique<TStringList>();
  int pressed_ = -1;
};
