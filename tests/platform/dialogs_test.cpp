#include "platform/visual/dialogs.h"

#include <signal.h>
#include <unistd.h>

#include <QAction>
#include <QShortcut>
#include <QDialogButtonBox>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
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
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <deque>
#include <set>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/runtime/formfile.h"
#include "platform/os/session.h"
#include "platform/visual/forms.h"
#include "platform/visual/modalstate.h"
#include "platform/visual/printers.h"
#include "platform/visual/qt_access.h"
#include "tests/support/printanswer.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowmanager.h"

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

// The operator types a name without an extension and changes the type in
// the list below it, by the keyboard: the name takes the type's extension.
TEST(SaveDialog, ANameTakesTheExtensionOfTheTypeChosen) {
  testsupport::TempDir dir;
  const String filter = "RTF-dokument (*.RTF)|*.RTF|Kommaseparerad text (*.CSV)|*.CSV|Excel-arbetsbok "
                        "(*.XLSX)|*.XLSX;*.XLS|Alla filer|*.*";
  struct Case {
    int downs;  // Down arrows in the type list from the first type
    const char* defaultExt;
    const char* typed;
    const char* saved;
  };
  for (const Case& c : {Case{0, "RTF", "resultat", "resultat.RTF"}, Case{2, "RTF", "resultat", "resultat.XLSX"},
                        Case{1, "RTF", "resultat", "resultat.CSV"},
                        // Away and back again.
                        Case{-1, "RTF", "resultat", "resultat.RTF"},
                        // A type without one extension takes the default one.
                        Case{3, "RTF", "resultat", "resultat.RTF"},
                        // Without a default extension nothing is added.
                        Case{2, "", "resultat", "resultat"}}) {
    SCOPED_TRACE(std::to_string(c.downs) + " " + c.defaultExt);
    TSaveDialog d;
    d.Filter = filter;
    d.DefaultExt = c.defaultExt;
    d.InitialDir = dir.str();
    int typeChanges = 0;
    d.OnTypeChange = [&](TObject*) { ++typeChanges; };
    ModalScript script({[&c](QWidget* top) {
      auto* fd = qobject_cast<QFileDialog*>(top);
      auto* types = fd ? fd->findChild<QComboBox*>("fileTypeCombo") : nullptr;
      auto* edit = fd ? fd->findChild<QLineEdit*>("fileNameEdit") : nullptr;
      if (!types || !edit || !fd->isVisible()) return false;
      edit->setText(QString::fromUtf8(c.typed));
      if (c.downs < 0) {
        QTest::keyClick(types, Qt::Key_Down);
        QTest::keyClick(types, Qt::Key_Up);
      }
      for (int i = 0; i < c.downs; ++i) QTest::keyClick(types, Qt::Key_Down);
      QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
      return true;
    }});
    ASSERT_TRUE(d.Execute());
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(d.FileName, (dir.path() / c.saved).string());
    EXPECT_EQ(d.FilterIndex, std::max(c.downs, 0) + 1);
    EXPECT_EQ(typeChanges, c.downs < 0 ? 2 : c.downs);
  }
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
    // A file's type and size in the detailed list, and the program's own filter names.
    "image", "document", "spreadsheet", "bytes", "KiB", "MiB", "GiB", "Rich", "Comma", "Separated", "Variables",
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
  // Files of the kinds the program opens and writes, one of some kilobytes.
  testsupport::WriteFile(dir.path() / "bild.bmp", "BM" + std::string(3000, '\0'));
  testsupport::WriteFile(dir.path() / "text.rtf", "{\\rtf1 text}");
  testsupport::WriteFile(dir.path() / "lista.csv", "a;b\n");
  testsupport::WriteFile(dir.path() / "lista.xlsx", "PK");
  // The list's rows once the toolkit has read each file's size and type.
  const auto listed = [](QWidget* top) {
    auto* view = top->findChild<QTreeView*>();
    QAbstractItemModel* m = view ? view->model() : nullptr;
    if (!m || m->rowCount(view->rootIndex()) < 5) return false;
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
      if (m->index(r, 1, view->rootIndex()).data().toString().isEmpty() ||
          m->index(r, 2, view->rootIndex()).data().toString().isEmpty())
        return false;
    return true;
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
    d->Filter = "PDF|*.pdf|Alla filer|*.*";
    d->FilterIndex = 2;
    // The list as it first shows, then in the detailed view with sizes and types.
    ModalScript script({[&](QWidget* top) {
                          auto* fd = qobject_cast<QFileDialog*>(top);
                          if (!fd || !listed(fd)) return false;
                          texts << ShownTexts(fd);
                          fd->setViewMode(QFileDialog::Detail);
                          return true;
                        },
                        [&](QWidget* top) {
                          auto* fd = qobject_cast<QFileDialog*>(top);
                          if (!fd || !listed(fd)) return false;
                          texts << ShownTexts(fd);
                          // The toolkit keeps the view for its later dialogs.
                          fd->setViewMode(QFileDialog::List);
                          fd->reject();
                          return true;
                        }});
    d->Execute();
    EXPECT_TRUE(script.Done());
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

// ---- the end of the session under each toolkit dialog

namespace {

// What the operator has open as the session ends (SIGTERM), reached step
// by step on the window on top; `run` opens it as the program does and
// answers what went wrong after the end, empty when nothing.
struct EndCase {
  const char* name;
  std::vector<ModalScript::Step> steps;
  std::function<std::string()> run;
};

std::chrono::steady_clock::time_point endAt;

// The last step: the end comes once `there` holds for the window on top.
ModalScript::Step TheEndWhen(std::function<bool(QWidget*)> there) {
  return [there](QWidget* top) {
    if (!there(top)) return false;
    endAt = std::chrono::steady_clock::now();
    ::raise(SIGTERM);
    return true;
  };
}

template <class T>
bool Is(QWidget* top) {
  return qobject_cast<T*>(top) != nullptr;
}

// The operator at a print dialog (or the printer setup): the PDF file
// target, an existing file's name, the button that prints.
ModalScript::Step PrintInto(const std::string& file) {
  return [file](QWidget* top) {
    auto* pd = qobject_cast<QPrintDialog*>(top);
    auto* printers = pd ? pd->findChild<QComboBox*>("printers") : nullptr;
    auto* name = pd ? pd->findChild<QLineEdit*>("filename") : nullptr;
    if (!printers || !name) return false;
    auto* buttons = pd->findChild<QDialogButtonBox*>();
    QPushButton* print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (!print) return false;
    printers->setCurrentIndex(printers->count() - 1);
    name->setText(QString::fromStdString(file));
    // The button, not accept(): the button's way checks the file first.
    QMetaObject::invokeMethod(print, "click", Qt::QueuedConnection);
    return true;
  };
}

// The row of `file` in a file dialog's list, once the list shows it.
QModelIndex RowOf(QListView* list, const std::string& file) {
  QAbstractItemModel* model = list ? list->model() : nullptr;
  if (!model) return {};
  const QString name = QFileInfo(QString::fromStdString(file)).fileName();
  for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
    const QModelIndex index = model->index(row, 0, list->rootIndex());
    if (index.data().toString() == name) return index;
  }
  return {};
}

// In a file dialog listing `file`, the operator clicks it in the list and
// presses Delete there; the dialog asks first. Each waits on what the
// dialog shows, not on time: the folder's listing comes in from the
// toolkit's own thread, and the name field takes the focus as the window is
// activated, neither at a set moment. (selectFile picks nothing in the list
// once the name field has the focus.)
std::vector<ModalScript::Step> DeleteInTheList(const std::string& file) {
  const auto list = [](QWidget* top) {
    auto* fd = qobject_cast<QFileDialog*>(top);
    return fd ? fd->findChild<QListView*>("listView") : nullptr;
  };
  const auto picked = [list, file](QWidget* top) {
    QListView* view = list(top);
    const QModelIndex row = RowOf(view, file);
    if (!row.isValid()) return false;
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    return selected.size() == 1 && selected.front() == row;
  };
  return {
      [list, file](QWidget* top) {
        QListView* view = list(top);
        const QModelIndex row = RowOf(view, file);
        const QRect at = row.isValid() ? view->visualRect(row) : QRect();
        if (at.isEmpty()) return false;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
        return true;
      },
      // The click has gone through once the row is the one selected.
      [list, picked](QWidget* top) {
        if (!picked(top)) return false;
        for (QShortcut* key : list(top)->findChildren<QShortcut*>())
          if (key->key() == QKeySequence(QKeySequence::Delete)) {
            QMetaObject::invokeMethod(key, "activated", Qt::QueuedConnection);
            return true;
          }
        // The slot the key runs.
        QMetaObject::invokeMethod(top, "_q_deleteCurrent", Qt::QueuedConnection);
        return true;
      },
  };
}

ModalScript::Step ClickProperties() {
  return [](QWidget* top) {
    auto* pd = qobject_cast<QPrintDialog*>(top);
    auto* properties = pd ? pd->findChild<QPushButton*>("properties") : nullptr;
    if (!properties) return false;
    QMetaObject::invokeMethod(properties, "click", Qt::QueuedConnection);
    return true;
  };
}

// After the end, what an operator's click on its way would choose: Ja on a
// question, OK on a dialog, a colour.
int PickAfterTheEnd() {
  int picked = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    QPointer<QWidget> window = w;
    if (!window || !window->isVisible()) continue;
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      ++picked;
    } else if (auto* d = qobject_cast<QDialog*>(w)) {
      if (auto* colour = qobject_cast<QColorDialog*>(w)) colour->setCurrentColor(Qt::red);
      d->accept();
      ++picked;
    }
  }
  return picked;
}

