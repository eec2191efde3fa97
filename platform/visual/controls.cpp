/*
 * Keeps the tree of controls and mirrors its windowed members in Qt widgets. A state change is
 * stored in the control first and then announced through Perform, which runs WindowProc, WndProc
 * and Dispatch, so derived classes can react to messages. HandleNeeded makes a widget on demand,
 * the parent's before the child's; DestroyWnd takes it away while the control keeps its own state,
 * so a window can be made again. A bounds change goes from SetBounds through BoundsChanged to the
 * parent's AlignControl, where a level counter stops re-entry. The hovered and the capturing
 * control are globals that removal and destruction clear.
 */
#include "platform/visual/controls.h"
#include "platform/visual/actnlist.h"
#include "platform/runtime/typinfo.h"

#include <QApplication>
#include <QCursor>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

#include "platform/visual/controls_internal.h"
#include "platform/visual/native/scrollarea.h"
#include "platform/visual/forms.h"
#include "platform/visual/graphics_qt.h"
#include "platform/visual/menus.h"

// The controls' core: TControl, TWinControl's window, tree, layout and scroll
// bars. Painting is in controls_paint.cpp, messages and the translation of Qt
// events in controls_events.cpp, timers and handle services in
// controls_handles.cpp, the caret, clipboard and key state in their own.

using namespace controls_detail;

// ---------------------------------------------------------------- helpers

String GetShortHint(const String& Hint) {
  // "Open|Opens a file" gives "Open". Without a bar the whole hint serves as both the short and
  // the long one; "|Opens a file" gives an empty short hint.
  auto p = Hint.find('|');
  return p == String::npos ? Hint : Hint.substr(0, p);
}

String GetLongHint(const String& Hint) {
  // Only the first bar divides, and it is skipped itself: "a|b|c" gives "b|c", and "Open|" gives
  // an empty long hint.
  auto p = Hint.find('|');
  return p == String::npos ? Hint : Hint.substr(p + 1);
}

// The first single '&' decides and the search ends there. "&&" stands for a literal ampersand and
// is skipped as a pair, so in "Save && E&xit" the key is x. The loop stops one short of the end,
// so a trailing '&' names no key. The caption is turned into a QString first, because a letter may
// take several bytes in UTF-8.
bool IsAccel(char32_t Key, const String& Caption) {
  QString c = QString::fromUtf8(Caption.c_str());
  for (qsizetype i = 0; i + 1 < c.size(); ++i) {
    if (c[i] != '&') continue;
    if (c[i + 1] == '&') {
      ++i;
      continue;
    }
    QString k = QString::fromUcs4(&Key, 1);
    return c.mid(i + 1, 1).compare(k, Qt::CaseInsensitive) == 0;
  }
  return false;
}

void HandleWidgetException(TObject* sender) { Application->HandleException(sender); }

namespace controls_detail {

// A function-local static is built on first use, so the lock is ready even for code that runs
// during static initialisation. It guards LiveHosts.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
// CreateWnd adds a host and DestroyWnd takes it out before the widget goes. A pointer looked up
// here, with RegistryMutex held, therefore belongs to a host that still has its control.
std::unordered_set<TWidgetHostBase*>& LiveHosts() {
  static std::unordered_set<TWidgetHostBase*> s;
  return s;
}

// Qt hands out a number no other registered event type has, so the event cannot be mistaken for
// another.
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

// Neither pointer owns its control. RemoveControl and the destructor of TControl clear them; code
// that runs handlers in between has to test them again.
TControl* g_mouseControl = nullptr;
TControl* g_captureControl = nullptr;
QPointer<QWidget> g_lastFocus;
QPoint g_mousePos;
bool g_mousePosKnown = false;
QPointer<QWidget> g_mouseWidget;
CaretState g_caret;

void MakePopupWindow(QWidget* w, TWinControl* owner) {
  // A tool-tip window is never activated by being shown and stays over its
  // owner; the focus moving into it activates it (SetFocus).
  QWidget* ownerWindow = owner ? WidgetOf(owner)->window() : nullptr;
  // Qt hides a widget when its parent is set, so the callers bring it back through
  // UpdateWidgetVisible. Without an owner the window stands alone.
  w->setParent(ownerWindow, Qt::ToolTip | Qt::FramelessWindowHint);
  w->setAttribute(Qt::WA_ShowWithoutActivating, true);
}

// A widget that DestroyWnd has released may still wait for Qt to delete it; its Control is null by
// then and it no longer counts as a popup.
bool IsPopupWindow(QWidget* window) {
  TWidgetHostBase* h = window ? HostOf(window) : nullptr;
  return h && h->Control && ControlsInternals::Params(h->Control).Style & WS_POPUP;
}

void ActivateWindowNow(QWidget* window) {
  window->activateWindow();
  // The window system confirms the activation later; the focus and the
  // activation messages are wanted now.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  QApplication::setActiveWindow(window);
  QT_WARNING_POP
}

// The capture may belong to a graphic control, which has no window of its own, so the search
// climbs to the nearest windowed ancestor. The result is null when nothing is captured.
TWinControl* CaptureWindow() {
  TControl* c = g_captureControl;
  while (c && !c->IsWindowed()) c = c->Parent();
  return static_cast<TWinControl*>(c);
}

// With crDefault the widget goes back to the shape it brought along itself (native), or, if it had
// none, to no cursor of its own, so that Qt shows the one of the widget around it.
void ShowCursorOn(QWidget* w, TCursor c, std::optional<Qt::CursorShape> native) {
  if (!w) return;
  if (c == crDefault && !native) {
    if (w->testAttribute(Qt::WA_SetCursor)) w->unsetCursor();
    return;
  }
  QCursor cursor = c == crDefault ? QCursor(*native) : CursorOf(c);
  // Setting the cursor is skipped when the shape is already there. Bitmap cursors all report the
  // same shape, so a comparison cannot tell two of them apart and they are set each time.
  if (cursor.shape() == Qt::BitmapCursor || !w->testAttribute(Qt::WA_SetCursor) ||
      w->cursor().shape() != cursor.shape())
    w->setCursor(cursor);
}

// A graphic control has no widget to carry a cursor; its parent's widget shows it instead
// (UpdateWidgetCursor), so the parent gets the message.
void UpdateGraphicCursor(TControl* c) {
  if (c && !c->IsWindowed() && c->Parent()) c->Parent()->Perform(CM_CURSORCHANGED);
}

void SetMouseControl(TControl* c) {
  if (c == g_mouseControl) return;
  TControl* old = g_mouseControl;
  // The global changes before anyone is told: the cursor updates below read it, and so may the
  // leave and enter handlers.
  g_mouseControl = c;
  UpdateGraphicCursor(old);
  UpdateGraphicCursor(c);
  if (old) Guarded(old, [&] { old->Perform(CM_MOUSELEAVE); });
  // The leave handler may have moved the hover on or freed the new control, which clears the
  // global. Only a control that is still the hovered one may be touched, and the same test is made
  // again after its enter message.
  if (c && g_mouseControl == c) {
    Guarded(c, [&] { c->Perform(CM_MOUSEENTER); });
    if (g_mouseControl == c) Application->DoMouseEnterHint(c);
  }
}

}  // namespace controls_detail

// Several cursors share a Qt shape, and a value not listed, crDefault included, becomes the arrow.
// Qt names its diagonals after the slashes: BDiag rises to the right (NESW), FDiag falls to the
// right (NWSE).
Qt::CursorShape CursorShapeOf(TCursor c) {
  switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

// Gives null for a null pointer and for widgets that are no hosts, such as the plain scroll bars
// that CreateWnd puts into a frame.
TWidgetHostBase* HostOf(QWidget* w) { return dynamic_cast<TWidgetHostBase*>(w); }

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
  // Perform and Broadcast both enter through WindowProc, not WndProc. Code that replaces this
  // function sees a control's messages first and has to call the old one to keep the normal
  // handling.
  WindowProc = [this](TMessage& m) { WndProc(m); };
  font_->OnChange = [this](TObject* s) { FontChanged(s); };
}

