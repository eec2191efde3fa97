#pragma once
// The entry fields' common base: a custom-painted one-line field that owns
// its text, a picture mask, a data type with a value range, its carets and
// error colours, and turns between its text and typed values. What a key
// does to the text is the descendants' (efEdit); the base does the rest.
//
// Texts are held as characters (code points), never as bytes: a picture and
// an edit text hold at most 255 characters each.
#include <cstdint>
#include <memory>
#include <string>

#include "controls/ec/ecbase.h"
#include "controls/ec/ecbordr.h"
#include "controls/ec/eccaret.h"
#include "controls/ec/eccolor.h"
#include "controls/ec/ecintl.h"
#include "controls/ec/ecuser.h"
#include "platform/runtime/classes.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/streams.h"
#include "platform/visual/graphics.h"

using U32String = std::u32string;

enum TEcEntryFieldOption {
  efoArrowIncDec, efoCaretToEnd, efoForceInsert, efoForceOvertype, efoInputRequired, efoPasswordMode,
  efoReadOnly, efoRightAlign, efoRightJustify, efoSoftValidation, efoStripLiterals, efoTrimBlanks
};
using TEcEntryFieldOptions = TSet<TEcEntryFieldOption>;
enum TZeroDisplay { zdShow, zdHide, zdHideUntilModified };

// The data types (low six bits of the field's data type byte).
enum : BYTE {
  fsubString = 0, fsubChar, fsubBoolean, fsubYesNo, fsubLongInt, fsubWord, fsubInteger, fsubByte,
  fsubShortInt, fsubReal, fsubExtended, fsubDouble, fsubSingle, fsubComp, fsubDate, fsubTime
};
// The field classes (top two bits of the data type byte).
enum : BYTE { fcSimple = 0, fcPicture = 1, fcNumeric = 2 };

// Error codes of validation and value access.
enum : WORD {
  oeRangeError = 256, oeInvalidNumber, oeRequiredField, oeInvalidDate, oeInvalidTime, oeBlanksInField,
  oePartialEntry, oeCustomError = 32768
};

// Internal command codes of the entry fields, beside the named commands.
enum : WORD { ccChr = 249, ccMouse = 250, ccMouseMove = 251, ccDblClk = 253, ccUser = 254 };

// A range bound of any data type, ten bytes as it is streamed.
struct TRangeType {
  unsigned char Bytes[10] = {};
  std::int32_t Long() const;
  void SetLong(std::int32_t V);
  double Dbl() const;
  void SetDbl(double V);
  long double Ext() const;
  void SetExt(long double V);
  char32_t Chr() const { return static_cast<char32_t>(Long()); }
  void SetChr(char32_t C) { SetLong(static_cast<std::int32_t>(C)); }
  friend bool operator==(const TRangeType& A, const TRangeType& B);
};

// The colours of a disabled field, a field in error and the selection.

// printf-style numbers with a '.' point, for texts the fields read back
// themselves (the layer's Format writes the settings' separator).
String EcPlainFormat(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));

class TEcEfColors : public TPersistent {
public:
  TEcEfColors();
  TEcColors* Disabled() { return &disabled_; }
  TEcColors* Error() { return &error_; }
  TEcColors* Highlight() { return &highlight_; }
  void Assign(const TEcEfColors& Source);
  // Every pair's change repaints the field.
  void SetOnColorChange(const TNotifyEvent& Handler);

private:
  TEcColors disabled_{clGrayText, clWindow};
  TEcColors error_{clBlack, clRed};
  TEcColors highlight_{clHighlightText, clHighlight};
};

// A value of one of the kinds the fields exchange as variants.
class TEcVariant {
public:
  enum TKind { vkEmpty, vkBoolean, vkInteger, vkFloat, vkDate, vkString };
  TEcVariant() = default;
  explicit TEcVariant(bool V) : kind_(vkBoolean), int_(V ? 1 : 0) {}
  explicit TEcVariant(std::int32_t V) : kind_(vkInteger), int_(V) {}
  explicit TEcVariant(double V, bool IsDate = false) : kind_(IsDate ? vkDate : vkFloat), float_(V) {}
  explicit TEcVariant(const String& V) : kind_(vkString), string_(V) {}
  TKind Kind() const { return kind_; }
  bool AsBoolean() const { return kind_ == vkBoolean ? int_ != 0 : false; }
  std::int32_t AsInteger() const { return kind_ == vkInteger || kind_ == vkBoolean ? int_ : static_cast<std::int32_t>(float_); }
  double AsFloat() const { return kind_ == vkFloat || kind_ == vkDate ? float_ : static_cast<double>(int_); }
  String AsString() const;

private:
  TKind kind_ = vkEmpty;
  std::int32_t int_ = 0;
  double float_ = 0;
  String string_;
};

