// Inside the Windows half of the platform layer: paths between the core's
// bytes and the system's UTF-16 (the rule is on docs/formats/stbdb.md).
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// The text for a wide system call: converted from UTF-8 when it is valid
// UTF-8, else from the system's ANSI code page, the encoding of paths that
// the earlier tool wrote. Fails for a text that neither converts.
bool Widen(std::string_view text, std::wstring* out);

// A text that the system handed back, as UTF-8. Fails for one that holds a
// lone surrogate, which no UTF-8 path could name again.
bool Narrow(std::wstring_view text, std::string* out);

// Whether the path names the device namespace (\\.\, or \\?\ before anything
// but a drive or UNC\; either slash in the prefix): never a file the tool
// may read or write, even where the system calls it a disk. \\?\C:\... and
// \\?\UNC\server\share\... are the long forms of ordinary paths.
bool IsDeviceNamespace(std::wstring_view path);

}  // namespace platform::win32
