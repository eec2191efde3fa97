/*
 * Takes control of the central unit over the link, reads its settings into the shared
 * central_unit_information, and at exit writes them back and gives control up. Start comes first:
 * it checks the firmware and has ReadGroups fill each group with the unit's own value and the one
 * to use, which comes from the registry or a default. The outcome stays in status_, which later
 * decides whether Close sends the goodbye commands and whether End calls Restore. Each exchange
 * waits for its reply, so a call blocks until the answer, a failure or the timeout.
 */
#include "engine/cusession.h"

#include "engine/regstri.h"
#include "platform/runtime/strings.h"

central_unit_information CentralUnitInfo;

namespace {

constexpr int StrNoContact = 120;
constexpr int StrFirmwareTooOld = 130;

int StoredInteger(const String& name, int def) {
  return SettingsRegistry != nullptr ? ReadRegistryInteger(name, def) : def;
}
bool StoredBool(const String& name, bool def) {
  return SettingsRegistry != nullptr ? ReadRegistryBool(name, def) : def;
}
BYTE StoredLevel(const String& name, int def) { return static_cast<BYTE>(StoredInteger(name, def)); }

// The reply of a level or input read: own value, first limit, second limit.
template <class Group>
void TakeLevel(Group& g, const receive_package& r) {
  g.Own = r.data[0];
  g.Limit1 = r.data[1];
  g.Limit2 = r.data[2];
}

void TakeInput(central_unit_information::Input& g, const receive_package& r, const String& level,
               const String& enabled) {
  TakeLevel(g, r);
  // Limit2 is the default level, so TakeLevel has to fill the group first.
  g.InUse = StoredLevel(level, g.Limit2);
  g.Enabled = StoredBool(enabled, true);
  g.ToSend = true;
  g.Read = true;
}

void TakeDelegateLevels(central_unit_information::DelegateLevels& g, const receive_package& r,
                        const String& base, const String& top) {
  g.BaseOwn = r.data[0];
  g.TopOwn = r.data[1];
  g.UpperLimit = r.data[2];
  g.LowerLimit = r.data[3];
  g.BaseInUse = StoredLevel(base, 160);
  g.TopInUse = StoredLevel(top, 177);
  g.ToSend = true;
  g.Read = true;
}

}  // namespace

// Both references are kept, so the link and the information record must outlive the session.
CentralUnitSession::CentralUnitSession(sercomm& link, central_unit_information& info)
    : link_(link), info_(info), pause_([](DWORD ms) { Sleep(ms); }) {}

bool CentralUnitSession::Request(std::initializer_list<BYTE> payload, BYTE expectedType,
                                 receive_package& reply) {
  // A reply still owed to an earlier request (the engine's, or one the end
  // cut short) is skipped or, where it can be this one's (an acknowledgement,
  // a value read), moves the answers one on: it fails no goodbye command. A
  // frame the link refuses (no port, link stopped, the line gone) fails at
  // once, and so does a wait whose line drops: a hang-up in the goodbye
  // costs no reply time.
  return link_.Request(0, payload.begin(), static_cast<int>(payload.size()), expectedType, reply,
                       replyTimeout_) == sercomm::rrAnswered;
}

bool CentralUnitSession::Command(std::initializer_list<BYTE> payload) {
  receive_package reply{};
  return Request(payload, cuframe::AckType, reply);
}

BYTE CentralUnitSession::Start(bool delegateUnitPowerOffEnabled) {
  info_.CUFirmware = 0;
  info_.DUFirmware = 0;
  info_.SerialNumber = 0;
  // Cleared before the first request, so that a start that fails early leaves no group marked from
  // an earlier session for Restore to write back.
  for (bool* read : {&info_.EQ.Read, &info_.Volume.Read, &info_.LineIn.Read,
                     &info_.LineInToLineOut.Read, &info_.TeleIn.Read, &info_.LineInToTeleOut.Read,
                     &info_.Loudspeaker.Read, &info_.Headphones.Read, &info_.LooseTalk.Read,
                     &info_.RoomType.Read, &info_.MicComp.Read})
    *read = false;

  status_ = NoContact;
  if (!Command({0x28, 0x01, static_cast<BYTE>(delegateUnitPowerOffEnabled ? 1 : 0)}))
    return status_;
  receive_package r{};
  if (!Request({0x05}, 0x05, r)) return status_;
  // Versions come high byte first and count in hundredths: bytes 0 and 200 give 200, which just
  // passes the check below.
  info_.CUFirmware = static_cast<WORD>(r.data[0] << 8 | r.data[1]);
  info_.DUFirmware = static_cast<WORD>(r.data[4] << 8 | r.data[5]);
  info_.SerialNumber = r.data[6] << 16 | r.data[7] << 8 | r.data[8];
  if (info_.CUFirmware < MinimumCUFirmware || info_.DUFirmware < MinimumDUFirmware) {
    status_ = FirmwareTooOld;
    return status_;
  }
  // One unanswered group leaves the status at NoContact, although the groups read before it keep
  // their values and Read flags.
  if (ReadGroups()) status_ = Controlled;
  return status_;
}

