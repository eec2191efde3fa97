// The report's components, their registration for descriptions, and the
// layout of bands on pages.
#include "platform/report/report.h"

#include <QDate>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "platform/data/db.h"
#include "platform/report/report_impl.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

// An inch is 25.4 mm and 96 units, so an A4 width of 210 mm becomes about 793.7 units.
double MMToUnits(double mm) { return mm * 96.0 / 25.4; }

// ---------------------------------------------------------------- measuring

namespace reportimpl {

// Heights of -13, 13 and 0 all give 13 pixels. Measuring goes through this font, so a change to
// hinting or kerning here changes text widths, and with them the line breaks.
QFont ReportQFont(const String& name, int height, TFontStyles style) {
  QFont q(QString::fromStdString(MapFontFace(name)));
  // Height is in units (1/96 inch); a positive height is the cell, taken as
  // the em here, a small difference on paper.
  q.setPixelSize(std::max(1, std::abs(height == 0 ? 13 : height)));
  q.setBold(style.Contains(fsBold));
  q.setItalic(style.Contains(fsItalic));
  q.setUnderline(style.Contains(fsUnderline));
  q.setStrikeOut(style.Contains(fsStrikeOut));
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setKerning(false);
  return q;
}

namespace {
// Text measures on a 96 dpi surface, so that they are the same on every
// machine and for every output.
const QImage& MeasureSurface() {
  // 3780 dots per metre is 96 dpi: 96 / 0.0254 is about 3779.5.
  static QImage img = [] {
    QImage i(1, 1, QImage::Format_RGB32);
    i.setDotsPerMeterX(3780);
    i.setDotsPerMeterY(3780);
    return i;
  }();
  return img;
}
}  // namespace

namespace {
// Metrics by face, height and style: reports measure a text for every label
// they print, often the same few fonts.
const QFontMetricsF& Metrics(const TFont& f) {
  // Entries are never removed, and a map does not move its nodes, so a returned reference stays
  // good while other fonts are added. Colour is not in the key because it does not affect
  // measures.
  static std::map<std::tuple<String, int, unsigned>, std::unique_ptr<QFontMetricsF>> cache;
  auto key = std::make_tuple(f.Name(), f.Height(), f.Style().Bits());
  auto it = cache.find(key);
  if (it == cache.end())
    it = cache.emplace(key, std::make_unique<QFontMetricsF>(ReportQFont(f.Name(), f.Height(), f.Style()),
                                                             &MeasureSurface())).first;
  return *it->second;
}
}  // namespace

double TextWidth(const TFont& f, const String& text) {
  return Metrics(f).horizontalAdvance(QString::fromStdString(text));
}

double LineHeight(const TFont& f) { return Metrics(f).height(); }

// Takes CR, LF and CR LF each as one break. The result has at least one line: an empty text gives
// one empty line, and "a\r\n" gives "a" and an empty line.
std::vector<String> SplitLines(const String& text) {
  std::vector<String> lines;
  String cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}

// Breaks one line at blanks so that each piece fits the width.
std::vector<String> WrapLine(const TFont& f, const String& line, double width) {
  std::vector<String> out;
  const QFontMetricsF& m = Metrics(f);
  QString rest = QString::fromStdString(line);
  while (!rest.isEmpty() && m.horizontalAdvance(rest) > width) {
    int cut = -1;
    // Searches from the right, so the piece is the longest one ending before a blank that still
    // fits. Position 0 is left out, as a cut there would give an empty piece.
    for (int i = rest.size() - 1; i > 0; --i)
      if (rest[i] == ' ' && m.horizontalAdvance(rest.left(i)) <= width) {
        cut = i;
        break;
      }
    // The cut starts at one character even if that is wider than the width, so the rest gets
    // shorter on each turn and the loop ends, also for a width of 0.
    if (cut < 0) {
      // One word longer than the width: break it where it overflows.
      cut = 1;
      while (cut < rest.size() && m.horizontalAdvance(rest.left(cut + 1)) <= width) ++cut;
      out.push_back(rest.left(cut).toStdString());
      rest = rest.mid(cut);
    } else {
      out.push_back(rest.left(cut).toStdString());
      // The blank at the cut is dropped, so "aa bb" becomes "aa" and "bb"; further blanks after it
      // stay at the start of the next piece.
      rest = rest.mid(cut + 1);
    }
  }
  // Added even when empty, so an empty line still takes up a line in the output.
  out.push_back(rest.toStdString());
  return out;
}

}  // namespace reportimpl

