/*
 * Runs TEcFileComboBox against a real temporary folder and checks which names it lists, in what
 * order, and how the open list is painted. The fixture builds the folder before the combo box is
 * placed and removes it after the form is torn down. The tests then set mask, attributes and
 * directory, and read the items back with no refresh call in between, so the setters themselves
 * must bring the list up to date. The last test swaps the fixture's combo box for one read from a
 * form description and samples pixels of its drop-down.
 */
#include "controls/ec/ecflcbx.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/iconhandles.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;
namespace fs = std::filesystem;

namespace {

// Copies the items in list order, so a comparison checks the sorting as well as the contents.
std::vector<String> ItemsOf(TEcFileComboBox* c) {
  std::vector<String> v;
  for (int i = 0; i < c->Items()->Count(); ++i) v.push_back(c->Items()->Get(i));
  return v;
}

// A folder of a few files, a hidden one and a sub-folder whose name matches too.
class EcFileComboBox : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // The fixture's address is part of the name, so fixtures alive at the same time in one process
    // get different folders.
    dir = fs::temp_directory_path() / ("ecflcbx-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    // Creates the parent folder too, so the files below have somewhere to go.
    fs::create_directories(dir / "arkiv.txt");
    for (const char* name : {"protokoll.txt", "Dagordning.txt", "bild.png", "röstlängd.txt", ".dold.txt"})
      std::ofstream(dir / name) << "x";
    combo = Place<TEcFileComboBox>(form, form, 10, 10, 200, 24);
  }
  void TearDown() override {
    // The form goes first, so the combo box no longer exists when its folder is deleted.
    FormTest::TearDown();
    fs::remove_all(dir);
  }
  fs::path dir;
  TEcFileComboBox* combo = nullptr;
};

TEST_F(EcFileComboBox, ListsTheFolderByMaskWithoutSubFolders) {
  combo->SetFileMask("*.txt");
  combo->SetDirectory(dir.string());
  EXPECT_EQ(ItemsOf(combo), (std::vector<String>{".dold.txt", "Dagordning.txt", "protokoll.txt", "röstlängd.txt"}));
  // This call replaces the whole attribute set. The list before it held .dold.txt, so the initial
  // set lets hidden files in.
  combo->SetAttributes({cbxReadOnly});  // plain files always; hidden ones only when asked for
  EXPECT_EQ(ItemsOf(combo), (std::vector<String>{"Dagordning.txt", "protokoll.txt", "röstlängd.txt"}));
  combo->SetAttributes({cbxAnyFile});
  combo->SetFileMask("*.doc");
  EXPECT_TRUE(ItemsOf(combo).empty());
  combo->SetFileMask("*.*");
  // The four .txt files and bild.png.
  EXPECT_EQ(ItemsOf(combo).size(), 5u);  // never the folder arkiv.txt
  // A separator goes in unless the folder ends in a colon or a slash; an empty folder stands for
  // the current one.
  EXPECT_EQ(TEcFileComboBox::JoinPath("C:", "a.txt"), "C:a.txt");
  EXPECT_EQ(TEcFileComboBox::JoinPath("/tmp/", "a.txt"), "/tmp/a.txt");
  EXPECT_EQ(TEcFileComboBox::JoinPath("/tmp", "a.txt"), "/tmp/a.txt");
  EXPECT_EQ(TEcFileComboBox::JoinPath("", "a.txt"), fs::current_path().string() + "/a.txt");
}

TEST_F(EcFileComboBox, SwedishNamesSortAfterZWhateverTheirCase) {
  // Pairs of mixed case show that case is ignored: Äpple comes before ärende because p precedes r,
  // and öga before Öst because g precedes s.
  for (const char* name : {"Öst.txt", "ärende.txt", "Zon.txt", "Åsa.txt", "anteckning.txt", "Äpple.txt", "öga.txt"})
    std::ofstream(dir / name) << "x";
  combo->SetFileMask("*.txt");
  combo->SetAttributes({cbxReadOnly});
  combo->SetDirectory(dir.string());
  EXPECT_EQ(ItemsOf(combo), (std::vector<String>{"anteckning.txt", "Dagordning.txt", "protokoll.txt", "röstlängd.txt",
                                                 "Zon.txt", "Åsa.txt", "Äpple.txt", "ärende.txt", "öga.txt", "Öst.txt"}));
}

TEST_F(EcFileComboBox, ReadFromItsDescriptionTheFilesShowWithTheirIcons) {
  RegisterEcLibrary();
  // Removes the fixture's combo box; the pointer dangles until FindComponent supplies the new one
  // below.
  delete combo;
  const String text = "object F: TForm\n"
                      "  object Files: TEcFileComboBox\n"
                      "    Left = 10\n    Top = 10\n    Width = 220\n    Height = 24\n"
                      "    Directory = '" + dir.string() + "'\n    FileMask = '*.txt'\n    ItemHeight = 20\n"
                      "  end\n"
                      "end\n";
  ReadComponentText(text, "files.form", form);
  combo = dynamic_cast<TEcFileComboBox*>(form->FindComponent("Files"));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(ItemsOf(combo).size(), 4u);  // filled when loaded
  ShowAndWait(form);
  // The list must be open before its view is grabbed, or the rows have no painted place to
  // measure.
  combo->SetDroppedDown(true);
  Pump();
  auto* box = static_cast<QComboBox*>(WidgetOf(combo));
  QAbstractItemView* view = box->view();
  QImage img = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  testsupport::SaveGrab(img, "ecflcbx_files");
  // Row 2, since .dold.txt and Dagordning.txt sort before it.
  const QRect r = view->visualRect(box->model()->index(2, 0));  // protokoll.txt
  const int h = combo->GetItemHeight();
  // The text starts one item height in: nothing of it left of that.
  int textLeft = img.width();
  // If no pixel has the text colour, textLeft stays at the image width and the upper bound below
  // fails.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left() + h; x < r.right(); ++x)
      if (PixelAt(img, x, y) == ColorToRGB(clWindowText)) textLeft = std::min(textLeft, x);
  EXPECT_GE(textLeft, r.left() + h);
  EXPECT_LT(textLeft, r.left() + h + 6);
  WORD index = 0;
  HICON icon = ExtractAssociatedIcon(HInstance, (dir / "protokoll.txt").string(), &index);
  // The icon is fetched just to learn whether the system has one for this file; without it the
  // painted square is not checked.
  if (icon) {
    DestroyIcon(icon);
    int painted = 0;
    for (int y = r.top(); y < r.top() + h - 2; ++y)
      for (int x = r.left(); x < r.left() + h - 2; ++x) painted += PixelAt(img, x, y) != ColorToRGB(clWindow);
    EXPECT_GT(painted, 10);
  }
  combo->SetShowIcons(false);  // closes the list
  Pump();
  EXPECT_FALSE(combo->DroppedDown());
}

}  // namespace
