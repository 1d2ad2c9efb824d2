/*
 * Keeps a process-wide stack of open name spaces and resolves variable names through them. Each
 * space pushes itself on construction, remembering the space below it and that space's owner, and
 * pops itself on destruction. Lookups start at one space and continue below only while it appends
 * to the previous one and both share an owner, which FillFrom sets before running the setupper.
 */
#include "orvex/values/VariableNameSpace.h"

#include <algorithm>

#include "orvex/core/Assert.h"
#include "orvex/core/TestHooks.h"
#include "orvex/values/IVariableNameSpaceSetupper.h"
#include "orvex/values/Variable.h"

namespace {

std::vector<const VariableNameSpace*>& Stack() {
  static std::vector<const VariableNameSpace*> s;
  return s;
}

void ResetNameSpaces() { Stack().clear(); }

// Reports how many spaces stayed open, then empties the stack so the next test starts clean.
std::string NameSpacesLeftOpen() {
  if (Stack().empty()) return std::string();
  std::string out = std::to_string(Stack().size()) + " variable name space(s) left open\n";
  Stack().clear();
  return out;
}

const bool s_registered = orvex::test::RegisterGlobalState({"name spaces", &ResetNameSpaces, &NameSpacesLeftOpen});

}  // namespace

IVariableNameSpaceSetupper::~IVariableNameSpaceSetupper() = default;

// The enclosing space is read before the push, so m_previous never points at this space itself.
VariableNameSpace::VariableNameSpace(int searchIntrinsic, int appendToPrevious, int initialSearchState)
    : m_searchIntrinsic(searchIntrinsic), m_appendToPrevious(appendToPrevious),
      m_initialSearchState(initialSearchState), m_previous(GetCurrent()),
      m_owner(m_previous ? m_previous->m_owner : nullptr) {
  Stack().push_back(this);
}

// Normal destruction is last-in first-out; an out-of-order destroy asserts, then removes this
// space from the middle of the stack.
VariableNameSpace::~VariableNameSpace() {
  std::vector<const VariableNameSpace*>& s = Stack();
  if (!s.empty() && s.back() == this) {
    s.pop_back();
    return;
  }
  auto it = std::find(s.begin(), s.end(), this);
  if (it == s.end()) return;  // dropped by a test reset
  ORVEX_ASSERT(!"VariableNameSpace destroyed out of order");
  s.erase(it);
  // Spaces made inside this one must not reach it any more.
  for (const VariableNameSpace* ns : s)
    if (ns->m_previous == this) const_cast<VariableNameSpace*>(ns)->m_previous = m_previous;
}

void VariableNameSpace::AddVariable(Variable* v) {
  if (v) m_variables.push_back(v);
}

// A null setupper makes the space its own owner, so no space below shares it and Below stops here.
void VariableNameSpace::FillFrom(IVariableNameSpaceSetupper* setupper, bool forTextRegeneration) {
  m_owner = setupper ? static_cast<const void*>(setupper) : this;
  if (!setupper) return;
  if (forTextRegeneration)
    setupper->SetupForTextRegeneration(*this);
  else
    setupper->Setup(*this);
}

const VariableNameSpace* VariableNameSpace::Below() const {
  if (!m_appendToPrevious || !m_previous) return nullptr;
  return m_previous->m_owner == m_owner ? m_previous : nullptr;
}

// Names are trimmed and compared without case; this space's variables come first, then those
// below, and the first match wins.
Variable* VariableNameSpace::ResolveOwnVariable(const AString& text) const {
  const AString name = text.Trimmed();
  for (const VariableNameSpace* ns = this; ns; ns = ns->Below()) {
    for (Variable* v : ns->m_variables)
      if (v->GetName().CompareNoCase(name) == 0) return v;
  }
  return nullptr;
}

bool VariableNameSpace::SearchesIntrinsics() const {
  for (const VariableNameSpace* ns = this; ns; ns = ns->Below())
    if (ns->m_searchIntrinsic) return true;
  return false;
}

Variable* VariableNameSpace::ResolveVariable(const AString& text) const {
  if (Variable* v = ResolveOwnVariable(text)) return v;
  return SearchesIntrinsics() ? Variable::FindIntrinsic(text.Trimmed()) : nullptr;
}

const VariableNameSpace* VariableNameSpace::GetCurrent() { return Stack().empty() ? nullptr : Stack().back(); }
