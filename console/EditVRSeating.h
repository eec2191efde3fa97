#pragma once
// The seat-plan editor: the view drawn on its paint box, seat by seat over
// its background. All editing is done from its tool window
// (EditVRSeatingToolbar.h), which it makes when it is shown and frees with
// itself. The display configuration dialog makes it, shows it modally and
// frees it; EditVRSeatingForm refers to it while it exists.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "database/DataModule2.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"

class TEditVRSeatingForm : public TForm {
public:
  // Sets EditVRSeatingForm; the destructor clears it again.
  explicit TEditVRSeatingForm(TComponent* AOwner);
  ~TEditVRSeatingForm() override;

  TPanel* Panel2 = nullptr;
  // Holds the paint box: a view bigger than the window scrolls.
  TScrollBox* ViewScrollBox = nullptr;
  TPaintBox* ThePaintBox = nullptr;

  std::int32_t FrameWidth = 0;
  std::int32_t FrameHeight = 0;
  std::int32_t PaintBoxMarginWidth = 0;
  std::int32_t PaintBoxMarginHeight = 0;
  std::int32_t BlinkTicks = 0;
  BYTE BlinkPhase = 0;
  // 0: every seat is drawn; else only that seat.
  std::uint32_t ShownSeat = 0;
  // 0 present, 1 yes, 2 no, 3 abstain.
  std::int8_t SelectedObject = 0;
  // The edited view's seats (all independent), freed with the window.
  TSeatMap SeatMap;
  // The seat the tool window edits; SeatMap.end() when the view has none.
  TSeatMap::iterator CurrentSeat;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormCanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void ShowToolBarClick(TObject* Sender);
  void ThePaintBoxPaint(TObject* Sender);

  // The main window's 500 ms tick: blinking objects change once a second.
  void BlinkSeatSymbols();
  // A view's size: the paint box gets it, and the window is sized to show
  // it as far as the screen holds it (the rest scrolls), and moved so that
  // it ends on the screen.
  void SetPaintBoxSize(int width, int height);
  // The paint box in its scroll box: the view's size, no smaller than the
  // seats and the background, and filling what the box shows.
  void FitPaintBox();
  // The size the view is saved with: the one it was loaded with, or the
  // paint box's once the operator resized the window (or for a view never
  // saved).
  int ViewWidth() const;
  int ViewHeight() const;
  // The smallest and largest object places over all seats; false (all 0)
  // for a view without shapes.
  bool GetSeatExtents(std::int32_t& x0, std::int32_t& x1, std::int32_t& y0, std::int32_t& y1);
  // The range of object places moved to the middle of the paint box.
  void CentreView();
  // Frees every seat of the view and empties the map.
  void FreeSeats();
  // The view is one never saved: its size is the paint box's.
  void ForgetViewSize();

private:
  // The least paint box: the span of the seats' places, the background.
  void LeastPaintBoxSize(int& width, int& height);
  // The loaded view's size; 0: the paint box's.
  int viewWidth_ = 0, viewHeight_ = 0;
  // Set while the program sizes the window: a resize meanwhile is not the
  // operator's.
  bool sizing_ = false;
  // The last sizes the program gave the window, and the one it had before:
  // the window system's late reports of them are not the operator's resize.
  void Given(int width, int height);
  std::array<std::pair<int, int>, 8> given_{};
  std::size_t givenNext_ = 0;
};

extern TEditVRSeatingForm* EditVRSeatingForm;
