/*
 * Runs a Windows-style control tree on top of Qt widgets. A Qt event reaches the widget's host,
 * TWinControl::HostEvent turns it into a window message, and the message passes through
 * WindowProc, WndProc and Dispatch to DefaultHandler, which hands the original event back to Qt.
 * Controls without a window get mouse messages, painting and cursor from their windowed parent,
 * and custom painting goes to a backing image that the paint event copies to the screen. Hover,
 * capture, focus and caret are main-thread globals, while the set of live windows is locked.
 * Handlers may destroy the control they run for, so a shared alive flag is tested after calls.
 */
#include "platform/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <map>
#include <optional>
#include <mutex>
#include <unordered_set>

#include "platform/controls_host.h"
#include "platform/forms.h"
#include "platform/graphics_qt.h"
#include "platform/menus.h"

// ---------------------------------------------------------------- helpers

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  // Shift and Ctrl are read from the keyboard as it is now, but Alt comes from the message, where
  // the key translation has put AltMask. A caller that builds key data by hand must therefore set
  // that bit itself for Alt to be seen.
  TShiftState s;
  auto mods = QGuiApplication::queryKeyboardModifiers();
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (KeyData & AltMask) s.Include(ssAlt);
  return s;
}

// The reverse of MouseKeys: MK_SHIFT | MK_LBUTTON gives ssShift and ssLeft. Mouse messages have no
// bit for Alt, so that one is asked from the keyboard at the time of the call.
TShiftState KeysToShiftState(WORD Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) s.Include(ssAlt);
  return s;
}

// A hint may hold two texts split by the first bar: "Save|Writes the file" gives "Save" here and
// "Writes the file" from GetLongHint. Without a bar both return the whole text.
String GetShortHint(const String& Hint) {
  auto p = Hint.find('|');
  return p == String::npos ? Hint : Hint.substr(0, p);
}

String GetLongHint(const String& Hint) {
  auto p = Hint.find('|');
  return p == String::npos ? Hint : Hint.substr(p + 1);
}

// Looks for the first single ampersand and compares the character after it, ignoring case. A
// doubled ampersand is a literal one and is skipped as a pair: in "A && &B" the scan jumps over
// positions 2 and 3, finds the one at 5 and compares with B. Later mnemonics are not looked at,
// and an ampersand at the very end counts for nothing.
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

namespace {

// ---- live windows, so that handles can be checked and posted to from any thread
std::mutex& RegistryMutex() {
  // A local static is built on first use, so the registry works whatever the order in which
  // globals are constructed. LiveHosts below does the same and must be touched with this mutex
  // held.
  static std::mutex m;
  return m;
}
std::unordered_set<TWidgetHostBase*>& LiveHosts() {
  static std::unordered_set<TWidgetHostBase*> s;
  return s;
}

// A handle is the address of the widget host, not of the control. It stands for one window: after
// RecreateWnd the control has to be asked for its handle again. A handle from outside must be
// found in LiveHosts before the pointer is followed.
HWND ToHandle(TWidgetHostBase* h) { return reinterpret_cast<HWND>(h); }
TWidgetHostBase* FromHandle(HWND h) { return reinterpret_cast<TWidgetHostBase*>(h); }

// The number is drawn from Qt at program start, so it is not a compile-time constant and cannot be
// a case label; HostEvent compares it in its default branch.
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

// Carries a posted message through Qt's event queue. Qt owns the event once it is posted and
// deletes it after delivery, so the message is held by value.
class PostedMessageEvent : public QEvent {
public:
  explicit PostedMessageEvent(const TMessage& m) : QEvent(kPostedMessage), msg(m) {}
  TMessage msg;
};

// Main-thread state of the mouse and focus.
TControl* g_mouseControl = nullptr;
// May be a control without a window. While it is set, hover tracking stands still and a parent
// sends mouse messages to its captured graphic child wherever the mouse is. SetCaptureControl
// changes it and reports the loss; the destruction paths just clear it.
TControl* g_captureControl = nullptr;
// The window that last got the focus, which FocusIn passes on as the one losing it. QPointer turns
// null when the widget is deleted, so a dead window is not reported.
QPointer<QWidget> g_lastFocus;
// Where the mouse was last seen, and the window it was over.
QPoint g_mousePos;
// False until the first mouse event has been seen; GetCursorPos asks the system until then.
bool g_mousePosKnown = false;
QPointer<QWidget> g_mouseWidget;

// There is one caret for the whole program, so creating it for a window takes it from the former
// owner. The host keeps a copy of its rectangle and shown state, which is what the paint event
// reads.
struct CaretState {
  HWND owner = nullptr;
  int w = 0, h = 0, x = 0, y = 0;
  int hideCount = 1;  // shown when 0
  bool phase = true;
  QTimer* blink = nullptr;
} g_caret;

// Right and Bottom of a TRect lie just outside it: Left 2 and Right 5 make a width of 3.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

// Letters, digits and function keys are mapped by offset, since both sides number them in one run;
// the rest go through the table. The keypad flag parts keys that share a Qt code: 5 on the keypad
// gives VK_NUMPAD0 + 5, in the top row '5'. The result 0 means no virtual key: a press then yields
// character messages alone, and a release goes straight to Qt.
WORD QtKeyToVk(const QKeyEvent* e) {
  int k = e->key();
  bool keypad = e->modifiers() & Qt::KeypadModifier;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<WORD>('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9)
    return static_cast<WORD>(keypad ? VK_NUMPAD0 + (k - Qt::Key_0) : '0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0xBB;
    case Qt::Key_Plus: return keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : 0xBE;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    // These three letters return the same codes as the right bracket, the apostrophe and the back
    // quote above, so a key-down handler cannot tell them apart by code. The character message
    // that follows carries the real letter.
    case Qt::Key_Aring: return 0xDD;
    case Qt::Key_Adiaeresis: return 0xDE;
    case Qt::Key_Odiaeresis: return 0xC0;
    default: return 0;
  }
}

// Packs buttons and modifiers for the low word of a mouse message's WParam. Alt and any further
// mouse buttons have no bit here and are dropped.
WORD MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WORD k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

}  // namespace

// Several cursors share a shape, and one without a case, crDefault among them, becomes the arrow.
// A caller that wants crDefault to mean the inherited or native cursor has to deal with it first,
// as ShowCursorOn does.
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

namespace {

void NoteMousePos(QPoint global, QWidget* over) {
  g_mousePos = global;
  g_mousePosKnown = true;
  g_mouseWidget = over;
}

// Shows c on w; crDefault gives w back its native cursor, or the one it
// inherits.
void ShowCursorOn(QWidget* w, TCursor c, std::optional<Qt::CursorShape> native = std::nullopt) {
  if (!w) return;
  if (c == crDefault && !native) {
    if (w->testAttribute(Qt::WA_SetCursor)) w->unsetCursor();
    return;
  }
  Qt::CursorShape shape = c == crDefault ? *native : CursorShapeOf(c);
  // WM_SETCURSOR comes through here as the mouse moves, so the cursor is set only when something
  // changes. A widget without a cursor of its own is given one even if the inherited shape is the
  // same, because the parent's may change later.
  if (!w->testAttribute(Qt::WA_SetCursor) || w->cursor().shape() != shape) w->setCursor(shape);
}

// A graphic control has no window: its cursor shows on its parent's while the
// mouse is over it.
void UpdateGraphicCursor(TControl* c) {
  if (c && !c->IsWindowed() && c->Parent()) c->Parent()->Perform(CM_CURSORCHANGED);
}

// The global is changed first, because the parents choose their cursor from it in
// UpdateWidgetCursor. Then the old control hears that the mouse left and the new one that it
// entered. Both messages run handlers that may move the hover or free the new control, which
// clears the global, so it is compared again before the enter message and before the hint.
void SetMouseControl(TControl* c) {
  if (c == g_mouseControl) return;
  TControl* old = g_mouseControl;
  g_mouseControl = c;
  UpdateGraphicCursor(old);
  UpdateGraphicCursor(c);
  if (old) Guarded(old, [&] { old->Perform(CM_MOUSELEAVE); });
  if (c && g_mouseControl == c) {
    Guarded(c, [&] { c->Perform(CM_MOUSEENTER); });
    if (g_mouseControl == c) Application->DoMouseEnterHint(c);
  }
}

// The wheel message lies outside this range. It is therefore not passed to graphic children by
// position, which suits it, as it carries screen and not client coordinates.
bool IsMouseMsg(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

}  // namespace

// Lets code outside TWinControl reach the window host of a control. The result is null while the
// control has no window.
struct ControlsInternals {
  static TWidgetHostBase* Host(TWinControl* c) { return c->host_; }
};

// Null for a plain Qt widget, such as the scroll bars made in CreateWnd, and for a null pointer,
// so callers can pass whatever widget has the focus.
TWidgetHostBase* HostOf(QWidget* w) { return dynamic_cast<TWidgetHostBase*>(w); }

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
  // Messages enter through this function object and not through WndProc directly, so replacing it
  // puts a hook before all the control's own handling. Perform and the parent's forwarding both
  // call it.
  WindowProc = [this](TMessage& m) { WndProc(m); };
  font_->OnChange = [this](TObject* s) { FontChanged(s); };
}

TControl::~TControl() {
  SetComponentState(csDestroying, true);
  Application->ControlDestroyed(this);
  // The parent forgets it as the hovered control and takes its cursor back.
  if (parent_) parent_->RemoveControl(this);
  // With a parent, RemoveControl has already cleared both globals. These lines are for a control
  // that has none.
  if (g_mouseControl == this) g_mouseControl = nullptr;
  if (g_captureControl == this) g_captureControl = nullptr;
}

// A move takes the control out of the old parent before it enters the new one. Leaving destroys
// the window of a windowed control, and InsertControl makes another if the new parent has a window
// by then. Null just detaches the control.
void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  if (AParent == this) throw Exception("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

// A value that is not a windowed control, or null, changes nothing: the control keeps its present
// parent.
void TControl::SetParentComponent(TComponent* Value) {
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

// Negative sizes become 0, and unchanged bounds end the call, which stops the loop between a
// control and the events its own move causes.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  bool sized = AWidth != width_ || AHeight != height_;
  // A graphic control is drawn on its parent, so the old place is marked for repainting before the
  // fields change and the new place after. With one of the two missing, a stale picture would stay
  // behind or the new one would not appear.
  if (!IsWindowed() && parent_) InvalidateControl(visible_, false);
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  // A move made by the program sets new anchor margins. While the parent has alignment disabled,
  // as it does in ParentResized, the margins stay as they are, or each resize would overwrite the
  // very distances it is meant to keep.
  if (parent_ && !parent_->AlignDisabled() && align_ == alNone) UpdateAnchorRules();
  BoundsChanged(sized);
  if (!IsWindowed() && parent_) InvalidateControl(visible_, false);
  // An aligned control does not keep the bounds it was given: the parent lays out again. When the
  // parent itself set them during AlignControls, the request is merely noted and then dropped by
  // DoAlign, so there is no recursion.
  if (align_ != alNone) RequestAlign();
}

void TControl::BoundsChanged(bool sizeChanged) {
  if (sizeChanged) Resize();
}

TRect TControl::ClientRect() const { return Rect(0, 0, width_, height_); }

// The frame is the difference between outer and client size and is kept: width 200 with client
// width 180 and a wanted 300 gives 320.
void TControl::SetClientWidth(int v) { SetWidth(width_ - ClientWidth() + v); }
void TControl::SetClientHeight(int v) { SetHeight(height_ - ClientHeight() + v); }

// Adds up positions through the parents. A control without a parent takes its own position as
// screen coordinates. TWinControl overrides this to include its frame, so a graphic child starts
// at the client area and not at the widget's corner.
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
  // Anchor margins are not kept up while the control is aligned, so they are taken afresh from
  // where alignment left it.
  if (v == alNone) UpdateAnchorRules();
}

void TControl::SetAnchors(TAnchors v) {
  if (v == anchors_) return;
  anchors_ = v;
  UpdateAnchorRules();
}

// Stores the distance to the parent's right and bottom edges. With a parent 400 wide, a control at
// 300 that is 80 wide gets 20; when the parent grows to 500, a right anchor places it at 500 - 20
// - 80 = 400. Without a parent there is nothing to measure.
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
  VisibleChanging();
  visible_ = v;
  Perform(CM_VISIBLECHANGED, v ? 1 : 0);
  if (IsWindowed()) {
    static_cast<TWinControl*>(this)->UpdateWidgetVisible();
  } else if (parent_) {
    // When hiding, visible_ is already false and Invalidate would return without marking anything.
    // Passing true makes the parent repaint the spot where the control stood.
    InvalidateControl(true, false);
  }
  if (align_ != alNone) RequestAlign();
}

