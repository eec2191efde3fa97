/*
 * Checks the processor that turns key strokes into commands by way of named tables. A key is
 * looked up in the active tables, or in tables named by the caller, and the first table that binds
 * it wins. Two-key commands and literal input make the processor remember state from one key to
 * the next, so the order of calls matters there. Other tests cover changing and renaming tables,
 * saving them as text files, and streaming them in a form, where built-in tables are written only
 * as differences.
 */
#include "controls/ec/eccmd.h"

#include <gtest/gtest.h>

#include "../../support/testsupport.h"
#include "controls/ec/ecexcpt.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/inouterror.h"
#include "platform/runtime/typinfo.h"

namespace {

const TShiftState kNone{};
const TShiftState kCtrl{ssCtrl};
const TShiftState kShift{ssShift};
const TShiftState kCtrlShift{ssCtrl, ssShift};
const TShiftState kAlt{ssAlt};

TEST(EcCommandProcessor, StartsWithTheThreeBuiltInTables) {
  TEcCommandProcessor p;
  ASSERT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Table(0)->TableName, "Default");
  EXPECT_TRUE(p.Table(0)->IsActive);
  EXPECT_EQ(p.Table(0)->Count(), 64);
  EXPECT_EQ(p.Table(1)->TableName, "WordStar");
  EXPECT_FALSE(p.Table(1)->IsActive);
  EXPECT_EQ(p.Table(1)->Count(), 40);
  EXPECT_EQ(p.Table(2)->TableName, "Grid");
  EXPECT_FALSE(p.Table(2)->IsActive);
  EXPECT_EQ(p.Table(2)->Count(), 38);
  // No table binds one key value twice.
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < p.Table(t)->Count(); ++i)
      EXPECT_EQ(p.Table(t)->IndexOf(p.Table(t)->GetCmdRec(i)), i) << t << " " << i;
}

TEST(EcCommandProcessor, TranslatesKeysThroughTheActiveOrNamedTables) {
  // ccChar stands for a key that no table binds, which is then ordinary input. The two columns
  // differ on purpose: Ctrl+Z is undo by default but restore in the grid, and a shift key by
  // itself means nothing in either.
  struct Case {
    const char* what;
    WORD key;
    TShiftState shift;
    WORD defaultCmd;  // through the active tables ("Default" only)
    WORD gridCmd;     // through "Grid" alone, as the grid does
  } cases[] = {
      {"Left", VK_LEFT, kNone, ccLeft, ccLeft},
      {"Ctrl+Left", VK_LEFT, kCtrl, ccWordLeft, ccPageLeft},
      {"Ctrl+Shift+Left", VK_LEFT, kCtrlShift, ccExtWordLeft, ccExtWordLeft},
      {"Shift+Backspace", VK_BACK, kShift, ccBack, ccChar},
      {"Alt+Backspace", VK_BACK, kAlt, ccRestore, ccChar},
      {"Ctrl+Z", 'Z', kCtrl, ccUndo, ccRestore},
      {"Ctrl+Shift+Z", 'Z', kCtrlShift, ccRedo, ccChar},
      {"Ctrl+Enter", VK_RETURN, kCtrl, ccNewLine, ccChar},
      {"Ctrl+Up", VK_UP, kCtrl, ccChar, ccTopLeftCell},
      {"Ctrl+Down", VK_DOWN, kCtrl, ccChar, ccBotRightCell},
      {"F2", VK_F2, kNone, ccChar, ccTableEdit},
      {"Ctrl+7", '7', kCtrl, ccGotoMarker7, ccChar},
      {"Ctrl+Shift+0", '0', kCtrlShift, ccSetMarker0, ccChar},
      {"Shift+Del", VK_DELETE, kShift, ccCut, ccChar},
      {"Tab", VK_TAB, kNone, ccTab, ccChar},
      {"A", 'A', kNone, ccChar, ccChar},
      {"Shift", VK_SHIFT, kShift, ccChar, ccChar},
  };
  TEcCommandProcessor p;
  for (const auto& c : cases) {
    EXPECT_EQ(p.TranslateKey(c.key, c.shift), c.defaultCmd) << c.what;
    // "Grid" is inactive here, so its commands come from being named and not from the active set.
    EXPECT_EQ(p.TranslateKeyUsing({"Grid"}, c.key, c.shift), c.gridCmd) << c.what;
  }
  // Earlier tables win; named tables are scanned active or not, in the order given.
  EXPECT_EQ(p.TranslateKeyUsing({"Grid", "Default"}, 'Z', kCtrl), ccRestore);
  // An unknown name is passed over without an error, unlike in the calls that change a table.
  EXPECT_EQ(p.TranslateKeyUsing({"NoSuchTable", "Default"}, 'Z', kCtrl), ccUndo);
}

