#pragma once
// Follows one report while it prints or exports: the percentage done, and
// a Cancel that stops the report.
#include "controls/sc/ScPrgres.h"
#include "platform/visual/forms.h"
#include "platform/report/report.h"
#include "platform/visual/stdctrls.h"

class TQRPrintProgressForm : public TForm {
public:
  TQRPrintProgressForm(TComponent* AOwner, TQuickRep* Report);
  ~TQRPrintProgressForm() override;

  TQuickRep* Report = nullptr;  // not owned; null once it is freed
  char DoneText[128] = {};

  TLabel* ProgressLabel = nullptr;
  TScProgressBar* Gague = nullptr;
  TButton* CancelButton = nullptr;

  void FormCreate(TObject* Sender);
  // Shows the report's progress, then repaints.
  void Update() override;
  void CancelButtonClick(TObject* Sender);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ShowPercent(int Percent);
};

// Null while no print or export runs; a window being destroyed clears it.
extern TQRPrintProgressForm* QRPrintProgressForm;

// The refresh a report asks for while it prints: refreshes the window when
// one exists, and does nothing otherwise.
void RefreshPrintProgress();
// Lets the reports show, refresh and free the print-progress window.
void ServePrintProgress();
