#pragma once
// Asks for the clock time a conference starts or stops at: the current time
// or one the operator types. The caller sets the caption and the question,
// shows it modally and on OK reads TimeEdit when the own time is chosen.
#include "controls/ec/ectmedit.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

class TDialogPromptTimeForm : public TForm {
public:
  explicit TDialogPromptTimeForm(TComponent* AOwner);

  TLabel* TimeCaptionLabel = nullptr;
  TLabel* MessageLabel = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TEcTimeEdit* TimeEdit = nullptr;
  TRadioButton* SelectCurrentRadioButton = nullptr;
  TRadioButton* SelectCustomRadioButton = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void SelectCurrentRadioButtonClick(TObject* Sender);
  // OK with an own time that is no clock time is refused here, so that the
  // caller never reads a bad time.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
};

extern TDialogPromptTimeForm* DialogPromptTimeForm;
