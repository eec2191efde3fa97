#include "console/ConferenceDash.h"

TConferenceDashForm* ConferenceDashForm = nullptr;

TConferenceDashForm::TConferenceDashForm(TComponent* AOwner) : TForm(AOwner) {}
