// What the list box and tree view publish on top of their windows: the
// context popup event before a popup menu, the tree's tips for cut-off
// nodes, and its right-click selection.
#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>

#include "platform/visual/menus.h"
#include "platform/visual/stdctrls.h"
#include "platform/visual/treeview.h"
#include "tests/platform/winharness.h"

namespace {

using namespace winharness;

class ContextPopup : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    menu = new TPopupMenu(form);
    TPopupMenu::ExecHook = [this](TPopupMenu*, int x, int y) -> TMenuItem* {
      shown.push_back(QPoint(x, y));
      return nullptr;
    };
  }
  void TearDown() override {
    TPopupMenu::ExecHook = nullptr;
    FormTest::TearDown();
  }
  TPopupMenu* menu = nullptr;
  std::vector<QPoint> shown;
};

// Where a right click on a control lands: its window (a list's view) and the point there.
std::pair<QWidget*, QPoint> ClickTarget(TWinControl* c, TPoint client) {
  QWidget* w = WidgetOf(c);
  if (auto* l = qobject_cast<QListWidget*>(w)) w = l->viewport();
  TPoint s = c->ClientToScreen(client);
  return {w, w->mapFromGlobal(QPoint(s.X, s.Y))};
}

TEST_F(ContextPopup, TheEventComesFirstAndMayKeepTheMenuAway) {
  auto* list = Place<TListBox>(form, form, 10, 10, 150, 100);
  auto* tree = Place<TTreeView>(form, form, 180, 10, 150, 100);
  list->SetName("List");
  tree->SetName("Tree");
  list->Items()->Add("Åsa");
  tree->Items()->Add(nullptr, "Örjan");
  ShowAndWait(form);
  for (TWinControl* c : {static_cast<TWinControl*>(list), static_cast<TWinControl*>(tree)}) {
    c->SetPopupMenu(menu);
    for (bool handle : {true, false}) {
      std::vector<TPoint> asked;
      c->OnContextPopup = [&](TObject* sender, TPoint pos, bool& handled) {
        EXPECT_EQ(sender, c);
        asked.push_back(pos);
        handled = handle;
      };
      shown.clear();
      auto [w, p] = ClickTarget(c, Point(20, 8));
      QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, p);
      Pump();
      ASSERT_EQ(asked.size(), 1u) << c->Name();
      EXPECT_EQ(asked[0].X, 20) << c->Name();
      EXPECT_EQ(asked[0].Y, 8) << c->Name();
      EXPECT_EQ(shown.size(), handle ? 0u : 1u) << c->Name();
      if (!handle && !shown.empty()) {
        EXPECT_EQ(shown[0], w->mapToGlobal(p)) << c->Name();
      }
    }
    // From the keyboard the point is -1, -1 and the menu shows at the client's corner.
    std::vector<TPoint> asked;
    c->OnContextPopup = [&](TObject*, TPoint pos, bool&) { asked.push_back(pos); };
    shown.clear();
    c->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c->Handle()), -1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].X, -1);
    EXPECT_EQ(asked[0].Y, -1);
    ASSERT_EQ(shown.size(), 1u);
    TPoint corner = c->ClientToScreen(Point(0, 0));
    EXPECT_EQ(shown[0], QPoint(corner.X, corner.Y));
  }
  // Without a menu the event is still asked.
  int asked = 0;
  list->SetPopupMenu(nullptr);
  list->OnContextPopup = [&](TObject*, TPoint, bool&) { ++asked; };
  auto [w, p] = ClickTarget(list, Point(20, 8));
  QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, p);
  EXPECT_EQ(asked, 1);
}

TEST_F(FormTest, TreeRightClickSelectsOnlyWhenAsked) {
  auto* tree = Place<TTreeView>(form, form, 10, 10, 200, 120);
  TTreeNode* first = tree->Items()->Add(nullptr, "Första");
  TTreeNode* second = tree->Items()->Add(nullptr, "Andra");
  ShowAndWait(form);
  tree->SetSelected(first);
  const int y = tree->ItemHeight() + tree->ItemHeight() / 2;
  auto click = [&] {
    auto [w, p] = ClickTarget(tree, Point(50, y));
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, p);
    Pump();
  };
  ASSERT_EQ(tree->GetNodeAt(50, y), second);
  click();
  EXPECT_EQ(tree->Selected(), first);
  tree->RightClickSelect = true;
  click();
  EXPECT_EQ(tree->Selected(), second);
}

TEST_F(FormTest, TreeTipsShowTheWholeTextOfACutOffNode) {
  auto* tree = Place<TTreeView>(form, form, 10, 10, 120, 100);
  tree->Items()->Add(nullptr, "Kort");
  tree->Items()->Add(nullptr, "Ordförandens mycket långa nodtext");
  ShowAndWait(form);
  const int h = tree->ItemHeight();
  auto tipAt = [&](int line) {
    // A tip fades out: wait until the last one is gone.
    QToolTip::hideText();
    for (int i = 0; i < 100 && QToolTip::isVisible(); ++i) QTest::qWait(10);
    TPoint client = Point(40, line * h + h / 2);
    auto [w, p] = ClickTarget(tree, client);
    QHelpEvent e(QEvent::ToolTip, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
    Pump();
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
  };
  EXPECT_EQ(tipAt(1), "Ordförandens mycket långa nodtext");
  EXPECT_EQ(tipAt(0), "");  // it fits
  tree->ToolTips = false;
  EXPECT_EQ(tipAt(1), "");
  // The control's own hint still shows where no node tip does.
  tree->ToolTips = true;
  tree->SetHint("Trädet");
  tree->SetShowHint(true);
  EXPECT_EQ(tipAt(0), "Trädet");
  EXPECT_EQ(tipAt(1), "Ordförandens mycket långa nodtext");
  QToolTip::hideText();
}

}  // namespace
