// The main window's two list tables and their action panels: made at start,
// refreshed with the rows the engine posts, their selections handed to the
// engine, and the buttons that move, delete and give the floor. (The table
// grid and the styled controls are kept in separate units: their text-style
// names clash.)
#include <algorithm>

#include "console/display.h"
#include "console/main.h"
#include "controls/ec/ectable.h"
#include "controls/ec/ectcell.h"
#include "engine/confcont.h"
#include "platform/runtime/strings.h"

namespace {
constexpr int StrListsSpeakersSuffix = 1852;
constexpr int StrListsNone = 1853;
// Limit of rows taken from one selection. Collect stops here, so it must not exceed what the
// record's Rows can hold.
constexpr int MaxSelectedRows = 1024;

// The range operations the engine knows.
constexpr BYTE OpTop = 0, OpUp = 1, OpDown = 2, OpBottom = 3, OpDelete = 4;

// Builds one read-only table with a heading row, a row header and three text columns. The form is
// passed as owner to the table and its cells, so they are freed with it and need no delete of
// their own.
TEcTable* MakeListTable(TMainForm* form, const char* name, int left) {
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
  // Id 0 marks the heading above the row header, which stays empty instead of being loaded as a
  // string.
  for (int id : {0, 3451, 3452, 3453}) headings.Add(id ? LoadStr(id) : String());
  head->SetHeadings(headings);
  auto* rowHead = new TEcTCRowHead(form);
  rowHead->SetShowActiveRow(true);
  auto* text = new TEcTCString(form);
  // CellData hands out plain char pointers, so the cells must read zero-terminated text.
  text->SetUseASCIIZStrings(true);
  table->SetLockedRowsCell(head);
  table->Columns()->SetDefaultCell(0, rowHead);
  for (int c = 1; c <= 3; ++c) table->Columns()->SetDefaultCell(c, text);
  table->SetRowLimit(3);
  return table;
}

// Row r shows element r - 1 of the buffer on screen; the heading row and
// the row header give nothing.
void CellData(const DisplayRows& list, int r, int c, void*& data) {
  // Outside these ranges data stays as it came, and a missing list gives nothing either. A list of
  // two entries answers for rows 1 and 2; row 3 fails because 3 - 1 >= 2.
  if (r < 1 || c < 1 || c > 3 || !list || r - 1 >= static_cast<int>(list->size())) return;
  const showdelegateintable& row = (*list)[static_cast<std::size_t>(r - 1)];
  const char* field = c == 1 ? row.Name : c == 2 ? row.Organisation : row.Function;
  // The table gets a pointer into the list, not a copy of the text, so the list must stay in place
  // while cells are drawn. Casting away const is acceptable because editing is refused.
  data = const_cast<char*>(field);
}

// The rows of one rectangle into the record, each once, heading row left out.
bool Collect(TListSelection& s, int first, int last) {
  // Only the first range of a walk sets First.
  if (s.WalkStarting) {
    s.First = static_cast<std::int16_t>(first);
    s.WalkStarting = 0;
  }
  // The grid reports every column's ranges: a first row seen before is no
  // sign that the walk came round, so every range is taken.
  for (int r = std::max(first, 1); r <= last && s.Count < MaxSelectedRows; ++r) {
    // The search merges overlapping ranges: 2 to 4 and then 3 to 5 gives 2, 3, 4, 5. A range that
    // starts at heading row 0 begins at 1.
    const auto end = s.Rows + s.Count;
    if (std::find(s.Rows, end, static_cast<std::int16_t>(r)) == end) s.Rows[s.Count++] = static_cast<std::int16_t>(r);
  }
  return s.Count < MaxSelectedRows;
}

// The primary display's table of the same list, when the display exists.
TEcTable* DisplayTable(bool replyList) {
  if (!DisplayForm) return nullptr;
  return replyList ? DisplayForm->ReplyListTable : DisplayForm->SpeakerListTable;
}
}  // namespace