TControl::~TControl() {
  SetComponentState(csDestroying, true);
  Application->ControlDestroyed(this);
  // The parent forgets it as the hovered control and takes its cursor back.
  if (parent_) parent_->RemoveControl(this);
  // RemoveControl has cleared both already for a control with a parent; these lines cover one
  // without.
  if (g_mouseControl == this) g_mouseControl = nullptr;
  if (g_captureControl == this) g_captureControl = nullptr;
  DragForget(this);
  SetAction(nullptr);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  if (AParent == this) throw Exception("A control cannot have itself as its parent");
  // Leaving the old parent comes first. For a windowed control that also destroys its window, and
  // InsertControl makes a new one if the new parent has a window.
  if (parent_) parent_->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* Value) {
  // A value that is no windowed control, null included, is ignored: the control stays with the
  // parent it has.
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

TSizeConstraints* TControl::Constraints() const {
  // Made on first request, even from a const control. CanResize tests the pointer, so a control
  // whose limits nobody asked for skips that step.
  if (!constraints_) {
    constraints_ = std::make_unique<TSizeConstraints>();
    auto* self = const_cast<TControl*>(this);
    constraints_->OnChange = [self] {
      // A changed limit is applied to the present size at once. Constrain works on copies, because
      // SetBounds has to see the difference between the old and the new size.
      int w = self->width_, h = self->height_;
      self->constraints_->Constrain(w, h);
      self->SetBounds(self->left_, self->top_, w, h);
    };
  }
  return constraints_.get();
}

bool TControl::CanResize(int& NewWidth, int& NewHeight) {
  bool resize = true;
  // The event runs first and the limits last, so sizes a handler puts in are held to the limits
  // too. A refusal skips the limits, since the caller then keeps the old size.
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, resize);
  if (resize && constraints_) constraints_->Constrain(NewWidth, NewHeight);
  return resize;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  // Only a change of size asks for permission. A refusal keeps the size but still lets the move
  // through: a control at 0, 0 of 100 by 50 that is sent to 10, 0 with 200 by 50 ends at 10, 0
  // with 100 by 50.
  if ((AWidth != width_ || AHeight != height_) && !CanResize(AWidth, AHeight)) {
    AWidth = width_;
    AHeight = height_;
  }
  // Clamped again, because the handler may have put in a negative size.
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  // This return also ends the recursion: aligning calls SetBounds again, and a control that
  // already stands right goes no further.
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  bool sized = AWidth != width_ || AHeight != height_;
  // A graphic control is drawn on its parent's window. The old place is marked while the fields
  // still describe it, the new place further down once they have changed.
  if (!IsWindowed() && parent_) InvalidateControl(visible_, false);
  if (IsWindowed() && static_cast<TWinControl*>(this)->HandleAllocated()) {
    // Told while the old bounds still stand, as a panel repainting only the
    // strips its frame moved off needs them.
    TWindowPos wp;
    wp.hwnd = static_cast<TWinControl*>(this)->Handle();
    wp.x = ALeft;
    wp.y = ATop;
    wp.cx = AWidth;
    wp.cy = AHeight;
    // The flags say what stays as it is. A pure move carries SWP_NOSIZE, a pure resize SWP_NOMOVE;
    // the return above rules out both at once.
    wp.flags = SWP_NOZORDER | (sized ? 0u : UINT(SWP_NOSIZE)) | (ALeft == left_ && ATop == top_ ? UINT(SWP_NOMOVE) : 0u);
    Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  }
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  // The anchor margins follow a move by the program, but not one made while the parent is laying
  // out. With a margin of 20, a control at 10 anchored on both sides is 70 wide in a client area
  // of 100 and 0 wide in one of 20. The margin stays 20, so the width of 70 returns with the old
  // size.
  if (parent_ && !parent_->AlignDisabled() && align_ == alNone) UpdateAnchorRules();
  BoundsChanged(sized);
  if (!IsWindowed() && parent_) InvalidateControl(visible_, false);
  RequestAlign();
}

// Enough for a graphic control. TWinControl overrides it to move the widget and to report the size
// with WM_SIZE.
void TControl::BoundsChanged(bool sizeChanged) {
  if (sizeChanged) Resize();
}

TRect TControl::ClientRect() const { return Rect(0, 0, width_, height_); }

// Keeps the difference between the outer and the client width: at 200 outside and 196 inside, a
// request for 100 sets a width of 104.
void TControl::SetClientWidth(int v) { SetWidth(width_ - ClientWidth() + v); }
void TControl::SetClientHeight(int v) { SetHeight(height_ - ClientHeight() + v); }

// Adds up the positions along the parents. The parent's origin already lies inside its frame, so
// only Left and Top are added here.
TPoint TControl::ClientOrigin() const {
  if (!parent_) return Point(left_, top_);
  TPoint p = parent_->ClientOrigin();
  return Point(p.X + left_, p.Y + top_);
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
  TPoint o = ClientOrigin();
  return Point(p.X + o.X, p.Y + o.Y);
}

TPoint TControl::ScreenToClient(const TPoint& p) const {
  TPoint o = ClientOrigin();
  return Point(p.X - o.X, p.Y - o.Y);
}

void TControl::SetAlign(TAlign v) {
  if (v == align_) return;
  TAlign old = align_;
  align_ = v;
  if (old != alNone || v != alNone) RequestAlign();
  // ParentResized uses the margins for unaligned controls only, so they are taken afresh from the
  // place the alignment left the control in.
  if (v == alNone) UpdateAnchorRules();
}

void TControl::SetAnchors(TAnchors v) {
  if (v == anchors_) return;
  anchors_ = v;
  UpdateAnchorRules();
}

// Stores the distance from the parent's right and bottom client edges: left 200 and width 80 in a
// client area of 300 give 20. Without a parent there is nothing to measure; InsertControl calls
// this again for an unaligned control.
void TControl::UpdateAnchorRules() {
  if (!parent_) return;
  anchorRight_ = parent_->ClientWidth() - (left_ + width_);
  anchorBottom_ = parent_->ClientHeight() - (top_ + height_);
  anchorsValid_ = true;
}

void TControl::RequestAlign() {
  if (parent_) parent_->AlignControl(this);
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  // Runs while visible_ still has the old value, so an exception thrown here leaves the control as
  // it was.
  VisibleChanging();
  visible_ = v;
  Perform(CM_VISIBLECHANGED, v ? 1 : 0);
  if (IsWindowed()) {
    static_cast<TWinControl*>(this)->UpdateWidgetVisible();
  } else if (parent_) {
    // Passes true although the control may just have been hidden. With visible_ already false,
    // InvalidateControl would otherwise return early and leave the old picture standing.
    InvalidateControl(true, false);
  }
  RequestAlign();
}

void TControl::Show() {
  // The ancestors are made visible too, from the top down. Hide has no such counterpart and
  // touches this control alone.
  if (parent_) parent_->Show();
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor v) {
  if (v != color_) {
    color_ = v;
    Perform(CM_COLORCHANGED);
  }
  // Cleared even when the colour is the same: a colour set directly belongs to the control and
  // stops following the parent.
  parentColor_ = false;
}

