// Windows only: a folder of this machine reached as a network share, for
// tests of \\server\share\... and \\?\UNC\server\share\... paths.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class ShareFolder {
 public:
  // Under Wine the prefix's dosdevices\unc\tessary-test\share\NAME is what
  // \\tessary-test\share\NAME names; it is made here and removed with this
  // object. On Windows the drive's administrative share \\localhost\C$
  // reaches `local`, which must exist.
  ShareFolder(const std::filesystem::path& local, const std::string& name);
  ~ShareFolder();
  ShareFolder(const ShareFolder&) = delete;
  ShareFolder& operator=(const ShareFolder&) = delete;

  // False where no share reaches a local folder (Wine without WINEPREFIX).
  bool Usable() const { return !unc_.empty(); }
  // The folder as the test writes into it.
  const std::filesystem::path& Local() const { return local_; }
  // \\server\share\... (UTF-8), without a separator at the end.
  const std::string& Unc() const { return unc_; }
  // The same in its long form, \\?\UNC\server\share\....
  std::string LongForm() const { return "\\\\?\\UNC\\" + unc_.substr(2); }

 private:
  std::filesystem::path local_;
  std::string unc_;
  bool owned_ = false;
};

}  // namespace testsupport
