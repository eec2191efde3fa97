// The toolbar's layout in rows, its spacer and the toolbar button.
#include <QTest>

#include "controls/sc/ScToolbar.h"
#include "platform/visual/actnlist.h"
#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"
#include "tests/controls/sc/scimages.h"

namespace {

using winharness::Place;

class ScToolbarTest : public schost::HostTest {
protected:
  template <class T>
  T* Put(TScToolbar* bar, int w, int h) {
    auto* c = new T(form);
    c->SetBounds(0, 0, w, h);
    c->SetParent(bar);
    return c;
  }
};

// The main window's toolbar: eleven buttons in five groups between grooved spacers.
TEST_F(ScToolbarTest, MainWindowToolbarIsThirtyOneHighWithButtonsAtTopThreeEdgeToEdge) {
  auto* bar = new TScToolbar(form);
  bar->SetParent(form);
  bar->SetAutoStyle(false);
  bar->SetBorderOuter(fsGroove);
  bar->SetBorderSides(TSides{sdTop, sdBottom});
  bar->SetTopMargin(3);
  bar->SetWrapControls(false);
  // Widths as laid down in the window: 0 marks a spacer's place.
  const int widths[] = {25, 9, 24, 8, 25, 25, 8, 25, 25, 25, 8, 25, 25, 25, 25};
  std::vector<TControl*> items;
  int n = 0;
  for (int w : widths) {
    if (w < 10) {
      auto* s = Put<TScSpacer>(bar, w, 25);
      s->SetGrooved(true);
      items.push_back(s);
    } else {
      auto* b = Put<TScToolbarButton>(bar, w, 24);
      b->SetCaption(IntToStr(++n));
      items.push_back(b);
    }
  }
  EXPECT_EQ(bar->Height(), 31);
  EXPECT_EQ(bar->Width(), form->ClientWidth());
  int x = 4;
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->Left(), x) << "item " << i;
    const int top = items[i]->Height() == 24 ? 3 : 3;  // 24 and 25 high both centre at 3
    EXPECT_EQ(items[i]->Top(), top) << "item " << i;
    x += items[i]->Width();
  }
  EXPECT_EQ(items[1]->Left(), 29);
  EXPECT_EQ(items[2]->Left(), 38);
  EXPECT_EQ(items[3]->Left(), 62);
  EXPECT_EQ(items[4]->Left(), 70);
  EXPECT_TRUE(bar->BorderSides() == (TSides{sdTop, sdBottom}));

  QImage img = Shot("sc_toolbar_main");
  // The grooved spacer's dark line at x = width div 2 - 1, light one beside it.
  EXPECT_EQ(At(img, items[1], 3, 12), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(img, items[1], 4, 12), ColorToRGB(clBtnHighlight));
  // The groove along the top edge, none along the left.
  EXPECT_EQ(At(img, bar, 300, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(img, bar, 0, 15), ColorToRGB(clBtnFace));
}

TEST_F(ScToolbarTest, FullRowWrapsAndTheHeightFollowsTheRows) {
  auto* holder = Place<TPanel>(form, form, 10, 10, 100, 120);
  holder->SetBevelOuter(bvNone);
  auto* bar = new TScToolbar(form);
  bar->SetParent(holder);
  std::vector<TScToolbarButton*> b;
  for (int i = 0; i < 4; ++i) b.push_back(Put<TScToolbarButton>(bar, 30, 22));
  EXPECT_EQ(bar->Width(), 100);
  EXPECT_EQ(bar->Height(), 54);  // two rows of 25 and twice the top margin
  EXPECT_EQ(b[2]->BoundsRect(), Rect(64, 3, 94, 25));
  EXPECT_EQ(b[3]->BoundsRect(), Rect(4, 28, 34, 50));

  // A hidden control takes no room; showing it lays the row out again.
  b[0]->SetVisible(false);
  EXPECT_EQ(b[1]->Left(), 4);
  EXPECT_EQ(b[3]->Left(), 64);
  EXPECT_EQ(bar->Height(), 29);
  b[0]->SetVisible(true);
  EXPECT_EQ(b[3]->Left(), 4);
  EXPECT_EQ(bar->Height(), 54);

  // Without wrapping everything stays on one row.
  bar->SetWrapControls(false);
  EXPECT_EQ(b[3]->Left(), 94);
  EXPECT_EQ(bar->Height(), 29);

  // A removed control leaves the list and its room.
  delete b[1];
  EXPECT_EQ(bar->ToolbarControlCount(), 3);
  EXPECT_EQ(b[2]->Left(), 34);
}

