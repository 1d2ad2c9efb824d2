#include "orvex/core/FoldedNames.h"

#include <algorithm>

#include "orvex/core/Assert.h"
#include "orvex/core/I18n.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A number past this is no index a batch reaches, and would not fit the parse.
const size_t kMostIndexDigits = 18;

}  // namespace

void FoldedNames::Add(const AString& name) { ++m_counts[name.FoldedCase()]; }

void FoldedNames::Remove(const AString& name) {
  const std::wstring folded = name.FoldedCase();
  auto it = m_counts.find(folded);
  if (it == m_counts.end() || --it->second > 0) return;
  m_counts.erase(it);
  // The name given up may be a wanted name followed by a number its hint has passed: each split
  // into a name and a number as UniqueName writes it brings that hint back.
  size_t digits = folded.size();
  while (digits > 0 && IsDigit(folded[digits - 1])) --digits;
  for (size_t at = std::max(digits, folded.size() - std::min(folded.size(), kMostIndexDigits)); at < folded.size();
       ++at) {
    if (folded[at] == L'0') continue;
    unsigned long k = 0;
    for (size_t i = at; i < folded.size(); ++i) k = k * 10 + static_cast<unsigned long>(folded[i] - L'0');
    auto hint = m_next.find(folded.substr(0, at));
    if (hint != m_next.end() && hint->second > k) hint->second = k;
  }
}

void FoldedNames::Clear() {
  m_counts.clear();
  m_next.clear();
}

int FoldedNames::Count(const AString& name) const {
  auto it = m_counts.find(name.FoldedCase());
  return it == m_counts.end() ? 0 : it->second;
}

AString FoldedNames::UniqueName(const AString& wanted, int indexMode) const {
  ORVEX_ASSERT(indexMode==1);
  std::wstring candidate = wanted.FoldedCase();
  if (m_counts.count(candidate) == 0) return wanted;
  unsigned long& k = m_next[candidate];
  // Folding leaves digits alone: the folded candidate is the folded name followed by the number.
  const size_t base = candidate.size();
  // At most m_counts.size() candidates can be taken, so this ends.
  for (k = std::max(k, 1UL);; ++k) {
    const AString number = i18n::MakeNumberString(k);
    candidate.resize(base);
    candidate += number;
    if (m_counts.count(candidate) == 0) return wanted + number;
  }
}
