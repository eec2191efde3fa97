#pragma once
// A header control: a row of sections (column titles) that the operator
// clicks and sizes by dragging their right edges.
#include <memory>

#include "platform/runtime/collections.h"
#include "platform/visual/controls.h"

class THeaderControl;

enum THeaderSectionStyle { hsText, hsOwnerDraw };

class THeaderSection : public TCollectionItem {
public:
  explicit THeaderSection(TCollection* Collection);
  String Text() const { return text_; }
  void SetText(const String& v);
  int Width() const { return width_; }
  void SetWidth(int v);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int v);
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool AllowClick() const { return allowClick_; }
  void SetAllowClick(bool v) { allowClick_ = v; }
  THeaderSectionStyle Style() const { return style_; }
  void SetStyle(THeaderSectionStyle v);
  // The section's left and right edges in the control.
  int Left() const;
  int Right() const { return Left() + width_; }

private:
  String text_;
  int width_ = 50, minWidth_ = 0, maxWidth_ = 10000;
  TAlignment alignment_ = taLeftJustify;
  bool allowClick_ = true;
  THeaderSectionStyle style_ = hsText;
};

class THeaderSections : public TOwnedCollection<THeaderSection> {
public:
  explicit THeaderSections(THeaderControl* owner) : owner_(owner) {}
  THeaderControl* Owner() const { return owner_; }

private:
  THeaderControl* owner_;
};

enum TSectionTrackState { tsTrackBegin, tsTrackMove, tsTrackEnd };
using TSectionNotifyEvent = std::function<void(THeaderControl* HeaderControl, THeaderSection* Section)>;
using TSectionTrackEvent = std::function<void(THeaderControl* HeaderControl, THeaderSection* Section,
                                              int Width, TSectionTrackState State)>;
using TDrawSectionEvent = std::function<void(THeaderControl* HeaderControl, THeaderSection* Section,
                                             const TRect& Rect, bool Pressed)>;

// Dragging a section's right edge raises OnSectionTrack while it moves and
// OnSectionResize when it is let go; a click on a section raises
// OnSectionClick.
class THeaderControl : public TCustomControl {
public:
  explicit THeaderControl(TComponent* AOwner);
  ~THeaderControl() override;
  THeaderSections* Sections() const { return sections_.get(); }
  bool HotTrack = false;
  TCanvas* Canvas() { return TCustomControl::Canvas(); }
  // The section at a client x, or -1.
  int SectionAt(int X) const;

  TSectionNotifyEvent OnSectionClick;
  TSectionNotifyEvent OnSectionResize;
  TSectionTrackEvent OnSectionTrack;
  TDrawSectionEvent OnDrawSection;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  int EdgeAt(int X) const;
  std::unique_ptr<THeaderSections> sections_;
  int tracking_ = -1, trackStartX_ = 0, trackStartW_ = 0;
  int pressed_ = -1;
};

void RegisterHeaderCtrlClasses();
