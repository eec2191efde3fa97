// The camera settings window over the simulated VISCA chain and preset
// tables: the system choice and its lock during a conference, the port probe,
// the settings kept in the store, the position table, jog, zoom, P and G on
// the window's own bus, a P that loses its answer; then a system chosen in
// the window, stored, and started by a conference after a restart.
#include "cameras/camerasetng.h"

#include <gtest/gtest.h>

#include <QImage>

#include <deque>
#include <memory>

#include "cameras/NewPositionForm.h"
#include "controls/sc/ScEdit.h"
#include "controls/sc/ScSpnEdt.h"
#include "database/DataModule2.h"
#include "engine/confcont.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/runtime/mainthread.h"
#include "platform/runtime/strings.h"
#include "platform/visual/stdctrls.h"
#include "platform/visual/treeview.h"
#include "sim/simlink.h"
#include "sim/viscachain.h"
#include "tests/cameras/camera_fixture.h"
#include "tests/engine/confcont_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"

namespace {

using namespace std::chrono_literals;
using F = TCameraSettingForm;
using Bytes = std::vector<BYTE>;

// SetUp names the simulated chain's path for this port, so a window left at its default port talks
// to the simulation.
constexpr int VISCAPort = 2;  // the window's default port
// The values are the node numbers given to win->Node(). The page and name arrays of the tree test
// are indexed by them and loops run from nComm to nGenericVISCA, so a new node must keep the order
// here and in those arrays.
enum { nComm, nRS232, nSystem, nBBV, nTx1500, nVISCA, nGenericVISCA };

// What the operator answers in the new-position dialog.
struct NewPosition {
  // The dialog hook copies number into the edit for each kind; tests leave it 0 for Vote and
  // Neutral. With ok false the hook returns mrCancel after filling in the dialog, as if the
  // operator had typed and then cancelled.
  enum Kind { Vote, Neutral, Numbered } kind = Numbered;
  int number = 0;
  bool ok = true;
};

// Fixture that owns one window and everything it is connected to. The window is not made in SetUp
// but by the first Show or Make, so a test can first write stored settings or fill devices and
// have the window find them.
class SettingsWindow : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running, so no test works against a chain that
  // did not start.
  void SetUp() override {
    ASSERT_TRUE(chain.Start()) << chain.Error();
    settings.NamePort(VISCAPort, chain.SlavePath());
  }
  // The first Pump delivers queued bus notifications while the window still exists. The second
  // runs those queued up to the deletion: they hold a pointer to this fixture and must run before
  // it goes, and find win null.
  void TearDown() override {
    winharness::Pump();
    delete win;
    win = nullptr;
    winharness::Pump();
  }
  // Every hook is in place before AfterConstruction, which loads the stored settings, so whatever
  // it calls already reaches the fixture.
  void Make() {
    win = new F(nullptr);
    win->DataModule = &tables.dm;
    win->Pause = nullptr;
    // The message is recorded instead of shown. The result is read from answer at the time of the
    // call, so a test can change the operator's reply between two messages.
    win->ShowMessage = [this](const String& text, int icon, int, int) {
      messages.push_back(text);
      icons.push_back(icon);
      return answer;
    };
    // Fills in the dialog from next and returns at once without a modal loop. Comparing kind three
    // times leaves exactly one radio button checked.
    win->RunNewPositionDialog = [this](TNewPositionForm& d) {
      d.NewVotePositionRadioButton->SetChecked(next.kind == NewPosition::Vote);
      d.NewNeutralPositionRadioButton->SetChecked(next.kind == NewPosition::Neutral);
      d.NewPositionRadioButton->SetChecked(next.kind == NewPosition::Numbered);
      d.ScNumericEdit->SetIntValue(next.number);
      return next.ok ? int(mrOk) : int(mrCancel);
    };
    win->ConferenceState = [this] { return conferenceState; };
    win->UncheckMenu = [this] { ++unchecked; };
    win->SplashStep = [this] { ++splashSteps; };
    win->ListSerialDevices = [this] { return devices; };
    // The notifications reach the window on the main thread, as the call
    // queue brings them.
    win->SetupBusNotifier = [this](const camera_notification& n) {
      // The notification is captured by value because the call runs later, after the caller's
      // object may be gone. For the same reason win is tested at delivery and not when the call is
      // queued.
      PostToMainThread([this, n] {
        if (win) win->CameraNotify(n);
      });
    };
    win->AfterConstruction();
  }
  // Makes the window on the first call; later calls show the same window again, with whatever
  // state it kept.
  void Show() {
    if (!win) Make();
    winharness::ShowAndWait(win);
  }
  void Select(int node) { win->CameraSettingTreeView->SetSelected(win->Node(node)); }
  // The Update button, then the count and the cameras' positions.
  void Update(int cameras = 3) {
    // The button sits on the generic VISCA page, so that page is brought up before the click.
    Select(nGenericVISCA);
    winharness::Click(win->StartVISCABusButton);
    // The count alone is not enough: the zoom buttons open separately, and tests press them right
    // after Update. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(testsupport::PumpUntil([&] {
      return win->VISCANumberOfCamerasLabelScNumericEdit->GetIntValue() == cameras &&
             win->VISCACamMoveInButton->Enabled();
    }));
    // Each camera's zoom and pan/tilt answers are in.
    ASSERT_TRUE(chain.WaitForSent(std::size_t(2 + 2 * cameras), 20s));
    // The chain having sent its answers does not mean that the window has handled them; they still
    // come through the main thread's queue.
    Settle();
  }
  // Lets the chain's answers reach the window.
  void Settle() {
    // The condition is nothing but the clock, so this pumps for 200 ms whatever arrives. It suits
    // places where there is no state to wait for, such as checking that nothing happened.
    const auto until = GetTickCount() + 200;
    testsupport::PumpUntil([&] { return GetTickCount() >= until; });
  }
  int Position() const {
    return int(tables.dm.VISCAPresetTable->FieldByName("VISCAPosition")->AsInteger());
  }
  // Reads the row the table stands on, so the caller must first locate or add the position it
  // means. The camera number counts from 1.
  int Programmed(int camera) const {
    return int(tables.dm.VISCAPresetTable->FieldByName(TDM2::VISCAField(camera, "Programmed"))->AsInteger());
  }
  // Sets the dialog's answer and calls the button's handler directly. Afterwards the table and the
  // window stand on the position, whether it was new or already there; a refused number adds no
  // row.
  void AddPosition(NewPosition::Kind kind, int number = 0) {
    next = {kind, number, true};
    win->VISCANewPositionButtonClick(win->VISCANewPositionButton);
  }
  // Messages the program sent after the log was cleared.
  std::vector<Bytes> Sent() { return chain.Received(); }
  void Grab(const std::string& name) {
    Settle();
    testsupport::SaveGrab(winharness::Grab(win), name);
  }

  cameratest::Settings settings;
  sim::SimulatedVISCAChain chain{3};
  cameratest::PresetTables tables;
  // Owned by the fixture and deleted in TearDown, thus before the tables and the chain it uses are
  // destroyed.
  F* win = nullptr;
  std::vector<String> messages;
  std::vector<int> icons;
  int answer = mrOk;
  NewPosition next;
  int conferenceState = 0;
  int unchecked = 0;
  int splashSteps = 0;
  std::vector<String> devices;
};

