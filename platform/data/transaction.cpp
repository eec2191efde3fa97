// Transactions over the tables of one connection.
#include <map>

#include "platform/data/db.h"
#include "platform/data/dbengine.h"
#include "platform/runtime/syserror.h"

using namespace dbimpl;

namespace {
constexpr char kSavedNotOnDisk[] =
    "Ändringarna sparades i tabellerna, men det är inte säkert att de har nått disken: mappen %s kunde inte "
    "synkas%s. Efter ett strömavbrott kan alla ändringarna saknas; se efter dem när programmet startat igen, "
    "och kontrollera disken.";
}  // namespace

TDbTransaction::TDbTransaction(TTable* table) { Begin({table}, false); }

TDbTransaction::TDbTransaction(std::initializer_list<TTable*> tables) { Begin(tables, false); }

TDbTransaction::TDbTransaction(TTable* table, JoinOpenTag) { Begin({table}, true); }

TDbTransaction::TDbTransaction(std::initializer_list<TTable*> tables, JoinOpenTag) { Begin(tables, true); }

// A deferred transaction that writes nothing yet in the tables given, in
// the order of their files: each file's write lock is taken then. (An
// immediate one would lock every attached file, and a commit over several
// locked files goes through a super-journal even when only one changed.)
void TDbTransaction::Begin(std::initializer_list<TTable*> tables, bool join) {
  std::map<String, String> locks;  // a file's key -> the statement that locks it
  for (TTable* t : tables) {
    if (!t || !t->conn_) DatabaseError("En transaktion kräver en öppen tabell");
    if (conn_ && t->conn_ != conn_) DatabaseError("En transaktion omfattar bara tabeller med samma anslutning");
    conn_ = t->conn_;
    locks.emplace(conn_->KeyOf(t->path_), "DELETE FROM " + t->Quoted() + " WHERE 0");
  }
  if (!conn_) DatabaseError("En transaktion kräver en öppen tabell");
  if (conn_->inTransaction) {
    if (!join) DatabaseError("En transaktion pågår redan");
    // A lock refused here fails this part, and so the open transaction.
    try {
      for (const auto& [file, lock] : locks)
        conn_->Exec(lock, "Tabellen " + FileName(file) + " kunde inte låsas för ändring");
    } catch (...) {
      conn_->partFailed = true;
      throw;
    }
    joined_ = true;
    return;
  }
  conn_->Exec("BEGIN", "Tabellerna kunde inte låsas för ändring");
  try {
    for (const auto& [file, lock] : locks)
      conn_->Exec(lock, "Tabellen " + FileName(file) + " kunde inte låsas för ändring");
  } catch (...) {
    sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  conn_->partFailed = false;
  conn_->inTransaction = open_ = true;
}

void TDbTransaction::Commit() {
  if (joined_) {
    joined_ = false;  // stored, or not, by the open transaction's commit
    return;
  }
  if (!open_) return;
  // Left open: the destructor takes everything back.
  if (conn_->partFailed) DatabaseError("Ändringarna sparades inte: en del av dem kunde inte utföras");
  TakeFolderSyncError();
  const int rc = sqlite3_exec(conn_->db, "COMMIT", nullptr, nullptr, nullptr);
  const int folderSyncError = TakeFolderSyncError();
  if (rc == SQLITE_OK) {
    conn_->inTransaction = open_ = false;
    return;
  }
  // A commit over several files is made when the engine removes its
  // super-journal; a sync of that removal that fails comes after it: every
  // file holds the change, but a power cut may yet take it all back.
  if (sqlite3_extended_errcode(conn_->db) == SQLITE_IOERR_DIR_FSYNC) {
    // The engine's rollback of its state after the error clears its own
    // number: the one kept at the sync is told.
    const int code = folderSyncError ? folderSyncError : sqlite3_system_errno(conn_->db);
    const String why = code != 0 ? " (" + SystemErrorText(code) + ")" : String();
    conn_->inTransaction = open_ = false;
    throw EDatabaseNotOnDisk(Format(kSavedNotOnDisk, MainDatabaseFolder().c_str(), why.c_str()),
        TDiskOutcome::NewNotOnDisk);
  }
  EngineError(rc, "Ändringarna kunde inte sparas", conn_->db);
}

TDbTransaction::~TDbTransaction() {
  if (joined_) {
    if (conn_->inTransaction) conn_->partFailed = true;
    return;
  }
  if (!open_) return;
  sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
  conn_->inTransaction = false;
  conn_->partFailed = false;
  for (TTable* t : std::vector<TTable*>(conn_->tables)) {
    try {
      if (t->State() == dsEdit || t->State() == dsInsert) t->Cancel();
      t->Refresh();
    } catch (...) {
    }
  }
}
