#pragma once
// The working folders of a database folder D (docs/folder-states.md): their
// names, and the steps the recovery, backup and restore take on them, each
// one call that changes the disk (so that the tests can stop the work at
// every one of them). Shared by dbrecovery, dbbackup and dblistops.
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/os/durable.h"
#include "platform/runtime/classes.h"

class TTableFileLocks;
struct TemplateTable;
#include "utilities/UtFileOp.h"

namespace dbfolders {

constexpr int kTableMissing = 15027;
constexpr int kFieldMissing = 15028;
constexpr int kTableDamaged = 15029;
constexpr int kCannotCopyFiles = 15030;
constexpr int kCannotMoveFile = 15031;
constexpr int kCannotMoveWork = 15032;
constexpr int kCannotRemoveFile = 15033;
constexpr int kCannotRemoveWork = 15034;
constexpr int kCannotCreateWork = 15035;
constexpr int kCannotReadFolder = 15036;
constexpr int kTableInUse = 15037;
constexpr int kCannotLockTable = 15038;
constexpr int kRestoreUndone = 15043;
constexpr int kCannotWriteBack = 15044;
constexpr int kReadyNotProven = 15101;
constexpr int kUndoNotProven = 15102;
constexpr int kUnlistedSibling = 15103;
constexpr int kCopyNotWhole = 15104;
constexpr int kUnsettled = 15105;
constexpr int kBackupNotWhole = 15106;
constexpr int kOtherSpelling = 15210;
constexpr int kFolderInFilesPlace = 15039;
constexpr int kBackupPlaceTaken = 15040;
constexpr int kWorkingNameIsFile = 15100;
constexpr int kNamedThingInWorkPlace = 15213;
constexpr int kThingInBackupPlace = 15214;
constexpr int kThingInFilesPlace = 15215;
constexpr int kRestoreFinished = 15107;
constexpr int kRestoreTakenBack = 15108;
constexpr int kReadyNotWhole = 15109;
constexpr int kUndoNotWhole = 15110;
constexpr int kContentDiffers = 15111;
constexpr int kStrayFile = 15230;
constexpr int kReadyOvertaken = 15231;
constexpr int kUndoOvertaken = 15232;
constexpr int kFileChangedSince = 15233;
constexpr int kFileGoneSince = 15234;
constexpr int kTableIsLink = 15236;
constexpr int kNameNotListable = 15237;
constexpr int kCannotReadWhole = 15238;
constexpr int kDoneNotDiscarded = 15239;
constexpr int kUndoneNotDiscarded = 15240;
constexpr int kMarkerNotFile = 15242;
constexpr int kFileNotFileSince = 15244;
constexpr int kRowNotLeft = 15280;
constexpr int kRestoreNotMade = 15281;
constexpr int kBackupPutInPlace = 15282;
constexpr int kOtherBackupDiscarded = 15283;
// The same settlings of the operator's own restore or backup of this run.
constexpr int kOwnRestoreFinished = 15317;
constexpr int kOwnRestoreTakenBack = 15318;
constexpr int kOwnRestoreNotMade = 15319;
constexpr int kOwnBackupPutInPlace = 15320;
constexpr int kOwnBackupDiscarded = 15321;

// Every working folder carries its proof: a marker file written last,
// after what it holds is on disk. A folder without its marker is never
// trusted to replace anything (docs/folder-states.md).
const char kBackup[] = "Backup";
const char kBackupNew[] = "Backup.new";
const char kBackupOld[] = "Backup.old";  // the aside name of a two-rename swap
const char kMarker[] = "BT";             // a backup is whole
// A restore gathers the backup's files here, checks them, adds a copy of
// the database's files (BeforeRestore, marked whole by kBeforeMarker),
// marks the whole with kRestoreMarker and renames the folder to kReady:
// from then on it is finished, also after a crash. One that cannot be
// finished is renamed to kUndo and taken back from its copy.
const char kGathering[] = "Restore.tmp";
const char kReady[] = "Restore.ready";
const char kUndo[] = "Restore.undo";
const char kBeforeRestore[] = "BeforeRestore";
const char kBeforeMarker[] = "BR";
const char kRestoreMarker[] = "RR";
const char kOlder[] = "Older";  // left by an earlier release inside Restore.ready
// A working folder is tidied by renaming it to its discard name first: the
// recovery only ever removes what carries that name, so a folder removed
// half-way is never taken for a whole one.
const char kDiscard[] = ".discard";

// Names in a database folder that are never one of its tables: the folders
// and files of backup and restore and the folders the upgrades keep.
const char* const kWorkingNames[] = {kBackup,        kBackupNew,    kBackupOld,     kMarker, kGathering, kReady,
                                     kUndo,          kBeforeRestore, kBeforeMarker, kRestoreMarker,
                                     kOlder,         "DBUD1",        "DBUD2"};
// The working folders the recovery looks at; a file under one of these
// names is the operator's.
const char* const kWorkFolders[] = {kBackupNew, kBackupOld, kGathering, kReady, kUndo, kBeforeRestore};

// What a message calls a thing on disk: by what it is, a link never being
// taken for what it leads to.
String KindOf(const std::filesystem::path& p);
String Said(int id, const String& a = {}, const String& b = {});
String Said3(int id, const String& a, const String& b, const String& c = {});
// The system's text of an error number; with `at`, naming the path.
String SystemReason(int errnoValue, const std::filesystem::path& at = {});

// Called before each step that changes the disk (the tests' stop).
void Step();

// The words of a settling (15107, 15108, 15281, 15282, 15283): where it
// settles the operator's own restore or backup of this run, which they
// were told could not finish, it speaks of theirs, not of an interrupted one.
int SettledWords(int said, bool operatorsOwn);

bool EndsWithText(const String& name, const String& end);
bool EndsWithExactly(const String& name, const String& end);
bool IsPlainWorkingName(const String& name);
bool IsDiscardName(const String& name);
bool IsWorkingName(const String& name);
bool IsJournal(const String& name);

// What is on disk under a name, a link never taken for what it leads to.
bool Exists(const std::filesystem::path& p);
bool IsFolder(const std::filesystem::path& p);
bool IsPlainFile(const std::filesystem::path& p);
// Whether a working folder carries its proof.
bool IsProven(const std::filesystem::path& folder, const char* marker);
// Whether a backup folder is whole (its marker BT).
bool IsWhole(const std::filesystem::path& backup);
std::vector<String> FolderNames(const std::filesystem::path& folder);
bool IsWork(const std::filesystem::path& p);

// The steps. Each fails with the operator's text in `error`.
bool Remove(const std::filesystem::path& p, String& error);
// A move or discard that fails says in `outcome`, when given, whether the
// disk may yet hold it made (durable.h).
bool Move(const std::filesystem::path& from, const std::filesystem::path& to, String& error,
          TDiskOutcome* outcome = nullptr);
bool Discard(const std::filesystem::path& p, String& error, TDiskOutcome* outcome = nullptr);
void RemoveDiscards(const std::filesystem::path& d);
bool Mark(const std::filesystem::path& folder, const char* marker, String& error, const String& content = {});
// A marker written without first syncing the folder's names (Mark does):
// for a folder whose names nothing needs on disk before the marker's.
bool WriteMarker(const std::filesystem::path& folder, const char* marker, String& error,
                 const String& content = {});
bool OwnFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files, String& error,
              const std::filesystem::path& database = {});
bool CopyFiles(TUtFileOperation& op, const std::vector<std::filesystem::path>& files,
               const std::filesystem::path& to, String& error, bool* made = nullptr);

bool LockTables(const std::filesystem::path& d, TTableFileLocks& locks, String& error);
// One table file checked whole and with every field the program reads; a
// table another connection holds is in use, not damaged.
enum class TTableCheck { Sound, InUse, Faulty };
TTableCheck CheckTable(const String& path, const TemplateTable& t, String& error);
bool NoTableIsLink(const std::filesystem::path& d, String& error);

bool HasWholeBackup(const String& folder);
bool CheckDatabaseTables(const String& folder, String& error);

namespace testing {
void SetStepHook(std::function<void()> hook);
}  // namespace testing

}  // namespace dbfolders

// D + "/Backup" holds a copy of D's own files and the marker "BT", written
// last; only a backup with its marker is whole.
using dbfolders::HasWholeBackup;
// Whether a folder holds every table of a delegate database, each whole and
// with every field the program reads; false with the first fault in `error`.
using dbfolders::CheckDatabaseTables;
