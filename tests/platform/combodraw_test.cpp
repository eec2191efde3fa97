// A combo box whose control paints the items of its list.
#include "platform/visual/combodraw.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <algorithm>
#include <vector>

#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

class ComboDrawTest : public FormTest {};

TEST_F(ComboDrawTest, TheControlPaintsEachItemAtItsOwnHeight) {
  auto* combo = Place<TComboBox>(form, form, 10, 10, 150, 24);
  for (const char* s : {"one", "two", "three"}) combo->Items()->Add(s);
  std::vector<int> painted;
  SetComboItemDrawing(
      combo,
      [&](TCanvas* c, int i, const TRect& r, TOwnerDrawState) {
        painted.push_back(i);
        c->Brush()->SetColor(i == 1 ? clRed : clBlue);
        c->FillRect(r);
      },
      [](int i) { return i == 1 ? 30 : 18; });
  ShowAndWait(form);
  combo->SetDroppedDown(true);
  Pump();
  auto* box = static_cast<QComboBox*>(WidgetOf(combo));
  QAbstractItemView* view = box->view();
  QImage img = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  auto rect = [&](int i) { return view->visualRect(box->model()->index(i, 0)); };
  EXPECT_EQ(rect(0).height(), 18);
  EXPECT_EQ(rect(1).height(), 30);
  EXPECT_EQ(PixelAt(img, rect(1).center().x(), rect(1).center().y()), clRed);
  EXPECT_EQ(PixelAt(img, rect(2).center().x(), rect(2).center().y()), clBlue);
  EXPECT_NE(std::find(painted.begin(), painted.end(), 2), painted.end());
  combo->SetDroppedDown(false);
}

}  // namespace
