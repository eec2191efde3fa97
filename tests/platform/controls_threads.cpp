// Messages posted from other threads reach the window on the main thread, in
// posting order.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/visual/controls.h"
#include "platform/visual/forms.h"

namespace {

// Notes the sender and sequence number of each message, and whether one was ever handled away from
// the thread that built the object. It must therefore be constructed on the main thread.
class Receiver : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::vector<std::pair<int, int>> got;  // (thread, sequence)
  std::thread::id mainThread = std::this_thread::get_id();
  bool offThread = false;
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_USER + 7) {
      if (std::this_thread::get_id() != mainThread) offThread = true;
      got.push_back({static_cast<int>(m.WParam), static_cast<int>(m.LParam)});
      return;
    }
    TCustomControl::Dispatch(m);
  }
};

TEST(PostMessageThreads, EachThreadsMessagesArriveInOrderOnTheMainThread) {
  TForm form(nullptr);
  auto* r = new Receiver(&form);
  r->SetParent(&form);
  // Fetched before the workers start, so they share just the handle value and do not touch the
  // control.
  HWND h = r->Handle();
  const int threads = 3, each = 300;
  std::atomic<int> failed{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([=, &failed] {
      for (int i = 0; i < each; ++i)
        if (!PostMessage(h, WM_USER + 7, t, i)) ++failed;
    });
  // All 900 posts are done before any is handled, so the loop below has a fixed number to wait for
  // and gives up after 100 rounds.
  for (auto& w : workers) w.join();
  for (int i = 0; i < 100 && static_cast<int>(r->got.size()) < threads * each; ++i) Application->ProcessMessages();
  EXPECT_EQ(failed.load(), 0);
  ASSERT_EQ(r->got.size(), static_cast<size_t>(threads * each));
  EXPECT_FALSE(r->offThread);
  std::vector<int> next(threads, 0);
  // Order is checked per thread; messages of different threads may mix freely.
  for (auto [t, i] : r->got) EXPECT_EQ(i, next[t]++) << "thread " << t;
}

}  // namespace
