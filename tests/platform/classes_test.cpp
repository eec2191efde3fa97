/*
 * Checks the order in which components are freed and told of each other, how a string list sorts,
 * splits and joins its text, and which letters the two upper-casing functions change. The
 * component probes write to one shared log, so a test compares the entire sequence of events with
 * an expected list. That log has to outlive each probe, because the destructor writes to it too.
 */
#include "platform/runtime/classes.h"
#include "platform/runtime/textcase.h"

#include <gtest/gtest.h>

namespace {
struct Probe : TComponent {
  Probe(TComponent* owner, std::vector<String>* log, const String& name) : TComponent(owner), log_(log) {
    SetName(name);
  }
  ~Probe() override { log_->push_back("free " + Name()); }
  void Notification(TComponent* c, TOperation op) override {
    if (op == opRemove) log_->push_back(Name() + " told of " + c->Name());
  }
  std::vector<String>* log_;
};
}  // namespace

TEST(Component, OwnerFreesOwnedNewestFirstAndNotifiesReferrers) {
  std::vector<String> log;
  auto* owner = new Probe(nullptr, &log, "owner");
  auto* a = new Probe(owner, &log, "a");
  new Probe(owner, &log, "b");
  // Declared after the log, so it is destroyed first and its last entry still has somewhere to go.
  Probe outsider(nullptr, &log, "outsider");
  // Nothing ties the outsider to a by ownership; this registration is what brings it the removal
  // notice.
  outsider.FreeNotification(a);
  EXPECT_EQ(owner->FindComponent("A"), a);
  delete owner;
  // The owner is past its own destructor when its children go, so only the
  // others hear of them.
  std::vector<String> expected = {"free owner", "free b", "a told of b", "free a",
                                  "outsider told of a"};
  EXPECT_EQ(log, expected);
}

TEST(StringList, SortedListKeepsSwedishOrderAndArrivalOrderOfTies) {
  TStringList l;
  l.SetSorted(true);
  for (const char* s : {"Östen", "anna", "Åke", "Ärla", "zeta", "Anna"}) l.Add(s);
  std::vector<String> got;
  for (int i = 0; i < l.Count(); ++i) got.push_back(l[i]);
  // "anna" and "Anna" tie because case is ignored, so the one added first stays first.
  EXPECT_EQ(got, (std::vector<String>{"anna", "Anna", "zeta", "Åke", "Ärla", "Östen"}));
  EXPECT_EQ(l.IndexOf("ÅKE"), 3);
}

TEST(StringList, TextRoundTripAndValues) {
  TStringList l;
  l.SetText("a=1\r\nb=2\nc");
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Values("B"), "2");
  EXPECT_EQ(l.Names(0), "a");
  // Either line ending splits the text; joining writes a plain newline after every line, including
  // the last.
  EXPECT_EQ(l.Text(), "a=1\nb=2\nc\n");
  EXPECT_THROW(l.Get(3), Exception);
}

TEST(Strings, UpperCaseOfEveryLetterOrOfAsciiOnly) {
  EXPECT_EQ(AnsiUpperCase("Åsa Ärlig-Öhrn, é? 12"), "ÅSA ÄRLIG-ÖHRN, É? 12");
  EXPECT_EQ(UpperCase("Åsa öhrn"), "ÅSA öHRN");
  EXPECT_EQ(AnsiUpperCase(""), "");
}
