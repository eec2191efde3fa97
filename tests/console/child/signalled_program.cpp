// The program started as it starts (RunProgram), with a driver that opens
// modal windows one inside the other once the main window runs: the display
// configuration, the seat-plan editor over it, the program's message box,
// a second one over the first, and the plain message box over both. Before
// each step it says "step N" on its standard output, and "up" when all are
// open; the test that starts it ends it with SIGTERM at one of those points.
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <functional>

#include "console/ConfigureMainDisplay.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "console/program.h"
#include "platform/visual/forms.h"

namespace {

void Say(const char* text) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%s\n", text);
  // Unbuffered: the parent acts on each line as it comes.
  [[maybe_unused]] ssize_t written = ::write(1, line, static_cast<size_t>(n));
}

// Each step asks for the next before it enters its modal window, so the
// next one runs inside that window's loop.
void Step(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "step %d", n);
  Say(text);
  const auto next = [n] { QTimer::singleShot(0, [n] { Step(n + 1); }); };
  switch (n) {
    case 0:
      next();
      if (MainForm) MainForm->ConfigureMainDisplayMenuClick(MainForm);
      break;
    case 1:
      next();
      if (ConfigureMainDisplayForm) ConfigureMainDisplayForm->EditVoteResultSeatingButtonClick(nullptr);
      break;
    case 2:
      next();
      ShowMainMessage("Första meddelandet", mainmessage::IconInformation, mainmessage::ButtonsOK, 0);
      break;
    case 3:
      next();
      ShowMainMessage("Andra meddelandet?", mainmessage::IconQuestion, mainmessage::ButtonsYesNo, 0);
      break;
    case 4:
      next();
      Application->MessageBox("Tredje meddelandet", "", MB_OK);
      break;
    default:
      Say("up");
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  MainAppDir = VR_PROGRAM_DIR;
  Application->Initialize(&argc, argv);
  auto* poll = new QTimer();
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll] {
    if (!MainForm || !MainForm->Visible()) return;
    poll->stop();
    Step(0);
  });
  poll->start();
  const int code = RunProgram(argc, argv);
  delete poll;
  Say("ended");
  return code;
}
