#pragma once
// The agenda editor: one row per matter of the selected database; its
// current row is the conference's current matter.
#include "platform/forms.h"

class TEditAgendaForm : public TForm {
public:
  explicit TEditAgendaForm(TComponent* AOwner);
  // The columns' widths from the settings (also after the database manager).
  void LoadColumnWidths();
};

// Made at start; null before that and after the program's end.
extern TEditAgendaForm* EditAgendaForm;
