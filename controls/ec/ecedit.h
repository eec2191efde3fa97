/*
 * Declares the edit that holds a controller reference and a label link, with a plain published
 * class on top; the controller is not owned, so the pointer depends on notifications to stay
 * valid.
 */
#pragma once
// The library's one-line edit: the layer's edit with an attached caption
// label and the form's controller.
#include "controls/ec/ecbase.h"
#include "platform/visual/stdctrls.h"

class TEcCustomEdit : public TEcAbout<TEdit> {
public:
  explicit TEcCustomEdit(TComponent* AOwner);
  ~TEcCustomEdit() override;

  bool ControllerAssigned() const { return controller_ != nullptr; }
  TEcController* Controller() const {
    HearPendingController();
    return controller_;
  }
  void SetController(TComponent* Value);
  TEcLabelInfo* LabelInfo() { return &link_.Info(); }
  TEcAttachedLabel* GetAttachedLabel() const { return link_.GetAttachedLabel(); }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

protected:
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TEcController* controller_ = nullptr;
  // Built with a pointer to this edit and held by value, so it lives exactly as long as the edit
  // does.
  TEcLabelLink link_{this};
};

class TEcEdit : public TEcCustomEdit {
public:
  using TEcCustomEdit::TEcCustomEdit;
};
