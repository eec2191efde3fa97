/*
 * Turns a path into a fixed square of 32-bit pixels by way of Qt's icon provider, with the generic
 * folder or file icon as fallback, so callers handle no Qt types.
 */
#include "platform/desktop/desktopicon.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>

bool ShellFileIcon(const String& Path, bool Large, TShellIconImage& Image) {
  Image = {};
  QFileInfo info(QString::fromStdString(Path));
  if (!info.exists()) return false;
  static QFileIconProvider provider;
  const int side = Large ? 32 : 16;
  QIcon icon = provider.icon(info);
  if (icon.isNull()) icon = provider.icon(info.isDir() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
  QImage img = icon.pixmap(side, side).toImage();
  if (img.isNull()) return false;
  // A pixmap may come back larger or smaller than asked for, so it is forced to the exact side;
  // the format gives one native 0xAARRGGBB word per pixel.
  img = img.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
  Image.Width = side;
  Image.Height = side;
  Image.Pixels.resize(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
    std::copy(row, row + side, Image.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * side);
  }
  return true;
}
