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
  void SetTape(const TStrings* Value) { Tape()->Assign(*Value); }
  int TopIndex();
  void SetTopIndex(int Value);
  int Top();
  void SetTop(int Value);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  bool Visible() const { return visible_; }
  // Shown, it keeps the height it had; hidden, it keeps that height for later.
  void SetVisible(bool Value);
  int Height() const { return height_; }
  void SetHeight(int Value);
  int Width();
  void SetWidth(int Value);
  TColor TapeColor() const { return color_; }
  void SetTapeColor(TColor Value);
  // Its changes reach the list box, then OnFontChange.
  TFont* Font() { return &font_; }
  void SetFont(const TFont* Value) { font_.Assign(*Value); }
  TNotifyEvent OnFontChange;
  int LineCount() const { return lineCount_; }

  // Value right-aligned before a blank and the operator label.
  void AddToTape(const String& Value, const String& Label);
  void AddToTapeLeft(const String& S);
  void SpaceTape(char32_t C);
  void ClearTape();
  void InitializeTape();
  // After each added line: a written first line makes the tape longer,
  // a blank one goes.
  void DeleteFirst();
  // Every written line justified again to the present LineWidth.
  void RefreshDisplays();
  int GetDisplayedItemCount();
  TListBox* ListBox() const { return listBox_; }

private:
  TListBox* EnsureListBox();
  void ScrollToNewest();
  void DrawLine(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void LineDblClick();
  TWinControl* owner_;
  TListBox* listBox_ = nullptr;
  bool visible_ = false;
  TColor color_ = clWindow;
  int height_ = 0;
  TFont font_;
  int lineCount_ = 0;
  bool initialized_ = false;
};
