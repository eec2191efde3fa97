#pragma once
// The command processor: keys (with Shift, Ctrl and Alt) to command codes
// through an ordered list of named tables, one- or two-key bindings each.
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/ec/ecdata.h"
#include "platform/runtime/classes.h"
#include "platform/visual/controls.h"

// Shift mask bits of a binding.
enum : BYTE {
  ss_None = 0,
  ss_Shift = 2,
  ss_Ctrl = 4,
  ss_Alt = 8,
  ss_Wordstar = 0x80,  // second key: alone or with Ctrl
};

#pragma pack(push, 1)
struct TEcCmdRec {
  BYTE Key1 = 0;
  BYTE Shift1 = 0;
  BYTE Key2 = 0;  // 0: a one-key binding
  BYTE Shift2 = 0;
  WORD Cmd = 0;
  // The four key bytes read as one little-endian number: equal values are
  // the same binding.
  std::uint32_t KeyValue() const {
    return Key1 | (std::uint32_t(Shift1) << 8) | (std::uint32_t(Key2) << 16) | (std::uint32_t(Shift2) << 24);
  }
  static TEcCmdRec FromKeyValue(std::uint32_t Value, WORD Cmd) {
    return {BYTE(Value), BYTE(Value >> 8), BYTE(Value >> 16), BYTE(Value >> 24), Cmd};
  }
};
#pragma pack(pop)
static_assert(sizeof(TEcCmdRec) == 6);

class TReader;
class TWriter;

class TEcCommandTable : public TPersistent {
public:
  TEcCommandTable();

  String TableName;
  bool IsActive = true;

  int Count() const { return static_cast<int>(cmds_.size()); }
  TEcCmdRec GetCmdRec(int Index) const { return cmds_.at(static_cast<size_t>(Index)); }
  void PutCmdRec(int Index, const TEcCmdRec& Rec) { cmds_.at(static_cast<size_t>(Index)) = Rec; }
  int AddRec(const TEcCmdRec& Rec);
  void InsertRec(int Index, const TEcCmdRec& Rec);
  void Delete(int Index);
  void Exchange(int I, int J);
  void Move(int From, int To);
  void Clear() { cmds_.clear(); }
  int IndexOf(const TEcCmdRec& Rec) const;

  // Plain text: the name, then one binding a line.
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName) const;

  // "CommandList": the table as one entry of the processor's "TableList".
  void DefineProperties(TFiler* Filer) override;
  void ReadEntry(TReader* Reader);    // name, active flag, bindings
  void WriteEntry(TWriter* Writer) const;

private:
  std::vector<TEcCmdRec> cmds_;
};

enum TEcProcessorState { stNone, stPartial, stLiteral };

class TEcCommandProcessor : public TPersistent {
public:
  TEcCommandProcessor();
  ~TEcCommandProcessor() override;

  int Count() const { return static_cast<int>(tables_.size()); }
  TEcCommandTable* Table(int Index) const;
  void SetTable(int Index, TEcCommandTable* Table);  // takes it; frees the old one
  void Add(TEcCommandTable* Table);                   // takes it; renamed when its stem is in use
  void Delete(int Index);
  void Exchange(int I, int J);
  void Clear();

  int CreateCommandTable(const String& TableName, bool Active);
  TEcCommandTable* GetCommandTable(const String& TableName) const;
  int GetCommandTableIndex(const String& TableName) const;
  void DeleteCommandTable(const String& TableName);
  void ChangeTableName(const String& OldName, const String& NewName);
  int GetCommandCount(const String& TableName) const;

  void AddCommand(const String& TableName, BYTE Key1, BYTE Shift1, BYTE Key2, BYTE Shift2, WORD Cmd);
  void AddCommandRec(const String& TableName, const TEcCmdRec& Rec);
  void DeleteCommand(const String& TableName, BYTE Key1, BYTE Shift1, BYTE Key2, BYTE Shift2);
  void SetScanPriority(const std::vector<String>& Names);

  int LoadCommandTable(const String& FileName);
  void SaveCommandTable(const String& TableName, const String& FileName) const;

  // The key of WParam's low byte with the keyboard's present shift state.
  WORD Translate(TMessage& Msg);
  WORD TranslateKey(WORD Key, TShiftState Shift);
  WORD TranslateUsing(const std::vector<String>& TableNames, TMessage& Msg);
  WORD TranslateKeyUsing(const std::vector<String>& TableNames, WORD Key, TShiftState Shift);

  void GetState(TEcProcessorState& State, BYTE& Key, BYTE& Shift) const;
  void SetState(TEcProcessorState State, BYTE Key, BYTE Shift);
  void ResetCommandProcessor() { SetState(stNone, 0, 0); }

  // "TableList": every table, the built-in ones as differences only.
  void DefineProperties(TFiler* Filer) override;
  void ReadTableList(TReader* Reader);
  void WriteTableList(TWriter* Writer) const;

  // The three tables every processor starts with.
  static std::unique_ptr<TEcCommandTable> BuiltInTable(const String& TableName);

private:
  TEcCommandTable* TableOrRaise(const String& TableName) const;
  WORD TranslateIn(const std::vector<TEcCommandTable*>& Tables, BYTE Key, BYTE Shift);

  std::vector<std::unique_ptr<TEcCommandTable>> tables_;
  TEcProcessorState state_ = stNone;
  BYTE key_ = 0;
  BYTE shift_ = 0;
};

// The shift mask of a key event's shift state (Shift 2, Ctrl 4, Alt 8).
BYTE ShiftStateToMask(TShiftState Shift);
