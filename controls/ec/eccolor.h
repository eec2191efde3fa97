/*
 * Holds two colours, the defaults fixed at construction and a change event for the owner to redraw
 * or react.
 */
#pragma once
// A background and text colour pair with defaults it can return to.
#include "platform/runtime/classes.h"
#include "platform/visual/graphics.h"

class TEcColors : public TPersistent {
public:
  TEcColors(TColor TextColor, TColor BackColor);

  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor Value);
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor Value);
  bool UseDefault() const { return useDefault_; }
  void SetUseDefault(bool Value);
  void Assign(const TEcColors& Source);
  virtual void ResetToDefaultColors();
  void DefineProperties(TFiler* Filer) override;
  TNotifyEvent OnColorChange;

protected:
  virtual void DoOnColorChange();

private:
  TColor backColor_, textColor_;
  // Cleared by a setter given a non-default colour; setting the default colour again does not turn
  // it back on.
  bool useDefault_ = true;
  TColor defaultBack_, defaultText_;
};
