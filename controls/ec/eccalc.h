/*
 * Keeps the operands, memory and state of a calculation, and the colours a calculator is painted
 * with. Operands sit in a four-slot stack with its top in slot 0; memory, state and last operation
 * are plain fields that the control reads, and partly sets, directly. The control offers a number
 * with AddOperand, goes on to AddOperation where that returns true, and then reads the result from
 * TopOperand. The colours lie in one array, and their owner hears of changes through OnChange.
 */
#pragma once
// The calculator's arithmetic engine (four-level operand stack and memory)
// and the colours of its buttons and display.
#include "platform/runtime/classes.h"
#include "platform/visual/graphics.h"

enum TEcCalculatorOperation {
  coNone, coAdd, coSub, coMul, coDiv, coEqual, coInvert, coPercent, coSqrt,
  coMemClear, coMemRecall, coMemStore, coMemAdd, coMemSub, coSubTotal
};
enum TEcCalcState { csValid, csLocked, csClear };
// A set of TEcCalcState.
class TEcCalcStates {
public:
  TEcCalcStates() = default;
  TEcCalcStates(std::initializer_list<TEcCalcState> s) {
    for (TEcCalcState x : s) *this += x;
  }
  bool Has(TEcCalcState s) const { return bits_ & (1u << s); }
  TEcCalcStates& operator+=(TEcCalcState s) { bits_ |= 1u << s; return *this; }
  TEcCalcStates& operator-=(TEcCalcState s) { bits_ &= ~(1u << s); return *this; }
  bool operator==(const TEcCalcStates&) const = default;

private:
  // Bit s stands for state s, so {csValid, csClear} is 1 + 4 = 5.
  unsigned bits_ = 0;
};
enum TEcCalcColorScheme { cscalcCustom, cscalcWindows, cscalcDark, cscalcOcean, cscalcPlain };

class TEcCustomCalculatorEngine : public TObject {
public:
  // With 0 the control shows values in general format. Otherwise the absolute value is the number
  // of decimal places, and a negative one also turns on adding-machine entry.
  int Decimals = 0;
  bool SeparatePercent = false;
  TEcCalculatorOperation LastOperation = coNone;
  int OperationCount = 0;
  long double Memory = 0;
  long double Stack[4] = {};
  TEcCalcStates State;

  virtual bool AddOperand(long double Value, TEcCalculatorOperation Operation) = 0;
  virtual bool AddOperation(TEcCalculatorOperation Operation) = 0;
  void ClearAll();
  void PushOperand(long double Value);
  long double PopOperand();
  long double TopOperand() const { return Stack[0]; }
};

class TEcBasicCalculatorEngine : public TEcCustomCalculatorEngine {
public:
  TEcBasicCalculatorEngine() { ClearAll(); }
  bool AddOperand(long double Value, TEcCalculatorOperation Operation) override;
  bool AddOperation(TEcCalculatorOperation Operation) override;

private:
  // Raises the runtime's floating-point errors for division by zero and
  // invalid operations.
  void Evaluate(TEcCalculatorOperation Operation);
  void EvaluatePending();
};

class TEcCalcColors : public TPersistent {
public:
  // These values index colors_, so they must keep the order of its initialisers: Display is 1 and
  // starts as clWindow.
  enum { DisabledMemoryButtons, Display, DisplayTextColor, EditButtons, FunctionButtons, MemoryButtons,
         NumberButtons, OperatorButtons };
  TNotifyEvent OnChange;

  void Assign(const TEcCalcColors& Source);
  void BeginUpdate() { updating_ = true; }
  void EndUpdate();
  TColor GetColor(int Index) const { return colors_[Index]; }
  void SetColor(int Index, TColor Value);
  void SetDisplayTextColor(TColor Value) { SetColor(DisplayTextColor, Value); }
  TEcCalcColorScheme GetColorScheme() const { return scheme_; }
  void SetColorScheme(TEcCalcColorScheme Value);

protected:
  void DoOnChange();

private:
  bool updating_ = false;
  bool settingScheme_ = false;
  TColor colors_[8] = {clGray, clWindow, clWindowText, clMaroon, clNavy, clRed, clBlue, clRed};
  TEcCalcColorScheme scheme_ = cscalcWindows;
};