TEST(EcCommandProcessor, TwoKeyAndLiteralStates) {
  TEcCommandProcessor p;
  // Both steps are needed: the table must be active to be scanned at all, and must come first for
  // its Ctrl+S to be tried before those of "Default".
  p.Table(1)->IsActive = true;
  p.SetScanPriority({"WordStar"});
  // One run on one processor, so each step depends on the state the one before it left. The same S
  // is ccHome after Ctrl+Q and plain input without it. A shift key pressed in between leaves the
  // prefix waiting, while a key that doesn't fit ends it with ccNoMatch.
  struct Step {
    const char* what;
    WORD key;
    TShiftState shift;
    WORD cmd;
    TEcProcessorState after;
  } steps[] = {
      {"Ctrl+Q", 'Q', kCtrl, ccPartial, stPartial},
      {"S alone", 'S', kNone, ccHome, stNone},
      {"Ctrl+Q", 'Q', kCtrl, ccPartial, stPartial},
      {"Ctrl+S", 'S', kCtrl, ccHome, stNone},
      {"S again: ordinary input", 'S', kNone, ccChar, stNone},
      {"Ctrl+S: WordStar left", 'S', kCtrl, ccLeft, stNone},
      {"Ctrl+Q", 'Q', kCtrl, ccPartial, stPartial},
      {"Shift pressed meanwhile", VK_SHIFT, kShift, ccPartial, stPartial},
      {"Shift+S does not match", 'S', kShift, ccNoMatch, stNone},
      {"Ctrl+K", 'K', kCtrl, ccPartial, stPartial},
      {"X matches nothing", 'X', kNone, ccNoMatch, stNone},
      {"Ctrl+P", 'P', kCtrl, ccCtrlChar, stLiteral},
      {"any key is literal", VK_LEFT, kNone, ccChar, stNone},
      {"then keys mean commands again", VK_LEFT, kNone, ccLeft, stNone},
      {"Ctrl+K", 'K', kCtrl, ccPartial, stPartial},
      {"Ctrl+3", '3', kCtrl, ccSetMarker3, stNone},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(p.TranslateKey(s.key, s.shift), s.cmd) << s.what;
    TEcProcessorState state;
    BYTE key, shift;
    p.GetState(state, key, shift);
    EXPECT_EQ(state, s.after) << s.what;
  }
  p.TranslateKey('Q', kCtrl);
  // The reset drops the waiting Ctrl+Q; without it the S would complete the pair and give ccHome.
  p.ResetCommandProcessor();
  EXPECT_EQ(p.TranslateKey('S', kNone), ccChar);
}

TEST(EcCommandProcessor, TablesAreRenamedOnAdd) {
  TEcCommandProcessor p;
  // The result is the new table's index, 3, after the three built-in ones. As the name is taken, a
  // number is added; a number already at the end is first cut off, so "Default1" becomes
  // "Default2" and not "Default11".
  EXPECT_EQ(p.CreateCommandTable("Default", true), 3);
  EXPECT_EQ(p.Table(3)->TableName, "Default1");
  p.CreateCommandTable("Default1", true);
  EXPECT_EQ(p.Table(4)->TableName, "Default2");
  p.CreateCommandTable("grid7", false);  // the stem exists, case aside
  EXPECT_EQ(p.Table(5)->TableName, "grid1");
  p.CreateCommandTable("Mine2", false);  // no table of the stem: kept
  EXPECT_EQ(p.Table(6)->TableName, "Mine2");
  p.CreateCommandTable("7", false);  // one character is never cut back
  EXPECT_EQ(p.Table(7)->TableName, "7");
}

