// Time of one full repaint of a form holding 2000 shapes (goal: one frame,
// under 16 ms). Runs headless.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"

// Lays out a 50 by 40 field of coloured shapes, times 30 forced repaints of the whole form, then
// times a sweep of point lookups over the same field.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1000, 820);
  const int cols = 50, rows = 40;
  for (int i = 0; i < cols * rows; ++i) {
    auto* s = new TShape(form);
    s->SetParent(form);
    // Shape 57 lands in column 7, row 1, at (140, 20); 18-pixel shapes on a 20-pixel pitch leave
    // 2-pixel gaps.
    s->SetBounds((i % cols) * 20, (i / cols) * 20, 18, 18);
    s->SetShape(i % 3 == 0 ? stEllipse : (i % 3 == 1 ? stRectangle : stRoundRect));
    s->Brush()->SetColor(RGB(i * 7 % 256, i * 13 % 256, i * 29 % 256));
  }
  form->Show();
  Application->ProcessMessages();

  std::vector<double> ms;
  for (int run = 0; run < 30; ++run) {
    QElapsedTimer t;
    t.start();
    form->Invalidate();
    // Update paints at once, which keeps the repaint inside the timed span.
    form->Update();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("paint_shapes: 2000 shapes, full repaint median %.2f ms, best %.2f ms, worst %.2f ms (goal < 16 ms)\n",
              ms[ms.size() / 2], ms.front(), ms.back());

  QElapsedTimer t;
  t.start();
  int hits = 0;
  for (int y = 5; y < rows * 20; y += 7)
    for (int x = 5; x < cols * 20; x += 7)
      if (form->ControlAtPos(Point(x, y), false)) ++hits;
  std::printf("paint_shapes: %d hit tests in %.2f ms\n", hits, t.nsecsElapsed() / 1e6);
  delete form;
  return 0;
}
