#pragma once
// The operator's "Kopiera" in the database manager of the running program,
// the open database holding a large file among its tables: what the end of
// the program meets under the copy's progress window.
#include <unistd.h>

#include <QApplication>
#include <QProgressDialog>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "console/main.h"
#include "database/ManageDatabase.h"
#include "platform/desktop/shell.h"
#include "platform/visual/menus.h"
#include "platform/visual/qt_access.h"
#include "tests/support/speakingchild.h"

namespace copyingdatabase {

// The operator names the copy "Kopia".
class NamePrompt : public TNamePrompt {
public:
  void SetText(const String&) override {}
  int ShowModal() override { return mrOk; }
  String GetText() const override { return "Kopia"; }
};

inline bool ProgressShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) return true;
  return false;
}

// Puts a file of `megabytes` into the open database (sparse: it takes no
// room where it is read), opens the manager from the main window's menu and
// copies the database; `shown` runs once the copy's progress window shows.
// With `blockMicroseconds` each block of 256 kB the copy writes takes that
// long at least (a slow disk).
inline void Start(std::uintmax_t megabytes, unsigned blockMicroseconds, std::function<void()> shown) {
  const std::filesystem::path large = std::filesystem::path(MainForm->DatabasePath) / "Bilaga.dat";
  std::ofstream(large).put('x');
  std::filesystem::resize_file(large, megabytes << 20);
  if (blockMicroseconds)
    shell::testing::SetWriteFault([blockMicroseconds](const String&, std::uint64_t) {
      usleep(blockMicroseconds);
      return 0;
    });
  ManageDatabaseLinks().NewNamePrompt = [](const String&, const String&, const String&) {
    return std::unique_ptr<TNamePrompt>(new NamePrompt);
  };
  speakingchild::When(ProgressShown, std::move(shown));
  speakingchild::When([] { return ManageDatabaseForm && ManageDatabaseForm->Visible(); },
                      [] { ManageDatabaseForm->CopyButtonClick(nullptr); });
  MenuAction(MainForm->ManageDatabaseMenu)->trigger();
}

}  // namespace copyingdatabase
