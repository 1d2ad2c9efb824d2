/*
 * Keeps a tree of nodes, one level per variable, whose deepest nodes (points) carry leaf data. A
 * point is reached by walking from the root, matching each level's value against the child keys
 * through ValueKey. The adders and getters that work at the current variable values first collect
 * those values with GetCurrentLevelValues, then use FindPoint or FindOrMakePoint. Removal walks
 * the same tree and hands every detached leaf datum back through a `removed` list. Each node's
 * m_childKeys stays parallel to m_children, so every place that changes children also rebuilds or
 * appends the keys.
 */
#include "postorvex/connectivity/ConnectedVVObject.h"

#include "orvex/core/Assert.h"
#include "orvex/values/Value.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableValues.h"
#include "postorvex/connectivity/CompositeVVObject.h"

namespace {

// A current value kept by a node: constants as they are (so a key text written from it reads
// back as the same text), anything that could change with other variables as its value now.
Value KeepableValue(const Value& current) {
  // A constant is returned unchanged; every other value is frozen to what it is now, keeping its
  // units, so that a later change elsewhere cannot move the key of a node.
  if (current.IsConstant()) return current;
  const val::ParameterType type = current.GetParameterType();
  if (type == val::kTextParam || type == val::kStringParam) {
    Value text;
    // Text and string parameters are kept as string text only.
    text.SetStringValueText(current.GetStringValue());
    return text;
  }
  if (type == val::kComplexParam) return Value(current.GetComplexValue(), current.GetUnits());
  return Value(current.GetValue(), current.GetUnits());
}

}  // namespace

ConnectedVVObject* ConnectedVVObject::CreateConnectedVVObject(const std::vector<Variable*>& variables) {
  return new ConnectedVVObject(variables, std::vector<bool>());
}

// Returns null when the two lists differ in length, so m_isMajor is either empty or exactly
// parallel to the variables.
ConnectedVVObject* ConnectedVVObject::CreateConnectedVVObjectWithMajorMinorKnowledge(
    const std::vector<Variable*>& variables, const std::vector<bool>& isMajor) {
  if (variables.size() != isMajor.size()) return nullptr;
  return new ConnectedVVObject(variables, isMajor);
}

ConnectedVVObject::ConnectedVVObject(const std::vector<Variable*>& variables, const std::vector<bool>& isMajor)
    : m_variables(variables), m_isMajor(isMajor), m_root(new CompositeVVObject(nullptr, nullptr, Value())) {}

ConnectedVVObject::~ConnectedVVObject() { delete m_root; }

std::vector<CompositeVVObject*> ConnectedVVObject::GetPoints() const { return m_root->GetObjects(GetPointDepth()); }

std::vector<CompositeVVObject*> ConnectedVVObject::GetCurves() const { return m_root->GetObjects(GetCurveDepth()); }

std::vector<CompositeVVObject*> ConnectedVVObject::GetSurfaces() const {
  return m_root->GetObjects(GetSurfaceDepth());
}

// An empty m_isMajor (no major/minor knowledge) answers false for every level, as does any level
// past its end.
bool ConnectedVVObject::IsVariableMajor(size_t level) const { return level < m_isMajor.size() && m_isMajor[level]; }

// Returns false as soon as one level variable has no current value; `out` then holds only the
// levels before it.
bool ConnectedVVObject::GetCurrentLevelValues(std::vector<Value>& out) const {
  out.clear();
  out.reserve(m_variables.size());
  for (int depth = 1; depth <= GetMaxTreeDepth(); ++depth) {
    Value current;
    if (!LevelVariable(depth)->GetCurrentValue(current)) return false;
    out.push_back(KeepableValue(current));
  }
  return true;
}

CompositeVVObject* ConnectedVVObject::FindPoint(const std::vector<Value>& levels) const {
  CompositeVVObject* node = m_root;
  for (const Value& level : levels) {
    // Each value is matched against the parallel key list, and the index found is used in
    // m_children.
    const int child = node->m_childKeys.Find(postp::ValueKey::FromValue(level));
    if (child < 0) return nullptr;
    node = node->m_children[child];
  }
  return node;
}

