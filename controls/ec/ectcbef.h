#pragma once
// Grid cells shown and edited through an entry field: the value lives in
// the grid's data in the field's binary form; one hidden field turns data
// into display text, another is the in-place editor.
#include <memory>
#include <vector>

#include "controls/ec/ecef.h"
#include "controls/ec/ectcell.h"

class TEcTCBaseEntryField : public TEcTCBaseString {
public:
  explicit TEcTCBaseEntryField(TComponent* AOwner);
  ~TEcTCBaseEntryField() override;

  // Passed on to the fields: "both" setters go to both, the others to the
  // editing field only.
  TEcEntryFieldOptions Options() const;
  void SetOptions(TEcEntryFieldOptions Value);
  BYTE DecimalPlaces() const;
  void SetDecimalPlaces(BYTE Value);
  WORD MaxLength() const;
  void SetMaxLength(WORD Value);
  char32_t PadChar() const;
  void SetPadChar(char32_t Value);
  char32_t PasswordChar() const;
  void SetPasswordChar(char32_t Value);
  TEcCaret* CaretIns() const;
  void SetCaretIns(TEcCaret* Value);
  TEcCaret* CaretOvr() const;
  void SetCaretOvr(TEcCaret* Value);
  TColor ControlCharColor() const;
  void SetControlCharColor(TColor Value);
  TEcEfColors* EFColors() const;
  int TextMargin() const;
  void SetTextMargin(int Value);
  String RangeHi() const;
  void SetRangeHi(const String& Value);
  String RangeLo() const;
  void SetRangeLo(const String& Value);
  WORD DataSize() const;
  bool Modified() const;

  TNotifyEvent OnChange;
  TValidationErrorEvent OnError;
  TUserCommandEvent OnUserCommand;
  TUserValidationEvent OnUserValidation;

  TEcBaseEntryField* EditField() const { return edit_; }
  TEcBaseEntryField* PaintField() const { return paint_; }

  TWinControl* GetCellEditor() override { return edit_; }
  HWND EditHandle() override;
  void EditHide() override;
  void EditMove(const TRect& CellRect) override;
  bool CanSaveEditedData(bool SaveValue) override;
  void SaveEditedData(void* Data) override;
  void StartEditing(int RowNum, int ColNum, const TRect& CellRect, const TEcCellAttributes& CellAttr,
                    TEcTblEditorStyle CellStyle, void* Data) override;
  void StopEditing(bool SaveValue, void* Data) override;
  void DefineProperties(TFiler* Filer) override;

protected:
  // Makes one of the two fields; called twice by the first use.
  virtual TEcBaseEntryField* CreateEntryField(TComponent* AOwner) = 0;
  // Both fields, made on first need (a constructor cannot call the
  // descendants' CreateEntryField).
  void MakeFields() const;
  void tcPaint(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
               const TEcCellAttributes& CellAttr, void* Data) override;

  mutable TEcBaseEntryField* edit_ = nullptr;
  mutable TEcBaseEntryField* paint_ = nullptr;

private:
  std::vector<unsigned char> buffer_;  // the value during an edit
};
