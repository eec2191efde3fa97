#pragma once
// The camera settings form's unit: speaker following and the camera
// system's start and stop. While a conference runs, a camera turns to the
// seat of whoever speaks on one of the three speaker channels, through a
// VISCA chain of up to seven cameras or a BBV TX1500 controller. The
// conference window starts and stops the system, the engine reports the
// channels' events, the vote windows park the cameras, and the seat snapshot
// hands over each unit's camera preset.
//
// The engine's reports and the main thread's calls meet here: one lock
// covers the follow states, the preset maps and the driver pointers, and a
// driver is detached under it before it is taken down.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "cameras/BBVTX1500_cameracontrol.h"
#include "cameras/VISCA_cameracontrol.h"
#include "database/SeatSnapshot.h"
#include "platform/runtime/classes.h"
#include "engine/enginehost.h"

class ConferenceController;
class MainThreadTimer;
class TDM2;

// The pan, tilt and zoom of the seven cameras for one position.
struct viscapreset {
  struct entry {
    bool programmed = false;
    std::int16_t zoom = 0;
    std::int16_t pan = 0;
    std::int16_t tilt = 0;
  };
  entry camera[visca::MaxCameras];
};

struct camera_follow_state {
  BYTE state = 0;  // FollowState
  std::int32_t countdown = 0;  // 100 ms ticks
  std::int32_t channel = 0;    // 1..3
};

// The generic VISCA system's type name (string 2657), loaded when the form is made.
extern char GenericVISCATypeName[32];

class TCameraSettingForm : public SeatPresetReceiver {
public:
  enum FollowState : BYTE { fsIdle = 0, fsMoving = 1, fsOnSpeaker = 2, fsLingering = 3 };
  static constexpr std::int32_t MovingTicks = 40;  // a speaker must be active within 4 s
  struct BBVSlot {
    std::int32_t position = 0;
    std::int32_t camera = 0;
  };
  // The values the settings window's controls hold.
  struct Settings {
    String Brand, Type;  // the selected system; both empty: none
    int PanSpeed = 9;    // 1..18
    int TiltSpeed = 7;   // 1..14
    int ToNeutralSeconds = 3;  // 0..10
    int ComPort = 2;
    int SpeedIndex = 4, WordLengthIndex = 1, StopBitsIndex = 0, ParityIndex = 0;
  };

  TCameraSettingForm();
  ~TCameraSettingForm() override;  // stops a system still running

  // ---- Where the form reaches the rest of the program. Null: the globals.
  ConferenceController* Engine = nullptr;
  TDM2* DataModule = nullptr;
  // Shows the start failure; by default the program's message box.
  std::function<void(const String& text)> ShowFailure;
  // The pause after the chain's enumeration and before its port stops.
  std::function<void(DWORD ms)> Pause;
  // Whether the start makes the 100 ms follow timer; without it the caller
  // runs CameraTimerTick.
  bool UseFollowTimer = true;

  // ---- Settings (main thread).
  void LoadSettings();  // from the settings store, with the defaults written back
  void SetSettings(const Settings& s);
  Settings GetSettings() const;
  bool VISCASelected() const;
  bool BBVSelected() const;

  // ---- Operations (see the threads each is called on).
  void StartCameraSystem();  // main
  void StopCameraSystem();   // main
  void ClearSeatPresets() override;  // main
  void AddSeatPreset(unsigned delegateUnitId, int cameraPreset) override;  // main
  void SpeakerChannelOpened(int channel, unsigned unit);  // engine
  void SpeakerChannelActive(int channel, int unit);       // engine
  void SpeakerChannelClosed(int channel);                 // engine
  void ExpireCameraCountdowns();                          // engine
  void SuspendSpeakerFollowing();
  void ResumeSpeakerFollowing();
  void AllCamerasToVotePosition();
  void AllCamerasToNeutral();
  void CameraToNeutral(int index);
  void ResetCameraStates();
  void CameraTimerTick(TObject* Sender);

  // ---- The settings window's own bus and what its cameras last reported
  // (main thread). The window makes and deletes the bus.
  struct CameraPosition {
    std::int16_t zoom = 0;
    std::int16_t pan = 0;
    std::int16_t tilt = 0;
  };
  viscacamcont* SetupVISCABus = nullptr;
  CameraPosition CameraPositions[visca::MaxCameras];
  std::int32_t ProgrammingCamera = 0;  // camera whose P button waits for its pan/tilt answer
  // The main window's handling of a VISCA notification, on the window's bus:
  // a new count asks every camera for its position, a completed command for
  // its zoom; answers update CameraPositions, and the pan/tilt answer of the
  // camera being programmed is stored at the current position.
  void CameraNotify(const camera_notification& n);
  // The same as a call-queue method (the notification is the call's data).
  void CameraNotifyCall(std::int32_t kind, std::int32_t data, const SynchData& notification);
  void ShowCurrentPosition() {}  // the window's position field comes with the window

  // Runs an engine call meant for the camera control (the main window passes
  // the engine's posts on); false for any other call.
  bool RunEngineCall(const EngineCall& call);

  // ---- State, for the window and the tests.
  camera_follow_state FollowStateOf(int index) const;
  bool FollowSuspended() const;
  bool CountdownExpired() const;
  BBVSlot BBVChannelSlot(int channel) const;  // 1..3
  bool SystemRunning() const;
  std::size_t PresetCount() const;

private:
  ConferenceController* EngineNow() const;
  TDM2* DataNow() const;
  void SetFollowing(bool on);
  void ReportFailure();
  void StartBBV(const Settings& s);
  void StartVISCA(const Settings& s);
  void LoadVISCAPresets(std::map<unsigned, viscapreset>& into);
  // With the lock held.
  void Drive(int camera, const viscapreset::entry& e);
  void CameraToNeutralLocked(int index);
  bool FollowingVISCA() const;

  mutable TCriticalSection lock_;
  Settings settings_;
  std::map<unsigned, std::int32_t> SeatPresets;
  std::map<unsigned, viscapreset> Presets;
  camera_follow_state FollowStates[visca::MaxCameras];
  bool countdownExpired_ = false;
  bool followSuspended_ = true;
  BBVSlot BBVChannelSlots[3];
  viscacamcont* ConferenceVISCABus = nullptr;
  bbvtx1500camcom* ConferenceBBVController = nullptr;
  std::unique_ptr<MainThreadTimer> FollowTimer;  // main thread

  // Start and stop run on the main thread but pump its queued calls while
  // they wait; a stop asked for meanwhile runs when the start is done.
  bool startStopBusy_ = false;
  bool stopPending_ = false;
};

extern TCameraSettingForm* CameraSettingForm;
