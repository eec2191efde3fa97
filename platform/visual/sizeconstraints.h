#pragma once
// The limits a window's size is held to: 0 is no limit.
#include <functional>

#include "platform/runtime/classes.h"

class TSizeConstraints : public TPersistent {
public:
  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }
  int MaxWidth() const { return maxWidth_; }
  int MaxHeight() const { return maxHeight_; }
  void SetMinWidth(int v) { Change(minWidth_, v); }
  void SetMinHeight(int v) { Change(minHeight_, v); }
  void SetMaxWidth(int v) { Change(maxWidth_, v); }
  void SetMaxHeight(int v) { Change(maxHeight_, v); }

  // A size held to the limits; a minimum wins over a smaller maximum.
  void Constrain(int& Width, int& Height) const;

  // Run after a limit changed, so the window can take it up at once.
  std::function<void()> OnChange;

private:
  void Change(int& field, int v);
  int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
};

void RegisterSizeConstraintsClass();