using TValidationErrorEvent = std::function<void(TObject* Sender, WORD ErrorCode, const String& ErrorMsg)>;
using TUserCommandEvent = std::function<void(TObject* Sender, WORD Command)>;
using TUserValidationEvent = std::function<void(TObject* Sender, WORD& ErrorCode)>;

// The mask characters that hold data.
bool IsPictureChar(char32_t C);
bool IsSimplePictureChar(char32_t C);
// The case rule and the acceptance test of a mask character for a typed
// character; false when refused. Prev is the character before (for 'x').
bool EcMaskAccepts(char32_t Mask, char32_t& C, char32_t Prev, const TEcUserData& User, const TEcIntlSup& Intl);

U32String ToU32(const String& S);
String FromU32(const U32String& S);

class TEcBaseEntryField : public TEcCustomControlEx {
public:
  explicit TEcBaseEntryField(TComponent* AOwner);
  ~TEcBaseEntryField() override;

  // ---- properties
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  TEcBorders* Borders() { return &borders_; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  TColor ControlCharColor() const { return controlCharColor_; }
  void SetControlCharColor(TColor Value);
  BYTE DecimalPlaces() const { return decimalPlaces_; }
  void SetDecimalPlaces(BYTE Value);
  TEcEfColors* EFColors() { return &efColors_; }
  int Epoch() const { return epoch_; }
  void SetEpoch(int Value);
  TEcIntlSup* IntlSupport() const { return intl_ ? intl_ : &*EcIntlSup; }
  void SetIntlSupport(TEcIntlSup* Value) { intl_ = Value; }
  WORD LastError() const { return lastError_; }
  WORD MaxLength() const { return maxLength_; }
  void SetMaxLength(WORD Value);
  TEcEntryFieldOptions Options() const { return options_; }
  void SetOptions(TEcEntryFieldOptions Value);
  char32_t PadChar() const { return padChar_; }
  void SetPadChar(char32_t Value);
  char32_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char32_t Value);
  int TextMargin() const { return textMargin_; }
  void SetTextMargin(int Value);
  bool Uninitialized() const { return uninitialized_; }
  void SetUninitialized(bool Value);
  TEcUserData* UserData() const { return userData_ ? userData_ : &EcDefaultUserData(); }
  void SetUserData(TEcUserData* Value) { userData_ = Value; }
  TZeroDisplay ZeroDisplay() const { return zeroDisplay_; }
  void SetZeroDisplay(TZeroDisplay Value);
  double ZeroDisplayValue() const { return zeroDisplayValue_; }
  void SetZeroDisplayValue(double Value);
  TEcCaret* CaretIns() const { return caret_->InsCaretType(); }
  void SetInsCaretType(TEcCaret* Value);
  TEcCaret* CaretOvr() const { return caret_->OvrCaretType(); }
  void SetOvrCaretType(TEcCaret* Value);
  TEcCaretPair* CaretPair() const { return caret_.get(); }
  BYTE DataType() const { return dataType_; }
  BYTE FieldClass() const { return fieldClass_; }
  String Picture() const { return FromU32(picture_); }

  TNotifyEvent OnChange;
  TValidationErrorEvent OnError;
  std::function<void(TObject* Sender, int& Epoch)> OnGetEpoch;
  TUserCommandEvent OnUserCommand;
  TUserValidationEvent OnUserValidation;

  // ---- editing and the caret
  void ProcessCommand(WORD Cmd, char32_t CharCode);
  void MoveCaret(int Delta);
  void MoveCaretToEnd() { efCaretToEnd(); }
  void MoveCaretToStart() { efCaretToStart(); }
  void ResetCaret() { efResetCaret(); }
  int GetCurrentPos() const { return HasFocusFlag() ? caretPos_ : -1; }
  void SetSelection(int Start, int End);
  void SelectAll();
  void Deselect();
  int GetSelStart() const { return selStart_; }
  void SetSelStart(int Value);
  int GetSelLength() const { return selEnd_ - selStart_; }
  void SetSelLength(int Value);
  String GetSelText() const;
  void SetSelText(const String& Value);
  void CopyToClipboard();
  virtual void CutToClipboard();
  virtual void PasteFromClipboard();
  void ClearSelection();
  void ClearContents();

