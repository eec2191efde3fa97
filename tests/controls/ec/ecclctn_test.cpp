/*
 * Checks collections whose items are components: which collection a new item joins, how items are
 * named and streamed, what the editor caption says and which errors are raised. The holder
 * component keeps track of its collections, and an item finds its place by asking the holder, not
 * the collection that made it. The last test covers the simpler collection of named items, which
 * works without a holder.
 */
#include "controls/ec/ecclctn.h"

#include <gtest/gtest.h>

#include "platform/runtime/typinfo.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

class ItemA : public TEcCollectible {
public:
  using TEcCollectible::TEcCollectible;
  // Opens the name generator to the tests; it works out a name without giving it to the item.
  String Generated() const { return GenerateName(); }
};
// Adds nothing; it exists so that one item fits the collections of both classes.
class ItemB : public ItemA {
public:
  using ItemA::ItemA;
};

class Holder : public TEcComponent {
public:
  using TEcComponent::TEcComponent;
};

TEST(EcCollection, ItemsJoinTheFirstCollectionTheirClassFits) {
  TForm form(nullptr);
  auto* holder = new Holder(&form);
  // The order of these two matters, since the holder takes the first collection that fits. Made
  // the other way round, the B would land in bs.
  TEcCollection as(holder, EcItemClass<ItemA>("ItemA"));
  TEcCollection bs(holder, EcItemClass<ItemB>("ItemB"));
  TComponent* b = bs.Add();
  // A B is an A: the first collection made takes it.
  EXPECT_EQ(holder->Streamer()->CollectionFromType(b), &as);
  EXPECT_EQ(as.Count(), 1);
  EXPECT_EQ(bs.Count(), 0);
  // Inserting at 0 puts the newer item first, and the children are handed out in that order, not
  // in the order they were made.
  TComponent* a = as.Insert(0);
  EXPECT_EQ(as.Item(0), a);
  std::vector<TComponent*> children;
  holder->GetChildren([&](TComponent* c) { children.push_back(c); }, &form);
  EXPECT_EQ(children, (std::vector<TComponent*>{a, b}));
  // An item takes itself out of its collection when deleted, so the other one moves up to index 0.
  delete a;
  EXPECT_EQ(as.Count(), 1);
  EXPECT_EQ(as.Item(0), b);
}

TEST(EcCollection, ErrorsOfTheLibrary) {
  TForm form(nullptr);
  auto* holder = new Holder(&form);
  // An empty item class is accepted here; the error comes only when an item is to be made.
  TEcCollection none(holder, TEcItemClass{});
  try {
    none.Add();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Objektklassen är inte angiven");
  }
  EXPECT_THROW(TEcCollection(&form, EcItemClass<ItemA>("ItemA")), Exception);
  auto* bare = new Holder(&form);
  try {
    // The constructor throws because this holder has no collection to join, so the object never
    // comes to exist.
    ItemA item(bare);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Ägarkomponenten har ingen samling");
  }
}

TEST(EcCollection, GeneratedNamesAreFreeOnTheWholeForm) {
  TForm form(nullptr);
  auto* holder = new Holder(&form);
  TEcCollection as(holder, EcItemClass<ItemA>("ItemA"));
  auto* first = static_cast<ItemA*>(as.Add());
  EXPECT_EQ(first->Generated(), "CollectionItem1");
  // Owned by the holder and not by the form, yet its name still counts as taken, so the number
  // goes on to 2.
  auto* elsewhere = new TComponent(holder);
  elsewhere->SetName("CollectionItem1");
  EXPECT_EQ(first->Generated(), "CollectionItem2");
}

class TSpeakerItems : public TEcCollection {
public:
  using TEcCollection::TEcCollection;
};
// Registered under its class name, the name the caption is expected to show.
const TRegisterClass<TSpeakerItems, void> regSpeakerItems("TSpeakerItems", {});

TEST(EcCollection, TheEditorCaptionNamesTheCollectionsOwnClass) {
  TForm form(nullptr);
  auto* holder = new Holder(&form);
  TEcCollection plain(holder, EcItemClass<ItemA>("ItemA"));
  TSpeakerItems speakers(holder, EcItemClass<ItemB>("ItemB"));
  EXPECT_EQ(plain.GetEditorCaption(), "Editing TEcCollection");
  EXPECT_EQ(speakers.GetEditorCaption(), "Editing TSpeakerItems");
  // The handler gets the finished caption by reference and may change it in place.
  speakers.OnGetEditorCaption = [](String& c) { c += "!"; };
  EXPECT_EQ(speakers.GetEditorCaption(), "Editing TSpeakerItems!");
}

TEST(EcxCollection, NamedItems) {
  TEcxCollection list(nullptr, [](TCollection* c) { return new TEcxCollectionItem(c); });
  list.Add()->Name = "Ett";
  list.Add()->Name = "Två";
  EXPECT_EQ(list.ItemByName("Två"), list.Item(1));
  // Names are compared with case, unlike the names of command tables.
  EXPECT_EQ(list.ItemByName("två"), nullptr);
  EXPECT_EQ(list.Item(0)->About(), "v4.05");
}

}  // namespace
