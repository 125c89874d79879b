/*
 * Maps sections and entries onto nested keys and values below HKEY_CURRENT_USER. The constructor
 * prepares the key levels once; they are the only state the calls share. Each read or write walks
 * those levels plus its section through a short-lived CSectionKey, whose destructor closes the
 * handle. Failed reads end in the caller's default, failed writes in false.
 */
#include "win32/RegistrySettings.h"

#include <vector>

#include "dialog/AppNames.h"
#include "win32/WideText.h"
#include "win32/Win32.h"

namespace {

// The section's key, opened for reading and writing, or null. Every level
// is created when missing, as the settings' first write needs anyway.
class CSectionKey {
 public:
  // Descends one level a pass, so a profile of three levels and a section takes four calls, and
  // only the section's handle is kept.
  CSectionKey(const std::vector<std::wstring>& profileKeyLevels, const char* pszSection) {
    std::vector<std::wstring> levels = profileKeyLevels;
    levels.push_back(win32::Widen(pszSection));
    HKEY parent = HKEY_CURRENT_USER;
    for (const std::wstring& level : levels) {
      HKEY child = nullptr;
      const LSTATUS status =
          RegCreateKeyExW(parent, level.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_WRITE, nullptr, &child, nullptr);
      // Closed before status is checked, so a failure halfway down leaves no parent open. The
      // predefined root was not opened here and is left alone.
      if (parent != HKEY_CURRENT_USER) RegCloseKey(parent);
      // m_hKey is still null at this point, which callers test through get().
      if (status != ERROR_SUCCESS) return;
      parent = child;
    }
    m_hKey = parent;
  }
  ~CSectionKey() {
    if (m_hKey) RegCloseKey(m_hKey);
  }
  // A copy would close the same handle a second time.
  CSectionKey(const CSectionKey&) = delete;
  CSectionKey& operator=(const CSectionKey&) = delete;

  HKEY get() const { return m_hKey; }

 private:
  HKEY m_hKey = nullptr;
};

// Reads a REG_SZ value whole. A value may be rewritten between asking its
// size and reading it; then the read is tried again with the new size.
bool QueryString(HKEY key, const std::wstring& name, std::wstring* out) {
  // Bounded, so a value that grows before every read ends in false rather than looping on.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD bytes = 0;
    // With no buffer the call reports only type and size. The size is in bytes, so an odd one
    // cannot be whole UTF-16 units.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ || bytes % sizeof(wchar_t) != 0) {
      return false;
    }
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    const LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                            reinterpret_cast<BYTE*>(text.data()), &bytes);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS || type != REG_SZ || bytes % sizeof(wchar_t) != 0) return false;
    // bytes now holds what was really read: a value that shrank from 10 to 6 bytes leaves 3 units.
    text.resize(bytes / sizeof(wchar_t));
    // Stored with its terminator as a rule, but not always: the text ends
    // at the first zero or at the value's end.
    const size_t end = text.find(L'\0');
    if (end != std::wstring::npos) text.resize(end);
    *out = std::move(text);
    return true;
  }
  return false;
}

}  // namespace

CRegistrySettings::CRegistrySettings(std::string_view profileName) {
  m_profileKeyLevels.push_back(L"Software");
  std::string_view key = kRegistryKey;
  // Each pass takes the text before the next backslash: for "A\B" the loop pushes A, and B is left
  // for the push below. A key without a backslash goes in whole there.
  for (size_t cut = key.find('\\'); cut != std::string_view::npos; cut = key.find('\\')) {
    m_profileKeyLevels.push_back(win32::Widen(key.substr(0, cut)));
    key.remove_prefix(cut + 1);
  }
  m_profileKeyLevels.push_back(win32::Widen(key));
  m_profileKeyLevels.push_back(win32::Widen(profileName));
}

std::string CRegistrySettings::GetProfileString(const char* pszSection, const char* pszEntry,
                                                std::string_view def) const {
  const CSectionKey key(m_profileKeyLevels, pszSection);
  std::wstring text;
  // A stored empty text counts as found and comes back empty, not as def.
  if (!key.get() || !QueryString(key.get(), win32::Widen(pszEntry), &text)) return std::string(def);
  return win32::Narrow(text);
}

int32_t CRegistrySettings::GetProfileInt(const char* pszSection, const char* pszEntry,
                                         int32_t def) const {
  const CSectionKey key(m_profileKeyLevels, pszSection);
  if (!key.get()) return def;
  DWORD type = 0;
  DWORD value = 0;
  DWORD bytes = sizeof value;
  // A longer value fails the call because the buffer is 4 bytes; a shorter one succeeds, so the
  // size is compared as well.
  if (RegQueryValueExW(key.get(), win32::Widen(pszEntry).c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(&value), &bytes) != ERROR_SUCCESS ||
      type != REG_DWORD || bytes != sizeof value) {
    return def;
  }
  return static_cast<int32_t>(value);  // the two's-complement pattern read back
}

bool CRegistrySettings::WriteProfileString(const char* pszSection, const char* pszEntry,
                                           std::string_view value) {
  const CSectionKey key(m_profileKeyLevels, pszSection);
  if (!key.get()) return false;
  const std::wstring text = win32::Widen(value);
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);  // with the terminator
  // The call takes its length as a DWORD, so a longer text is refused rather than stored with a
  // wrapped length.
  if (bytes > MAXDWORD) return false;
  return RegSetValueExW(key.get(), win32::Widen(pszEntry).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(bytes)) == ERROR_SUCCESS;
}

bool CRegistrySettings::WriteProfileInt(const char* pszSection, const char* pszEntry,
                                        int32_t value) {
  const CSectionKey key(m_profileKeyLevels, pszSection);
  if (!key.get()) return false;
  // The conversion is modulo 2^32: -1 is stored as 0xFFFFFFFF, which GetProfileInt turns back into
  // -1.
  const DWORD pattern = static_cast<DWORD>(value);
  return RegSetValueExW(key.get(), win32::Widen(pszEntry).c_str(), 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&pattern), sizeof pattern) == ERROR_SUCCESS;
}
