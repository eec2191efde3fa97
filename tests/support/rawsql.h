#pragma once
// Writes into a table file behind the program's back, as another program or
// a damaged disk might. The program's own table must be closed meanwhile.
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace rawsql {

// Empty when the statements ran, else SQLite's message.
inline std::string Exec(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return why;
  }
  char* err = nullptr;
  std::string why;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) why = err ? err : "failed";
  sqlite3_free(err);
  sqlite3_close(db);
  return why;
}

}  // namespace rawsql
