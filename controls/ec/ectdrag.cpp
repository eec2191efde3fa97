/*
 * Draws a cut-out picture of part of a canvas and moves it with the mouse. The constructor splits
 * the piece into a mask and a form, and DrawImage combines the two with what is on the canvas.
 * SaveUnder must come before each drawing, as RestoreUnder can only put back what was saved at the
 * current place; shown_ tells whether there is something to put back.
 */
#include "controls/ec/ectdrag.h"

// Both corners of SourceRect count, hence the + 1: Left 10 and Right 19 give a width of 10, and
// place_ then ends at 20, exclusive.
TEcDragShow::TEcDragShow(TCanvas* Target, int X, int Y, const TRect& SourceRect, TColor TransparentColor)
    : target_(Target),
      w_(SourceRect.Right - SourceRect.Left + 1),
      h_(SourceRect.Bottom - SourceRect.Top + 1),
      hot_(Point(X - SourceRect.Left, Y - SourceRect.Top)),
      place_(Rect(SourceRect.Left, SourceRect.Top, SourceRect.Left + w_, SourceRect.Top + h_)) {
  TBitmap image;
  for (TBitmap* b : {&image, &mask_, &form_, &under_}) b->SetSize(w_, h_);
  const TRect all = Rect(0, 0, w_, h_);
  image.Canvas()->CopyRect(all, target_, place_);
  // Drawing is: the screen ANDed with the mask, then XORed with the form.
  const TColor clear = ColorToRGB(TransparentColor);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const TColor p = image.Canvas()->Pixels(x, y);
      const bool out = ColorToRGB(p) == clear;
      // Where the picture is left out, AND with white and XOR with black keep the screen.
      // Elsewhere AND with black clears it and XOR puts in the pixel p.
      mask_.Canvas()->SetPixels(x, y, out ? clWhite : clBlack);
      form_.Canvas()->SetPixels(x, y, out ? clBlack : p);
    }
  SaveUnder();
  DrawImage();
}

TEcDragShow::~TEcDragShow() {
  active_ = false;
  RestoreUnder();
}

void TEcDragShow::SaveUnder() {
  under_.Canvas()->SetCopyMode(cmSrcCopy);
  under_.Canvas()->CopyRect(Rect(0, 0, w_, h_), target_, place_);
  shown_ = true;
}

void TEcDragShow::RestoreUnder() {
  if (!shown_) return;
  const DWORD keep = target_->CopyMode();
  target_->SetCopyMode(cmSrcCopy);
  target_->CopyRect(place_, under_.Canvas(), Rect(0, 0, w_, h_));
  target_->SetCopyMode(keep);
  shown_ = false;
}

void TEcDragShow::DrawImage() {
  const DWORD keep = target_->CopyMode();
  target_->SetCopyMode(cmSrcAnd);
  target_->CopyRect(place_, mask_.Canvas(), Rect(0, 0, w_, h_));
  target_->SetCopyMode(cmSrcInvert);
  target_->CopyRect(place_, form_.Canvas(), Rect(0, 0, w_, h_));
  target_->SetCopyMode(keep);
}

void TEcDragShow::DragMove(int X, int Y) {
  if (!active_) return;
  // With a piece from (20, 10) grabbed at (25, 12), hot_ is (5, 2); a mouse at (40, 30) puts the
  // corner at (35, 28).
  const TRect next = Rect(X - hot_.X, Y - hot_.Y, X - hot_.X + w_, Y - hot_.Y + h_);
  if (next == place_) return;
  if (!shown_) {
    // While hidden, only the place is noted; ShowDragImage saves and draws there later.
    place_ = next;
    return;
  }
  // The canvas is a backing image shown once per update, so putting the old
  // place back and drawing the new one shows no flicker in between.
  RestoreUnder();
  // place_ may change only now, because RestoreUnder needed the old one.
  place_ = next;
  SaveUnder();
  DrawImage();
}

void TEcDragShow::HideDragImage() { RestoreUnder(); }

void TEcDragShow::ShowDragImage() {
  if (!active_ || shown_) return;
  SaveUnder();
  DrawImage();
}