using namespace reportimpl;

// ---------------------------------------------------------------- printables

namespace {
void DefaultReportFont(TFont& f) {
  f.SetName("Arial");
  f.SetHeight(-13);
  f.SetColor(clBlack);
}

// Moves a band or printable from its container's list into the next one's;
// the container tells it when it goes.
template <class Self, class Parent>
void Reparent(Self* self, Parent*& current, Parent* next, std::vector<Self*> Parent::*list) {
  // Setting the same container again keeps the place in its list. Moving away and back puts the
  // item last, which matters because layout goes through these lists in order.
  if (current == next) return;
  if (current) {
    auto& l = current->*list;
    l.erase(std::remove(l.begin(), l.end(), self), l.end());
    current->RemoveFreeNotification(self);
  }
  current = next;
  if (current) {
    (current->*list).push_back(self);
    // Asks the container to report its own removal, so that the item's pointer to it can be
    // cleared in Notification.
    current->FreeNotification(self);
  }
}
}  // namespace

// The default font is set before OnChange is connected, so the defaults do not count as a change.
// Later changes to the font stop the printable from following the report's font, unless
// settingFont_ is set.
TQRPrintable::TQRPrintable(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
  DefaultReportFont(*font_);
  font_->OnChange = [this](TObject*) {
    if (!settingFont_) parentFont_ = false;
  };
}

// Leaves the band's list, so the band keeps no pointer to a destroyed printable.
TQRPrintable::~TQRPrintable() { SetParentComponent(nullptr); }

void TQRPrintable::SetParentFont(bool on) {
  parentFont_ = on;
}

TQuickRep* TQRPrintable::ParentReport() const { return band_ ? band_->ParentReport() : nullptr; }

// The report's font applies only while the printable sits on a band that is on a report; otherwise
// its own font is used even with ParentFont on.
const TFont& TQRPrintable::EffectiveFont() const {
  if (parentFont_)
    if (TQuickRep* r = ParentReport()) return *r->Font();
  return *font_;
}

String TQRPrintable::PrintText() { return String(); }

TComponent* TQRPrintable::GetParentComponent() const { return band_; }

void TQRPrintable::SetParentComponent(TComponent* Value) {
  // A null Value takes the printable off its band. A component of another kind throws before
  // anything is moved.
  auto* band = dynamic_cast<TQRCustomBand*>(Value);
  if (Value && !band) throw EFilerError(Name() + ": a printable belongs on a band");
  Reparent(this, band_, band, &TQRCustomBand::printables_);
}

void TQRPrintable::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The pointer is just cleared, without Reparent, because the band is on its way out and its list
  // should not be touched.
  if (Operation == opRemove && AComponent == band_) band_ = nullptr;
}

// Takes the widest line and rounds up, so a line of 41.2 units gives a width of 42 and is not cut
// short. Without AutoSize the set width stands.
void TQRPrintable::FitWidth(const String& text) {
  if (!AutoSize) return;
  double w = 0;
  for (const String& line : SplitLines(text)) w = std::max(w, TextWidth(EffectiveFont(), line));
  width_ = static_cast<int>(std::ceil(w));
}

TQRLabel::TQRLabel(TComponent* AOwner) : TQRPrintable(AOwner) { AutoSize = true; }

void TQRLabel::SetCaption(const String& s) {
  caption_ = s;
  // While a description is being loaded, the font and AutoSize may not have been read yet, so the
  // measuring waits for Loaded.
  if (!(ComponentState() & csLoading)) FitWidth(caption_);
}

void TQRLabel::Loaded() {
  TQRPrintable::Loaded();
  FitWidth(caption_);
}

TQRDBText::TQRDBText(TComponent* AOwner) : TQRPrintable(AOwner) {}

