/*
 * Checks how settings are created, read, saved and carried over from an older form. Typed reads
 * return the stored value, or else the default, which they try to write back; a value of another
 * kind is left alone and reported. Tests that ask what was really saved close the store and open
 * it again, so the answer comes from the file and not from memory. SettingsRegistry and the
 * SettingsReport callback are global, so a test that sets the callback clears it before its own
 * variables go.
 */
#include "engine/regstri.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "engine/startsettings.h"
#include "platform/os/durable.h"
#include "tests/support/testsupport.h"

namespace {
// The folders are a member, so they exist before SetUp() opens the store and last until after
// TearDown() has closed it. Each test thus starts with an empty store of its own.
class SettingsStore : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(OpenSettingsRegistry()); }
  void TearDown() override { CloseSettingsRegistry(); }
  testsupport::ScopedUserFolders folders;
};

TEST_F(SettingsStore, EmptyKeyGetsEveryStartupValueWithItsDefault) {
  // The four numbers are the main window's defaults: left, top, width and height. They come back
  // below as the values of the MainForm settings.
  StartupSettings s = ReadStartupSettings(10, 20, 800, 600);
  using namespace regstri;
  struct Int {
    const String& name;
    int value;
  };
  const Int ints[] = {{ComPortNum, 1},        {ChairmanUnit, 0},       {PriorityUnit, 0},
                      {SpeakerListControl, 0}, {ChairmanMode, 0},       {VoteMode, 0},
                      {VoteType, 0},           {SpeakerListSize, 256},  {ReplyListSize, 16},
                      {DelegateVoteTime, 120}, {VoteResultDisplayDelayTime, 2},
                      {SpeakerTimeForewarning, 60}, {ShutDownMode, 2}, {ReplyFunction, 1},
                      {NumberOfConcSpeakers, 2}, {FeeMethod, 0},       {MainFormLeft, 10},
                      {MainFormTop, 20},       {MainFormWidth, 800},   {MainFormHeight, 600},
                      {SelectedDatabase, 0},   {SelectedViewID, 0}};
  for (const Int& i : ints) {
    SCOPED_TRACE(i.name);
    // The kind is checked before the value, which shows that reading the startup settings created
    // the entry and did not merely return a default.
    ASSERT_EQ(SettingsRegistry->GetDataType(i.name), rdInteger);
    EXPECT_EQ(SettingsRegistry->ReadInteger(i.name), i.value);
  }
  // Switches have no kind of their own in the store: they are saved as integers and read back
  // through ReadBool.
  struct Bool {
    const String& name;
    bool value;
  };
  const Bool bools[] = {{PriviligedSpeakersAutomatic, true}, {NonVotingVotersAreAbsent, false},
                        {EmphasizeManualVoteResult, true},  {UseSpeakerTimeWarning, false},
                        {InterruptSpeakerAutomatically, true}, {LimitReplyTime, true},
                        {ShowReplyList, false},             {RestoreCentralUnitAtQuit, true},
                        {DelegateUnitPowerOffEnabled, true}, {ShowNamesAtFreeArrival, true},
                        {OnlyShowMainDisplayDuringVote, false}, {ShowMatterOrder, false},
                        {BasicSDAFData_22a, true},          {VNDB_1a, true}, {VNDB_1b, true},
                        {VNDB_2a, true}, {VNDB_3a, true}, {VNDB_4a, true}, {VNDB_4b, true},
                        {DisplayFormShown, false},          {StatusFormShown, false},
                        {CentralUnitFormShown, false},      {DelegateUnitFormShown, false},
                        {BattStatFormShown, false}};
  for (const Bool& b : bools) {
    SCOPED_TRACE(b.name);
    ASSERT_EQ(SettingsRegistry->GetDataType(b.name), rdInteger);
    EXPECT_EQ(SettingsRegistry->ReadBool(b.name), b.value);
  }
  for (const String* name : {&SpeakerTimeWarningSound, &ReportHeader, &BasicSDAFData_22}) {
    // The kind tells a text that was created empty from one that is absent.
    ASSERT_EQ(SettingsRegistry->GetDataType(*name), rdString) << *name;
    EXPECT_EQ(SettingsRegistry->ReadString(*name), "");
  }
  EXPECT_EQ(SettingsRegistry->ReadString(ComPort), "COM1");
  // The returned structure has to agree with what was written to the store.
  EXPECT_EQ(s.SpeakerListSize, 256);
  EXPECT_EQ(s.MainFormWidth, 800);
}

