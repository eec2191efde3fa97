#pragma once
// For the report framework's own files: measures and fonts.
#include <QFont>
#include <vector>

#include "platform/visual/graphics.h"

namespace reportimpl {
QFont ReportQFont(const String& name, int height, TFontStyles style);
double TextWidth(const TFont& f, const String& text);
double LineHeight(const TFont& f);
std::vector<String> SplitLines(const String& text);
std::vector<String> WrapLine(const TFont& f, const String& line, double width);
}  // namespace reportimpl
