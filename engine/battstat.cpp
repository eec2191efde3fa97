/*
 * Shows the engine's battery rows in a grid that asks the form for each cell, which the form
 * answers with a fresh copy of the row from ConfController. FormCreate restores the stored
 * geometry, sets up the cell types and starts with an empty grid. After that BatteryRowChanged
 * fits the row limit to the reports, and ResetBatteryTable empties table and grid. Grid row
 * numbers equal table rows, so the heading row falls on the table's dummy row 0.
 */
#include "engine/battstat.h"

#include <algorithm>
#include <cmath>

#include "controls/ec/ectable.h"
#include "controls/ec/ecregister.h"
#include "controls/ec/ectcell.h"
#include "engine/confcont.h"
#include "engine/regstri.h"
#include "engine/toolwindows.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/typinfo.h"
#include "platform/runtime/strings.h"

TBattStatForm* BattStatForm = nullptr;

namespace {

constexpr int StrCaption = 1750, StrClose = 1755, StrFirstHeading = 1760;
constexpr int Columns = 5;  // the row header and four texts
constexpr int DesignedWidths[Columns] = {30, 135, 118, 100, 150};
constexpr int RowHeight = 20;

const TRegisterClass<TBattStatForm, TForm> reg("TBattStatForm", {
    Field("DelegateBatteryStatusTable", &TBattStatForm::DelegateBatteryStatusTable),
    Field("ExitButton", &TBattStatForm::ExitButton),
    Handler("FormCreate", &TBattStatForm::FormCreate),
    Handler("FormShow", &TBattStatForm::FormShow),
    Handler("FormHide", &TBattStatForm::FormHide),
    Handler("FormDestroy", &TBattStatForm::FormDestroy),
    Handler("FormResize", &TBattStatForm::FormResize),
    Handler("ExitButtonClick", &TBattStatForm::ExitButtonClick),
});

}  // namespace

TBattStatForm::TBattStatForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterEcLibrary();
  ReadComponentRes(this);
}

TBattStatForm::~TBattStatForm() { BeforeDestruction(); }

void TBattStatForm::FormCreate(TObject*) {
  SetWidth(ReadRegistryInteger(regstri::BattStatFormWidth, Width()));
  SetHeight(ReadRegistryInteger(regstri::BattStatFormHeight, Height()));
  SetLeft(ReadRegistryInteger(regstri::BattStatFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::BattStatFormTop, Top()));
  SetCaption(LoadStr(StrCaption));
  ExitButton->SetCaption(LoadStr(StrClose));

  TEcTable* grid = DelegateBatteryStatusTable;
  grid->Rows()->SetDefHeight(RowHeight);
  grid->SetColCount(Columns);
  // Columns 1 to 4 keep these widths only until FormResize shares out the space; column 0 stays at
  // 30.
  for (int c = 0; c < Columns; ++c) grid->Columns()->SetWidth(c, DesignedWidths[c]);
  auto* head = new TEcTCColHead(this);
  head->SetShowLetters(false);
  TStringList headings;
  headings.Add(String());
  // Columns 1 to 4 take the consecutive strings 1760 to 1763.
  for (int c = 1; c < Columns; ++c) headings.Add(LoadStr(StrFirstHeading + c - 1));
  head->SetHeadings(headings);
  auto* rowHead = new TEcTCRowHead(this);
  rowHead->SetShowActiveRow(true);
  auto* text = new TEcTCString(this);
  // The cell data handler passes pointers to zero-terminated char fields, so the text cells must
  // read them as such.
  text->SetUseASCIIZStrings(true);
  grid->SetLockedRowsCell(head);
  grid->Columns()->SetDefaultCell(0, rowHead);
  for (int c = 1; c < Columns; ++c) grid->Columns()->SetDefaultCell(c, text);
  grid->OnGetCellData = [this](TObject* s, int r, int c, void*& d, TEcCellDataPurpose) {
    DelegateBatteryStatusTableGetCellData(s, r, c, d);
  };
  ShowEmpty();
  toolwindow::AdvanceStartupProgress();
  toolwindow::ReopenIfShown(ToolWindow::Battery);
}

