#pragma once
// The shell side of the utility base: the ESh exceptions with their numbered
// messages, the component base, the side's own container, and the short and
// long string routines.
#include <cstdint>

#include "platform/runtime/classes.h"
#include "utilities/Shconst.h"
#include "utilities/UtBase.h"

class EShException : public TNumberedException<GetSsMessage> {
public:
  using TNumberedException::TNumberedException;
};

UT_EXCEPTION(EShContainerError, EShException)
UT_EXCEPTION(EShStringError, EShException)
UT_EXCEPTION(EShVersionInfoError, EShException)
UT_EXCEPTION(EShShellError, EShException)
UT_EXCEPTION(EShFileOpError, EShException)
UT_EXCEPTION(EShTrayIconError, EShException)
UT_EXCEPTION(EShDropFilesError, EShException)
UT_EXCEPTION(EShShortcutError, EShException)
UT_EXCEPTION(EShShellFormatError, EShException)
UT_EXCEPTION(EShInvalidFolder, EShException)
UT_EXCEPTION(EShInvalidSortDir, EShException)
UT_EXCEPTION(EShBufStreamError, EShException)
UT_EXCEPTION(EShRegExError, EShException)

class TShComponent : public TComponent {
public:
  using TComponent::TComponent;
  String Version() const { return "1.02"; }
  void SetVersion(const String&) {}
};

namespace ShBase {
// The shell side's container: its errors are EShContainerError and its
// node-protection count is not checked.
class TUtContainer : public ::TUtContainer {
public:
  TUtContainer(TUtNodeClass nodeClass, int reserved);
};
}  // namespace ShBase

// Short-string routines ("S", at most 255 characters) and long ones ("L").
String LeftPadChS(const String& S, char C, int Len);
String LeftPadS(const String& S, int Len);
bool CharExistsS(const String& S, char C);
bool StrChPosS(const String& P, char C, int& Pos);
String Long2StrL(long long L);
String TrimL(const String& S);
String AddBackSlashL(const String& DirName);
String CommaizeChL(std::int32_t L, char Ch);
String CommaizeL(std::int32_t L);