// Runs in the death test's own process: the end is for good.
[[noreturn]] void EndTheSessionUnder(const EndCase& c, const std::filesystem::path& dir) {
  alarm(20);
  TForm* mainForm = nullptr;
  Application->CreateForm(mainForm);
  mainForm->SetBounds(0, 0, 200, 100);
  int picked = 0;
  SetEndSessionHandler([&] {
    Application->Terminate();
    picked = PickAfterTheEnd();
  });
  std::string wrong = "the dialog never ran";
  long tookMs = -1;
  mainForm->OnShow = [&](TObject*) {
    QTimer::singleShot(0, [&] {
      ModalScript script(c.steps);
      wrong = c.run();
      tookMs = static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - endAt).count());
      if (wrong.empty() && !script.Done()) wrong = "the end never came";
      // Without the end nothing stops the application: say so now, not at the alarm.
      if (!script.Done()) Application->Terminate();
    });
  };
  Application->Run();
  if (wrong.empty() && picked) wrong = "a window was left up for a click to choose";
  if (wrong.empty() && (tookMs < 0 || tookMs > 2000)) wrong = "the dialog returned " + std::to_string(tookMs) + " ms after the end";
  if (wrong.empty() && ModalLoopsRunning() != 0) wrong = "a modal loop still runs";
  if (!wrong.empty()) std::fprintf(stderr, "%s: %s\n", c.name, wrong.c_str());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  // What the toolkit's dialogs cache for the process (fonts, printers) is no
  // part of this: no leak report at the exit.
  std::fflush(stderr);
  _exit(wrong.empty() ? 0 : 1);
}