TEST_F(ScToolbarTest, AnExplicitBorderEndsTheAutomaticStyle) {
  auto* bar = new TScToolbar(form);
  bar->SetParent(form);
  EXPECT_EQ(bar->BorderOuter(), fsGroove);
  EXPECT_TRUE(bar->BorderSides() == TSides{sdTop});
  bar->SetAlign(alBottom);
  EXPECT_TRUE(bar->BorderSides() == TSides{sdBottom});
  EXPECT_TRUE(bar->AutoStyle());
  bar->SetShowDivider(false);
  EXPECT_EQ(bar->BorderOuter(), fsNone);
  EXPECT_TRUE(bar->AutoStyle());
  bar->SetBorderOuter(fsRaised);
  EXPECT_FALSE(bar->AutoStyle());
  bar->SetAlign(alLeft);
  EXPECT_EQ(bar->BorderOuter(), fsRaised);
  EXPECT_TRUE(bar->BorderSides() == TSides{sdBottom});
}

TEST_F(ScToolbarTest, StoredOrderIsTakenUpWhenLoadingEnds) {
  auto* bar = new TScToolbar(form);
  bar->SetName("Bar");
  bar->SetComponentState(csLoading, true);
  bar->SetParent(form);
  auto* a = Put<TScToolbarButton>(bar, 25, 24);
  a->SetName("A");
  auto* b = Put<TScToolbarButton>(bar, 30, 24);
  b->SetName("B");
  auto* c = Put<TScToolbarButton>(bar, 35, 24);
  c->SetName("C");
  bar->SetToolbarControlNames({"c", "Gone", "A", "C"});
  bar->SetComponentState(csLoading, false);
  bar->Loaded();
  // B is not in the stored list and stays unplaced.
  ASSERT_EQ(bar->ToolbarControlCount(), 2);
  EXPECT_EQ(c->Left(), 4);
  EXPECT_EQ(a->Left(), 39);
  EXPECT_EQ(bar->ToolbarControlNames(), (std::vector<String>{"C", "A"}));
  // Realigned once, it joins at the end.
  b->SetBounds(0, 0, 31, 24);
  EXPECT_EQ(bar->ToolbarControlCount(), 3);
  EXPECT_EQ(b->Left(), 64);
}

TEST_F(ScToolbarTest, HiddenCaptionIsKeptAndComesBack) {
  auto* bar = new TScToolbar(form);
  bar->SetParent(form);
  auto* b = Put<TScToolbarButton>(bar, 60, 24);
  EXPECT_TRUE(b->Flat());
  b->SetCaption("Avsluta");
  b->SetShowCaption(false);
  EXPECT_EQ(b->Caption(), "");
  EXPECT_EQ(b->SaveCaption(), "Avsluta");
  b->SetCaption("Stäng");  // while hidden, the new text is kept aside
  EXPECT_EQ(b->Caption(), "");
  b->SetShowCaption(true);
  EXPECT_EQ(b->Caption(), "Stäng");
  bar->UpdateButtonSize(50, 40, true);
  EXPECT_EQ(b->Layout(), blGlyphTop);
  EXPECT_EQ(bar->RowHeight(), 40);
  EXPECT_EQ(b->Width(), 50);
  bar->UpdateButtonSize(25, 24, false);
  EXPECT_EQ(b->Layout(), blGlyphLeft);
  EXPECT_EQ(b->Caption(), "");
}

