// The camera settings window: the tree of pages, the system choice, the
// port and its probe, the BBV position table, and the VISCA page with the
// window's own bus on which a camera is moved by hand and its position stored.
#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>

#include "cameras/NewPositionForm.h"
#include "cameras/camerasetng.h"
#include "controls/sc/ScCommon.h"
#include "controls/sc/ScEdit.h"
#include "controls/sc/ScSpnEdt.h"
#include "database/DataModule2.h"
#include "engine/regstri.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/os/serial.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/mainthread.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/stdctrls.h"
#include "platform/visual/treeview.h"
#include "engine/vclsynch.h"

namespace {

constexpr int StrCaption = 2600;
constexpr int StrPositionColumn = 2601, StrCameraColumn = 2602, StrPresetColumn = 2603, StrOtherColumn = 2;
constexpr int StrActiveSystem = 2604, StrDeactivate = 2605, StrSelect = 2606;
constexpr int StrCommunication = 2655, StrSystem = 2656;
constexpr int StrCommText = 2700, StrRS232Text = 2701, StrPortMissing = 2702, StrPortThere = 2703;
constexpr int StrPortLabel = 2704, StrSpeedLabel = 2705, StrBitsLabel = 2706, StrStopBitsLabel = 2707,
              StrParityLabel = 2708;
constexpr int StrSystemText = 2710, StrBBVText = 2711, StrVISCAText = 2712;
constexpr int StrBusControl = 2730, StrUpdate = 2731, StrCameras = 2732, StrCameraEditing = 2733;
constexpr int StrPosition = 2734, StrNew = 2735, StrDelete = 2736, StrDeleteQuestion = 2737;
constexpr int StrInvalidPosition = 2738, StrVotePosition = 2739, StrNeutralPosition = 2740;
// StrJogFirst is the first of six consecutive ids, 2742 to 2747, which FormCreate hands out in the
// order of JogButtons. StrPanSpeed takes 2748, so the run cannot grow without renumbering.
constexpr int StrCamera = 2741, StrJogFirst = 2742, StrPanSpeed = 2748, StrTiltSpeed = 2749;
constexpr int StrStartFailed = 2750, StrTimers = 2751, StrToNeutral = 2752;

// The program's message box: icons, button sets and the OK answer.
constexpr int IconInformation = 2, IconQuestion = 4, IconStop = 5;
constexpr int ButtonsOK = 0, ButtonsOKCancel = 1;
constexpr int AnswerOK = 1;

// These texts become captions in the tree, and SystemControlButtonClick stores the captions as the
// chosen brand and type. Changing one therefore changes what is written to the settings store, and
// a selection stored earlier no longer has the same text.
const char* const BBVBrand = "BBV";
const char* const BBVType = "Tx1500";
const char* const VISCABrand = "VISCA";

// The tree's nodes as built; the two selectable ones are systems.
enum NodeIndex { nComm, nRS232, nSystem, nBBV, nTx1500, nVISCA, nGenericVISCA, NodeCount };

constexpr int JogStep = 20;   // pan or tilt units per click
constexpr int ZoomStep = 25;  // zoom units per click
// Zoom refuses a step in that would pass ZoomTop, and turns a step out that would end at ZoomFloor
// or lower into 0.
constexpr int ZoomTop = 1022, ZoomFloor = 24;
constexpr int FirstPosition = 1, LastPosition = 1000;
// Both lie outside FirstPosition to LastPosition, so a number typed in the new-position dialog can
// never be taken for the vote or the neutral position, although all share one table.
constexpr int VotePosition = -1, NeutralPosition = 0;
constexpr int PresetColumnWidth = 62;  // three columns side by side in the page

using F = TCameraSettingForm;

// Ties the component and handler names in the window's description to members of this class. The
// names must match the description letter for letter. The once_flag keeps a second form from
// registering again. The numbered labels and the G and P buttons are missing from the list because
// the constructor finds them by name.
void RegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterScClasses();
    static const TRegisterClass<F, TForm> reg("TCameraSettingForm", {
        Field("CameraSettingTreeView", &F::CameraSettingTreeView),
        Field("CamerControlPageControl", &F::CamerControlPageControl),
        Field("CommTabSheet", &F::CommTabSheet),
        Field("RS232TabSheet", &F::RS232TabSheet),
        Field("SystemTabSheet", &F::SystemTabSheet),
        Field("SystemBBVTabSheet", &F::SystemBBVTabSheet),
        Field("SystemBBVTX1500TabSheet", &F::SystemBBVTX1500TabSheet),
        Field("SystemVISCATabSheet", &F::SystemVISCATabSheet),
        Field("SystemVISCAGenericTabSheet", &F::SystemVISCAGenericTabSheet),
        Field("CommunicationLabel", &F::CommunicationLabel),
        Field("CommRS232Label", &F::CommRS232Label),
        Field("ComPortLabel", &F::ComPortLabel),
        Field("ComPortScSpinEdit", &F::ComPortScSpinEdit),
        Field("ComPortDeviceComboBox", &F::ComPortDeviceComboBox),
        Field("CommRS232StatusLabel", &F::CommRS232StatusLabel),
        Field("CommRS232SpeedLabel", &F::CommRS232SpeedLabel),
        Field("CommRS232SpeedComboBox", &F::CommRS232SpeedComboBox),
        Field("CommRS232BitsLabel", &F::CommRS232BitsLabel),
        Field("CommRS232BitsComboBox", &F::CommRS232BitsComboBox),
        Field("CommRS232StopBitsLabel", &F::CommRS232StopBitsLabel),
        Field("CommRS232StopBitsComboBox", &F::CommRS232StopBitsComboBox),
        Field("CommRS232ParityLabel", &F::CommRS232ParityLabel),
        Field("CommRS232ParityComboBox", &F::CommRS232ParityComboBox),
        Field("SystemLabel", &F::SystemLabel),
        Field("SystemBBVLabel", &F::SystemBBVLabel),
        Field("SystemBBVTX1500DBGrid", &F::SystemBBVTX1500DBGrid),
        Field("VISCATabInfoLabel", &F::VISCATabInfoLabel),
        Field("VISCAHeaderLabel", &F::VISCAHeaderLabel),
        Field("VISCABusControlGroupBox", &F::VISCABusControlGroupBox),
        Field("StartVISCABusButton", &F::StartVISCABusButton),
        Field("VISCANumberOfCamerasLabel", &F::VISCANumberOfCamerasLabel),
        Field("VISCANumberOfCamerasLabelScNumericEdit", &F::VISCANumberOfCamerasLabelScNumericEdit),
        Field("VISCATimersGroupBox", &F::VISCATimersGroupBox),
        Field("CameraToNeutralTimeoutLabel", &F::CameraToNeutralTimeoutLabel),
        Field("CameraToNeutralTimeoutScSpinEdit", &F::CameraToNeutralTimeoutScSpinEdit),
        Field("VISCACamEditGroupBox", &F::VISCACamEditGroupBox),
        Field("VISCAPositionLabel", &F::VISCAPositionLabel),
        Field("VISCACurrentPositionScEdit", &F::VISCACurrentPositionScEdit),
        Field("VISCACurrentPositionUpDown1x", &F::VISCACurrentPositionUpDown1x),
        Field("VISCAUpDown1xLabel", &F::VISCAUpDown1xLabel),
        Field("VISCACurrentPositionUpDown5x", &F::VISCACurrentPositionUpDown5x),
        Field("VISCAUpDown5xLabel", &F::VISCAUpDown5xLabel),
        Field("VISCANewPositionButton", &F::VISCANewPositionButton),
        Field("VISCADeletePositionButton", &F::VISCADeletePositionButton),
        Field("VISCACurrentCamLabel", &F::VISCACurrentCamLabel),
        Field("VISCACurrentCamScSpinEdit", &F::VISCACurrentCamScSpinEdit),
        Field("VISCACamMoveUpButton", &F::VISCACamMoveUpButton),
        Field("VISCACamMoveDownButton", &F::VISCACamMoveDownButton),
        Field("VISCACamMoveLeftButton", &F::VISCACamMoveLeftButton),
        Field("VISCACamMoveRightButton", &F::VISCACamMoveRightButton),
        Field("VISCACamMoveInButton", &F::VISCACamMoveInButton),
        Field("VISCACamMoveOutButton", &F::VISCACamMoveOutButton),
        Field("VISCAPanSpeedLabel", &F::VISCAPanSpeedLabel),
        Field("VISCAPanSpeedScSpinEdit", &F::VISCAPanSpeedScSpinEdit),
        Field("VISCATiltSpeedLabel", &F::VISCATiltSpeedLabel),
        Field("VISCATiltSpeedScSpinEdit", &F::VISCATiltSpeedScSpinEdit),
        Field("ActiveSystemLabel", &F::ActiveSystemLabel),
        Field("ActiveSystemNameLabel", &F::ActiveSystemNameLabel),
        Field("SystemControlButton", &F::SystemControlButton),
        Handler("FormCreate", &F::FormCreate),
        Handler("FormShow", &F::FormShow),
        Handler("FormClose", &F::FormClose),
        Handler("FormDestroy", &F::FormDestroy),
        Handler("CameraSettingTreeViewChange", &F::CameraSettingTreeViewChange),
        Handler("SystemControlButtonClick", &F::SystemControlButtonClick),
        Handler("ComPortScSpinEditChange", &F::ComPortScSpinEditChange),
        Handler("ComPortDeviceComboBoxChange", &F::ComPortDeviceComboBoxChange),
        Handler("CommRS232SpeedComboBoxChange", &F::CommRS232SpeedComboBoxChange),
        Handler("CommRS232BitsComboBoxChange", &F::CommRS232BitsComboBoxChange),
        Handler("CommRS232StopBitsComboBoxChange", &F::CommRS232StopBitsComboBoxChange),
        Handler("CommRS232ParityComboBoxChange", &F::CommRS232ParityComboBoxChange),
        Handler("RS232TabSheetHide", &F::RS232TabSheetHide),
        Handler("StartVISCABusButtonClick", &F::StartVISCABusButtonClick),
        Handler("VISCANumberOfCamerasLabelScNumericEditChange", &F::VISCANumberOfCamerasLabelScNumericEditChange),
        Handler("VISCANewPositionButtonClick", &F::VISCANewPositionButtonClick),
        Handler("VISCADeletePositionButtonClick", &F::VISCADeletePositionButtonClick),
        Handler("VISCACurrentPositionUpDown1xClick", &F::VISCACurrentPositionUpDown1xClick),
        Handler("VISCACurrentPositionUpDown5xClick", &F::VISCACurrentPositionUpDown5xClick),
        Handler("VISCACurrentCamScSpinEditChange", &F::VISCACurrentCamScSpinEditChange),
        Handler("VISCACurrentCamScSpinEditKeyDown", &F::VISCACurrentCamScSpinEditKeyDown),
        Handler("VISCACurrentCamScSpinEditDblClick", &F::VISCACurrentCamScSpinEditDblClick),
        Handler("VISCACamMoveButtonMouseDown", &F::VISCACamMoveButtonMouseDown),
        Handler("VISCACamMoveUpButtonClick", &F::VISCACamMoveUpButtonClick),
        Handler("VISCACamMoveDownButtonClick", &F::VISCACamMoveDownButtonClick),
        Handler("VISCACamMoveLeftButtonClick", &F::VISCACamMoveLeftButtonClick),
        Handler("VISCACamMoveRightButtonClick", &F::VISCACamMoveRightButtonClick),
        Handler("VISCACamMoveInButtonClick", &F::VISCACamMoveInButtonClick),
        Handler("VISCACamMoveOutButtonClick", &F::VISCACamMoveOutButtonClick),
        Handler("VISCACamProg1ButtonClick", &F::VISCACamProg1ButtonClick),
        Handler("VISCACamProg2ButtonMouseDown", &F::VISCACamProg2ButtonMouseDown),
        Handler("VISCACamGo1ButtonClick", &F::VISCACamGo1ButtonClick),
        Handler("VISCAPanSpeedScSpinEditChange", &F::VISCAPanSpeedScSpinEditChange),
        Handler("VISCATiltSpeedScSpinEditChange", &F::VISCATiltSpeedScSpinEditChange),
        Handler("CameraToNeutralTimeoutScSpinEditChange", &F::CameraToNeutralTimeoutScSpinEditChange),
    });
  });
}

