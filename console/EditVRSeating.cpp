#include "console/EditVRSeating.h"

#include <algorithm>

#include "console/EditVRSeatingToolbar.h"
#include "console/main.h"
#include "console/splash.h"
#include "engine/regstri.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/popupparent.h"

TEditVRSeatingForm* EditVRSeatingForm = nullptr;

namespace {

constexpr int StrCaption = 6000, StrPaintBoxHint = 6003;

const TRegisterClass<TEditVRSeatingForm, TForm> reg("TEditVRSeatingForm", {
    Field("Panel2", &TEditVRSeatingForm::Panel2),
    Field("ViewScrollBox", &TEditVRSeatingForm::ViewScrollBox),
    Field("ThePaintBox", &TEditVRSeatingForm::ThePaintBox),
    Handler("FormCreate", &TEditVRSeatingForm::FormCreate),
    Handler("FormShow", &TEditVRSeatingForm::FormShow),
    Handler("FormHide", &TEditVRSeatingForm::FormHide),
    Handler("FormDestroy", &TEditVRSeatingForm::FormDestroy),
    Handler("FormResize", &TEditVRSeatingForm::FormResize),
    Handler("FormCanResize", &TEditVRSeatingForm::FormCanResize),
    Handler("FormCloseQuery", &TEditVRSeatingForm::FormCloseQuery),
    Handler("ShowToolBarClick", &TEditVRSeatingForm::ShowToolBarClick),
    Handler("ThePaintBoxPaint", &TEditVRSeatingForm::ThePaintBoxPaint),
});

}  // namespace

TEditVRSeatingForm::TEditVRSeatingForm(TComponent* AOwner) : TForm(AOwner) {
  CurrentSeat = SeatMap.end();
  EditVRSeatingForm = this;
  ReadComponentRes(this);
  AfterConstruction();
}

TEditVRSeatingForm::~TEditVRSeatingForm() {
  BeforeDestruction();
  if (ThePaintBox) ThePaintBox->OnPaint = nullptr;
  OnResize = nullptr;
  OnCanResize = nullptr;
  FreeSeats();
  if (EditVRSeatingForm == this) EditVRSeatingForm = nullptr;
}

void TEditVRSeatingForm::FormCreate(TObject*) {
  FrameWidth = Width() - ClientWidth();
  FrameHeight = Height() - ClientHeight();
  PaintBoxMarginWidth = ClientWidth() - ThePaintBox->Width();
  PaintBoxMarginHeight = ClientHeight() - ThePaintBox->Height();
  Constraints()->SetMinWidth(0);
  Constraints()->SetMinHeight(0);
  SetCaption(LoadStr(StrCaption));
  ThePaintBox->SetHint(LoadStr(StrPaintBoxHint));
  SetLeft(ReadRegistryInteger(regstri::EditVRSeatingFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::EditVRSeatingFormTop, Top()));
  AdvanceStartupProgress();
}

void TEditVRSeatingForm::FormShow(TObject*) {
  if (!EditVRSeatingToolbarForm) {
    TComponent* owner = MainForm ? static_cast<TComponent*>(MainForm) : static_cast<TComponent*>(this);
    EditVRSeatingToolbarForm = new TEditVRSeatingToolbarForm(owner);
    // The editor runs modally: its tool window must stay usable beside it.
    SetPopupParent(EditVRSeatingToolbarForm, this);
  }
  EditVRSeatingToolbarForm->Show();
}

void TEditVRSeatingForm::ShowToolBarClick(TObject*) {
  if (EditVRSeatingToolbarForm) EditVRSeatingToolbarForm->Show();
}

void TEditVRSeatingForm::FormHide(TObject*) {
  if (!DM2) return;
  for (TTable* t : {DM2->VRSViewTable, DM2->VRSObjectTable})
    if (t && t->Active()) t->FlushBuffers();
}

void TEditVRSeatingForm::FormDestroy(TObject*) {
  if (SettingsRegistry) {
    SettingsRegistry->WriteInteger(regstri::EditVRSeatingFormLeft, Left());
    SettingsRegistry->WriteInteger(regstri::EditVRSeatingFormTop, Top());
  }
  delete EditVRSeatingToolbarForm;
  EditVRSeatingToolbarForm = nullptr;
  FreeSeats();
}

