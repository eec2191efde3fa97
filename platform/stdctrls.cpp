#include "platform/stdctrls.h"

#include <QPushButton>

#include "platform/controls_host.h"
#include "platform/forms.h"

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetColor(clBtnFace);
}

QWidget* TButton::CreateWidget() {
  QWidget* w = MakeHost<QPushButton>(this);
  auto* b = static_cast<QPushButton*>(w);
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, b, [this] {
    try {
      Perform(CN_COMMAND, MAKELONG(0, BN_CLICKED), 0);
    } catch (...) {
      Application->HandleException(this);
    }
  });
  return w;
}

void TButton::CreateWindowHandle() {
  active_ = default_;
  UpdateCaption();
  static_cast<QPushButton*>(Widget())->setDefault(active_);
}

void TButton::UpdateCaption() {
  if (HandleAllocated()) static_cast<QPushButton*>(Widget())->setText(QString::fromUtf8(Caption().c_str()));
}

void TButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  if (HandleAllocated()) {
    if (TCustomForm* f = GetParentForm(this)) f->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(f->ActiveControl()));
  }
}

void TButton::Click() {
  if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
  TWinControl::Click();
}

void TButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND:
      if (M.WParamHi() == BN_CLICKED) Click();
      return;
    case WM_GETDLGCODE:
      M.Result = DLGC_BUTTON | (active_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return;
    case CM_DIALOGKEY:
      if (((M.WParam == VK_RETURN && active_) || (M.WParam == VK_ESCAPE && cancel_)) &&
          KeyDataToShiftState(M.LParam).Empty() && CanFocus()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    case CM_FOCUSCHANGED: {
      auto* focused = reinterpret_cast<TControl*>(M.LParam);
      bool active = dynamic_cast<TButton*>(focused) ? focused == this : default_;
      if (active != active_) {
        active_ = active;
        if (HandleAllocated()) static_cast<QPushButton*>(Widget())->setDefault(active_);
      }
      break;
    }
    case CM_TEXTCHANGED:
      UpdateCaption();
      break;
    default:
      break;
  }
  TWinControl::Dispatch(M);
}
