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

void TEditVRSeatingForm::SetPaintBoxSize(int width, int height) {
  // Only a size beyond the seats' plane (another program, a damaged file) is
  // taken at the plane's edge, as seat places are: a good size kept for a
  // bigger screen stays the view's, and is saved again as it was.
  viewWidth_ = static_cast<int>(std::clamp<long long>(width, 1, GEVrsSeat::PlaneMax));
  viewHeight_ = static_cast<int>(std::clamp<long long>(height, 1, GEVrsSeat::PlaneMax));
  // The window shows as much of it as the screen holds and ends on the
  // screen: a window past its edges could not be reached, and its picture
  // alone would take gigabytes. The frame is added in wide numbers, so the
  // window never wraps round to a point.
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
  SetWidth(static_cast<int>(w));
  SetHeight(static_cast<int>(h));
  // The whole window, its frame as the screen shows it included.
  if (screen) KeepWithin(area);
  sizing_ = was;
  // A box the seats or the background made bigger is the view's size.
  viewWidth_ = std::max(viewWidth_, ThePaintBox->Width());
  viewHeight_ = std::max(viewHeight_, ThePaintBox->Height());
  if (EditVRSeatingToolbarForm) EditVRSeatingToolbarForm->ShowPaintBoxSizeText(ViewWidth(), ViewHeight());
}

int TEditVRSeatingForm::ViewWidth() const { return viewWidth_ > 0 ? viewWidth_ : ThePaintBox->Width(); }
int TEditVRSeatingForm::ViewHeight() const { return viewHeight_ > 0 ? viewHeight_ : ThePaintBox->Height(); }

void TEditVRSeatingForm::ForgetViewSize() { viewWidth_ = viewHeight_ = 0; }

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
  std::int32_t x0, x1, y0, y1;
  GetSeatExtents(x0, x1, y0, y1);
  // Never below one pixel, so the window keeps a paint box to double-click.
  int minW = std::max(1, x1 - x0), minH = std::max(1, y1 - y0);
  if (TEditVRSeatingToolbarForm* tools = EditVRSeatingToolbarForm) {
    if (tools->BackgroundBitmap && !tools->BackgroundBitmap->Empty()) {
      minW = std::max(minW, tools->BackgroundBitmap->Width());
      minH = std::max(minH, tools->BackgroundBitmap->Height());
    } else if (tools->BackgroundMetafile && !tools->BackgroundMetafile->Empty()) {
      minW = std::max(minW, tools->BackgroundMetafile->Width());
      minH = std::max(minH, tools->BackgroundMetafile->Height());
    }
  }
  NewWidth = std::max(NewWidth, minW + FrameWidth + PaintBoxMarginWidth);
  NewHeight = std::max(NewHeight, minH + FrameHeight + PaintBoxMarginHeight);
  if (EditVRSeatingToolbarForm)
    EditVRSeatingToolbarForm->ShowPaintBoxSizeText(NewWidth - FrameWidth - PaintBoxMarginWidth,
                                                   NewHeight - FrameHeight - PaintBoxMarginHeight);
  Resize = true;
}

void TEditVRSeatingForm::FormResize(TObject*) {
  // The operator's resize makes the paint box's size the view's.
  if (!sizing_) ForgetViewSize();
  if (!EditVRSeatingToolbarForm) return;
  CentreView();
  EditVRSeatingToolbarForm->RefreshObjectControls();
}

void TEditVRSeatingForm::FormCloseQuery(TObject*, bool& CanClose) {
  if (!EditVRSeatingToolbarForm) return;
  CanClose = EditVRSeatingToolbarForm->SaveViewIfChanged(true) != mrCancel;
}
