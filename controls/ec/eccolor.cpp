/*
 * Changes the colour pair through setters that skip equal values, drop the default flag when a
 * colour departs from its default, and then notify.
 */
#include "controls/ec/eccolor.h"

#include "platform/runtime/formfile.h"

TEcColors::TEcColors(TColor TextColor, TColor BackColor)
    : backColor_(BackColor), textColor_(TextColor), defaultBack_(BackColor), defaultText_(TextColor) {}

void TEcColors::SetBackColor(TColor Value) {
  if (Value == backColor_) return;
  if (Value != defaultBack_) useDefault_ = false;
  backColor_ = Value;
  DoOnColorChange();
}

void TEcColors::SetTextColor(TColor Value) {
  if (Value == textColor_) return;
  if (Value != defaultText_) useDefault_ = false;
  textColor_ = Value;
  DoOnColorChange();
}

void TEcColors::SetUseDefault(bool Value) {
  useDefault_ = Value;
  if (Value) {
    // Sets both fields directly, so listeners are told once, after both colours are in place.
    ResetToDefaultColors();
    DoOnColorChange();
  }
}

// Going through the setters can notify twice; this object's own defaults stay unchanged.
void TEcColors::Assign(const TEcColors& Source) {
  SetBackColor(Source.BackColor());
  SetTextColor(Source.TextColor());
}

void TEcColors::ResetToDefaultColors() {
  backColor_ = defaultBack_;
  textColor_ = defaultText_;
}

void TEcColors::DoOnColorChange() {
  if (OnColorChange) OnColorChange(this);
}

void TEcColors::DefineProperties(TFiler* Filer) {
  // Older descriptions hold the flag: read and dropped, never written.
  Filer->DefineProperty("UseDefault", [](TReader* r) { r->ReadBoolean(); }, nullptr, false);
}
