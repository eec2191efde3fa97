#pragma once
// Controls: the visual components and the window messages that drive them.
//
// A TControl has an owner (who frees it) and a parent (where it shows); the
// two are kept apart. A TWinControl owns one widget, its window; a
// TGraphicControl has none and is painted by its parent, which also passes it
// the mouse messages over its bounds.
//
// Messages: Perform runs WindowProc (by default WndProc, which calls
// Dispatch). A class handles a message by overriding Dispatch with a switch
// on the message id and passing the rest to its base class's Dispatch; a
// handler calls the base class's Dispatch for the inherited behaviour. What no
// class handles reaches DefaultHandler, which runs the window's own behaviour.
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/classes.h"
#include "platform/visual/graphics.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/modalresult.h"
#include "platform/visual/sizeconstraints.h"

class TWinControl;
// The window behind a windowed control and the events it receives are the
// layer's own business (platform/qt_access.h): these names stay opaque here.
class TWidgetHostBase;
struct TNativeEvent;
class TPopupMenu;
class TBasicAction;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
using HPALETTE = void*;
class TActionLink;

using TWndMethod = std::function<void(TMessage&)>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csReplicatable,
  csNoStdEvents,
  csReflector,
  csParentBackground,
};
using TControlStyle = TSet<TControlStyleItem>;

enum TControlStateItem {
  csLButtonDown,
  csClicked,
  csAlignmentNeeded,
  csFocusing,
  csCreating,
  csCustomPaint,
  csDestroyingHandle,
};
using TControlState = TSet<TControlStateItem>;

using TCursor = short;
enum : TCursor {
  crDefault = 0,
  crNone = -1,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crHourGlass = -11,
  crDrag = -12,
  crNoDrop = -13,
  crHSplit = -14,
  crVSplit = -15,
  crMultiDrag = -16,
  crSQLWait = -17,
  crNo = -18,
  crAppStart = -19,
  crHelp = -20,
  crHandPoint = -21,
  crSizeAll = -22,
  crSize = -22,
};


using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
// Before a control's popup menu shows (a right click, or the menu key, whose
// MousePos is -1, -1); Handled keeps the menu away.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
// A typed character as a Unicode code point.
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;

// Asked before a control's size changes; may change the new size, or refuse
// the change by clearing Resize.
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

// ---- dragging from control to control within the program's windows
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
class TControl;
// What is being dragged. The source control's own object unless its
// OnStartDrag hands one of its own; the events name the source control then.
class TDragObject : public TObject {
public:
  TControl* Control = nullptr;  // the control the drag started from
  TControl* DragTarget = nullptr;
  TPoint DragPos;               // on the screen
  bool Dropped = false;
  // The cursor while over a control that does (or does not) accept the drop.
  virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
};
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// ---- docking: a control dragged onto a dock site or off it to float
enum TDragKind { dkDrag, dkDock };
class TDockManager;
// What a dock drag carries: where the control would go now.
class TDragDockObject : public TDragObject {
public:
  TRect DockRect;                    // on the screen, where the dock frame shows
  TAlign DropAlign = alNone;         // before (alLeft, alTop) or after DropOnControl
  TControl* DropOnControl = nullptr;  // the site's client under the mouse
  bool Floating = true;              // no site takes it: it would float
  // Where the mouse holds the control, as a share of its width and height.
  double MouseDeltaX = 0, MouseDeltaY = 0;
  // The dock frame's thickness: thin over a site, thick when floating.
  int FrameWidth() const { return Floating ? 4 : 2; }
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;
};
using TStartDockEvent = std::function<void(TObject* Sender, TDragDockObject*& DragObject)>;
using TDockOverEvent =
    std::function<void(TObject* Sender, TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDockDropEvent = std::function<void(TObject* Sender, TDragDockObject* Source, int X, int Y)>;
using TUnDockEvent = std::function<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;

// Shift state of a key message's LParam (Alt) and the keyboard now.
TShiftState KeyDataToShiftState(LPARAM KeyData);
TShiftState KeysToShiftState(WORD Keys);  // MK_ flags
// Text of a hint before and after its "|".
String GetShortHint(const String& Hint);
String GetLongHint(const String& Hint);
class TControl;
// CM_HINTSHOW's LParam: the control under the mouse may change the text, or
// answer non-zero to show none. ItemTip marks the control's own tip for a
// part of it (a tree view's cut-off node), shown whatever ShowHint says.
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint CursorPos{};  // client coordinates of HintControl
  String HintStr;
  bool ItemTip = false;
};
// True when Key is the character after the '&' of Caption (case-insensitive).
bool IsAccel(char32_t Key, const String& Caption);

