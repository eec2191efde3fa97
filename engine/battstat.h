#pragma once
// The battery window: one row per delegate unit that has reported to the
// engine, with its delegate, seat, level and the time of the last report.
// The rows stay in the engine's battery table; the grid asks for each cell
// as it paints.
#include "engine/batterytable.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

class TEcTable;

class TBattStatForm : public TForm {
public:
  explicit TBattStatForm(TComponent* AOwner);
  // Runs the destroy handler while the window is whole.
  ~TBattStatForm() override;

  // ---- Components of the description.
  TEcTable* DelegateBatteryStatusTable = nullptr;
  TButton* ExitButton = nullptr;

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormResize(TObject* Sender);
  void ExitButtonClick(TObject* Sender);
  void DelegateBatteryStatusTableGetCellData(TObject* Sender, int RowNum, int ColNum, void*& Data);

  // Empties the engine's battery table and the grid (a conference's start
  // and stop).
  void ResetBatteryTable();
  // The engine's post after a report: the grid takes the new row count and
  // repaints the row.
  void BatteryRowChanged(int row, int rowCount);

private:
  void ShowEmpty();
  void StoreGeometry();
  battery_status cell_{};  // the row the last cell came from
};

extern TBattStatForm* BattStatForm;
