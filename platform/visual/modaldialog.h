#pragma once
// A toolkit dialog (message box, file, print, colour, font dialog, report
// preview) run modally the way the layer runs a modal form: its loop is one
// of the application's modal loops, so that the application's end ends it,
// and once the application ends it returns at once without showing.
#include <QDialog>

// The dialog's result (as QDialog::exec gives it); QDialog::Rejected when it
// was ended by the application's end or never shown.
int ExecModalDialog(QDialog& dialog);