TEST(EcCommandProcessor, TableOperationsAndErrors) {
  TEcCommandProcessor p;
  EXPECT_THROW(p.AddCommand("Nope", 'A', 0, 0, 0, ccLeft), ETableNotFound);
  EXPECT_THROW(p.DeleteCommandTable("Nope"), ETableNotFound);
  EXPECT_THROW(p.GetCommandCount("Nope"), ETableNotFound);
  EXPECT_THROW(p.ChangeTableName("Nope", "X"), ETableNotFound);
  // Valid indexes are 0 to 2 at this point.
  EXPECT_THROW(p.Delete(3), ETableNotFound);
  EXPECT_THROW(p.SetTable(-1, new TEcCommandTable), ETableNotFound);
  try {
    // The table is found whatever the case of its name. The binding counts as a duplicate because
    // of its key alone, even though the command is another one.
    p.AddCommand("default", VK_LEFT, 0, 0, 0, ccRight);
    FAIL();
  } catch (const EDuplicateCommand& e) {
    EXPECT_STREQ(e.what(), "Kommandot finns redan i kommandotabellen och kan inte läggas till igen");
  }
  p.AddCommand("default", VK_F5, 0, 0, 0, ccInc);
  EXPECT_EQ(p.GetCommandCount("Default"), 65);
  EXPECT_EQ(p.TranslateKey(VK_F5, kNone), ccInc);
  p.DeleteCommand("Default", VK_F5, 0, 0, 0);
  p.DeleteCommand("Default", VK_F5, 0, 0, 0);  // absent: nothing
  EXPECT_EQ(p.GetCommandCount("Default"), 64);
  // The named tables move to the front in this order, and the one not named follows.
  p.SetScanPriority({"Grid", "WordStar"});
  EXPECT_EQ(p.Table(0)->TableName, "Grid");
  EXPECT_EQ(p.Table(1)->TableName, "WordStar");
  EXPECT_EQ(p.Table(2)->TableName, "Default");
  p.ChangeTableName("Grid", "Default");  // no uniqueness check
  // Two tables now share the name. Lookup returns the first, so the delete below removes the
  // former "Grid" and leaves the real "Default".
  EXPECT_EQ(p.GetCommandTableIndex("default"), 0);
  p.DeleteCommandTable("Default");
  EXPECT_EQ(p.Count(), 2);

  TEcCommandTable t;
  EXPECT_EQ(t.TableName, "(Unknown)");
  // A record is first key, its shift, second key, its shift, command; zeros in the second pair
  // mean a single-key command.
  t.AddRec({'A', 0, 0, 0, 1});
  t.AddRec({'B', 0, 0, 0, 2});
  t.AddRec({'C', 0, 0, 0, 3});
  // Moving takes the record out and puts it in at the new place: A B C becomes B C A. The exchange
  // then gives C B A, so command 3 stands first.
  t.Move(0, 2);
  EXPECT_EQ(t.GetCmdRec(2).Cmd, 1);
  t.Exchange(0, 1);
  EXPECT_EQ(t.GetCmdRec(0).Cmd, 3);
}

TEST(EcCommandProcessor, TableFilesRoundTrip) {
  testsupport::TempDir dir;
  const String file = dir.str() + "/grid.cmd";
  TEcCommandProcessor p;
  // Adds a two-key command, so that the file also has a row with its second pair filled in: 81 4
  // 83 128 42 is Q, Ctrl, S, the WordStar shift and ccHome.
  p.AddCommand("Grid", 'Q', ss_Ctrl, 'S', ss_Wordstar, ccHome);
  p.SaveCommandTable("Grid", file);
  p.SaveCommandTable("Nope", dir.str() + "/none.cmd");  // nothing written
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.cmd"));
  const String text = testsupport::ReadFile(file);
  EXPECT_EQ(text.substr(0, 6), "Grid\r\n");
  EXPECT_NE(text.find("  37   0   0   0    46\r\n"), String::npos);  // Left ccLeft
  EXPECT_NE(text.find("  81   4  83 128    42\r\n"), String::npos);

  // The name "Grid" from the file is already in use, so the loaded copy is renamed like any added
  // table. It holds the 38 built-in bindings and the new one.
  const int i = p.LoadCommandTable(file);
  EXPECT_EQ(p.Table(i)->TableName, "Grid1");
  ASSERT_EQ(p.Table(i)->Count(), 39);
  for (int k = 0; k < 39; ++k)
    EXPECT_EQ(p.Table(i)->GetCmdRec(k).KeyValue(), p.Table(2)->GetCmdRec(k).KeyValue());

  testsupport::WriteFile(dir.path() / "bad.cmd", "Bad\n  37   0   0   0    x\n");
  EXPECT_THROW(p.LoadCommandTable(dir.str() + "/bad.cmd"), EInOutError);
  EXPECT_THROW(p.LoadCommandTable(dir.str() + "/missing.cmd"), EInOutError);
  // The three built-in tables and the one good load. A bad number halfway through a file leaves no
  // partly read table behind.
  EXPECT_EQ(p.Count(), 4);  // the failed tables were not added
}

