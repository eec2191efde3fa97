// The agenda editor over a delegate database: the current-matter decision as
// the conference window meets it through ShowModal, the erase and new
// commands, Enter, the kept widths and geometry, print and export, and the
// window as a person sees it.
#include "database/EditAgenda.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "engine/regstri.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/menus.h"
#include "platform/visual/printers.h"
#include "platform/visual/qt_access.h"
#include "tests/database/reports_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/printanswer.h"

namespace fs = std::filesystem;
using namespace winharness;

namespace {

struct Question {
  String text;
  int icon, buttons;
};

struct AgendaEditor : ReportsFixture {
  std::vector<std::int32_t> ids;  // the matters' ids in agenda order
  std::vector<Question> questions;
  int answer = mrYes;
  int conferenceState = 0;
  int printers = 1;
  int splashSteps = 0;
  std::vector<std::string> exceptions;
  std::unique_ptr<TEditAgendaForm> form;

  void SetUp() override {
    ReportsFixture::SetUp();
    ASSERT_TRUE(OpenSettingsRegistry());
    Application->OnException = [this](TObject*, const Exception& e) { exceptions.push_back(e.Message()); };
    dm->ShowMessageBox = [this](const String& text, int icon, int buttons, int) {
      questions.push_back({text, icon, buttons});
      return answer;
    };
    dm->ConferenceState = [this] { return conferenceState; };
    dm->PrinterCount = [this] { return printers; };
    dm->SplashStep = [this] { ++splashSteps; };
  }
  void TearDown() override {
    form.reset();
    Application->ProcessMessages();
    Application->OnException = nullptr;
    EXPECT_TRUE(exceptions.empty()) << exceptions[0];
    CloseSettingsRegistry();
    ReportsFixture::TearDown();
  }

  void AddMatters(std::initializer_list<const char*> matters) {
    TTable* t = dm->AgendaTable;
    int order = t->RecordCount();
    for (const char* m : matters) {
      t->Append();
      t->FieldByName("MatterOrderNumber")->SetAsString(Format("%02d", ++order));
      t->FieldByName("Matter")->SetAsString(m);
      t->Post();
      ids.push_back(static_cast<std::int32_t>(t->FieldByName("MatterID")->AsInteger()));
    }
  }
  void Make() {
    form = std::make_unique<TEditAgendaForm>(nullptr);
    EditAgendaForm = form.get();
  }
  std::int32_t Current() const { return static_cast<std::int32_t>(dm->AgendaTable->FieldByName("MatterID")->AsInteger()); }
  String CurrentMatter() const { return dm->AgendaTable->FieldByName("Matter")->AsString(); }
  bool Goto(std::int32_t id) { return dm->AgendaTable->Locate("MatterID", {Variant(id)}); }

  // Shows the window modally as the conference window does; `meanwhile`
  // runs inside, then the window is closed with the window's close box.
  int RunModal(const std::function<void()>& meanwhile) {
    QTimer::singleShot(0, [&] {
      meanwhile();
      form->Close();
    });
    return form->ShowModal();
  }

  static void Press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, m);
  }
  static void Type(const char* s) {
    for (; *s; ++s) QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*s)));
  }
  int Setting(const String& name) { return SettingsRegistry->ReadInteger(name); }
};

