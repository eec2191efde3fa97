#include "platform/visual/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <map>
#include <QThread>
#include <QTimer>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTreeView>
#include <algorithm>
#include <deque>
#include <set>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/runtime/formfile.h"
#include "platform/visual/forms.h"
#include "platform/visual/printers.h"
#include "platform/visual/qt_access.h"
#include "tests/support/printanswer.h"
#include "tests/support/testsupport.h"

namespace {

// Runs each step on the modal window on top once it is there; a step answers
// false to wait for a later window. Whatever is left open at the end is
// cancelled, so a broken dialog cannot hang the test.
class ModalScript {
public:
  using Step = std::function<bool(QWidget* top)>;
  explicit ModalScript(std::vector<Step> steps)
      : steps_(steps.begin(), steps.end()), base_(QThread::currentThread()->loopLevel()) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  bool Done() const { return steps_.empty(); }

private:
  void Tick() {
    QWidget* top = QApplication::activeModalWidget();
    if (!top) return;
    // A window that closed leaves its nested event loop only after this
    // tick: act only when the innermost loop is that of the window on top,
    // else a step meant for the window below would run inside the closing
    // window's loop (and a name accepted there be rejected at once).
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->isModal()) ++shown;
    if (QThread::currentThread()->loopLevel() - base_ != shown && ++waits_ < 300) return;
    if (steps_.empty() || ++ticks_ > 500) {
      if (auto* d = qobject_cast<QDialog*>(top)) d->reject();
      return;
    }
    if (steps_.front()(top)) steps_.pop_front();
  }
  std::deque<Step> steps_;
  int base_;
  QTimer timer_;
  int ticks_ = 0;
  int waits_ = 0;
};

ModalScript::Step TypeNameAndAccept(const QString& name) {
  return [name](QWidget* top) {
    auto* fd = qobject_cast<QFileDialog*>(top);
    if (!fd) return false;
    // Typed into the name field, nothing picked in the list. selectFile
    // alone would not do: it leaves the field as it is while the field has
    // the focus, so once the dialog came up focused the previous name stayed
    // and was accepted. It still clears what the list has selected.
    auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
    if (!edit) return false;
    fd->selectFile(name);
    edit->setText(name);
    QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
    return true;
  };
}

ModalScript::Step AnswerPrompt(QMessageBox::StandardButton answer, QString* text) {
  return [answer, text](QWidget* top) {
    auto* box = qobject_cast<QMessageBox*>(top);
    if (!box) return false;
    *text = box->text();
    box->button(answer)->click();
    return true;
  };
}

}  // namespace

TEST(SaveDialog, OverwritePromptKeepsTheDialogOpenUntilTheOperatorAgrees) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "Rapport.RTF", "old");
  TSaveDialog d;
  d.Filter = "Rich Text (*.RTF)|*.RTF";
  d.DefaultExt = "RTF";
  d.InitialDir = dir.str();
  d.Options |= OpenOption(ofOverwritePrompt);

  // "No" at the prompt returns to the dialog; a new name then closes it.
  QString prompt;
  {
    ModalScript script({TypeNameAndAccept("Rapport"), AnswerPrompt(QMessageBox::No, &prompt),
                        TypeNameAndAccept("Ny")});
    ASSERT_TRUE(d.Execute());
    EXPECT_TRUE(script.Done());
  }
  EXPECT_TRUE(prompt.contains("Rapport.RTF"));
  EXPECT_EQ(d.FileName, (dir.path() / "Ny.RTF").string());

  // "Yes" takes the existing file.
  {
    ModalScript script({TypeNameAndAccept("Rapport"), AnswerPrompt(QMessageBox::Yes, &prompt)});
    ASSERT_TRUE(d.Execute());
  }
  EXPECT_EQ(d.FileName, (dir.path() / "Rapport.RTF").string());
  EXPECT_EQ(d.Files()->Count(), 1);

  // Without the option an existing file is taken without a question.
  d.Options &= ~OpenOption(ofOverwritePrompt);
  {
    ModalScript script({TypeNameAndAccept("Rapport")});
    ASSERT_TRUE(d.Execute());
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(d.FileName, (dir.path() / "Rapport.RTF").string());
}