// Parents are shown first, from the outermost inwards, since a control in a hidden parent would
// not appear.
void TControl::Show() {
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

// Setting a colour ends following the parent even if the colour is the one already shown. The flag
// is cleared outside the comparison for that reason.
void TControl::SetColor(TColor v) {
  if (v != color_) {
    color_ = v;
    Perform(CM_COLORCHANGED);
  }
  parentColor_ = false;
}

void TControl::SetParentColor(bool v) {
  if (v == parentColor_) return;
  parentColor_ = v;
  if (v && parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetFont(const TFont* v) {
  if (v) font_->Assign(*v);
}

void TControl::SetParentFont(bool v) {
  if (v == parentFont_) return;
  parentFont_ = v;
  if (v && parent_) Perform(CM_PARENTFONTCHANGED);
}

// Called for each change of the font object, including changes to its single properties.
// updatingParentFont_ tells the copy taken from the parent from a change of the control's own,
// which ends following the parent.
void TControl::FontChanged(TObject*) {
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
  // A graphic control has no widget on which the message above could set a cursor. If the mouse is
  // over it, its parent must choose again.
  if (g_mouseControl == this) UpdateGraphicCursor(this);
}

TPopupMenu* TControl::PopupMenu() const { return static_cast<TPopupMenu*>(popupMenu_); }

// The control does not own the menu. FreeNotification has the menu report its destruction, and
// Notification then clears the pointer; the old menu is told to stop reporting before the pointer
// changes.
void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == popupMenu_) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (menu) menu->FreeNotification(this);
}

void TControl::ShowPopupMenu(int screenX, int screenY) {
  TPopupMenu* menu = PopupMenu();
  if (!menu || !menu->AutoPopup) return;
  // Set before the menu opens, so that item handlers can ask which control the menu was opened
  // for.
  menu->PopupComponent = this;
  menu->Popup(screenX, screenY);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

bool TControl::MouseCapture() const { return g_captureControl == this; }

void TControl::SetMouseCapture(bool v) {
  // Releasing a capture that this control does not hold does nothing, so it cannot take the
  // capture away from another control.
  if (v == MouseCapture()) return;
  SetCaptureControl(v ? this : nullptr);
}

// Runs the message at once on the calling thread, past Qt's queue, and returns what the handler
// left in Result. The control may be gone afterwards if a handler frees it.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  WindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }

// A click needs a left press and a left release, with the release inside the client area. Capture
// makes the release arrive even when the mouse has left: pressed at 10,10 and released at -5,10
// there is a MouseUp but no Click. The second press of a double click calls DblClick and also
// marks the control as clicked, so its release gives a Click as well.
void TControl::MouseMessage(TMessage& M, TMouseButton Button, bool down, bool dbl) {
  // The two halves of LParam are read as signed numbers, because with the mouse captured a
  // position left of or above the control is negative.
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
    bool clicked = ControlState.Contains(csClicked) && Button == mbLeft;
    if (ControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    // Cleared before Click runs: the handler may open a dialog or otherwise process events, and a
    // further release must not click again.
    if (Button == mbLeft) ControlState.Exclude(csClicked);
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
    // The popup comes last, after the native handling and MouseUp, and needs screen coordinates
    // while the message has client ones.
    case WM_RBUTTONUP:
      DefaultHandler(M);
      MouseMessage(M, mbRight, false, false);
      if (popupMenu_) {
        TPoint p = ClientToScreen(Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)));
        ShowPopupMenu(p.X, p.Y);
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
    // An unhandled wheel turn climbs from parent to parent until one of them reports it handled.
    // The position is in screen coordinates and can be passed on unchanged. DefaultHandler is left
    // out here; HostEvent gives the event to Qt itself when Result is still 0.
    case WM_MOUSEWHEEL: {
      TShiftState shift = KeysToShiftState(M.WParamLo());
      int delta = static_cast<SHORT>(M.WParamHi());
      TPoint pos = Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
      if (DoMouseWheel(shift, delta, pos)) {
        M.Result = 1;
      } else if (parent_) {
        M.Result = parent_->Perform(M.Msg, M.WParam, M.LParam);
      }
      return;
    }
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
      Invalidate();
      return;
    // A nonzero WParam says that LParam holds the colour; otherwise the parent is asked. The field
    // is set directly because SetColor would end following the parent.
    case CM_PARENTCOLORCHANGED:
      if (parentColor_ && parent_) {
        TColor c = M.WParam ? static_cast<TColor>(M.LParam) : parent_->Color();
        if (c != color_) {
          color_ = c;
          Perform(CM_COLORCHANGED);
        }
      }
      return;
    case CM_PARENTFONTCHANGED:
      if (parentFont_ && parent_) {
        // While this is set FontChanged knows the change comes from the parent. It is reset on an
        // exception too, or a later change of the control's own font would be taken for the
        // parent's.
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
    // 1 means the point belongs to the control. A shape with holes can answer 0, and ControlAtPos
    // then goes on to the control beneath.
    case CM_HITTEST:
      M.Result = 1;
      return;
    case WM_CONTEXTMENU:
      if (popupMenu_) {
        ShowPopupMenu(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
        M.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  DefaultHandler(M);
}

// A control without a window has no native handling. TWinControl overrides this to let Qt process
// the event.
void TControl::DefaultHandler(TMessage& Message) {}


void TControl::Click() {
  if (OnClick) OnClick(this);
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

bool TControl::DoMouseWheel(TShiftState, int, TPoint) { return false; }

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// Marks the control's rectangle on the parent's widget. Widget coordinates include the parent's
// frame: with an inset of 2 and Left 10 the area begins at 12. Dirty makes the next HostPaint draw
// again, while update asks Qt for the paint event, and both are needed: without Dirty the old
// image would just be copied once more.
void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
  if (!parent_ || !parent_->HandleAllocated()) return;
  if (!isVisible && !visible_) return;
  TWidgetHostBase* h = ControlsInternals::Host(parent_);
  QRect r(parent_->insetLeft_ + left_, parent_->insetTop_ + top_, width_, height_);
  h->Dirty += r;
  h->AsWidget()->update(r);
}

void TControl::Invalidate() { InvalidateControl(visible_, ControlStyle.Contains(csOpaque)); }

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// The order of controls_ is the stacking order, the last one on top: PaintControls goes through it
// forwards and ControlAtPos backwards. The widget has to be raised as well, since Qt keeps its own
// order for windows. Without a parent only the widget is raised.
void TControl::BringToFront() {
  if (!parent_) {
    if (IsWindowed()) {
      auto* w = static_cast<TWinControl*>(this);
      if (w->HandleAllocated()) w->Widget()->raise();
    }
    return;
  }
  auto& v = parent_->controls_;
  v.erase(std::find(v.begin(), v.end(), this));
  v.push_back(this);
  if (IsWindowed() && static_cast<TWinControl*>(this)->HandleAllocated())
    static_cast<TWinControl*>(this)->Widget()->raise();
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::find(v.begin(), v.end(), this));
  v.insert(v.begin(), this);
  if (IsWindowed() && static_cast<TWinControl*>(this)->HandleAllocated())
    static_cast<TWinControl*>(this)->Widget()->lower();
  Invalidate();
}

// Returns the control itself when it has no parent, so callers that want another window compare
// with this. Null if the outermost control has no window of its own kind.
TWinControl* TControl::TopLevel() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return c->IsWindowed() ? const_cast<TWinControl*>(static_cast<const TWinControl*>(c)) : nullptr;
}

// ---------------------------------------------------------------- TWinControl

struct TWinControl::Impl {
  // Outlives the control. Code that calls a handler copies this pointer first and tests the value
  // afterwards, before it touches a member; the destructor sets it to false.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::unique_ptr<TCanvas> clientCanvas;
  std::unique_ptr<TCanvas> windowCanvas;
  std::map<int, UINT> timerIds;  // Qt timer -> window timer id
  // Index 0 is the horizontal bar and 1 the vertical one. The numbers in info are the authority
  // and outlast the window; the widget is their display and is null without a window or without
  // the matching style bit.
  struct Bar {
    TScrollInfo info;
    bool shown = false;
    QScrollBar* widget = nullptr;
  } bars[2];
  // The Qt event being translated and the message whose default handling runs it.
  QEvent* nativeEvent = nullptr;
  UINT nativeMsg = 0;
  // The cursor a native widget shows of its own (an edit's I-beam).
  std::optional<Qt::CursorShape> nativeCursor;
  // Set when DefaultHandler has given the event to Qt, so one event is not processed twice.
  // HostEvent also reads it to learn whether Qt still has to see the event.
  bool nativeRan = false;
  int clientW = 0, clientH = 0;  // client size at the last WM_SIZE
  bool sizing = false;
};

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), d_(std::make_unique<Impl>()) {
  ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

TWinControl::~TWinControl() {
  // The state flag keeps RemoveControl from laying out again and sending list messages for each
  // child that goes. The alive flag below tells callers further up the stack that this object must
  // not be touched any more.
  SetComponentState(csDestroying, true);
  *d_->alive = false;
  if (TWinControl* top = TopLevel(); top && top != this) top->FocusControlGone(this);
  // What this control owns goes first, while it is still whole; then the
  // controls that stand on it; the window last, so no widget is ever deleted
  // by Qt as the child of another.
  DestroyComponents();
  while (!controls_.empty()) delete controls_.back();
  DestroyWnd();
}

// Asking for the handle creates the window, and those of the parents before it. Code that just
// wants to know whether there is one should use HandleAllocated.
HWND TWinControl::Handle() {
  HandleNeeded();
  return ToHandle(host_);
}

QWidget* TWinControl::Widget() {
  HandleNeeded();
  return host_->AsWidget();
}

void TWinControl::HandleNeeded() {
  if (host_) return;
  if (parent_) parent_->HandleNeeded();
  if (host_) return;  // the parent made ours with its children
  CreateWnd();
}

// The style bits steer CreateWnd: an override that adds WS_HSCROLL or WS_VSCROLL gets the matching
// scroll bar in the frame. A change takes effect when the window is made, so a living one needs
// RecreateWnd.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (tabStop_) Params.Style |= WS_TABSTOP;
}

QWidget* TWinControl::CreateWidget() { return MakeHost<QWidget>(this); }

// Builds the window from the control's fields, in an order that matters: host and registry entry,
// place in the parent, scroll bars, insets, geometry and looks, then the children, their tab order
// and visibility. WM_CREATE is sent last, so its handler finds the children's windows in place.
void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  QWidget* w = CreateWidget();
  host_ = HostOf(w);
  if (!host_) {
    delete w;
    throw Exception("A control's widget must be made with MakeHost");
  }
  {
    std::lock_guard lock(RegistryMutex());
    LiveHosts().insert(host_);
  }
  ControlState.Include(csCreating);
  // Without tracking Qt reports moves only while a button is held, and hover and cursor changes
  // would stop working. The next attribute keeps a mouse event from going on to the parent's
  // widget, where it would be translated into a second message.
  w->setMouseTracking(true);
  w->setAttribute(Qt::WA_NoMousePropagation, true);
  if (host_->CustomPainted) {
    // The backing image covers the entire widget, so Qt need not clear the background before the
    // copy.
    w->setAttribute(Qt::WA_OpaquePaintEvent, true);
    w->setAutoFillBackground(false);
  }
  if (parent_) w->setParent(parent_->Widget());
  // Scroll bars live in the frame.
  for (int bar = 0; bar < 2; ++bar) {
    bool wanted = params.Style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL);
    if (!wanted) continue;
    auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w);
    // A click on the scroll bar must not take the focus from the control it scrolls.
    sb->setFocusPolicy(Qt::NoFocus);
    d_->bars[bar].widget = sb;
    d_->bars[bar].shown = true;
    int which = bar;
    auto alive = d_->alive;
    // Qt has moved the slider position when this signal comes, but the control has the last word:
    // after the message the slider goes to nPos, so a control that ignores the message has a bar
    // that stays put. During a drag that is left out, or the thumb would be pulled from under the
    // mouse. The vertical codes serve for both bars, as Windows gives the horizontal ones the same
    // values.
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
      // The message has room for just 16 bits of position: 70000 arrives as 4464. A handler for
      // long ranges gets the full number through GetScrollInfo with SIF_TRACKPOS.
      if (code == SB_THUMBTRACK) d_->bars[which].info.nTrackPos = pos;
      Guarded(this, [&] {
        Perform(which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKELONG(code, static_cast<WORD>(pos)), 0);
      });
      if (*alive && code != SB_THUMBTRACK) sb->setSliderPosition(d_->bars[which].info.nPos);
    });
    // The end of a drag gives two messages, the final position and then the end of scrolling. The
    // first may free the control, hence the test before the second.
    QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [this, alive, which, sb] {
      int pos = sb->sliderPosition();
      UINT msg = which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
      Guarded(this, [&] { Perform(msg, MAKELONG(SB_THUMBPOSITION, static_cast<WORD>(pos)), 0); });
      if (*alive) Guarded(this, [&] { Perform(msg, SB_ENDSCROLL, 0); });
      if (*alive) sb->setSliderPosition(d_->bars[which].info.nPos);
    });
  }
  // The scroll bars must exist by now, because their thickness becomes part of the insets.
  UpdateClientInset();
  UpdateWidgetGeometry();
  UpdateWidgetFont();
  // The widget's own shape is noted before UpdateWidgetCursor can replace it. Later it is the one
  // to which crDefault returns.
  if (QWidget* native = host_->AsWidget(); native->testAttribute(Qt::WA_SetCursor))
    d_->nativeCursor = native->cursor().shape();
  UpdateWidgetCursor();
  UpdateWidgetPalette();
  w->setEnabled(Enabled());
  // A custom-painted control does not take the focus from Qt on a click; its own code calls
  // SetFocus if it wants that. Native widgets do take it by click, whether or not Tab stops at
  // them.
  w->setFocusPolicy(tabStop_ ? (host_->CustomPainted ? Qt::TabFocus : Qt::StrongFocus)
                             : (host_->CustomPainted ? Qt::NoFocus : Qt::ClickFocus));
  d_->clientW = ClientWidth();
  d_->clientH = ClientHeight();
  CreateWindowHandle();
  CreateChildHandles();
  // Restore the tab order among the windowed children.
  auto tabs = TabList();
  for (size_t i = 1; i < tabs.size(); ++i)
    if (tabs[i - 1]->HandleAllocated() && tabs[i]->HandleAllocated())
      QWidget::setTabOrder(tabs[i - 1]->host_->AsWidget(), tabs[i]->host_->AsWidget());
  ControlState.Exclude(csCreating);
  if (parent_) UpdateWidgetVisible();
  Perform(WM_CREATE);
}