void TQRDBText::SetDataSet(TDataSet* ds) {
  // The data set is not owned. The free notification is what lets Notification clear the pointer
  // when the data set goes first.
  if (dataSet_ == ds) return;
  if (dataSet_) dataSet_->RemoveFreeNotification(this);
  dataSet_ = ds;
  if (dataSet_) dataSet_->FreeNotification(this);
}

void TQRDBText::Notification(TComponent* AComponent, TOperation Operation) {
  TQRPrintable::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

// A closed data set or an unknown field gives an empty text. OnPrint is called in those cases too,
// with the empty value, just before the value is returned.
String TQRDBText::PrintText() {
  String value;
  if (dataSet_ && dataSet_->Active() && !DataField.empty())
    if (TField* f = dataSet_->FindField(DataField)) value = f->DisplayText();
  if (OnPrint) OnPrint(this, value);
  return value;
}

// The type comes from the bound field, whether or not the data set is open. Without a field, or
// for a field type not listed, the value counts as text.
TQRValueType TQRDBText::PrintValueType() const {
  TField* f = dataSet_ && !DataField.empty() ? dataSet_->FindField(DataField) : nullptr;
  if (!f) return qrvText;
  switch (f->DataType()) {
    case ftAutoInc:
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftCurrency: return qrvNumber;
    case ftTime: return qrvTime;
    default: return qrvText;
  }
}

TQRSysData::TQRSysData(TComponent* AOwner) : TQRPrintable(AOwner) { AutoSize = true; }

TQRValueType TQRSysData::PrintValueType() const {
  if (!Text.empty()) return qrvText;  // a caption before the value
  switch (Data) {
    case qrsTime: return qrvTime;
    case qrsDate: return qrvDate;
    case qrsDateTime: return qrvDateTime;
    case qrsPageNumber:
    case qrsDetailCount:
    case qrsDetailNo: return qrvNumber;
    default: return qrvText;
  }
}

String TQRSysData::PrintText() {
  // Dates and times as the program's format settings write them, with their
  // month and day names.
  const TDateTime now = Now();
  String value;
  TQuickRep* r = ParentReport();
  switch (Data) {
    case qrsTime: value = TimeToStr(now); break;
    case qrsDate: value = DateToStr(now); break;
    case qrsDateTime: value = DateTimeToStr(now); break;
    // Layout sets PageNumber when it starts a page, before that page's headers are printed, so a
    // header already shows its own page. Without a report the number is 0.
    case qrsPageNumber: value = IntToStr(r ? r->QRPrinter()->PageNumber : 0); break;
    case qrsReportTitle: value = r ? r->ReportTitle : String(); break;
    case qrsDetailCount:
      value = IntToStr(r && r->DataSet() && r->DataSet()->Active() ? r->DataSet()->RecordCount() : 0);
      break;
    // RecNo is the data set's current record, which the layout moves forward after each detail
    // band; a closed or missing data set gives 0.
    case qrsDetailNo: value = IntToStr(r && r->DataSet() && r->DataSet()->Active() ? r->DataSet()->RecNo() : 0); break;
  }
  return Text + value;
}

TQRShape::TQRShape(TComponent* AOwner)
    : TQRPrintable(AOwner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {}
TQRShape::~TQRShape() = default;

// ---------------------------------------------------------------- bands

TQRCustomBand::TQRCustomBand(TComponent* AOwner) : TComponent(AOwner) {}

TQRCustomBand::~TQRCustomBand() {
  // Goes through a copy, because SetParentComponent takes the printable out of printables_ during
  // the loop.
  for (TQRPrintable* p : std::vector<TQRPrintable*>(printables_)) p->SetParentComponent(nullptr);
  SetParentComponent(nullptr);
}

TComponent* TQRCustomBand::GetParentComponent() const { return report_; }

void TQRCustomBand::SetParentComponent(TComponent* Value) {
  // As for a printable, null takes the band off its report and a wrong kind of parent throws
  // before anything changes.
  auto* rep = dynamic_cast<TQuickRep*>(Value);
  if (Value && !rep) throw EFilerError(Name() + ": a band belongs on a report");
  Reparent(this, report_, rep, &TQuickRep::bands_);
}

void TQRCustomBand::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TQRPrintable* p : printables_) Proc(p);
}

TQRLoopBand::TQRLoopBand(TComponent* AOwner) : TQRCustomBand(AOwner) {}

