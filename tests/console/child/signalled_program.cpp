// The program started as it starts (RunProgram), with a driver that opens
// modal windows one inside the other once the main window runs. Which ones
// the environment's VR_END_SCENARIO says:
// - none: the display configuration, the seat-plan editor over it, the
//   program's message box, a second one over the first, and the plain
//   message box over both;
// - "dropdown": the vote window with its "Exportera" menu dropped down;
// - "popup": the agenda editor with its popup menu up;
// - "overwrite": the agenda editor's export dialog asking whether the file
//   VR_END_FILE, which exists, is to be replaced;
// - "votereads": the vote window collecting the votes of units that never
//   answer (every read waits its time out);
// - "changedview": the seat-plan editor over the display configuration,
//   with a change of its view not saved;
// - "printoverwrite": the seating editor's "Deltagare i namnordning..."
//   printed into the PDF file VR_END_FILE, which exists: the print dialog
//   asks whether to overwrite it;
// - "printproperties": the same print dialog with its printer's
//   properties open;
// - "printersetup": the main window's printer setup choosing the PDF file
//   VR_END_FILE, which exists: the setup asks whether to overwrite it;
// - "colour": the display configuration's colour dialog;
// - "picture": the seat-plan editor's background picture being opened;
// - "copy": the database manager's "Kopiera" of the open database, which
//   holds a file of VR_END_COPY_MB megabytes (600 unless set), on a disk
//   that writes 64 MB a second: "up" once the copy's progress window shows.
// Before each step it says "step N" on its standard output, and "up" when
// all are open; the test that starts it ends it with SIGTERM at one of
// those points. Right after the signal's request to end, a menu item, the
// question's Ja or a dialog's OK is chosen as an operator's click on its
// way would choose it; an item that runs says "item ran". The print dialog
// the program runs says "print dialog accepted" or "print dialog
// cancelled", and at the end the program's printer says "printer chose the
// file" when it was left printing into VR_END_FILE.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/ConfigureMainDisplay.h"
#include "console/EditVRSeatingToolbar.h"
#include "console/ProgressBar.h"
#include "console/VoteDash.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "console/program.h"
#include "controls/sc/ScMenuBtn.h"
#include "database/EditAgenda.h"
#include "database/EditSeating.h"
#include "database/QRFrame.h"
#include "platform/os/session.h"
#include "platform/visual/forms.h"
#include "platform/visual/menus.h"
#include "platform/visual/printers.h"
#include "platform/visual/qt_access.h"
#include "tests/support/copyingdatabase.h"
#include "tests/support/seatedvoters.h"
#include "tests/support/speakingchild.h"

namespace {

// The hall of the vote scenario: this many voters on units 1...
constexpr int Voters = 30;

using speakingchild::Say;
using speakingchild::When;

std::string Scenario() {
  const char* v = std::getenv("VR_END_SCENARIO");
  return v ? v : "";
}

bool MenuUp() { return QApplication::activePopupWidget() != nullptr; }

QMessageBox* QuestionUp() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// The item chosen after the end says so when it runs.
TMenuItem* picked = nullptr;

void Watch(TMenuItem* item) {
  picked = item;
  TNotifyEvent previous = item->OnClick;
  item->OnClick = [previous](TObject* sender) {
    Say("item ran");
    if (previous) previous(sender);
  };
}

// After the signal's request to end: what an operator's click on its way
// would choose.
void ChooseAfterTheEnd() {
  if (picked) {
    MenuAction(picked)->trigger();
    Say("picked");
  }
  if (QMessageBox* box = QuestionUp()) {
    if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
    Say("picked");
  }
  // A toolkit dialog still up takes the operator's OK (a progress window
  // has none).
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w);
        d && d->isVisible() && !qobject_cast<QMessageBox*>(w) && !qobject_cast<QProgressDialog*>(w)) {
      d->accept();
      Say("picked");
    }
}

bool PrintDialogUp() {
  QWidget* top = QApplication::activeModalWidget();
  return top && top->inherits("QPrintDialog");
}

String EndFile() {
  const char* file = std::getenv("VR_END_FILE");
  return file ? file : "";
}

