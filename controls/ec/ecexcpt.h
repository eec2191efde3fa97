/*
 * Gives each area of the control library its own branch of exceptions, so a handler can catch one
 * condition, a whole branch such as EEntryFieldError, or everything through EEcException. A leaf's
 * constructor looks up or formats its message while the object is being built and hands it up
 * through its branch class, so the wording is settled at the throw. Plain branch classes just pass
 * on the text constructor; the editor and report-view branches declare their own. Where handlers
 * stand together, a leaf must come before its branch, and a branch before EEcException, or the
 * wider one takes the exception first.
 */
#pragma once
// The exception family of the data-entry and table controls. Most classes
// take their text from the message table by a fixed number.
#include <cstdint>
#include <functional>

#include "controls/ec/ecdata.h"

class EEcException : public Exception {
public:
  explicit EEcException(const String& Msg) : Exception(Msg) {}
  // Stays 0 unless a constructor or the thrower sets it; in this header the editor branch alone
  // fills it in.
  std::int32_t ErrorCode = 0;
};

class ENoTimersAvailable : public EEcException {
public:
  ENoTimersAvailable() : EEcException(GetEcMessage(SCNoTimersAvail)) {}
};

class EControllerError : public EEcException {
  using EEcException::EEcException;
};
class ENoControllerAssigned : public EControllerError {
public:
  ENoControllerAssigned() : EControllerError(GetEcMessage(SCNoControllerAssigned)) {}
};

class ECmdProcessorError : public EEcException {
  using EEcException::EEcException;
};
class EDuplicateCommand : public ECmdProcessorError {
public:
  EDuplicateCommand() : ECmdProcessorError(GetEcMessage(SCDuplicateCommand)) {}
};
class ETableNotFound : public ECmdProcessorError {
public:
  ETableNotFound() : ECmdProcessorError(GetEcMessage(SCTableNotFound)) {}
};

class EEntryFieldError : public EEcException {
  using EEcException::EEcException;
};
class EInvalidDataType : public EEntryFieldError {
public:
  EInvalidDataType() : EEntryFieldError(GetEcMessage(SCInvalidDataType)) {}
};
class EInvalidPictureMask : public EEntryFieldError {
public:
  explicit EInvalidPictureMask(const String& Mask);
};
// The range message of an entry field's data type (codes as the entry
// fields number their types: 4 LongInt .. 15 Time).
class EInvalidRangeValue : public EEntryFieldError {
public:
  // Codes outside 4 to 15 are accepted too and give the general range message without limits, so a
  // caller need not check the type first.
  explicit EInvalidRangeValue(BYTE DataType);
};
// The date and time picture masks of the international settings, which the
// range messages of Date and Time name; the settings unit installs them.
extern String (*EcRangeDateMask)();
// Both are variables holding a function pointer, not functions: test for null before calling. The
// call happens each time a message is built, so a changed mask shows in the next exception.
extern String (*EcRangeTimeMask)();

class EInvalidDateForMask : public EEntryFieldError {
public:
  EInvalidDateForMask() : EEntryFieldError(GetEcMessage(SCInvalidDateForMask)) {}
};

class EEditorError : public EEcException {
public:
  // The code is stored as a signed number, so values above 2147483647 read back negative:
  // 4294967295 becomes -1. Cast ErrorCode back to unsigned before comparing it with such a code.
  EEditorError(const String& Msg, std::uint32_t Code) : EEcException(Msg) {
    ErrorCode = static_cast<std::int32_t>(Code);
  }
};
class EInvalidLineOrCol : public EEditorError {
public:
  EInvalidLineOrCol() : EEditorError(GetEcMessage(SCInvalidLineOrColumn), 0) {}
};
class EInvalidLineOrPara : public EEditorError {
public:
  EInvalidLineOrPara() : EEditorError(GetEcMessage(SCInvalidLineOrParaIndex), 0) {}
};

class EViewerError : public EEcException {
  using EEcException::EEcException;
};
class ERegionTooLarge : public EViewerError {
public:
  ERegionTooLarge() : EViewerError(GetEcMessage(SCRegionTooLarge)) {}
};

class ENotebookError : public EEcException {
  using EEcException::EEcException;
};
class EInvalidPageIndex : public ENotebookError {
public:
  EInvalidPageIndex() : ENotebookError(GetEcMessage(SCInvalidPageIndex)) {}
};
class EInvalidTabFont : public ENotebookError {
public:
  EInvalidTabFont() : ENotebookError(GetEcMessage(SCInvalidTabFont)) {}
};

