// Drawing laid-out pages: on a print queue, into a PDF file, in the preview.
#include <QBuffer>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "platform/visual/graphics_qt.h"
#include "platform/report/report.h"
#include "platform/visual/modaldialog.h"
#include "platform/visual/qt_access.h"
#include "platform/report/report_impl.h"
#include "platform/desktop/shell.h"
#include "platform/runtime/syserror.h"

using namespace reportimpl;

namespace {

// Letter is the one size told apart; every other PaperSize value is laid out as A4.
QPageSize PageSizeOf(const TQRPage& p) { return QPageSize(p.PaperSize == Letter ? QPageSize::Letter : QPageSize::A4); }

// Draws one page; the painter's units are 1/96 inch from the paper's corner.
void DrawPage(QPainter& painter, const TQuickRep& rep, const TQRPageOutput& page) {
  const TQRPage& setup = *rep.Page();
  painter.save();
  // Band positions count from the inside of the margins, so the origin moves there first. The
  // restore at the end undoes the shift; without it each further page would creep down and to the
  // right by one more margin.
  painter.translate(MMToUnits(setup.LeftMargin), MMToUnits(setup.TopMargin));
  for (const TQRBandOutput& band : page.Bands) {
    for (const TQRShapeItem& s : band.Shapes) {
      QPen pen(ColorToQColor(s.PenColor));
      // Qt draws a pen of width 0 as one device pixel, a hairline at 600 dpi. The minimum of 1
      // unit keeps such a line at 1/96 inch on paper and on screen alike.
      pen.setWidthF(std::max(1, s.PenWidth));
      painter.setPen(pen);
      // Shapes are outlines only, so a rectangle or circle does not cover what was drawn before
      // it. Within a band the texts follow the shapes and so end up on top.
      painter.setBrush(Qt::NoBrush);
      // Items are placed relative to their band, and the band's Top relative to the top margin.
      QRectF r(s.Left, band.Top + s.Top, s.Width, s.Height);
      switch (s.Shape) {
        // The single lines run through the middle of the item's box, not along its edge: with Top
        // 10 and Height 20 a horizontal line lies 20 units below the band's top.
        case qrsHorLine: painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())); break;
        case qrsVertLine: painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom())); break;
        case qrsTopAndBottom:
          painter.drawLine(r.topLeft(), r.topRight());
          painter.drawLine(r.bottomLeft(), r.bottomRight());
          break;
        case qrsRightAndLeft:
          painter.drawLine(r.topLeft(), r.bottomLeft());
          painter.drawLine(r.topRight(), r.bottomRight());
          break;
        case qrsCircle: painter.drawEllipse(r); break;
        case qrsRectangle: painter.drawRect(r); break;
      }
    }
    for (const TQRTextItem& t : band.Texts) {
      QFont f = ReportQFont(t.FontName, t.FontHeight, t.Style);
      painter.setFont(f);
      painter.setPen(ColorToQColor(t.FontColor));
      // The lines share the item's height evenly: three lines in a height of 48 get 16 each, and
      // the third starts 32 below the item's top. An item without lines takes the other branch,
      // which also avoids a division by zero.
      double lineHeight = t.Lines.size() > 1 ? t.Height / static_cast<double>(t.Lines.size()) : t.Height;
      int align = t.Alignment == taCenter ? Qt::AlignHCenter : t.Alignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
      for (size_t i = 0; i < t.Lines.size(); ++i) {
        QRectF r(t.Left, band.Top + t.Top + lineHeight * static_cast<double>(i), t.Width, lineHeight);
        // With Clip set, each line is cut at its own box; otherwise long text may run past the
        // item's width.
        painter.drawText(r, align | Qt::AlignTop | (t.Clip ? 0 : Qt::TextDontClip), QString::fromStdString(t.Lines[i]));
      }
    }
  }
  painter.restore();
}

