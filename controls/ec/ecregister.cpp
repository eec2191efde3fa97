// The library's one registration routine: every unit with classes for window
// descriptions lists its routine here, so no class is left out of the program
// when only a description names it.
#include "controls/ec/ecregister.h"

#include "platform/runtime/typinfo.h"

void RegisterEcBase();
void RegisterEcBCalc();
void RegisterEcBordr();
void RegisterEcCal();
void RegisterEcCalc();
void RegisterEcCalcCtl();
void RegisterEcCombo();
void RegisterEcEdCal();
void RegisterEcEdit();
void RegisterEcEntryFields();
void RegisterEcFlCbx();
void RegisterEcEntryFieldCells();
void RegisterEcMeter();
void RegisterEcNEdit();
void RegisterEcPopup();
void RegisterEcSc();
void RegisterEcSlide();
void RegisterEcTmEdit();
void RegisterEcTable();
void RegisterEcTableCells();

void RegisterEcLibrary() {
  RegisterClassLibrary("Ec", [] {
    RegisterEcBase();
    RegisterEcBCalc();
    RegisterEcBordr();
    RegisterEcCal();
    RegisterEcCalc();
    RegisterEcCalcCtl();
    RegisterEcCombo();
    RegisterEcEdCal();
    RegisterEcEdit();
    RegisterEcEntryFields();
    RegisterEcEntryFieldCells();
    RegisterEcFlCbx();
    RegisterEcMeter();
    RegisterEcNEdit();
    RegisterEcPopup();
    RegisterEcSc();
    RegisterEcSlide();
    RegisterEcTmEdit();
    RegisterEcTable();
    RegisterEcTableCells();
  });
}
