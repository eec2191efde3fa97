/*
 * Draws a track bar whose thumb pictures are painted in code, and turns keys, paging and dragging
 * into positions. The pictures are registered once per program; each bar loads the set for its
 * style and orientation and takes the thumb's size from it. Track and ticks are cached in a
 * background bitmap, so that a move only restores the strip the thumb left and copies the thumb to
 * its new place. User input goes through ApplyInternal to SetPosition, which clamps, asks
 * OnChanging, draws and reports. DrawTrack and DrawThumb store the rectangles the mouse code tests
 * against, so hits follow the last drawing.
 */
#include "controls/sc/ScTrkBar.h"

#include <cmath>
#include <functional>
#include <mutex>

#include "platform/visual/cursorshapes.h"

// ------------------------------------------------------------ thumb pictures

namespace {

// The thumbs are drawn in code: a shape given as "inside" per pixel, a face
// and edges lit from the top left. Masks are white where the track shows
// through and black under the knob; images are black outside the knob.
enum class Look { Raised, Flat, Mixer };
// Image and Mask are combined when drawing; Disabled replaces Image on a disabled bar and uses the
// same mask.
enum class Pic { Image, Mask, Disabled };

using Inside = std::function<bool(int x, int y)>;

void Compose(TBitmap& b, int w, int h, const Inside& in, Look look, Pic pic) {
  b.SetSize(w, h);
  TCanvas* c = b.Canvas();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inside = in(x, y);
      if (pic == Pic::Mask) {
        c->SetPixels(x, y, inside ? clBlack : clWhite);
        continue;
      }
      if (!inside) {
        c->SetPixels(x, y, clBlack);
        continue;
      }
      // True when the neighbour at that distance is outside the shape or the bitmap; the edge
      // tests below are built on it.
      auto out = [&](int dx, int dy) { return !in(x + dx, y + dy) || x + dx < 0 || y + dy < 0 || x + dx >= w || y + dy >= h; };
      TColor face = clSilver;
      if (look == Look::Flat) face = clWhite;
      // A checkerboard of white and silver gives the disabled face its greyed look; the edges are
      // drawn as usual.
      if (pic == Pic::Disabled) face = ((x + y) & 1) ? clWhite : clSilver;
      TColor px = face;
      if (look == Look::Flat) {
        if (out(-1, 0) || out(0, -1) || out(1, 0) || out(0, 1)) px = clGray;
      } else if (out(1, 0) || out(0, 1) || out(1, 1)) {
        px = clBlack;
      } else if (out(-1, 0) || out(0, -1) || out(-1, -1)) {
        px = clWhite;
      } else if (out(2, 0) || out(0, 2) || out(2, 2)) {
        px = clGray;
      }
      c->SetPixels(x, y, px);
    }
}

// The fader knob's grip lines run across the track.
void AddGrips(TBitmap& b, bool alongY) {
  TCanvas* c = b.Canvas();
  const int len = alongY ? b.Height() : b.Width(), across = alongY ? b.Width() : b.Height();
  // For a length of 22 the lines fall at 6, 11 and 15, the middle one black and the others grey.
  // Across the knob they stop short of the edges so the lighting stays visible.
  const int mid = len / 2;
  for (int line : {mid - 5, mid, mid + 4})
    for (int k = 2; k < across - 3; ++k) {
      TColor colour = line == mid ? clBlack : clGray;
      if (alongY) c->SetPixels(k, line, colour);
      else c->SetPixels(line, k, colour);
    }
}

// A pointer tapering over five pixels towards one end.
Inside PointerShape(int w, int h, char towards) {
  // Works on pixel centres. With a breadth of 12, the first row has a half width of 0.5 * 12 / 10
  // = 0.6 and holds two pixels, the fifth has 5.4 and holds ten, and from the sixth row on the
  // full breadth is used.
  return [w, h, towards](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    auto taper = [](int along, int across, int breadth) {
      if (along >= 5) return true;
      const double half = (along + 0.5) * breadth / 10.0;
      return std::fabs(across + 0.5 - breadth / 2.0) <= half;
    };
    switch (towards) {
      case 'L': return taper(x, y, h);
      case 'U': return taper(y, x, w);
      default: return taper(h - 1 - y, x, w);  // 'D'
    }
  };
}

