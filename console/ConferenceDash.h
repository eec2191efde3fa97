#pragma once
// The conference window: starts and stops the conference, steps through the
// agenda, keeps the attendance log and prints or exports its reports.
#include "platform/forms.h"

class TConferenceDashForm : public TForm {
public:
  explicit TConferenceDashForm(TComponent* AOwner);
};

// Made at start; null before that and after the program's end.
extern TConferenceDashForm* ConferenceDashForm;
