/*
 * Ties data-entry controls to two helpers: a label that keeps its offset from the control, and a
 * controller that the controls of a form can share. A control passes its messages, moves and
 * removal notices to its TEcLabelLink, and posted messages make the link place or record the label
 * once the current move is done. A controller is looked up when a control's window is created, or
 * taken over when one is inserted later, with a process-wide one standing in. The controller posts
 * edit events to a window of its own and raises them from there.
 */
#include "controls/ec/ecbase.h"

#include <utility>

#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecmisc.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/forms.h"
#include "platform/runtime/typinfo.h"

namespace {
bool BaseIsLoading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }
bool IsDestroying(const TComponent* c) { return (c->ComponentState() & csDestroying) != 0; }
}  // namespace

// ---- free functions

TEcController* FindController(TComponent* Form) {
  if (!Form) return nullptr;
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TEcController*>(Form->Components(i))) return c;
  return nullptr;
}

TWinControl* GetImmediateParentForm(TControl* Control) {
  // The walk starts at the parent, so a form passed in is never its own answer.
  for (TWinControl* p = Control ? Control->Parent() : nullptr; p; p = p->Parent())
    if (dynamic_cast<TCustomForm*>(p)) return p;
  return nullptr;
}

void ResolveController(TComponent* Form, TEcController*& Controller) {
  if (!Controller) Controller = FindController(Form);
}

TEcController* DefaultController() {
  // Lives until the library goes with the process.
  static std::unique_ptr<TEcController> controller = std::make_unique<TEcController>(nullptr);
  return controller.get();
}

void HearPendingController() { TComponent::DeliverInsertNotices(0); }

bool TakesInsertedController(const TEcController* current) {
  // The process-wide one stands in only until the form has its own.
  return !current || current == DefaultController();
}

// ---- TEcLabelInfo

void TEcLabelInfo::SetOffsetX(int v) {
  if (v == offsetX_) return;
  offsetX_ = v;
  if (OnChange) OnChange();
}

void TEcLabelInfo::SetOffsetY(int v) {
  if (v == offsetY_) return;
  offsetY_ = v;
  if (OnChange) OnChange();
}

void TEcLabelInfo::SetOffsets(int X, int Y) {
  // Both offsets are stored before the single OnChange, so the label moves once and never to a
  // place made of one new and one old offset.
  if (X == offsetX_ && Y == offsetY_) return;
  offsetX_ = X;
  offsetY_ = Y;
  if (OnChange) OnChange();
}

void TEcLabelInfo::SetVisible(bool v) {
  // OnAttach creates or deletes the label, so setting the same value again must keep the label
  // there is. The flag is stored before the call because PositionLabel, which OnAttach reaches,
  // does nothing while it is false.
  if (v == visible_) return;
  visible_ = v;
  if (OnAttach) OnAttach(v);
}

// ---- TEcAttachedLabel

TEcAttachedLabel::TEcAttachedLabel(TComponent* AOwner) : TLabel(AOwner) {
  SetAutoSize(true);
  SetParentFont(true);
  SetTransparent(false);
}

TEcAttachedLabel::TEcAttachedLabel(TComponent* AOwner, TWinControl* AControl) : TEcAttachedLabel(AOwner) {
  Control = AControl;
  SetFocusControl(AControl);
}

void TEcAttachedLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TLabel::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A move through this override makes the control record a new offset. PositionLabel calls
  // TLabel::SetBounds by its qualified name to place the label without coming here.
  SavePosition();
}

void TEcAttachedLabel::Loaded() {
  // The base call ends the loading state. Before that SavePosition returns early, so the bounds
  // read from the description are first recorded here.
  TLabel::Loaded();
  SavePosition();
}

void TEcAttachedLabel::SavePosition() {
  if (BaseIsLoading(this) || IsDestroying(this) || !Control) return;
  TWinControl* form = GetImmediateParentForm(this);
  if (!form) return;
  bool owned = false;
  // Only pointers are compared, so Control is not touched until the form is found to own it. A
  // control owned by anything other than its form gets no message.
  for (int i = 0; i < form->ComponentCount() && !owned; ++i) owned = form->Components(i) == Control;
  if (!owned) return;
  // The label is assigned at once, so that the link knows it by the time the posted message reads
  // where it stands. A control without a window gets the assignment but no recording.
  Control->Perform(om_AssignLabel, 0, reinterpret_cast<LPARAM>(this));
  if (Control->HandleAllocated()) PostMessage(Control->Handle(), om_RecordLabelPosition, 0, 0);
}

