// The styled tree: paths of texts, the selection on opening, and the check
// tree's states agreeing between parents and children.
#include "controls/sc/ScTreeVw.h"

#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"

namespace {

// Fixture with one fixed tree of six nodes, built by Tree for either the plain styled tree or the
// check tree. The node pointers are null until a test has called Tree, so each test starts with
// that call and then names nodes through them.
class ScTreeTest : public schost::HostTest {
protected:
  // Root > Alpha > (Beta > Beta1, Gamma, Delta)
  template <class T>
  T* Tree() {
    auto* t = winharness::Place<T>(form, form, 10, 10, 220, 200);
    TTreeNodes* it = t->Items();
    root = it->Add(nullptr, "Root");
    alpha = it->AddChild(root, "Alpha");
    beta = it->AddChild(alpha, "Beta");
    beta1 = it->AddChild(beta, "Beta1");
    gamma = it->AddChild(alpha, "Gamma");
    delta = it->AddChild(alpha, "Delta");
    // Opens every level, so that Beta is open for the collapse test and the inner nodes have
    // visible rows to click on.
    root->Expand(true);
    return t;
  }
  TTreeNode *root = nullptr, *alpha = nullptr, *beta = nullptr, *beta1 = nullptr, *gamma = nullptr,
            *delta = nullptr;
};

TEST_F(ScTreeTest, PathsOfTextsFindTheirNodes) {
  auto* t = Tree<TScTreeView>();
  // A path ends with a separator, and the lookups below accept it with or without that ending and
  // in any letter case.
  EXPECT_EQ(t->PathFromNode(beta), "Root\\Alpha\\Beta\\");
  EXPECT_EQ(t->PathFromNode(nullptr), "");
  EXPECT_EQ(t->NodeFromPath("root\\alpha\\beta"), beta);
  EXPECT_EQ(t->NodeFromPath("ROOT\\ALPHA\\BETA\\BETA1\\"), beta1);
  EXPECT_EQ(t->NodeFromPath(t->PathFromNode(delta)), delta);
  // Each part has to name a child of the node before it. Beta sits under Alpha, so leaving Alpha
  // out finds nothing.
  EXPECT_EQ(t->NodeFromPath("Root\\Beta"), nullptr);
  // The lookups, the failed one included, must leave the screen cursor at its default.
  EXPECT_EQ(Screen->Cursor(), crDefault);
  t->SelectByPath("root\\alpha\\gamma");
  EXPECT_EQ(t->Selected(), gamma);
}

TEST_F(ScTreeTest, AutoSelectAndAutoExpandExcludeEachOther) {
  auto* t = Tree<TScTreeView>();
  t->SetAutoExpand(true);
  // Each of the two settings switches the other off when it is turned on, so the later call wins
  // in both directions.
  t->SetAutoSelect(true);
  EXPECT_FALSE(t->GetAutoExpand());
  t->SetAutoExpand(true);
  EXPECT_FALSE(t->AutoSelect());
  // With AutoSelect the node opened or closed becomes the selection.
  t->SetAutoSelect(true);
  beta->Collapse(false);
  EXPECT_EQ(t->Selected(), beta);
  // Moves the selection away first; otherwise the check after Expand would pass on the selection
  // left by the collapse.
  t->SetSelected(gamma);
  beta->Expand(false);
  EXPECT_EQ(t->Selected(), beta);
}

TEST_F(ScTreeTest, ChildrenDecideTheParent) {
  auto* t = Tree<TScCheckTree>();
  // One checked child of three makes Alpha partial, and Root becomes partial because its only
  // child is.
  t->ChangeNodeCheckState(gamma, csChecked);
  EXPECT_EQ(TScCheckTree::NodeState(alpha), csPartiallyChecked);
  EXPECT_EQ(TScCheckTree::NodeState(root), csPartiallyChecked);
  t->ChangeNodeCheckState(beta, csChecked);
  EXPECT_EQ(TScCheckTree::NodeState(beta1), csChecked);  // the subtree follows
  // Delta is the last unchecked child, so Alpha turns from partial to checked and passes that on
  // to Root.
  t->ChangeNodeCheckState(delta, csChecked);
  EXPECT_EQ(TScCheckTree::NodeState(alpha), csChecked);
  EXPECT_EQ(TScCheckTree::NodeState(root), csChecked);
  for (TTreeNode* n : {beta, gamma, delta}) t->ChangeNodeCheckState(n, csUnchecked);
  EXPECT_EQ(TScCheckTree::NodeState(alpha), csUnchecked);
  EXPECT_EQ(TScCheckTree::NodeState(beta1), csUnchecked);
}

TEST_F(ScTreeTest, TogglingAPartialParentChecksEveryDescendantAndItsParents) {
  auto* t = Tree<TScCheckTree>();
  std::vector<String> changed;
  t->OnStateChange = [&](TObject*, TTreeNode* n, TScCheckState) { changed.push_back(n->Text()); };
  // Beta1 is Beta's only child, so Beta goes straight to checked, while Alpha still has two
  // unchecked children.
  t->ChangeNodeCheckState(beta1, csChecked);
  EXPECT_EQ(TScCheckTree::NodeState(beta), csChecked);
  EXPECT_EQ(TScCheckTree::NodeState(alpha), csPartiallyChecked);
  // Drops the notifications of the setup, so that the list compared below describes the toggle
  // alone.
  changed.clear();
  // A partial node toggles to checked, not to unchecked. Beta and Beta1 were checked already and
  // are still reported again.
  t->ToggleCheckState(alpha);
  for (TTreeNode* n : {alpha, beta, beta1, gamma, delta}) EXPECT_EQ(TScCheckTree::NodeState(n), csChecked) << n->Text();
  EXPECT_EQ(TScCheckTree::NodeState(root), csChecked);
  // The node, its descendants depth first, then the parents.
  EXPECT_EQ(changed, (std::vector<String>{"Alpha", "Beta", "Beta1", "Gamma", "Delta", "Root"}));
  // Without the cascade a toggle changes only the node.
  t->SetCascadeChecks(false);
  // Beta goes from checked to unchecked between a checked child and a checked parent, a mix the
  // cascade would have evened out.
  t->ToggleCheckState(beta);
  EXPECT_EQ(TScCheckTree::NodeState(beta), csUnchecked);
  EXPECT_EQ(TScCheckTree::NodeState(beta1), csChecked);
  EXPECT_EQ(TScCheckTree::NodeState(alpha), csChecked);
}

TEST_F(ScTreeTest, AClickOnTheBoxTogglesAndARefusalKeepsTheState) {
  auto* t = Tree<TScCheckTree>();
  QImage before = Shot("ScCheckTree_before");
  (void)before;
  // Clicks 8 pixels inside the box's left edge at half its height, then lets pending events run
  // before the state is read.
  auto click = [&](TTreeNode* n) {
    const TRect box = t->CheckRect(n);
    auto [w, p] = winharness::Target(t, Point(box.Left + 8, (box.Top + box.Bottom) / 2));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    winharness::Pump();
  };
  click(gamma);
  EXPECT_EQ(TScCheckTree::NodeState(gamma), csChecked);
  EXPECT_EQ(TScCheckTree::NodeState(alpha), csPartiallyChecked);
  // A click on the text selects without toggling.
  const TRect text = delta->DisplayRect(true);
  // The rectangle covers only the text, so a point 4 pixels inside it is clear of the check box.
  auto [w, p] = winharness::Target(t, Point(text.Left + 4, (text.Top + text.Bottom) / 2));
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
  winharness::Pump();
  EXPECT_EQ(t->Selected(), delta);
  EXPECT_EQ(TScCheckTree::NodeState(delta), csUnchecked);
  // The handler refuses Beta alone by clearing allow, so the click arrives but the state must stay
  // as it was.
  t->OnStateChanging = [](TObject*, TTreeNode* n, TScCheckState, bool& allow) { allow = n->Text() != "Beta"; };
  click(beta);
  EXPECT_EQ(TScCheckTree::NodeState(beta), csUnchecked);
  QImage img = Shot("ScCheckTree");
  // Gamma's box shows the check; Delta's is empty.
  const TRect g = t->CheckRect(gamma), d = t->CheckRect(delta);
  // The sample lies 9 pixels into a 16 pixel image centred in the row: in a row 18 high that is
  // (18 - 16) / 2 + 9 = 10 below its top.
  EXPECT_EQ(At(img, t, g.Left + 9, g.Top + (g.Height() - 16) / 2 + 9), clBlack);
  EXPECT_EQ(At(img, t, d.Left + 9, d.Top + (d.Height() - 16) / 2 + 9), ColorToRGB(clWindow));
}

TEST_F(ScTreeTest, DescriptionsGiveTheSettings) {
  const char* text = R"(object Trees: TForm
  object Checks: TScCheckTree
    CascadeChecks = False
    AutoExpand = True
    FrameVisible = True
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(text, "trees.form", &root);
  auto* t = dynamic_cast<TScCheckTree*>(root.FindComponent("Checks"));
  ASSERT_NE(t, nullptr);
  // The cascade is on unless switched off, as the toggle tests rely on, so False can only come
  // from the text.
  EXPECT_FALSE(t->CascadeChecks());
  EXPECT_TRUE(t->GetAutoExpand());
  EXPECT_TRUE(t->FrameVisible());
  // The description does not mention ReadOnly; the check tree has it set by itself.
  EXPECT_TRUE(t->ReadOnly);
  const String back = WriteComponentText(&root);
  EXPECT_NE(back.find("CascadeChecks = False"), String::npos) << back;
}

}  // namespace
