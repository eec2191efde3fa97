#include "platform/visual/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLocale>
#include <algorithm>

#include "platform/visual/graphics_qt.h"
#include "platform/visual/modaldialog.h"
#include "platform/visual/printers.h"
#include "platform/visual/qt_access.h"
#include "platform/visual/translation.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

namespace {
QString Q(const String& s) { return QString::fromStdString(s); }
String S(const QString& s) { return s.toStdString(); }

// The nearest folder that exists at or above `path`, else the user's home:
// for a folder that is missing (a fresh user has no Documents) the toolkit's
// file dialog would show the program's working folder.
QString ExistingFolder(const QString& path) {
  QFileInfo at(path);
  while (!path.isEmpty() && !at.isDir()) {
    const QString up = at.absolutePath();
    if (up == at.absoluteFilePath()) break;
    at = QFileInfo(up);
  }
  return !path.isEmpty() && at.isDir() ? at.absoluteFilePath() : QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}
}  // namespace

TCommonDialog::TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
TCommonDialog::~TCommonDialog() = default;

namespace {
// The window a dialog stands over: the modal one, else the active one.
QWidget* ParentWidget() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}
}  // namespace

// ---- open and save

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), files_(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

std::vector<String> TOpenDialog::NameFilters(const String& Filter) {
  std::vector<String> parts;
  size_t b = 0;
  for (;;) {
    size_t e = Filter.find('|', b);
    parts.push_back(Filter.substr(b, e == String::npos ? String::npos : e - b));
    if (e == String::npos) break;
    b = e + 1;
  }
  std::vector<String> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    String desc = Trim(parts[i]);
    // The description often names its patterns already: "Rich Text (*.RTF)".
    if (!desc.empty() && desc.back() == ')') {
      size_t open = desc.rfind('(');
      if (open != String::npos) desc = Trim(desc.substr(0, open));
    }
    std::vector<String> patterns;
    auto add = [&](const String& p) {
      for (const String& q : patterns)
        if (q == p) return;
      patterns.push_back(p);
    };
    size_t pb = 0;
    const String& pat = parts[i + 1];
    for (;;) {
      size_t pe = pat.find(';', pb);
      String p = Trim(pat.substr(pb, pe == String::npos ? String::npos : pe - pb));
      if (!p.empty()) {
        add(p);
        add(UpperCase(p));
        add(LowerCase(p));
      }
      if (pe == String::npos) break;
      pb = pe + 1;
    }
    String f = desc + " (";
    for (size_t k = 0; k < patterns.size(); ++k) f += (k ? " " : "") + patterns[k];
    out.push_back(f + ")");
  }
  return out;
}

namespace {
// The extension a saved name takes with the Filter's type `index` (1 is the
// first): that of the type's first pattern when it names one ("*.XLSX"),
// else none.
String TypeExtension(const String& Filter, int index) {
  size_t b = 0;
  for (int field = 0; field < 2 * index - 1; ++field) {
    b = Filter.find('|', b);
    if (b == String::npos) return String();
    ++b;
  }
  const size_t e = Filter.find('|', b);
  const String patterns = Filter.substr(b, e == String::npos ? String::npos : e - b);
  String first = Trim(patterns.substr(0, patterns.find(';')));
  if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return String();
  String ext = first.substr(2);
  if (ext.find_first_of("*?.") != String::npos) return String();
  return ext;
}

class FileDialog : public QFileDialog {
public:
  FileDialog(QWidget* parent, TOpenDialog* owner) : QFileDialog(parent), owner_(owner) {}
  void accept() override {
    bool can = true;
    if (owner_->OnCanClose) {
      QStringList sel = selectedFiles();
      if (!sel.isEmpty()) owner_->FileName = S(sel.first());
      owner_->OnCanClose(owner_, can);
    }
    if (can) QFileDialog::accept();
  }

private:
  TOpenDialog* owner_;
};
}  // namespace

