#pragma once
// The camera settings window and speaker following. The window chooses the
// camera system, sets and probes its port, edits the BBV position table and,
// on a VISCA bus of its own, moves each camera by hand and stores its pan,
// tilt and zoom for a position. While a conference runs, a camera turns to
// the seat of whoever speaks on one of the three speaker channels, through a
// VISCA chain of up to seven cameras or a BBV TX1500 controller. The
// conference window starts and stops the system, the engine reports the
// channels' events, the vote windows park the cameras, and the seat snapshot
// hands over each unit's camera preset.
//
// The engine's reports and the main thread's calls meet here: one lock
// covers the follow states, the preset maps and the driver pointers, and a
// driver is detached under it before it is taken down.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>
#include <map>
#include <memory>

#include "cameras/BBVTX1500_cameracontrol.h"
#include "cameras/VISCA_cameracontrol.h"
#include "database/SeatSnapshot.h"
#include "engine/enginehost.h"
#include "platform/runtime/classes.h"
#include "platform/visual/comctrls.h"
#include "platform/visual/forms.h"

class ConferenceController;
class MainThreadTimer;
class TButton;
class TComboBox;
class TDBGrid;
class TDM2;
class TGroupBox;
class TLabel;
class TNewPositionForm;
class TPageControl;
class TScEdit;
class TScNumericEdit;
class TScSpinEdit;
class TTabSheet;
class TTreeNode;
class TTreeView;
class TUpDown;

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

