#pragma once
// The database folders: the databases root under the user's application-data
// folder, the list file of databases ("vndbconf2", pairs of lines: display
// name, folder relative to the root such as "\DB_Standard"), and the start-up
// step that finds or creates them. The main window owns one and shows the
// problems it reports.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime/classes.h"
#include "utilities/UtFileOp.h"

enum class TWriteOutcome;

// The databases root: the user's application-data folder + "/Vorlan/VNDB".
String DatabasesRootFolder();

class TDatabaseFolders {
public:
  // The settings value SelectedDatabase, reached through the caller's store.
  struct SelectionStore {
    std::function<int()> Read;
    std::function<void(int)> Write;
  };

  String AppDir;             // the executable's folder, with a trailing "/"
  String DatabaseRoot;       // without a trailing "/"
  String NetFileDir;         // the root's shared control folder
  TStringList DatabaseList;  // the lines of the list file
  int SelectedDatabaseIndex = 0;
  String DatabasePath;  // folder of the selected database; empty when there is none

  // The start-up step. The template folders "DBTemplates" and "DBTemplates2"
  // are looked for in `appDir`, by default the executable's folder. Each
  // problem is added to Problems as a text for the operator; true when there
  // were none.
  bool PrepareDatabaseFolders(TUtFileOperation& fileOperation, const SelectionStore& store,
                              const String& appDir = {});

  int Count() const { return DatabaseList.Count() / 2; }
  String DisplayName(int i) const;
  String RelativeFolder(int i) const;
  String Folder(int i) const;  // DatabaseRoot joined with the relative folder
  String SelectedName() const { return DisplayName(SelectedDatabaseIndex); }
  String ListFileName() const { return DatabaseRoot + "/vndbconf2"; }
  // Whether a path is the folder of a listed database.
  bool IsListedFolder(const String& path) const;
  // Writes the whole list to the list file; false with the text in `error`.
  // `outcome`, when given, tells a list left as it was from one that may be
  // either after a power cut (NotKnownOnDisk): the next start takes what it
  // finds, so the caller must leave the folders ready for both.
  bool SaveList(String* error, TWriteOutcome* outcome = nullptr) const;

  std::vector<String> Problems;

  // Whether database i may be opened: not while a backup or restore that
  // was stopped in its folder is left unfinished (its tables may be of two
  // moments, and a later recovery would write over what was done since).
  bool IsUsable(int i) const;
  // Runs the recovery of database i again; on false, with the reason in
  // `error`, the database stays unusable. A restore it finished or took
  // back puts the text that says which in `told`.
  bool RecoverDatabase(int i, String& error, String* told = nullptr);
  // A restore of database i stopped with its working folder left: shut
  // until a recovery finishes it.
  void KeepShut(int i);
  // Why database i was left shut, as its recovery said (empty when it was
  // not said), and whether only the operator's hand can finish it.
  String ShutReason(int i, bool* operatorsHand = nullptr) const;

private:
  // Left: stopped where only the operator's hand helps (a working folder
  // without its proof, a database that moved on since); no start finishes it.
  enum class TRecovery { Clean, Told, Unfinished, Left };
  // `told`: what the recovery did to a restore it found, for the operator.
  TRecovery Recover(const String& folder, const String& name, String& error, String& told);
  bool CreateStandardDatabase(TUtFileOperation& fileOperation, const SelectionStore& store);
  bool ConvertOldList(const String& oldFile);
  void Report(int stringId, const String& path, const String& reason);
  void NameSharedFolders();
  struct TShut {
    String folder;  // canonical
    String why;
    bool left = false;
  };
  std::vector<TShut> unfinished_;  // folders whose recovery did not finish
  const TShut* FindShut(int i) const;
  void MarkShut(const String& folder, const String& why, bool left);
};

// Reads a list file into `list` (lines ended by CR LF, LF or CR; text that is
// not UTF-8 is taken as Windows-1252). False with the text in `error`.
bool LoadDatabaseList(const String& fileName, TStrings& list, String* error);

// ---- Backup and restore of one database folder D

// D + "/Backup" holds a copy of D's own files and the marker "BT", written
// last; only a backup with its marker is whole.
bool HasWholeBackup(const String& folder);

// Backup and restore take D's own files: its plain files, never a journal of
// the table engine, nor a name of the folders and working files of backup,
// restore and upgrades, nor a name that is a subfolder of D. Both lock every
// table first and refuse while another connection has one in use, or
// while a journal left by a stopped writer cannot be played back.

// Copies D's own files into a new backup, checks every table of the copy,
// and puts it in the place of the old one in one step. The copy of the
// tables from before a restore goes with it. False with the reason in
// `error` (a damaged table named); the backup in force is kept then.
bool BackupDatabaseFolder(TUtFileOperation& op, const String& folder, String& error);

