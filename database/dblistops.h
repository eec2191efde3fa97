#pragma once
// The list's operations on the database folders, each all or nothing:
// adding and copying a database, deleting one, and the start's recovery of
// the databases root.
#include <vector>

#include "platform/runtime/classes.h"

class TDatabaseFolders;
#include "utilities/UtFileOp.h"

namespace dbfolders {

// A new database is made under the working name F + ".new", which holds
// the marker ".creating" from its start (so that a recovery knows it for
// the program's own). Once its files are copied and checked the folder's
// names are put on disk, and the folder takes its name F. Only then may the list name it; the marker goes once the list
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
// The marker holds the database's name `name`, for the start's words.
bool MarkDatabaseForDeletion(const String& folder, const String& name, String& error);
// The list could not be saved: the database stays, unmarked.
void UnmarkDatabaseForDeletion(const String& folder);
// After the list was saved without it: the folder goes, its subfolders
// stay in a folder of its name. False with the reason in `error`; the next
// start's recovery then finishes it.
bool DiscardDatabaseFolder(const String& folder, String& error);

// A list naming a new database (added or copied into `folder`, named
// `name`), or giving a database a new name, that the operator was told is
// not known on disk: the folder keeps a note, so that the next start tells
// which list it found, whichever it is. Written where it can be; a rename's
// only in a folder directly in the root `root`.
void NoteUndecidedAdd(const String& folder, const String& name);
void NoteUndecidedRename(const String& root, const String& folder, const String& name);
// A later list put on disk whole holds the database's name for certain.
void ClearUndecidedRename(const String& folder);

// The start's recovery of the root: finishes or clears, on the proof of
// their markers, the creations and deletions a crash or a failure left, and
// adds a text for the operator to `problems` for each folder that only
// looks like one of them (it is left as it is) or that could not be put
// right. Run before the list's databases are opened or made.
// A folder directly in the root that the list does not name and that is
// none of the above (a database dropped from a lost or hand-edited list, a
// name in another spelling) is left as it is and named, unless it holds
// nothing but subfolders (what a deletion leaves of a database: its backup).
// A deletion it settles that may have been told not known on disk (the
// marker on a database still listed, or on one the list no longer names)
// is told in `news`, as done or as not done; so are an addition and a
// rename told not known on disk (by their notes), naming the database.
// An added database a power cut took out of the list is kept and named
// in `problems`.
void RecoverDatabaseRoot(const TDatabaseFolders& folders, std::vector<String>& problems,
                         std::vector<String>& news);

}  // namespace dbfolders

using dbfolders::BuildDatabaseFolder;
using dbfolders::CommitDatabaseFolder;
using dbfolders::DatabaseFiles;
using dbfolders::DiscardDatabaseFolder;
using dbfolders::DropNewDatabaseFolder;
using dbfolders::ClearUndecidedRename;
using dbfolders::MarkDatabaseForDeletion;
using dbfolders::NoteUndecidedAdd;
using dbfolders::NoteUndecidedRename;
using dbfolders::RecoverDatabaseRoot;
using dbfolders::UnmarkDatabaseForDeletion;
