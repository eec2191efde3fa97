/*
 * Turns the desktop's file icons into heap-allocated TIcon objects that pass as HICON, draws them
 * and frees them; the caller owns each one until DestroyIcon.
 */
#include "platform/visual/iconhandles.h"

#include <QImage>

#include "platform/desktop/desktopicon.h"
#include "platform/visual/graphics_qt.h"

HICON ShellFileIcon(const String& Path, bool Small) {
  TShellIconImage img;
  if (!ShellFileIcon(Path, !Small, img)) return nullptr;
  QImage q(reinterpret_cast<const uchar*>(img.Pixels.data()), img.Width, img.Height, img.Width * 4,
           QImage::Format_ARGB32);
  auto* icon = new TIcon;
  // The QImage only borrows the pixels of img, which goes away on return, so the icon gets a deep
  // copy.
  IconAccess::SetImage(*icon, q.copy());
  return icon;
}

HICON ExtractAssociatedIcon(HINSTANCE, const String& Path, WORD* IconIndex) {
  if (IconIndex) *IconIndex = 0;
  return ShellFileIcon(Path, false);
}

bool DrawIconEx(TCanvas* Canvas, int X, int Y, HICON Icon, int W, int H, unsigned, void*, unsigned Flags) {
  if (!Canvas || !Icon || !(Flags & DI_NORMAL)) return false;
  if (W <= 0) W = Icon->Width();
  if (H <= 0) H = Icon->Height();
  Canvas->StretchDraw(Bounds(X, Y, W, H), Icon);
  return true;
}

bool DestroyIcon(HICON Icon) {
  if (!Icon) return false;
  delete Icon;
  return true;
}