void SetListTableVisible(TEcTable* table, bool visible) { table->SetVisible(visible); }

// Wires both tables to this form's handlers. The purpose of a cell request is dropped, since the
// handlers give the same text whatever it is needed for.
void TMainForm::CreateListTables() {
  SpeakerListTable = MakeListTable(this, "SpeakerListTable", 6);
  ReplyListTable = MakeListTable(this, "ReplyListTable", 356);
  SpeakerListTable->OnGetCellData = [this](TObject* s, int r, int c, void*& d, TEcCellDataPurpose) {
    SpeakerListTableGetCellData(s, r, c, d);
  };
  ReplyListTable->OnGetCellData = [this](TObject* s, int r, int c, void*& d, TEcCellDataPurpose) {
    ReplyListTableGetCellData(s, r, c, d);
  };
  SpeakerListTable->OnActiveCellChanged = [this](TObject* s, int r, int c) {
    SpeakerListTableActiveCellChanged(s, r, c);
  };
  ReplyListTable->OnActiveCellChanged = [this](TObject* s, int r, int c) {
    ReplyListTableActiveCellChanged(s, r, c);
  };
  SpeakerListTable->OnBeginEdit = [this](TObject* s, int r, int c, bool& allow) {
    SpeakerListTableBeginEdit(s, r, c, allow);
  };
  ReplyListTable->OnBeginEdit = [this](TObject* s, int r, int c, bool& allow) {
    ReplyListTableBeginEdit(s, r, c, allow);
  };
}

// Two rows with row 1 hidden is the sign of an empty list. UpdateListButtons and RangeAction test
// for this pair and RefreshList sets it too, so the places must change together.
void TMainForm::EmptyListTables() {
  for (TEcTable* t : {SpeakerListTable, ReplyListTable}) {
    t->SetRowLimit(2);
    t->Rows()->SetRowHidden(1, true);
  }
}

void TMainForm::SpeakerListTableGetCellData(TObject*, int RowNum, int ColNum, void*& Data) {
  CellData(SpeakerRows[SpeakerRowsShown], RowNum, ColNum, Data);
}

void TMainForm::ReplyListTableGetCellData(TObject*, int RowNum, int ColNum, void*& Data) {
  CellData(ReplyRows[ReplyRowsShown], RowNum, ColNum, Data);
}

void TMainForm::SpeakerListTableActiveCellChanged(TObject*, int RowNum, int) {
  // Kept as the fallback for actions when no range is selected. It counts table rows, so the first
  // entry is 1.
  ActiveSpeakerRow = RowNum;
  UpdateSpeakerListButtons();
}

void TMainForm::ReplyListTableActiveCellChanged(TObject*, int RowNum, int) {
  ActiveReplyRow = RowNum;
  UpdateReplyListButtons();
}

void TMainForm::SpeakerListTableBeginEdit(TObject*, int, int, bool& AllowIt) {
  // No cell can be edited; the attempt is only used to bring the buttons up to date with the
  // selection.
  UpdateSpeakerListButtons();
  AllowIt = false;
}

void TMainForm::ReplyListTableBeginEdit(TObject*, int, int, bool& AllowIt) {
  UpdateReplyListButtons();
  AllowIt = false;
}

bool TMainForm::CollectSpeakerSelection(int FirstRow, int LastRow) {
  return Collect(SpeakerListSelection, FirstRow, LastRow);
}

bool TMainForm::CollectReplySelection(int FirstRow, int LastRow) {
  return Collect(ReplyListSelection, FirstRow, LastRow);
}

