#pragma once
// The shell's services that the utility units and the database folders use:
// the file operation (copy, move, rename, delete with wildcards), the
// version record of a program file, the system's error texts and a few file
// helpers.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/os/durable.h"
#include "platform/runtime/system.h"
#include "platform/runtime/userfolders.h"

// Last error of the calling thread.
DWORD GetLastError();
void SetLastError(DWORD code);

// Error codes. A failure of the file system is reported as the system's
// error number with bit 29 set (the range left to applications), so that it
// never reads as one of the codes below.
constexpr int ERROR_SUCCESS = 0;
constexpr int ERROR_NO_MORE_FILES = 18;
constexpr int ERROR_CANCELLED = 1223;
constexpr int ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr int kSystemErrorBit = 0x20000000;
int SystemErrorCode(int errnoValue);

// The text of an error code, empty for 0.
String SysErrorMessage(int code);

// ---- File operation -------------------------------------------------------

enum : unsigned { FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4 };
enum : unsigned {
  FOF_MULTIDESTFILES = 0x0001,
  FOF_SILENT = 0x0004,
  FOF_RENAMEONCOLLISION = 0x0008,
  FOF_NOCONFIRMATION = 0x0010,
  FOF_ALLOWUNDO = 0x0040,
  FOF_FILESONLY = 0x0080,
  FOF_SIMPLEPROGRESS = 0x0100,
  FOF_NOCONFIRMMKDIR = 0x0200,
  FOF_NOERRORUI = 0x0400,
};

struct SHFILEOPSTRUCTA {
  unsigned wFunc = FO_COPY;
  // Lists of paths, each ended by a NUL, the list by a second NUL.
  const char* pFrom = nullptr;
  const char* pTo = nullptr;
  unsigned fFlags = 0;
  bool fAnyOperationsAborted = false;  // out
  void* hNameMappings = nullptr;
  const char* lpszProgressTitle = nullptr;
  String ErrorPath;  // out: the file the operation failed on
};

// Runs the operation and returns 0 or an error code (ERROR_CANCELLED when
// the operator cancelled it in the progress window).
//
// Sources may end in a wildcard name ("*", "?"; matched without regard to
// letter case; "x.*" also matches a name without a dot). With FOF_FILESONLY a
// wildcard takes only the files of its folder. A folder named without
// wildcard is copied, moved or deleted whole. Copy and move put several
// sources, or a wildcard, into the destination folder, which is created when
// missing; one source goes into an existing folder or becomes the named
// file. With FOF_MULTIDESTFILES each source has its own destination.
//
// Existing files are replaced (there are no confirmation questions), or with
// FOF_RENAMEONCOLLISION the copy gets a free name. Every file is written
// under a temporary name in its target folder and renamed into place when
// complete, so a failed or cancelled copy never leaves a partly written file.
//
// A progress window (with Cancel) is shown unless FOF_SILENT, only on the
// thread of a running application with windows.
int SHFileOperationA(SHFILEOPSTRUCTA* op);

// The progress window of a file operation, apart from the operation: the
// application object installs the window library's one
// (InstallFileOperationProgressWindow), so that a program without windows
// that copies files links no window library. Without one an operation shows
// nothing.
class TFileOperationProgress {
public:
  virtual ~TFileOperationProgress() = default;
  virtual void Step(const String& currentName) = 0;
  // Lets the window take the operator's Cancel; true once he has.
  virtual bool Cancelled() = 0;
};
using TFileOperationProgressMaker =
    std::function<std::unique_ptr<TFileOperationProgress>(const SHFILEOPSTRUCTA& op, int total)>;
void SetFileOperationProgressMaker(TFileOperationProgressMaker maker);
// The progress dialog of the toolkit (shellprogress.cpp).
void InstallFileOperationProgressWindow();
// The end of the program: an operation under the progress window stops as
// its "Avbryt" stops it, and one begun later stops at its first step (a
// copy of gigabytes must not hold the end). For good.
void EndFileOperations();