TEST(SaveDialog, CancelKeepsTheFileNameAndReportsFalse) {
  testsupport::TempDir dir;
  TSaveDialog d;
  d.InitialDir = dir.str();
  d.FileName = "keep.rtf";
  ModalScript script({[](QWidget* top) {
    auto* fd = qobject_cast<QFileDialog*>(top);
    if (fd) fd->reject();
    return fd != nullptr;
  }});
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.FileName, "keep.rtf");
}

TEST(OpenDialog, FiltersMatchBothCasesAndDropRepeatedPatterns) {
  EXPECT_EQ(TOpenDialog::NameFilters("Rich Text (*.RTF)|*.RTF|Wav|*.wav;*.Wav|All|*.*"),
            (std::vector<String>{"Rich Text (*.RTF *.rtf)", "Wav (*.wav *.WAV *.Wav)", "All (*.*)"}));
  EXPECT_TRUE(TOpenDialog::NameFilters("").empty());
}

TEST(OpenDialog, SelectionChangesReachTheWindowWhileOpen) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "a.wav", "x");
  TOpenDialog d;
  d.InitialDir = dir.str();
  d.Filter = "Wav|*.wav";
  std::vector<String> seen;
  d.OnSelectionChange = [&](TObject*) { seen.push_back(d.FileName); };
  ModalScript script({[&](QWidget* top) {
    auto* fd = qobject_cast<QFileDialog*>(top);
    if (!fd) return false;
    // The operator clicks the file once the folder has been listed.
    auto* view = fd->findChild<QListView*>("listView");
    QModelIndex root = view->rootIndex();
    if (view->model()->rowCount(root) == 0) return false;
    view->setCurrentIndex(view->model()->index(0, 0, root));
    QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
    return true;
  }});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName, (dir.path() / "a.wav").string());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (dir.path() / "a.wav").string());
}

TEST(FindDialog, StaysOpenAndReportsEachSearchWithItsOptions) {
  TFindDialog d;
  d.Options = FindOption(frDown) | FindOption(frHideWholeWord) | FindOption(frHideUpDown);
  d.SetFindText("Ann");
  std::vector<std::pair<String, TFindOptions>> finds;
  int closed = 0;
  d.OnFind = [&](TObject*) { finds.emplace_back(d.FindText(), d.Options); };
  d.OnClose = [&](TObject*) { ++closed; };
  EXPECT_TRUE(d.Execute());
  QWidget* box = FindDialogBox(&d);
  ASSERT_TRUE(box && box->isVisible());
  auto* edit = box->findChild<QLineEdit*>();
  EXPECT_EQ(edit->text(), "Ann");
  QPushButton* next = nullptr;
  for (auto* b : box->findChildren<QPushButton*>())
    if (b->isDefault()) next = b;
  ASSERT_NE(next, nullptr);

  edit->setText("Öberg");
  next->click();
  next->click();
  ASSERT_EQ(finds.size(), 2u);
  EXPECT_EQ(finds[0].first, "Öberg");
  EXPECT_TRUE(finds[0].second & FindOption(frFindNext));
  EXPECT_TRUE(finds[0].second & FindOption(frDown));
  EXPECT_FALSE(finds[0].second & FindOption(frMatchCase));
  EXPECT_TRUE(box->isVisible());

  edit->clear();
  EXPECT_FALSE(next->isEnabled());
  d.CloseDialog();
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(closed, 1);
}

TEST(ColorDialog, ChosenColourAndTouchedCustomColoursComeBack) {
  TColorDialog d;
  d.Color = clRed;
  d.CustomColors()->SetText("ColorA=FFFFFFFF\nColorB=FF0000\n");
  QColor shown;
  QColor slotB;
  ModalScript script({[&](QWidget* top) {
    auto* cd = qobject_cast<QColorDialog*>(top);
    if (!cd) return false;
    shown = cd->currentColor();
    slotB = QColorDialog::customColor(1);
    cd->setCurrentColor(QColor(0x12, 0x34, 0x56));
    QColorDialog::setCustomColor(2, QColor(0, 255, 0));
    QMetaObject::invokeMethod(cd, "accept", Qt::QueuedConnection);
    return true;
  }});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(shown, QColor(255, 0, 0));
  EXPECT_EQ(slotB, QColor(0, 0, 255));  // BBGGRR: FF0000 is blue
  EXPECT_EQ(d.Color, static_cast<TColor>(0x563412));
  // Untouched entries keep their text; the one the operator set is added.
  EXPECT_EQ(d.CustomColors()->Text(), "ColorA=FFFFFFFF\nColorB=FF0000\nColorC=00FF00\n");
}