// The table's selections into the record, ascending; with none, the active
// row alone. Whether rectangles were found.
void TMainForm::WalkSelection(bool replyList) {
  TEcTable* table = replyList ? ReplyListTable : SpeakerListTable;
  TListSelection& s = replyList ? ReplyListSelection : SpeakerListSelection;
  // Both fields are reset before the walk, because Collect only adds to the record.
  s.WalkStarting = 1;
  s.Count = 0;
  table->IterateSelections(
      [this, replyList](int r1, int, int r2, int, void*) {
        return replyList ? CollectReplySelection(r1, r2) : CollectSpeakerSelection(r1, r2);
      },
      nullptr);
  // The engine's range operations go through the rows top to bottom.
  std::sort(s.Rows, s.Rows + s.Count);
}

// Decides which action buttons of one list can be used and leaves the selection record filled. An
// empty list switches all off. Selected ranges leave only the range buttons, since Talk asks for a
// single row. Without a range the active row goes into the record, and the talk buttons depend on
// the list and its mode.
void TMainForm::UpdateListButtons(bool replyList) {
  TEcTable* table = replyList ? ReplyListTable : SpeakerListTable;
  TListSelection& s = replyList ? ReplyListSelection : SpeakerListSelection;
  TSpeedButton* talk = replyList ? ReplyListTalkButton : SpeakerListTalkButton;
  TSpeedButton* platform = replyList ? ReplyListPlatformTalkButton : SpeakerListPlatformTalkButton;
  TSpeedButton* ranges[5] = {
      replyList ? ReplyListRangeFirstButton : SpeakerListRangeFirstButton,
      replyList ? ReplyListRangeUpOneLevelButton : SpeakerListRangeUpOneLevelButton,
      replyList ? ReplyListRangeDownOneLevelButton : SpeakerListRangeDownOneLevelButton,
      replyList ? ReplyListRangeLastButton : SpeakerListRangeLastButton,
      replyList ? ReplyListDeleteRangeButton : SpeakerListDeleteRangeButton};
  if (!table) return;
  // 1. An empty list.
  if (table->GetRowLimit() <= 2 && table->Rows()->GetRowHidden(1)) {
    s.Count = 0;
    talk->SetEnabled(false);
    platform->SetEnabled(false);
    for (TSpeedButton* b : ranges) b->SetEnabled(false);
    return;
  }
  // 2.-3.
  WalkSelection(replyList);
  if (s.Count > 0) {
    talk->SetEnabled(false);
    platform->SetEnabled(false);
  } else {
    s.Count = 1;
    s.Rows[0] = static_cast<std::int16_t>(replyList ? ActiveReplyRow : ActiveSpeakerRow);
    // The reply list may give the floor here in any case; the speaker list only when the engine
    // reports mode 1, and not without an engine.
    bool enable = replyList;
    if (!replyList && ConfController) {
      BYTE mode = 0;
      bool privileged = false;
      ConfController->GetSpeakerListControl(mode, privileged);
      enable = mode == 1;
    }
    if (enable) {
      talk->SetEnabled(true);
      platform->SetEnabled(true);
    }
  }
  // 4.
  for (TSpeedButton* b : ranges) b->SetEnabled(true);
}

void TMainForm::UpdateSpeakerListButtons() { UpdateListButtons(false); }
void TMainForm::UpdateReplyListButtons() { UpdateListButtons(true); }