// Missing nodes are made on the way down, each with the level variable of its depth and the value
// asked, so a partly built branch is completed rather than duplicated.
CompositeVVObject* ConnectedVVObject::FindOrMakePoint(const std::vector<Value>& levels) {
  CompositeVVObject* node = m_root;
  for (size_t i = 0; i < levels.size(); ++i) {
    const int child = node->m_childKeys.Find(postp::ValueKey::FromValue(levels[i]));
    if (child >= 0) {
      node = node->m_children[child];
      continue;
    }
    node->m_children.push_back(new CompositeVVObject(node, LevelVariable(static_cast<int>(i) + 1), levels[i]));
    node->m_childKeys.push_back(node->m_children.back()->m_key);
    node = node->m_children.back();
  }
  return node;
}

void ConnectedVVObject::AddPointAtCurrVarVals(VVLeafData* data, bool replaceData) {
  std::vector<Value> levels;
  if (!GetCurrentLevelValues(levels)) {
    ORVEX_ASSERT(!"variable without current value");
    return;
  }
  CompositeVVObject* point = FindOrMakePoint(levels);
  // An existing datum is kept unless replaceData is set; SetLeafDataAtCurrVarVals is the replacing
  // form.
  if (!point->m_data || replaceData) point->m_data = data;
}

void ConnectedVVObject::AddDeepestLevel(Variable* variable) {
  m_variables.insert(m_variables.begin(), variable);
  // The major flags are kept parallel only when they exist, and a new level counts as minor.
  if (!m_isMajor.empty()) m_isMajor.insert(m_isMajor.begin(), false);
}

void ConnectedVVObject::AddLevelAboveDeepest(Variable* variable, std::list<VVLeafData*>& removed) {
  if (m_variables.empty()) {
    AddDeepestLevel(variable);
    return;
  }
  // Every point is detached before a level is inserted, because the old points lie at the wrong
  // depth once the tree grows; their data go to `removed` for the caller.
  for (CompositeVVObject* parent : m_root->GetObjects(GetMaxTreeDepth() - 1)) {
    for (CompositeVVObject* point : parent->m_children) {
      if (point->m_data) removed.push_back(point->m_data);
      delete point;
    }
    parent->m_children.clear();
    parent->m_childKeys.clear();
  }
  // Inserted at index 1, next to the deepest level added by AddDeepestLevel at index 0.
  m_variables.insert(m_variables.begin() + 1, variable);
  if (!m_isMajor.empty()) m_isMajor.insert(m_isMajor.begin() + 1, false);
}

VVLeafData* ConnectedVVObject::GetLeafDataAtCurrVarVals() const {
  std::vector<Value> levels;
  if (!GetCurrentLevelValues(levels)) return nullptr;
  const CompositeVVObject* point = FindPoint(levels);
  return point ? point->m_data : nullptr;
}

bool ConnectedVVObject::HasPointAtCurrVarVals() const {
  std::vector<Value> levels;
  return GetCurrentLevelValues(levels) && FindPoint(levels) != nullptr;
}

void ConnectedVVObject::SetLeafDataAtCurrVarVals(VVLeafData* data) { AddPointAtCurrVarVals(data, true); }

VVLeafData* ConnectedVVObject::GetDataForCompVVObject(const CompositeVVObject* object) const {
  if (!object) return nullptr;
  // A node from another tree yields null, since its topmost ancestor is not this tree's root.
  const CompositeVVObject* top = object;
  while (top->m_parent) top = top->m_parent;
  return top == m_root ? object->m_data : nullptr;
}

void ConnectedVVObject::GetAllData(std::list<VVLeafData*>& out) const { CollectData(m_root, out); }

void ConnectedVVObject::CollectData(const CompositeVVObject* node, std::list<VVLeafData*>& out) const {
  if (node->m_data) out.push_back(node->m_data);
  for (const CompositeVVObject* child : node->m_children) CollectData(child, out);
}

