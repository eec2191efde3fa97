#pragma once
// An owner-drawn slider: a framed track, ticks drawn as lines or by the
// owner, and a thumb from bitmaps composed over a cached background so that
// moving the thumb repaints the thumb alone. Keys, dragging and paging track
// clicks (repeating while held) move it; OnChanging may refuse a move.
#include <memory>

#include "controls/sc/ScCommon.h"

enum TThumbStyle { tsBox, tsCustom, tsMixer, tsPointer, tsFlat };
enum TPointerType { ptStandard, ptWin95 };
enum TTickStyle { tkStandard, tkOwnerDraw };

class TScTrackBar;
using TDrawTickEvent = std::function<void(TScTrackBar* TrackBar, TCanvas* Canvas, TPoint Location, int Index)>;

const TNames& ThumbStyleNames();
const TNames& PointerTypeNames();
const TNames& TickStyleNames();

class TScTrackBar : public TCustomControl {
public:
  explicit TScTrackBar(TComponent* AOwner);
  ~TScTrackBar() override;

  int Min() const { return min_; }
  virtual void SetMin(int v);
  int Max() const { return max_; }
  virtual void SetMax(int v);
  int Position() const { return position_; }
  virtual void SetPosition(int v);
  int PageSize() const { return pageSize_; }
  void SetPageSize(int v) { pageSize_ = static_cast<WORD>(v); }
  TOrientation Orientation() const { return orientation_; }
  virtual void SetOrientation(TOrientation v);
  TThumbStyle ThumbStyle() const { return thumbStyle_; }
  virtual void SetThumbStyle(TThumbStyle v);
  TPointerType PointerType() const { return pointerType_; }
  virtual void SetPointerType(TPointerType v);
  TBitmap* CustomThumb() const { return customThumb_.get(); }
  virtual void SetCustomThumb(const TBitmap* v);
  TTickStyle TickStyle() const { return tickStyle_; }
  virtual void SetTickStyle(TTickStyle v);
  bool ShowTicks() const { return showTicks_; }
  virtual void SetShowTicks(bool v);
  TColor TrackColor() const { return trackColor_; }
  virtual void SetTrackColor(TColor v);
  int TrackOffset() const { return trackOffset_; }
  virtual void SetTrackOffset(int v);
  int TrackWidth() const { return trackWidth_; }
  virtual void SetTrackWidth(int v);
  TFrameStyle TrackFrame() const { return trackFrame_; }
  virtual void SetTrackFrame(TFrameStyle v);
  TColor TrackFrameColor() const { return trackFrameColor_; }
  virtual void SetTrackFrameColor(TColor v);
  bool ShowFocusRect() const { return showFocusRect_; }
  void SetShowFocusRect(bool v) { StoreAndRepaint(*this, showFocusRect_, v); }
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }

  // Where the last drawing put the thumb and the track (client coordinates).
  TRect ThumbRect() const { return thumbRect_; }
  TRect TrackRect() const { return trackRect_; }
  // The page-repeat timer (a held click on the track).
  TTimer* PageTimer() const { return pageTimer_; }

  TNotifyEvent OnChange;
  TPositionChangingEvent OnChanging;
  TDrawTickEvent OnDrawTick;

  void Dispatch(TMessage& Message) override;

protected:
  virtual void DrawTrack(TCanvas* C);
  virtual void DrawTicks(TCanvas* C);
  virtual void DrawThumb(TCanvas* C);
  // A hook for descendants that restrict the positions reached by the
  // keys, the mouse and the track clicks.
  virtual bool CanInternalChange(int NewPosition) { (void)NewPosition; return true; }
  virtual void Change();
  virtual bool CanChange(int NewPosition);
  virtual void DrawTick(TCanvas* C, TPoint Location, int Index);

  void Paint() override;
  void Loaded() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  bool Loading() const { return (ComponentState() & csLoading) != 0; }
  void LoadThumbBitmaps();
  void MakeDither();
  void MarkStale();
  // Thumb length minus the end margins: the travel the positions share.
  int Span() const;
  void PageAt(TPoint P);
  void PageTimerTick(TObject*);
  void ApplyInternal(int p);

  int min_ = 0, max_ = 10, position_ = 0;
  WORD pageSize_ = 1;
  TOrientation orientation_ = orHorizontal;
  TThumbStyle thumbStyle_ = tsPointer;
  TPointerType pointerType_ = ptStandard;
  std::unique_ptr<TBitmap> customThumb_;
  TTickStyle tickStyle_ = tkStandard;
  bool showTicks_ = true;
  TColor trackColor_ = clWhite;
  WORD trackOffset_ = 20;
  WORD trackWidth_ = 8;
  TFrameStyle trackFrame_ = fsLowered;
  TColor trackFrameColor_ = clBtnShadow;
  bool showFocusRect_ = true;
  bool tabOnEnter_ = false;

  static constexpr int kEndMargin = 4;
  std::unique_ptr<TBitmap> thumb_, thumbMask_, thumbDisabled_;
  std::unique_ptr<TBitmap> background_;
  bool backgroundStale_ = true;
  std::unique_ptr<TBitmap> dither_;
  int thumbBreadth_ = 0, thumbLength_ = 0;
  TRect thumbRect_{}, trackRect_{};
  bool dragging_ = false;
  bool pageUp_ = false, pageDirSet_ = false;
  TPoint pressPoint_{};
  TPoint grab_{};
  TTimer* pageTimer_ = nullptr;
};