Inside Box(int w, int h) {
  return [w, h](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
}

void Register(const char* name, int w, int h, Inside in, Look look, Pic pic, int grips = 0) {
  // The shape and sizes are captured by value, because the painter can run after this call has
  // returned. Grip lines are kept off the mask, which must hold only black and white.
  RegisterResource(name, rtBitmap, [=](TBitmap& b) {
    Compose(b, w, h, in, look, pic);
    if (grips && pic != Pic::Mask) AddGrips(b, grips == 1);
  });
}

void RegisterThumbs() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (Pic p : {Pic::Image, Pic::Mask, Pic::Disabled}) {
      const String suffix = p == Pic::Image ? "" : p == Pic::Mask ? "_MASK" : "_DISABLE";
      Register(("SCTRKBAR_H_PTR" + suffix).c_str(), 12, 20, PointerShape(12, 20, 'U'), Look::Raised, p);
      Register(("SCTRKBAR_H_DWN" + suffix).c_str(), 12, 20, PointerShape(12, 20, 'D'), Look::Raised, p);
      Register(("SCTRKBAR_V_PTR" + suffix).c_str(), 20, 12, PointerShape(20, 12, 'L'), Look::Raised, p);
      Register(("SCTRKBAR_H_MIX" + suffix).c_str(), 22, 16, Box(22, 16), Look::Mixer, p, 2);
      Register(("SCTRKBAR_V_MIX" + suffix).c_str(), 16, 22, Box(16, 22), Look::Mixer, p, 1);
      // Box and flat thumbs fill their whole rectangle and need no mask. LoadThumbBitmaps and
      // DrawThumb leave the mask out for the same two styles, so the three places must change
      // together.
      if (p == Pic::Mask) continue;
      Register(("SCTRKBAR_H_BOX" + suffix).c_str(), 12, 20, Box(12, 20), Look::Raised, p);
      Register(("SCTRKBAR_V_BOX" + suffix).c_str(), 20, 12, Box(20, 12), Look::Raised, p);
      Register(("SCTRKBAR_H_FLAT" + suffix).c_str(), 10, 20, Box(10, 20), Look::Flat, p);
      Register(("SCTRKBAR_V_FLAT" + suffix).c_str(), 20, 10, Box(20, 10), Look::Flat, p);
    }
  });
}

// What is left of A outside B when that is one rectangle; A otherwise.
TRect Subtract(const TRect& A, const TRect& B) {
  // For A from 10 to 20 and B from 13 to 23 across, with equal heights, the strip from 10 to 13 is
  // left. A fully covered A gives an empty rectangle. When B cuts only a corner or a middle band,
  // A comes back whole, which costs DrawThumb some extra copying but no wrong pixels, as the thumb
  // is drawn afterwards.
  TRect r = A;
  if (B.Left <= A.Left && B.Right >= A.Right) {
    if (B.Top <= A.Top && B.Bottom >= A.Bottom) return TRect{};
    if (B.Top <= A.Top && B.Bottom > A.Top) r.Top = B.Bottom;
    else if (B.Bottom >= A.Bottom && B.Top < A.Bottom) r.Bottom = B.Top;
  } else if (B.Top <= A.Top && B.Bottom >= A.Bottom) {
    if (B.Left <= A.Left && B.Right > A.Left) r.Left = B.Right;
    else if (B.Right >= A.Right && B.Left < A.Right) r.Right = B.Left;
  }
  return r;
}

}  // namespace