// A component that streams a processor, as a controller does.
class TCmdHolder : public TComponent {
public:
  using TComponent::TComponent;
  TEcCommandProcessor Commands;
  // Hands its streaming on to the processor, which is not a component and so can't be written by
  // itself.
  void DefineProperties(TFiler* Filer) override { Commands.DefineProperties(Filer); }
};
const TRegisterClass<TCmdHolder, TComponent> regHolder("TEcTestCmdHolder", {});

TEST(EcCommandProcessor, StreamsBuiltInTablesAsDifferences) {
  TCmdHolder h(nullptr);
  const String unchanged = WriteComponentText(&h);
  EXPECT_NE(unchanged.find("'Default'"), String::npos) << unchanged;

  h.Commands.DeleteCommand("Default", 'Z', ss_Ctrl, 0, 0);
  h.Commands.AddCommand("Default", VK_F5, 0, 0, 0, ccDec);
  h.Commands.CreateCommandTable("Mine", false);
  h.Commands.AddCommand("Mine", 'M', ss_Alt, 0, 0, ccUndo);
  const String text = WriteComponentText(&h);
  // Ctrl+Z gone (its key value with 0), F5 added; nothing else of Default.
  const String ctrlZ = IntToStr('Z' | (ss_Ctrl << 8));
  // Differences are written as pairs of key value and command. The 0 marks Ctrl+Z as removed, and
  // 116 with 9 is F5 bound to ccDec.
  EXPECT_NE(text.find("'Default'\n    True\n    (\n      " + ctrlZ + "\n      0\n      116\n      9)\n    'WordStar'"),
            String::npos)
      << text;

  TCmdHolder back(nullptr);
  // Emptied first, so the four tables found afterwards must all come from the text.
  back.Commands.Clear();
  ReadComponentText(text, "holder", &back);
  ASSERT_EQ(back.Commands.Count(), 4);
  // 64 less the removed Ctrl+Z plus the added F5.
  EXPECT_EQ(back.Commands.GetCommandCount("Default"), 64);
  EXPECT_EQ(back.Commands.TranslateKey('Z', kCtrl), ccChar);
  EXPECT_EQ(back.Commands.TranslateKey(VK_F5, kNone), ccDec);
  EXPECT_EQ(back.Commands.GetCommandCount("WordStar"), 40);
  EXPECT_FALSE(back.Commands.GetCommandTable("Grid")->IsActive);
  EXPECT_EQ(back.Commands.GetCommandCount("Mine"), 1);
  EXPECT_EQ(back.Commands.TranslateKeyUsing({"Mine"}, 'M', kAlt), ccUndo);

  // The program's streamed value rebuilds the built-in tables exactly.
  TCmdHolder plain(nullptr);
  // This holder keeps its built-in tables while reading; the count of 3 shows that they are
  // replaced and not added to.
  ReadComponentText(unchanged, "plain", &plain);
  TEcCommandProcessor fresh;
  ASSERT_EQ(plain.Commands.Count(), 3);
  for (int t = 0; t < 3; ++t) {
    ASSERT_EQ(plain.Commands.Table(t)->Count(), fresh.Table(t)->Count());
    for (int i = 0; i < fresh.Table(t)->Count(); ++i)
      EXPECT_EQ(plain.Commands.Table(t)->GetCmdRec(i).KeyValue(), fresh.Table(t)->GetCmdRec(i).KeyValue());
  }
}

}  // namespace

namespace {

TEST(EcCommandProcessor, TranslateTakesTheKeyFromTheMessageAndTheKeyboardState) {
  TEcCommandProcessor p;
  TMessage m{};
  m.Msg = WM_KEYDOWN;
  // 0x171 & 0xFF is 0x71, the code of F2.
  m.WParam = 0x100 | VK_F2;  // only the low byte is the key
  EXPECT_EQ(p.TranslateUsing({"Grid"}, m), ccTableEdit);
  m.WParam = VK_LEFT;
  // The message carries no shift state; that is read from the keyboard, so the result holds as
  // long as no modifier is down during the test.
  EXPECT_EQ(p.Translate(m), ccLeft);  // no shift key held
}

}  // namespace
