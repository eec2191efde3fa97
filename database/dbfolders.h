#pragma once
// The database folders: the databases root under the user's application-data
// folder, the list file of databases ("vndbconf2", pairs of lines: display
// name, folder relative to the root such as "\DB_Standard"), and the start-up
// step that finds or creates them. The main window owns one and shows the
// problems it reports.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "database/dbrecovery.h"
#include "platform/os/durable.h"
#include "platform/os/identity.h"
#include "platform/runtime/classes.h"
#include "utilities/UtFileOp.h"

// The databases root: the user's application-data folder + "/Vorlan/VNDB".
String DatabasesRootFolder();

// The operator's own restore or backup in the manager that could not
// finish in this run, as the manager told it.
enum class TOwnWork {
  None,
  Restore,          // stopped with its working folder left: the database kept shut
  RestoreNotKnown,  // not known on disk: the database kept shut until settled
  Backup,           // a copy left beside the backup, or a swap not known on disk
};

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
  // problem is added to Problems as a text for the operator, and each
  // restore the recovery finished or took back to News; true when there
  // were no problems.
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
  bool SaveList(String* error, TDiskOutcome* outcome = nullptr) const;

  std::vector<String> Problems;
  // What the start did that changes a database's tables (a restore it
  // finished or took back): news for the operator, not a problem.
  std::vector<String> News;

  // Whether database i may be opened: not while a backup or restore that
  // was stopped in its folder is left unfinished (its tables may be of two
  // moments, and a later recovery would write over what was done since),
  // and never when its line leads to no folder directly in the root.
  bool IsUsable(int i) const;
  // Whether the line of database i leads to no folder directly in the root
  // (out of it, into a folder of a folder, or to a link): shut for the run.
  bool LeadsOutOfRoot(int i) const;
  // Runs the recovery of database i again (twice, as the start does); a
  // result not Done leaves the database unusable. A restore it finished or
  // took back is told in the result, as the operator's own where
  // OwnWork(i) says it was (a result Done forgets it).
  TRecoveryResult RecoverDatabase(int i);
  // What the operator did to database i in the manager in this run that a
  // recovery has yet to settle; None once settled.
  void NoteOwnWork(int i, TOwnWork work);
  TOwnWork OwnWork(int i) const;
  // Whether what keeps database i shut has been told (by the start, or the
  // manager): a shut database is told once per cause, and a recovery that
  // stops again where it stopped is the same cause.
  bool IsShutTold(int i) const;
  void MarkShutTold(int i) { MarkTold(i); }
  // A restore of database i stopped with its working folder left: shut
  // until a recovery finishes it; `why` is what stopped it, when known.
  void KeepShut(int i, std::optional<String> why = std::nullopt);
  // Database i may be deleted or kept by what the list file holds after a
  // power cut: shut, with `why` as its whole text, until the next start
  // settles it; no recovery in between opens it.
  void KeepShutUntilStart(int i, const String& why);
  bool IsShutUntilStart(int i) const;
  // Why database i was left shut, as its recovery said (none when it was
  // not said), and whether only the operator's hand can finish it. For a
  // line out of the root or a database shut until the next start, the
  // whole text.
  std::optional<String> ShutReason(int i, bool* operatorsHand = nullptr) const;
  // How database i was left shut: Unfinished, Left or NotInRoot (whose
  // reason is a whole text); Clean when it is not shut.
  TRecoveryState ShutState(int i) const;
  // Whether a folder is one kept shut, however it is spelt: the data
  // module opens no table there, whoever asks.
  bool IsShutFolder(const String& folder) const;
  // Why that folder is kept shut, as a whole text for the operator: what
  // the start said of it, or what keeps it shut now.
  String ShutFolderText(const String& folder) const;

private:
  TRecoveryResult Recover(const String& folder, const String& name, bool operatorsOwn = false);
  bool CreateStandardDatabase(TUtFileOperation& fileOperation, const SelectionStore& store);
  bool ConvertOldList(const String& oldFile);
  void Report(int stringId, const String& path, const String& reason);
  void NameSharedFolders();
  // A database kept shut. A folder of the root is known by itself on disk
  // (`id`), so that every spelling of it is shut; a line out of the root
  // by the line as spelt (`line`), so that it shuts nothing it may lead to
  // through a link and no other entry's recovery clears it. Its `id` is
  // then where it leads, when that is no folder of the root: every other
  // way there is shut too.
  struct TShut {
    String line;                      // a line out of the root: its folder as spelt; else empty
    std::optional<TFileIdentity> id;  // see above; none when nothing is there
    String folder;                    // canonical: named in texts, and the key of a folder not there
    String whole;                     // a text said whole (a line out of the root, shut until the start)
    std::optional<String> why;        // what stopped its recovery, when said
    TRecoveryState state = TRecoveryState::Unfinished;
    bool untilStart = false;  // only the next start settles it
    bool told = false;        // named among the start's Problems
  };
  std::vector<TShut> unfinished_;  // databases kept shut
  std::vector<std::pair<String, TOwnWork>> ownWork_;  // by canonical folder
  const TShut* FindShut(int i) const;
  const TShut* FindShutFolder(const String& folder) const;
  // What keeps database i shut, also a line found out of the root since.
  std::optional<TShut> ShutOf(int i) const;
  String TextOf(const TShut& shut, const String& name, const String& folder) const;
  void MarkTold(int i);
  void MarkShut(const String& folder, std::optional<String> why, TRecoveryState state, bool untilStart = false);
  void MarkShutLine(const String& folder, const String& text);
};

// Reads a list file into `list` (lines ended by CR LF, LF or CR; text that is
// not UTF-8 is taken as Windows-1252). False with the text in `error`.
bool LoadDatabaseList(const String& fileName, TStrings& list, String* error);
