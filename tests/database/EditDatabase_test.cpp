// The delegate editor over a delegate database: texts and columns, pick
// lists and filter lists that follow the validation lists, the filter and
// its print question, the sort orders, new and erase, the private copy and
// paste, the column search, the fee cache and the fee report, deactivation,
// and both pages as a person sees them.
#include "database/EditDatabase.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "database/QRFee.h"
#include "database/SeatSnapshot.h"
#include "engine/regstri.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/visual/comctrls.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/menus.h"
#include "platform/visual/qt_access.h"
#include "platform/visual/stdctrls.h"
#include "tests/database/conference_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/printanswer.h"

namespace fs = std::filesystem;
using namespace winharness;

namespace {

// One message box as the stub in SetUp saw it. The box's last argument is not kept, so no test can
// check it.
struct Question {
  String text;
  int icon, buttons;
};

// What the editor needs around it; `Base` is the database fixture.
template <class Base>
struct EditorFixture : Base {
  // Filled in the order the boxes were asked. Tests that count boxes clear it first, because one
  // fixture can serve several cases in a row.
  std::vector<Question> questions;
  // The stub returns this for whatever box comes up, so a test must set it before the click that
  // asks. It starts as Ja, which is why an erase goes through in tests that never touch it.
  int answer = mrYes;
  // Read through a lambda when the editor asks, and the print menu's state is checked straight
  // after creation, so set it before Make(). 0 leaves the print menu disabled.
  int printers = 1;
  int splashSteps = 0;
  // Counts the calls through the RebuildSeatInfo link. One deactivation is expected to add exactly
  // one, even when a list row was refused.
  int rebuilds = 0;
  std::vector<bool> menuChecks;
  // Receives the real snapshot built from the seating table, so a test can read the names and vote
  // weights a rebuild produced and not just that one happened.
  SeatInfoStore store;
  // Collects what reaches Application->OnException. A test that provokes an exception must clear
  // this list itself, since TearDown fails on anything left in it.
  std::vector<std::string> exceptions;
  std::unique_ptr<TEditDelegateForm> form;

  // The base fixture goes first because it provides dm, which the hooks below are set on. The
  // hooks must be in place before Make(), since creating the form already calls SplashStep and
  // checks for printers.
  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(OpenSettingsRegistry());
    Application->OnException = [this](TObject*, const Exception& e) { exceptions.push_back(e.Message()); };
    // The base class is a template parameter, so dm has to be reached through this. The plain
    // pointer is also what the rebuild lambda captures by value; the local variable itself is gone
    // when SetUp returns.
    TDM1* dm = this->dm.get();
    dm->ShowMessageBox = [this](const String& text, int icon, int buttons, int) {
      questions.push_back({text, icon, buttons});
      return answer;
    };
    dm->PrinterCount = [this] { return printers; };
    dm->SplashStep = [this] { ++splashSteps; };
    // EditDelegateLinks() hands out one shared set of callbacks. These lambdas hold this fixture's
    // address, so they must not outlive it; TearDown puts an empty set back.
    EditDelegateLinks().RebuildSeatInfo = [this, dm] {
      ++rebuilds;
      store.RebuildSeatInfo(*dm->SeatingTable);
    };
    EditDelegateLinks().SetMenuChecked = [this](bool on) { menuChecks.push_back(on); };
  }
  // Takes things down in dependency order. The form goes first because its destruction still
  // writes its geometry to the settings, and waiting messages are handled while OnException is
  // still installed, so a late exception is recorded. The registry and the base's database close
  // last.
  void TearDown() override {
    form.reset();
    EditDelegateForm = nullptr;
    Application->ProcessMessages();
    Application->OnException = nullptr;
    EditDelegateLinks() = TEditDelegateLinks{};
    // The first text is read only when the check fails, that is when the list has at least one
    // entry, so an empty list is never indexed.
    EXPECT_TRUE(exceptions.empty()) << exceptions[0];
    CloseSettingsRegistry();
    Base::TearDown();
  }

  // Left to each test instead of SetUp, so that rows, stored widths and the printer count can be
  // prepared first. The global pointer is set to the same form; the unique_ptr remains the owner.
  void Make() {
    form = std::make_unique<TEditDelegateForm>(nullptr);
    EditDelegateForm = form.get();
  }
  TTable* Delegates() const { return this->dm->DelegateTable; }
  // Appends and posts one delegate and returns the DelegateID read back after the post. Empty
  // organisation, function and region are left unset instead of written as empty text. The names
  // are not looked up in the validation lists, so a delegate may carry an organisation its list
  // lacks.
  std::int32_t AddPerson(const String& first, const String& last, const String& org = "", double weight = 1,
                         const String& function = "", const String& region = "") {
    TTable* t = Delegates();
    t->Append();
    t->FieldByName("FirstName")->SetAsString(first);
    t->FieldByName("LastName")->SetAsString(last);
    if (!org.empty()) t->FieldByName("Organisation")->SetAsString(org);
    if (!function.empty()) t->FieldByName("Function")->SetAsString(function);
    if (!region.empty()) t->FieldByName("Region")->SetAsString(region);
    t->FieldByName("VoteWeight")->SetAsFloat(weight);
    t->Post();
    return static_cast<std::int32_t>(t->FieldByName("DelegateID")->AsInteger());
  }
  // Stores one row per name in the order given. Tests pass names out of alphabetical order when
  // they want to see that a list is sorted.
  void AddNames(TTable* t, const char* field, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      t->Append();
      t->FieldByName(field)->SetAsString(n);
      t->Post();
    }
  }
  // Moves the shared table cursor, so the grid's current row moves along. Returns false when the
  // id is not found, hence the ASSERT_TRUE around most calls.
  bool GotoDelegate(std::int32_t id) { return Delegates()->Locate("DelegateID", {Variant(id)}); }
  String Current(const char* field) const { return Delegates()->FieldByName(field)->AsString(); }
  // Puts the delegate grid's cursor on a field's column.
  void SelectColumn(TDBGrid* g, const String& field) {
    // Columns are found by field name, not by position, so the helper works for whichever of the
    // grids is passed in.
    for (int i = 0; i < g->ColumnCount(); ++i)
      if (g->Columns(i)->FieldName() == field) {
        // With the cursor already on the column there is no move to react to, so the column
        // handler is called directly. Either way the editor gets the chance to work out its copy
        // slot for this column.
        if (g->SelectedIndex() == i) g->OnColEnter(g);
        else g->SetSelectedIndex(i);
        return;
      }
    // FAIL returns from this helper alone: the test is marked failed but carries on with the
    // column it had before.
    FAIL() << "no column " << field;
  }
  static std::vector<String> Items(const TStrings* s) {
    std::vector<String> out;
    for (int i = 0; i < s->Count(); ++i) out.push_back(s->Strings(i));
    return out;
  }
  // Walks the delegates through the table's current filter and index, so the result shows both
  // which rows are let through and their order. With the filter on Kommun A it gives Alm and Ceder
  // and leaves Berg out.
  std::vector<String> LastNames() {
    std::vector<String> out;
    TTable* t = Delegates();
    TCursorGuard keep(*t);
    for (t->First(); !t->Eof(); t->Next()) out.push_back(t->FieldByName("LastName")->AsString());
    return out;
  }
  static void Press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, m);
  }
  // One key at a time to whoever has the focus: the first opens the cell's editor.
  static void Type(const char* utf8) {
    // Walks UTF-16 units, not bytes, so Å, Ä and Ö arrive as one key each. The focus is looked up
    // again for each key because the first one may move it from the grid into the cell's editor.
    for (QChar ch : QString::fromUtf8(utf8)) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
  }
  int Setting(const String& name) { return SettingsRegistry->ReadInteger(name); }
};

using DelegateEditor = EditorFixture<ReportsFixture>;
using DelegateEditorFees = EditorFixture<ConferenceFixture>;

