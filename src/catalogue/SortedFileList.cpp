/*
 * Lists the entries that match a wildcard and hands them out in sorted order. Find fills
 * m_strNames and sorts m_pszSorted, whose pointers refer to those strings; GetAt and Lookup read
 * through the pointers, and Add extends both arrays.
 */
#include "catalogue/SortedFileList.h"

#include <algorithm>
#include <cstring>

#include "platform/FolderListing.h"
#include "platform/Path.h"
#include "platform/Text.h"

CSortedFileList::CSortedFileList() = default;
CSortedFileList::~CSortedFileList() = default;

int CSortedFileList::Find(const char* pszPattern) {
  if (!pszPattern || std::strlen(pszPattern) > platform::kMaxPathBytes) return 0;
  platform::FolderListing listing;
  if (!listing.Begin(pszPattern)) return 0;

  m_nCount = 0;
  while (m_nCount < kCapacity) {
    const bool more = listing.Step();
    // Stored before more is tested, so the entry that comes with a false result is kept too.
    m_strNames[m_nCount++] = listing.Name();
    if (!more) break;
  }
  listing.End();

  // The names stay where they were stored; only the pointers are sorted, so
  // each position's text lives as long as its name slot is not rewritten.
  for (int i = 0; i < m_nCount; ++i) m_pszSorted[i] = m_strNames[i].c_str();
  std::sort(m_pszSorted, m_pszSorted + m_nCount,
            [](const char* a, const char* b) { return platform::CompareNoCase(a, b) < 0; });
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
