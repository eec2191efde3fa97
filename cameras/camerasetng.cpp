/*
 * Starts and stops the conference's camera driver, VISCA or BBV by the chosen brand and type, and
 * aims cameras at speakers as their channels open, become active and close. A unit leads through
 * SeatPresets to a position; for VISCA, Presets then gives each camera's pan, tilt and zoom. The
 * timer only counts down and raises countdownExpired_; ExpireCameraCountdowns later does the
 * moves. Drivers, presets, settings and follow states are shared under lock_, which its holder
 * takes again in nested calls, so it must be re-entrant. Drivers are opened and closed outside it,
 * guarded by startStopBusy_.
 */
#include "cameras/camerasetng.h"

#include <cstdio>
#include <exception>

#include "database/DataModule2.h"
#include "engine/confcont.h"
#include "engine/regstri.h"
#include "platform/runtime/mainthread.h"
#include "platform/runtime/strings.h"

char GenericVISCATypeName[32] = "";
TCameraSettingForm* CameraSettingForm = nullptr;

namespace {
constexpr int kStartFailed = 2750;
const char* const BBVBrand = "BBV";
const char* const BBVType = "Tx1500";
const char* const VISCABrand = "VISCA";
constexpr unsigned NeutralPosition = 0;
constexpr unsigned VotePosition = static_cast<unsigned>(-1);  // sorts last
using Hold = std::lock_guard<TCriticalSection>;
}  // namespace

ConferenceController* TCameraSettingForm::EngineNow() const { return Engine ? Engine : ConfController; }
TDM2* TCameraSettingForm::DataNow() const { return DataModule ? DataModule : DM2; }

void TCameraSettingForm::SetFollowing(bool on) {
  if (ConferenceController* e = EngineNow()) e->CameraFollowing = on;
}

// ---- Settings.

void TCameraSettingForm::LoadSettings() {
  using namespace regstri;
  Settings s;
  s.Brand = ReadRegistryString(SelectedCameraSystemBrand, "");
  s.Type = ReadRegistryString(SelectedCameraSystemType, "");
  s.PanSpeed = ReadRegistryInteger(VISCAPanSpeed, 9);
  s.TiltSpeed = ReadRegistryInteger(VISCATiltSpeed, 7);
  s.ToNeutralSeconds = ReadRegistryInteger(VISCAToNeutralTimeout, 3);
  s.ComPort = ReadRegistryInteger(CameraCommunicationRS232Port, 2);
  s.SpeedIndex = ReadRegistryInteger(CameraCommunicationRS232Speed, 4);
  s.WordLengthIndex = ReadRegistryInteger(CameraCommunicationRS232Wordlength, 1);
  s.StopBitsIndex = ReadRegistryInteger(CameraCommunicationRS232Stopbits, 1);
  s.ParityIndex = ReadRegistryInteger(CameraCommunicationRS232Parity, 0);
  SetSettings(s);
}

void TCameraSettingForm::SetSettings(const Settings& s) {
  {
    Hold hold(lock_);
    settings_ = s;
  }
  // The controls hold each value within their range; that is the value in force.
  ShowSettings(s);
  const Settings shown = ControlSettings(s);
  Hold hold(lock_);
  settings_ = shown;
}

TCameraSettingForm::Settings TCameraSettingForm::GetSettings() const {
  Hold hold(lock_);
  return settings_;
}

bool TCameraSettingForm::VISCASelected() const {
  Hold hold(lock_);
  return settings_.Brand == VISCABrand && settings_.Type == GenericVISCATypeName;
}

bool TCameraSettingForm::BBVSelected() const {
  Hold hold(lock_);
  return settings_.Brand == BBVBrand && settings_.Type == BBVType;
}

// ---- Start and stop.

void TCameraSettingForm::ReportFailure() {
  if (ShowFailure) ShowFailure(LoadStr(kStartFailed));
}