void TEditVRSeatingForm::FreeSeats() {
  if (EditVRSeatingToolbarForm) EditVRSeatingToolbarForm->SeatsFreed();
  for (auto& [number, seat] : SeatMap) delete seat;
  SeatMap.clear();
  CurrentSeat = SeatMap.end();
}

void TEditVRSeatingForm::ThePaintBoxPaint(TObject*) {
  TCanvas* canvas = ThePaintBox->Canvas();
  const int w = ThePaintBox->Width(), h = ThePaintBox->Height();
  TEditVRSeatingToolbarForm* tools = EditVRSeatingToolbarForm;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(tools ? tools->BackgroundColor : clWhite);
  canvas->FillRect(TRect{0, 0, w, h});
  if (tools) {
    TGraphic* picture = tools->BackgroundBitmap ? static_cast<TGraphic*>(tools->BackgroundBitmap.get())
                                                : static_cast<TGraphic*>(tools->BackgroundMetafile.get());
    if (picture && !picture->Empty())
      canvas->Draw((w - picture->Width()) / 2, (h - picture->Height()) / 2, picture);
  }
  for (auto& [number, seat] : SeatMap)
    if (ShownSeat == 0 || number == ShownSeat) seat->DrawAll();
}

void TEditVRSeatingForm::BlinkSeatSymbols() {
  if (++BlinkTicks < 2) return;
  BlinkTicks = 0;
  BlinkPhase = !BlinkPhase;
  // The seats draw on the paint box's canvas: put it where the box stands
  // now, scrolled or not, and over all of it, not the last paint's part.
  ThePaintBox->Canvas();
  for (auto& [number, seat] : SeatMap) {
    // A seat hidden by "Vald" stays hidden: blinking would draw it.
    if (ShownSeat != 0 && number != ShownSeat) continue;
    for (int i = 0; i < 4; ++i)
      if (seat->Objects[i].Blink) seat->DrawObject(i, BlinkPhase != 0);
  }
}

namespace {
// The work area of the screen the window is on (by its middle), else the
// primary one's.
TRect WorkAreaOf(const TForm& form) {
  if (!Screen) return TRect{};
  const long long cx = form.Left() + form.Width() / 2LL, cy = form.Top() + form.Height() / 2LL;
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    const TRect a = Screen->Monitors(i).BoundsRect;
    if (cx >= a.Left && cx < a.Right && cy >= a.Top && cy < a.Bottom) return Screen->Monitors(i).WorkareaRect;
  }
  return Screen->WorkAreaRect();
}
}  // namespace

void TEditVRSeatingForm::LeastPaintBoxSize(int& width, int& height) {
  std::int32_t x0, x1, y0, y1;
  GetSeatExtents(x0, x1, y0, y1);
  // Never below one pixel, so the window keeps a paint box to double-click.
  width = std::max(1, x1 - x0), height = std::max(1, y1 - y0);
  if (TEditVRSeatingToolbarForm* tools = EditVRSeatingToolbarForm) {
    if (tools->BackgroundBitmap && !tools->BackgroundBitmap->Empty()) {
      width = std::max(width, tools->BackgroundBitmap->Width());
      height = std::max(height, tools->BackgroundBitmap->Height());
    } else if (tools->BackgroundMetafile && !tools->BackgroundMetafile->Empty()) {
      width = std::max(width, tools->BackgroundMetafile->Width());
      height = std::max(height, tools->BackgroundMetafile->Height());
    }
  }
}

void TEditVRSeatingForm::FitPaintBox() {
  // Unlike a paint box that only fills the window, the box keeps the view's
  // size when the screen cannot show it all, and the scroll box round it
  // reaches the rest: seats beyond the screen's edge are still seen and
  // clicked. A view that fits fills the box as before and shows no bars.
  int w = 0, h = 0;
  LeastPaintBoxSize(w, h);
  w = std::max(w, viewWidth_);
  h = std::max(h, viewHeight_);
  // The bars the box will show take their room from what it shows; one bar
  // may make the other needed.
  const int boxW = ViewScrollBox->Width(), boxH = ViewScrollBox->Height();
  const int barW = GetSystemMetrics(SM_CXVSCROLL), barH = GetSystemMetrics(SM_CYHSCROLL);
  bool horz = w > boxW, vert = h > boxH;
  if (vert && !horz) horz = w > boxW - barW;
  if (horz && !vert) vert = h > boxH - barH;
  const int shownW = boxW - (vert ? barW : 0), shownH = boxH - (horz ? barH : 0);
  ThePaintBox->SetBounds(ThePaintBox->Left(), ThePaintBox->Top(), std::max(w, shownW), std::max(h, shownH));
}