class ERotatedLabelError : public EEcException {
  using EEcException::EEcException;
};
class EInvalidLabelFont : public ERotatedLabelError {
public:
  EInvalidLabelFont() : ERotatedLabelError(GetEcMessage(SCInvalidLabelFont)) {}
};

class ETimerPoolError : public EEcException {
  using EEcException::EEcException;
};
class EInvalidTriggerHandle : public ETimerPoolError {
public:
  EInvalidTriggerHandle() : ETimerPoolError(GetEcMessage(SCInvalidHandle)) {}
};

class EVirtualListBoxError : public EEcException {
  using EEcException::EEcException;
};
class EOnSelectNotAssigned : public EVirtualListBoxError {
public:
  EOnSelectNotAssigned() : EVirtualListBoxError(GetEcMessage(SCOnSelectNotAssigned)) {}
};
class EOnIsSelectedNotAssigned : public EVirtualListBoxError {
public:
  EOnIsSelectedNotAssigned() : EVirtualListBoxError(GetEcMessage(SCOnIsSelectedNotAssigned)) {}
};

// Report-view errors: a message number, or a number and the values its
// format takes. The trailing byte only tells these apart from the inherited
// text constructor.
class EReportViewError : public EEcException {
public:
  // With exactly two arguments this constructor wins over the template below, since a non-template
  // is preferred when both fit equally. The message then skips Format and keeps its percent signs
  // as they stand.
  EReportViewError(WORD MsgNumber, BYTE Dummy) : EEcException(GetEcMessage(MsgNumber)) {}
  // Chosen from the third argument on. The values go to Format in the order given, so their number
  // and types must suit the placeholders of the message.
  template <class... Args>
  EReportViewError(WORD MsgNumber, BYTE Dummy, Args... FormatArgs)
      : EEcException(Format(GetEcMessage(MsgNumber).c_str(), FormatArgs...)) {}
};
// Inheriting the constructors gives every class made here both forms: (number, 0) for a fixed text
// and (number, 0, value) for a formatted one. The class name does not select the message, so the
// thrower must pass the matching number.
#define EC_REPORT_VIEW_ERROR(Name)                     \
  class Name : public EReportViewError {               \
  public:                                              \
    using EReportViewError::EReportViewError;          \
  };
EC_REPORT_VIEW_ERROR(EUnknownView)
EC_REPORT_VIEW_ERROR(EItemNotFound)
EC_REPORT_VIEW_ERROR(EItemAlreadyAdded)
EC_REPORT_VIEW_ERROR(EUpdatePending)
EC_REPORT_VIEW_ERROR(EItemIsNotGroup)
EC_REPORT_VIEW_ERROR(ELineNoOutOfRange)
EC_REPORT_VIEW_ERROR(ENotMultiSelect)
EC_REPORT_VIEW_ERROR(EItemNotInIndex)
EC_REPORT_VIEW_ERROR(ENoActiveView)
EC_REPORT_VIEW_ERROR(EOnCompareNotAsgnd)
EC_REPORT_VIEW_ERROR(EGetAsFloatNotAsg)
EC_REPORT_VIEW_ERROR(EOnFilterNotAsgnd)
#undef EC_REPORT_VIEW_ERROR

class ESparseArrayError : public EEcException {
  using EEcException::EEcException;
};
// The sparse-array classes have no message of their own; the thrower supplies the text, and the
// type tells a handler which limit was hit.
class ESAEAtMaxSize : public ESparseArrayError {
  using ESparseArrayError::ESparseArrayError;
};
class ESAEOutOfBounds : public ESparseArrayError {
  using ESparseArrayError::ESparseArrayError;
};

class EFixedFontError : public EEcException {
  using EEcException::EEcException;
};
class EInvalidFixedFont : public EFixedFontError {
public:
  EInvalidFixedFont() : EFixedFontError(GetEcMessage(SCNonFixedFont)) {}
};
class EInvalidFontParam : public EFixedFontError {
public:
  EInvalidFontParam() : EFixedFontError(GetEcMessage(SCInvalidFontParam)) {}
};

class EMenuMRUError : public EEcException {
  using EEcException::EEcException;
};