class TControl : public TComponent {
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* AParent);
  // Controls are written inside their parent's block in form descriptions.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Right; }
  int ClientHeight() const { return ClientRect().Bottom; }
  void SetClientWidth(int v);
  void SetClientHeight(int v);
  // Screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(const TPoint& p) const;
  TPoint ScreenToClient(const TPoint& p) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors v);

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show();
  void Hide();
  // Visible together with every parent up to a shown top-level window.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  TColor Color() const { return color_; }
  void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  TFont* Font() const { return font_.get(); }
  void SetFont(const TFont* v);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);

  String Caption() const { return text_; }
  void SetCaption(const String& v) { SetText(v); }
  String Text() const { return text_; }
  void SetText(const String& v);

  String Hint() const { return hint_; }
  void SetHint(const String& v) { hint_ = v; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool v);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  // Popup menu shown on a right click; held by reference and forgotten when it goes.
  TPopupMenu* PopupMenu() const;
  void SetPopupMenu(TPopupMenu* menu);
  // The action whose caption, enabled and checked state, hint and
  // visibility the control follows and that a click runs (visual/actnlist.h).
  TBasicAction* Action() const;
  void SetAction(TBasicAction* v);
  // Position, size and (with its own font) the font's height scaled by M/D,
  // a windowed control's children too.
  virtual void ChangeScale(int M, int D);
  // Kept and handed down like the font; every control draws left to right.
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode v);
  bool ParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool v);
  bool UseRightToLeftReading() const { return false; }
  bool UseRightToLeftAlignment() const { return false; }
  // The display is true colour: no control has a palette to realize.
  virtual HPALETTE GetPalette() { return nullptr; }
  virtual bool PaletteChanged(bool Foreground) { return false; }

  TControlStyle ControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState ControlState;

  bool MouseCapture() const;
  void SetMouseCapture(bool v);

  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  virtual void Invalidate();
  virtual void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();
  // Paints the control and what lies on it into an image of its size (tests, previews).
  virtual bool IsWindowed() const { return false; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TContextPopupEvent OnContextPopup;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;

  // The smallest and largest size SetBounds lets the control take (0: no
  // limit); made on first use.
  TSizeConstraints* Constraints() const;

  // Dragging. With dmAutomatic a left press that moves a few pixels starts
  // a drag; BeginDrag starts one at once (Immediate) or after the mouse
  // moved Threshold pixels (-1: the system's distance).
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode v) { dragMode_ = v; }
  TCursor DragCursor = crDrag;
  void BeginDrag(bool Immediate, int Threshold = -1);
  // Drops on the control under the mouse (Drop) or cancels.
  void EndDrag(bool Drop);
  bool Dragging() const;
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;

  // Docking. With dkDock a drag moves the control itself: onto a dock site
  // (the site under the mouse that accepts it) or, where none does, into a
  // small form of its own (TCustomDockForm, visual/docktree.h).
  TDragKind DragKind() const { return dragKind_; }
  void SetDragKind(TDragKind v) { dragKind_ = v; }
  // The site the control is docked on (its floating form when floating), or none.
  TWinControl* HostDockSite() const { return hostDockSite_; }
  // Standing in a floating form of its own.
  bool Floating() const;
  // The size it floats with: its size before it was first docked.
  int UndockWidth() const { return undockWidth_ > 0 ? undockWidth_ : width_; }
  void SetUndockWidth(int v) { undockWidth_ = v; }
  int UndockHeight() const { return undockHeight_ > 0 ? undockHeight_ : height_; }
  void SetUndockHeight(int v) { undockHeight_ = v; }
  // Docks the control on NewDockSite beside DropControl (none: floats it, at
  // its place on the screen); false when the old site refused to let it go.
  bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);
  // Floats the control with its client area at ScreenPos.
  bool ManualFloat(const TRect& ScreenPos);
  TStartDockEvent OnStartDock;
  // Target: the site (or floating form) the control went to; none when cancelled.
  TEndDragEvent OnEndDock;

  // The form (or top-level window) the control stands on, or none.
  TWinControl* TopLevel() const;

