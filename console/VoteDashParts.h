#pragma once
// What the files of the vote window share: the numbers of its texts in the
// string table, and its results and display modes.
#include "platform/runtime/system.h"

namespace votedash {

// Texts of the window.
constexpr int StrWrongVoteTime = 171, StrRunningExit = 197, StrNotStored = 198, StrVoteDashInvalidTime = 67;
constexpr int StrVoteDashMinutesSeconds = 170, StrVoteDashUpdatingDatabase = 66;
constexpr int StrPrintShort = 900, StrPrintLong = 901, StrPrintShortAuto = 903, StrPrintLongAuto = 904;
constexpr int StrExportShort = 910, StrExportLong = 912, StrExportTitle = 914, StrExportShortAuto = 915,
              StrExportLongAuto = 916;
constexpr int StrStatus = 1900, StrVoteDashStarted = 1901, StrWaiting = 1902, StrAborted = 1905,
              StrVoteDashFailed = 1906, StrFinished = 1907, StrAutoExportFailed = 1908, StrStoreFailed = 1909;
constexpr int StrVoteDashCaption = 1910, StrNoSeatView = 1911, StrWaitingForView = 1912, StrEnablingBroken = 1913;
constexpr int StrVoteLineLost = 1914, StrEnableNoLine = 1915, StrStartNoLine = 1916;
constexpr int StrVoteDashOrder = 1015, StrVoteDashOrderHint = 1016, StrVoteDashMatter = 1010, StrVoteDashMatterHint = 1011;
constexpr int StrVoteDashNext = 1002, StrVoteDashNextHint = 1003, StrVoteDashEditAgenda = 1012, StrVoteDashEditAgendaHint = 1013;
constexpr int ModeSeats = 4;
constexpr BYTE ResultFinished = 1, ResultFailed = 2, ResultAborted = 3;
constexpr int VoteTextAbsent = 5;

}  // namespace votedash