void TEditVRSeatingForm::SetPaintBoxSize(int width, int height) {
  // Only a size beyond the seats' plane (another program, a damaged file) is
  // taken at the plane's edge, as seat places are: a good size kept for a
  // bigger screen stays the view's, and is saved again as it was.
  viewWidth_ = static_cast<int>(std::clamp<long long>(width, 1, GEVrsSeat::PlaneMax));
  viewHeight_ = static_cast<int>(std::clamp<long long>(height, 1, GEVrsSeat::PlaneMax));
  // The window shows as much of it as the screen holds and ends on the
  // screen: a window past its edges could not be reached, and its picture
  // alone would take gigabytes; the scroll box reaches the rest. The frame
  // is added in wide numbers, so the window never wraps round to a point.
  const int frameW = FrameWidth + PaintBoxMarginWidth, frameH = FrameHeight + PaintBoxMarginHeight;
  long long w = viewWidth_ + 0LL + frameW, h = viewHeight_ + 0LL + frameH;
  const TRect area = WorkAreaOf(*this);
  const bool screen = area.Width() > 0 && area.Height() > 0;
  if (screen) {
    // Roughly first, by the frame the window counts; the screen's own frame
    // may be a little bigger or smaller, which the fit below settles.
    w = std::clamp<long long>(w, frameW + 1LL, std::max<long long>(frameW + 1LL, area.Width() + FrameWidth));
    h = std::clamp<long long>(h, frameH + 1LL, std::max<long long>(frameH + 1LL, area.Height() + FrameHeight));
  }
  const bool was = sizing_;
  sizing_ = true;
  Given(Width(), Height());
  SetWidth(static_cast<int>(w));
  SetHeight(static_cast<int>(h));
  // The whole window, its frame as the screen shows it included.
  if (screen) KeepWithin(area);
  FitPaintBox();
  // A bar for one side takes room the other side needs: the window gives it
  // back where the screen has it.
  if (screen) {
    const int barW = GetSystemMetrics(SM_CXVSCROLL), barH = GetSystemMetrics(SM_CYHSCROLL);
    const int boxW = ViewScrollBox->Width(), boxH = ViewScrollBox->Height();
    const int pw = ThePaintBox->Width(), ph = ThePaintBox->Height();
    const int wider = ph > boxH && pw > boxW - barW ? barW : 0, higher = pw > boxW && ph > boxH - barH ? barH : 0;
    if (wider || higher) {
      SetWidth(Width() + wider);
      SetHeight(Height() + higher);
      KeepWithin(area);
      FitPaintBox();
    }
  }
  Given(Width(), Height());
  sizing_ = was;
  // A box the seats or the background made bigger is the view's size.
  viewWidth_ = std::max(viewWidth_, ThePaintBox->Width());
  viewHeight_ = std::max(viewHeight_, ThePaintBox->Height());
  if (EditVRSeatingToolbarForm) EditVRSeatingToolbarForm->ShowPaintBoxSizeText(ViewWidth(), ViewHeight());
}

int TEditVRSeatingForm::ViewWidth() const { return viewWidth_ > 0 ? viewWidth_ : ThePaintBox->Width(); }
int TEditVRSeatingForm::ViewHeight() const { return viewHeight_ > 0 ? viewHeight_ : ThePaintBox->Height(); }

void TEditVRSeatingForm::ForgetViewSize() {
  viewWidth_ = viewHeight_ = 0;
  FitPaintBox();
}

