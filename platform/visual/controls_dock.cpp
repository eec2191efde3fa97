// Docking: a dock drag moves the control itself onto a dock site or off it
// to float in a small form of its own; the dock frame shows where it goes.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/visual/controls.h"
#include "platform/visual/controls_host.h"
#include "platform/visual/controls_internal.h"
#include "platform/visual/docktree.h"
#include "platform/visual/forms.h"

using namespace controls_detail;

namespace {

// The dock frame: four thin windows around the dock rectangle, in the
// half-tone the system draws drag frames with. Four edges and not one
// window, so the window under the mouse stays the one the frame encloses.
class FrameEdge : public QWidget {
public:
  // The flags and attributes keep mouse and focus away from the edge, and the property is the mark
  // IsDockFrameWindow looks for.
  FrameEdge()
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty("vrDockFrame", true);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
  }
};

// The edges are made by the first Show and deleted by Hide. The rectangle last shown is kept, both
// to skip repeated work and to answer DockFrameGeometry.
struct DockFrame {
  std::array<FrameEdge*, 4> edges{};
  QRect shown;
  void Show(const TRect& r, int width) {
    QRect q(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    if (q == shown && edges[0]) return;
    if (!edges[0])
      for (auto& e : edges) e = new FrameEdge;
    // An edge is at most half the shorter side and at least one pixel. A frame of 100 by 6 with
    // width 4 gets edges of 3, which leaves the two side edges no height.
    int w = std::max(1, std::min({width, q.width() / 2, q.height() / 2}));
    edges[0]->setGeometry(q.x(), q.y(), q.width(), w);
    // QRect's bottom is the last row inside it, hence the 1: y 10, height 20 and w 3 give 29 - 3 +
    // 1 = 27, covering rows 27 to 29.
    edges[1]->setGeometry(q.x(), q.bottom() - w + 1, q.width(), w);
    edges[2]->setGeometry(q.x(), q.y() + w, w, std::max(0, q.height() - 2 * w));
    edges[3]->setGeometry(q.right() - w + 1, q.y() + w, w, std::max(0, q.height() - 2 * w));
    for (auto* e : edges) e->show();
    shown = q;
  }
  void Hide() {
    for (auto*& e : edges) {
      delete e;
      // The first pointer tells Show whether the edges exist, so it must not keep a deleted one.
      e = nullptr;
    }
    shown = QRect();
  }
};
DockFrame g_frame;

TRect ScreenBounds(TControl* c) {
  // Without a parent, Left and Top are taken as screen coordinates already.
  TPoint o = c->Parent() ? c->Parent()->ClientToScreen(Point(c->Left(), c->Top())) : Point(c->Left(), c->Top());
  return Rect(o.X, o.Y, o.X + c->Width(), o.Y + c->Height());
}

}  // namespace

namespace controls_detail {
bool IsDockFrameWindow(QWidget* w) { return w && w->window()->property("vrDockFrame").toBool(); }
}  // namespace controls_detail

QRect DockFrameGeometry() { return g_frame.shown; }

TCursor TDragDockObject::GetDragCursor(bool, int, int) { return crDefault; }

// ---------------------------------------------------------------- the drag

struct DockInternals {
  // The dock site under the point: the innermost one that is not the
  // dragged control nor inside it. A floating form is no site.
  static TWinControl* SiteAt(TControl* source, const TPoint& screen) {
    // Needed to rule out sites inside the dragged control, which would otherwise end up as a child
    // of its own child.
    auto* sourceWin = source->IsWindowed() ? static_cast<TWinControl*>(source) : nullptr;
    // A floating control's own form moves with it: what lies below counts.
    TWinControl* own = source->Floating() ? source->hostDockSite_ : nullptr;
    // Climbs from the control at the point through its parents, so a disabled site or a plain
    // control gives way to a usable site around it.
    for (TControl* c = ControlAtScreen(screen, own); c; c = c->Parent()) {
      if (!c->IsWindowed() || c == source || (sourceWin && sourceWin->ContainsControl(c))) continue;
      auto* w = static_cast<TWinControl*>(c);
      if (w->dockSite_ && w->Enabled()) return w;
    }
    return nullptr;
  }

  // Lays out the floating size so that the mouse keeps its relative place in it. With an undock
  // width of 200, a MouseDeltaX of 0.25 and the mouse at 500, the rectangle runs from 450 to 650.
  static void FloatRect(TDragDockObject* obj) {
    TControl* c = obj->Control;
    int w = c->UndockWidth(), h = c->UndockHeight();
    int left = obj->DragPos.X - static_cast<int>(std::lround(w * obj->MouseDeltaX));
    int top = obj->DragPos.Y - static_cast<int>(std::lround(h * obj->MouseDeltaY));
    obj->DockRect = Rect(left, top, left + w, top + h);
  }