protected:
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  virtual void Resize();
  // OnCanResize, then the constraints; false keeps the old size.
  virtual bool CanResize(int& NewWidth, int& NewHeight);
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int X, int Y);
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  virtual void DoStartDock(TDragDockObject*& DragObject);
  virtual void DoEndDock(TObject* Target, int X, int Y);
  // The action changed; with CheckDefaults only what the control still has
  // at its defaults follows it.
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  TActionLink* ActionLink() const { return actionLink_; }
  virtual void Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }
  virtual void VisibleChanging() {}
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Asks the parent to align its controls again.
  void RequestAlign();
  // Called when the bounds changed (after the window moved).
  virtual void BoundsChanged(bool sizeChanged);
  void InvalidateControl(bool isVisible, bool isOpaque);

  void MouseMessage(TMessage& M, TMouseButton Button, bool down, bool dbl);

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TWinControl* parent_ = nullptr;

private:
  friend class TWinControl;
  friend struct DragInternals;
  friend struct DockInternals;
  friend class TControlActionLink;
  TActionLink* actionLink_ = nullptr;
  TBiDiMode biDiMode_ = bdLeftToRight;
  bool parentBiDiMode_ = true;
  void FontChanged(TObject*);
  void UpdateAnchorRules();

  mutable std::unique_ptr<TSizeConstraints> constraints_;
  TDragMode dragMode_ = dmManual;
  TDragKind dragKind_ = dkDrag;
  TWinControl* hostDockSite_ = nullptr;
  int undockWidth_ = 0, undockHeight_ = 0;

  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clWindow;
  bool parentColor_ = false;
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  bool updatingParentFont_ = false;
  String text_;
  String hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TCursor cursor_ = crDefault;
  TComponent* popupMenu_ = nullptr;
  void ShowPopupMenu(int screenX, int screenY);
  // Distances kept to the parent's right and bottom edges for anchoring.
  int anchorRight_ = 0, anchorBottom_ = 0;
  bool anchorsValid_ = false;
};

// What a window's creation asks for.
struct TCreateParams {
  DWORD Style = 0;
  DWORD ExStyle = 0;
};

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }

  // The window; created on first use.
  HWND Handle();
  bool HandleAllocated() const { return host_ != nullptr; }
  void HandleNeeded();
  void RecreateWnd();

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int i) const { return controls_.at(static_cast<size_t>(i)); }
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // The children that Root owns, for writing a form description.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  bool ContainsControl(const TControl* Control) const;
  // Sends the message to every child control until one answers it (Result != 0).
  void Broadcast(TMessage& Message);
  void NotifyControls(UINT Msg);
  // The topmost visible child (enabled unless AllowDisabled) at the client point.
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false) const;

  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  bool Showing() const override;

  bool Focused() const;
  virtual bool CanFocus() const;
  // A top-level window hears of the control that now has the focus (a form
  // keeps it as its active control) and of a control that goes away.
  virtual bool SetFocusedControl(TWinControl* Control);
  virtual void FocusControlGone(TWinControl* Control);
  // A form that previews its controls' keys.
  virtual bool KeyPreviewEnabled() const { return false; }
  virtual void SetFocus();
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  int TabOrder() const;
  void SetTabOrder(int v);
  // Moves the focus to the next (or previous) tab stop after CurControl.
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  // The windowed children in tab order.
  std::vector<TWinControl*> TabList() const;

  void DisableAlign();
  void EnableAlign();
  void Realign();
  // Aligns the children; AControl, the one that changed, goes first among equals.
  void AlignControl(TControl* AControl);
  bool AlignDisabled() const { return alignLevel_ > 0; }

  void Invalidate() override;
  void Update() override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TMouseWheelEvent OnMouseWheel;

  // Timers of this window (WM_TIMER with the id).
  bool SetTimer(UINT id, UINT elapseMs);
  bool KillTimer(UINT id);

  // Scroll bars shown when the window was created with WS_HSCROLL/WS_VSCROLL.
  int SetScrollInfo(int Bar, const TScrollInfo& Info, bool Redraw);
  bool GetScrollInfo(int Bar, TScrollInfo& Info) const;
  int GetScrollPos(int Bar) const;
  int SetScrollPos(int Bar, int Pos, bool Redraw);
  void ShowScrollBar(int Bar, bool Show);

  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void WndProc(TMessage& Message) override;

  // A dock site takes dockable controls dropped on it; with UseDockManager
  // its dock manager (CreateDockManager) lays them out and draws their
  // grabbers.
  bool DockSite() const { return dockSite_; }
  void SetDockSite(bool v);
  bool UseDockManager() const { return useDockManager_; }
  void SetUseDockManager(bool v);
  TDockManager* DockManager() const { return dockManager_; }
  int DockClientCount() const { return static_cast<int>(dockClients_.size()); }
  TControl* DockClients(int i) const { return dockClients_.at(static_cast<size_t>(i)); }
  TDockOverEvent OnDockOver;
  TDockDropEvent OnDockDrop;
  TUnDockEvent OnUnDock;
  // A dock site's dockable children (DragKind dkDock) become its clients.
  void Loaded() override;

  // Called by the window for each of its events; true when handled.
  bool HostEvent(TNativeEvent& e);
  void HostPaint();

