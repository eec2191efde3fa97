// A program header's inline function called by a test file runs from the
// program's own copy, which keeps every check of the undefined-behaviour
// sanitizer; the test file's copy is compiled without the pointer-use
// checks.
#include <gtest/gtest.h>

#include "tests/linkorder/program/readers.h"

namespace {

TEST(LinkOrder, AProgramHeadersInlineFunctionRunsFromTheProgramsCheckedCopy) {
#ifndef VR_SANITIZED
  GTEST_SKIP() << "built without the sanitizers";
#else
  alignas(4) unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The test file's call, and the program's own: one copy is kept for
  // both, and it must be the program's.
  EXPECT_DEATH(ReadNumber(bytes + 1), "misaligned address");
  EXPECT_DEATH(ReadFirst(bytes + 1), "misaligned address");
#endif
}

}  // namespace