// The operator at a print dialog: the PDF file target, the file's name, the
// button that prints (or, in the printer setup, OK).
void PrintIntoEndFile() {
  QWidget* dialog = PrintDialogUp() ? QApplication::activeModalWidget() : nullptr;
  auto* printers = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("printers")) : nullptr;
  auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
  if (!printers || !name) {
    Say("no print dialog");
    return;
  }
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  QPushButton* print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
  if (!print) {
    Say("no print button");
    return;
  }
  printers->setCurrentIndex(printers->count() - 1);
  name->setText(QString::fromStdString(EndFile()));
  When([] { return QuestionUp() != nullptr; }, [] { Say("up"); });
  // The button, as the operator prints: its way checks the file first.
  QMetaObject::invokeMethod(print, "click", Qt::QueuedConnection);
}



void Step(int n);

// Each step asks for the next before it enters its modal window, so the
// next one runs inside that window's loop.
void Next(int n) {
  QTimer::singleShot(0, [n] { Step(n + 1); });
}

void NestedWindows(int n) {
  switch (n) {
    case 0:
      Next(n);
      if (MainForm) MainForm->ConfigureMainDisplayMenuClick(MainForm);
      break;
    case 1:
      Next(n);
      if (ConfigureMainDisplayForm) ConfigureMainDisplayForm->EditVoteResultSeatingButtonClick(nullptr);
      break;
    case 2:
      Next(n);
      ShowMainMessage("Första meddelandet", mainmessage::IconInformation, mainmessage::ButtonsOK, 0);
      break;
    case 3:
      Next(n);
      ShowMainMessage("Andra meddelandet?", mainmessage::IconQuestion, mainmessage::ButtonsYesNo, 0);
      break;
    case 4:
      Next(n);
      Application->MessageBox("Tredje meddelandet", "", MB_OK);
      break;
    default:
      Say("up");
      break;
  }
}

void DropDownMenu(int n) {
  if (n == 0) {
    Next(n);
    if (VoteDashForm) VoteDashForm->ShowModal();
    return;
  }
  // The window's enabling done, its menu button pressed.
  When([] { return ProgressBarForm == nullptr; }, [] {
    Watch(VoteDashForm->ExportShortVoteResultAsRTFAutomaticallyPopupMenu);
    When(MenuUp, [] { Say("up"); });
    VoteDashForm->ExportVoteResultButton->Click();
  });
}

void PopupMenu(int n) {
  if (n == 0) {
    Next(n);
    if (EditAgendaForm) EditAgendaForm->ShowModal();
    return;
  }
  Watch(EditAgendaForm->NewMatterPopupMenu);
  When(MenuUp, [] { Say("up"); });
  EditAgendaForm->SeatingPopupMenu->Popup(EditAgendaForm->Left() + 40, EditAgendaForm->Top() + 60);
}

void OverwriteQuestion(int n) {
  switch (n) {
    case 0:
      Next(n);
      if (EditAgendaForm) EditAgendaForm->ShowModal();
      break;
    case 1:
      Next(n);
      EditAgendaForm->ExportAgendaMenuClick(nullptr);
      break;
    case 2: {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        Say("no file dialog");
        break;
      }
      const char* file = std::getenv("VR_END_FILE");
      dialog->selectFile(QString::fromUtf8(file ? file : ""));
      When([] { return QuestionUp() != nullptr; }, [] { Say("up"); });
      static_cast<QDialog*>(dialog)->accept();  // as its Save button does
      break;
    }
    default:
      break;
  }
}

void VoteReads(int n) {
  if (n == 0) {
    seatedvoters::Seat(Voters);
    Next(n);
    if (VoteDashForm) VoteDashForm->ShowModal();
    return;
  }
  // Every voter enabled, the vote started; up once a read has timed out.
  When([] { return ProgressBarForm == nullptr && VoteDashForm->StartVoteButton->Enabled(); }, [] {
    VoteDashForm->StartVoteButtonClick(VoteDashForm->StartVoteButton);
    When([] { return MainForm && !MainForm->BadReadingVoters.empty(); }, [] { Say("up"); });
  });
}

void ChangedView(int n) {
  if (n < 2) {
    NestedWindows(n);
    return;
  }
  When([] { return EditVRSeatingToolbarForm != nullptr && EditVRSeatingToolbarForm->Visible(); }, [] {
    EditVRSeatingToolbarForm->ViewChanged();
    Say("up");
  });
}

