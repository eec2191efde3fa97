// Reports: the time to write the delegate list of 500 delegates as PDF, RTF,
// comma-separated text and Excel workbook, each from the report's layout on.
// Goals: PDF under 1 s, the others under 0.3 s.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "bench/benchsupport.h"

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/QRDelegate.h"
#include "database/QRFrame.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::Ms;

// Builds a delegate database in a temporary folder, commits its rows, then times each export
// format in turn through the report class. The global DM1 points at the local data module while
// the reports run. Each format gets one untimed pass and then up to five timed ones, of which the
// fastest is compared with its goal. A failed export makes the exit code 1, while a missed goal is
// only printed.
int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment. This must come before
  // QApplication, which picks its platform plugin when constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  bench::NoteSanitizerBuild();
  fs::path dir = bench::TempFolder("reports_bench");
  WriteTemplateFolder(dir.string(), DelegateDatabaseTables());
  ReportServices().ReportHeader = [] { return String("Riksmötet"); };
  int status = 0;
  {
    TDM1 dm;
    dm.ShowError = [](const String& t) { std::fprintf(stderr, "%s\n", t.c_str()); };
    if (!dm.OpenTablesIn(dir.string())) return 1;
    DM1 = &dm;
    {
      TDbTransaction transaction(dm.DelegateTable);
      TTable* d = dm.DelegateTable;
      for (int i = 0; i < 500; ++i) {
        d->Append();
        d->FieldByName("FirstName")->SetAsString("Förnamn" + IntToStr(i));
        // 7919 and 500 share no factor, so the 500 last names are all different but out of
        // insertion order: row 1 gets 419, row 2 gets 338.
        d->FieldByName("LastName")->SetAsString("Efternamn" + IntToStr((i * 7919) % 500));
        d->FieldByName("Organisation")->SetAsString("Organisation " + IntToStr(i % 17));
        d->FieldByName("Function")->SetAsString("Funktion " + IntToStr(i % 5));
        d->FieldByName("SocSecNumber")->SetAsString("19700101-" + IntToStr(1000 + i));
        d->Post();
      }
      transaction.Commit();
    }
    dm.DelegateTable->SetIndexName("byLastName");
    // Goals are in milliseconds, and the extension completes the output file's name.
    struct Run {
      const char* what;
      double goal;
      std::function<bool(TDelegateQuickReport&, const String&)> write;
      const char* ext;
    } runs[] = {
        {"PDF", 1000, [](TDelegateQuickReport& r, const String& f) { return r.ExportToPDF(f); }, ".pdf"},
        {"RTF", 300, [](TDelegateQuickReport& r, const String& f) { return r.ExportToRTF(f); }, ".rtf"},
        {"comma-separated", 300, [](TDelegateQuickReport& r, const String& f) { return r.ExportToCSV(f); }, ".csv"},
        {"Excel", 300, [](TDelegateQuickReport& r, const String& f) { return r.ExportToXLS(f); }, ".xlsx"},
    };
    for (const Run& run : runs) {
      String file = (dir / (String("Delegatlista") + run.ext)).string();
      TDelegateQuickReport warm(nullptr);
      run.write(warm, file);  // fonts and tables warmed once
      double best = 1e9;
      for (int i = 0; i < 5; ++i) {
        // A fresh report for each pass, built before the clock starts so that its construction
        // isn't counted.
        TDelegateQuickReport rep(nullptr);
        auto t0 = Clock::now();
        bool ok = run.write(rep, file);
        double ms = Ms(Clock::now() - t0);
        // A failure ends this format's passes, but its summary line still follows. If the first
        // pass failed, best is still 1e9 and the line reads MISSED.
        if (!ok) {
          std::printf("%s failed: %s\n", run.what, rep.LastError().c_str());
          status = 1;
          break;
        }
        best = std::min(best, ms);
      }
      std::printf("delegate list, 500 delegates, %-16s %8.1f ms  (goal < %.0f ms) %s, %ju bytes\n", run.what, best,
                  run.goal, best < run.goal ? "met" : "MISSED", static_cast<uintmax_t>(fs::file_size(file)));
    }
    // Cleared while dm still exists, so the global never points at a destroyed object.
    DM1 = nullptr;
  }
  fs::remove_all(dir);
  return status;
}
