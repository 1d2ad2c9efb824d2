#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "RepTest.h"
#include "orvex/core/FoldedNames.h"

namespace {

// The rule written out plainly: every number tried from 1 against every name held.
AString PlainUniqueName(const std::vector<AString>& held, const AString& wanted) {
  auto taken = [&](const AString& name) {
    for (const AString& h : held)
      if (h.CompareNoCase(name) == 0) return true;
    return false;
  };
  if (!taken(wanted)) return wanted;
  for (unsigned long k = 1;; ++k) {
    const AString candidate = wanted + std::to_wstring(k);
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace

TEST(FoldedNames, CountsNamesWithoutRegardToCase) {
  FoldedNames names;
  names.Add(L"Mag");
  names.Add(L"MAG");
  names.Add(L"\u00C4rger");
  EXPECT_EQ(2, names.Count(L"mag"));
  EXPECT_EQ(1, names.Count(L"\u00E4RGER"));
  EXPECT_EQ(0, names.Count(L"mag1"));
  names.Remove(L"mag");
  EXPECT_EQ(1, names.Count(L"Mag"));
  names.Remove(L"never held");
  EXPECT_EQ(0, names.Count(L"never held"));
  names.Clear();
  EXPECT_EQ(0, names.Count(L"MAG"));
}

// A name given up is offered again to every wanted name it extends by a number, however many
// digits that number has; a number written with a leading zero extends no wanted name by it.
TEST(FoldedNames, ANameGivenUpIsOfferedAgain) {
  struct Step { const wchar_t* remove; const wchar_t* add; const wchar_t* wanted; const wchar_t* unique; };
  const Step steps[] = {
      {nullptr, nullptr, L"a", L"a13"},
      {nullptr, nullptr, L"A1", L"A13"},
      {L"a12", nullptr, L"a", L"a12"},
      {nullptr, nullptr, L"a1", L"a12"},  // "a1" followed by 2
      {L"A10", nullptr, L"a", L"a10"},
      {nullptr, L"a10", L"a", L"a12"},
      {nullptr, nullptr, L"a0", L"a02"},
      {L"a01", nullptr, L"a", L"a12"},    // no "a" followed by a number: none is written with a 0 first
      {nullptr, nullptr, L"a0", L"a01"},  // but "a0" followed by 1
      {L"a", nullptr, L"a", L"a"},
  };
  FoldedNames names;
  for (const wchar_t* name : {L"a", L"a01", L"a1", L"a2", L"a3", L"a4", L"a5", L"a6", L"a7", L"a8", L"a9", L"a10",
                              L"a11", L"A12"})
    names.Add(name);
  names.Add(L"a0");
  for (const Step& s : steps) {
    SCOPED_TRACE(AString(s.wanted).ToUtf8());
    if (s.remove) names.Remove(s.remove);
    if (s.add) names.Add(s.add);
    EXPECT_EQ(AString(s.unique).ToUtf8(), names.UniqueName(s.wanted, 1).ToUtf8());
  }
}

// Names added, given up and asked for in any order answer as the rule written out plainly does.
TEST(FoldedNames, AnyOrderOfChangesAnswersAsThePlainRule) {
  const wchar_t* const pool[] = {L"a",  L"A",  L"a1", L"A2", L"a11", L"a12", L"a_",     L"A_1",     L"",
                                 L"1", L"11", L"a0", L"a01", L"x", L"\u00C4", L"\u00E41", L"\u00C42"};
  std::mt19937 random(7411);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    FoldedNames names;
    std::vector<AString> held;
    for (int step = 0; step < 40; ++step) {
      const AString wanted = pool[pick(std::size(pool))];
      const AString unique = names.UniqueName(wanted, 1);
      ASSERT_EQ(PlainUniqueName(held, wanted).ToUtf8(), unique.ToUtf8()) << "wanted " << wanted.ToUtf8();
      switch (pick(4)) {
        case 0:
          break;  // asked for, never added
        case 1:
          names.Add(wanted);
          held.push_back(wanted);
          break;
        case 2:
          if (!held.empty()) {
            const size_t at = pick(held.size());
            names.Remove(held[at]);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
          }
          break;
        default:
          names.Add(unique);
          held.push_back(unique);
      }
    }
  }
}