// The painter scaled so that one unit is 1/96 inch on the device.
void ScaleToUnits(QPainter& painter) {
  // At 600 dpi the factor is 600 / 96 = 6.25 device dots per unit, so the same laid-out numbers
  // give the same physical size on any device.
  double sx = painter.device()->logicalDpiX() / 96.0, sy = painter.device()->logicalDpiY() / 96.0;
  painter.scale(sx, sy);
}

}  // namespace

// The reasons below reach the operator after the program's own sentence, so
// they are Swedish.
bool TQuickRep::RenderPages(const std::vector<TQRPageOutput>& pages, bool toPrinter, const String& pdfFile) {
  QPageLayout::Orientation orient = page_->Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  // pdfFile matters only on this route. The document is built in memory and written at the end, so
  // a painter that fails to start leaves an existing file untouched.
  if (!toPrinter) {
    QByteArray bytes;
    {
      // The inner block ends the painter, the writer and the buffer, in that order, before the
      // bytes are read below.
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QPdfWriter writer(&buffer);
      writer.setResolution(600);
      writer.setTitle(QString::fromStdString(ReportTitle));
      writer.setCreator(QString::fromStdString(ReportTitle));
      // The page layout gets zero margins because DrawPage adds the report's own; margins here
      // would be counted twice.
      writer.setPageLayout(QPageLayout(PageSizeOf(*page_), orient, QMarginsF(0, 0, 0, 0)));
      QPainter painter;
      if (!painter.begin(&writer)) return Fail("PDF-filen kunde inte påbörjas [" + pdfFile + "]");
      ScaleToUnits(painter);
      for (size_t i = 0; i < pages.size(); ++i) {
        // The writer starts out on its first page, so a new one is asked for only between pages:
        // three pages take two calls.
        if (i > 0) writer.newPage();
        DrawPage(painter, *this, pages[i]);
      }
      painter.end();
    }
    String error;
    if (!WriteFileAtomically(pdfFile, bytes.toStdString(), &error)) return Fail(error);
    return true;
  }

  QPrinter printer(QPrinter::HighResolution);
  String queue = Printer()->PrinterName(printerSettings_->PrinterIndex);
  // With no queue name the printer object stays on the system's default printer.
  if (!queue.empty()) printer.setPrinterName(QString::fromStdString(queue));
  String outFile = printerSettings_->OutputFileName;
  // Without a queue of its own the print goes where the print dialog's PDF
  // target points.
  if (outFile.empty() && queue.empty() && Printer()->PrintsToFile()) outFile = Printer()->FileName();
  String tmp;
  if (!outFile.empty()) {
    // Output to a file goes to a temporary beside the target, which is handed to CommitTemporary
    // only after the painter has ended well. A cancelled or failed print therefore leaves the
    // earlier file as it was.
    int fd = CreateTemporaryBeside(outFile, tmp);
    if (fd < 0) return Fail(SystemErrorText(errno) + " [" + outFile + "]");
    ::close(fd);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The printer opens its output by name, so the descriptor is closed and only the name is
    // passed on.
    printer.setOutputFileName(QString::fromStdString(tmp));
  } else if (printer.printerName().isEmpty()) {
    return Fail("Ingen skrivare är vald. Välj en skrivare och försök igen.");
  }
  // A copy count of zero or less still prints one copy.
  printer.setCopyCount(std::max(1, printerSettings_->Copies));
  printer.setDocName(QString::fromStdString(ReportTitle));
  // Full page puts the origin at the paper's corner instead of the printable area's, which is
  // where DrawPage counts its margins from.
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(PageSizeOf(*page_), orient, QMarginsF(0, 0, 0, 0)));
  QPainter painter;
  // Every failure from here until the painter has ended goes through this, so the temporary is
  // removed before the reason is reported. On a real queue tmp is empty and nothing is removed.
  auto failed = [&](const String& why) {
    if (!tmp.empty()) std::filesystem::remove(tmp);
    return Fail(why);
  };
  if (!painter.begin(&printer)) return failed("skrivaren " + (queue.empty() ? outFile : queue) + " kunde inte öppnas");
  ScaleToUnits(painter);
  for (size_t i = 0; i < pages.size(); ++i) {
    // Cancelling is looked at once before each page. The job is aborted before the painter ends,
    // since ending it first would finish the job normally.
    if (qrPrinter_->Cancelled()) {
      printer.abort();
      painter.end();
      return failed("cancelled");
    }
    if (i > 0 && !printer.newPage()) {
      painter.end();
      return failed("skrivaren tog inte emot en ny sida");
    }
    DrawPage(painter, *this, pages[i]);
  }
  // Ending the painter completes the output, so it has to succeed before the temporary may replace
  // the target.
  if (!painter.end()) return failed("utskriften kunde inte avslutas");
  String error;
  if (!tmp.empty() && !CommitTemporary(tmp, outFile, &error)) return Fail(error);
  return true;
}

