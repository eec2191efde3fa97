#pragma once
// The recovery of a database folder D: what a backup or restore stopped
// half-way (a crash, a kill, a power cut, a failed step) left in D is
// finished, taken back or left for the operator, row by row of the table
// in docs/folder-states.md.
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/runtime/classes.h"

namespace dbfolders {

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

// Names in a database folder that look like the program's working names
// but are spelt otherwise: each named in a text for the operator. They are
// the operator's and are never acted on.
std::vector<String> OtherSpellings(const String& folder);

// The steps backup and restore share with the recovery.
bool RecoverWorkingFolders(const std::filesystem::path& d, String& error, const String& database = {},
                           String* told = nullptr, bool* left = nullptr);
bool FinishRestore(const std::filesystem::path& d, String& error);
bool DiscardDone(const std::filesystem::path& p, int said, String& error);
bool TakeBackRestore(const std::filesystem::path& d, const String& why, std::vector<String>& strays, String& error);

}  // namespace dbfolders

using dbfolders::OtherSpellings;
using dbfolders::RecoverDatabaseFolder;
using dbfolders::UnlistedSiblings;
