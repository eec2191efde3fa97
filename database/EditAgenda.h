#pragma once
// The agenda editor: one row per matter of the selected database; its
// current row is the conference's current matter.
//
// The conference and vote windows show it with ShowModal. After it has
// hidden, ModalResult tells them what became of the current matter while a
// conference runs: mrYes (6) the operator accepted the matter left current,
// mrNo (7) he refused it and the agenda went back to the matter current at
// the opening. Otherwise the result it was closed with stays.
#include <cstdint>

#include "platform/visual/forms.h"

class TDBGrid;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TSaveDialog;

class TEditAgendaForm : public TForm {
public:
  explicit TEditAgendaForm(TComponent* AOwner);
  ~TEditAgendaForm() override;

  TDBGrid* AgendaDBGrid = nullptr;
  TPopupMenu* SeatingPopupMenu = nullptr;
  TMenuItem* NewMatterPopupMenu = nullptr;
  TMenuItem* EraseMatterPopupMenu = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* FileMenu = nullptr;
  TMenuItem* PrintMenu = nullptr;
  TMenuItem* PrintAgendaMenu = nullptr;
  TMenuItem* ExportMenu = nullptr;
  TMenuItem* ExportAgendaMenu = nullptr;
  TMenuItem* EditMenu = nullptr;
  TMenuItem* NewMatterMenu = nullptr;
  TMenuItem* EraseMatterMenu = nullptr;
  TSaveDialog* SaveDialog = nullptr;

  // The matter that was current when the window was last shown.
  std::int32_t MatterID = 0;

  // The columns' widths from the settings (also after the database manager
  // closed); and back into them.
  void LoadColumnWidths();
  void SaveColumnWidths();

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void AgendaDBGridColEnter(TObject* Sender);
  void AgendaDBGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void NewMatterMenuClick(TObject* Sender);
  void EraseMatterMenuClick(TObject* Sender);
  void PrintAgendaMenuClick(TObject* Sender);
  void ExportAgendaMenuClick(TObject* Sender);
};

// Made at start; null before that and after the program's end.
extern TEditAgendaForm* EditAgendaForm;
