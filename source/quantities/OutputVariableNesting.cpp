#include "quantities/OutputVariableNesting.h"

#include <algorithm>

#include "orvex/core/IMessageManager.h"
#include "orvex/core/MessageQueueRestorer.h"
#include "orvex/values/ExpressionCompiler.h"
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
// other, and a name that a solution's own variable takes, to a leaf of its own. Notes which
// variables the text uses.
class LeafParser : public IValueParser {
public:
  LeafParser(const VariablesByName& variables, const OutputVariableNesting::Shadowed* shadowed, bool resolveVariables)
      : m_variables(variables), m_shadowed(shadowed), m_resolveVariables(resolveVariables) {}
  ~LeafParser() = default;

  ValueBase* GetValueForName(const AString& name) override {
    if (OutputVariable* variable = Find(name)) {
      m_used.insert(variable);
      if (m_resolveVariables) return variable;
    }
    std::unique_ptr<Variable>& leaf = m_leaves[name];
    if (!leaf) leaf = std::make_unique<Variable>(name, Units::kNoUnit);
    return leaf.get();
  }
  ValueState GetValueState(const AString& name) override {
    // A variable being defined has no kind yet: it counts as a number.
    OutputVariable* variable = m_resolveVariables ? Find(name) : nullptr;
    if (variable && variable->GetValueState().GetParameterType() != val::kNoParam) return variable->GetValueState();
    return ValueState(val::kDoubleParam, Units::kNoUnitType, val::kDefaultDBType);
  }
  ValueBase* GetDummyDatasetForValidation(const ValueState& y, const ValueState&) override {
    return y.GetParameterType() == val::kComplexParam ? &m_complexDataset : &m_doubleDataset;
  }

  const std::set<OutputVariable*>& Used() const { return m_used; }

private:
  OutputVariable* Find(const AString& name) const {
    auto found = m_variables.find(name);
    if (found == m_variables.end() || (m_shadowed && *m_shadowed && (*m_shadowed)(name))) return nullptr;
    return found->second;
  }

  const VariablesByName& m_variables;
  const OutputVariableNesting::Shadowed* m_shadowed;  // may be null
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
  LeafParser parser(byName, nullptr, true);
  const bool parses = Parse(variable, parser, nullptr);
  for (const auto& entry : depths) entry.first->SetNestingDepth(entry.second);
  return parses;
}

// The words of a text as the expression scanner cuts them, folded: a name is looked up by its
// first word ("V(out)" by "V").
std::vector<std::wstring> WordsOf(const AString& text) {
  std::vector<std::wstring> words;
  exprscan::Scanner scan(text);
  for (;;) {
    const exprscan::Token t = scan.Next(true);
    if (t.kind == exprscan::TokenKind::kEnd) break;
    if (t.kind == exprscan::TokenKind::kIdentifier)
      words.push_back(AString(text.substr(t.begin, t.end - t.begin)).FoldedCase());
  }
  return words;
}

}  // namespace

OutputVariableNesting::OutputVariableNesting(const std::vector<OutputVariable*>& variables, Shadowed shadowed)
    : m_variables(variables), m_shadowed(std::move(shadowed)) {
  for (OutputVariable* v : m_variables) m_byName.emplace(v->GetName(), v);
}

OutputVariableNesting::~OutputVariableNesting() = default;

const OutputVariableNesting::Uses& OutputVariableNesting::UsesOf(OutputVariable* variable) {
  auto found = m_uses.find(variable);
  if (found != m_uses.end()) return found->second;
  Uses& uses = m_uses[variable];
  LeafParser names(m_byName, &m_shadowed, false);
  uses.parses = Parse(*variable, names, nullptr);
  if (uses.parses) {
    uses.variables = names.Used();
    return uses;
  }
  // A text that does not parse still names the variables written in it: a cycle through it is one.
  std::vector<AString> labels;
  {
    MessageQueueRestorer hold(GetGlobalIMessageManager()->GetMessageHandler(), false);
    ExpressionParser::GetAlienLabels(variable->GetValueBaseText(), {}, labels);
  }
  for (const AString& label : labels) {
    auto named = m_byName.find(label);
    if (named != m_byName.end() && !(m_shadowed && m_shadowed(label))) uses.variables.insert(named->second);
  }
  return uses;
}

