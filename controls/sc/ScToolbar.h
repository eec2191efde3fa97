#pragma once
// The toolbar: a panel that lays its controls out itself, in a kept order,
// in rows of fixed height, wrapping when a row is full and fitting its
// height to them; its spacer; and the flat toolbar button.
#include <memory>
#include <vector>

#include "controls/sc/ScPanel.h"
#include "platform/visual/buttons.h"

class TScSpacer : public TGraphicControl {
public:
  explicit TScSpacer(TComponent* AOwner);
  bool Grooved() const { return grooved_; }
  virtual void SetGrooved(bool v);
  TOrientation Orientation() const { return orientation_; }
  // Turning swaps width and height.
  virtual void SetOrientation(TOrientation v);

protected:
  void Paint() override;

private:
  bool grooved_ = false;
  TOrientation orientation_ = orHorizontal;
};

class TScToolbarButton : public TSpeedButton {
public:
  explicit TScToolbarButton(TComponent* AOwner);

  TBitmap* HotGlyph() const { return hotGlyph_.get(); }
  // Copies the picture and turns UseHotGlyph on.
  virtual void SetHotGlyph(const TBitmap& v);
  TNumGlyphs HotNumGlyphs() const { return hotNumGlyphs_; }
  virtual void SetHotNumGlyphs(TNumGlyphs v);
  bool UseHotGlyph() const { return useHotGlyph_; }
  void SetUseHotGlyph(bool v) { useHotGlyph_ = v; }
  virtual String GetCaption() const { return Caption(); }
  // With the caption hidden, the text is kept aside instead.
  virtual void SetCaption(const String& v);
  bool ShowCaption() const { return showCaption_; }
  virtual void SetShowCaption(bool v);
  // The caption kept while ShowCaption is off.
  String SaveCaption() const { return showCaption_ ? String() : hiddenCaption_; }
  void SetSaveCaption(const String& v) { hiddenCaption_ = v; }
  bool IgnoreActionCaption() const { return ignoreActionCaption_; }
  void SetIgnoreActionCaption(bool v) { ignoreActionCaption_ = v; }
  bool MouseOver() const { return mouseOver_; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  void Dispatch(TMessage& Message) override;

protected:
  virtual void MouseEnter();
  virtual void MouseLeave();
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The action's settings, the caption only without IgnoreActionCaption.
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

private:
  std::unique_ptr<TBitmap> hotGlyph_;
  std::unique_ptr<TBitmap> savedGlyph_;
  TNumGlyphs hotNumGlyphs_ = 0;
  BYTE savedNumGlyphs_ = 0;
  bool useHotGlyph_ = false;
  bool showCaption_ = true;
  String hiddenCaption_;
  bool ignoreActionCaption_ = false;
  bool hotShown_ = false;
  bool mouseOver_ = false;
};

class TScToolbar : public TScCustomPanel {
public:
  explicit TScToolbar(TComponent* AOwner);
  ~TScToolbar() override;

  TAlign GetAlign() const { return Align(); }
  // With AutoStyle the border follows the side; with AutoResize the size
  // along the rows starts again from 32 before the layout fits it.
  virtual void SetAlign(TAlign v);
  bool AutoResize() const { return autoResize_; }
  virtual void SetAutoResize(bool v);
  bool AutoStyle() const { return autoStyle_; }
  void SetAutoStyle(bool v) { autoStyle_ = v; }
  TBitmap* Background() const { return background_.get(); }
  virtual void SetBackground(const TBitmap& v);
  int Margin() const { return margin_; }
  virtual void SetMargin(int v);
  int TopMargin() const { return topMargin_; }
  virtual void SetTopMargin(int v);
  TOrientation Orientation() const { return orientation_; }
  virtual void SetOrientation(TOrientation v);
  int RowHeight() const { return rowHeight_; }
  virtual void SetRowHeight(int v);
  bool ShowDivider() const { return showDivider_; }
  virtual void SetShowDivider(bool v);
  bool WrapControls() const { return wrapControls_; }
  virtual void SetWrapControls(bool v);

  // An explicit border ends the automatic style.
  void SetBorderInner(TFrameStyle v) override;
  void SetBorderOuter(TFrameStyle v) override;
  void SetBorderSides(TSides v) override;
  void SetFrameSides(TSides v) override;

  // The controls in layout order.
  int ToolbarControlCount() const { return static_cast<int>(list_.size()); }
  TControl* ToolbarControls(int i) const { return list_.at(static_cast<size_t>(i)); }
  int AddControl(TControl* c);
  int IndexOf(TControl* c) const;
  int RemoveControl(TControl* c);
  // The stored order by name, as read from a window description; taken up
  // when loading ends.
  void SetToolbarControlNames(const std::vector<String>& names);
  std::vector<String> ToolbarControlNames() const;

  // Sets every toolbar button's size and caption showing, and the row height.
  virtual void UpdateButtonSize(int W, int H, bool ShowCaptions);
  virtual void PositionControls();

  TNotifyEvent OnVisibleChanged;

  // Takes up the stored order, lays out and styles.
  void Loaded() override;
  void Dispatch(TMessage& Message) override;

protected:
  virtual int CalculateRowHeight(int Row) { (void)Row; return rowHeight_; }
  virtual void PositionControl(int Index, int Row, int& Offset);
  virtual void AdjustStyle(TAlign A);
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void DrawCaption(TRect) override {}
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;

private:
  template <class T>
  void StoreAndPlace(T& field, const T& v) {
    if (field == v) return;
    field = v;
    PositionControls();
  }
  void SetBorderByStyle(TFrameStyle inner, TFrameStyle outer, TSides sides, TSides frame);
  std::vector<TControl*> list_;
  std::unique_ptr<std::vector<String>> storedNames_;
  std::unique_ptr<TBitmap> background_;
  bool autoResize_ = true;
  bool autoStyle_ = true;
  int margin_ = 4;
  int topMargin_ = 2;
  TOrientation orientation_ = orHorizontal;
  int rowHeight_ = 25;
  bool showDivider_ = true;
  bool wrapControls_ = true;
  bool positioning_ = false;
  bool styling_ = false;
};