// ---- TEcLabelLink

TEcLabelLink::TEcLabelLink(TWinControl* Control) : control_(Control) {
  // Both callbacks hold the address of this link, so it must not be copied or moved after
  // construction.
  info_.OnChange = [this] { LabelChange(); };
  info_.OnAttach = [this](bool v) { LabelAttach(v); };
}

TEcLabelLink::~TEcLabelLink() = default;

bool TEcLabelLink::Loading() const { return BaseIsLoading(control_); }

TEcAttachedLabel* TEcLabelLink::GetAttachedLabel() const {
  // The test is on the flag and not on the pointer. Visible set during loading creates no label,
  // so the result can be null until a label assigns itself.
  if (!info_.Visible()) throw Exception(GetEcMessage(SCLabelNotAttached));
  return info_.ALabel;
}

// With a control at left 100 and top 50, offsets 0 and -2, and a label 13 high, the label goes to
// left 100 and top 35, which puts its bottom edge at 48.
void TEcLabelLink::PositionLabel() {
  TEcAttachedLabel* l = info_.ALabel;
  if (!info_.Visible() || !l || !l->Parent() || Loading()) return;
  // The label stands above its control; OffsetY reaches its bottom edge.
  l->TLabel::SetBounds(control_->Left() + info_.OffsetX(), control_->Top() + info_.OffsetY() - l->Height(),
                       l->Width(), l->Height());
}

void TEcLabelLink::LabelChange() {
  if (!Loading()) PositionLabel();
}

void TEcLabelLink::LabelAttach(bool Value) {
  // While loading, the label comes from the description as a component of its own and reports
  // itself through SavePosition. Creating one here would give the control two.
  if (Loading()) return;
  TWinControl* form = GetImmediateParentForm(control_);
  if (!form) return;
  // Forgotten before it goes, so its removal notice does not detach again.
  delete std::exchange(info_.ALabel, nullptr);
  if (!Value) return;
  auto* l = new TEcAttachedLabel(form, control_);
  info_.ALabel = l;
  // The parent has to be set before PositionLabel, which skips a label that has none.
  l->SetParent(control_->Parent());
  const String name = GenerateComponentName(form, control_->Name() + "Label");
  l->SetName(name);
  // The label sizes itself to its caption, and its height decides its top, so the caption comes
  // before the placement.
  l->SetCaption(name);
  info_.offsetX_ = info_.offsetY_ = 0;  // SetOffsets(0, 0) without moving twice
  PositionLabel();
  l->BringToFront();
  l->SetVisible(true);
}

void TEcLabelLink::ControlMoved() {
  // Without a window nothing is posted, and the label stays where it is.
  if (control_->HandleAllocated()) PostMessage(control_->Handle(), om_PositionLabel, 0, 0);
}

bool TEcLabelLink::Dispatch(TMessage& Message) {
  TEcAttachedLabel* l = info_.ALabel;
  switch (Message.Msg) {
    case om_AssignLabel:
      info_.ALabel = reinterpret_cast<TEcAttachedLabel*>(Message.LParam);
      return true;
    case om_RecordLabelPosition:
      if (l && l->Parent()) {
        info_.visible_ = true;  // without creating a label
        // This is the inverse of PositionLabel: a label at top 35 and 13 high over a control at
        // top 50 gives an OffsetY of -2. The OnChange that follows puts the label back where it
        // already stands.
        info_.SetOffsets(l->Left() - control_->Left(), l->Top() + l->Height() - control_->Top());
      }
      return true;
    case om_PositionLabel:
      if (info_.Visible() && l && l->Parent() && !Loading()) {
        // If the control went from top 50 to 60 and the label stayed at 35, the distance is now
        // -12 and not the stored -2, so the label moves to 45. If both moved together the
        // distances agree and nothing happens.
        const int x = l->Left() - control_->Left();
        const int y = l->Top() + l->Height() - control_->Top();
        if (x != info_.OffsetX() || y != info_.OffsetY()) PositionLabel();
      }
      return true;
    case CM_VISIBLECHANGED:
      // The label is hidden and shown with its control but stays attached, since visible_ keeps
      // its value.
      if (!Loading() && info_.Visible() && l) l->SetVisible(control_->Visible());
      return false;  // the control's own handling goes on
    default:
      return false;
  }
}

