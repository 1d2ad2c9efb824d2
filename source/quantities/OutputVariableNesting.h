// How output variables use each other: how deep they nest, counted through the variables that
// they use, and which of them refer to themselves.
#pragma once

#include <set>
#include <vector>

class OutputVariable;

namespace rep {

// A variable's leaf in another expression stands for the variable's whole expression: evaluating
// and walking it recurse into that. So a chain of variables, each valid alone, must not nest
// deeper than one expression may. Needs no solution: every name that is not one of the variables
// counts as a leaf.
class OutputVariableNesting {
public:
  // Sets the nesting depth of each variable that it can count (those in a cycle, and texts that
  // do not parse, keep theirs); answers those that nest past the cap, in the order counted, each
  // after the variables that it uses. A name is looked up without regard to case, the first of
  // `variables` that has it.
  static std::vector<OutputVariable*> Measure(const std::vector<OutputVariable*>& variables);
  // The variables that refer to themselves, directly or through others (a variable that only uses
  // such a cycle is not one of them); names are looked up as for Measure.
  static std::set<const OutputVariable*> OnCycles(const std::vector<OutputVariable*>& variables);
};

}  // namespace rep
