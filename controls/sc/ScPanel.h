#pragma once
// The custom panel with its composed frame (outer border, a band, inner
// border, drawn on chosen sides, plus black frame lines), and the two
// containers built on it: the group box and the status bar.
#include <memory>

#include "controls/sc/ScCommon.h"
#include "platform/visual/docktree.h"
#include "platform/visual/extctrls.h"

class TScCustomPanel;

// The panel's dock manager: each client under a title band with its caption
// and a close button (a band down the left on a panel aligned to the top or
// bottom, its caption reading upward).
class TScPanelDockManager : public TDockTree {
public:
  explicit TScPanelDockManager(TScCustomPanel* Panel);
  ~TScPanelDockManager() override;
  TScCustomPanel* Panel() const { return panel_; }
  TFont* TitleFont() const { return titleFont_.get(); }
  void PaintSite(TCanvas* Canvas) override { TDockTree::PaintSite(Canvas); }

protected:
  void AdjustDockRect(TControl* Control, TRect& ARect) override;
  void PaintDockFrame(TCanvas* Canvas, TControl* Control, const TRect& ARect) override;
  TRect CloseButtonRect(const TRect& Zone) const override;
  virtual void DrawVertTitle(TCanvas* Canvas, const String& Text, const TRect& R);

private:
  // The band runs down the left edge (the panel lies along the top or bottom).
  bool VerticalBand() const;
  TScCustomPanel* panel_;
  std::unique_ptr<TFont> titleFont_;
};

class TScCustomPanel : public TPanel {
public:
  explicit TScCustomPanel(TComponent* AOwner);

  TAlignmentVertical AlignmentVertical() const { return alignmentVertical_; }
  virtual void SetAlignmentVertical(TAlignmentVertical v);
  TColor BorderColor() const { return borderColor_; }
  virtual void SetBorderColor(TColor v);
  TFrameStyle BorderInner() const { return borderInner_; }
  virtual void SetBorderInner(TFrameStyle v);
  TFrameStyle BorderOuter() const { return borderOuter_; }
  virtual void SetBorderOuter(TFrameStyle v);
  TSides BorderSides() const { return borderSides_; }
  virtual void SetBorderSides(TSides v);
  TColor BorderHighlight() const { return borderHighlight_; }
  virtual void SetBorderHighlight(TColor v);
  TColor BorderShadow() const { return borderShadow_; }
  virtual void SetBorderShadow(TColor v);
  TColor FlatColor() const { return flatColor_; }
  virtual void SetFlatColor(TColor v);
  TSides FrameSides() const { return frameSides_; }
  virtual void SetFrameSides(TSides v);
  bool FullRepaint() const { return fullRepaint_; }
  void SetFullRepaint(bool v) { fullRepaint_ = v; }
  bool Locked() const { return locked_; }
  void SetLocked(bool v) { locked_ = v; }
  bool ShowDockClientCaptions() const { return showDockClientCaptions_; }
  void SetShowDockClientCaptions(bool v);

  // The mouse position in client coordinates.
  virtual TPoint CursorPosition() const;
  virtual TRect GetControlRect() const { return Rect(0, 0, Width(), Height()); }
  // Moves R inside the frame; with ShrinkBorderWidth also inside the band.
  virtual void FixClientRect(TRect& R, bool ShrinkBorderWidth) const;
  // The area the children are aligned in: the panel's own adjustment (its
  // border width); the frame comes off in AlignControls, and here too for a
  // dock site, whose manager places its clients in this area.
  void AdjustClientRect(TRect& R) override;

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // A bottom-aligned panel grows upward, a right-aligned one leftward.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

protected:
  virtual void DrawCaption(TRect R);
  TComposedFrame Frame() const;
  void WindowPosChanged(const TWindowPos& wp);
  virtual void MouseEnter();
  virtual void MouseLeave();
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Paint() override;
  TDockManager* CreateDockManager() override;
  // Stores a frame setting, repaints and, when the client area moved, realigns.
  template <class T>
  void Store(T& field, const T& v, bool realign) {
    if (field == v) return;
    field = v;
    if (realign) Realign();
    Invalidate();
  }

private:
  TAlignmentVertical alignmentVertical_ = avCenter;
  TColor borderColor_ = clBtnFace;
  TFrameStyle borderInner_ = fsNone;
  TFrameStyle borderOuter_ = fsRaised;
  TSides borderSides_ = AllSides;
  TColor borderHighlight_ = clBtnHighlight;
  TColor borderShadow_ = clBtnShadow;
  TColor flatColor_ = clBlack;
  TSides frameSides_;
  bool fullRepaint_ = true;
  bool locked_ = false;
  bool showDockClientCaptions_ = true;
};

class TScPanel : public TScCustomPanel {
public:
  using TScCustomPanel::TScCustomPanel;
};

enum TGroupStyle { gsStandard, gsCustom, gsTopLine };

class TScCustomGroupBox : public TScCustomPanel {
public:
  explicit TScCustomGroupBox(TComponent* AOwner);

  TGroupStyle GroupStyle() const { return groupStyle_; }
  virtual void SetGroupStyle(TGroupStyle v);

  // A border set by hand makes the box a custom one.
  void SetBorderColor(TColor v) override;
  void SetBorderHighlight(TColor v) override;
  void SetBorderShadow(TColor v) override;
  void SetBorderInner(TFrameStyle v) override;
  void SetBorderOuter(TFrameStyle v) override;
  void SetBorderSides(TSides v) override;
  void SetFlatColor(TColor v) override;
  void SetFrameSides(TSides v) override;

  void AdjustClientRect(TRect& R) override;
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;

private:
  TGroupStyle groupStyle_ = gsStandard;
};

class TScGroupBox : public TScCustomGroupBox {
public:
  using TScCustomGroupBox::TScCustomGroupBox;
};

class TScStatusBar : public TScCustomPanel {
public:
  explicit TScStatusBar(TComponent* AOwner);

  bool AutoScalePanes() const { return autoScalePanes_; }
  void SetAutoScalePanes(bool v) { autoScalePanes_ = v; }
  bool AutoStyle() const { return autoStyle_; }
  void SetAutoStyle(bool v);
  bool ShowSizeGrip() const { return showSizeGrip_; }
  virtual void SetShowSizeGrip(bool v);
  String SimpleCaption() const { return simpleCaption_; }
  virtual void SetSimpleCaption(const String& v);
  bool SimpleStatus() const { return simpleStatus_; }
  virtual void SetSimpleStatus(bool v);
  TRect SizeGripRect() const { return Rect(Width() - 13, 0, Width(), Height()); }

  void SetBorderInner(TFrameStyle v) override;
  void SetBorderOuter(TFrameStyle v) override;
  void SetBorderSides(TSides v) override;
  void SetFrameSides(TSides v) override;

  // The panes' area: one pixel lower, reaching the side edges (two pixels
  // down in simple status).
  void AdjustClientRect(TRect& R) override;
  void Dispatch(TMessage& Message) override;

protected:
  virtual void AdjustStyle();
  void Loaded() override;
  void Paint() override;
  void Resize() override;

private:
  bool GripShown() const;
  // The rectangle the status frame and the grip are drawn in.
  TRect PaintRect() const;
  bool autoScalePanes_ = false;
  bool autoStyle_ = true;
  bool showSizeGrip_ = true;
  String simpleCaption_;
  bool simpleStatus_ = false;
  bool adjusting_ = false;
  bool firstResize_ = true;
  int previousWidth_ = 0;
  int widthChange_ = 0;
};
