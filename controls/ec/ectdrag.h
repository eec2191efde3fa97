#pragma once
// A picture of a piece of the grid that follows the mouse while a row or
// column is dragged to a new place. It draws on the grid's canvas, keeps
// what lies under it and puts that back when it moves, hides or goes away.
// Pixels of one colour are left out, so the picture looks cut out.
#include <memory>

#include "platform/visual/graphics.h"

class TEcDragShow {
public:
  // X, Y: the mouse; SourceRect: the piece to copy, both corners inclusive;
  // all in the coordinates of Target. The picture shows at once, in place.
  TEcDragShow(TCanvas* Target, int X, int Y, const TRect& SourceRect, TColor TransparentColor);
  ~TEcDragShow();
  TEcDragShow(const TEcDragShow&) = delete;
  TEcDragShow& operator=(const TEcDragShow&) = delete;

  // Moves the picture so that the point grabbed lies at X, Y.
  void DragMove(int X, int Y);
  void HideDragImage();
  void ShowDragImage();
  bool Shown() const { return shown_; }
  const TRect& ImageRect() const { return place_; }

private:
  void SaveUnder();
  void RestoreUnder();
  void DrawImage();

  TCanvas* target_;
  int w_, h_;
  TBitmap mask_;   // white where the picture is left out, black elsewhere
  TBitmap form_;   // the picture, black where it is left out
  TBitmap under_;  // what the picture covers while it shows
  TPoint hot_;
  TRect place_;
  bool active_ = true;
  bool shown_ = false;
};