TEST_F(DelegateEditor, TextsColumnsAndTheStateAfterCreation) {
  printers = 0;
  // Stored B before A on purpose: the pick list checked further down has A first, which tells name
  // order from the order of entry.
  AddNames(dm->OrganisationTable, "OrganisationName", {"Kommun B", "Kommun A"});
  Make();
  EXPECT_EQ(splashSteps, 1);
  EXPECT_EQ(dm->DelegateEditor, form.get());
  EXPECT_EQ(form->Caption(), "Redigera delegatlista");
  EXPECT_EQ(form->DelegateTabSheet->Caption(), "Delegatlista");
  EXPECT_EQ(form->ValidationTabSheet->Caption(), "Delegatdata");
  EXPECT_EQ(form->FeeGroupBox->Caption(), " Arvode ");
  EXPECT_EQ(form->RegionGroupBox->Caption(), " Valkrets ");
  EXPECT_EQ(form->FilterGroupBox->Caption(), " Filter ");
  EXPECT_EQ(form->UseFilterCheckBox->Caption(), "Använd filter");
  EXPECT_EQ(form->FilterFunctionComboBox->Hint(), "Funktion");
  EXPECT_EQ(form->Menu(), form->MainMenu1);

  // The delegate grid shows the visible fields in field order.
  const std::vector<std::pair<String, String>> columns = {
      {"LastName", "Efternamn"},    {"FirstName", "Förnamn"},    {"Organisation", "Organisation"},
      {"Function", "Funktion"},     {"OrderNumber", "Ordningsnummer"}, {"Region", "Valkrets"},
      {"SocSecNumber", "Personnummer"}, {"VoteWeight", "Röstvikt"}, {"FeeTypeLookup", "Arvodetyp"},
      {"SpeakingTime", "Talartid"}, {"ReplyTime", "Repliktid"}};
  // Must stop the test on a mismatch, since the loop below indexes the expected list by the grid's
  // column count.
  ASSERT_EQ(form->DelegateDBGrid->ColumnCount(), static_cast<int>(columns.size()));
  for (int i = 0; i < form->DelegateDBGrid->ColumnCount(); ++i) {
    EXPECT_EQ(form->DelegateDBGrid->Columns(i)->FieldName(), columns[i].first);
    EXPECT_EQ(form->DelegateDBGrid->Columns(i)->Title(), columns[i].second);
  }
  EXPECT_EQ(form->ColumnByFieldName("VoteWeight"), form->DelegateDBGrid->Columns(7));
  // The id is a field of the table but has no column in this grid, so the lookup answers null.
  // Callers have to allow for that.
  EXPECT_EQ(form->ColumnByFieldName("DelegateID"), nullptr);
  EXPECT_EQ(form->OrgDBGrid->Columns(0)->Title(), "Organisation");
  EXPECT_EQ(form->SpeakTimeDBGrid->Columns(0)->Title(), "Talartid");
  EXPECT_EQ(form->RegionDBGrid->Columns(0)->Title(), "Valkrets");
  ASSERT_EQ(form->FeeTypeDBGrid->ColumnCount(), 2);
  EXPECT_EQ(form->FeeTypeDBGrid->Columns(0)->Title(), "Arvodetyp");
  EXPECT_EQ(form->FeeTypeDBGrid->Columns(1)->Title(), "Metod");
  EXPECT_EQ(Items(form->FeeTypeDBGrid->Columns(1)->PickList()), (std::vector<String>{"Timme", "Period"}));
  EXPECT_EQ(form->FeeDBGrid->Columns(0)->Title(), "Arvode");
  EXPECT_EQ(form->FeeDBGrid->Columns(1)->Title(), "Tid");
  // Pick list and filter list from the organisations, in their order.
  EXPECT_EQ(Items(form->ColumnByFieldName("Organisation")->PickList()),
            (std::vector<String>{"Kommun A", "Kommun B"}));
  // The leading empty item stands for no condition, so an organisation's item index is its place
  // in the list plus one: Kommun A is 1 and Kommun B is 2.
  EXPECT_EQ(Items(form->FilterOrganisationComboBox->Items()), (std::vector<String>{"", "Kommun A", "Kommun B"}));

  const std::vector<std::pair<TMenuItem*, String>> menus = {
      {form->FileMenu, "&Arkiv"},          {form->PrintMenu, "&Skriv ut"},
      {form->PrintDelegatesMenu, "Delegatlista..."}, {form->ExportMenu, "&Exportera"},
      {form->ExportDelegatesToRTFMenu, "Delegatlista som RTF..."},
      {form->ExportDelegatesToExcelMenu, "Delegatlista som Excel..."}, {form->CloseMenu, "St&äng"},
      {form->EditMenu, "&Redigera"},       {form->NewRecordMenu, "&Ny post"},
      {form->EraseRecordPopupMenu, "R&adera post"}, {form->EditCopyMenu, "K&opiera"},
      {form->PastePopupMenu, "K&listra in"}, {form->SortingMenu, "&Sortera"},
      {form->SearchMenu, "&Sök"},          {form->SearchInColumnMenu, "&I kolumn..."},
      {form->UseSortingMenu, "Sor&tera lista"}, {form->Sorting3, "Ef&ternamn och organisation"},
      {form->Sorting5, "Va&lkrets, organisation och ordning"}, {form->Sorting7, "&Valkrets"}};
  for (const auto& [item, caption] : menus) EXPECT_EQ(item->Caption(), caption);
  EXPECT_EQ(form->EditCopyMenu->ShortCut(), TextToShortCut("Ctrl+C"));
  EXPECT_EQ(form->EditPasteMenu->ShortCut(), TextToShortCut("Ctrl+V"));
  EXPECT_EQ(form->NewRecordMenu->ShortCut(), TextToShortCut("Ins"));
  EXPECT_EQ(form->EraseRecordMenu->ShortCut(), TextToShortCut("Ctrl+Del"));
  EXPECT_EQ(form->SearchInColumnMenu->ShortCut(), TextToShortCut("Ctrl+F"));
  EXPECT_FALSE(form->PrintMenu->Enabled());  // no printer found

  // Sort order 1 chosen and applied; filter off with its lists disabled on
  // the empty item; no slot.
  EXPECT_TRUE(form->Sorting1->Checked());
  EXPECT_TRUE(form->UseSortingMenu->Checked());
  EXPECT_EQ(form->SortIndexName(), "byLastName");
  EXPECT_EQ(Delegates()->IndexName(), "byLastName");
  EXPECT_FALSE(form->UseFilterCheckBox->Checked());
  for (TComboBox* c : {form->FilterOrganisationComboBox, form->FilterFunctionComboBox, form->FilterRegionComboBox}) {
    EXPECT_FALSE(c->Enabled());
    EXPECT_EQ(c->ItemIndex(), 0);
  }
  // The window has not been shown, so no grid has been entered yet; there is neither a copy slot
  // nor a table for the new and erase commands to act on.
  EXPECT_EQ(form->CurrentSlot(), TEditDelegateForm::NoSlot);
  EXPECT_EQ(form->CurrentTable(), nullptr);

  // Destroyed before the next Make(), because make_unique would build the new form before the
  // assignment released the old one, and two editors would share one data module for a while.
  form.reset();
  printers = 2;
  Make();
  EXPECT_TRUE(form->PrintMenu->Enabled());
}

