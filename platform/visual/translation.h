#pragma once
// Swedish for the texts of the toolkit's own dialogs (print, page setup,
// printer properties, file, colour, font) that the toolkit's installed
// Swedish translation lacks. Installed after the toolkit's translations, so
// it is asked first; it answers only the texts of its own table.
class QObject;
class QTranslator;
class QFileDialog;

QTranslator* NewToolkitSwedish(QObject* parent);

// A file dialog's detail view shows its dates in the Swedish way: the
// toolkit formats them by the system's locale, whatever the dialog's own.
void ShowSwedishDates(QFileDialog& dialog);