protected:
  virtual void CreateParams(TCreateParams& Params);
  // Makes the window (with MakeHost); the base makes a custom-painted one.
  virtual TWidgetHostBase* CreateWidget();
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // After the window was made, before it shows.
  virtual void CreateWindowHandle() {}
  // Whether a mouse press on the control gives it the focus: a native
  // window's policy follows it; a custom-painted control, which takes the
  // focus in its own press handling, asks it there.
  virtual bool FocusOnPress() const { return true; }
  // Sets the window's focus policy again from TabStop and FocusOnPress.
  void UpdateFocusPolicy();

  // Places the children in Rect (the client rectangle after AdjustClientRect);
  // runs on every child's insertion, removal, bounds or visibility change.
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  // The part of the client area the children are aligned in.
  virtual void AdjustClientRect(TRect& Rect) {}
  // The window system's frame and title around a top-level window, as edge
  // widths: Width and Height include them, the window the layer makes does not.
  virtual TRect WindowDecoration() const { return Rect(0, 0, 0, 0); }
  // The size of the window the layer makes: Width and Height less the decoration.
  int WidgetWidth() const;
  int WidgetHeight() const;
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(char32_t& Key);
  virtual void DoEnter();
  virtual void DoExit();
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

  // Painting of custom-painted windows: background, PaintWindow, then the
  // graphic children.
  void PaintHandler(TMessage& Message);
  virtual void PaintWindow(TCanvas* Canvas) {}
  void PaintControls(TCanvas* Canvas, TControl* First);
  // Canvas over the whole window (frame included), for WM_NCPAINT.
  TCanvas* WindowCanvas();
  // The canvas that draws on the backing image's client area.
  TCanvas* ClientCanvas();
  bool InPaint() const { return inPaint_; }
  // The client canvas as the paint left it (no new origin or clip).
  TCanvas* PaintCanvas() const;

  void BoundsChanged(bool sizeChanged) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool IsControlMouseMsg(TMessage& Message);
  virtual LRESULT GetDlgCode() { return Perform(WM_GETDLGCODE); }
  // The dock manager to use: the existing one, else a new standard one
  // (TDockTree) when the control is a dock site using a dock manager.
  virtual TDockManager* CreateDockManager();
  // Places Source's dock frame (PositionDockRect), then asks OnDockOver;
  // a dock site accepts unless the handler refuses.
  virtual void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept);
  // The client is on the site now: the manager places it, then OnDockDrop.
  virtual void DockDrop(TDragDockObject* Source, int X, int Y);
  // A client leaves for NewTarget (none: to float); OnUnDock may refuse.
  virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);

  TWidgetHostBase* host_ = nullptr;