void TEcLabelLink::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation != opRemove || AComponent != info_.ALabel) return;
  TWinControl* form = GetImmediateParentForm(control_);
  // If only the label is removed, the control now counts as having none. If the whole form is
  // going, the flag is left alone and just the pointer is dropped.
  if (form && !IsDestroying(form)) {
    info_.visible_ = false;
  }
  info_.ALabel = nullptr;
}

void TEcLabelLink::Destroying() {
  if (!IsDestroying(control_)) return;
  // The label is owned by the form, which may be going too: free it only
  // while the form stays.
  TWinControl* form = GetImmediateParentForm(control_);
  if (info_.ALabel && form && !IsDestroying(form)) {
    info_.OnAttach = nullptr;
    info_.visible_ = false;
    delete info_.ALabel;
  }
  info_.ALabel = nullptr;
}

// ---- TEcxCustomControl

TEcxCustomControl::TEcxCustomControl(TComponent* AOwner) : TEcAbout(AOwner) {}

TEcxCustomControl::~TEcxCustomControl() {
  // Destroying returns at once unless this flag is set, so it is set here, ahead of the base
  // destructors. The link and the control's parent are still usable at this point.
  SetComponentState(csDestroying, true);
  link_.Destroying();
}

void TEcxCustomControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  link_.ControlMoved();
}

bool EcFocusAndWheelMessage(TWinControl* Control, TMessage& M, const TNotifyEvent& AfterEnter,
                            const TNotifyEvent& AfterExit, const std::function<void(TMessage&)>& Inherited,
                            const std::function<void(TShiftState, WORD, WORD, WORD)>& Wheel, bool WheelFirst) {
  switch (M.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Inherited(M);
      // The follow-up is posted so that AfterEnter and AfterExit run after the focus change and
      // not in the middle of it.
      if (Control->HandleAllocated())
        PostMessage(Control->Handle(), M.Msg == WM_SETFOCUS ? om_AfterEnter : om_AfterExit, 0, 0);
      return true;
    case om_AfterEnter:
      if (AfterEnter) AfterEnter(Control);
      return true;
    case om_AfterExit:
      if (AfterExit) AfterExit(Control);
      return true;
    case WM_MOUSEWHEEL: {
      // The low half of WParam holds the keys and the high half the wheel turn. Delta is passed on
      // unsigned: one notch backwards, -120, arrives as 65416, so a handler must cast it to a
      // signed 16-bit value to learn the direction.
      const auto w = static_cast<std::uint32_t>(M.WParam);
      const auto l = static_cast<std::uint32_t>(M.LParam);
      if (!WheelFirst) Inherited(M);
      Wheel(KeysToShiftState(static_cast<WORD>(w & 0xFFFF)), static_cast<WORD>(w >> 16),
            static_cast<WORD>(l & 0xFFFF), static_cast<WORD>(l >> 16));
      if (WheelFirst) Inherited(M);
      return true;
    }
    default:
      return false;
  }
}

void TEcxCustomControl::Dispatch(TMessage& Message) {
  // The link sees each message first. It returns false for CM_VISIBLECHANGED even after acting on
  // it, so the base class still handles that one.
  if (link_.Dispatch(Message)) return;
  auto inherited = [this](TMessage& m) { TCustomControl::Dispatch(m); };
  auto wheel = [this](TShiftState s, WORD d, WORD x, WORD y) { DoOnMouseWheel(s, d, x, y); };
  if (EcFocusAndWheelMessage(this, Message, AfterEnter, AfterExit, inherited, wheel, true)) return;
  TCustomControl::Dispatch(Message);
}

