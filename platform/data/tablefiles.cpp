// Work on table files as files: found, renamed, made, checked, upgraded.
#include <filesystem>

#include "platform/data/db.h"
#include "platform/data/dbengine.h"
#include "platform/os/durable.h"
#include "platform/runtime/syserror.h"

namespace fs = std::filesystem;
using namespace dbimpl;

String DatabaseErrorReason(int resultCode) { return EngineReason(resultCode); }

// An exact match wins; otherwise the folder is searched for a name that SameText takes as equal.
// When nothing fits, or the folder cannot be opened, the result is still folder plus name, so a
// returned path is no proof that the file exists.
String FindTableFile(const String& folder, const String& tableName) {
  std::error_code ec;
  fs::path exact = fs::path(folder) / tableName;
  if (fs::exists(exact, ec)) return exact.string();
  for (auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file(ec) && SameText(e.path().filename().string(), tableName)) return e.path().string();
  return exact.string();
}

// A rename not known to be on disk is not made: the caller must not go on
// as if it were (the kept log is cleared after it).
void RenameTableFile(const String& from, const String& to) {
  const TDiskResult r = durable::Rename(from, to);
  if (r.Done()) return;
  // A rename whose fate on disk is unknown gets an exception type of its own, with the outcome in
  // it, so a caller can tell it from a rename that simply failed.
  if (r.NotKnownOnDisk()) throw EDatabaseNotOnDisk("Tabellen " + from + " kunde inte byta namn säkert. " + r.reason, r.outcome);
  throw EDatabaseError("Tabellen " + from + " kunde inte byta namn till " + to + ": " + SystemErrorText(r.error) + ".");
}

// Builds one SQL script for the table and its indexes and runs it as a single transaction.
// Whatever file stood at the path is removed first, so its rows are gone even if the creation then
// fails.
void CreateTableFile(const String& path, const TTableSchema& schema) {
  std::error_code ec;
  fs::remove(path, ec);
  sqlite3* db = nullptr;
  const String what = "Tabellen " + path + " kunde inte skapas";
  StartEngine();
  if (int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      rc != SQLITE_OK) {
    // A failed open usually still leaves a handle: the reason is read from it before it is closed,
    // and it must be closed all the same.
    const String why = EngineReason(rc, db);
    sqlite3_close(db);
    DatabaseError(what + ": " + why);
  }
  // The script may name COLLATE SWEDISH, which the engine accepts only on a connection where the
  // collation is registered.
  RegisterCollation(db);
  String sql = "BEGIN; CREATE TABLE " + Quote(schema.TableName) + " (";
  for (size_t i = 0; i < schema.Fields.size(); ++i) {
    const TFieldDef& f = schema.Fields[i];
    sql += (i ? ", " : "") + Quote(f.Name) + " " + TypeName(f);
    // SQLite takes AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so
    // TypeName must give INTEGER for this type. Such a column is the row id and is never null,
    // hence no NOT NULL.
    if (f.DataType == ftAutoInc) sql += " PRIMARY KEY AUTOINCREMENT";
    else if (f.Required) sql += " NOT NULL";
  }
  sql += ");";
  for (const TIndexDef& ix : schema.Indexes) {
    sql += String("CREATE ") + (ix.Unique ? "UNIQUE " : "") + "INDEX " + Quote(ix.Name) + " ON " +
           Quote(schema.TableName) + " (";
    auto names = SplitNames(ix.Fields);
    for (size_t i = 0; i < names.size(); ++i) {
      sql += (i ? ", " : "") + Quote(names[i]);
      // Text columns are indexed in Swedish order. An index on Namn (text) and Nr (a number)
      // becomes, quoting aside, "(Namn COLLATE SWEDISH, Nr)".
      for (const TFieldDef& f : schema.Fields)
        if (SameText(f.Name, names[i]) && f.DataType == ftString) sql += " COLLATE SWEDISH";
    }
    sql += ");";
  }
  sql += "COMMIT;";
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  sqlite3_free(err);
  // The reason belongs to the connection, so it is fetched before the close. After a failure
  // inside the script the transaction is still open, and the close rolls it back.
  const String why = rc == SQLITE_OK ? String() : EngineReason(rc, db);
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    // Without this a file with no table in it would stay behind under the table's name.
    fs::remove(path, ec);
    DatabaseError(what + ": " + why);
  }
}

