// The standard dock manager and the floating form.
#include "platform/visual/docktree.h"

#include <algorithm>

#include "platform/visual/frame3d.h"

// Divides a dock site among its docked controls and serves the grabber band beside each one.
// Inserting or removing a client changes the ordered list, then lays the site out again. Layout,
// painting, hit testing and the drop preview all recompute the same zones from that list and the
// site's current client rectangle, so they agree without any stored geometry. Between BeginUpdate
// and EndUpdate a layout request is just remembered. A close click spans two mouse messages,
// linked by the client remembered at the press.
TDockTree::TDockTree(TWinControl* DockSite) : site_(DockSite) {}

void TDockTree::SetGrabberSize(int v) {
  if (v == grabberSize_ || v < 0) return;
  grabberSize_ = v;
  ResetBounds(true);
}

void TDockTree::EndUpdate() {
  // Nested updates count down, and the outermost one runs the layout if one was requested
  // meanwhile. The test for a positive count keeps an unmatched call from driving it negative.
  if (updating_ > 0 && --updating_ == 0 && resetPending_) ResetBounds(true);
}

bool TDockTree::GrabbersOnTop() const { return site_->Align() != alTop && site_->Align() != alBottom; }

std::vector<TControl*> TDockTree::Ordered(TControl* Extra, TAlign At, TControl* DropCtl) const {
  std::vector<TControl*> list;
  if (Extra && Extra == DropCtl && std::find(clients_.begin(), clients_.end(), Extra) != clients_.end())
    return clients_;  // dropped on itself: it stays where it is
  // Extra is left out first, so moving a client within its own site cannot list it twice. With A,
  // B, C, dropping C on A gives C, A, B for alLeft and A, C, B for alRight.
  for (TControl* c : clients_)
    if (c != Extra) list.push_back(c);
  if (!Extra) return list;
  auto it = std::find(list.begin(), list.end(), DropCtl);
  if (it == list.end())
    list.push_back(Extra);
  else
    list.insert(At == alLeft || At == alTop ? it : it + 1, Extra);
  return list;
}

std::vector<std::pair<TControl*, TRect>> TDockTree::Zones(TControl* Extra, TAlign At, TControl* DropCtl) const {
  std::vector<TControl*> shown;
  // Extra counts even while hidden, so a preview can show its place before it appears.
  for (TControl* c : Ordered(Extra, At, DropCtl))
    if (c == Extra || c->Visible()) shown.push_back(c);
  std::vector<std::pair<TControl*, TRect>> zones;
  if (shown.empty()) return zones;
  TRect r = site_->ClientRect();
  site_->AdjustClientRect(r);
  const int n = static_cast<int>(shown.size());
  const bool across = !GrabbersOnTop();  // side by side on a top or bottom band
  const int extent = across ? r.Right - r.Left : r.Bottom - r.Top;
  for (int i = 0; i < n; ++i) {
    TRect z = r;
    // Both edges come from the whole extent, so rounding leaves no gap or overlap: 100 pixels for
    // three clients give 0-33, 33-66 and 66-100.
    int a = extent * i / n, b = extent * (i + 1) / n;
    if (across) {
      z.Left = r.Left + a;
      z.Right = r.Left + b;
    } else {
      z.Top = r.Top + a;
      z.Bottom = r.Top + b;
    }
    zones.emplace_back(shown[static_cast<size_t>(i)], z);
  }
  return zones;
}

void TDockTree::GetControlBounds(TControl* Control, TRect& CtlBounds) {
  for (const auto& [c, z] : Zones())
    if (c == Control) {
      CtlBounds = z;
      return;
    }
  // A hidden or unknown client has no zone, so its own bounds are the answer.
  CtlBounds = Control->BoundsRect();
}

void TDockTree::InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl) {
  clients_ = Ordered(Control, InsertAt, DropCtl);
  ResetBounds(true);
}

void TDockTree::RemoveControl(TControl* Control) {
  auto it = std::find(clients_.begin(), clients_.end(), Control);
  if (it == clients_.end()) return;
  clients_.erase(it);
  // A removed client must not stay remembered as the one whose button is down.
  if (closePressed_ == Control) closePressed_ = nullptr;
  ResetBounds(true);
}

