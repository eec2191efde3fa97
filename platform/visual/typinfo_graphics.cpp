// The published properties of the drawing classes, for the descriptions.
#include <QBuffer>
#include <QImage>

#include "platform/visual/graphics_qt.h"
#include "platform/visual/typinfo_graphics.h"

namespace typinfo_detail {

// Accepts a number or a name. A number is cut to 32 bits before it becomes a TColor, so -1 and
// 4294967295 read as the same colour. The function has no return after Fail, so it relies on Fail
// not coming back.
long long ReadColour(const TFormValue& v, TReadContext& r) {
  if (v.Kind == TFormValue::vaInteger) return static_cast<TColor>(static_cast<std::uint32_t>(v.Int));
  TColor c;
  if (v.Kind == TFormValue::vaIdent && IdentToColor(v.Str, c)) return c;
  r.Fail(v.Line, v.Kind == TFormValue::vaIdent ? "unknown colour " + v.Str : String("colour expected"));
}

TFormValue ColourValue(long long c) {
  // A result that starts with '$' is a plain hex number, not a name, so the colour then travels as
  // an integer. The unsigned cast keeps a colour with its top bit set positive: -2 is written as
  // 4294967294, and ReadColour's own cast turns that back into the same colour.
  String name = ColorToString(static_cast<TColor>(c));
  if (!name.empty() && name[0] != '$') return TFormValue::Ident(name);
  return TFormValue::Integer(static_cast<std::uint32_t>(c));
}

}  // namespace typinfo_detail

namespace {

// In these tables just the position ties a name to its value, so their order has to follow the
// order of the enumerations.
const TNames FontStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const TNames FontPitchNames = {"fpDefault", "fpVariable", "fpFixed"};
const TNames PenStyleNames = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
const TNames PenModeNames = {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy",
                             "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge",
                             "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"};
const TNames BrushStyleNames = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};

// Pictures travel as the bytes of an image file (PNG written, BMP or PNG read).
QImage ReadImage(const TFormValue& v, TReadContext& r) {
  if (v.Kind != TFormValue::vaBinary) r.Fail(v.Line, "image data expected");
  // Empty data is no error: it leaves a null image, which ReadPicture takes as "no picture".
  QImage img;
  if (!v.Binary.empty() &&
      !img.loadFromData(reinterpret_cast<const uchar*>(v.Binary.data()), static_cast<int>(v.Binary.size())))
    r.Fail(v.Line, "the image data cannot be read");
  return img;
}

std::optional<TFormValue> ImageValue(const QImage& img) {
  // An image without pixels has no PNG form, so the property is left without a value.
  if (img.isNull() || img.width() == 0 || img.height() == 0) return std::nullopt;
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  // PNG is lossless and keeps the alpha channel, which ReadPicture needs to tell an icon from a
  // bitmap.
  img.save(&buf, "PNG");
  TFormValue v;
  v.Kind = TFormValue::vaBinary;
  v.Binary.assign(bytes.begin(), bytes.end());
  return v;
}

void ReadBitmap(TPersistent* o, const TFormValue& v, TReadContext& r) {
  // The cast to a reference throws std::bad_cast if the object is of another class.
  BitmapAccess::SetImage(dynamic_cast<TBitmap&>(*o), ReadImage(v, r));
}

std::optional<TFormValue> WriteBitmap(TPersistent* o, TWriteContext&) {
  auto& b = dynamic_cast<TBitmap&>(*o);
  if (b.Empty()) return std::nullopt;
  return ImageValue(BitmapAccess::Image(b));
}

void ReadPicture(TPersistent* o, const TFormValue& v, TReadContext& r) {
  auto& p = dynamic_cast<TPicture&>(*o);
  // The image is decoded before the picture is touched, so data that cannot be read leaves the old
  // graphic in place.
  QImage img = ReadImage(v, r);
  if (img.isNull()) {
    p.SetGraphic(nullptr);
    return;
  }
  // The alpha channel decides the kind of graphic: with one the image becomes an icon, without one
  // a bitmap.
  if (img.hasAlphaChannel())
    IconAccess::SetImage(*p.Icon(), img.convertToFormat(QImage::Format_ARGB32));
  else
    BitmapAccess::SetImage(*p.Bitmap(), img);
}

std::optional<TFormValue> WritePicture(TPersistent* o, TWriteContext&) {
  auto& p = dynamic_cast<TPicture&>(*o);
  // A picture without a graphic gives null in both casts and so ends at the last return, as does a
  // graphic of another kind.
  if (auto* b = dynamic_cast<TBitmap*>(p.Graphic())) return b->Empty() ? std::nullopt : ImageValue(BitmapAccess::Image(*b));
  if (auto* i = dynamic_cast<TIcon*>(p.Graphic())) return i->Empty() ? std::nullopt : ImageValue(IconAccess::Image(*i));
  return std::nullopt;
}

}  // namespace

void RegisterGraphicsClasses() {
  // Has to stand before the font table, which takes its defaults from this object. Being static,
  // the tables are built once, on the first call.
  static const TFont defaultFont;
  static const TRegisterClass<TFont, void> font("TFont", {
      Int("Charset", &TFont::Charset, &TFont::SetCharset, defaultFont.Charset()),
      Colour("Color", &TFont::Color, &TFont::SetColor, defaultFont.Color()),
      Int("Height", &TFont::Height, &TFont::SetHeight, defaultFont.Height()),
      Text("Name", &TFont::Name, &TFont::SetName, defaultFont.Name()),
      Enum("Pitch", &TFont::Pitch, &TFont::SetPitch, FontPitchNames),
      Set("Style", &TFont::Style, &TFont::SetStyle, FontStyleNames),
  });
  static const TRegisterClass<TPen, void> pen("TPen", {
      Colour("Color", &TPen::Color, &TPen::SetColor, clBlack),
      Enum("Mode", &TPen::Mode, &TPen::SetMode, PenModeNames, pmCopy),
      Enum("Style", &TPen::Style, &TPen::SetStyle, PenStyleNames),
      Int("Width", &TPen::Width, &TPen::SetWidth, 1),
  });
  static const TRegisterClass<TBrush, void> brush("TBrush", {
      Colour("Color", &TBrush::Color, &TBrush::SetColor, clWhite),
      Enum("Style", &TBrush::Style, &TBrush::SetStyle, BrushStyleNames),
  });
  static const TRegisterClass<TBitmap, void> bitmap("TBitmap", {Custom("Data", ReadBitmap, WriteBitmap)});
  static const TRegisterClass<TPicture, void> picture("TPicture", {Custom("Data", ReadPicture, WritePicture)});
}