namespace {

// A connection of its own on one table file, for work on the file as a whole.
class FileConnection {
public:
  // `what` says what could not be done when the work fails.
  FileConnection(const String& path, const String& what) : path_(path), what_(what) {
    StartEngine();
    if (int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr); rc != SQLITE_OK) {
      const String why = EngineReason(rc, db_);
      // The destructor does not run for an object whose constructor throws, so the handle is
      // closed here.
      sqlite3_close(db_);
      db_ = nullptr;
      DatabaseError(what_ + ": " + why);
    }
    // A lock held by another connection is waited for up to about 200 ms before the engine answers
    // busy.
    sqlite3_busy_timeout(db_, 200);
    RegisterCollation(db_);
  }
  ~FileConnection() {
    for (sqlite3_stmt* st : stmts_) sqlite3_finalize(st);
    sqlite3_close_v2(db_);
  }
  FileConnection(const FileConnection&) = delete;
  FileConnection& operator=(const FileConnection&) = delete;

  void Exec(const String& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) EngineError(rc, what_, db_);
  }
  // The statement belongs to this object and lives until the destructor finalizes it; callers
  // reset it but must not finalize it themselves.
  sqlite3_stmt* Prepare(const String& sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) EngineError(rc, what_, db_);
    stmts_.push_back(st);
    return st;
  }
  // Steps once; false at the end; a failure raises.
  bool Step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    EngineError(rc, what_, db_);
  }
  // NULL and an empty text both come back as an empty string.
  String Text(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  // Ends every read, so that the schema can change.
  void ResetAll() {
    // The result of a reset is not looked at: it only repeats the failure of the statement's last
    // step, which Step has already raised.
    for (sqlite3_stmt* st : stmts_) sqlite3_reset(st);
  }
  // The statement is left standing on its row, an open read until ResetAll.
  long long Count(const String& table) {
    sqlite3_stmt* st = Prepare("SELECT count(*) FROM " + Quote(table));
    Step(st);
    return sqlite3_column_int64(st, 0);
  }

  sqlite3* db_ = nullptr;

private:
  String path_, what_;
  std::vector<sqlite3_stmt*> stmts_;
};

}  // namespace

// Compares the declared types without regard to case: "Alpha(30)" counts, "VARCHAR(30)" does not.
// A file without tables gives false here, while UpgradeTextColumns raises for it.
bool HasOldTextColumns(const String& path) {
  FileConnection file(path, "Tabellen " + path + " kunde inte läsas");
  sqlite3_stmt* st = file.Prepare(
      "SELECT count(*) FROM sqlite_master m, pragma_table_info(m.name) c "
      "WHERE m.type='table' AND m.name NOT LIKE 'sqlite_%' AND upper(c.type) LIKE 'ALPHA(%'");
  file.Step(st);
  return sqlite3_column_int64(st, 0) > 0;
}