void TWinControl::CreateChildHandles() {
  for (TControl* c : controls_)
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->HandleNeeded();
}

// Goes through the windowed children first. If Qt deleted their widgets along with this one, the
// children would keep pointers to dead hosts. The canvases of graphic children and of this control
// are detached because they draw on the backing image, which goes with the host. The controls
// themselves stay and can get new windows.
void TWinControl::DestroyWnd() {
  if (!host_) return;
  for (TControl* c : controls_)
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->DestroyWnd();
  for (TControl* c : controls_)
    if (!c->IsWindowed()) {
      auto* g = static_cast<TGraphicControl*>(c);
      if (g->canvas_) CanvasAccess::Attach(*g->canvas_, nullptr);
    }
  // Must come before the registry entry is removed: DestroyCaret finds its owner through
  // FindControl.
  if (g_caret.owner == ToHandle(host_)) DestroyCaret();
  if (g_captureControl == this) g_captureControl = nullptr;
  {
    // PostMessage holds the same lock until its event is queued, so no other thread can be posting
    // to this widget once the entry is gone. Later posts are refused.
    std::lock_guard lock(RegistryMutex());
    LiveHosts().erase(host_);
  }
  if (d_->clientCanvas) CanvasAccess::Attach(*d_->clientCanvas, nullptr);
  if (d_->windowCanvas) CanvasAccess::Attach(*d_->windowCanvas, nullptr);
  // The Qt timers end with the widget that runs them. CreateWnd does not start them again, so
  // after RecreateWnd a control has to call SetTimer anew.
  d_->timerIds.clear();
  for (auto& b : d_->bars) b.widget = nullptr;
  TWidgetHostBase* h = host_;
  host_ = nullptr;
  // HostPaintEvent compares this link with the control it began with to see that the window was
  // destroyed during its paint.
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

// For properties that take effect when the window is made. A control without a window is left
// alone, since it will pick them up when its window is created.
void TWinControl::RecreateWnd() {
  if (!host_) return;
  DestroyWnd();
  HandleNeeded();
}

// The message shrinks the rectangle to the client area and the differences become the insets: 200
// by 100 coming back as 2,2,198,98 gives 2 on each side. They are worked out from the start each
// time, because LayoutScrollBars then adds the bars to them; run alone, it would add the thickness
// again.
void TWinControl::UpdateClientInset() {
  TRect r = Rect(0, 0, Width(), Height());
  TRect before = r;
  Perform(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
  insetLeft_ = r.Left - before.Left;
  insetTop_ = r.Top - before.Top;
  insetRight_ = before.Right - r.Right;
  insetBottom_ = before.Bottom - r.Bottom;
  LayoutScrollBars();
}

void TWinControl::LayoutScrollBars() {
  auto& h = d_->bars[SB_HORZ];
  auto& v = d_->bars[SB_VERT];
  int thick = 16;
  bool hs = h.widget && h.shown, vs = v.widget && v.shown;
  // The frame without scroll bars is kept aside, since the bars sit just inside it while the
  // insets grow by their thickness. In a control of 200 by 100 without a frame and with both bars,
  // the vertical one starts at x 184 and is 84 high, the horizontal one starts at y 84 and is 184
  // wide, and the corner stays free.
  int frameR = insetRight_, frameB = insetBottom_;
  if (vs) insetRight_ += thick;
  if (hs) insetBottom_ += thick;
  if (vs) {
    v.widget->setGeometry(Width() - frameR - thick, insetTop_, thick,
                          std::max(0, Height() - insetTop_ - frameB - (hs ? thick : 0)));
    v.widget->show();
  } else if (v.widget) {
    v.widget->hide();
  }
  if (hs) {
    h.widget->setGeometry(insetLeft_, Height() - frameB - thick,
                          std::max(0, Width() - insetLeft_ - frameR - (vs ? thick : 0)), thick);
    h.widget->show();
  } else if (h.widget) {
    h.widget->hide();
  }
}

// Qt places a child relative to the parent's whole widget, while Left and Top count from the
// parent's client area, so the parent's insets are added.
void TWinControl::UpdateWidgetGeometry() {
  if (!host_) return;
  QWidget* w = host_->AsWidget();
  if (parent_)
    w->setGeometry(parent_->insetLeft_ + Left(), parent_->insetTop_ + Top(), Width(), Height());
  else {
    // A window the user may not resize still takes the size the program gives.
    if (w->minimumSize() == w->maximumSize()) w->setFixedSize(Width(), Height());
    w->setGeometry(Left(), Top(), Width(), Height());
  }
}

void TWinControl::UpdateWidgetVisible() {
  if (!host_ || !parent_) return;  // top-level windows show through their form
  host_->AsWidget()->setVisible(Visible());
}

void TWinControl::UpdateWidgetFont() {
  if (host_ && !host_->CustomPainted) host_->AsWidget()->setFont(FontToQFont(*Font()));
}

void TWinControl::UpdateWidgetPalette() {
  if (!host_ || host_->CustomPainted) return;
  // The text colour belongs to the font, so this runs after font changes as well as colour
  // changes. Custom-painted controls take both straight from their properties when they draw.
  QWidget* w = host_->AsWidget();
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, ColorToQColor(Color()));
  pal.setColor(QPalette::Text, ColorToQColor(Font()->Color()));
  pal.setColor(QPalette::WindowText, ColorToQColor(Font()->Color()));
  pal.setColor(QPalette::ButtonText, ColorToQColor(Font()->Color()));
  w->setPalette(pal);
}

void TWinControl::UpdateWidgetCursor() {
  if (!host_) return;
  TCursor cursor = Cursor();
  TControl* m = g_mouseControl;
  if (m && !m->IsWindowed() && m->parent_ == this && m->Cursor() != crDefault) cursor = m->Cursor();
  ShowCursorOn(host_->AsWidget(), cursor, d_->nativeCursor);
}

// The link and the list entry come first, because the messages that follow read colour, font and
// hint setting from the parent. A window is made only if this control has one; otherwise
// CreateChildHandles makes it later.
void TWinControl::InsertControl(TControl* AControl) {
  AControl->parent_ = this;
  controls_.push_back(AControl);
  if (AControl->ParentColor()) AControl->Perform(CM_PARENTCOLORCHANGED);
  if (AControl->ParentFont()) AControl->Perform(CM_PARENTFONTCHANGED);
  if (AControl->ParentShowHint()) AControl->Perform(CM_PARENTSHOWHINTCHANGED);
  if (AControl->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(AControl);
    // A negative order means none was chosen: the control goes last, after the windowed siblings.
    // With two of them present it gets 2.
    if (w->tabOrder_ < 0) {
      int n = 0;
      for (TControl* c : controls_)
        if (c != AControl && c->IsWindowed()) ++n;
      w->tabOrder_ = n;
    }
    if (w->HandleAllocated()) {
      // Take the window along; it keeps its widget.
      w->host_->AsWidget()->setParent(Widget());
      w->UpdateWidgetGeometry();
      w->UpdateWidgetVisible();
    } else if (HandleAllocated()) {
      w->HandleNeeded();
    }
  } else {
    AControl->Invalidate();
  }
  if (AControl->Align() == alNone)
    AControl->UpdateAnchorRules();
  else
    AlignControl(AControl);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

// A control that is not in the list is ignored. Its area must be invalidated while parent_ is
// still set, since that is how the widget to repaint is found. Hover and capture are dropped
// without telling the control.
void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(controls_.begin(), controls_.end(), AControl);
  if (it == controls_.end()) return;
  if (!AControl->IsWindowed()) AControl->Invalidate();
  bool hovered = AControl == g_mouseControl;
  if (hovered) g_mouseControl = nullptr;
  if (AControl == g_captureControl) g_captureControl = nullptr;
  controls_.erase(it);
  if (hovered && !AControl->IsWindowed() && !(ComponentState() & csDestroying)) UpdateWidgetCursor();
  AControl->parent_ = nullptr;
  if (AControl->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(AControl);
    // Both this control and the top-level window may hold the leaving one as the focused control,
    // so both are told before its window goes.
    FocusControlGone(w);
    if (TWinControl* top = TopLevel(); top && top != this) top->FocusControlGone(w);
    w->DestroyWnd();
  }
  if (!ComponentState() || !(ComponentState() & csDestroying)) {
    if (AControl->Align() != alNone) Realign();
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  }
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TControl* c : controls_)
    if (c->Owner() == Root) Proc(c);
}