// A combo box index read from the store: one the box does not have is its default.
int IndexWithin(TComboBox* box, int index, int fallback) {
  // An empty box also gives the fallback, as no index is below a count of 0. With five entries and
  // a fallback of 4, a stored 7 or -1 becomes 4, while 0 to 4 pass unchanged.
  return index >= 0 && index < box->Items()->Count() ? index : fallback;
}

}  // namespace

// ---------------------------------------------------------------- creation

TCameraSettingForm::TCameraSettingForm(TComponent* AOwner) : TForm(AOwner) {
  // Loaded before the description is read, because FormCreate uses the name for the page header
  // and for the tree node whose caption is later stored as the type.
  CopyFixedText(GenericVISCATypeName, sizeof GenericVISCATypeName, LoadStr(2657));
  // The default pause keeps running calls queued for the main thread, so a handler that pauses can
  // be re-entered by other work of this form before it returns.
  Pause = [](DWORD ms) { SleepRunningQueuedCalls(ms); };
  // Goes through Message at the time of the failure, so a ShowMessage set after construction is
  // used as well.
  ShowFailure = [this](const String& text) { Message(text, IconInformation, ButtonsOK, 0); };
  // The class has to be registered before ReadComponentRes, which needs the names to fill the
  // members and connect the handlers.
  RegisterOnce();
  ReadComponentRes(this);
  // Component names count from 1 and the arrays from 0: index 0 holds VISCACam1Label. A name the
  // description lacks leaves a null pointer, and the handlers use these arrays without a check, so
  // all seven of each kind must exist.
  for (int k = 0; k < visca::MaxCameras; ++k) {
    VISCACamLabels[k] = dynamic_cast<TLabel*>(FindComponent(Format("VISCACam%dLabel", k + 1)));
    VISCACamGoButtons[k] = dynamic_cast<TButton*>(FindComponent(Format("VISCACamGo%dButton", k + 1)));
    VISCACamProgButtons[k] = dynamic_cast<TButton*>(FindComponent(Format("VISCACamProg%dButton", k + 1)));
  }
}