TEST_F(ScToolbarTest, HotGlyphShowsUnderThePointerAndTheNormalOneReturns) {
  auto* bar = new TScToolbar(form);
  bar->SetParent(form);
  auto* b = Put<TScToolbarButton>(bar, 25, 24);
  TBitmap normal(32, 16), hot(48, 16);
  normal.Canvas()->Brush()->SetColor(clBlue);
  normal.Canvas()->FillRect(Rect(0, 0, 32, 16));
  hot.Canvas()->Brush()->SetColor(clRed);
  hot.Canvas()->FillRect(Rect(0, 0, 48, 16));
  // A white bottom row: the corner pixel names the see-through colour.
  for (TBitmap* g : {&normal, &hot}) {
    g->Canvas()->Brush()->SetColor(clWhite);
    g->Canvas()->FillRect(Rect(0, 15, g->Width(), 16));
  }
  b->SetGlyph(normal);
  b->SetNumGlyphs(2);
  b->SetHotGlyph(hot);
  EXPECT_TRUE(b->UseHotGlyph());
  EXPECT_EQ(b->HotNumGlyphs(), 3);
  int entered = 0, left = 0;
  b->OnMouseEnter = [&](TObject*) { ++entered; };
  b->OnMouseLeave = [&](TObject*) { ++left; };
  winharness::ShowAndWait(form);
  b->Perform(CM_MOUSEENTER);
  EXPECT_EQ(b->Glyph()->Width(), 48);
  EXPECT_EQ(b->NumGlyphs(), 3);
  EXPECT_EQ(At(Shot("sc_toolbar_hot"), b, 12, 12), clRed);
  b->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(b->Glyph()->Width(), 32);
  EXPECT_EQ(b->NumGlyphs(), 2);
  EXPECT_EQ(At(Shot("sc_toolbar_normal"), b, 12, 12), clBlue);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 1);
}

TEST_F(ScToolbarTest, AcceleratorClicksAndTogglesAGroupedButton) {
  auto* bar = new TScToolbar(form);
  bar->SetParent(form);
  auto* b = Put<TScToolbarButton>(bar, 60, 24);
  b->SetCaption("&Rösta");
  b->SetGroupIndex(1);
  b->SetAllowAllUp(true);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  winharness::ShowAndWait(form);
  EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'r'), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b->Down());
  b->SetEnabled(false);
  EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'r'), 0);
  EXPECT_EQ(clicks, 1);
}

const char* kTwoButtons = R"(object Main: TForm
  Left = 0
  Top = 0
  Width = 320
  Height = 200
  object MainScToolbar: TScToolbar
    Left = 0
    Top = 0
    Width = 320
    Height = 31
    AutoStyle = False
    BorderOuter = fsGroove
    BorderSides = [sdTop, sdBottom]
    TopMargin = 3
    WrapControls = False
    ToolbarControls = (ScToolbarButton5 ScToolbarButton1)
    object ScToolbarButton1: TScToolbarButton
      Left = 0
      Top = 0
      Width = 25
      Height = 24
      ShowCaption = False
      SaveCaption = 'Avsluta'
    end
    object ScToolbarButton5: TScToolbarButton
      Left = 0
      Top = 0
      Width = 24
      Height = 24
    end
  end
end
)";