TEST(PrintDialog, ShowsTheProgramsRangeAndCopiesAndReturnsTheOperatorsChoice) {
  TPrintDialog d;
  d.Options = PrintOption(poPageNums);
  d.MinPage = 1;
  d.MaxPage = 9;
  d.PrintRange = prPageNums;
  d.FromPage = 2;
  d.ToPage = 4;
  d.Copies = 2;
  int shownFrom = 0, shownTo = 0, shownCopies = 0;
  {
    ModalScript script({[&](QWidget* top) {
      auto* pd = qobject_cast<QPrintDialog*>(top);
      if (!pd) return false;
      auto* from = pd->findChild<QSpinBox*>("from");
      auto* to = pd->findChild<QSpinBox*>("to");
      auto* copies = pd->findChild<QSpinBox*>("copies");
      if (!from || !to || !copies) {
        pd->reject();
        return true;
      }
      shownFrom = from->value();
      shownTo = to->value();
      shownCopies = copies->value();
      to->setValue(5);
      copies->setValue(3);
      QMetaObject::invokeMethod(pd, "accept", Qt::QueuedConnection);
      return true;
    },
                         // Should it ask for the name of the PDF file it prints into.
                         TypeNameAndAccept(QDir::temp().filePath("vr-print-dialog-test.pdf"))});
    ASSERT_TRUE(d.Execute());
  }
  EXPECT_EQ(shownFrom, 2);
  EXPECT_EQ(shownTo, 4);
  EXPECT_EQ(shownCopies, 2);
  EXPECT_EQ(d.PrintRange, prPageNums);
  EXPECT_EQ(d.FromPage, 2);
  EXPECT_EQ(d.ToPage, 5);
  EXPECT_EQ(d.Copies, 3);

  ModalScript cancel({[](QWidget* top) {
    auto* pd = qobject_cast<QPrintDialog*>(top);
    if (pd) pd->reject();
    return pd != nullptr;
  }});
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.Copies, 3);
}

// A save dialog whose folder is missing (a fresh user has no Documents)
// starts in the nearest folder above it, not in the program's working folder.
TEST(SaveDialog, AMissingStartFolderShowsTheNearestOneAboveIt) {
  testsupport::TempDir dir;
  TSaveDialog d;
  d.InitialDir = (dir.path() / "Documents" / "Rapporter").string();
  QString shown;
  ModalScript script({[&](QWidget* top) {
    auto* fd = qobject_cast<QFileDialog*>(top);
    if (!fd) return false;
    shown = fd->directory().absolutePath();
    fd->reject();
    return true;
  }});
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(shown.toStdString(), dir.str());
}

// A print into a file asks for the file in the folder given, and hands back
// the folder the operator chose, so the next one starts there.
TEST(PrintDialog, APrintIntoAFileStartsInItsFolderAndHandsBackTheChosenOne) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.path() / "ut");
  Printer()->SetFileName("");
  TPrintDialog d;
  d.FileFolder = dir.str();
  QString shown;
  ModalScript script({[&](QWidget* top) {
    auto* pd = qobject_cast<QPrintDialog*>(top);
    if (!pd) return false;
    auto* list = pd->findChild<QComboBox*>("printers");
    auto* name = pd->findChild<QLineEdit*>("filename");
    if (!list || !name) {
      pd->reject();
      return true;
    }
    list->setCurrentIndex(list->count() - 1);
    shown = QFileInfo(name->text()).absolutePath();
    name->setText(QString::fromStdString((dir.path() / "ut" / "lista.pdf").string()));
    QMetaObject::invokeMethod(pd, "accept", Qt::QueuedConnection);
    return true;
  }});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(shown.toStdString(), dir.str());
  EXPECT_TRUE(d.PrintToFile);
  EXPECT_EQ(d.FileFolder, (dir.path() / "ut").string() + "/");
  Printer()->SetFileName("");
}