private:
  friend class TControl;
  friend class TGraphicControl;
  friend class TWidgetHostBase;
  friend struct ControlsInternals;
  friend struct DockInternals;
  friend class TDockTree;
  TCanvas* BoundCanvas(std::unique_ptr<TCanvas>& canvas, int ox, int oy, const TRect& clip);
  // The window was made with WS_POPUP: a drop-down on the screen.
  bool IsPopup() const;
  void UpdateWidgetGeometry();
  void UpdateClientInset();
  void UpdateWidgetVisible();
  void UpdateWidgetFont();
  void UpdateWidgetPalette();
  void UpdateWidgetCursor();
  void DoAlign(TControl* AControl);
  void ParentResized(int oldW, int oldH);
  void CreateChildHandles();
  void DetachChildWidgets();
  void EnsureBackingImage();
  void LayoutScrollBars();
  bool TranslateKeyPress(TNativeEvent& e, bool sys);
  void BindControlCanvases();
  void CanvasDamaged(const TRect& r);
  // Runs the message with e as the event its default handling replays;
  // ran tells whether it did.
  bool RunNative(TMessage& m, TNativeEvent* e, bool* ran = nullptr);
  friend class TControlCanvas;
  void SetMouseControlFromPoint(int x, int y);
  void SendSetCursor(TPoint widgetPos, UINT mouseMsg);

  std::vector<TControl*> controls_;  // z-order, bottom first
  bool dockSite_ = false;
  bool useDockManager_ = false;
  TDockManager* dockManager_ = nullptr;  // owned
  std::vector<TControl*> dockClients_;
  int alignLevel_ = 0;
  bool alignPending_ = false;
  bool tabStop_ = false;
  int tabOrder_ = -1;
  bool inPaint_ = false;
  int insetLeft_ = 0, insetTop_ = 0, insetRight_ = 0, insetBottom_ = 0;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// A windowed control that paints itself on Canvas in Paint.
class TCustomControl : public TWinControl {
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  // Drawing outside WM_PAINT lands on the backing image and shows at the next refresh.
  TCanvas* Canvas();
  void Dispatch(TMessage& Message) override;

protected:
  virtual void Paint() {}
  void PaintWindow(TCanvas* Canvas) override;
};

// A control without a window of its own, painted by its parent.
class TGraphicControl : public TControl {
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  // Draws on the parent's backing image, clipped to the control.
  TCanvas* Canvas();
  void Dispatch(TMessage& Message) override;

protected:
  virtual void Paint() {}

private:
  friend class TWinControl;
  std::unique_ptr<TCanvas> canvas_;
};

// A canvas on a control's client area, usable at any time (a frame or a
// mark drawn over what the window painted). On a wrapped native widget it
// draws on a layer over the widget's own painting; like drawing on a window
// outside its paint, what it draws lasts until that part paints again.
class TControlCanvas : public TCanvas {
public:
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* Control() const { return control_; }
  void SetControl(TControl* Value);

private:
  friend class TWinControl;
  TControl* control_ = nullptr;
};

// ---- Window services

// The style and extended style the window was created with.
enum : int { GWL_STYLE = -16, GWL_EXSTYLE = -20 };
LONG_PTR GetWindowLong(HWND Handle, int Index);

// A window without a control (a utility window): its messages, posted and
// sent ones and its timers' WM_TIMER, go to Method. Its handle is in the
// same live set as the controls' windows (IsWindow), but FindControl answers
// none for it. DeallocateHWnd destroys it; messages still queued for it are
// dropped. Main thread only, like every window.
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Handle);
// What a window does with a message nobody handled: a control's window runs
// its default handling, a utility window answers 0.
LRESULT DefWindowProc(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam);
// Timers on any window handle; WM_TIMER carries the id in WParam.
bool SetTimer(HWND Handle, UINT IDEvent, UINT ElapseMs);
bool KillTimer(HWND Handle, UINT IDEvent);
// True when Child's window lies inside Parent's (at any depth).
bool IsChild(HWND Parent, HWND Child);
// The handle of the parent control's window, or none.
HWND GetParent(HWND Handle);
// The window's rectangle on the screen, frame included.
bool GetWindowRect(HWND Handle, TRect& R);
// The client area: (0, 0) to its width and height.
bool GetClientRect(HWND Handle, TRect& R);
// A top-level window maximised or minimised.
bool IsZoomed(HWND Handle);
bool IsIconic(HWND Handle);

enum : int {
  SM_CXSCREEN = 0,
  SM_CYSCREEN = 1,
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CXBORDER = 5,
  SM_CYBORDER = 6,
  SM_CXDLGFRAME = 7,
  SM_CYDLGFRAME = 8,
  SM_CYCAPTION = 4,
  SM_CYVSCROLL = 20,
  SM_CXHSCROLL = 21,
  SM_CXFRAME = 32,
  SM_CYFRAME = 33,
  SM_CXEDGE = 45,
  SM_CYEDGE = 46,
  SM_CYSMCAPTION = 51,
};
// Sizes of the look the layer draws (scroll bars, borders, edges) and of the screen.
int GetSystemMetrics(int Index);
enum : UINT { SPI_GETWORKAREA = 0x0030 };
// SPI_GETWORKAREA fills the TRect at Param with the primary screen's work
// area; other actions answer false.
bool SystemParametersInfo(UINT Action, UINT UIParam, void* Param, UINT WinIni);