void TDockTree::PositionDockRect(TControl* Client, TControl* DropCtl, TAlign DropAlign, TRect& DockRect) {
  for (const auto& [c, z] : Zones(Client, DropAlign, DropCtl))
    if (c == Client) {
      TPoint o = site_->ClientToScreen(Point(z.Left, z.Top));
      DockRect = Rect(o.X, o.Y, o.X + z.Right - z.Left, o.Y + z.Bottom - z.Top);
      return;
    }
}

void TDockTree::ResetBounds(bool) {
  if (updating_ > 0) {
    resetPending_ = true;
    return;
  }
  resetPending_ = false;
  if (site_->ComponentState() & csDestroying) return;
  // Alignment is held off until every client has its new bounds.
  site_->DisableAlign();
  for (const auto& [c, z] : Zones()) {
    TRect r = z;
    AdjustDockRect(c, r);
    c->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
  site_->EnableAlign();
  site_->Invalidate();
}

void TDockTree::AdjustDockRect(TControl*, TRect& ARect) {
  if (GrabbersOnTop())
    ARect.Top += grabberSize_;
  else
    ARect.Left += grabberSize_;
}

TRect TDockTree::CloseButtonRect(const TRect& Zone) const {
  const int g = grabberSize_;
  // With a grabber of 12 and a zone whose right edge is 200 and top is 0, the button spans 189 to
  // 199 across and 1 to 11 down.
  if (GrabbersOnTop()) return Rect(Zone.Right - g + 1, Zone.Top + 1, Zone.Right - 1, Zone.Top + g - 1);
  return Rect(Zone.Left + 1, Zone.Top + 1, Zone.Left + g - 1, Zone.Top + g - 1);
}

void TDockTree::PaintDockFrame(TCanvas* Canvas, TControl*, const TRect& ARect) {
  // Two raised bars along the band, then the close button at its end.
  const TRect close = CloseButtonRect(ARect);
  for (int bar = 0; bar < 2; ++bar) {
    TRect r;
    if (GrabbersOnTop())
      r = Rect(ARect.Left + 2, ARect.Top + 3 + bar * 3, close.Left - 2, ARect.Top + 6 + bar * 3);
    else
      r = Rect(ARect.Left + 3 + bar * 3, close.Bottom + 2, ARect.Left + 6 + bar * 3, ARect.Bottom - 2);
    // A zone too small for the bars gives an empty or inverted rectangle, which is not drawn.
    if (r.Right > r.Left && r.Bottom > r.Top) Frame3D(Canvas, r, clBtnHighlight, clBtnShadow, 1);
  }
  DrawFrameControl(Canvas, close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
}

void TDockTree::PaintSite(TCanvas* Canvas) {
  for (const auto& [c, z] : Zones()) PaintDockFrame(Canvas, c, z);
}

bool TDockTree::SiteMouseMessage(TMessage& M) {
  if (M.Msg != WM_LBUTTONDOWN && M.Msg != WM_LBUTTONUP && M.Msg != WM_LBUTTONDBLCLK) return false;
  const TPoint p = Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
  for (const auto& [c, z] : Zones()) {
    TRect band = z;
    AdjustDockRect(c, band);
    // Inside the zone but outside the client's adjusted rectangle means on the grabber band.
    if (!PtInRect(z, p) || PtInRect(band, p)) continue;
    const bool onClose = PtInRect(CloseButtonRect(z), p);
    if (M.Msg == WM_LBUTTONUP) {
      TControl* pressed = closePressed_;
      // Cleared before closing, so the press is forgotten whatever the close leads to.
      closePressed_ = nullptr;
      if (pressed != c || !onClose) return false;
      if (auto* f = dynamic_cast<TCustomForm*>(c))
        f->Close();
      else
        c->SetVisible(false);
      return true;
    }
    if (onClose) {
      closePressed_ = c;
      return true;
    }
    // The band drags its client away; the client holds the mouse meanwhile.
    if (c->DragKind() == dkDock) c->BeginDrag(false);
    return true;
  }
  // A release away from every band also ends a pending close press.
  if (M.Msg == WM_LBUTTONUP) closePressed_ = nullptr;
  return false;
}

