// The pictures of the main window's list buttons and channel lines, drawn
// here: 16 x 16 strokes on a background that paints transparent, each button
// with a second, gray image for its disabled state.
#include <functional>
#include <vector>

#include "console/main.h"
#include "platform/visual/graphics.h"

namespace {

// The background: the bottom-left pixel, drawn transparent.
constexpr TColor Background = clOlive;

using Ink = std::function<TColor(TColor)>;
using Drawing = std::function<void(TCanvas*, int ox, const Ink& ink)>;

// A line through the points of a picture drawn at x = ox.
void Stroke(TCanvas* c, std::initializer_list<TPoint> pts, int ox) {
  // The points are copied because an initializer list cannot be changed. Only x moves: (8, 14)
  // becomes (24, 14) in the second picture, where ox is 16.
  std::vector<TPoint> shifted(pts);
  for (TPoint& p : shifted) p.X += ox;
  c->Polyline(shifted);
}

// The head's middle point is the end of the shaft, (8, 5) for up and (8, 11) for down, so the
// strokes join. The pen colour is the caller's.
void GlyphsArrow(TCanvas* c, int ox, bool up) {
  if (up) {
    Stroke(c, {Point(8, 14), Point(8, 5)}, ox);
    Stroke(c, {Point(4, 9), Point(8, 5), Point(12, 9)}, ox);
  } else {
    Stroke(c, {Point(8, 2), Point(8, 11)}, ox);
    Stroke(c, {Point(4, 7), Point(8, 11), Point(12, 7)}, ox);
  }
}

// Fills the head with the pen's colour, then sets the brush back to clear so that later shapes of
// the same picture are outlines only. The pen keeps this colour, so a caller that draws on must
// set its own.
void Microphone(TCanvas* c, int ox, const Ink& ink, TColor colour) {
  c->Pen()->SetColor(ink(colour));
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(ink(colour));
  c->Ellipse(ox + 6, 1, ox + 11, 9);
  c->Brush()->SetStyle(bsClear);
  Stroke(c, {Point(8, 9), Point(8, 12)}, ox);
}

// The bar lies at y = 2, above the arrow tip at 5, which leaves a gap even with the two-pixel pen.
const Drawing First = [](TCanvas* c, int ox, const Ink& ink) {
  c->Pen()->SetColor(ink(clNavy));
  Stroke(c, {Point(3, 2), Point(14, 2)}, ox);
  GlyphsArrow(c, ox, true);
};
const Drawing Up = [](TCanvas* c, int ox, const Ink& ink) {
  c->Pen()->SetColor(ink(clNavy));
  GlyphsArrow(c, ox, true);
};
const Drawing Down = [](TCanvas* c, int ox, const Ink& ink) {
  c->Pen()->SetColor(ink(clNavy));
  GlyphsArrow(c, ox, false);
};
const Drawing Last = [](TCanvas* c, int ox, const Ink& ink) {
  c->Pen()->SetColor(ink(clNavy));
  GlyphsArrow(c, ox, false);
  Stroke(c, {Point(3, 14), Point(14, 14)}, ox);
};
const Drawing Delete = [](TCanvas* c, int ox, const Ink& ink) {
  c->Pen()->SetColor(ink(clRed));
  Stroke(c, {Point(4, 4), Point(12, 12)}, ox);
  Stroke(c, {Point(12, 4), Point(4, 12)}, ox);
};
// The floor at the seat: a microphone on its table stand.
const Drawing TalkAtSeat = [](TCanvas* c, int ox, const Ink& ink) {
  Microphone(c, ox, ink, clGreen);
  c->Pen()->SetColor(ink(clBlack));
  Stroke(c, {Point(4, 14), Point(13, 14)}, ox);
};
// The floor at the platform: a microphone over a lectern.
const Drawing PlatformTalk = [](TCanvas* c, int ox, const Ink& ink) {
  Microphone(c, ox, ink, clGreen);
  c->Pen()->SetColor(ink(clMaroon));
  Stroke(c, {Point(3, 12), Point(14, 12)}, ox);
  Stroke(c, {Point(5, 12), Point(6, 15), Point(11, 15), Point(12, 12)}, ox);
};
const Drawing Lock = [](TCanvas* c, int ox, const Ink& ink) {
  c->Pen()->SetColor(ink(clBlack));
  Stroke(c, {Point(5, 8), Point(5, 5), Point(7, 2), Point(10, 2), Point(12, 5), Point(12, 8)}, ox);
  // The shackle uses the two-pixel pen set by Paint, while the body gets thin edges. Paint sets
  // the width again for the next picture.
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(ink(clYellow));
  c->Rectangle(ox + 3, 8, ox + 15, 16);
  c->Brush()->SetColor(ink(clBlack));
  c->Rectangle(ox + 8, 10, ox + 10, 14);
  c->Brush()->SetStyle(bsClear);
};
// An expired speaking time: a red clock face with its hands.
const Drawing TimedOut = [](TCanvas* c, int ox, const Ink& ink) {
  c->Pen()->SetColor(ink(clRed));
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(ink(clRed));
  c->Ellipse(ox + 1, 1, ox + 16, 16);
  c->Brush()->SetStyle(bsClear);
  // White does not go through ink: in the disabled picture the face is gray, and gray hands would
  // vanish on it.
  c->Pen()->SetColor(clWhite);
  Stroke(c, {Point(8, 3), Point(8, 8), Point(12, 10)}, ox);
};
// The platform line's mark: a lectern.
const Drawing Lectern = [](TCanvas* c, int ox, const Ink& ink) {
  c->Pen()->SetColor(ink(clMaroon));
  Stroke(c, {Point(1, 5), Point(12, 5)}, ox);
  Stroke(c, {Point(3, 5), Point(4, 14), Point(9, 14), Point(10, 5)}, ox);
};

// A strip of `images` 16 x 16 pictures: the drawing, then (for two) its gray.
void Paint(TBitmap& b, const Drawing& draw, int images) {
  b.SetSize(16 * images, 16);
  TCanvas* c = b.Canvas();
  c->Brush()->SetStyle(bsSolid);
  // The whole strip starts in the background colour. A drawing must neither use that colour, or
  // its strokes turn transparent, nor cover the bottom-left corner, which decides what is
  // transparent.
  c->Brush()->SetColor(Background);
  c->FillRect(Rect(0, 0, 16 * images, 16));
  for (int i = 0; i < images; ++i) {
    const bool enabled = i == 0;
    // Set anew for each picture, because Lock leaves the pen at width 1 and its gray copy would
    // come out with a thinner shackle.
    c->Pen()->SetWidth(2);
    c->Brush()->SetStyle(bsClear);
    // The drawing asks ink for its colours, so one set of strokes gives both states: the first
    // picture keeps them, the second, at x = 16, gets gray.
    draw(c, 16 * i, [enabled](TColor colour) { return enabled ? colour : clGray; });
  }
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsSolid);
}

