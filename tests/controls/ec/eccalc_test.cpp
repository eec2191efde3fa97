/*
 * Drives the calculator engine without any window, then the colour set of its display and buttons.
 * A step is an operand followed by its operation, and a two-operand operation waits until the next
 * one arrives, so results and division faults appear only then. Each case starts with a fresh
 * engine, because pending operation, state, counter and memory are all kept inside it.
 */
#include "controls/ec/eccalc.h"

#include <gtest/gtest.h>

#include "platform/runtime/matherror.h"

namespace {

TEST(EcCalculatorEngine, AddThenEqualAndASecondEqual) {
  TEcBasicCalculatorEngine e;
  e.AddOperand(2, coAdd);
  ASSERT_TRUE(e.AddOperation(coAdd));
  e.AddOperand(3, coAdd);
  ASSERT_TRUE(e.AddOperation(coEqual));
  EXPECT_EQ(e.TopOperand(), 5);
  EXPECT_EQ(e.LastOperation, coEqual);
  EXPECT_TRUE(e.State == (TEcCalcStates{csValid, csClear}));
  // A second equal does not repeat the addition: the result stays 5 rather than growing to 8, and
  // the last operation is cleared.
  ASSERT_TRUE(e.AddOperation(coEqual));
  EXPECT_EQ(e.TopOperand(), 5);
  EXPECT_EQ(e.LastOperation, coNone);
}

// Operations run strictly left to right, without precedence: 10 - 4 * 3 gives 18, not -2. The
// counter reaches 3 for three additions in a row and 2 for two multiplications, but is 1 where
// subtraction gives way to multiplication; square root and inverse leave it at 0.
TEST(EcCalculatorEngine, ChainsAndCounters) {
  struct Step {
    long double operand;
    TEcCalculatorOperation op;
  };
  struct Case {
    std::vector<Step> steps;
    long double top;
    int count;
  } cases[] = {
      {{{10, coSub}, {4, coMul}, {3, coEqual}}, 18, 1},        // (10 - 4) * 3
      {{{1, coAdd}, {2, coAdd}, {3, coAdd}, {4, coEqual}}, 10, 3},
      {{{2, coMul}, {3, coMul}, {4, coEqual}}, 24, 2},
      {{{9, coSqrt}}, 3, 0},
      {{{4, coInvert}}, 0.25L, 0},
  };
  for (const Case& c : cases) {
    TEcBasicCalculatorEngine e;
    for (const Step& s : c.steps) {
      e.AddOperand(s.operand, s.op);
      e.AddOperation(s.op);
    }
    EXPECT_EQ(e.TopOperand(), c.top);
    EXPECT_EQ(e.OperationCount, c.count);
  }
}

// Ten percent of the waiting 200 is 20. With SeparatePercent that 20 is the result and the
// addition stays pending; otherwise it is added at once and the sum closed as if by equal.
TEST(EcCalculatorEngine, PercentOfTheFirstOperand) {
  for (bool separate : {false, true}) {
    TEcBasicCalculatorEngine e;
    e.SeparatePercent = separate;
    e.AddOperand(200, coAdd);
    e.AddOperation(coAdd);
    e.AddOperand(10, coPercent);
    e.AddOperation(coPercent);
    EXPECT_EQ(e.TopOperand(), separate ? 20 : 220);
    EXPECT_EQ(e.LastOperation, separate ? coAdd : coEqual);
  }
  TEcBasicCalculatorEngine plain;
  plain.AddOperand(50, coPercent);
  plain.AddOperation(coPercent);
  // With no first operand to refer to, percent just divides by 100.
  EXPECT_EQ(plain.TopOperand(), 0.5L);
}

TEST(EcCalculatorEngine, FaultsRaiseAndMemoryAndLockedState) {
  TEcBasicCalculatorEngine e;
  e.AddOperand(1, coDiv);
  e.AddOperation(coDiv);
  e.AddOperand(0, coDiv);
  // The division was only noted before; equal carries it out, and so it is equal that raises.
  EXPECT_THROW(e.AddOperation(coEqual), EZeroDivide);
  TEcBasicCalculatorEngine n;
  n.AddOperand(-4, coSqrt);
  // Square root needs no second operand and fails at once.
  EXPECT_THROW(n.AddOperation(coSqrt), EInvalidOp);

  TEcBasicCalculatorEngine m;
  m.AddOperand(7, coMemStore);
  EXPECT_FALSE(m.AddOperation(coMemStore));
  m.AddOperand(3, coMemAdd);
  m.AddOperation(coMemAdd);
  // 7 stored, then 3 added to it.
  EXPECT_EQ(m.Memory, 10);
  m.ClearAll();
  EXPECT_EQ(m.Memory, 10);  // memory outlives a clear
  m.AddOperation(coMemRecall);
  EXPECT_EQ(m.TopOperand(), 10);
  // A locked engine refuses operands and operations alike, even an operand that comes with no
  // operation.
  m.State = {csLocked};
  EXPECT_FALSE(m.AddOperand(1, coAdd));
  EXPECT_FALSE(m.AddOperation(coAdd));
  EXPECT_FALSE(m.AddOperand(1, coNone));

  // four levels: the oldest is lost
  for (int i = 1; i <= 5; ++i) m.PushOperand(i);
  EXPECT_EQ(m.PopOperand(), 5);
  EXPECT_EQ(m.Stack[2], 2);
  EXPECT_EQ(m.Stack[3], 0);
}

TEST(EcCalcColors, SchemesAndCustomColours) {
  TEcCalcColors colors;
  int changes = 0;
  colors.OnChange = [&](TObject*) { ++changes; };
  colors.SetColorScheme(cscalcOcean);
  EXPECT_EQ(colors.GetColor(TEcCalcColors::Display), clAqua);
  EXPECT_EQ(colors.GetColor(TEcCalcColors::EditButtons), clPurple);
  EXPECT_EQ(colors.GetColorScheme(), cscalcOcean);
  // A scheme sets many colours but gives a single notice.
  EXPECT_EQ(changes, 1);
  colors.SetColor(TEcCalcColors::Display, clWhite);
  // Changing one colour by hand turns the scheme into the custom one.
  EXPECT_EQ(colors.GetColorScheme(), cscalcCustom);
  EXPECT_EQ(changes, 2);
  // Between BeginUpdate and EndUpdate the notice is held back, then given once at the end.
  colors.BeginUpdate();
  colors.SetColor(TEcCalcColors::NumberButtons, clBlack);
  EXPECT_EQ(changes, 2);
  colors.EndUpdate();
  EXPECT_EQ(changes, 3);
  TEcCalcColors copy;
  // Starts from another scheme, so the values checked below can only come from Assign.
  copy.SetColorScheme(cscalcDark);
  copy.Assign(colors);
  EXPECT_EQ(copy.GetColor(TEcCalcColors::NumberButtons), clBlack);
  EXPECT_EQ(copy.GetColorScheme(), cscalcCustom);
}

}  // namespace