void TControl::SetParentColor(bool v) {
  if (v == parentColor_) return;
  parentColor_ = v;
  // Switching it on fetches the parent's colour at once; switching it off keeps the colour the
  // control has now.
  if (v && parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetFont(const TFont* v) {
  // Copies the settings into the control's own font object, so the caller keeps its font. Null is
  // ignored.
  if (v) font_->Assign(*v);
}

void TControl::SetParentFont(bool v) {
  if (v == parentFont_) return;
  parentFont_ = v;
  if (v && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged(TObject*) {
  // A change to the font cuts the link to the parent's font, unless the change comes from the
  // parent itself; CM_PARENTFONTCHANGED sets the flag for that time.
  if (!updatingParentFont_) parentFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetText(const String& v) {
  if (v == text_) return;
  text_ = v;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetShowHint(bool v) {
  showHint_ = v;
  parentShowHint_ = false;
}

void TControl::SetParentShowHint(bool v) {
  parentShowHint_ = v;
  if (v && parent_) showHint_ = parent_->ShowHint();
}

void TControl::SetCursor(TCursor v) {
  if (v == cursor_) return;
  cursor_ = v;
  Perform(CM_CURSORCHANGED);
  // The message above reaches this control only. A hovered graphic control also needs its parent's
  // widget to change the cursor.
  if (g_mouseControl == this) UpdateGraphicCursor(this);
}

TPopupMenu* TControl::PopupMenu() const { return static_cast<TPopupMenu*>(popupMenu_); }

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == popupMenu_) return;
  // The menu is not owned. The free notification makes Notification set the pointer to null if the
  // menu goes first, so it has to move along with the pointer.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (menu) menu->FreeNotification(this);
}

void TControl::ShowPopupMenu(int screenX, int screenY) {
  TPopupMenu* menu = PopupMenu();
  if (!menu || !menu->AutoPopup) return;
  // Set before the menu opens, so that its handlers can tell which control it was opened for.
  menu->PopupComponent = this;
  menu->Popup(screenX, screenY);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

bool TControl::MouseCapture() const { return g_captureControl == this; }

void TControl::SetMouseCapture(bool v) {
  // Besides a repeated request, this stops a control from letting go of a capture that another one
  // holds.
  if (v == MouseCapture()) return;
  SetCaptureControl(v ? this : nullptr);
}

// Sends the message at once, not through a queue: the handlers have run by the time it returns, so
// pointers to local variables may travel in LParam.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  WindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  // The drag code looks first, and a message it takes goes no further: the control gets no mouse
  // events from it.
  if (DragIntercept(this, Message)) return;
  // The press still reaches the control; the drag starts once the mouse moves.
  if (Message.Msg == WM_LBUTTONDOWN && dragMode_ == dmAutomatic && enabled_) BeginDrag(false);
  Dispatch(Message);
}

// Turns a raw button message into events. A press takes the capture, notes a possible click, then
// calls DblClick and MouseDown; a release gives the capture back, then calls Click and last
// MouseUp.
void TControl::MouseMessage(TMessage& M, TMouseButton Button, bool down, bool dbl) {
  int x = GET_X_LPARAM(M.LParam), y = GET_Y_LPARAM(M.LParam);
  TShiftState shift = KeysToShiftState(M.WParamLo());
  if (down) {
    if (ControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (Button == mbLeft && ControlStyle.Contains(csClickEvents)) {
      ControlState.Include(csClicked);
      if (dbl) DblClick();
    }
    if (dbl) shift.Include(ssDouble);
    if (!ControlStyle.Contains(csNoStdEvents)) MouseDown(Button, shift, x, y);
  } else {
    // The mark is read into a local and cleared before any handler runs, so a handler that starts
    // its own message handling does not find an old press.
    bool clicked = ControlState.Contains(csClicked) && Button == mbLeft;
    if (ControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (Button == mbLeft) ControlState.Exclude(csClicked);
    // A click needs the press and the release on the same control. The capture brings the release
    // here even from outside, and a button left before letting go does not click.
    if (clicked && PtInRect(ClientRect(), Point(x, y))) Click();
    if (!ControlStyle.Contains(csNoStdEvents)) MouseUp(Button, shift, x, y);
  }
}

void TControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    // The window's own handling first, as the inherited call of Windows does.
    case WM_LBUTTONDOWN: DefaultHandler(M); MouseMessage(M, mbLeft, true, false); return;
    case WM_LBUTTONDBLCLK: DefaultHandler(M); MouseMessage(M, mbLeft, true, true); return;
    case WM_LBUTTONUP: DefaultHandler(M); MouseMessage(M, mbLeft, false, false); return;
    case WM_RBUTTONDOWN: DefaultHandler(M); MouseMessage(M, mbRight, true, false); return;
    case WM_RBUTTONDBLCLK: DefaultHandler(M); MouseMessage(M, mbRight, true, true); return;
    case WM_RBUTTONUP:
      DefaultHandler(M);
      MouseMessage(M, mbRight, false, false);
      // The request for a menu follows the release, after MouseUp. WM_CONTEXTMENU carries screen
      // coordinates, so the client point is converted.
      if (popupMenu_ || OnContextPopup) {
        TPoint p = ClientToScreen(Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)));
        Perform(WM_CONTEXTMENU, 0, MakeLParam(p.X, p.Y));
      }
      return;
    case WM_MBUTTONDOWN: DefaultHandler(M); MouseMessage(M, mbMiddle, true, false); return;
    case WM_MBUTTONDBLCLK: DefaultHandler(M); MouseMessage(M, mbMiddle, true, true); return;
    case WM_MBUTTONUP: DefaultHandler(M); MouseMessage(M, mbMiddle, false, false); return;
    case WM_MOUSEMOVE:
      DefaultHandler(M);
      if (!ControlStyle.Contains(csNoStdEvents))
        MouseMove(KeysToShiftState(M.WParamLo()), GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
      return;
    case WM_MOUSEWHEEL: {
      TShiftState shift = KeysToShiftState(M.WParamLo());
      // The cast restores the sign of the high word: 0xFF88 becomes -120, one notch back.
      int delta = static_cast<SHORT>(M.WParamHi());
      TPoint pos = Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
      if (DoMouseWheel(shift, delta, pos)) {
        M.Result = 1;
      } else if (parent_) {
        // An unhandled wheel message climbs from parent to parent until one of them takes it or
        // there are no more.
        M.Result = parent_->Perform(M.Msg, M.WParam, M.LParam);
      }
      return;
    }
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
      Invalidate();
      return;
    case CM_PARENTCOLORCHANGED:
      if (parentColor_ && parent_) {
        // A sender may pass the colour along in LParam with WParam set; otherwise it is read from
        // the parent.
        TColor c = M.WParam ? static_cast<TColor>(M.LParam) : parent_->Color();
        if (c != color_) {
          color_ = c;
          Perform(CM_COLORCHANGED);
        }
      }
      return;
    case CM_PARENTFONTCHANGED:
      if (parentFont_ && parent_) {
        // Keeps FontChanged from taking this for the program's own choice and cutting the link. It
        // is reset on an exception too, as later changes by the program would otherwise leave the
        // link in place.
        updatingParentFont_ = true;
        try {
          font_->Assign(*parent_->Font());
        } catch (...) {
          updatingParentFont_ = false;
          throw;
        }
        updatingParentFont_ = false;
      }
      return;
    case CM_PARENTSHOWHINTCHANGED:
      if (parentShowHint_ && parent_) showHint_ = parent_->ShowHint();
      return;
    case CM_HITTEST:
      // The whole rectangle belongs to the control. A derived class that answers 0 for a point
      // lets ControlAtPos look further, at the controls beneath.
      M.Result = 1;
      return;
    case WM_CANCELMODE:
      // A mode that holds the mouse ends: the capture goes, no click follows.
      if (MouseCapture()) SetMouseCapture(false);
      ControlState.Exclude(csClicked);
      break;
    case WM_CONTEXTMENU: {
      const TPoint screen = Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
      // A point of -1, -1 marks a request from the keyboard. The handler gets it unconverted, and
      // the menu then opens at the control's top left corner.
      const bool byKey = screen.X == -1 && screen.Y == -1;
      bool handled = false;
      DoContextPopup(byKey ? screen : ScreenToClient(screen), handled);
      if (handled) {
        M.Result = 1;
        return;
      }
      if (popupMenu_) {
        const TPoint at = byKey ? ClientToScreen(Point(0, 0)) : screen;
        ShowPopupMenu(at.X, at.Y);
        M.Result = 1;
        return;
      }
      break;
    }
    default:
      break;
  }
  DefaultHandler(M);
}

// The text messages every control answers; texts are NUL-terminated UTF-8
// and sizes count bytes, so a buffer of WM_GETTEXTLENGTH + 1 holds the text.
void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXTLENGTH:
      Message.Result = static_cast<LRESULT>(text_.size());
      break;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(Message.LParam);
      size_t size = static_cast<size_t>(Message.WParam);
      if (!buffer || size == 0) break;
      // One byte is kept for the terminator, and a cut inside a character is moved back to its
      // start. "aé" has three bytes; a buffer of three leaves room for two, the second of which
      // would be half of the é, so only "a" is copied.
      size_t n = std::min(text_.size(), size - 1);
      while (n > 0 && n < text_.size() && (static_cast<unsigned char>(text_[n]) & 0xC0) == 0x80) --n;
      std::copy_n(text_.data(), n, buffer);
      buffer[n] = '\0';
      Message.Result = static_cast<LRESULT>(n);
      break;
    }
    case WM_SETTEXT:
      // A null pointer sets an empty text.
      SetText(Message.LParam ? String(reinterpret_cast<const char*>(Message.LParam)) : String());
      Message.Result = 1;
      break;
    default:
      break;
  }
}