void SetButtonGlyph(TSpeedButton* button, const Drawing& draw) {
  TBitmap b;
  Paint(b, draw, 2);
  button->SetGlyph(b);
  // The button has to know that the 32-pixel strip holds two pictures; taken as one, both would
  // show side by side.
  button->SetNumGlyphs(2);
}

void SetImage(TImage* image, const Drawing& draw) {
  TBitmap b;
  Paint(b, draw, 1);
  image->Picture()->Bitmap()->Assign(b);
  image->SetTransparent(true);
  image->SetCenter(true);
}

}  // namespace

void TMainForm::DrawListAndChannelGlyphs() {
  // The three arrays run in step: entry i of the drawings goes to entry i of both button lists. A
  // new button needs the same position in each, and the loop's count of 8 must follow.
  const Drawing* drawings[8] = {&First, &Up, &Down, &Last, &Delete, &TalkAtSeat, &PlatformTalk, &Lock};
  TSpeedButton* speaker[8] = {SpeakerListRangeFirstButton, SpeakerListRangeUpOneLevelButton,
                              SpeakerListRangeDownOneLevelButton, SpeakerListRangeLastButton,
                              SpeakerListDeleteRangeButton, SpeakerListTalkButton,
                              SpeakerListPlatformTalkButton, SpeakerListLockButton};
  TSpeedButton* reply[8] = {ReplyListRangeFirstButton, ReplyListRangeUpOneLevelButton,
                            ReplyListRangeDownOneLevelButton, ReplyListRangeLastButton,
                            ReplyListDeleteRangeButton, ReplyListTalkButton,
                            ReplyListPlatformTalkButton, ReplyListLockButton};
  for (int i = 0; i < 8; ++i) {
    SetButtonGlyph(speaker[i], *drawings[i]);
    SetButtonGlyph(reply[i], *drawings[i]);
  }
  for (TImage* image : {ChannelOneSpeakerTimedOutImage, ChannelTwoSpeakerTimedOutImage,
                        ChannelThreeSpeakerTimedOutImage, PlatformSpeakerTimedOutImage})
    SetImage(image, TimedOut);
  SetImage(ChannelPlatformImage, Lectern);
}
