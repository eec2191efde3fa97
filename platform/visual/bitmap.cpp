// Bitmaps, icons, pictures and image lists.
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>

#include "platform/visual/graphics.h"
#include "platform/visual/graphics_qt.h"
#include "platform/visual/metafile.h"

namespace {

QString ToQ(const String& s) { return QString::fromStdString(s); }

// Returns the extension with its dot, in lower case: "Scan.BMP" gives ".bmp". A dot before the
// last slash belongs to a folder, so "my.files/scan" gives an empty string.
String LowerExtension(const String& file) {
  auto dot = file.find_last_of('.');
  auto slash = file.find_last_of("/\\");
  if (dot == String::npos || (slash != String::npos && dot < slash)) return "";
  return LowerCase(file.substr(dot));
}

// Opaque RGB32; transparent parts of the file land on white.
QImage Flatten(const QImage& img) {
  if (!img.hasAlphaChannel()) return img.convertToFormat(QImage::Format_RGB32);
  QImage out(img.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, img);
  return out;
}

// Full 32-bit values with the top byte 0xFF, as Format_RGB32 stores its pixels, so they can be
// compared with and written to scan lines directly.
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;

}  // namespace

// ---------------------------------------------------------------- TGraphic

void TGraphic::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Changed();
}

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- TBitmap

struct TBitmap::Impl {
  QImage image;
  bool mono = false;
  // The size asked for while one side is still 0: there are no pixels yet, but
  // setting the width and then the height must give both.
  int emptyWidth = 0, emptyHeight = 0;
};

TBitmap::TBitmap() : d_(std::make_unique<Impl>()), canvas_(std::make_unique<TCanvas>()) {
  // The canvas is given the addresses of these two members. That is why the methods below assign
  // to d_->image and never replace the Impl itself.
  CanvasAccess::Attach(*canvas_, &d_->image, &d_->mono);
  // What is drawn on the bitmap reaches whoever shows it.
  canvas_->OnChange = [this](TObject*) { Changed(); };
}

TBitmap::TBitmap(int w, int h) : TBitmap() { SetSize(w, h); }

TBitmap::~TBitmap() = default;

void TBitmap::Assign(const TBitmap& o) {
  if (&o == this) return;
  // copy() makes separate pixels at once, so drawing on one bitmap cannot show in the other.
  // OnChange is not copied: each bitmap keeps its own listener.
  d_->image = o.d_->image.copy();
  d_->mono = o.d_->mono;
  d_->emptyWidth = o.d_->emptyWidth;
  d_->emptyHeight = o.d_->emptyHeight;
  pixelFormat_ = o.pixelFormat_;
  transparent_ = o.transparent_;
  transparentColor_ = o.transparentColor_;
  transparentMode_ = o.transparentMode_;
  Changed();
}

// While there are no pixels, the size asked for is reported instead of the null image's 0.
int TBitmap::Width() const { return d_->image.isNull() ? d_->emptyWidth : d_->image.width(); }
int TBitmap::Height() const { return d_->image.isNull() ? d_->emptyHeight : d_->image.height(); }
void TBitmap::SetWidth(int w) { SetSize(w, Height()); }
void TBitmap::SetHeight(int h) { SetSize(Width(), h); }

// Keeps the top left part that fits and fills new area with white. On a new bitmap SetWidth(100)
// asks for 100 x 0, which only records emptyWidth = 100; SetHeight(50) then asks for 100 x 50 and
// creates the pixels. Setting either side to 0 drops the pixels. Negative sizes count as 0.
void TBitmap::SetSize(int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == Width() && h == Height()) return;
  QImage grown;
  if (w > 0 && h > 0) {
    grown = QImage(w, h, QImage::Format_RGB32);
    grown.fill(kWhite);
    if (!d_->image.isNull()) {
      int cw = std::min(w, Width()), ch = std::min(h, Height());
      // Copies whole 32-bit pixels row by row, which relies on both images being Format_RGB32; a
      // stored bitmap image must keep to that format.
      for (int y = 0; y < ch; ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(d_->image.constScanLine(y)), cw,
                    reinterpret_cast<QRgb*>(grown.scanLine(y)));
    }
  }
  d_->image = grown;
  d_->emptyWidth = grown.isNull() ? w : 0;
  d_->emptyHeight = grown.isNull() ? h : 0;
  Changed();
}

