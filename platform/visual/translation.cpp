/*
 * Supplies Swedish wording for the toolkit's standard dialogs and Swedish formats for the file
 * dialog's list. The wording is a constant table, searched by a translator that answers null for
 * what the table lacks, so that other translators get their turn. The formats come from a proxy
 * model laid between the file dialog and its file system model; it replaces the display text of
 * the size, type and date columns and passes the rest through. The two parts work independently,
 * and the caller must install the translator itself.
 */
#include "platform/visual/translation.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QIdentityProxyModel>
#include <QTranslator>

#include <cstring>

namespace {

// One table row. The context is the name the toolkit looks its texts up under, so the same English
// source can be worded differently in another dialog. The source must match byte for byte, with
// its & shortcut mark, trailing space and line breaks: "Print" and "&Print" are two rows.
// Placeholders such as %1 must stay in the Swedish text, since the toolkit fills them in after the
// translation.
struct Text {
  const char* context;
  const char* source;
  // UTF-8, as translate decodes it; the file must be saved and compiled in that encoding, or
  // letters such as ä come out wrong.
  const char* swedish;
};

// Context and source text as the toolkit asks for them.
const Text Texts[] = {
    // Print dialog.
    {"QPrintDialog", "Print", "Skriv ut"},
    {"QPrintDialog", "&Print", "&Skriv ut"},
    {"QPrintDialog", "&Options >>", "&Alternativ >>"},
    {"QPrintDialog", "&Options <<", "&Alternativ <<"},
    {"QPrintDialog", "All Pages", "Alla sidor"},
    {"QPrintDialog", "Odd Pages", "Udda sidor"},
    {"QPrintDialog", "Even Pages", "Jämna sidor"},
    {"QPrintDialog", "Print to File (PDF)", "PDF-fil"},
    {"QPrintDialog", "Local file", "Lokal fil"},
    {"QPrintDialog", "Write PDF file", "Skriv PDF-fil"},
    {"QPrintDialog", "Print To File ...", "Skriv ut till fil ..."},
    {"QPrintDialog", "Print all", "Skriv ut alla"},
    {"QPrintDialog", "Print range", "Utskriftsintervall"},
    {"QPrintDialog", "Print selection", "Skriv ut markering"},
    {"QPrintDialog", "Print current page", "Skriv ut aktuell sida"},
    {"QPrintDialog", "Left to Right, Top to Bottom", "Vänster till höger, uppifrån och ned"},
    {"QPrintDialog", "Left to Right, Bottom to Top", "Vänster till höger, nedifrån och upp"},
    {"QPrintDialog", "Right to Left, Bottom to Top", "Höger till vänster, nedifrån och upp"},
    {"QPrintDialog", "Right to Left, Top to Bottom", "Höger till vänster, uppifrån och ned"},
    {"QPrintDialog", "Bottom to Top, Left to Right", "Nedifrån och upp, vänster till höger"},
    {"QPrintDialog", "Bottom to Top, Right to Left", "Nedifrån och upp, höger till vänster"},
    {"QPrintDialog", "Top to Bottom, Left to Right", "Uppifrån och ned, vänster till höger"},
    {"QPrintDialog", "Top to Bottom, Right to Left", "Uppifrån och ned, höger till vänster"},
    {"QPrintDialog", "%1 already exists.\nDo you want to overwrite it?", "%1 finns redan.\nVill du skriva över den?"},
    {"QPrintDialog", "File exists", "Filen finns"},
    {"QPrintDialog", "The 'From' value cannot be greater than the 'To' value.",
     "Värdet i 'Från' kan inte vara större än värdet i 'Till'."},
    {"QPrintWidget", "&Name:", "&Namn:"},
    {"QPrintWidget", "P&roperties", "&Egenskaper"},
    {"QPrintWidget", "Location:", "Plats:"},
    {"QPrintWidget", "Preview", "Förhandsgranskning"},
    {"QPrintWidget", "Type:", "Typ:"},
    {"QPrintWidget", "Output &file:", "Utdata&fil:"},
    {"QPrintSettingsOutput", "Pages", "Sidor"},
    {"QPrintSettingsOutput", "Current Page", "Aktuell sida"},
    {"QPrintSettingsOutput", "Page Set:", "Sidurval:"},
    {"QPrintSettingsOutput", "Output Settings", "Utdatainställningar"},
    {"QPrintSettingsOutput", "Copies:", "Kopior:"},
    {"QPrintSettingsOutput", "Reverse", "Omvänd ordning"},
    {"QPrintSettingsOutput", "Color Mode", "Färgläge"},
    {"QPrintSettingsOutput", "Color", "Färg"},
    {"QPrintSettingsOutput", "Grayscale", "Gråskala"},
    {"QPrintSettingsOutput", "Double Sided Printing", "Dubbelsidig utskrift"},
    {"QPrintSettingsOutput", "Off", "Av"},
    {"QPrintSettingsOutput", "Long side binding", "Bindning längs långsidan"},
    {"QPrintSettingsOutput", "Short side binding", "Bindning längs kortsidan"},
    {"QPrintSettingsOutput", "Options", "Alternativ"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Ange sidor eller intervall åtskilda med kommatecken. Ett intervall anges med två tal och bindestreck "
     "emellan. T.ex.: 3,5-7,9 skriver ut sidorna 3, 5, 6, 7 och 9."},
    // Printer properties and page setup.
    {"QPrintPropertiesDialog", "Printer Properties", "Skrivaregenskaper"},
    {"QPrintPropertiesDialog", "Job Options", "Jobbalternativ"},
    {"QPrintPropertiesWidget", "Page", "Sida"},
    {"QPrintPropertiesWidget", "Advanced", "Avancerat"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Några alternativ står i konflikt med varandra. Rätta dem."},
    {"QPageSetupWidget", "Paper", "Papper"},
    {"QPageSetupWidget", "Width:", "Bredd:"},
    {"QPageSetupWidget", "Height:", "Höjd:"},
    {"QPageSetupWidget", "Orientation", "Orientering"},
    {"QPageSetupWidget", "Reverse landscape", "Omvänt liggande"},
    {"QPageSetupWidget", "Reverse portrait", "Omvänt stående"},
    {"QPageSetupWidget", "Margins", "Marginaler"},
    {"QPageSetupWidget", "top margin", "övre marginal"},
    {"QPageSetupWidget", "left margin", "vänster marginal"},
    {"QPageSetupWidget", "right margin", "höger marginal"},
    {"QPageSetupWidget", "bottom margin", "nedre marginal"},
    {"QPageSetupWidget", "Page Layout", "Sidlayout"},
    {"QPageSetupWidget", "Page order:", "Sidordning:"},
    {"QPageSetupWidget", "Pages per sheet:", "Sidor per ark:"},
    {"QPageSetupWidget", "Millimeters (mm)", "Millimeter (mm)"},
    {"QPageSetupWidget", "Inches (in)", "Tum (in)"},
    {"QPageSetupWidget", "Points (pt)", "Punkter (pt)"},
    {"QPageSetupWidget", "Custom", "Anpassad"},
    {"QPageSetupWidget", "Units", "Enheter"},
    // The unit after a number: Swedish writes a space between them.
    {"QPageSetupWidget", "mm", " mm"},
    {"QPageSetupWidget", "pt", " pt"},
    {"QPageSetupWidget", "in", " in"},
    {"QPageSetupWidget", "DD", " DD"},
    {"QPageSetupWidget", "CC", " CC"},
    {"QPageSetupDialog", "Page Setup", "Utskriftsformat"},
    {"QCupsJobWidget", "Job", "Jobb"},
    {"QCupsJobWidget", "Job Control", "Jobbstyrning"},
    {"QCupsJobWidget", "Scheduled printing:", "Schemalagd utskrift:"},
    {"QCupsJobWidget", "Billing information:", "Faktureringsuppgifter:"},
    {"QCupsJobWidget", "Job priority:", "Jobbprioritet:"},
    {"QCupsJobWidget", "Banner Pages", "Försättsblad"},
    {"QCupsJobWidget", "End:", "Slut:"},
    {"QCupsJobWidget", "Start:", "Början:"},
    {"QCupsJobWidget", "Print Immediately", "Skriv ut genast"},
    {"QCupsJobWidget", "Hold Indefinitely", "Håll kvar tills vidare"},
    {"QCupsJobWidget", "Day (06:00 to 17:59)", "Dag (06:00 till 17:59)"},
    {"QCupsJobWidget", "Night (18:00 to 05:59)", "Natt (18:00 till 05:59)"},
    {"QCupsJobWidget", "Second Shift (16:00 to 23:59)", "Andra skiftet (16:00 till 23:59)"},
    {"QCupsJobWidget", "Third Shift (00:00 to 07:59)", "Tredje skiftet (00:00 till 07:59)"},
    {"QCupsJobWidget", "Weekend (Saturday to Sunday)", "Helg (lördag till söndag)"},
    {"QCupsJobWidget", "Specific Time", "Viss tid"},
    {"QCupsJobWidget", "None", "Inget"},
    {"QCupsJobWidget", "Standard", "Standard"},
    {"QCupsJobWidget", "Unclassified", "Oklassificerad"},
    {"QCupsJobWidget", "Confidential", "Konfidentiell"},
    {"QCupsJobWidget", "Classified", "Klassificerad"},
    {"QCupsJobWidget", "Secret", "Hemlig"},
    {"QCupsJobWidget", "Top Secret", "Kvalificerat hemlig"},
    // File dialog.
    {"QFileDialog", "Look in:", "Leta i:"},
    {"QFileDialog", "Go back", "Gå tillbaka"},
    {"QFileDialog", "Go forward", "Gå framåt"},
    {"QFileDialog", "Go to the parent directory", "Gå till föräldrakatalogen"},
    {"QFileDialog", "Create a New Folder", "Skapa en ny mapp"},
    {"QFileDialog", "Change to list view mode", "Byt till listvy"},
    {"QFileDialog", "Change to detail view mode", "Byt till detaljerad vy"},
    {"QFileDialog", "Sidebar", "Sidopanel"},
    {"QFileDialog", "List of places and bookmarks", "Platser och bokmärken"},
    {"QFileDialog", "Files", "Filer"},
    {"QFileDialog", "Show ", "Visa "},
    {"QFileDialog", "&New Folder", "&Ny mapp"},
    {"QFileDialog", "New Folder", "Ny mapp"},
    {"QFileDialog", "Save As", "Spara som"},
    {"QFileDialog", "&Save", "&Spara"},
    {"QFileDialog", "&Choose", "&Välj"},
    {"QFileDialog", "Recent Places", "Senaste platser"},
    {"QFileDialog", "Directory:", "Katalog:"},
    {"QFileDialog", "Directories", "Kataloger"},
    {"QFileDialog", "Find Directory", "Hitta katalog"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 finns redan.\nVill du ersätta den?"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Är du säker på att du vill ta bort '%1'?"},
    // The title of the list's delete question, and its question for a
    // write-protected file.
    {"QFileDialog", "Delete", "Ta bort"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "'%1' är skrivskyddad.\nVill du ta bort den ändå?"},
    // The list's context menu.
    {"QFileDialog", "&Rename", "&Byt namn"},
    {"QFileDialog", "&Delete", "&Ta bort"},
    {"QFileDialog", "Show &hidden files", "Visa &dolda filer"},
    {"QFileDialog", "Could not delete directory.", "Kunde inte ta bort katalogen."},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nFilen hittades inte.\nKontrollera att rätt filnamn angavs."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nKatalogen hittades inte.\nKontrollera att rätt katalognamn angavs."},
    {"QFileSystemModel", "Computer", "Dator"},
    {"QFileSystemModel", "Name", "Namn"},
    {"QFileSystemModel", "Size", "Storlek"},
    {"QFileSystemModel", "Type", "Typ"},
    {"QFileSystemModel", "Kind", "Typ"},
    {"QFileSystemModel", "Date Modified", "Ändrad"},
    {"QFileSystemModel", "My Computer", "Den här datorn"},
    {"QFileSystemModel", "Invalid filename", "Ogiltigt filnamn"},
    {"QAbstractFileIconProvider", "Drive", "Enhet"},
    {"QAbstractFileIconProvider", "Folder", "Mapp"},
    {"QAbstractFileIconProvider", "File Folder", "Filmapp"},
    {"QAbstractFileIconProvider", "Shortcut", "Genväg"},
    {"QAbstractFileIconProvider", "Unknown", "Okänd"},
    {"QAbstractFileIconProvider", "%1 File", "%1-fil"},
    {"QAbstractFileIconProvider", "File", "Fil"},
    // Colour and font dialogs.
    {"QColorDialog", "Select Color", "Välj färg"},
    {"QColorDialog", "&HTML:", "&HTML:"},
    {"QColorDialog", "&Pick Screen Color", "&Hämta färg från skärmen"},
    {"QColorDialog", "Cursor at %1, %2\nPress ESC to cancel", "Markören vid %1, %2\nTryck ESC för att avbryta"},
    {"QFontDialog", "Select Font", "Välj teckensnitt"},
    {"QFontDialog", "&Font", "&Teckensnitt"},
    {"QFontDialog", "Font st&yle", "Teckensnitts&stil"},
    {"QFontDialog", "&Size", "&Storlek"},
    {"QFontDialog", "Effects", "Effekter"},
    {"QFontDialog", "Stri&keout", "&Genomstruken"},
    {"QFontDialog", "&Underline", "&Understruken"},
    {"QFontDialog", "Sample", "Exempel"},
    {"QFontDialog", "Wr&iting System", "Skr&ivsystem"},
};

// The Swedish text of a toolkit text, or null when the table has none.
const char* ToolkitSwedish(const char* context, const char* source) {
  // strcmp must not be given null, so a request without context or source ends here as not found.
  if (!context || !source) return nullptr;
  // A plain search from the top, so of two equal rows the first would win. The comparison minds
  // case: "page" finds nothing where the row says "Page".
  for (const Text& t : Texts)
    if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, source) == 0) return t.swedish;
  return nullptr;
}

