#pragma once
// Speed buttons (flat tool buttons without a window) and buttons with a picture.
#include <memory>

#include "platform/visual/controls.h"
#include "platform/visual/stdctrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
using TNumGlyphs = int;

// A button painted by its parent. With a GroupIndex it stays down when
// clicked and the other buttons of its group on the same parent come up;
// AllowAllUp lets a click bring the down one up again.
class TSpeedButton : public TGraphicControl {
public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(const TBitmap& v) { glyph_->Assign(v); }
  TNumGlyphs NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(TNumGlyphs v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int Margin() const { return margin_; }
  void SetMargin(int v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  void Click() override;
  void Dispatch(TMessage& Message) override;
  // bsDown while held with the pointer on it, bsExclusive while Down.
  TButtonState State() const { return state_; }

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  void UpdateExclusive();
  std::unique_ptr<TBitmap> glyph_;
  TNumGlyphs numGlyphs_ = 1;
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool flat_ = false;
  bool dragging_ = false;
  bool mouseInside_ = false;
  TButtonState state_ = bsUp;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// A push button with a picture beside its caption. A Kind other than
// bkCustom gives the button that kind's modal result and default caption
// (and Default for OK and Yes, Cancel for Cancel and No).
class TBitBtn : public TButton {
public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind v);
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(const TBitmap& v) { glyph_->Assign(v); }
  TNumGlyphs NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(TNumGlyphs v);
  TButtonLayout Layout = blGlyphLeft;
  int Margin = -1;
  int Spacing = 4;
  void Click() override;

protected:
  void CreateWindowHandle() override;
  void UpdateCaption() override;

private:
  void UpdateGlyph();
  TBitBtnKind kind_ = bkCustom;
  std::unique_ptr<TBitmap> glyph_;
  TNumGlyphs numGlyphs_ = 1;
};

void RegisterButtonsClasses();