// The printer setup works on the program's printer: copies and orientation
// chosen there stay with it on OK, and nothing changes on Cancel. It offers
// no page range.
TEST(PrinterSetupDialog, KeepsTheChoicesOnOkOnly) {
  TPrinterSetupDialog d;
  Printer()->SetCopies(2);
  Printer()->SetOrientation(poLandscape);
  int shownCopies = 0;
  bool range = true;
  {
    ModalScript script({[&](QWidget* top) {
      auto* pd = qobject_cast<QPrintDialog*>(top);
      if (!pd) return false;
      auto* copies = pd->findChild<QSpinBox*>("copies");
      range = pd->testOption(QAbstractPrintDialog::PrintPageRange);
      if (!copies) {
        pd->reject();
        return true;
      }
      shownCopies = copies->value();
      copies->setValue(4);
      QMetaObject::invokeMethod(pd, "accept", Qt::QueuedConnection);
      return true;
    }});
    ASSERT_TRUE(d.Execute());
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(shownCopies, 2);
  EXPECT_FALSE(range);
  EXPECT_EQ(Printer()->Copies(), 4);
  EXPECT_EQ(Printer()->Orientation(), poLandscape);

  ModalScript cancel({[](QWidget* top) {
    auto* pd = qobject_cast<QPrintDialog*>(top);
    if (!pd) return false;
    if (auto* copies = pd->findChild<QSpinBox*>("copies")) copies->setValue(9);
    pd->reject();
    return true;
  }});
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(Printer()->Copies(), 4);
  Printer()->SetCopies(1);
  Printer()->SetOrientation(poPortrait);
}

// The PDF file target is a printer of the dialogs like the queues, listed
// last under the program's name for it, whatever the dialog's options; on a
// machine without a print queue it is the one listed, and chosen.
TEST(PrintDialog, ListsThePdfFileTargetAndChoosesItWithoutAPrintQueue) {
  const bool noQueue = Printer()->Printers()->Count() == 1;
  for (bool setup : {false, true}) {
    SCOPED_TRACE(setup ? "printer setup" : "print");
    QStringList listed;
    int chosen = -2;
    ModalScript script({[&](QWidget* top) {
      auto* pd = qobject_cast<QPrintDialog*>(top);
      if (!pd) return false;
      if (auto* list = pd->findChild<QComboBox*>("printers")) {
        for (int i = 0; i < list->count(); ++i) listed << list->itemText(i);
        chosen = list->currentIndex();
      }
      pd->reject();
      return true;
    }});
    TPrintDialog print;  // as the main window's: no options
    TPrinterSetupDialog printerSetup;
    EXPECT_FALSE(setup ? printerSetup.Execute() : print.Execute());
    ASSERT_FALSE(listed.isEmpty()) << "an empty printer list";
    EXPECT_EQ(listed.back().toStdString(), TPrinter::PdfTargetName());
    if (noQueue) {
      EXPECT_EQ(listed.size(), 1);
      EXPECT_EQ(chosen, 0);
    }
  }
}

// With the PDF file target chosen, the file named in the dialog is where the
// print goes.
TEST(PrintDialog, ThePdfFileTargetPrintsIntoTheFileNamedInTheDialog) {
  testsupport::TempDir dir;
  Printer()->SetFileName("");
  const QString file = QString::fromStdString((dir.path() / "lista.pdf").string());
  TPrintDialog d;
  printanswer::PrintIntoPdf operatorAnswers(file.toStdString());
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(operatorAnswers.PrintDialogs(), 1);
  EXPECT_TRUE(Printer()->PrintsToFile());
  EXPECT_EQ(Printer()->FileName(), file.toStdString());
  EXPECT_EQ(Printer()->PrinterIndex(), Printer()->Printers()->Count() - 1);
  EXPECT_TRUE(d.PrintToFile);
  Printer()->SetFileName("");
}

// The printer setup chooses a printer and prints nothing: its title and its
// accept button say so.
TEST(PrinterSetupDialog, IsTitledAsASetupWithAnOkButton) {
  TApplication::LoadToolkitTranslations();
  QString title;
  QStringList buttons;
  ModalScript script({[&](QWidget* top) {
    auto* pd = qobject_cast<QPrintDialog*>(top);
    if (!pd) return false;
    title = pd->windowTitle();
    for (QPushButton* b : pd->findChildren<QPushButton*>())
      if (b->isVisible()) buttons << b->text();
    pd->reject();
    return true;
  }});
  TPrinterSetupDialog d;
  EXPECT_FALSE(d.Execute());
  TApplication::UnloadToolkitTranslations();
  EXPECT_EQ(title.toStdString(), "Skrivarinställningar");
  EXPECT_TRUE(buttons.contains("OK")) << buttons.join(" | ").toStdString();
  for (const QString& b : buttons) EXPECT_NE(QString(b).remove('&').toStdString(), "Skriv ut");
}

// The paper's size and margins in the printer properties are written with
// the decimal separator of the program's format settings and a space before
// the unit.
TEST(PrintDialog, PrinterPropertiesWriteSizesWithTheProgramsDecimalSeparator) {
  TApplication::LoadToolkitTranslations();
  const TFormatSettings saved = FormatSettings;
  for (char32_t point : {U',', U'.'}) {
    FormatSettings.DecimalSeparator = point;
    std::map<QString, QString> shown;
    TPrintDialog d;
    ModalScript script({
        [](QWidget* top) {
          auto* pd = qobject_cast<QPrintDialog*>(top);
          if (!pd) return false;
          for (QPushButton* b : pd->findChildren<QPushButton*>())
            if (b->objectName() == "properties") QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
          return true;
        },
        [&](QWidget* top) {
          if (qobject_cast<QPrintDialog*>(top)) return false;
          for (auto* s : top->findChildren<QDoubleSpinBox*>()) shown[s->objectName()] = s->text();
          qobject_cast<QDialog*>(top)->reject();
          return true;
        },
        [](QWidget* top) {
          auto* pd = qobject_cast<QPrintDialog*>(top);
          if (pd) pd->reject();
          return pd != nullptr;
        },
    });
    EXPECT_FALSE(d.Execute());
    const std::string p = point == U',' ? "," : ".";
    EXPECT_EQ(shown["pageWidth"].toStdString(), "210" + p + "00 mm");
    const QString margin = shown["topMargin"];
    EXPECT_TRUE(margin.contains(QRegularExpression("^\\d+\\" + QString::fromStdString(p) + "\\d\\d mm$")))
        << margin.toStdString();
  }
  FormatSettings = saved;
  TApplication::UnloadToolkitTranslations();
}

TEST(FontDialog, ChosenFaceSizeAndStyleComeBackWithinTheLimitsAndTheColourStays) {
  TFontDialog d;
  d.Font()->SetName("DejaVu Sans");
  d.Font()->SetSize(10);
  d.Font()->SetColor(clRed);
  d.Options |= 1u << fdLimitSize;
  d.MaxFontSize = 14;
  QFont shown;
  ModalScript script({[&](QWidget* top) {
    auto* fd = qobject_cast<QFontDialog*>(top);
    if (!fd) return false;
    shown = fd->currentFont();
    QFont f("DejaVu Serif");
    f.setPointSize(20);
    f.setBold(true);
    fd->setCurrentFont(f);
    QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
    return true;
  }});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(shown.pointSize(), 10);
  EXPECT_EQ(d.Font()->Name(), "DejaVu Serif");
  EXPECT_EQ(d.Font()->Size(), 14);
  EXPECT_EQ(d.Font()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(d.Font()->Color(), clRed);
}

namespace {

// English words of the toolkit's dialogs (whole words, as written there).
// Paper sizes keep their own names and inch units ("Executive (7.5 x 10
// in)", "Double Postcard"), and "per" is Swedish too.
const std::set<QString> EnglishWords = {
    "Name", "Properties", "Options", "Print", "Copies", "Reverse", "Page", "Pages", "Set", "All", "Look",
    "Computer", "Location", "Preview", "Type", "Output", "file", "File", "Color", "Colors", "Grayscale",
    "Sided", "Printing", "Off", "Long", "Short", "side", "binding", "Current", "Selection", "Collate", "range",
    "from", "to", "Back", "Forward", "Parent", "Directory", "Create", "New", "Folder", "List", "View", "Detail",
    "Files", "of", "Size", "Date", "Modified", "Open", "Save", "Cancel", "Rename", "Delete", "Show", "hidden",
    "Select", "Basic", "colors", "Custom", "Add", "Pick", "Screen", "Hue", "Sat", "Val", "Red", "Green", "Blue",
    "Alpha", "channel", "Paper", "source", "Width", "Height", "Orientation", "Portrait", "Landscape", "Margins",
    "Layout", "order", "sheet", "Advanced", "Job", "Odd", "Even", "Local", "Write", "Drive", "Printer",
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

// Every text a person sees on a dialog: titles, labels, buttons, tabs,
// list entries, column headers and cells.
QStringList ShownTexts(QWidget* top) {
  QStringList out{top->windowTitle()};
  QList<QWidget*> all = top->findChildren<QWidget*>();
  for (QWidget* w : all) {
    if (!w->isVisible()) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) out << b->text() << b->toolTip();
    if (auto* g = qobject_cast<QGroupBox*>(w)) out << g->title();
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) out << t->tabText(i);
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
      QAbstractItemModel* m = v->model();
      for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) {
        out << m->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < std::min(m->rowCount(v->rootIndex()), 20); ++r)
          out << m->index(r, c, v->rootIndex()).data().toString();
      }
    }
  }
  return out;
}