bool TOpenDialog::Execute() {
  FileDialog dlg(ParentWidget(), this);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  ShowSwedishDates(dlg);
  if (!Title.empty()) dlg.setWindowTitle(Q(Title));
  dlg.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (Saving())
    dlg.setFileMode(QFileDialog::AnyFile);
  else if (Options & OpenOption(ofAllowMultiSelect))
    dlg.setFileMode(QFileDialog::ExistingFiles);
  else
    dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !(Options & OpenOption(ofOverwritePrompt)));
  dlg.setOption(QFileDialog::ReadOnly, false);
  // A name typed without an extension takes that of the type chosen, also
  // when the operator changes the type: a workbook is never named ".RTF".
  // Only a dialog with a default extension adds one at all.
  const int types = static_cast<int>(NameFilters(Filter).size());
  auto suffix = [this, types] {
    if (DefaultExt.empty()) return QString();
    const String ext = TypeExtension(Filter, FilterIndex >= 1 && FilterIndex <= types ? FilterIndex : 1);
    return Q(ext.empty() ? DefaultExt : ext);
  };
  dlg.setDefaultSuffix(suffix());

  QStringList filters;
  for (const String& f : NameFilters(Filter)) filters << Q(f);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    int i = FilterIndex - 1;
    if (i < 0 || i >= filters.size()) i = 0;
    dlg.selectNameFilter(filters[i]);
  }

  QFileInfo given(Q(FileName));
  QString dir = Q(InitialDir);
  if (!FileName.empty() && given.path() != "." && !given.path().isEmpty()) dir = given.path();
  if (!dir.isEmpty()) dlg.setDirectory(ExistingFolder(dir));
  if (!FileName.empty()) dlg.selectFile(given.fileName());

  QObject::connect(&dlg, &QFileDialog::currentChanged, [this](const QString& path) {
    FileName = S(path);
    if (OnSelectionChange) OnSelectionChange(this);
  });
  QObject::connect(&dlg, &QFileDialog::directoryEntered, [this](const QString&) {
    if (OnFolderChange) OnFolderChange(this);
  });
  QObject::connect(&dlg, &QFileDialog::filterSelected, [this, filters, &dlg, suffix](const QString& f) {
    FilterIndex = static_cast<int>(filters.indexOf(f)) + 1;
    if (OnTypeChange) OnTypeChange(this);
    dlg.setDefaultSuffix(suffix());
  });

  String before = FileName;
  if (OnShow) OnShow(this);
  bool ok = ExecModalDialog(dlg) == QDialog::Accepted;
  if (ok) {
    files_->Clear();
    for (const QString& f : dlg.selectedFiles()) files_->Add(S(f));
    FileName = files_->Count() ? (*files_)[0] : String();
    if (!filters.isEmpty()) FilterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
  } else {
    // Browsing without a choice leaves the name as it was.
    FileName = before;
  }
  if (OnClose) OnClose(this);
  return ok;
}

// ---- find


struct TFindDialog::Impl {
  QDialog* box = nullptr;
  QLineEdit* text = nullptr;
  QCheckBox* wholeWord = nullptr;
  QCheckBox* matchCase = nullptr;
  QGroupBox* direction = nullptr;
  QRadioButton* up = nullptr;
  QRadioButton* down = nullptr;
  QPushButton* findNext = nullptr;
  ~Impl() { delete box; }
};

TFindDialog::TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner), d_(std::make_unique<Impl>()) {}
TFindDialog::~TFindDialog() = default;

struct DialogsAccess {
  static QWidget* Box(const TFindDialog* d) { return d->d_->box; }
};

QWidget* FindDialogBox(const TFindDialog* d) { return DialogsAccess::Box(d); }

void TFindDialog::SetFindText(const String& v) {
  findText_ = v;
  if (d_->text) d_->text->setText(Q(v));
}