// A control contains itself. Null gives false.
bool TWinControl::ContainsControl(const TControl* Control) const {
  for (const TControl* c = Control; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

// Passes one message object to the children in turn and stops when one sets Result, which is how a
// button claims an accelerator key. A pointer in the copy may belong to a control freed by an
// earlier handler, so it is looked up in the living list before it is used.
void TWinControl::Broadcast(TMessage& Message) {
  // A handler may change the list (a click that frees a control).
  std::vector<TControl*> copy = controls_;
  for (TControl* c : copy) {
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

// Searches from the topmost control down, in client coordinates. Hover and hints ask with
// AllowDisabled, so a disabled control still shows its hint, while clicks are tested without it
// and fall through to what lies behind. Each candidate is finally asked with the point in its own
// coordinates and may decline.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed() && !AllowWinControls) continue;
    if (!c->Visible() || (!c->Enabled() && !AllowDisabled)) continue;
    if (!PtInRect(c->BoundsRect(), Pos)) continue;
    if (c->Perform(CM_HITTEST, 0, MakeLParam(Pos.X - c->Left(), Pos.Y - c->Top())) == 0) continue;
    return c;
  }
  return nullptr;
}

TRect TWinControl::ClientRect() const {
  return Rect(0, 0, std::max(0, Width() - insetLeft_ - insetRight_),
              std::max(0, Height() - insetTop_ - insetBottom_));
}

TPoint TWinControl::ClientOrigin() const {
  // With a window Qt is asked, as it knows where the window system really put it, title bar
  // included. Without one the position is computed from the stored bounds and insets.
  if (host_) {
    QPoint p = host_->AsWidget()->mapToGlobal(QPoint(insetLeft_, insetTop_));
    return Point(p.x(), p.y());
  }
  TPoint p = parent_ ? parent_->ClientOrigin() : Point(0, 0);
  if (parent_) return Point(p.X + Left() + insetLeft_, p.Y + Top() + insetTop_);
  return Point(Left() + insetLeft_, Top() + insetTop_);
}

bool TWinControl::Showing() const {
  return host_ && host_->AsWidget()->isVisible();
}

bool TWinControl::Focused() const {
  return host_ && QApplication::focusWidget() == host_->AsWidget();
}

// Looks at the flags up the whole parent chain, not at the screen, so a control can be chosen for
// focus before its form is shown.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

// The top-level window is told first and the widget gets the focus afterwards. The FocusIn event
// then leads to WM_SETFOCUS, which calls SetFocusedControl again, so that method must bear being
// called twice for one change.
void TWinControl::SetFocus() {
  HandleNeeded();
  if (!CanFocus()) throw Exception("Cannot focus a disabled or invisible window");
  if (TWinControl* top = TopLevel()) top->SetFocusedControl(this);
  host_->AsWidget()->setFocus(Qt::OtherFocusReason);
}

// Called on the top-level window. The versions here keep no record of the focus.
bool TWinControl::SetFocusedControl(TWinControl*) { return false; }
void TWinControl::FocusControlGone(TWinControl*) {}

void TWinControl::SetTabStop(bool v) {
  if (v == tabStop_) return;
  tabStop_ = v;
  if (host_)
    host_->AsWidget()->setFocusPolicy(v ? (host_->CustomPainted ? Qt::TabFocus : Qt::StrongFocus)
                                        : (host_->CustomPainted ? Qt::NoFocus : Qt::ClickFocus));
  Perform(CM_TABSTOPCHANGED);
}

// The place in the sorted list and not the stored number, which may have gaps once siblings have
// been removed.
int TWinControl::TabOrder() const {
  if (!parent_) return -1;
  auto tabs = parent_->TabList();
  auto it = std::find(tabs.begin(), tabs.end(), this);
  return it == tabs.end() ? -1 : static_cast<int>(it - tabs.begin());
}

// Takes the control out of the list, puts it in at the wanted place and numbers all of them
// afresh. From A, B, C, moving C to 0 gives C 0, A 1, B 2; a place beyond the end means last.
// Without a parent the number is just kept for later.
void TWinControl::SetTabOrder(int v) {
  if (!parent_) {
    tabOrder_ = v;
    return;
  }
  auto tabs = parent_->TabList();
  tabs.erase(std::find(tabs.begin(), tabs.end(), this));
  v = std::clamp(v, 0, static_cast<int>(tabs.size()));
  tabs.insert(tabs.begin() + v, this);
  for (size_t i = 0; i < tabs.size(); ++i) tabs[i]->tabOrder_ = static_cast<int>(i);
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* c : controls_)
    if (c->IsWindowed()) list.push_back(static_cast<TWinControl*>(c));
  // Stable, so controls with the same number keep the order in which they stand in controls_.
  std::stable_sort(list.begin(), list.end(),
                   [](TWinControl* a, TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  return list;
}

namespace {
// Lists each control before its own children, so Tab enters a panel's contents right after the
// panel and before its next sibling.
void CollectTabStops(const TWinControl* c, std::vector<TWinControl*>& out) {
  for (TWinControl* w : c->TabList()) {
    out.push_back(w);
    CollectTabStops(w, out);
  }
}
}  // namespace

// Walks once round the ring of all windowed descendants and focuses the first that qualifies. Of 4
// controls, going back from 1 gives 0 and then 3.
void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  std::vector<TWinControl*> all;
  CollectTabStops(this, all);
  if (all.empty()) return;
  auto it = std::find(all.begin(), all.end(), CurControl);
  size_t n = all.size();
  // With an unknown starting control the first step must land on the first entry going forward, (n
  // - 1 + 1) % n = 0, or on the last going back. The full n steps are needed in this case, since
  // the entry at start is a candidate too.
  size_t start = it == all.end() ? (GoForward ? n - 1 : 0) : static_cast<size_t>(it - all.begin());
  for (size_t step = 1; step <= n; ++step) {
    size_t i = GoForward ? (start + step) % n : (start + n - step % n) % n;
    TWinControl* c = all[i];
    if (c == CurControl) break;
    if (CheckTabStop && !c->TabStop()) continue;
    if (!c->CanFocus()) continue;
    c->SetFocus();
    return;
  }
}

// Calls nest, and each needs its EnableAlign. Requests made in between are remembered as one and
// carried out when the last level is lifted.
void TWinControl::DisableAlign() { ++alignLevel_; }

void TWinControl::EnableAlign() {
  if (--alignLevel_ == 0 && alignPending_) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* AControl) {
  if (alignLevel_ > 0) {
    alignPending_ = true;
    return;
  }
  alignPending_ = false;
  DoAlign(AControl);
}

// The raised level turns the requests that children make from SetBounds into a mere pending mark.
// The level is lowered by hand and the mark cleared, because EnableAlign would see it and start
// another round, without end.
void TWinControl::DoAlign(TControl* AControl) {
  DisableAlign();
  TRect r = ClientRect();
  try {
    AlignControls(AControl, r);
  } catch (...) {
    --alignLevel_;
    throw;
  }
  --alignLevel_;
  alignPending_ = false;
}

// Hands out the client area from the outside in; R is what is left. In 300 by 200, a top control
// 30 high takes the full width, a left one 50 wide then gets a height of 170, and a client control
// gets the remaining 250 by 170. Several client controls would all get that same rectangle.
void TWinControl::AlignControls(TControl* AControl, TRect& R) {
  static constexpr TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign a : order) {
    std::vector<TControl*> list;
    // The control that caused the alignment goes in first: the sort is stable, so at an equal
    // position it wins the place nearer the edge.
    if (AControl && AControl->Align() == a && AControl->Visible()) list.push_back(AControl);
    for (TControl* c : controls_)
      if (c != AControl && c->Align() == a && c->Visible()) list.push_back(c);
    // The control nearest to the edge comes first. For bottom and right the far edge is negated,
    // so the largest one sorts lowest.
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
          // The height is read again after SetBounds, so the space taken is what the control
          // really has.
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
          c->SetBounds(R.Left, R.Top, w, h);
          break;
      }
    }
  }
}

