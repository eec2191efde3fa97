#pragma once
// The foundations of the data-entry and table controls: their base classes,
// the caption label a control can carry, and the per-form controller that
// the controls of one window share.
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/ec/eccmd.h"
#include "controls/ec/ecdata.h"
#include "controls/ec/ectimer.h"
#include "platform/visual/controls.h"
#include "platform/visual/stdctrls.h"

class TEcController;
class TEcAttachedLabel;
class TCustomForm;
class TEcCollectionStreamer;

// What an owner of collections carries: the streamer its collections make
// on first use, which streams their items as the owner's children.
class TEcStreamerHolder {
public:
  TEcStreamerHolder();
  ~TEcStreamerHolder();
  TEcCollectionStreamer* Streamer() const { return streamer_.get(); }
  void SetStreamer(std::unique_ptr<TEcCollectionStreamer> Value);

protected:
  // The owner's GetChildren and Loaded hand on to the streamer.
  void StreamerChildren(const TComponent::TGetChildProc& Proc);
  void StreamerLoaded();

private:
  std::unique_ptr<TEcCollectionStreamer> streamer_;
};

class TEcComponent : public TEcAbout<TComponent>, public TEcStreamerHolder {
public:
  using TEcAbout::TEcAbout;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
  void Loaded() override;
};

class TEcxComponent : public TEcAbout<TComponent> {
public:
  using TEcAbout::TEcAbout;
};

class TEcGraphicControl : public TEcAbout<TGraphicControl> {
public:
  using TEcAbout::TEcAbout;
};

// The attached-label settings of one control.
class TEcLabelInfo : public TPersistent {
public:
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }
  void SetOffsetX(int v);
  void SetOffsetY(int v);
  void SetOffsets(int X, int Y);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // The offsets are stored only while the label shows.
  bool IsVisible() const { return visible_; }

  TEcAttachedLabel* ALabel = nullptr;
  std::function<void()> OnChange;            // an offset changed
  std::function<void(bool Value)> OnAttach;  // Visible changed

private:
  friend class TEcLabelLink;
  int offsetX_ = 0;
  int offsetY_ = 0;
  bool visible_ = false;
};

// A label bound to its control and moved with it.
class TEcAttachedLabel : public TLabel {
public:
  explicit TEcAttachedLabel(TComponent* AOwner);
  TEcAttachedLabel(TComponent* AOwner, TWinControl* AControl);
  TWinControl* Control = nullptr;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Tells the control where the label now stands.
  void SavePosition();

protected:
  void Loaded() override;
};

// The label protocol of a control (shared by every control that carries an
// attached label): placement above the control, recording, following.
class TEcLabelLink {
public:
  explicit TEcLabelLink(TWinControl* Control);
  ~TEcLabelLink();
  TEcLabelInfo& Info() { return info_; }
  TEcAttachedLabel* GetAttachedLabel() const;  // raises when none is attached
  void PositionLabel();
  void LabelAttach(bool Value);
  void LabelChange();
  // Messages and notifications of the control; true when handled.
  bool Dispatch(TMessage& Message);
  void ControlMoved();  // after SetBounds: the label follows once the message runs
  void Notification(TComponent* AComponent, TOperation Operation);
  void Destroying();

private:
  bool Loading() const;
  TWinControl* control_;
  TEcLabelInfo info_;
};

using TMouseWheelEvent16 =
    std::function<void(TObject* Sender, TShiftState Shift, WORD Delta, WORD XPos, WORD YPos)>;

// The focus follow-ups and the wheel of the library's windowed controls:
// WM_SETFOCUS and WM_KILLFOCUS run Inherited and post the after-enter or
// after-exit message, which raises AfterEnter or AfterExit; WM_MOUSEWHEEL
// runs Inherited and Wheel (Wheel first when WheelFirst). False for any
// other message.
bool EcFocusAndWheelMessage(TWinControl* Control, TMessage& M, const TNotifyEvent& AfterEnter,
                            const TNotifyEvent& AfterExit, const std::function<void(TMessage&)>& Inherited,
                            const std::function<void(TShiftState, WORD, WORD, WORD)>& Wheel, bool WheelFirst);

class TEcxCustomControl : public TEcAbout<TCustomControl> {
public:
  explicit TEcxCustomControl(TComponent* AOwner);
  ~TEcxCustomControl() override;

  TNotifyEvent AfterEnter;
  TNotifyEvent AfterExit;
  TMouseWheelEvent16 OnMouseWheel;
  TEcLabelInfo* LabelInfo() { return &link_.Info(); }
  TEcAttachedLabel* GetAttachedLabel() const { return link_.GetAttachedLabel(); }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

protected:
  virtual void DoOnMouseWheel(TShiftState Shift, WORD Delta, WORD XPos, WORD YPos);
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TEcLabelLink link_{this};
};

