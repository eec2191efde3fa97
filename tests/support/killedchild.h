#pragma once
// Another run of the program, killed (SIGKILL) at a point of its work: what
// it leaves on disk is what a crash there would leave.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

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

}  // namespace testsupport
