#pragma once
// The frame controller keeps the frames of many framed controls alike: each
// linked control whose UseFrameController is on receives the controller's
// colour and frame settings through its published properties of the same
// names. And the base of dialog components built at run time.
#include <memory>
#include <vector>

#include "controls/sc/ScCommon.h"

class TScFrameController : public TComponent {
public:
  explicit TScFrameController(TComponent* AOwner);
  ~TScFrameController() override;

  TColor Color() const { return color_; }
  virtual void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  virtual void SetParentColor(bool v);
  bool FlatButtons() const { return flatButtons_; }
  virtual void SetFlatButtons(bool v);
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v);
  bool FrameFlat() const { return frameFlat_; }
  virtual void SetFrameFlat(bool v);
  TFrameStyle FrameFlatStyle() const { return frameFlatStyle_; }
  virtual void SetFrameFlatStyle(TFrameStyle v);
  TFrameStyle FrameFocusStyle() const { return frameFocusStyle_; }
  virtual void SetFrameFocusStyle(TFrameStyle v);
  TSides FrameSides() const { return frameSides_; }
  virtual void SetFrameSides(TSides v);
  TFrameStyle FrameStyle() const { return frameStyle_; }
  virtual void SetFrameStyle(TFrameStyle v);
  bool FrameVisible() const { return frameVisible_; }
  virtual void SetFrameVisible(bool v);

  // Links a control (once) and gives it every setting at once.
  void AddControl(TControl* Control);
  void RemoveControl(TControl* Control);
  int ControlCount() const { return controls_ ? static_cast<int>(controls_->size()) : 0; }
  // Changes made between these reach the controls once, complete, at the last EndUpdate.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  void UpdateControls() { UpdateFrames(fpAll); }

  virtual void UpdateControlFrame(TControl* Control, TScFrameProperty Property);
  virtual void UpdateFrames(TScFrameProperty Property);

protected:
  void Loaded() override;
  // A linked control that goes is unlinked, so no setting reaches a freed one.
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TColor color_ = clWindow;
  bool parentColor_ = false;
  bool flatButtons_ = true;
  TColor frameColor_ = clBtnShadow;
  bool frameFlat_ = false;
  TFrameStyle frameFlatStyle_ = fsStatus;
  TFrameStyle frameFocusStyle_ = fsLowered;
  TSides frameSides_ = AllSides;
  TFrameStyle frameStyle_ = fsFlat;
  bool frameVisible_ = false;
  std::unique_ptr<std::vector<TControl*>> controls_;
  int updateCount_ = 0;
};

class TScDialogComponent : public TComponent {
public:
  explicit TScDialogComponent(TComponent* AOwner);
  ~TScDialogComponent() override;

  bool CenterToParent() const { return centerToParent_; }
  virtual void SetCenterToParent(bool v);
  int OriginLeft() const { return originLeft_; }
  void SetOriginLeft(int v) { originLeft_ = v; }
  int OriginTop() const { return originTop_; }
  void SetOriginTop(int v) { originTop_ = v; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TFont* Font() const { return font_.get(); }
  virtual void SetFont(const TFont* v) { font_->Assign(*v); }
  // Gives the form the component's placement.
  void CenterForm(TCustomForm* Form);

  String OKCaption = "OK";
  String CancelCaption = "Cancel";
  String HelpCaption = "&Help";
  int DialogWidth = 300;
  int DialogHeight = 350;

private:
  bool centerToParent_ = false;
  int originLeft_ = 100;
  int originTop_ = 100;
  TPosition position_ = poScreenCenter;
  std::unique_ptr<TFont> font_;
};
