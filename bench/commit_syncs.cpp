// What one commit costs through the data module as the program opens it
// (its eleven tables, each held exclusively): the syncs the engine makes,
// the journals and super-journals it opens, and the time of one
// transaction, for a roll-call mark, a seat posted under the rules, a vote
// stored for every voter, and a transaction over two tables. Each is
// printed beside its floor: a transaction that changes one table file syncs
// that file and its journal (4 syncs) and writes no super-journal; one over
// two table files needs its super-journal, so that a crash leaves both old
// or both new.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "bench/benchsupport.h"
#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/dbfolders.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::Ms;

namespace {

// A file layer under the engine that counts, by kind of file, the syncs and
// the files opened.
namespace counting {

// One run's figures. main clears the global set before each timed run and adds it to a total
// afterwards. `journals` is not counted in the file layer: main fills it in its totals from the
// size of `synced`.
struct Counts {
  long syncs = 0, tableSyncs = 0, journalSyncs = 0, superSyncs = 0;
  long journals = 0, superJournals = 0;
  // Journals are told apart by the address of their file object. One that stays open between
  // transactions is not opened again, so counting opens would miss it.
  std::set<const sqlite3_file*> synced;  // synced (a held table keeps its journal open)
};
Counts counts;
// `real` does the work and `vfs` is what the engine sees. Both are static because SQLite keeps the
// pointer it is given at registration.
sqlite3_vfs* real = nullptr;
sqlite3_vfs vfs;

// What the engine allocates for each open file. `base` must stay the first member, since SQLite
// hands back a sqlite3_file* that is cast to File*. The real layer's own file object lies directly
// behind this struct in the same block.
struct File {
  sqlite3_file base;
  int kind;  // the open flags' file kind
  sqlite3_file* real;
};
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// The engine owns the block that holds both file objects, so closing forwards the call and frees
// nothing.
int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
// Counts first and forwards afterwards, so a sync that fails is counted too.
int Sync(sqlite3_file* f, int flags) {
  ++counts.syncs;
  switch (reinterpret_cast<File*>(f)->kind) {
    case SQLITE_OPEN_MAIN_DB: ++counts.tableSyncs; break;
    case SQLITE_OPEN_MAIN_JOURNAL:
      ++counts.journalSyncs;
      counts.synced.insert(f);
      break;
    case SQLITE_OPEN_SUPER_JOURNAL: ++counts.superSyncs; break;
    // Other kinds, such as temporary files, show up only in the overall number of syncs.
    default: break;
  }
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Device(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), i, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

// Gives a method table that claims the same version as the real file's. SQLite looks at the
// version before it calls the shared-memory methods (2) or the memory-mapping ones (3), so a
// version 1 file is never asked for methods it lacks. Each version has its own slot, so opening a
// file of one version leaves the table of another alone.
const sqlite3_io_methods* Methods(int version) {
  static sqlite3_io_methods m[4];
  sqlite3_io_methods& x = m[version < 1 ? 1 : version > 3 ? 3 : version];
  x = {version, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReserved, FileControl, SectorSize,
       Device, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};
  return &x;
}

// Opens the real file inside the engine's block and puts the counting methods in front of it. The
// engine's name, flags and result pass through unchanged.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  auto* x = reinterpret_cast<File*>(f);
  // The low byte holds access flags such as read-write and create, the bits above it the kind. For
  // example 0x806 becomes 0x800, SQLITE_OPEN_MAIN_JOURNAL, which Sync can compare directly.
  x->kind = flags & 0x0FFFFF00;
  if (x->kind == SQLITE_OPEN_SUPER_JOURNAL) ++counts.superJournals;
  // The first byte after File; Install reserves the room through szOsFile.
  x->real = reinterpret_cast<sqlite3_file*>(x + 1);
  // Cleared so that the test below is valid even if the real open fails without touching it.
  x->real->pMethods = nullptr;
  const int rc = real->xOpen(real, name, x->real, flags, out);
  // SQLite calls xClose whenever the methods are set, even after a failed open. They are therefore
  // set exactly when the real file has its own, or Close would call through a null table.
  x->base.pMethods = x->real->pMethods ? Methods(x->real->pMethods->iVersion) : nullptr;
  return rc;
}

// The engine's default layer for every connection made from now on.
void Install() {
  // Must come before the registration below, and Install must run only once: a second call would
  // find this layer as the default, and each call would then forward to itself.
  real = sqlite3_vfs_find(nullptr);
  vfs = *real;
  // Version 3 adds the system-call hooks, which are not wrapped here. Claiming at most 2 keeps the
  // engine from calling the copied pointers with this layer as their argument.
  vfs.iVersion = std::min(real->iVersion, 2);
  // Room for both file objects. With 8-byte pointers File takes 24 bytes, so the real object
  // starts at offset 24.
  vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
  vfs.zName = "commitcount";
  // The link belongs to SQLite's own list of layers, which sets it at registration.
  vfs.pNext = nullptr;
  vfs.pAppData = nullptr;
  vfs.xOpen = Open;
  // Every forwarding call hands over `real` instead of its own first argument, because the real
  // layer may read its private data from there.
  vfs.xDelete = [](sqlite3_vfs*, const char* n, int d) { return real->xDelete(real, n, d); };
  vfs.xAccess = [](sqlite3_vfs*, const char* n, int fl, int* o) { return real->xAccess(real, n, fl, o); };
  vfs.xFullPathname = [](sqlite3_vfs*, const char* n, int k, char* o) { return real->xFullPathname(real, n, k, o); };
  vfs.xDlOpen = [](sqlite3_vfs*, const char* n) { return real->xDlOpen(real, n); };
  vfs.xDlError = [](sqlite3_vfs*, int k, char* o) { real->xDlError(real, k, o); };
  vfs.xDlSym = [](sqlite3_vfs*, void* h, const char* n) { return real->xDlSym(real, h, n); };
  vfs.xDlClose = [](sqlite3_vfs*, void* h) { real->xDlClose(real, h); };
  vfs.xRandomness = [](sqlite3_vfs*, int k, char* o) { return real->xRandomness(real, k, o); };
  vfs.xSleep = [](sqlite3_vfs*, int us) { return real->xSleep(real, us); };
  vfs.xCurrentTime = [](sqlite3_vfs*, double* t) { return real->xCurrentTime(real, t); };
  vfs.xGetLastError = [](sqlite3_vfs*, int k, char* o) { return real->xGetLastError(real, k, o); };
  vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) { return real->xCurrentTimeInt64(real, t); };
  // The 1 makes it the default, so connections opened without naming a layer go through it. Those
  // already open keep theirs.
  sqlite3_vfs_register(&vfs, 1);
}

}  // namespace counting

