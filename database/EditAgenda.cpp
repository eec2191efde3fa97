#include "database/EditAgenda.h"

#include <memory>
#include <mutex>

#include "database/DataModule1.h"
#include "database/EditorSettings.h"
#include "database/QRAgenda.h"
#include "database/QRFrame.h"
#include "engine/regstri.h"
#include "platform/data/db.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/visual/dialogs.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/menus.h"
#include "platform/visual/printers.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

TEditAgendaForm* EditAgendaForm = nullptr;

namespace {

void AgendaRegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    using F = TEditAgendaForm;
    static const TRegisterClass<F, TForm> reg("TEditAgendaForm", {
        Field("AgendaDBGrid", &F::AgendaDBGrid),
        Field("SeatingPopupMenu", &F::SeatingPopupMenu),
        Field("NewMatterPopupMenu", &F::NewMatterPopupMenu),
        Field("EraseMatterPopupMenu", &F::EraseMatterPopupMenu),
        Field("MainMenu1", &F::MainMenu1),
        Field("FileMenu", &F::FileMenu),
        Field("PrintMenu", &F::PrintMenu),
        Field("PrintAgendaMenu", &F::PrintAgendaMenu),
        Field("ExportMenu", &F::ExportMenu),
        Field("ExportAgendaMenu", &F::ExportAgendaMenu),
        Field("EditMenu", &F::EditMenu),
        Field("NewMatterMenu", &F::NewMatterMenu),
        Field("EraseMatterMenu", &F::EraseMatterMenu),
        Field("SaveDialog", &F::SaveDialog),
        Handler("FormCreate", &F::FormCreate),
        Handler("FormShow", &F::FormShow),
        Handler("FormHide", &F::FormHide),
        Handler("FormDestroy", &F::FormDestroy),
        Handler("AgendaDBGridColEnter", &F::AgendaDBGridColEnter),
        Handler("AgendaDBGridKeyDown", &F::AgendaDBGridKeyDown),
        Handler("NewMatterMenuClick", &F::NewMatterMenuClick),
        Handler("EraseMatterMenuClick", &F::EraseMatterMenuClick),
        Handler("PrintAgendaMenuClick", &F::PrintAgendaMenuClick),
        Handler("ExportAgendaMenuClick", &F::ExportAgendaMenuClick),
    });
  });
}

TTable* Agenda() { return DM1 ? DM1->AgendaTable : nullptr; }

int AgendaMatterID() {
  TTable* t = Agenda();
  if (!t || !t->Active() || t->IsEmpty()) return 0;
  return static_cast<int>(t->FieldByName("MatterID")->AsInteger());
}

}  // namespace

TEditAgendaForm::TEditAgendaForm(TComponent* AOwner) : TForm(AOwner) {
  AgendaRegisterOnce();
  // The description names the data module's source as "DM1.AgendaDS".
  ReportServices();
  ReadComponentRes(this);
  // A form made with new (not through the application) is created here.
  AfterConstruction();
}

TEditAgendaForm::~TEditAgendaForm() {
  // The handler writes through this class's members: run it while they exist.
  BeforeDestruction();
  if (EditAgendaForm == this) EditAgendaForm = nullptr;
}

void TEditAgendaForm::FormCreate(TObject*) {
  using namespace regstri;
  SetBounds(ReadEditorSetting(EditAgendaFormLeft, Left()), ReadEditorSetting(EditAgendaFormTop, Top()),
            ReadEditorSetting(EditAgendaFormWidth, Width()), ReadEditorSetting(EditAgendaFormHeight, Height()));
  SetCaption(LoadStr(13000));
  LoadColumnWidths();
  for (int i = 0; i < AgendaDBGrid->ColumnCount(); ++i) {
    TDBGridColumn* c = AgendaDBGrid->Columns(i);
    if (c->FieldName() == "MatterOrderNumber")
      c->SetTitle(LoadStr(13010));
    else if (c->FieldName() == "Matter")
      c->SetTitle(LoadStr(13011));
    else
      c->SetTitle(LoadStr(2));
  }
  FileMenu->SetCaption(LoadStr(10320));
  PrintMenu->SetCaption(LoadStr(10322));
  PrintAgendaMenu->SetCaption(LoadStr(10324));
  ExportMenu->SetCaption(LoadStr(10326));
  ExportAgendaMenu->SetCaption(LoadStr(10328));
  EditMenu->SetCaption(LoadStr(11030));
  NewMatterMenu->SetCaption(LoadStr(11032));
  NewMatterPopupMenu->SetCaption(LoadStr(11032));
  EraseMatterMenu->SetCaption(LoadStr(11034));
  EraseMatterPopupMenu->SetCaption(LoadStr(11034));
  NewMatterMenu->SetEnabled(true);
  NewMatterPopupMenu->SetEnabled(true);
  EraseMatterMenu->SetEnabled(false);
  EraseMatterPopupMenu->SetEnabled(false);
  const int printers = DM1 && DM1->PrinterCount ? DM1->PrinterCount() : ::PrinterCount();
  if (printers == 0) PrintMenu->SetEnabled(false);
  if (DM1 && DM1->SplashStep) DM1->SplashStep();
}

