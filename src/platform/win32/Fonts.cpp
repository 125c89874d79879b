// The Windows half of platform/Fonts.h: an installed face's file, as the
// system hands it to GDI's GetFontData, whole collection and all, read
// piece by piece while the face stays selected into a memory DC.
#include "platform/Fonts.h"

#include <windows.h>

#include <cwchar>

namespace platform {
namespace {

// 'ttcf' as GetFontData takes a table tag: its bytes in file order.
constexpr DWORD kCollection = 0x66637474;

}  // namespace

struct FontFile::System {
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ before = nullptr;
  DWORD table = 0;  // kCollection for a collection's file, else 0: the face's file
  uint64_t length = 0;

  System() = default;
  System(const System&) = delete;
  System& operator=(const System&) = delete;
  ~System() {
    if (before) ::SelectObject(dc, before);
    if (font) ::DeleteObject(font);
    if (dc) ::DeleteDC(dc);
  }

  // Selects the face; true when the system has it (the mapper gives some
  // other face for one that is not installed) and its file can be read.
  bool Select(const wchar_t* face) {
    font = ::CreateFontW(-100, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, CHINESEBIG5_CHARSET,
                         OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                         face);
    if (!font) return false;
    before = ::SelectObject(dc, font);
    wchar_t chosen[LF_FACESIZE] = {};
    if (::GetTextFaceW(dc, LF_FACESIZE, chosen) <= 0 || std::wcscmp(chosen, face) != 0) {
      return false;
    }
    table = kCollection;
    DWORD size = ::GetFontData(dc, table, 0, nullptr, 0);
    if (size == GDI_ERROR) {
      table = 0;
      size = ::GetFontData(dc, table, 0, nullptr, 0);
    }
    if (size == GDI_ERROR || size == 0) return false;
    length = size;
    return true;
  }
};

FontFile::FontFile() = default;
FontFile::~FontFile() = default;
FontFile::FontFile(FontFile&& other) noexcept = default;
FontFile& FontFile::operator=(FontFile&& other) noexcept = default;

bool FontFile::ReadAt(uint64_t offset, void* out, size_t n) const {
  if (!system_ || offset > length_ || n > length_ - offset) return false;
  if (n == 0) return true;
  // The file is below 4 GiB (GetFontData's sizes are DWORDs), so are offset and n.
  return ::GetFontData(system_->dc, system_->table, static_cast<DWORD>(offset), out,
                       static_cast<DWORD>(n)) == static_cast<DWORD>(n);
}

bool OpenChineseFont(FontFile* font, std::string* family) {
  static const struct {
    const wchar_t* face;
    const char* family;
  } kFaces[] = {
      {L"PMingLiU", "PMingLiU"},
      {L"MingLiU", "MingLiU"},
      {L"Microsoft JhengHei", "Microsoft JhengHei"},
      {L"DFKai-SB", "DFKai-SB"},
  };
  for (const auto& f : kFaces) {
    auto system = std::make_unique<FontFile::System>();
    system->dc = ::CreateCompatibleDC(nullptr);
    if (!system->dc) return false;
    if (system->Select(f.face)) {
      font->length_ = system->length;
      font->system_ = std::move(system);
      *family = f.family;
      return true;
    }
  }
  return false;
}

}  // namespace platform