void TControl::Click() {
  // A handler of the control's own takes the place of the action: with both present the action
  // link is not executed here.
  if (OnClick)
    OnClick(this);
  else if (actionLink_)
    actionLink_->Execute(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

// False means not handled, which makes Dispatch pass the wheel on to the parent.
bool TControl::DoMouseWheel(TShiftState, int, TPoint) { return false; }

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
  if (!parent_ || !parent_->HandleAllocated()) return;
  // The caller's flag counts as well as the control's own state, so that the area of a control
  // that has just been hidden can still be marked.
  if (!isVisible && !visible_) return;
  TWidgetHostBase* h = ControlsInternals::Host(parent_);
  // A control's position counts from the parent's client area, a widget's from its outer corner.
  // With an inset of 2, a control at 10 is marked from 12.
  QRect r(parent_->insetLeft_ + left_, parent_->insetTop_ + top_, width_, height_);
  h->Dirty += r;
  parent_->d_->eraseNeeded = true;
  h->UpdateArea(r);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::Invalidate() { InvalidateControl(visible_, ControlStyle.Contains(csOpaque)); }

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (!parent_) {
    if (IsWindowed()) {
      auto* w = static_cast<TWinControl*>(this);
      if (w->HandleAllocated()) WidgetOf(w)->raise();
    }
    return;
  }
  // The list runs from the bottom to the top, and ControlAtPos searches it from its end. It has to
  // stay in step with the order of the Qt widgets, so both are changed here.
  auto& v = parent_->controls_;
  v.erase(std::find(v.begin(), v.end(), this));
  v.push_back(this);
  if (IsWindowed() && static_cast<TWinControl*>(this)->HandleAllocated())
    WidgetOf(static_cast<TWinControl*>(this))->raise();
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::find(v.begin(), v.end(), this));
  // The front of the list is the lowest place, drawn under and found after its neighbours.
  v.insert(v.begin(), this);
  if (IsWindowed() && static_cast<TWinControl*>(this)->HandleAllocated())
    WidgetOf(static_cast<TWinControl*>(this))->lower();
  Invalidate();
}

// Returns the control itself when it has a window and no parent, and null when the topmost control
// has no window.
TWinControl* TControl::TopLevel() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return c->IsWindowed() ? const_cast<TWinControl*>(static_cast<const TWinControl*>(c)) : nullptr;
}

// ---------------------------------------------------------------- TWinControl


TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), d_(std::make_unique<Impl>()) {
  ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

TWinControl::~TWinControl() {
  // The alive flag, cleared next, is shared with code that may outlast this control, such as the
  // scroll-bar handlers and SetFocus, which test it after running handlers. The loop further down
  // ends because each deleted child takes itself off the list through RemoveControl, and the
  // destroying state keeps that from aligning again.
  SetComponentState(csDestroying, true);
  *d_->alive = false;
  if (TWinControl* top = TopLevel(); top && top != this) top->FocusControlGone(this);
  // What this control owns goes first, while it is still whole; then the
  // controls that stand on it; the window last, so no widget is ever deleted
  // by Qt as the child of another.
  DestroyComponents();
  while (!controls_.empty()) delete controls_.back();
  DockSiteGone(this);
  DestroyWnd();
  // Control canvases outlive their control unbound.
  for (TControlCanvas* c : d_->controlCanvases) c->control_ = nullptr;
}

bool TWinControl::IsPopup() const { return d_->params.Style & WS_POPUP; }

// Asking for the handle makes the window if there is none. Use HandleAllocated to find out without
// that effect.
HWND TWinControl::Handle() {
  HandleNeeded();
  return ToHandle(host_);
}

QWidget* WidgetOf(TWinControl* c) {
  c->HandleNeeded();
  return ControlsInternals::Host(c)->AsWidget();
}

// Goes up to the first ancestor with a window, then works down, since a widget needs its parent's
// widget. A new parent window makes its children's windows as well, which comes back here for this
// control; by then the parent is ready and the call goes straight to CreateWnd.
void TWinControl::HandleNeeded() {
  if (host_) return;
  if (parent_) parent_->HandleNeeded();
  if (host_) return;  // the parent made ours with its children
  CreateWnd();
}

// A derived class adds style bits here. CreateWnd acts on them: WS_POPUP makes a window of its
// own, WS_HSCROLL and WS_VSCROLL ask for scroll bars.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (tabStop_) Params.Style |= WS_TABSTOP;
}

TWidgetHostBase* TWinControl::CreateWidget() { return MakeHost<QWidget>(this); }