void TEditAgendaForm::LoadColumnWidths() {
  for (int i = 0; i < AgendaDBGrid->ColumnCount(); ++i) {
    TDBGridColumn* c = AgendaDBGrid->Columns(i);
    c->SetWidth(ReadEditorSetting(regstri::EditAgendaFieldWidth + c->FieldName(), c->Width()));
  }
}

void TEditAgendaForm::SaveColumnWidths() {
  for (int i = 0; i < AgendaDBGrid->ColumnCount(); ++i) {
    TDBGridColumn* c = AgendaDBGrid->Columns(i);
    WriteEditorSetting(regstri::EditAgendaFieldWidth + c->FieldName(), c->Width());
  }
}

void TEditAgendaForm::FormShow(TObject*) {
  if (TTable* t = Agenda(); t && t->Active()) t->Refresh();
  MatterID = AgendaMatterID();
  // The erase items follow the agenda from the opening on, not only from
  // the first change of column.
  AgendaDBGridColEnter(AgendaDBGrid);
}

void TEditAgendaForm::FormHide(TObject*) {
  SaveColumnWidths();
  TTable* t = Agenda();
  if (!t || !t->Active()) return;
  // A row still being typed is the operator's: kept (or, when nothing was
  // typed into a new one, dropped) before the matters are compared.
  try {
    if (t->State() == dsInsert && !t->Modified())
      t->Cancel();
    else
      t->CheckBrowseMode();
  } catch (const Exception& e) {
    t->Cancel();
    if (DM1->ShowError) DM1->ShowError(e.Message());
  }
  if (DM1->ConferenceRunning() && AgendaMatterID() != MatterID) {
    // Only Ja makes the new matter current: a question nobody answered (the
    // program ending takes it down) keeps the old one, as Nej does.
    // Refused, but with its old matter gone meanwhile the agenda keeps the
    // row it is on, and that row is the current matter the caller must show.
    const bool accepted = DM1->Ask(LoadStr(11040), mbIconWarning, mbButtonsYesNo) == mrYes;
    SetModalResult(!accepted && DM1->LocateMatterById(MatterID) ? mrNo : mrYes);
  }
  t->FlushBuffers();
}

void TEditAgendaForm::FormDestroy(TObject*) {
  using namespace regstri;
  WriteEditorSetting(EditAgendaFormLeft, Left());
  WriteEditorSetting(EditAgendaFormTop, Top());
  WriteEditorSetting(EditAgendaFormWidth, Width());
  WriteEditorSetting(EditAgendaFormHeight, Height());
}

void TEditAgendaForm::AgendaDBGridColEnter(TObject*) {
  TTable* t = Agenda();
  const bool rows = t && t->Active() && !t->IsEmpty();
  EraseMatterMenu->SetEnabled(rows);
  EraseMatterPopupMenu->SetEnabled(rows);
}

void TEditAgendaForm::AgendaDBGridKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_RETURN) return;
  TTable* t = Agenda();
  if (t && (t->State() == dsEdit || t->State() == dsInsert)) {
    t->Post();
    AgendaDBGridColEnter(AgendaDBGrid);
  }
}

void TEditAgendaForm::NewMatterMenuClick(TObject*) {
  if (TTable* t = Agenda(); t && t->Active()) t->Insert();
}

void TEditAgendaForm::EraseMatterMenuClick(TObject*) {
  TTable* t = Agenda();
  if (!t || !t->Active() || t->IsEmpty()) return;
  if (DM1->Ask(LoadStr(42), mbIconQuestion, mbButtonsYesNo) != mrYes) return;
  if (t->State() == dsInsert)
    t->Cancel();  // the row being made is not stored: nothing to delete
  else
    t->Delete();
  AgendaDBGridColEnter(AgendaDBGrid);
}

void TEditAgendaForm::PrintAgendaMenuClick(TObject*) {
  TReportJob job;
  job.Window = this;
  job.Owner = Owner();
  job.Walked = Agenda();
  job.Create = [](TComponent* owner) -> TQuickRep* { return new TAgendaQuickReport(owner); };
  job.FileName = LoadStr(12303);  // the report's title
  PrintReportJob(job);
}

void TEditAgendaForm::ExportAgendaMenuClick(TObject*) {
  TReportJob job;
  job.Window = this;
  job.Owner = Owner();
  job.Create = [](TComponent* owner) -> TQuickRep* { return new TAgendaQuickReport(owner); };
  // The report keeps the agenda's controls off and its row for the export.
  ExportReportJob(job, *SaveDialog, String(), rfRTF,
                  [](TQuickRep* report, const String& file) {
                    return static_cast<TAgendaQuickReport*>(report)->ExportToRTF(file);
                  },
                  true);
}
