// What the dialog's commands make of the paths in its fields and choosers.
// Paths are UTF-8 and their limits are counted in bytes, as the catalogue
// stores them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The drive and directory of a chosen file, ending in a separator. Fails,
// *out untouched, beyond the folder or path limit (platform/Path.h).
bool FolderOfChosenFile(std::string_view path, std::string* out);

// text cut to at most maxBytes bytes, never inside a UTF-8 character.
std::string_view CutToBytes(std::string_view text, size_t maxBytes);
