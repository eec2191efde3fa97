#pragma once
// The delegate table of the benchmarks, filled straight through SQLite: the
// data set's own posts would time the disk, not what is measured.
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "platform/runtime/classes.h"

namespace bench {

inline void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), error ? error : "?");
    sqlite3_free(error);
  }
}

// The text indexes sort by the layer's Swedish collation.
inline sqlite3* OpenFile(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_create_collation(db, "SWEDISH", SQLITE_UTF8, nullptr,
                           [](void*, int na, const void* a, int nb, const void* b) {
                             return AnsiCompareText(String(static_cast<const char*>(a), static_cast<size_t>(na)),
                                                    String(static_cast<const char*>(b), static_cast<size_t>(nb)));
                           });
  return db;
}

// `rows` delegates with last names in scrambled order, spread over
// `organisations`, `functions`, `regions` and `feeTypes` (each delegate has a
// fee type to look up), in one transaction.
inline void FillDelegates(const std::string& file, int rows, int organisations = 40, int functions = 8,
                          int regions = 12, int feeTypes = 3) {
  sqlite3* db = OpenFile(file);
  Exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO \"Delegate\" (\"LastName\", \"FirstName\", \"Organisation\", \"Function\", "
                     "\"OrderNumber\", \"Region\", \"SocSecNumber\", \"VoteWeight\", \"FeeID\") "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     -1, &st, nullptr);
  for (int i = 0; i < rows; ++i) {
    const int k = (i * 7919) % rows;  // last names in scrambled order
    std::string last = "Öberg " + std::to_string(k), first = i % 3 ? "Åsa" : "Per",
                org = "Organisation " + std::to_string(i % organisations + 1),
                function = "Funktion " + std::to_string(i % functions + 1),
                region = "Valkrets " + std::to_string(i % regions + 1), soc = "19700101-" + std::to_string(1000 + k);
    sqlite3_bind_text(st, 1, last.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, org.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, function.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 5, i % 100);
    sqlite3_bind_text(st, 6, region.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, soc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 8, 1.0 + i % 3);
    sqlite3_bind_int(st, 9, 1 + i % feeTypes);
    if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

}  // namespace bench
