#pragma once
// A folder's entries by wildcard and attribute, as the class library's file
// search has it. The attribute bits stand for what the file system here
// has: a name starting with a dot is hidden, an entry we may not write is
// read-only, anything that is neither a regular file nor a folder (device,
// pipe, socket) is a system file, a symbolic link also has faSymLink.
#include <memory>

#include "platform/runtime/system.h"

constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faSymLink = 0x40;
constexpr int faAnyFile = 0x3F;

struct TSearchRec {
  TDateTime Time = 0;  // last change, local time
  long long Size = 0;
  int Attr = 0;
  String Name;  // the name within its folder
  // Hidden, system and folder entries are found only when asked for.
  int ExcludeAttr = 0;
  struct Search;
  std::shared_ptr<Search> FindHandle;
};

// Path is a folder and a name that may hold * and ? (matched without regard
// to letter case; "*.*" takes every name). Entries come in name order, the
// folder's own "." and ".." first when folders are asked for. Return 0 for
// an entry in F, else an error code: 2 when nothing matches, 3 when the
// folder cannot be read.
int FindFirst(const String& Path, int Attr, TSearchRec& F);
// 0 for the next entry in F, else 18 (no more files).
int FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);
