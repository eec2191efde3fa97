// The toolkit's progress dialog for the shell's file operations.
#include <QApplication>
#include <QProgressDialog>
#include <QString>
#include <QThread>

#include <atomic>

#include "platform/desktop/shell.h"

namespace {

// Stays set until UndoEndFileOperations, so a window made after the end is cancelled at its first
// Cancelled call too.
std::atomic<bool> ended{false};

class ProgressWindow : public TFileOperationProgress {
public:
  // A null title counts as an empty one.
  ProgressWindow(const SHFILEOPSTRUCTA& op, int total)
      : simple_(op.fFlags & FOF_SIMPLEPROGRESS),
        title_(QString::fromStdString(op.lpszProgressTitle ? op.lpszProgressTitle : "")),
        dialog_(title_, QStringLiteral("Avbryt"), 0, total, QApplication::activeWindow()) {
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumDuration(300);
    // Qt would by default reset and hide the dialog when the value reaches the maximum; with both
    // off, the last step leaves it up.
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setValue(0);
  }

  // The count goes up before it is shown, so the first of 5 steps shows 1. On a modal dialog
  // setValue may itself run waiting events.
  void Step(const String& currentName) override {
    if (!simple_) {
      const QString name = QString::fromStdString(currentName);
      dialog_.setLabelText(title_.isEmpty() ? name : title_ + "\n" + name);
    }
    dialog_.setValue(++done_);
  }

  bool Cancelled() override {
    // The end of the program may come in here, as any event.
    QCoreApplication::processEvents();
    // The end of the program is turned into a cancel of the dialog, so both reasons to stop reach
    // the file operation as one answer.
    if (ended && !dialog_.wasCanceled()) dialog_.cancel();
    return dialog_.wasCanceled();
  }

private:
  bool simple_;
  QString title_;
  QProgressDialog dialog_;
  int done_ = 0;
};

}  // namespace

void InstallFileOperationProgressWindow() {
  SetFileOperationProgressMaker([](const SHFILEOPSTRUCTA& op, int total) -> std::unique_ptr<TFileOperationProgress> {
    if (op.fFlags & FOF_SILENT) return nullptr;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Qt widgets may only be made on the application's thread, and a QCoreApplication without
    // widgets fails the cast; either way there is no window.
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    return std::make_unique<ProgressWindow>(op, total);
  });
}

void EndFileOperations() { ended = true; }

namespace shell::testing {
void UndoEndFileOperations() { ended = false; }
}  // namespace shell::testing