void TCameraSettingForm::StartCameraSystem() {
  {
    Hold hold(lock_);
    // The busy flag stays set while the lock is free during the start, so a second start returns
    // here; a stop in that time only sets stopPending_ and is carried out at the end.
    if (startStopBusy_ || ConferenceVISCABus || ConferenceBBVController) return;
    startStopBusy_ = true;
    stopPending_ = false;
  }
  // The window's own bus would hold the port the conference needs.
  if (VISCASelected()) {
    CloseSetupBus();
    SetCameraCount(0);
  }
  const Settings s = GetSettings();
  try {
    if (BBVSelected())
      StartBBV(s);
    else if (VISCASelected())
      StartVISCA(s);
  } catch (const std::exception&) {
    // A driver or the follow timer could not be made: the half-made one is
    // gone with its owner, and the conference runs without cameras.
    FollowTimer.reset();
    ReportFailure();
  }
  bool stop;
  {
    Hold hold(lock_);
    startStopBusy_ = false;
    stop = stopPending_;
    stopPending_ = false;
  }
  // startStopBusy_ had to be cleared first, or this stop would only mark itself pending again.
  if (stop) StopCameraSystem();
  UpdateSystemButton(false);
}

void TCameraSettingForm::StartBBV(const Settings& s) {
  auto bbv = std::make_unique<bbvtx1500camcom>(false);
  bbv->SetPortSettings(s.ComPort, s.SpeedIndex, s.WordLengthIndex, s.StopBitsIndex, s.ParityIndex, 0);
  bbv->SetOption1(0);
  bbv->SetOption2(0);
  bbv->ClearPresets();
  if (TDM2* dm = DataNow(); dm && dm->CameraPresetTable->Active()) {
    TTable& t = *dm->CameraPresetTable;
    t.DisableControls();
    for (t.First(); !t.Eof(); t.Next())
      bbv->AddPreset(static_cast<unsigned>(t.FieldByName("CameraPosition")->AsInteger()),
                     static_cast<int>(t.FieldByName("CameraNumber")->AsInteger()),
                     static_cast<int>(t.FieldByName("CameraPreset")->AsInteger()));
    t.First();
    t.EnableControls();
  }
  if (bbv->Open() != 1) {
    bbv.reset();  // terminates and waits for the thread
    ReportFailure();
    return;
  }
  {
    // The raw pointer now owns the driver until StopCameraSystem deletes it. Clearing the slots
    // under the same lock keeps a speaker call from pairing the new driver with an old aim.
    Hold hold(lock_);
    ConferenceBBVController = bbv.release();
    for (BBVSlot& slot : BBVChannelSlots) slot = BBVSlot{};
  }
  ResumeSpeakerFollowing();
  SetFollowing(true);
}

void TCameraSettingForm::LoadVISCAPresets(std::map<unsigned, viscapreset>& into) {
  into.clear();
  TDM2* dm = DataNow();
  if (!dm || !dm->VISCAPresetTable->Active() || dm->VISCAPresetTable->IsEmpty()) return;
  TTable& t = *dm->VISCAPresetTable;
  t.DisableControls();
  // A row whose VISCAPosition is -1 ends up under key 4294967295, where AllCamerasToVotePosition
  // looks; position 0 is the neutral row.
  for (t.First(); !t.Eof(); t.Next()) {
    viscapreset p;
    for (int n = 1; n <= visca::MaxCameras; ++n) {
      viscapreset::entry& e = p.camera[n - 1];
      e.programmed = t.FieldByName(TDM2::VISCAField(n, "Programmed"))->AsInteger() != 0;
      // A stored zoom of 40000 becomes -25536 here, and Drive's cast to WORD gives 40000 back.
      e.zoom = static_cast<std::int16_t>(t.FieldByName(TDM2::VISCAField(n, "ZoomPosition"))->AsInteger());
      e.pan = static_cast<std::int16_t>(t.FieldByName(TDM2::VISCAField(n, "PanPosition"))->AsInteger());
      e.tilt = static_cast<std::int16_t>(t.FieldByName(TDM2::VISCAField(n, "TiltPosition"))->AsInteger());
    }
    // A position met twice keeps its first row.
    into.emplace(static_cast<unsigned>(t.FieldByName("VISCAPosition")->AsInteger()), p);
  }
  t.First();
  t.EnableControls();
}