TEST_F(SettingsWindow, TheTreeShowsEachPageAndTheSettingsComeFromTheStore) {
  // The values are written before Show because the window reads them when it is made. One is
  // outside its range and is pulled to the limit, 25 to 18; another names no list item and falls
  // back to item 0.
  SettingsRegistry->WriteInteger(regstri::VISCAPanSpeed, 25);  // above the range: 18
  SettingsRegistry->WriteInteger(regstri::CameraCommunicationRS232Speed, 2);
  SettingsRegistry->WriteInteger(regstri::CameraCommunicationRS232Parity, 7);  // no such item: the default
  Show();
  EXPECT_EQ(splashSteps, 1);
  EXPECT_EQ(win->Caption(), "Kamerainställningar");
  EXPECT_EQ(win->ClientWidth(), 351);
  EXPECT_EQ(win->ClientHeight(), 297);  // room for the port's device
  EXPECT_EQ(win->Node(nGenericVISCA)->Text(), "Allmän");
  EXPECT_EQ(win->Node(nGenericVISCA)->Parent()->Text(), "VISCA");
  EXPECT_EQ(win->Node(nTx1500)->Parent()->Parent()->Text(), "System");
  EXPECT_EQ(win->VISCAPanSpeedScSpinEdit->GetIntValue(), 18);
  EXPECT_EQ(win->GetSettings().PanSpeed, 18);
  EXPECT_EQ(win->CommRS232SpeedComboBox->ItemIndex(), 2);
  EXPECT_EQ(win->CommRS232ParityComboBox->ItemIndex(), 0);
  EXPECT_EQ(win->GetSettings().SpeedIndex, 2);
  // The defaults are written back.
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::VISCAToNeutralTimeout), 3);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::CameraCommunicationRS232Stopbits), 1);

  // A change is stored at once and is the one in force.
  win->VISCATiltSpeedScSpinEdit->SetIntValue(11);
  // Setting the item does not count as an operator's change here, so the handler is called by
  // hand. The spin edit above needs no such call: setting its value is enough to have it stored.
  win->CommRS232BitsComboBox->SetItemIndex(0);
  win->CommRS232BitsComboBox->OnChange(win->CommRS232BitsComboBox);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::VISCATiltSpeed), 11);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::CameraCommunicationRS232Wordlength), 0);
  EXPECT_EQ(win->GetSettings().TiltSpeed, 11);
  EXPECT_EQ(win->GetSettings().WordLengthIndex, 0);

  // Same order as the node enum, so that pages[node] is the page the tree must bring up for that
  // node.
  TTabSheet* const pages[] = {win->CommTabSheet,           win->RS232TabSheet,       win->SystemTabSheet,
                              win->SystemBBVTabSheet,      win->SystemBBVTX1500TabSheet, win->SystemVISCATabSheet,
                              win->SystemVISCAGenericTabSheet};
  const char* const names[] = {"communication", "rs232", "system", "bbv", "tx1500", "visca", "visca-generic"};
  tables.AddBBV(5, 4, 12);
  for (int node = nComm; node <= nGenericVISCA; ++node) {
    SCOPED_TRACE(node);
    Select(node);
    EXPECT_EQ(win->CamerControlPageControl->ActivePage(), pages[node]);
    EXPECT_TRUE(pages[node]->Visible());
    // No tab row: the page begins at the control's top.
    EXPECT_EQ(pages[node]->Top(), 0);
    Grab(std::string("camera-settings-") + names[node]);
  }
  // The BBV grid's titles.
  Select(nTx1500);
  // Comparing the whole list checks the number of columns, their order and their texts at once.
  std::vector<String> titles;
  for (int i = 0; i < win->SystemBBVTX1500DBGrid->Columns()->Count(); ++i)
    titles.push_back(win->SystemBBVTX1500DBGrid->Columns(i)->Title());
  EXPECT_EQ(titles, (std::vector<String>{"Position", "Kamera", "Preset"}));
}