const TNames& ThumbStyleNames() {
  static const TNames n = {"tsBox", "tsCustom", "tsMixer", "tsPointer", "tsFlat"};
  return n;
}
const TNames& PointerTypeNames() {
  static const TNames n = {"ptStandard", "ptWin95"};
  return n;
}
const TNames& TickStyleNames() {
  static const TNames n = {"tkStandard", "tkOwnerDraw"};
  return n;
}

// ------------------------------------------------------------ track bar

namespace {
// The library's own cursors over the thumb, loaded once for the program.
HCURSOR ThumbCursor(bool Vertical) {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterCursorShape("SCTRKBAR_H_CURSOR", csHorzThumb);
    RegisterCursorShape("SCTRKBAR_V_CURSOR", csVertThumb);
  });
  return LoadCursor(HInstance, Vertical ? "SCTRKBAR_V_CURSOR" : "SCTRKBAR_H_CURSOR");
}
}  // namespace

TScTrackBar::TScTrackBar(TComponent* AOwner)
    : TCustomControl(AOwner),
      customThumb_(std::make_unique<TBitmap>()),
      thumb_(std::make_unique<TBitmap>()),
      thumbMask_(std::make_unique<TBitmap>()),
      thumbDisabled_(std::make_unique<TBitmap>()),
      background_(std::make_unique<TBitmap>()),
      dither_(std::make_unique<TBitmap>()) {
  // The pictures must be registered before LoadThumbBitmaps below asks for them by name.
  RegisterThumbs();
  SetBounds(Left(), Top(), 200, 35);
  SetTabStop(true);
  SetParentColor(true);
  // Any change to the custom picture, also one made directly on the bitmap, switches the bar to
  // tsCustom and splits the picture again.
  customThumb_->OnChange = [this](TObject*) {
    thumbStyle_ = tsCustom;
    LoadThumbBitmaps();
    MarkStale();
  };
  // The bar owns the timer, so the destructor doesn't delete it.
  pageTimer_ = new TTimer(this);
  pageTimer_->SetEnabled(false);
  pageTimer_->SetInterval(200);
  pageTimer_->OnTimer = [this](TObject* s) { PageTimerTick(s); };
  MakeDither();
  LoadThumbBitmaps();
}

// The handler captures this and would reload bitmaps in a bar that is going away, so it is
// unhooked first.
TScTrackBar::~TScTrackBar() { customThumb_->OnChange = nullptr; }

// For changes that affect the track, the ticks or the colours: the cached background is rebuilt at
// the next DrawThumb. SetPosition doesn't need it when only the thumb moves.
void TScTrackBar::MarkStale() {
  backgroundStale_ = true;
  Invalidate();
}

void TScTrackBar::MakeDither() {
  dither_->SetSize(8, 8);
  // A silver track is mixed with grey instead, since silver on silver would show no pattern.
  const TColor odd = trackColor_ == clSilver ? clGray : clSilver;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) dither_->Canvas()->SetPixels(x, y, ((x + y) & 1) ? odd : trackColor_);
}

void TScTrackBar::LoadThumbBitmaps() {
  const bool vertical = orientation_ == orVertical;
  if (thumbStyle_ == tsCustom) {
    // A custom picture holds image, mask and disabled image side by side in equal thirds. A
    // picture 36 wide gives three parts of 12; columns left over by the division are ignored.
    const int w = customThumb_->Width() / 3, h = customThumb_->Height();
    TBitmap* parts[] = {thumb_.get(), thumbMask_.get(), thumbDisabled_.get()};
    for (int i = 0; i < 3; ++i) {
      parts[i]->SetSize(w, h);
      parts[i]->Canvas()->CopyRect(Rect(0, 0, w, h), customThumb_->Canvas(), Rect(i * w, 0, (i + 1) * w, h));
    }
  } else {
    String base = vertical ? "SCTRKBAR_V_" : "SCTRKBAR_H_";
    switch (thumbStyle_) {
      // Only a horizontal pointer can point down; a vertical one has a single picture, pointing
      // left, whatever the pointer type.
      case tsPointer: base += (!vertical && pointerType_ == ptWin95) ? "DWN" : "PTR"; break;
      case tsMixer: base += "MIX"; break;
      case tsBox: base += "BOX"; break;
      default: base += "FLAT"; break;
    }
    thumb_->LoadFromResourceName(HInstance, base);
    if (thumbStyle_ != tsBox && thumbStyle_ != tsFlat) thumbMask_->LoadFromResourceName(HInstance, base + "_MASK");
    thumbDisabled_->LoadFromResourceName(HInstance, base + "_DISABLE");
  }
  // Breadth is measured across the track and length along it, so both swap with the orientation.
  // Span, DrawTrack and DrawThumb depend on these, which is why new pictures call for a repaint.
  thumbBreadth_ = vertical ? thumb_->Width() : thumb_->Height();
  thumbLength_ = vertical ? thumb_->Height() : thumb_->Width();
}