// The stored kind has to match the kind asked for. Nothing is converted: the text "true" read as a
// switch gives the default false.
TEST_F(SettingsStore, TypedReadsReturnStoredValuesAndKeepOtherKinds) {
  std::vector<String> reports;
  // The callback refers to a local list, so it must be cleared before the test ends.
  SettingsReport = [&](const String& text) { reports.push_back(text); };
  SettingsRegistry->WriteInteger("B2", 2);
  EXPECT_TRUE(ReadRegistryBool("B2", false));  // any non-zero is true
  EXPECT_EQ(ReadRegistryString("Empty", ""), "");
  EXPECT_EQ(SettingsRegistry->GetDataType("Empty"), rdString);  // created, empty
  EXPECT_TRUE(reports.empty());

  // A value of another kind reads as the default and stays in the file as
  // the operator left it; each is reported once.
  SettingsRegistry->WriteString("NotANumber", "abc");
  SettingsRegistry->WriteInteger("NotAText", 3);
  SettingsRegistry->WriteString("NotABool", "true");
  // Two rounds make six mismatched reads, yet three reports are expected: one for each name, not
  // one for each read.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ReadRegistryInteger("NotANumber", 9), 9);
    EXPECT_EQ(ReadRegistryString("NotAText", "d"), "d");
    EXPECT_FALSE(ReadRegistryBool("NotABool", false));
  }
  CloseSettingsRegistry();
  ASSERT_TRUE(OpenSettingsRegistry());  // what the file holds
  EXPECT_EQ(SettingsRegistry->ReadString("NotANumber"), "abc");
  EXPECT_EQ(SettingsRegistry->ReadInteger("NotAText"), 3);
  EXPECT_EQ(SettingsRegistry->ReadString("NotABool"), "true");
  ASSERT_EQ(reports.size(), 3u);
  // Position 0 means the report begins with this text.
  EXPECT_EQ(reports[0].find("Inställningen 'NotANumber' är sparad som en annan sorts värde"), 0u);
  EXPECT_NE(reports[1].find("'NotAText'"), String::npos);
  EXPECT_NE(reports[2].find("'NotABool'"), String::npos);
  SettingsReport = nullptr;
}

TEST_F(SettingsStore, DefaultIsReturnedWhenItCannotBeWrittenBack) {
  // A folder in the file's place makes every write fail.
  auto blocker = folders.config() / "Vorlan/VERuriviz.reg";
  // A directory cannot be created where a file stands, so a file already there is removed first.
  std::filesystem::remove(blocker);
  std::filesystem::create_directory(blocker);
  EXPECT_EQ(ReadRegistryInteger(regstri::SpeakerListSize, 256), 256);
  EXPECT_TRUE(ReadRegistryBool(regstri::LimitReplyTime, true));
  EXPECT_EQ(ReadRegistryString(regstri::ComPort, "COM1"), "COM1");
  // A write that fails must not leave the value in memory either, or the store would show
  // something the file lacks.
  EXPECT_FALSE(SettingsRegistry->ValueExists(regstri::SpeakerListSize));
  // The folder is removed before TearDown() closes the store.
  std::filesystem::remove(blocker);
}

// The default passed is 256, so 100 can come only from the file.
TEST_F(SettingsStore, WriteSurvivesReopening) {
  SettingsRegistry->WriteInteger(regstri::SpeakerListSize, 100);
  CloseSettingsRegistry();
  ASSERT_TRUE(OpenSettingsRegistry());
  EXPECT_EQ(ReadRegistryInteger(regstri::SpeakerListSize, 256), 100);
}

