#pragma once
// Another run of the program, killed (SIGKILL) at a point of its work: what
// it leaves on disk is what a crash there would leave.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testsupport {

// Runs `work` in a child process; its result is the child's exit code. With
// `kill` the child is killed when `work` calls its stop point (which then
// never returns); else it must end with 0.
inline void RunKilledChild(bool kill, const std::function<int(const std::function<void()>& stopHere)>& work) {
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    close(hold[1]);
    auto stopHere = [&] {
      char c = 'x';
      if (write(ready[1], &c, 1) != 1) _exit(4);
      (void)!read(hold[0], &c, 1);  // here it ends
    };
    _exit(work(stopHere));
  }
  close(ready[1]);
  close(hold[0]);
  if (kill) {
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(ready[0]);
  close(hold[1]);
  if (kill)
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  else
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Runs `work` in a child process as the user nobody (when the test runs as
// root), for what the system refuses an ordinary user; `said` gets the text
// `work` returns. The child must end with 0.
inline void RunAsNobody(const std::function<std::string()>& work, std::string& said) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(out[0]);
    if (geteuid() == 0 && (setegid(65534) != 0 || seteuid(65534) != 0)) _exit(3);
    const std::string text = work();
    [[maybe_unused]] ssize_t n = write(out[1], text.data(), text.size());
    _exit(0);
  }
  ::close(out[1]);
  said.clear();
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace testsupport
