// The table of platform/Leftovers.h, the same on every system; each half
// installs the handler that walks it.
#include "platform/Leftovers.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace platform::detail {
namespace {

// Slot states. A handler claims a held slot (kHeld to kRemoving) before it
// reads the path, so a slot is never rewritten under it.
enum : int { kFree = 0, kFilling = 1, kHeld = 2, kRemoving = 3 };

// Concurrent replacements in one process: a map, its world file, the
// catalogue and the settings at most; room to spare.
constexpr int kSlots = 16;
constexpr size_t kPathBytes = 4096;

struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathBytes];
};

Slot g_slots[kSlots];
std::atomic<bool> g_interrupted{false};
std::atomic<int> g_naming{0};
std::once_flag g_installed;

}  // namespace

int HoldForRemoval(const std::string& path) {
  std::call_once(g_installed, InstallInterruptHandlers);
  if (path.empty() || path.size() >= kPathBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].state.store(kHeld);
    return i;
  }
  return -1;
}

void ReleaseRemoval(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  int expected = kHeld;
  // A slot being removed by the handler stays so: the process is ending.
  g_slots[slot].state.compare_exchange_strong(expected, kFree);
}

bool BeginNaming() {
  // Sequentially consistent on both sides: either this sees the interrupt,
  // or the handler sees the step open and waits for it.
  g_naming.fetch_add(1);
  if (!g_interrupted.load()) return true;
  g_naming.fetch_sub(1);
  return false;
}

void EndNaming() { g_naming.fetch_sub(1); }

void RemoveHeldFiles() {
  g_interrupted.store(true);
  // A naming step is one system call on another thread; the bound only
  // keeps a stuck one from holding the process up for ever.
  for (long spins = 0; g_naming.load() > 0 && spins < 100000000L; ++spins) {
  }
  for (Slot& slot : g_slots) {
    int expected = kHeld;
    if (slot.state.compare_exchange_strong(expected, kRemoving)) RemoveFromHandler(slot.path);
  }
}

}  // namespace platform::detail
