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
  // Item 1 differs from its neighbours in both colour and height (red and 30 against blue and 18),
  // so a callback given the wrong index shows up in the picture or in the row rectangles.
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

namespace {

// The closed box's field: a red item drawn by the control, else the box's own picture.
struct FaceCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  TComboBoxStyle style;
  bool faceDrawing;  // SetComboFaceDrawing as well
  int index;
  bool enabled;
  bool focused;
  bool drawn;             // the control's drawing is asked for the field
  TColor fieldColour;     // what the middle of the field shows (clNone: not checked)
};

// Each case sets up one combo box, grabs its picture and checks two things against the table: what
// the drawing callback was given for the closed field, and which pixels ended up there.
class ComboFaceTest : public FormTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(ComboFaceTest, TheFieldIsTheControlsToDraw) {
  const FaceCase& fc = GetParam();
  auto* combo = Place<TComboBox>(form, form, 10, 10, 150, 24);
  combo->SetStyle(fc.style);
  combo->SetColor(clYellow);
  for (const char* s : {"one", "two", "three"}) combo->Items()->Add(s);
  // Gives the focus somewhere else to go in the cases where the combo box must not have it.
  auto* other = Place<TButton>(form, form, 10, 60, 80, 24);
  // What one field drawing received, with the brush colour as it was before the callback touched
  // it.
  struct Call {
    int index;
    TRect rect;
    TOwnerDrawState state;
    TColor brush;
  };
  std::vector<Call> faces;
  // The same callback serves the list's rows and the closed field; odComboBoxEdit marks the field,
  // and only those calls are recorded. The brush has to be read here, before it is set to red
  // below.
  auto draw = [&](TCanvas* c, int i, const TRect& r, TOwnerDrawState s) {
    if (s.Contains(odComboBoxEdit)) faces.push_back({i, r, s, c->Brush()->Color()});
    // The item's own brush on the left, red on the right: both show what the control got.
    c->FillRect(r);
    c->Brush()->SetColor(clRed);
    c->FillRect(Rect(r.Left + r.Width() / 2, r.Top, r.Right, r.Bottom));
  };
  SetComboItemDrawing(combo, draw, [](int) { return 18; });
  // With an owner-drawn style the item callback alone is enough for the field; csDropDownList
  // keeps its own text unless this second call is made.
  if (fc.faceDrawing) SetComboFaceDrawing(combo, draw);
  combo->SetItemIndex(fc.index);
  combo->SetEnabled(fc.enabled);
  ShowAndWait(form);
  if (fc.focused)
    combo->SetFocus();
  else
    other->SetFocus();
  Pump();
  // Showing the form and moving the focus may already have painted the field. Clearing here leaves
  // just the calls made by the grab, in the final state.
  faces.clear();
  QImage img = Grab(combo);
  ASSERT_EQ(!faces.empty(), fc.drawn);
  const int y = combo->Height() / 2;
  if (fc.drawn) {
    const Call& call = faces.back();
    EXPECT_EQ(call.index, fc.index);
    // The field lies 3 pixels inside the box, so a box 24 high gives a field from 3 to 21.
    EXPECT_EQ(call.rect.Left, 3);
    EXPECT_EQ(call.rect.Top, 3);
    EXPECT_EQ(call.rect.Bottom, combo->Height() - 3);
    EXPECT_EQ(call.state.Contains(odSelected), fc.focused);
    EXPECT_EQ(call.state.Contains(odFocused), fc.focused);
    EXPECT_EQ(call.state.Contains(odDisabled), !fc.enabled);
    // The brush arrives already set: the highlight colour with focus, otherwise the box's own
    // colour, even when it is disabled.
    EXPECT_EQ(call.brush, fc.focused ? clHighlight : clYellow);
    // The red half ends at the field, left of the button.
    EXPECT_EQ(PixelAt(img, call.rect.Right - 3, y), clRed);
    EXPECT_EQ(PixelAt(img, call.rect.Left + 3, y), ColorToRGB(call.brush));
    // Eight pixels past the field is outside what the callback was given, so red there would mean
    // that its painting had spilled over.
    EXPECT_NE(PixelAt(img, call.rect.Right + 8, y), clRed);
  }
  // Also checked when the callback is not asked: with nothing selected the field must still show
  // the box's yellow.
  if (fc.fieldColour != clNone) {
    EXPECT_EQ(PixelAt(img, 8, y), ColorToRGB(fc.fieldColour));
  }
  if (!fc.drawn) {
    // The box is 150 wide, so x = 100 is in the right half, which the callback would have painted
    // red.
    EXPECT_NE(PixelAt(img, 100, y), clRed);
  }
}

// The index of -1 is the case where an owner-drawn box has no item to pass on, so no call is
// expected. The last two rows differ only in faceDrawing, which alone turns the callback on for
// that style.
INSTANTIATE_TEST_SUITE_P(
    Faces, ComboFaceTest,
    ::testing::Values(FaceCase{"OwnerDrawnSelected", csOwnerDrawFixed, false, 1, true, false, true, clYellow},
                      FaceCase{"OwnerDrawnFocused", csOwnerDrawVariable, false, 2, true, true, true, clHighlight},
                      FaceCase{"OwnerDrawnDisabled", csOwnerDrawFixed, false, 0, false, false, true, clYellow},
                      FaceCase{"OwnerDrawnNothingSelected", csOwnerDrawFixed, false, -1, true, false, false, clYellow},
                      FaceCase{"ListStyleKeepsItsText", csDropDownList, false, 1, true, false, false, clNone},
                      FaceCase{"ListStyleDrawnOnRequest", csDropDownList, true, 1, true, false, true, clYellow}),
    [](const ::testing::TestParamInfo<FaceCase>& i) { return std::string(i.param.name); });

}  // namespace
