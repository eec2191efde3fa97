/*
 * Runs a calculator's arithmetic on a small operand stack, and keeps the calculator's colour set
 * with its ready-made schemes. The caller pushes a number with AddOperand and then passes an
 * operation to AddOperation, which carries out the one waiting in LastOperation before it
 * remembers the new one. Evaluation is therefore strictly left to right: 2 + 3 * 4 = gives 5 at
 * the multiplication and 20 at the end. Arithmetic errors leave as exceptions, and a state without
 * csValid blocks further work until ClearAll. RegisterEcCalc makes the colours and the scheme
 * readable from window descriptions.
 */
#include "controls/ec/eccalc.h"

#include <cmath>

#include "platform/runtime/matherror.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

// Memory is not touched, so a stored value survives the clearing.
void TEcCustomCalculatorEngine::ClearAll() {
  for (long double& v : Stack) v = 0;
  LastOperation = coNone;
  OperationCount = 0;
  State = {csValid, csClear};
}

// The stack does not grow: what was in Stack[3] is dropped without an error.
void TEcCustomCalculatorEngine::PushOperand(long double Value) {
  Stack[3] = Stack[2];
  Stack[2] = Stack[1];
  Stack[1] = Stack[0];
  Stack[0] = Value;
}

// The freed bottom place is filled with 0, so popping too often yields zeros.
long double TEcCustomCalculatorEngine::PopOperand() {
  long double top = Stack[0];
  Stack[0] = Stack[1];
  Stack[1] = Stack[2];
  Stack[2] = Stack[3];
  Stack[3] = 0;
  return top;
}

// Operation only decides whether the value is accepted; it is not remembered here.
bool TEcBasicCalculatorEngine::AddOperand(long double Value, TEcCalculatorOperation Operation) {
  if (Operation == coNone || !State.Has(csValid)) return false;
  PushOperand(Value);
  return true;
}

void TEcBasicCalculatorEngine::Evaluate(TEcCalculatorOperation Operation) {
  if (!State.Has(csValid)) return;
  // t is a reference, so assigning to it replaces the top in place; u is a copy.
  long double& t = Stack[0];
  long double u = Stack[1];
  // The result goes under the top and the pop moves it up: with 10 below 3, coSub writes 7 over
  // the 10 and drops the 3. The check comes first, so an overflow leaves both operands on the
  // stack.
  auto binary = [this](long double result) {
    if (!std::isfinite(result)) throw EOverflow();
    Stack[1] = result;
    PopOperand();
  };
  switch (Operation) {
    case coAdd: binary(u + t); break;
    case coSub: binary(u - t); break;
    case coMul: binary(u * t); break;
    case coDiv:
      if (t == 0) {
        if (u == 0) throw EInvalidOp();
        throw EZeroDivide();
      }
      binary(u / t);
      break;
    case coInvert:
      if (t == 0) throw EZeroDivide();
      t = 1 / t;
      break;
    case coSqrt:
      if (t < 0) throw EInvalidOp();
      t = std::sqrt(t);
      break;
    case coPercent:
      // After coAdd or coSub the percentage is taken of the operand below: 200 + 10 % turns 10
      // into 20. Otherwise 10 just becomes 0.1.
      t = LastOperation == coAdd || LastOperation == coSub ? t / 100 * u : t / 100;
      State = {csValid, csClear};
      break;
    case coMemClear: Memory = 0; break;
    case coMemRecall:
      t = Memory;
      State = {csValid, csClear};
      break;
    case coMemStore:
      Memory = t;
      State += csClear;
      break;
    case coMemAdd:
      Memory += t;
      State += csClear;
      break;
    case coMemSub:
      Memory -= t;
      State += csClear;
      break;
    default: break;
  }
}

// Sets csValid whatever Evaluate did, so call it only after checking the state, as AddOperation
// does.
void TEcBasicCalculatorEngine::EvaluatePending() {
  Evaluate(LastOperation);
  State = {csValid, csClear};
}

