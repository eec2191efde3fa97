/*
 * Checks that registering a class library makes its classes known by name, so a form description
 * can create them and set their properties. The first test registers a library and then reads a
 * description that uses its class; the second shows that a registration that throws leaves nothing
 * marked as registered.
 */
#include <gtest/gtest.h>

#include "platform/visual/controls.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/forms.h"
#include "platform/runtime/typinfo.h"
#include "tests/platform/classlib/testclasslib.h"

namespace {

TEST(ClassLibraries, AClassNamedOnlyInADescriptionIsFoundOnceItsLibraryRegisters) {
  RegisterTestClassLibrary();
  RegisterTestClassLibrary();  // a second call changes nothing
  EXPECT_TRUE(ClassLibraryRegistered("TestClassLib"));
  const TClassInfo* info = FindClassInfo("TTestSpacer");
  ASSERT_NE(info, nullptr);
  // Compared by address, so the parent must be the very entry the lookup returns.
  EXPECT_EQ(info->Parent(), FindClassInfo("TGraphicControl"));

  TForm form(nullptr);
  ReadComponentText(
      "object Bar: TForm\n"
      "  object Spacer1: TTestSpacer\n"
      "    Left = 30\n"
      "    Gap = 9\n"
      "  end\n"
      "end\n",
      "bar.form", &form);
  auto* spacer = dynamic_cast<TControl*>(form.FindComponent("Spacer1"));
  ASSERT_NE(spacer, nullptr);
  EXPECT_EQ(spacer->Left(), 30);
  EXPECT_EQ(spacer->Parent(), &form);
  const TPropInfo* gap = info->FindProp("Gap");
  ASSERT_NE(gap, nullptr);
}

TEST(ClassLibraries, AFailedRegistrationMayBeTriedAgain) {
  // Static, so the lambda can count without capturing anything.
  static int calls = 0;
  auto failing = [] {
    ++calls;
    throw Exception("broken");
  };
  EXPECT_THROW(RegisterClassLibrary("Broken", failing), Exception);
  EXPECT_FALSE(ClassLibraryRegistered("Broken"));
  EXPECT_THROW(RegisterClassLibrary("Broken", failing), Exception);
  // Had the first failure been remembered as done, the second call would not have run the
  // function.
  EXPECT_EQ(calls, 2);
}

}  // namespace