TEST_F(DelegateEditor, ANewOrganisationReachesThePickListAndTheFilterAtOnce) {
  // Kommun A is left out of the validation list although Ada is given it below, so that it can be
  // added later as a new name sorting above the chosen Kommun B.
  AddNames(dm->OrganisationTable, "OrganisationName", {"Kommun B", "Region Öst"});
  const std::int32_t b = AddPerson("Bo", "Berg", "Kommun B");
  AddPerson("Ada", "Alm", "Kommun A");
  AddPerson("Cia", "Ceder", "Region Öst");
  Make();
  ShowAndWait(form.get());
  // The filter on Kommun B first.
  form->UseFilterCheckBox->SetChecked(true);
  // Item 0 is the empty one, so 1 is Kommun B here. The index is set from code, so the change
  // handler is called by hand on the next line, as a choice by the operator would do.
  form->FilterOrganisationComboBox->SetItemIndex(1);
  form->FilterOrganisationComboBoxChange(form->FilterOrganisationComboBox);
  EXPECT_EQ(LastNames(), std::vector<String>{"Berg"});

  form->PageControl->SetActivePage(form->ValidationTabSheet);
  form->PageControlChange(form->PageControl);
  // The keys below go to whichever widget has the focus. If the page change had not focused the
  // organisation grid, they would insert into another table.
  ASSERT_EQ(QApplication::focusWidget(), WidgetOf(form->OrgDBGrid));
  EXPECT_EQ(form->CurrentTable(), dm->OrganisationTable);
  Press(Qt::Key_Insert);
  ASSERT_EQ(dm->OrganisationTable->State(), dsInsert);
  Type("Kommun A");
  // Enter on a row not in edit does nothing; on the typed row it stores it.
  Press(Qt::Key_Return);
  EXPECT_EQ(dm->OrganisationTable->State(), dsBrowse);
  EXPECT_EQ(Items(form->ColumnByFieldName("Organisation")->PickList()),
            (std::vector<String>{"Kommun A", "Kommun B", "Region Öst"}));
  EXPECT_EQ(Items(form->FilterOrganisationComboBox->Items()),
            (std::vector<String>{"", "Kommun A", "Kommun B", "Region Öst"}));
  // The new name sorts above the chosen one: the filter stays on Kommun B.
  EXPECT_EQ(form->FilterOrganisationComboBox->ItemIndex(), 2);
  // The index moved from 1 to 2 when Kommun A was added in front, so the filter has to hold on to
  // the name. Keeping the index would have switched the condition to Kommun A.
  EXPECT_EQ(form->SelectedFilter("Organisation"), "Kommun B");
  // Reads the rows again, so the check sees what the filter lets through now and not rows left
  // from before the list changed.
  Delegates()->Refresh();
  EXPECT_EQ(LastNames(), std::vector<String>{"Berg"});
  EXPECT_TRUE(GotoDelegate(b));

  // The chosen name erased from its list: its condition goes with it.
  ASSERT_TRUE(dm->OrganisationTable->Locate("OrganisationName", {Variant(String("Kommun B"))}));
  // The default answer Ja lets the erase through. It removes the name from the validation list
  // only: Bo's own row stays, and shows again along with the others once the condition is dropped.
  form->EraseRecordMenu->Click();
  EXPECT_EQ(questions.back().text, "Radera posten?");
  EXPECT_EQ(form->FilterOrganisationComboBox->ItemIndex(), 0);
  EXPECT_EQ(LastNames(), (std::vector<String>{"Alm", "Berg", "Ceder"}));
  form->Hide();
}

TEST_F(DelegateEditor, TheFilterAndItsQuestionBeforePrintAndExport) {
  AddNames(dm->OrganisationTable, "OrganisationName", {"Kommun A", "Kommun B"});
  AddNames(dm->FunctionTable, "FunctionName", {"Ledamot", "Ordförande"});
  AddPerson("Ada", "Alm", "Kommun A", 1, "Ledamot");
  AddPerson("Bo", "Berg", "Kommun B", 1, "Ledamot");
  AddPerson("Cia", "Ceder", "Kommun A", 1, "Ordförande");
  Make();
  // Checking the box enables the lists and filters; empty items set nothing.
  form->UseFilterCheckBox->SetChecked(true);
  EXPECT_TRUE(form->FilterRegionComboBox->Enabled());
  EXPECT_TRUE(Delegates()->Filtered());
  EXPECT_EQ(LastNames().size(), 3u);
  form->FilterOrganisationComboBox->SetItemIndex(1);
  form->FilterOrganisationComboBoxChange(form->FilterOrganisationComboBox);
  EXPECT_EQ(LastNames(), (std::vector<String>{"Alm", "Ceder"}));
  // Item 2 is Ordförande. Both conditions must hold: Alm has the right organisation but the wrong
  // function and drops out, which leaves Ceder.
  form->FilterFunctionComboBox->SetItemIndex(2);
  // The three filter lists share this handler although it is named after the organisation list;
  // the function list is passed as the sender here.
  form->FilterOrganisationComboBoxChange(form->FilterFunctionComboBox);
  EXPECT_EQ(LastNames(), std::vector<String>{"Ceder"});

  int printDialogs = 0, saveDialogs = 0;
  // Answering false is a cancelled dialog, so nothing is printed or saved and the counter alone
  // shows that the command got as far as the dialog.
  ReportServices().RunPrintDialog = [&] {
    ++printDialogs;
    return false;
  };
  ReportServices().RunSaveDialog = [&](TSaveDialog&) {
    ++saveDialogs;
    return false;
  };
  struct Case {
    TMenuItem* item;
    const char* question;
    // Points to the counter of the dialog this command opens. The two exports share one, so each
    // pass compares with the count at its own start and not with zero.
    int* dialogs;
  };
  const Case cases[] = {
      {form->PrintDelegatesMenu, "Delegatlistan är filtrerad, skriv ut ändå?", &printDialogs},
      {form->ExportDelegatesToRTFMenu, "Delegatlistan är filtrerad, exportera ändå?", &saveDialogs},
      {form->ExportDelegatesToExcelMenu, "Delegatlistan är filtrerad, exportera ändå?", &saveDialogs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    questions.clear();
    const int before = *c.dialogs;
    answer = mrNo;
    c.item->Click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, c.question);
    EXPECT_EQ(questions[0].icon, mbIconWarning);
    EXPECT_EQ(questions[0].buttons, mbButtonsYesNo);
    EXPECT_EQ(*c.dialogs, before);  // Nej: nothing printed, no dialog
    answer = mrYes;
    c.item->Click();
    EXPECT_EQ(*c.dialogs, before + 1);
  }
  // Unfiltered: no question.
  form->UseFilterCheckBox->SetChecked(false);
  EXPECT_FALSE(form->FilterOrganisationComboBox->Enabled());
  EXPECT_EQ(LastNames().size(), 3u);
  questions.clear();
  form->PrintDelegatesMenu->Click();
  EXPECT_TRUE(questions.empty());
  // One dialog from the Ja answer in the loop and one from this unfiltered click; the Nej answer
  // added none.
  EXPECT_EQ(printDialogs, 2);
}

TEST_F(DelegateEditor, ThePrintedListFollowsTheFilterAndKeepsTheRow) {
  AddNames(dm->OrganisationTable, "OrganisationName", {"Kommun A", "Kommun B"});
  AddPerson("Ada", "Alm", "Kommun A");
  const std::int32_t bo = AddPerson("Bo", "Berg", "Kommun B");
  AddPerson("Cia", "Ceder", "Kommun A");
  Make();
  form->UseFilterCheckBox->SetChecked(true);
  form->FilterOrganisationComboBox->SetItemIndex(1);
  // Passing null shows that the handler does not need its sender: it can apply the filter from the
  // lists themselves.
  form->FilterOrganisationComboBoxChange(nullptr);
  // The last row under the filter is Ceder. Starting away from the first row makes it visible if
  // the export, which walks the table, fails to return to it.
  Delegates()->Last();
  String chosen = File("delegates.rtf");
  ReportServices().RunSaveDialog = [&](TSaveDialog& d) {
    EXPECT_EQ(d.Title, "Delegatlista som RTF...");
    d.FileName = chosen;
    return true;
  };
  form->ExportDelegatesToRTFMenu->Click();
  ASSERT_TRUE(fs::exists(chosen)) << (errors.empty() ? "" : errors[0]);
  const std::string rtf = testsupport::ReadFile(chosen);
  EXPECT_NE(rtf.find("Ceder"), std::string::npos);
  // Berg belongs to Kommun B, so his absence shows that the export reads the filtered rows, while
  // Ceder's presence shows that the file has content.
  EXPECT_EQ(rtf.find("Berg"), std::string::npos);
  EXPECT_EQ(Current("LastName"), "Ceder");
  EXPECT_FALSE(Delegates()->ControlsDisabled());
  // Unfiltered, printed to a file: everybody.
  form->UseFilterCheckBox->SetChecked(false);
  ASSERT_TRUE(GotoDelegate(bo));
  // Through the print dialog, on a machine without a print queue.
  ReportServices().RunPrintDialog = [] {
    TPrintDialog dialog;
    return ExecuteReportPrintDialog(dialog);
  };
  // The printer object is shared by the whole program, so its file name is cleared before and
  // after the job to keep one test's target from reaching the next.
  Printer()->SetFileName("");
  {
    // The object answers the print dialog, so it has to exist before the click. Its block ends
    // once its records of the dialogs and printers have been checked.
    printanswer::PrintIntoPdf operatorAnswers(File("delegates.pdf"));
    form->PrintDelegatesMenu->Click();
    EXPECT_EQ(operatorAnswers.PrintDialogs(), 1);
    ASSERT_FALSE(operatorAnswers.Printers().isEmpty());
    EXPECT_EQ(operatorAnswers.Printers().back().toStdString(), TPrinter::PdfTargetName());
  }
  Printer()->SetFileName("");
  ASSERT_TRUE(fs::exists(File("delegates.pdf"))) << (errors.empty() ? "" : errors[0]);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // file begins with the PDF mark.
  EXPECT_EQ(testsupport::ReadFile(File("delegates.pdf")).rfind("%PDF", 0), 0u);
  EXPECT_EQ(Current("LastName"), "Berg");
  bool ok = false;
  std::string text = reportreaders::PdfText(File("delegates.pdf"), &ok);
  EXPECT_TRUE(ok) << "pdftotext";
  // Without extracted text the searches would only add misleading failures to the one already
  // reported above.
  if (ok) {
    EXPECT_NE(text.find("Delegatlista"), std::string::npos);
    EXPECT_NE(text.find("Berg"), std::string::npos);
  }
}