bool TFindDialog::Execute() {
  if (!d_->box) {
    // The system's own texts, as its Swedish find box has them.
    auto* box = new QDialog(ParentWidget(), Qt::Dialog);
    box->setObjectName("FindDialog");
    box->setWindowTitle(QString::fromUtf8("Sök"));
    auto* label = new QLabel(QString::fromUtf8("Sök &efter:"));
    d_->text = new QLineEdit;
    label->setBuddy(d_->text);
    d_->wholeWord = new QCheckBox(QString::fromUtf8("Endast &hela ord"));
    d_->matchCase = new QCheckBox(QString::fromUtf8("Matcha &gemener/VERSALER"));
    d_->direction = new QGroupBox(QString::fromUtf8("Riktning"));
    d_->up = new QRadioButton(QString::fromUtf8("&Upp"));
    d_->down = new QRadioButton(QString::fromUtf8("&Ned"));
    auto* dirLayout = new QHBoxLayout(d_->direction);
    dirLayout->addWidget(d_->up);
    dirLayout->addWidget(d_->down);
    d_->findNext = new QPushButton(QString::fromUtf8("Sök &nästa"));
    d_->findNext->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("Avbryt"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(label, 0, 0);
    grid->addWidget(d_->text, 0, 1, 1, 2);
    grid->addWidget(d_->findNext, 0, 3);
    grid->addWidget(d_->wholeWord, 1, 0, 1, 2);
    grid->addWidget(d_->direction, 1, 2, 2, 1);
    grid->addWidget(cancel, 1, 3);
    grid->addWidget(d_->matchCase, 2, 0, 1, 2);
    QObject::connect(d_->text, &QLineEdit::textChanged,
                     [this](const QString& t) { d_->findNext->setEnabled(!t.isEmpty()); });
    QObject::connect(d_->findNext, &QPushButton::clicked, [this] {
      findText_ = S(d_->text->text());
      Options &= ~(FindOption(frDown) | FindOption(frMatchCase) | FindOption(frWholeWord));
      Options |= FindOption(frFindNext);
      if (d_->down->isChecked()) Options |= FindOption(frDown);
      if (d_->matchCase->isChecked()) Options |= FindOption(frMatchCase);
      if (d_->wholeWord->isChecked()) Options |= FindOption(frWholeWord);
      if (OnFind) OnFind(this);
    });
    QObject::connect(cancel, &QPushButton::clicked, [this] { CloseDialog(); });
    QObject::connect(box, &QDialog::rejected, [this] {
      if (OnClose) OnClose(this);
    });
    d_->box = box;
  }
  auto has = [this](TFindOption o) { return (Options & FindOption(o)) != 0; };
  d_->text->setText(Q(findText_));
  d_->text->selectAll();
  d_->findNext->setEnabled(!findText_.empty());
  d_->wholeWord->setChecked(has(frWholeWord));
  d_->wholeWord->setVisible(!has(frHideWholeWord));
  d_->wholeWord->setEnabled(!has(frDisableWholeWord));
  d_->matchCase->setChecked(has(frMatchCase));
  d_->matchCase->setVisible(!has(frHideMatchCase));
  d_->matchCase->setEnabled(!has(frDisableMatchCase));
  d_->down->setChecked(has(frDown));
  d_->up->setChecked(!has(frDown));
  d_->direction->setVisible(!has(frHideUpDown));
  d_->direction->setEnabled(!has(frDisableUpDown));
  if (Left >= 0 && Top >= 0) d_->box->move(Left, Top);
  bool wasVisible = d_->box->isVisible();
  if (!wasVisible && OnShow) OnShow(this);
  d_->box->show();
  d_->box->raise();
  d_->box->activateWindow();
  return true;
}

void TFindDialog::CloseDialog() {
  if (d_->box && d_->box->isVisible()) d_->box->reject();
}

// ---- colour and font

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner), custom_(std::make_unique<TStringList>()) {}
TColorDialog::~TColorDialog() = default;

namespace {
// Custom colour slot of an entry "ColorA=..." (A..P), or -1.
int CustomSlot(const String& name) {
  if (name.size() != 6 || UpperCase(name.substr(0, 5)) != "COLOR") return -1;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[5])));
  return c >= 'A' && c <= 'P' ? c - 'A' : -1;
}

// A stored value the way the system's colour box reads it: a colour number;
// what is no colour (FFFFFFFF) shows as white.
QColor CustomValue(const String& hex) {
  char* end = nullptr;
  unsigned long v = std::strtoul(hex.c_str(), &end, 16);
  if (hex.empty() || *end) return Qt::white;
  if (v > 0xFFFFFF) return Qt::white;
  return ColorToQColor(static_cast<TColor>(v));
}
}  // namespace

