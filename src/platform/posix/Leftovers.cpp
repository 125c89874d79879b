// The POSIX half of platform/Leftovers.h: SIGINT, SIGTERM and SIGHUP remove
// the temporaries held, then end the process by the signal's own default
// action, so its parent sees it killed by that signal as before.
#include "platform/Leftovers.h"

#include <signal.h>
#include <unistd.h>

namespace platform::detail {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnInterrupt(int signal) {
  RemoveHeldFiles();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  // Blocked while this handler runs; delivered, with the default action,
  // as it returns.
  ::raise(signal);
}

}  // namespace

void InstallInterruptHandlers() {
  for (int signal : kSignals) {
    struct sigaction before = {};
    if (::sigaction(signal, nullptr, &before) != 0) continue;
    // A signal ignored (nohup) or handled by the program itself is left so.
    if ((before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL) continue;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

void RemoveFromHandler(const char* path) { ::unlink(path); }

}  // namespace platform::detail