std::vector<ModalScript::Step> Then(std::vector<ModalScript::Step> steps, ModalScript::Step last) {
  steps.push_back(std::move(last));
  return steps;
}

std::string Unless(bool fine, const std::string& what) { return fine ? std::string() : what; }

// Every toolkit dialog and question the layer opens for the program, each
// with what must stay unchosen once the session ends under it.
std::vector<EndCase> EndCases(const std::filesystem::path& dir) {
  const std::string existing = (dir / "Deltagare.pdf").string();
  const std::string picture = (dir / "bild.bmp").string();
  const auto fileKept = [existing] { return testsupport::ReadFile(existing) == "%PDF förra"; };
  return {
      {"open",
       {TheEndWhen(Is<QFileDialog>)},
       [dir] {
         TOpenDialog d;
         d.InitialDir = dir.string();
         d.FileName = "kvar.bmp";
         const bool ok = d.Execute();
         return Unless(!ok && d.FileName == "kvar.bmp", "the open dialog chose " + d.FileName);
       }},
      {"save, already exists",
       {TypeNameAndAccept("Deltagare.pdf"), TheEndWhen(Is<QMessageBox>)},
       [dir, fileKept] {
         TSaveDialog d;
         d.InitialDir = dir.string();
         d.Options |= OpenOption(ofOverwritePrompt);
         const bool ok = d.Execute();
         return Unless(!ok && fileKept(), "the save dialog chose the existing file");
       }},
      {"picture open, delete a file",
       Then(DeleteInTheList(picture),
            TheEndWhen([](QWidget* top) { return Is<QMessageBox>(top) && Is<QFileDialog>(top->parentWidget()); })),
       [dir, picture] {
         TOpenDialog d;
         d.InitialDir = dir.string();
         d.Filter = "Bitmappar (*.bmp)|*.bmp";
         const bool ok = d.Execute();
         return Unless(!ok && testsupport::ReadFile(picture) == "BM", "the open dialog deleted the picture");
       }},
      {"print, already exists",
       {PrintInto(existing), TheEndWhen(Is<QMessageBox>)},
       [fileKept] {
         Printer()->SetFileName("");
         TPrintDialog d;
         const bool ok = d.Execute();
         return Unless(!ok && fileKept() && Printer()->FileName().empty(), "the print dialog chose the existing file");
       }},
      {"print, printer properties",
       {ClickProperties(), TheEndWhen([](QWidget* top) { return Is<QDialog>(top) && !Is<QPrintDialog>(top); })},
       [] {
         Printer()->SetFileName("");
         const TPrinterOrientation was = Printer()->Orientation();
         TPrintDialog d;
         const bool ok = d.Execute();
         return Unless(!ok && Printer()->Orientation() == was, "the print dialog was accepted");
       }},
      {"printer setup, already exists",
       {PrintInto(existing), TheEndWhen(Is<QMessageBox>)},
       [fileKept] {
         Printer()->SetFileName("");
         TPrinterSetupDialog d;
         const bool ok = d.Execute();
         return Unless(!ok && fileKept() && Printer()->FileName().empty(), "the printer setup chose the file");
       }},
      {"colour",
       {TheEndWhen(Is<QColorDialog>)},
       [] {
         TColorDialog d;
         d.Color = clBlue;
         const bool ok = d.Execute();
         return Unless(!ok && d.Color == clBlue, "the colour dialog chose a colour");
       }},
      {"font",
       {TheEndWhen(Is<QFontDialog>)},
       [] {
         TFontDialog d;
         d.Font()->SetName("DejaVu Sans");
         d.Font()->SetSize(10);
         const bool ok = d.Execute();
         return Unless(!ok && d.Font()->Name() == "DejaVu Sans" && d.Font()->Size() == 10, "the font dialog chose a font");
       }},
      {"message box",
       {TheEndWhen(Is<QMessageBox>)},
       [] {
         const int r = Application->MessageBox("Skriva över filen?", "", MB_YESNO);
         return Unless(r == IDCANCEL, "the message box answered " + std::to_string(r));
       }},
      {"message dialog",
       {TheEndWhen(Is<QMessageBox>)},
       [] {
         const int r = MessageDlg("Skriva över filen?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0);
         return Unless(r == mrCancel, "the message dialog answered " + std::to_string(r));
       }},
  };
}

void EndUnderEach(const std::set<std::string>& only) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "Deltagare.pdf", "%PDF förra");
  testsupport::WriteFile(dir.path() / "bild.bmp", "BM");
  for (const EndCase& c : EndCases(dir.path())) {
    if (!only.empty() && !only.count(c.name)) continue;
    SCOPED_TRACE(c.name);
    // The death test's process makes a folder of its own and looks at it.
    EXPECT_EXIT(EndTheSessionUnder(c, dir.path()), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace

// The end of the session (SIGTERM) with each toolkit dialog up, or with
// the question it asks inside its own loop: the dialog's Execute reports
// cancel at once, and nothing is printed, written, deleted or chosen, also
// by a click on its way. The toolkit reads a question closed without an
// answer as no answer, and its print dialog and its file list then go on as
// if told yes.
TEST(ToolkitDialogsAtTheEnd, EachReportsCancelAndNothingIsChosen) { EndUnderEach({}); }

// The same where a window manager places and stacks them: the questions
// asked inside a dialog's loop and a window of the dialog's own over it.
TEST(ToolkitDialogsAtTheEndOnScreen, TheQuestionsInsideADialogReportCancelUnderAWindowManager) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  EndUnderEach({"save, already exists", "picture open, delete a file", "print, already exists",
                "print, printer properties", "printer setup, already exists"});
}

// The file list's delete question speaks Swedish, its title as well as its
// text and buttons, and so do the list's own menu commands.
TEST(ToolkitDialogs, TheFileListsDeleteQuestionAndMenuAreSwedish) {
  TApplication::LoadToolkitTranslations();
  testsupport::TempDir dir;
  const std::string picture = (dir.path() / "bild.bmp").string();
  testsupport::WriteFile(picture, "BM");
  QString title;
  QStringList question, menu;
  ModalScript script(Then(Then(DeleteInTheList(picture),
                               [&](QWidget* top) {
                                 auto* box = qobject_cast<QMessageBox*>(top);
                                 auto* fd = box ? qobject_cast<QFileDialog*>(box->parentWidget()) : nullptr;
                                 if (!fd) return false;
                                 title = box->windowTitle();
                                 question << ShownTexts(box);
                                 for (QAbstractButton* b : box->buttons()) question << b->text();
                                 for (QAction* a : fd->findChildren<QAction*>()) menu << a->text();
                                 // Closed without a button the toolkit deletes.
                                 if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
                                 return true;
                               }),
                          [](QWidget* top) {
                            auto* fd = qobject_cast<QFileDialog*>(top);
                            if (fd) fd->reject();
                            return fd != nullptr;
                          }));
  TOpenDialog d;
  d.InitialDir = dir.path().string();
  d.Filter = "Bitmappar (*.bmp)|*.bmp";
  EXPECT_FALSE(d.Execute());
  EXPECT_TRUE(script.Done());
  TApplication::UnloadToolkitTranslations();
  EXPECT_EQ(title, "Ta bort");
  EXPECT_TRUE(question.contains(QString::fromUtf8("Är du säker på att du vill ta bort 'bild.bmp'?")))
      << question.join(" | ").toStdString();
  for (const QStringList* texts : {&question, &menu}) {
    QStringList english = EnglishIn(*texts);
    for (QString t : *texts)
      if (t.remove('&') == "Yes" || t == "No") english << t;
    EXPECT_TRUE(english.isEmpty()) << english.join(" | ").toStdString();
  }
  EXPECT_TRUE(menu.contains("&Ta bort")) << menu.join(" | ").toStdString();
  EXPECT_EQ(testsupport::ReadFile(picture), "BM") << "the question was not answered yes";
}