void TEcxCustomControl::DoOnMouseWheel(TShiftState Shift, WORD Delta, WORD XPos, WORD YPos) {
  if (OnMouseWheel) OnMouseWheel(this, Shift, Delta, XPos, YPos);
}

void TEcxCustomControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  link_.Notification(AComponent, Operation);
}

// ---- TEcCustomControlEx

TEcController* TEcCustomControlEx::GetController() const {
  // Delivering the waiting notices can run Notification on this control and so change controller_,
  // although the method is const.
  HearPendingController();
  return controller_ ? controller_ : DefaultController();
}

void TEcCustomControlEx::SetController(TComponent* Value) {
  // A component that is not a controller counts as null and clears the current one. The free
  // notification moves along with the pointer, so that Notification can reset controller_ when a
  // controller is freed, even one owned by another form.
  auto* c = dynamic_cast<TEcController*>(Value);
  if (controller_ == c) return;
  if (controller_) RemoveFreeNotification(controller_);
  controller_ = c;
  if (c) FreeNotification(c);
}

void TEcCustomControlEx::CreateWnd() {
  // A control still loading is left without a controller here, because its description may yet
  // name one.
  if (!controller_ && !BaseIsLoading(this)) {
    TEcController* c = FindController(GetImmediateParentForm(this));
    SetController(c ? c : DefaultController());
  }
  TEcCustomControl::CreateWnd();
}

void TEcCustomControlEx::Notification(TComponent* AComponent, TOperation Operation) {
  TEcCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == controller_)
    controller_ = nullptr;
  else if (Operation == opInsert && TakesInsertedController(controller_))
    if (auto* c = dynamic_cast<TEcController*>(AComponent)) SetController(c);
}

// ---- TEcController

TEcController::TEcController(TComponent* AOwner)
    : TEcComponent(AOwner), commands_(std::make_unique<TEcCommandProcessor>()), epoch_(DefaultEpoch()) {
  timerPool_ = new TEcTimerPool(this);
  timerPool_->OnAllTriggers = [this](TObject* s, int h, DWORD i, std::int32_t e) { DoOnTimerTrigger(s, h, i, e); };
}

TEcController::~TEcController() {
  commands_.reset();
  // The pool is owned by this component. Deleting it here takes it off the owned list, so the base
  // destructor does not free it again.
  delete timerPool_;
  timerPool_ = nullptr;
  DestroyHandle();
}

int TEcController::GetEpoch() {
  int e = epoch_;
  // The handler changes a copy, so its answer holds for this call and the stored epoch stays as it
  // was.
  if (OnGetEpoch) OnGetEpoch(this, e);
  return e;
}

void TEcController::SetEpoch(int Value) {
  // 1600 and 3999 are accepted, while 1599 or 4000 leaves the old value in place and raises no
  // error.
  if (Value >= 1600 && Value < 4000) epoch_ = Value;
}

void TEcController::DoOnError(TObject* Sender, WORD ErrorCode, const String& ErrorMsg) {
  if (OnError)
    OnError(Sender, ErrorCode, ErrorMsg);
  else
    Application->MessageBox(ErrorMsg, "Fel", MB_ICONERROR);
}

void TEcController::DoOnPreEdit(TObject* Sender, TWinControl* LosingControl) {
  // The other control travels as a window handle and is looked up again on arrival, giving null if
  // it is gone by then. Sender travels as a plain pointer, so it must outlive the posted message.
  PostMessage(Handle(), om_PreEdit, reinterpret_cast<WPARAM>(LosingControl ? LosingControl->Handle() : nullptr),
              reinterpret_cast<LPARAM>(Sender));
}

void TEcController::DoOnPostEdit(TObject* Sender, TWinControl* GainingControl) {
  PostMessage(Handle(), om_PostEdit, reinterpret_cast<WPARAM>(GainingControl ? GainingControl->Handle() : nullptr),
              reinterpret_cast<LPARAM>(Sender));
}

void TEcController::DelayNotify(TObject* Sender, WORD NotifyCode) {
  // Nothing is posted without a handler. cWndProc tests again, since the handler may be cleared
  // before the message arrives.
  if (OnDelayNotify) PostMessage(Handle(), om_DelayNotify, NotifyCode, reinterpret_cast<LPARAM>(Sender));
}

