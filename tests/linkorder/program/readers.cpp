#include "tests/linkorder/program/readers.h"

std::uint32_t ReadWith(std::uint32_t (*reader)(const unsigned char*), const unsigned char* at) { return reader(at); }

// Through a pointer: the copy is compiled out of line here, as a function
// too large to inline or one whose address is taken is.
std::uint32_t ReadFirst(const unsigned char* at) { return ReadWith(&ReadNumber, at); }
