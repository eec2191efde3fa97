#pragma once
// What every entry field with a picture mask needs: which positions hold
// data, which are literals and which are currency or separator positions
// (semi-literals); merging a value into the picture and stripping it out.
#include <array>

#include "controls/ec/ecef.h"

class TEcPictureBase : public TEcBaseEntryField {
public:
  explicit TEcPictureBase(TComponent* AOwner);

  String GetStrippedEditString() override;
  void MergeWithPicture(const String& S) override;
  // Public for the tests and the grid's cells: the picture's text forms.
  U32String pbMergePicture(const U32String& Src);
  U32String pbStripPicture(const U32String& Src);
  U32String pbStripLiterals(const U32String& Src);
  using TPictureFlags = std::array<BYTE, 257>;
  // Each position's class from the mask alone: 0 literal, 1 data, 2 semi-literal.
  void pbGetPictureFlags(TPictureFlags& Flags) const;
  bool pbIsLiteral(int Pos) const { return flags_[static_cast<std::size_t>(Pos)] == 0; }
  bool pbIsSemiLiteral(int Pos) const { return flags_[static_cast<std::size_t>(Pos)] == 2; }

protected:
  void CreateWnd() override;
  bool efCanClose(bool DoValidation) override;
  void efCaretToEnd() override;
  void efCaretToStart() override;
  int efEditBegin() const override;
  bool efFieldIsEmpty() const override;
  U32String efGetDisplayString() const override;
  void efRemoveBadOptions() override;
  void efSetCaretPos(int Value) override;
  void efChangeMask(const U32String& NewMask) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  virtual void pbRemoveSemiLits();

  void pbInitPictureFlags();
  void pbOptimizeInitPictureFlags();
  bool pbIsNumber() const;
  int pbCalcLength() const;
  int efEditEnd() const;
  void pbCalcWidthAndPlaces(int& Width, int& Places) const;
  U32String pbFixDecimalPoint(const U32String& S) const;
  void pbFixNumber(int DotPos, int StartPos, int EndPos, bool FixLeft, bool FixRight);
  void pbRestoreSemiLits();
  // Literal characters #241..#248 shown as the user data's substitutes.
  char32_t SubstChar(char32_t C) const;
  int PictureDot() const;

  int semiLitCount_ = 0;
  TPictureFlags flags_{};
};
