// Splitting and joining paths the way the tool has always done it: both '/'
// and '\' separate folders on every platform, and a leading "X:" is a drive.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The longest path the tool handles, in bytes of UTF-8 without the
// terminator, on every system; with its terminator it fills kPathFieldBytes,
// the path field of a catalogue record.
inline constexpr size_t kMaxPathBytes = 259;
inline constexpr size_t kPathFieldBytes = kMaxPathBytes + 1;

// The longest folder (SplitPath's dir: the part after the drive, up to and
// including the last separator) and the longest extension that the tool
// builds a path from, in bytes: each part was always split into a buffer of
// 256 bytes with its terminator.
inline constexpr size_t kMaxFolderBytes = 255;
inline constexpr size_t kMaxExtensionBytes = 255;
// A drive and a folder at its limit, with its terminator, fit the path field
// (and so a catalogue record's path), and leave room for a name.
static_assert(2 + kMaxFolderBytes < kMaxPathBytes);
static_assert(kMaxExtensionBytes < kMaxPathBytes);

struct PathParts {
  std::string drive;  // "X:" when the second character is a colon, else empty
  std::string dir;    // up to and including the last '/' or '\', else empty
  std::string fname;  // the file name before its last dot
  std::string ext;    // the last dot of the file name and what follows, else empty
};

// Never fails: every text splits into the four parts, which concatenate back
// to the input.
PathParts SplitPath(std::string_view path);

// Joins the parts: the drive's first character and a colon, the directory
// with a '\' added when a non-empty one does not end in a separator, the
// name, and the extension with a dot added when a non-empty one lacks it.
std::string MakePath(std::string_view drive, std::string_view dir, std::string_view fname,
                     std::string_view ext);

// The drive and directory of a path: everything up to and including its last
// separator, or its drive alone, or empty.
std::string FolderText(std::string_view path);

// The separator the system itself writes between folders.
#if defined(_WIN32)
inline constexpr char kNativeSeparator = '\\';
#else
inline constexpr char kNativeSeparator = '/';
#endif

// folder, then kNativeSeparator unless folder is empty or already ends in a
// separator, then name.
std::string JoinPath(std::string_view folder, std::string_view name);

// The name with its extension: everything after FolderText.
std::string_view FileNameOf(std::string_view path);

// Whether path's FolderText is `folder`, the FolderText of another path,
// told from the bytes alone where that is plain: path begins with those
// bytes, which end in a separator, has no separator after them, and is UTF-8
// (pathUtf8) just when that other path is (folderUtf8). False says only that
// this test cannot tell.
bool PlainlyInFolder(std::string_view path, bool pathUtf8, std::string_view folder,
                     bool folderUtf8);

}  // namespace platform
