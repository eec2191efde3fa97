/*
 * Reads and sets the print target, copies and orientation directly on the QPrinter from
 * DialogPrinter, so the object stores no settings of its own. The name list is rebuilt whenever an
 * index is looked up, with the queues first and the PDF target last. The index Count() - 1
 * therefore means PDF and lower ones mean queues, and an index holds only while the system's
 * queues stay the same.
 */
#include "platform/visual/printers.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/visual/dialogs.h"
#include "platform/visual/qt_access.h"

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;

const char* TPrinter::PdfTargetName() { return "PDF-fil"; }

TStrings* TPrinter::Printers() {
  // Callers get a pointer to this one list, and PrinterName, PrinterIndex and SetPrinterIndex
  // refill it as well.
  names_.Clear();
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names_.Add(n.toStdString());
  names_.Add(PdfTargetName());
  return &names_;
}

bool TPrinter::PrintsToFile() const { return DialogPrinter()->outputFormat() == QPrinter::PdfFormat; }

String TPrinter::PrinterName(int index) {
  TStrings* list = Printers();
  // With two queues Count() is 3: indexes 0 and 1 give a name, and 2, the PDF target, gives "".
  if (index < 0 || index >= list->Count() - 1) return String();
  return list->Get(index);
}

int TPrinter::PrinterIndex() {
  TStrings* list = Printers();
  if (PrintsToFile()) return list->Count() - 1;
  QString chosen = DialogPrinter()->printerName();
  for (int i = 0; i < list->Count() - 1; ++i)
    if (QString::fromStdString(list->Get(i)) == chosen) return i;
  return list->Count() > 1 && chosen == QPrinterInfo::defaultPrinterName() ? 0 : -1;
}

void TPrinter::SetPrinterIndex(int index) {
  QPrinter* p = DialogPrinter();
  TStrings* list = Printers();
  // Without any queue the list holds just the PDF target, so a request for the default queue
  // selects PDF.
  if (index == list->Count() - 1 || (index < 0 && list->Count() == 1)) {
    p->setOutputFormat(QPrinter::PdfFormat);
    return;
  }
  String name = PrinterName(index);
  // A file name left from PDF printing would keep sending output to that file, so it is cleared
  // before the queue is set.
  p->setOutputFileName(QString());
  p->setOutputFormat(QPrinter::NativeFormat);
  // An index outside the list has no name and falls back to the system's default queue.
  p->setPrinterName(name.empty() ? QPrinterInfo::defaultPrinterName() : QString::fromStdString(name));
}

int TPrinter::Copies() const { return DialogPrinter()->copyCount(); }
void TPrinter::SetCopies(int n) { DialogPrinter()->setCopyCount(n < 1 ? 1 : n); }

TPrinterOrientation TPrinter::Orientation() const {
  return DialogPrinter()->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}
void TPrinter::SetOrientation(TPrinterOrientation o) {
  DialogPrinter()->setPageOrientation(o == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

String TPrinter::FileName() const { return DialogPrinter()->outputFileName().toStdString(); }
// Qt switches to PDF output by itself when the name ends in .pdf.
void TPrinter::SetFileName(const String& path) { DialogPrinter()->setOutputFileName(QString::fromStdString(path)); }

TPrinter* Printer() {
  static TPrinter printer;
  return &printer;
}

int PrinterCount() { return static_cast<int>(QPrinterInfo::availablePrinterNames().size()) + 1; }