// The backup's files are gathered and checked beside D's before any file of
// D is replaced; files that the backup lacks stay. The replaced files are
// kept in D + "/BeforeRestore" until the next backup.
enum class TRestoreResult {
  Restored,
  Damaged,     // the backup is not whole: D is unchanged
  Failed,      // D is unchanged
  Unfinished,  // stopped after its point of no return: a recovery finishes it
};
TRestoreResult RestoreDatabaseFolder(TUtFileOperation& op, const String& folder, String& error);

// Whether a folder holds every table of a delegate database, each whole and
// with every field the program reads; false with the first fault in `error`.
bool CheckDatabaseTables(const String& folder, String& error);

// Finishes a restore or backup that was stopped half-way (a crash, a kill),
// or undoes one that had not reached its point of no return or cannot be
// finished. A working folder is acted on only when it carries its proof
// (docs/folder-states.md); a table of the database is removed or replaced
// only by a proven copy. What cannot be proven is left as it is and named
// in `error` (false then), as is a restore that had to be taken back. With
// `isListed` (whether a folder is a listed database) an older release's
// database taken aside beside the folder takes its name back. A restore
// finished or taken back changes every table: `told` then gets the text
// for the operator that says which, naming the database `name`, and the
// files of the folder it left that were none of the restore's. Before any
// step the folder must be as the restore's markers allow: a file changed
// or gone since is never written over. A recovery that leaves a working
// folder behind did not finish (false). `left`: it stopped where only the
// operator's hand helps, so no later recovery finishes it.
bool RecoverDatabaseFolder(const String& folder, String& error,
                           const std::function<bool(const String&)>& isListed = {}, const String& name = {},
                           String* told = nullptr, bool* left = nullptr);

// The folders beside D named like an older release's leftovers (D.old,
// D.restore) that are no listed database: each named in a text for the
// operator. They may be the operator's own copies and are never touched.
std::vector<String> UnlistedSiblings(const String& folder, const std::function<bool(const String&)>& isListed);

namespace dbfolders::testing {
// Called before each step of a backup, a restore or a recovery that changes
// the disk, to stop (kill) the work there.
void SetStepHook(std::function<void()> hook);
// The digest of a restore's lists reads at most this many bytes of the
// named file, as a read that fails part-way ends early.
void SetReadLimit(std::function<std::uintmax_t(const String& file)> limit);
}  // namespace dbfolders::testing

// ---- Adding and deleting a database folder, all or nothing

// A new database is made under the working name F + ".new", which holds
// the marker ".creating" from its start (so that a recovery knows it for
// the program's own). Once its files are copied and checked the marker is
// written again, which puts the folder's names on disk, and the folder takes
// its name F. Only then may the list name it; the marker goes once the list
// is saved. A folder F (or F + ".new") with the marker that no list names
// is a creation that never finished, and goes.
//
// A deleted database gets the marker ".deleting" before the list that no
// longer names it is saved; then F is renamed to F + ".deleted", its
// subfolders (a backup, the upgrades' kept files) go back to a folder F of
// their own, and the rest is removed. A folder with the marker that the list
// still names is a deletion that never happened: only the marker goes.

// The database's own files, as a copy takes them: the plain files directly
// in the folder, without the program's hidden working files. Sorted.
bool DatabaseFiles(const String& folder, std::vector<String>& files, String& error);

// Makes the database folder `folder` from the files, under its working
// name, checked whole before it takes its name. False with the reason in
// `error`; then nothing of it is left (or only what the next start's
// recovery clears). When the files are those of the database folder
// `database`, its tables are settled and locked as for a backup while they
// are copied.
bool BuildDatabaseFolder(TUtFileOperation& op, const std::vector<String>& files, const String& folder,
                         String& error, const String& database = {});
// Once a list naming the new folder is saved: the folder is a database.
void CommitDatabaseFolder(const String& folder);
// A new folder the list could not be saved for goes again.
void DropNewDatabaseFolder(const String& folder);

// The first step of a deletion, before the list is saved without the
// database; false with the reason in `error` when the marker cannot be
// written (then nothing has changed).
bool MarkDatabaseForDeletion(const String& folder, String& error);
// The list could not be saved: the database stays, unmarked.
void UnmarkDatabaseForDeletion(const String& folder);
// After the list was saved without it: the folder goes, its subfolders
// stay in a folder of its name. False with the reason in `error`; the next
// start's recovery then finishes it.
bool DiscardDatabaseFolder(const String& folder, String& error);

// The start's recovery of the root: finishes or clears, on the proof of
// their markers, the creations and deletions a crash or a failure left, and
// adds a text for the operator to `problems` for each folder that only
// looks like one of them (it is left as it is) or that could not be put
// right. Run before the list's databases are opened or made.
// A folder directly in the root that the list does not name and that is
// none of the above (a database dropped from a lost or hand-edited list, a
// name in another spelling) is left as it is and named, unless it holds
// nothing but subfolders (what a deletion leaves of a database: its backup).
void RecoverDatabaseRoot(const TDatabaseFolders& folders, std::vector<String>& problems);

// Names in a database folder that look like the program's working names
// but are spelt otherwise: each named in a text for the operator. They are
// the operator's and are never acted on.
std::vector<String> OtherSpellings(const String& folder);