namespace {
// Native widgets draw the classic bevels, colours and sizes that the
// custom-drawn controls paint: Qt's built-in "Windows" style, set for the
// whole application before the first window is made.
void UseClassicStyle() {
  static bool done = false;
  // The flag is set only once a QApplication exists, so a call that comes too early does not use
  // up the one chance. If Qt does not offer the style, the present one stays.
  if (done || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  done = true;
  if (QStyle* s = QStyleFactory::create("Windows")) QApplication::setStyle(s);
}

// A native widget whose style asks for a frame leaves the frame to the layer.
void ApplyNativeStyle(QWidget* w, const TCreateParams& params) {
  if (FrameSize(params) == 0) return;
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setFrame(false);
  if (auto* c = qobject_cast<QComboBox*>(w)) c->setFrame(false);
  if (auto* f = qobject_cast<QFrame*>(w)) f->setFrameShape(QFrame::NoFrame);
}
}  // namespace

// Builds the window in a fixed order: parameters, widget, parent, scroll bars, insets, appearance,
// children. WM_CREATE comes last, so its handler finds the window and its children in place.
void TWinControl::CreateWnd() {
  UseClassicStyle();
  TCreateParams params;
  CreateParams(params);
  TWidgetHostBase* made = CreateWidget();
  if (!made) throw Exception("A control's CreateWidget made no window");
  // Set before the steps below, which reach the widget through it; HandleNeeded also relies on it
  // to tell that the window exists.
  host_ = made;
  QWidget* w = host_->AsWidget();
  {
    std::lock_guard lock(RegistryMutex());
    LiveHosts().insert(host_);
  }
  ControlState.Include(csCreating);
  w->setMouseTracking(true);
  // Qt would offer an unhandled mouse event to the widget around it. Here the messages decide:
  // Dispatch passes the wheel to the parent itself.
  w->setAttribute(Qt::WA_NoMousePropagation, true);
  if (host_->CustomPainted) {
    // The control fills its whole area itself, so Qt need not clear the background first.
    w->setAttribute(Qt::WA_OpaquePaintEvent, true);
    w->setAutoFillBackground(false);
  }
  // Stored before the geometry is set: IsPopup reads the style from here and decides between
  // screen and parent coordinates.
  d_->params = params;
  if (params.Style & WS_POPUP)
    MakePopupWindow(w, parent_);
  else if (parent_)
    w->setParent(WidgetOf(parent_));
  if (!host_->CustomPainted) ApplyNativeStyle(w, params);
  // Scroll bars live in the frame; a native scrolling widget keeps its own
  // (its control sets them from the scroll-bar styles).
  for (int bar = 0; bar < 2 && host_->CustomPainted; ++bar) {
    bool wanted = params.Style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL);
    if (!wanted) continue;
    auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w);
    sb->setFocusPolicy(Qt::NoFocus);
    d_->bars[bar].widget = sb;
    d_->bars[bar].shown = true;
    int which = bar;
    // The handler holds its own reference to the flag, because the message may free the control
    // together with this scroll bar.
    auto alive = d_->alive;
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [this, alive, which, sb](int action) {
      WORD code;
      switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
      }
      int pos = sb->sliderPosition();
      // The message has room for 16 bits of the position only: 70000 arrives as 4464.
      // GetScrollInfo with SIF_TRACKPOS returns the full value kept here.
      if (code == SB_THUMBTRACK) d_->bars[which].info.nTrackPos = pos;
      Guarded(this, [&] {
        Perform(which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKELONG(code, static_cast<WORD>(pos)), 0);
      });
      // Qt takes the slider position as the new value once this signal has returned. Putting back
      // nPos leaves the decision to the control: if it did not scroll, the bar does not move.
      // During a drag the thumb stays under the mouse.
      if (*alive && code != SB_THUMBTRACK) sb->setSliderPosition(d_->bars[which].info.nPos);
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [this, alive, which, sb] {
      int pos = sb->sliderPosition();
      UINT msg = which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
      // Letting go sends the final position and then the end of scrolling, as two messages. The
      // first may free the control, so the flag is tested before the second and again before the
      // bar is touched.
      Guarded(this, [&] { Perform(msg, MAKELONG(SB_THUMBPOSITION, static_cast<WORD>(pos)), 0); });
      if (*alive) Guarded(this, [&] { Perform(msg, SB_ENDSCROLL, 0); });
      if (*alive) sb->setSliderPosition(d_->bars[which].info.nPos);
    });
  }
  UpdateClientInset();
  UpdateWidgetGeometry();
  UpdateWidgetFont();
  // Remembers the shape a native widget brings along, such as a text field's beam, before the
  // control's own cursor covers it; crDefault returns to it.
  if (QWidget* native = host_->AsWidget(); native->testAttribute(Qt::WA_SetCursor))
    d_->nativeCursor = native->cursor().shape();
  UpdateWidgetCursor();
  UpdateWidgetPalette();
  w->setEnabled(Enabled());
  UpdateFocusPolicy();
  d_->clientW = ClientWidth();
  d_->clientH = ClientHeight();
  CreateWindowHandle();
  CreateChildHandles();
  // Restore the tab order among the windowed children.
  auto tabs = TabList();
  // Qt links two widgets in tab order only within one window, and a popup child has a window of
  // its own, so each pair is tested first.
  for (size_t i = 1; i < tabs.size(); ++i)
    if (tabs[i - 1]->HandleAllocated() && tabs[i]->HandleAllocated() &&
        tabs[i - 1]->host_->AsWidget()->window() == tabs[i]->host_->AsWidget()->window())
      QWidget::setTabOrder(tabs[i - 1]->host_->AsWidget(), tabs[i]->host_->AsWidget());
  ControlState.Exclude(csCreating);
  if (parent_) UpdateWidgetVisible();
  Perform(WM_CREATE);
}

void TWinControl::CreateChildHandles() {
  for (TControl* c : controls_)
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->HandleNeeded();
}

void TWinControl::DestroyWnd() {
  if (!host_) return;
  // The children go first, while their widgets still exist. Deleting this widget would otherwise
  // take theirs along and leave their hosts registered.
  for (TControl* c : controls_)
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->DestroyWnd();
  for (TControl* c : controls_)
    if (!c->IsWindowed()) {
      auto* g = static_cast<TGraphicControl*>(c);
      // A graphic child's canvas draws on this window, so it is detached before the window goes.
      if (g->canvas_) CanvasAccess::Attach(*g->canvas_, nullptr);
    }
  if (g_caret.owner == ToHandle(host_)) DestroyCaret();
  if (g_captureControl == this) g_captureControl = nullptr;
  {
    std::lock_guard lock(RegistryMutex());
    LiveHosts().erase(host_);
  }
  if (d_->clientCanvas) CanvasAccess::Attach(*d_->clientCanvas, nullptr);
  if (d_->windowCanvas) CanvasAccess::Attach(*d_->windowCanvas, nullptr);
  for (TControlCanvas* c : d_->controlCanvases) CanvasAccess::Attach(*c, nullptr);
  d_->timerIds.clear();
  // The bars are Qt children of the widget and are deleted with it; only the pointers are dropped
  // here. The range and position stay in info.
  for (auto& b : d_->bars) b.widget = nullptr;
  TWidgetHostBase* h = host_;
  // The links in both directions are cut before the widget is touched, so events that Qt sends
  // while hiding or deleting it no longer reach the control.
  host_ = nullptr;
  h->Control = nullptr;
  QWidget* w = h->AsWidget();
  if (h->EventDepth > 0) {
    // Still inside its own event handling: let Qt finish with it first.
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
  } else {
    delete w;
  }
}

void TWinControl::RecreateWnd() {
  // A control without a window needs nothing, as new parameters are read when the window is made.
  // HandleNeeded also brings back the children's windows.
  if (!host_) return;
  DestroyWnd();
  HandleNeeded();
}

// A top-level control's Width includes the border and title that the window system draws, a
// widget's does not: 200 with 4 on either side leaves 192.
int TWinControl::WidgetWidth() const {
  TRect d = WindowDecoration();
  return std::max(0, Width() - d.Left - d.Right);
}

int TWinControl::WidgetHeight() const {
  TRect d = WindowDecoration();
  return std::max(0, Height() - d.Top - d.Bottom);
}

void TWinControl::UpdateClientInset() {
  TRect r = Rect(0, 0, WidgetWidth(), WidgetHeight());
  TRect before = r;
  // The handler shrinks the rectangle to the client area, and the differences are the insets: 200
  // by 100 that comes back as 2, 2, 198, 98 gives 2 on each side.
  Perform(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
  insetLeft_ = r.Left - before.Left;
  insetTop_ = r.Top - before.Top;
  insetRight_ = before.Right - r.Right;
  insetBottom_ = before.Bottom - r.Bottom;
  LayoutScrollBars();
  // A native widget lays its content out inside the frame the layer draws.
  if (host_ && !host_->CustomPainted)
    host_->AsWidget()->setContentsMargins(insetLeft_, insetTop_, insetRight_, insetBottom_);
}

void TWinControl::LayoutScrollBars() {
  auto& h = d_->bars[SB_HORZ];
  auto& v = d_->bars[SB_VERT];
  int thick = kScrollBarSize;
  bool hs = h.widget && h.shown, vs = v.widget && v.shown;
  // The insets must hold the frame alone at this point, since the thickness of the bars is added
  // to them. UpdateClientInset works them out anew before each call. In a widget of 200 by 100
  // with a frame of 2 and two bars of 16, the vertical one stands at 182 and is 80 high, which
  // leaves the corner free.
  int frameR = insetRight_, frameB = insetBottom_;
  if (vs) insetRight_ += thick;
  if (hs) insetBottom_ += thick;
  if (vs) {
    v.widget->setGeometry(WidgetWidth() - frameR - thick, insetTop_, thick,
                          std::max(0, WidgetHeight() - insetTop_ - frameB - (hs ? thick : 0)));
    v.widget->show();
  } else if (v.widget) {
    v.widget->hide();
  }
  if (hs) {
    h.widget->setGeometry(insetLeft_, WidgetHeight() - frameB - thick,
                          std::max(0, WidgetWidth() - insetLeft_ - frameR - (vs ? thick : 0)), thick);
    h.widget->show();
  } else if (h.widget) {
    h.widget->hide();
  }
}

void TWinControl::UpdateWidgetGeometry() {
  if (!host_) return;
  QWidget* w = host_->AsWidget();
  if (IsPopup())
    w->setGeometry(Left(), Top(), Width(), Height());  // on the screen, as the program placed it
  else if (parent_)
    w->setGeometry(parent_->insetLeft_ + Left(), parent_->insetTop_ + Top(), Width(), Height());
  else {
    // A window the user may not resize still takes the size the program gives.
    TRect d = WindowDecoration();
    // An equal minimum and maximum mark a fixed size, to which setGeometry would hold the window,
    // so the fixed size moves first.
    if (w->minimumSize() == w->maximumSize()) w->setFixedSize(WidgetWidth(), WidgetHeight());
    w->setGeometry(Left() + d.Left, Top() + d.Top, WidgetWidth(), WidgetHeight());
  }
}

void TWinControl::UpdateWidgetVisible() {
  if (!host_ || !parent_) return;  // top-level windows show through their form
  QWidget* w = host_->AsWidget();
  if (!IsPopup()) {
    w->setVisible(Visible());
    return;
  }
  // A drop-down shows over its owner's window without taking the activation
  // from it; hidden while active, it hands the activation back to the owner.
  bool show = Visible() && parent_->Showing();
  if (show == w->isVisible()) return;
  // Asked before hiding, since a hidden window is no longer the active one.
  bool wasActive = !show && w->isActiveWindow();
  w->setVisible(show);
  if (show) w->raise();
  if (wasActive && parent_->HandleAllocated() && WidgetOf(parent_)->window()->isVisible())
    ActivateWindowNow(WidgetOf(parent_)->window());
}

void TWinControl::UpdateWidgetFont() {
  // A control that paints itself uses its own font when drawing; only a native widget has to be
  // given one.
  if (host_ && !host_->CustomPainted) host_->AsWidget()->setFont(FontToQFont(*Font()));
}

void TWinControl::UpdateWidgetPalette() {
  if (!host_ || host_->CustomPainted) return;
  QWidget* w = host_->AsWidget();
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, ColorToQColor(Color()));
  // The font's colour is the enabled text's; a disabled control keeps the
  // style's grey text, so the operator sees it cannot be used.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
      pal.setColor(group, role, ColorToQColor(Font()->Color()));
  w->setPalette(pal);
}

