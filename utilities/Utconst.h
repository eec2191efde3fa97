#pragma once
// The message tables of the utility units: numbered texts of their
// exceptions. This general side's table, and the pieces both sides' tables
// are made of.
#include <cstdint>
#include <vector>

#include "platform/runtime/system.h"

struct UtStrRec {
  std::int32_t Number;
  String Text;
};

// Filled from the string table on first use.
const std::vector<UtStrRec>& UtMessageTable();

// The text of a message number; the last matching row wins (415 is in the
// table twice), and a number without a row leaves `text` as it was.
void GetStMessage(int number, String& text);

namespace msgtable {
// A row as compiled in: the message number and its string-table entry.
struct Row {
  std::int32_t number;
  int resource;
};
std::vector<UtStrRec> Load(const Row* rows, size_t count);
void LookUp(const std::vector<UtStrRec>& table, int number, String& text);
}  // namespace msgtable
