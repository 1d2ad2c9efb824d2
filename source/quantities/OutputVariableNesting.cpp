#include "quantities/OutputVariableNesting.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "orvex/values/ExpressionParser.h"
#include "orvex/values/IValueParser.h"
#include "orvex/values/Value.h"
#include "orvex/values/Variable.h"
#include "postorvex/outputvars/OutputVariable.h"

namespace rep {

namespace {

using VariablesByName = std::map<AString, OutputVariable*, AString::NoCaseLess>;

// A dataset leaf for ranged calls, never evaluated.
class DatasetLeaf : public ValueBase {
public:
  explicit DatasetLeaf(val::ParameterType type) : m_type(type) {}
  val::ParameterType GetParameterType() const override { return m_type; }

private:
  val::ParameterType m_type;
};

// Resolves every name: the variables' names, when asked to, to the variables themselves; any
// other to a leaf of its own. Notes which variables the text uses.
class LeafParser : public IValueParser {
public:
  LeafParser(const VariablesByName& variables, bool resolveVariables)
      : m_variables(variables), m_resolveVariables(resolveVariables) {}
  ~LeafParser() = default;

  ValueBase* GetValueForName(const AString& name) override {
    auto found = m_variables.find(name);
    if (found != m_variables.end()) {
      m_used.insert(found->second);
      if (m_resolveVariables) return found->second;
    }
    std::unique_ptr<Variable>& leaf = m_leaves[name];
    if (!leaf) leaf = std::make_unique<Variable>(name, Units::kNoUnit);
    return leaf.get();
  }
  ValueState GetValueState(const AString& name) override {
    auto found = m_variables.find(name);
    if (m_resolveVariables && found != m_variables.end()) return found->second->GetValueState();
    return ValueState(val::kDoubleParam, Units::kNoUnitType, val::kDefaultDBType);
  }
  ValueBase* GetDummyDatasetForValidation(const ValueState& y, const ValueState&) override {
    return y.GetParameterType() == val::kComplexParam ? &m_complexDataset : &m_doubleDataset;
  }

