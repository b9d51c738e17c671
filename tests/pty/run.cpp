// Programs run to their end without a terminal, their output captured.
#include "tests/pty/run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "tests/pty/pty.h"

// Forks the program, then serves its pipes from one poll loop until both outputs close or the
// deadline passes, and only then reaps it. A descendant that keeps an output open therefore
// prolongs the run.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& o) {
  RunResult r{-1, 0, "", ""};
  std::string copyWhy;
  const std::string path = ProgramFor(program, o.User, copyWhy);
  if (path.empty()) return {127, 0, "", copyWhy};
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {-1, 0, "", std::string("pipe: ") + std::strerror(errno)};
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return {-1, 0, "", std::string("pipe: ") + std::strerror(errno)};
  }
  int in = -1, master = -1, feed = -1;
  std::string why;
  // Stdin takes precedence, then StdinTty, then Input. The descriptor is duplicated because ours
  // is closed after the fork, while the caller keeps its own.
  if (o.Stdin >= 0) {
    in = ::fcntl(o.Stdin, F_DUPFD_CLOEXEC, 0);
    why = std::string("dup: ") + std::strerror(errno);
  } else if (o.Input && !o.StdinTty) {
    int p[2];
    // Close-on-exec matters here: a program that inherited the write end of its own input would
    // never see that input end.
    if (::pipe2(p, O_CLOEXEC) != 0) {
      for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
      return {-1, 0, "", std::string("pipe: ") + std::strerror(errno)};
    }
    in = p[0];
    // Non-blocking, since a blocking write could wait for a program that is itself waiting for us
    // to empty its output.
    feed = p[1];
    ::fcntl(feed, F_SETFL, O_NONBLOCK);
    // A program that ends before it has read everything must not end the test with it.
    ::signal(SIGPIPE, SIG_IGN);
  } else if (o.StdinTty) {
    if (!OpenPty(25, 80, master, in, why)) in = -1;
  } else {
    in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    why = std::string("/dev/null: ") + std::strerror(errno);
  }
  if (in < 0) {
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    return {-1, 0, "", why};
  }
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::vector<std::string> env = ChangedEnvironment(o.Env);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    // Only a session leader without a controlling terminal can take one, hence after setsid.
    if (o.StdinTty) ::ioctl(in, TIOCSCTTY, 0);
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Set in the child, so the limit does not touch the test process.
    if (o.AddressSpace > 0) {
      const rlimit as{static_cast<rlim_t>(o.AddressSpace), static_cast<rlim_t>(o.AddressSpace)};
      ::setrlimit(RLIMIT_AS, &as);
    }
    ExecInChild(argv, env, o.Cwd, -1, o.User);
  }
  ::close(out[1]);
  ::close(err[1]);
  ::close(in);
  if (pid < 0) {
    if (feed >= 0) ::close(feed);
    ::close(out[0]);
    ::close(err[0]);
    if (master >= 0) ::close(master);
    return {-1, 0, "", std::string("fork: ") + std::strerror(errno)};
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.DeadlineSeconds);
  // poll skips a negative descriptor, so -1 marks an entry that is absent or already closed.
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {feed, POLLOUT, 0}};
  std::string* into[2] = {&r.Out, &r.Err};
  size_t fed = 0;
  if (feed >= 0 && o.Input->empty()) ::close(feed), fds[2].fd = -1;
  // Counts the two outputs only; input left unread does not hold up the end.
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    // After an interrupted poll the time left is worked out afresh, so signals do not extend the
    // deadline.
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0) continue;
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // A write may be partial: if 65536 of 100000 bytes go in, fed keeps the place and 34464
      // remain for later rounds.
      const ssize_t n = ::write(fds[2].fd, o.Input->data() + fed, o.Input->size() - fed);
      if (n > 0) fed += static_cast<size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || fed == o.Input->size()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up can come with bytes still in the pipe, so reading goes on until read returns 0.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else if (!(n < 0 && errno == EINTR)) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  while (::waitpid(pid, &r.Status, 0) < 0 && errno == EINTR) {
  }
  // Kept open until the program has ended, as closing the master earlier would hang up its
  // terminal.
  if (master >= 0) ::close(master);
  // A program killed at the deadline gives 128 + 9 = 137.
  r.Code = WIFEXITED(r.Status) ? WEXITSTATUS(r.Status) : 128 + WTERMSIG(r.Status);
  return r;
}