// The control that owns the window of a handle, or none.
TWinControl* FindControl(HWND Handle);

// Update regions, in client coordinates (a null rectangle: the whole client).
// WM_PAINT comes when the main loop is idle, or at once by UpdateWindow, with
// the canvas clipped to what was marked; WM_ERASEBKGND first when any marking
// asked for erasing.
bool InvalidateRect(HWND Handle, const TRect* R, bool Erase);
bool ValidateRect(HWND Handle, const TRect* R);
bool GetUpdateRect(HWND Handle, TRect* R);
bool UpdateWindow(HWND Handle);
// RDW_INVALIDATE/RDW_VALIDATE the area (RDW_FRAME adds the frame outside the
// client), RDW_ERASE, RDW_UPDATENOW.
bool RedrawWindow(HWND Handle, const TRect* R, const TRegion* Rgn, UINT Flags);
// Moves the picture of the scrolled part (null: the client) by dx, dy within
// the clip and marks the band it uncovers (SW_INVALIDATE, SW_ERASE); the band
// comes back in Update or UpdateRect when asked. Child windows stay.
enum : int { NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
int ScrollWindowEx(HWND Handle, int dx, int dy, const TRect* Scroll, const TRect* Clip, TRegion* Update,
                   TRect* UpdateRect, UINT Flags);
// ScrollWindowEx with SW_INVALIDATE | SW_ERASE.
bool ScrollWindow(HWND Handle, int dx, int dy, const TRect* Scroll, const TRect* Clip);
bool IsWindow(HWND Handle);
// Runs the message on the handle's control now.
LRESULT SendMessage(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam);
// Queues the message for the handle's control; it runs later on the main
// thread, in posting order. Safe from any thread; false when the window is gone.
bool PostMessage(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam);
HWND GetFocus();
HWND SetFocus(HWND Handle);
// The control that holds the mouse (windowed or graphic), or none.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
HWND GetCapture();
HWND SetCapture(HWND Handle);
bool ReleaseCapture();
// The control the mouse is over, as the enter and leave messages have it.
TControl* MouseControl();

// The mouse pointer's position on the screen, as the last mouse event left it.
bool GetCursorPos(TPoint& Pos);
// A cursor as the system hands it out (Screen->Cursors); SetCursor shows it in
// the window under the mouse, as a WM_SETCURSOR handler does, and returns the
// one it replaced.
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
HCURSOR CursorHandle(TCursor Cursor);
HCURSOR SetCursor(HCURSOR Cursor);
// A cursor of the program's resources by name (RegisterResource with
// rtCursor); null when there is none. It lives as long as the program.
HCURSOR LoadCursor(HINSTANCE Instance, const String& Name);
// Screen->Cursors[Index] = Cursor: the cursor shown for that index.
void SetScreenCursor(TCursor Index, HCURSOR Cursor);

// The system caret: one at a time, shown in the window that created it.
bool CreateCaret(HWND Handle, int Width, int Height);
// A gray (half-tone) caret, or one that is a bitmap's picture (its size).
bool CreateCaret(HWND Handle, int Width, int Height, bool Gray);
bool CreateCaret(HWND Handle, const TBitmap* Bitmap);
// The caret's on and off time; setting it holds for the whole program, so a
// control that changes it sets the old one back when it lets the caret go.
UINT GetCaretBlinkTime();
bool SetCaretBlinkTime(UINT Milliseconds);
bool DestroyCaret();
bool SetCaretPos(int X, int Y);
bool GetCaretPos(TPoint& Pos);
bool ShowCaret(HWND Handle);
bool HideCaret(HWND Handle);
bool CaretVisible();

// Beeps through a replaceable hook (tests count the calls).
extern std::function<void(UINT Type)> MessageBeepHook;
bool MessageBeep(UINT Type);

// The clipboard's text.
class TClipboard {
public:
  String AsText() const;
  void SetAsText(const String& text);
  bool HasText() const;
  void Clear();
};
TClipboard* Clipboard();

// The state of a key (bit 15: down) as it was when the message being handled
// was made: the modifiers and mouse buttons that came with the window
// system's event; outside a handler, the keyboard's state now. Both answer
// alike: there is no separate physical state here.
short GetKeyState(int VirtKey);
short GetAsyncKeyState(int VirtKey);