constexpr int Delegates = 500, Seats = 500, Runs = 30;

struct Case {
  const char* what;
  // Chooses the floor main checks: 1 for the sync limit, otherwise the super-journal.
  int tables;  // table files it changes
  std::function<void(int run)> once;
};

// Sorts its own copy. With an even number of values it takes the upper of the middle two, so 30
// runs give the 16th smallest. The list must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// Exit status: 0 when every floor is met, 1 when the seating table does not open or a vote is not
// stored, 2 when a floor is missed. A later 2 replaces an earlier 1.
int main() {
  bench::NoteSanitizerBuild();
  const fs::path dir = bench::TempFolder("commit_syncs_bench");
  fs::create_directories(dir / "data");
  // The connections' own files go beside the databases, in this run's folder.
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  // Before the tables are created and opened, so that all their connections are counted.
  counting::Install();

  // Declared outside the block below because the data module keeps a pointer to it and must be
  // destroyed first.
  TDatabaseFolders folders;
  folders.DatabaseRoot = (dir / "VNDB").string();
  folders.DatabaseList.Add("Standard");
  folders.DatabaseList.Add("\\DB_Standard");
  folders.DatabasePath = folders.DatabaseRoot + "/DB_Standard";
  fs::create_directories(folders.DatabasePath);
  WriteTemplateFolder(folders.DatabasePath, DelegateDatabaseTables());
  std::printf("tables in %s\n", folders.DatabasePath.c_str());

  int status = 0;
  {
    TDM1 dm;
    dm.Folders = &folders;
    dm.ShowError = [](const String& t) { std::fprintf(stderr, "%s\n", t.c_str()); };
    // Nobody is there to answer a dialog, so it is printed and answered with 1.
    dm.ShowMessageBox = [](const String& t, int, int, int) {
      std::fprintf(stderr, "unexpected message: %s\n", t.c_str());
      return 1;
    };
    dm.DataModuleCreate();
    if (!dm.SeatingTable->Active()) return 1;

    std::map<std::int32_t, String> texts;
    std::map<std::int32_t, std::int32_t> seatOf;
    {
      // One transaction for all the rows, so that the filling does not pay for a commit at each
      // post.
      TDbTransaction transaction(dm.DelegateTable);
      TTable* d = dm.DelegateTable;
      for (int i = 0; i < Delegates; ++i) {
        d->Append();
        d->FieldByName("FirstName")->SetAsString("Förnamn" + IntToStr(i));
        d->FieldByName("LastName")->SetAsString("Efternamn" + IntToStr(i));
        d->Post();
        const auto id = static_cast<std::int32_t>(d->FieldByName("DelegateID")->AsInteger());
        // Maps the delegate's id to seats 1 to 500.
        seatOf[id] = i + 1;
      }
      transaction.Commit();
    }
    {
      TDbTransaction transaction(dm.SeatingTable);
      TTable* s = dm.SeatingTable;
      dm.SeatingChecksEnabled = false;
      for (int seat = 1; seat <= Seats; ++seat) {
        s->Append();
        s->FieldByName("SeatNumber")->SetAsInteger(seat);
        // A unit number of its own for each seat, 0x100001 to 0x1001F4. The seating-rules case
        // writes from 0x200000 upwards, so its value always differs from the one stored.
        s->FieldByName("DelegateUnitID")->SetAsInteger(0x100000 + seat);
        s->FieldByName("CameraPreset")->SetAsInteger(seat);
        s->Post();
      }
      // The flag belongs to the data module and outlives the transaction. It has to be on again
      // for the case that measures a post under the rules.
      dm.SeatingChecksEnabled = true;
      transaction.Commit();
    }
    dm.WriteVoteSeatNumbers(seatOf, nullptr);
    // Gives every delegate an entry; the vote case only changes the texts of entries that exist.
    for (const auto& [id, seat] : seatOf) texts[id] = "";

    TTable* seats = dm.SeatingTable;
    // Runs on through both cases that use it: the first takes delegates 1 to 31, the second 32 to
    // 62. Starting over would write the same delegates to the same seats again and change nothing.
    int serial = 0;  // a new delegate for the seat at every run
    // Record numbers start at 1, so run 3 goes to 1 + 111 = 112. As 37 and 500 share no factor, no
    // seat comes back within 500 runs.
    auto toSeat = [&](int run) { seats->SetRecNo(1 + (run * 37) % Seats); };
    // A new delegate on a seat and the arrival logged, committed by `transaction`.
    auto seatAndLog = [&](int run, TDbTransaction& transaction) {
      toSeat(run);
      dm.SeatingChecksEnabled = false;
      seats->Edit();
      const int delegate = 1 + serial++ % Delegates;
      seats->FieldByName("DelegateID")->SetAsInteger(delegate);
      seats->Post();
      // The seat number is read from the record just posted, so the cursor must not move between
      // the post and this call.
      dm.LogArrived(Variant(delegate), static_cast<std::int32_t>(seats->FieldByName("SeatNumber")->AsInteger()),
                    "10:00:00.000");
      transaction.Commit();
      dm.SeatingChecksEnabled = true;
    };
    const Case cases[] = {
        {"a roll-call mark (Present of one seat, as the roll call writes it)", 1,
         [&](int run) {
           toSeat(run);
           dm.SeatingChecksEnabled = false;
           seats->Edit();
           TField* present = seats->FieldByName("Present");
           // Flipped, not set, so that the post always has a change to write.
           present->SetAsString(present->AsString() == "Ja" ? "Nej" : "Ja");
           seats->Post();
           dm.SeatingChecksEnabled = true;
         }},
        {"a seat posted under the seating rules (its unit)", 1,
         [&](int run) {
           toSeat(run);
           seats->Edit();
           seats->FieldByName("DelegateUnitID")->SetAsInteger(0x200000 + run);
           seats->Post();
         }},
        {"a vote stored (500 voters' texts, one transaction)", 1,
         [&](int run) {
           // The warm-up has run number 31 and stores "Ja", run 0 stores "Nej", and so on in turn.
           // This relies on Runs being even: with an odd number the warm-up and run 0 would store
           // the same texts.
           for (auto& [id, text] : texts) text = run % 2 ? "Ja" : "Nej";
           if (!dm.WriteVoteResults(texts)) status = 1;
         }},
        {"a seat's delegate and its arrival logged, one transaction", 2,
         [&](int run) {
           // Both tables are named at the start; the next case names only the seating table.
           TDbTransaction transaction({dm.SeatingTable, dm.DelegateLogTable});
           seatAndLog(run, transaction);
         }},
        {"the same, the log's table joining the transaction when written", 2,
         [&](int run) {
           TDbTransaction transaction(dm.SeatingTable);
           seatAndLog(run, transaction);
         }},
    };

    std::printf("%-68s %6s %8s %8s %6s %10s   floor\n", "", "syncs", "journals", "super-j.", "tables", "ms/trans.");
    for (const Case& c : cases) {
      c.once(Runs + 1);  // the statements prepared, the pages read
      std::vector<double> ms;
      counting::Counts total;
      for (int run = 0; run < Runs; ++run) {
        // Also drops what the warm-up counted and empties the set of journals.
        counting::counts = {};
        // The time covers the whole step, with finding the seat and setting the fields, not the
        // commit alone.
        const auto t0 = Clock::now();
        c.once(run);
        ms.push_back(Ms(Clock::now() - t0));
        const counting::Counts& n = counting::counts;
        total.syncs += n.syncs;
        total.journals += static_cast<long>(n.synced.size());
        total.superJournals += n.superJournals;
        total.tableSyncs += n.tableSyncs;
        total.journalSyncs += n.journalSyncs;
        total.superSyncs += n.superSyncs;
      }
      const double syncs = double(total.syncs) / Runs, supers = double(total.superJournals) / Runs;
      // Held against averages, so one stray sync shows: 121 syncs in 30 runs is 4.03 and misses.
      // For two tables only the super-journal is checked, not the number of syncs.
      const bool atFloor = c.tables == 1 ? syncs <= 4 && supers == 0 : supers >= 1;
      std::printf("%-68s %6.1f %8.1f %8.1f %6d %10.2f   %s %s\n", c.what, syncs, double(total.journals) / Runs, supers,
                  c.tables, Median(ms), c.tables == 1 ? "4 syncs, no super-journal:" : "a super-journal:",
                  atFloor ? "met" : "MISSED");
      std::printf("%-68s (syncs of the table files %.1f, of their journals %.1f, of super-journals %.1f)\n", "",
                  double(total.tableSyncs) / Runs, double(total.journalSyncs) / Runs, double(total.superSyncs) / Runs);
      if (!atFloor) status = 2;
    }
  }
  // The data module is destroyed at the end of the block above, before its files are removed.
  fs::remove_all(dir);
  return status;
}