// The editor opens in the ticked order, shows every row however its window
// is sized, and shows each column's whole title.
TEST_F(DelegateEditor, OpensSortedByLastNameWithEveryRowAndWholeTitlesInSight) {
  // Eighteen delegates, too many for the small window below. Öst is entered first but must come
  // last in the sorted list, so entry order cannot pass for sorting.
  const char* names[] = {"Öst", "Berg", "Dahl", "Alm", "Ceder", "Ek", "Fors", "Gran", "Holm", "Ivarsson",
                         "Jansson", "Kvist", "Lund", "Mark", "Nord", "Ohlin", "Persson", "Qvist"};
  for (const char* n : names) AddPerson("Per", n);
  // An order-number width stored narrower than its title.
  SettingsRegistry->WriteInteger(regstri::EditDatabaseFieldWidthBase + "OrderNumber", 30);
  Make();
  EXPECT_TRUE(form->UseSortingMenu->Checked());
  EXPECT_TRUE(form->Sorting1->Checked());
  EXPECT_EQ(Delegates()->IndexName(), "byLastName");
  std::vector<String> sorted = LastNames();
  EXPECT_EQ(sorted.front(), "Alm");
  EXPECT_EQ(sorted.back(), "Öst");

  TDBGrid* g = form->DelegateDBGrid;
  form->SetBounds(20, 20, 900, 260);
  ShowAndWait(form.get());
  Delegates()->Last();
  Pump();
  // The regrown window proves something only if the grid had scrolled first. Otherwise TopRow
  // would be 0 from the start and the check after the growth would pass for nothing.
  ASSERT_GT(g->TopRow(), 0) << "the last row scrolled into a small window";
  form->SetBounds(20, 20, 900, 900);
  Pump();
  EXPECT_EQ(g->TopRow(), 0) << "grown, the window shows the first row again";
  EXPECT_GT(g->CellRect(0, 1).Height(), 0);

  TColumn* order = form->ColumnByFieldName("OrderNumber");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->Title(), "Ordningsnummer");
  // The stored 30 must have been widened to hold the title, with a little to spare since the
  // comparison is strict.
  EXPECT_GT(order->Width(), g->Canvas()->TextWidth("Ordningsnummer"));
  testsupport::SaveGrab(Grab(form.get()), "edit_delegates_grown");
  form->Hide();
}

TEST_F(DelegateEditor, SortOrdersApplyOnlyWhileSortingIsOn) {
  AddPerson("Ödön", "Alm", "Org C", 1, "F2", "R1");
  AddPerson("Bo", "Ceder", "Org A", 1, "F1", "R2");
  AddPerson("Åke", "Berg", "Org B", 1, "F3", "R1");
  Make();
  // Sorting is on after creation, so this first click turns it off.
  form->UseSortingMenu->Click();
  EXPECT_FALSE(form->UseSortingMenu->Checked());
  // Taken from the table instead of written out, so the test does not depend on what the unsorted
  // order is; it only has to be the same again after the sorting is turned off.
  const std::vector<String> stored = LastNames();
  // Chosen while sorting is off: the grid keeps the table's own order.
  form->Sorting2->Click();
  EXPECT_TRUE(form->Sorting2->Checked());
  EXPECT_FALSE(form->Sorting1->Checked());
  EXPECT_EQ(form->SortIndexName(), "byFirstName");
  EXPECT_EQ(Delegates()->IndexName(), "");
  EXPECT_EQ(LastNames(), stored);
  form->UseSortingMenu->Click();
  EXPECT_TRUE(form->UseSortingMenu->Checked());
  EXPECT_EQ(LastNames(), (std::vector<String>{"Ceder", "Berg", "Alm"}));  // Bo, Åke, Ödön
  // The values make the keys disagree. For byRegOrgOrd, region R1 holds Berg in Org B and Alm in
  // Org C, then R2 holds Ceder in Org A: Berg, Alm, Ceder. By organisation alone it would be
  // Ceder, Berg, Alm.
  const struct {
    TMenuItem* item;
    const char* index;
    std::vector<String> order;
  } sorts[] = {
      {form->Sorting1, "byLastName", {"Alm", "Berg", "Ceder"}},
      {form->Sorting2, "byFirstName", {"Ceder", "Berg", "Alm"}},
      {form->Sorting3, "byLastNameOrganisation", {"Alm", "Berg", "Ceder"}},
      {form->Sorting4, "byOrganisation", {"Ceder", "Berg", "Alm"}},
      {form->Sorting5, "byRegOrgOrd", {"Berg", "Alm", "Ceder"}},
      {form->Sorting6, "byFunction", {"Ceder", "Alm", "Berg"}},
      {form->Sorting7, "byRegion", {"Alm", "Berg", "Ceder"}},
  };
  for (const auto& s : sorts) {
    SCOPED_TRACE(s.index);
    s.item->Click();
    EXPECT_TRUE(s.item->Checked());
    EXPECT_EQ(Delegates()->IndexName(), s.index);
    // Alm and Berg are both in region R1, so the region by itself does not settle which comes
    // first. For this index only the name is checked.
    if (String(s.index) != "byRegion") {
      EXPECT_EQ(LastNames(), s.order);
    }
  }
  // Off again: the primary order; the choice is remembered.
  form->UseSortingMenu->Click();
  EXPECT_EQ(Delegates()->IndexName(), "");
  EXPECT_EQ(LastNames(), stored);
  // The chosen order lives apart from the table's index: the table is back on its primary order
  // while the editor still holds the last choice for the next time sorting is turned on.
  EXPECT_EQ(form->SortIndexName(), "byRegion");
}

