#include "controls/ec/ecmrulst.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<String> Names(TEcMRUList& l) {
  std::vector<String> out;
  for (int i = 0; i < l.Items().Count(); ++i) out.push_back(l.Items().Strings(i));
  return out;
}

TEST(EcMRUList, MostRecentFirstWithinTheLimit) {
  TEcMRUList l;
  TObject a, b;
  l.NewItem("B", nullptr);
  l.NewItem("C", nullptr);
  l.NewItem("B", &a);  // moved to the front with the new object
  EXPECT_EQ(Names(l), (std::vector<String>{"B", "C"}));
  EXPECT_EQ(l.Items().GetObject(0), &a);
  l.NewItem("D", nullptr);
  l.NewItem("E", &b);  // the oldest drops out
  EXPECT_EQ(Names(l), (std::vector<String>{"E", "D", "B"}));
  EXPECT_TRUE(l.RemoveItem("D"));
  EXPECT_FALSE(l.RemoveItem("D"));
  EXPECT_EQ(Names(l), (std::vector<String>{"E", "B"}));
  l.SetMaxItems(1);
  EXPECT_EQ(Names(l), (std::vector<String>{"E"}));
  l.SetMaxItems(0);
  l.NewItem("F", nullptr);
  EXPECT_TRUE(Names(l).empty());  // a limit of 0 keeps nothing
}

}  // namespace