TEST_F(ScToolbarTest, LayoutOrderAndHiddenCaptionsComeFromADescriptionAndGoBack) {
  TForm root(nullptr);
  ReadComponentText(kTwoButtons, "main.form", &root);
  auto* bar = dynamic_cast<TScToolbar*>(root.FindComponent("MainScToolbar"));
  auto* quit = dynamic_cast<TScToolbarButton*>(root.FindComponent("ScToolbarButton1"));
  auto* settings = dynamic_cast<TScToolbarButton*>(root.FindComponent("ScToolbarButton5"));
  ASSERT_TRUE(bar && quit && settings);
  EXPECT_FALSE(bar->AutoStyle());
  EXPECT_EQ(bar->BorderSides(), (TSides{sdTop, sdBottom}));
  EXPECT_EQ(settings->BoundsRect(), Rect(4, 3, 28, 27));
  EXPECT_EQ(quit->BoundsRect(), Rect(28, 3, 53, 27));
  EXPECT_EQ(bar->Height(), 31);
  EXPECT_EQ(quit->Caption(), "");
  EXPECT_EQ(quit->SaveCaption(), "Avsluta");
  const String text = WriteComponentText(&root);
  const size_t list = text.find("ToolbarControls = (");
  ASSERT_NE(list, String::npos) << text;
  const size_t first = text.find("ScToolbarButton5", list), second = text.find("ScToolbarButton1", list);
  EXPECT_LT(first, second);
  EXPECT_LT(second, text.find(")", list));
  EXPECT_NE(text.find("SaveCaption = 'Avsluta'"), String::npos) << text;
  quit->SetShowCaption(true);
  EXPECT_EQ(quit->Caption(), "Avsluta");
  EXPECT_EQ(WriteComponentText(&root).find("SaveCaption"), String::npos);
}

// A toolbar button bound to an action: the action's state shows on it, a
// click runs it, and with IgnoreActionCaption its own caption stays.
TEST_F(ScToolbarTest, AButtonBoundToAnActionFollowsItAndRunsIt) {
  auto* bar = Place<TScToolbar>(form, form, 0, 0, 300, 31);
  auto* mute = Put<TScToolbarButton>(bar, 60, 25);
  auto* own = Put<TScToolbarButton>(bar, 60, 25);
  own->SetCaption("Egen");
  own->SetIgnoreActionCaption(true);
  auto* list = new TActionList(form);
  auto* action = new TAction(form);
  action->SetActionList(list);
  action->SetCaption("Tyst");
  action->SetHint("Stäng av ljudet");
  action->SetGroupIndex(1);
  int runs = 0;
  action->OnExecute = [&](TObject*) { ++runs; };
  mute->SetAction(action);
  own->SetAction(action);
  EXPECT_EQ(mute->GetCaption(), "Tyst");
  EXPECT_EQ(mute->Hint(), "Stäng av ljudet");
  EXPECT_EQ(own->GetCaption(), "Egen");
  action->SetChecked(true);
  // Both take the action's group; in it one button is down at a time.
  EXPECT_EQ(mute->GroupIndex(), 1);
  EXPECT_TRUE(own->Down());
  action->SetEnabled(false);
  EXPECT_FALSE(mute->Enabled());
  action->SetEnabled(true);
  action->SetCaption("Ljud av");
  EXPECT_EQ(mute->GetCaption(), "Ljud av");
  EXPECT_EQ(own->GetCaption(), "Egen");
  // A hidden caption stays hidden when the action renames the button.
  mute->SetShowCaption(false);
  action->SetCaption("Ljud");
  EXPECT_EQ(mute->GetCaption(), "");
  mute->SetShowCaption(true);
  EXPECT_EQ(mute->GetCaption(), "Ljud");
  QImage img = Shot("ScToolbarButton_action");
  (void)img;
  winharness::Click(own);
  winharness::Pump();
  EXPECT_EQ(runs, 1);
}