// Moves children that are not aligned after the client area changed. Anchored left and right, a
// control at 10 with a margin of 20 becomes 470 wide in a parent of 500; anchored right only, it
// keeps its width and moves. With neither, it shifts by half the growth, 50 for 100. Vertically it
// is the same.
void TWinControl::ParentResized(int oldW, int oldH) {
  int newW = ClientWidth(), newH = ClientHeight();
  int dx = newW - oldW, dy = newH - oldH;
  if (dx == 0 && dy == 0) return;
  DisableAlign();
  // A copy, because SetBounds runs resize handlers that may change the list.
  for (TControl* c : std::vector<TControl*>(controls_)) {
    if (c->Align() != alNone) continue;
    TAnchors a = c->Anchors();
    int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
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
  // Lowered without EnableAlign, since the WM_SIZE handling that calls this goes on to Realign.
  --alignLevel_;
  alignPending_ = false;
}

// The insets come first: they depend on the new size, and the client size in the message depends
// on them. A mere move sends no WM_SIZE.
void TWinControl::BoundsChanged(bool sizeChanged) {
  if (sizeChanged && host_) UpdateClientInset();
  UpdateWidgetGeometry();
  if (sizeChanged) Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
}

void TWinControl::Invalidate() {
  if (!host_) return;
  host_->Dirty += QRect(QPoint(0, 0), host_->AsWidget()->size());
  host_->AsWidget()->update();
}

// Draws into the backing image right away and then has Qt copy it without waiting for the event
// loop. This is for showing progress inside a long operation.
void TWinControl::Update() {
  if (!host_) return;
  if (host_->CustomPainted) HostPaint();
  host_->AsWidget()->repaint();
}

// ---- painting

void TWinControl::EnsureBackingImage() {
  QSize sz = host_->AsWidget()->size();
  // At least one pixel each way, because an image of size 0 is a null image on which nothing can
  // be drawn. A changed size gives a new image in the control's colour, all of it marked dirty.
  if (sz.isEmpty()) sz = QSize(std::max(1, Width()), std::max(1, Height()));
  if (host_->Backing.size() != sz) {
    host_->Backing = QImage(sz, QImage::Format_RGB32);
    host_->Backing.fill(ColorToQRgb(Color()));
    host_->Dirty = QRegion(QRect(QPoint(0, 0), sz));
  }
}

namespace {
void BindClient(TCanvas& c, QImage* img, int ox, int oy, const TRect& clip) {
  if (CanvasAccess::Image(c) != img) CanvasAccess::Attach(c, img);
  // A canvas is used over and over, so the clip left by the last drawing is dropped first. The
  // origin is set before the clip, which is given in the coordinates of the part drawn on.
  c.SelectClipRegion(nullptr);
  c.SetViewportOrg(Point(ox, oy));
  c.SetClipRect(clip);
}
}  // namespace

// A canvas on the backing image, offset to the part it draws on; drawing
// outside a paint shows at once.
TCanvas* TWinControl::BoundCanvas(std::unique_ptr<TCanvas>& canvas, int ox, int oy, const TRect& clip) {
  if (!canvas) {
    canvas = std::make_unique<TCanvas>();
    // Installed once, when the canvas is made. During a paint the hook stays quiet: asking for an
    // update there would bring on the next paint, and so on without end.
    CanvasAccess::SetDamageHook(*canvas, [this](const TRect& r) {
      if (host_ && !inPaint_) host_->AsWidget()->update(ToQRect(r));
    });
  }
  if (host_) {
    EnsureBackingImage();
    BindClient(*canvas, &host_->Backing, ox, oy, clip);
  }
  return canvas.get();
}

TCanvas* TWinControl::ClientCanvas() { return BoundCanvas(d_->clientCanvas, insetLeft_, insetTop_, ClientRect()); }

TCanvas* TWinControl::WindowCanvas() { return BoundCanvas(d_->windowCanvas, 0, 0, Rect(0, 0, Width(), Height())); }

TCanvas* TWinControl::PaintCanvas() const { return d_->clientCanvas.get(); }

QImage* TWinControl::BackingImage() const { return host_ ? &host_->Backing : nullptr; }

// Draws the control into its backing image if anything is dirty. Whatever the dirty region's
// shape, the whole control is drawn. The region is cleared before drawing, so an Invalidate from a
// paint handler is kept for the next paint.
void TWinControl::HostPaint() {
  if (!host_ || !host_->CustomPainted) return;
  EnsureBackingImage();
  if (host_->Dirty.isEmpty()) return;
  host_->Dirty = QRegion();
  inPaint_ = true;
  auto alive = d_->alive;
  Guarded(this, [&] {
    if (insetLeft_ || insetTop_ || insetRight_ || insetBottom_) {
      TCanvas* wc = WindowCanvas();
      // The frame is drawn first, with the client area cut out of the clip so that frame drawing
      // cannot spill into it.
      wc->ExcludeClipRect(Rect(insetLeft_, insetTop_, Width() - insetRight_, Height() - insetBottom_));
      Perform(WM_NCPAINT, reinterpret_cast<WPARAM>(wc), 0);
    }
    if (!*alive) return;
    TCanvas* cc = ClientCanvas();
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(cc), 0);
    if (!*alive) return;
    // Fetching the canvas again sets its origin and clip anew, whatever the erase handler did to
    // them.
    cc = ClientCanvas();
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(cc), 0);
  });
  if (*alive) inPaint_ = false;
}

// The control's own picture first, then the graphic children on top of it. A WM_PAINT without a
// canvas in WParam uses the client canvas.
void TWinControl::PaintHandler(TMessage& Message) {
  TCanvas* c = Message.WParam ? reinterpret_cast<TCanvas*>(Message.WParam) : ClientCanvas();
  PaintWindow(c);
  PaintControls(c, nullptr);
}

// Draws the graphic children from the bottom of the stack upwards, all of them or those from First
// on. Windowed children paint themselves through their own widgets, and controls outside the
// canvas's clip are skipped.
void TWinControl::PaintControls(TCanvas* Canvas, TControl* First) {
  if (!host_) return;
  TRect clip = Canvas->ClipRect();
  bool started = First == nullptr;
  for (TControl* c : controls_) {
    if (!started) {
      if (c != First) continue;
      started = true;
    }
    if (c->IsWindowed() || !c->Visible()) continue;
    TRect b = c->BoundsRect(), x;
    if (!IntersectRect(x, b, clip)) continue;
    auto* g = static_cast<TGraphicControl*>(c);
    if (!g->canvas_) g->canvas_ = std::make_unique<TCanvas>();
    TRect inner = Rect(0, 0, c->Width(), c->Height());
    // The parent's client area in the child's coordinates. A child at -10 that is 50 wide, in a
    // client area of 30, may draw on its columns 10 to 40 and so does not touch the parent's
    // frame.
    TRect parentClip = Rect(-c->Left(), -c->Top(), ClientWidth() - c->Left(), ClientHeight() - c->Top());
    IntersectRect(inner, inner, parentClip);
    BindClient(*g->canvas_, &host_->Backing, insetLeft_ + c->Left(), insetTop_ + c->Top(), inner);
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(g->canvas_.get()), 0);
  }
}

void TWidgetHostBase::HostPaintEvent(QPaintEvent* e) {
  TWinControl* c = Control;
  QWidget* w = AsWidget();
  if (!CustomPainted) {
    bool graphicChildren = false;
    for (TControl* g : c->controls_)
      if (!g->IsWindowed() && g->Visible()) graphicChildren = true;
    // Without graphic children a native widget is left entirely to Qt, which saves the overlay and
    // its pass over all pixels.
    if (!graphicChildren) {
      BasePaint(e);
      return;
    }
    // The graphic controls are drawn over the widget's own look: painted on
    // an image keyed with a colour no control uses, which stays unshown.
    BasePaint(e);
    const QRgb key = qRgb(1, 2, 3);
    c->EnsureBackingImage();
    Backing.fill(key);
    Dirty = QRegion();
    ++EventDepth;
    c->inPaint_ = true;
    Guarded(c, [&] { c->PaintControls(c->ClientCanvas(), nullptr); });
    // A paint handler has destroyed the window. EventDepth made DestroyWnd put off deleting the
    // widget, so this host may still be used, but the control may not.
    if (Control != c) {
      --EventDepth;
      return;
    }
    c->inPaint_ = false;
    --EventDepth;
    QImage overlay = Backing.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < overlay.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(overlay.scanLine(y));
      // Pixels still in the key colour were not drawn on. They become fully transparent, so the
      // widget's own look stays visible there.
      for (int x = 0; x < overlay.width(); ++x)
        if (line[x] == (key | 0xFF000000u)) line[x] = 0;
    }
    QPainter p(w);
    p.drawImage(e->rect().topLeft(), overlay, e->rect());
    return;
  }
  ++EventDepth;
  c->HostPaint();
  --EventDepth;
  if (Control != c) return;
  QPainter p(w);
  p.drawImage(e->rect().topLeft(), Backing, e->rect());
  // The caret is drawn on the screen and not in the backing image, so blinking needs a copy of the
  // image and no new drawing by the control. Exclusive-or with white inverts what is beneath,
  // which shows on light and dark alike.
  if (CaretShown && g_caret.phase && g_caret.owner == reinterpret_cast<HWND>(this)) {
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(CaretRect, Qt::white);
  }
}

// Works for a window that is not on the screen, as grab has the widget paint itself into an image.
QImage TWinControl::PaintToImage() {
  HandleNeeded();
  QWidget* w = host_->AsWidget();
  if (w->testAttribute(Qt::WA_PendingResizeEvent) || !w->isVisible()) {
    w->ensurePolished();
  }
  return w->grab().toImage();
}

// ---- messages

void TWinControl::WndProc(TMessage& M) {
  // A graphic child gets the first chance at mouse messages. If it takes one, neither this
  // control's handlers nor the native handling see it.
  if (IsMouseMsg(M.Msg) && IsControlMouseMsg(M)) return;
  TControl::WndProc(M);
}

// Finds the graphic child a mouse message is for and sends it a copy in its own coordinates: 50,40
// for a child at 30,30 becomes 20,10. Under capture the position does not count: the captured
// child gets the message, and if the capture lies elsewhere this control handles it itself.
bool TWinControl::IsControlMouseMsg(TMessage& M) {
  TControl* target = nullptr;
  int x = GET_X_LPARAM(M.LParam), y = GET_Y_LPARAM(M.LParam);
  if (g_captureControl) {
    if (g_captureControl->parent_ == this && !g_captureControl->IsWindowed()) target = g_captureControl;
  } else {
    target = ControlAtPos(Point(x, y), false);
  }
  if (!target) return false;
  TMessage m = M;
  m.LParam = MakeLParam(x - target->Left(), y - target->Top());
  target->WindowProc(m);
  M.Result = m.Result;
  return true;
}

void TWinControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS:
      if (TWinControl* top = TopLevel()) top->SetFocusedControl(this);
      break;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    // Handlers take the key by reference and swallow it by setting 0. The value is written back to
    // WParam, where TranslateKeyPress looks to decide whether the character message follows; a
    // swallowed key also misses its native handling.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      auto handler = M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN ? &TWinControl::KeyDown : &TWinControl::KeyUp;
      WORD key = static_cast<WORD>(M.WParam);
      TShiftState shift = KeyDataToShiftState(M.LParam);
      // A form that previews keys sees them first and may swallow them.
      TWinControl* top = TopLevel();
      auto alive = d_->alive;
      if (top && top != this && top->KeyPreviewEnabled()) (top->*handler)(key, shift);
      if (!*alive) return;
      if (key != 0) (this->*handler)(key, shift);
      M.WParam = key;
      if (key == 0) return;
      break;
    }
    // As for keys, a handler may swallow the character or change it. A changed one goes on in
    // WParam, and DefaultHandler passes the new character to Qt.
    case WM_CHAR: {
      char32_t ch = static_cast<char32_t>(M.WParam);
      TWinControl* top = TopLevel();
      auto alive = d_->alive;
      if (top && top != this && top->KeyPreviewEnabled()) top->KeyPress(ch);
      if (!*alive) return;
      if (ch != 0) KeyPress(ch);
      M.WParam = ch;
      if (ch == 0) return;
      break;
    }
    // The new client size is stored before anything moves, so a nested size message measures from
    // the right start. Anchored children move first, then aligned ones, and Resize runs last, when
    // all stand in their final places.
    case WM_SIZE: {
      int oldW = d_->clientW, oldH = d_->clientH;
      d_->clientW = ClientWidth();
      d_->clientH = ClientHeight();
      ParentResized(oldW, oldH);
      Realign();
      Resize();
      if (host_) Invalidate();
      break;
    }
    case WM_ERASEBKGND: {
      auto* c = reinterpret_cast<TCanvas*>(M.WParam);
      if (c) {
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(ClientRect());
      }
      M.Result = 1;
      return;
    }
    case WM_PAINT:
      if (host_ && host_->CustomPainted) {
        PaintHandler(M);
        return;
      }
      break;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
    case CM_FOCUSCHANGED:
      Broadcast(M);
      return;
    case CM_ENABLEDCHANGED:
      if (host_) host_->AsWidget()->setEnabled(Enabled());
      Invalidate();
      return;
    case CM_COLORCHANGED:
      UpdateWidgetPalette();
      Invalidate();
      {
        TMessage m;
        m.Msg = CM_PARENTCOLORCHANGED;
        Broadcast(m);
      }
      return;
    case CM_FONTCHANGED:
      UpdateWidgetFont();
      UpdateWidgetPalette();
      Invalidate();
      NotifyControls(CM_PARENTFONTCHANGED);
      return;
    case CM_SHOWHINTCHANGED:
      NotifyControls(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_CURSORCHANGED:
      UpdateWidgetCursor();
      return;
    case WM_SETCURSOR:
      // Over the client area the graphic control under the mouse, else this
      // control, shows its cursor; a native widget keeps its own otherwise.
      if (host_ && reinterpret_cast<HWND>(M.WParam) == ToHandle(host_) && LOWORD(M.LParam) == HTCLIENT) {
        TCursor c = crDefault;
        TPoint p;
        if (GetCursorPos(p)) {
          TControl* g = ControlAtPos(ScreenToClient(p), false);
          if (g && !g->IsWindowed()) c = g->Cursor();
        }
        if (c == crDefault) c = Cursor();
        // crDefault is acted on as well where there is something to go back to; otherwise a
        // special cursor would remain after the mouse left the graphic control that wanted it.
        if (c != crDefault || host_->CustomPainted || d_->nativeCursor) {
          ShowCursorOn(host_->AsWidget(), c, d_->nativeCursor);
          M.Result = c != crDefault;
          return;
        }
      }
      break;
    case CM_TEXTCHANGED:
      if (host_ && !parent_) host_->AsWidget()->setWindowTitle(QString::fromUtf8(Text().c_str()));
      break;
    default:
      break;
  }
  TControl::Dispatch(M);
}