// ---------------------------------------------------------------- report

double TQRPage::PaperWidth() const {
  // Portrait sizes in millimetres, and a paper other than Letter is taken as A4. Landscape swaps
  // the sides, so A4 is then 297 wide and 210 long; PaperLength must swap the same way.
  double w = PaperSize == Letter ? 215.9 : 210, h = PaperSize == Letter ? 279.4 : 297;
  return Orientation == poLandscape ? h : w;
}
double TQRPage::PaperLength() const {
  double w = PaperSize == Letter ? 215.9 : 210, h = PaperSize == Letter ? 279.4 : 297;
  return Orientation == poLandscape ? w : h;
}

TQuickRep::TQuickRep(TComponent* AOwner)
    : TComponent(AOwner),
      page_(std::make_unique<TQRPage>()),
      printerSettings_(std::make_unique<TQRPrinterSettings>()),
      font_(std::make_unique<TFont>()),
      qrPrinter_(std::make_unique<TQRPrinter>()) {
  DefaultReportFont(*font_);
  // RegisterReportClasses gives the same set as the default of Options, so the two must be kept in
  // step.
  Options = {FirstPageHeader};
}

TQuickRep::~TQuickRep() {
  // The bands are owned components and go with the owner's list; they must
  // not reach back into a half-destroyed report.
  for (TQRCustomBand* b : std::vector<TQRCustomBand*>(bands_)) b->SetParentComponent(nullptr);
  // Withdraws the free notification, so the data set does not later notify a report that is gone.
  SetDataSet(nullptr);
}

void TQuickRep::SetDataSet(TDataSet* ds) {
  if (dataSet_ == ds) return;
  if (dataSet_) dataSet_->RemoveFreeNotification(this);
  dataSet_ = ds;
  if (dataSet_) dataSet_->FreeNotification(this);
}

// Covers both kinds of component the report points to. Erasing from bands_ does nothing when the
// component is not a band in it.
void TQuickRep::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == dataSet_) dataSet_ = nullptr;
  bands_.erase(std::remove(bands_.begin(), bands_.end(), AComponent), bands_.end());
}

// Bands come first, then the owned components without a parent. Those that have one are left to
// that parent, so they are not passed on from here a second time.
void TQuickRep::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TQRCustomBand* b : bands_) Proc(b);
  for (int i = 0; i < ComponentCount(); ++i)
    if (!Components(i)->HasParent()) Proc(Components(i));
}

// A4 portrait with 10 mm margins leaves 190 mm, about 718 units.
double TQuickRep::PrintableWidth() const {
  return MMToUnits(page_->PaperWidth() - page_->LeftMargin - page_->RightMargin);
}
double TQuickRep::PrintableHeight() const {
  return MMToUnits(page_->PaperLength() - page_->TopMargin - page_->BottomMargin);
}

// Returns false so that a caller can store the reason and leave in one statement.
bool TQuickRep::Fail(const String& why) {
  lastError_ = why;
  return false;
}

// ---------------------------------------------------------------- layout

namespace {

// Walks the report's bands and data once and appends the finished pages to the caller's vector, so
// an object serves one Run. Positions are in units from the top of the printable area: y_ is where
// the next band goes, top_ is the place below the page's headers and footerRoom_ is what is kept
// free at the bottom. A band is rendered before it is placed, because its height depends on its
// texts.
class Layout {
public:
  Layout(TQuickRep& rep, std::vector<TQRPageOutput>& pages, bool paginate)
      : rep_(rep), pages_(pages), paginate_(paginate) {
    // Loop bands are collected in list order whatever their BandType. For the other bands the last
    // one of a type is used, and types without a case here are not printed.
    for (TQRCustomBand* b : rep.Bands()) {
      if (dynamic_cast<TQRLoopBand*>(b)) {
        loops_.push_back(b);
        continue;
      }
      switch (b->BandType) {
        case rbTitle: title_ = b; break;
        case rbPageHeader: pageHeader_ = b; break;
        case rbColumnHeader: columnHeader_ = b; break;
        case rbDetail: detail_ = b; break;
        case rbSummary: summary_ = b; break;
        case rbPageFooter: pageFooter_ = b; break;
        default: break;
      }
    }
    // Without pagination the page is in effect endless, and the data comes out on one page.
    height_ = paginate ? rep.PrintableHeight() : 1e12;
  }

