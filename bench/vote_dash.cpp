// The vote window with 500 voters: a tally update from the engine's post to
// the vote window's counts and the primary display on its table page and on
// its seat plan of 500 seats (goal under 16 ms, the median); the
// 500 voters' vote texts stored in the delegate table (under 200 ms); the
// full result report of 500 voters written as PDF (under 500 ms).
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "bench/benchseats.h"
#include "bench/benchsupport.h"
#include "console/VoteDash.h"
#include "console/display.h"
#include "console/maindisplay.h"
#include "controls/ec/ectable.h"
#include "console/main.h"
#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/QRFrame.h"
#include "database/QRVote.h"
#include "engine/regstri.h"
#include "sim/centralunit.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::Ms;

namespace {
constexpr int Voters = 500;

// A time equal to the goal counts as missed: 16.00 against 16 sets status to 2, which becomes the
// exit code. Written as !(ms < goal), the test also catches a NaN.
void Report(const char* what, double ms, double goal, int& status) {
  std::printf("%-58s %8.2f ms  (goal < %.0f ms) %s\n", what, ms, goal, ms < goal ? "met" : "MISSED");
  if (!(ms < goal)) status = 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform the caller has already chosen. Qt reads this variable
  // while QApplication is constructed, so it must be set before that.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path dir = bench::TempFolder("vote_dash_bench");
  fs::create_directories(dir / "config");
  // Here the last argument is 1: settings and data go to the temporary folder even if the caller's
  // environment names other places, so a run leaves the user's own configuration alone.
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  QApplication app(argc, argv);
  // Line buffering brings each result out as soon as it is printed, also when the output goes to a
  // pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bench::NoteSanitizerBuild();
  int status = 0;

  // ---- The tally: the main window on the simulated unit, the vote window open.
  {
    sim::SimulatedCentralUnit unit;
    if (!unit.Start() || !OpenSettingsRegistry()) return 1;
    unit.SetFirmware(210, 130);
    unit.SetBufferState(20, 20);
    // No one answers the program's questions here.
    MainMessageBox = [](const String& text, int, int, int) {
      std::fprintf(stderr, "%s\n", text.c_str());
      return 1;
    };
    SettingsRegistry->WriteString("ComPort1Device", unit.SlavePath());
    Application->SetTitle("Vorlan Control");
    auto* form = new TMainForm(nullptr);
    form->AfterConstruction();
    std::vector<seatinfo> seats(Voters);
    for (int i = 0; i < Voters; ++i) {
      seats[i].DelegateID = i + 1;
      seats[i].SeatNumber = i + 1;
      seats[i].DelegateUnitID = 1001 + i;
      seats[i].PresentAndVoting = true;
      seats[i].VoteWeight = 1;
      std::snprintf(seats[i].Name, sizeof seats[i].Name, "Delegat %d", i + 1);
    }
    SeatInfo().Publish(seats);
    const SeatSnapshotPtr snap = SeatInfo().SeatInfo();
    // The codes run 0, 1, 2, 3 and over again, so each of the four is held by 125 of the 500
    // voters.
    for (int i = 0; i < Voters; ++i) snap->Vote(i).VoteCode = static_cast<std::uint8_t>(i % 4);
    VoteDashForm = new TVoteDashForm(nullptr);
    // The primary display as the program has it: shown, its seat plan of
    // 500 seats (one per voter) lit by the tallies.
    PlugPrimaryDisplay();
    CreatePrimaryDisplay();
    PlugPrimaryVoteDisplay();
    TDisplayForm* d = DisplayForm;
    d->Show();
    d->SetBounds(0, 0, 1280, 800);
    TCanvas* canvas = d->VoteResultSeatingPaintBox->Canvas();
    for (std::uint32_t n = 0; n < Voters; ++n) {
      GEVrsSeat* s = bench::GridSeat(canvas, n);
      // GridSeat counts from 0 but SeatMap is keyed from 1, matching the SeatNumber values
      // published above: n = 0 becomes seat 1, n = 499 seat 500.
      d->SeatMap[n + 1] = s;
      d->VoterSeats.push_back(s);
    }
    d->CenterSeatingPlan();
    form->SelectedViewID = 1;
    form->VoteWindowOpen = true;
    VoteDashForm->RebuildVoteList();
    d->VoteListTable->SetRowLimit(Voters + 1);
    d->VoteListTable->Rows()->SetRowHidden(1, false);
    const struct {
      const char* what;
      BYTE mode;
    } pages[] = {{"tally update, 500 voters, window and display (table)", TDisplayForm::ShowTable},
                 {"tally update, 500 voters, window and display (seat plan)", TDisplayForm::ShowSeats}};
    for (const auto& page : pages) {
      d->SetVoteDisplay(page.mode);
      // Runs what the page switch has queued before the clock starts, so the first sample does not
      // carry it.
      Application->ProcessMessages();
      std::vector<double> ms;
      for (int i = 0; i < 50; ++i) {
        // Every voter's vote changes between two updates.
        for (int v = 0; v < Voters; ++v) snap->Vote(v).VoteCode = static_cast<std::uint8_t>((v + i) % 4);
        const auto t0 = Clock::now();
        form->ShowVoteTally();
        Application->ProcessMessages();  // the repaints it asked for
        ms.push_back(Ms(Clock::now() - t0));
      }
      std::sort(ms.begin(), ms.end());
      std::printf("  (best %.2f ms, worst %.2f ms)\n", ms.front(), ms.back());
      // With 50 sorted samples this is ms[25], the upper of the two middle values. The median
      // keeps a single slow round from deciding the result.
      Report(page.what, ms[ms.size() / 2], 16, status);
    }
    form->VoteWindowOpen = false;
    d->ClearSeatPlan();
    FreePrimaryDisplay();
    delete VoteDashForm;
    // The global is cleared along with the object, so nothing that runs later finds a deleted
    // window through it.
    VoteDashForm = nullptr;
    delete form;
    CloseSettingsRegistry();
  }

  // ---- The table and the report.
  fs::create_directories(dir / "db");
  WriteTemplateFolder((dir / "db").string(), DelegateDatabaseTables());
  {
    TDM1 dm;
    dm.ShowError = [](const String& t) { std::fprintf(stderr, "%s\n", t.c_str()); };
    if (!dm.OpenTablesIn((dir / "db").string())) return 1;
    DM1 = &dm;
    std::map<std::int32_t, std::int32_t> seatOf;
    std::map<std::int32_t, String> texts;
    {
      // One transaction spans all 500 inserts, none of which are timed. The block ends it before
      // the seat numbers are written.
      TDbTransaction transaction(dm.DelegateTable);
      TTable* d = dm.DelegateTable;
      for (int i = 0; i < Voters; ++i) {
        d->Append();
        d->FieldByName("FirstName")->SetAsString("Förnamn" + IntToStr(i));
        // 7919 and 500 share no factor, so the products modulo 500 hit each number from 0 to 499
        // once. The last names are therefore unique and out of insertion order: i = 1 gives 419, i
        // = 2 gives 338.
        d->FieldByName("LastName")->SetAsString("Efternamn" + IntToStr((i * 7919) % Voters));
        d->FieldByName("Function")->SetAsString("Funktion " + IntToStr(i % 5));
        d->Post();
        // DelegateID is not set here, so it is read back after Post. It is the key of both maps,
        // which tie the seat number and the vote text to the record.
        const auto id = static_cast<std::int32_t>(d->FieldByName("DelegateID")->AsInteger());
        seatOf[id] = i + 1;
        texts[id] = i % 3 == 0 ? "Ja" : i % 3 == 1 ? "Nej" : "Avstår";
      }
      transaction.Commit();
    }
    dm.WriteVoteSeatNumbers(seatOf, nullptr);
    // The index and the filter are set before the timing starts, so the runs below store the texts
    // with the table sorted by last name and filtered.
    dm.DelegateTable->SetIndexName("byLastName");
    dm.FilterMarkedDelegates = true;
    dm.DelegateTable->SetFiltered(true);
    // A start value above any real run, so the first measurement replaces it. Unlike the tally,
    // this part reports the best of its runs, not the median.
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
      const auto t0 = Clock::now();
      if (!dm.WriteVoteResults(texts)) status = 1;
      best = std::min(best, Ms(Clock::now() - t0));
    }
    Report("storing 500 vote texts", best, 200, status);

    const String pdf = (dir / "full.pdf").string();
    {
      // One export outside the timing takes the costs that arise only the first time. Its result
      // is not checked; the timed runs below check theirs.
      TFullVoteQuickReport warm(nullptr);
      warm.ExportToPDF(pdf);
    }
    best = 1e9;
    for (int i = 0; i < 3; ++i) {
      // Each run gets a fresh report, built before the clock starts: only the export is measured.
      TFullVoteQuickReport report(nullptr);
      const auto t0 = Clock::now();
      if (!report.ExportToPDF(pdf)) {
        std::printf("PDF failed: %s\n", report.LastError().c_str());
        status = 1;
      }
      best = std::min(best, Ms(Clock::now() - t0));
    }
    Report("full vote result, 500 voters, as PDF", best, 500, status);
    // dm is a local of this block, so the global pointer is cleared before dm is destroyed.
    DM1 = nullptr;
  }
  // Comes after the block that owns dm, so the data module is gone before its folder is deleted.
  fs::remove_all(dir);
  return status;
}
