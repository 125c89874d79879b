// Inside the platform layer only: the temporaries that an interrupted run
// must not leave behind. A replacement holds its temporary's name here while
// the name exists; when the user interrupts the program (SIGINT, SIGTERM,
// SIGHUP; Ctrl-C, Ctrl-Break, closing the console on Windows) every name
// held is removed before the process ends as it would have without us.
//
// The table is fixed (no allocation, no lock) so that a signal handler may
// walk it: each slot is a state word and a path buffer, claimed and freed
// with compare-and-swap.
#pragma once

#include <string>

namespace platform::detail {

// Holds path for removal on interrupt, installing the handlers on first use.
// Returns the slot, or -1 when the table is full or the path too long for it
// (the temporary is then removed on every way out but an interrupt).
int HoldForRemoval(const std::string& path);
// Lets the slot go; -1 is ignored.
void ReleaseRemoval(int slot);

// Brackets the one step that gives a nameless temporary a name (POSIX).
// Begin returns false once an interrupt is being handled: the name must then
// not be made, since the handler may already have walked the table. While a
// step is open the handler waits for it to end before removing names, so a
// name made under way is removed too. The caller keeps interrupts away from
// its own thread meanwhile (the handler would otherwise wait for itself).
bool BeginNaming();
void EndNaming();

// What the handler does, for each system's half: marks the interrupt, waits
// for an open naming step, and removes every name held. Async-signal-safe.
void RemoveHeldFiles();

// Each system's half: installs its interrupt handlers (once), and removes a
// file by name from within one (async-signal-safe on POSIX).
void InstallInterruptHandlers();
void RemoveFromHandler(const char* path);

}  // namespace platform::detail