// Where a message ends: if it is the one translated from the current Qt event, and Qt has not had
// that event yet, Qt gets it now. A handler that skips this call suppresses the native behaviour.
// Messages sent by the program have no event and pass on to the few answers below.
void TWinControl::DefaultHandler(TMessage& M) {
  Impl& d = *d_;
  if (d.nativeEvent && M.Msg == d.nativeMsg && !d.nativeRan && host_) {
    d.nativeRan = true;
    QEvent* e = d.nativeEvent;
    if (M.Msg == WM_CHAR) {
      auto* ke = static_cast<QKeyEvent*>(e);
      char32_t ch = static_cast<char32_t>(M.WParam);
      QString text = QString::fromUcs4(&ch, 1);
      // The character differs from the event's text if a handler changed it or if the event
      // carries several characters. Qt then gets a copy of the event with this one character.
      if (text != ke->text()) {
        QKeyEvent changed(ke->type(), ke->key(), ke->modifiers(), text, ke->isAutoRepeat(), ke->count());
        host_->BaseEvent(&changed);
        return;
      }
    }
    host_->BaseEvent(e);
    return;
  }
  switch (M.Msg) {
    case WM_GETDLGCODE:
      // Native widgets such as edits use arrows and characters themselves, so the form must leave
      // those keys to them. Custom-painted controls claim nothing unless they override this.
      M.Result = host_ && !host_->CustomPainted ? (DLGC_WANTARROWS | DLGC_WANTCHARS) : 0;
      break;
    default:
      break;
  }
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

bool TWinControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}

// ---- Qt events to messages

bool TWidgetHostBase::HostEvent(QEvent* e) {
  TWinControl* c = Control;
  // Events sent while the widget is still being made (a child added in
  // CreateWidget) come before the control knows its window.
  if (!c->HandleAllocated()) return BaseEvent(e);
  // While this is above 0, DestroyWnd defers the deletion of the widget, so the host is still
  // valid for the decrement below even if a handler destroyed the control.
  ++EventDepth;
  bool handled = true;
  // Exceptions must not travel through Qt's event loop. They are reported here and the event
  // counts as handled.
  try {
    handled = c->HostEvent(e);
  } catch (...) {
    Application->HandleException(c);
  }
  --EventDepth;
  return handled;
}

// Packs the message as Windows does, the hit code in the low word and the mouse message in the
// high one. Dispatch reacts to HTCLIENT; over the frame or the scroll bars the cursor is left to
// the default.
void TWinControl::SendSetCursor(QPoint widgetPos, UINT mouseMsg) {
  bool client = PtInRect(ClientRect(), Point(widgetPos.x() - insetLeft_, widgetPos.y() - insetTop_));
  TMessage m;
  m.Msg = WM_SETCURSOR;
  m.WParam = reinterpret_cast<WPARAM>(ToHandle(host_));
  m.LParam = static_cast<LPARAM>(MAKELONG(client ? HTCLIENT : HTBORDER, static_cast<WORD>(mouseMsg)));
  WindowProc(m);
}

void TWinControl::SetMouseControlFromPoint(int x, int y) {
  TControl* target = ControlAtPos(Point(x, y), true);
  SetMouseControl(target ? target : this);
}

// Translates one Qt event. Most cases build a message, send it through run and return true; what
// has no counterpart goes to BaseEvent, Qt's own handling. After each message the alive flag
// decides whether members may still be used.
bool TWinControl::HostEvent(QEvent* e) {
  auto alive = d_->alive;
  QWidget* w = host_->AsWidget();
  Impl& d = *d_;
  // Runs the message with e as the native event of its default handling.
  auto run = [&](TMessage& m) -> bool {
    // The handler may process further events, in a dialog for example, and so enter this method
    // again. The outer event's record is saved and put back by a destructor, which works on an
    // exception too, but not if the control is gone, as the record went with it.
    QEvent* savedEvent = d.nativeEvent;
    UINT savedMsg = d.nativeMsg;
    bool savedRan = d.nativeRan;
    d.nativeEvent = e;
    d.nativeMsg = m.Msg;
    d.nativeRan = false;
    struct Restore {
      std::shared_ptr<bool> alive;
      Impl& d;
      QEvent* e;
      UINT msg;
      bool ran;
      ~Restore() {
        if (*alive) {
          d.nativeEvent = e;
          d.nativeMsg = msg;
          d.nativeRan = ran;
        }
      }
    } restore{alive, d, savedEvent, savedMsg, savedRan};
    WindowProc(m);
    return *alive;
  };
  auto make = [](UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m;
    m.Msg = msg;
    m.WParam = wp;
    m.LParam = lp;
    return m;
  };
  auto clientPos = [&](const QPointF& p) {
    return MakeLParam(static_cast<int>(p.x()) - insetLeft_, static_cast<int>(p.y()) - insetTop_);
  };

  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(e);
      NoteMousePos(me->globalPosition().toPoint(), w);
      UINT base;
      switch (me->button()) {
        case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
        case Qt::RightButton: base = WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
        default: return host_->BaseEvent(e);
      }
      // Windows numbers the messages of each button in the order down, up, double click, so up is
      // base + 1 and double click base + 2. A control without csDoubleClicks gets the second press
      // as a plain one.
      UINT msg = base;
      if (e->type() == QEvent::MouseButtonRelease) msg = base + 1;
      if (e->type() == QEvent::MouseButtonDblClick) msg = ControlStyle.Contains(csDoubleClicks) ? base + 2 : base;
      TMessage m = make(msg, MouseKeys(me->buttons(), me->modifiers()), clientPos(me->position()));
      run(m);
      return true;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      int x = static_cast<int>(me->position().x()) - insetLeft_;
      int y = static_cast<int>(me->position().y()) - insetTop_;
      NoteMousePos(me->globalPosition().toPoint(), w);
      // Hover stays where it is while the mouse is captured or a button is held, so dragging out
      // of a control does not light up others on the way.
      if (!g_captureControl && !(me->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))) {
        SetMouseControlFromPoint(x, y);
        if (!*alive) return true;
      }
      if (!g_captureControl && QWidget::mouseGrabber() == nullptr) {
        SendSetCursor(me->position().toPoint(), WM_MOUSEMOVE);
        if (!*alive) return true;
      }
      TMessage m = make(WM_MOUSEMOVE, MouseKeys(me->buttons(), me->modifiers()), MakeLParam(x, y));
      run(m);
      return true;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(e);
      int delta = we->angleDelta().y();
      QPoint g = we->globalPosition().toPoint();
      // The delta is signed and travels in the high word: -120 becomes 0xFF88, which Dispatch
      // turns back by way of SHORT.
      WPARAM wp = MAKELONG(MouseKeys(we->buttons(), we->modifiers()), static_cast<WORD>(static_cast<SHORT>(delta)));
      TMessage m = make(WM_MOUSEWHEEL, wp, MakeLParam(g.x(), g.y()));
      if (!run(m)) return true;
      // No control up the chain used the wheel, so Qt's own handling, such as a list scrolling
      // itself, gets it.
      if (m.Result == 0 && !d.nativeRan) return host_->BaseEvent(e);
      return true;
    }
    case QEvent::Enter: {
      auto* ee = static_cast<QEnterEvent*>(e);
      NoteMousePos(ee->globalPosition().toPoint(), w);
      if (!g_captureControl) {
        SetMouseControlFromPoint(static_cast<int>(ee->position().x()) - insetLeft_,
                                 static_cast<int>(ee->position().y()) - insetTop_);
        if (*alive) SendSetCursor(ee->position().toPoint(), WM_MOUSEMOVE);
      }
      return *alive ? host_->BaseEvent(e) : true;
    }
    case QEvent::Leave: {
      // Clears the hover only if it belongs to this window, so a late leave event does not undo
      // the entry into another one.
      if (g_mouseControl && (g_mouseControl == this ||
                             (!g_mouseControl->IsWindowed() && g_mouseControl->parent_ == this)))
        SetMouseControl(nullptr);
      return *alive ? host_->BaseEvent(e) : true;
    }
    case QEvent::KeyPress:
      return TranslateKeyPress(e, false);
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(e);
      WORD vk = QtKeyToVk(ke);
      bool alt = ke->modifiers() & Qt::AltModifier;
      if (vk == 0) return host_->BaseEvent(e);
      TMessage m = make(alt ? WM_SYSKEYUP : WM_KEYUP, vk, (alt ? AltMask : 0) | 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31));
      run(m);
      return true;
    }
    case QEvent::ShortcutOverride:
      return host_->BaseEvent(e);
    case QEvent::Shortcut: {
      // A native widget's mnemonic: the form's accelerator handling decides.
      auto* se = static_cast<QShortcutEvent*>(e);
      // The key sequence reads like "Alt+S". Its last character, in lower case, goes to the
      // top-level window, which offers it to its controls.
      QString k = se->key().toString(QKeySequence::PortableText);
      if (k.isEmpty()) return true;
      char32_t ch = k.back().toLower().unicode();
      if (TWinControl* top = TopLevel()) top->Perform(CM_DIALOGCHAR, ch, AltMask);
      return true;
    }
    case QEvent::FocusIn: {
      // Read before it is replaced, since the message names the window that loses the focus. A
      // host whose control is already gone counts as none.
      QWidget* prev = g_lastFocus.data();
      g_lastFocus = w;
      TWidgetHostBase* ph = prev ? HostOf(prev) : nullptr;
      TMessage m = make(WM_SETFOCUS, reinterpret_cast<WPARAM>(ph && ph->Control ? ToHandle(ph) : nullptr), 0);
      if (run(m) && !d.nativeRan) host_->BaseEvent(e);
      return true;
    }
    case QEvent::FocusOut: {
      QWidget* next = QApplication::focusWidget();
      TWidgetHostBase* nh = next ? HostOf(next) : nullptr;
      TMessage m = make(WM_KILLFOCUS, reinterpret_cast<WPARAM>(nh && nh->Control ? ToHandle(nh) : nullptr), 0);
      if (run(m) && !d.nativeRan) host_->BaseEvent(e);
      return true;
    }
    case QEvent::Resize:
    case QEvent::Move: {
      bool r = host_->BaseEvent(e);
      // A child's geometry comes from SetBounds, so there is nothing to learn from its events.
      if (!parent_) {
        // A top-level window moved or resized by the window system.
        QRect g = w->geometry();
        // The program's own moves end up here too, with the fields already matching, and stop at
        // this comparison. Otherwise the fields take over what the window system did, and
        // BoundsChanged runs the usual layout.
        if (g.width() != Width() || g.height() != Height() || g.x() != Left() || g.y() != Top()) {
          bool sized = g.width() != Width() || g.height() != Height();
          left_ = g.x();
          top_ = g.y();
          width_ = g.width();
          height_ = g.height();
          BoundsChanged(sized);
        }
      }
      return r;
    }
    case QEvent::Show:
    case QEvent::Hide: {
      bool r = host_->BaseEvent(e);
      // Spontaneous events come from the window system, as when a window is minimised, and are not
      // reported as shown or hidden by the program.
      if (!parent_ && !e->spontaneous()) {
        TMessage m = make(WM_SHOWWINDOW, e->type() == QEvent::Show ? 1 : 0, 0);
        run(m);
      }
      return r;
    }
    case QEvent::Timer: {
      auto* te = static_cast<QTimerEvent*>(e);
      auto it = d.timerIds.find(te->timerId());
      // Timers that SetTimer did not start belong to the widget itself and go to Qt.
      if (it == d.timerIds.end()) return host_->BaseEvent(e);
      TMessage m = make(WM_TIMER, it->second, 0);
      run(m);
      return true;
    }
    case QEvent::Close: {
      TMessage m = make(WM_CLOSE, 0, 0);
      if (!run(m)) return true;
      // Qt has seen the event, so the default handling of WM_CLOSE was reached and the close goes
      // on. If no handler passed it down, the event is refused and the window stays open.
      if (d.nativeRan) return true;
      e->ignore();
      return true;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
      TMessage m = make(WM_ACTIVATE, e->type() == QEvent::WindowActivate ? 1 : 0, 0);
      if (run(m) && !d.nativeRan) host_->BaseEvent(e);
      return true;
    }
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(e);
      // Right-button releases already carry the popup; only the keyboard asks here.
      if (ce->reason() != QContextMenuEvent::Keyboard) return true;
      QPoint g = ce->globalPos();
      TMessage m = make(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(ToHandle(host_)), MakeLParam(g.x(), g.y()));
      if (run(m) && !d.nativeRan && m.Result == 0) host_->BaseEvent(e);
      return true;
    }
    case QEvent::ToolTip: {
      auto* he = static_cast<QHelpEvent*>(e);
      // Disabled controls are included. The text comes from the nearest control up the chain that
      // has one, while the permission to show it is that of the control under the mouse.
      TControl* c = ControlAtPos(Point(he->pos().x() - insetLeft_, he->pos().y() - insetTop_), true);
      if (!c) c = this;
      String hint;
      for (TControl* p = c; p; p = p->Parent())
        if (!p->Hint().empty()) {
          hint = p->Hint();
          break;
        }
      if (Application->ShowHint() && c->ShowHint() && !hint.empty())
        QToolTip::showText(he->globalPos(), QString::fromUtf8(GetShortHint(hint).c_str()), w);
      else
        QToolTip::hideText();
      return true;
    }
    default:
      if (e->type() == kPostedMessage) {
        TMessage m = static_cast<PostedMessageEvent*>(e)->msg;
        WindowProc(m);
        return true;
      }
      return host_->BaseEvent(e);
  }
}

