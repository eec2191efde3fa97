#include "platform/visual/captionwidth.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QString>

int CaptionWidth(const TCustomForm& Form) {
  const TFormBorderStyle border = Form.BorderStyle();
  if (Form.Parent() || border == bsNone) return 0;
  // The window system's title font is its own: the program's font in bold is
  // a fair stand-in, as wide as the usual ones or wider.
  QFont font = QApplication::font();
  font.setBold(true);
  const int text = QFontMetrics(font).horizontalAdvance(QString::fromUtf8(Form.Caption().c_str()));
  const bool small = border == bsToolWindow || border == bsSizeToolWin;
  // Icon, minimize, maximize and close, each about as wide as the bar is
  // high with the gaps around it, and a margin on each side of the text.
  const int button = GetSystemMetrics(small ? SM_CYSMCAPTION : SM_CYCAPTION) + 8;
  return text + 4 * button + 2 * 12;
}
