#include "database/EditAgenda.h"

TEditAgendaForm* EditAgendaForm = nullptr;

TEditAgendaForm::TEditAgendaForm(TComponent* AOwner) : TForm(AOwner) {}

void TEditAgendaForm::LoadColumnWidths() {}
