#pragma once
// The calculator's paper tape: a list box of right-aligned lines that
// starts with blank lines so new ones appear at the bottom.
#include <memory>

#include "platform/visual/graphics.h"
#include "platform/visual/stdctrls.h"

class TEcCalcTape : public TObject {
public:
  explicit TEcCalcTape(TWinControl* AOwner);
  ~TEcCalcTape() override;

  int MaxPaperCount = 9999;
  bool ShowTape = false;
  int LineWidth = 0;      // characters
  int OperatorWidth = 2;  // the operator column

  int Add(const String& S);
  TStrings* Tape();
  int TopIndex();
  void SetTopIndex(int Value);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  TColor TapeColor() const { return color_; }
  void SetTapeColor(TColor Value);
  TFont* Font() { return &font_; }
  int LineCount() const { return lineCount_; }

  // Value right-aligned before a blank and the operator label.
  void AddToTape(const String& Value, const String& Label);
  void AddToTapeLeft(const String& S);
  void SpaceTape(char32_t C);
  void ClearTape();
  void InitializeTape();
  int GetDisplayedItemCount();
  TListBox* ListBox() const { return listBox_; }

private:
  TListBox* EnsureListBox();
  void Written();  // after each added line: keep the blank lines, show the newest
  TWinControl* owner_;
  TListBox* listBox_ = nullptr;
  bool visible_ = false;
  TColor color_ = clWindow;
  int height_ = 0;
  TFont font_;
  int lineCount_ = 0;
  bool initialized_ = false;
};
