#pragma once
// Texts compiled into the program from resources/. Each entry is a file's
// name (without folder) and its whole UTF-8 content.
#include <string_view>
#include <utility>
#include <vector>

namespace resources {
using EmbeddedFile = std::pair<std::string_view, std::string_view>;
const std::vector<EmbeddedFile>& StringTableFiles();
const std::vector<EmbeddedFile>& FormFiles();
// resources/images: the program's own bitmaps and cursors.
const std::vector<EmbeddedFile>& ImageFiles();
}
