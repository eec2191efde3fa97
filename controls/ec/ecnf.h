#pragma once
// The numeric entry field: edits like a calculator display. The caret stays
// at the right end, typed characters go to a work buffer, and after every
// key the whole text is rebuilt from that buffer through the picture.
#include "controls/ec/ecpb.h"

enum TNumericDataType {
  nftLongInt, nftWord, nftInteger, nftByte, nftShortInt, nftReal, nftExtended, nftDouble, nftSingle, nftComp
};

class TEcCustomNumericField : public TEcPictureBase {
public:
  explicit TEcCustomNumericField(TComponent* AOwner);

  TNumericDataType DataType() const { return numericType_; }
  void SetDataType(TNumericDataType Value) { nfSetDataType(Value); }
  String PictureMask() const { return FromU32(pictureMask_); }
  void SetPictureMask(const String& Value) { nfSetPictureMask(Value); }
  // Copies the look, the picture and the range of another numeric field.
  void Assign(const TEcCustomNumericField& Source);

  // The work buffer (digits and at most one point) and its sign.
  const std::string& WorkBuffer() const { return tmp_; }
  bool Negative() const { return negative_; }

  static BYTE nfGetDataType(TNumericDataType Value);

protected:
  virtual void nfSetDataType(TNumericDataType Value);
  virtual void nfSetPictureMask(const String& Value);

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void efCaretToEnd() override;
  void efCaretToStart() override;
  void efEdit(TMessage& Msg, WORD Cmd) override;
  U32String efGetDisplayString() const override;
  void efTransfer(void* Data, bool Put) override;
  WORD efValidateField() override;
  void efSetCaretPos(int) override {}
  void pbRemoveSemiLits() override;
  void efChangeMask(const U32String& NewMask) override;
  void efIncDecValue(bool Wrap, double Delta) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;

  void nfReloadTmp();
  void nfResetFieldProperties(TNumericDataType Type);
  void nfSetDefaultRanges();
  void nfSetMaxLength(const U32String& Mask);

private:
  bool IsInteger() const { return numericType_ <= nftShortInt; }
  // The text's value: false when it does not convert.
  bool ReadText(long double& Value);
  void WriteValue(long double Value);
  void Rebuild();
  // One typed character into the work buffer; false when refused.
  bool Accept(char32_t C);
  // A typed (or pasted) character; Beep says whether a refusal beeps.
  bool TypeChar(char32_t C, bool Beep, bool& Changed);
  void ClearAll(bool& Changed);

  TNumericDataType numericType_ = nftLongInt;
  U32String pictureMask_ = U"iiiiiiiiiii";
  int width_ = 0, intDigits_ = 0, places_ = 0;
  bool negative_ = false;
  std::string tmp_;
  bool hadValue_ = false;
  unsigned char keptValue_[16] = {};
};

class TEcNumericField : public TEcCustomNumericField {
public:
  using TEcCustomNumericField::TEcCustomNumericField;
};