void TBattStatForm::ShowEmpty() {
  // The limit counts the heading row. Row 1 stays in the grid but hidden, until BatteryRowChanged
  // has a real row to show in it.
  DelegateBatteryStatusTable->SetRowLimit(2);
  DelegateBatteryStatusTable->Rows()->SetRowHidden(1, true);
  DelegateBatteryStatusTable->InvalidateTable();
}

void TBattStatForm::FormShow(TObject*) {
  toolwindow::SetShownFlag(ToolWindow::Battery, true);
  // The columns fit the width the window shows with.
  FormResize(this);
  DelegateBatteryStatusTable->InvalidateTable();
}

void TBattStatForm::FormHide(TObject*) {
  StoreGeometry();
  toolwindow::UncheckMenu(ToolWindow::Battery);
  toolwindow::ClearShownFlag(ToolWindow::Battery);
}

void TBattStatForm::FormDestroy(TObject*) { StoreGeometry(); }

void TBattStatForm::StoreGeometry() {
  // Without an open settings registry the geometry is not kept.
  if (!SettingsRegistry) return;
  using namespace regstri;
  SettingsRegistry->WriteInteger(BattStatFormLeft, Left());
  SettingsRegistry->WriteInteger(BattStatFormTop, Top());
  SettingsRegistry->WriteInteger(BattStatFormWidth, Width());
  SettingsRegistry->WriteInteger(BattStatFormHeight, Height());
}

void TBattStatForm::FormResize(TObject*) {
  TEcTable* grid = DelegateBatteryStatusTable;
  if (!grid) return;
  // With a form width of 600, a grid left of 10 and a row header of 30, a is 528: column 1 gets
  // 176 and the other three 117 each. The shares add up to 1, so truncation can only leave a few
  // pixels over.
  const int a = Width() - grid->Left() - grid->Columns()->GetWidth(0) - 32;
  grid->Columns()->SetWidth(1, static_cast<int>(std::trunc(a * 0.33333334)));
  for (int c = 2; c < Columns; ++c) grid->Columns()->SetWidth(c, static_cast<int>(std::trunc(a * 0.22222222)));
}

void TBattStatForm::ExitButtonClick(TObject*) { Close(); }

void TBattStatForm::DelegateBatteryStatusTableGetCellData(TObject*, int RowNum, int ColNum, void*& Data) {
  if (RowNum < 1 || ColNum < 1 || ColNum >= Columns || !ConfController) return;
  // Data will point into cell_, which is a member so that the text outlives this call. The next
  // cell that is fetched overwrites it.
  if (!ConfController->GetBatteryRow(RowNum, cell_)) return;
  char* const fields[Columns] = {nullptr, cell_.name, cell_.seatnumber, cell_.leveltext, cell_.time};
  Data = fields[ColNum];
}

void TBattStatForm::ResetBatteryTable() {
  // The table is emptied before the grid, so a repaint that follows finds no old rows.
  if (ConfController) ConfController->ClearBatteryTable();
  ShowEmpty();
}

void TBattStatForm::BatteryRowChanged(int row, int rowCount) {
  TEcTable* grid = DelegateBatteryStatusTable;
  // A post made before the table was emptied brings back no rows.
  if (ConfController) rowCount = std::min(rowCount, ConfController->BatteryRowCount());
  if (rowCount < 2) {
    ShowEmpty();
    return;
  }
  // If a post says row 3 of 4 but the table now holds 2 rows, the limit becomes 2 and the check
  // below skips the repaint of row 3.
  grid->SetRowLimit(rowCount);
  if (grid->Rows()->GetRowHidden(1)) grid->Rows()->SetRowHidden(1, false);
  if (row > 0 && row < rowCount) grid->InvalidateRow(row);
}
