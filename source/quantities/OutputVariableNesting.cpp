#include "quantities/OutputVariableNesting.h"

#include <algorithm>

#include "orvex/values/ExpressionCompiler.h"
#include "orvex/values/ExpressionParser.h"
#include "orvex/values/IValueParser.h"
#include "orvex/values/Value.h"
#include "orvex/values/Variable.h"
#include "postorvex/outputvars/OutputVariable.h"

namespace rep {

namespace {

using VariablesByName = std::map<AString, OutputVariable*, AString::NoCaseLess>;
using FindVariable = std::function<OutputVariable*(const AString&)>;

// A dataset leaf for ranged calls, never evaluated.
class DatasetLeaf : public ValueBase {
public:
  explicit DatasetLeaf(val::ParameterType type) : m_type(type) {}
  val::ParameterType GetParameterType() const override { return m_type; }

private:
  val::ParameterType m_type;
};

// Resolves every name: the variables' names to the variables themselves; any other, and a name
// that a solution's own variable takes, to a leaf of its own. Notes which variables the text uses.
class LeafParser : public IValueParser {
public:
  LeafParser(const FindVariable& find, const OutputVariableNesting::Shadowed* shadowed)
      : m_find(find), m_shadowed(shadowed) {}
  ~LeafParser() = default;

  ValueBase* GetValueForName(const AString& name) override {
    if (OutputVariable* variable = Find(name)) {
      m_used.insert(variable);
      return variable;
    }
    std::unique_ptr<Variable>& leaf = m_leaves[name];
    if (!leaf) leaf = std::make_unique<Variable>(name, Units::kNoUnit);
    return leaf.get();
  }
  ValueState GetValueState(const AString& name) override {
    // A variable being defined has no kind yet: it counts as a number.
    OutputVariable* variable = Find(name);
    if (variable && variable->GetValueState().GetParameterType() != val::kNoParam) return variable->GetValueState();
    return ValueState(val::kDoubleParam, Units::kNoUnitType, val::kDefaultDBType);
  }
  ValueBase* GetDummyDatasetForValidation(const ValueState& y, const ValueState&) override {
    return y.GetParameterType() == val::kComplexParam ? &m_complexDataset : &m_doubleDataset;
  }

  const std::set<OutputVariable*>& Used() const { return m_used; }

private:
  OutputVariable* Find(const AString& name) const {
    OutputVariable* found = m_find(name);
    if (!found || (m_shadowed && *m_shadowed && (*m_shadowed)(name))) return nullptr;
    return found;
  }

  const FindVariable& m_find;
  const OutputVariableNesting::Shadowed* m_shadowed;  // may be null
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
  const FindVariable find = [&byName](const AString& name) {
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
  };
  LeafParser parser(find, nullptr);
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

wchar_t Folded(wchar_t c) {
  if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 0x20) : c;
  return AString::FoldChar(c);
}

// Whether a character joins the one beside it into a word; a character past ASCII may, and is
// taken not to, so that no name written in a text is missed.
bool JoinsWord(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'.';
}

// Whether `text` writes `folded` (a name folded) as a word of its own, without regard to case.
bool Writes(const AString& text, const std::wstring& folded) {
  const size_t n = folded.size();
  if (n == 0 || text.size() < n) return false;
  const bool closes = JoinsWord(folded.back());
  for (size_t i = 0; i + n <= text.size(); ++i) {
    if (Folded(text[i]) != folded[0] || (i > 0 && JoinsWord(text[i - 1]) && JoinsWord(folded[0]))) continue;
    size_t k = 1;
    while (k < n && Folded(text[i + k]) == folded[k]) ++k;
    if (k == n && !(closes && i + n < text.size() && JoinsWord(text[i + n]))) return true;
  }
  return false;
}

}  // namespace

OutputVariableNesting::OutputVariableNesting(const std::vector<OutputVariable*>& variables, Shadowed shadowed)
    : m_variables(variables), m_shadowed(std::move(shadowed)) {}

OutputVariable* OutputVariableNesting::Find(const AString& name) {
  if (m_byName) {
    auto found = m_byName->find(name);
    return found == m_byName->end() ? nullptr : found->second;
  }
  auto looked = m_looked.find(name);
  if (looked != m_looked.end()) return looked->second;
  // A create or an edit asks for a few names: a map of every variable would cost more.
  if (m_looked.size() >= 16) {
    m_byName = std::make_unique<std::map<AString, OutputVariable*, AString::NoCaseLess>>();
    for (OutputVariable* v : m_variables) m_byName->emplace(v->GetName(), v);
    return Find(name);
  }
  OutputVariable* found = nullptr;
  for (OutputVariable* v : m_variables)
    if (v->GetName().size() == name.size() && v->GetName().CompareNoCase(name) == 0) {
      found = v;
      break;
    }
  m_looked.emplace(name, found);
  return found;
}

OutputVariableNesting::~OutputVariableNesting() = default;

const std::set<OutputVariable*>& OutputVariableNesting::UsesOf(OutputVariable* variable) {
  auto found = m_uses.find(variable);
  if (found != m_uses.end()) return found->second;
  // The names written in the text, whether it parses or not: a cycle through a text that does not
  // parse is one all the same.
  std::set<OutputVariable*>& uses = m_uses[variable];
  std::vector<AString> labels;
  ExpressionParser::GetAlienLabels(variable->GetValueBaseText(), {}, labels);
  for (const AString& label : labels) {
    OutputVariable* named = Find(label);
    if (named && !(m_shadowed && m_shadowed(label))) uses.insert(named);
  }
  return uses;
}

const std::vector<OutputVariable*>& OutputVariableNesting::MayUse(const OutputVariable& variable) {
  // A few names are looked for in every text; past those, the texts are cut into words once.
  if (!m_byWord && m_scans < 8) {
    ++m_scans;
    const std::wstring folded = variable.GetName().FoldedCase();
    m_mayUse.clear();
    for (OutputVariable* v : m_variables)
      if (Writes(v->GetValueBaseText(), folded)) m_mayUse.push_back(v);
    return m_mayUse;
  }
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
      if (seen.count(user) == 0 && UsesOf(user).count(used) != 0) {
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
    for (OutputVariable* used : UsesOf(v))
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
    for (OutputVariable* u : UsesOf(v))
      if (u != v && measured.count(u) != 0) used.insert(u);
    for (OutputVariable* u : used) usedBy[u].push_back(v);
    if (used.empty()) ready.push_back(v);
    waitingFor[v] = std::move(used);
  }
  std::vector<OutputVariable*> tooDeep;
  const FindVariable find = [this](const AString& name) { return Find(name); };
  for (size_t i = 0; i < ready.size(); ++i) {
    OutputVariable* v = ready[i];
    LeafParser parser(find, &m_shadowed);
    int depth = 0;
    const int before = v->GetNestingDepth();
    if (Parse(*v, parser, &depth)) {
      v->SetNestingDepth(depth);
    } else if (NestsTooDeep(*v, parser.Used())) {
      tooDeep.push_back(v);
      v->SetNestingDepth(ExpressionParser::kMaxNestingDepth + 1);
    }
    if (v->GetNestingDepth() != before) m_depthsBefore.emplace_back(v, before);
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
    const std::set<OutputVariable*>& used = UsesOf(v);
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