  // False when the operator cancelled.
  bool Run() {
    TDataSet* ds = rep_.DataSet();
    bool hasData = ds && ds->Active();
    if (hasData) ds->First();
    // First comes before Eof, so that the question is about the whole data set and not about where
    // it last stood. A closed data set counts as empty.
    bool empty = !hasData || ds->Eof();
    // Applies only to a report that has a data set. Leaving here is a success with no pages, not a
    // failure.
    if (empty && ds && !rep_.PrintIfEmpty) return true;
    TQRPrinter& pr = *rep_.QRPrinter();
    // The page header is placed here, above the title. The first page's column header follows the
    // title, while later pages get theirs from StartPage.
    StartPage(true);
    Print(title_);
    Print(columnHeader_);
    if (detail_ && hasData) {
      // At least 1, so the percentage never divides by zero. After 3 of 8 rows Progress is 3 * 100
      // / 8 = 37.
      int total = std::max(1, ds->RecordCount()), done = 0;
      while (!ds->Eof()) {
        Print(detail_);
        ds->Next();
        pr.Progress = ++done * 100 / total;
        // Asked after each row, so a cancel takes effect within one detail band. Pages laid out so
        // far stay in the vector, and Prepare reports the failure.
        if (pr.Cancelled()) return false;
      }
    }
    for (TQRCustomBand* loop : loops_) {
      auto* lb = static_cast<TQRLoopBand*>(loop);
      // A PrintCount of 0 or less prints nothing.
      for (int i = 0; i < lb->PrintCount; ++i) {
        Print(loop);
        if (pr.Cancelled()) return false;
      }
    }
    Print(summary_);
    // Pages that are followed by another get their footer from Print at the page break; the last
    // page has no break, so its footer is made here, and only with this option.
    if (rep_.Options.Contains(LastPageFooter)) Footer();
    return !pr.Cancelled();
  }

private:
  void StartPage(bool first) {
    pages_.emplace_back();
    y_ = 0;
    // Set before the headers are printed, as their handlers and system data may read it.
    rep_.QRPrinter()->PageNumber = static_cast<int>(pages_.size());
    // The footer's set height is used, since its texts are not rendered until the page is full.
    footerRoom_ = pageFooter_ && pageFooter_->Enabled ? pageFooter_->Height : 0;
    // Headers are printed as page bands, which skip the check for a page break; otherwise a header
    // that does not fit could start pages without end.
    if (pageHeader_ && (!first || rep_.Options.Contains(FirstPageHeader))) Print(pageHeader_, true);
    if (!first) Print(columnHeader_, true);
    // Taken after the headers, so that a page holding nothing but its headers still counts as
    // empty in Print.
    top_ = y_;
  }

  void Footer() {
    if (!pageFooter_) return;
    double keep = y_;
    // Puts the footer at the bottom: with 1047 units and a footer of 40 it starts at 1007. If an
    // oversized band already reaches below that, the footer goes after it instead of over it.
    // Without pagination it follows the last band directly.
    y_ = std::max(y_, height_ - footerRoom_);
    if (!paginate_) y_ = keep;
    Print(pageFooter_, true);
  }

  // Runs the band's handlers and places it, on a new page when it does not
  // fit (unless it is the page's first band).
  void Print(TQRCustomBand* band, bool pageBand = false) {
    // A missing or disabled band takes no room, and neither of its handlers runs.
    if (!band || !band->Enabled) return;
    bool print = true;
    // Runs before Render, so what the handler changes on the band's printables shows in this
    // printing of the band.
    if (band->BeforePrint) band->BeforePrint(band, print);
    if (print) {
      TQRBandOutput out = Render(*band);
      // The comparison with top_ lets a band taller than the page be placed below the headers.
      // Without it such a band would start a new page, still not fit, and gain nothing from the
      // break.
      if (!pageBand && paginate_ && y_ + out.Height > height_ - footerRoom_ && y_ > top_) {
        Footer();
        StartPage(false);
      }
      out.Top = y_;
      y_ += out.Height;
      pages_.back().Bands.push_back(std::move(out));
    }
    // Called also when BeforePrint declined the band, with print telling which it was.
    if (band->AfterPrint) band->AfterPrint(band, print);
  }

