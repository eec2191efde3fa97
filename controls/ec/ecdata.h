#pragma once
// Shared numbers of the data-entry and table controls: the message table,
// the command codes and the private window messages.
#include <cstdint>

#include "platform/runtime/system.h"

// The text of a message number; an empty text when the table has none.
void ResourceStrByNumber(WORD Number, String& S);
// The text of a message number; "Unknown" for a number without a text.
String GetEcMessage(WORD Number);

// Message numbers the units use by name.
constexpr WORD SCUnknownError = 30168;
constexpr WORD SCDuplicateCommand = 30169;
constexpr WORD SCTableNotFound = 30170;
constexpr WORD SCNoControllerAssigned = 30172;
constexpr WORD SCNoTimersAvail = 30189;
constexpr WORD SCInvalidHandle = 30191;
constexpr WORD SCOnSelectNotAssigned = 30192;
constexpr WORD SCInvalidPageIndex = 30193;
constexpr WORD SCInvalidDataType = 30194;
constexpr WORD SCInvalidTabFont = 30195;
constexpr WORD SCInvalidLabelFont = 30196;
constexpr WORD SCInvalidPictureMask = 30202;
constexpr WORD SCInvalidRange = 30203;
constexpr WORD SCInvalidRealRange = 30204;
constexpr WORD SCInvalidExtendedRange = 30205;
constexpr WORD SCInvalidDoubleRange = 30206;
constexpr WORD SCInvalidSingleRange = 30207;
constexpr WORD SCInvalidCompRange = 30208;
constexpr WORD SCInvalidDateRange = 30209;
constexpr WORD SCInvalidTimeRange = 30210;
constexpr WORD SCInvalidRangeValue = 30211;
constexpr WORD SCInvalidLineOrParaIndex = 30213;
constexpr WORD SCNonFixedFont = 30214;
constexpr WORD SCInvalidFontParam = 30215;
constexpr WORD SCInvalidLineOrColumn = 30216;
constexpr WORD SCSAEGeneral = 30217;
constexpr WORD SCSAEAtMaxSize = 30218;
constexpr WORD SCSAEOutOfBounds = 30219;
constexpr WORD SCRegionTooLarge = 30186;
constexpr WORD SCOnIsSelectedNotAssigned = 30226;
constexpr WORD SCInvalidDateForMask = 30227;
constexpr WORD SCLabelNotAttached = 30244;
constexpr WORD SCTableRowOutOfBounds = 30258;
constexpr WORD SCGridTableName = 30266;
constexpr WORD SCDefaultTableName = 30275;
constexpr WORD SCWordStarTableName = 30276;
constexpr WORD SCUnknownTable = 30277;
constexpr WORD SCTimeConvertError = 30331;
constexpr WORD SCCommandNameBase = 33768;
constexpr WORD SCDataTypeNameBase = 34068;

// Command codes: what a key means to an entry control or the grid.
enum : WORD {
  ccNone = 0, ccBack, ccBotOfPage, ccBotRightCell, ccCompleteDate, ccCompleteTime, ccCopy,
  ccCtrlChar, ccCut, ccDec, ccDel, ccDelBol, ccDelEol, ccDelLine, ccDelWord, ccDown, ccEnd,
  ccExtendDown, ccExtendEnd, ccExtendHome, ccExtendLeft, ccExtendPgDn, ccExtendPgUp,
  ccExtendRight, ccExtendUp, ccExtBotOfPage, ccExtFirstPage, ccExtLastPage, ccExtTopOfPage,
  ccExtWordLeft, ccExtWordRight, ccFirstPage, ccGotoMarker0, ccGotoMarker1, ccGotoMarker2,
  ccGotoMarker3, ccGotoMarker4, ccGotoMarker5, ccGotoMarker6, ccGotoMarker7, ccGotoMarker8,
  ccGotoMarker9, ccHome, ccInc, ccIns, ccLastPage, ccLeft, ccNewLine, ccNextPage, ccPageLeft,
  ccPageRight, ccPaste, ccPrevPage, ccRedo, ccRestore, ccRight, ccScrollDown, ccScrollUp,
  ccSetMarker0, ccSetMarker1, ccSetMarker2, ccSetMarker3, ccSetMarker4, ccSetMarker5,
  ccSetMarker6, ccSetMarker7, ccSetMarker8, ccSetMarker9, ccTab, ccTableEdit, ccTopLeftCell,
  ccTopOfPage, ccUndo, ccUp, ccWordLeft, ccWordRight,
  ccLastCmd = ccWordRight,
  // Translation results that name no command.
  ccChar = 252,     // an ordinary key: input for the control
  ccNoMatch = 254,  // the second key of a two-key sequence matched nothing
  ccPartial = 255,  // waiting for the second key of a two-key sequence
};

// Private window messages of the library's controls and controllers.
enum : unsigned {
  om_ReportError = 0x7F00,
  om_SetFocus = 0x7F01,
  om_PreEdit = 0x7F06,
  om_PostEdit = 0x7F07,
  om_AfterEnter = 0x7F08,
  om_AfterExit = 0x7F09,
  om_DelayNotify = 0x7F0A,
  om_PositionLabel = 0x7F0B,
  om_RecordLabelPosition = 0x7F0C,
  om_AssignLabel = 0x7F0D,
  om_PropChange = 0x7F10,
};

// The text every component of the library shows as its About.
inline const char* const EcVersionStr = "v4.05";

// A class of the library: its read-only About (writing it is ignored).
template <class Base>
class TEcAbout : public Base {
public:
  using Base::Base;
  String About() const { return EcVersionStr; }
  void SetAbout(const String&) {}
};
