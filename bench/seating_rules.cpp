// The seating table's rules and bulk writers on a full hall (500 seats,
// 10,000 delegates): the time of one seat posted under the rules (the
// operator waits for it) against its floor, one update and one indexed
// clash query with their commit, measured on the same file in the same run;
// seating every ordinary delegate at once; and the attendance marks over the
// delegate register. Goals: a post within 3x its floor, 500 attendees of
// 10,000 marked under 20 ms.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/benchsupport.h"
#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::Ms;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The floor of a seat post, straight on a copy of the seating file with the
// table layer's durability: one update of a seat, one indexed query for a
// clashing seat, one commit.
class Floor {
public:
  explicit Floor(const fs::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) return;
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "UPDATE Seating SET DelegateUnitID=?1 WHERE SeatNumber=?2", -1, &update_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT rowid FROM Seating WHERE SeatNumber=?1", -1, &clash_, nullptr);
  }
  ~Floor() {
    sqlite3_finalize(update_);
    sqlite3_finalize(clash_);
    sqlite3_close(db_);
  }
  bool Ready() const { return update_ && clash_; }
  double Once(int seat, int unit) {
    const auto t0 = Clock::now();
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_bind_int(update_, 1, unit);
    sqlite3_bind_int(update_, 2, seat);
    sqlite3_step(update_);
    sqlite3_reset(update_);
    sqlite3_bind_int(clash_, 1, seat);
    while (sqlite3_step(clash_) == SQLITE_ROW) {
    }
    sqlite3_reset(clash_);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return Ms(Clock::now() - t0);
  }

private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* clash_ = nullptr;
};

}  // namespace

int main() {
  bench::NoteSanitizerBuild();
  fs::path dir = bench::TempFolder("seating_rules_bench");
  WriteTemplateFolder(dir.string(), DelegateDatabaseTables());
  int status = 0;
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

    // The floor runs on a copy beside the tables, on the same file system.
    const fs::path copy = dir / "FloorSeating.db";
    fs::copy_file(fs::path(FindTableFile(dir.string(), "Seating.DB")), copy);
    Floor floor(copy);
    if (!floor.Ready()) {
      std::fprintf(stderr, "floor: cannot open %s\n", copy.c_str());
      return 1;
    }

    // A unit id changed on seats spread over the hall, each posted alone,
    // turn about with the floor so that both see the same load.
    TTable* s = dm.SeatingTable;
    const int posts = 40;
    std::vector<double> post, base;
    for (int i = 0; i < posts; ++i) {
      const int seat = 1 + (i * 25) % 500;
      s->Locate("SeatNumber", {seat});
      auto t0 = Clock::now();
      s->Edit();
      s->FieldByName("DelegateUnitID")->SetAsInteger(0x200000 + i);
      s->Post();
      post.push_back(Ms(Clock::now() - t0));
      base.push_back(floor.Once(seat, 0x200000 + i));
    }
    const double postMs = Median(post), floorMs = Median(base), ratio = postMs / floorMs;
    std::printf("seat post under the rules, 500 seats: median %.2f ms, worst %.2f ms\n", postMs,
                *std::max_element(post.begin(), post.end()));
    std::printf("floor (one update, one indexed clash query, commit): median %.2f ms\n", floorMs);
    std::printf("ratio %.1fx (goal: within 3x)\n", ratio);
    if (ratio > 3.0) status = 2;

    auto t0 = Clock::now();
    dm.SeatOrdinaryDelegates();
    std::printf("all delegates ordinary, 500 seats in one transaction: %.0f ms\n", Ms(Clock::now() - t0));

    std::vector<std::int32_t> attended;
    for (int i = 1; i <= 10000; i += 20) attended.push_back(i);
    t0 = Clock::now();
    dm.MarkAttendingDelegates(attended);
    const double markMs = Ms(Clock::now() - t0);
    std::printf("attendance marks, 500 of 10000 delegates: %.1f ms (goal: under 20 ms)\n", markMs);
    if (markMs >= 20) status = 2;
    t0 = Clock::now();
    dm.ClearAttendanceMarks();
    std::printf("clearing the marks, 10000 delegates: %.1f ms\n", Ms(Clock::now() - t0));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
