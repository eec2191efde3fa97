// The main window's two list tables: made at start, emptied, and refreshed
// with the rows the engine posts. (The table grid and the styled controls
// are kept in separate units: their text-style names clash.)
#include "console/main.h"
#include "controls/ec/ectable.h"
#include "platform/strings.h"

namespace {
constexpr int StrSpeakersSuffix = 1852;
constexpr int StrNone = 1853;

TEcTable* MakeListTable(TMainForm* form, int left) {
  auto* table = new TEcTable(form);
  table->SetParent(form->ConfSystManagPanel);
  table->SetBounds(left, 24, 300, 300);
  table->SetColCount(4);
  const int widths[4] = {30, 135, 123, 100};
  for (int c = 0; c < 4; ++c) table->Columns()->SetWidth(c, widths[c]);
  table->SetLockedRows(1);
  table->SetLockedCols(1);
  table->SetRowLimit(3);
  return table;
}
}  // namespace

void SetListTableVisible(TEcTable* table, bool visible) { table->SetVisible(visible); }

void TMainForm::CreateListTables() {
  SpeakerListTable = MakeListTable(this, 6);
  ReplyListTable = MakeListTable(this, 356);
}

void TMainForm::EmptyListTables() {
  for (TEcTable* t : {SpeakerListTable, ReplyListTable}) {
    t->SetRowLimit(2);
    t->Rows()->SetRowHidden(1, true);
  }
}


void TMainForm::RefreshList(bool replyList, int count, const DisplayRows& rows, bool reduced) {
  TEcTable* table = replyList ? ReplyListTable : SpeakerListTable;
  std::int16_t& shown = replyList ? ReplyRowsShown : SpeakerRowsShown;
  DisplayRows* buffers = replyList ? ReplyRows : SpeakerRows;
  table->SetAllowRedraw(false);
  if (!replyList)
    SetStatusPanel(2, (reduced && count == 0 ? LoadStr(StrNone) : IntToStr(count)) +
                          LoadStr(StrSpeakersSuffix));
  if (reduced && count == 0) {
    table->SetRowLimit(2);
    table->Rows()->SetRowHidden(1, true);
  } else {
    table->SetRowLimit(count + 1);
    table->Rows()->SetRowHidden(1, false);
  }
  // The post's rows go into the buffer not shown, which then is.
  buffers[1 - shown] = rows;
  table->InvalidateTable();
  shown = static_cast<std::int16_t>(1 - shown);
  table->SetAllowRedraw(true);
}

