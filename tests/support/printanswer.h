#pragma once
// The operator at the print dialog, printing into a PDF file: chooses the
// PDF file target, names the file and prints. A file dialog asking for the
// name gets the same one. Works on the dialogs the program really opens, so
// a print command is followed from its menu to the written file.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <string>

namespace printanswer {

class PrintIntoPdf {
public:
  explicit PrintIntoPdf(const std::string& file) : file_(QString::fromStdString(file)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  // How many print dialogs were answered, and what the last one listed.
  int PrintDialogs() const { return printDialogs_; }
  const QStringList& Printers() const { return printers_; }
  int FileDialogs() const { return fileDialogs_; }
  // The file each print dialog proposed before the operator named one.
  const QStringList& Proposed() const { return proposed_; }

private:
  void Tick() {
    QWidget* top = QApplication::activeModalWidget();
    if (!top || top == last_) return;
    if (top->inherits("QPrintDialog")) {
      auto* list = top->findChild<QComboBox*>(QStringLiteral("printers"));
      auto* name = top->findChild<QLineEdit*>(QStringLiteral("filename"));
      if (!list || !name || !top->isVisible()) return;
      last_ = top;
      printers_.clear();
      for (int i = 0; i < list->count(); ++i) printers_ << list->itemText(i);
      list->setCurrentIndex(list->count() - 1);
      proposed_ << name->text();
      name->setText(file_);
      ++printDialogs_;
      QMetaObject::invokeMethod(top, "accept", Qt::QueuedConnection);
    } else if (auto* fd = qobject_cast<QFileDialog*>(top)) {
      auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!edit || !fd->isVisible()) return;
      last_ = top;
      fd->selectFile(file_);
      edit->setText(file_);
      ++fileDialogs_;
      QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
    }
  }

  QString file_;
  QTimer timer_;
  QPointer<QWidget> last_;
  QStringList printers_;
  QStringList proposed_;
  int printDialogs_ = 0;
  int fileDialogs_ = 0;
};

}  // namespace printanswer
