/*
 * Finds a share path and a local path that lead to the same folder, by one route under Wine and
 * another on Windows. When neither applies, unc_ stays empty, which is how Usable tells.
 */
#include "support/ShareFolder.h"

#include <windows.h>

#include <cstdlib>
#include <system_error>

#include "support/TileBuilder.h"

namespace testsupport {

ShareFolder::ShareFolder(const std::filesystem::path& local, const std::string& name) {
  const char* prefix = std::getenv("WINEPREFIX");
  const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  if (wine && prefix && *prefix) {
    local_ = FromUtf8(std::string("Z:") + prefix) / "dosdevices" / "unc" / "tessary-test" / "share" /
             FromUtf8(name);
    unc_ = "\\\\tessary-test\\share\\" + name;
    owned_ = true;
    std::filesystem::create_directories(local_);
  } else if (!wine && local.has_root_name()) {
    local_ = local;
    const std::string path = ToUtf8(local);
    // C:\tmp\x becomes \\localhost\C$\tmp\x: the drive letter, a dollar sign, then everything
    // after the colon.
    unc_ = "\\\\localhost\\" + path.substr(0, 1) + "$" + path.substr(2);
  }
}

ShareFolder::~ShareFolder() {
  std::error_code ignored;
  if (owned_) std::filesystem::remove_all(local_, ignored);
}

}  // namespace testsupport