void TWinControl::UpdateWidgetCursor() {
  if (!host_) return;
  TCursor cursor = Cursor();
  TControl* m = g_mouseControl;
  // A graphic child under the mouse lends the window its cursor. With crDefault it has none to
  // lend and the window keeps its own.
  if (m && !m->IsWindowed() && m->parent_ == this && m->Cursor() != crDefault) cursor = m->Cursor();
  ShowCursorOn(host_->AsWidget(), cursor, d_->nativeCursor);
}

void TWinControl::InsertControl(TControl* AControl) {
  // The parent and the list are set before any message, because the handlers for colour, font and
  // hint read them from the parent.
  AControl->parent_ = this;
  controls_.push_back(AControl);
  if (AControl->ParentColor()) AControl->Perform(CM_PARENTCOLORCHANGED);
  if (AControl->ParentFont()) AControl->Perform(CM_PARENTFONTCHANGED);
  if (AControl->ParentShowHint()) AControl->Perform(CM_PARENTSHOWHINTCHANGED);
  if (AControl->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(AControl);
    // A negative number means none was given yet. The new control then goes behind its windowed
    // siblings: the third one gets 2. A number set beforehand is kept.
    if (w->tabOrder_ < 0) {
      int n = 0;
      for (TControl* c : controls_)
        if (c != AControl && c->IsWindowed()) ++n;
      w->tabOrder_ = n;
    }
    // True for a control that had its window while it had no parent; leaving another parent
    // destroys the window.
    if (w->HandleAllocated()) {
      // Take the window along; it keeps its widget.
      if (w->IsPopup())
        MakePopupWindow(w->host_->AsWidget(), this);
      else
        w->host_->AsWidget()->setParent(WidgetOf(this));
      w->UpdateWidgetGeometry();
      w->UpdateWidgetVisible();
    } else if (HandleAllocated()) {
      w->HandleNeeded();
    }
  } else {
    AControl->Invalidate();
  }
  if (AControl->Align() == alNone) AControl->UpdateAnchorRules();
  AlignControl(AControl);
  // LParam tells the two uses of this message apart: 1 for a control that was added, 0 for one
  // that was removed.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(controls_.begin(), controls_.end(), AControl);
  if (it == controls_.end()) return;
  // Marked while the control still has its parent; afterwards InvalidateControl would find no
  // window to mark.
  if (!AControl->IsWindowed()) AControl->Invalidate();
  bool hovered = AControl == g_mouseControl;
  if (hovered) g_mouseControl = nullptr;
  if (AControl == g_captureControl) g_captureControl = nullptr;
  controls_.erase(it);
  if (hovered && !AControl->IsWindowed() && !(ComponentState() & csDestroying)) UpdateWidgetCursor();
  AControl->parent_ = nullptr;
  DockClientGone(this, AControl);
  if (AControl->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(AControl);
    // Both this control and the topmost one are told, so that neither goes on treating the leaving
    // window as the focused one.
    FocusControlGone(w);
    if (TWinControl* top = TopLevel(); top && top != this) top->FocusControlGone(w);
    w->DestroyWnd();
  }
  // A parent that is being destroyed neither closes the gap nor reports the change.
  if (!ComponentState() || !(ComponentState() & csDestroying)) {
    Realign();
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  }
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TControl* c : controls_)
    if (c->Owner() == Root) Proc(c);
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  // The search starts at the control itself, so a control contains itself; null gives false.
  for (const TControl* c = Control; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

void TWinControl::Broadcast(TMessage& Message) {
  // A handler may change the list (a click that frees a control).
  std::vector<TControl*> copy = controls_;
  for (TControl* c : copy) {
    // Compares pointers only and does not look into a control that may be gone. A non-zero result
    // ends the round, so later controls do not get the message.
    if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
    c->WindowProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT Msg) {
  TMessage m;
  m.Msg = Msg;
  Broadcast(m);
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) const {
  // Goes from the end of the list, where the topmost control stands, and looks at direct children
  // only. A hidden or refused control does not block the one beneath it.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed() && !AllowWinControls) continue;
    if (!c->Visible() || (!c->Enabled() && !AllowDisabled)) continue;
    if (!PtInRect(c->BoundsRect(), Pos)) continue;
    // The child is asked in its own coordinates: the point 30, 40 is 20, 20 for a child at 10, 20.
    if (c->Perform(CM_HITTEST, 0, MakeLParam(Pos.X - c->Left(), Pos.Y - c->Top())) == 0) continue;
    return c;
  }
  return nullptr;
}

TRect TWinControl::ClientRect() const {
  return Rect(0, 0, std::max(0, WidgetWidth() - insetLeft_ - insetRight_),
              std::max(0, WidgetHeight() - insetTop_ - insetBottom_));
}

TPoint TWinControl::ClientOrigin() const {
  // With a window, Qt knows the real place on the screen. Without one it is worked out from the
  // parents, except for a popup, whose Left and Top are screen coordinates already.
  if (host_) {
    QPoint p = host_->AsWidget()->mapToGlobal(QPoint(insetLeft_, insetTop_));
    return Point(p.x(), p.y());
  }
  TPoint p = parent_ ? parent_->ClientOrigin() : Point(0, 0);
  if (parent_ && !IsPopup()) return Point(p.X + Left() + insetLeft_, p.Y + Top() + insetTop_);
  return Point(Left() + insetLeft_, Top() + insetTop_);
}

bool TWinControl::Showing() const {
  return host_ && host_->AsWidget()->isVisible();
}

bool TWinControl::Focused() const {
  return host_ && QApplication::focusWidget() == host_->AsWidget();
}

bool TWinControl::CanFocus() const {
  // One hidden or disabled ancestor is enough to rule the focus out.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  HandleNeeded();
  if (!CanFocus()) throw Exception("Cannot focus a disabled or invisible window");
  // The focus moves first (kill-focus, set-focus); the set-focus tells the
  // form, which then raises the exit and enter messages. A window that is not
  // the active one gets no focus events: its form hears of it directly.
  QWidget* w = host_->AsWidget();
  // Moving the focus runs handlers that may free this control, so the flag is kept in a local and
  // tested before a member is used again.
  auto alive = d_->alive;
  // An active window hears of the move through its focus events, whatever
  // they do meanwhile: a field that refuses to be left takes the focus back
  // and reports why in a box, which leaves the window inactive. Told again
  // here, the form would move the focus out of that field once more.
  const bool wasActive = w->window()->isActiveWindow();
  w->setFocus(Qt::OtherFocusReason);
  if (!*alive) return;
  // Focus moving into a drop-down, or from one back to its owner, moves the
  // activation with it, as the focus does between top-level windows.
  QWidget* active = QApplication::activeWindow();
  QWidget* win = w->window();
  if (active && active != win && win->isVisible() && (IsPopupWindow(win) || IsPopupWindow(active))) {
    ActivateWindowNow(win);
    if (!*alive) return;
  }
  if (!wasActive && !w->window()->isActiveWindow())
    if (TWinControl* top = TopLevel()) top->SetFocusedControl(this);
}

// Both do nothing here. SetFocus and RemoveControl call them on the topmost control, which may
// override them to keep track of the focus.
bool TWinControl::SetFocusedControl(TWinControl*) { return false; }
void TWinControl::FocusControlGone(TWinControl*) {}

void TWinControl::SetTabStop(bool v) {
  if (v == tabStop_) return;
  tabStop_ = v;
  UpdateFocusPolicy();
  Perform(CM_TABSTOPCHANGED);
}

void TWinControl::UpdateFocusPolicy() {
  if (!host_) return;
  // Qt gives the focus on a press only to native widgets; for controls that paint themselves this
  // policy leaves the press out. Tab and press are independent, hence the four combinations.
  const bool press = !host_->CustomPainted && FocusOnPress();
  host_->AsWidget()->setFocusPolicy(tabStop_ ? (press ? Qt::StrongFocus : Qt::TabFocus)
                                             : (press ? Qt::ClickFocus : Qt::NoFocus));
}

int TWinControl::TabOrder() const {
  if (!parent_) return -1;
  // The rank among the siblings, not the stored number: stored orders 3, 7 and 9 read as 0, 1 and
  // 2.
  auto tabs = parent_->TabList();
  auto it = std::find(tabs.begin(), tabs.end(), this);
  return it == tabs.end() ? -1 : static_cast<int>(it - tabs.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (!parent_) {
    // Kept until InsertControl, which leaves a number that is not negative alone.
    tabOrder_ = v;
    return;
  }
  auto tabs = parent_->TabList();
  tabs.erase(std::find(tabs.begin(), tabs.end(), this));
  // Clamped after the control was taken out, so a number too large puts it last. Everyone is then
  // numbered anew: moving C to 0 in A, B, C gives C 0, A 1, B 2.
  v = std::clamp(v, 0, static_cast<int>(tabs.size()));
  tabs.insert(tabs.begin() + v, this);
  for (size_t i = 0; i < tabs.size(); ++i) tabs[i]->tabOrder_ = static_cast<int>(i);
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* c : controls_)
    if (c->IsWindowed()) list.push_back(static_cast<TWinControl*>(c));
  // The sort is stable, so siblings with equal numbers keep their order in the control list.
  std::stable_sort(list.begin(), list.end(),
                   [](TWinControl* a, TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  return list;
}

namespace {
// Each control comes before the ones inside it. Tab stops are not singled out here; SelectNext
// does that when asked to.
void CollectTabStops(const TWinControl* c, std::vector<TWinControl*>& out) {
  for (TWinControl* w : c->TabList()) {
    out.push_back(w);
    CollectTabStops(w, out);
  }
}
}  // namespace

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  std::vector<TWinControl*> all;
  CollectTabStops(this, all);
  if (all.empty()) return;
  auto it = std::find(all.begin(), all.end(), CurControl);
  size_t n = all.size();
  // A control not in the list starts the search one step outside: forward begins at the first
  // entry, backward at the last.
  size_t start = it == all.end() ? (GoForward ? n - 1 : 0) : static_cast<size_t>(it - all.begin());
  for (size_t step = 1; step <= n; ++step) {
    // Wraps round in both directions. Adding n first keeps the unsigned subtraction from going
    // below zero: with four controls, one step back from 0 is (0 + 4 - 1) % 4 = 3.
    size_t i = GoForward ? (start + step) % n : (start + n - step % n) % n;
    TWinControl* c = all[i];
    if (c == CurControl) break;
    if (CheckTabStop && !c->TabStop()) continue;
    if (!c->CanFocus()) continue;
    c->SetFocus();
    return;
  }
}

void TWinControl::DisableAlign() { ++alignLevel_; }

void TWinControl::EnableAlign() {
  // Calls nest, and only the one that brings the level to zero aligns, and only if somebody asked
  // in the meantime.
  if (--alignLevel_ == 0 && alignPending_) Realign();
}

// Null stands for no particular control; all of them are placed.
void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* AControl) {
  if (alignLevel_ > 0) {
    alignPending_ = true;
    return;
  }
  alignPending_ = false;
  DoAlign(AControl);
}

void TWinControl::DoAlign(TControl* AControl) {
  // While the level is raised, the SetBounds calls on the children only mark an alignment as
  // pending instead of starting another one inside this one.
  DisableAlign();
  TRect r = ClientRect();
  try {
    AdjustClientRect(r);
    AlignControls(AControl, r);
    DockSiteAligned(this);
  } catch (...) {
    --alignLevel_;
    throw;
  }
  // Lowered directly, not through EnableAlign, which would see the marks left by this very run and
  // align again.
  --alignLevel_;
  alignPending_ = false;
}

void TWinControl::AlignControls(TControl* AControl, TRect& R) {
  // Each group cuts its strip off R for the next. In 300 by 200, a top control 30 high and a left
  // one 50 wide leave the client control 250 by 170 at 50, 30.
  static constexpr TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign a : order) {
    std::vector<TControl*> list;
    // Put in first, the control that caused this wins a tie, since the sort below is stable.
    if (AControl && AControl->Align() == a && AControl->Visible()) list.push_back(AControl);
    for (TControl* c : controls_)
      if (c != AControl && c->Align() == a && c->Visible()) list.push_back(c);
    // The control nearest to the edge comes first. For the bottom and the right the far edge is
    // negated, so the largest one sorts lowest.
    auto key = [a](TControl* c) {
      switch (a) {
        case alTop: return c->Top();
        case alBottom: return -(c->Top() + c->Height());
        case alLeft: return c->Left();
        case alRight: return -(c->Left() + c->Width());
        default: return 0;
      }
    };
    std::stable_sort(list.begin(), list.end(), [&](TControl* x, TControl* y) { return key(x) < key(y); });
    for (TControl* c : list) {
      int w = R.Right - R.Left, h = R.Bottom - R.Top;
      switch (a) {
        case alTop:
          c->SetBounds(R.Left, R.Top, w, c->Height());
          // The height is read again after SetBounds, which may have granted another size than
          // asked for.
          R.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(R.Left, R.Bottom - c->Height(), w, c->Height());
          R.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(R.Left, R.Top, c->Width(), h);
          R.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(R.Right - c->Width(), R.Top, c->Width(), h);
          R.Right -= c->Width();
          break;
        default:
          // R is not reduced, so several client controls lie on top of each other in the same
          // area.
          c->SetBounds(R.Left, R.Top, w, h);
          break;
      }
    }
  }
}

