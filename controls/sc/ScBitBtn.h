#pragma once
// The styled push button with a picture beside, above or below its caption,
// and the stock kinds (OK, Cancel, Yes, ...) that set caption, picture,
// default or cancel role and modal result at once.
#include <memory>

#include "controls/sc/ScButton.h"

class TScBitBtn : public TScButton {
public:
  explicit TScBitBtn(TComponent* AOwner);
  ~TScBitBtn() override;

  TBitmap* Glyph() const { return glyph_.get(); }
  virtual void SetGlyph(const TBitmap& v);
  TNumGlyphs NumGlyphs() const { return numGlyphs_; }
  virtual void SetNumGlyphs(TNumGlyphs v);
  // The stock kind while the default and cancel roles and the modal result
  // still are that kind's; once one of them was changed, custom for good.
  virtual TBitBtnKind GetKind() const;
  virtual void SetKind(TBitBtnKind v);
  TButtonLayout Layout() const { return layout_; }
  virtual void SetLayout(TButtonLayout v);
  // -1 centres; below that is refused.
  int Margin() const { return margin_; }
  virtual void SetMargin(int v);
  int Spacing() const { return spacing_; }
  virtual void SetSpacing(int v);

  // What a window description holds: the roles, modal result and picture only
  // for a custom button, the caption only when it is not the kind's own.
  bool IsCustomKind() const { return GetKind() == bkCustom; }
  bool IsCaptionStored() const;

  // A stock kind's caption.
  static String KindCaption(TBitBtnKind Kind);

  // Margin and Spacing scale with the control.
  void ChangeScale(int M, int D) override;

protected:
  // The action's picture, when its list has one, becomes the glyph.
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  // One image's width (the strip's width over NumGlyphs) and height.
  virtual TPoint GetGlyphSize();
  virtual TRect GetGlyphRect();
  TRect GetCaptionRect() override;
  void DrawButtonFace() override;
  // The caption rectangle as the plain button has it.
  TRect ButtonCaptionRect() { return TScButton::GetCaptionRect(); }
  // The face is drawn one pixel down and right.
  bool FaceShifted() const { return pressed_ || (GroupIndex() != 0 && Down()); }
  // Height of the wrapped caption, measured as the 3-D text measures it.
  int CaptionHeight(const TRect& R);

private:
  void GlyphChanged(TObject* Sender);
  std::unique_ptr<TBitmap> glyph_;
  TNumGlyphs numGlyphs_ = 1;
  mutable TBitBtnKind kind_ = bkCustom;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = 2;
  int spacing_ = 4;
};