bool TColorDialog::Execute() {
  QColorDialog dlg(ParentWidget());
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  dlg.setCurrentColor(ColorToQColor(Color));
  // Qt keeps the custom colours for the whole program: each dialog sets its own.
  std::vector<QColor> before(16, Qt::white);
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, Qt::white);
  for (int i = 0; i < custom_->Count(); ++i) {
    int slot = CustomSlot(custom_->Names(i));
    if (slot < 0) continue;
    before[static_cast<size_t>(slot)] = CustomValue(custom_->Values(custom_->Names(i)));
    QColorDialog::setCustomColor(slot, before[static_cast<size_t>(slot)]);
  }
  if (OnShow) OnShow(this);
  bool ok = ExecModalDialog(dlg) == QDialog::Accepted;
  if (ok) {
    Color = QRgbToColor(dlg.selectedColor().rgb());
    for (int slot = 0; slot < 16; ++slot) {
      QColor now = QColorDialog::customColor(slot);
      if (now.rgb() == before[static_cast<size_t>(slot)].rgb()) continue;  // untouched: kept as written
      String name = "Color" + String(1, static_cast<char>('A' + slot));
      String value = Format("%.6X", static_cast<unsigned>(QRgbToColor(now.rgb())));
      int i = 0;
      while (i < custom_->Count() && !SameText(custom_->Names(i), name)) ++i;
      if (i < custom_->Count())
        custom_->Put(i, name + "=" + value);
      else
        custom_->Add(name + "=" + value);
    }
  }
  if (OnClose) OnClose(this);
  return ok;
}

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), font_(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
  QFontDialog dlg(FontToQFont(*font_), ParentWidget());
  dlg.setOption(QFontDialog::DontUseNativeDialog);
  if (OnShow) OnShow(this);
  bool ok = ExecModalDialog(dlg) == QDialog::Accepted;
  if (ok) {
    QFont f = dlg.selectedFont();
    font_->SetName(S(f.family()));
    if (f.pointSize() > 0) {
      int size = f.pointSize();
      if (Options & (1u << fdLimitSize)) {
        if (MinFontSize > 0) size = std::max(size, MinFontSize);
        if (MaxFontSize > 0) size = std::min(size, MaxFontSize);
      }
      font_->SetSize(size);
    }
    TFontStyles st;
    if (f.bold()) st.Include(fsBold);
    if (f.italic()) st.Include(fsItalic);
    if (f.underline()) st.Include(fsUnderline);
    if (f.strikeOut()) st.Include(fsStrikeOut);
    font_->SetStyle(st);
  }
  if (OnClose) OnClose(this);
  return ok;
}

// ---- print

QPrinter* DialogPrinter() {
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
  return printer;
}

namespace {
// A report's name as a PDF file's: no folder separators or characters a
// file name may not hold elsewhere, and the extension.
QString ProposedPdfName(const String& name) {
  QString n = name.empty() ? QStringLiteral("print") : Q(name);
  for (QChar& c : n)
    if (QStringLiteral("\\/:*?<>|").contains(c)) c = u'_';
  if (!n.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) n += QStringLiteral(".pdf");
  return n;
}

// The folder a print into a file starts in: the one given, else the user's
// documents, never the program's working folder.
QString PrintFileFolder(const String& given) {
  QString folder =
      ExistingFolder(given.empty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : Q(given));
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}
}  // namespace

namespace {

// The locale whose decimal point is that of the program's format settings,
// so that the toolkit's number fields (the paper's size and margins in the
// printer properties) write numbers as the rest of the program does.
QLocale FormatLocale() {
  const char32_t point = FormatSettings.DecimalSeparator;
  const QString wanted = QString::fromUcs4(&point, 1);
  for (const QLocale& l : {QLocale(QLocale::Swedish, QLocale::Sweden), QLocale::system(),
                           QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::c()})
    if (l.decimalPoint() == wanted) return l;
  return QLocale(QLocale::Swedish, QLocale::Sweden);
}

// What the program changes on the toolkit's print dialog while it runs: the
// PDF file target under the program's name for it, the number format of the
// dialog and of the windows it opens (printer properties), and, for the
// printer setup, its title and accept button.
class PrintDialogLook : public QObject {
public:
  PrintDialogLook(QPrintDialog& dialog, bool setup) : dialog_(dialog), setup_(setup), locale_(FormatLocale()) {
    dialog_.setLocale(locale_);
    qApp->installEventFilter(this);
  }
  ~PrintDialogLook() override { qApp->removeEventFilter(this); }
  PrintDialogLook(const PrintDialogLook&) = delete;
  PrintDialogLook& operator=(const PrintDialogLook&) = delete;

  // The toolkit lists its file target last; the program's printer object
  // knows it by the name the operator sees.
  static void NamePdfTarget(QPrintDialog& dialog) {
    if (auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers")); list && list->count() > 0)
      list->setItemText(list->count() - 1, QString::fromUtf8(TPrinter::PdfTargetName()));
  }

private:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (w == &dialog_) {
      NamePdfTarget(dialog_);
      if (setup_) {
        // A setup chooses the printer; it prints nothing.
        dialog_.setWindowTitle(QString::fromUtf8("Skrivarinställningar"));
        if (auto* box = dialog_.findChild<QDialogButtonBox*>())
          if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
      }
    } else if (w->isWindow()) {
      // A window of the dialog's own takes the toolkit's default locale, not
      // its parent's.
      for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == &dialog_) {
          w->setLocale(locale_);
          break;
        }
    }
    return false;
  }
  QPrintDialog& dialog_;
  bool setup_;
  QLocale locale_;
};

}  // namespace