  // ---- values
  WORD GetValue(void* Data);
  void SetValue(const void* Data);
  virtual String GetAsString();
  virtual void SetAsString(const String& Value);
  std::int32_t GetAsInteger();
  void SetAsInteger(std::int32_t Value);
  bool GetAsBoolean();
  void SetAsBoolean(bool Value);
  double GetAsFloat();
  void SetAsFloat(double Value);
  long double GetAsExtended();
  void SetAsExtended(long double Value);
  std::int32_t GetAsCents();
  void SetAsCents(std::int32_t Value);
  TDateTime GetAsDateTime();
  void SetAsDateTime(TDateTime Value);
  std::int32_t GetAsStDate();
  void SetAsStDate(std::int32_t Value);
  std::int32_t GetAsStTime();
  void SetAsStTime(std::int32_t Value);
  TEcVariant GetAsVariant();
  void SetAsVariant(const TEcVariant& Value);

  // ---- ranges
  String GetRangeHiStr() const;
  void SetRangeHiStr(const String& Value);
  String GetRangeLoStr() const;
  void SetRangeLoStr(const String& Value);
  const TRangeType& RangeHi() const { return rangeHi_; }
  const TRangeType& RangeLo() const { return rangeLo_; }
  void SetRangeHi(const TRangeType& Value);
  void SetRangeLo(const TRangeType& Value);
  void SetInitialValue();

  // ---- validation and state
  WORD ValidateContents(bool ReportError);
  bool ValidateSelf();
  bool IsValid() const { return !Flag(sfInvalid); }
  bool FieldIsEmpty();
  String GetEditString() const { return FromU32(text_); }
  virtual String GetStrippedEditString();
  String GetDisplayString() const { return FromU32(efGetDisplayString()); }
  virtual void MergeWithPicture(const String& S);
  virtual void Restore();
  bool GetModified() const { return Flag(sfModified); }
  void SetModified(bool Value);
  bool GetEverModified() const { return Flag(sfModified) || Flag(sfEverModified); }
  void SetEverModified(bool Value);
  bool GetInsertMode() const;
  void SetInsertMode(bool Value);
  WORD GetDataSize();
  int GetEpoch();
  void IncreaseValue(bool Wrap, double Delta);
  void DecreaseValue(bool Wrap, double Delta);
  bool HasFocusFlag() const { return Flag(sfHasFocus); }
  bool Validating() const { return Flag(sfValidating); }

  // Range streaming: ten raw bytes each.
  void DefineProperties(TFiler* Filer) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

  // The text of an error code (the controller's error text for a user code).
  String ErrorText(WORD Code);
  // The range text of a data type's default bounds (tests and the cells read it).
  static bool DataTypeIsNumeric(BYTE SubType) { return SubType >= fsubLongInt && SubType <= fsubComp; }

protected:
  // State flags.
  enum : std::uint32_t {
    sfModified = 1u << 0, sfEverModified = 1u << 1, sfInvalid = 1u << 2, sfHasFocus = 1u << 3,
    sfInsertMode = 1u << 4, sfCharOk = 1u << 5, sfHexadecimal = 1u << 6, sfOctal = 1u << 7,
    sfBinary = 1u << 8, sfValidating = 1u << 9, sfSetByCode = 1u << 10, sfGettingValue = 1u << 11,
    sfFocusByMouse = 1u << 12, sfLeftForm = 1u << 13, sfReportingError = 1u << 14, sfRefocused = 1u << 15,
    sfNoEdit = 1u << 16, sfNoLiterals = 1u << 17, sfSemiLitsRemoved = 1u << 18, sfFloating = 1u << 19,
    sfUserValidation = 1u << 20, sfHasValue = 1u << 21,
    sfDefOptions = sfInsertMode | sfCharOk
  };
  bool Flag(std::uint32_t F) const { return (state_ & F) != 0; }
  void SetFlag(std::uint32_t F, bool On) { state_ = On ? (state_ | F) : (state_ & ~F); }

  // ---- virtual operations of the family
  virtual bool efCanClose(bool DoValidation);
  virtual void efCaretToEnd();
  virtual void efCaretToStart();
  virtual void efEdit(TMessage& Msg, WORD Cmd) = 0;
  virtual int efEditBegin() const { return 0; }
  virtual bool efFieldIsEmpty() const;
  virtual U32String efGetDisplayString() const;
  virtual bool efIsReadOnly() const { return options_.Contains(efoReadOnly); }
  virtual void efRemoveBadOptions();
  virtual void efResetCaret();
  // Get (TransferFlag false) or put the value's bytes.
  virtual void efTransfer(void* Data, bool Put);
  virtual WORD efValidateField() = 0;
  virtual void efSetCaretPos(int Value);
  virtual void efIncDecValue(bool Wrap, double Delta) = 0;
  virtual void efChangeMask(const U32String& NewMask);
  virtual void efMoveFocusToNextField();
  virtual void efMoveFocusToPrevField();
  virtual void WMSetFocus(TMessage& Message);
  virtual void WMKillFocus(TMessage& Message);