// Answers from the table built into the program, with no catalogue file to load. It replaces the
// lookup QTranslator would make in its catalogue.
class ToolkitSwedishTranslator : public QTranslator {
public:
  using QTranslator::QTranslator;
  // A QTranslator without a loaded catalogue calls itself empty. Installing it would then be
  // reported as a failure, and the application's windows would get no language change event, so
  // this one must say false.
  bool isEmpty() const override { return false; }
  // The disambiguation and the plural number are ignored, so a source text has one Swedish wording
  // per context, whatever the number it is shown with.
  QString translate(const char* context, const char* source, const char*, int) const override {
    const char* s = ToolkitSwedish(context, source);
    // A null QString means "not translated", and Qt goes on to the next translator. An empty
    // string that is not null would count as the translation and leave the label blank.
    return s ? QString::fromUtf8(s) : QString();
  }
};

// A file's size as the Swedish system writes it: "3 byte", "2,9 kB",
// "14 MB" (steps of 1024; the toolkit writes the system locale's "KiB").
QString SwedishSize(qint64 bytes) {
  // Begins at kB because the first division by 1024 is made before the loop. The index u stops at
  // 3, the last unit, so still larger sizes stay in TB with a growing number.
  static const char* const units[] = {"kB", "MB", "GB", "TB"};
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" byte");
  double v = static_cast<double>(bytes) / 1024;
  int u = 0;
  // 14680064 bytes are 14336 after the first division; one turn makes that 14 with u = 1, which
  // gives "14 MB".
  while (v >= 1024 && u < 3) {
    v /= 1024;
    ++u;
  }
  const QLocale sv(QLocale::Swedish, QLocale::Sweden);
  // One decimal below 10, none from there on: 3000 bytes are 2.93 and give "2,9 kB", 30000 are
  // 29.3 and give "29 kB". The locale is named outright, so the decimal comma does not depend on
  // the system's settings.
  return sv.toString(v, 'f', v < 10 ? 1 : 0) + QStringLiteral(" ") + QString::fromLatin1(units[u]);
}