  // Turns the band's enabled printables into output items with positions relative to the band, and
  // finds the height the band needs. PrintText runs here, and so do the OnPrint handlers.
  TQRBandOutput Render(TQRCustomBand& band) {
    TQRBandOutput out;
    out.BandType = band.BandType;
    double height = band.Height;
    for (TQRPrintable* p : band.Printables()) {
      if (!p->Enabled) continue;
      const TFont& f = p->EffectiveFont();
      if (!p->HasText()) {
        // The cast is unchecked: a printable whose HasText is false must be a TQRShape. A new kind
        // without text needs a branch of its own.
        auto* s = static_cast<TQRShape*>(p);
        TQRShapeItem item;
        item.Left = p->Left;
        item.Top = p->Top;
        item.Width = p->Width();
        item.Height = p->Height;
        item.Shape = s->Shape;
        item.PenWidth = s->Pen()->Width();
        item.PenColor = s->Pen()->Color();
        out.Shapes.push_back(item);
        continue;
      }
      TQRTextItem item;
      String text = p->PrintText();
      std::vector<String> lines = SplitLines(text);
      // Wrapping needs a fixed width. With AutoSize the width follows the text instead, so the two
      // are not combined.
      if (p->WordWrap && !p->AutoSize) {
        std::vector<String> wrapped;
        for (const String& l : lines)
          for (String& w : WrapLine(f, l, p->Width())) wrapped.push_back(std::move(w));
        lines = std::move(wrapped);
      }
      if (p->AutoSize) {
        double w = 0;
        for (const String& l : lines) w = std::max(w, TextWidth(f, l));
        // Written back to the printable, so its Width afterwards is that of the text last printed.
        p->SetWidth(static_cast<int>(std::ceil(w)));
      }
      item.Left = p->Left;
      item.Top = p->Top;
      item.Width = p->Width();
      item.Height = p->Height;
      // Several lines grow the box even without AutoStretch: three lines of 15 units in a height
      // of 17 give 45. A single line without AutoStretch keeps the set height.
      if (lines.size() > 1 || p->AutoStretch) {
        double need = static_cast<double>(lines.size()) * LineHeight(f);
        if (p->AutoStretch || lines.size() > 1) item.Height = std::max<double>(p->Height, need);
      }
      item.Lines = std::move(lines);
      item.FontName = f.Name();
      item.FontHeight = f.Height();
      item.Style = f.Style();
      item.FontColor = f.Color();
      item.Alignment = p->Alignment;
      // Clipping applies only to a text in a fixed box; the other three settings let the width or
      // the height follow the text.
      item.Clip = !p->AutoSize && !p->WordWrap && !p->AutoStretch;
      item.ValueType = p->PrintValueType();
      // The band grows to hold its lowest text: one at 30 that needs 45 makes a band of 40 into
      // 75. Shapes do not take part in this, and the band never gets lower than its set height.
      height = std::max(height, item.Top + item.Height);
      out.Texts.push_back(std::move(item));
    }
    // Texts come out from left to right whatever order they were added in; those with the same
    // Left keep their list order. Shapes stay in list order.
    std::stable_sort(out.Texts.begin(), out.Texts.end(),
                     [](const TQRTextItem& a, const TQRTextItem& b) { return a.Left < b.Left; });
    out.Height = height;
    return out;
  }

  TQuickRep& rep_;
  std::vector<TQRPageOutput>& pages_;
  bool paginate_;
  TQRCustomBand *title_ = nullptr, *pageHeader_ = nullptr, *columnHeader_ = nullptr, *detail_ = nullptr,
                *summary_ = nullptr, *pageFooter_ = nullptr;
  std::vector<TQRCustomBand*> loops_;
  double height_ = 0, y_ = 0, top_ = 0, footerRoom_ = 0;
};

}  // namespace