TCameraSettingForm::~TCameraSettingForm() {
  // Both drivers are taken down first, while the controls and members they report into still
  // exist. BeforeDestruction is called from this body because the destroy handler uses members of
  // this class, which are gone once the body has ended.
  StopCameraSystem();
  CloseSetupBus();
  BeforeDestruction();
  // A second instance, such as one made by a test, must not clear the global that points to
  // another form.
  if (CameraSettingForm == this) CameraSettingForm = nullptr;
}

// Asks the replaceable ShowMessage first, then the application's message box. With neither, the
// text goes to stderr and the answer is OK, so a question such as the one before a delete counts
// as confirmed when there is no Application.
int TCameraSettingForm::Message(const String& text, int icon, int buttons, int defaultButton) {
  if (ShowMessage) return ShowMessage(text, icon, buttons, defaultButton);
  if (!Application) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return AnswerOK;
  }
  int flags = buttons == ButtonsOKCancel ? int(MB_OKCANCEL) : int(MB_OK);
  flags |= icon == IconStop ? int(MB_ICONERROR) : icon == IconQuestion ? int(MB_ICONWARNING) : int(MB_ICONINFORMATION);
  // Button numbers count from 0, so 1 is the second button. With the OK and cancel pair that makes
  // cancel the one a bare Enter chooses.
  if (defaultButton == 1) flags |= int(MB_DEFBUTTON2);
  // Whatever is not IDOK, including a box closed without a choice, comes back as 2, so callers
  // compare with AnswerOK alone.
  return Application->MessageBox(text, Application->Title(), flags) == IDOK ? AnswerOK : 2;
}

void TCameraSettingForm::FormCreate(TObject*) {
  SetClientWidth(351);
  SetClientHeight(297);
  // The current place is passed as the fallback, so a start with nothing stored leaves the window
  // where the description put it.
  SetLeft(ReadRegistryInteger(regstri::CameraSettingsFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::CameraSettingsFormTop, Top()));
  SetCaption(LoadStr(StrCaption));
  // Made once and reused for each new position. The form is its owner, but FormDestroy deletes it
  // explicitly.
  newPositionDialog_ = new TNewPositionForm(this);

  CommunicationLabel->SetCaption(LoadStr(StrCommText));
  CommRS232Label->SetCaption(LoadStr(StrRS232Text));
  ComPortLabel->SetCaption(LoadStr(StrPortLabel));
  CommRS232SpeedLabel->SetCaption(LoadStr(StrSpeedLabel));
  CommRS232BitsLabel->SetCaption(LoadStr(StrBitsLabel));
  CommRS232StopBitsLabel->SetCaption(LoadStr(StrStopBitsLabel));
  CommRS232ParityLabel->SetCaption(LoadStr(StrParityLabel));
  SystemLabel->SetCaption(LoadStr(StrSystemText));
  SystemBBVLabel->SetCaption(LoadStr(StrBBVText));
  VISCATabInfoLabel->SetCaption(LoadStr(StrVISCAText));
  VISCAHeaderLabel->SetCaption(String(VISCABrand) + ", " + GenericVISCATypeName);
  VISCABusControlGroupBox->SetCaption(LoadStr(StrBusControl));
  StartVISCABusButton->SetCaption(LoadStr(StrUpdate));
  VISCANumberOfCamerasLabel->SetCaption(LoadStr(StrCameras));
  VISCACamEditGroupBox->SetCaption(LoadStr(StrCameraEditing));
  VISCAPositionLabel->SetCaption(LoadStr(StrPosition));
  VISCANewPositionButton->SetCaption(LoadStr(StrNew));
  VISCADeletePositionButton->SetCaption(LoadStr(StrDelete));
  VISCACurrentCamLabel->SetCaption(LoadStr(StrCamera));
  const auto jog = JogButtons();
  for (std::size_t i = 0; i < jog.size(); ++i) jog[i]->SetCaption(LoadStr(StrJogFirst + int(i)));
  VISCAPanSpeedLabel->SetCaption(LoadStr(StrPanSpeed));
  VISCATiltSpeedLabel->SetCaption(LoadStr(StrTiltSpeed));
  VISCATimersGroupBox->SetCaption(LoadStr(StrTimers));
  CameraToNeutralTimeoutLabel->SetCaption(LoadStr(StrToNeutral));
  ActiveSystemLabel->SetCaption(LoadStr(StrActiveSystem));
  // Measured after the caption is set, so the name follows the loaded text with a gap of 16: a
  // label 80 wide puts the name at 96.
  ActiveSystemNameLabel->SetLeft(ActiveSystemLabel->Width() + 16);

  // The tree comes first: UpdateSystemButton compares the selection with nodes_, and the last step
  // selects one of them. Selecting the communication node after the settings are in place opens
  // the window on that page with a button that fits the active system.
  BuildTree();
  LoadSettings();
  BindPresetGrid();
  CameraSettingTreeView->SetSelected(nodes_[nComm]);
  if (SplashStep) SplashStep();
}

void TCameraSettingForm::BuildTree() {
  TTreeNodes* items = CameraSettingTreeView->Items();
  items->BeginUpdate();
  items->Clear();
  nodes_[nComm] = items->AddChild(nullptr, LoadStr(StrCommunication));
  nodes_[nRS232] = items->AddChild(nodes_[nComm], "RS-232");
  nodes_[nSystem] = items->AddChild(nullptr, LoadStr(StrSystem));
  // The captions of the systems and of their parents are data as well as display, since
  // SystemControlButtonClick reads the brand from the parent and the type from the node. These
  // texts stay untranslated constants, unlike the two top nodes.
  nodes_[nBBV] = items->AddChild(nodes_[nSystem], BBVBrand);
  nodes_[nTx1500] = items->AddChild(nodes_[nBBV], BBVType);
  nodes_[nVISCA] = items->AddChild(nodes_[nSystem], VISCABrand);
  nodes_[nGenericVISCA] = items->AddChild(nodes_[nVISCA], GenericVISCATypeName);
  // The pages stand in the order of NodeIndex. The loop below pairs them by index and leaves each
  // page pointer in its node's Data, where CameraSettingTreeViewChange picks it up. A new node
  // needs an entry in both places, at the same index.
  TTabSheet* const pages[NodeCount] = {CommTabSheet,           RS232TabSheet,       SystemTabSheet,
                                       SystemBBVTabSheet,      SystemBBVTX1500TabSheet, SystemVISCATabSheet,
                                       SystemVISCAGenericTabSheet};
  for (int i = 0; i < NodeCount; ++i) nodes_[i]->Data = pages[i];
  items->EndUpdate();
  CameraSettingTreeView->FullExpand();
}