  // Which client the mouse is over, on which side of it, and where the
  // control would go.
  static void PositionDockRect(TWinControl* site, TDragDockObject* obj) {
    TPoint p = site->ScreenToClient(obj->DragPos);
    // In a site aligned to top or bottom the clients are split left and right, elsewhere above and
    // below. In a client from 0 to 100, a mouse at 30 gives alLeft in the first case.
    bool sideBySide = site->Align() == alTop || site->Align() == alBottom;
    obj->DropOnControl = nullptr;
    obj->DropAlign = alNone;
    for (TControl* c : site->dockClients_) {
      if (!c->Visible() || c->Parent() != site) continue;
      TRect b = c->BoundsRect();
      // With a manager in use, the hit test goes by the bounds asked from it and not just by the
      // control's own.
      if (site->dockManager_ && site->useDockManager_) site->dockManager_->GetControlBounds(c, b);
      if (!PtInRect(b, p)) continue;
      obj->DropOnControl = c;
      if (sideBySide)
        obj->DropAlign = p.X < (b.Left + b.Right) / 2 ? alLeft : alRight;
      else
        obj->DropAlign = p.Y < (b.Top + b.Bottom) / 2 ? alTop : alBottom;
      break;
    }
    if (site->dockManager_ && site->useDockManager_) {
      // Over no client, the manager gets a null control and alNone and still has to settle
      // DockRect.
      site->dockManager_->PositionDockRect(obj->Control, obj->DropOnControl, obj->DropAlign, obj->DockRect);
      return;
    }
    // Without a manager the control lands as it is, where the frame is,
    // inside the site.
    FloatRect(obj);
    TRect client = site->ClientRect();
    TPoint o = site->ClientToScreen(Point(0, 0));
    OffsetRect(client, o.X, o.Y);
    int w = obj->DockRect.Right - obj->DockRect.Left, h = obj->DockRect.Bottom - obj->DockRect.Top;
    // The right limit is applied first and the left one last, so a control too wide for the site
    // starts at its left edge. In a client area from 0 to 300, a width of 100 at 250 moves to 200,
    // and a width of 400 moves to 0.
    int left = std::max(client.Left, std::min(obj->DockRect.Left, client.Right - w));
    int top = std::max(client.Top, std::min(obj->DockRect.Top, client.Bottom - h));
    obj->DockRect = Rect(left, top, left + w, top + h);
  }

  static void Start(TDragDockObject* obj, const TPoint& start) {
    TControl* c = obj->Control;
    obj->DockRect = ScreenBounds(c);
    int w = std::max(1, c->Width()), h = std::max(1, c->Height());
    // The grab point is kept as a fraction because the size may change during the drag: a start at
    // 150 on a control at 100 that is 200 wide gives 0.25. The minimum size of 1 avoids a division
    // by zero, and the clamp covers a start outside the control.
    obj->MouseDeltaX = std::clamp((start.X - obj->DockRect.Left) / static_cast<double>(w), 0.0, 1.0);
    obj->MouseDeltaY = std::clamp((start.Y - obj->DockRect.Top) / static_cast<double>(h), 0.0, 1.0);
    obj->DragPos = start;
    obj->Floating = c->Floating();
    g_frame.Show(obj->DockRect, obj->FrameWidth());
  }

  // One step of the drag; answers the site under the mouse (and whether it
  // takes the control).
  static TWinControl* Move(TDragDockObject* obj, TWinControl* previous, const TPoint& screen, bool& accepted) {
    obj->DragPos = screen;
    TWinControl* site = SiteAt(obj->Control, screen);
    // The site being left hears of it before the next one is entered; its answer has no effect.
    if (previous && previous != site) {
      TPoint p = previous->ScreenToClient(screen);
      bool ignored = false;
      previous->DockOver(obj, p.X, p.Y, dsDragLeave, ignored);
    }
    accepted = false;
    if (site) {
      TPoint p = site->ScreenToClient(screen);
      site->DockOver(obj, p.X, p.Y, site != previous ? dsDragEnter : dsDragMove, accepted);
    }
    obj->DragTarget = accepted ? site : nullptr;
    obj->Floating = !accepted;
    // DockOver may have filled in a docking position before the site refused, so that is dropped
    // and the floating rectangle takes its place.
    if (!accepted) {
      obj->DropOnControl = nullptr;
      obj->DropAlign = alNone;
      FloatRect(obj);
    }
    g_frame.Show(obj->DockRect, obj->FrameWidth());
    return site;
  }