// Follows the one button through its three roles: choosing the selected node's system,
// deactivating the current one, and disabled. What it offers depends on the node, the chosen
// system and the conference's state.
TEST_F(SettingsWindow, ChoosingASystemStoresItAndAConferenceLocksTheChoice) {
  Show();
  EXPECT_FALSE(win->SystemControlButton->Enabled()) << "no system, no system node";
  Select(nTx1500);
  EXPECT_EQ(win->SystemControlButton->Caption(), "Välj");
  EXPECT_TRUE(win->SystemControlButton->Enabled());
  winharness::Click(win->SystemControlButton);
  EXPECT_EQ(SettingsRegistry->ReadString(regstri::SelectedCameraSystemBrand), "BBV");
  EXPECT_EQ(SettingsRegistry->ReadString(regstri::SelectedCameraSystemType), "Tx1500");
  EXPECT_EQ(win->ActiveSystemNameLabel->Caption(), "BBV, Tx1500");
  EXPECT_TRUE(win->BBVSelected());
  EXPECT_EQ(win->SystemControlButton->Caption(), "Avaktivera");
  Grab("camera-settings-chosen");

  // A node that is no system offers to deactivate.
  Select(nRS232);
  EXPECT_EQ(win->SystemControlButton->Caption(), "Avaktivera");
  winharness::Click(win->SystemControlButton);
  EXPECT_EQ(SettingsRegistry->ReadString(regstri::SelectedCameraSystemBrand), "");
  EXPECT_EQ(SettingsRegistry->ReadString(regstri::SelectedCameraSystemType), "");
  EXPECT_EQ(win->ActiveSystemNameLabel->Caption(), "");
  // With no system active and a node that is no system selected, the button has nothing to choose
  // and nothing to deactivate.
  EXPECT_FALSE(win->SystemControlButton->Enabled());

  Select(nGenericVISCA);
  win->SystemControlButtonClick(win->SystemControlButton);
  EXPECT_EQ(win->ActiveSystemNameLabel->Caption(), "VISCA, Allmän");
  EXPECT_TRUE(win->VISCASelected());

  // While a conference runs the button is disabled on every node.
  conferenceState = 1;
  // The state is only a number returned by a hook, so a node is selected after each change to have
  // the button judged anew.
  for (int node = nComm; node <= nGenericVISCA; ++node) {
    Select(node);
    EXPECT_FALSE(win->SystemControlButton->Enabled()) << node;
  }
  // Calling the handler directly goes past the disabled button, which shows that the handler
  // itself refuses during a conference.
  win->SystemControlButtonClick(win->SystemControlButton);
  EXPECT_TRUE(win->VISCASelected()) << "the choice stays";
  // State 3 leaves the choice open again, so the lock does not hold for every state other than 0.
  conferenceState = 3;
  Select(nTx1500);
  EXPECT_TRUE(win->SystemControlButton->Enabled());
}

// Whether the status label shows text of the colour.
bool ShowsColour(TLabel* label, TColor colour) {
  // The label's Left and Top are relative to its parent, so the parent is grabbed and searched
  // within the label's rectangle. One pixel of exactly the colour is enough, which allows for
  // smoothed edges in the text.
  QImage image = winharness::Grab(label->Parent());
  for (int y = label->Top(); y < label->Top() + label->Height(); ++y)
    for (int x = label->Left(); x < label->Left() + label->Width(); ++x)
      if (winharness::PixelAt(image, x, y) == colour) return true;
  return false;
}

TEST_F(SettingsWindow, ThePortProbeTellsWhetherThePortCanBeOpened) {
  Show();
  Select(nRS232);
  TLabel* status = win->CommRS232StatusLabel;
  EXPECT_EQ(status->Caption(), "Port tillgänglig");
  EXPECT_TRUE(ShowsColour(status, clGreen));
  Grab("camera-settings-port-available");

  // Setting the port both stores it and probes it at once, so the label can be checked without
  // pumping.
  win->ComPortScSpinEdit->SetIntValue(9);  // no device behind it
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::CameraCommunicationRS232Port), 9);
  EXPECT_EQ(status->Caption(), "Port inte tillgänglig");
  EXPECT_TRUE(ShowsColour(status, clRed));
  EXPECT_FALSE(ShowsColour(status, clGreen));

  // A port a running bus holds is not available either.
  viscacamcont bus(false);
  // This bus opens the same port that the probe found available earlier. The device exists, so a
  // refusal now can come only from the port being held.
  bus.SetPortNumber(VISCAPort);
  ASSERT_TRUE(bus.OpenPort(true, false));
  // Going from 9 back to 2 is a real change of the edit and makes the probe run again.
  win->ComPortScSpinEdit->SetIntValue(VISCAPort);
  EXPECT_EQ(status->Caption(), "Port inte tillgänglig");
  bus.OpenPort(false, false);
}