// The toolkit's model gives each date, size and type as text in the
// system's language and format; the dialog shows them in Swedish. A file's
// type is named by its extension ("BMP-fil"), as the system names a type it
// has no name for: the toolkit's names come from the system's type database,
// in the system's language.
class SwedishDates : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    // The column order of QFileSystemModel, where column 0 is the name; names are passed on
    // unchanged.
    constexpr int SizeColumn = 1, TypeColumn = 2, DateColumn = 3;
    // Over a source model of another kind the cast gives null, and the base class answers for all
    // columns.
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    // Just the display text is replaced. Icons, alignment and the other roles come from the source
    // model, and sorting is passed on to it as well, so rows are ordered by the real sizes and
    // dates and not by these texts.
    if (files && role == Qt::DisplayRole) {
      // The file model understands its own indexes alone, so the proxy's index must be mapped
      // before lastModified, size or isDir is asked.
      const QModelIndex source = mapToSource(index);
      switch (index.column()) {
        case DateColumn: {
          const QDateTime when = files->lastModified(source);
          // A fixed pattern: year first, a 24-hour clock and no seconds, the same on each system.
          if (when.isValid()) return QLocale(QLocale::Swedish, QLocale::Sweden).toString(when, "yyyy-MM-dd HH:mm");
          // Without a valid time the source model's own text is shown.
          break;
        }
        case SizeColumn:
          // A folder is not given a size here; it keeps the text the source model has for it.
          if (!files->isDir(source)) return SwedishSize(files->size(source));
          break;
        case TypeColumn: {
          // Folders are settled before the suffix is read: a folder named "photos.old" would
          // otherwise be shown as "OLD-fil".
          if (files->isDir(source)) return QString::fromUtf8("Mapp");
          const QString suffix = files->fileInfo(source).suffix();
          // The suffix is what follows the last dot: "a.tar.gz" gives "GZ-fil", and "README",
          // which has none, gives "Fil".
          return suffix.isEmpty() ? QStringLiteral("Fil") : suffix.toUpper() + QStringLiteral("-fil");
        }
        default: break;
      }
    }
    // Reached by the other roles, the name column, the sizes of folders and invalid times. It
    // takes the proxy's index, not the mapped one, since the base class does the mapping itself.
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

// The parent frees the translator; with a null parent the caller must do so. It has no effect
// until it is installed in the application.
QTranslator* NewToolkitSwedish(QObject* parent) { return new ToolkitSwedishTranslator(parent); }

// Meant for a dialog that Qt draws with its own widgets: a native platform dialog does not use the
// proxy model.
void ShowSwedishDates(QFileDialog& dialog) {
  dialog.setLocale(QLocale(QLocale::Swedish, QLocale::Sweden));
  // The dialog makes its own QFileSystemModel the source of the proxy, which is what the cast in
  // data relies on. As a child of the dialog, the proxy is freed with it.
  dialog.setProxyModel(new SwedishDates(&dialog));
}
