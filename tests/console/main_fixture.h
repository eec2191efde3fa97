#pragma once
// The main window under test: made headless against the simulated central
// unit on a pseudo-terminal, with the program's message box answered from a
// queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <deque>
#include <vector>

#include <QTimer>

#include "console/config.h"
#include "console/main.h"
#include "platform/visual/controls.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/syserror.h"
#include "sim/centralunit.h"
#include "engine/regstri.h"
#include "tests/support/framelog.h"
#include "tests/support/testsupport.h"

namespace mainfixture {

using Bytes = std::vector<BYTE>;

inline EngineCall Call(EngineCallCode code, int a1 = 0, int a2 = 0, DisplayRows rows = nullptr) {
  return EngineCall{code, a1, a2, std::move(rows)};
}

// The program's message box, answered from a queue (Nej or OK when empty).
struct Messages {
  std::vector<String> texts;
  std::vector<int> icons;  // one for each text
  std::deque<int> answers;
  int Show(const String& text, int icon, int buttons, int) {
    texts.push_back(text);
    icons.push_back(icon);
    if (!answers.empty()) {
      int a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons == 2 ? 7 : 1;
  }
  bool Saw(int stringId) const {
    return std::find(texts.begin(), texts.end(), LoadStr(stringId)) != texts.end();
  }
  // How often the port was told unusable with its device and the system's
  // reason it did not open (a missing device unless said otherwise).
  int PortTold(const String& device, const String& reason = SystemErrorText(ENOENT)) const {
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const String& t) {
      return t.rfind(LoadStr(155), 0) == 0 && t.find(device) != String::npos && t.find(reason) != String::npos;
    }));
  }
};

class MainWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(unit.Start()) << unit.Error();
    unit.SetFirmware(210, 130);
    ASSERT_TRUE(OpenSettingsRegistry());
    SettingsRegistry->WriteString("ComPort1Device", unit.SlavePath());
    MainAppDir = VR_PROGRAM_DIR;
    MainMessageBox = [this](const String& t, int i, int b, int d) { return messages.Show(t, i, b, d); };
    Application->SetTitle("Vorlan Control");
  }
  void TearDown() override {
    if (form) Destroy();
    MainMessageBox = nullptr;
    MainAppDir.clear();
    WaveOutDeviceCountHook = nullptr;
    MessageBeepHook = nullptr;
    CloseSettingsRegistry();
  }

  void Create() {
    form = new TMainForm(nullptr);
    form->AfterConstruction();
  }
  // The cable is back (a new device for the port, the simulator's log
  // emptied): the operator runs "Inställningar" and presses OK.
  void BringTheLineBackThroughTheSettings() {
    unit.Stop();
    ASSERT_TRUE(unit.Start()) << unit.Error();
    unit.ClearLog();
    SettingsRegistry->WriteString("ComPort1Device", unit.SlavePath());
    Configure = new TConfigure(form);
    PlugSettingsDialog();
    QTimer ok;
    ok.setInterval(0);
    QObject::connect(&ok, &QTimer::timeout, [] {
      if (Configure->Modal()) Configure->OK->Click();
    });
    ok.start();
    form->ConfigureMenuClick(form->ConfigureMenu);
    ok.stop();
    delete Configure;
    Configure = nullptr;
  }
  // Closes as the operator would; true when the window went.
  bool CloseWindow() {
    form->Close();
    if (!testsupport::PumpUntil([] { return MainForm == nullptr; })) return false;
    form = nullptr;
    return true;
  }
  void Destroy() {
    delete form;
    form = nullptr;
  }

  // The command bytes (payloads) the unit received, in order.
  std::vector<Bytes> Received() const { return framelog::Commands(unit); }
  // The goodbye: from the last "close every channel" (the engine's own stop
  // sends one too), with the units' switch-off before it, to the end.
  std::vector<Bytes> Goodbye() const {
    const std::vector<Bytes> all = Received();
    auto last = std::find(all.rbegin(), all.rend(), Bytes{0x01, 0x00, 0x01});
    if (last == all.rend()) return {};
    auto first = std::prev(last.base());
    if (first != all.begin() && *std::prev(first) == Bytes{0x26}) --first;
    return std::vector<Bytes>(first, all.end());
  }

  testsupport::ScopedUserFolders folders;
  sim::SimulatedCentralUnit unit;
  Messages messages;
  TMainForm* form = nullptr;
};

// A short wave file the media player opens.
inline void WriteWave(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t samples = 800;
  out.write("RIFF", 4);
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i % 16) * 1000));
}

// A control of the window by name (the styled toolbar's header is not
// included beside the table grid's).
inline TControl* Control(TMainForm& f, const char* name) {
  return dynamic_cast<TControl*>(f.FindComponent(name));
}

}  // namespace mainfixture
