// The library's one registration routine: every unit with classes for window
// descriptions lists its routine here, so no class is left out of the program
// when only a description names it.
#include "controls/ec/ecregister.h"

#include "platform/runtime/typinfo.h"

void RegisterEcBase();
void RegisterEcBordr();
void RegisterEcCalc();
void RegisterEcCombo();
void RegisterEcEdit();
void RegisterEcEntryFields();
void RegisterEcEntryFieldCells();
void RegisterEcMeter();
void RegisterEcNEdit();
void RegisterEcPopup();
void RegisterEcTmEdit();
void RegisterEcTable();
void RegisterEcTableCells();

void RegisterEcLibrary() {
  RegisterClassLibrary("Ec", [] {
    RegisterEcBase();
    RegisterEcBordr();
    RegisterEcCalc();
    RegisterEcCombo();
    RegisterEcEdit();
    RegisterEcEntryFields();
    RegisterEcEntryFieldCells();
    RegisterEcMeter();
    RegisterEcNEdit();
    RegisterEcPopup();
    RegisterEcTmEdit();
    RegisterEcTable();
    RegisterEcTableCells();
  });
}