// ---- Version record ---------------------------------------------------------
// A program file carries its version record as a block of text that the build
// writes into it (see VersionRecordBytes), in an ELF program in the section
// "vr_version", which is read through the file's section table; any other
// file is searched for the record. These read it the way the system reads a
// version resource.

// Size of the buffer GetFileVersionInfoA needs; 0 with the last error set
// (ERROR_RESOURCE_TYPE_NOT_FOUND for a readable file without a record).
DWORD GetFileVersionInfoSizeA(const String& fileName, DWORD* handle);
bool GetFileVersionInfoA(const String& fileName, DWORD handle, DWORD size, void* data);
// Sub-blocks: "\" (the fixed part, VS_FIXEDFILEINFO), "\VarFileInfo\Translation"
// (language and code page, 16 bits each) and
// "\StringFileInfo\<language><code page in 4+4 hex digits>\<key>".
bool VerQueryValueA(const void* block, const String& subBlock, void** buffer, unsigned* length);
// Name of a language identifier, such as "Swedish".
String VerLanguageNameA(DWORD language);

struct VS_FIXEDFILEINFO {
  DWORD dwSignature, dwStrucVersion, dwFileVersionMS, dwFileVersionLS, dwProductVersionMS,
      dwProductVersionLS, dwFileFlagsMask, dwFileFlags, dwFileOS, dwFileType, dwFileSubtype,
      dwFileDateMS, dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The bytes of a version record with these entries, in the form the build
// embeds. Entries: "FileVersionNumber" and "ProductVersionNumber"
// (a.b.c.d), "FileFlagsMask", "FileFlags", "FileOS", "FileType",
// "FileSubtype" (numbers), "Translation" (8 hex digits) and the string
// values by their own names.
String VersionRecordBytes(const std::vector<std::pair<String, String>>& entries);

// Whether a name matches a pattern of * and ?, without regard to letter
// case; as the shell has it, "x.*" also names "x" without an extension.
bool MatchesWildcard(const String& pattern, const String& name);

// The program file's full path.
String ModuleFileName();

// ---- Folders and files -------------------------------------------------------

// The folder the shell knows by a folder identifier (CSIDL: 0x00 desktop,
// 0x02 programs, 0x05 documents, 0x10 desktop folder, 0x14 fonts, 0x1a
// application data, 0x20 internet cache); empty for one it has none of.
String SpecialFolderPath(int csidl);

// The durable writer of platform/os/durable.h under its shell names, kept
// for their callers; new code takes TDiskResult from durable::WriteFile.

// durable::WriteFile. True only when `Done`. On failure `error` gets the
// text (for an outcome not known on disk, one that says so) and errno the
// system's error number; `outcome`, when given, tells nothing changed from a
// change not known on disk.
bool WriteFileAtomically(const String& path, const String& content, String* error,
                         TDiskOutcome* outcome = nullptr);

// A copy of the file `from` written over `to` as WriteFileAtomically writes
// (through a synced temporary: `to` holds its old or its new content, never
// a part), read and written a step of a fixed size at a time, so that a file
// of any length is never all in memory. Answered as WriteFileAtomically.
bool CopyFileAtomically(const String& from, const String& to, String* error, TDiskOutcome* outcome = nullptr);

// durable::RemoveDeadTemporaries.
void RemoveDeadTemporaries(const String& folder);
// durable::CreateTemporaryBeside.
int CreateTemporaryBeside(const String& target, String& tmpPath);
// durable::CommitTemporary, answered as WriteFileAtomically.
bool CommitTemporary(const String& tmpPath, const String& target, String* error,
                     TDiskOutcome* outcome = nullptr);

namespace shell::testing {
// Called before each block the file operation and CopyFileAtomically write;
// a non-zero result is taken as the system's error number for that write;
// so is it before each whole file the durable writer writes, at offset 0.
void SetWriteFault(std::function<int(const String& target, std::uint64_t offset)> fault);
// The bytes of one step of CopyFileAtomically (0: the usual), so that a
// small file is copied in several.
void SetCopyStepBytes(std::size_t bytes);
// Takes EndFileOperations back, for the next test of the process.
void UndoEndFileOperations();
}  // namespace shell::testing