TTreeNode* TCameraSettingForm::Node(int index) const {
  return index >= 0 && index < NodeCount ? nodes_[index] : nullptr;
}

// Runs at creation and again whenever the TX1500 page is opened, so a data module that did not
// exist at first is still picked up later. An unchanged data source is not assigned again, but
// widths and titles are.
void TCameraSettingForm::BindPresetGrid() {
  TDM2* dm = DataNow();
  if (!dm) return;
  if (SystemBBVTX1500DBGrid->DataSource() != dm->CameraPresetDS)
    SystemBBVTX1500DBGrid->SetDataSource(dm->CameraPresetDS);
  for (int i = 0; i < SystemBBVTX1500DBGrid->Columns()->Count(); ++i) {
    TColumn* c = SystemBBVTX1500DBGrid->Columns(i);
    const String name = c->FieldName();
    c->SetWidth(PresetColumnWidth);
    // Titles are chosen by field name rather than by column number, so the order of the grid's
    // columns may change freely.
    c->SetTitle(LoadStr(name == "CameraPosition" ? StrPositionColumn
                        : name == "CameraNumber" ? StrCameraColumn
                        : name == "CameraPreset" ? StrPresetColumn
                                                 : StrOtherColumn));
  }
}

void TCameraSettingForm::FormShow(TObject*) {
  // The window opens with no camera known. A count of 0 switches off the jog, G and P buttons
  // until its own bus has reported a chain.
  SetCameraCount(0);
  ResetCameraStates();
  UpdateSystemButton(false);
}

void TCameraSettingForm::FormClose(TObject*, TCloseAction&) {
  if (UncheckMenu) UncheckMenu();
  // The pending P is dropped and its timer stopped before the bus goes, since no answer can arrive
  // afterwards.
  EndProgramming();
  CloseSetupBus();
}

void TCameraSettingForm::FormDestroy(TObject*) {
  if (SettingsRegistry) {
    try {
      SettingsRegistry->WriteInteger(regstri::CameraSettingsFormLeft, Left());
      SettingsRegistry->WriteInteger(regstri::CameraSettingsFormTop, Top());
    } catch (const ERegistryException&) {
      // the window's place is for the next start's convenience only
    }
  }
  // Set to null after the delete because VISCANewPositionButtonClick tests the pointer before it
  // uses the dialog.
  delete newPositionDialog_;
  newPositionDialog_ = nullptr;
}

// Calling this without a bus does nothing, so the destructor may run it after FormClose already
// has.
void TCameraSettingForm::CloseSetupBus() {
  viscacamcont* bus = SetupVISCABus;
  if (!bus) return;
  // Cleared before the port is closed: a notification delivered meanwhile then finds no bus in
  // CameraNotify and is dropped, and no handler can reach the object about to be deleted.
  SetupVISCABus = nullptr;
  bus->OpenPort(false, true);
  delete bus;
}

// ---------------------------------------------------------------- settings

void TCameraSettingForm::ShowSettings(const Settings& s) {
  // Setting a control runs its change handler, which would write the value straight back to the
  // store. StoreControl and ComPortDeviceComboBoxChange return early while this flag is up.
  loading_ = true;
  ComPortScSpinEdit->SetIntValue(s.ComPort);
  ComPortDeviceComboBox->Items()->Clear();
  for (const String& device : ListSerialDevices ? ListSerialDevices() : TSerialPort::SystemDevices())
    ComPortDeviceComboBox->Items()->Add(device);
  ShowPortDevice();
  CommRS232SpeedComboBox->SetItemIndex(IndexWithin(CommRS232SpeedComboBox, s.SpeedIndex, 4));
  CommRS232BitsComboBox->SetItemIndex(IndexWithin(CommRS232BitsComboBox, s.WordLengthIndex, 1));
  CommRS232StopBitsComboBox->SetItemIndex(IndexWithin(CommRS232StopBitsComboBox, s.StopBitsIndex, 1));
  CommRS232ParityComboBox->SetItemIndex(IndexWithin(CommRS232ParityComboBox, s.ParityIndex, 0));
  VISCAPanSpeedScSpinEdit->SetIntValue(s.PanSpeed);
  VISCATiltSpeedScSpinEdit->SetIntValue(s.TiltSpeed);
  CameraToNeutralTimeoutScSpinEdit->SetIntValue(s.ToNeutralSeconds);
  loading_ = false;
  ProbePort();
  // The name comes from GetSettings, not from the argument, so a caller has to update the mirror
  // before it shows the values. UpdateSystemButton follows because it reads the caption set here.
  ShowActiveSystem();
  UpdateSystemButton(false);
}

// Reads all the controls, not just the one that changed, so that the result is a whole set. Brand
// and type are taken over from the argument.
TCameraSettingForm::Settings TCameraSettingForm::ControlSettings(const Settings& selection) const {
  Settings s = selection;  // brand and type are not a control's
  s.ComPort = ComPortScSpinEdit->GetIntValue();
  s.SpeedIndex = CommRS232SpeedComboBox->ItemIndex();
  s.WordLengthIndex = CommRS232BitsComboBox->ItemIndex();
  s.StopBitsIndex = CommRS232StopBitsComboBox->ItemIndex();
  s.ParityIndex = CommRS232ParityComboBox->ItemIndex();
  s.PanSpeed = VISCAPanSpeedScSpinEdit->GetIntValue();
  s.TiltSpeed = VISCATiltSpeedScSpinEdit->GetIntValue();
  s.ToNeutralSeconds = CameraToNeutralTimeoutScSpinEdit->GetIntValue();
  return s;
}

