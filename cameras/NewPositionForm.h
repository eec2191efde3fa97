#pragma once
// The small modal dialog that asks which position to add to the VISCA
// position table: the vote position, the neutral position or a numbered one.
#include "platform/visual/forms.h"

class TButton;
class TRadioButton;
class TScNumericEdit;

class TNewPositionForm : public TForm {
public:
  explicit TNewPositionForm(TComponent* AOwner);

  // ---- Components of the description.
  TRadioButton* NewVotePositionRadioButton = nullptr;
  TRadioButton* NewNeutralPositionRadioButton = nullptr;
  TRadioButton* NewPositionRadioButton = nullptr;
  TScNumericEdit* ScNumericEdit = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;

  // ---- Handlers.
  void FormShow(TObject* Sender);
  void NewVotePositionRadioButtonClick(TObject* Sender);  // all three radio buttons
};
