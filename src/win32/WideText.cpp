#include "win32/WideText.h"

#include "win32/Win32.h"

namespace win32 {

namespace {

// The conversion calls take int lengths; the program's texts are far
// shorter, and a longer one converts to nothing rather than wrapping.
bool FitsInt(size_t n) { return n <= 0x7fffffff; }

}  // namespace

std::wstring Widen(std::string_view text) {
  if (text.empty() || !FitsInt(text.size())) return {};
  const int n = static_cast<int>(text.size());
  UINT codePage = CP_UTF8;
  int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), n, nullptr, 0);
  if (wide == 0) {
    codePage = CP_ACP;
    wide = MultiByteToWideChar(CP_ACP, 0, text.data(), n, nullptr, 0);
    if (wide == 0) return {};
  }
  std::wstring out(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), n, out.data(), wide);
  return out;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty() || !FitsInt(text.size())) return {};
  const int n = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  if (bytes == 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), n, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace win32
