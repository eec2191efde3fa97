#pragma once
// Radio buttons and check boxes that draw themselves from strips of 13 x 13
// glyphs (the program's own, or a strip the user gives), with the caption in
// the 3-D text styles of the styled buttons.
#include <memory>

#include "controls/sc/ScButton.h"
#include "platform/visual/stdctrls.h"

// The glyph strips' cells.
enum : int {
  // check box: unchecked, checked, grayed; then pressed; then disabled
  cbcUnchecked = 0, cbcChecked = 1, cbcGrayed = 2, cbcPressed = 3, cbcDisabled = 6, CheckBoxCells = 9,
  // radio button: unchecked, checked; then pressed; then disabled
  rbcUnchecked = 0, rbcChecked = 1, rbcPressed = 2, rbcDisabled = 4, RadioButtonCells = 6,
};

class TScCustomGlyphButton : public TScCustomButton {
public:
  TScCustomGlyphButton(TComponent* AOwner, int Cells, const char* Strip);
  ~TScCustomGlyphButton() override;

  // taRightJustify: the glyph at the left and the caption to its right.
  TAlignment Alignment() const { return alignment_; }
  virtual void SetAlignment(TAlignment v);
  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool) {}
  // The user's strip, in the same cell order; a non-empty one is used at once.
  TBitmap* CustomGlyphs() const { return customGlyphs_.get(); }
  virtual void SetCustomGlyphs(const TBitmap& v);
  bool UseCustomGlyphs() const { return useCustomGlyphs_; }
  virtual void SetUseCustomGlyphs(bool v);
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool v);
  // The glyphs' key colour outside the box.
  TColor TransparentColor() const { return transparentColor_; }
  virtual void SetTransparentColor(TColor v);
  // The glyphs' key colour inside the box, drawn in the window colour.
  TColor WinMaskColor() const { return winMaskColor_; }
  virtual void SetWinMaskColor(TColor v);
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  int GlyphWidth() const { return cellWidth_; }
  int GlyphHeight() const { return cellHeight_; }

  // The cell of the current state (pressed, enabled, checked).
  virtual int GlyphIndex() const = 0;

protected:
  // After the standard handling the action's checked state is taken.
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  // A setting read from a window description clicks nothing: the handler
  // could reach components not read yet.
  bool Loading() const { return (ComponentState() & csLoading) != 0; }
  // Fills Bitmap with the cell for the current state.
  virtual void SelectGlyph(TBitmap& Bitmap);
  // Draws the glyph where Alignment and AlignmentVertical put it.
  virtual void DrawGlyph(TCanvas* Canvas);
  // Bitmap becomes Width x Height with the strip's cell Index.
  virtual void ExtractGlyph(int Index, TBitmap& Bitmap, int Height, int Width, TBitmap* Strip);
  void Paint() override;
  void UpdateDisplay() override { Repaint(); }
  void RepaintDisplay() override { Repaint(); }
  void KeyPress(char32_t& Key) override;

private:
  void CustomGlyphsChanged(TObject*);
  void MeasureCells();
  std::unique_ptr<TBitmap> glyphs_;
  std::unique_ptr<TBitmap> customGlyphs_;
  int cells_;
  int cellWidth_ = 13;
  int cellHeight_ = 13;
  TAlignment alignment_ = taRightJustify;
  bool useCustomGlyphs_ = false;
  bool transparent_ = false;
  TColor transparentColor_ = clOlive;
  TColor winMaskColor_ = clTeal;
  bool tabOnEnter_ = false;
};

class TScRadioButton : public TScCustomGlyphButton {
public:
  explicit TScRadioButton(TComponent* AOwner);
  bool GetChecked() const override { return checked_; }
  // Checking unchecks the other radio buttons on the same parent (quietly),
  // makes this one the tab stop and fires OnClick.
  void SetChecked(bool v) override;
  int GlyphIndex() const override;
  void Dispatch(TMessage& Message) override;

protected:
  void ChangeState() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  bool checked_ = false;
  bool mouseDown_ = false;
};

class TScCustomCheckBox : public TScCustomGlyphButton {
public:
  explicit TScCustomCheckBox(TComponent* AOwner);
  bool GetChecked() const override { return state_ == cbChecked; }
  // Fires OnClick when the state changes (not while being read).
  void SetChecked(bool v) override;
  TCheckBoxState State() const { return state_; }
  virtual void SetState(TCheckBoxState v);
  // Sets the state without a click.
  virtual void InitState(TCheckBoxState v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  int GlyphIndex() const override;
  void Dispatch(TMessage& Message) override;

protected:
  // Unchecked, (grayed,) checked, unchecked.
  void ChangeState() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void DoExit() override;

private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  bool spaceHeld_ = false;
};

class TScCheckBox : public TScCustomCheckBox {
public:
  using TScCustomCheckBox::TScCustomCheckBox;
};