void TWinControl::ParentResized(int oldW, int oldH) {
  int newW = ClientWidth(), newH = ClientHeight();
  int dx = newW - oldW, dy = newH - oldH;
  if (dx == 0 && dy == 0) return;
  DisableAlign();
  for (TControl* c : std::vector<TControl*>(controls_)) {
    if (c->Align() != alNone) continue;
    TAnchors a = c->Anchors();
    int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
    // When the client area grows from 300 to 400, a control at 200, 80 wide, with a right margin
    // of 20 moves to 300 if anchored right only, becomes 180 wide if anchored on both sides, and
    // moves by half the growth to 250 if on neither.
    if (a.Contains(akRight)) {
      if (a.Contains(akLeft))
        w = std::max(0, newW - c->anchorRight_ - l);
      else
        l = newW - c->anchorRight_ - w;
    } else if (!a.Contains(akLeft)) {
      l += dx / 2;
    }
    if (a.Contains(akBottom)) {
      if (a.Contains(akTop))
        h = std::max(0, newH - c->anchorBottom_ - t);
      else
        t = newH - c->anchorBottom_ - h;
    } else if (!a.Contains(akTop)) {
      t += dy / 2;
    }
    c->SetBounds(l, t, w, h);
  }
  // The requests these moves made are dropped here; controls with an alignment were skipped above
  // and are not placed by this method.
  --alignLevel_;
  alignPending_ = false;
}

