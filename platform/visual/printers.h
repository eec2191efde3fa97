#pragma once
// The printer object: the system's print queues, the one chosen, copies and
// orientation. It is the printer the print dialog sets up, so what the
// operator chose there is what the program reads here.
#include <memory>

#include "platform/runtime/classes.h"

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter {
public:
  TPrinter();
  ~TPrinter();

  // The names of the system's print queues, read afresh on each call, and
  // last the PDF file target (PdfTargetName), which every machine has.
  TStrings* Printers();
  static const char* PdfTargetName();
  // Whether the chosen target is the PDF file (FileName) and not a queue.
  bool PrintsToFile() const;
  // -1: the system's default queue.
  int PrinterIndex();
  void SetPrinterIndex(int index);
  int Copies() const;
  void SetCopies(int n);
  TPrinterOrientation Orientation() const;
  void SetOrientation(TPrinterOrientation o);
  // Printing into a file (PDF) in place of a queue; "" for the queue.
  String FileName() const;
  void SetFileName(const String& path);
  // The queue's name for an index of Printers(); "" for the default and for
  // the PDF file target.
  String PrinterName(int index);

private:
  TStringList names_;
};

// The process's printer object.
TPrinter* Printer();
// The number of printers: the system's print queues and the PDF file target.
int PrinterCount();
