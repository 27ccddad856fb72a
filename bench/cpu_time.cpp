// sonelka_cpu_time COMMAND [ARG...]: runs COMMAND and prints its whole CPU time (user and
// system, every thread, at the microsecond resolution of wait4's rusage) and its peak
// resident memory, on stderr as "cpu_s=U+S user_s=U system_s=S peak_rss_kib=K". The
// command's own output passes through; the exit status is the command's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {
double seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return 2;
  const double user = seconds(usage.ru_utime);
  const double system = seconds(usage.ru_stime);
  std::fprintf(stderr, "cpu_s=%.6f user_s=%.6f system_s=%.6f peak_rss_kib=%ld\n", user + system, user, system,
               usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