// A key press may give several messages. Special keys are first offered to the form as
// CM_DIALOGKEY, then comes the key-down message, and then, for each character, CM_DIALOGCHAR to
// the form and a character message to the control. A step that takes the key ends the sequence.
bool TWinControl::TranslateKeyPress(QEvent* e, bool) {
  auto alive = d_->alive;
  auto* ke = static_cast<QKeyEvent*>(e);
  Impl& d = *d_;
  WORD vk = QtKeyToVk(ke);
  bool alt = ke->modifiers() & Qt::AltModifier;
  LPARAM keyData = 1 | (alt ? AltMask : 0) | (ke->isAutoRepeat() ? (LPARAM(1) << 30) : 0);
  QString text = ke->text();
  // Qt may give no text with Ctrl or Alt held, yet Windows sends a character then. Ctrl+C becomes
  // 'C' - 'A' + 1 = 3, and Alt+S becomes a lower-case s for the accelerator search.
  if (ke->modifiers() & Qt::ControlModifier && text.isEmpty() && vk >= 'A' && vk <= 'Z')
    text = QChar(static_cast<char16_t>(vk - 'A' + 1));
  else if (alt && text.isEmpty() && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
    text = QChar(static_cast<char16_t>(vk >= 'A' ? vk - 'A' + 'a' : vk));
  // Does the work of run in HostEvent, with false meaning that the control is gone and the caller
  // must return at once.
  auto runNative = [&](TMessage& m) -> bool {
    QEvent* savedEvent = d.nativeEvent;
    UINT savedMsg = d.nativeMsg;
    bool savedRan = d.nativeRan;
    d.nativeEvent = e;
    d.nativeMsg = m.Msg;
    d.nativeRan = false;
    WindowProc(m);
    if (!*alive) return false;
    d.nativeEvent = savedEvent;
    d.nativeMsg = savedMsg;
    d.nativeRan = savedRan;
    return true;
  };

  if (vk != 0) {
    // Keys the dialog handles (Tab, arrows, Enter, Esc) unless the control wants them.
    LRESULT mask = 0;
    switch (vk) {
      case VK_TAB: mask = DLGC_WANTTAB; break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: mask = DLGC_WANTARROWS; break;
      case VK_RETURN:
      case VK_ESCAPE:
      case VK_EXECUTE:
      case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
      default: break;
    }
    // The control can keep the key in two ways, by answering CM_WANTSPECIALKEY or through its
    // dialog code. A control that reports just DLGC_WANTARROWS keeps the arrows, while Tab, Enter
    // and Esc go to the form.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, vk, keyData) == 0 && *alive && (GetDlgCode() & mask) == 0 &&
        *alive) {
      if (TWinControl* top = TopLevel()) {
        LPARAM kd = keyData;
        if (ke->modifiers() & Qt::ShiftModifier) kd |= 0;  // Shift is read from the keyboard state
        if (top->Perform(CM_DIALOGKEY, vk, kd) != 0) return true;
        if (!*alive) return true;
      }
    }
    TMessage m;
    m.Msg = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.WParam = vk;
    m.LParam = keyData;
    // A key with text gets its native handling with the character.
    if (!text.isEmpty()) {
      QEvent* savedEvent = d.nativeEvent;
      // With no event set DefaultHandler has nothing to give to Qt at key down. Otherwise a native
      // edit would insert the character now and again at WM_CHAR.
      d.nativeEvent = nullptr;
      WindowProc(m);
      if (!*alive) return true;
      d.nativeEvent = savedEvent;
    } else if (!runNative(m)) {
      return true;
    }
    if (m.WParam == 0) return true;  // cleared in the key-down handler: no character
  }
  if (text.isEmpty()) return true;
  // Split into full code points, so a character outside the basic plane is one message and not two
  // halves.
  auto ucs = text.toUcs4();
  for (char32_t ch : ucs) {
    bool wantsChars = (GetDlgCode() & DLGC_WANTCHARS) != 0;
    if (!*alive) return true;
    // Characters typed with Alt, or ones the control does not want, may be accelerators on the
    // form. The limit of 0x20 keeps control codes such as 3 for Ctrl+C out of that search.
    if (alt || !wantsChars) {
      if (TWinControl* top = TopLevel()) {
        if (ch >= 0x20 && top->Perform(CM_DIALOGCHAR, ch, keyData) != 0) return true;
        if (!*alive) return true;
      }
    }
    TMessage m;
    m.Msg = alt ? WM_SYSCHAR : WM_CHAR;
    m.WParam = ch;
    m.LParam = keyData;
    if (alt) {
      WindowProc(m);
      if (!*alive) return true;
    } else if (!runNative(m)) {
      return true;
    }
  }
  return true;
}

// ---- timers

bool TWinControl::SetTimer(UINT id, UINT elapseMs) {
  HandleNeeded();
  // Setting a timer with an id already in use restarts it with the new interval instead of running
  // two. The interval is at least 1 ms, as Qt fires a timer of 0 whenever it is idle.
  KillTimer(id);
  int t = host_->AsWidget()->startTimer(static_cast<int>(std::max<UINT>(1, elapseMs)));
  if (t == 0) return false;
  d_->timerIds[t] = id;
  return true;
}

bool TWinControl::KillTimer(UINT id) {
  if (!host_) return false;
  // Searched by value, because the map is keyed by Qt's timer number, the one that timer events
  // bring.
  for (auto it = d_->timerIds.begin(); it != d_->timerIds.end(); ++it)
    if (it->second == id) {
      host_->AsWidget()->killTimer(it->first);
      d_->timerIds.erase(it);
      return true;
    }
  return false;
}

// ---- scroll bars

int TWinControl::SetScrollInfo(int Bar, const TScrollInfo& Info, bool) {
  if (Bar != SB_HORZ && Bar != SB_VERT) return 0;
  auto& b = d_->bars[Bar];
  if (Info.fMask & SIF_RANGE) {
    b.info.nMin = Info.nMin;
    b.info.nMax = Info.nMax;
  }
  if (Info.fMask & SIF_PAGE) b.info.nPage = Info.nPage;
  if (Info.fMask & SIF_POS) b.info.nPos = Info.nPos;
  // The last position at which a full page still fits: range 0 to 99 with a page of 10 gives 90,
  // and without a page 99. A page larger than the range leaves nMin as the one position, and the
  // bar is disabled.
  int maxPos = b.info.nMax - std::max<int>(0, static_cast<int>(b.info.nPage) - 1);
  if (maxPos < b.info.nMin) maxPos = b.info.nMin;
  b.info.nPos = std::clamp(b.info.nPos, b.info.nMin, maxPos);
  if (b.widget) {
    // A position set by the program must not come back as if the user had scrolled.
    QSignalBlocker block(b.widget);
    b.widget->setRange(b.info.nMin, maxPos);
    b.widget->setPageStep(std::max<int>(1, static_cast<int>(b.info.nPage)));
    b.widget->setSingleStep(1);
    b.widget->setValue(b.info.nPos);
    b.widget->setEnabled(maxPos > b.info.nMin);
  }
  return b.info.nPos;
}

// Fills in just the fields that fMask asks for and leaves the others as the caller had them. An
// unknown bar gives false.
bool TWinControl::GetScrollInfo(int Bar, TScrollInfo& Info) const {
  if (Bar != SB_HORZ && Bar != SB_VERT) return false;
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
  return d_->bars[Bar].info.nPos;
}