// ---- settings

void TScTrackBar::SetMin(int v) {
  if (v == min_) return;
  // While the description is read, Min may come before Max: the order is
  // settled in Loaded.
  if (Loading()) {
    min_ = v;
    return;
  }
  // Max stays put and Min gives way, so the range never becomes empty: with Max at 10, setting Min
  // to 15 gives 9. The new limit is stored before SetPosition, which clamps against it.
  min_ = v >= max_ ? max_ - 1 : v;
  if (position_ < min_) SetPosition(min_);
  MarkStale();
}

void TScTrackBar::SetMax(int v) {
  if (v == max_) return;
  if (Loading()) {
    max_ = v;
    return;
  }
  // The mirror of SetMin: here Min stays put, and a Max at or below it becomes Min + 1.
  max_ = v <= min_ ? min_ + 1 : v;
  if (position_ > max_) SetPosition(max_);
  MarkStale();
}

void TScTrackBar::SetPosition(int v) {
  if (v == position_) return;
  if (Loading()) {
    position_ = v;
    return;
  }
  v = std::clamp(v, min_, max_);
  if (v == position_) return;  // clamped back to where it is: nothing moves
  // OnChanging is asked with the clamped value and before anything is stored, so a refusal leaves
  // position and picture untouched.
  if (!CanChange(v)) return;
  position_ = v;
  // With a valid background and a window, the thumb is moved on the screen at once. Otherwise a
  // full repaint is requested, which also rebuilds the background.
  if (!backgroundStale_ && HandleAllocated()) DrawThumb(Canvas());
  else Invalidate();
  // Comes last, so a handler that reads the position sees the new value.
  Change();
}

void TScTrackBar::Loaded() {
  TCustomControl::Loaded();
  // Range first, then the position inside it, whatever order they were read in.
  if (max_ <= min_) max_ = min_ + 1;
  position_ = std::clamp(position_, min_, max_);
  MarkStale();
}

void TScTrackBar::SetOrientation(TOrientation v) {
  if (v == orientation_) return;
  // Only the orientation changes here, not the bounds. The next WM_SIZE sets it again from the
  // shape of the control.
  orientation_ = v;
  LoadThumbBitmaps();
  MarkStale();
}

void TScTrackBar::SetPointerType(TPointerType v) {
  if (v == pointerType_) return;
  pointerType_ = v;
  LoadThumbBitmaps();
  MarkStale();
}

void TScTrackBar::SetThumbStyle(TThumbStyle v) {
  if (v == thumbStyle_) return;
  thumbStyle_ = v;
  // A new style brings its own track width. While loading this is skipped, so a track width
  // already read isn't overwritten.
  if (!Loading()) trackWidth_ = (v == tsMixer || v == tsFlat) ? 6 : 8;
  LoadThumbBitmaps();
  MarkStale();
}

void TScTrackBar::SetCustomThumb(const TBitmap* v) {
  if (v) customThumb_->Assign(*v);
  else customThumb_->Assign(TBitmap());
}

void TScTrackBar::SetTickStyle(TTickStyle v) {
  if (v == tickStyle_) return;
  tickStyle_ = v;
  MarkStale();
}

