#pragma once
// What the ten report classes share: the heading and title, value labels
// placed after their captions, exports that keep the walked table's place,
// and the owners' print and export protocols.
#include <functional>
#include <memory>

#include "platform/report/report.h"
#include "platform/visual/dialogs.h"

class TDataSet;
class TSaveDialog;

// The services the reports and their owners use from windows that are built
// elsewhere (the main window, the message box, the print-progress window).
// Each has a working default; the program replaces them when its windows
// exist, tests replace them to watch.
struct TReportServices {
  // TMainForm::ReportHeader; default: the settings value ReportHeader.
  std::function<String()> ReportHeader;
  // The message box with the stop icon; default: standard error.
  std::function<void(const String& text)> ShowError;
  // The main window's print dialog; default: a print dialog of its own.
  std::function<bool()> RunPrintDialog;
  // The owner's save dialog; default: the dialog's own Execute.
  std::function<bool(TSaveDialog& dialog)> RunSaveDialog;
  // Creates and shows the print-progress window for the window and report
  // (QRPrintProgressForm), and frees it; default: none is shown.
  std::function<void(TComponent* window, TQuickRep* report)> ShowPrintProgress;
  std::function<void()> FreePrintProgress;
  // A report's progress rose: refresh the print-progress window now.
  std::function<void()> RefreshPrintProgress;
  // The pause after a print or export; default: Sleep.
  std::function<void(DWORD ms)> Wait;
  // The settings value ReportExportDir; defaults read and write the settings.
  std::function<String()> ReadExportDir;
  std::function<void(const String& folder)> WriteExportDir;
};
TReportServices& ReportServices();

// "<application title> - <title text>".
String ReportTitleText(const String& titleText);
// The before-print work of every report: ReportTitle, and the header label
// showing the title text, after the report header text and " - " when there
// is one.
void SetReportTitleAndHeader(TQuickRep* report, TQRLabel* header, const String& titleText);
// value Left = caption Left + caption Width + gap.
void PlaceAfter(TQRPrintable* value, const TQRPrintable* caption, int gap);

// Runs the export through the filter. With `kept`, that table's controls are
// off and its row remembered meanwhile, and both come back also when the
// export fails. False on failure, the reason in the report's LastError().
bool ExportReportToFilter(TQuickRep* report, TQRExportFilter* filter, TDataSet* kept);

// The folder the next export's save dialog starts in: ReportExportDir, by
// default the user's documents folder.
String ReportExportFolder();
// The file's folder with its trailing separator.
String ExportFolderOf(const String& fileName);
// Runs a report's print dialog: a print into a file starts in the export
// folder, and the folder of the file printed into becomes it, so exports and
// printed files are found in one place. The file proposed is named after the
// report being printed (TReportJob::FileName).
bool ExecuteReportPrintDialog(TPrintDialog& dialog);

// The owners' protocols. `window` owns the progress window, `walked` is the
// table whose controls are off and whose row is kept meanwhile (may be null),
// `create` makes the report with the owner given.
struct TReportJob {
  TComponent* Window = nullptr;
  TComponent* Owner = nullptr;
  TDataSet* Walked = nullptr;
  std::function<TQuickRep*(TComponent* owner)> Create;
  bool WaitAfter = true;  // the pause after printing or exporting
  // The report's own name, which a print into a file proposes (".pdf" added).
  String FileName;
};
// The print dialog, then the report printed with the printer's queue, copies
// and orientation. False when cancelled or failed; a failure is shown.
bool PrintReportJob(const TReportJob& job);

enum TReportFileKind { rfRTF, rfCSV, rfXLS };
// The save dialog's filter of a kind: "Description (*.EXT)|*.EXT".
String ExportFilter(TReportFileKind kind);
// The save dialog (title, filter and extension of the kind, empty name, the
// export folder), then the export; on success ReportExportDir becomes the
// file's folder. False when cancelled or failed; a failure is shown.
// `exportTo` runs the report's ExportToRTF / ExportToCSV / ExportToXLS.
// `stopped`, when given, tells whether the operator stopped the export in
// the progress window (no file written, nothing shown).
bool ExportReportJob(const TReportJob& job, TSaveDialog& dialog, const String& title, TReportFileKind kind,
                     const std::function<bool(TQuickRep* report, const String& fileName)>& exportTo,
                     bool keepDialogFilter = false, bool* stopped = nullptr);