TEST_F(DelegateEditor, NewAndEraseActOnTheListEnteredLast) {
  AddPerson("Ada", "Alm");
  Make();
  ShowAndWait(form.get());
  EXPECT_EQ(form->CurrentTable(), dm->DelegateTable);
  EXPECT_TRUE(form->EraseRecordMenu->Enabled());
  // The region list is empty: nothing to erase there.
  form->PageControl->SetActivePage(form->ValidationTabSheet);
  form->PageControlChange(nullptr);
  // Entering a grid makes its table the target of the new and erase commands, so moving the focus
  // is the step under test here, not preparation.
  form->RegionDBGrid->SetFocus();
  EXPECT_EQ(form->CurrentTable(), dm->RegionTable);
  EXPECT_FALSE(form->EraseRecordMenu->Enabled());
  EXPECT_FALSE(form->EraseRecordPopupMenu->Enabled());
  form->NewRecordPopupMenu->Click();
  EXPECT_EQ(dm->RegionTable->State(), dsInsert);
  Type("Norra");
  Press(Qt::Key_Return);
  EXPECT_EQ(dm->RegionTable->RecordCount(), 1);
  // Leaves the region list and enters it again, so the erase command's state is worked out anew
  // now that the list has a row.
  form->OrgDBGrid->SetFocus();
  form->RegionDBGrid->SetFocus();
  EXPECT_TRUE(form->EraseRecordMenu->Enabled());
  // Nej keeps the row, Ja erases it; the delegates are untouched.
  answer = mrNo;
  form->EraseRecordMenu->Click();
  EXPECT_EQ(dm->RegionTable->RecordCount(), 1);
  answer = mrYes;
  form->EraseRecordPopupMenu->Click();
  EXPECT_EQ(dm->RegionTable->RecordCount(), 0);
  EXPECT_EQ(dm->DelegateCount(), 1);
  // No change of focus this time: erasing the last row has to disable the command by itself.
  EXPECT_FALSE(form->EraseRecordMenu->Enabled());
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].icon, mbIconQuestion);
  // Only the delegate page sorts and searches.
  EXPECT_FALSE(form->SortingMenu->Enabled());
  EXPECT_FALSE(form->SearchMenu->Enabled());
  form->PageControl->SetActivePage(form->DelegateTabSheet);
  form->PageControlChange(nullptr);
  EXPECT_TRUE(form->SortingMenu->Enabled());
  EXPECT_EQ(form->CurrentTable(), dm->DelegateTable);
  form->Hide();
}

TEST_F(DelegateEditor, CopyAndPasteKeepOneSlotPerColumn) {
  TTable* seating = dm->SeatingTable;
  const std::int32_t ada = AddPerson("Ada", "Alm", "", 2.5);
  const std::int32_t bo = AddPerson("Bo", "Berg", "", 1);
  AddSeat(1, ada, ada);
  AddSeat(2, bo, bo);
  (void)seating;
  Make();
  ShowAndWait(form.get());
  TDBGrid* g = form->DelegateDBGrid;
  ASSERT_TRUE(GotoDelegate(ada));
  // The slot belongs to the column, not to the row, so a value copied from Ada can be pasted into
  // Bo's row. VoteWeight has slot 7, LastName 0 and FirstName 1.
  SelectColumn(g, "VoteWeight");
  EXPECT_EQ(form->CurrentSlot(), 7);
  EXPECT_TRUE(form->EditCopyMenu->Enabled());
  EXPECT_FALSE(form->EditPasteMenu->Enabled());  // never filled
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(form->Slot(7).Filled);
  EXPECT_TRUE(form->EditPasteMenu->Enabled());
  EXPECT_TRUE(form->PastePopupMenu->Enabled());
  // The first name of Ada, then the last name of Bo: two slots.
  SelectColumn(g, "FirstName");
  form->EditCopyMenu->Click();
  ASSERT_TRUE(GotoDelegate(bo));
  SelectColumn(g, "LastName");
  form->CopyPopupMenu->Click();
  // Both copies are still there although the second was made from another row and column. With a
  // single shared slot, Ada would have been overwritten by Berg.
  EXPECT_EQ(form->Slot(0).Text, "Berg");
  EXPECT_EQ(form->Slot(1).Text, "Ada");

  SelectColumn(g, "VoteWeight");
  Press(Qt::Key_V, Qt::ControlModifier);
  // Pasting puts the row in edit and writes the field but does not post. The value can still be
  // cancelled until something stores the row.
  EXPECT_EQ(Delegates()->State(), dsEdit);
  EXPECT_DOUBLE_EQ(Delegates()->FieldByName("VoteWeight")->AsFloat(), 2.5);
  SelectColumn(g, "FirstName");
  form->PastePopupMenu->Click();
  EXPECT_EQ(Current("FirstName"), "Ada");
  EXPECT_EQ(Delegates()->State(), dsEdit);
  // Deactivation stores the row and rebuilds the seat snapshot.
  form->FormDeactivate(form.get());
  EXPECT_EQ(Delegates()->State(), dsBrowse);
  EXPECT_EQ(rebuilds, 1);
  // Seat 2 is Bo's. Its name is his pasted first name with his own last name, which shows that the
  // row was posted before the snapshot was built.
  SeatSnapshotPtr s = store.SeatInfo();
  ASSERT_EQ(s->SeatCount, 2);
  EXPECT_FLOAT_EQ(s->Seats[1].VoteWeight, 2.5f);
  EXPECT_STREQ(s->Seats[1].Name, "Ada Berg");

  // A column without a slot: copy and paste disabled.
  form->PageControl->SetActivePage(form->ValidationTabSheet);
  form->PageControlChange(nullptr);
  form->FeeTypeDBGrid->SetFocus();
  SelectColumn(form->FeeTypeDBGrid, "FeeMethod");
  EXPECT_EQ(form->CurrentSlot(), TEditDelegateForm::NoSlot);
  EXPECT_FALSE(form->EditCopyMenu->Enabled());
  EXPECT_FALSE(form->EditPasteMenu->Enabled());
  SelectColumn(form->FeeTypeDBGrid, "FeeName");
  // The fee name has a slot of its own. It can be copied, but paste stays disabled because nothing
  // was copied from this column, although other slots are filled.
  EXPECT_EQ(form->CurrentSlot(), 15);
  EXPECT_TRUE(form->EditCopyMenu->Enabled());
  EXPECT_FALSE(form->EditPasteMenu->Enabled());
  form->Hide();
}

TEST_F(DelegateEditor, PasteWritesTheFieldsOwnValueInEveryList) {
  AddNames(dm->OrganisationTable, "OrganisationName", {"Kommun A", "Kommun B"});
  TTable* fees = dm->FeeTypeTable;
  fees->Append();
  fees->FieldByName("FeeName")->SetAsString("Timtaxa");
  fees->Post();
  // Kept for the comparison at the end: the paste must carry this key into FeeID, not merely a
  // name that looks right in the cell.
  const auto feeType = fees->FieldByName("FeeTypeID")->AsInteger();
  TTable* steps = dm->FeeTable;
  // Times are fractions of a day, so 0.5 is 12:00:00 and 0.75 is 18:00:00. The first row is the
  // source and the last the target, and they differ in both fields so that a paste that did
  // nothing would show.
  for (auto [amount, time] : {std::pair{12345.67, 0.5}, std::pair{1.0, 0.75}}) {
    steps->Append();
    steps->FieldByName("FeeAmount")->SetAsFloat(amount);
    steps->FieldByName("FeeTime")->SetAsDateTime(time);
    steps->Post();
  }
  const std::int32_t ada = AddPerson("Ada", "Alm");
  const std::int32_t bo = AddPerson("Bo", "Berg");
  ASSERT_TRUE(GotoDelegate(ada));
  Delegates()->Edit();
  Delegates()->FieldByName("FeeID")->SetAsInteger(feeType);
  Delegates()->FieldByName("SpeakingTime")->SetAsString("00:02:30");
  Delegates()->FieldByName("OrderNumber")->SetAsInteger(17);
  Delegates()->Post();
  Make();
  ShowAndWait(form.get());
  // The fee type is copied by its key, shown by its name.
  for (const char* column : {"FeeTypeLookup", "SpeakingTime", "OrderNumber"}) {
    ASSERT_TRUE(GotoDelegate(ada));
    SelectColumn(form->DelegateDBGrid, column);
    form->EditCopyMenu->Click();
    ASSERT_TRUE(GotoDelegate(bo));
    form->EditPasteMenu->Click();
    // Posts before the next pass moves to Ada's row, since the paste leaves Bo's row in edit.
    Delegates()->Post();
  }
  EXPECT_EQ(Current("FeeTypeLookup"), "Timtaxa");
  EXPECT_EQ(Delegates()->FieldByName("FeeID")->AsInteger(), feeType);
  EXPECT_EQ(Current("SpeakingTime"), "00:02:30");
  EXPECT_EQ(Current("OrderNumber"), "17");
  // A money amount and a time pass whole.
  form->PageControl->SetActivePage(form->ValidationTabSheet);
  form->PageControlChange(nullptr);
  form->FeeDBGrid->SetFocus();
  steps->First();
  for (const char* column : {"FeeAmount", "FeeTime"}) {
    steps->First();
    SelectColumn(form->FeeDBGrid, column);
    form->EditCopyMenu->Click();
    steps->Last();
    form->EditPasteMenu->Click();
    steps->Post();
  }
  // A currency value is held in ten-thousandths: 12345.67 times 10000 is 123456700. Comparing
  // whole numbers shows that no decimals were lost on the way through the slot.
  EXPECT_EQ(steps->FieldByName("FeeAmount")->AsCurrency(), 123456700);
  EXPECT_EQ(steps->FieldByName("FeeTime")->DisplayText(), "12:00:00");
  // An organisation name, pasted into the row of another.
  form->OrgDBGrid->SetFocus();
  dm->OrganisationTable->First();
  SelectColumn(form->OrgDBGrid, "OrganisationName");
  form->EditCopyMenu->Click();
  dm->OrganisationTable->Last();
  form->EditPasteMenu->Click();
  EXPECT_EQ(dm->OrganisationTable->State(), dsEdit);
  EXPECT_EQ(dm->OrganisationTable->FieldByName("OrganisationName")->AsString(), "Kommun A");
  // The paste has been checked, so the row leaves edit without storing the copied name.
  dm->OrganisationTable->Cancel();
  form->Hide();
}

