#include "platform/visual/fontfamilies.h"

#include <QFontDatabase>
#include <QGuiApplication>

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
