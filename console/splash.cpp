/*
 * Builds the start-up window from its form resource, then lets timer ticks or a click close it.
 * FormCreate starts the countdown that both SplashTimerTimer and SplashImageClick read, so it has
 * to run before either.
 */
#include "console/splash.h"

#include "controls/sc/ScCommon.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

TSplashForm* SplashForm = nullptr;

namespace {

const TRegisterClass<TSplashForm, TForm> regSplash("TSplashForm", {
    Field("SplashImage", &TSplashForm::SplashImage),
    Field("VersionScLabel", &TSplashForm::VersionScLabel),
    Field("StartProgramScProgressBar", &TSplashForm::StartProgramScProgressBar),
    Field("SplashTimer", &TSplashForm::SplashTimer),
    Handler("FormCreate", &TSplashForm::FormCreate),
    Handler("SplashTimerTimer", &TSplashForm::SplashTimerTimer),
    Handler("SplashImageClick", &TSplashForm::SplashImageClick),
});

}  // namespace

TSplashForm::TSplashForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterScClasses();
  // The utilities register no classes for descriptions: the version reader
  // is made here, reading the program's own file.
  UtVersionInfo = new TUtVersionInfo(this);
  UtVersionInfo->SetName("UtVersionInfo");
  ReadComponentRes(this);
  // A form made with new (not through the application) is created here.
  AfterConstruction();
}

void TSplashForm::FormCreate(TObject*) {
  countdown_ = 6;
  SetCaption(LoadStr(9000));
  VersionScLabel->SetCaption(LoadStr(9010) + UtVersionInfo->GetFileVersion());
}

void TSplashForm::SplashTimerTimer(TObject*) {
  // A tick that arrives after the count has reached 0 must not decrement it, because the unsigned
  // 16-bit value would wrap to 65535.
  if (countdown_ == 0) return;
  if (--countdown_ == 0) Close();
}

void TSplashForm::SplashImageClick(TObject*) {
  // The count starts at 6, so clicks are ignored until the second tick brings it to 4. With the
  // timer stopped the count no longer matters.
  if (countdown_ < 5 || !SplashTimer->Enabled()) Close();
}

void TSplashForm::ShowAsAboutBox() {
  StartProgramScProgressBar->SetPartsComplete(0);
  Show();
  SplashTimer->SetEnabled(false);
  Repaint();
}

void AdvanceStartupProgress() {
  if (SplashForm && Application->Tag != 0) SplashForm->StartProgramScProgressBar->IncPartsByOne();
}