// Only pf1bit touches the pixels, and only when coming from colour: anything but exact white turns
// black, even 0xFFFEFEFE. Going back to colour does not restore what was lost. The image stays
// 32-bit in memory, with mono as a flag beside it.
void TBitmap::SetPixelFormat(TPixelFormat f) {
  if (f == pixelFormat_) return;
  pixelFormat_ = f;
  bool mono = f == pf1bit;
  if (mono && !d_->mono && !d_->image.isNull()) {
    // As a colour-to-monochrome copy on a fresh device: white stays white.
    for (int y = 0; y < Height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(d_->image.scanLine(y));
      for (int x = 0; x < Width(); ++x) line[x] = (line[x] == kWhite) ? kWhite : kBlack;
    }
  }
  d_->mono = mono;
  Changed();
}

void TBitmap::SetMonochrome(bool v) {
  if (v == Monochrome()) return;
  SetPixelFormat(v ? pf1bit : pfDevice);
}

TColor TBitmap::TransparentColor() const {
  // In automatic mode the colour is read from the bottom left pixel at each call, so it follows
  // what is drawn there. An empty bitmap has no such pixel and gives clDefault.
  if (transparentMode_ == tmFixed) return transparentColor_;
  if (d_->image.isNull()) return clDefault;
  return QRgbToColor(d_->image.pixel(0, Height() - 1));
}

void TBitmap::SetTransparentColor(TColor c) {
  transparentColor_ = c;
  // Setting clDefault is the way back to the automatic colour.
  transparentMode_ = c == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode m) {
  if (m == transparentMode_) return;
  transparentMode_ = m;
  Changed();
}

void TBitmap::LoadFromFile(const String& FileName) {
  QImage img;
  if (!img.load(ToQ(FileName))) throw EInvalidGraphic("Bildfilen \"" + FileName + "\" kunde inte läsas");
  // SetImage resets mono and the pixel format and reports a change, so both must be set after it.
  // They come from img, which still has the file's depth; the stored copy is 32-bit.
  BitmapAccess::SetImage(*this, img);
  bool mono = img.depth() == 1;
  // Depth 1 gives pf1bit, 2 to 8 give pf8bit, 24 gives pf24bit and the rest, such as 16 or 32,
  // pf32bit.
  pixelFormat_ = mono ? pf1bit : img.depth() <= 8 ? pf8bit : img.depth() == 24 ? pf24bit : pf32bit;
  if (mono) {
    d_->mono = true;
    Changed();
  }
}

void TBitmap::LoadFromResourceName(HINSTANCE, const String& ResName) {
  QImage img;
  if (!LoadResourceImage(ResName, rtBitmap, img)) throw EResNotFound("Resursen " + ResName + " finns inte");
  BitmapAccess::SetImage(*this, img);
  // Only a 1-bit resource changes the format; others keep the pfDevice that SetImage has set.
  if (img.depth() == 1) {
    d_->mono = true;
    pixelFormat_ = pf1bit;
    Changed();
  }
}

void TBitmap::SaveToFile(const String& FileName) const {
  if (d_->image.isNull()) throw EInvalidGraphic("En tom bild kan inte sparas i \"" + FileName + "\"");
  bool png = LowerExtension(FileName) == ".png";
  // A monochrome bitmap is written with 1 bit per pixel. A colour one is reduced to 24 bits for
  // BMP and goes to PNG as it is. Any name not ending in .png gets BMP data.
  QImage out = d_->mono ? d_->image.convertToFormat(QImage::Format_Mono) : d_->image;
  if (!png && !d_->mono) out = out.convertToFormat(QImage::Format_RGB888);
  if (!out.save(ToQ(FileName), png ? "PNG" : "BMP"))
    throw EInvalidGraphic("Bildfilen \"" + FileName + "\" kunde inte skrivas");
}

void TBitmap::DrawOn(TCanvas& ACanvas, const TRect& R) {
  TRect all = Rect(0, 0, Width(), Height());
  if (Transparent())
    ACanvas.TransparentCopy(R, Canvas(), all, TransparentColor());
  else
    ACanvas.CopyRect(R, Canvas(), all);
}

QImage& BitmapAccess::Image(TBitmap& b) { return b.d_->image; }
const QImage& BitmapAccess::Image(const TBitmap& b) { return b.d_->image; }