TPrintDialog::TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
TPrintDialog::~TPrintDialog() = default;

bool TPrintDialog::Execute() {
  QPrinter* printer = DialogPrinter();
  int lo = std::max(1, MinPage), hi = std::max(lo, MaxPage);
  // The dialog takes its first values from the printer as it is made.
  printer->setCopyCount(std::max(1, Copies));
  printer->setCollateCopies(Collate);
  if (PrintRange == prPageNums && (Options & PrintOption(poPageNums)) && FromPage > 0) {
    printer->setPrintRange(QPrinter::PageRange);
    printer->setFromTo(std::clamp(FromPage, lo, hi), std::clamp(std::max(FromPage, ToPage), lo, hi));
  } else if (PrintRange == prSelection && (Options & PrintOption(poSelection))) {
    printer->setPrintRange(QPrinter::Selection);
  } else {
    printer->setPrintRange(QPrinter::AllPages);
  }
  QPrintDialog dlg(printer, ParentWidget());
  QAbstractPrintDialog::PrintDialogOptions o = QAbstractPrintDialog::PrintShowPageSize;
  if (Options & PrintOption(poPageNums)) o |= QAbstractPrintDialog::PrintPageRange;
  if (Options & PrintOption(poSelection)) o |= QAbstractPrintDialog::PrintSelection;
  // The PDF file target is a printer of its own here, listed on every
  // machine: without a print queue it is the only one, and chosen.
  o |= QAbstractPrintDialog::PrintToFile;
  o |= QAbstractPrintDialog::PrintCollateCopies;
  dlg.setOptions(o);
  if (MaxPage > 0) dlg.setMinMax(lo, hi);
  // Every print into a file proposes its own report's name in the folder of
  // the last one, never the file printed last: a report does not overwrite
  // another's file unless the operator says so.
  const QString folder = PrintFileFolder(FileFolder);
  const QString proposed = folder + ProposedPdfName(ProposedFileName);
  if (auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("filename"))) name->setText(proposed);
  PrintDialogLook look(dlg, false);
  if (OnShow) OnShow(this);
  bool ok = ExecModalDialog(dlg) == QDialog::Accepted;
  // Printing into a PDF file needs the file's name.
  if (ok && printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty()) {
    // The layer's own save dialog, as every file the program asks for: the
    // system's may be one that never shows under some window managers.
    TSaveDialog save(nullptr);
    save.Filter = "PDF (*.pdf)|*.pdf";
    save.DefaultExt = "pdf";
    save.InitialDir = S(folder);
    save.FileName = S(proposed);
    save.Options |= OpenOption(ofOverwritePrompt);
    if (!save.Execute()) {
      ok = false;
    } else {
      const QString file = Q(save.FileName);
      printer->setOutputFileName(file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? file : file + ".pdf");
    }
  }
  if (ok) {
    Copies = printer->copyCount();
    Collate = printer->collateCopies();
    switch (printer->printRange()) {
      case QPrinter::PageRange:
        PrintRange = prPageNums;
        FromPage = printer->fromPage();
        ToPage = printer->toPage();
        break;
      case QPrinter::Selection: PrintRange = prSelection; break;
      default: PrintRange = prAllPages; break;
    }
    PrintToFile = !printer->outputFileName().isEmpty();
    if (PrintToFile) FileFolder = S(QFileInfo(printer->outputFileName()).absolutePath()) + "/";
  }
  if (OnClose) OnClose(this);
  return ok;
}

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
TPrinterSetupDialog::~TPrinterSetupDialog() = default;

bool TPrinterSetupDialog::Execute() {
  // The system's print dialog on the program's printer, without a page
  // range: it applies the choices to the printer only when accepted.
  QPrintDialog dlg(DialogPrinter(), ParentWidget());
  dlg.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
  PrintDialogLook look(dlg, true);
  if (OnShow) OnShow(this);
  bool ok = ExecModalDialog(dlg) == QDialog::Accepted;
  if (OnClose) OnClose(this);
  return ok;
}

// ---- descriptions