// Returns the position from before the call, not the new one, which SetScrollInfo may have limited
// to the range.
int TWinControl::SetScrollPos(int Bar, int Pos, bool Redraw) {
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
    if (d_->bars[b].shown == Show) continue;
    d_->bars[b].shown = Show;
    // The outer bounds stay the same, so no size change would be noticed. The insets are worked
    // out again and WM_SIZE is sent by hand to lay out the contents in the new client area.
    if (host_ && d_->bars[b].widget) {
      UpdateClientInset();
      Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
    }
  }
}

// ---------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() {
  HandleNeeded();
  // During a paint the canvas is returned as the paint set it up. Binding it again would drop a
  // clip or origin that the drawing code has set.
  if (InPaint() && PaintCanvas()) return PaintCanvas();
  return ClientCanvas();
}

void TCustomControl::PaintWindow(TCanvas*) { Paint(); }

void TCustomControl::Dispatch(TMessage& M) { TWinControl::Dispatch(M); }

// ---------------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  TWinControl* p = Parent();
  // Outside a paint the canvas is bound to the parent's image, clipped to the part of the control
  // inside the parent, and drawing shows at once. It lasts until the parent is next repainted.
  // During the parent's paint the binding from PaintControls is left alone, and without a window
  // the canvas is detached from any image.
  if (p && p->HandleAllocated() && !p->InPaint()) {
    TWidgetHostBase* h = ControlsInternals::Host(p);
    p->EnsureBackingImage();
    TRect inner = Rect(0, 0, Width(), Height());
    TRect parentClip = Rect(-Left(), -Top(), p->ClientWidth() - Left(), p->ClientHeight() - Top());
    IntersectRect(inner, inner, parentClip);
    BindClient(*canvas_, &h->Backing, p->insetLeft_ + Left(), p->insetTop_ + Top(), inner);
    QWidget* w = h->AsWidget();
    CanvasAccess::SetDamageHook(*canvas_, [w](const TRect& r) { w->update(ToQRect(r)); });
  } else if (!p || !p->HandleAllocated()) {
    CanvasAccess::Attach(*canvas_, nullptr);
  }
  return canvas_.get();
}

void TGraphicControl::Dispatch(TMessage& M) {
  if (M.Msg == WM_PAINT) {
    if (!canvas_) Canvas();
    if (!(ComponentState() & csDestroying)) Paint();
    return;
  }
  TControl::Dispatch(M);
}

// ---------------------------------------------------------------- services

TWinControl* FindControl(HWND Handle) {
  // The handle is first sought as a bare address, so one whose window is gone gives null without
  // being followed. The lock ends with the call, so the result can be relied on only in the main
  // thread, which is where windows are destroyed.
  if (!Handle) return nullptr;
  std::lock_guard lock(RegistryMutex());
  auto* h = FromHandle(Handle);
  if (!LiveHosts().count(h)) return nullptr;
  return h->Control;
}

bool IsWindow(HWND Handle) { return FindControl(Handle) != nullptr; }

// Runs the handler directly on the calling thread; there is no switch to the main thread. Other
// threads should use PostMessage. An unknown handle gives 0.
LRESULT SendMessage(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TWinControl* c = FindControl(Handle);
  return c ? c->Perform(Msg, WParam, LParam) : 0;
}

// May be called from any thread. The lock is held until the event is queued, so the window cannot
// go in between. The message is handled later by the main thread's event loop, so whatever WParam
// or LParam points to must live until then.
bool PostMessage(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Handle) return false;
  std::lock_guard lock(RegistryMutex());
  auto* h = FromHandle(Handle);
  if (!LiveHosts().count(h)) return false;
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  QCoreApplication::postEvent(h->AsWidget(), new PostedMessageEvent(m));
  return true;
}

bool GetCursorPos(TPoint& Pos) {
  // Prefers the position carried by the last mouse event, so a handler sees the place its event
  // speaks of even if the mouse has moved on.
  QPoint p = g_mousePosKnown ? g_mousePos : QCursor::pos();
  Pos = Point(p.x(), p.y());
  return true;
}

// Handles count from 1 so that none is null.
HCURSOR CursorHandle(TCursor Cursor) {
  // crSize gives 1, and SetCursor undoes the sum with + crSize - 1. Null remains free to mean no
  // cursor at all.
  return reinterpret_cast<HCURSOR>(static_cast<std::intptr_t>(Cursor) - crSize + 1);
}

// Acts on the window the mouse was last seen over and returns the former handle, so a caller can
// put it back. The next WM_SETCURSOR may choose another cursor.
HCURSOR SetCursor(HCURSOR Cursor) {
  static HCURSOR current = CursorHandle(crDefault);
  HCURSOR old = current;
  current = Cursor;
  QWidget* w = g_mouseWidget.data();
  if (!w) return old;
  if (!Cursor) {
    w->setCursor(Qt::BlankCursor);
    return old;
  }
  auto c = static_cast<TCursor>(reinterpret_cast<std::intptr_t>(Cursor) + crSize - 1);
  // The system's default cursor is the arrow.
  w->setCursor(CursorShapeOf(c));
  return old;
}

// Null also when the focus is in a plain Qt widget that no control stands behind.
HWND GetFocus() {
  TWidgetHostBase* h = HostOf(QApplication::focusWidget());
  return h && h->Control ? ToHandle(h) : nullptr;
}

HWND SetFocus(HWND Handle) {
  HWND old = GetFocus();
  if (TWinControl* c = FindControl(Handle)) c->SetFocus();
  return old;
}

TControl* GetCaptureControl() { return g_captureControl; }

// The global is changed before the old control hears of it, so its handler sees the new state.
// Qt's grab is released only if that control's window holds it; the capture of an ordinary press
// rests on Qt sending the mouse to the pressed widget until the release.
void SetCaptureControl(TControl* Control) {
  if (Control == g_captureControl) return;
  TControl* old = g_captureControl;
  g_captureControl = Control;
  if (old) {
    if (old->IsWindowed()) {
      auto* w = static_cast<TWinControl*>(old);
      if (w->HandleAllocated() && QWidget::mouseGrabber() == w->Widget()) w->Widget()->releaseMouse();
    }
    old->Perform(WM_CAPTURECHANGED, 0, 0);
  }
}

// For a captured graphic control this is the window of its nearest windowed parent.
HWND GetCapture() {
  TControl* c = g_captureControl;
  while (c && !c->IsWindowed()) c = c->Parent();
  return c ? static_cast<TWinControl*>(c)->Handle() : nullptr;
}

HWND SetCapture(HWND Handle) {
  HWND old = GetCapture();
  TWinControl* c = FindControl(Handle);
  SetCaptureControl(c);
  // An explicit grab brings mouse events from outside the window even with no button held. Qt
  // allows it to visible widgets only.
  if (c && c->Showing()) c->Widget()->grabMouse();
  return old;
}

bool ReleaseCapture() {
  SetCaptureControl(nullptr);
  return true;
}

TControl* MouseControl() { return g_mouseControl; }

// ---- caret

namespace {
// Copies the caret state to the owner's host and repaints the old and the new place. Caret
// positions count from the client area: the difference between client origin and widget corner is
// the inset, so x 10 with an inset of 2 is drawn at 12.
void UpdateCaret() {
  TWinControl* c = FindControl(g_caret.owner);
  if (!c) return;
  TWidgetHostBase* h = ControlsInternals::Host(c);
  QRect old = h->CaretRect;
  h->CaretShown = g_caret.hideCount == 0;
  h->CaretRect = QRect(g_caret.x + c->ClientOrigin().X - c->Widget()->mapToGlobal(QPoint(0, 0)).x(),
                       g_caret.y + c->ClientOrigin().Y - c->Widget()->mapToGlobal(QPoint(0, 0)).y(), g_caret.w,
                       g_caret.h);
  c->Widget()->update(old);
  c->Widget()->update(h->CaretRect);
}
}  // namespace

bool CreateCaret(HWND Handle, int Width, int Height) {
  if (!FindControl(Handle)) return false;
  DestroyCaret();
  g_caret.owner = Handle;
  g_caret.w = Width > 0 ? Width : 1;
  g_caret.h = Height;
  g_caret.x = g_caret.y = 0;
  // A new caret starts hidden, and one ShowCaret brings it up.
  g_caret.hideCount = 1;
  g_caret.phase = true;
  // Made once and kept for later carets, with the application object as its owner.
  if (!g_caret.blink) {
    g_caret.blink = new QTimer(QCoreApplication::instance());
    QObject::connect(g_caret.blink, &QTimer::timeout, [] {
      g_caret.phase = !g_caret.phase;
      UpdateCaret();
    });
  }
  // The flash time is a full cycle, so each phase lasts half of it: 1000 ms gives a change every
  // 500. If it is not positive, 530 ms is used.
  g_caret.blink->start(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 530);
  UpdateCaret();
  return true;
}

bool DestroyCaret() {
  if (!g_caret.owner) return false;
  // The owner's window may be gone already, in which case just the record is reset and the timer
  // stopped.
  if (TWinControl* c = FindControl(g_caret.owner)) {
    TWidgetHostBase* h = ControlsInternals::Host(c);
    h->CaretShown = false;
    c->Widget()->update(h->CaretRect);
  }
  g_caret.owner = nullptr;
  if (g_caret.blink) g_caret.blink->stop();
  return true;
}

bool SetCaretPos(int X, int Y) {
  if (!g_caret.owner) return false;
  g_caret.x = X;
  g_caret.y = Y;
  // Starts with the visible phase, so the caret can be seen while it moves with the typing.
  g_caret.phase = true;
  UpdateCaret();
  return true;
}

bool GetCaretPos(TPoint& Pos) {
  if (!g_caret.owner) return false;
  Pos = Point(g_caret.x, g_caret.y);
  return true;
}

// Hiding counts: after two HideCaret calls two ShowCaret calls are needed. Surplus shows do not
// count below 0. A null handle means whichever window owns the caret, and another window's handle
// is refused.
bool ShowCaret(HWND Handle) {
  if (!g_caret.owner || (Handle && Handle != g_caret.owner)) return false;
  if (g_caret.hideCount > 0) --g_caret.hideCount;
  UpdateCaret();
  return true;
}

bool HideCaret(HWND Handle) {
  if (!g_caret.owner || (Handle && Handle != g_caret.owner)) return false;
  ++g_caret.hideCount;
  UpdateCaret();
  return true;
}

bool CaretVisible() { return g_caret.owner && g_caret.hideCount == 0; }

// ---- beep, clipboard, keyboard

std::function<void(UINT Type)> MessageBeepHook;

bool MessageBeep(UINT Type) {
  // A hook takes the place of the beep and is the only one to see Type.
  if (MessageBeepHook)
    MessageBeepHook(Type);
  else
    QApplication::beep();
  return true;
}

String TClipboard::AsText() const { return QGuiApplication::clipboard()->text().toUtf8().toStdString(); }

void TClipboard::SetAsText(const String& text) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(text.c_str()));
}

bool TClipboard::HasText() const { return !QGuiApplication::clipboard()->text().isEmpty(); }

void TClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

TClipboard* Clipboard() {
  static TClipboard c;
  return &c;
}

// Answers for three modifiers and three mouse buttons; other keys count as up. A pressed key sets
// the top bit, which makes the result negative, so callers can test for < 0. The modifiers are
// asked from the keyboard at this moment, not taken from the message being handled.
short GetKeyState(int VirtKey) {
  bool down = false;
  auto mods = QGuiApplication::queryKeyboardModifiers();
  auto buttons = QGuiApplication::mouseButtons();
  switch (VirtKey) {
    case VK_SHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
  }
  return down ? static_cast<short>(0x8000) : 0;
}