// Common end of the change handlers: the value goes into the settings store and then into the
// mirror. If the store refuses it, the failure is printed and the mirror still takes the value, so
// it holds for this run.
void TCameraSettingForm::StoreControl(const String& name, int value) {
  if (loading_) return;
  if (SettingsRegistry) {
    try {
      SettingsRegistry->WriteInteger(name, value);
    } catch (const ERegistryException& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
  // The controls are read before the lock is taken, which keeps it to the single assignment that
  // other threads could otherwise see half done.
  const Settings now = ControlSettings(GetSettings());
  std::lock_guard<TCriticalSection> hold(lock_);
  settings_ = now;
}

void TCameraSettingForm::ComPortScSpinEditChange(TObject*) {
  StoreControl(regstri::CameraCommunicationRS232Port, ComPortScSpinEdit->GetIntValue());
  // Filling in the new port's device must not count as the operator's choice, or it would be
  // stored as one. The old flag is put back instead of false, because this handler also runs
  // inside ShowSettings, where storing has to stay off until the last control is filled.
  const bool wasLoading = loading_;
  loading_ = true;
  ShowPortDevice();
  loading_ = wasLoading;
  ProbePort();
}

void TCameraSettingForm::ShowPortDevice() {
  ComPortDeviceComboBox->SetText(TSerialPort::DeviceOfPort(ComPortScSpinEdit->GetIntValue(), SettingsRegistry));
}

// Like every control of this window, the device is stored as it is chosen.
void TCameraSettingForm::ComPortDeviceComboBoxChange(TObject*) {
  if (loading_ || !SettingsRegistry) return;
  const String name = TSerialPort::DeviceSettingName(ComPortScSpinEdit->GetIntValue());
  const String device = Trim(ComPortDeviceComboBox->Text());
  try {
    // An emptied field removes the port's entry instead of storing an empty path. Surrounding
    // blanks were trimmed, so a field of spaces counts as empty.
    if (device.empty()) SettingsRegistry->DeleteValue(name);
    else SettingsRegistry->WriteString(name, device);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  ProbePort();
}

// Called after a change of the port number or its device and after the controls are filled, so the
// status line speaks of the port now shown.
void TCameraSettingForm::ProbePort() {
  // The probe holds the port only for the moment of the question.
  const bool there = TSerialPort::Probe(ComPortScSpinEdit->GetIntValue(), SettingsRegistry);
  CommRS232StatusLabel->SetCaption(LoadStr(there ? StrPortThere : StrPortMissing));
  CommRS232StatusLabel->Font()->SetColor(there ? clGreen : clRed);
}

// This and the three handlers below store the index in the combo box, not the rate or the setting
// itself. Reordering the entries of a box would change the meaning of numbers already stored.
void TCameraSettingForm::CommRS232SpeedComboBoxChange(TObject*) {
  StoreControl(regstri::CameraCommunicationRS232Speed, CommRS232SpeedComboBox->ItemIndex());
}
void TCameraSettingForm::CommRS232BitsComboBoxChange(TObject*) {
  StoreControl(regstri::CameraCommunicationRS232Wordlength, CommRS232BitsComboBox->ItemIndex());
}
void TCameraSettingForm::CommRS232StopBitsComboBoxChange(TObject*) {
  StoreControl(regstri::CameraCommunicationRS232Stopbits, CommRS232StopBitsComboBox->ItemIndex());
}
void TCameraSettingForm::CommRS232ParityComboBoxChange(TObject*) {
  StoreControl(regstri::CameraCommunicationRS232Parity, CommRS232ParityComboBox->ItemIndex());
}
void TCameraSettingForm::VISCAPanSpeedScSpinEditChange(TObject*) {
  StoreControl(regstri::VISCAPanSpeed, VISCAPanSpeedScSpinEdit->GetIntValue());
}
void TCameraSettingForm::VISCATiltSpeedScSpinEditChange(TObject*) {
  StoreControl(regstri::VISCATiltSpeed, VISCATiltSpeedScSpinEdit->GetIntValue());
}
void TCameraSettingForm::CameraToNeutralTimeoutScSpinEditChange(TObject*) {
  StoreControl(regstri::VISCAToNeutralTimeout, CameraToNeutralTimeoutScSpinEdit->GetIntValue());
}

void TCameraSettingForm::RS232TabSheetHide(TObject*) {
  // A running BBV controller gets the port settings when the page is left, not at each single
  // change. The copy is made before the lock is taken; the driver pointer is tested and used under
  // it, because a stop detaches the driver there.
  const Settings s = GetSettings();
  std::lock_guard<TCriticalSection> hold(lock_);
  if (ConferenceBBVController)
    ConferenceBBVController->SetPortSettings(s.ComPort, s.SpeedIndex, s.WordLengthIndex, s.StopBitsIndex,
                                             s.ParityIndex, 0);
}

// ---------------------------------------------------------------- tree and system

void TCameraSettingForm::CameraSettingTreeViewChange(TObject*, TTreeNode* Node) {
  if (!Node) return;
  if (auto* page = static_cast<TTabSheet*>(Node->Data)) {
    if (page == SystemBBVTX1500TabSheet) BindPresetGrid();
    CamerControlPageControl->SetActivePage(page);
  }
  // Remembered before the button is updated, since both UpdateSystemButton and a later click go by
  // selectedNode_ and not by the tree.
  selectedNode_ = Node;
  UpdateSystemButton(false);
}

// Without a ConferenceState callback no conference counts as running, which leaves the system
// choice open.
bool TCameraSettingForm::ConferenceRunning() const { return ConferenceState && ConferenceState() == 1; }

// The button's Tag tells the click what to do: 1 selects the chosen node, 0 deactivates. With
// Tx1500 chosen it offers selection; the click stores the system and calls this with true, so the
// same node now offers deactivation. A second click finds Tag 0, stores an empty pair, and the
// button ends disabled because no system is active.
void TCameraSettingForm::UpdateSystemButton(bool asPlainNode) {
  SystemControlButton->SetCaption(LoadStr(StrDeactivate));
  SystemControlButton->Tag = 0;
  SystemControlButton->SetEnabled(true);
  if (ConferenceRunning()) {
    SystemControlButton->SetEnabled(false);
    return;
  }
  if (!asPlainNode && (selectedNode_ == nodes_[nTx1500] || selectedNode_ == nodes_[nGenericVISCA])) {
    SystemControlButton->SetCaption(LoadStr(StrSelect));
    SystemControlButton->Tag = 1;
    return;
  }
  // With no active system there is nothing to deactivate.
  if (ActiveSystemNameLabel->Caption().empty()) SystemControlButton->SetEnabled(false);
}

void TCameraSettingForm::ShowActiveSystem() {
  const Settings s = GetSettings();
  // A system counts as active only with both parts present; half a stored pair shows as none.
  ActiveSystemNameLabel->SetCaption(s.Brand.empty() || s.Type.empty() ? String() : s.Brand + ", " + s.Type);
}

void TCameraSettingForm::SystemControlButtonClick(TObject*) {
  // The system a running conference uses stays until its stop.
  if (ConferenceRunning()) {
    // The conference may have started after the button was last drawn, so the click checks again
    // and brings the button up to date instead of acting.
    UpdateSystemButton(false);
    return;
  }
  // Left empty unless a selection is asked for, and the empty pair written below is what
  // deactivation means.
  String brand, type;
  if (SystemControlButton->Tag == 1 && selectedNode_ && selectedNode_->Parent()) {
    type = selectedNode_->Text();
    brand = selectedNode_->Parent()->Text();
  }
  if (SettingsRegistry) {
    try {
      SettingsRegistry->WriteString(regstri::SelectedCameraSystemBrand, brand);
      SettingsRegistry->WriteString(regstri::SelectedCameraSystemType, type);
    } catch (const ERegistryException& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
  {
    // Brand and type change together under one lock, so another thread cannot read the new brand
    // with the old type.
    std::lock_guard<TCriticalSection> hold(lock_);
    settings_.Brand = brand;
    settings_.Type = type;
  }
  ShowActiveSystem();
  UpdateSystemButton(true);
}

// ---------------------------------------------------------------- VISCA page

std::array<TButton*, 6> TCameraSettingForm::JogButtons() const {
  // The order is fixed by the caption ids that start at StrJogFirst; swapping two buttons here
  // would swap their texts.
  return {VISCACamMoveUpButton,    VISCACamMoveDownButton, VISCACamMoveLeftButton,
          VISCACamMoveRightButton, VISCACamMoveInButton,   VISCACamMoveOutButton};
}

// The count field itself holds the number of cameras; no separate member has to be kept in step
// with it.
int TCameraSettingForm::CameraCount() const { return VISCANumberOfCamerasLabelScNumericEdit->GetIntValue(); }

void TCameraSettingForm::SetCameraCount(int count) {
  // Taken before the assignment to tell whether the control's own change event will run. Going
  // from 0 to 0 changes no text and raises none, yet FormShow and the Update button rely on the
  // handler to reset the page, so it is then called directly.
  const String before = VISCANumberOfCamerasLabelScNumericEdit->Text();
  VISCANumberOfCamerasLabelScNumericEdit->SetIntValue(count);
  // Its change handler runs at once, also when the text stays the same.
  if (VISCANumberOfCamerasLabelScNumericEdit->Text() == before)
    VISCANumberOfCamerasLabelScNumericEditChange(VISCANumberOfCamerasLabelScNumericEdit);
}

int TCameraSettingForm::CurrentCamera() const { return VISCACurrentCamScSpinEdit->GetIntValue(); }

// The number comes from the table's current row, as the field on the page shows words for the vote
// and neutral positions. On false the argument keeps its old value.
bool TCameraSettingForm::CurrentPosition(int& position) const {
  TDM2* dm = DataNow();
  if (!dm || !dm->VISCAPresetTable->Active() || dm->VISCAPresetTable->IsEmpty()) return false;
  position = static_cast<int>(dm->VISCAPresetTable->FieldByName("VISCAPosition")->AsInteger());
  return true;
}

void TCameraSettingForm::StartVISCABusButtonClick(TObject*) {
  // The old count goes at once, so that no camera can be moved or programmed while the chain is
  // being enumerated again.
  SetCameraCount(0);
  EndProgramming();
  if (!SetupVISCABus) {
    // Held locally until the port is open. SetupVISCABus therefore never names a bus whose port
    // failed, and notifications before that point are ignored. The notifier goes in before Resume,
    // so that it is in place from the start.
    auto bus = std::make_unique<viscacamcont>(true);
    if (SetupBusNotifier) bus->SetNotifier(SetupBusNotifier);
    bus->Resume();
    bus->SetPortNumber(ComPortScSpinEdit->GetIntValue());
    if (!bus->OpenPort(true, true)) {
      // The failed driver is deleted before the message box opens, so it does not linger while the
      // operator reads the text.
      bus.reset();
      Message(LoadStr(StrStartFailed), IconInformation, ButtonsOK, 0);
      return;
    }
    // A later press keeps this bus and just enumerates again, so a port number changed meanwhile
    // takes effect after the window has been closed and the bus made anew.
    SetupVISCABus = bus.release();
  }
  // The count comes later, as the chain's notification.
  SetupVISCABus->InitializeBus();
  if (Pause) Pause(250);
}

void TCameraSettingForm::VISCANumberOfCamerasLabelScNumericEditChange(TObject*) {
  // The field can hold a number beyond the seven cameras the arrays have room for, so it is
  // clamped before it is used.
  const int count = std::clamp(CameraCount(), 0, int(visca::MaxCameras));
  for (int k = 0; k < visca::MaxCameras; ++k) {
    VISCACamLabels[k]->Font()->SetColor(k < count ? clGreen : clBlack);
    VISCACamLabels[k]->Font()->SetStyle({});
    VISCACamProgButtons[k]->SetEnabled(k < count);
  }
  if (count > 0) {
    // The upper limit is widened first, then the value set, then the lower limit raised. Coming
    // from 0..0, setting 1 before the maximum would put the value outside its range.
    VISCACurrentCamScSpinEdit->SetMax(count);
    VISCACurrentCamScSpinEdit->SetIntValue(1);
    VISCACurrentCamScSpinEdit->SetMin(1);
  } else {
    // The reverse order for the way down: from 1..3 with camera 2 chosen, the minimum must reach 0
    // before the value can, and the maximum closes the range last.
    VISCACurrentCamScSpinEdit->SetMin(0);
    VISCACurrentCamScSpinEdit->SetIntValue(0);
    VISCACurrentCamScSpinEdit->SetMax(0);
  }
  for (TButton* b : JogButtons()) b->SetEnabled(count > 0);
  // Called directly because the label styles were just cleared, and the spin edit may have kept
  // its value without a change event.
  VISCACurrentCamScSpinEditChange(VISCACurrentCamScSpinEdit);
  ShowCurrentPosition();
}

void TCameraSettingForm::ShowCurrentPosition() {
  // All G buttons go off first, so the early return without a current row leaves none usable.
  for (TButton* g : VISCACamGoButtons) g->SetEnabled(false);
  int position = 0;
  if (!CurrentPosition(position)) {
    VISCACurrentPositionScEdit->SetText(String());
    return;
  }
  VISCACurrentPositionScEdit->SetText(position == VotePosition      ? LoadStr(StrVotePosition)
                                      : position == NeutralPosition ? LoadStr(StrNeutralPosition)
                                                                    : IntToStr(position));
  // Only the cameras on the bus can be sent anywhere.
  const int count = std::min(CameraCount(), int(visca::MaxCameras));
  // CurrentPosition has succeeded, so the data module exists and its table is open with a row.
  TTable& t = *DataNow()->VISCAPresetTable;
  for (int k = 1; k <= count; ++k)
    VISCACamGoButtons[k - 1]->SetEnabled(t.FieldByName(TDM2::VISCAField(k, "Programmed"))->AsInteger() != 0);
}

void TCameraSettingForm::VISCANewPositionButtonClick(TObject*) {
  TDM2* dm = DataNow();
  if (!newPositionDialog_ || !dm || !dm->VISCAPresetTable->Active()) return;
  TNewPositionForm& d = *newPositionDialog_;
  const int answer = RunNewPositionDialog ? RunNewPositionDialog(d) : d.ShowModal();
  if (answer != mrOk) return;
  // Neutral is the answer unless another choice is found: the vote button gives -1, and the number
  // field is read and checked when neither button is chosen.
  int position = NeutralPosition;
  if (d.NewVotePositionRadioButton->Checked()) {
    position = VotePosition;
  } else if (!d.NewNeutralPositionRadioButton->Checked()) {
    position = d.ScNumericEdit->GetIntValue();
    if (position < FirstPosition || position > LastPosition) {
      Message(LoadStr(StrInvalidPosition), IconStop, ButtonsOK, 0);
      return;
    }
  }
  // A position that already exists is not added twice; the search has moved to it and it is simply
  // shown. A new row starts with all seven cameras marked as not programmed, and is located again
  // after Post so that it becomes the current one.
  if (!dm->LocateVISCAPosition(position, false)) {
    TTable& t = *dm->VISCAPresetTable;
    t.Append();
    t.FieldByName("VISCAPosition")->SetAsInteger(position);
    for (int k = 1; k <= visca::MaxCameras; ++k) t.FieldByName(TDM2::VISCAField(k, "Programmed"))->SetAsInteger(0);
    t.Post();
    dm->LocateVISCAPosition(position, false);
  }
  ShowCurrentPosition();
}

void TCameraSettingForm::VISCADeletePositionButtonClick(TObject*) {
  TDM2* dm = DataNow();
  if (!dm || !dm->VISCAPresetTable->Active() || dm->VISCAPresetTable->IsEmpty()) return;
  // Button 1, cancel, is the default, so a bare Enter keeps the row.
  if (Message(LoadStr(StrDeleteQuestion), IconQuestion, ButtonsOKCancel, 1) != AnswerOK) return;
  TTable& t = *dm->VISCAPresetTable;
  t.DisableControls();
  t.Delete();
  t.EnableControls();
  ShowCurrentPosition();
}

void TCameraSettingForm::VISCACurrentPositionUpDown1xClick(TObject*, TUDBtnType Button) {
  if (TDM2* dm = DataNow()) {
    if (Button == btNext) dm->StepVISCAPositionsForward(1);
    else dm->StepVISCAPositionsBack(1);
  }
  // Also reached without a data module, in which case the field is emptied and the G buttons go
  // off.
  ShowCurrentPosition();
}

void TCameraSettingForm::VISCACurrentPositionUpDown5xClick(TObject*, TUDBtnType Button) {
  if (TDM2* dm = DataNow()) {
    if (Button == btNext) dm->StepVISCAPositionsForward(5);
    else dm->StepVISCAPositionsBack(5);
  }
  ShowCurrentPosition();
}

void TCameraSettingForm::VISCACurrentCamScSpinEditChange(TObject*) {
  const int camera = CurrentCamera();
  for (int k = 0; k < visca::MaxCameras; ++k)
    VISCACamLabels[k]->Font()->SetStyle(k + 1 == camera ? TFontStyles{fsBold, fsUnderline} : TFontStyles{});
}

void TCameraSettingForm::VISCACurrentCamScSpinEditKeyDown(TObject*, WORD& Key, TShiftState) {
  // A key set to 0 is swallowed, so the arrows step the camera number within the limits set by the
  // count handler while other keys do nothing.
  if (Key != VK_UP && Key != VK_DOWN) Key = 0;
}

void TCameraSettingForm::VISCACurrentCamScSpinEditDblClick(TObject*) {
  const int camera = CurrentCamera();
  if (!SetupVISCABus || camera < 1) return;
  SetupVISCABus->Home(camera);
  SetupVISCABus->ZoomDirect(camera, 0);
}

void TCameraSettingForm::VISCACamMoveButtonMouseDown(TObject* Sender, TMouseButton, TShiftState Shift, int, int) {
  // A click event carries no Shift state, so the mouse press, which comes first, leaves the factor
  // in the button's Tag for TakeStepFactor.
  if (auto* b = dynamic_cast<TComponent*>(Sender)) b->Tag = Shift.Contains(ssShift) ? 3 : 1;
}

// The step a jog button gives: three times with Shift held when it was
// pressed. A click from the keyboard is one step.
static int TakeStepFactor(TObject* Sender) {
  auto* b = dynamic_cast<TComponent*>(Sender);
  if (!b) return 1;
  const int factor = b->Tag == 3 ? 3 : 1;
  // The factor is used up at once. Otherwise a keyboard click, which has no mouse press before it,
  // would repeat the earlier triple step.
  b->Tag = 1;
  return factor;
}

void TCameraSettingForm::Jog(int pan, int tilt, TObject* Sender) {
  // Taken before the checks, so a Shift press made without a bus does not carry over to a later
  // click.
  const int factor = TakeStepFactor(Sender);
  const int camera = CurrentCamera();
  if (!SetupVISCABus || camera < 1) return;
  const Settings s = GetSettings();
  // The false asks for a move relative to where the camera stands; the G button passes true for a
  // stored position. Left with Shift held gives a pan of -20 * 3 = -60 and a tilt of 0.
  SetupVISCABus->PanTiltDrive(camera, false, static_cast<BYTE>(s.PanSpeed), static_cast<BYTE>(s.TiltSpeed),
                              static_cast<std::int16_t>(pan * factor), static_cast<std::int16_t>(tilt * factor));
}

void TCameraSettingForm::VISCACamMoveUpButtonClick(TObject* Sender) { Jog(0, JogStep, Sender); }
void TCameraSettingForm::VISCACamMoveDownButtonClick(TObject* Sender) { Jog(0, -JogStep, Sender); }
void TCameraSettingForm::VISCACamMoveLeftButtonClick(TObject* Sender) { Jog(-JogStep, 0, Sender); }
void TCameraSettingForm::VISCACamMoveRightButtonClick(TObject* Sender) { Jog(JogStep, 0, Sender); }

void TCameraSettingForm::Zoom(int step) {
  const int camera = CurrentCamera();
  if (!SetupVISCABus || camera < 1 || camera > visca::MaxCameras) return;
  // The target is computed from the zoom last reported, not from the one last commanded, so this
  // value must be current before each step.
  const int zoom = CameraPositions[camera - 1].zoom;
  int target;
  if (step > 0) {
    // A step that would pass the top is refused whole, not shortened: from 997 a step of 25
    // reaches 1022 and is sent, from 998 nothing is.
    if (zoom + step > ZoomTop) return;
    target = zoom + step;
  } else {
    // From 50 a step of -25 gives 25. From 49 it would give 24, which is not above the floor, so
    // the camera is sent to 0.
    target = zoom + step > ZoomFloor ? zoom + step : 0;
  }
  // The buttons come back with the camera's next zoom answer; a command the
  // driver refused brings none.
  if (!SetupVISCABus->ZoomDirect(camera, static_cast<WORD>(target))) return;
  // A second click before the answer would compute from the old zoom and ask for the same target
  // again.
  VISCACamMoveInButton->SetEnabled(false);
  VISCACamMoveOutButton->SetEnabled(false);
}

void TCameraSettingForm::VISCACamMoveInButtonClick(TObject* Sender) { Zoom(ZoomStep * TakeStepFactor(Sender)); }
void TCameraSettingForm::VISCACamMoveOutButtonClick(TObject* Sender) { Zoom(-ZoomStep * TakeStepFactor(Sender)); }

// Turns the clicked button into a camera index, which lets one handler serve all seven buttons; -1
// means the sender is none of them.
int TCameraSettingForm::IndexOf(TButton* const (&buttons)[visca::MaxCameras], TObject* Sender) const {
  for (int k = 0; k < visca::MaxCameras; ++k)
    if (buttons[k] == Sender) return k;
  return -1;
}

void TCameraSettingForm::VISCACamProg2ButtonMouseDown(TObject* Sender, TMouseButton, TShiftState Shift, int, int) {
  // Shift at the mouse press makes the P button clear the camera's preset instead of storing one.
  // The click that follows reads and resets this mark.
  if (auto* b = dynamic_cast<TComponent*>(Sender)) b->Tag = Shift.Contains(ssShift) ? 1 : 0;
}

void TCameraSettingForm::VISCACamProg1ButtonClick(TObject* Sender) {
  const int index = IndexOf(VISCACamProgButtons, Sender);
  if (index < 0) return;
  TButton* button = VISCACamProgButtons[index];
  const bool clear = button->Tag == 1;
  button->Tag = 0;  // a click from the keyboard programs
  // One camera is programmed at a time, as there is a single pending camera and position. The
  // Shift mark has already been reset, so a press ignored here leaves nothing behind.
  if (ProgrammingCamera != 0) return;
  const int camera = index + 1;
  TDM2* dm = DataNow();
  int position = 0;
  if (!dm || !CurrentPosition(position)) return;
  // Clearing touches just the table, so it works without a bus.
  if (clear) {
    dm->ClearVISCAPreset(camera);
    ShowCurrentPosition();
    return;
  }
  if (!SetupVISCABus) return;
  // Both are set before the inquiry goes out, so that the answer finds them. The position is kept
  // because the operator may step to another row before it comes.
  ProgrammingCamera = camera;
  programmingPosition_ = position;
  // A refused inquiry brings no answer: nothing waits for one.
  if (!SetupVISCABus->InquirePanTilt(camera)) {
    ProgrammingCamera = 0;
    return;
  }
  if (!programmingTimer_) {
    programmingTimer_ = std::make_unique<MainThreadTimer>();
    // The timer is made at the first P and then reused. EndProgramming disables it, so it fires at
    // most once for each press.
    programmingTimer_->OnTimer = [this] { EndProgramming(); };
  }
  programmingTimer_->SetInterval(ProgrammingTimeoutMs);
  programmingTimer_->SetEnabled(true);
}

// Ends the wait for a P, whether by answer, timeout, a new enumeration or the window closing. It
// may run with nothing pending.
void TCameraSettingForm::EndProgramming() {
  ProgrammingCamera = 0;
  if (programmingTimer_) programmingTimer_->SetEnabled(false);
  // A zoom whose answer was lost would hold the zoom buttons as well.
  const bool cameras = CameraCount() > 0;
  VISCACamMoveInButton->SetEnabled(cameras);
  VISCACamMoveOutButton->SetEnabled(cameras);
}

void TCameraSettingForm::VISCACamGo1ButtonClick(TObject* Sender) {
  const int index = IndexOf(VISCACamGoButtons, Sender);
  TDM2* dm = DataNow();
  int position = 0;
  // G works on the row current at the click. The button is enabled only for a programmed camera on
  // the bus, so the programmed mark is not checked again here.
  if (index < 0 || !SetupVISCABus || !dm || !CurrentPosition(position)) return;
  const int camera = index + 1;
  WORD zoom = 0;
  std::int16_t pan = 0, tilt = 0;
  dm->ReadVISCAPreset(camera, zoom, pan, tilt);
  const Settings s = GetSettings();
  SetupVISCABus->PanTiltDrive(camera, true, static_cast<BYTE>(s.PanSpeed), static_cast<BYTE>(s.TiltSpeed), pan,
                              tilt);
  SetupVISCABus->ZoomDirect(camera, zoom);
}

// ---------------------------------------------------------------- notifications of the window's bus

namespace {
// Four answer bytes, each a nibble, high first.
std::int16_t Nibbles(const std::vector<BYTE>& data, std::size_t at) {
  // Each byte gives its low four bits. The bytes 0F 0F 0E 0C make FFEC, which as a signed 16-bit
  // number is -20; 00 00 03 0C make 60. Missing bytes would shorten the number, so the callers
  // check the length first.
  unsigned v = 0;
  for (std::size_t i = at; i < at + 4 && i < data.size(); ++i) v = (v << 4) | (data[i] & 0x0F);
  return static_cast<std::int16_t>(v);
}
}  // namespace

void TCameraSettingForm::CameraNotifyCall(std::int32_t, std::int32_t, const SynchData& notification) {
  if (notification) CameraNotify(*static_cast<const camera_notification*>(notification.get()));
}

void TCameraSettingForm::CameraNotify(const camera_notification& n) {
  viscacamcont* bus = SetupVISCABus;
  // Notifications are queued, so one may still arrive after the window's bus was closed.
  if (!bus) return;
  switch (n.Kind) {
    case 0: {
      // The count goes through the field and its handler, which resets the buttons. Old positions
      // are cleared before the inquiries, so a camera that does not answer shows zeros rather than
      // the values of an earlier chain.
      SetCameraCount(bus->CameraCount());
      for (CameraPosition& p : CameraPositions) p = CameraPosition{};
      const int count = CameraCount();
      for (int camera = 1; camera <= count && camera <= visca::MaxCameras; ++camera) {
        bus->InquireZoom(camera);
        bus->InquirePanTilt(camera);
      }
      return;
    }
    case 4:
      // The camera number sits above the low byte: 770 is 3 * 256 + 2 and means camera 3. The new
      // zoom is asked for because the command's completion does not carry it.
      bus->InquireZoom(n.Data / 256);
      return;
    case visca::kZoomInquiry:
      // A nonzero Data, a camera outside 1..7 or a short reply is dropped before it can index the
      // array or spoil a known zoom.
      if (n.Data != 0 || n.Camera < 1 || n.Camera > visca::MaxCameras || n.Reply.size() < 4) return;
      CameraPositions[n.Camera - 1].zoom = Nibbles(n.Reply, 0);
      VISCACamMoveInButton->SetEnabled(true);
      VISCACamMoveOutButton->SetEnabled(true);
      return;
    case visca::kPanTiltInquiry: {
      // Eight bytes are needed: the first four are the pan, the next four the tilt.
      if (n.Data != 0 || n.Camera < 1 || n.Camera > visca::MaxCameras || n.Reply.size() < 8) return;
      CameraPosition& p = CameraPositions[n.Camera - 1];
      p.pan = Nibbles(n.Reply, 0);
      p.tilt = Nibbles(n.Reply, 4);
      // Only the camera being programmed stores: another camera's answer is
      // its own position, not the one the operator asked for.
      if (ProgrammingCamera != n.Camera) return;
      // Into the position where P was pressed, even when the operator has
      // stepped on meanwhile; one deleted since stores nothing.
      if (TDM2* dm = DataNow()) {
        int shown = 0;
        const bool any = CurrentPosition(shown);
        // If P was pressed at position 12 and the operator now stands on 15, shown is 15, so 12 is
        // located, stored into and left again for 15. If 12 was deleted, the search fails and
        // nothing is stored. An empty table skips the search altogether.
        const bool there = any && (shown == programmingPosition_ || dm->LocateVISCAPosition(programmingPosition_, false));
        // The zoom stored is the one last reported, since this answer brings just pan and tilt.
        if (there) dm->StoreVISCAPreset(n.Camera, static_cast<WORD>(p.zoom), p.pan, p.tilt);
        if (any && shown != programmingPosition_) dm->LocateVISCAPosition(shown, false);
      }
      EndProgramming();
      // Redrawn after storing, so that the G button of a camera programmed for the first time
      // becomes usable.
      ShowCurrentPosition();
      return;
    }
    default:
      return;
  }
}