bool TEcBasicCalculatorEngine::AddOperation(TEcCalculatorOperation Operation) {
  if (!State.Has(csValid)) return false;
  switch (Operation) {
    case coAdd:
    case coSub:
      EvaluatePending();
      // Addition and subtraction share one run, so + then - counts 2; coming from any other
      // operation restarts at 1.
      OperationCount = LastOperation == coAdd || LastOperation == coSub ? OperationCount + 1 : 1;
      LastOperation = Operation;
      return true;
    case coMul:
    case coDiv:
      EvaluatePending();
      // Here only the same operation continues the run: * then / starts again at 1.
      OperationCount = LastOperation == Operation ? OperationCount + 1 : 1;
      LastOperation = Operation;
      return true;
    case coEqual:
      State += csClear;
      if (LastOperation != coNone) {
        Evaluate(LastOperation);
        State = {csValid, csClear};
        // A second coEqual in a row finds nothing to compute and resets to coNone.
        LastOperation = LastOperation == coEqual ? coNone : coEqual;
      }
      return true;
    case coNone: return true;
    case coInvert:
    case coSqrt:
    case coMemRecall: Evaluate(Operation); return true;
    case coPercent:
      Evaluate(Operation);
      if (SeparatePercent) {
        OperationCount = LastOperation == coPercent ? OperationCount + 1 : 0;
      } else {
        // Completes the waiting operation at once, so 200 + 10 % gives 220; with SeparatePercent
        // the 20 stays on top and the addition keeps waiting.
        EvaluatePending();
        OperationCount = LastOperation == coPercent ? OperationCount + 1 : 0;
        LastOperation = coEqual;
      }
      return true;
    case coMemClear:
    case coMemStore:
    case coMemAdd:
    // These leave the operands alone, and return false even though they were carried out.
    case coMemSub: Evaluate(Operation); return false;
    default: return false;
  }
}

namespace {
// One row per scheme, without one for cscalcCustom; columns follow the colour index of SetColor.
const TColor schemes[4][8] = {
    {clGray, clWindow, clWindowText, clMaroon, clNavy, clRed, clBlue, clRed},
    {clGray, clBlack, clAqua, clBlack, clTeal, clNavy, clMaroon, clBlue},
    {clGray, clAqua, clBlack, clPurple, clNavy, clNavy, clAqua, clBlue},
    {clGray, clWhite, clNavy, clBlack, clNavy, clNavy, clBlue, clBlue},
};
}  // namespace

// Writes the fields directly, so no change event fires and the copied scheme is kept.
void TEcCalcColors::Assign(const TEcCalcColors& Source) {
  for (int i = 0; i < 8; ++i) colors_[i] = Source.colors_[i];
  scheme_ = Source.scheme_;
  OnChange = Source.OnChange;
}

void TEcCalcColors::EndUpdate() {
  updating_ = false;
  DoOnChange();
}

// A colour changed on its own makes the scheme custom; settingScheme_ prevents that while a whole
// scheme is applied.
void TEcCalcColors::DoOnChange() {
  if (!updating_ && OnChange) OnChange(this);
  if (!settingScheme_) scheme_ = cscalcCustom;
}

void TEcCalcColors::SetColor(int Index, TColor Value) {
  if (colors_[Index] == Value) return;
  colors_[Index] = Value;
  DoOnChange();
}

void TEcCalcColors::SetColorScheme(TEcCalcColorScheme Value) {
  if (Value == scheme_) return;
  settingScheme_ = true;
  scheme_ = Value;
  // Choosing cscalcCustom keeps the present colours and fires no event.
  if (Value != cscalcCustom) {
    for (int i = 0; i < 8; ++i) colors_[i] = schemes[Value - 1][i];
    DoOnChange();
  }
  settingScheme_ = false;
}

namespace {
// One colour of the set, by its index.
TPropInfo CalcColour(const char* Name, int Index) {
  return Custom(
      Name,
      [Index](TPersistent* o, const TFormValue& v, TReadContext& r) {
        // Goes through SetColor, so a loaded colour that differs also notifies and turns the
        // scheme custom.
        static_cast<TEcCalcColors*>(o)->SetColor(Index, static_cast<TColor>(typinfo_detail::ReadColour(v, r)));
      },
      [Index](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
        return typinfo_detail::ColourValue(static_cast<TEcCalcColors*>(o)->GetColor(Index));
      });
}
}  // namespace

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcCalc() {
  const TRegisterClass<TEcCalcColors, void> regColors("TEcCalcColors", {
      CalcColour("DisabledMemoryButtons", TEcCalcColors::DisabledMemoryButtons),
      CalcColour("Display", TEcCalcColors::Display),
      CalcColour("DisplayTextColor", TEcCalcColors::DisplayTextColor),
      CalcColour("EditButtons", TEcCalcColors::EditButtons),
      CalcColour("FunctionButtons", TEcCalcColors::FunctionButtons),
      CalcColour("MemoryButtons", TEcCalcColors::MemoryButtons),
      CalcColour("NumberButtons", TEcCalcColors::NumberButtons),
      CalcColour("OperatorButtons", TEcCalcColors::OperatorButtons),
      Enum("ColorScheme", &TEcCalcColors::GetColorScheme, &TEcCalcColors::SetColorScheme,
           TNames{"cscalcCustom", "cscalcWindows", "cscalcDark", "cscalcOcean", "cscalcPlain"}, cscalcWindows),
  });
}
