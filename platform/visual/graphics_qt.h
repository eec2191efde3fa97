#pragma once
// For the rest of platform/ only: the Qt objects behind the drawing classes.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>

#include "platform/visual/graphics.h"

// The canvas draws on an image that someone else owns (a bitmap, a control's
// backing image). Attach a null image to detach. The image must be
// Format_RGB32 and outlive the attachment; its size may change meanwhile.
// `monochrome` (may be null) says whether the surface is a 1-bit bitmap.
struct CanvasAccess {
  static void Attach(TCanvas& c, QImage* image, const bool* monochrome = nullptr);
  static QImage* Image(const TCanvas& c);
  // Called with the changed area in image pixels after each drawing
  // operation, before OnChange: controls repaint that part of their widget.
  static void SetDamageHook(TCanvas& c, std::function<void(const TRect&)> hook);
  // Draws an ARGB32 picture stretched into Dest (logical): pixels at least
  // half opaque are copied, the rest left out; clip and origin apply.
  static void DrawImage(TCanvas& c, const TRect& Dest, const QImage& argb);
};

struct BitmapAccess {
  static QImage& Image(TBitmap& b);
  static const QImage& Image(const TBitmap& b);
  // Takes a picture (converted to the bitmap's format); fires OnChange.
  static void SetImage(TBitmap& b, const QImage& img);
};

struct IconAccess {
  static const QImage& Image(const TIcon& i);  // ARGB32
  static void SetImage(TIcon& i, const QImage& img);
};

struct RegionAccess {
  static const QRegion& Get(const TRegion& r);
  static TRegion Make(const QRegion& q);
};

// 0x00BBGGRR (system colours resolved) to an opaque RGB.
QRgb ColorToQRgb(TColor c);
QColor ColorToQColor(TColor c);
TColor QRgbToColor(QRgb c);
// The installed face, pixel size, style and angle of a font.
QFont FontToQFont(const TFont& f);

// A registered resource picture (ARGB32 for cursors, with its hot spot);
// false when none of that name and type exists.
bool LoadResourceImage(const String& Name, TResourceType Type, QImage& Image, QPoint* HotSpot = nullptr);
