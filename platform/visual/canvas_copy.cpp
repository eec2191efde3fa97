// Bit-block transfers between canvases and the drawing of pictures.
#include "platform/visual/canvas_impl.h"

using namespace canvasimpl;

namespace {

// Moves pixels between canvases and paints pictures onto them. The copying entry points put their
// variant (raster operation, colour key, replacement colour or mask) into a Transfer and pass it
// to Blt, which turns logical rectangles into image pixels and runs either a plain row copy or a
// general per-pixel loop. Draw and StretchDraw hand the work to the graphic, and DrawImage has a
// loop of its own for images with alpha. Painting goes through a Painter, whose destructor reports
// the damage, so `touched` has to be set before the function returns.
struct Transfer {
  unsigned rop = 0xCC;
  bool keyed = false;           // leave source pixels of `key` out
  std::uint32_t key = 0;
  // Shares `key` with `keyed`; the general loop tests `keyed` first, so with both set the key
  // pixels are left out, not repainted.
  bool replace = false;         // paint source pixels of `key` in `replacement`
  std::uint32_t replacement = 0;
  const TCanvas::Impl* mask = nullptr;  // white where the source is left out
  QPoint maskOrigin;                    // image pixels of the mask's source corner
};

}  // namespace

namespace canvasimpl {

// Copies Source of `src` (logical, its own origin) into Dest (logical) of
// `dst`, stretching by nearest pixel and mirroring when one of the two has a
// negative extent.
void Blt(TCanvas& dst, TCanvas::Impl& dd, const TRect& Dest, const TCanvas* src,
         const TCanvas::Impl* sd, const TRect& Source, const Transfer& how) {
  // Made before the checks below, so OnChanging fires even when nothing gets copied; OnChange
  // follows only if `touched` ends up non-empty.
  Painter p(dst, dd);
  if (!p.Ok()) return;
  int dw = Dest.Width(), dh = Dest.Height();
  int sw = Source.Width(), sh = Source.Height();
  if (dw == 0 || dh == 0) return;
  bool needsSource = src != nullptr;
  if (needsSource && (!sd->image || sw == 0 || sh == 0)) return;
  // Two negative extents cancel out: widths of -8 and -8 copy unmirrored, -8 and 8 mirror. The
  // rectangles themselves are normalised, so the sign survives only in these flags.
  bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
  QRect dr = p.DevRect(QRect(std::min(Dest.Left, Dest.Right), std::min(Dest.Top, Dest.Bottom),
                             std::abs(dw), std::abs(dh)));
  QImage srcPixels;
  QRect srcValid;
  int aw = std::abs(sw), ah = std::abs(sh);
  bool srcMono = false, dstMono = dd.Mono();
  std::uint32_t srcBk = 0;
  // A plain copy one to one (pictures, double buffers): whole rows, with the
  // same pixels the general loop below gives for it.
  if (needsSource && how.rop == 0xCC && !how.mask && !how.keyed && !how.replace && sd->Mono() == dstMono &&
      aw == dr.width() && ah == dr.height() && !mirrorX && !mirrorY) {
    QRect sr(std::min(Source.Left, Source.Right) + src->ViewportOrg().X,
             std::min(Source.Top, Source.Bottom) + src->ViewportOrg().Y, aw, ah);
    // The source may be this very image, overlapping: then a copy first.
    QImage own;
    const QImage* from = sd->image;
    QPoint at(0, 0);  // the image pixel of `from`'s corner
    // Copying rows downwards within one image would read rows that were already overwritten.
    if (sd->image == dd.image) {
      own = sd->image->copy(sr.intersected(sd->image->rect()));
      from = &own;
      // `own` holds just the part of the source inside the image, so its first pixel is the corner
      // of that part and not the corner of `sr`.
      at = sr.intersected(sd->image->rect()).topLeft();
    }
    // The destination pixels whose source pixel exists.
    const QRect valid = sr.intersected(sd->image->rect()).translated(dr.topLeft() - sr.topLeft());
    QRegion clip = p.Clip();
    for (const QRect& cr : clip) {
      const QRect r = cr.intersected(dr).intersected(valid);
      if (r.isEmpty()) continue;
      // With sr.left() -3 and dr.left() 10, `valid` starts at 13 and sx is 13 - 10 - 3 - 0 = 0,
      // the first pixel that exists.
      const int sx = r.left() - dr.left() + sr.left() - at.x();
      for (int y = r.top(); y <= r.bottom(); ++y) {
        const int sy = y - dr.top() + sr.top() - at.y();
        const auto* in = reinterpret_cast<const std::uint32_t*>(from->constScanLine(sy)) + sx;
        auto* out = reinterpret_cast<std::uint32_t*>(dd.image->scanLine(y)) + r.left();
        for (int i = 0; i < r.width(); ++i) out[i] = kOpaque | (in[i] & kRgbMask);
      }
    }
    p.touched |= dr & clip.boundingRect();
    return;
  }
  if (needsSource) {
    QRect sr(std::min(Source.Left, Source.Right) + src->ViewportOrg().X,
             std::min(Source.Top, Source.Bottom) + src->ViewportOrg().Y, aw, ah);
    // A copy first: the source may be this very image, overlapping.
    srcPixels = sd->image->copy(sr);
    // Kept relative to the source corner, like si and sj. QImage::copy fills pixels outside the
    // image with zero, which would be painted as black without this range.
    srcValid = sr.intersected(sd->image->rect()).translated(-sr.topLeft());
    srcMono = sd->Mono();
    srcBk = sd->Rgb(src->BkColor());
  }
  QImage maskPixels;
  if (how.mask) {
    if (!how.mask->image) return;
    // Cut to the source's size, so the same si and sj index both and the mask stretches and
    // mirrors with the source. Positions beyond the mask image read as zero, and the source is
    // copied there.
    maskPixels = how.mask->image->copy(QRect(how.maskOrigin, QSize(aw, ah)));
  }
  std::uint32_t text = dd.Rgb(dst.TextColor()), bk = dd.Rgb(dst.BkColor());
  BrushSource brush(dst, dd);
  int dw0 = dr.left(), dh0 = dr.top();
  int adw = dr.width(), adh = dr.height();
  QRegion clip = p.Clip();
  ForPixels(*dd.image, clip, dr, [&](int x, int y, std::uint32_t px) -> std::uint32_t {
    std::uint32_t S = 0;
    if (needsSource) {
      int i = x - dw0, j = y - dh0;
      // Rounds down, so the index stays below aw: 4 source pixels over 8 give 0,0,1,1,2,2,3,3, and
      // 8 over 3 give 0,2,5. The product is taken in 64 bits so that large extents don't overflow.
      int si = static_cast<int>(static_cast<long long>(i) * aw / adw);
      int sj = static_cast<int>(static_cast<long long>(j) * ah / adh);
      if (mirrorX) si = aw - 1 - si;
      if (mirrorY) sj = ah - 1 - sj;
      if (!srcValid.contains(si, sj)) return px;
      if (how.mask && (reinterpret_cast<const std::uint32_t*>(maskPixels.constScanLine(sj))[si] & kRgbMask))
        return px;
      S = reinterpret_cast<const std::uint32_t*>(srcPixels.constScanLine(sj))[si] & kRgbMask;
      // Compared before the monochrome conversion below, because the key was made with the
      // source's own Rgb.
      if (how.keyed && S == how.key) return px;
      // The replacement is already in the destination's colours, so it skips the monochrome
      // conversions of the other branches.
      if (how.replace && S == how.key) S = how.replacement;
      else if (srcMono && !dstMono) S = S ? bk : text;
      else if (!srcMono && dstMono) S = S == srcBk ? kRgbMask : 0;
    }
    // Just a pattern bitmap varies by position here; a hatched brush counts as its plain colour.
    std::uint32_t pattern = brush.color;
    if (brush.pattern) brush.At(x, y, pattern);
    return kOpaque | Rop3(how.rop, pattern, S, px & kRgbMask);
  });
  p.touched |= dr & clip.boundingRect();
}

}  // namespace canvasimpl

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Src, const TRect& Source) {
  if (!Src) return;
  Transfer how;
  // The operation's truth table sits in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
  how.rop = (copyMode_ >> 16) & 0xFF;
  Blt(*this, *d_, Dest, Src, Src->d_.get(), Source, how);
}

