#include "catalogue/SortedFileList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/FolderListing.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace {

// A name's first eight bytes with A to Z folded, the first the highest, and
// zeros past its end: names whose keys differ compare as their keys do (a
// name has no zero byte, so one that ends first is smaller, as it is by
// CompareNoCase).
uint64_t FoldedKey(const char* name) {
  uint64_t key = 0;
  int i = 0;
  for (; i < 8 && name[i] != '\0'; ++i) key = (key << 8) | platform::FoldAscii(name[i]);
  return key << (8 * (8 - i));
}

bool LessNoCase(const char* a, const char* b) { return platform::CompareNoCase(a, b) < 0; }

// Sorts the texts by CompareNoCase. Most names differ within their first
// eight bytes, so the sort compares keys of those first and the names only
// where keys are equal. Every comparison has the outcome LessNoCase would
// give, so the order, that of names equal but for case too, is the one
// std::sort gives with LessNoCase.
void SortNoCase(const char** texts, int count) {
  struct Entry {
    uint64_t key;
    const char* text;
  };
  std::vector<Entry> entries;
  try {
    entries.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    std::sort(texts, texts + count, LessNoCase);
    return;
  }
  for (int i = 0; i < count; ++i) entries[static_cast<size_t>(i)] = {FoldedKey(texts[i]), texts[i]};
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : LessNoCase(a.text, b.text);
  });
  for (int i = 0; i < count; ++i) texts[i] = entries[static_cast<size_t>(i)].text;
}

}  // namespace

CSortedFileList::CSortedFileList() = default;
CSortedFileList::~CSortedFileList() = default;

int CSortedFileList::Find(const char* pszPattern) {
  if (!pszPattern || std::strlen(pszPattern) > platform::kMaxPathBytes) return 0;
  platform::FolderListing listing;
  if (!listing.Begin(pszPattern)) return 0;

  m_nCount = 0;
  while (m_nCount < kCapacity) {
    const bool more = listing.Step();
    m_strNames[m_nCount++] = listing.Name();
    if (!more) break;
  }
  listing.End();

  // The names stay where they were stored; only the pointers are sorted, so
  // each position's text lives as long as its name slot is not rewritten.
  for (int i = 0; i < m_nCount; ++i) m_pszSorted[i] = m_strNames[i].c_str();
  SortNoCase(m_pszSorted, m_nCount);
  return 1;
}

int CSortedFileList::GetAt(int nIndex, std::string* strName) const {
  if (nIndex < 0 || nIndex >= m_nCount) return 0;
  strName->assign(m_pszSorted[nIndex]);
  return 1;
}

int CSortedFileList::Lookup(const char* pszName, int* pnIndex) const {
  // Tries the positions one by one, because a name appended by Add may lie out of order and a
  // binary search could miss it.
  for (int i = 0; i < m_nCount; ++i) {
    if (platform::EqualsNoCase(m_pszSorted[i], pszName)) {
      if (pnIndex) *pnIndex = i;
      return 1;
    }
  }
  return 0;
}

int CSortedFileList::Add(const char* pszName) {
  if (m_nCount == kCapacity) return 0;
  m_strNames[m_nCount] = pszName;
  m_pszSorted[m_nCount] = m_strNames[m_nCount].c_str();
  ++m_nCount;
  return 1;
}
