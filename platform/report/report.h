#pragma once
// The report framework: a report is a component described like a window,
// made of bands (title, page header, column header, detail, summary, page
// footer, loop) that hold printables (labels, data texts, system data,
// shapes). It is laid out on pages and printed on the system's print queues,
// shown in a preview window, written to PDF, or handed band by band to an
// export filter (RTF, comma-separated text, Excel workbook).
//
// Sizes of bands and printables are in units of 1/96 inch; the page and its
// margins are in millimetres. Every output operation answers success or
// failure (LastError() says why); a file is written under a temporary name
// and renamed into place, so a failure leaves nothing under the chosen name.
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/classes.h"
#include "platform/runtime/rtf.h"
#include "platform/visual/graphics.h"
#include "platform/visual/printers.h"

class TDataSet;
class TQuickRep;
class TQRCustomBand;

// Millimetres to units and back.
double MMToUnits(double mm);

// ---------------------------------------------------------------- printables

// What a printed text stands for in a workbook cell: a number, a clock time
// or duration ("h:mm" or "h:mm:ss"), a date ("yyyy-mm-dd"), or a date-time
// text (a date, a date and a clock time, or a clock time alone). A text is
// typed by what it comes from, never by how it looks: a code or a personal
// number made of digits stays the text it is.
enum TQRValueType { qrvText, qrvNumber, qrvTime, qrvDate, qrvDateTime };

class TQRPrintable : public TComponent {
public:
  explicit TQRPrintable(TComponent* AOwner = nullptr);
  ~TQRPrintable() override;

  int Left = 0, Top = 0, Height = 17;
  int Width() const { return width_; }
  void SetWidth(int w) { width_ = w; }
  bool Enabled = true;
  TAlignment Alignment = taLeftJustify;
  bool AutoSize = false;     // the width follows the text (labels)
  bool AutoStretch = false;  // the height follows the lines, and the band with it
  bool WordWrap = false;
  bool Transparent = true;
  TColor Color = clWhite;
  TFont* Font() const { return font_.get(); }
  // Takes the report's font while set; changing Font clears it.
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool on);

  TQRCustomBand* ParentBand() const { return band_; }
  TQuickRep* ParentReport() const;

  // The text printed now (data texts read their field); empty for shapes.
  virtual String PrintText();
  // Set on a label that prints a computed value; text by default.
  TQRValueType ValueType = qrvText;
  // What the text printed now stands for: a data text's follows its field's
  // type (numeric, time or text), a system data's its kind, any other
  // printable's is ValueType.
  virtual TQRValueType PrintValueType() const { return ValueType; }
  virtual bool HasText() const { return true; }
  // The font in effect: the report's while ParentFont is set.
  const TFont& EffectiveFont() const;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void FitWidth(const String& text);  // AutoSize

private:
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  bool settingFont_ = false;
  int width_ = 65;
  TQRCustomBand* band_ = nullptr;
};

class TQRLabel : public TQRPrintable {
public:
  explicit TQRLabel(TComponent* AOwner = nullptr);
  const String& Caption() const { return caption_; }
  void SetCaption(const String& s);
  String PrintText() override { return caption_; }
  void Loaded() override;

private:
  String caption_;
};

using TQRLabelOnPrintEvent = std::function<void(TObject* Sender, String& Value)>;

// The text of a field of a data set, read as the band prints.
class TQRDBText : public TQRPrintable {
public:
  explicit TQRDBText(TComponent* AOwner = nullptr);
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* ds);
  String DataField;
  TQRLabelOnPrintEvent OnPrint;
  String PrintText() override;
  TQRValueType PrintValueType() const override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TDataSet* dataSet_ = nullptr;
};

enum TQRSysDataType { qrsTime, qrsDate, qrsDateTime, qrsPageNumber, qrsReportTitle, qrsDetailCount, qrsDetailNo };

class TQRSysData : public TQRPrintable {
public:
  explicit TQRSysData(TComponent* AOwner = nullptr);
  TQRSysDataType Data = qrsTime;
  String Text;  // printed before the value
  String PrintText() override;
  TQRValueType PrintValueType() const override;
};

enum TQRShapeType { qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft };

class TQRShape : public TQRPrintable {
public:
  explicit TQRShape(TComponent* AOwner = nullptr);
  ~TQRShape() override;
  TQRShapeType Shape = qrsRectangle;
  TPen* Pen() const { return pen_.get(); }
  TBrush* Brush() const { return brush_.get(); }
  String PrintText() override { return String(); }
  bool HasText() const override { return false; }

private:
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
};

