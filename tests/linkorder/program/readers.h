#pragma once
// A program library's header with an inline function, as the program's
// own headers have them: its code is compiled in every file that calls it,
// and the link keeps one copy.
#include <cstdint>

inline std::uint32_t ReadNumber(const unsigned char* at) { return *reinterpret_cast<const std::uint32_t*>(at); }

// The program's use of it, which compiles the program's own copy.
std::uint32_t ReadWith(std::uint32_t (*reader)(const unsigned char*), const unsigned char* at);
std::uint32_t ReadFirst(const unsigned char* at);
