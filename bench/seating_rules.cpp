// The seating table's rules and bulk writers on a full hall: the time of
// one seat posted under the rules (the operator waits for it), of seating
// every ordinary delegate at once, and of the attendance marks over the
// delegate register. Goals: a post well under 100 ms, the bulk writers and
// the marks within a few seconds.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/benchsupport.h"
#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::Ms;

int main() {
  bench::NoteSanitizerBuild();
  fs::path dir = bench::TempFolder("seating_rules_bench");
  WriteTemplateFolder(dir.string(), DelegateDatabaseTables());
  {
    TDM1 dm;
    dm.ShowMessageBox = [](const String& t, int, int, int) {
      std::fprintf(stderr, "unexpected message: %s\n", t.c_str());
      return 1;
    };
    if (!dm.OpenTablesIn(dir.string())) return 1;
    {
      TDbTransaction transaction(dm.DelegateTable);
      TTable* d = dm.DelegateTable;
      for (int i = 0; i < 10000; ++i) {
        d->Append();
        d->FieldByName("FirstName")->SetAsString("Förnamn" + IntToStr(i));
        d->FieldByName("LastName")->SetAsString("Efternamn" + IntToStr(i));
        d->Post();
      }
      TTable* s = dm.SeatingTable;
      dm.SeatingChecksEnabled = false;
      for (int seat = 1; seat <= 500; ++seat) {
        s->Append();
        s->FieldByName("SeatNumber")->SetAsInteger(seat);
        s->FieldByName("OrdinaryDelegateID")->SetAsInteger(seat * 19);
        s->FieldByName("DelegateID")->SetAsInteger(seat * 19 + 1);
        s->FieldByName("DelegateUnitID")->SetAsInteger(0x100000 + seat);
        s->FieldByName("CameraPreset")->SetAsInteger(seat);
        s->Post();
      }
      dm.SeatingChecksEnabled = true;
      transaction.Commit();
    }

    // A unit id changed on seats spread over the hall, each posted alone.
    TTable* s = dm.SeatingTable;
    const int posts = 20;
    Clock::duration worst{}, total{};
    for (int i = 0; i < posts; ++i) {
      s->Locate("SeatNumber", {1 + i * 25});
      auto t0 = Clock::now();
      s->Edit();
      s->FieldByName("DelegateUnitID")->SetAsInteger(0x200000 + i);
      s->Post();
      auto d = Clock::now() - t0;
      total += d;
      worst = std::max(worst, d);
    }
    std::printf("seat post under the rules, 500 seats: mean %.1f ms, worst %.1f ms (goal: well under 100 ms)\n",
                Ms(total) / posts, Ms(worst));

    auto t0 = Clock::now();
    dm.SeatOrdinaryDelegates();
    std::printf("all delegates ordinary, 500 seats in one transaction: %.0f ms\n", Ms(Clock::now() - t0));

    std::vector<std::int32_t> attended;
    for (int i = 1; i <= 10000; i += 20) attended.push_back(i);
    t0 = Clock::now();
    dm.MarkAttendingDelegates(attended);
    std::printf("attendance marks, 500 of 10000 delegates: %.0f ms\n", Ms(Clock::now() - t0));
    t0 = Clock::now();
    dm.ClearAttendanceMarks();
    std::printf("clearing the marks, 10000 delegates: %.0f ms\n", Ms(Clock::now() - t0));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
