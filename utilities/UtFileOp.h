#pragma once
// Non-visual components over the shell: the shell component base and the
// file operation that copies, moves, renames and deletes files and folders,
// with the shell routines of the family.
#include <functional>
#include <memory>
#include <set>

#include "platform/runtime/classes.h"
#include "platform/desktop/filesearch.h"
#include "platform/desktop/shell.h"
#include "utilities/ShBase.h"

class TShShellComponent : public TShComponent {
public:
  explicit TShShellComponent(TComponent* AOwner = nullptr);

  // ErrorCode := code (the last error for 0); ErrorText := its system text.
  void CheckSystemError(int code);
  void DoError();

  double ShellVersion() const { return shellVersion_; }
  std::int32_t ErrorCode() const { return errorCode_; }
  const String& ErrorText() const { return errorText_; }
  TNotifyEvent OnError;

protected:
  double shellVersion_;
  std::int32_t errorCode_ = 0;
  String errorText_;
};

enum TUtFileOp { fopCopy, fopDelete, fopMove, fopRename };
enum TUtFileOpOptions {
  foAllowUndo,
  foFilesOnly,
  foNoConfirmation,
  foNoConfirmMkDir,
  foNoErrorUI,
  foRenameCollision,
  foSilent,
  foSimpleProgress
};
using TUtFileOpOptionsSet = std::set<TUtFileOpOptions>;

class TUtCustomFileOperation : public TShShellComponent {
public:
  explicit TUtCustomFileOperation(TComponent* AOwner = nullptr);

  // Runs the operation; true when the shell reported success. Raises
  // EShFileOpError for wrong use (no sources, no destination, a missing
  // source, file mappings in a delete) before anything is touched.
  bool Execute();

  TStrings& SourceFiles() { return *sourceFiles_; }
  void SetSourceFiles(const TStrings& files) { sourceFiles_->Assign(files); }
  const String& Destination() const { return destination_; }
  // Stored without trailing separators, but a root keeps its own.
  void SetDestination(const String& value);

  bool Aborted() const { return aborted_; }
  bool MultipleDestinations() const { return multipleDestinations_; }

  bool ConfirmFiles = true;
  TUtFileOp Operation = fopCopy;
  TUtFileOpOptionsSet Options = {foAllowUndo, foFilesOnly, foRenameCollision};
  String SimpleText;

  // The shell's flags for the options.
  unsigned ShellFlags() const;

protected:
  // Fills `buffer` with the lines as the shell expects them (each ended by a
  // NUL, the list by a second one); true when every name passed CheckFile.
  bool BuildFileList(String& buffer, const TStrings& list);
  bool CheckFile(const String& name);
  // The call into the shell.
  virtual int RunShellOperation(SHFILEOPSTRUCTA& op) { return SHFileOperationA(&op); }

private:
  std::unique_ptr<TStringList> sourceFiles_;
  String destination_;
  bool aborted_ = false;
  bool multipleDestinations_ = false;
};

class TUtFileOperation : public TUtCustomFileOperation {
public:
  using TUtCustomFileOperation::TUtCustomFileOperation;
};

// ---- shell routines ---------------------------------------------------------------

// EnumerateFiles offers its filter each entry as the layer's file search
// record (TSearchRec: Name, Attr with faDirectory for a folder, Size).
// For an entry to list (true) or a folder to enter (false): whether to take it.
using TIncludeItemFunc = std::function<bool(const TSearchRec& rec, bool forInclusion)>;

bool IsDirectory(const String& path);
// Adds the full path of every entry under `start` (and its subfolders when
// asked) that the filter takes; raises "Invalid starting directory" when
// `start` is no folder.
void EnumerateFiles(const String& start, TStrings& list, bool includeSubfolders,
                    const TIncludeItemFunc& filter = nullptr);

// The shell's special folders, by their folder identifiers.
enum TUtSpecialRootFolder {
  sfNone = 0,
  sfDesktop = 0x00,
  sfInternet = 0x01,
  sfPrograms = 0x02,
  sfControls = 0x03,
  sfPrinters = 0x04,
  sfPersonal = 0x05,
  sfFavorites = 0x06,
  sfStartup = 0x07,
  sfRecentFiles = 0x08,
  sfSendTo = 0x09,
  sfBitBucket = 0x0a,
  sfStartMenu = 0x0b,
  sfDesktopDir = 0x10,
  sfDrives = 0x11,
  sfNetwork = 0x12,
  sfNetHood = 0x13,
  sfFonts = 0x14,
  sfTemplates = 0x15,
  sfCommonStartMenu = 0x16,
  sfCommonPrograms = 0x17,
  sfCommonStartup = 0x18,
  sfCommonDesktopDir = 0x19,
  sfAppData = 0x1a,
  sfPrintHood = 0x1b,
  sfAltStartup = 0x1d,
  sfCommonAltStartup = 0x1e,
  sfCommonFavorites = 0x1f,
  sfInternetCache = 0x20,
  sfCookies = 0x21,
  sfHistory = 0x22,
  sfConnections = 0x31,
};

// The path of a special folder; EShShellError 110 when it has none here.
String GetSpecialFolderPath(void* handle, TUtSpecialRootFolder folder);
// The files (not folders) of a special folder.
void GetSpecialFolderFiles(void* handle, TUtSpecialRootFolder folder, TStrings& list);

// Item-ID-list functions of the shell library. There is no such library here:
// LoadILFunctions leaves them unset, as it does when the library does not load.
using TUtILClone = void* (*)(const void* pidl);
using TUtILCloneFirst = void* (*)(const void* pidl);
using TUtILCombine = void* (*)(const void* pidl1, const void* pidl2);
using TUtILGetNext = void* (*)(const void* pidl);
using TUtILFindLastID = void* (*)(const void* pidl);
using TUtILIsEqual = bool (*)(const void* pidl1, const void* pidl2);
using TUtILRemoveLastID = bool (*)(void* pidl);
using TUtILGetSize = unsigned (*)(const void* pidl);
using TUtILFree = void (*)(void* pidl);
using TUtSHChangeNotifyRegister = unsigned long (*)(void* wnd, int sources, long events, unsigned msg,
                                                    int entries, void* items);
using TUtSHChangeNotifyDeregister = bool (*)(unsigned long notify);

struct TUtILFunctions {
  TUtILClone ILClone = nullptr;
  TUtILCloneFirst ILCloneFirst = nullptr;
  TUtILCombine ILCombine = nullptr;
  TUtILGetNext ILGetNext = nullptr;
  TUtILFindLastID ILFindLastID = nullptr;
  TUtILIsEqual ILIsEqual = nullptr;
  TUtILRemoveLastID ILRemoveLastID = nullptr;
  TUtILGetSize ILGetSize = nullptr;
  TUtILFree ILFree = nullptr;
  TUtSHChangeNotifyRegister SHChangeNotifyRegister = nullptr;
  TUtSHChangeNotifyDeregister SHChangeNotifyDeregister = nullptr;
};
extern TUtILFunctions UtILFunctions;
void LoadILFunctions();
// The last item ID of the list's parent; null without the shell functions.
void* GetParentPidl(const void* pidl);
