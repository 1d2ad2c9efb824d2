/*
 * Flattens a composite trace's component tree into indexed leaves and answers each column query by
 * index from them.
 */
#include "tracedata/CompositeTraceDataTableView.h"

#include "tracedata/TraceComponentData.h"
#include "Gravik/ICompositeTraceComponentData.h"

namespace rep {

// Top-level components are walked in order, so leaf indices run depth first across them. For
// example, B with children Bx and By, followed by C, gives leaves B.Bx, B.By and C.
std::unique_ptr<CompositeTraceDataTableView> CompositeTraceDataTableView::Create(ICompositeTraceData& data) {
  std::unique_ptr<CompositeTraceDataTableView> view(new CompositeTraceDataTableView(data));
  for (unsigned i = 0; i < data.GetNumComponents(); ++i)
    if (!view->AddLeaves(data.GetComponent(i), AString())) return nullptr;
  return view;
}

CompositeTraceDataTableView::~CompositeTraceDataTableView() = default;

bool CompositeTraceDataTableView::AddLeaves(const IBaseTraceComponentData* node, const AString& parentPath) {
  if (!node) return false;
  // A top-level node's path is its expression alone.
  const AString path = parentPath.empty() ? node->GetExpression() : parentPath + L"." + node->GetExpression();
  // A node is tested as a leaf before it is tested as a composite.
  if (auto* leaf = dynamic_cast<const ITraceComponentData*>(node)) {
    m_leaves.push_back({path, leaf});
    return true;
  }
  auto* composite = dynamic_cast<const ICompositeTraceComponentData*>(node);
  if (!composite) return false;
  for (unsigned i = 0; i < composite->GetNumChildren(); ++i)
    if (!AddLeaves(composite->GetChild(i), path)) return false;
  return true;
}

AString CompositeTraceDataTableView::GetComponentExpression(unsigned dim) const {
  return dim < m_leaves.size() ? m_leaves[dim].path : AString();
}

Column* CompositeTraceDataTableView::GetDataColumn(unsigned dim) const {
  return dim < m_leaves.size() ? m_leaves[dim].leaf->GetDataColumn() : nullptr;
}

Column* CompositeTraceDataTableView::GetTextColumn(unsigned dim) const {
  // Only leaves of the concrete TraceComponentData type give a text column; any other leaf gives
  // null.
  auto* leaf = dim < m_leaves.size() ? dynamic_cast<const TraceComponentData*>(m_leaves[dim].leaf) : nullptr;
  return leaf ? leaf->GetTextColumn() : nullptr;
}

Column* CompositeTraceDataTableView::GetInterpColumn(unsigned dim) const {
  return dim < m_leaves.size() ? m_leaves[dim].leaf->GetInterpColumn() : nullptr;
}

}  // namespace rep
