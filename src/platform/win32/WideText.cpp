/*
 * Converts text between the program's bytes and UTF-16, and recognises paths into the device
 * namespace. Both conversions ask the system for the length first and then fill a string of that
 * size, and they set the output only on success.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

#include <climits>

#include "platform/Text.h"

namespace platform::win32 {

bool Widen(std::string_view text, std::wstring* out) {
  // The system call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) {
    out->clear();
    return true;
  }
  if (text.size() > INT_MAX) return false;
  const UINT codePage = IsUtf8(text) ? CP_UTF8 : CP_ACP;
  const int n = static_cast<int>(text.size());
  // Without MB_ERR_INVALID_CHARS bad bytes could be replaced silently, and the path would name
  // another file.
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

// Looks only at the text. Anything shorter than the four characters of the prefix is an ordinary
// path.
bool IsDeviceNamespace(std::wstring_view path) {
  const auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (path.size() < 4 || !slash(path[0]) || !slash(path[1]) ||
      (path[2] != L'.' && path[2] != L'?') || !slash(path[3])) {
    return false;
  }
  if (path[2] == L'.') return true;
  // \\?\ before a drive (\\?\C:\...) or a share (\\?\UNC\server\share\...) is
  // the long form of an ordinary path; after it only backslashes separate.
  const std::wstring_view rest = path.substr(4);
  // Matches either case: L'A' lies 32 below L'a', so 'U' also accepts 'u'.
  const auto letter = [](wchar_t c, wchar_t upper) { return c == upper || c == upper + (L'a' - L'A'); };
  // The backslash after the colon is required: \\?\C:\a is a drive path, while \\?\C: alone counts
  // as a device.
  const bool drive = rest.size() >= 3 && ((rest[0] >= L'A' && rest[0] <= L'Z') ||
                                          (rest[0] >= L'a' && rest[0] <= L'z')) &&
                     rest[1] == L':' && rest[2] == L'\\';
  const bool share = rest.size() >= 4 && letter(rest[0], L'U') && letter(rest[1], L'N') &&
                     letter(rest[2], L'C') && rest[3] == L'\\';
  return !drive && !share;
}

}  // namespace platform::win32