// The field kinds of the delegate editor's lists, typed as the operator
// types them: a value in range is stored as typed; one the field cannot hold
// is refused on Enter with a message naming the column and the limit, and
// the cell then shows what the table holds. "Ordningsnummer" once stored
// 4000 for 40000 and 7012 for 0701234567, without a word.
TEST_F(DelegateEditor, EveryListStoresWhatItsCellShows) {
  AddNames(dm->OrganisationTable, "OrganisationName", {"Kommun A"});
  TTable* fees = dm->FeeTypeTable;
  fees->Append();
  fees->FieldByName("FeeName")->SetAsString("Timtaxa");
  fees->Post();
  TTable* steps = dm->FeeTable;
  steps->Append();
  steps->FieldByName("FeeAmount")->SetAsFloat(1);
  steps->FieldByName("FeeTime")->SetAsString("00:00:00");
  steps->Post();
  AddPerson("Ada", "Alm");
  Make();
  ShowAndWait(form.get());
  // One character more than the 64 the organisation field takes.
  const String longText(65, 'x');
  // One value the field takes and one it refuses. The stored text may differ from the typed one:
  // "2,5" comes back as "2.5" and "150,50" as "150.5". The limit is searched for as a part of the
  // message, so it can be cut short as for the vote weight. The passes build on each other: the
  // order number ends as -32768, which the end of the test relies on.
  const struct Case {
    TDBGrid* grid;
    TTable* table;
    const char* field;
    const char* title;
    String good, stored, bad;
    const char* limit;
  } cases[] = {
      {form->DelegateDBGrid, Delegates(), "OrderNumber", "Ordningsnummer", "12", "12", "40000",
       "heltal från -32768 till 32767"},
      {form->DelegateDBGrid, Delegates(), "OrderNumber", "Ordningsnummer", "-32768", "-32768", "0701234567",
       "heltal från -32768 till 32767"},
      {form->DelegateDBGrid, Delegates(), "Organisation", "Organisation", "Kommun Ö", "Kommun Ö", longText,
       "högst 64 tecken"},
      {form->DelegateDBGrid, Delegates(), "VoteWeight", "Röstvikt", "2,5", "2.5", "1e400", "decimaltal från"},
      {form->DelegateDBGrid, Delegates(), "SpeakingTime", "Talartid", "00:05:30", "00:05:30", "24:00:00",
       "tider från 00:00:00 till 23:59:59"},
      {form->FeeDBGrid, steps, "FeeAmount", "Arvode", "150,50", "150.5", "0,00001",
       "högst 14 siffror före decimaltecknet och 4 efter"},
      {form->FeeDBGrid, steps, "FeeTime", "Tid", "23:59:59", "23:59:59", "99:00:00",
       "tider från 00:00:00 till 23:59:59"},
  };
  // What the table holds, read from storage, as the field shows it.
  auto stored = [](TTable* t, const char* field) {
    TField* f = t->FieldByName(field);
    const Variant raw = t->StoredValues({f}).at(0).at(0);
    // Compares the field's value with the one in storage. If they differ the answer starts with
    // "not ", which matches no expected text, so a cell showing something the table does not hold
    // fails the check.
    return raw == f->Value() ? f->AsString() : "not " + f->AsString();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.field) + " " + c.bad);
    // The fee cases come last, so the page is changed once, at the first of them.
    if (c.grid == form->FeeDBGrid && form->PageControl->ActivePage() != form->ValidationTabSheet) {
      form->PageControl->SetActivePage(form->ValidationTabSheet);
      form->PageControlChange(nullptr);
    }
    c.grid->SetFocus();
    SelectColumn(c.grid, c.field);
    Type(c.good.c_str());
    Press(Qt::Key_Return);
    EXPECT_EQ(c.table->State(), dsBrowse);
    EXPECT_EQ(c.table->FieldByName(c.field)->AsString(), c.stored);
    // Has to stop here: the refusal below is recognised by the list holding exactly one text.
    ASSERT_TRUE(exceptions.empty()) << exceptions[0];

    Type(c.bad.c_str());
    EXPECT_EQ(c.grid->EditorText(), c.bad);  // shown as typed until the cell is left
    Press(Qt::Key_Return);
    // The refusal comes as an exception through Application->OnException, so it lands in this list
    // and not among the questions.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find(String("'") + c.title + "'"), std::string::npos) << exceptions[0];
    EXPECT_NE(exceptions[0].find(c.limit), std::string::npos) << exceptions[0];
    // The text was expected. Left in place it would fail the next pass and then TearDown.
    exceptions.clear();
    // After the refusal the editor stays open but shows the last good value, so a second Enter
    // stores what is on the screen.
    EXPECT_EQ(c.grid->EditorText(), c.stored);
    EXPECT_EQ(stored(c.table, c.field), c.stored);
    // Enter again posts the row as the cell shows it.
    Press(Qt::Key_Return);
    EXPECT_EQ(c.table->State(), dsBrowse);
    EXPECT_FALSE(c.grid->EditorMode());
    EXPECT_EQ(stored(c.table, c.field), c.stored);
  }
  // A plain text cell takes no more characters than its field holds.
  form->PageControl->SetActivePage(form->DelegateTabSheet);
  form->PageControlChange(nullptr);
  SelectColumn(form->DelegateDBGrid, "LastName");
  Type(String(40, 'y').c_str());
  Press(Qt::Key_Return);
  // The excess is stopped while typing: of 40 characters 32 are kept, and no exception is raised,
  // or TearDown would report it.
  EXPECT_EQ(Current("LastName"), String(32, 'y'));
  // Leaving the window with such a text in a cell stores nothing of it, and
  // says why.
  SelectColumn(form->DelegateDBGrid, "OrderNumber");
  Type("99999");
  form->FormDeactivate(form.get());
  // On deactivation the refusal is reported through the errors list, unlike the one on Enter,
  // which came as an exception.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("'Ordningsnummer'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("heltal från -32768 till 32767"), std::string::npos) << errors[0];
  errors.clear();
  EXPECT_EQ(Delegates()->State(), dsBrowse);
  // The second case of the table above left -32768 here, so the typed 99999 has changed nothing.
  EXPECT_EQ(stored(Delegates(), "OrderNumber"), "-32768");
  EXPECT_FALSE(form->DelegateDBGrid->EditorMode());
  form->Hide();
}

