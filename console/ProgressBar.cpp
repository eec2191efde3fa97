#include "console/ProgressBar.h"

#include "console/splash.h"
#include "controls/sc/ScCommon.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

TProgressBarForm* ProgressBarForm = nullptr;

namespace {

const TRegisterClass<TProgressBarForm, TForm> regProgressBar("TProgressBarForm", {
    Field("ProgressBar", &TProgressBarForm::ProgressBar),
    Handler("FormCreate", &TProgressBarForm::FormCreate),
    Handler("FormClose", &TProgressBarForm::FormClose),
});

}  // namespace

TProgressBarForm::TProgressBarForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterScClasses();
  ReadComponentRes(this);
  // A form made with new (not through the application) is created here.
  AfterConstruction();
}

TProgressBarForm::~TProgressBarForm() {
  if (ProgressBarForm == this) ProgressBarForm = nullptr;
}

void TProgressBarForm::FormCreate(TObject*) {
  SetCaption(LoadStr(12800));
  // The frame differs between window systems: the client area fits the bar.
  SetClientHeight(ProgressBar->Top() + ProgressBar->Height() + 8);
  AdvanceStartupProgress();
}

void TProgressBarForm::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }
