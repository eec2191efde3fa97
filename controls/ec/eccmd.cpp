/*
 * Turns keystrokes into command codes by searching tables of one- and two-key bindings, and loads,
 * saves and streams those tables. The processor owns its tables in scan order, and the Translate
 * methods gather the tables to search, then hand them to TranslateIn, where the first matching row
 * wins. A two-key binding spans two calls, so the processor remembers the first stroke between
 * them. Streaming stores a built-in table as its differences from the constant rows below, so
 * reading starts from those same rows.
 */
#include "controls/ec/eccmd.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecmisc.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/inouterror.h"

namespace {

// Short names that keep the rows narrow. CS is 2 + 4 = 6, the value ShiftStateToMask gives for
// Ctrl and Shift held together.
constexpr BYTE S = ss_Shift, C = ss_Ctrl, A = ss_Alt, CS = ss_Ctrl | ss_Shift, WS = ss_Wordstar;

// A zero key2 marks a one-key binding, which TranslateIn completes on the first stroke.
struct Row {
  BYTE key1, shift1, key2, shift2;
  WORD cmd;
};

// These rows are also the baseline for streaming: a stored table holds only what differs from
// them, so changing a row here changes what existing streams load as.
const std::vector<Row> kDefault = {
    {VK_LEFT, 0, 0, 0, ccLeft}, {VK_RIGHT, 0, 0, 0, ccRight}, {VK_LEFT, C, 0, 0, ccWordLeft},
    {VK_RIGHT, C, 0, 0, ccWordRight}, {VK_HOME, 0, 0, 0, ccHome}, {VK_END, 0, 0, 0, ccEnd},
    {VK_DELETE, 0, 0, 0, ccDel}, {VK_BACK, 0, 0, 0, ccBack}, {VK_BACK, S, 0, 0, ccBack},
    {VK_PRIOR, C, 0, 0, ccTopOfPage}, {VK_NEXT, C, 0, 0, ccBotOfPage}, {VK_INSERT, 0, 0, 0, ccIns},
    {'Z', C, 0, 0, ccUndo}, {VK_BACK, A, 0, 0, ccRestore}, {VK_UP, 0, 0, 0, ccUp},
    {VK_DOWN, 0, 0, 0, ccDown}, {VK_RETURN, C, 0, 0, ccNewLine}, {VK_LEFT, S, 0, 0, ccExtendLeft},
    {VK_RIGHT, S, 0, 0, ccExtendRight}, {VK_HOME, S, 0, 0, ccExtendHome}, {VK_END, S, 0, 0, ccExtendEnd},
    {VK_LEFT, CS, 0, 0, ccExtWordLeft}, {VK_RIGHT, CS, 0, 0, ccExtWordRight},
    {VK_PRIOR, S, 0, 0, ccExtendPgUp}, {VK_NEXT, S, 0, 0, ccExtendPgDn}, {VK_UP, S, 0, 0, ccExtendUp},
    {VK_DOWN, S, 0, 0, ccExtendDown}, {VK_HOME, CS, 0, 0, ccExtFirstPage},
    {VK_END, CS, 0, 0, ccExtLastPage}, {VK_PRIOR, CS, 0, 0, ccExtTopOfPage},
    {VK_NEXT, CS, 0, 0, ccExtBotOfPage}, {VK_DELETE, S, 0, 0, ccCut}, {'X', C, 0, 0, ccCut},
    {VK_INSERT, C, 0, 0, ccCopy}, {'C', C, 0, 0, ccCopy}, {VK_INSERT, S, 0, 0, ccPaste},
    {'V', C, 0, 0, ccPaste}, {VK_PRIOR, 0, 0, 0, ccPrevPage}, {VK_NEXT, 0, 0, 0, ccNextPage},
    {VK_HOME, C, 0, 0, ccFirstPage}, {VK_END, C, 0, 0, ccLastPage}, {VK_TAB, 0, 0, 0, ccTab},
    {VK_TAB, C, 0, 0, ccTab}, {'Z', CS, 0, 0, ccRedo},
    {'0', C, 0, 0, ccGotoMarker0}, {'1', C, 0, 0, ccGotoMarker1}, {'2', C, 0, 0, ccGotoMarker2},
    {'3', C, 0, 0, ccGotoMarker3}, {'4', C, 0, 0, ccGotoMarker4}, {'5', C, 0, 0, ccGotoMarker5},
    {'6', C, 0, 0, ccGotoMarker6}, {'7', C, 0, 0, ccGotoMarker7}, {'8', C, 0, 0, ccGotoMarker8},
    {'9', C, 0, 0, ccGotoMarker9},
    {'0', CS, 0, 0, ccSetMarker0}, {'1', CS, 0, 0, ccSetMarker1}, {'2', CS, 0, 0, ccSetMarker2},
    {'3', CS, 0, 0, ccSetMarker3}, {'4', CS, 0, 0, ccSetMarker4}, {'5', CS, 0, 0, ccSetMarker5},
    {'6', CS, 0, 0, ccSetMarker6}, {'7', CS, 0, 0, ccSetMarker7}, {'8', CS, 0, 0, ccSetMarker8},
    {'9', CS, 0, 0, ccSetMarker9},
};

// In the two-key rows the first stroke needs Ctrl exactly, while WS lets the second come with or
// without it: Ctrl+Q, then S or Ctrl+S, gives ccHome.
const std::vector<Row> kWordStar = {
    {'S', C, 0, 0, ccLeft}, {'D', C, 0, 0, ccRight}, {'E', C, 0, 0, ccUp}, {'X', C, 0, 0, ccDown},
    {'R', C, 0, 0, ccPrevPage}, {'C', C, 0, 0, ccNextPage}, {'W', C, 0, 0, ccScrollUp},
    {'Z', C, 0, 0, ccScrollDown}, {'A', C, 0, 0, ccWordLeft}, {'F', C, 0, 0, ccWordRight},
    {'Q', C, 'S', WS, ccHome}, {'Q', C, 'D', WS, ccEnd}, {'G', C, 0, 0, ccDel}, {'H', C, 0, 0, ccBack},
    {'Y', C, 0, 0, ccDelLine}, {'Q', C, 'Y', WS, ccDelEol}, {'V', C, 0, 0, ccIns},
    {'T', C, 0, 0, ccDelWord}, {'P', C, 0, 0, ccCtrlChar}, {'Q', C, 'L', WS, ccRestore},
    {'Q', C, '0', WS, ccGotoMarker0}, {'Q', C, '1', WS, ccGotoMarker1}, {'Q', C, '2', WS, ccGotoMarker2},
    {'Q', C, '3', WS, ccGotoMarker3}, {'Q', C, '4', WS, ccGotoMarker4}, {'Q', C, '5', WS, ccGotoMarker5},
    {'Q', C, '6', WS, ccGotoMarker6}, {'Q', C, '7', WS, ccGotoMarker7}, {'Q', C, '8', WS, ccGotoMarker8},
    {'Q', C, '9', WS, ccGotoMarker9},
    {'K', C, '0', WS, ccSetMarker0}, {'K', C, '1', WS, ccSetMarker1}, {'K', C, '2', WS, ccSetMarker2},
    {'K', C, '3', WS, ccSetMarker3}, {'K', C, '4', WS, ccSetMarker4}, {'K', C, '5', WS, ccSetMarker5},
    {'K', C, '6', WS, ccSetMarker6}, {'K', C, '7', WS, ccSetMarker7}, {'K', C, '8', WS, ccSetMarker8},
    {'K', C, '9', WS, ccSetMarker9},
};

// Some keys shared with the default rows lead elsewhere here: Ctrl+Left is ccPageLeft instead of
// ccWordLeft, and Ctrl+Z is ccRestore instead of ccUndo.
const std::vector<Row> kGrid = {
    {VK_LEFT, 0, 0, 0, ccLeft}, {VK_RIGHT, 0, 0, 0, ccRight}, {VK_LEFT, C, 0, 0, ccPageLeft},
    {VK_RIGHT, C, 0, 0, ccPageRight}, {VK_HOME, 0, 0, 0, ccHome}, {VK_END, 0, 0, 0, ccEnd},
    {VK_DELETE, 0, 0, 0, ccDel}, {VK_BACK, 0, 0, 0, ccBack}, {VK_NEXT, C, 0, 0, ccBotOfPage},
    {VK_PRIOR, C, 0, 0, ccTopOfPage}, {VK_INSERT, 0, 0, 0, ccIns}, {'Z', C, 0, 0, ccRestore},
    {VK_UP, 0, 0, 0, ccUp}, {VK_DOWN, 0, 0, 0, ccDown}, {VK_LEFT, S, 0, 0, ccExtendLeft},
    {VK_RIGHT, S, 0, 0, ccExtendRight}, {VK_HOME, S, 0, 0, ccExtendHome}, {VK_END, S, 0, 0, ccExtendEnd},
    {VK_LEFT, CS, 0, 0, ccExtWordLeft}, {VK_RIGHT, CS, 0, 0, ccExtWordRight},
    {VK_PRIOR, S, 0, 0, ccExtendPgUp}, {VK_NEXT, S, 0, 0, ccExtendPgDn}, {VK_UP, S, 0, 0, ccExtendUp},
    {VK_DOWN, S, 0, 0, ccExtendDown}, {VK_HOME, CS, 0, 0, ccExtFirstPage},
    {VK_END, CS, 0, 0, ccExtLastPage}, {VK_PRIOR, CS, 0, 0, ccExtTopOfPage},
    {VK_NEXT, CS, 0, 0, ccExtBotOfPage}, {'X', C, 0, 0, ccCut}, {'C', C, 0, 0, ccCopy},
    {'V', C, 0, 0, ccPaste}, {VK_PRIOR, 0, 0, 0, ccPrevPage}, {VK_HOME, C, 0, 0, ccFirstPage},
    {VK_NEXT, 0, 0, 0, ccNextPage}, {VK_END, C, 0, 0, ccLastPage}, {VK_UP, C, 0, 0, ccTopLeftCell},
    {VK_DOWN, C, 0, 0, ccBotRightCell}, {VK_F2, 0, 0, 0, ccTableEdit},
};

// The built-in rows of a name (compared without regard to case), or none.
const std::vector<Row>* BuiltInRows(const String& name) {
  // The name alone decides whether a table counts as built-in, so a renamed one is streamed in
  // full and no longer as differences.
  if (SameText(name, GetEcMessage(SCDefaultTableName))) return &kDefault;
  if (SameText(name, GetEcMessage(SCWordStarTableName))) return &kWordStar;
  if (SameText(name, GetEcMessage(SCGridTableName))) return &kGrid;
  return nullptr;
}

TEcCmdRec ToRec(const Row& r) { return {r.key1, r.shift1, r.key2, r.shift2, r.cmd}; }

// Keys that only modify or toggle. TranslateIn must let them pass without touching its state, or
// pressing Ctrl for the second stroke would break off a two-key binding.
bool IsShiftKey(BYTE key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL || key == 144 ||
         key == 145;
}

}  // namespace

// Other members of the set are left out, so they cannot spoil the exact comparison of masks in
// TranslateIn.
BYTE ShiftStateToMask(TShiftState Shift) {
  BYTE m = 0;
  if (Shift.Contains(ssShift)) m |= ss_Shift;
  if (Shift.Contains(ssCtrl)) m |= ss_Ctrl;
  if (Shift.Contains(ssAlt)) m |= ss_Alt;
  return m;
}

// ---- TEcCommandTable

TEcCommandTable::TEcCommandTable() : TableName(GetEcMessage(SCUnknownTable)) {}

// Makes no check for a binding with the same keys; AddCommandRec does that before it calls here.
int TEcCommandTable::AddRec(const TEcCmdRec& Rec) {
  cmds_.push_back(Rec);
  return Count() - 1;
}

// An Index equal to Count is allowed and appends.
void TEcCommandTable::InsertRec(int Index, const TEcCmdRec& Rec) {
  if (Index < 0 || Index > Count()) throw Exception(Format("List index out of bounds (%d)", Index));
  cmds_.insert(cmds_.begin() + Index, Rec);
}

void TEcCommandTable::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw Exception(Format("List index out of bounds (%d)", Index));
  cmds_.erase(cmds_.begin() + Index);
}

// A negative index turns into a huge size_t, so at() rejects it as well.
void TEcCommandTable::Exchange(int I, int J) { std::swap(cmds_.at(size_t(I)), cmds_.at(size_t(J))); }

// To counts positions after the record has been taken out: with rows A, B, C, Move(0, 2) gives B,
// C, A.
void TEcCommandTable::Move(int From, int To) {
  if (From == To) return;
  const TEcCmdRec r = GetCmdRec(From);
  Delete(From);
  InsertRec(To, r);
}

// Compares the four key bytes and ignores Cmd, so a record with any command finds the binding of
// its keys. Returns the first match, or -1.
int TEcCommandTable::IndexOf(const TEcCmdRec& Rec) const {
  const auto v = Rec.KeyValue();
  for (int i = 0; i < Count(); ++i)
    if (cmds_[size_t(i)].KeyValue() == v) return i;
  return -1;
}

// A byte has at most three digits and a WORD five, so the widths of 4 and 6 leave a blank before
// each number and the fields cannot run together. The stream is binary, so the line ends are
// written out in full.
void TEcCommandTable::SaveToFile(const String& FileName) const {
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EInOutError(Format("Cannot create file \"%s\"", FileName.c_str()));
  out << TableName << "\r\n";
  for (const TEcCmdRec& r : cmds_)
    out << Format("%4d%4d%4d%4d%6d\r\n", r.Key1, r.Shift1, r.Key2, r.Shift2, r.Cmd);
  // Closing flushes the buffer, so the test after it also catches a write that fails only at that
  // point.
  out.close();
  if (!out) throw EInOutError(Format("Cannot write file \"%s\"", FileName.c_str()));
}

void TEcCommandTable::LoadFromFile(const String& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EInOutError(Format("Cannot open file \"%s\"", FileName.c_str()));
  // Cleared only once the file is open, so a failed open leaves the table as it was. A bad line
  // further down leaves the rows read before it.
  Clear();
  String line;
  std::getline(in, line);
  // The binary stream keeps the carriage return, which would otherwise become part of the name and
  // defeat lookups.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  TableName = line;
  int lineNo = 1;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.find_first_not_of(" \t\r") == String::npos) continue;
    std::istringstream fields(line);
    // Read as wide integers because extracting into a BYTE would take a single character instead
    // of a number.
    long long v[5];
    for (long long& x : v)
      if (!(fields >> x))
        throw EInOutError(Format("Invalid numeric input in \"%s\", line %d", FileName.c_str(), lineNo));
    AddRec({BYTE(v[0]), BYTE(v[1]), BYTE(v[2]), BYTE(v[3]), WORD(v[4])});
  }
}

void TEcCommandTable::DefineProperties(TFiler* Filer) {
  Filer->DefineProperty(
      "CommandList", [this](TReader* r) { ReadEntry(r); }, [this](TWriter* w) { WriteEntry(w); },
      Count() > 0);
}

// Must read in the order WriteEntry writes: name, flag, then pairs of key value and command. For a
// built-in name the table is first filled with the standard rows and each pair then edits it;
// otherwise the pairs are the whole table.
void TEcCommandTable::ReadEntry(TReader* Reader) {
  TableName = Reader->ReadString();
  IsActive = Reader->ReadBoolean();
  const std::vector<Row>* builtIn = BuiltInRows(TableName);
  Clear();
  if (builtIn)
    for (const Row& r : *builtIn) AddRec(ToRec(r));
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) {
    // The value was written as a signed number. Ctrl+Q, S has the key value 0x80530451, whose top
    // bit makes it negative, and the cast brings the same bits back.
    const auto key = static_cast<std::uint32_t>(Reader->ReadInteger());
    const auto cmd = static_cast<WORD>(Reader->ReadInteger());
    const TEcCmdRec rec = TEcCmdRec::FromKeyValue(key, cmd);
    // Without built-in rows there is nothing to override, so the pairs are appended in stream
    // order without a lookup.
    const int at = builtIn ? IndexOf(rec) : -1;
    if (at < 0) {
      // In a built-in table command 0 means removal, so for a key that is not there nothing is
      // added.
      if (cmd != 0 || !builtIn) AddRec(rec);
    } else if (cmd != 0) {
      // Replacing in place keeps the row's position in the scan.
      PutCmdRec(at, rec);
    } else {
      // Command 0 is the mark WriteEntry leaves for a standard binding that was removed.
      Delete(at);
    }
  }
  Reader->ReadListEnd();
}

// A built-in table with no changes gives an empty list. If Ctrl+Z was removed from the default
// table, the list holds the pair 1114, 0, as 'Z' is 0x5A and Ctrl is 4 in the next byte, making
// 0x045A.
void TEcCommandTable::WriteEntry(TWriter* Writer) const {
  Writer->WriteString(TableName);
  Writer->WriteBoolean(IsActive);
  Writer->WriteListBegin();
  auto pair = [&](std::uint32_t key, WORD cmd) {
    Writer->WriteInteger(static_cast<std::int32_t>(key));
    Writer->WriteInteger(cmd);
  };
  if (const std::vector<Row>* builtIn = BuiltInRows(TableName)) {
    // Removed standard bindings come first, each with command 0.
    for (const Row& r : *builtIn)
      if (IndexOf(ToRec(r)) < 0) pair(ToRec(r).KeyValue(), 0);
    for (const TEcCmdRec& c : cmds_) {
      // Both keys and command must agree; a standard key with a new command is written, and
      // ReadEntry then overwrites the standard row.
      const bool same = std::any_of(builtIn->begin(), builtIn->end(), [&](const Row& r) {
        return ToRec(r).KeyValue() == c.KeyValue() && r.cmd == c.Cmd;
      });
      if (!same) pair(c.KeyValue(), c.Cmd);
    }
  } else {
    for (const TEcCmdRec& c : cmds_) pair(c.KeyValue(), c.Cmd);
  }
  Writer->WriteListEnd();
}

// ---- TEcCommandProcessor

std::unique_ptr<TEcCommandTable> TEcCommandProcessor::BuiltInTable(const String& TableName) {
  // A name that is not built-in gives an empty table carrying that name.
  auto t = std::make_unique<TEcCommandTable>();
  t->TableName = TableName;
  if (const std::vector<Row>* rows = BuiltInRows(TableName))
    for (const Row& r : *rows) t->AddRec(ToRec(r));
  return t;
}

// Only the default table starts active; the other two stay out of Translate and TranslateKey until
// IsActive is set, though they can be searched by name.
TEcCommandProcessor::TEcCommandProcessor() {
  Add(BuiltInTable(GetEcMessage(SCDefaultTableName)).release());
  auto wordStar = BuiltInTable(GetEcMessage(SCWordStarTableName));
  wordStar->IsActive = false;
  Add(wordStar.release());
  auto grid = BuiltInTable(GetEcMessage(SCGridTableName));
  grid->IsActive = false;
  Add(grid.release());
  ResetCommandProcessor();
}

TEcCommandProcessor::~TEcCommandProcessor() = default;

TEcCommandTable* TEcCommandProcessor::Table(int Index) const {
  if (Index < 0 || Index >= Count()) throw ETableNotFound();
  return tables_[size_t(Index)].get();
}

void TEcCommandProcessor::SetTable(int Index, TEcCommandTable* Table) {
  // Ownership is taken before the index is checked, so the table is freed even when the call
  // raises.
  std::unique_ptr<TEcCommandTable> owned(Table);
  if (Index < 0 || Index >= Count()) throw ETableNotFound();
  tables_[size_t(Index)] = std::move(owned);
}

void TEcCommandProcessor::Add(TEcCommandTable* Table) {
  // Held here from the start so that an exception during renaming frees the table.
  std::unique_ptr<TEcCommandTable> owned(Table);
  // Trailing digits are cut off, but one character always stays. With "Keys" present, a new
  // "Keys2" has the stem "Keys" and gets the first free name from "Keys1" upwards.
  String stem = Table->TableName;
  while (stem.size() >= 2 && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
  if (GetCommandTable(stem)) {
    for (int n = 1;; ++n) {
      const String name = stem + IntToStr(n);
      if (!GetCommandTable(name)) {
        Table->TableName = name;
        break;
      }
    }
  }
  tables_.push_back(std::move(owned));
}

// Frees the table, so pointers to it obtained earlier become invalid.
void TEcCommandProcessor::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw ETableNotFound();
  tables_.erase(tables_.begin() + Index);
}

// Changes the scan order only; the tables stay where they are in memory and pointers to them
// remain good.
void TEcCommandProcessor::Exchange(int I, int J) {
  if (I < 0 || I >= Count() || J < 0 || J >= Count()) throw ETableNotFound();
  std::swap(tables_[size_t(I)], tables_[size_t(J)]);
}

void TEcCommandProcessor::Clear() { tables_.clear(); }

// Add may have changed the name, so callers should find the table by the returned index.
int TEcCommandProcessor::CreateCommandTable(const String& TableName, bool Active) {
  auto t = std::make_unique<TEcCommandTable>();
  t->TableName = TableName;
  t->IsActive = Active;
  Add(t.release());
  return Count() - 1;
}

TEcCommandTable* TEcCommandProcessor::GetCommandTable(const String& TableName) const {
  const int i = GetCommandTableIndex(TableName);
  return i < 0 ? nullptr : tables_[size_t(i)].get();
}

// Ignores case and returns the first table in scan order, or -1 when there is none.
int TEcCommandProcessor::GetCommandTableIndex(const String& TableName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(tables_[size_t(i)]->TableName, TableName)) return i;
  return -1;
}

TEcCommandTable* TEcCommandProcessor::TableOrRaise(const String& TableName) const {
  TEcCommandTable* t = GetCommandTable(TableName);
  if (!t) throw ETableNotFound();
  return t;
}

void TEcCommandProcessor::DeleteCommandTable(const String& TableName) {
  TableOrRaise(TableName);
  Delete(GetCommandTableIndex(TableName));
}

void TEcCommandProcessor::ChangeTableName(const String& OldName, const String& NewName) {
  TableOrRaise(OldName)->TableName = NewName;
}

int TEcCommandProcessor::GetCommandCount(const String& TableName) const {
  return TableOrRaise(TableName)->Count();
}

void TEcCommandProcessor::AddCommand(const String& TableName, BYTE Key1, BYTE Shift1, BYTE Key2,
                                     BYTE Shift2, WORD Cmd) {
  AddCommandRec(TableName, {Key1, Shift1, Key2, Shift2, Cmd});
}

// Keys already bound in this table raise even when the command is the same. Other tables may bind
// them too; scan order then decides.
void TEcCommandProcessor::AddCommandRec(const String& TableName, const TEcCmdRec& Rec) {
  TEcCommandTable* t = TableOrRaise(TableName);
  if (t->IndexOf(Rec) >= 0) throw EDuplicateCommand();
  t->AddRec(Rec);
}

// The command of 0 is a filler, since IndexOf looks at the keys alone. A binding that is not found
// is ignored, but an unknown table raises.
void TEcCommandProcessor::DeleteCommand(const String& TableName, BYTE Key1, BYTE Shift1, BYTE Key2,
                                        BYTE Shift2) {
  TEcCommandTable* t = TableOrRaise(TableName);
  const int i = t->IndexOf({Key1, Shift1, Key2, Shift2, 0});
  if (i >= 0) t->Delete(i);
}

// Puts each named table at its place by swapping, so the displaced table goes to the vacated slot.
// Tables A, B, C with names C, A become C, B, A and then C, A, B. An unknown name leaves its slot
// as it is.
void TEcCommandProcessor::SetScanPriority(const std::vector<String>& Names) {
  for (size_t i = 0; i < Names.size() && int(i) < Count(); ++i) {
    const int j = GetCommandTableIndex(Names[i]);
    if (j >= 0 && j != int(i)) Exchange(int(i), j);
  }
}

int TEcCommandProcessor::LoadCommandTable(const String& FileName) {
  auto t = std::make_unique<TEcCommandTable>();
  t->LoadFromFile(FileName);  // a failure frees the new table on the way out
  Add(t.release());
  return Count() - 1;
}

// An unknown table name is passed over silently and no file is made.
void TEcCommandProcessor::SaveCommandTable(const String& TableName, const String& FileName) const {
  if (TEcCommandTable* t = GetCommandTable(TableName)) t->SaveToFile(FileName);
}