void TScTrackBar::SetShowTicks(bool v) {
  if (v == showTicks_) return;
  showTicks_ = v;
  MarkStale();
}

void TScTrackBar::SetTrackColor(TColor v) {
  if (v == trackColor_) return;
  trackColor_ = v;
  MakeDither();
  MarkStale();
}

void TScTrackBar::SetTrackOffset(int v) {
  if (v == trackOffset_) return;
  trackOffset_ = static_cast<WORD>(v);
  MarkStale();
}

void TScTrackBar::SetTrackWidth(int v) {
  if (v == trackWidth_) return;
  trackWidth_ = static_cast<WORD>(v < 4 ? 4 : v);
  MarkStale();
}

void TScTrackBar::SetTrackFrame(TFrameStyle v) {
  if (v == trackFrame_) return;
  trackFrame_ = v;
  MarkStale();
}

void TScTrackBar::SetTrackFrameColor(TColor v) {
  if (v == trackFrameColor_) return;
  trackFrameColor_ = v;
  MarkStale();
}

void TScTrackBar::Change() {
  if (OnChange) OnChange(this);
}

bool TScTrackBar::CanChange(int NewPosition) {
  bool allow = true;
  if (OnChanging) OnChanging(this, NewPosition, allow);
  return allow;
}

void TScTrackBar::DrawTick(TCanvas* C, TPoint Location, int Index) {
  if (OnDrawTick) OnDrawTick(this, C, Location, Index);
}

// ---- drawing

int TScTrackBar::Span() const {
  // The distance in pixels the thumb can travel. For a bar 200 long with a thumb of 12 it is 188
  // less the two end margins.
  return (orientation_ == orVertical ? Height() : Width()) - thumbLength_ - 2 * kEndMargin;
}

void TScTrackBar::DrawTrack(TCanvas* C) {
  // The track begins and ends half a thumb inside the thumb's outermost positions, so the thumb's
  // centre runs from one end of the track to the other. MouseMove relies on this when it turns a
  // pixel into a value.
  const int half = thumbLength_ / 2;
  if (orientation_ == orVertical)
    trackRect_ = Rect(trackOffset_, half + kEndMargin, trackOffset_ + trackWidth_, Height() - kEndMargin - half);
  else
    trackRect_ = Rect(half + kEndMargin, trackOffset_, Width() - kEndMargin - half, trackOffset_ + trackWidth_);
  C->Brush()->SetStyle(bsSolid);
  if (Enabled()) {
    C->Brush()->SetColor(trackColor_);
    C->FillRect(trackRect_);
  } else {
    C->Brush()->SetBitmap(dither_.get());
    C->FillRect(trackRect_);
    // The brush lets go of the dither bitmap, so later fills on this canvas are plain again.
    C->Brush()->SetBitmap(nullptr);
  }
  if (trackFrame_ == fsFlat)
    DrawSides(C, trackRect_, trackFrameColor_, trackFrameColor_, AllSides);
  else
    DrawBorder(C, trackRect_, trackFrame_);
}