TEST_F(SettingsWindow, ThePortsDeviceIsShownAndAChosenOneIsStoredAtOnce) {
  // The list must be filled before Show, since the box takes its items when the window comes up.
  devices = {"/dev/serial/by-id/usb-Prolific-port0", chain.SlavePath()};
  Show();
  Select(nRS232);
  TComboBox* box = win->ComPortDeviceComboBox;
  ASSERT_EQ(box->Items()->Count(), 2);
  EXPECT_EQ(box->Items()->Strings(0), devices[0]);
  EXPECT_EQ(box->Text(), chain.SlavePath());
  // Port 5 has no device stored for it, so the box shows the serial device numbered one lower,
  // ttyS4. Showing this default must not write it to the store, which the ValueExists check
  // confirms.
  win->ComPortScSpinEdit->SetIntValue(5);
  EXPECT_EQ(box->Text(), "/dev/ttyS4") << "the device port 5 stands for";
  EXPECT_FALSE(SettingsRegistry->ValueExists("ComPort5Device"));
  EXPECT_EQ(win->CommRS232StatusLabel->Caption(), "Port inte tillgänglig");
  box->SetFocus();
  winharness::Pump();
  // Where the box starts in its list is left open, so the loop tries up to three steps down and
  // then up to three up, and stops as soon as the chain's path is shown. Each step is a real key
  // press, so it goes the way of an operator's choice and is stored.
  for (int guard = 0; guard < 6 && box->Text() != chain.SlavePath(); ++guard) winharness::Key(box, guard < 3 ? Qt::Key_Down : Qt::Key_Up);
  EXPECT_EQ(SettingsRegistry->ReadString("ComPort5Device"), chain.SlavePath());
  EXPECT_EQ(win->CommRS232StatusLabel->Caption(), "Port tillgänglig");
  Grab("camera-settings-port-device");
}

TEST_F(SettingsWindow, UpdateCountsTheChainAndOpensItsCamerasToTheOperator) {
  Show();
  Select(nGenericVISCA);
  for (TButton* p : win->VISCACamProgButtons) EXPECT_FALSE(p->Enabled());
  EXPECT_FALSE(win->VISCACamMoveUpButton->Enabled());
  // Set before Update, so that these are the values camera 2 reports when the window asks for its
  // position.
  chain.SetPosition(2, {-300, 40, 512});
  Update(3);
  // There are buttons and labels for seven cameras whatever the chain's length. With three
  // counted, indexes 0 to 2 are open and green, and the other four stay closed and black.
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(win->VISCACamProgButtons[k]->Enabled(), k < 3) << k;
    EXPECT_EQ(win->VISCACamLabels[k]->Font()->Color(), k < 3 ? clGreen : clBlack) << k;
  }
  EXPECT_TRUE(win->VISCACamLabels[0]->Font()->Style().Contains(fsBold)) << "camera 1 is the current one";
  EXPECT_EQ(win->VISCACurrentCamScSpinEdit->GetIntValue(), 1);
  EXPECT_EQ(win->VISCACurrentCamScSpinEdit->Max(), 3);
  EXPECT_TRUE(win->VISCACamMoveUpButton->Enabled());
  // CameraPositions counts from 0 while cameras count from 1, so index 1 holds camera 2.
  EXPECT_EQ(win->CameraPositions[1].pan, -300);
  EXPECT_EQ(win->CameraPositions[1].tilt, 40);
  EXPECT_EQ(win->CameraPositions[1].zoom, 512);
  Grab("camera-settings-visca-counted");

  // Another camera becomes the current one; keys other than the arrows are swallowed.
  win->VISCACurrentCamScSpinEdit->SetIntValue(3);
  EXPECT_TRUE(win->VISCACamLabels[2]->Font()->Style().Contains(fsUnderline));
  EXPECT_FALSE(win->VISCACamLabels[0]->Font()->Style().Contains(fsBold));
  // The handler changes its key argument: 0 means the key was swallowed, and an arrow must come
  // through unchanged. A copy is passed so that the original is left for comparing.
  for (WORD key : {WORD(VK_UP), WORD(VK_DOWN), WORD('5'), WORD(VK_DELETE)}) {
    WORD k = key;
    win->VISCACurrentCamScSpinEditKeyDown(win->VISCACurrentCamScSpinEdit, k, {});
    EXPECT_EQ(k, key == VK_UP || key == VK_DOWN ? key : 0) << key;
  }

  // A chain that stops answering: the count falls to 0 and the controls close.
  chain.SetSilent(true);
  win->StartVISCABusButtonClick(win->StartVISCABusButton);
  // Checked without pumping: the count is already 0 and the controls are closed when the handler
  // returns, before any answer could have come.
  EXPECT_EQ(win->VISCANumberOfCamerasLabelScNumericEdit->GetIntValue(), 0);
  EXPECT_FALSE(win->VISCACamProgButtons[0]->Enabled());
  EXPECT_FALSE(win->VISCACamMoveUpButton->Enabled());
  // The port itself still opens, so a silent chain is no start failure and brings no message.
  EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsWindow, UpdateOnAPortThatCannotBeOpenedSaysSoAndKeepsNoBus) {
  Show();
  win->ComPortScSpinEdit->SetIntValue(9);
  win->StartVISCABusButtonClick(win->StartVISCABusButton);
  // Comparing whole vectors also shows that the message came exactly once.
  EXPECT_EQ(messages, std::vector<String>{"Kamerasystemet kunde inte starta, kontrollera inställningarna"});
  EXPECT_EQ(icons, std::vector<int>{2});
  EXPECT_EQ(win->SetupVISCABus, nullptr);
  // Nothing on the VISCA page reaches for the missing bus.
  win->VISCACurrentCamScSpinEditDblClick(win->VISCACurrentCamScSpinEdit);
  win->VISCACamMoveUpButtonClick(win->VISCACamMoveUpButton);
  win->VISCACamProg1ButtonClick(win->VISCACamProgButtons[0]);
  // A P without a bus must not be left waiting, since a number other than 0 here would block later
  // presses of P.
  EXPECT_EQ(win->ProgrammingCamera, 0);
}