// ---------------------------------------------------------------- bands

enum TQRBandType {
  rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary, rbGroupHeader, rbGroupFooter, rbSubDetail,
  rbColumnHeader, rbOverlay, rbChild
};

using TQRBandBeforePrintEvent = std::function<void(TQRCustomBand* Sender, bool& PrintBand)>;
using TQRBandAfterPrintEvent = std::function<void(TQRCustomBand* Sender, bool BandPrinted)>;

class TQRCustomBand : public TComponent {
public:
  explicit TQRCustomBand(TComponent* AOwner = nullptr);
  ~TQRCustomBand() override;

  TQRBandType BandType = rbDetail;
  int Height = 40;
  bool Enabled = true;
  TColor Color = clWhite;
  TQRBandBeforePrintEvent BeforePrint;
  TQRBandAfterPrintEvent AfterPrint;

  TQuickRep* ParentReport() const { return report_; }
  const std::vector<TQRPrintable*>& Printables() const { return printables_; }

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

private:
  friend class TQRPrintable;
  TQuickRep* report_ = nullptr;
  std::vector<TQRPrintable*> printables_;
};

class TQRBand : public TQRCustomBand {
public:
  explicit TQRBand(TComponent* AOwner = nullptr) : TQRCustomBand(AOwner) {}
};

// Printed PrintCount times after the detail rows.
class TQRLoopBand : public TQRCustomBand {
public:
  explicit TQRLoopBand(TComponent* AOwner = nullptr);
  int PrintCount = 0;
};

// ---------------------------------------------------------------- report

enum TQRPaperSize { A4, Letter };

class TQRPage : public TPersistent {
public:
  TQRPaperSize PaperSize = A4;
  TPrinterOrientation Orientation = poPortrait;
  double TopMargin = 10, BottomMargin = 10, LeftMargin = 10, RightMargin = 10;  // mm
  int Columns = 1;
  // The paper in mm, as oriented.
  double PaperWidth() const;
  double PaperLength() const;
};

class TQRPrinterSettings : public TPersistent {
public:
  int PrinterIndex = -1;  // of Printer()->Printers(); -1 the default queue
  int Copies = 1;
  String OutputFileName;  // printing into a file in place of a queue
};

// What the report is printing on: its progress and the operator's cancel.
class TQRPrinter {
public:
  int Progress = 0;  // percent
  int PageNumber = 0;
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }

private:
  friend class TQuickRep;
  bool cancelled_ = false;
};

enum TQROption { FirstPageHeader, LastPageFooter, Compression };
using TQROptions = TSet<TQROption>;

using TQRReportBeforePrintEvent = std::function<void(TQuickRep* Sender, bool& PrintReport)>;

// One band as laid out: what the export filters receive.
struct TQRTextItem {
  double Left = 0, Top = 0, Width = 0, Height = 0;  // units, within the band
  std::vector<String> Lines;
  String FontName;
  int FontHeight = -13;  // as TFont::Height
  TFontStyles Style;
  TColor FontColor = clBlack;
  TAlignment Alignment = taLeftJustify;
  bool Clip = false;  // a fixed-width text is cut at its edges
  TQRValueType ValueType = qrvText;  // the printable's, as it printed
};
struct TQRShapeItem {
  double Left = 0, Top = 0, Width = 0, Height = 0;
  TQRShapeType Shape = qrsRectangle;
  int PenWidth = 1;
  TColor PenColor = clBlack;
};
struct TQRBandOutput {
  TQRBandType BandType = rbDetail;
  double Top = 0, Height = 0;  // units, from the top margin of the page
  std::vector<TQRTextItem> Texts;  // left to right
  std::vector<TQRShapeItem> Shapes;
};
struct TQRPageOutput {
  std::vector<TQRBandOutput> Bands;
};

class TQRExportFilter;