bool TQuickRep::Print() {
  std::vector<TQRPageOutput> pages;
  if (!Prepare(pages, true)) return false;
  return RenderPages(pages, true, String());
}

bool TQuickRep::ExportToPDF(const String& FileName) {
  std::vector<TQRPageOutput> pages;
  if (!Prepare(pages, true)) return false;
  return RenderPages(pages, false, FileName);
}

// The caller owns the returned window. It keeps a pointer to this report, which must outlive it;
// null means the pages could not be prepared.
TQRPreview* TQuickRep::CreatePreview() {
  std::vector<TQRPageOutput> pages;
  if (!Prepare(pages, true)) return nullptr;
  return new TQRPreview(this, std::move(pages));
}

// The result tells whether a preview could be made, not whether anything was printed from it.
bool TQuickRep::Preview() {
  std::unique_ptr<TQRPreview> p(CreatePreview());
  if (!p) return false;
  p->ShowModal();
  return true;
}

// ---------------------------------------------------------------- preview

struct TQRPreview::Impl {
  // Borrowed: used for drawing each page and for printing.
  TQuickRep* report;
  std::vector<TQRPageOutput> pages;
  // Counts from zero, while PageNumber and SetPageNumber count from one.
  int page = 0;
  // Outcome of the latest click on the print button; false before the first.
  bool lastPrintOk = false;
  // Has no parent, so the preview's destructor deletes it, and the widgets below go with it.
  QDialog* dialog = nullptr;
  QLabel* image = nullptr;
  QLabel* pageLabel = nullptr;
  QPushButton *first = nullptr, *prior = nullptr, *next = nullptr, *last = nullptr;

  void ShowPage() {
    const TQRPage& setup = *report->Page();
    // One pixel stands for one unit, so DrawPage needs no scaling here. A width of 210 mm is 793.7
    // units and becomes 794 pixels.
    int w = static_cast<int>(std::lround(MMToUnits(setup.PaperWidth())));
    int h = static_cast<int>(std::lround(MMToUnits(setup.PaperLength())));
    QImage img(w, h, QImage::Format_RGB32);
    // 3780 dots per metre is about 96 per inch, matching the units.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    if (!pages.empty()) {
      // The painter lives only in this block, so it has let go of the image before the conversion
      // to a pixmap.
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::TextAntialiasing);
      DrawPage(p, *report, pages[static_cast<size_t>(page)]);
    }
    image->setPixmap(QPixmap::fromImage(img));
    // An empty report counts as one blank page: the label reads "1 / 1" and all four page buttons
    // are disabled.
    int count = std::max<int>(1, static_cast<int>(pages.size()));
    pageLabel->setText(QString("%1 / %2").arg(page + 1).arg(count));
    first->setEnabled(page > 0);
    prior->setEnabled(page > 0);
    next->setEnabled(page + 1 < count);
    last->setEnabled(page + 1 < count);
  }
};