  static void Finish(TDragDockObject* obj, TWinControl* site, bool accepted, bool drop) {
    g_frame.Hide();
    TControl* c = obj->Control;
    TWinControl* host = nullptr;
    if (drop && accepted && site) {
      TPoint p = site->ScreenToClient(obj->DragPos);
      // A false answer means the old site would not let go. Move cleared Floating on acceptance,
      // so the control then stays where it was and does not float.
      if (Dock(c, site, obj, p)) host = site;
    } else if (site) {
      TPoint p = site->ScreenToClient(obj->DragPos);
      bool ignored = false;
      site->DockOver(obj, p.X, p.Y, dsDragLeave, ignored);
    }
    // On success the new or moved floating form counts as the host, so the drop is reported as
    // done with that form as the target.
    if (drop && !host && obj->Floating && Float(c, obj->DockRect)) host = c->hostDockSite_;
    obj->Dropped = host != nullptr;
    TPoint at = host ? host->ScreenToClient(obj->DragPos) : Point(0, 0);
    c->DoEndDock(host, at.X, at.Y);
  }

  // The control's size as it floats, kept from before it was first docked.
  static void KeepUndockSize(TControl* c) {
    // While docked, the size is the site's doing and is not recorded. A control that floated at
    // 300 by 200 keeps that size through any number of moves between sites.
    if (c->hostDockSite_ && !c->Floating()) return;
    c->undockWidth_ = c->width_;
    c->undockHeight_ = c->height_;
  }

  static TCustomDockForm* FloatForm(TControl* c) { return dynamic_cast<TCustomDockForm*>(c->hostDockSite_); }

  static bool Dock(TControl* c, TWinControl* site, TDragDockObject* obj, const TPoint& at) {
    TWinControl* old = c->hostDockSite_;
    // The old site can refuse, so it is asked before anything changes. Its DoUnDock also takes the
    // control out of its manager.
    if (old && old != site && !old->DoUnDock(site, c)) return false;
    KeepUndockSize(c);
    TCustomDockForm* oldFloat = FloatForm(c);
    // Floating had set alClient; the alignment from before that is kept in the form and restored
    // here.
    if (oldFloat) c->SetAlign(oldFloat->clientAlign_);
    bool managed = site->useDockManager_ && site->dockManager_;
    if (managed) c->SetAlign(alNone);
    // Set before the parent changes: ClientGone clears this field just while it still names the
    // site being left.
    c->hostDockSite_ = site;
    if (c->parent_ != site) {
      if (!managed) {
        // Where the frame showed, at the size it floats with.
        TPoint p = site->ScreenToClient(Point(obj->DockRect.Left, obj->DockRect.Top));
        c->SetBounds(p.X, p.Y, c->UndockWidth(), c->UndockHeight());
      }
      c->SetParent(site);
    } else if (!managed) {
      // A move within the same unmanaged site keeps the current size, unlike an arrival from
      // elsewhere, which takes the undock size.
      TPoint p = site->ScreenToClient(Point(obj->DockRect.Left, obj->DockRect.Top));
      c->SetBounds(p.X, p.Y, c->width_, c->height_);
    }
    c->hostDockSite_ = site;
    // Docking again within the same site must not list the control twice.
    if (std::find(site->dockClients_.begin(), site->dockClients_.end(), c) == site->dockClients_.end())
      site->dockClients_.push_back(c);
    obj->Floating = false;
    // Comes last, so that the manager and the OnDockDrop handler find the control already parented
    // and listed as a client.
    site->DockDrop(obj, at.X, at.Y);
    return true;
  }

  // The floating form's client area goes where R is; its frame and title
  // lie around it.
  static void PlaceFloatForm(TCustomDockForm* f, const TRect& r) {
    f->SetClientWidth(std::max(1, r.Right - r.Left));
    f->SetClientHeight(std::max(1, r.Bottom - r.Top));
    TPoint o = f->ClientOrigin();
    // Shifts the form by the distance between its client origin and the wanted place. A form at
    // 100 with its client origin at 108 and a target of 300 moves to 292, which puts the client
    // area at 300.
    f->SetBounds(f->Left() + r.Left - o.X, f->Top() + r.Top - o.Y, f->Width(), f->Height());
  }