const std::vector<OutputVariable*>& OutputVariableNesting::MayUse(const OutputVariable& variable) {
  if (!m_byWord) {
    m_byWord = std::make_unique<std::unordered_map<std::wstring, std::vector<OutputVariable*>>>();
    for (OutputVariable* v : m_variables) {
      std::vector<std::wstring> words = WordsOf(v->GetValueBaseText());
      std::sort(words.begin(), words.end());
      words.erase(std::unique(words.begin(), words.end()), words.end());
      for (std::wstring& word : words) (*m_byWord)[std::move(word)].push_back(v);
    }
  }
  static const std::vector<OutputVariable*> kNone;
  const std::vector<std::wstring> words = WordsOf(variable.GetName());
  if (words.empty()) return m_variables;  // a name no text can write as a word: every text is asked
  auto found = m_byWord->find(words.front());
  return found == m_byWord->end() ? kNone : found->second;
}

std::vector<OutputVariable*> OutputVariableNesting::MeasureAll() { return Measure(m_variables); }

std::vector<OutputVariable*> OutputVariableNesting::MeasureAround(OutputVariable& variable) {
  // Those that use it, found through the words of the texts; only their texts are parsed.
  std::vector<OutputVariable*> reached{&variable};
  std::set<OutputVariable*> seen{&variable};
  for (size_t i = 0; i < reached.size(); ++i) {
    OutputVariable* used = reached[i];
    for (OutputVariable* user : MayUse(*used))
      if (seen.count(user) == 0 && UsesOf(user).variables.count(used) != 0) {
        seen.insert(user);
        reached.push_back(user);
      }
  }
  // The depths held for the variables that these use stand, unless a refusal would rest on them:
  // an undo gives a variable back its text, not the depths of the variables that use it.
  std::vector<OutputVariable*> tooDeep = Measure(reached);
  if (tooDeep.empty()) return tooDeep;
  Measure(Below(reached, seen));
  return Measure(reached);
}

std::vector<OutputVariable*> OutputVariableNesting::MeasureBelow(OutputVariable& variable) {
  std::set<OutputVariable*> seen{&variable};
  return Measure(Below({&variable}, seen));
}

std::vector<OutputVariable*> OutputVariableNesting::Below(const std::vector<OutputVariable*>& from,
                                                          std::set<OutputVariable*>& seen) {
  std::vector<OutputVariable*> below;
  for (size_t i = 0; i < from.size() + below.size(); ++i) {
    OutputVariable* v = i < from.size() ? from[i] : below[i - from.size()];
    for (OutputVariable* used : UsesOf(v).variables)
      if (seen.insert(used).second) below.push_back(used);
  }
  return below;
}

std::vector<OutputVariable*> OutputVariableNesting::Measure(const std::vector<OutputVariable*>& variables) {
  // Counted in an order where each variable comes after those that it uses, without recursion:
  // a file may hold a chain of any length. Variables outside `variables` count as they stand.
  const std::set<OutputVariable*> measured(variables.begin(), variables.end());
  std::map<OutputVariable*, std::set<OutputVariable*>> waitingFor;
  std::map<OutputVariable*, std::vector<OutputVariable*>> usedBy;
  std::vector<OutputVariable*> ready;
  for (OutputVariable* v : variables) {
    std::set<OutputVariable*> used;
    for (OutputVariable* u : UsesOf(v).variables)
      if (u != v && measured.count(u) != 0) used.insert(u);
    for (OutputVariable* u : used) usedBy[u].push_back(v);
    if (used.empty()) ready.push_back(v);
    waitingFor[v] = std::move(used);
  }
  std::vector<OutputVariable*> tooDeep;
  for (size_t i = 0; i < ready.size(); ++i) {
    OutputVariable* v = ready[i];
    if (UsesOf(v).parses) {
      LeafParser parser(m_byName, &m_shadowed, true);
      int depth = 0;
      const int before = v->GetNestingDepth();
      if (Parse(*v, parser, &depth)) {
        v->SetNestingDepth(depth);
      } else if (NestsTooDeep(*v, parser.Used())) {
        tooDeep.push_back(v);
        v->SetNestingDepth(ExpressionParser::kMaxNestingDepth + 1);
      }
      if (v->GetNestingDepth() != before) m_depthsBefore.emplace_back(v, before);
    }
    for (OutputVariable* user : usedBy[v]) {
      std::set<OutputVariable*>& waiting = waitingFor[user];
      if (waiting.erase(v) != 0 && waiting.empty()) ready.push_back(user);
    }
  }
  return tooDeep;
}

void OutputVariableNesting::RestoreDepths() {
  for (auto it = m_depthsBefore.rbegin(); it != m_depthsBefore.rend(); ++it) it->first->SetNestingDepth(it->second);
  m_depthsBefore.clear();
}

std::set<const OutputVariable*> OutputVariableNesting::OnCycles() {
  // Strongly connected components, found without recursion.
  std::map<const OutputVariable*, std::vector<const OutputVariable*>> reads;
  for (OutputVariable* v : m_variables) {
    const std::set<OutputVariable*>& used = UsesOf(v).variables;
    reads[v].assign(used.begin(), used.end());
  }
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
