// The Windows half of platform/Fonts.h: an installed face's file, as the
// system hands it to GDI's GetFontData, whole collection and all.
#include "platform/Fonts.h"

#include <windows.h>

#include <cwchar>

namespace platform {
namespace {

// 'ttcf' as GetFontData takes a table tag: its bytes in file order.
constexpr DWORD kCollection = 0x66637474;

bool ReadFace(HDC dc, const wchar_t* face, std::vector<uint8_t>* bytes) {
  HFONT font = ::CreateFontW(-100, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, CHINESEBIG5_CHARSET,
                             OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, face);
  if (!font) return false;
  HGDIOBJ before = ::SelectObject(dc, font);
  bool ok = false;
  wchar_t chosen[LF_FACESIZE] = {};
  // The mapper gives some other face for one that is not installed.
  if (::GetTextFaceW(dc, LF_FACESIZE, chosen) > 0 && std::wcscmp(chosen, face) == 0) {
    DWORD table = kCollection;
    DWORD size = ::GetFontData(dc, table, 0, nullptr, 0);
    if (size == GDI_ERROR) {
      table = 0;
      size = ::GetFontData(dc, table, 0, nullptr, 0);
    }
    if (size != GDI_ERROR && size > 0) {
      std::vector<uint8_t> read(size);
      ok = ::GetFontData(dc, table, 0, read.data(), size) == size;
      if (ok) *bytes = std::move(read);
    }
  }
  ::SelectObject(dc, before);
  ::DeleteObject(font);
  return ok;
}

}  // namespace

bool ReadChineseFont(std::vector<uint8_t>* bytes, std::string* family) {
  static const struct {
    const wchar_t* face;
    const char* family;
  } kFaces[] = {
      {L"PMingLiU", "PMingLiU"},
      {L"MingLiU", "MingLiU"},
      {L"Microsoft JhengHei", "Microsoft JhengHei"},
      {L"DFKai-SB", "DFKai-SB"},
  };
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return false;
  bool found = false;
  for (const auto& f : kFaces) {
    if (ReadFace(dc, f.face, bytes)) {
      *family = f.family;
      found = true;
      break;
    }
  }
  ::DeleteDC(dc);
  return found;
}

}  // namespace platform
