// The tree view: nodes added, inserted and deleted under their parents,
// expanding, the selection with OnChanging/OnChange, keys and mouse, state
// images, sorting, and the items as the class library streams them.
#include "platform/visual/treeview.h"

#include <QKeyEvent>

#include <cstdlib>

#include "platform/runtime/formfile.h"
#include "platform/runtime/streams.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// Writes the picture only when VR_GRAB_DIR is set, so an ordinary run leaves no files behind.
void Save(const QImage& img, const char* name) {
  if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/" + name);
}

// GetNext goes depth first, each parent before its children, and visits closed nodes too. The list
// therefore shows the order of the whole tree, though not its levels.
std::vector<String> Texts(TTreeView* t) {
  std::vector<String> out;
  for (TTreeNode* n = t->Items()->GetFirstNode(); n; n = n->GetNext()) out.push_back(n->Text());
  return out;
}

// The camera window's tree.
class Tree : public FormTest {
protected:
  // Builds two roots: Kommunikation with RS-232, and System with BBV, which holds Tx1500, and
  // VISCA, which holds Allmän. Add puts a node beside the one given, AddChild puts it below. The
  // base class comes first, since it provides the form.
  void SetUp() override {
    FormTest::SetUp();
    tree = Place<TTreeView>(form, form, 8, 8, 200, 240);
    TTreeNodes* it = tree->Items();
    comm = it->Add(nullptr, "Kommunikation");
    rs = it->AddChild(comm, "RS-232");
    sys = it->Add(comm, "System");
    bbv = it->AddChild(sys, "BBV");
    tx = it->AddChild(bbv, "Tx1500");
    visca = it->AddChild(sys, "VISCA");
    generic = it->AddChild(visca, "Allmän");
  }
  // Clicks 4 pixels into the label at half its height. The node must be on view, with its parents
  // open, for the rectangle to mean anything.
  void ClickNode(TTreeNode* n, Qt::KeyboardModifiers m = Qt::NoModifier) {
    TRect r = n->DisplayRect(true);
    auto [w, p] = Target(tree, Point(r.Left + 4, (r.Top + r.Bottom) / 2));
    QTest::mouseClick(w, Qt::LeftButton, m, p);
  }
  TTreeView* tree = nullptr;
  // The tree owns these nodes, so a pointer is dead once its node or a parent of it has been
  // deleted.
  TTreeNode *comm, *rs, *sys, *bbv, *tx, *visca, *generic;
};

TEST_F(Tree, NodesKeepTheirPlacesUnderTheirParents) {
  EXPECT_EQ(Texts(tree), (std::vector<String>{"Kommunikation", "RS-232", "System", "BBV", "Tx1500", "VISCA", "Allmän"}));
  EXPECT_EQ(tree->Items()->Count(), 7);
  EXPECT_EQ(tx->Level(), 2);
  // Counted from 0 over the whole tree, closed nodes included: Kommunikation 0, RS-232 1, System
  // 2, BBV 3, Tx1500 4.
  EXPECT_EQ(tx->AbsoluteIndex(), 4);
  EXPECT_EQ(tree->Items()->Item(4), tx);
  EXPECT_EQ(generic->Parent()->Parent(), sys);
  TTreeNode* first = tree->Items()->AddChildFirst(sys, "Först");
  TTreeNode* before = tree->Items()->Insert(visca, "Före");
  EXPECT_EQ(sys->Item(0), first);
  EXPECT_EQ(visca->getPrevSibling(), before);
  before->Delete();
  // Takes the grandchildren along, so bbv, tx, visca, generic and first must not be used after
  // this.
  sys->DeleteChildren();
  EXPECT_EQ(Texts(tree), (std::vector<String>{"Kommunikation", "RS-232", "System"}));
  EXPECT_FALSE(sys->HasChildren());
}