// Makes b hold img as an opaque colour image. Format, mono flag and recorded empty size are reset,
// so a caller that wants another format sets it afterwards. A null image empties the bitmap.
void BitmapAccess::SetImage(TBitmap& b, const QImage& img) {
  b.d_->image = img.isNull() ? QImage() : Flatten(img);
  b.d_->emptyWidth = b.d_->emptyHeight = 0;
  b.d_->mono = false;
  b.pixelFormat_ = pfDevice;
  b.Changed();
}

// ---------------------------------------------------------------- TIcon

struct TIcon::Impl {
  QImage image;  // ARGB32
};

TIcon::TIcon() : d_(std::make_unique<Impl>()) { transparent_ = true; }
TIcon::~TIcon() = default;

void TIcon::Assign(const TIcon& o) {
  if (&o == this) return;
  d_->image = o.d_->image.copy();
  Changed();
}

int TIcon::Width() const { return d_->image.width(); }
int TIcon::Height() const { return d_->image.height(); }

namespace {
QImage BlankIcon(int w, int h) {
  QImage img(std::max(0, w), std::max(0, h), QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}
}  // namespace

// Changing a side does not scale or crop: the icon becomes fully transparent in the new size. Set
// the size before giving it a picture.
void TIcon::SetWidth(int w) {
  if (w == Width()) return;
  d_->image = BlankIcon(w, Height());
  Changed();
}

void TIcon::SetHeight(int h) {
  if (h == Height()) return;
  d_->image = BlankIcon(Width(), h);
  Changed();
}

void TIcon::LoadFromFile(const String& FileName) {
  QImage img;
  if (!img.load(ToQ(FileName))) throw EInvalidGraphic("Ikonfilen \"" + FileName + "\" kunde inte läsas");
  IconAccess::SetImage(*this, img);
}

void TIcon::SaveToFile(const String& FileName) const {
  // ICO is used only for an .ico name and when Qt has a writer for it; otherwise the data is PNG,
  // whatever the name says. An empty icon throws the same exception as a failed write.
  QByteArray fmt = LowerExtension(FileName) == ".ico" &&
                           QImageWriter::supportedImageFormats().contains("ico")
                       ? "ICO"
                       : "PNG";
  if (d_->image.isNull() || !d_->image.save(ToQ(FileName), fmt.constData()))
    throw EInvalidGraphic("Ikonfilen \"" + FileName + "\" kunde inte skrivas");
}

void TIcon::DrawOn(TCanvas& ACanvas, const TRect& R) { CanvasAccess::DrawImage(ACanvas, R, d_->image); }

const QImage& IconAccess::Image(const TIcon& i) { return i.d_->image; }
void IconAccess::SetImage(TIcon& i, const QImage& img) {
  // Unlike a bitmap, an icon keeps its alpha channel, so nothing is flattened onto white.
  i.d_->image = img.convertToFormat(QImage::Format_ARGB32);
  i.Changed();
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Assign(const TPicture& other) {
  if (&other == this) return;
  SetGraphic(other.graphic_.get());
}

// Stores a copy, so g stays the caller's. Null, or a type not tested here, leaves the picture
// empty. The copy is finished before graphic_ is replaced, so g may even be this picture's own
// graphic.
void TPicture::SetGraphic(const TGraphic* g) {
  std::unique_ptr<TGraphic> copy;
  if (auto* b = dynamic_cast<const TBitmap*>(g)) {
    auto nb = std::make_unique<TBitmap>();
    nb->Assign(*b);
    copy = std::move(nb);
  } else if (auto* i = dynamic_cast<const TIcon*>(g)) {
    auto ni = std::make_unique<TIcon>();
    ni->Assign(*i);
    copy = std::move(ni);
  } else if (auto* m = dynamic_cast<const TMetafile*>(g)) {
    auto nm = std::make_unique<TMetafile>();
    nm->Assign(*m);
    copy = std::move(nm);
  }
  graphic_ = std::move(copy);
  // Hooked up only after the copy is filled, so the caller's listener hears one change and not
  // those made by Assign. A new graphic needs this line, or drawing on it would go unnoticed.
  if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

// Not a plain getter: if the picture holds an icon, a metafile or nothing, that content is dropped
// for an empty bitmap and a change is reported. Metafile and Icon do the same for their types. The
// pointer stays owned by the picture and dies when the graphic is replaced.
TBitmap* TPicture::Bitmap() {
  if (auto* b = dynamic_cast<TBitmap*>(graphic_.get())) return b;
  graphic_ = std::make_unique<TBitmap>();
  graphic_->OnChange = [this](TObject*) { Changed(); };
  Changed();
  return static_cast<TBitmap*>(graphic_.get());
}

TMetafile* TPicture::Metafile() {
  if (auto* m = dynamic_cast<TMetafile*>(graphic_.get())) return m;
  graphic_ = std::make_unique<TMetafile>();
  graphic_->OnChange = [this](TObject*) { Changed(); };
  Changed();
  return static_cast<TMetafile*>(graphic_.get());
}

TIcon* TPicture::Icon() {
  if (auto* i = dynamic_cast<TIcon*>(graphic_.get())) return i;
  graphic_ = std::make_unique<TIcon>();
  graphic_->OnChange = [this](TObject*) { Changed(); };
  Changed();
  return static_cast<TIcon*>(graphic_.get());
}

void TPicture::LoadFromFile(const String& FileName) {
  String ext = LowerExtension(FileName);
  std::unique_ptr<TGraphic> g;
  if (ext == ".bmp" || ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif" || ext == ".dib")
    g = std::make_unique<TBitmap>();
  else if (ext == ".ico")
    g = std::make_unique<TIcon>();
  else if (ext == ".emf" || ext == ".wmf")
    g = std::make_unique<TMetafile>();
  else
    throw EInvalidGraphic("Filen \"" + FileName + "\" har ingen känd bildtyp (" + ext + ")");
  // Loads into a separate object first; if this throws, the picture keeps its old content and no
  // change is reported.
  g->LoadFromFile(FileName);
  graphic_ = std::move(g);
  graphic_->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

void TPicture::SaveToFile(const String& FileName) const {
  if (!graphic_) throw EInvalidGraphic("Det finns ingen bild att spara i \"" + FileName + "\"");
  graphic_->SaveToFile(FileName);
}

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- TImageList

struct TImageList::Impl {
  std::vector<QImage> images;  // ARGB32; alpha 0 where masked, colours kept
};

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner), d_(std::make_unique<Impl>()) {}
TImageList::~TImageList() = default;

int TImageList::Count() const { return static_cast<int>(d_->images.size()); }

// The stored images have the old size, so a real change empties the list. Zero and negative widths
// are ignored, which also keeps the division in Cut valid.
void TImageList::SetWidth(int w) {
  if (w == width_ || w <= 0) return;
  width_ = w;
  Clear();
}

void TImageList::SetHeight(int h) {
  if (h == height_ || h <= 0) return;
  height_ = h;
  Clear();
}

namespace {
// Cuts a strip into images of the list's size; `transparent(x, y, rgb)`
// says which pixels are masked.
template <typename Fn>
std::vector<QImage> Cut(const QImage& strip, int w, int h, Fn&& transparent) {
  std::vector<QImage> out;
  // Whole images only, but at least one. With width 16 a strip of 70 gives 4 images and its last 6
  // columns are dropped; a strip of 10 gives one image whose columns 10 to 15 stay transparent.
  int n = std::max(1, strip.width() / w);
  for (int k = 0; k < n; ++k) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < h && y < strip.height(); ++y)
      for (int x = 0; x < w && k * w + x < strip.width(); ++x) {
        QRgb px = strip.pixel(k * w + x, y) | 0xFF000000u;
        // Clears only the alpha and keeps the colour, which GetBitmap later brings back. This
        // needs plain ARGB32; a premultiplied format would lose the colour at alpha 0.
        if (transparent(k * w + x, y, px)) px &= 0x00FFFFFFu;
        img.setPixel(x, y, px);
      }
    out.push_back(img);
  }
  return out;
}
}  // namespace

// Returns the index of the first image added, or -1 without a usable bitmap; a wide strip adds
// several in a row. Any mask pixel that is not black makes the image transparent there. Pixels
// outside the mask, or all of them when there is none, stay opaque.
int TImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image || Image->Empty()) return -1;
  const QImage& src = BitmapAccess::Image(*Image);
  const QImage* mask = Mask && !Mask->Empty() ? &BitmapAccess::Image(*Mask) : nullptr;
  int first = Count();
  for (QImage& img : Cut(src, width_, height_, [&](int x, int y, QRgb) {
         return mask && mask->valid(x, y) && (mask->pixel(x, y) & 0xFFFFFFu) != 0;
       }))
    d_->images.push_back(std::move(img));
  if (OnChange) OnChange(this);
  return first;
}

int TImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image || Image->Empty()) return -1;
  const QImage& src = BitmapAccess::Image(*Image);
  // clDefault takes the strip's bottom left pixel as the masked colour, one key for all images cut
  // from it. The alpha byte is removed on both sides of the comparison.
  QRgb key = (MaskColor == clDefault ? src.pixel(0, src.height() - 1) : ColorToQRgb(MaskColor)) & 0xFFFFFFu;
  int first = Count();
  for (QImage& img : Cut(src, width_, height_, [&](int, int, QRgb px) { return (px & 0xFFFFFFu) == key; }))
    d_->images.push_back(std::move(img));
  if (OnChange) OnChange(this);
  return first;
}

void TImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  if (Index < 0 || Index >= Count() || !Image || Image->Empty()) return;
  const QImage& src = BitmapAccess::Image(*Image);
  const QImage* mask = Mask && !Mask->Empty() ? &BitmapAccess::Image(*Mask) : nullptr;
  auto imgs = Cut(src, width_, height_, [&](int x, int y, QRgb) {
    return mask && mask->valid(x, y) && (mask->pixel(x, y) & 0xFFFFFFu) != 0;
  });
  // Only the first image of a wider strip is used, so the count and the other indexes stay as they
  // are.
  d_->images[static_cast<size_t>(Index)] = imgs.front();
  if (OnChange) OnChange(this);
}