bool TEditVRSeatingForm::GetSeatExtents(std::int32_t& x0, std::int32_t& x1, std::int32_t& y0, std::int32_t& y1) {
  bool any = false;
  for (auto& [number, seat] : SeatMap) {
    std::int32_t lo = 0, hi = 0, ylo = 0, yhi = 0;
    if (!seat->GetXRange(lo, hi) || !seat->GetYRange(ylo, yhi)) continue;
    if (!any) {
      x0 = lo, x1 = hi, y0 = ylo, y1 = yhi;
      any = true;
      continue;
    }
    x0 = std::min(x0, lo), x1 = std::max(x1, hi);
    y0 = std::min(y0, ylo), y1 = std::max(y1, yhi);
  }
  if (!any) x0 = x1 = y0 = y1 = 0;
  return any;
}

void TEditVRSeatingForm::CentreView() {
  std::int32_t x0, x1, y0, y1;
  if (GetSeatExtents(x0, x1, y0, y1)) {
    const std::int32_t dx = (ThePaintBox->Width() - (x1 - x0)) / 2 - x0;
    const std::int32_t dy = (ThePaintBox->Height() - (y1 - y0)) / 2 - y0;
    for (auto& [number, seat] : SeatMap) {
      seat->MoveX(dx);
      seat->MoveY(dy);
    }
  }
  ThePaintBox->Invalidate();
}

void TEditVRSeatingForm::FormCanResize(TObject*, int& NewWidth, int& NewHeight, bool& Resize) {
  int minW = 0, minH = 0;
  LeastPaintBoxSize(minW, minH);
  long long leastW = minW + 0LL + FrameWidth + PaintBoxMarginWidth;
  long long leastH = minH + 0LL + FrameHeight + PaintBoxMarginHeight;
  // The window grows to hold the seats only as far as the screen has room
  // right of and below it: the paint box keeps their size whatever the
  // window's, and the scroll box reaches the rest.
  const TRect area = leastW > NewWidth || leastH > NewHeight ? WorkAreaOf(*this) : TRect{};
  if (area.Width() > 0 && area.Height() > 0) {
    const TRect f = ScreenFrame(), r = ScreenRect();
    const long long roomW = area.Right - std::max(r.Left, area.Left) + 0LL - (f.Left + f.Right);
    const long long roomH = area.Bottom - std::max(r.Top, area.Top) + 0LL - (f.Top + f.Bottom);
    leastW = std::min(leastW, std::max<long long>(NewWidth, roomW + FrameWidth));
    leastH = std::min(leastH, std::max<long long>(NewHeight, roomH + FrameHeight));
  }
  NewWidth = static_cast<int>(std::max<long long>(NewWidth, leastW));
  NewHeight = static_cast<int>(std::max<long long>(NewHeight, leastH));
  if (sizing_) Given(NewWidth, NewHeight);
  if (EditVRSeatingToolbarForm)
    EditVRSeatingToolbarForm->ShowPaintBoxSizeText(std::max(minW, NewWidth - FrameWidth - PaintBoxMarginWidth),
                                                   std::max(minH, NewHeight - FrameHeight - PaintBoxMarginHeight));
  Resize = true;
}

void TEditVRSeatingForm::Given(int width, int height) {
  given_[givenNext_] = {width, height};
  givenNext_ = (givenNext_ + 1) % given_.size();
}

void TEditVRSeatingForm::FormResize(TObject*) {
  // The operator's resize makes the paint box's size the view's. A window
  // manager reports the sizes the program asked for, some late, after the
  // next was asked: those are not the operator's.
  const bool given = std::find(given_.begin(), given_.end(), std::pair{Width(), Height()}) != given_.end();
  if (!sizing_ && !given) ForgetViewSize();
  FitPaintBox();
  if (!EditVRSeatingToolbarForm) return;
  if (!sizing_) EditVRSeatingToolbarForm->ShowPaintBoxSizeText(ViewWidth(), ViewHeight());
  CentreView();
  EditVRSeatingToolbarForm->RefreshObjectControls();
}

void TEditVRSeatingForm::FormCloseQuery(TObject*, bool& CanClose) {
  if (!EditVRSeatingToolbarForm) return;
  CanClose = EditVRSeatingToolbarForm->SaveViewIfChanged(true) != mrCancel;
}
