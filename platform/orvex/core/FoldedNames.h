// The names a name server holds, counted without regard to letter case, and the one rule by which
// a wanted name is made unique among them.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "orvex/core/AString.h"
#include "orvex/core/OrvexApi.h"

class ORVEX_API FoldedNames {
public:
  void Reserve(size_t names) { m_counts.reserve(names); }
  void Add(const AString& name);
  // Gives up one holder of `name`; once none is left, UniqueName offers it again.
  void Remove(const AString& name);
  void Clear();

  // How many names equal `name`, ignoring case.
  int Count(const AString& name) const;
  // `wanted` when no name equals it (ignoring case), else `wanted` followed by the smallest
  // k >= 1 that no name equals. Only index mode 1 exists. Nothing is added.
  AString UniqueName(const AString& wanted, int indexMode) const;

private:
  std::unordered_map<std::wstring, int> m_counts;  // folded name -> how many names fold to it
  // Folded wanted name -> a k such that it followed by each of 1 .. k-1 is held: a batch of one
  // name then costs a probe per name, not one per name made before it. Only ever lowered by
  // Remove, so a stale hint is never too high.
  mutable std::unordered_map<std::wstring, unsigned long> m_next;
};
