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

class TScToolbar;

// One place in the toolbar's layout order: the control and its name.
class TScToolbarControl : public TObject {
public:
  TControl* Control = nullptr;
  String Name;
  // Copies what a descendant keeps besides the control (nothing here).
  virtual void AssignElements(TScToolbarControl* Source) { (void)Source; }
};

// The toolbar's controls in layout order. While a window description is
// read, the names stored there wait in a list of their own until loading
// ends (the toolbar takes them up in Loaded).
class TScToolbarControlList {
public:
  explicit TScToolbarControlList(TScToolbar* Toolbar) : toolbar_(Toolbar) {}
  virtual ~TScToolbarControlList();
  TScToolbar* Toolbar() const { return toolbar_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TScToolbarControl* Items(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
  // Append unless already listed; the index either way.
  int AddControl(TControl* c);
  int AddControlName(const String& Name);
  int IndexOf(const TControl* c) const;
  // Names compare without regard to case.
  int IndexOfName(const String& Name) const;
  // The index the item had, -1 when it was not listed.
  int RemoveControl(const TControl* c);
  int RemoveControlName(const String& Name);

  // What a description holds: the names in order.
  virtual void ReadControl(const std::vector<String>& Names);
  virtual std::vector<String> WriteControl() const;
  bool HasStored() const { return stored_ != nullptr; }
  int StoredCount() const { return stored_ ? static_cast<int>(stored_->size()) : 0; }
  TScToolbarControl* Stored(int i) const { return stored_->at(static_cast<size_t>(i)).get(); }
  void DropStored() { stored_.reset(); }

protected:
  virtual std::unique_ptr<TScToolbarControl> CreateToolBarControl();

private:
  using Items_ = std::vector<std::unique_ptr<TScToolbarControl>>;
  static int Find(const Items_& items, const String& Name);
  TScToolbar* toolbar_;
  Items_ items_;
  std::unique_ptr<Items_> stored_;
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
  TScToolbarControlList* ControlList();
  int ToolbarControlCount() { return ControlList()->Count(); }
  TControl* ToolbarControls(int i) { return ControlList()->Items(i)->Control; }
  int AddControl(TControl* c) { return ControlList()->AddControl(c); }
  int IndexOf(TControl* c) { return ControlList()->IndexOf(c); }
  int RemoveControl(TControl* c) { return ControlList()->RemoveControl(c); }
  // The stored order by name, as read from a window description; taken up
  // when loading ends.
  void SetToolbarControlNames(const std::vector<String>& names) { ControlList()->ReadControl(names); }
  std::vector<String> ToolbarControlNames() { return ControlList()->WriteControl(); }
  // The layout follows the reading direction (the layer's setter is not
  // virtual: this one is reached through the toolbar and its description).
  void SetBiDiMode(TBiDiMode v);

  // Sets every toolbar button's size and caption showing, and the row height.
  virtual void UpdateButtonSize(int W, int H, bool ShowCaptions);
  virtual void PositionControls();

  TNotifyEvent OnVisibleChanged;

  // On a page scroller or a common toolbar the toolbar keeps the size its
  // host gives it (CheckAutoResize).
  void SetParent(TWinControl* AParent) override;

  // Takes up the stored order, lays out and styles.
  void Loaded() override;
  void Dispatch(TMessage& Message) override;

protected:
  virtual int CalculateRowHeight(int Row) { (void)Row; return rowHeight_; }
  virtual std::unique_ptr<TScToolbarControlList> CreateToolbarControlList();
  virtual void VisibleChanged();
  virtual void PositionControl(int Index, int Row, int& Offset);
  virtual void AdjustStyle(TAlign A);
  // Clears Value when the parent is a page scroller or a common toolbar.
  virtual void CheckAutoResize(bool& Value);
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
  // Tells the parent to realign round the toolbar's new size.
  void TellParentOfSize();
  std::unique_ptr<TScToolbarControlList> list_;  // made on first use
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