  static bool Float(TControl* c, const TRect& r) {
    if (TCustomDockForm* f = FloatForm(c); f && c->parent_ == f) {
      // Floating already: the form moves.
      PlaceFloatForm(f, r);
      return true;
    }
    TWinControl* old = c->hostDockSite_;
    // A null target tells the old site that the control is going to float; a refusal leaves
    // everything as it was.
    if (old && !old->DoUnDock(nullptr, c)) return false;
    KeepUndockSize(c);
    // The form has no owner. ClientGone releases it when its last client leaves.
    auto* f = new TCustomDockForm(nullptr);
    f->SetCaption(c->Caption());
    PlaceFloatForm(f, r);
    // Saved before alClient replaces it below; Dock and FloatFormGone give it back to the control.
    f->clientAlign_ = c->Align();
    c->hostDockSite_ = f;
    c->SetParent(f);
    c->SetAlign(alClient);
    c->hostDockSite_ = f;
    f->dockClients_.push_back(c);
    f->Show();
    PlaceFloatForm(f, r);  // the frame around the client is known once shown
    return true;
  }

  // A child left its parent (freed, moved elsewhere): a dock client no more.
  static void ClientGone(TWinControl* site, TControl* c) {
    auto it = std::find(site->dockClients_.begin(), site->dockClients_.end(), c);
    if (it == site->dockClients_.end()) return;
    site->dockClients_.erase(it);
    // The control may already name its next host, as during Dock and Float, and that must stay.
    if (c->hostDockSite_ == site) c->hostDockSite_ = nullptr;
    // A site being destroyed needs no new layout, and a floating form among them must not be
    // released a second time.
    if (site->ComponentState() & csDestroying) return;
    if (site->dockManager_) site->dockManager_->RemoveControl(c);
    if (auto* f = dynamic_cast<TCustomDockForm*>(site); f && f->dockClients_.empty()) f->Release();
  }

  // Its clients belong to other owners: they live on without a parent.
  static void FloatFormGone(TCustomDockForm* f) {
    std::vector<TControl*> clients;
    // The list is emptied first, so a parent change in the loop finds no client to remove, and the
    // loop runs over a copy that nothing else alters.
    clients.swap(f->dockClients_);
    for (TControl* c : clients) {
      if (c->hostDockSite_ == f) c->hostDockSite_ = nullptr;
      if (c->parent_ != f) continue;
      c->SetAlign(f->clientAlign_);
      c->SetParent(nullptr);
    }
  }

  // Deletes the manager and cuts the clients' links to the site, so none keeps a pointer to it.
  // Their parent is not touched here.
  static void SiteGone(TWinControl* site) {
    delete site->dockManager_;
    site->dockManager_ = nullptr;
    for (TControl* c : site->dockClients_)
      if (c->hostDockSite_ == site) c->hostDockSite_ = nullptr;
    site->dockClients_.clear();
  }

  // Brings the manager in line with the two flags: both must be set for one to exist. It is called
  // after either flag changes, and a manager already there is kept.
  static void UpdateManager(TWinControl* site) {
    bool wanted = site->dockSite_ && site->useDockManager_;
    if (!wanted) {
      delete site->dockManager_;
      site->dockManager_ = nullptr;
      return;
    }
    if (site->dockManager_) return;
    site->dockManager_ = site->CreateDockManager();
    if (!site->dockManager_) return;
    // Clients docked before the manager existed are handed over one by one, without a side or a
    // neighbour. Their own alignment is cleared so that it does not compete with the manager's
    // layout.
    for (TControl* c : site->dockClients_) {
      c->SetAlign(alNone);
      site->dockManager_->InsertControl(c, alNone, nullptr);
    }
  }
};

namespace controls_detail {
void DockDragStart(TDragDockObject* obj, const TPoint& start) { DockInternals::Start(obj, start); }
TWinControl* DockDragMove(TDragDockObject* obj, TWinControl* previous, const TPoint& screen, bool& accepted) {
  return DockInternals::Move(obj, previous, screen, accepted);
}
void DockDragFinish(TDragDockObject* obj, TWinControl* site, bool accepted, bool drop) {
  DockInternals::Finish(obj, site, accepted, drop);
}
void DockDragCancelled() { g_frame.Hide(); }
void DockClientGone(TWinControl* site, TControl* c) {
  if (site->DockClientCount() > 0) DockInternals::ClientGone(site, c);
}
void DockSiteGone(TWinControl* site) { DockInternals::SiteGone(site); }
bool DockSiteMouse(TWinControl* site, TMessage& M) {
  // The message counts as handled when the manager in use says so; without one it goes on to the
  // site.
  return site->DockManager() && site->UseDockManager() && site->DockSite() &&
         site->DockManager()->SiteMouseMessage(M);
}
void DockSitePaint(TWinControl* site, TCanvas* canvas) {
  if (site->DockManager() && site->UseDockManager() && site->DockSite()) site->DockManager()->PaintSite(canvas);
}
void DockSiteAligned(TWinControl* site) {
  if (site->DockManager() && site->UseDockManager() && site->DockSite()) site->DockManager()->ResetBounds(false);
}
}  // namespace controls_detail