// The action's picture from its list's images becomes the button's glyph,
// shown with its see-through ground; an index beyond the images leaves the
// glyph alone, and a list given images later shows them at once.
TEST_F(ScToolbarTest, AButtonShowsItsActionsPicture) {
  auto* bar = Place<TScToolbar>(form, form, 0, 0, 300, 31);
  auto* shown = Put<TScToolbarButton>(bar, 40, 25);
  auto* late = Put<TScToolbarButton>(bar, 40, 25);
  scimages::PicturedAction pictured(form);
  shown->SetIgnoreActionCaption(true);
  shown->SetAction(pictured.action);
  EXPECT_EQ(shown->Glyph()->Width(), 16);
  EXPECT_EQ(shown->Glyph()->Height(), 16);
  EXPECT_EQ(shown->NumGlyphs(), 1);

  auto* other = new TAction(form);
  auto* bare = new TActionList(form);
  other->SetActionList(bare);
  other->SetImageIndex(0);
  late->SetAction(other);
  EXPECT_TRUE(late->Glyph()->Empty());
  pictured.action->SetImageIndex(3);  // beyond the one image: the glyph stays
  EXPECT_EQ(shown->Glyph()->Width(), 16);
  bare->SetImages(pictured.images);
  EXPECT_EQ(late->Glyph()->Width(), 16);

  QImage img = Shot("ScToolbarButton_action_image");
  for (TControl* b : {static_cast<TControl*>(shown), static_cast<TControl*>(late)}) {
    int lime = 0, fuchsia = 0;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) {
        lime += At(img, b, x, y) == clLime;
        fuchsia += At(img, b, x, y) == clFuchsia;
      }
    EXPECT_EQ(lime, 100) << b->Name();
    EXPECT_EQ(fuchsia, 0) << b->Name();
  }
}

// A page scroller sizes what it holds: a toolbar put on one stops fitting
// its own size. (The layer has no page scroller; the toolbar knows its host
// by the registered class name, which this stand-in carries.)
class PageScrollerStandIn : public TPanel {
public:
  using TPanel::TPanel;
};

TEST_F(ScToolbarTest, OnAPageScrollerTheToolbarNeverResizesItself) {
  static const TRegisterClass<PageScrollerStandIn, TPanel> reg("TPageScroller", {});
  auto* scroller = Place<PageScrollerStandIn>(form, form, 0, 0, 100, 40);
  auto* bar = new TScToolbar(form);
  bar->SetParent(scroller);
  EXPECT_FALSE(bar->AutoResize());
  bar->SetBounds(0, 0, 100, 40);
  for (int i = 0; i < 4; ++i) Put<TScToolbarButton>(bar, 30, 24);
  EXPECT_EQ(bar->Height(), 40);  // four 30-wide buttons wrap, but the height stays

  // On an ordinary panel the same toolbar fits its rows, and the panel hears of it.
  auto* panel = Place<TPanel>(form, form, 0, 50, 100, 100);
  int resized = 0;
  panel->OnResize = [&](TObject*) { ++resized; };
  auto* fitting = new TScToolbar(form);
  fitting->SetParent(panel);
  EXPECT_TRUE(fitting->AutoResize());
  fitting->SetWidth(100);
  winharness::ShowAndWait(form);
  winharness::Pump();
  resized = 0;
  for (int i = 0; i < 4; ++i) Put<TScToolbarButton>(fitting, 30, 24);
  EXPECT_EQ(fitting->Height(), 2 * 25 + 4);
  winharness::Pump();
  EXPECT_GT(resized, 0);
}

// Right to left, the row starts at the toolbar's right edge.
TEST_F(ScToolbarTest, RightToLeftTheRowRunsFromTheRightEdge) {
  auto* bar = Place<TScToolbar>(form, form, 0, 0, 300, 31);
  auto* first = Put<TScToolbarButton>(bar, 25, 24);
  auto* second = Put<TScToolbarButton>(bar, 30, 24);
  EXPECT_EQ(first->Left(), 4);
  EXPECT_EQ(second->Left(), 29);
  bar->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(first->Left(), bar->Width() - 25 - 4);
  EXPECT_EQ(second->Left(), bar->Width() - 30 - 29);
}

}  // namespace