void TImageList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  // Later images move down by one, so an index stored elsewhere beyond this one then means another
  // image.
  d_->images.erase(d_->images.begin() + Index);
  if (OnChange) OnChange(this);
}

void TImageList::Clear() {
  // An empty list reports no change, so setting the size before adding images does not call
  // OnChange.
  if (d_->images.empty()) return;
  d_->images.clear();
  if (OnChange) OnChange(this);
}

void TImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const {
  if (!Canvas || Index < 0 || Index >= Count()) return;
  const QImage& img = d_->images[static_cast<size_t>(Index)];
  TRect dest = Bounds(X, Y, width_, height_);
  if (BkColor != clNone) {
    QImage filled(img.size(), QImage::Format_ARGB32);
    QRgb bk = ColorToQRgb(BkColor);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        QRgb px = img.pixel(x, y);
        // Masked pixels are replaced by the background colour, so the whole rectangle is painted
        // opaque.
        filled.setPixel(x, y, qAlpha(px) ? px : bk);
      }
    CanvasAccess::DrawImage(*Canvas, dest, filled);
    return;
  }
  if (Enabled) {
    CanvasAccess::DrawImage(*Canvas, dest, img);
    return;
  }
  // Disabled: the dark parts of the image, embossed.
  auto ink = [&](TColor color) {
    QImage out(img.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QRgb c = ColorToQRgb(color);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        QRgb px = img.pixel(x, y);
        // Takes the opaque pixels with a grey value below 160: a mid grey of 128 is kept, while
        // white at 255 vanishes.
        if (qAlpha(px) && qGray(px) < 160) out.setPixel(x, y, c);
      }
    return out;
  };
  TRect shifted = dest;
  OffsetRect(shifted, 1, 1);
  // The highlight goes first, one pixel right and down, so that the shadow drawn next covers it
  // where they overlap. The other order would put light pixels over the shape.
  CanvasAccess::DrawImage(*Canvas, shifted, ink(clBtnHighlight));
  CanvasAccess::DrawImage(*Canvas, dest, ink(clBtnShadow));
}

void TImageList::StretchDraw(TCanvas* Canvas, const TRect& R, int Index) const {
  if (!Canvas || Index < 0 || Index >= Count()) return;
  CanvasAccess::DrawImage(*Canvas, R, d_->images[static_cast<size_t>(Index)]);
}

void TImageList::GetBitmap(int Index, TBitmap* Image) const {
  if (!Image || Index < 0 || Index >= Count()) return;
  // Works on a copy, which detaches from the stored image at the first setPixel; the list keeps
  // its mask.
  QImage img = d_->images[static_cast<size_t>(Index)].convertToFormat(QImage::Format_ARGB32);
  // The stored colours, masked pixels included.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, img.pixel(x, y) | 0xFF000000u);
  // All pixels are opaque by now and the RGB32 conversion drops the alpha channel, so SetImage
  // does not paint onto white and the masked colours survive.
  BitmapAccess::SetImage(*Image, img.convertToFormat(QImage::Format_RGB32));
}
