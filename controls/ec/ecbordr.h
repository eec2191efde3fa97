#pragma once
// Line borders on chosen sides of a control.
#include "controls/ec/ecbase.h"
#include "controls/ec/ecedit.h"
#include "platform/visual/buttons.h"
#include "platform/visual/graphics.h"

enum TEcBorderStyle { bpsSolid };

// One side: drawn only while enabled, as one line of its pen.
class TEcBorder : public TPersistent {
public:
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  TEcBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TEcBorderStyle Value);
  TColor PenColor() const { return penColor_; }
  void SetPenColor(TColor Value);
  TPenStyle PenStyle() const { return penStyle_; }
  void SetPenStyle(TPenStyle Value);
  int PenWidth() const { return penWidth_; }
  void SetPenWidth(int Value);  // values <= 0 are ignored
  void SetDefaults();
  // Copies everything but the border style, through the setters.
  void Assign(const TEcBorder& Source);
  // The side's line from (X1, Y1) to (X2, Y2) in its pen; nothing while disabled.
  void DrawLine(TCanvas* Canvas, int X1, int Y1, int X2, int Y2) const;
  TNotifyEvent OnChange;

private:
  void Changed();
  bool enabled_ = false;
  TEcBorderStyle borderStyle_ = bpsSolid;
  TColor penColor_ = clBlack;
  TPenStyle penStyle_ = psSolid;
  int penWidth_ = 2;
};

class TEcBorders : public TPersistent {
public:
  TEcBorder* LeftBorder() { return &left_; }
  TEcBorder* RightBorder() { return &right_; }
  TEcBorder* TopBorder() { return &top_; }
  TEcBorder* BottomBorder() { return &bottom_; }
  const TEcBorder& Left() const { return left_; }
  const TEcBorder& Right() const { return right_; }
  const TEcBorder& Top() const { return top_; }
  const TEcBorder& Bottom() const { return bottom_; }
  void Assign(const TEcBorders& Source);
  bool AnyEnabled() const { return left_.Enabled() || right_.Enabled() || top_.Enabled() || bottom_.Enabled(); }
  // The same change handler on every side.
  void SetOnChange(const TNotifyEvent& Handler);

private:
  TEcBorder bottom_, left_, right_, top_;
};

// The popup button of the bordered edits: a click opens its container's
// popup and raises nothing of its own.
class TEcBorderEdButton : public TBitBtn {
public:
  using TBitBtn::TBitBtn;
  void Click() override;
};

// A container that draws border lines round the edit it holds and lays the
// edit out between them; always 21 pixels high.
class TEcBorderParent : public TEcCustomControl {
public:
  static constexpr int FixedHeight = 21;
  explicit TEcBorderParent(TComponent* AOwner);
  ~TEcBorderParent() override;

  TEcBorders* Borders() { return &borders_; }
  TEcCustomEdit* EditControl() const { return edit_; }
  virtual void SetEditControl(TEcCustomEdit* Edit) { edit_ = Edit; }
  void Dispatch(TMessage& Message) override;

protected:
  friend class TEcBorderEdButton;
  // What a popup button in the container opens (the bordered popup edit's).
  virtual void PopupOpen() {}
  virtual void PaintBorders();
  void Paint() override { PaintBorders(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // What descendants with a popup button fill in.
  int buttonAllowance_ = 0;
  bool showButton_ = false;

private:
  void BorderChanged() { PaintBorders(); }
  TEcBorders borders_;
  TEcCustomEdit* edit_ = nullptr;
};
