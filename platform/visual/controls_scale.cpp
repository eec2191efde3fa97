// Scaling a control by M/D and its reading order.
#include "platform/visual/controls.h"

namespace {

int Scaled(int v, int M, int D) {
  // Rounded to the nearest, as MulDiv does.
  long long p = static_cast<long long>(v) * M;
  // Half of D is added away from zero before the truncating division: 5 at 3/2 gives (15 + 1) / 2
  // = 8, and -5 gives -8.
  return static_cast<int>((p >= 0 ? p + D / 2 : p - D / 2) / D);
}

}  // namespace

void TControl::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  SetBounds(Scaled(Left(), M, D), Scaled(Top(), M, D), Scaled(Width(), M, D), Scaled(Height(), M, D));
  // Height keeps its sign through the rounding, so -11 at 3/2 becomes -17.
  if (!ParentFont()) Font()->SetHeight(Scaled(Font()->Height(), M, D));
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->ChangeScale(M, D);
}

void TControl::SetBiDiMode(TBiDiMode v) {
  parentBiDiMode_ = false;
  if (v == biDiMode_) return;
  biDiMode_ = v;
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < w->ControlCount(); ++i)
      if (TControl* c = w->Controls(i); c->parentBiDiMode_) {
        c->SetBiDiMode(v);
        // The call above cleared this flag; unless it is set again, the child would miss the
        // parent's next change.
        c->parentBiDiMode_ = true;
      }
}

void TControl::SetParentBiDiMode(bool v) {
  if (v == parentBiDiMode_) return;
  if (v && Parent()) SetBiDiMode(Parent()->BiDiMode());
  parentBiDiMode_ = v;
}