// Brings the main table and the display's table to one posted list. Row count and buffer change
// while redrawing is off, since cells drawn in between would pair the new count with old rows. The
// buttons come last, because they read the row limit and the hidden row set here.
void TMainForm::RefreshList(bool replyList, int count, const DisplayRows& rows, bool reduced) {
  TEcTable* table = replyList ? ReplyListTable : SpeakerListTable;
  std::int16_t& shown = replyList ? ReplyRowsShown : SpeakerRowsShown;
  DisplayRows* buffers = replyList ? ReplyRows : SpeakerRows;
  const bool empty = reduced && count == 0;
  TEcTable* display = DisplayTable(replyList);
  // 1.
  if (display) display->SetAllowRedraw(false);
  table->SetAllowRedraw(false);
  // 2.
  if (!replyList)
    SetStatusPanel(2, (empty ? LoadStr(StrListsNone) : IntToStr(count)) + LoadStr(StrListsSpeakersSuffix));
  if (DisplayForm)
    (replyList ? DisplayForm->NumberOfReplicatesLabel : DisplayForm->NumberOfSpeakersInQueueLabel)
        ->SetCaption(IntToStr(count));
  // 3.
  for (TEcTable* t : {table, display}) {
    if (!t) continue;
    if (empty) {
      t->SetRowLimit(2);
      t->Rows()->SetRowHidden(1, true);
    } else {
      // One more for the heading: 5 entries need 6 rows. Row 1 is shown again in case the list was
      // empty before.
      t->SetRowLimit(count + 1);
      t->Rows()->SetRowHidden(1, false);
    }
  }
  // 4. The post's rows go into the buffer not shown, which then is.
  buffers[1 - shown] = rows;
  table->InvalidateTable();
  if (display) display->InvalidateTable();
  // From here the cell handlers read the new buffer: 0 becomes 1 and 1 becomes 0. The old rows
  // stay held until the next post overwrites them.
  shown = static_cast<std::int16_t>(1 - shown);
  table->SetAllowRedraw(true);
  if (display) display->SetAllowRedraw(true);
  UpdateListButtons(replyList);
}

// ---------------------------------------------------------------- buttons

void TMainForm::Talk(bool replyList, bool platform) {
  TSpeedButton* talk = replyList ? ReplyListTalkButton : SpeakerListTalkButton;
  TSpeedButton* platformTalk = replyList ? ReplyListPlatformTalkButton : SpeakerListPlatformTalkButton;
  // Switched off before the request, so a second click cannot ask again while the first is
  // undecided. The engine's posts or the branch below switch them on again.
  talk->SetEnabled(false);
  platformTalk->SetEnabled(false);
  if (!ConfController) return;
  // Keeps the low 16 bits as a signed number, the width that rows have in the selection record.
  const int row = static_cast<std::int16_t>((replyList ? ActiveReplyRow : ActiveSpeakerRow) & 0xFFFF);
  const bool asked = replyList ? ConfController->RequestReplyTalk(row, platform)
                               : ConfController->RequestTalk(row, platform);
  // A request the engine did not take never gets its refusal posted.
  if (!asked) {
    talk->SetEnabled(true);
    platformTalk->SetEnabled(true);
  }
}

void TMainForm::SpeakerListTalkButtonClick(TObject*) { Talk(false, false); }
void TMainForm::SpeakerListPlatformTalkButtonClick(TObject*) { Talk(false, true); }
void TMainForm::ReplyListTalkButtonClick(TObject*) { Talk(true, false); }
void TMainForm::ReplyListPlatformTalkButtonClick(TObject*) { Talk(true, true); }

// Hands a range operation to the engine. The selection record and the operation field are written
// before the call, so both are current when the engine runs.
void TMainForm::RangeAction(bool replyList, BYTE op) {
  if (!ConfController) return;
  TEcTable* table = replyList ? ReplyListTable : SpeakerListTable;
  // A drag ends without an event of the table: the selection is taken anew.
  if (!(table->GetRowLimit() <= 2 && table->Rows()->GetRowHidden(1))) {
    TListSelection& s = replyList ? ReplyListSelection : SpeakerListSelection;
    WalkSelection(replyList);
    if (s.Count == 0) {
      s.Count = 1;
      s.Rows[0] = static_cast<std::int16_t>(replyList ? ActiveReplyRow : ActiveSpeakerRow);
    }
  }
  (replyList ? ReplyListRangeOp : SpeakerListRangeOp) = op;
  if (replyList)
    ConfController->ReplyListRangeAction(op);
  else
    ConfController->SpeakerListRangeAction(op);
}

void TMainForm::SpeakerListRangeFirstButtonClick(TObject*) { RangeAction(false, OpTop); }
void TMainForm::SpeakerListRangeUpOneLevelButtonClick(TObject*) { RangeAction(false, OpUp); }
void TMainForm::SpeakerListRangeDownOneLevelButtonClick(TObject*) { RangeAction(false, OpDown); }
void TMainForm::SpeakerListRangeLastButtonClick(TObject*) { RangeAction(false, OpBottom); }
void TMainForm::SpeakerListDeleteRangeButtonClick(TObject*) { RangeAction(false, OpDelete); }
void TMainForm::ReplyListRangeFirstButtonClick(TObject*) { RangeAction(true, OpTop); }
void TMainForm::ReplyListRangeUpOneLevelButtonClick(TObject*) { RangeAction(true, OpUp); }
void TMainForm::ReplyListRangeDownOneLevelButtonClick(TObject*) { RangeAction(true, OpDown); }
void TMainForm::ReplyListRangeLastButtonClick(TObject*) { RangeAction(true, OpBottom); }
void TMainForm::ReplyListDeleteRangeButtonClick(TObject*) { RangeAction(true, OpDelete); }

void TMainForm::SpeakerListLockButtonClick(TObject*) {
  // The button's own pressed state is passed on: down locks the list, up unlocks it.
  if (ConfController) ConfController->SetSpeakerListLock(SpeakerListLockButton->Down());
}

void TMainForm::ReplyListLockButtonClick(TObject*) {
  if (ConfController) ConfController->SetReplyListLock(ReplyListLockButton->Down());
}

// ---------------------------------------------------------------- layout

void TMainForm::ConfSystManagPanelResize(TObject*) {
  if (!ConfSystManagPanel || !SpeakerListTable || !ReplyListTable) return;
  // Without an engine the reply half is shown; only reply function 1 hides it and gives the
  // speaker list the full width.
  const bool replies = !ConfController || ConfController->GetReplyFunction() != 1;
  SetListTableVisible(ReplyListTable, replies);
  ReplyListTableCaption->SetVisible(replies);
  ReplyListActionPanel->SetVisible(replies);

  const int pw = ConfSystManagPanel->Width(), ph = ConfSystManagPanel->Height();
  const int b = ConferenceStatusBar->Height();
  // 1.-2.
  const int w = replies ? pw / 2 : pw;
  TEcTable* st = SpeakerListTable;
  // With the panel 800 wide, replies shown and an action panel of 60, w is 400 and a table at 6
  // gets 400 - 6 - 60 - 3 = 331. The action panel then starts at 339 and ends at 399, one pixel
  // before the middle.
  st->SetBounds(st->Left(), st->Top(), w - st->Left() - SpeakerListActionPanel->Width() - 3,
                ph - st->Top() - b);
  TPanel* sp = SpeakerListActionPanel;
  sp->SetBounds(st->Left() + st->Width() + 2, sp->Top(), sp->Width(), ph - sp->Top() - b);
  // 3.
  if (replies) {
    // Placed from the right edge first, because the table's width is measured to its left side. In
    // the same example it starts at 738 and leaves the table 738 - 400 - 2 = 336.
    TPanel* rp = ReplyListActionPanel;
    rp->SetBounds(pw - rp->Width() - 2, rp->Top(), rp->Width(), ph - rp->Top() - b);
    TEcTable* rt = ReplyListTable;
    const int left = pw / 2;
    rt->SetBounds(left, rt->Top(), rp->Left() - left - 2, ph - rt->Top() - b);
    ReplyListTableCaption->SetLeft(rt->Left() + 6);
  }
  // 4.
  for (TEcTable* t : {SpeakerListTable, ReplyListTable}) {
    if (!t->Visible()) continue;
    // The row header keeps its 30 pixels and 18 stay spare; a table 336 wide gives three columns
    // of 96.
    const int cw = (t->Width() - 48) / 3;
    for (int c = 1; c <= 3; ++c) t->Columns()->SetWidth(c, cw);
  }
}