// Each step clears the chain's log first, so Sent()[0] is the first message caused by the press
// under test.
TEST_F(SettingsWindow, JogAndZoomSendWhatTheButtonsSay) {
  Show();
  Update(3);
  chain.ClearLog();
  winharness::Click(win->VISCACamMoveUpButton);
  ASSERT_TRUE(chain.WaitForReceived(1, 20s));
  // One press up is 20 tilt units and no pan, at pan speed 9 and tilt speed 7.
  EXPECT_EQ(Sent()[0], visca::PanTiltDrive(1, false, 9, 7, 0, 20)) << "relative, the speeds of the window";

  // Shift at the press makes three steps.
  chain.ClearLog();
  win->VISCAPanSpeedScSpinEdit->SetIntValue(12);
  // A click handler is not told about Shift, so the mouse-down handler notes it for the click that
  // follows. The two must be called in this order.
  win->VISCACamMoveButtonMouseDown(win->VISCACamMoveLeftButton, mbLeft, {ssShift}, 0, 0);
  win->VISCACamMoveLeftButtonClick(win->VISCACamMoveLeftButton);
  ASSERT_TRUE(chain.WaitForReceived(1, 20s));
  // Three steps of 20 make 60, and left is negative, hence -60. The pan speed is the 12 just set.
  EXPECT_EQ(Sent()[0], visca::PanTiltDrive(1, false, 12, 7, -60, 0));

  // A zoom step is 25, or 75 with Shift: 997 + 25 and 947 + 75 both give 1022, and 200 - 25 gives
  // 175. The two ends differ: 40 - 25 = 15 is sent as 0, while 1000 + 25 = 1025 sends nothing.
  const struct {
    int zoom;
    bool in, shift;
    int sent;  // -1: nothing
  } cases[] = {
      {997, true, false, 1022}, {1000, true, false, -1}, {947, true, true, 1022},
      {40, false, false, 0},    {200, false, false, 175},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    // The previous case closed the zoom buttons until the camera's answer, so the next press has
    // to wait for them to open.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return win->VISCACamMoveInButton->Enabled(); }));
    Settle();
    chain.ClearLog();
    // The starting zoom is planted in the window's own record, which the step is reckoned from;
    // the camera itself is not moved. It comes after Settle, as a late answer would overwrite it.
    win->CameraPositions[0].zoom = static_cast<std::int16_t>(c.zoom);
    TButton* b = c.in ? win->VISCACamMoveInButton : win->VISCACamMoveOutButton;
    if (c.shift) {
      win->VISCACamMoveButtonMouseDown(b, mbLeft, {ssShift}, 0, 0);
      // OnClick is called directly so that no second press, without Shift, comes between the
      // mouse-down above and the click.
      b->OnClick(b);
    } else {
      winharness::Click(b);
    }
    // When nothing is sent no answer will come to open the buttons, so they must never have been
    // closed.
    if (c.sent < 0) {
      EXPECT_FALSE(chain.WaitForReceived(1, 300ms));
      EXPECT_TRUE(win->VISCACamMoveInButton->Enabled());
      continue;
    }
    EXPECT_FALSE(win->VISCACamMoveInButton->Enabled()) << "until the camera's next zoom answer";
    EXPECT_FALSE(win->VISCACamMoveOutButton->Enabled());
    ASSERT_TRUE(chain.WaitForReceived(1, 20s));
    EXPECT_EQ(Sent()[0], visca::ZoomDirect(1, WORD(c.sent)));
  }
  // The last case's move must be finished before the log is cleared for the next step.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return chain.Position(1).Zoom == 175; }));

  // A double click on the current camera sends it home.
  chain.ClearLog();
  win->VISCACurrentCamScSpinEditDblClick(win->VISCACurrentCamScSpinEdit);
  ASSERT_TRUE(chain.WaitForReceived(2, 20s));
  EXPECT_EQ(Sent()[0], visca::Home(1));
  // Home is followed by a separate zoom message, so sending a camera home takes two messages.
  EXPECT_EQ(Sent()[1], visca::ZoomDirect(1, 0));
}