void TCameraSettingForm::StartVISCA(const Settings& s) {
  auto bus = std::make_unique<viscacamcont>(true);
  // The thread must run before OpenPort, which waits for the thread to open the port.
  bus->Resume();
  bus->SetPortNumber(s.ComPort);
  if (!bus->OpenPort(true, true)) {
    bus.reset();
    ReportFailure();
    return;
  }
  ResetCameraStates();
  if (UseFollowTimer) {
    FollowTimer = std::make_unique<MainThreadTimer>();
    // Ten ticks make a second, which SpeakerChannelClosed relies on when it multiplies the seconds
    // by 10.
    FollowTimer->SetInterval(100);
    FollowTimer->OnTimer = [this] { CameraTimerTick(nullptr); };
    FollowTimer->SetEnabled(true);
  }
  // A chain that does not answer still counts as started: its driver knows no
  // camera and refuses every move.
  bus->InitializeBus();
  if (Pause) Pause(250);
  std::map<unsigned, viscapreset> presets;
  LoadVISCAPresets(presets);
  {
    // Speaker calls see the bus only from here on, after InitializeBus has returned and together
    // with its presets. AllCamerasToNeutral has to come later, since it returns at once while
    // ConferenceVISCABus is null.
    Hold hold(lock_);
    Presets.swap(presets);
    ConferenceVISCABus = bus.release();
  }
  AllCamerasToNeutral();
  ResumeSpeakerFollowing();
  SetFollowing(true);
}

// While a start is under way the request is only noted, and that start runs it when it ends.
// Otherwise the drivers are detached under the lock and closed after it is released, so speaker
// calls find null pointers instead of a driver being deleted.
void TCameraSettingForm::StopCameraSystem() {
  viscacamcont* bus;
  bbvtx1500camcom* bbv;
  {
    Hold hold(lock_);
    if (startStopBusy_) {
      stopPending_ = true;
      return;
    }
    const bool selected = (settings_.Brand == BBVBrand && settings_.Type == BBVType) ||
                          (settings_.Brand == VISCABrand && settings_.Type == GenericVISCATypeName);
    if (!selected && !ConferenceVISCABus && !ConferenceBBVController) return;
    startStopBusy_ = true;
  }
  // The engine stops calling in first; whatever call is under way finishes
  // before the driver is detached, since the detach takes the same lock.
  SetFollowing(false);
  SuspendSpeakerFollowing();
  {
    Hold hold(lock_);
    if (ConferenceVISCABus) AllCamerasToNeutral();
    bus = ConferenceVISCABus;
    bbv = ConferenceBBVController;
    ConferenceVISCABus = nullptr;
    ConferenceBBVController = nullptr;
  }
  if (bbv) {
    bbv->Close();  // sends every camera of the table to its rest preset first
    delete bbv;
  }
  if (bus) {
    // The neutral moves are only queued so far; the pause leaves the driver thread time to send
    // them before the port closes.
    if (Pause) Pause(250);
    FollowTimer.reset();
    bus->OpenPort(false, true);
    delete bus;
  }
  Hold hold(lock_);
  startStopBusy_ = false;
}

bool TCameraSettingForm::SystemRunning() const {
  Hold hold(lock_);
  return ConferenceVISCABus || ConferenceBBVController;
}

// ---- Seat presets.

void TCameraSettingForm::ClearSeatPresets() {
  Hold hold(lock_);
  SeatPresets.clear();
}

void TCameraSettingForm::AddSeatPreset(unsigned delegateUnitId, int cameraPreset) {
  Hold hold(lock_);
  SeatPresets.emplace(delegateUnitId, cameraPreset);
}

std::size_t TCameraSettingForm::PresetCount() const {
  Hold hold(lock_);
  return Presets.size();
}

// ---- Following.

bool TCameraSettingForm::FollowingVISCA() const {
  // Reads shared fields without locking, so callers must hold lock_. A true result also promises
  // Drive a bus.
  return !followSuspended_ && ConferenceVISCABus && settings_.Brand == VISCABrand &&
         settings_.Type == GenericVISCATypeName;
}

// Needs lock_ held and a bus attached, and takes cameras from 1 while the arrays count from 0. Pan
// and tilt are queued before zoom, as two commands.
void TCameraSettingForm::Drive(int camera, const viscapreset::entry& e) {
  // The speeds are the window's at this moment; a refused drive changes nothing here.
  ConferenceVISCABus->PanTiltDrive(camera, true, static_cast<BYTE>(settings_.PanSpeed),
                                   static_cast<BYTE>(settings_.TiltSpeed), e.pan, e.tilt);
  ConferenceVISCABus->ZoomDirect(camera, static_cast<WORD>(e.zoom));
}