namespace {
const TNames OpenOptionNames = {
    "ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp", "ofNoValidate",
    "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist", "ofFileMustExist", "ofCreatePrompt",
    "ofShareAware", "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames",
    "ofOldStyleDialog", "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing"};
const TNames FindOptionNames = {
    "frDown", "frFindNext", "frHideMatchCase", "frHideWholeWord", "frHideUpDown", "frMatchCase",
    "frDisableMatchCase", "frDisableUpDown", "frDisableWholeWord", "frReplace", "frReplaceAll",
    "frWholeWord", "frShowHelp"};
const TNames FontOptionNames = {
    "fdAnsiOnly", "fdTrueTypeOnly", "fdEffects", "fdFixedPitchOnly", "fdForceFontExist", "fdNoFaceSel",
    "fdNoOEMFonts", "fdNoSimulations", "fdNoSizeSel", "fdNoStyleSel", "fdNoVectorFonts", "fdShowHelp",
    "fdWysiwyg", "fdLimitSize", "fdScalableOnly", "fdApplyButton"};
}  // namespace

void RegisterDialogsClasses() {
  static const TRegisterClass<TCommonDialog, TComponent> common("TCommonDialog", {
      Bool("Ctl3D", &TCommonDialog::Ctl3D, true),
      Int("HelpContext", &TCommonDialog::HelpContext),
      Event("OnShow", &TCommonDialog::OnShow),
      Event("OnClose", &TCommonDialog::OnClose),
  });
  static const TRegisterClass<TOpenDialog, TCommonDialog> open("TOpenDialog", {
      Text("DefaultExt", &TOpenDialog::DefaultExt),
      Text("FileName", &TOpenDialog::FileName),
      Text("Filter", &TOpenDialog::Filter),
      Int("FilterIndex", &TOpenDialog::FilterIndex, 1),
      Text("InitialDir", &TOpenDialog::InitialDir),
      Set("Options", &TOpenDialog::Options, OpenOptionNames,
          OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing)),
      Text("Title", &TOpenDialog::Title),
      Event("OnSelectionChange", &TOpenDialog::OnSelectionChange),
      Event("OnFolderChange", &TOpenDialog::OnFolderChange),
      Event("OnTypeChange", &TOpenDialog::OnTypeChange),
      Event("OnCanClose", &TOpenDialog::OnCanClose),
  });
  static const TRegisterClass<TSaveDialog, TOpenDialog> save("TSaveDialog", {});
  static const TRegisterClass<TColorDialog, TCommonDialog> colour("TColorDialog", {
      Colour("Color", &TColorDialog::Color, clBlack),
      Object("CustomColors", &TColorDialog::CustomColors),
      Set("Options", &TColorDialog::Options,
          {"cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor", "cdAnyColor"}),
  });
  static const TRegisterClass<TFontDialog, TCommonDialog> font("TFontDialog", {
      Object("Font", &TFontDialog::Font),
      Set("Options", &TFontDialog::Options, FontOptionNames, 1u << fdEffects),
      Int("MinFontSize", &TFontDialog::MinFontSize),
      Int("MaxFontSize", &TFontDialog::MaxFontSize),
  });
  static const TRegisterClass<TFindDialog, TCommonDialog> find("TFindDialog", {
      Text("FindText", &TFindDialog::FindText, &TFindDialog::SetFindText),
      Set("Options", &TFindDialog::Options, FindOptionNames, FindOption(frDown)),
      Int("Left", &TFindDialog::Left, -1),
      Int("Top", &TFindDialog::Top, -1),
      Event("OnFind", &TFindDialog::OnFind),
  });
  static const TRegisterClass<TPrinterSetupDialog, TCommonDialog> printerSetup("TPrinterSetupDialog", {});
  static const TRegisterClass<TPrintDialog, TCommonDialog> print("TPrintDialog", {
      Bool("Collate", &TPrintDialog::Collate),
      Int("Copies", &TPrintDialog::Copies, 1),
      Int("FromPage", &TPrintDialog::FromPage),
      Int("ToPage", &TPrintDialog::ToPage),
      Int("MinPage", &TPrintDialog::MinPage),
      Int("MaxPage", &TPrintDialog::MaxPage),
      Set("Options", &TPrintDialog::Options,
          {"poPrintToFile", "poPageNums", "poSelection", "poWarning", "poHelp", "poDisablePrintToFile"}),
      Enum("PrintRange", &TPrintDialog::PrintRange, {"prAllPages", "prSelection", "prPageNums"}),
      Bool("PrintToFile", &TPrintDialog::PrintToFile),
  });
}