void TScTrackBar::DrawTicks(TCanvas* C) {
  if (!showTicks_) return;
  C->Pen()->SetColor(clBlack);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  const int half = thumbLength_ / 2;
  // SetMin, SetMax and Loaded keep max_ above min_, which this division relies on. The step stays
  // fractional so that rounding doesn't add up: at 7.5 pixels a value, the third tick after Min is
  // at 22 and the fourth at 30.
  const double step = static_cast<double>(Span()) / (max_ - min_);
  for (int v = min_; v <= max_; ++v) {
    const int offset = static_cast<int>(step * (v - min_));
    if (orientation_ == orVertical) {
      // Values grow upwards, so Min sits at the bottom. Adding half the thumb length puts the tick
      // at the thumb's centre for that value.
      const int y = Height() - thumbLength_ - offset - kEndMargin + half;
      if (tickStyle_ == tkOwnerDraw) {
        DrawTick(C, Point(0, y), v);
        continue;
      }
      C->MoveTo(4, y);
      C->LineTo(10, y);
      // A vertical pointer points left, so it gets ticks on the left side only.
      if (thumbStyle_ != tsPointer) {
        C->MoveTo(Width() - 10, y);
        C->LineTo(Width() - 4, y);
      }
    } else {
      const int x = offset + kEndMargin + half;
      if (tickStyle_ == tkOwnerDraw) {
        DrawTick(C, Point(x, 0), v);
        continue;
      }
      // A pointer thumb has ticks only on the side it points to: the top for ptStandard, the
      // bottom for ptWin95. Other styles get both sides.
      if (!(thumbStyle_ == tsPointer && pointerType_ == ptWin95)) {
        C->MoveTo(x, 4);
        C->LineTo(x, 10);
      }
      if (!(thumbStyle_ == tsPointer && pointerType_ == ptStandard)) {
        C->MoveTo(x, Height() - 10);
        C->LineTo(x, Height() - 4);
      }
    }
  }
}

void TScTrackBar::DrawThumb(TCanvas* C) {
  const bool vertical = orientation_ == orVertical;
  // Pointer thumbs facing up or left are moved two pixels towards their ticks.
  const int s = (thumbStyle_ == tsPointer && (vertical || pointerType_ == ptStandard)) ? 2 : 0;
  const TRect old = thumbRect_;
  const int travel = (vertical ? Height() : Width()) - thumbLength_ - 2 * kEndMargin;
  // Multiplies before dividing to keep the fraction until the end: a travel of 170, a range of 0
  // to 10 and position 3 give 510 / 10 = 51, plus the margin.
  const int along = travel * (position_ - min_) / (max_ - min_) + kEndMargin;
  TRect r;
  if (vertical) {
    // Centres the thumb across the track. With a track 8 wide at offset 12 and a thumb 20 broad,
    // it starts at -6 + 12 = 6 and ends at 26, around the track's centre of 16.
    r.Left = (trackWidth_ - thumbBreadth_) / 2 + trackOffset_ - s;
    r.Right = r.Left + thumbBreadth_;
    r.Bottom = Height() - along;
    r.Top = r.Bottom - thumbLength_;
  } else {
    r.Left = along;
    r.Right = r.Left + thumbLength_;
    r.Top = (trackWidth_ - thumbBreadth_) / 2 + trackOffset_ - s;
    r.Bottom = r.Top + thumbBreadth_;
  }
  thumbRect_ = r;

  // The cache holds the empty bar without a thumb. It must be ready before the old thumb is erased
  // from it below.
  if (backgroundStale_) {
    background_->SetSize(Width(), Height());
    TCanvas* b = background_->Canvas();
    b->Brush()->SetStyle(bsSolid);
    b->Brush()->SetColor(Color());
    b->FillRect(Rect(0, 0, Width(), Height()));
    DrawTrack(b);
    if (showTicks_) DrawTicks(b);
    backgroundStale_ = false;
  }

  C->SetCopyMode(cmSrcCopy);
  const TRect uncovered = Subtract(old, r);
  // Erases only the part of the old thumb that the new one won't cover, which avoids flicker. On a
  // repaint at the same place the two rectangles are equal and nothing is copied.
  if (!IsRectEmpty(uncovered)) C->CopyRect(uncovered, background_->Canvas(), uncovered);

  const int w = r.Width(), h = r.Height();
  TBitmap part(w, h);
  TCanvas* pc = part.Canvas();
  TBitmap* face = Enabled() ? thumb_.get() : thumbDisabled_.get();
  if (thumbStyle_ == tsBox || thumbStyle_ == tsFlat) {
    pc->CopyRect(Rect(0, 0, w, h), face->Canvas(), Rect(0, 0, w, h));
  } else {
    pc->CopyRect(Rect(0, 0, w, h), background_->Canvas(), r);
    // AND with the mask keeps the background where the mask is white and blackens the knob's area.
    // OR with the face then fills that area and changes nothing outside it, where the face is
    // black. The mask has to come first.
    pc->SetCopyMode(cmSrcAnd);
    pc->CopyRect(Rect(0, 0, w, h), thumbMask_->Canvas(), Rect(0, 0, w, h));
    pc->SetCopyMode(cmSrcPaint);
    pc->CopyRect(Rect(0, 0, w, h), face->Canvas(), Rect(0, 0, w, h));
    pc->SetCopyMode(cmSrcCopy);
  }
  // The finished thumb reaches the target in a single copy, so the steps in between are never
  // seen.
  C->CopyRect(r, pc, Rect(0, 0, w, h));
}

