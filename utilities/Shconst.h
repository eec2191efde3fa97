#pragma once
// The shell side's message table: the numbered texts of the ESh exceptions,
// in rows of the same kind as the general side's.
#include <vector>

#include "utilities/Utconst.h"

using ShStrRec = UtStrRec;

// Filled from the string table on first use.
const std::vector<ShStrRec>& ShMessageTable();

// The text of a message number; the last matching row wins, and a number
// without a row leaves `text` as it was.
void GetSsMessage(int number, String& text);