TQRPreview::TQRPreview(TQuickRep* report, std::vector<TQRPageOutput> pages) : d_(std::make_unique<Impl>()) {
  d_->report = report;
  d_->pages = std::move(pages);
  auto* dlg = new QDialog();
  d_->dialog = dlg;
  dlg->setObjectName("QRPreview");
  dlg->setWindowTitle(QString::fromStdString(report->ReportTitle));
  auto* layout = new QVBoxLayout(dlg);
  auto* bar = new QHBoxLayout();
  // Each button joins the bar as it is made, so the order of the calls below is the order from
  // left to right.
  auto button = [&](const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(dlg);
    b->setObjectName(name);
    b->setIcon(dlg->style()->standardIcon(icon));
    bar->addWidget(b);
    return b;
  };
  d_->first = button("FirstPageButton", QStyle::SP_MediaSkipBackward);
  d_->prior = button("PriorPageButton", QStyle::SP_MediaSeekBackward);
  d_->pageLabel = new QLabel(dlg);
  d_->pageLabel->setObjectName("PageLabel");
  bar->addWidget(d_->pageLabel);
  d_->next = button("NextPageButton", QStyle::SP_MediaSeekForward);
  d_->last = button("LastPageButton", QStyle::SP_MediaSkipForward);
  QPushButton* print = button("PrintButton", QStyle::SP_FileDialogDetailedView);
  QPushButton* close = button("CloseButton", QStyle::SP_DialogCloseButton);
  bar->addStretch(1);
  layout->addLayout(bar);
  auto* scroll = new QScrollArea(dlg);
  // Made without a parent; the scroll area takes ownership in setWidget.
  d_->image = new QLabel();
  d_->image->setObjectName("PageImage");
  scroll->setWidget(d_->image);
  scroll->setWidgetResizable(false);
  scroll->setBackgroundRole(QPalette::Dark);
  layout->addWidget(scroll, 1);
  dlg->resize(860, 900);
  Impl* d = d_.get();
  // The handlers hold this object's address. They end with the dialog, which the destructor
  // deletes while the preview's data still exists.
  QObject::connect(d_->first, &QPushButton::clicked, dlg, [this] { SetPageNumber(1); });
  QObject::connect(d_->prior, &QPushButton::clicked, dlg, [this] { SetPageNumber(PageNumber() - 1); });
  QObject::connect(d_->next, &QPushButton::clicked, dlg, [this] { SetPageNumber(PageNumber() + 1); });
  QObject::connect(d_->last, &QPushButton::clicked, dlg, [this] { SetPageNumber(PageCount()); });
  // Prints the pages already on show instead of preparing the report anew.
  QObject::connect(print, &QPushButton::clicked, dlg,
                   [d] { d->lastPrintOk = d->report->RenderPages(d->pages, true, String()); });
  QObject::connect(close, &QPushButton::clicked, dlg, [dlg] { dlg->reject(); });
  d_->image->resize(1, 1);
  d_->ShowPage();
  // The scroll area does not resize its widget, so the label must take the pixmap's size itself.
  // Once is enough, as all pages share one paper size.
  d_->image->adjustSize();
}

TQRPreview::~TQRPreview() { delete d_->dialog; }

int TQRPreview::PageCount() const { return static_cast<int>(d_->pages.size()); }
int TQRPreview::PageNumber() const { return d_->page + 1; }

void TQRPreview::SetPageNumber(int n) {
  // The upper bound is at least 1, because clamp needs its bounds in order even when there are no
  // pages. Going back from page 1 asks for 0, becomes 1 and redraws nothing.
  n = std::clamp(n, 1, std::max(1, PageCount()));
  if (n - 1 == d_->page) return;
  d_->page = n - 1;
  d_->ShowPage();
}

void TQRPreview::Show() { d_->dialog->show(); }
void TQRPreview::ShowModal() { ExecModalDialog(*d_->dialog); }
// Rejecting only hides the dialog; it is freed with the preview.
void TQRPreview::Close() { d_->dialog->reject(); }
struct ReportAccess {
  static QWidget* Window(const TQRPreview* p) { return p->d_->dialog; }
};

QWidget* WidgetOf(const TQRPreview* p) { return ReportAccess::Window(p); }
bool TQRPreview::LastPrintOk() const { return d_->lastPrintOk; }