void TScTrackBar::Paint() {
  TCanvas* C = Canvas();
  if (Focused() && showFocusRect_) {
    C->Brush()->SetColor(Color());
    C->DrawFocusRect(ClientRect());
  }
  DrawTrack(C);
  if (showTicks_) DrawTicks(C);
  DrawThumb(C);
}

// ---- keys

void TScTrackBar::ApplyInternal(int p) {
  // Keys, paging and dragging come this way and can be turned down by CanInternalChange; code that
  // calls SetPosition directly isn't asked.
  if (CanInternalChange(p)) SetPosition(p);
}

void TScTrackBar::KeyDown(WORD& Key, TShiftState Shift) {
  // Runs first, so a key handler that sets Key to 0 keeps the bar from moving.
  TCustomControl::KeyDown(Key, Shift);
  int p = position_;
  const bool vertical = orientation_ == orVertical;
  switch (Key) {
    // Page moves may leave the range here; SetPosition clamps them.
    case VK_PRIOR: p += pageSize_; break;
    case VK_NEXT: p -= pageSize_; break;
    // Home and End follow the picture: on a vertical bar Max is at the top, so Home goes to Max
    // and End to Min.
    case VK_END: p = vertical ? min_ : max_; break;
    case VK_HOME: p = vertical ? max_ : min_; break;
    case VK_LEFT:
    case VK_DOWN:
    case VK_SUBTRACT:
      if (p > min_) --p;
      break;
    case VK_UP:
    case VK_RIGHT:
    case VK_ADD:
      if (p < max_) ++p;
      break;
    default: return;
  }
  ApplyInternal(p);
}

void TScTrackBar::KeyPress(char32_t& Key) {
  if (tabOnEnter_ && Key == U'\r') {
    Key = 0;
    // Enter is turned into a Tab key press, posted so that it is handled after this key. Clearing
    // Key ends the handling of Enter itself.
    PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    return;
  }
  TCustomControl::KeyPress(Key);
}

// ---- mouse

void TScTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (CanFocus()) SetFocus();
  if (Button != mbLeft) return;
  const TPoint p = Point(X, Y);
  if (PtInRect(thumbRect_, p)) {
    // Ends a paging run still in progress, so the timer and the drag don't both move the thumb.
    if (pageDirSet_ || pageTimer_->Enabled()) MouseUp(mbLeft, Shift, X, Y);
    SetMouseCapture(true);
    dragging_ = true;
    // Remembers how far from the thumb's centre it was grabbed, so it doesn't jump at the first
    // move. A thumb from 50 to 62 pressed at 60 gives 60 - 56 = 4.
    grab_ = Point(X - (thumbRect_.Left + thumbRect_.Right) / 2, Y - (thumbRect_.Top + thumbRect_.Bottom) / 2);
  } else if (PtInRect(trackRect_, p)) {
    pageTimer_->SetEnabled(true);
    pressPoint_ = p;
    // The first page is taken at once; the timer repeats it for the same point until MouseUp.
    PageAt(p);
  }
}

