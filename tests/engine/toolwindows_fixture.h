#pragma once
// The engine's tool windows without a main window: the links to it record
// what the windows ask of it, the central unit's record is filled by the
// test, and the settings are a fresh store.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "console/main.h"
#include "engine/cuinfo.h"
#include "engine/regstri.h"
#include "engine/toolwindows.h"
#include "tests/platform/winharness.h"
#include "tests/support/testsupport.h"

namespace toolwindowtest {

class ToolWindowTest : public winharness::WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenSettingsRegistry());
    saved = ToolWindowMain();
    ToolWindowLinks& l = ToolWindowMain();
    l.AdvanceStartupProgress = [this] { ++splashSteps; };
    l.ShownFlag = [this](ToolWindow w) { return shown[w]; };
    l.SetShownFlag = [this](ToolWindow w, bool s) { shown[w] = s; };
    l.MainClosing = [this] { return closing; };
    l.UncheckMenu = [this](ToolWindow w) { unchecked.push_back(w); };
    l.RunCommand = [this](ToolWindow w) { commands.push_back(w); };
    l.Guarded = [this](ToolWindow) { return guarded; };
    l.FormatSeconds = [](int s) { return TMainForm::FormatSeconds(s); };
    l.ParseTimeText = [](const String& t) { return TMainForm::ParseTimeText(t); };
    l.Message = [this](const String& text, int, int, int) {
      messages.push_back(text);
      return 1;
    };
  }
  void TearDown() override {
    ToolWindowMain() = saved;
    CloseSettingsRegistry();
    WindowTest::TearDown();
  }

  testsupport::ScopedUserFolders folders;
  ToolWindowLinks saved;
  int splashSteps = 0;
  std::map<ToolWindow, bool> shown;
  bool closing = false;
  bool guarded = false;
  std::vector<ToolWindow> unchecked, commands;
  std::vector<String> messages;
};

// Every group of the record not to be sent.
inline void ClearToSend(central_unit_information& i) {
  for (std::atomic<bool>* f : {&i.EQ.ToSend, &i.Volume.ToSend, &i.LineIn.ToSend, &i.LineInToLineOut.ToSend,
                               &i.TeleIn.ToSend, &i.LineInToTeleOut.ToSend, &i.Loudspeaker.ToSend,
                               &i.Headphones.ToSend, &i.LooseTalk.ToSend, &i.RoomType.ToSend, &i.MicComp.ToSend})
    f->store(false);
}

// The groups marked to be sent, by their names in the settings.
inline std::vector<std::string> Marked(const central_unit_information& i) {
  std::vector<std::string> out;
  const std::pair<const char*, const std::atomic<bool>*> flags[] = {
      {"EQ", &i.EQ.ToSend},         {"Volume", &i.Volume.ToSend},
      {"LineIn", &i.LineIn.ToSend}, {"LineToLine", &i.LineInToLineOut.ToSend},
      {"TeleIn", &i.TeleIn.ToSend}, {"LineToTele", &i.LineInToTeleOut.ToSend},
      {"Loudspeaker", &i.Loudspeaker.ToSend}, {"Headphones", &i.Headphones.ToSend},
      {"LooseTalk", &i.LooseTalk.ToSend}, {"RoomType", &i.RoomType.ToSend},
      {"MicComp", &i.MicComp.ToSend}};
  for (const auto& [name, flag] : flags)
    if (flag->load()) out.push_back(name);
  return out;
}

}  // namespace toolwindowtest
