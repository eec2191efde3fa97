// The central-unit session against the simulated unit over a pseudo-terminal:
// the frames on the wire, what is read and stored, and the goodbye.
#include "engine/cusession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/regstri.h"
#include "platform/runtime/strings.h"
#include "sim/simlink.h"
#include "tests/support/framelog.h"
#include "tests/support/testsupport.h"

namespace {

using Bytes = std::vector<BYTE>;
using Frames = std::vector<Bytes>;

Frames Encoded(std::initializer_list<Bytes> payloads) {
  Frames frames;
  for (const Bytes& p : payloads) frames.push_back(cuframe::Encode(0, p.data(), p.size()));
  return frames;
}

Frames Join(std::initializer_list<Frames> parts) {
  Frames all;
  for (const Frames& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A dropped reply costs this wait; long enough that a loaded machine's slow
// reply is never taken for a dropped one.
constexpr DWORD kDroppedReplyWaitMs = 1000;

const Frames kTakeControl = Encoded({{0x28, 0x01, 0x01}, {0x05}});
const Frames kReadsOld = Encoded({{0x16}, {0x18}, {0x1C}, {0x1E}, {0x20}, {0x22}, {0x2B}, {0x2C},
                                  {0x2D}, {0x32}});
const Frames kReadsNew = Encoded({{0x16}, {0x18}, {0x1C}, {0x4D}, {0x20}, {0x22}, {0x2B}, {0x2C},
                                  {0x2D}, {0x32}, {0x4C}});

class Session : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(link.Ready()) << link.Error();
    ASSERT_TRUE(OpenSettingsRegistry());
    SetOwnSettings(link.Unit());
    session.SetPause([this](DWORD ms) {
      pauses.push_back(ms);
      framesAtPause = Sent().size();
      activeAtPause = link.Link().Active();
    });
  }
  void TearDown() override { CloseSettingsRegistry(); }

  // The central unit's own settings the goodbye writes back.
  static void SetOwnSettings(sim::SimulatedCentralUnit& cu) {
    cu.SetGroup(0x16, {10, 24, 0, 8, 30, 2});
    cu.SetGroup(0x18, {50, 0, 100});
    cu.SetGroup(0x1C, {30, 0, 200});
    cu.SetGroup(0x1E, {31, 0, 201});
    cu.SetGroup(0x20, {32, 0, 202});
    cu.SetGroup(0x22, {33, 0, 203});
    cu.SetGroup(0x2B, {150, 170, 200, 100});
    cu.SetGroup(0x2C, {151, 171, 201, 101});
    cu.SetGroup(0x2D, {7, 30, 1});
    cu.SetGroup(0x32, {2});
    cu.SetGroup(0x4C, {3, 4});
  }

  // Every frame the unit received since the log was last cleared, as on the line.
  Frames Sent() { return framelog::Lines(link.Unit()); }
  // The goodbye to the settings of SetUp: each command's payload, in order.
  static std::vector<Bytes> Goodbye() {
    return {{0x26},           {0x01, 0x00, 0x01}, {0x09},         {0x10, 0x00},
            {0x17, 10, 8},    {0x19, 50},         {0x1D, 30},     {0x4E, 31},
            {0x21, 32},       {0x23, 33},         {0x4B, 3, 4},   {0x0B, 150, 170, 1},
            {0x0C, 151, 171, 1}, {0x0E, 7, 1},    {0x28, 0x00}};
  }
  static Frames GoodbyeFrames() {
    Frames frames;
    for (const Bytes& p : Goodbye()) frames.push_back(cuframe::Encode(0, p.data(), p.size()));
    return frames;
  }
  // The conference's own settings in force, as when the program ends.
  void SpoilConferenceSettings() {
    for (BYTE read : {0x16, 0x18, 0x1C, 0x1E, 0x20, 0x22, 0x2B, 0x2C, 0x2D, 0x4C}) {
      Bytes values = link.Unit().Group(read);
      values[0] = 99;
      link.Unit().SetGroup(read, values);
    }
  }
  // The central unit has its own settings of SetUp back, to the goodbye's last command.
  void ExpectOwnSettingsBack() {
    EXPECT_EQ(link.Unit().Group(0x16), (Bytes{10, 24, 0, 8, 30, 2}));
    EXPECT_EQ(link.Unit().Group(0x18)[0], 50);
    EXPECT_EQ(link.Unit().Group(0x1E)[0], 31);
    EXPECT_EQ(link.Unit().Group(0x4C)[0], 3);
    EXPECT_EQ(link.Unit().Group(0x2C)[0], 151);
    EXPECT_EQ(link.Unit().Group(0x2D)[0], 7) << "the last command of the restore";
  }
  BYTE StartWith(WORD cu, WORD du) {
    link.Unit().SetFirmware(cu, du);
    return session.Start(true);
  }

  testsupport::ScopedUserFolders folders;
  sim::SimulatedLink link;
  central_unit_information info;
  CentralUnitSession session{link.Link(), info};
  std::vector<DWORD> pauses;
  size_t framesAtPause = 0;
  bool activeAtPause = false;
};

TEST_F(Session, TakeControlFrameIsOnTheWireAsSpecified) {
  session.Start(true);
  ASSERT_FALSE(Sent().empty());
  EXPECT_EQ(Sent()[0], (Bytes{0x01, 0x09, 0x00, 0x00, 0x00, 0x28, 0x01, 0x01, 0xCB}));
  EXPECT_EQ(link.Unit().PowerOffFlag(), 1);

  link.Unit().ClearLog();
  session.Start(false);
  EXPECT_EQ(Sent()[0], cuframe::Encode(0, {0x28, 0x01, 0x00}));
  EXPECT_EQ(link.Unit().PowerOffFlag(), 0);
}

TEST_F(Session, FirmwareDecidesWhetherAndWithWhichCommandsTheGroupsAreRead) {
  struct Row {
    WORD cu, du;
    BYTE result;
    Frames frames;
  };
  const Row rows[] = {
      {199, 130, 2, kTakeControl},
      {199, 124, 2, kTakeControl},
      {200, 123, 2, kTakeControl},
      {200, 124, 0, Join({kTakeControl, kReadsOld})},
      {205, 124, 0, Join({kTakeControl, kReadsOld})},
      {206, 124, 0, Join({kTakeControl, kReadsNew})},
      {312, 200, 0, Join({kTakeControl, kReadsNew})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "CU " << r.cu << " DU " << r.du);
    link.Unit().ClearLog();
    central_unit_information fresh;
    CentralUnitSession s(link.Link(), fresh);
    link.Unit().SetFirmware(r.cu, r.du);
    link.Unit().SetSerialNumber(0x012345);
    EXPECT_EQ(s.Start(true), r.result);
    EXPECT_EQ(s.Status(), r.result);
    EXPECT_EQ(Sent(), r.frames);
    EXPECT_EQ(fresh.CUFirmware, r.cu);
    EXPECT_EQ(fresh.DUFirmware, r.du);
    EXPECT_EQ(fresh.SerialNumber, 0x012345);
    const bool read = r.result == 0;
    const bool newCommands = r.cu >= 206;
    EXPECT_EQ(fresh.EQ.ToSend, read);
    EXPECT_EQ(fresh.LooseTalk.ToSend, read);
    EXPECT_EQ(fresh.RoomType.ToSend, read && !newCommands) << "room type is sent only before 2.06";
    EXPECT_EQ(fresh.MicComp.ToSend, read && newCommands);
  }
  EXPECT_EQ(CentralUnitSession::ResultText(2), Format(LoadStr(130).c_str(), 2.00, 1.24));
  EXPECT_EQ(CentralUnitSession::ResultText(1), LoadStr(120));
  EXPECT_NE(CentralUnitSession::ResultText(1).find("Kontrollera att centralenheten är påslagen"), String::npos);
  EXPECT_EQ(CentralUnitSession::ResultText(0), "");
}

TEST_F(Session, ReadsTheCuValuesAndTakesEachSettingFromTheStoreOrItsDefault) {
  ASSERT_EQ(StartWith(206, 124), 0);
  EXPECT_EQ(info.EQ.LowOwn, 10);
  EXPECT_EQ(info.EQ.LowLimit1, 24);
  EXPECT_EQ(info.EQ.HighOwn, 8);
  EXPECT_EQ(info.EQ.HighLimit2, 2);
  EXPECT_EQ(info.Volume.Own, 50);
  EXPECT_EQ(info.LineInToLineOut.Own, 31);
  EXPECT_EQ(info.Headphones.TopOwn, 171);
  EXPECT_EQ(info.Headphones.LowerLimit, 101);
  EXPECT_EQ(info.LooseTalk.Limit1, 30);
  EXPECT_EQ(info.RoomType.Own, 2);
  EXPECT_EQ(info.MicComp.ThreeOwn, 4);

  using namespace regstri;
  struct Row {
    const String& name;
    int byDefault;  // what an empty store gives
    int stored;     // a value put in the store for the second session
    std::function<int()> inUse;
  };
  central_unit_information& i = info;
  const Row rows[] = {
      {GlobalEQLowLevel, 12, 3, [&] { return int(i.EQ.LowInUse); }},    // (24 - 0) / 2
      {GlobalEQHighLevel, 14, 4, [&] { return int(i.EQ.HighInUse); }},  // (30 - 2) / 2
      {GlobalVolumeLevel, 16, 40, [&] { return int(i.Volume.InUse); }},  // 16 % of 100
      {GlobalLineInLevel, 200, 5, [&] { return int(i.LineIn.InUse); }},
      {GlobalLineInToLineOutLevel, 201, 6, [&] { return int(i.LineInToLineOut.InUse); }},
      {GlobalTeleInLevel, 202, 7, [&] { return int(i.TeleIn.InUse); }},
      {GlobalLineInToTeleOutLevel, 203, 8, [&] { return int(i.LineInToTeleOut.InUse); }},
      {DelegateSpeakerBaseLevel, 160, 130, [&] { return int(i.Loudspeaker.BaseInUse); }},
      {DelegateSpeakerTopLevel, 177, 190, [&] { return int(i.Loudspeaker.TopInUse); }},
      {DelegateHeadphonesBaseLevel, 160, 131, [&] { return int(i.Headphones.BaseInUse); }},
      {DelegateHeadphonesTopLevel, 177, 191, [&] { return int(i.Headphones.TopInUse); }},
      {DelegateLooseTalkTime, 5, 9, [&] { return int(i.LooseTalk.InUse); }},
      {RoomType, 2, 3, [&] { return int(i.RoomType.InUse); }},
      {MicCompLevel_2Mics, 3, 1, [&] { return int(i.MicComp.TwoInUse); }},
      {MicCompLevel_3Mics, 4, 2, [&] { return int(i.MicComp.ThreeInUse); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.inUse(), r.byDefault);
    ASSERT_EQ(SettingsRegistry->GetDataType(r.name), rdInteger) << "the default is written back";
    EXPECT_EQ(SettingsRegistry->ReadInteger(r.name), r.byDefault);
  }
  for (const String& enabled : {GlobalLineInEnabled, GlobalLineInToLineOutEnabled,
                                GlobalTeleInEnabled, GlobalLineInToTeleOutEnabled}) {
    EXPECT_TRUE(SettingsRegistry->ReadBool(enabled)) << enabled;
  }
  EXPECT_TRUE(i.TeleIn.Enabled);

  for (const Row& r : rows) SettingsRegistry->WriteInteger(r.name, r.stored);
  SettingsRegistry->WriteBool(GlobalTeleInEnabled, false);
  ASSERT_EQ(StartWith(206, 124), 0);
  for (const Row& r : rows) EXPECT_EQ(r.inUse(), r.stored) << r.name;
  EXPECT_FALSE(i.TeleIn.Enabled);
  EXPECT_TRUE(i.LineIn.Enabled);
}

TEST_F(Session, DroppedReplyEndsTheStartAndKeepsWhatWasRead) {
  session.SetReplyTimeout(kDroppedReplyWaitMs);
  link.Unit().InjectFault(0x2C, sim::Fault::DropReply);
  EXPECT_EQ(StartWith(206, 124), 1);
  EXPECT_EQ(Sent(), Join({kTakeControl, Encoded({{0x16}, {0x18}, {0x1C}, {0x4D}, {0x20}, {0x22},
                                                 {0x2B}, {0x2C}})}));
  EXPECT_TRUE(info.EQ.ToSend && info.Volume.ToSend && info.LineIn.ToSend &&
              info.LineInToLineOut.ToSend && info.TeleIn.ToSend && info.LineInToTeleOut.ToSend &&
              info.Loudspeaker.ToSend);
  EXPECT_EQ(info.Loudspeaker.BaseOwn, 150);
  EXPECT_FALSE(info.Headphones.ToSend || info.LooseTalk.ToSend || info.RoomType.ToSend ||
               info.MicComp.ToSend);
  EXPECT_EQ(info.Headphones.BaseOwn, 0);
}

TEST_F(Session, ProgramStartCancelsRequestsAndSwitchesVotingOffOnlyUnderControl) {
  const Frames afterControl = Encoded({{0x09}, {0x10, 0x00}});
  struct Row {
    const char* name;
    WORD firmware;
    BYTE fault;  // command whose reply is dropped, 0 none
    BYTE result;
    Frames frames;
  };
  const Row rows[] = {
      {"under control", 206, 0, 0, Join({kTakeControl, kReadsNew, afterControl})},
      {"a missing acknowledgement changes nothing", 205, 0x09, 0,
       Join({kTakeControl, kReadsOld, afterControl})},
      {"firmware refused", 199, 0, 2, kTakeControl},
      {"no contact", 206, 0x05, 1, kTakeControl},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    link.Unit().ClearFaults();
    link.Unit().ClearLog();
    if (r.fault) link.Unit().InjectFault(r.fault, sim::Fault::DropReply);
    link.Unit().SetFirmware(r.firmware, 124);
    central_unit_information fresh;
    CentralUnitSession s(link.Link(), fresh);
    s.SetReplyTimeout(kDroppedReplyWaitMs);
    EXPECT_EQ(s.Open(true), r.result);
    EXPECT_EQ(s.Status(), r.result);
    EXPECT_EQ(Sent(), r.frames);
  }
}

TEST(SessionWithoutPort, FailsAtOnce) {
  TSerialPort port;  // never opened, so the link stays suspended
  sercomm link(port);
  central_unit_information info;
  CentralUnitSession session(link, info);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(session.Start(true), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "no reply wait";
}

TEST_F(Session, GoodbyeSendsTheRightCommandsThenPausesAndStopsTheLink) {
  const Frames goodbye = Encoded({{0x01, 0x00, 0x01}, {0x09}, {0x10, 0x00}});
  const Frames release = Encoded({{0x28, 0x00}});
  // The CU's own values set up in SetUp, written back.
  const Frames restoreNew = Encoded({{0x17, 10, 8}, {0x19, 50}, {0x1D, 30}, {0x4E, 31},
                                     {0x21, 32}, {0x23, 33}, {0x4B, 3, 4}, {0x0B, 150, 170, 1},
                                     {0x0C, 151, 171, 1}, {0x0E, 7, 1}});
  const Frames restoreOld = Encoded({{0x17, 10, 8}, {0x19, 50}, {0x1D, 30}, {0x1F, 31},
                                     {0x21, 32}, {0x23, 33}, {0x33, 2}, {0x0B, 150, 170, 1},
                                     {0x0C, 151, 171, 1}, {0x0E, 7, 1}});
  struct Row {
    const char* name;
    WORD firmware;
    BYTE startFault;  // command whose reply is dropped during the start, 0 none
    BYTE shutDownMode;
    bool restore;
    BYTE exitFault;  // command left unacknowledged at exit, 0 none
    Frames frames;
  };
  const Row rows[] = {
      {"units off, no restore", 206, 0, 0, false, 0,
       Join({Encoded({{0x26}}), goodbye, release})},
      {"units left on, restore", 206, 0, 1, true, 0, Join({goodbye, restoreNew, release})},
      {"restore before 2.06", 205, 0, 1, true, 0, Join({goodbye, restoreOld, release})},
      {"restore stops at the first missing acknowledgement", 206, 0, 1, true, 0x1D,
       Join({goodbye, Encoded({{0x17, 10, 8}, {0x19, 50}, {0x1D, 30}}), release})},
      {"firmware refused: nothing restored", 150, 0, 0, true, 0,
       Join({Encoded({{0x26}}), goodbye, release})},
      {"only the groups read are restored", 206, 0x2C, 1, true, 0, {}},
      {"no session: nothing sent", 206, 0x28, 0, true, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    link.Unit().ClearFaults();
    link.Link().Resume();
    link.Link().SetActive(true);
    central_unit_information fresh;
    CentralUnitSession s(link.Link(), fresh);
    s.SetReplyTimeout(kDroppedReplyWaitMs);
    s.SetPause([this](DWORD ms) {
      pauses.push_back(ms);
      framesAtPause = Sent().size();
      activeAtPause = link.Link().Active();
    });
    pauses.clear();
    if (r.startFault) link.Unit().InjectFault(r.startFault, sim::Fault::DropReply);
    link.Unit().SetFirmware(r.firmware, 124);
    const BYTE status = s.Start(true);
    link.Unit().ClearLog();
    if (r.exitFault) link.Unit().InjectFault(r.exitFault, sim::Fault::DropReply);

    if (r.startFault == 0x2C) {
      // A start that failed midway: ended directly, as before the settings dialog.
      ASSERT_EQ(status, 1);
      s.End(true);
      EXPECT_EQ(Sent(), Join({Encoded({{0x17, 10, 8}, {0x19, 50}, {0x1D, 30}, {0x4E, 31},
                                       {0x21, 32}, {0x23, 33}, {0x0B, 150, 170, 1}}),
                              release}));
      EXPECT_EQ(s.Status(), 1);
      continue;
    }
    s.Close(r.shutDownMode, r.restore);
    EXPECT_EQ(Sent(), r.frames);
    EXPECT_EQ(s.Status(), 1);
    EXPECT_EQ(pauses, (std::vector<DWORD>{500}));
    EXPECT_EQ(framesAtPause, r.frames.size()) << "the pause follows the last command";
    EXPECT_TRUE(activeAtPause);
    EXPECT_FALSE(link.Link().Active()) << "and the link stops after it";
    if (!r.frames.empty()) {
      EXPECT_FALSE(link.Unit().Controlled()) << "control released";
    }
  }
}

// A delegate unit's reply that comes late (the engine's wait for it ran out
// just before the program ends) lands in the wait of each goodbye command in
// turn, a vote as well as an acknowledgement: the command's own
// acknowledgement still counts, so the whole goodbye goes out in step, the
// central unit gets its own settings back, and the link's log says what was
// skipped.
TEST_F(Session, ALateUnitReplyInAnyGoodbyeCommandsWaitIsSkipped) {
  const std::vector<Bytes> goodbye = Goodbye();
  const Frames frames = GoodbyeFrames();
  const struct {
    sim::Fault fault;
    Bytes owedBy;  // the unit's request whose reply comes late
    BYTE owedType;
    const char* skipped;  // as the link's log names the unit's frame
  } kinds[] = {{sim::Fault::LateUnitReply, {0x11}, 0x11, "skipped 11 from 00007F"},
               {sim::Fault::LateUnitAck, {0x49, 0x00}, cuframe::AckType, "skipped 02 from 00007F"}};
  for (const auto& kind : kinds) {
    for (const Bytes& command : goodbye) {
      SCOPED_TRACE(::testing::Message() << kind.skipped << " in the wait of " << std::hex << int(command[0]));
      link.Unit().ClearFaults();
      link.Link().Resume();
      link.Link().SetActive(true);
      central_unit_information fresh;
      CentralUnitSession s(link.Link(), fresh);  // the program's own reply wait: no reply is missed here
      s.SetPause([](DWORD) {});
      ASSERT_EQ(s.Start(true), 0);
      // The conference's own settings are in force when the program ends.
      SpoilConferenceSettings();
      // The unit's reply is late: its wait has run out.
      link.Unit().ClearLog();
      link.Unit().InjectFault(kind.owedBy[0], sim::Fault::DropReply);
      receive_package none{};
      ASSERT_EQ(link.Link().Request(0x7F, kind.owedBy.data(), int(kind.owedBy.size()), kind.owedType, none, 100),
                sercomm::rrSilent);
      ASSERT_TRUE(link.Unit().WaitForCommand(kind.owedBy[0], 1, std::chrono::seconds(10)));
      link.Unit().ClearLog();
      link.Link().ClearLog();
      link.Unit().InjectFault(command[0], kind.fault);
      s.Close(0, true);

      EXPECT_EQ(Sent(), frames);
      EXPECT_FALSE(link.Unit().Controlled());
      EXPECT_TRUE(link.Unit().UnitsSwitchedOff());
      ExpectOwnSettingsBack();
      // Every command waited for its own acknowledgement before the next went out.
      const std::vector<sim::LoggedFrame> log = link.Unit().Log();
      int acks = 0, sent = 0;
      for (const sim::LoggedFrame& f : log) {
        if (f.direction == sim::LoggedFrame::FromUnit && f.valid && f.address == 0) ++acks;
        if (f.direction == sim::LoggedFrame::ToUnit && f.valid) {
          EXPECT_EQ(acks, sent++) << "out of step";
        }
      }
      EXPECT_EQ(acks, static_cast<int>(goodbye.size()));
      const std::vector<std::string> lines = link.Link().Log();
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.find(kind.skipped) != std::string::npos; }))
          << "the link's log names the frame skipped";
    }
  }
}

// A request the end cut short (the engine's, as the program ends) and the
// reply it owes, late, aimed at each goodbye command's wait in turn: a
// status, a unit's vote, the central unit's acknowledgement of the vote
// time, a unit's acknowledgement of its enabling, the acknowledgements also
// from the central unit's own address. Every goodbye command goes out after
// an acknowledgement, the central unit gets its own settings back whole,
// and control is released.
TEST_F(Session, TheGoodbyeIsWholeWhicheverOfItsStepsTheCutRequestsLateReplyLandsIn) {
  constexpr DWORD Unit = 0x7F;
  const std::vector<Bytes> goodbye = Goodbye();
  const Frames frames = GoodbyeFrames();
  const struct {
    const char* what;
    DWORD address;
    Bytes payload;
    BYTE expected;
    bool ackFromCentralUnit;
  } cut[] = {
      {"the status", 0, {0x27}, 0x27, false},
      {"a unit's vote", Unit, {0x11}, 0x11, false},
      {"the vote time's acknowledgement", 0, {0x30}, cuframe::AckType, false},
      {"a unit's acknowledgement", Unit, {0x10, 1}, cuframe::AckType, false},
      {"the vote time's acknowledgement, units' from the CU", 0, {0x30}, cuframe::AckType, true},
      {"a unit's acknowledgement from the CU", Unit, {0x10, 1}, cuframe::AckType, true},
  };
  link.Unit().AddUnits(1, Unit);
  link.Unit().PressVote(Unit, 3);
  for (const auto& kind : cut) {
    for (const Bytes& step : goodbye) {
      SCOPED_TRACE(::testing::Message() << kind.what << ", late in the wait of " << std::hex << int(step[0]));
      link.Unit().ClearFaults();
      link.Unit().SetAcknowledgeFromCentralUnit(kind.ackFromCentralUnit);
      link.Link().Resume();
      link.Link().SetActive(true);
      central_unit_information fresh;
      CentralUnitSession s(link.Link(), fresh);
      s.SetReplyTimeout(kDroppedReplyWaitMs);
      // The pause before the link stops gives the last command time to
      // cross the line; here it lasts until the unit has it.
      s.SetPause([&](DWORD) { link.Unit().WaitForCommand(0x28, 1, std::chrono::seconds(5)); });
      ASSERT_EQ(s.Start(true), 0);
      SpoilConferenceSettings();
      // The end cuts the wait short once the unit has the request; its reply
      // comes only in the goodbye.
      link.Unit().ClearLog();
      link.Link().ClearLog();
      link.Unit().HoldReply(kind.payload[0], step[0]);
      std::atomic<bool> ended{false};
      std::thread end([&] {
        link.Unit().WaitForCommand(kind.payload[0], 1, std::chrono::seconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        link.Link().RaiseCut(ended);
      });
      receive_package none{};
      const sercomm::RequestResult r = link.Link().Request(kind.address, kind.payload.data(), int(kind.payload.size()),
                                                           kind.expected, none, 2000, &ended);
      end.join();
      ASSERT_EQ(r, sercomm::rrCut);
      link.Unit().ClearLog();
      s.Close(0, true);
      ASSERT_TRUE(link.Unit().WaitForCommand(0x28, 1, std::chrono::milliseconds(0)));
      for (int i = 0; i < 200 && link.Unit().Controlled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

      EXPECT_EQ(Sent(), frames);
      EXPECT_FALSE(link.Unit().Controlled());
      ExpectOwnSettingsBack();
      int acks = 0, sent = 0;
      for (const sim::LoggedFrame& f : link.Unit().Log()) {
        if (f.direction == sim::LoggedFrame::FromUnit && f.valid && f.type == cuframe::AckType) ++acks;
        if (f.direction == sim::LoggedFrame::ToUnit && f.valid) {
          EXPECT_GE(acks, sent++) << "sent unacknowledged";
        }
      }
      std::string log;
      for (const std::string& line : link.Link().Log()) log += line + "\n";
      EXPECT_EQ(log.find("failed on"), std::string::npos) << log;
    }
  }
}

// The end cuts a central-unit command short whose acknowledgement the unit
// then loses: the goodbye's first command takes its own acknowledgement, so
// no goodbye command waits out its reply time (made long here, so a wait
// shows in the bound).
TEST_F(Session, TheGoodbyeAfterACutCommandWhoseAcknowledgementIsLostWaitsForNothing) {
  link.Unit().SetFirmware(206, 124);
  ASSERT_EQ(session.Start(true), 0);
  session.SetReplyTimeout(30000);
  link.Unit().InjectFault(0x30, sim::Fault::DropReply);
  std::atomic<bool> ended{false};
  std::thread end([&] {
    link.Unit().WaitForCommand(0x30, 1, std::chrono::seconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    link.Link().RaiseCut(ended);
  });
  const Bytes voteTime = {0x30};
  receive_package none{};
  const sercomm::RequestResult r = link.Link().Request(0, voteTime.data(), 1, cuframe::AckType, none, 2000, &ended);
  end.join();
  ASSERT_EQ(r, sercomm::rrCut);
  link.Unit().ClearLog();
  const auto start = std::chrono::steady_clock::now();
  session.Close(1, true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "a goodbye command waited out its time";
  EXPECT_EQ(Sent().size(), 14u);
  EXPECT_FALSE(link.Unit().Controlled());
  EXPECT_EQ(link.Unit().StoreByte(0x0E), 1) << "the restore went to its end";
}

// The unit hangs up at one goodbye command: that command's wait ends by the
// drop, not by its time (made long, so a wait shows), every later step fails
// at once without a frame, and the end goes on to its pause and stops the
// link. Each row on a line of its own.
TEST_F(Session, AHangUpInTheGoodbyeEndsItsWaitAndEveryLaterStepAtOnce) {
  const Frames goodbye = GoodbyeFrames();
  for (std::size_t at : {std::size_t{0}, std::size_t{2}, std::size_t{6}, std::size_t{13}, goodbye.size() - 1}) {
    const BYTE command = Goodbye()[at][0];
    SCOPED_TRACE(testing::Message() << "hung up at " << std::hex << int(command));
    sim::SimulatedLink line;
    ASSERT_TRUE(line.Ready()) << line.Error();
    SetOwnSettings(line.Unit());
    central_unit_information read;
    CentralUnitSession s(line.Link(), read);
    std::vector<DWORD> paused;
    s.SetPause([&](DWORD ms) { paused.push_back(ms); });
    ASSERT_EQ(s.Start(true), CentralUnitSession::Controlled);
    s.SetReplyTimeout(60000);
    line.Unit().ClearLog();
    line.Unit().InjectFault(command, sim::Fault::LineDrop);
    s.Close(0, true);
    EXPECT_EQ(framelog::Lines(line.Unit()), Frames(goodbye.begin(), goodbye.begin() + long(at) + 1));
    std::vector<std::string> ended;
    for (const std::string& l : line.Link().Log())
      if (l.find("ended by the lost line") != std::string::npos) ended.push_back(l);
    ASSERT_EQ(ended.size(), 1u) << "only the command under way waited";
    char named[16];
    std::snprintf(named, sizeof named, "(command %02X)", unsigned(command));
    EXPECT_NE(ended[0].find(named), std::string::npos) << ended[0];
    EXPECT_EQ(paused, (std::vector<DWORD>{500}));
    EXPECT_FALSE(line.Link().Active());
    EXPECT_EQ(s.Status(), CentralUnitSession::NoContact);
  }
}

TEST_F(Session, LinkStopsHalfASecondAfterTheLastGoodbyeCommand) {
  CentralUnitSession s(link.Link(), info);  // the real pause
  link.Unit().SetFirmware(206, 124);
  ASSERT_EQ(s.Start(true), 0);
  s.Close(1, false);
  const auto stopped = sim::Clock::now();
  EXPECT_FALSE(link.Link().Active());
  const std::vector<sim::LoggedFrame> log = link.Unit().Log();
  ASSERT_FALSE(log.empty());
  const sim::LoggedFrame& last = log.back();
  EXPECT_EQ(last.direction, sim::LoggedFrame::FromUnit);
  EXPECT_EQ(last.type, cuframe::AckType);
  EXPECT_EQ(link.Unit().Received(0x28).back().data, (Bytes{0x00})) << "release is the last command";
  EXPECT_GE(stopped - last.time, std::chrono::milliseconds(500));
}

}  // namespace