void TScTrackBar::PageAt(TPoint P) {
  const double step = static_cast<double>(Span()) / (max_ - min_);
  // Compares the pointer with the near edge of the thumb: its top on a vertical bar, its left side
  // on a horizontal one.
  const bool up = orientation_ == orVertical ? P.Y < kEndMargin + static_cast<int>(step * (max_ - position_))
                                             : P.X >= kEndMargin + static_cast<int>(step * (position_ - min_));
  // The first call fixes the direction and later ones only compare with it. On a horizontal bar
  // with one pixel per value, a page size of 10 and position 20, a press 45 pixels past the margin
  // pages to 30, 40 and 50. The next call finds the pointer behind the thumb and stops instead of
  // swinging back and forth.
  if (!pageDirSet_) {
    pageUp_ = up;
    pageDirSet_ = true;
  }
  if (up == pageUp_)
    ApplyInternal(up ? position_ + pageSize_ : position_ - pageSize_);
  else
    MouseUp(mbLeft, TShiftState{}, P.X, P.Y);  // the thumb has passed the pointer
}

void TScTrackBar::PageTimerTick(TObject*) {
  // The first repeat comes after 200 ms and the following ones every 100 ms; MouseUp sets the
  // longer wait again.
  pageTimer_->SetInterval(100);
  if (!MouseCapture()) return;
  // A failing handler must not leave the timer paging on: stop it and let
  // the application report the error.
  try {
    PageAt(pressPoint_);
  } catch (...) {
    pageTimer_->SetEnabled(false);
    pageTimer_->SetInterval(200);
    Application->HandleException(this);
  }
}

void TScTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!dragging_) return;
  double f;
  if (orientation_ == orVertical) {
    const int extent = trackRect_.Height();
    if (extent <= 0) return;  // a bar too small to have a track
    // Measured from the bottom, because values grow upwards.
    f = static_cast<double>(trackRect_.Bottom - (Y - grab_.Y)) / extent;
  } else {
    const int extent = trackRect_.Width();
    if (extent <= 0) return;
    f = static_cast<double>(X - trackRect_.Left - grab_.X) / extent;
  }
  // On a track from 10 to 190, a thumb centre at 100 gives 0.5, which is 5 in a range of 0 to 10.
  // The clamp comes before the cast, so a pointer far outside the bar can't overflow the int.
  const double v = std::nearbyint(f * (max_ - min_) + min_);
  ApplyInternal(static_cast<int>(std::clamp(v, static_cast<double>(min_), static_cast<double>(max_))));
}

void TScTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Paging stops whichever button is released, and PageAt also calls this to end its run. The
  // capture is released only after a drag.
  pageTimer_->SetEnabled(false);
  pageTimer_->SetInterval(200);
  pageDirSet_ = false;
  if (Button == mbLeft && dragging_) {
    dragging_ = false;
    SetMouseCapture(false);
  }
}

// ---- messages

void TScTrackBar::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_GETDLGCODE:
      TCustomControl::Dispatch(M);
      // Without this flag a dialog would use the arrow keys to move the focus and KeyDown wouldn't
      // see them. It is added after the inherited call so that the other flags survive.
      M.Result |= DLGC_WANTARROWS;
      return;
    case WM_SIZE:
      TCustomControl::Dispatch(M);
      // The shape decides: taller than wide is vertical, and a square bar is horizontal. The
      // background is marked stale even when the orientation stays, because the cached bitmap has
      // the old size.
      SetOrientation(Width() < Height() ? orVertical : orHorizontal);
      backgroundStale_ = true;
      return;
    case WM_SETCURSOR: {
      TPoint p;
      if (GetCursorPos(p) && PtInRect(thumbRect_, ScreenToClient(p))) {
        ::SetCursor(ThumbCursor(orientation_ == orVertical));
        // A nonzero result tells Windows the cursor is set, so the default cursor doesn't replace
        // it.
        M.Result = 1;
        return;
      }
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(M);
      // The focus rectangle has to appear or go.
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TCustomControl::Dispatch(M);
      // The cached background holds the track, which is dithered when disabled, so repainting the
      // thumb alone wouldn't do.
      MarkStale();
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(M);
}