// Clears pages, the last error and the printer's counters, then lays the report out. True does not
// promise pages: BeforePrint may decline the report, and empty data may leave it without any.
// Failures, including exceptions from handlers or the data set, come back as false with the reason
// in lastError_.
bool TQuickRep::Prepare(std::vector<TQRPageOutput>& pages, bool paginate) {
  pages.clear();
  lastError_.clear();
  // A cancel stays: the operator may cancel before the pages are begun.
  qrPrinter_->Progress = 0;
  qrPrinter_->PageNumber = 0;
  try {
    if (qrPrinter_->Cancelled()) return Fail("cancelled");
    bool print = true;
    if (BeforePrint) BeforePrint(this, print);
    if (!print) return true;
    // Run is false only on a cancel, so the reason can be given here without asking again.
    if (!Layout(*this, pages, paginate).Run()) return Fail("cancelled");
    qrPrinter_->Progress = 100;
    if (AfterPrint) AfterPrint(this);
    return true;
  } catch (const std::exception& e) {
    // An exception may leave a page half filled, so nothing of the layout is handed on.
    pages.clear();
    return Fail(e.what());
  }
}

// Lays the report out without pagination, so page and column headers come once and not between the
// rows. The filter then gets Start, the bands in order and Finish; it is not called at all when
// the layout fails. A report without pages still gets Start and Finish.
bool TQuickRep::ExportToFilter(TQRExportFilter* Filter) {
  if (!Filter) return Fail("inget exportfilter");
  std::vector<TQRPageOutput> pages;
  if (!Prepare(pages, false)) return false;
  try {
    Filter->Start(*this);
    for (const TQRPageOutput& page : pages)
      for (const TQRBandOutput& band : page.Bands) Filter->Band(band);
    String error;
    if (!Filter->Finish(error)) return Fail(error);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return true;
}

// ---------------------------------------------------------------- registration

void RegisterReportClasses() {
  // The name lists pair with their enums by position, so a new enum value needs its name at the
  // same place. These and the registrations are static locals, which are set up on the first call
  // and not again on later ones.
  static const TNames AlignmentNames = {"taLeftJustify", "taRightJustify", "taCenter"};
  static const TNames BandTypeNames = {"rbTitle", "rbPageHeader", "rbDetail", "rbPageFooter", "rbSummary",
                                       "rbGroupHeader", "rbGroupFooter", "rbSubDetail", "rbColumnHeader",
                                       "rbOverlay", "rbChild"};
  static const TNames SysDataNames = {"qrsTime", "qrsDate", "qrsDateTime", "qrsPageNumber", "qrsReportTitle",
                                      "qrsDetailCount", "qrsDetailNo"};
  static const TNames ShapeNames = {"qrsRectangle", "qrsCircle", "qrsVertLine", "qrsHorLine", "qrsTopAndBottom",
                                    "qrsRightAndLeft"};
  static const TNames PaperNames = {"A4", "Letter"};
  static const TNames OrientationNames = {"poPortrait", "poLandscape"};
  static const TNames OptionNames = {"FirstPageHeader", "LastPageFooter", "Compression"};
  static const TNames ValueTypeNames = {"qrvText", "qrvNumber", "qrvTime", "qrvDate", "qrvDateTime"};

  static const TRegisterClass<TQRPrintable, TComponent> printable("TQRPrintable", {
      Int("Left", &TQRPrintable::Left),
      Int("Top", &TQRPrintable::Top),
      Int("Width", &TQRPrintable::Width, &TQRPrintable::SetWidth, 65),
      Int("Height", &TQRPrintable::Height, 17),
      Bool("Enabled", &TQRPrintable::Enabled, true),
      Enum("Alignment", &TQRPrintable::Alignment, AlignmentNames),
      Bool("AutoStretch", &TQRPrintable::AutoStretch),
      Bool("WordWrap", &TQRPrintable::WordWrap),
      Bool("Transparent", &TQRPrintable::Transparent, true),
      Colour("Color", &TQRPrintable::Color, clWhite),
      Object("Font", &TQRPrintable::Font),
      Bool("ParentFont", &TQRPrintable::ParentFont, &TQRPrintable::SetParentFont, true),
      Enum("ValueType", &TQRPrintable::ValueType, ValueTypeNames),
  });
  // AutoSize is registered for each text class and not on TQRPrintable, because the default
  // differs: on for labels and system data, as their constructors set it, and not for TQRDBText.
  static const TRegisterClass<TQRLabel, TQRPrintable> label("TQRLabel", {
      Bool("AutoSize", &TQRLabel::AutoSize, true),
      Text("Caption", &TQRLabel::Caption, &TQRLabel::SetCaption),
  });
  // DataSet goes through its setter, so a data set named in a description also gets the free
  // notification.
  static const TRegisterClass<TQRDBText, TQRPrintable> dbText("TQRDBText", {
      Bool("AutoSize", &TQRDBText::AutoSize),
      Ref("DataSet", &TQRDBText::DataSet, &TQRDBText::SetDataSet),
      Text("DataField", &TQRDBText::DataField),
      Event("OnPrint", &TQRDBText::OnPrint),
  });
  static const TRegisterClass<TQRSysData, TQRPrintable> sysData("TQRSysData", {
      Bool("AutoSize", &TQRSysData::AutoSize, true),
      Enum("Data", &TQRSysData::Data, SysDataNames),
      Text("Text", &TQRSysData::Text),
  });
  static const TRegisterClass<TQRShape, TQRPrintable> shape("TQRShape", {
      Enum("Shape", &TQRShape::Shape, ShapeNames),
      Object("Pen", &TQRShape::Pen),
      Object("Brush", &TQRShape::Brush),
  });
  static const TRegisterClass<TQRCustomBand, TComponent> customBand("TQRCustomBand", {
      Enum("BandType", &TQRCustomBand::BandType, BandTypeNames, rbDetail),
      Int("Height", &TQRCustomBand::Height, 40),
      Bool("Enabled", &TQRCustomBand::Enabled, true),
      Colour("Color", &TQRCustomBand::Color, clWhite),
      Event("BeforePrint", &TQRCustomBand::BeforePrint),
      Event("AfterPrint", &TQRCustomBand::AfterPrint),
  });
  // Adds no properties of its own, but needs an entry so that descriptions can name the class.
  static const TRegisterClass<TQRBand, TQRCustomBand> band("TQRBand", {});
  static const TRegisterClass<TQRLoopBand, TQRCustomBand> loop("TQRLoopBand", {
      Int("PrintCount", &TQRLoopBand::PrintCount),
  });
  // Registered with void as its base because it is not a component; a description reaches it
  // through the report's Page property. TQRPrinterSettings works the same way.
  static const TRegisterClass<TQRPage, void> page("TQRPage", {
      Enum("PaperSize", &TQRPage::PaperSize, PaperNames),
      Enum("Orientation", &TQRPage::Orientation, OrientationNames),
      Float("TopMargin", &TQRPage::TopMargin, 10),
      Float("BottomMargin", &TQRPage::BottomMargin, 10),
      Float("LeftMargin", &TQRPage::LeftMargin, 10),
      Float("RightMargin", &TQRPage::RightMargin, 10),
      Int("Columns", &TQRPage::Columns, 1),
  });
  static const TRegisterClass<TQRPrinterSettings, void> printer("TQRPrinterSettings", {
      Int("PrinterIndex", &TQRPrinterSettings::PrinterIndex, -1),
      Int("Copies", &TQRPrinterSettings::Copies, 1),
  });
  static const TRegisterClass<TQuickRep, TComponent> report("TQuickRep", {
      Ref("DataSet", &TQuickRep::DataSet, &TQuickRep::SetDataSet),
      Object("Page", &TQuickRep::Page),
      Object("PrinterSettings", &TQuickRep::PrinterSettings),
      Object("Font", &TQuickRep::Font),
      Set("Options", &TQuickRep::Options, OptionNames, TQROptions{FirstPageHeader}),
      Bool("PrintIfEmpty", &TQuickRep::PrintIfEmpty, true),
      Bool("ShowProgress", &TQuickRep::ShowProgress, true),
      Text("ReportTitle", &TQuickRep::ReportTitle),
      Text("Units", &TQuickRep::Units, "MM"),
      Event("BeforePrint", &TQuickRep::BeforePrint),
      Event("AfterPrint", &TQuickRep::AfterPrint),
  });
}

namespace {
// Linked with the report, so their descriptions find their classes.
const bool standardClasses = (AddStandardClasses(RegisterReportClasses), true);
}  // namespace