TEST_F(SettingsWindow, NewAndDeletedPositions) {
  Show();
  Select(nGenericVISCA);
  EXPECT_EQ(win->VISCACurrentPositionScEdit->Text(), "");
  // Added out of order on purpose for the stepping below, which must go by position and not by the
  // order of adding. 1000 is the highest number accepted.
  const struct {
    NewPosition::Kind kind;
    int number;
    String shown;
  } added[] = {{NewPosition::Neutral, 0, "Neutral"}, {NewPosition::Numbered, 5, "5"},
               {NewPosition::Vote, 0, "Röstning"},   {NewPosition::Numbered, 1000, "1000"},
               {NewPosition::Numbered, 12, "12"}};
  for (const auto& a : added) {
    AddPosition(a.kind, a.number);
    EXPECT_EQ(win->VISCACurrentPositionScEdit->Text(), a.shown);
  }
  EXPECT_EQ(tables.dm.VISCAPresetTable->RecordCount(), 5);
  // The table stands on 12, the row added last; a new position starts with none of the seven
  // cameras programmed.
  for (int camera = 1; camera <= 7; ++camera) EXPECT_EQ(Programmed(camera), 0);
  Grab("camera-settings-visca-positions");

  // Out of range: the message, no row. A position that exists: no new row, no message.
  for (int number : {1001, 0, -3}) {
    AddPosition(NewPosition::Numbered, number);
    ASSERT_EQ(messages.size(), 1u) << number;
    EXPECT_EQ(messages.back(), "Invalid position");
    EXPECT_EQ(icons.back(), 5);
    messages.clear();
    icons.clear();
  }
  AddPosition(NewPosition::Numbered, 5);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(win->VISCACurrentPositionScEdit->Text(), "5");
  next = {NewPosition::Numbered, 77, false};  // cancelled
  // 77 would be a valid number, so the unchanged row count is due to the cancel alone.
  win->VISCANewPositionButtonClick(win->VISCANewPositionButton);
  EXPECT_EQ(tables.dm.VISCAPresetTable->RecordCount(), 5);

  // Stepping: the rows in position order are -1, 0, 5, 12, 1000.
  ASSERT_TRUE(tables.dm.LocateVISCAPosition(-1, false));
  // Locating moves only the table, so the window has to be told to show the row it now stands on.
  win->ShowCurrentPosition();
  win->VISCACurrentPositionUpDown1xClick(nullptr, btNext);
  EXPECT_EQ(win->VISCACurrentPositionScEdit->Text(), "Neutral");
  // From row 0 a step of five has only 5, 12 and 1000 ahead of it, so it ends on 1000 instead of
  // failing or wrapping round.
  win->VISCACurrentPositionUpDown5xClick(nullptr, btNext);
  EXPECT_EQ(win->VISCACurrentPositionScEdit->Text(), "1000") << "stops at the last row";
  win->VISCACurrentPositionUpDown1xClick(nullptr, btPrev);
  EXPECT_EQ(win->VISCACurrentPositionScEdit->Text(), "12");

  // Delete asks first; Avbryt keeps the row.
  answer = mrCancel;
  win->VISCADeletePositionButtonClick(win->VISCADeletePositionButton);
  EXPECT_EQ(messages, std::vector<String>{"Radera position?"});
  EXPECT_EQ(icons, std::vector<int>{4});
  EXPECT_EQ(tables.dm.VISCAPresetTable->RecordCount(), 5);
  answer = mrOk;
  win->VISCADeletePositionButtonClick(win->VISCADeletePositionButton);
  EXPECT_EQ(tables.dm.VISCAPresetTable->RecordCount(), 4);
  EXPECT_FALSE(tables.dm.LocateVISCAPosition(12, true));
}

TEST_F(SettingsWindow, TheNewPositionDialogTakesANumberOnlyForANumberedPosition) {
  Make();
  TNewPositionForm dialog(nullptr);
  EXPECT_EQ(dialog.Caption(), "Ny position");
  EXPECT_EQ(dialog.NewVotePositionRadioButton->Caption(), "Röstningsposition");
  EXPECT_EQ(dialog.NewNeutralPositionRadioButton->Caption(), "Neutralposition");
  EXPECT_EQ(dialog.CancelButton->Caption(), "Avbryt");
  EXPECT_TRUE(dialog.NewVotePositionRadioButton->Checked());
  winharness::ShowAndWait(&dialog);
  EXPECT_FALSE(dialog.ScNumericEdit->Enabled());
  // The dialog opens with the focus on Avbryt.
  EXPECT_EQ(dialog.ActiveControl(), dialog.CancelButton);
  winharness::Click(dialog.NewPositionRadioButton);
  EXPECT_TRUE(dialog.ScNumericEdit->Enabled());
  winharness::TypeInto(dialog.ScNumericEdit, "17");
  testsupport::SaveGrab(winharness::Grab(&dialog), "camera-new-position");
  EXPECT_EQ(dialog.ScNumericEdit->GetIntValue(), 17);
  winharness::Click(dialog.NewNeutralPositionRadioButton);
  EXPECT_FALSE(dialog.ScNumericEdit->Enabled());
  // The same dialog object is hidden and shown again, so what is checked next is that showing does
  // not reset the radio buttons.
  dialog.Hide();
  // The choice stays for the next showing.
  winharness::ShowAndWait(&dialog);
  EXPECT_TRUE(dialog.NewNeutralPositionRadioButton->Checked());
  dialog.Hide();
}