void TCameraSettingForm::SpeakerChannelOpened(int channel, unsigned unit) {
  Hold hold(lock_);
  if (!FollowingVISCA()) return;
  auto seat = SeatPresets.find(unit);
  if (seat == SeatPresets.end()) return;
  auto entry = Presets.find(static_cast<unsigned>(seat->second));
  if (entry == Presets.end()) return;
  // The lowest-numbered free camera programmed for the position gets the channel. If cameras 1 and
  // 3 are programmed and camera 1 is on a speaker, camera 3 moves; with both taken, none does.
  for (int k = 0; k < visca::MaxCameras; ++k) {
    camera_follow_state& f = FollowStates[k];
    // A camera on its way to a speaker or on one is never taken from him.
    if (!entry->second.camera[k].programmed || (f.state != fsIdle && f.state != fsLingering)) continue;
    f.state = fsMoving;
    // If the channel does not become active within this many ticks, the camera is released to
    // neutral. For a lingering camera this replaces the countdown that would have sent it away.
    f.countdown = MovingTicks;
    f.channel = channel;
    Drive(k + 1, entry->second.camera[k]);
    return;
  }
}

void TCameraSettingForm::SpeakerChannelActive(int channel, int unit) {
  Hold hold(lock_);
  if (FollowingVISCA()) {
    for (camera_follow_state& f : FollowStates)
      if (f.state == fsMoving && f.channel == channel) {
        f.state = fsOnSpeaker;
        f.countdown = 0;
        return;
      }
    return;
  }
  if (followSuspended_ || !ConferenceBBVController || settings_.Brand != BBVBrand || settings_.Type != BBVType ||
      channel < 1 || channel > 3)
    return;
  auto seat = SeatPresets.find(static_cast<unsigned>(unit));
  if (seat == SeatPresets.end()) return;
  const int camera = ConferenceBBVController->RecallPosition(static_cast<unsigned>(seat->second), false);
  // Nothing was sent: the slot still aims where it did.
  if (camera == 0) return;
  // If channel 1 recalled position 5 on camera 2 and channel 2 now recalls position 8 on it, slot
  // 1 keeps the camera but its position turns 0, and SpeakerChannelClosed(1) returns early.
  BBVSlot& slot = BBVChannelSlots[channel - 1];
  slot = BBVSlot{seat->second, camera};
  // Another channel aimed at the same camera lost it: freeing that channel sends nothing.
  for (BBVSlot& other : BBVChannelSlots)
    if (&other != &slot && other.camera == camera) other.position = 0;
}

void TCameraSettingForm::SpeakerChannelClosed(int channel) {
  Hold hold(lock_);
  if (FollowingVISCA()) {
    // A channel that closes before it became active matches no camera here; its camera stays
    // fsMoving until its countdown runs out.
    for (camera_follow_state& f : FollowStates)
      if (f.state == fsOnSpeaker && f.channel == channel) {
        // With 3 seconds this is 30 ticks of 100 ms. Until they run out, SpeakerChannelOpened may
        // give the camera to a new speaker.
        f.countdown = settings_.ToNeutralSeconds * 10;
        f.state = fsLingering;
        // The tick skips countdowns that are already 0, so a delay of zero has to be expired here;
        // the flag is set first because ExpireCameraCountdowns does nothing without it.
        if (f.countdown == 0) {
          countdownExpired_ = true;
          ExpireCameraCountdowns();
        }
        return;
      }
    return;
  }
  if (followSuspended_ || !ConferenceBBVController || settings_.Brand != BBVBrand || settings_.Type != BBVType ||
      channel < 1 || channel > 3)
    return;
  BBVSlot& slot = BBVChannelSlots[channel - 1];
  if (slot.position == 0) return;
  ConferenceBBVController->RecallPosition(static_cast<unsigned>(slot.position), true);
  slot = BBVSlot{};
}

void TCameraSettingForm::CameraTimerTick(TObject*) {
  Hold hold(lock_);
  // Testing for above 0 before the decrement makes each countdown raise the flag once.
  for (camera_follow_state& f : FollowStates)
    if ((f.state == fsMoving || f.state == fsLingering) && f.countdown > 0 && --f.countdown == 0)
      countdownExpired_ = true;
}

