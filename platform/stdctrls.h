#pragma once
// Standard controls over native Qt widgets.
#include "platform/controls.h"

// BN_ notification codes of WM_COMMAND / CN_COMMAND.
enum : WORD { BN_CLICKED = 0 };

// A push button. Enter clicks the form's active default button (the focused
// button, else the one marked Default); Esc clicks a Cancel button; a click
// hands ModalResult to the form.
class TButton : public TWinControl {
public:
  explicit TButton(TComponent* AOwner);

  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  // Whether Enter clicks this button now.
  bool Active() const { return active_; }

  void Click() override;
  void Dispatch(TMessage& Message) override;

protected:
  QWidget* CreateWidget() override;
  void CreateWindowHandle() override;

private:
  void UpdateCaption();
  bool default_ = false;
  bool cancel_ = false;
  bool active_ = false;
  TModalResult modalResult_ = mrNone;
};