TEST_F(SettingsWindow, PStoresTheAnswerAndGDrivesTheCameraThere) {
  Show();
  chain.SetPosition(2, {-5, 6, 700});
  Update(3);
  AddPosition(NewPosition::Numbered, 6);
  AddPosition(NewPosition::Numbered, 7);
  // Adding 7 left the table there, so it is moved back to make 6 the position that P will fill.
  ASSERT_TRUE(tables.dm.LocateVISCAPosition(6, false));
  win->ShowCurrentPosition();
  // G needs a stored place for the camera in the current position, and the new row has none.
  for (TButton* g : win->VISCACamGoButtons) EXPECT_FALSE(g->Enabled());

  winharness::Click(win->VISCACamProgButtons[1]);
  // ProgrammingCamera is the number of the camera whose answer a P awaits, counted from 1; 0 means
  // that none is waiting.
  EXPECT_EQ(win->ProgrammingCamera, 2);
  // The operator steps on while the answer is under way: it still goes into 6.
  win->VISCACurrentPositionUpDown1xClick(nullptr, btNext);
  winharness::Click(win->VISCACamProgButtons[0]);
  EXPECT_EQ(win->ProgrammingCamera, 2) << "a P while another waits does nothing";
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->ProgrammingCamera == 0; }));
  EXPECT_EQ(win->VISCACurrentPositionScEdit->Text(), "7");
  // The window was left on 7, so the table must return to 6 before the stored values and the
  // Programmed marks are read.
  ASSERT_TRUE(tables.dm.LocateVISCAPosition(6, false));
  win->ShowCurrentPosition();
  WORD zoom = 0;
  std::int16_t pan = 0, tilt = 0;
  tables.dm.ReadVISCAPreset(2, zoom, pan, tilt);
  EXPECT_EQ(std::vector<int>({pan, tilt, zoom}), std::vector<int>({-5, 6, 700}));
  EXPECT_EQ(Programmed(2), 1);
  EXPECT_EQ(Programmed(1), 0);
  EXPECT_TRUE(win->VISCACamGoButtons[1]->Enabled());
  EXPECT_FALSE(win->VISCACamGoButtons[0]->Enabled());
  Grab("camera-settings-visca-programmed");

  // G drives the camera to the stored place.
  chain.SetPosition(2, {300, -40, 10});
  // The camera was moved away just before, so reaching -5, 6, 700 again can only be the work of G.
  winharness::Click(win->VISCACamGoButtons[1]);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return chain.Position(2) == sim::CameraPosition{-5, 6, 700}; }));

  // Shift+P clears the camera for the position; the stored values stay.
  win->VISCACamProg2ButtonMouseDown(win->VISCACamProgButtons[1], mbLeft, {ssShift}, 0, 0);
  // One click handler serves the P buttons and tells them apart by the sender, so the second
  // button is passed to it here.
  win->VISCACamProg1ButtonClick(win->VISCACamProgButtons[1]);
  EXPECT_EQ(win->ProgrammingCamera, 0);
  EXPECT_EQ(Programmed(2), 0);
  EXPECT_FALSE(win->VISCACamGoButtons[1]->Enabled());
  // Shift+P resets only the Programmed mark; that mark, not the values, decides whether G is open.
  tables.dm.ReadVISCAPreset(2, zoom, pan, tilt);
  EXPECT_EQ(pan, -5);
}

TEST_F(SettingsWindow, APWhoseAnswerIsLostFreesThePButtonsAfterItsTimeOut) {
  Show();
  // Shortened so that the lost answer is given up within the test; it must be set before the P it
  // applies to.
  win->ProgrammingTimeoutMs = 300;
  Update(3);
  AddPosition(NewPosition::Numbered, 6);
  // Silenced after Update, so that camera 2 has been counted and its P button is open.
  chain.SetCameraSilent(2, true);
  win->VISCACamProg1ButtonClick(win->VISCACamProgButtons[1]);
  EXPECT_EQ(win->ProgrammingCamera, 2);
  win->VISCACamProg1ButtonClick(win->VISCACamProgButtons[0]);
  EXPECT_EQ(win->ProgrammingCamera, 2);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->ProgrammingCamera == 0; }));
  // Giving up must not mark the camera as programmed, since no position was received.
  EXPECT_EQ(Programmed(2), 0);

  // The next P is served: the lost answer cost one exchange.
  chain.SetPosition(1, {11, 12, 13});
  win->VISCACamProg1ButtonClick(win->VISCACamProgButtons[0]);
  EXPECT_EQ(win->ProgrammingCamera, 1);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->ProgrammingCamera == 0; }));
  EXPECT_EQ(Programmed(1), 1);

  // A late answer finds nothing waiting and stores nothing.
  chain.SetCameraSilent(2, false);
  chain.SetMoveTime(0ms);
  ASSERT_TRUE(win->SetupVISCABus->InquirePanTilt(1));
  Settle();
  EXPECT_EQ(Programmed(2), 0);

  // Update ends a P that waits.
  chain.SetCameraSilent(3, true);
  // With a minute's time-out, the 0 at the end can come only from Update and not from the P giving
  // up by itself.
  win->ProgrammingTimeoutMs = 60000;
  win->VISCACamProg1ButtonClick(win->VISCACamProgButtons[2]);
  EXPECT_EQ(win->ProgrammingCamera, 3);
  // Camera 3 answers again before Update, which waits for a full count of three and for every
  // camera's answers.
  chain.SetCameraSilent(3, false);
  Update(3);
  EXPECT_EQ(win->ProgrammingCamera, 0);
}

TEST_F(SettingsWindow, ClosingTheWindowLetsItsBusGoAndUnchecksTheMenu) {
  Show();
  Update(3);
  ASSERT_NE(win->SetupVISCABus, nullptr);
  // Hide and Close differ: hiding leaves the bus and the menu's check mark alone, while closing
  // lets go of both.
  win->Hide();
  EXPECT_NE(win->SetupVISCABus, nullptr) << "hiding keeps the bus";
  EXPECT_EQ(unchecked, 0);
  Show();
  EXPECT_EQ(win->VISCANumberOfCamerasLabelScNumericEdit->GetIntValue(), 0) << "showing starts from no count";
  win->Close();
  winharness::Pump();
  EXPECT_EQ(win->SetupVISCABus, nullptr);
  EXPECT_EQ(unchecked, 1);
  // The port is free again.
  win->ComPortScSpinEdit->SetIntValue(3);
  win->ComPortScSpinEdit->SetIntValue(VISCAPort);
  EXPECT_EQ(win->CommRS232StatusLabel->Caption(), "Port tillgänglig");
}

// ---- End to end: chosen in the window, stored, and started after a restart.

constexpr unsigned Bo = 0x001002;