  void DoOnChange();
  void DoOnError(WORD Code, const String& Text);
  void DoOnUserCommand(WORD Command);
  void DoOnUserValidation(WORD& Code);
  void DoRestoreClick(TObject*);
  void DoCutClick(TObject*) { CutToClipboard(); }
  void DoCopyClick(TObject*) { CopyToClipboard(); }
  void DoPasteClick(TObject*) { PasteFromClipboard(); }
  void DoDeleteClick(TObject*) { ClearSelection(); }
  void DoSelectAllClick(TObject*) { SelectAll(); }

  void efPerformEdit(TMessage& Msg, WORD Cmd);
  bool efPositionCaret(bool ResetScroll);
  void efAdjustSize();
  void efConditionalBeep();
  void efFieldModified();
  void efPerformRepaint(bool Modified);
  void efSaveEditString();
  void efMoveFocus(TWinControl* Control);
  void efPerformPreEditNotify(TWinControl* C);
  void efPerformPostEditNotify(TWinControl* C);
  int efGetMousePos(int X);
  // Copies the selection (control characters from the edit text itself).
  void efCopyPrim();
  // Narrows the value to the field's floating type and stores it.
  void StoreFloat(long double V);
  String efRangeToStRange(const TRangeType& Range) const;
  bool efStRangeToRange(const String& S, TRangeType& Range) const;
  bool efStr2Long(const String& S, std::int32_t& Value) const;
  void efSetDefaultRange(BYTE SubType);
  WORD efCalcDataSize() const;
  int efCaretMargin() const;
  int efTextWidth(const U32String& S) const;
  void efComputeTopMargin();
  void efPaintPrim(TCanvas* C, const TRect& R);
  void efPaintBorders();
  // The picture's character at a position (extended by repeating its last).
  char32_t efNthMaskChar(int N) const;
  BYTE SubType() const { return dataType_ & 0x3F; }
  bool Loading() const { return (ComponentState() & csLoading) != 0; }
  bool Designing() const { return (ComponentState() & csDesigning) != 0; }

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void SetName(const String& Value) override;

  // ---- data
  U32String text_;     // the edit text
  U32String picture_ = U"X";
  WORD pictureLen_ = 1;
  BYTE dataType_ = 0;
  BYTE fieldClass_ = fcSimple;
  int scrollOffset_ = 0;
  int caretPos_ = 0;
  int selStart_ = 0, selEnd_ = 0;
  int topMargin_ = 0;
  bool rightAligned_ = false;
  std::unique_ptr<U32String> savedText_;
  std::uint32_t state_ = 0;
  TRangeType rangeHi_, rangeLo_;
  WORD dataSize_ = 0;
  WORD lastError_ = 0;
  TEcEntryFieldOptions options_{efoCaretToEnd, efoTrimBlanks};
  BYTE decimalPlaces_ = 0;
  WORD maxLength_ = 15;
  char32_t padChar_ = U' ';
  char32_t passwordChar_ = U'*';
  int textMargin_ = 2;

private:
  void ReadRangeHi(TStream& S);
  void ReadRangeLo(TStream& S);
  void WriteRangeHi(TStream& S);
  void WriteRangeLo(TStream& S);
  void efBorderChanged();
  void ReportError(WORD Code);
  // A required field's check, then the descendant's validation.
  WORD efCheckContents();
  void ContextMenu(int X, int Y);
  bool RangesStreamed() const;

  bool autoSize_ = true;
  bool adjusting_ = false;  // the height follows the font
  bool ctl3D_ = true;
  TEcBorders borders_;
  TBorderStyle borderStyle_ = bsSingle;
  TColor controlCharColor_ = clRed;
  TEcEfColors efColors_;
  int epoch_ = 0;
  TEcIntlSup* intl_ = nullptr;
  bool uninitialized_ = false;
  TEcUserData* userData_ = nullptr;
  TZeroDisplay zeroDisplay_ = zdShow;
  double zeroDisplayValue_ = 0;
  std::unique_ptr<TEcCaretPair> caret_;
};