void TEcController::DoOnTimerTrigger(TObject* Sender, int Handle, DWORD Interval, std::int32_t ElapsedTime) {
  if (OnTimerTrigger) OnTimerTrigger(Sender, Handle, Interval, ElapsedTime);
}

bool TEcController::IsSpecialButton(HWND Handle) {
  bool special = false;
  if (OnIsSpecialControl) OnIsSpecialControl(this, FindControl(Handle), special);
  return special;
}

void TEcController::cWndProc(TMessage& Msg) {
  // Exceptions raised by handlers must not leave a window procedure, so they end here and go to
  // the application.
  try {
    switch (Msg.Msg) {
      case om_SetFocus: {
        auto* c = reinterpret_cast<TWinControl*>(Msg.LParam);
        if (!c) break;
        c->Show();
        // SetFocus raises an exception for a control that cannot take the focus, for instance one
        // on a hidden or disabled parent, and Show alone does not rule that out.
        if (c->CanFocus()) c->SetFocus();
        break;
      }
      case om_PreEdit:
        if (OnPreEdit)
          OnPreEdit(reinterpret_cast<TObject*>(Msg.LParam), FindControl(reinterpret_cast<HWND>(Msg.WParam)));
        break;
      case om_PostEdit:
        if (OnPostEdit)
          OnPostEdit(reinterpret_cast<TObject*>(Msg.LParam), FindControl(reinterpret_cast<HWND>(Msg.WParam)));
        break;
      case om_DelayNotify:
        if (OnDelayNotify) OnDelayNotify(reinterpret_cast<TObject*>(Msg.LParam), static_cast<WORD>(Msg.WParam));
        break;
      default:
        Msg.Result = DefWindowProc(handle_, Msg.Msg, Msg.WParam, Msg.LParam);
    }
  } catch (...) {
    Application->HandleException(this);
  }
}

HWND TEcController::Handle() {
  // The window's callback holds this controller's address, which is why the destructor has to
  // release the window.
  if (!handle_) handle_ = AllocateHWnd([this](TMessage& m) { cWndProc(m); });
  return handle_;
}

void TEcController::DestroyHandle() {
  if (handle_) DeallocateHWnd(handle_);
  // Clearing the handle keeps a second call harmless and lets Handle make a new window later.
  handle_ = nullptr;
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcBase() {
  const TRegisterClass<TEcAttachedLabel, TLabel> regLabel("TEcAttachedLabel", {
      Ref("Control", &TEcAttachedLabel::Control),
  });

  // The offsets are written only while the label shows.
  const TRegisterClass<TEcLabelInfo, void> regLabelInfo("TEcLabelInfo", {
      Int("OffsetX", &TEcLabelInfo::OffsetX, &TEcLabelInfo::SetOffsetX).StoredWhen(&TEcLabelInfo::IsVisible),
      Int("OffsetY", &TEcLabelInfo::OffsetY, &TEcLabelInfo::SetOffsetY).StoredWhen(&TEcLabelInfo::IsVisible),
      Bool("Visible", &TEcLabelInfo::Visible, &TEcLabelInfo::SetVisible, false),
  });

  const TRegisterClass<TEcController, TComponent> regController("TEcController", {
      Set("EntryOptions", &TEcController::EntryOptions,
          {"efoAutoAdvanceChar", "efoAutoAdvanceLeftRight", "efoAutoAdvanceUpDown", "efoAutoSelect",
           "efoBeepOnError", "efoInsertPushes"},
          TEcBaseEFOptions{efoAutoSelect, efoBeepOnError, efoInsertPushes}),
      Object("EntryCommands", &TEcController::EntryCommands),
      // Always written: no year is the default.
      Int("Epoch", &TEcController::Epoch, &TEcController::SetEpoch, -1),
      Event("OnDelayNotify", &TEcController::OnDelayNotify),
      Event("OnError", &TEcController::OnError),
      Event("OnGetEpoch", &TEcController::OnGetEpoch),
      Event("OnIsSpecialControl", &TEcController::OnIsSpecialControl),
      Event("OnPostEdit", &TEcController::OnPostEdit),
      Event("OnPreEdit", &TEcController::OnPreEdit),
  });
}
