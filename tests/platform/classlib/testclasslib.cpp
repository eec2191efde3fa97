#include "tests/platform/classlib/testclasslib.h"

#include "platform/visual/controls.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_controls.h"

namespace {

// A spacer as a toolbar would hold: nothing refers to it but a description.
class TTestSpacer : public TGraphicControl {
public:
  explicit TTestSpacer(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 8, 22); }
  int Gap() const { return gap_; }
  void SetGap(int v) { gap_ = v; }

private:
  int gap_ = 4;
};

void RegisterClasses() {
  static const TRegisterClass<TTestSpacer, TGraphicControl> spacer("TTestSpacer", {
      Int("Gap", &TTestSpacer::Gap, &TTestSpacer::SetGap, 4),
  });
}

}  // namespace

void RegisterTestClassLibrary() { RegisterClassLibrary("TestClassLib", &RegisterClasses); }
