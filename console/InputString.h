#pragma once
// Asks for one line of text under a prompt, with OK and Cancel; each caller
// makes one for its question and frees it afterwards.
#include "controls/sc/ScEdit.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

class TInputStringForm : public TForm {
public:
  explicit TInputStringForm(TComponent* AOwner);

  TLabel* StringEditCaption = nullptr;
  TScEdit* TextInput = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;

  // The prompt; the dialog then fits its width to it.
  void SetPrompt(const String& Text);
  void FitToCaption();
  void SetOKCaption(const String& Text);
  void SetCancelCaption(const String& Text);
  void SetText(const String& Text);
  String GetText() const;

  void FormCreate(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormShow(TObject* Sender);
};
