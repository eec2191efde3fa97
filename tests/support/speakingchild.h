#pragma once
// The whole program run as a child that says where it is, a line at a time
// on its standard output, and the parent that waits for those lines before
// it acts (a signal at a known moment of a vote or a question).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace speakingchild {

// ---------------------------------------------------------------- in the child

// Unbuffered: the parent acts on each line as it comes.
inline void Say(const char* text) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%s\n", text);
  [[maybe_unused]] ssize_t written = ::write(1, line, static_cast<size_t>(n));
}

// Runs `done` once `ready` holds, looking every 20 ms from the loop that runs.
inline void When(std::function<bool()> ready, std::function<void()> done) {
  auto* t = new QTimer();
  t->setInterval(20);
  QObject::connect(t, &QTimer::timeout, [t, ready = std::move(ready), done = std::move(done)] {
    if (!ready()) return;
    t->stop();
    t->deleteLater();
    done();
  });
  t->start();
}

// ---------------------------------------------------------------- in the parent

struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's standard output
};

// Starts `program` with `arg` (when given), offscreen unless `onScreen` (it
// then draws on the parent's display). The leak report at its exit is no
// part of what is looked at.
inline Child Start(const char* program, const char* arg = nullptr, bool onScreen = false) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    if (!onScreen) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(program, program, arg, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  return {pid, fds[0]};
}

// Reads the child's lines until `want` (true) or its end (false), adding
// each to `seen` when given; a bound keeps a program that never ends from
// holding the parent.
inline bool ReadUntil(const Child& c, const std::string& want, std::string* seen = nullptr) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string line;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{c.out, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char ch;
    if (read(c.out, &ch, 1) <= 0) return false;
    if (ch != '\n') {
      line += ch;
      continue;
    }
    if (seen) *seen += line + "\n";
    if (line == want) return true;
    line.clear();
  }
  return false;
}

}  // namespace speakingchild
