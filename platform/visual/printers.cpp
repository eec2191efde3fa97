#include "platform/visual/printers.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/visual/dialogs.h"
#include "platform/visual/qt_access.h"

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;

TStrings* TPrinter::Printers() {
  names_.Clear();
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names_.Add(n.toStdString());
  return &names_;
}

String TPrinter::PrinterName(int index) {
  TStrings* list = Printers();
  if (index < 0 || index >= list->Count()) return String();
  return list->Get(index);
}

int TPrinter::PrinterIndex() {
  QString chosen = DialogPrinter()->printerName();
  TStrings* list = Printers();
  for (int i = 0; i < list->Count(); ++i)
    if (QString::fromStdString(list->Get(i)) == chosen) return i;
  return list->Count() > 0 && chosen == QPrinterInfo::defaultPrinterName() ? 0 : -1;
}

void TPrinter::SetPrinterIndex(int index) {
  String name = PrinterName(index);
  DialogPrinter()->setPrinterName(name.empty() ? QPrinterInfo::defaultPrinterName() : QString::fromStdString(name));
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
void TPrinter::SetFileName(const String& path) { DialogPrinter()->setOutputFileName(QString::fromStdString(path)); }

TPrinter* Printer() {
  static TPrinter printer;
  return &printer;
}

int PrinterCount() { return static_cast<int>(QPrinterInfo::availablePrinterNames().size()); }
