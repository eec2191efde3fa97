/*
 * Builds the texts of the two entry-field exceptions whose messages depend on a value: the
 * offending mask, or the limits of the data type. The finished text goes straight to the base
 * constructor.
 */
#include "controls/ec/ecexcpt.h"

String (*EcRangeDateMask)();
String (*EcRangeTimeMask)();

namespace {
String RangeText(BYTE DataType) {
  const String range = GetEcMessage(SCInvalidRange);
  switch (DataType) {
    // The lower bound is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would not yield an int argument for the format.
    case 4: return Format(range.c_str(), -2147483647 - 1, 2147483647);
    case 5: return Format(range.c_str(), 0, 65535);
    case 6: return Format(range.c_str(), -32768, 32767);
    case 7: return Format(range.c_str(), 0, 255);
    case 8: return Format(range.c_str(), -128, 127);
    case 9: return GetEcMessage(SCInvalidRealRange);
    case 10: return GetEcMessage(SCInvalidExtendedRange);
    case 11: return GetEcMessage(SCInvalidDoubleRange);
    case 12: return GetEcMessage(SCInvalidSingleRange);
    case 13: return GetEcMessage(SCInvalidCompRange);
    case 14:
      // Until a mask function is installed the pointer is null, and the message is formatted with
      // an empty mask.
      return Format(GetEcMessage(SCInvalidDateRange).c_str(),
                    (EcRangeDateMask ? EcRangeDateMask() : String()).c_str());
    case 15:
      return Format(GetEcMessage(SCInvalidTimeRange).c_str(),
                    (EcRangeTimeMask ? EcRangeTimeMask() : String()).c_str());
    default: return GetEcMessage(SCInvalidRangeValue);
  }
}
}  // namespace

EInvalidPictureMask::EInvalidPictureMask(const String& Mask)
    : EEntryFieldError(Format(GetEcMessage(SCInvalidPictureMask).c_str(), Mask.c_str())) {}

EInvalidRangeValue::EInvalidRangeValue(BYTE DataType) : EEntryFieldError(RangeText(DataType)) {}
