#pragma once
// The picture window shown while the program starts, with the start-up
// progress bar; with its timer stopped it is the About box.
#include <cstdint>

#include "controls/sc/ScLabel.h"
#include "controls/sc/ScPrgres.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "utilities/UtVInfo.h"

class TSplashForm : public TForm {
public:
  explicit TSplashForm(TComponent* AOwner);

  TImage* SplashImage = nullptr;
  TScLabel* VersionScLabel = nullptr;
  TScProgressBar* StartProgramScProgressBar = nullptr;
  TTimer* SplashTimer = nullptr;
  TUtVersionInfo* UtVersionInfo = nullptr;

  void FormCreate(TObject* Sender);
  void SplashTimerTimer(TObject* Sender);
  void SplashImageClick(TObject* Sender);

  // The About command: progress back to 0, shown until the picture is
  // clicked.
  void ShowAsAboutBox();

  // Ticks left before the splash hides itself.
  std::uint16_t Countdown() const { return countdown_; }

private:
  std::uint16_t countdown_ = 0;
};

extern TSplashForm* SplashForm;

// Advances the splash window's progress bar by one part while the program
// starts (the application's tag is 1 until the main window is shown).
void AdvanceStartupProgress();