// Works as a state machine across calls. Ctrl+Q under the WordStar rows returns ccPartial and is
// remembered; S then returns ccHome and clears the state. ccChar means that the key is no command.
WORD TEcCommandProcessor::TranslateIn(const std::vector<TEcCommandTable*>& Tables, BYTE Key, BYTE Shift) {
  if (IsShiftKey(Key)) return state_ == stPartial ? ccPartial : ccChar;
  // The key after a ccCtrlChar command is passed on as a character, even if it has a binding.
  if (state_ == stLiteral) {
    state_ = stNone;
    return ccChar;
  }
  // Table order comes first, then row order. The second stroke is looked up in all tables of this
  // call, not just the one that recognised the first.
  for (TEcCommandTable* t : Tables) {
    for (int i = 0; i < t->Count(); ++i) {
      const TEcCmdRec r = t->GetCmdRec(i);
      if (state_ == stPartial) {
        // With ss_Wordstar the second key may come plain or with Ctrl, but Shift or Alt spoils the
        // match.
        const bool shiftMatches =
            r.Shift2 == Shift || (r.Shift2 == ss_Wordstar && (Shift == 0 || Shift == ss_Ctrl));
        if (r.Key1 == key_ && r.Shift1 == shift_ && r.Key2 == Key && shiftMatches) {
          state_ = r.Cmd == ccCtrlChar ? stLiteral : stNone;
          return r.Cmd;
        }
      } else if (r.Key1 == Key && r.Shift1 == Shift) {
        // The first row for this stroke settles it: a two-key row here hides a one-key row for the
        // same stroke further on.
        if (r.Key2 != 0) {
          state_ = stPartial;
          key_ = Key;
          shift_ = Shift;
          return ccPartial;
        }
        state_ = r.Cmd == ccCtrlChar ? stLiteral : stNone;
        return r.Cmd;
      }
    }
  }
  // A second stroke that completes nothing is used up as ccNoMatch and is not tried again as a
  // first stroke.
  const WORD result = state_ == stPartial ? ccNoMatch : ccChar;
  state_ = stNone;
  return result;
}

// Collects the active tables anew on each call, so changes to IsActive or the order take effect at
// the next key.
WORD TEcCommandProcessor::TranslateKey(WORD Key, TShiftState Shift) {
  std::vector<TEcCommandTable*> active;
  for (const auto& t : tables_)
    if (t->IsActive) active.push_back(t.get());
  return TranslateIn(active, BYTE(Key), ShiftStateToMask(Shift));
}

WORD TEcCommandProcessor::Translate(TMessage& Msg) {
  std::vector<TEcCommandTable*> active;
  for (const auto& t : tables_)
    if (t->IsActive) active.push_back(t.get());
  return TranslateIn(active, BYTE(Msg.WParam & 0xFF), GetShiftFlags());
}

// Searches in the order of the names given and disregards IsActive; names that are not found are
// skipped. The pending first stroke is shared with the other Translate methods.
WORD TEcCommandProcessor::TranslateKeyUsing(const std::vector<String>& TableNames, WORD Key,
                                            TShiftState Shift) {
  std::vector<TEcCommandTable*> named;
  for (const String& n : TableNames)
    if (TEcCommandTable* t = GetCommandTable(n)) named.push_back(t);
  return TranslateIn(named, BYTE(Key), ShiftStateToMask(Shift));
}

WORD TEcCommandProcessor::TranslateUsing(const std::vector<String>& TableNames, TMessage& Msg) {
  std::vector<TEcCommandTable*> named;
  for (const String& n : TableNames)
    if (TEcCommandTable* t = GetCommandTable(n)) named.push_back(t);
  return TranslateIn(named, BYTE(Msg.WParam & 0xFF), GetShiftFlags());
}

void TEcCommandProcessor::GetState(TEcProcessorState& State, BYTE& Key, BYTE& Shift) const {
  State = state_;
  Key = key_;
  Shift = shift_;
}

// When State is stPartial, Key and Shift must be those of the first stroke, because TranslateIn
// compares them with each two-key row.
void TEcCommandProcessor::SetState(TEcProcessorState State, BYTE Key, BYTE Shift) {
  state_ = State;
  key_ = Key;
  shift_ = Shift;
}

void TEcCommandProcessor::DefineProperties(TFiler* Filer) {
  Filer->DefineProperty(
      "TableList", [this](TReader* r) { ReadTableList(r); }, [this](TWriter* w) { WriteTableList(w); },
      Count() > 0);
}

// The present tables, including those from the constructor, must go first, or Add would rename the
// incoming ones on a clash.
void TEcCommandProcessor::ReadTableList(TReader* Reader) {
  Clear();
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) {
    auto t = std::make_unique<TEcCommandTable>();
    // Read before Add, which needs the final name to detect a clash.
    t->ReadEntry(Reader);
    Add(t.release());
  }
  Reader->ReadListEnd();
}

// Writes inactive tables too, in scan order, which reading restores by appending.
void TEcCommandProcessor::WriteTableList(TWriter* Writer) const {
  Writer->WriteListBegin();
  for (const auto& t : tables_) t->WriteEntry(Writer);
  Writer->WriteListEnd();
}