// ---------------------------------------------------------------- TControl

bool TControl::Floating() const {
  // Both links must name the same form. Between setting the host and changing the parent, a
  // control does not yet count as floating.
  return dynamic_cast<TCustomDockForm*>(hostDockSite_) != nullptr && parent_ == hostDockSite_;
}

bool TControl::ManualDock(TWinControl* NewDockSite, TControl* DropControl, TAlign ControlSide) {
  if (!NewDockSite) {
    TRect r = ScreenBounds(this);
    // No site means floating: the upper left corner stays where it is on the screen and the undock
    // size applies.
    r.Right = r.Left + UndockWidth();
    r.Bottom = r.Top + UndockHeight();
    return ManualFloat(r);
  }
  // A drag object on the stack stands in for a mouse drag, so the same Dock path runs, with its
  // DoUnDock and DockDrop calls. It ends with this call, so handlers must not keep it.
  TDragDockObject obj;
  obj.Control = this;
  obj.DropOnControl = DropControl;
  obj.DropAlign = ControlSide;
  obj.DockRect = ScreenBounds(this);
  obj.DragPos = Point(obj.DockRect.Left, obj.DockRect.Top);
  if (NewDockSite->dockManager_ && NewDockSite->useDockManager_)
    NewDockSite->dockManager_->PositionDockRect(this, DropControl, ControlSide, obj.DockRect);
  return DockInternals::Dock(this, NewDockSite, &obj, NewDockSite->ScreenToClient(obj.DragPos));
}

bool TControl::ManualFloat(const TRect& ScreenPos) { return DockInternals::Float(this, ScreenPos); }

void TControl::DoStartDock(TDragDockObject*& DragObject) {
  if (OnStartDock) OnStartDock(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, int X, int Y) {
  if (OnEndDock) OnEndDock(this, Target, X, Y);
}

// ---------------------------------------------------------------- TWinControl

void TWinControl::SetDockSite(bool v) {
  if (v == dockSite_) return;
  dockSite_ = v;
  DockInternals::UpdateManager(this);
}

void TWinControl::SetUseDockManager(bool v) {
  if (v == useDockManager_) return;
  useDockManager_ = v;
  DockInternals::UpdateManager(this);
}

TDockManager* TWinControl::CreateDockManager() {
  // An existing manager is returned as it is; a newly made one belongs to the site once
  // UpdateManager has stored it.
  if (dockManager_) return dockManager_;
  if (!dockSite_ || !useDockManager_) return nullptr;
  return new TDockTree(this);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  if (!dockSite_) return;
  for (TControl* c : controls_) {
    // Children loaded inside the site become its clients without any docking events. Those that
    // already have a host are passed over, so none is listed twice.
    if (c->DragKind() != dkDock || c->hostDockSite_) continue;
    DockInternals::KeepUndockSize(c);
    c->hostDockSite_ = this;
    dockClients_.push_back(c);
    if (dockManager_ && useDockManager_) {
      c->SetAlign(alNone);
      dockManager_->InsertControl(c, alNone, nullptr);
    }
  }
}

void TWinControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Done before the handler runs, so OnDockOver sees the proposed rectangle and can change it. On
  // leaving there is no position to work out.
  if (State != dsDragLeave) DockInternals::PositionDockRect(this, Source);
  // A dock site accepts unless its handler objects, the reverse of DragOver without a handler.
  Accept = true;
  if (OnDockOver) OnDockOver(this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TDragDockObject* Source, int X, int Y) {
  if (dockManager_ && useDockManager_) dockManager_->InsertControl(Source->Control, Source->DropAlign, Source->DropOnControl);
  if (OnDockDrop) OnDockDrop(this, Source, X, Y);
}

bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
  bool allow = true;
  if (OnUnDock) OnUnDock(this, Client, NewTarget, allow);
  // The manager lets go of the client after the handler has agreed, so a refusal leaves the layout
  // intact.
  if (allow && dockManager_ && useDockManager_) dockManager_->RemoveControl(Client);
  return allow;
}

// ---------------------------------------------------------------- the floating form

TCustomDockForm::TCustomDockForm(TComponent* AOwner) : TCustomForm(AOwner) {
  SetBorderStyle(bsSizeToolWin);
}

TCustomDockForm::~TCustomDockForm() { DockInternals::FloatFormGone(this); }
