// UTF-8, the program's own text, to and from the UTF-16 of the wide Windows
// calls, by the platform layer's rule (docs/formats/stbdb.md). The front end
// shows and stores text, so a text that does not convert becomes empty
// rather than a failure to pass on.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/WideText.h"

namespace win32 {

inline std::wstring Widen(std::string_view text) {
  std::wstring wide;
  platform::win32::Widen(text, &wide);
  return wide;
}

inline std::string Narrow(std::wstring_view text) {
  std::string narrow;
  platform::win32::Narrow(text, &narrow);
  return narrow;
}

}  // namespace win32