TEST_F(Tree, TheSelectionAsksFirstAndARefusalKeepsIt) {
  std::vector<String> changes;
  TTreeNode* refuse = nullptr;
  // One node at a time can be refused; with refuse at null every real node is allowed.
  tree->OnChanging = [&](TObject*, TTreeNode* n, bool& allow) { allow = n != refuse; };
  tree->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text() : "-"); };
  ShowAndWait(form);
  tree->SetFocus();
  tree->SetSelected(tx);  // opens its parents to show it
  EXPECT_TRUE(sys->Expanded());
  EXPECT_TRUE(bbv->Expanded());
  EXPECT_TRUE(tx->Selected());
  refuse = visca;
  // Down from Tx1500 leads to VISCA, which is refused here. The same key is pressed again below
  // with the refusal lifted, to show that nothing else held it back.
  Key(tree, Qt::Key_Down);
  EXPECT_EQ(tree->Selected(), tx);
  refuse = nullptr;
  Key(tree, Qt::Key_Down);
  EXPECT_EQ(tree->Selected(), visca);
  // Right opens a closed node, then goes into it; Left goes back up.
  Key(tree, Qt::Key_Right);
  EXPECT_TRUE(visca->Expanded());
  Key(tree, Qt::Key_Right);
  EXPECT_EQ(tree->Selected(), generic);
  Key(tree, Qt::Key_Left);
  EXPECT_EQ(tree->Selected(), visca);
  Key(tree, Qt::Key_Left);
  EXPECT_FALSE(visca->Expanded());
  Key(tree, Qt::Key_Home);
  EXPECT_EQ(tree->Selected(), comm);
  // The refused Down left no entry, nor did the Right and Left that only opened or closed VISCA.
  EXPECT_EQ(changes, (std::vector<String>{"Tx1500", "VISCA", "Allmän", "VISCA", "Kommunikation"}));

  // The mouse selects a node, its button opens and closes it.
  ClickNode(sys);
  EXPECT_EQ(tree->Selected(), sys);
  TRect r = comm->DisplayRect(true);
  // The button lies left of the label, and further left by the width of an image when the tree has
  // images.
  auto [w, p] = Target(tree, Point(r.Left - (tree->Images() ? 20 : 0) - 10, (r.Top + r.Bottom) / 2));
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_TRUE(comm->Expanded());
  EXPECT_EQ(tree->Selected(), sys);
  // Collapsing a parent of the selection moves it up.
  tree->SetSelected(tx);
  sys->Collapse(false);
  EXPECT_EQ(tree->Selected(), sys);
  // Deleting the selected node selects a neighbour.
  tree->SetSelected(rs);
  rs->Delete();
  // RS-232 was the only child, so the selection goes to its parent.
  EXPECT_EQ(tree->Selected(), comm);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(Tree, StateImagesAndTheHiddenSelection) {
  TImageList states(form);
  // One strip of three 16 by 16 squares, which the image list cuts into images 0, 1 and 2. The
  // mask colour clFuchsia occurs in none of them, so each stays a full square.
  TBitmap bmp(48, 16);
  TColor colours[] = {clRed, clLime, clBlue};
  for (int i = 0; i < 3; ++i) {
    bmp.Canvas()->Brush()->SetColor(colours[i]);
    bmp.Canvas()->FillRect(Rect(i * 16, 0, i * 16 + 16, 16));
  }
  ASSERT_EQ(states.AddMasked(&bmp, clFuchsia), 0);
  ASSERT_EQ(states.Count(), 3);
  tree->SetStateImages(&states);
  tree->ReadOnly = true;
  rs->StateIndex = 1;
  comm->StateIndex = 0;
  tx->StateIndex = 2;
  // Opens every node so that RS-232 and Tx1500 have rows to be drawn and measured.
  tree->FullExpand();
  tree->SetSelected(tx);
  // Somewhere else to put the focus, since the tree must be without it for HideSelection to show.
  auto* other = Place<TEdit>(form, form, 220, 8, 80, 22);
  ShowAndWait(form);
  other->SetFocus();
  Pump();
  QImage img = Grab(tree);
  Save(img, "treeview_states.png");
  // A client point on the window's picture, inside the sunken edge.
  auto at = [&](int x, int y) { return PixelAt(img, x + 2, y + 2); };
  TRect t = rs->DisplayRect(true);
  // Eight pixels left of the label is the middle of the 16 pixel state image.
  EXPECT_EQ(at(t.Left - 8, (t.Top + t.Bottom) / 2), clLime);
  TRect c = tx->DisplayRect(true);
  EXPECT_EQ(at(c.Left - 8, (c.Top + c.Bottom) / 2), clBlue);
  // Not focused: the selection is hidden by HideSelection, else grey.
  EXPECT_EQ(at(c.Right - 2, c.Top + 1), ColorToRGB(clWindow));
  tree->HideSelection = false;
  tree->Invalidate();
  // The first picture dates from before the change. The lambda holds img by reference, so it reads
  // the new one from here on.
  img = Grab(tree);
  EXPECT_EQ(at(c.Right - 2, c.Top + 1), ColorToRGB(clBtnFace));
  // Read-only: F2 edits nothing.
  tree->SetFocus();
  Key(tree, Qt::Key_F2);
  EXPECT_FALSE(tree->IsEditing());
}