class TCameraSettingForm : public TForm, public SeatPresetReceiver {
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
    int ComPort = 2;           // 1..32
    int SpeedIndex = 4, WordLengthIndex = 1, StopBitsIndex = 1, ParityIndex = 0;
  };

  // Reads its description; the creation handler runs once the window is
  // whole (AfterConstruction, or the application's CreateForm).
  explicit TCameraSettingForm(TComponent* AOwner = nullptr);
  ~TCameraSettingForm() override;  // stops a system still running, closes the window's bus

  // ---- Where the form reaches the rest of the program. Null: the globals.
  ConferenceController* Engine = nullptr;
  TDM2* DataModule = nullptr;
  // The program's message box: text, icon (2 information, 4 question, 5
  // stop), buttons (0 OK, 1 OK and Avbryt) and default button; answers the
  // modal result (1 OK).
  std::function<int(const String& text, int icon, int buttons, int defaultButton)> ShowMessage;
  // Shows the start failure; by default in the message box above.
  std::function<void(const String& text)> ShowFailure;
  // Runs the new-position dialog; answers its modal result.
  std::function<int(TNewPositionForm& dialog)> RunNewPositionDialog;
  // The main window's conference state (1 while a conference runs).
  std::function<int()> ConferenceState;
  // Takes the main window's check mark off the window's menu item.
  std::function<void()> UncheckMenu;
  // Advances the start-up splash.
  std::function<void()> SplashStep;
  // Where the window's own bus reports; by default the call queue to the
  // main window.
  viscacamcont::Notifier SetupBusNotifier;
  // The pause after the chain's enumeration and before its port stops.
  std::function<void(DWORD ms)> Pause;
  // The serial devices offered for the port (a test lists its own).
  std::function<std::vector<String>()> ListSerialDevices;
  // Whether the start makes the 100 ms follow timer; without it the caller
  // runs CameraTimerTick.
  bool UseFollowTimer = true;
  // How long a P waits for its camera's answer before it gives up.
  DWORD ProgrammingTimeoutMs = 5000;

  // ---- Settings (main thread).
  void LoadSettings();  // from the settings store, with the defaults written back
  // Into the controls as well, without storing them.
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

  // ---- The window's own bus and what its cameras last reported (main
  // thread). The Update button makes the bus, closing the window deletes it.
  struct CameraPosition {
    std::int16_t zoom = 0;
    std::int16_t pan = 0;
    std::int16_t tilt = 0;
  };
  viscacamcont* SetupVISCABus = nullptr;
  CameraPosition CameraPositions[visca::MaxCameras];
  std::int32_t ProgrammingCamera = 0;  // camera whose P button waits for its pan/tilt answer
  // The main window's handling of a VISCA notification, on the window's bus:
  // a new count goes into the count field and asks every camera for its
  // position, a completed command asks for its zoom; answers update
  // CameraPositions, and the pan/tilt answer of the camera being programmed
  // is stored at the position where its P was pressed.
  void CameraNotify(const camera_notification& n);
  // The same as a call-queue method (the notification is the call's data).
  void CameraNotifyCall(std::int32_t kind, std::int32_t data, const SynchData& notification);
  // The position field and the seven G buttons from the current row.
  void ShowCurrentPosition();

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
  // The node a page belongs to, 0..6 as built.
  TTreeNode* Node(int index) const;

  // ---- Components of the description.
  TTreeView* CameraSettingTreeView = nullptr;
  TPageControl* CamerControlPageControl = nullptr;
  TTabSheet* CommTabSheet = nullptr;
  TTabSheet* RS232TabSheet = nullptr;
  TTabSheet* SystemTabSheet = nullptr;
  TTabSheet* SystemBBVTabSheet = nullptr;
  TTabSheet* SystemBBVTX1500TabSheet = nullptr;
  TTabSheet* SystemVISCATabSheet = nullptr;
  TTabSheet* SystemVISCAGenericTabSheet = nullptr;
  TLabel* CommunicationLabel = nullptr;
  TLabel* CommRS232Label = nullptr;
  TLabel* ComPortLabel = nullptr;
  TScSpinEdit* ComPortScSpinEdit = nullptr;
  // The device the port number stands for: a system serial device or a typed path.
  TComboBox* ComPortDeviceComboBox = nullptr;
  TLabel* CommRS232StatusLabel = nullptr;
  TLabel* CommRS232SpeedLabel = nullptr;
  TComboBox* CommRS232SpeedComboBox = nullptr;
  TLabel* CommRS232BitsLabel = nullptr;
  TComboBox* CommRS232BitsComboBox = nullptr;
  TLabel* CommRS232StopBitsLabel = nullptr;
  TComboBox* CommRS232StopBitsComboBox = nullptr;
  TLabel* CommRS232ParityLabel = nullptr;
  TComboBox* CommRS232ParityComboBox = nullptr;
  TLabel* SystemLabel = nullptr;
  TLabel* SystemBBVLabel = nullptr;
  TDBGrid* SystemBBVTX1500DBGrid = nullptr;
  TLabel* VISCATabInfoLabel = nullptr;
  TLabel* VISCAHeaderLabel = nullptr;
  TGroupBox* VISCABusControlGroupBox = nullptr;
  TButton* StartVISCABusButton = nullptr;
  TLabel* VISCANumberOfCamerasLabel = nullptr;
  TScNumericEdit* VISCANumberOfCamerasLabelScNumericEdit = nullptr;
  TGroupBox* VISCATimersGroupBox = nullptr;
  TLabel* CameraToNeutralTimeoutLabel = nullptr;
  TScSpinEdit* CameraToNeutralTimeoutScSpinEdit = nullptr;
  TGroupBox* VISCACamEditGroupBox = nullptr;
  TLabel* VISCAPositionLabel = nullptr;
  TScEdit* VISCACurrentPositionScEdit = nullptr;
  TUpDown* VISCACurrentPositionUpDown1x = nullptr;
  TLabel* VISCAUpDown1xLabel = nullptr;
  TUpDown* VISCACurrentPositionUpDown5x = nullptr;
  TLabel* VISCAUpDown5xLabel = nullptr;
  TButton* VISCANewPositionButton = nullptr;
  TButton* VISCADeletePositionButton = nullptr;
  TLabel* VISCACurrentCamLabel = nullptr;
  TScSpinEdit* VISCACurrentCamScSpinEdit = nullptr;
  TButton* VISCACamMoveUpButton = nullptr;
  TButton* VISCACamMoveDownButton = nullptr;
  TButton* VISCACamMoveLeftButton = nullptr;
  TButton* VISCACamMoveRightButton = nullptr;
  TButton* VISCACamMoveInButton = nullptr;
  TButton* VISCACamMoveOutButton = nullptr;
  TLabel* VISCAPanSpeedLabel = nullptr;
  TScSpinEdit* VISCAPanSpeedScSpinEdit = nullptr;
  TLabel* VISCATiltSpeedLabel = nullptr;
  TScSpinEdit* VISCATiltSpeedScSpinEdit = nullptr;
  TLabel* ActiveSystemLabel = nullptr;
  TLabel* ActiveSystemNameLabel = nullptr;
  TButton* SystemControlButton = nullptr;
  // Per camera 1..7 (index 0..6): its number, its G and its P button.
  TLabel* VISCACamLabels[visca::MaxCameras] = {};
  TButton* VISCACamGoButtons[visca::MaxCameras] = {};
  TButton* VISCACamProgButtons[visca::MaxCameras] = {};

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void CameraSettingTreeViewChange(TObject* Sender, TTreeNode* Node);
  void SystemControlButtonClick(TObject* Sender);
  void ComPortScSpinEditChange(TObject* Sender);
  void ComPortDeviceComboBoxChange(TObject* Sender);
  void CommRS232SpeedComboBoxChange(TObject* Sender);
  void CommRS232BitsComboBoxChange(TObject* Sender);
  void CommRS232StopBitsComboBoxChange(TObject* Sender);
  void CommRS232ParityComboBoxChange(TObject* Sender);
  void RS232TabSheetHide(TObject* Sender);
  void StartVISCABusButtonClick(TObject* Sender);
  void VISCANumberOfCamerasLabelScNumericEditChange(TObject* Sender);
  void VISCANewPositionButtonClick(TObject* Sender);
  void VISCADeletePositionButtonClick(TObject* Sender);
  void VISCACurrentPositionUpDown1xClick(TObject* Sender, TUDBtnType Button);
  void VISCACurrentPositionUpDown5xClick(TObject* Sender, TUDBtnType Button);
  void VISCACurrentCamScSpinEditChange(TObject* Sender);
  void VISCACurrentCamScSpinEditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void VISCACurrentCamScSpinEditDblClick(TObject* Sender);
  void VISCACamMoveButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void VISCACamMoveUpButtonClick(TObject* Sender);
  void VISCACamMoveDownButtonClick(TObject* Sender);
  void VISCACamMoveLeftButtonClick(TObject* Sender);
  void VISCACamMoveRightButtonClick(TObject* Sender);
  void VISCACamMoveInButtonClick(TObject* Sender);
  void VISCACamMoveOutButtonClick(TObject* Sender);
  void VISCACamProg1ButtonClick(TObject* Sender);
  void VISCACamProg2ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void VISCACamGo1ButtonClick(TObject* Sender);
  void VISCAPanSpeedScSpinEditChange(TObject* Sender);
  void VISCATiltSpeedScSpinEditChange(TObject* Sender);
  void CameraToNeutralTimeoutScSpinEditChange(TObject* Sender);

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

  // The window half (main thread).
  int Message(const String& text, int icon, int buttons, int defaultButton);
  void BuildTree();
  void BindPresetGrid();
  void ShowSettings(const Settings& s);  // into the controls, nothing stored
  // The controls' values, with the selection of `selection`.
  Settings ControlSettings(const Settings& selection) const;
  void StoreControl(const String& name, int value);  // into the store and the mirror
  bool ConferenceRunning() const;
  // As the tree's selection says, or as for a node that is no system.
  void UpdateSystemButton(bool asPlainNode);
  void ShowActiveSystem();
  void ProbePort();
  std::array<TButton*, 6> JogButtons() const;  // up, down, left, right, in, out
  int CameraCount() const;
  void SetCameraCount(int count);
  int CurrentCamera() const;
  bool CurrentPosition(int& position) const;  // false when there is no current row
  void Jog(int pan, int tilt, TObject* button);
  void Zoom(int step);
  void EndProgramming();
  void CloseSetupBus();
  int IndexOf(TButton* const (&buttons)[visca::MaxCameras], TObject* Sender) const;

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

  // The window half's own (main thread).
  bool loading_ = false;  // controls being filled: nothing is stored
  void ShowPortDevice();
  TTreeNode* nodes_[7] = {};
  TTreeNode* selectedNode_ = nullptr;
  TNewPositionForm* newPositionDialog_ = nullptr;
  std::unique_ptr<MainThreadTimer> programmingTimer_;
  int programmingPosition_ = 0;  // the position a pending P stores into
  bool updating_ = false;        // the Update button's enumeration runs
};

extern TCameraSettingForm* CameraSettingForm;