void TWinControl::BoundsChanged(bool sizeChanged) {
  // The insets depend on the size and have to be right before WM_SIZE reports the client size
  // below. A pure move leaves them as they are.
  if (sizeChanged && host_) UpdateClientInset();
  UpdateWidgetGeometry();
  if (sizeChanged) Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
}

void TWinControl::Invalidate() {
  if (!host_) return;
  // Marks the whole widget including frame and scroll bars, unlike a graphic control, which marks
  // its rectangle on the parent.
  const QRect all(QPoint(0, 0), host_->AsWidget()->size());
  host_->Dirty += all;
  d_->eraseNeeded = true;
  host_->UpdateArea(all);
}

void TWinControl::Update() {
  if (!host_ || !host_->Drawing()) return;
  if (host_->CustomPainted) HostPaint();
  host_->RepaintArea(QRect(QPoint(0, 0), host_->AsWidget()->size()));
}

// ---- scroll bars

int TWinControl::SetScrollInfo(int Bar, const TScrollInfo& Info, bool) {
  if (Bar != SB_HORZ && Bar != SB_VERT) return 0;
  // A native widget's bar follows its content; only its position is set.
  if (QScrollBar* sb = NativeBar(host_, Bar)) {
    if (Info.fMask & SIF_POS) sb->setValue(Info.nPos);
    return sb->value();
  }
  auto& b = d_->bars[Bar];
  if (Info.fMask & SIF_RANGE) {
    b.info.nMin = Info.nMin;
    b.info.nMax = Info.nMax;
  }
  if (Info.fMask & SIF_PAGE) b.info.nPage = Info.nPage;
  if (Info.fMask & SIF_POS) b.info.nPos = Info.nPos;
  // The last top position, at which the last page just fits: a range of 0 to 99 with a page of 10
  // ends at 90. A page of 0 or 1 lets the position reach nMax.
  int maxPos = b.info.nMax - std::max<int>(0, static_cast<int>(b.info.nPage) - 1);
  if (maxPos < b.info.nMin) maxPos = b.info.nMin;
  // Done on every call for these bars, so a smaller range or a larger page also pulls the present
  // position back.
  b.info.nPos = std::clamp(b.info.nPos, b.info.nMin, maxPos);
  if (b.widget) {
    QSignalBlocker block(b.widget);
    b.widget->setRange(b.info.nMin, maxPos);
    b.widget->setPageStep(std::max<int>(1, static_cast<int>(b.info.nPage)));
    b.widget->setSingleStep(1);
    b.widget->setValue(b.info.nPos);
    b.widget->setEnabled(maxPos > b.info.nMin);
  }
  // A bar with nothing to scroll goes and gives its space to the client
  // area, unless asked to stay disabled; it comes back with a range.
  if (Info.fMask & (SIF_RANGE | SIF_PAGE)) {
    bool empty = maxPos <= b.info.nMin;
    if (empty && b.shown && !(Info.fMask & SIF_DISABLENOSCROLL)) {
      ShowScrollBar(Bar, false);
      // Set after the call, because ShowScrollBar clears it. It marks a bar hidden for lack of
      // range, so one that the program hid does not come back by itself.
      b.hiddenByRange = true;
    } else if (!empty && b.hiddenByRange) {
      ShowScrollBar(Bar, true);
    }
  }
  return b.info.nPos;
}

bool TWinControl::GetScrollInfo(int Bar, TScrollInfo& Info) const {
  if (Bar != SB_HORZ && Bar != SB_VERT) return false;
  if (QScrollBar* sb = NativeBar(host_, Bar)) {
    // The classic bar's range runs to the last item; the toolkit's to the
    // last top position.
    const int page = std::max(1, sb->pageStep());
    if (Info.fMask & SIF_RANGE) {
      Info.nMin = sb->minimum();
      // Undoes the sum in SetScrollInfo: a largest position of 90 with a page of 10 is reported as
      // a range up to 99.
      Info.nMax = sb->maximum() + page - 1;
    }
    if (Info.fMask & SIF_PAGE) Info.nPage = static_cast<UINT>(page);
    if (Info.fMask & SIF_POS) Info.nPos = sb->value();
    if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = sb->sliderPosition();
    return true;
  }
  const auto& b = d_->bars[Bar];
  if (Info.fMask & SIF_RANGE) {
    Info.nMin = b.info.nMin;
    Info.nMax = b.info.nMax;
  }
  if (Info.fMask & SIF_PAGE) Info.nPage = b.info.nPage;
  if (Info.fMask & SIF_POS) Info.nPos = b.info.nPos;
  if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = b.info.nTrackPos;
  return true;
}

int TWinControl::GetScrollPos(int Bar) const {
  if (Bar != SB_HORZ && Bar != SB_VERT) return 0;
  if (QScrollBar* sb = NativeBar(host_, Bar)) return sb->value();
  return d_->bars[Bar].info.nPos;
}

int TWinControl::SetScrollPos(int Bar, int Pos, bool Redraw) {
  // Read before the change, since the caller gets the old position back; the new one may be
  // clamped by SetScrollInfo.
  int old = GetScrollPos(Bar);
  TScrollInfo si;
  si.fMask = SIF_POS;
  si.nPos = Pos;
  SetScrollInfo(Bar, si, Redraw);
  return old;
}

void TWinControl::ShowScrollBar(int Bar, bool Show) {
  for (int b = 0; b < 2; ++b) {
    if (Bar != b && Bar != SB_BOTH) continue;
    // A direct call settles the matter, even if nothing changes on the screen: the bar no longer
    // returns by itself when a range appears.
    d_->bars[b].hiddenByRange = false;
    if (d_->bars[b].shown == Show) continue;
    d_->bars[b].shown = Show;
    // A bar exists only if the style asked for it when the window was made; otherwise just the
    // wish is noted. Showing or hiding one changes the client area, so the insets are redone and
    // the size is reported.
    if (host_ && d_->bars[b].widget) {
      UpdateClientInset();
      Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
    }
  }
}

// ---------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
TCustomControl::~TCustomControl() = default;

void TCustomControl::Dispatch(TMessage& M) { TWinControl::Dispatch(M); }

// ---------------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& M) {
  if (M.Msg == WM_PAINT) {
    if (!canvas_) Canvas();
    // Not painted while being destroyed, when the derived class may already be gone.
    if (!(ComponentState() & csDestroying)) Paint();
    return;
  }
  TControl::Dispatch(M);
}

void RegisterGraphicsClasses();
void RegisterControlsClasses();
void RegisterStdCtrlsClasses();
void RegisterExtCtrlsClasses();
void RegisterComCtrlsClasses();
void RegisterButtonsClasses();
void RegisterDialogsClasses();
void RegisterMenusClasses();
void RegisterActionClasses();
void RegisterGridsClasses();
void RegisterNotebookClasses();
void RegisterTreeViewClasses();
void RegisterHeaderCtrlClasses();

namespace {
// Every program that places a control links this object, and with it the
// standard controls' classes for its descriptions.
const bool visualClasses = (AddStandardClasses([] {
                              // The comma after the call makes it part of an initialiser, so it
                              // runs with the static objects. A new group of controls needs its
                              // declaration above and its call in this list.
                              RegisterGraphicsClasses();
                              RegisterControlsClasses();
                              RegisterStdCtrlsClasses();
                              RegisterExtCtrlsClasses();
                              RegisterComCtrlsClasses();
                              RegisterButtonsClasses();
                              RegisterDialogsClasses();
                              RegisterMenusClasses();
                              RegisterActionClasses();
                              RegisterGridsClasses();
                              RegisterNotebookClasses();
                              RegisterTreeViewClasses();
                              RegisterHeaderCtrlClasses();
                            }),
                            true);
}  // namespace