TEST_F(DelegateEditor, SearchInTheCurrentColumn) {
  for (const char* n : {"Berg", "ANDERSSON", "Lind", "Sandberg"}) AddPerson("X", n);
  Make();
  // Sorting is on after creation. Off, the rows stand as Berg, ANDERSSON, Lind, Sandberg, which
  // the directions in the cases below depend on.
  form->UseSortingMenu->Click();  // the rows in the order entered
  ShowAndWait(form.get());
  SelectColumn(form->DelegateDBGrid, "LastName");
  form->SearchInColumnMenu->Click();
  QWidget* box = FindDialogBox(form->FindDialog);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());  // shown without waiting
  form->FindDialog->CloseDialog();

  struct Case {
    const char* what;
    const char* from;
    const char* text;
    bool down, matchCase;
    const char* endsOn;  // the row afterwards
    bool reported;       // "Sökningen är klar"
  };
  // A search begins at the neighbour of the current row. From Berg, "and" finds ANDERSSON when
  // case is ignored; when case counts it passes on to Sandberg, which has "and" inside. Upwards
  // from Sandberg, "ERG" passes Lind and ANDERSSON and stops at Berg. Without a hit the row stays
  // and the end is reported.
  const Case cases[] = {
      {"down, any case", "Berg", "and", true, false, "ANDERSSON", false},
      {"down, case counts", "Berg", "and", true, true, "Sandberg", false},
      {"down, nothing matches", "Berg", "xyz", true, false, "Berg", true},
      {"the starting row is not tested", "ANDERSSON", "ANDERS", true, false, "ANDERSSON", true},
      {"down from the last row, though it matches", "Sandberg", "berg", true, false, "Sandberg", true},
      {"up", "Sandberg", "ERG", false, false, "Berg", false},
      {"up from the first row", "Berg", "and", false, false, "Berg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    questions.clear();
    ASSERT_TRUE(Delegates()->Locate("LastName", {Variant(String(c.from))}));
    form->FindDialog->SetFindText(c.text);
    // There is no option for upwards: leaving out frDown is what turns the search around.
    form->FindDialog->Options = (c.down ? FindOption(frDown) : 0) | (c.matchCase ? FindOption(frMatchCase) : 0);
    // The dialog's find event is raised directly, so the cases need no open dialog box.
    form->FindDialog->OnFind(form->FindDialog);
    EXPECT_EQ(Current("LastName"), c.endsOn);
    ASSERT_EQ(questions.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(questions[0].text, "Sökningen är klar");
      EXPECT_EQ(questions[0].icon, mbIconInformation);
      EXPECT_EQ(questions[0].buttons, mbButtonsOK);
    }
    // Checked after hits and misses alike, since controls left disabled would freeze the grid.
    EXPECT_FALSE(Delegates()->ControlsDisabled());
  }
  // A column without a slot finds nothing.
  SelectColumn(form->DelegateDBGrid, "FirstName");
  // The row is now Berg. Everyone's first name is X, and the starting row is not tested, so the
  // hit is the row after it.
  Delegates()->First();
  form->FindDialog->SetFindText("X");
  form->FindDialog->Options = FindOption(frDown);
  questions.clear();
  form->FindDialog->OnFind(form->FindDialog);
  EXPECT_EQ(Current("LastName"), "ANDERSSON");  // found in the first names
  form->PageControl->SetActivePage(form->ValidationTabSheet);
  form->PageControlChange(nullptr);
  Delegates()->First();
  // The organisation page is in front now, so the same text is not looked for among the delegates:
  // their row stays where it was and the search reports its end.
  form->FindDialog->OnFind(form->FindDialog);
  EXPECT_EQ(Current("LastName"), "Berg");
  EXPECT_EQ(questions.size(), 1u);
  form->Hide();
}

TEST_F(DelegateEditor, DeactivationStoresFlushesAndKeepsWidths) {
  const std::int32_t ada = AddPerson("Ada", "Alm");
  AddSeat(1, ada, ada);
  AddNames(dm->RegionTable, "RegionName", {"Norra"});
  Make();
  // A changed delegate is stored, a changed list row too; a new list row
  // nothing was typed into is dropped.
  ASSERT_TRUE(GotoDelegate(ada));
  Delegates()->Edit();
  Delegates()->FieldByName("LastName")->SetAsString("Almqvist");
  dm->RegionTable->Edit();
  dm->RegionTable->FieldByName("RegionName")->SetAsString("Södra");
  // A list row inserted and left untouched. Deactivation must drop it instead of storing an empty
  // function.
  dm->FunctionTable->Insert();
  form->DelegateDBGrid->Columns(0)->SetWidth(123);
  form->FormDeactivate(form.get());
  EXPECT_EQ(Delegates()->State(), dsBrowse);
  EXPECT_EQ(Current("LastName"), "Almqvist");
  EXPECT_EQ(dm->RegionTable->State(), dsBrowse);
  EXPECT_EQ(dm->RegionTable->FieldByName("RegionName")->AsString(), "Södra");
  EXPECT_EQ(dm->FunctionTable->State(), dsBrowse);
  EXPECT_EQ(dm->FunctionTable->RecordCount(), 0);
  EXPECT_EQ(rebuilds, 1);
  // The snapshot already has the new last name, so the delegate is posted before the rebuild.
  EXPECT_STREQ(store.SeatInfo()->Seats.at(0).Name, "Ada Almqvist");
  // The setting's name is the common base followed by the field name, so a width belongs to a
  // field and not to a position in the grid.
  EXPECT_EQ(Setting("EditDatabaseFieldWidthBaseLastName"), 123);

  // A row the table refuses stays as typed; the rest goes on.
  dm->FeeTypeTable->Insert();
  dm->FeeTypeTable->FieldByName("FeeName")->SetAsString("Fel");
  // Refused because of its case: the methods offered by the pick list are "Timme" and "Period".
  dm->FeeTypeTable->FieldByName("FeeMethod")->SetAsString("timme");
  form->FormDeactivate(form.get());
  EXPECT_EQ(dm->FeeTypeTable->State(), dsInsert);
  EXPECT_EQ(dm->FeeTypeTable->FieldByName("FeeName")->AsString(), "Fel");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), "Felaktig arvoderingsmetod");
  // The refused fee type did not cut the deactivation short: the seat snapshot was still rebuilt,
  // a second time in this test.
  EXPECT_EQ(rebuilds, 2);
  dm->FeeTypeTable->Cancel();

  // The geometry when the window goes, back at the next creation.
  form->SetBounds(31, 42, 700, 500);
  // Destroying the form is what writes its geometry, so the settings can be read only after this.
  form.reset();
  EXPECT_EQ(Setting(regstri::EditDatabaseFormLeft), 31);
  EXPECT_EQ(Setting(regstri::EditDatabaseFormHeight), 500);
  Make();
  // The rectangle holds edges, not sizes: 31 + 700 gives 731 on the right and 42 + 500 gives 542
  // at the bottom.
  EXPECT_EQ(form->BoundsRect(), (TRect{31, 42, 731, 542}));
  EXPECT_EQ(form->DelegateDBGrid->Columns(0)->Width(), 123);
  SettingsRegistry->WriteInteger("EditDatabaseFieldWidthBaseFirstName", 77);
  // Reads the widths from the settings into the open window; the value written above does not
  // reach the grid without this call.
  form->ReloadEditorColumns();
  EXPECT_EQ(form->DelegateDBGrid->Columns(1)->Width(), 77);
}

TEST_F(DelegateEditor, ShowingChecksTheMenuAndTheCurrentDelegate) {
  Make();
  // With no delegates the answer is a null value and not an id of 0, so callers must test for null
  // before converting it.
  EXPECT_TRUE(form->CurrentDelegateID().IsNull());
  EXPECT_FALSE(form->HasDelegates());
  const std::int32_t ada = AddPerson("Ada", "Alm");
  AddPerson("Bo", "Berg");
  // Leaves the other page in front, so the checks below show that showing the window itself brings
  // back the delegate page and its focus.
  form->PageControl->SetActivePage(form->ValidationTabSheet);
  ShowAndWait(form.get());
  EXPECT_EQ(menuChecks, std::vector<bool>{true});
  EXPECT_EQ(form->PageControl->ActivePage(), form->DelegateTabSheet);
  EXPECT_EQ(QApplication::focusWidget(), WidgetOf(form->DelegateDBGrid));
  ASSERT_TRUE(GotoDelegate(ada));
  EXPECT_TRUE(form->HasDelegates());
  EXPECT_EQ(form->CurrentDelegateID().AsInteger(), ada);
  // A new row not stored yet is nobody.
  form->NewRecordMenu->Click();
  EXPECT_TRUE(form->CurrentDelegateID().IsNull());
  // Drops the new row, so that closing the window has nothing unfinished to store.
  Delegates()->Cancel();
  form->CloseMenu->Click();
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(menuChecks, (std::vector<bool>{true, false}));
}