BYTE CentralUnitSession::Open(bool delegateUnitPowerOffEnabled) {
  if (Start(delegateUnitPowerOffEnabled) == Controlled) {
    Command({0x09});
    Command({0x10, 0x00});
  }
  return status_;
}

// Asks for one group at a time and stops at the first missing reply. Each request code is also the
// reply type expected. The package r is reused, so a group must be taken from it before the next
// request.
bool CentralUnitSession::ReadGroups() {
  using namespace regstri;
  central_unit_information& i = info_;
  const bool newCommands = i.CUFirmware >= NewCommandsFirmware;
  receive_package r{};

  if (!Request({0x16}, 0x16, r)) return false;
  i.EQ.LowOwn = r.data[0];
  i.EQ.LowLimit1 = r.data[1];
  i.EQ.LowLimit2 = r.data[2];
  i.EQ.HighOwn = r.data[3];
  i.EQ.HighLimit1 = r.data[4];
  i.EQ.HighLimit2 = r.data[5];
  // Half the distance between the limits is the default when nothing is stored: limits 24 and 0
  // give 12.
  const BYTE lowHalf = static_cast<BYTE>((i.EQ.LowLimit1 - i.EQ.LowLimit2) / 2);
  const BYTE highHalf = static_cast<BYTE>((i.EQ.HighLimit1 - i.EQ.HighLimit2) / 2);
  i.EQ.LowInUse = StoredLevel(GlobalEQLowLevel, lowHalf);
  i.EQ.HighInUse = StoredLevel(GlobalEQHighLevel, highHalf);
  i.EQ.ToSend = true;
  i.EQ.Read = true;

  if (!Request({0x18}, 0x18, r)) return false;
  TakeLevel(i.Volume, r);
  // The default is 16 percent of Limit2, cut to a whole number: 255 gives 40.8 and so 40.
  i.Volume.InUse = StoredLevel(GlobalVolumeLevel, static_cast<int>(i.Volume.Limit2 * 0.16));
  i.Volume.ToSend = true;
  i.Volume.Read = true;

  if (!Request({0x1C}, 0x1C, r)) return false;
  TakeInput(i.LineIn, r, GlobalLineInLevel, GlobalLineInEnabled);
  // Firmware from NewCommandsFirmware on reads this group by another code; Restore makes the
  // matching choice for writing, so the two must stay in step.
  const BYTE lineToLine = newCommands ? 0x4D : 0x1E;
  if (!Request({lineToLine}, lineToLine, r)) return false;
  TakeInput(i.LineInToLineOut, r, GlobalLineInToLineOutLevel, GlobalLineInToLineOutEnabled);
  if (!Request({0x20}, 0x20, r)) return false;
  TakeInput(i.TeleIn, r, GlobalTeleInLevel, GlobalTeleInEnabled);
  if (!Request({0x22}, 0x22, r)) return false;
  TakeInput(i.LineInToTeleOut, r, GlobalLineInToTeleOutLevel, GlobalLineInToTeleOutEnabled);

  if (!Request({0x2B}, 0x2B, r)) return false;
  TakeDelegateLevels(i.Loudspeaker, r, DelegateSpeakerBaseLevel, DelegateSpeakerTopLevel);
  if (!Request({0x2C}, 0x2C, r)) return false;
  TakeDelegateLevels(i.Headphones, r, DelegateHeadphonesBaseLevel, DelegateHeadphonesTopLevel);

  if (!Request({0x2D}, 0x2D, r)) return false;
  TakeLevel(i.LooseTalk, r);
  i.LooseTalk.InUse = StoredLevel(DelegateLooseTalkTime, 5);
  i.LooseTalk.ToSend = true;
  i.LooseTalk.Read = true;

  if (!Request({0x32}, 0x32, r)) return false;
  i.RoomType.Own = r.data[0];
  i.RoomType.InUse = StoredLevel(RoomType, i.RoomType.Own);
  // The room type is read on either firmware but marked for sending just on the older one; the
  // newer one gets the MicComp group below instead.
  i.RoomType.ToSend = !newCommands;
  i.RoomType.Read = true;

  if (!newCommands) {
    i.MicComp.ToSend = false;
    return true;
  }
  if (!Request({0x4C}, 0x4C, r)) return false;
  i.MicComp.TwoOwn = r.data[0];
  i.MicComp.ThreeOwn = r.data[1];
  i.MicComp.TwoInUse = StoredLevel(MicCompLevel_2Mics, i.MicComp.TwoOwn);
  i.MicComp.ThreeInUse = StoredLevel(MicCompLevel_3Mics, i.MicComp.ThreeOwn);
  i.MicComp.ToSend = true;
  i.MicComp.Read = true;
  return true;
}