// The same members, and the collection streamer of its collections.
class TEcCustomControl : public TEcxCustomControl, public TEcStreamerHolder {
public:
  using TEcxCustomControl::TEcxCustomControl;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
  void Loaded() override;
};

// A controller made on the form by code that has not gone back to the event
// loop since is whole by the time a control asks for its controller: its
// insertion notice is delivered then.
void HearPendingController();

class TEcCustomControlEx : public TEcCustomControl {
public:
  using TEcCustomControl::TEcCustomControl;
  bool ControllerAssigned() const { return controller_ != nullptr; }
  // The controller set, or the process-wide one.
  TEcController* GetController() const;
  // The controller set; none when none is.
  TEcController* AssignedController() const {
    HearPendingController();
    return controller_;
  }
  virtual void SetController(TComponent* Value);

protected:
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TEcController;
  TEcController* controller_ = nullptr;
};

enum TEcBaseEFOption {
  efoAutoAdvanceChar, efoAutoAdvanceLeftRight, efoAutoAdvanceUpDown, efoAutoSelect, efoBeepOnError,
  efoInsertPushes
};
using TEcBaseEFOptions = TSet<TEcBaseEFOption>;

using TDelayNotifyEvent = std::function<void(TObject* Sender, WORD NotifyCode)>;
using TDataErrorEvent = std::function<void(TObject* Sender, WORD ErrorCode, const String& ErrorMsg)>;
using TGetEpochEvent = std::function<void(TObject* Sender, int& Epoch)>;
using TIsSpecialControlEvent = std::function<void(TObject* Sender, TWinControl* Control, bool& Special)>;
using TPostEditEvent = std::function<void(TObject* Sender, TWinControl* GainingControl)>;
using TPreEditEvent = std::function<void(TObject* Sender, TWinControl* LosingControl)>;

class TEcController : public TEcComponent {
public:
  explicit TEcController(TComponent* AOwner);
  ~TEcController() override;

  TEcBaseEFOptions EntryOptions{efoAutoSelect, efoBeepOnError, efoInsertPushes};
  TEcCommandProcessor* EntryCommands() const { return commands_.get(); }
  int GetEpoch();
  void SetEpoch(int Value);  // 1600..3999 only
  int Epoch() const { return epoch_; }
  bool ErrorPending = false;
  String ErrorText;
  bool InsertMode = true;
  TEcTimerPool* TimerPool() const { return timerPool_; }

  // The controller's message window, made on first use.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void DestroyHandle();

  void DoOnError(TObject* Sender, WORD ErrorCode, const String& ErrorMsg);
  void DoOnPreEdit(TObject* Sender, TWinControl* LosingControl);
  void DoOnPostEdit(TObject* Sender, TWinControl* GainingControl);
  void DelayNotify(TObject* Sender, WORD NotifyCode);
  void DoOnTimerTrigger(TObject* Sender, int Handle, DWORD Interval, std::int32_t ElapsedTime);
  virtual bool IsSpecialButton(HWND Handle);

  // The entry fields of the owning form: validation runs and their
  // uninitialized state (defined beside the entry fields).
  void MarkAsUninitialized(bool Uninitialized);
  TComponent* ValidateEntryFields() { return ValidateEntryFieldsEx(true, true); }
  TComponent* ValidateEntryFieldsEx(bool ReportError, bool ChangeFocus);
  TComponent* ValidateTheseEntryFields(std::initializer_list<TComponent*> Fields);

  TDelayNotifyEvent OnDelayNotify;
  TDataErrorEvent OnError;
  TGetEpochEvent OnGetEpoch;
  TIsSpecialControlEvent OnIsSpecialControl;
  TPostEditEvent OnPostEdit;
  TPreEditEvent OnPreEdit;
  TTriggerEvent OnTimerTrigger;

private:
  void cWndProc(TMessage& Msg);
  std::unique_ptr<TEcCommandProcessor> commands_;
  TEcTimerPool* timerPool_ = nullptr;  // owned as a component
  int epoch_;
  HWND handle_ = nullptr;
};

// The first controller owned by Form, in ownership order; none if none.
TEcController* FindController(TComponent* Form);
// The nearest form up the Parent chain; none if the chain ends first.
TWinControl* GetImmediateParentForm(TControl* Control);
void ResolveController(TComponent* Form, TEcController*& Controller);
// The process-wide controller of controls whose form has none.
TEcController* DefaultController();
// Whether a control bound to `current` takes a controller newly put on its
// form: one bound to none or only to the process-wide one does.
bool TakesInsertedController(const TEcController* current);
