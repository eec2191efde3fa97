#pragma once
// The program's one progress window for long table walks and the vote
// enabling. While ProgressBarForm is set other code may step it or take it
// as a sign that something is under way.
#include "controls/sc/ScPrgres.h"
#include "platform/visual/forms.h"

class TProgressBarForm : public TForm {
public:
  explicit TProgressBarForm(TComponent* AOwner);
  ~TProgressBarForm() override;

  // Its maximum is TotalParts (100 as made); one step is IncPartsByOne.
  TScProgressBar* ProgressBar = nullptr;

  void FormCreate(TObject* Sender);
  // Closed by any means, the window frees itself.
  void FormClose(TObject* Sender, TCloseAction& Action);
};

// Null while no progress window exists; a window being destroyed clears it,
// so it never points at a freed window.
extern TProgressBarForm* ProgressBarForm;