TEST_F(Tree, AlphaSortAndLabelEditing) {
  tree->Items()->Add(nullptr, "Alfa");
  tree->Items()->AddChild(sys, "Analog");
  // With true the children are sorted too, each group within its parent: Analog moves ahead of BBV
  // but stays under System.
  tree->AlphaSort(true);
  EXPECT_EQ(Texts(tree), (std::vector<String>{"Alfa", "Kommunikation", "RS-232", "System", "Analog", "BBV",
                                              "Tx1500", "VISCA", "Allmän"}));
  ShowAndWait(form);
  tree->SetFocus();
  tree->SetSelected(rs);
  Key(tree, Qt::Key_F2);
  // An ASSERT, because without an open editor the typing below would go to some other widget.
  ASSERT_TRUE(tree->IsEditing());
  for (QChar ch : QString::fromUtf8("Seriell än")) {
    // The key code is 0 and the letter travels as the event's text, so ä needs no key of its own.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(tree->IsEditing());
  // Nothing of RS-232 is left, so the typing replaced the old label instead of adding to it.
  EXPECT_EQ(rs->Text(), "Seriell än");
  EXPECT_TRUE(tree->Focused());
}

TEST_F(Tree, ItemsStreamAsTheClassLibraryWritesThem) {
  tx->ImageIndex = 3;
  tx->StateIndex = 1;
  TMemoryStream s;
  tree->Items()->WriteData(s);
  // Two roots; the first node's record: size, four indexes, data, one child, "Kommunikation".
  const auto& bytes = s.Bytes();
  // Four bytes for the number of roots, then the first record: 29 bytes of fixed fields and the 13
  // letters of its text.
  ASSERT_GE(bytes.size(), 4u + 29u + 13u);
  EXPECT_EQ(bytes[0], 2);
  // The size leaves out its own four bytes: four indexes, data and child count make 24, the length
  // byte 1 and the text 13, in all 38.
  EXPECT_EQ(bytes[4], 6 * 4 + 1 + 13);
  EXPECT_EQ(bytes[4 + 24], 1);   // child count
  EXPECT_EQ(bytes[4 + 28], 13);  // text length
  TTreeView other(nullptr);
  // Writing left the position at the end, so reading has to start over from 0.
  s.SetPosition(0);
  other.Items()->ReadData(s);
  EXPECT_EQ(Texts(&other), Texts(tree));
  TTreeNode* t = other.Items()->Item(4);
  EXPECT_EQ(t->Text(), "Tx1500");
  EXPECT_EQ(t->ImageIndex, 3);
  EXPECT_EQ(t->StateIndex, 1);

  // Through a description: Items.Data in hex.
  TForm f(nullptr);
  auto* tv = new TTreeView(&f);
  tv->SetName("T");
  tv->SetParent(&f);
  tv->Items()->AddChild(tv->Items()->Add(nullptr, "Ett"), "Två");
  String text = WriteComponentText(&f);
  EXPECT_NE(text.find("Items.Data = {"), String::npos) << text;
  TForm g(nullptr);
  ReadComponentText(text, "tree.form", &g);
  auto* read = dynamic_cast<TTreeView*>(g.FindComponent("T"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Texts(read), (std::vector<String>{"Ett", "Två"}));
}

}  // namespace

namespace {

// A subclass hears of every opening and closing after it happened, whatever
// opened it, and the events still fire.
class HearingTree : public TTreeView {
public:
  using TTreeView::TTreeView;
  // One entry for each call, "+" for opening and "-" for closing. A "?" is added when the node has
  // not yet reached its new state, so a hook called too early fails the comparison.
  std::vector<String> heard;

protected:
  void Expand(TTreeNode* Node) override {
    heard.push_back("+" + Node->Text() + (Node->Expanded() ? "" : "?"));
    // The base method must still be called, as the test also counts the events.
    TTreeView::Expand(Node);
  }
  void Collapse(TTreeNode* Node) override {
    heard.push_back("-" + Node->Text() + (Node->Expanded() ? "?" : ""));
    TTreeView::Collapse(Node);
  }
};

TEST(TreeViewHooks, ExpandAndCollapseAreVirtualNotifications) {
  HearingTree t(nullptr);
  TTreeNode* a = t.Items()->Add(nullptr, "A");
  t.Items()->AddChild(a, "B");
  int events = 0;
  t.OnExpanded = [&](TObject*, TTreeNode*) { ++events; };
  t.OnCollapsed = [&](TObject*, TTreeNode*) { ++events; };
  a->Expand(false);
  a->Collapse(false);
  a->SetExpanded(true);
  EXPECT_EQ(t.heard, (std::vector<String>{"+A", "-A", "+A"}));
  // One event for each change, whether it came through Expand, Collapse or SetExpanded.
  EXPECT_EQ(events, 3);
}

}  // namespace
