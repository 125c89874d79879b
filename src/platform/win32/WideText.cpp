/*
 * Converts path text to UTF-16 for system calls and back to UTF-8, and recognises device prefixes.
 * Each conversion asks for the length first, then fills a buffer of exactly that size, and changes
 * *out only on success.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

#include <climits>

#include "platform/Text.h"

namespace platform::win32 {

bool Widen(std::string_view text, std::wstring* out) {
  // The system call treats a length of zero as an error, so empty text is answered here.
  if (text.empty()) {
    out->clear();
    return true;
  }
  if (text.size() > INT_MAX) return false;
  // One encoding is chosen for the whole text: a single invalid UTF-8 sequence sends all of it to
  // the ANSI code page.
  const UINT codePage = IsUtf8(text) ? CP_UTF8 : CP_ACP;
  const int n = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), n, nullptr, 0);
  if (wide <= 0) return false;
  std::wstring result(static_cast<size_t>(wide), L'\0');
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), n, result.data(), wide) !=
      wide) {
    return false;
  }
  *out = std::move(result);
  return true;
}

bool Narrow(std::wstring_view text, std::string* out) {
  if (text.empty()) {
    out->clear();
    return true;
  }
  if (text.size() > INT_MAX) return false;
  const int n = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), n, nullptr, 0,
                                        nullptr, nullptr);
  if (bytes <= 0) return false;
  std::string result(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), n, result.data(), bytes,
                          nullptr, nullptr) != bytes) {
    return false;
  }
  *out = std::move(result);
  return true;
}

// "//./NUL" matches; "\\server\share" does not, since its third character is neither '.' nor '?'.
bool IsDeviceNamespace(std::wstring_view path) {
  const auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  return path.size() >= 4 && slash(path[0]) && slash(path[1]) &&
         (path[2] == L'.' || path[2] == L'?') && slash(path[3]);
}

}  // namespace platform::win32
