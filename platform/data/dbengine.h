#pragma once
// The data layer's own: the engine's connection and the helpers that the
// layer's files share. Not for the program's units.
#include <sqlite3.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/data/db.h"

namespace dbimpl {

[[noreturn]] void DatabaseError(const String& msg);
// Busy is what another connection's lock gives; "locked" is a conflict
// within one connection, a fault of ours.
bool IsLockCode(int rc);
// The reason of an engine's result code, in Swedish, with what to do.
String EngineReason(int rc, sqlite3* db = nullptr);
// "What could not be done: why. What to do." A lock held by another program
// is its own error, so that callers can name it.
[[noreturn]] void EngineError(int rc, const String& what, sqlite3* db = nullptr);
String FileName(const String& path);
std::vector<String> SplitNames(const String& names);
String Quote(const String& id);
void RegisterCollation(sqlite3* db);
String TypeName(const TFieldDef& d);
TFieldDef ParseColumn(const String& name, const String& declared, bool notNull, bool pk);

// Readies the engine; before every file the layer opens with it.
void StartEngine();
// The error number of the last sync of a folder that failed as the engine
// removed a file in this thread (a commit's super-journal), 0 for none; taken
// once.
int TakeFolderSyncError();

// The folder of the connections' own files.
String MainDatabaseFolder();

class Connection {
public:
  // The main database is a file of the connection's own: with it the engine
  // keeps a super-journal for a transaction over several table files, so
  // that a crash leaves all of them old or all new. (An in-memory main
  // database makes each file commit on its own.) It holds nothing, and its
  // journal is kept in memory: should it take part in a transaction, it is
  // never a file to bring back and counts for no super-journal, and a crash
  // leaves no journal of it. Each connection has its own, and a lock file
  // held while the connection lives.
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The lock file goes last: until then no cleaner takes the rest for dead.
  void RemoveOwnFiles();

  void Check(int rc, const String& what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) EngineError(rc, what, db);
  }
  void Exec(const String& sql, const String& what) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) EngineError(rc, what, db);
  }
  // The table file a statement names, for a message.
  String FileIn(const String& sql) const;
  // A cached statement, reset and unbound.
  sqlite3_stmt* Prepare(const String& sql);
  void Forget(const String& alias);

  // A table file as the connection knows it: one name for every spelling of
  // its path, and the order in which transactions lock files.
  static String KeyOf(const String& path);

  String Attach(const String& path, bool exclusive);
  void Release(const String& path);

  struct File {
    String alias;
    int refs;
    bool exclusive;
  };
  sqlite3* db = nullptr;
  String mainPath, lockPath;
  int lockFd = -1;
  pid_t creator = 0;
  std::map<String, File> files;
  std::map<String, sqlite3_stmt*> stmts;
  std::vector<TTable*> tables;
  int nextAlias = 0;
  bool inTransaction = false;
  bool partFailed = false;  // a joined part of the open transaction ended without its commit
};

// The connection of a data module's tables (one of its own without an owner).
std::shared_ptr<Connection> ConnectionFor(const TComponent* owner);
void Bind(sqlite3_stmt* st, int i, const Variant& v);
Variant Column(sqlite3_stmt* st, int i, bool asText);

}  // namespace dbimpl
