// Times of the primary display: one full repaint of the seat-plan page with
// 500 seats over a background picture (goal: under 8 ms), and one refresh of
// the speaker table with a full page of rows (goal: under 2 ms). Runs
// headless on settings of its own.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/benchseats.h"
#include "bench/benchsupport.h"
#include "console/display.h"
#include "console/main.h"
#include "console/maindisplay.h"
#include "controls/ec/ectable.h"
#include "engine/regstri.h"

namespace {

template <class F>
void Measure(const char* what, F repaint) {
  std::vector<double> ms;
  for (int run = 0; run < 30; ++run) {
    QElapsedTimer t;
    t.start();
    repaint();
    ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s: median %.2f ms, best %.2f ms, worst %.2f ms\n", what, ms[ms.size() / 2], ms.front(), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::filesystem::path home = bench::TempFolder("display_paint");
  std::filesystem::create_directories(home / "config");
  std::filesystem::create_directories(home / "data");
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  QApplication app(argc, argv);
  bench::NoteSanitizerBuild();
  Application->Initialize(&argc, argv);
  if (!OpenSettingsRegistry()) return 1;
  // No central unit: the main window starts without one.
  SettingsRegistry->WriteString("ComPort1Device", (home / "no-such-port").string());
  MainMessageBox = [](const String&, int, int, int) { return 1; };
  auto* main = new TMainForm(nullptr);
  main->AfterConstruction();
  main->SelectedViewID = 1;
  PlugPrimaryDisplay();
  CreatePrimaryDisplay();
  TDisplayForm* d = DisplayForm;
  d->Show();
  d->SetBounds(0, 0, 1280, 800);
  d->SetVoteDisplay(TDisplayForm::ShowSeats);
  Application->ProcessMessages();

  // 500 seats in 20 rows of 25, each with a round presence mark and three
  // rotated vote squares.
  TCanvas* canvas = d->VoteResultSeatingPaintBox->Canvas();
  for (std::uint32_t n = 0; n < 500; ++n) {
    GEVrsSeat* s = bench::GridSeat(canvas, n);
    s->SetOn(static_cast<int>(n % 3) + 1, true);
    d->SeatMap[n + 1] = s;
  }
  d->BackgroundColor = 0xF0F0F0;
  d->BackgroundBitmap = std::make_unique<TBitmap>();
  d->BackgroundBitmap->SetSize(1000, 560);
  d->BackgroundBitmap->Canvas()->Brush()->SetColor(0xD0E0F0);
  d->BackgroundBitmap->Canvas()->FillRect(TRect{0, 0, 1000, 560});
  d->CenterSeatingPlan();
  Application->ProcessMessages();

  std::printf("display_paint: seat-plan page %d x %d with 500 seats, goal < 8 ms\n",
              d->VoteResultSeatingPaintBox->Width(), d->VoteResultSeatingPaintBox->Height());
  Measure("seat-plan page repaint", [&] {
    d->Panel5->Invalidate();
    d->Panel5->Update();
  });

  // The speaker table with as many rows as the window shows.
  auto rows = std::make_shared<std::vector<showdelegateintable>>(60);
  for (std::size_t i = 0; i < rows->size(); ++i) {
    showdelegateintable& r = (*rows)[i];
    CopyFixedText(r.Name, sizeof r.Name, showdelegateintable::NameChars, "Delegat " + IntToStr(int(i) + 1));
    CopyFixedText(r.Organisation, sizeof r.Organisation, showdelegateintable::TextChars, "Kommunen");
    CopyFixedText(r.Function, sizeof r.Function, showdelegateintable::TextChars, "Ledamot");
  }
  main->SpeakerRows[0] = main->SpeakerRows[1] = rows;
  d->SetVoteDisplay(255);
  d->DisplayNotebook->SetPageIndex(TDisplayForm::SpeakerQueuePage);
  d->SpeakerListTable->SetRowLimit(61);
  d->SpeakerListTable->Rows()->SetRowHidden(1, false);
  Application->ProcessMessages();
  std::printf("display_paint: speaker table %d x %d, %d rows on view, goal < 2 ms\n", d->SpeakerListTable->Width(),
              d->SpeakerListTable->Height(), d->SpeakerListTable->RowArray().Count);
  Measure("speaker table refresh", [&] {
    d->SpeakerListTable->SetAllowRedraw(false);
    d->SpeakerListTable->InvalidateTable();
    d->SpeakerListTable->SetAllowRedraw(true);
  });

  d->ClearSeatPlan();
  FreePrimaryDisplay();
  delete main;
  CloseSettingsRegistry();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
