/*
 * Ties a one-line edit to the form's controller and to an attached caption label. The controller
 * can be set directly, found when the window is created, or picked up when one is inserted, and
 * Notification drops the pointer when the controller goes away. Bounds, messages and notifications
 * are passed on to link_, so the label can follow the edit.
 */
#include "controls/ec/ecedit.h"

#include "platform/runtime/typinfo.h"

namespace {
bool EditIsLoading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }
bool EditIsDesigning(const TComponent* c) { return (c->ComponentState() & csDesigning) != 0; }
}  // namespace

TEcCustomEdit::TEcCustomEdit(TComponent* AOwner) : TEcAbout(AOwner) {}

TEcCustomEdit::~TEcCustomEdit() {
  // Set first, so the label link already sees an edit on its way out.
  SetComponentState(csDestroying, true);
  link_.Destroying();
}

// A component of another type counts as no controller. The free notification is what lets
// Notification clear the pointer before it dangles.
void TEcCustomEdit::SetController(TComponent* Value) {
  auto* c = dynamic_cast<TEcController*>(Value);
  if (controller_ == c) return;
  if (controller_) RemoveFreeNotification(controller_);
  controller_ = c;
  if (c) FreeNotification(c);
}

void TEcCustomEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  link_.ControlMoved();
}

void TEcCustomEdit::Dispatch(TMessage& Message) {
  // The label link sees each message first, and one it handles goes no further.
  if (link_.Dispatch(Message)) return;
  TEdit::Dispatch(Message);
}

void TEcCustomEdit::CreateWnd() {
  TWinControl* form = GetImmediateParentForm(this);
  if (EditIsDesigning(this) && !EditIsLoading(this)) ResolveController(form, controller_);
  // While loading, the controller may still come from the description, so no search is made. At
  // run time the default controller fills in when the form has none.
  if (!controller_ && !EditIsLoading(this)) {
    TEcController* c = FindController(form);
    if (!c && !EditIsDesigning(this)) c = DefaultController();
    SetController(c);
  }
  TEdit::CreateWnd();
}

void TEcCustomEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TEdit::Notification(AComponent, Operation);
  link_.Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == controller_)
    controller_ = nullptr;
  else if (Operation == opInsert && TakesInsertedController(controller_))
    if (auto* c = dynamic_cast<TEcController*>(AComponent)) SetController(c);
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcEdit() {
  const TRegisterClass<TEcCustomEdit, TEdit> regCustomEdit("TEcCustomEdit", {
      Text("About", &TEcCustomEdit::About, &TEcCustomEdit::SetAbout, EcVersionStr),
      Ref("Controller", &TEcCustomEdit::Controller, &TEcCustomEdit::SetController),
      Object("LabelInfo", &TEcCustomEdit::LabelInfo),
  });
  const TRegisterClass<TEcEdit, TEcCustomEdit> regEdit("TEcEdit", {});
}
