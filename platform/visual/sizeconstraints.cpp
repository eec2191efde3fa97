/*
 * Clamps a size to limits that can each be left out, and reports a limit only when its stored
 * value really changes.
 */
#include "platform/visual/sizeconstraints.h"

#include <algorithm>

#include "platform/runtime/typinfo.h"

void TSizeConstraints::Constrain(int& Width, int& Height) const {
  if (maxWidth_ > 0) Width = std::min(Width, maxWidth_);
  if (maxHeight_ > 0) Height = std::min(Height, maxHeight_);
  // The minimum comes last: a width of 200 with maximum 100 and minimum 150 becomes 100, then 150.
  Width = std::max(Width, minWidth_);
  Height = std::max(Height, minHeight_);
}

void TSizeConstraints::Change(int& field, int v) {
  v = std::max(v, 0);
  // Compared after clamping, so -5 over a stored 0 runs no OnChange.
  if (v == field) return;
  field = v;
  if (OnChange) OnChange();
}

void RegisterSizeConstraintsClass() {
  static const TRegisterClass<TSizeConstraints, void> reg("TSizeConstraints", {
      Int("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth),
      Int("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight),
      Int("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth),
      Int("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight),
  });
}