QStringList EnglishIn(const QStringList& texts) {
  QStringList found;
  for (QString t : texts) {
    t.remove('&');
    for (const QString& word : t.split(QRegularExpression("[^\\p{L}]+"), Qt::SkipEmptyParts))
      if (EnglishWords.count(word)) found << word + " (" + t + ")";
  }
  return found;
}

// Collects what the dialog on top shows once `ready` holds, then closes it.
ModalScript::Step Collect(const char* className, QStringList& into, std::function<bool(QWidget*)> ready = nullptr) {
  return [=, &into](QWidget* top) {
    if (!top->inherits(className) || (ready && !ready(top))) return false;
    into << ShownTexts(top);
    qobject_cast<QDialog*>(top)->reject();
    return true;
  };
}

}  // namespace

// The toolkit's dialogs the program opens show no English word: the print
// dialog with its options and its printer properties, the printer setup, the
// file dialogs with a folder's files and their dates, and the colour dialog.
TEST(ToolkitDialogs, ShowNoEnglishWord) {
  TApplication::LoadToolkitTranslations();
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "rapport.pdf", "%PDF");
  const auto listed = [](QWidget* top) {
    auto* view = top->findChild<QTreeView*>();
    return view && view->model() && view->model()->rowCount(view->rootIndex()) > 0;
  };
  const auto check = [](const char* dialog, const QStringList& texts) {
    SCOPED_TRACE(dialog);
    EXPECT_GT(texts.size(), 5);
    const QStringList english = EnglishIn(texts);
    EXPECT_TRUE(english.isEmpty()) << english.join(" | ").toStdString();
  };
  {
    QStringList print, properties;
    TPrintDialog d;
    d.Options = PrintOption(poPageNums) | PrintOption(poPrintToFile);
    d.MaxPage = 3;
    ModalScript script({
        [&](QWidget* top) {
          auto* pd = qobject_cast<QPrintDialog*>(top);
          if (!pd) return false;
          // The options shown as the operator opens them, then the printer's properties.
          for (QPushButton* b : pd->findChildren<QPushButton*>())
            if (b->objectName() == "options") b->click();
          QApplication::processEvents();
          print << ShownTexts(pd);
          for (QPushButton* b : pd->findChildren<QPushButton*>())
            if (b->objectName() == "properties") QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
          return true;
        },
        Collect("QDialog", properties, [](QWidget* top) { return !qobject_cast<QPrintDialog*>(top); }),
        [](QWidget* top) {
          auto* pd = qobject_cast<QPrintDialog*>(top);
          if (pd) pd->reject();
          return pd != nullptr;
        },
    });
    EXPECT_FALSE(d.Execute());
    EXPECT_TRUE(script.Done());
    check("print", print);
    check("printer properties", properties);
  }
  {
    QStringList texts;
    TPrinterSetupDialog d;
    ModalScript script({Collect("QPrintDialog", texts)});
    d.Execute();
    check("printer setup", texts);
  }
  for (bool saving : {false, true}) {
    QStringList texts;
    std::unique_ptr<TOpenDialog> d(saving ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
    d->InitialDir = dir.path().string();
    d->Filter = "PDF|*.pdf";
    ModalScript script({Collect("QFileDialog", texts, listed)});
    d->Execute();
    check(saving ? "save" : "open", texts);
    // The file's date in the Swedish way.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(today); }))
        << texts.join(" | ").toStdString();
  }
  {
    QStringList texts;
    TColorDialog d;
    ModalScript script({Collect("QColorDialog", texts)});
    d.Execute();
    check("colour", texts);
  }
  TApplication::UnloadToolkitTranslations();
}