// Records each engine call like its base and then hands it to the window. Form is null until the
// window is wired up, and must be null again before the window is destroyed.
class CameraHost : public enginetest::Recorder {
public:
  F* Form = nullptr;
  void RunEngineCall(const EngineCall& call) override {
    enginetest::Recorder::RunEngineCall(call);
    if (Form) Form->RunEngineCall(call);
  }
};

TEST(CameraSettingsRestart, ASystemChosenInTheWindowFollowsTheSpeakerAfterARestart) {
  cameratest::Settings settings;
  sim::SimulatedVISCAChain chain{3};
  ASSERT_TRUE(chain.Start()) << chain.Error();
  // Not the window's default port 2, so the second window can have it only from the store.
  constexpr int Port = 5;
  settings.NamePort(Port, chain.SlavePath());
  cameratest::PresetTables tables;
  // The last number is the base of the pan values: camera 2 gets 1000 + 2 = 1002 in the neutral
  // position 0 and 800 + 2 = 802 in position 8. These are the pans waited for below.
  tables.AddVISCA(0, {1, 2, 3}, 1000);
  tables.AddVISCA(8, {2}, 800);

  // The operator chooses the port and the system, and closes the program.
  {
    // The block ends this window's life before the store is closed, and leaves nothing but the
    // stored settings to carry the choice over.
    F win(nullptr);
    win.DataModule = &tables.dm;
    win.ShowMessage = [](const String& text, int, int, int) {
      ADD_FAILURE() << text;
      return 1;
    };
    win.AfterConstruction();
    win.ComPortScSpinEdit->SetIntValue(Port);
    win.VISCAPanSpeedScSpinEdit->SetIntValue(5);
    win.CameraSettingTreeView->SetSelected(win.Node(nGenericVISCA));
    win.SystemControlButtonClick(win.SystemControlButton);
  }
  CloseSettingsRegistry();
  ASSERT_TRUE(OpenSettingsRegistry());

  // The next start: the window reads the settings file.
  sim::SimulatedLink link;
  ASSERT_TRUE(link.Ready()) << link.Error();
  link.Unit().AddUnit({Bo, 200, true, false, 0, 0});
  link.Unit().SetChannelOpenDelay(0ms);
  CameraHost host;
  enginetest::Seats seats;
  seats.Add(Bo, {"Bo Ek", "", "", 2, 600, 300});
  // The engine's clock is this variable, moved 10 ms by each pass, so the engine's times do not
  // depend on the speed of the machine.
  DWORD now = 100000;
  F win(nullptr);
  win.DataModule = &tables.dm;
  win.UseFollowTimer = false;
  win.Pause = nullptr;
  win.ShowMessage = [](const String& text, int, int, int) {
    ADD_FAILURE() << text;
    return 1;
  };
  win.AfterConstruction();
  ASSERT_TRUE(win.VISCASelected());
  EXPECT_EQ(win.GetSettings().ComPort, Port);
  // Seat Bo is tied to position 8, where only camera 2 has a preset, so that camera must move when
  // Bo gets to speak.
  win.AddSeatPreset(Bo, 8);
  auto engine = std::make_unique<ConferenceController>(host, seats, link.Link());
  engine->DriveByHand();
  engine->SetClock([&] { return now; });
  auto pass = [&] {
    now += 10;
    engine->RunPass();
  };
  // The engine gets the same step for its own waits; without it the clock would stand still while
  // the engine waits.
  engine->SetWaitStep(pass);
  // The two are wired both ways: engine calls reach the window through the host, and the window
  // reaches the engine through its pointer. Both links are cut before the engine is destroyed.
  host.Form = &win;
  win.Engine = engine.get();

  // The conference starts the system the window chose.
  win.StartCameraSystem();
  ASSERT_TRUE(engine->CameraFollowing);
  // Camera 2 first reaches the neutral position, so the later move to 802 must come from the
  // speaker.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return chain.Position(2) == sim::CameraPosition{1002, -2, 0}; }));
  engine->EnableControl();
  for (int i = 0; i < 60; ++i) pass();
  // The number of 0x29 messages is noted before the request is pushed. The loop then runs until
  // one more has come, at most 40 passes or 400 ms of engine time, and 30 further passes let the
  // engine act on the request.
  const std::size_t polls = link.Unit().Received(0x29).size();
  link.Unit().PushRequest(Bo, 0, 200);
  for (int i = 0; i < 40 && link.Unit().Received(0x29).size() == polls; ++i) pass();
  for (int i = 0; i < 30; ++i) pass();
  ASSERT_EQ(link.Unit().Channel(1).unit, Bo);
  // The camera moves in real time on the simulated chain, not on the hand-driven clock, so this
  // waits by pumping instead of by passes.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return chain.Position(2) == sim::CameraPosition{802, -2, 0}; }));
  // At the window's pan speed.
  bool driven = false;
  // The log also holds the start-up moves, so it is searched for the one drive that matters:
  // camera 2, pan speed 5 as stored by the first window, tilt speed 7, to 802, -2.
  for (const Bytes& m : chain.Received())
    if (m == visca::PanTiltDrive(2, true, 5, 7, 802, -2)) driven = true;
  EXPECT_TRUE(driven);
  win.StopCameraSystem();
  EXPECT_FALSE(engine->CameraFollowing);
  // Both pointers are cleared while everything still exists, so neither the engine's end nor the
  // window's reaches for the other.
  host.Form = nullptr;
  win.Engine = nullptr;
  engine.reset();
}

}  // namespace
