// How output variables use each other: how deep they nest, counted through the variables that
// they use, and which of them refer to themselves.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orvex/core/AString.h"

class OutputVariable;

namespace rep {

// A variable's leaf in another expression stands for the variable's whole expression: evaluating
// and walking it recurse into that. So a chain of variables, each valid alone, must not nest
// deeper than one expression may. Needs no solution: every name that is not one of the variables
// counts as a leaf, and so does a name that `shadowed` answers true for (a solution's own output
// variable of that name is what its parser reads).
class OutputVariableNesting {
public:
  using Shadowed = std::function<bool(const AString&)>;

  // A name is looked up without regard to case, the first of `variables` that has it. The
  // variables must outlive this object.
  OutputVariableNesting(const std::vector<OutputVariable*>& variables, Shadowed shadowed);
  ~OutputVariableNesting();
  OutputVariableNesting(const OutputVariableNesting&) = delete;
  OutputVariableNesting& operator=(const OutputVariableNesting&) = delete;

  // Sets the nesting depth of each variable that it can count (those in a cycle or that use one,
  // and texts that do not parse, keep theirs); answers those that nest past the cap, in the order
  // counted, each after the variables that it uses.
  std::vector<OutputVariable*> MeasureAll();
  // The same for `variable`, the variables that use it, directly or through others, and those
  // that these use; no other text is parsed.
  std::vector<OutputVariable*> MeasureAround(OutputVariable& variable);
  // The same for the variables that `variable` uses, directly or through others, not `variable`.
  std::vector<OutputVariable*> MeasureBelow(OutputVariable& variable);
  // Gives back the depths that the measures changed.
  void RestoreDepths();
  // The variables that refer to themselves, directly or through others (a variable that only uses
  // such a cycle is not one of them), by the names written in the texts, whether they parse or not.
  std::set<const OutputVariable*> OnCycles();

private:
  // The variables whose names the text writes.
  const std::set<OutputVariable*>& UsesOf(OutputVariable* variable);
  std::vector<OutputVariable*> Measure(const std::vector<OutputVariable*>& variables);
  // The variables whose texts may name `variable`: they write the first word of its name.
  const std::vector<OutputVariable*>& MayUse(const OutputVariable& variable);
  // Those that `from` use, directly or through others, that `seen` does not hold yet; `seen` takes them.
  std::vector<OutputVariable*> Below(const std::vector<OutputVariable*>& from, std::set<OutputVariable*>& seen);

  std::vector<OutputVariable*> m_variables;
  // Names are looked up one by one in `m_variables` until many are asked for, then in a map.
  std::map<AString, OutputVariable*, AString::NoCaseLess> m_looked;
  std::unique_ptr<std::map<AString, OutputVariable*, AString::NoCaseLess>> m_byName;
  Shadowed m_shadowed;
  std::map<OutputVariable*, std::set<OutputVariable*>> m_uses;
  size_t m_scans = 0;  // of every text for a name, before the words are indexed
  std::unique_ptr<std::unordered_map<std::wstring, std::vector<OutputVariable*>>> m_byWord;
  std::vector<OutputVariable*> m_mayUse;
  std::vector<std::pair<OutputVariable*, int>> m_depthsBefore;

public:
  // The first variable of the name; null when none has it.
  OutputVariable* Find(const AString& name);
};

}  // namespace rep
