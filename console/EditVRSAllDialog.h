#pragma once
// Which objects and which of their properties the seat-plan editor copies
// from the current seat to every other seat. Made once by the tool window
// and kept while it lives, so the choices stay from one use to the next.
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

class TEditVRSAllForm : public TForm {
public:
  explicit TEditVRSAllForm(TComponent* AOwner);
  ~TEditVRSAllForm() override;

  TGroupBox* SelectObjectsGroupBox = nullptr;
  TCheckBox* PresentCheckBox = nullptr;
  TCheckBox* YesCheckBox = nullptr;
  TCheckBox* NoCheckBox = nullptr;
  TCheckBox* AbstainCheckBox = nullptr;
  TGroupBox* PropertyGroupBox = nullptr;
  TCheckBox* ShapeCheckBox = nullptr;
  TCheckBox* OnColorCheckBox = nullptr;
  TCheckBox* OffColorCheckBox = nullptr;
  TCheckBox* AngleCheckBox = nullptr;
  TCheckBox* OnOutlineWidthCheckBox = nullptr;
  TCheckBox* OnOutlineColorCheckBox = nullptr;
  TCheckBox* OffOutlineWidthCheckBox = nullptr;
  TCheckBox* OffOutlineColorCheckBox = nullptr;
  TCheckBox* SizeCheckBox = nullptr;
  TCheckBox* PromptCheckBox = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;

  void FormCreate(TObject* Sender);
  // The object check box of object 0..3.
  TCheckBox* ObjectCheckBox(int index) const;
};

extern TEditVRSAllForm* EditVRSAllForm;
