// The Windows half of platform/Leftovers.h: Ctrl-C, Ctrl-Break and closing
// the console (or logging off, shutting down) remove the temporaries held;
// the system's own handler then ends the process as before. The handler
// runs on a thread of its own, so it may do what any thread does.
#include "platform/Leftovers.h"

#include <windows.h>

#include <string>

#include "platform/win32/WideText.h"

namespace platform::detail {
namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RemoveHeldFiles();
      break;
    default:
      break;
  }
  return FALSE;  // the next handler, in the end the system's, ends the process
}

}  // namespace

void InstallInterruptHandlers() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

// The temporary is open for writing meanwhile, shared for deletion: the
// name goes now, the file at its last close, when the process ends.
void RemoveFromHandler(const char* path) {
  std::wstring wide;
  if (win32::Widen(path, &wide)) ::DeleteFileW(wide.c_str());
}

}  // namespace platform::detail