// Rebuilds the file's first table in one exclusive transaction. True means rebuilt and committed,
// false that no column had the old type and nothing was changed; any failure rolls back and is
// raised again.
bool UpgradeTextColumns(const String& path) {
  FileConnection file(path, "Tabellen " + path + " kunde inte uppgraderas");
  // The lock is taken before anything is looked at, so the file cannot change meanwhile.
  file.Exec("BEGIN EXCLUSIVE");
  try {
    String table;
    sqlite3_stmt* st = file.Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    if (file.Step(st)) table = file.Text(st, 0);
    if (table.empty()) DatabaseError(path + " är ingen tabellfil: den innehåller ingen tabell");

    struct Column {
      TFieldDef def;
      bool oldText;
    };
    std::vector<Column> cols;
    bool any = false;
    st = file.Prepare("PRAGMA table_info(" + Quote(table) + ")");
    while (file.Step(st)) {
      String declared = UpperCase(file.Text(st, 2));
      // In table_info, column 1 is the name, 2 the declared type, 3 the not-null flag and 5 the
      // place in the primary key, 0 for a column outside it.
      Column c{ParseColumn(file.Text(st, 1), declared, sqlite3_column_int(st, 3) != 0, sqlite3_column_int(st, 5) != 0),
               declared.rfind("ALPHA(", 0) == 0};
      any |= c.oldText;
      cols.push_back(c);
    }
    if (!any) {
      file.ResetAll();
      file.Exec("ROLLBACK");
      return false;
    }

    // SQLite changes no column type in place: the table is made anew beside
    // the old one, filled, and takes its name, its indexes and its counter.
    std::vector<String> indexes;
    // Dropping the table drops its indexes, so their SQL is saved now. Indexes the engine made
    // itself for a constraint have no SQL and cannot be created by hand.
    st = file.Prepare("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=?1 AND sql IS NOT NULL");
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (file.Step(st)) indexes.push_back(file.Text(st, 0));
    long long counter = -1;
    // The engine makes sqlite_sequence only with the first AUTOINCREMENT table, and preparing a
    // query on a missing table would raise. A counter of -1 means there is none to carry over.
    st = file.Prepare("SELECT name FROM sqlite_master WHERE name='sqlite_sequence'");
    if (file.Step(st)) {
      st = file.Prepare("SELECT seq FROM sqlite_sequence WHERE name=?1");
      sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      if (file.Step(st)) counter = sqlite3_column_int64(st, 0);
    }

    String fresh = table + "_text";
    String create = "CREATE TABLE " + Quote(fresh) + " (";
    String names;
    // An INTEGER PRIMARY KEY column is the row id under another name; then the row id must not be
    // copied a second time.
    bool rowidAlias = false;
    for (size_t i = 0; i < cols.size(); ++i) {
      const TFieldDef& f = cols[i].def;
      create += (i ? ", " : "") + Quote(f.Name) + " " + TypeName(f);
      if (f.DataType == ftAutoInc) {
        create += " PRIMARY KEY AUTOINCREMENT";
        rowidAlias = true;
      } else if (f.Required) {
        create += " NOT NULL";
      }
      names += (i ? ", " : "") + Quote(f.Name);
    }
    file.Exec(create + ")");

    // Rows keep their row ids, so a table without a key keeps its order too.
    String idColumn = rowidAlias ? "" : "rowid, ";
    sqlite3_stmt* read = file.Prepare("SELECT " + idColumn + names + " FROM " + Quote(table) + " ORDER BY rowid");
    String marks;
    // With three columns and no key, four values are bound: the row id at ?1 and the columns, read
    // at 1 to 3, at ?2 to ?4. With a key there are three: read at 0 to 2, bound at ?1 to ?3.
    size_t bound = cols.size() + (rowidAlias ? 0 : 1);
    for (size_t i = 0; i < bound; ++i) marks += Format(i ? ", ?%zu" : "?%zu", i + 1);
    sqlite3_stmt* write =
        file.Prepare("INSERT INTO " + Quote(fresh) + " (" + idColumn + names + ") VALUES (" + marks + ")");
    int offset = rowidAlias ? 0 : 1;
    while (file.Step(read)) {
      // A statement that has been stepped takes no new values until it is reset, and a reset keeps
      // the old ones, so they are cleared apart.
      sqlite3_reset(write);
      sqlite3_clear_bindings(write);
      if (!rowidAlias) sqlite3_bind_int64(write, 1, sqlite3_column_int64(read, 0));
      for (size_t i = 0; i < cols.size(); ++i) {
        int at = static_cast<int>(i) + offset;
        dbimpl::Bind(write, at + 1, dbimpl::Column(read, at, cols[i].def.DataType == ftString));
      }
      file.Step(write);
    }
    // Compared while the old table still exists; a difference raises, and the rollback leaves the
    // file as it was.
    if (file.Count(fresh) != file.Count(table)) DatabaseError("Alla rader i " + path + " kunde inte behållas; tabellen lämnades som den var");

    // The engine refuses to drop a table while a statement is still reading, and the two counts
    // above stand on their rows.
    file.ResetAll();
    // The order matters: the drop frees the table's name and its index names, the rename takes the
    // first, and the saved index SQL, which names the old table, then fits the new one.
    file.Exec("DROP TABLE " + Quote(table));
    file.Exec("ALTER TABLE " + Quote(fresh) + " RENAME TO " + Quote(table));
    for (const String& sql : indexes) file.Exec(sql);
    // If the counter was 50 and the highest id left is 42, the copying set the new counter to 42;
    // max brings back 50 and the next id is 51.
    if (counter >= 0) {
      // Ids of deleted rows are not handed out again.
      st = file.Prepare("UPDATE sqlite_sequence SET seq=max(seq, ?2) WHERE name=?1");
      sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, counter);
      file.Step(st);
      // A table with no rows copied has no counter row yet, so the update meets nothing and the
      // row is inserted.
      if (sqlite3_changes(file.db_) == 0) {
        st = file.Prepare("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)");
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, counter);
        file.Step(st);
      }
    }
    file.ResetAll();
    file.Exec("COMMIT");
  } catch (...) {
    file.ResetAll();
    // Run directly and not through Exec: the engine may have rolled back by itself, and a failure
    // here must not take the place of the first error.
    sqlite3_exec(file.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return true;
}

// Returns the column names of the file's first table, in order, once the engine's integrity check
// has passed; anything else raises.
std::vector<String> CheckTableFile(const String& path) {
  sqlite3* db = nullptr;
  const String restore = ". Återställ databasen från en säkerhetskopia.";
  auto fail = [&](const String& why) {
    sqlite3_close_v2(db);
    DatabaseError("Tabellen " + path + " är skadad: " + why);
  };
  // The engine's failure: a lock or a full memory is no damage of the file.
  auto failed = [&](int rc) {
    // The reason is read while the connection is open; EngineError is then called without the
    // handle, which is closed by that time.
    const String why = EngineReason(rc, db);
    sqlite3_close_v2(db);
    // The low byte is the primary code: an extended code such as 267 (11 + 256) gives 11,
    // SQLITE_CORRUPT.
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
      DatabaseError("Tabellen " + path + " är skadad: " + why);
    EngineError(rc, "Tabellen " + path + " kunde inte kontrolleras");
  };
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) DatabaseError("Tabellen " + path + " finns inte" + restore);
  StartEngine();
  if (int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); rc != SQLITE_OK) failed(rc);
  // The integrity check compares index entries in their own order and so needs the collation.
  RegisterCollation(db);
  // Rows of one statement; a failure raises with the engine's reason.
  auto rows = [&](const String& sql) {
    std::vector<std::vector<String>> out;
    sqlite3_stmt* st = nullptr;
    if (int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr); rc != SQLITE_OK) failed(rc);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<String> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        row.push_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(std::move(row));
    }
    // Finalized before failed() may throw, so that no statement outlives the call.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) failed(rc);
    return out;
  };
  // The engine's findings are English; for the operator the file is damaged.
  const auto check = rows("PRAGMA integrity_check");
  // A sound file gives exactly one row, "ok"; otherwise the rows describe the findings.
  if (check.size() != 1 || check[0].empty() || check[0][0] != "ok")
    fail("integritetskontrollen fann fel i filen" + restore);
  const auto tables = rows("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
  if (tables.empty()) fail("filen innehåller ingen tabell" + restore);
  std::vector<String> columns;
  for (const auto& c : rows("PRAGMA table_info(" + Quote(tables[0][0]) + ")")) columns.push_back(c.at(1));
  sqlite3_close_v2(db);
  return columns;
}

