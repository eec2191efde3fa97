// The notebook: pages by index and by name, one shown at a time, the page
// change told, pages read from a description as the class library writes them.
#include "platform/visual/notebook.h"

#include <cstdlib>

#include "platform/runtime/formfile.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// Writes the picture only when VR_GRAB_DIR is set, so ordinary runs leave no files. The result of
// save is dropped: a folder that can't be written to doesn't fail the test.
void Save(const QImage& img, const char* name) {
  if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/" + name);
}

class TNotebookForm : public TForm {
public:
  using TForm::TForm;
  TNotebook* Book = nullptr;
  TLabel* WelcomeLabel = nullptr;
  TPanel* VotePanel = nullptr;
  int changes = 0;
  void BookPageChanged(TObject*) { ++changes; }
};
// The strings here tie the form text to the members. Each must match kForm exactly as an object,
// class or handler name, or the reader has nothing to connect and the pointers stay null.
const TRegisterClass<TNotebookForm, TForm> regForm("TNotebookForm", {
    Field("Book", &TNotebookForm::Book),
    Field("WelcomeLabel", &TNotebookForm::WelcomeLabel),
    Field("VotePanel", &TNotebookForm::VotePanel),
    Handler("BookPageChanged", &TNotebookForm::BookPageChanged),
});

// PageIndex = 2 stands before the pages themselves, so the index has to survive until the third
// page is read. In the caption the hex escape \xa4 ends at the l, which is no hex digit.
const char* kForm =
    "object NotebookForm: TNotebookForm\n"
    "  Width = 300\n"
    "  Height = 200\n"
    "  object Book: TNotebook\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Width = 280\n"
    "    Height = 160\n"
    "    PageIndex = 2\n"
    "    OnPageChanged = BookPageChanged\n"
    "    object TPage\n"
    "      Left = 0\n"
    "      Top = 0\n"
    "      Caption = 'SpeakerQueue'\n"
    "    end\n"
    "    object TPage\n"
    "      Left = 0\n"
    "      Top = 0\n"
    "      Caption = 'VoteResult'\n"
    "      object VotePanel: TPanel\n"
    "        Left = 10\n"
    "        Top = 10\n"
    "        Width = 100\n"
    "        Height = 40\n"
    "        Color = clRed\n"
    "      end\n"
    "    end\n"
    "    object TPage\n"
    "      Left = 0\n"
    "      Top = 0\n"
    "      Caption = 'Welcome'\n"
    "      object WelcomeLabel: TLabel\n"
    "        Left = 20\n"
    "        Top = 20\n"
    "        Caption = 'V\xc3\xa4lkommen'\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST_F(WindowTest, PagesComeFromTheDescriptionAndTurnByIndexAndName) {
  TNotebookForm f(nullptr);
  ReadComponentText(kForm, "notebook.form", &f);
  TNotebook* b = f.Book;
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->PageCount(), 3);  // no default page left
  EXPECT_EQ(b->Pages(), (std::vector<String>{"SpeakerQueue", "VoteResult", "Welcome"}));
  EXPECT_EQ(b->PageIndex(), 2);
  EXPECT_EQ(b->ActivePage(), "Welcome");
  EXPECT_EQ(f.changes, 0);  // reading is no change
  EXPECT_EQ(f.WelcomeLabel->Parent(), b->Page(2));
  EXPECT_TRUE(b->Page(2)->Visible());
  EXPECT_FALSE(b->Page(1)->Visible());
  ShowAndWait(&f);
  // Taken before the page turns, as the picture to compare the vote page with.
  QImage welcome = Grab(b);
  Save(welcome, "notebook_welcome.png");

  // Written in lower case on purpose: the page is called VoteResult, so names are matched without
  // regard to case.
  b->SetActivePage("voteresult");
  EXPECT_EQ(b->PageIndex(), 1);
  EXPECT_EQ(f.changes, 1);
  EXPECT_TRUE(f.VotePanel->Showing());
  EXPECT_FALSE(f.WelcomeLabel->Showing());
  Pump();
  QImage vote = Grab(b);
  Save(vote, "notebook_vote.png");
  // VotePanel covers 10..110 by 10..50 on its page, so (50, 30) falls inside it. Red here and not
  // in the earlier picture shows that the page was really turned.
  EXPECT_EQ(PixelAt(vote, 50, 30), clRed);
  EXPECT_NE(PixelAt(welcome, 50, 30), clRed);
  // The page fills the notebook.
  EXPECT_EQ(b->Page(1)->Width(), b->ClientWidth());

  // Unknown pages and the same page change nothing.
  b->SetPageIndex(7);
  b->SetActivePage("Nothing");
  b->SetPageIndex(1);
  EXPECT_EQ(b->PageIndex(), 1);
  EXPECT_EQ(f.changes, 1);
  b->SetPageIndex(0);
  // A real turn after the three ignored calls counts once more, from 1 to 2.
  EXPECT_EQ(f.changes, 2);
  EXPECT_EQ(b->IndexOfPage("Welcome"), 2);
}

TEST_F(FormTest, ANewNotebookHasADefaultPageUntilGivenItsOwn) {
  auto* b = Place<TNotebook>(form, form, 0, 0, 200, 100);
  ASSERT_EQ(b->PageCount(), 1);
  EXPECT_EQ(b->ActivePage(), "Default");
  b->AddPage("A");
  b->AddPage("B");
  // The first AddPage replaces the default page instead of joining it, hence two names and not
  // three.
  EXPECT_EQ(b->Pages(), (std::vector<String>{"A", "B"}));
  EXPECT_EQ(b->PageIndex(), 0);
  // Put in ahead of the page shown, which moves A from index 0 to 1; the index has to follow the
  // page.
  b->InsertPage(0, "Z");
  EXPECT_EQ(b->Pages(), (std::vector<String>{"Z", "A", "B"}));
  EXPECT_EQ(b->ActivePage(), "A");  // the page shown stays
  // Index 1 is A, the page being shown. Which page takes over is left open; only a valid index is
  // required.
  b->DeletePage(1);
  EXPECT_EQ(b->PageCount(), 2);
  EXPECT_GE(b->PageIndex(), 0);
}

}  // namespace