  const std::set<OutputVariable*>& Used() const { return m_used; }

private:
  const VariablesByName& m_variables;
  bool m_resolveVariables;
  std::map<AString, std::unique_ptr<Variable>, AString::NoCaseLess> m_leaves;
  std::set<OutputVariable*> m_used;
  DatasetLeaf m_doubleDataset{val::kDoubleDatasetParam};
  DatasetLeaf m_complexDataset{val::kComplexDatasetParam};
};

// False when the text does not parse with every name a leaf, or nests too deep.
bool Parse(const OutputVariable& variable, LeafParser& parser, int* depth) {
  Value value(Units::kNoUnit);
  if (ExpressionParser::ValidateExpression(value, variable.GetValueBaseText(), {&parser}) != 1) return false;
  if (depth) *depth = value.GetNestingDepth();
  return true;
}

// Whether a text that did not parse with the variables that it uses as they are parses with them
// as plain leaves: then it is their depth that it cannot take.
bool NestsTooDeep(const OutputVariable& variable, const std::set<OutputVariable*>& used) {
  std::map<OutputVariable*, int> depths;
  for (OutputVariable* u : used) {
    depths[u] = u->GetNestingDepth();
    u->SetNestingDepth(0);
  }
  VariablesByName byName;
  for (OutputVariable* u : used) byName.emplace(u->GetName(), u);
  LeafParser parser(byName, true);
  const bool parses = Parse(variable, parser, nullptr);
  for (const auto& entry : depths) entry.first->SetNestingDepth(entry.second);
  return parses;
}

VariablesByName ByName(const std::vector<OutputVariable*>& variables) {
  VariablesByName byName;
  for (OutputVariable* v : variables) byName.emplace(v->GetName(), v);
  return byName;
}

// Per variable whose text parses, in the order given, the variables that it names, itself
// included when it does.
std::vector<std::pair<OutputVariable*, std::set<OutputVariable*>>> UsesOf(
    const std::vector<OutputVariable*>& variables, const VariablesByName& byName) {
  std::vector<std::pair<OutputVariable*, std::set<OutputVariable*>>> uses;
  for (OutputVariable* v : variables) {
    LeafParser names(byName, false);
    if (Parse(*v, names, nullptr)) uses.emplace_back(v, names.Used());
  }
  return uses;
}

}  // namespace

std::vector<OutputVariable*> OutputVariableNesting::Measure(const std::vector<OutputVariable*>& variables) {
  const VariablesByName byName = ByName(variables);

  // Counted in an order where each variable comes after those that it uses, without recursion:
  // a file may hold a chain of any length.
  std::map<OutputVariable*, std::set<OutputVariable*>> waitingFor;
  std::map<OutputVariable*, std::vector<OutputVariable*>> usedBy;
  std::vector<OutputVariable*> ready;
  for (auto& entry : UsesOf(variables, byName)) {
    OutputVariable* v = entry.first;
    std::set<OutputVariable*> used = std::move(entry.second);
    used.erase(v);
    for (OutputVariable* u : used) usedBy[u].push_back(v);
    if (used.empty()) ready.push_back(v);
    waitingFor[v] = std::move(used);
  }
  std::vector<OutputVariable*> tooDeep;
  for (size_t i = 0; i < ready.size(); ++i) {
    OutputVariable* v = ready[i];
    LeafParser parser(byName, true);
    int depth = 0;
    if (Parse(*v, parser, &depth)) {
      v->SetNestingDepth(depth);
    } else if (NestsTooDeep(*v, parser.Used())) {
      tooDeep.push_back(v);
      v->SetNestingDepth(ExpressionParser::kMaxNestingDepth + 1);
    }
    for (OutputVariable* user : usedBy[v]) {
      std::set<OutputVariable*>& waiting = waitingFor[user];
      if (waiting.erase(v) != 0 && waiting.empty()) ready.push_back(user);
    }
  }
  return tooDeep;
}

std::set<const OutputVariable*> OutputVariableNesting::OnCycles(const std::vector<OutputVariable*>& variables) {
  // Strongly connected components, found without recursion.
  std::map<const OutputVariable*, std::vector<const OutputVariable*>> reads;
  for (const auto& entry : UsesOf(variables, ByName(variables)))
    reads[entry.first].assign(entry.second.begin(), entry.second.end());
  struct Mark {
    size_t index = 0, low = 0;
    bool onStack = false;
  };
  std::map<const OutputVariable*, Mark> marks;
  std::vector<const OutputVariable*> stack;
  std::set<const OutputVariable*> onCycles;
  size_t next = 1;
  for (const auto& root : reads) {
    if (marks[root.first].index != 0) continue;
    std::vector<std::pair<const OutputVariable*, size_t>> walk{{root.first, 0}};  // variable, next edge
    while (!walk.empty()) {
      const OutputVariable* v = walk.back().first;
      Mark& mv = marks[v];
      if (walk.back().second == 0 && mv.index == 0) {
        mv.index = mv.low = next++;
        mv.onStack = true;
        stack.push_back(v);
      }
      const std::vector<const OutputVariable*>& edges = reads[v];
      if (walk.back().second < edges.size()) {
        const OutputVariable* w = edges[walk.back().second++];
        Mark& mw = marks[w];
        if (mw.index == 0)
          walk.push_back({w, 0});
        else if (mw.onStack)
          mv.low = std::min(mv.low, mw.index);
        continue;
      }
      walk.pop_back();
      if (!walk.empty()) {
        Mark& parent = marks[walk.back().first];
        parent.low = std::min(parent.low, mv.low);
      }
      if (mv.low != mv.index) continue;
      std::vector<const OutputVariable*> component;
      const OutputVariable* w = nullptr;
      do {
        w = stack.back();
        stack.pop_back();
        marks[w].onStack = false;
        component.push_back(w);
      } while (w != v);
      const bool readsItself = std::find(edges.begin(), edges.end(), v) != edges.end();
      if (component.size() > 1 || readsItself) onCycles.insert(component.begin(), component.end());
    }
  }
  return onCycles;
}

}  // namespace rep