// The seating editor open beside the main window, its print command chosen.
void PrintParticipantsByName(int n, const std::function<void()>& atTheDialog) {
  if (n == 0) {
    MenuAction(MainForm->EditSeatingListMenu)->trigger();
    When([] { return EditSeatingForm && EditSeatingForm->Visible(); }, [] { Step(1); });
    return;
  }
  When(PrintDialogUp, [atTheDialog] {
    Say("step 2");
    atTheDialog();
  });
  MenuAction(EditSeatingForm->PrintParticipantsByNameMenu)->trigger();
}

void PrinterProperties() {
  QWidget* dialog = PrintDialogUp() ? QApplication::activeModalWidget() : nullptr;
  auto* properties = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("properties")) : nullptr;
  if (!properties) {
    Say("no properties");
    return;
  }
  When([dialog] { return QApplication::activeModalWidget() && QApplication::activeModalWidget() != dialog; },
       [] { Say("up"); });
  QMetaObject::invokeMethod(properties, "click", Qt::QueuedConnection);
}

void PrinterSetup() {
  When(PrintDialogUp, [] {
    Say("step 1");
    PrintIntoEndFile();
  });
  MenuAction(MainForm->PrinterSettingsMenu)->trigger();
}

// The display configuration, and in it a colour being chosen.
void Colour(int n) {
  if (n == 0) {
    Next(n);
    MainForm->ConfigureMainDisplayMenuClick(MainForm);
    return;
  }
  When([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr; }, [] { Say("up"); });
  ConfigureMainDisplayForm->SpeakerListHeaderBackgroundColorButton->Click();
}

// The seat-plan editor over the display configuration, its background
// picture being chosen.
void Picture(int n) {
  if (n < 2) {
    NestedWindows(n);
    return;
  }
  When([] { return EditVRSeatingToolbarForm != nullptr && EditVRSeatingToolbarForm->Visible(); }, [] {
    When([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
         [] { Say("up"); });
    EditVRSeatingToolbarForm->SelectBackgroundImageButton->Click();
  });
}

// "Kopiera" of a large database on a disk that writes 64 MB a second: each
// block of 256 kB takes 4 ms.
void CopyDatabase() {
  const char* mb = std::getenv("VR_END_COPY_MB");
  copyingdatabase::Start(mb ? std::strtoull(mb, nullptr, 10) : 600, 4000, [] { Say("up"); });
}

void Step(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "step %d", n);
  Say(text);
  const std::string scenario = Scenario();
  if (scenario == "dropdown")
    DropDownMenu(n);
  else if (scenario == "popup")
    PopupMenu(n);
  else if (scenario == "overwrite")
    OverwriteQuestion(n);
  else if (scenario == "votereads")
    VoteReads(n);
  else if (scenario == "changedview")
    ChangedView(n);
  else if (scenario == "printoverwrite")
    PrintParticipantsByName(n, PrintIntoEndFile);
  else if (scenario == "printproperties")
    PrintParticipantsByName(n, PrinterProperties);
  else if (scenario == "printersetup")
    PrinterSetup();
  else if (scenario == "colour")
    Colour(n);
  else if (scenario == "picture")
    Picture(n);
  else if (scenario == "copy")
    CopyDatabase();
  else
    NestedWindows(n);
}

}  // namespace

int main(int argc, char** argv) {
  MainAppDir = VR_PROGRAM_DIR;
  Application->Initialize(&argc, argv);
  When([] { return MainForm && MainForm->Visible(); }, [] {
    // Whether the print dialog the program runs chose to print.
    auto run = ReportServices().RunPrintDialog;
    ReportServices().RunPrintDialog = [run] {
      const bool ok = run();
      Say(ok ? "print dialog accepted" : "print dialog cancelled");
      return ok;
    };
    if (!Scenario().empty()) {
      SetEndSessionHandler([] {
        RequestProgramEnd();
        ChooseAfterTheEnd();
      });
    }
    Step(0);
  });
  const int code = RunProgram(argc, argv);
  if (!EndFile().empty() && Printer()->FileName() == EndFile()) Say("printer chose the file");
  Say("ended");
  return code;
}