TEST_F(DelegateEditorFees, AStepAt235930HasThreshold1439AndTheFeeReportUsesIt) {
  Make();
  // Returns a pointer into the form's cache, or null for an unknown id. Rebuilding the cache can
  // make such a pointer invalid, so the checks call this again each time and do not keep the
  // result.
  auto entry = [this](std::int32_t id) -> const feecache* {
    for (const feecache& e : form->FeeCache)
      if (e.FeeTypeID == id) return &e;
    return nullptr;
  };
  ASSERT_EQ(form->FeeCache.size(), 3u);
  EXPECT_EQ(form->FeeCache[0].FeeTypeID, period);  // in the order of the fee names
  // The period type's whole-day step typed as 23:59:30 and a new amount.
  TTable* steps = dm->FeeTable;
  ASSERT_TRUE(dm->FeeTypeTable->Locate("FeeTypeID", {Variant(period)}));
  // The last step has the longest time. The editing below goes through the table on purpose,
  // behind the editor's back, to show when the cache catches up.
  steps->Last();
  steps->Edit();
  steps->FieldByName("FeeTime")->SetAsString("23:59:30");
  steps->FieldByName("FeeAmount")->SetAsFloat(350);
  steps->Post();
  steps->First();
  steps->Edit();
  steps->FieldByName("FeeTime")->SetAsString("01:00:00");
  steps->Post();
  // The cache follows at the next page change.
  EXPECT_EQ(entry(period)->Steps.back().Threshold, 1439);
  form->PageControlChange(nullptr);
  ASSERT_NE(entry(period), nullptr);
  ASSERT_EQ(entry(period)->Steps.size(), 3u);
  EXPECT_EQ(entry(period)->Steps[0].Threshold, 60);
  // Thresholds are whole minutes and the seconds are dropped: 23:59:30 is 23 * 60 + 59 = 1439,
  // just as 01:00:00 is 60 in the first step.
  EXPECT_EQ(entry(period)->Steps[2].Threshold, 1439);
  // Amounts are kept in ten-thousandths, so 350 becomes 3500000.
  EXPECT_EQ(entry(period)->Steps[2].Amount, 3500000);
  EXPECT_EQ(entry(period)->FeeMethod, "Period");
  // Building the cache goes through the fee types, so the row has to be put back. The steps edited
  // further down are again meant to be those of the period type.
  EXPECT_EQ(dm->FeeTypeTable->FieldByName("FeeTypeID")->AsInteger(), period);  // the row kept

  // Anna stayed the whole conference: on the period type she gets the
  // whole-day amount from the editor's cache.
  TTable* t = Delegates();
  ASSERT_TRUE(t->Locate("DelegateID", {Variant(anna)}));
  t->Edit();
  t->FieldByName("FeeID")->SetAsInteger(period);
  t->Post();
  // A change in the tables alone does not reach the report before the
  // cache is built again.
  steps->Last();
  steps->Edit();
  steps->FieldByName("FeeAmount")->SetAsFloat(999);
  steps->Post();
  feeMethod = 1;
  // Prepares a new report for each call, so nothing is carried over from the one before. A row
  // must have more than four cells before the fee in the fifth is read, and "missing" makes it
  // plain in a failure that Anna had no row.
  auto annasFee = [&] {
    TFeeQuickReport rep(nullptr);
    std::vector<TQRPageOutput> pages;
    EXPECT_TRUE(rep.Prepare(pages, true)) << rep.LastError();
    for (const auto& row : Details(pages))
      if (row.size() > 4 && row[1] == "Anna Ek") return row[4];
    return String("missing");
  };
  // The table already says 999, but the report takes its amounts from the cache, which was last
  // built with 350.
  EXPECT_EQ(annasFee(), "350");
  // Deactivation also builds the cache again, which is what lets the 999 through to the next
  // report.
  form->FormDeactivate(form.get());
  EXPECT_EQ(annasFee(), "999");
}

TEST_F(DelegateEditor, BothPagesAsShown) {
  AddNames(dm->OrganisationTable, "OrganisationName", {"Kommun Åsele", "Region Öst"});
  AddNames(dm->FunctionTable, "FunctionName", {"Ledamot", "Ordförande"});
  AddNames(dm->RegionTable, "RegionName", {"Norra", "Södra"});
  AddPerson("Åsa", "Öberg", "Kommun Åsele", 2.5, "Ordförande", "Norra");
  AddPerson("Per", "Ärlig", "Region Öst", 1, "Ledamot", "Södra");
  Make();
  form->SetBounds(20, 20, 900, 560);
  ShowAndWait(form.get());
  // The filter lists in one row after the check box, each a third less 8.
  const int start = form->UseFilterCheckBox->Left() + form->UseFilterCheckBox->Width() + 8;
  // The 8 pixels at the right edge come off before the rest is divided. With a group 900 wide and
  // a start of 150, w is 742 / 3 = 247: the lists begin at 150, 397 and 644, each is 239 wide, and
  // the last one ends at 883.
  const int w = (form->FilterGroupBox->Width() - start - 8) / 3;
  EXPECT_EQ(form->FilterOrganisationComboBox->Left(), start);
  EXPECT_EQ(form->FilterFunctionComboBox->Left(), start + w);
  EXPECT_EQ(form->FilterRegionComboBox->Left(), start + 2 * w);
  EXPECT_EQ(form->FilterRegionComboBox->Width(), w - 8);
  EXPECT_LE(form->FilterRegionComboBox->Left() + form->FilterRegionComboBox->Width(),
            form->FilterGroupBox->Width());
  QImage page = Grab(form.get());
  testsupport::SaveGrab(page, "edit_delegates_list");
  // The grid's first line shows the Swedish names whole.
  TDBGrid* g = form->DelegateDBGrid;
  EXPECT_GT(g->CellRect(0, 1).Width(), g->Canvas()->TextWidth("Efternamn"));

  form->PageControl->SetActivePage(form->ValidationTabSheet);
  form->PageControlChange(nullptr);
  // Lets the page change be laid out and painted before sizes and pixels are read.
  Pump();
  const int W = form->ValidationTabSheet->Width(), H = form->ValidationTabSheet->Height();
  // The upper half is shared by two groups and the lower by three, with 2 pixels between
  // neighbours. The sums repeat W / 2 and W / 3 because the division drops the remainder: a width
  // of 800 gives thirds of 266, so the last group runs from 532 to 798 and not to the edge.
  EXPECT_EQ(form->OrgGroupBox->BoundsRect(), (TRect{0, 0, W / 2 - 2, H / 2 - 2}));
  EXPECT_EQ(form->FuncGroupBox->BoundsRect(), (TRect{W / 2, 0, W / 2 + W / 2 - 2, H / 2 - 2}));
  EXPECT_EQ(form->SpeakTimeGroupBox->BoundsRect(), (TRect{0, H / 2, W / 3 - 2, H / 2 + H / 2 - 2}));
  EXPECT_EQ(form->RegionGroupBox->BoundsRect(), (TRect{W / 3, H / 2, W / 3 + W / 3 - 2, H / 2 + H / 2 - 2}));
  EXPECT_EQ(form->FeeGroupBox->BoundsRect(), (TRect{2 * (W / 3), H / 2, 2 * (W / 3) + W / 3, H / 2 + H / 2 - 2}));
  EXPECT_EQ(form->FeeTypeDBGrid->Height(), form->FeeGroupBox->Height() / 2);
  EXPECT_GT(form->FeeDBGrid->Height(), 0);
  QImage lists = Grab(form.get());
  testsupport::SaveGrab(lists, "edit_delegates_lists");
  // The organisation grid is focused: its current cell is highlighted.
  QImage org = Grab(form->OrgDBGrid);
  TRect cell = form->OrgDBGrid->CellRect(0, dm->OrganisationTable->RecNo());
  // Taken close to the upper right corner of the cell, where the short name leaves the background
  // showing.
  EXPECT_EQ(PixelAt(org, cell.Right - 3, cell.Top + 2), ColorToRGB(clHighlight));
  form->Hide();
}

}  // namespace
