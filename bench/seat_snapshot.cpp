// The seat snapshot: rebuild time for 500 seats over 10 000 delegates, and
// the time of a lookup by unit id. Goal: a rebuild well under 50 ms.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/benchsupport.h"
#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/SeatSnapshot.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::Ms;

// Stores delegates and seats in a temporary database, then rebuilds one seat store repeatedly from
// the seating table and looks seats up in it by unit id. The lookups depend on the last rebuild
// and on the unit ids given while seating. A lookup that misses makes the exit code 1, while the
// rebuild goal is only printed for comparison.
int main() {
  bench::NoteSanitizerBuild();
  fs::path dir = bench::TempFolder("seat_snapshot_bench");
  WriteTemplateFolder(dir.string(), DelegateDatabaseTables());
  int status = 0;
  {
    TDM1 dm;
    dm.ShowError = [](const String& t) { std::fprintf(stderr, "%s\n", t.c_str()); };
    if (!dm.OpenTablesIn(dir.string())) return 1;
    auto fill = Clock::now();
    {
      // One transaction covers both the delegates and the seats, so nothing is committed row by
      // row.
      TDbTransaction transaction(dm.DelegateTable);
      TTable* d = dm.DelegateTable;
      for (int i = 0; i < 10000; ++i) {
        d->Append();
        d->FieldByName("FirstName")->SetAsString("Förnamn" + IntToStr(i));
        d->FieldByName("LastName")->SetAsString("Efternamn" + IntToStr(i));
        d->FieldByName("Organisation")->SetAsString("Organisation " + IntToStr(i % 40));
        d->FieldByName("Function")->SetAsString("Ledamot");
        d->FieldByName("VoteWeight")->SetAsFloat(1 + i % 3);
        d->FieldByName("SpeakingTime")->SetAsString("00:02:30");
        d->FieldByName("ReplyTime")->SetAsString("00:00:45");
        d->Post();
      }
      TTable* s = dm.SeatingTable;
      dm.SeatingChecksEnabled = false;  // whole seats at once, as the bulk writers store them
      for (int seat = 1; seat <= 500; ++seat) {
        s->Append();
        s->FieldByName("SeatNumber")->SetAsInteger(seat);
        // Multiplying by 19 spreads the seats over the register without repeating a delegate: seat
        // 1 gets 19 and seat 500 gets 9500, below the 10,000 rows stored.
        s->FieldByName("DelegateID")->SetAsInteger(seat * 19);
        s->FieldByName("OrdinaryDelegateID")->SetAsInteger(seat * 19);
        s->FieldByName("Present")->SetAsString("Ja");
        s->FieldByName("Voting")->SetAsString("Ja");
        // Unit ids run from 0x100001 to 0x1001F4, and the lookup loop below must produce the same
        // range.
        s->FieldByName("DelegateUnitID")->SetAsInteger(0x100000 + seat);
        s->FieldByName("CameraPreset")->SetAsInteger(seat);
        s->Post();
      }
      transaction.Commit();
    }
    std::printf("setup: 10000 delegates and 500 seats stored in %.0f ms\n", Ms(Clock::now() - fill));

    SeatInfoStore store;
    const int rebuilds = 20;
    // Starting best at the largest duration lets the first rebuild replace it, and total{} starts
    // at zero.
    Clock::duration best = Clock::duration::max(), total{};
    for (int i = 0; i < rebuilds; ++i) {
      auto t0 = Clock::now();
      store.RebuildSeatInfo(*dm.SeatingTable);
      auto d = Clock::now() - t0;
      total += d;
      best = std::min(best, d);
    }
    SeatSnapshotPtr snap = store.SeatInfo();
    std::printf("rebuild: %d seats, %u voters: mean %.2f ms, best %.2f ms (goal: well under 50 ms)\n",
                snap->SeatCount, snap->VoterCount, Ms(total) / rebuilds, Ms(best));

    const int lookups = 200000;
    unsigned found = 0, index = 0;
    auto t0 = Clock::now();
    // Cycles through all 500 unit ids, 400 times each. Each one is seated, so found should reach
    // 200000, and adding up the results also keeps them in use.
    for (int i = 0; i < lookups; ++i) found += store.FindSeatByUnitID(index, 0x100000 + 1 + i % 500);
    auto d = Clock::now() - t0;
    // Total milliseconds become microseconds per lookup: 40 ms in all would print 0.200.
    std::printf("lookup by unit id: %.3f us each over 500 seats (%u found)\n", Ms(d) * 1000.0 / lookups, found);
    if (found != static_cast<unsigned>(lookups)) status = 1;
  }
  std::error_code ec;
  // With an error code passed in, a folder that can't be removed neither throws nor changes the
  // exit code.
  fs::remove_all(dir, ec);
  return status;
}