// Values gathered until the store closes: nothing is saved before, one save
// holds them all, and a save that fails there is reported, not passed over,
// and does not stop the close. The next opening is not gathered.
TEST_F(SettingsStore, GatheredValuesAreSavedOnceAtCloseAndAFailedSaveIsReported) {
  const String file = TRegistry::FileOfKey(regstri::SettingsKey);
  // The first pass lets the save through; the second refuses it with a full disk.
  for (const int refused : {0, ENOSPC}) {
    SCOPED_TRACE(refused);
    ASSERT_TRUE(OpenSettingsRegistry());
    // Saved before the values are gathered and before the fault is set, so 1 is what the file must
    // still hold after a refused save.
    SettingsRegistry->WriteInteger(regstri::MainFormLeft, 1);
    int saves = 0;
    // Called for each write with its path: 0 lets the write go on, an error number makes it fail.
    // Counting only the settings file keeps other writes out of the total.
    durable::testing::SetWriteFault([&](const String& path) {
      if (path != file) return 0;
      ++saves;
      return refused;
    });
    std::vector<String> reports;
    SettingsReport = [&](const String& t) { reports.push_back(t); };
    GatherSettingsUntilClose();
    // The second call must change nothing: there is still one save, at the close.
    GatherSettingsUntilClose();
    SettingsRegistry->WriteInteger(regstri::MainFormLeft, 37);
    SettingsRegistry->WriteBool(regstri::StatusFormShown, true);
    EXPECT_EQ(saves, 0);
    CloseSettingsRegistry();
    // Cleared before the store is opened again, so that the later writes succeed in both passes.
    durable::testing::SetWriteFault(nullptr);
    SettingsReport = nullptr;
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(SettingsRegistry, nullptr);
    EXPECT_EQ(reports.size(), refused ? 1u : 0u);
    if (refused) {
      EXPECT_NE(reports[0].find(file), String::npos) << reports[0];
    }
    ASSERT_TRUE(OpenSettingsRegistry());
    // After a refused save the old 1 is still there; otherwise the gathered 37 is.
    EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::MainFormLeft), refused ? 1 : 37);
    SettingsRegistry->WriteInteger(regstri::MainFormTop, 5);
    CloseSettingsRegistry();
    TRegDataType kind = rdUnknown;
    int value = 0;
    String text;
    // Reads the file itself while no store is open, so the value cannot come from memory.
    ASSERT_TRUE(TRegistry::ReadValueInFile(regstri::SettingsKey, regstri::MainFormTop, kind, value, text))
        << "a write after the gathered close is saved at once";
    EXPECT_EQ(value, 5);
  }
  // The loop leaves the store closed; TearDown() gets an open one, as SetUp() left it.
  ASSERT_TRUE(OpenSettingsRegistry());
}

// The port number is taken from the old text when it is COM and a number from 1 to 16, in either
// case, with a colon or a space allowed after it. Anything else gives 1, so COM17 and COM0 do too.
// A number already stored wins: COM3 beside 7 stays 7.
TEST_F(SettingsStore, ComPortMigration) {
  struct Case {
    const char* old;  // null: no ComPort value
    int present;      // ComPortNum already stored, 0 none
    int expected;
  };
  const Case cases[] = {
      {"COM3", 0, 3},  {"COM3:", 0, 3}, {"COM3 ", 0, 3},  {"COM10", 0, 10}, {"COM12:", 0, 12},
      {"COM16", 0, 16}, {"COM17", 0, 1}, {"COM123", 0, 1}, {"COM", 0, 1},    {"COM:3", 0, 1},
      {"XYZ7", 0, 1},  {"COM0", 0, 1},  {"com4", 0, 4},   {nullptr, 0, 1},  {"COM3", 7, 7},
  };
  for (const Case& c : cases) {
    // A null text cannot be traced, so a word stands in for it.
    SCOPED_TRACE(c.old ? c.old : "(none)");
    // Both values are removed for each case, since a number left by the case before would win over
    // the new text.
    SettingsRegistry->DeleteValue(regstri::ComPort);
    SettingsRegistry->DeleteValue(regstri::ComPortNum);
    if (c.old) SettingsRegistry->WriteString(regstri::ComPort, c.old);
    if (c.present) SettingsRegistry->WriteInteger(regstri::ComPortNum, c.present);
    MigrateComPortSetting();
    EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::ComPortNum), c.expected);
  }
}

// Does not use the fixture, whose SetUp() would open the store before the broken file is in place.
// Opening still succeeds, the problem is kept as a text, and the reads fall back to their
// defaults.
TEST(SettingsStartup, GarbledSettingsFileIsReportedAndDefaultsUsed) {
  testsupport::ScopedUserFolders folders;
  // The value's kind is cut short, so the line cannot be parsed.
  testsupport::WriteFile(folders.config() / "Vorlan/VERuriviz.reg", "\"SpeakerListSize\"=dwo");
  ASSERT_TRUE(OpenSettingsRegistry());
  EXPECT_NE(SettingsRegistry->LoadProblem().find("kunde inte läsas"), String::npos);
  EXPECT_EQ(ReadStartupSettings(0, 0, 1, 1).SpeakerListSize, 256);
  // There is no TearDown() here, so the test closes the store before its folders go.
  CloseSettingsRegistry();
}
}  // namespace
