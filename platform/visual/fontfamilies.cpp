#include "platform/visual/fontfamilies.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>

namespace {
std::function<std::vector<TFontFamily>()>& Source() {
  static std::function<std::vector<TFontFamily>()> source;
  return source;
}
}  // namespace

namespace {
std::vector<TFontFamily> ScreenFamilies() {
  if (Source()) return Source()();
  std::vector<TFontFamily> out;
  if (!QGuiApplication::instance()) return out;
  for (const QString& f : QFontDatabase::families()) {
    // Bitmap fonts come in fixed sizes only; outline ones scale.
    unsigned char bits = QFontDatabase::isSmoothlyScalable(f) ? (TMPF_VECTOR | TMPF_TRUETYPE) : 0;
    if (!QFontDatabase::isFixedPitch(f)) bits |= TMPF_FIXED_PITCH;
    out.push_back({f.toStdString(), bits});
  }
  // The classic faces the program's looks and descriptions name are drawn with
  // the metric-compatible Liberation faces; listed under their own names, a
  // font box shows the look's face instead of nothing.
  static const struct {
    const char* classic;
    const char* drawnWith;
  } alias[] = {{"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"}};
  auto listed = [&](const char* name) {
    return std::any_of(out.begin(), out.end(), [&](const TFontFamily& f) { return AnsiCompareText(f.Name, name) == 0; });
  };
  for (const auto& a : alias) {
    if (listed(a.classic)) continue;
    auto face = std::find_if(out.begin(), out.end(), [&](const TFontFamily& f) { return f.Name == a.drawnWith; });
    if (face != out.end()) out.push_back({a.classic, face->PitchAndFamily});
  }
  return out;
}
}  // namespace

std::vector<TFontFamily> EnumFontFamilies(bool Printer) {
  std::vector<TFontFamily> out = ScreenFamilies();
  if (Printer) std::erase_if(out, [](const TFontFamily& f) { return !(f.PitchAndFamily & TMPF_TRUETYPE); });
  return out;
}

namespace fontfamilies::testing {
void SetSource(std::function<std::vector<TFontFamily>()> source) { Source() = std::move(source); }
}  // namespace fontfamilies::testing