// Asks for a single row instead of counting, so the size of the table matters little. The result
// code is carried from step to step, each of which runs only while it is SQLITE_OK, and errors are
// raised in one place at the end.
bool TableFileHasRows(const String& path) {
  const String what = "Tabellen " + path + " kunde inte läsas";
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) DatabaseError("Tabellen " + path + " finns inte");
  sqlite3* db = nullptr;
  StartEngine();
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) sqlite3_busy_timeout(db, 200);
  String table;
  bool rows = false;
  sqlite3_stmt* st = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                            -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // A row and the end of the rows are both success, folded into SQLITE_OK so that the next step
    // runs.
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(st);
    st = nullptr;
  }
  // With no table found, st stays null and the read below is skipped; the missing table is
  // reported after the close.
  if (rc == SQLITE_OK && !table.empty()) rc = sqlite3_prepare_v2(db, ("SELECT 1 FROM " + Quote(table) + " LIMIT 1").c_str(), -1, &st, nullptr);
  if (rc == SQLITE_OK && st) {
    rc = sqlite3_step(st);
    rows = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(st);
  }
  if (rc != SQLITE_OK) {
    const String why = EngineReason(rc, db);
    sqlite3_close_v2(db);
    DatabaseError(what + ": " + why);
  }
  sqlite3_close_v2(db);
  if (table.empty()) DatabaseError(path + " är ingen tabellfil: den innehåller ingen tabell.");
  return rows;
}