void TCameraSettingForm::ExpireCameraCountdowns() {
  Hold hold(lock_);
  if (!FollowingVISCA() || !countdownExpired_) return;
  // One flag stands for all cameras, so the scan takes each whose countdown is 0 and leaves those
  // still counting.
  countdownExpired_ = false;
  for (int k = 0; k < visca::MaxCameras; ++k) {
    camera_follow_state& f = FollowStates[k];
    if (f.countdown != 0 || (f.state != fsMoving && f.state != fsLingering)) continue;
    // CameraToNeutralLocked returns early for a camera without a neutral entry, so the state is
    // freed here first; otherwise a moving one would stay taken.
    f.state = fsIdle;
    CameraToNeutralLocked(k);
  }
}

void TCameraSettingForm::CameraToNeutral(int index) {
  Hold hold(lock_);
  CameraToNeutralLocked(index);
}

void TCameraSettingForm::CameraToNeutralLocked(int index) {
  if (!ConferenceVISCABus || index < 0 || index >= visca::MaxCameras) return;
  auto neutral = Presets.find(NeutralPosition);
  if (neutral == Presets.end() || !neutral->second.camera[index].programmed) return;
  Drive(index + 1, neutral->second.camera[index]);
  FollowStates[index].state = fsIdle;
}

void TCameraSettingForm::AllCamerasToVotePosition() {
  Hold hold(lock_);
  if (!ConferenceVISCABus) return;
  auto vote = Presets.find(VotePosition);
  if (vote == Presets.end()) return;
  const viscapreset entry = vote->second;
  // A camera not programmed in the vote row falls back to its neutral entry, and stays put if that
  // is missing too.
  for (int k = 0; k < visca::MaxCameras; ++k) {
    if (entry.camera[k].programmed)
      Drive(k + 1, entry.camera[k]);
    else
      CameraToNeutralLocked(k);
  }
}

void TCameraSettingForm::AllCamerasToNeutral() {
  Hold hold(lock_);
  if (!ConferenceVISCABus) return;
  auto neutral = Presets.find(NeutralPosition);
  if (neutral == Presets.end()) return;
  for (int k = 0; k < visca::MaxCameras; ++k) {
    if (neutral->second.camera[k].programmed) Drive(k + 1, neutral->second.camera[k]);
    // Unlike CameraToNeutralLocked, this frees a camera with no neutral entry too. A leftover
    // countdown is ignored, since it counts only in fsMoving and fsLingering.
    FollowStates[k].state = fsIdle;
  }
}

void TCameraSettingForm::SuspendSpeakerFollowing() {
  Hold hold(lock_);
  followSuspended_ = true;
  // Forgetting the assignments means a channel that closes after the resume finds no camera to
  // send away.
  if (ConferenceVISCABus && settings_.Brand == VISCABrand && settings_.Type == GenericVISCATypeName)
    ResetCameraStates();
}

void TCameraSettingForm::ResumeSpeakerFollowing() {
  Hold hold(lock_);
  followSuspended_ = false;
}

void TCameraSettingForm::ResetCameraStates() {
  Hold hold(lock_);
  for (camera_follow_state& f : FollowStates) f.state = fsIdle;
  countdownExpired_ = false;
}

camera_follow_state TCameraSettingForm::FollowStateOf(int index) const {
  Hold hold(lock_);
  return index >= 0 && index < visca::MaxCameras ? FollowStates[index] : camera_follow_state{};
}

bool TCameraSettingForm::FollowSuspended() const {
  Hold hold(lock_);
  return followSuspended_;
}

bool TCameraSettingForm::CountdownExpired() const {
  Hold hold(lock_);
  return countdownExpired_;
}

TCameraSettingForm::BBVSlot TCameraSettingForm::BBVChannelSlot(int channel) const {
  Hold hold(lock_);
  return channel >= 1 && channel <= 3 ? BBVChannelSlots[channel - 1] : BBVSlot{};
}

// Maps the engine's camera call codes to the methods above; false tells the caller that the code
// is not one of the four handled here.
bool TCameraSettingForm::RunEngineCall(const EngineCall& call) {
  switch (call.Code) {
    case EngineCallCode::CameraSpeakerChannelOpened:
      SpeakerChannelOpened(call.A1, static_cast<unsigned>(call.A2));
      return true;
    case EngineCallCode::CameraSpeakerChannelActive:
      SpeakerChannelActive(call.A1, call.A2);
      return true;
    case EngineCallCode::CameraSpeakerChannelClosed:
      SpeakerChannelClosed(call.A1);
      return true;
    case EngineCallCode::CameraExpireCountdowns:
      ExpireCameraCountdowns();
      return true;
    default:
      return false;
  }
}