TEST_F(AgendaEditor, TheCurrentMatterDecisionOnHiding) {
  AddMatters({"Öppnande", "Protokoll", "Budget", "Avslutning"});
  Make();
  const String question = "Ska det nya ärendet göras aktivt?";
  struct Case {
    const char* what;
    int state;        // the main window's conference state
    int moveTo;       // index of the matter made current while open, -1 none
    bool eraseOpened; // the matter current at opening is erased meanwhile
    int answer;
    bool asked;
    int result;       // ModalResult after hiding
    int endsOn;       // index of the matter current afterwards
  };
  const Case cases[] = {
      {"no conference: another matter, no question", 0, 3, false, mrNo, false, mrCancel, 3},
      {"stopped conference: the same", 3, 3, false, mrNo, false, mrCancel, 3},
      {"conference, same matter: no question", 1, -1, false, mrNo, false, mrCancel, 1},
      {"conference, another matter, Nej: back to the opening's", 1, 3, false, mrNo, true, mrNo, 1},
      {"conference, another matter, Ja: the new one", 1, 0, false, mrYes, true, mrYes, 0},
      // The program's end takes the question down unanswered (Cancel, or no
      // result at all): nobody said Ja, so the old matter stays current.
      {"conference, another matter, question ended unanswered: back", 1, 3, false, mrCancel, true, mrNo, 1},
      {"conference, another matter, no result: back", 1, 0, false, mrNone, true, mrNo, 1},
      // No matter to go back to: the agenda stays where the operator left
      // it, and that row is the current matter the caller must show.
      {"conference, opening's matter erased, Nej: stays", 1, 2, true, mrNo, true, mrYes, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    conferenceState = c.state;
    answer = c.answer;
    questions.clear();
    ASSERT_TRUE(Goto(ids[1]));
    std::int32_t beforeHide = 0;
    int shown = RunModal([&] {
      EXPECT_EQ(form->MatterID, ids[1]);
      if (c.eraseOpened) {
        dm->AgendaTable->Delete();
        ids.erase(ids.begin() + 1);
        AddMatters({"Återinsatt"});  // keep four matters for the next rows
      }
      if (c.moveTo >= 0) {
        ASSERT_TRUE(Goto(ids[static_cast<size_t>(c.moveTo)]));
      }
      beforeHide = Current();
    });
    EXPECT_EQ(shown, c.result);
    EXPECT_EQ(form->ModalResult(), c.result);
    EXPECT_FALSE(form->Visible());
    ASSERT_EQ(questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(questions[0].text, question);
      EXPECT_EQ(questions[0].icon, mbIconWarning);
      EXPECT_EQ(questions[0].buttons, mbButtonsYesNo);
    }
    EXPECT_EQ(Current(), ids[static_cast<size_t>(c.endsOn)]);
    if (c.eraseOpened) {
      EXPECT_EQ(Current(), beforeHide);
    }
  }
}

TEST_F(AgendaEditor, LocatingAGoneMatterKeepsTheRow) {
  AddMatters({"Öppnande", "Protokoll", "Budget"});
  ASSERT_TRUE(dm->LocateMatterById(ids[1]));
  EXPECT_EQ(CurrentMatter(), "Protokoll");
  // Not the last row: the failed search must not leave the table there.
  EXPECT_FALSE(dm->LocateMatterById(ids.back() + 100));
  EXPECT_EQ(CurrentMatter(), "Protokoll");
  EXPECT_TRUE(dm->LocateMatterById(ids[0]));
  EXPECT_EQ(CurrentMatter(), "Öppnande");
}

TEST_F(AgendaEditor, NewAndEraseFromTheKeysWithTheQuestion) {
  Make();
  ShowAndWait(form.get());
  ASSERT_EQ(QApplication::focusWidget(), WidgetOf(form->AgendaDBGrid));
  // An empty agenda: nothing to erase, a matter to add.
  EXPECT_FALSE(form->EraseMatterMenu->Enabled());
  EXPECT_FALSE(form->EraseMatterPopupMenu->Enabled());
  EXPECT_TRUE(form->NewMatterMenu->Enabled());
  EXPECT_TRUE(form->NewMatterPopupMenu->Enabled());
  Press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(questions.empty());

  Press(Qt::Key_Insert);
  EXPECT_EQ(dm->AgendaTable->State(), dsInsert);
  Press(Qt::Key_Right);  // to the matter's column
  Type("Budget");
  Press(Qt::Key_Return);
  EXPECT_EQ(dm->AgendaTable->State(), dsBrowse);
  ASSERT_EQ(dm->AgendaCount(), 1);
  EXPECT_EQ(CurrentMatter(), "Budget");
  EXPECT_TRUE(form->EraseMatterMenu->Enabled());
  EXPECT_TRUE(form->EraseMatterPopupMenu->Enabled());

  // Ctrl+Delete asks 42 first; Nej keeps the row, Ja deletes it.
  answer = mrNo;
  Press(Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Radera posten?");
  EXPECT_EQ(questions[0].icon, mbIconQuestion);
  EXPECT_EQ(questions[0].buttons, mbButtonsYesNo);
  EXPECT_EQ(dm->AgendaCount(), 1);
  answer = mrYes;
  form->EraseMatterPopupMenu->Click();
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(dm->AgendaCount(), 0);
  EXPECT_FALSE(form->EraseMatterMenu->Enabled());
  EXPECT_FALSE(form->EraseMatterPopupMenu->Enabled());

  // The popup's new item inserts too, before the current row.
  AddMatters({"Öppnande", "Avslutning"});
  dm->AgendaTable->Last();
  form->NewMatterPopupMenu->Click();
  EXPECT_EQ(dm->AgendaTable->State(), dsInsert);
  dm->AgendaTable->Cancel();
  form->Hide();
}

TEST_F(AgendaEditor, EnterPostsOnlyARowBeingEdited) {
  AddMatters({"Öppnande", "Protokoll", "Budget"});
  Make();
  ASSERT_TRUE(Goto(ids[1]));
  int posts = 0;
  dm->AgendaTable->BeforePost = [&](TDataSet*) { ++posts; };
  ShowAndWait(form.get());
  Press(Qt::Key_Return);
  EXPECT_EQ(posts, 0);
  EXPECT_EQ(dm->AgendaTable->State(), dsBrowse);
  EXPECT_EQ(Current(), ids[1]);

  Press(Qt::Key_Right);
  Type("X");
  EXPECT_EQ(dm->AgendaTable->State(), dsEdit);
  Press(Qt::Key_Return);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(dm->AgendaTable->State(), dsBrowse);
  EXPECT_EQ(Current(), ids[1]);
  EXPECT_EQ(CurrentMatter(), "X");
  dm->AgendaTable->BeforePost = nullptr;
  form->Hide();
}

TEST_F(AgendaEditor, TextsWidthsAndGeometryKeptInTheSettings) {
  AddMatters({"Öppnande"});
  printers = 0;
  Make();
  EXPECT_EQ(splashSteps, 1);
  EXPECT_EQ(form->Caption(), "Föredragningslista");
  EXPECT_EQ(form->AgendaDBGrid->DataSource(), dm->AgendaDS);
  EXPECT_EQ(form->AgendaDBGrid->PopupMenu(), form->SeatingPopupMenu);
  EXPECT_EQ(form->Menu(), form->MainMenu1);
  ASSERT_EQ(form->AgendaDBGrid->ColumnCount(), 2);  // the id is hidden
  EXPECT_EQ(form->AgendaDBGrid->Columns(0)->Title(), "Ordning");
  EXPECT_EQ(form->AgendaDBGrid->Columns(1)->Title(), "Ärende");
  EXPECT_EQ(form->FileMenu->Caption(), "&Arkiv");
  EXPECT_EQ(form->PrintAgendaMenu->Caption(), "Föredragningslista...");
  EXPECT_EQ(form->ExportAgendaMenu->Caption(), "Föredragningslista som RTF...");
  EXPECT_EQ(form->EditMenu->Caption(), "&Redigera");
  EXPECT_EQ(form->NewMatterPopupMenu->Caption(), "&Nytt ärende");
  EXPECT_EQ(form->EraseMatterMenu->Caption(), "R&adera ärende");
  EXPECT_EQ(form->NewMatterMenu->ShortCut(), TextToShortCut("Ins"));
  EXPECT_EQ(form->EraseMatterMenu->ShortCut(), TextToShortCut("Ctrl+Del"));
  EXPECT_FALSE(form->PrintMenu->Enabled());  // no printer found
  EXPECT_TRUE(form->ExportMenu->Enabled());

  // Widths go to the settings each time the window hides.
  ShowAndWait(form.get());
  form->AgendaDBGrid->Columns(0)->SetWidth(71);
  form->AgendaDBGrid->Columns(1)->SetWidth(303);
  form->Hide();
  EXPECT_EQ(Setting("EditAgendaFieldWidthMatterOrderNumber"), 71);
  EXPECT_EQ(Setting("EditAgendaFieldWidthMatter"), 303);
  // The geometry when the window goes.
  form->SetBounds(41, 52, 633, 404);
  form.reset();
  EXPECT_EQ(Setting(regstri::EditAgendaFormLeft), 41);
  EXPECT_EQ(Setting(regstri::EditAgendaFormHeight), 404);

  printers = 2;
  Make();
  EXPECT_EQ(splashSteps, 2);
  EXPECT_TRUE(form->PrintMenu->Enabled());
  EXPECT_EQ(form->BoundsRect(), (TRect{41, 52, 41 + 633, 52 + 404}));
  EXPECT_EQ(form->AgendaDBGrid->Columns(0)->Width(), 71);
  EXPECT_EQ(form->AgendaDBGrid->Columns(1)->Width(), 303);
  // The main window asks again after the database manager changed them.
  SettingsRegistry->WriteInteger("EditAgendaFieldWidthMatter", 222);
  form->LoadColumnWidths();
  EXPECT_EQ(form->AgendaDBGrid->Columns(1)->Width(), 222);
  EXPECT_EQ(form->AgendaDBGrid->Columns(0)->Width(), 71);
}

TEST_F(AgendaEditor, ExportAndPrintKeepTheRow) {
  AddMatters({"Öppnande", "Protokoll", "Budget", "Avslutning"});
  Make();
  ASSERT_TRUE(Goto(ids[2]));
  // Export: the dialog keeps its own filter, starts in the last export's
  // folder with no name.
  fs::create_directories(File("out"));
  std::vector<std::pair<String, String>> dialogs;  // folder and name at the start
  String chosen = File("out/agenda.rtf");
  ReportServices().RunSaveDialog = [&](TSaveDialog& d) {
    EXPECT_EQ(d.Filter, "RTF-dokument (*.RTF)|*.RTF");
    EXPECT_EQ(d.DefaultExt, "RTF");
    EXPECT_TRUE(d.Options & OpenOption(ofOverwritePrompt));
    dialogs.push_back({d.InitialDir, d.FileName});
    if (chosen.empty()) return false;
    d.FileName = chosen;
    return true;
  };
  form->ExportAgendaMenu->Click();
  ASSERT_TRUE(fs::exists(chosen)) << (errors.empty() ? "" : errors[0]);
  // The detail rows: the order number at a centred tab, then the matter.
  reportreaders::Rows rows;
  for (const auto& r : reportreaders::ParseRtf(testsupport::ReadFile(chosen)))
    if (r.size() == 3 && r[0].empty()) rows.push_back(r);
  EXPECT_EQ(rows, (reportreaders::Rows{{"", "01", "Öppnande"}, {"", "02", "Protokoll"}, {"", "03", "Budget"},
                                       {"", "04", "Avslutning"}}));
  EXPECT_EQ(CurrentMatter(), "Budget");
  EXPECT_FALSE(dm->AgendaTable->ControlsDisabled());
  chosen = File("out/second.rtf");
  form->SaveDialog->FileName = "old name";
  form->ExportAgendaMenu->Click();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1], (std::pair<String, String>{File("out/"), ""}));
  EXPECT_TRUE(fs::exists(chosen));
  chosen.clear();  // cancelled: nothing written
  form->ExportAgendaMenu->Click();
  EXPECT_EQ(ReportExportFolder(), File("out/"));

  // Print: controls off and the row kept meanwhile, the pause after it.
  bool disabledWhilePrinting = false;
  std::vector<DWORD> waits;
  ReportServices().RunPrintDialog = [] {
    TPrintDialog dialog;
    return ExecuteReportPrintDialog(dialog);
  };
  ReportServices().ShowPrintProgress = [&](TComponent* window, TQuickRep*) {
    EXPECT_EQ(window, form.get());
    disabledWhilePrinting = dm->AgendaTable->ControlsDisabled();
  };
  ReportServices().Wait = [&](DWORD ms) { waits.push_back(ms); };
  Printer()->SetFileName("");
  {
    printanswer::PrintIntoPdf operatorAnswers(File("agenda.pdf"));
    form->PrintAgendaMenu->Click();
    EXPECT_EQ(operatorAnswers.PrintDialogs(), 1);
    ASSERT_FALSE(operatorAnswers.Printers().isEmpty());
    EXPECT_EQ(operatorAnswers.Printers().back().toStdString(), TPrinter::PdfTargetName());
  }
  Printer()->SetFileName("");
  EXPECT_EQ(testsupport::ReadFile(File("agenda.pdf")).rfind("%PDF", 0), 0u);
  ASSERT_TRUE(fs::exists(File("agenda.pdf"))) << (errors.empty() ? "" : errors[0]);
  EXPECT_TRUE(disabledWhilePrinting);
  EXPECT_EQ(waits, std::vector<DWORD>{1000});
  EXPECT_EQ(CurrentMatter(), "Budget");
  EXPECT_FALSE(dm->AgendaTable->ControlsDisabled());
  bool ok = false;
  std::string text = reportreaders::PdfText(File("agenda.pdf"), &ok);
  EXPECT_TRUE(ok) << "pdftotext";
  if (ok) {
    EXPECT_NE(text.find("Föredragningslista"), std::string::npos);
    EXPECT_LT(text.find("Protokoll"), text.find("Avslutning"));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(AgendaEditor, TheWindowAsShown) {
  AddMatters({"Öppnande av mötet", "Val av justerare", "Budget 2027", "Avslutning"});
  Make();
  ASSERT_TRUE(Goto(ids[1]));
  ShowAndWait(form.get());
  TDBGrid* g = form->AgendaDBGrid;
  // The grid fills the client area under the menu bar.
  EXPECT_EQ(g->Width(), form->ClientWidth());
  EXPECT_EQ(g->Height(), form->ClientHeight());
  QImage img = Grab(form.get());
  testsupport::SaveGrab(img, "edit_agenda");
  QImage grid = Grab(g);
  // The current (second) line carries the indicator and the focused cell.
  TRect cur = g->CellRect(0, 2), first = g->CellRect(0, 1);
  EXPECT_EQ(PixelAt(grid, 4, (cur.Top + cur.Bottom) / 2), clBlack);
  EXPECT_NE(PixelAt(grid, 4, (first.Top + first.Bottom) / 2), clBlack);
  EXPECT_EQ(PixelAt(grid, cur.Right - 3, cur.Top + 2), ColorToRGB(clHighlight));
  // Both columns are wide enough for their titles.
  TRect title = g->CellRect(1, 0);
  EXPECT_GT(title.Right - title.Left, g->Canvas()->TextWidth("Ärende"));
  form->Hide();
}

}  // namespace
