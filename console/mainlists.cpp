// The main window's two list tables: made at start, emptied, and refreshed
// with the rows the engine posts. (The table grid and the styled controls
// are kept in separate units: their text-style names clash.)
#include "console/main.h"
#include "controls/ec/ectable.h"
#include "controls/ec/ectcell.h"
#include "platform/strings.h"

namespace {
constexpr int StrSpeakersSuffix = 1852;
constexpr int StrNone = 1853;

TEcTable* MakeListTable(TMainForm* form, const char* name, int left, const DisplayRows* rows,
                        const std::int16_t* shown) {
  auto* table = new TEcTable(form);
  table->SetName(name);
  table->SetParent(form->ConfSystManagPanel);
  table->SetBounds(left, 24, 306, 300);
  table->SetColor(clWindow);
  table->Rows()->SetDefHeight(20);
  table->SetColCount(4);
  const int widths[4] = {30, 135, 123, 100};
  for (int c = 0; c < 4; ++c) table->Columns()->SetWidth(c, widths[c]);
  table->SetOptions({otoNoRowResizing, otoMouseDragSelect, otoThumbTrack});
  table->SetAccess(otxReadOnly);

  auto* head = new TEcTCColHead(form);
  head->SetShowLetters(false);
  TStringList headings;
  for (int id : {0, 3451, 3452, 3453}) headings.Add(id ? LoadStr(id) : String());
  head->SetHeadings(headings);
  auto* rowHead = new TEcTCRowHead(form);
  rowHead->SetShowActiveRow(true);
  auto* text = new TEcTCString(form);
  text->SetUseASCIIZStrings(true);
  table->SetLockedRowsCell(head);
  table->Columns()->SetDefaultCell(0, rowHead);
  for (int c = 1; c <= 3; ++c) table->Columns()->SetDefaultCell(c, text);
  table->SetRowLimit(3);

  // Row r shows element r - 1 of the buffer on screen.
  table->OnGetCellData = [rows, shown](TObject*, int r, int c, void*& data, TEcCellDataPurpose) {
    const DisplayRows& list = rows[*shown];
    if (r < 1 || c < 1 || c > 3 || !list || r - 1 >= static_cast<int>(list->size())) return;
    const showdelegateintable& row = (*list)[static_cast<std::size_t>(r - 1)];
    const char* field = c == 1 ? row.Name : c == 2 ? row.Organisation : row.Function;
    data = const_cast<char*>(field);
  };
  return table;
}
}  // namespace

void SetListTableVisible(TEcTable* table, bool visible) { table->SetVisible(visible); }

void TMainForm::CreateListTables() {
  SpeakerListTable = MakeListTable(this, "SpeakerListTable", 6, SpeakerRows, &SpeakerRowsShown);
  ReplyListTable = MakeListTable(this, "ReplyListTable", 356, ReplyRows, &ReplyRowsShown);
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