void TCanvas::TransparentCopy(const TRect& Dest, TCanvas* Src, const TRect& Source, TColor Transparent) {
  if (!Src) return;
  Transfer how;
  how.keyed = true;
  how.key = Src->d_->Rgb(Transparent);
  Blt(*this, *d_, Dest, Src, Src->d_.get(), Source, how);
}

void TCanvas::MaskedCopy(const TRect& Dest, TCanvas* Src, const TRect& Source, TCanvas* Mask,
                         const TPoint& MaskOrigin) {
  if (!Src || !Mask) return;
  Transfer how;
  how.mask = Mask->d_.get();
  // Blt adds the viewport origin to Source but takes maskOrigin as image pixels, so the mask's own
  // origin is added here.
  how.maskOrigin = QPoint(MaskOrigin.X + Mask->ViewportOrg().X, MaskOrigin.Y + Mask->ViewportOrg().Y);
  Blt(*this, *d_, Dest, Src, Src->d_.get(), Source, how);
}

bool TransparentStretchBlt(TCanvas* Dst, int DstX, int DstY, int DstW, int DstH, TCanvas* Src, int SrcX,
                           int SrcY, int SrcW, int SrcH, TCanvas* Mask, int MaskX, int MaskY) {
  if (!Dst || !Src || !Mask) return false;
  // True means that the three canvases were given, not that pixels were painted.
  Dst->MaskedCopy(Bounds(DstX, DstY, DstW, DstH), Src, Bounds(SrcX, SrcY, SrcW, SrcH), Mask, Point(MaskX, MaskY));
  return true;
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
  if (!Bitmap) return;
  TCanvas* src = Bitmap->Canvas();
  Transfer how;
  how.replace = true;
  // The key is resolved by the source and the replacement by the destination, since either may be
  // monochrome and quantise its colours.
  how.key = src->d_->Rgb(Color);
  how.replacement = d_->Rgb(brush_->Color());
  Blt(*this, *d_, Dest, src, src->d_.get(), Source, how);
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Graphic->DrawOn(*this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Graphic->DrawOn(*this, R);
}

void CanvasAccess::DrawImage(TCanvas& c, const TRect& Dest, const QImage& argb) {
  TCanvas::Impl& d = *c.d_;
  Painter p(c, d);
  if (!p.Ok() || argb.isNull() || IsRectEmpty(Dest)) return;
  QImage src = argb.convertToFormat(QImage::Format_ARGB32);
  QRect dr = p.DevRect(QRect(Dest.Left, Dest.Top, Dest.Width(), Dest.Height()));
  int sw = src.width(), sh = src.height();
  QRegion clip = p.Clip();
  ForPixels(*d.image, clip, dr, [&](int x, int y, std::uint32_t px) -> std::uint32_t {
    int si = static_cast<int>(static_cast<long long>(x - dr.left()) * sw / dr.width());
    int sj = static_cast<int>(static_cast<long long>(y - dr.top()) * sh / dr.height());
    QRgb s = reinterpret_cast<const QRgb*>(src.constScanLine(sj))[si];
    // Alpha is all or nothing, with no blending: 127 keeps the destination pixel, 128 paints the
    // colour at full strength.
    if (qAlpha(s) < 128) return px;
    return kOpaque | (d.Rgb(QRgbToColor(s)));
  });
  p.touched |= dr & clip.boundingRect();
}