String CentralUnitSession::ResultText(BYTE result) {
  switch (result) {
    case Controlled: return String();
    case FirmwareTooOld:
      return Format(LoadStr(StrFirmwareTooOld).c_str(), MinimumCUFirmware / 100.0,
                    MinimumDUFirmware / 100.0);
    default: return LoadStr(StrNoContact);
  }
}

// Writes the Own values, not the ones in use, and gives up at the first command without an
// acknowledgement, so a silent unit does not cost a full wait for every group.
void CentralUnitSession::Restore() {
  const central_unit_information& i = info_;
  const bool newCommands = i.CUFirmware >= NewCommandsFirmware;
  // Only groups read in this session hold the CU's own values; the rest
  // would write zeros or another session's values into the CU.
  auto send = [&](bool read, std::initializer_list<BYTE> payload) {
    // An unread group counts as success, so it is skipped without ending the chain.
    return !read || Command(payload);
  };
  if (!send(i.EQ.Read, {0x17, i.EQ.LowOwn, i.EQ.HighOwn})) return;
  if (!send(i.Volume.Read, {0x19, i.Volume.Own})) return;
  if (!send(i.LineIn.Read, {0x1D, i.LineIn.Own})) return;
  if (!send(i.LineInToLineOut.Read,
            {static_cast<BYTE>(newCommands ? 0x4E : 0x1F), i.LineInToLineOut.Own}))
    return;
  if (!send(i.TeleIn.Read, {0x21, i.TeleIn.Own})) return;
  if (!send(i.LineInToTeleOut.Read, {0x23, i.LineInToTeleOut.Own})) return;
  if (newCommands) {
    if (!send(i.MicComp.Read, {0x4B, i.MicComp.TwoOwn, i.MicComp.ThreeOwn})) return;
  } else {
    if (!send(i.RoomType.Read, {0x33, i.RoomType.Own})) return;
  }
  if (!send(i.Loudspeaker.Read, {0x0B, i.Loudspeaker.BaseOwn, i.Loudspeaker.TopOwn, 1})) return;
  if (!send(i.Headphones.Read, {0x0C, i.Headphones.BaseOwn, i.Headphones.TopOwn, 1})) return;
  send(i.LooseTalk.Read, {0x0E, i.LooseTalk.Own, 1});
}

// The write-back has to precede the release, while the session still holds control. Resetting the
// status makes a later Close skip the goodbye.
void CentralUnitSession::End(bool restore) {
  // A CU refused for its firmware was never read.
  if (restore && status_ != FirmwareTooOld) Restore();
  Command({0x28, 0x00});
  status_ = NoContact;
}

bool CentralUnitSession::SwitchOffDelegateUnits() { return Command({0x26}); }

void CentralUnitSession::Close(BYTE shutDownMode, bool restore) {
  if (status_ != NoContact) {
    // The results of these commands are ignored: one that fails does not keep the later ones, or
    // the release in End, from being tried.
    if (shutDownMode == 0) SwitchOffDelegateUnits();
    Command({0x01, 0x00, 0x01});
    Command({0x09});
    Command({0x10, 0x00});
    End(restore);
  }
  pause_(500);
  link_.Resume();
  link_.SetActive(false);
}