void ConnectedVVObject::DeleteBranchesAssociatedWithVariableValue(std::list<VVLeafData*>& removed,
                                                                  const VariableValues& values) {
  // wanted[d - 1]: the value asked for the level at depth d, null when `values` does not name it.
  std::vector<const Value*> wanted;
  for (int depth = 1; depth <= GetMaxTreeDepth(); ++depth) wanted.push_back(values.GetVariableValue(LevelVariable(depth)));
  // With no levels the root itself is the only point, so only its datum is taken.
  if (m_variables.empty()) {
    removed.push_back(m_root->m_data);
    m_root->m_data = nullptr;
    return;
  }
  DeleteMatching(m_root, wanted, removed);
}

bool ConnectedVVObject::DeleteMatching(CompositeVVObject* node, const std::vector<const Value*>& wanted,
                                       std::list<VVLeafData*>& removed) {
  // A point always agrees with what was asked by the time it is reached, so the caller may delete
  // it.
  if (node->m_depth == GetPointDepth()) {
    removed.push_back(node->m_data);
    return true;
  }
  // The node's children lie one depth below it, so wanted[m_depth] is the value asked for them.
  const Value* asked = wanted[node->m_depth];
  const postp::ValueKey askedKey = asked ? postp::ValueKey::FromValue(*asked) : postp::ValueKey();
  std::vector<CompositeVVObject*> kept;
  bool removedChild = false;
  for (CompositeVVObject* child : node->m_children) {
    // A child is kept when its key differs from the value asked, or when its branch is not
    // emptied.
    if ((asked && !child->m_key.Matches(askedKey)) || !DeleteMatching(child, wanted, removed)) {
      kept.push_back(child);
      continue;
    }
    delete child;
    removedChild = true;
  }
  node->m_children.swap(kept);
  // Keys are rebuilt only when something was removed, keeping them parallel to the children kept.
  if (removedChild) {
    node->m_childKeys.clear();
    for (const CompositeVVObject* child : node->m_children) node->m_childKeys.push_back(child->m_key);
  }
  // A node is deleted only when it lost children and now has none; the root never is. Example:
  // levels A then B with only A=1 named: every point under A=1 is removed, the A=1 node empties,
  // and it is deleted from the root.
  if (node == m_root || !removedChild || !node->m_children.empty()) return false;
  if (node->m_data) removed.push_back(node->m_data);
  return true;
}

std::vector<CompositeVVObject*> ConnectedVVObject::GetCompositeVVObjectsAtCurrVarVals(
    const std::set<Variable*>& fixed) const {
  int deepestFixed = 0;
  int fixedCount = 0;
  for (int depth = 1; depth <= GetMaxTreeDepth(); ++depth) {
    if (!fixed.count(LevelVariable(depth))) continue;
    deepestFixed = depth;
    ++fixedCount;
  }
  // No fixed level gives the root alone, and all levels fixed gives nothing.
  if (deepestFixed == 0) return {m_root};
  if (fixedCount == GetMaxTreeDepth()) return {};
  // current[d - 1]: the current value of a fixed level at depth d, null for a free level.
  std::vector<Value> values(deepestFixed);
  std::vector<const Value*> current(deepestFixed, nullptr);
  for (int depth = 1; depth <= deepestFixed; ++depth) {
    Variable* variable = LevelVariable(depth);
    if (!fixed.count(variable)) continue;
    // A fixed level without a current value yields no nodes at all.
    if (!variable->GetCurrentValue(values[depth - 1])) return {};
    current[depth - 1] = &values[depth - 1];
  }
  std::vector<CompositeVVObject*> out;
  CollectAgreeing(m_root, deepestFixed, current, out);
  return out;
}

void ConnectedVVObject::CollectAgreeing(const CompositeVVObject* node, int depth,
                                        const std::vector<const Value*>& current,
                                        std::vector<CompositeVVObject*>& out) const {
  if (node->m_depth == depth) {
    out.push_back(const_cast<CompositeVVObject*>(node));
    return;
  }
  // A free level (null) lets every child through; a fixed one only the children whose key matches.
  // Example: three levels with only depth 2 fixed collects every depth-2 node with the current
  // value, under any depth-1 node.
  const Value* wanted = current[node->m_depth];
  const postp::ValueKey key = wanted ? postp::ValueKey::FromValue(*wanted) : postp::ValueKey();
  for (const CompositeVVObject* child : node->m_children)
    if (!wanted || child->m_key.Matches(key)) CollectAgreeing(child, depth, current, out);
}
