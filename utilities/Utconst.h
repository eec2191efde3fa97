#pragma once
// The general side's message table: the numbered texts of the EUt exceptions.
#include <cstdint>
#include <vector>

#include "platform/system.h"

struct UtStrRec {
  std::int32_t Number;
  String Text;
};

// Filled from the string table on first use.
const std::vector<UtStrRec>& UtMessageTable();

// The text of a message number; the last matching row wins (415 is in the
// table twice), and a number without a row leaves `text` as it was.
void GetStMessage(int number, String& text);
