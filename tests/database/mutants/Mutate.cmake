# Writes a copy of one of the program's files with its mutants in it, each
# switched on at run time by the number the mutation run gives
# (vrmutant::active; 0 runs the file as it is). Each mutant changes one
# text that must stand exactly once in the file: when the file no longer
# holds it, the build stops here, naming the mutant, so that a mutant never
# silently drops out of the run. Its replacement says where the mutant is
# on with @ON@.
#
#   cmake -DFILE=<path in the source tree> -DSOURCE=<that file> -DOUT=<copy> -P Mutate.cmake

set(count 0)
function(mutant id file match replacement)
  if(NOT file STREQUAL FILE)
    return()
  endif()
  set(text "${content}")
  set(found 0)
  string(FIND "${text}" "${match}" at)
  while(at GREATER -1)
    math(EXPR found "${found} + 1")
    string(LENGTH "${match}" length)
    math(EXPR next "${at} + ${length}")
    string(SUBSTRING "${text}" ${next} -1 text)
    string(FIND "${text}" "${match}" at)
  endwhile()
  if(NOT found EQUAL 1)
    message(FATAL_ERROR "mutant ${id}: the text it changes stands ${found} times in ${FILE}, not once; "
                        "change the mutant (tests/database/mutants/Mutate.cmake) with the file:\n${match}")
  endif()
  string(REPLACE "@ON@" "(::vrmutant::active == ${id})" replacement "${replacement}")
  string(REPLACE "${match}" "${replacement}" content "${content}")
  set(content "${content}" PARENT_SCOPE)
  math(EXPR n "${count} + 1")
  set(count ${n} PARENT_SCOPE)
endfunction()

file(READ "${SOURCE}" content)

# ---- database/: the working folders' steps, the markers, the recovery,
# backup and restore

# A sync moved after its marker: the working folder's names synced after
# its marker is written, not before.
mutant(1 database/dbworkfolders.cpp
[==[  TDiskResult r = durable::SyncFolder(folder.string());
  if (r.Done()) r = durable::WriteFile((folder / marker).string(), content);]==]
[==[  TDiskResult r = @ON@ ? durable::WriteFile((folder / marker).string(), content)
                        : durable::SyncFolder(folder.string());
  if (r.Done()) r = @ON@ ? durable::SyncFolder(folder.string()) : durable::WriteFile((folder / marker).string(), content);]==])

# A checksum not compared: a file a marker lists is taken by its size.
mutant(2 database/dbmarkers.cpp
[==[size == l.size && digest == l.digest;]==]
[==[size == l.size && (@ON@ || digest == l.digest);]==])

# A backup told failed when it was made.
mutant(3 database/dbbackup.cpp
[==[  Discard(d / kBeforeRestore, ignored);
  return true;]==]
[==[  Discard(d / kBeforeRestore, ignored);
  return !@ON@;]==])

# A restore taken back told as restored.
mutant(4 database/dbbackup.cpp
[==[TakeBackRestore(d, gathered, before, why, strays, error) ? TRestoreResult::Failed]==]
[==[TakeBackRestore(d, gathered, before, why, strays, error) ? (@ON@ ? TRestoreResult::Restored : TRestoreResult::Failed)]==])

# The recovery acting without the check of the database folder against the
# restore's markers: D taken as the restore left it.
mutant(5 database/dbrecovery.cpp
[==[  overtaken = false;
  std::vector<fs::path> files;]==]
[==[  overtaken = false;
  if (@ON@) return true;
  std::vector<fs::path> files;]==])

# The copy from before a restore not compared with its list.
mutant(10 database/dbrecovery.cpp
[==[    if (!IsListedContent(before / l.name, l)) {]==]
[==[    if (!@ON@ && !IsListedContent(before / l.name, l)) {]==])

# The last discard of a finish or take-back told done when refused.
mutant(11 database/dbrecovery.cpp
[==[  if (Discard(p, why)) {
    if (!Exists(p)) return true;]==]
[==[  if (Discard(p, why) || @ON@) {
    if (!Exists(p) || @ON@) return true;]==])

# A Restore.undo classified as proven by its RR alone: a copy from before
# without its list taken for one that can take D back.
mutant(13 database/dbrecovery.cpp
[==[s.restored.Proves() && s.before.Proves() ? TFolderRow::Undo]==]
[==[s.restored.Proves() && (@ON@ || s.before.Proves()) ? TFolderRow::Undo]==])

# A Restore.ready with files left and no copy from before classified as one
# whose every file has moved in.
mutant(14 database/dbrecovery.cpp
[==[    if (!s.files.empty()) return in(TFolderRow::ReadyUnproven, kReady);]==]
[==[    if (!@ON@ && !s.files.empty()) return in(TFolderRow::ReadyUnproven, kReady);]==])

# ---- platform/os/durable.cpp

# The destination folder synced second: a move between two folders syncs
# the old name's folder first.
mutant(6 platform/os/durable.cpp
[==[  const fs::path first = FolderOf(newName), second = FolderOf(oldName);]==]
[==[  const fs::path first = FolderOf(@ON@ ? oldName : newName), second = FolderOf(@ON@ ? newName : oldName);]==])

# A rename told done before its folders are synced.
mutant(7 platform/os/durable.cpp
[==[  const int e = SyncBoth(to, from);]==]
[==[  const int e = @ON@ ? 0 : SyncBoth(to, from);]==])

# The atomic writer's folder sync after its rename left out: a marker's
# name may not be on disk when the writer returns.
mutant(9 platform/os/durable.cpp
[==[  const int e = SyncNames(FolderOf(target));]==]
[==[  const int e = @ON@ ? 0 : SyncNames(FolderOf(target));]==])

# A temporary's data not synced before it replaces its target: a table the
# take-back writes back may have its name on disk and not its rows.
mutant(12 platform/os/durable.cpp
[==[&& ownerOnly) || ::fsync(fd) != 0) {]==]
[==[&& ownerOnly) || (!@ON@ && ::fsync(fd) != 0)) {]==])

# ---- platform/desktop/shell.cpp

# A copied file's data not synced before its rename.
mutant(8 platform/desktop/shell.cpp
[==[    if (::fsync(out) != 0) result = Fail(errno, to);]==]
[==[    if (!@ON@ && ::fsync(out) != 0) result = Fail(errno, to);]==])

if(count EQUAL 0)
  message(FATAL_ERROR "no mutant of ${FILE}")
endif()
file(WRITE "${OUT}.new" "namespace vrmutant { extern int active; }  // the mutant on, 0: none\n${content}")
file(RENAME "${OUT}.new" "${OUT}")