class TQuickRep : public TComponent {
public:
  explicit TQuickRep(TComponent* AOwner = nullptr);
  ~TQuickRep() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* ds);
  TQRPage* Page() const { return page_.get(); }
  TQRPrinterSettings* PrinterSettings() const { return printerSettings_.get(); }
  TFont* Font() const { return font_.get(); }
  TQROptions Options;
  bool PrintIfEmpty = true;
  bool ShowProgress = true;  // no progress window of the framework's own is made
  String ReportTitle;
  String Units = "MM";
  TQRReportBeforePrintEvent BeforePrint;
  TNotifyEvent AfterPrint;
  TQRPrinter* QRPrinter() const { return qrPrinter_.get(); }

  std::vector<TQRCustomBand*> Bands() const { return bands_; }

  // Prints on the queue PrinterSettings name; false when it could not.
  bool Print();
  // Shows the pages in a window the operator pages through and prints from;
  // returns when the window closes. False when the pages could not be made.
  bool Preview();
  // The preview window without waiting (the caller frees it).
  class TQRPreview* CreatePreview();
  bool ExportToPDF(const String& FileName);
  bool ExportToFilter(TQRExportFilter* Filter);
  const String& LastError() const { return lastError_; }

  // Lays the report out on pages (runs the handlers); false when a handler
  // failed or the operator cancelled. Exports use one endless page.
  bool Prepare(std::vector<TQRPageOutput>& pages, bool paginate);
  // Width and height of the printable area in units.
  double PrintableWidth() const;
  double PrintableHeight() const;

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TQRCustomBand;
  friend class TQRPreview;
  bool RenderPages(const std::vector<TQRPageOutput>& pages, bool toPrinter, const String& pdfFile);
  bool Fail(const String& why);

  TDataSet* dataSet_ = nullptr;
  std::unique_ptr<TQRPage> page_;
  std::unique_ptr<TQRPrinterSettings> printerSettings_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TQRPrinter> qrPrinter_;
  std::vector<TQRCustomBand*> bands_;
  String lastError_;
};

// The preview window of a report's pages.
class TQRPreview {
public:
  TQRPreview(TQuickRep* report, std::vector<TQRPageOutput> pages);
  ~TQRPreview();
  int PageCount() const;
  int PageNumber() const;  // from 1
  void SetPageNumber(int n);
  void Show();
  // Runs until the window is closed.
  void ShowModal();
  void Close();
  // What the print button did last: true printed, false failed.
  bool LastPrintOk() const;

private:
  friend struct ReportAccess;  // the window (platform/qt_access.h)
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// ---------------------------------------------------------------- export filters

// Receives a report band by band on one endless page.
class TQRExportFilter : public TObject {
public:
  explicit TQRExportFilter(const String& FileName) : FileName_(FileName) {}
  const String& FileName() const { return FileName_; }
  // The report's title, the width of its printable area (units) and its font.
  virtual void Start(const TQuickRep& report) {}
  virtual void Band(const TQRBandOutput& band) = 0;
  // Writes the file; false with the reason in `error`.
  virtual bool Finish(String& error) = 0;

private:
  String FileName_;
};

// A rich-text document word processors read: one paragraph per band line,
// tab stops at the printables' places, bold and underline kept.
class TQRRTFExportFilter : public TQRExportFilter {
public:
  explicit TQRRTFExportFilter(const String& FileName);
  void Start(const TQuickRep& report) override;
  void Band(const TQRBandOutput& band) override;
  bool Finish(String& error) override;

private:
  TRtfDocument doc_;
  String defaultFont_;
};

// One record per band, its texts left to right, RFC 4180 quoting, UTF-8.
class TQRCommaSeparatedFilter : public TQRExportFilter {
public:
  explicit TQRCommaSeparatedFilter(const String& FileName);
  char Separator = ',';
  void Band(const TQRBandOutput& band) override;
  bool Finish(String& error) override;

private:
  String text_;
};

// An Excel workbook (.xlsx): one row per band, its texts left to right in
// the columns, bold and underline kept. A one-line text whose printable
// stands for a number, time or date (ValueType) is written as that value,
// a number with as many decimals shown as it was printed with; a text that
// does not read as its type, and every other text, is written as text.
class TQRXLSFilter : public TQRExportFilter {
public:
  explicit TQRXLSFilter(const String& FileName);
  void Start(const TQuickRep& report) override;
  void Band(const TQRBandOutput& band) override;
  bool Finish(String& error) override;

private:
  struct Row {
    TQRBandType BandType;
    std::vector<TQRTextItem> Texts;
  };
  String sheet_;
  std::vector<Row> rows_;
};

// The band's texts in lines as the eye reads them: grouped by their top,
// top to bottom, each line left to right. The export filters write one
// record (row, paragraph) per line.
std::vector<std::vector<const TQRTextItem*>> TextLines(const TQRBandOutput& band);

// RFC 4180 field quoting, shared by the filter and whoever reads its files.
String CsvField(const String& text, char separator);
