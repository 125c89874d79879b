// The entries of one folder that match a wildcard, up to 6000 of them, handed
// out in ascending order of name with only A to Z folded (so "_a" sorts before
// "A", which compares as "a"). The folder scan makes one per scan.
#pragma once

#include <string>

class CSortedFileList {
 public:
  static constexpr int kCapacity = 6000;

  CSortedFileList();
  virtual ~CSortedFileList();
  CSortedFileList(const CSortedFileList&) = delete;
  CSortedFileList& operator=(const CSortedFileList&) = delete;

  // Lists the entries matching pszPattern (a folder, then a wildcard such as
  // "*.stb") and sorts them; every kind of entry counts, folders too. Past
  // 6000 entries the rest are not looked at. Returns 1 when at least one entry
  // was listed; on 0 (nothing matches, no folder, a pattern over 259 bytes)
  // the list keeps what it held.
  int Find(const char* pszPattern);

  int GetCount() const { return m_nCount; }

  // The name at sorted position nIndex. On 0 (out of range) *strName is untouched.
  int GetAt(int nIndex, std::string* strName) const;

  // The first position whose name equals pszName with A to Z folded, searched
  // from the first position. pnIndex may be null. On 0 *pnIndex is untouched.
  int Lookup(const char* pszName, int* pnIndex) const;

  // Puts a name at the last position, wherever it would sort. Returns 0,
  // changing nothing, when the list is full.
  int Add(const char* pszName);

 private:
  int m_nCount = 0;
  std::string m_strNames[kCapacity];     // in the order delivered, then appended
  const char* m_pszSorted[kCapacity]{};  // positions: the texts of m_strNames, sorted
};
