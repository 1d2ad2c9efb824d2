// A plain face of composite trace data for a data table: its leaves as components named by path.
#pragma once

#include <memory>
#include <vector>

#include "Gravik/ITraceDataInterfaces.h"

class ITraceComponentData;

namespace rep {

// Reads through to the composite data, which must outlive the view. Each leaf of the tree, depth
// first, is one component whose expression is the path of expressions from its top-level node
// ("B.Bx"); the curves, names and sweep are the composite's own.
class CompositeTraceDataTableView : public ITraceData {
public:
  // Null when the tree holds a node that is neither a leaf nor a composite node.
  static std::unique_ptr<CompositeTraceDataTableView> Create(ICompositeTraceData& data);
  ~CompositeTraceDataTableView() override;

  // IAbstractTraceData
  bool HasData() const override { return m_data.HasData(); }
  long GetVersionIDOfData() const override { return m_data.GetVersionIDOfData(); }
  long GetCurrentSolutionContextVersionID() const override { return m_data.GetCurrentSolutionContextVersionID(); }
  bool IsOutOfDate() const override { return m_data.IsOutOfDate(); }
  ITraceDataSweepInfo* GetTraceDataSweepInfo() override { return m_data.GetTraceDataSweepInfo(); }
  unsigned GetNumCurves() const override { return m_data.GetNumCurves(); }
  unsigned GetNumPointsInCurve(unsigned curve) const override { return m_data.GetNumPointsInCurve(curve); }
  unsigned GetCurveOffset(unsigned curve) const override { return m_data.GetCurveOffset(curve); }
  AString GetCurveVariationKey(unsigned curve, bool onlyNonNominal) const override {
    return m_data.GetCurveVariationKey(curve, onlyNonNominal);
  }
  bool GetTraceTypeToEnforce(unsigned& type) const override { return m_data.GetTraceTypeToEnforce(type); }
  AString GetTraceName() const override { return m_data.GetTraceName(); }

  // ITraceData; past the last leaf, an empty expression and null columns.
  unsigned GetNumComponents() const override { return static_cast<unsigned>(m_leaves.size()); }
  AString GetComponentExpression(unsigned dim) const override;
  Column* GetDataColumn(unsigned dim) const override;
  Column* GetTextColumn(unsigned dim) const override;
  Column* GetInterpColumn(unsigned dim) const override;
  IBaseTraceDefinition* GetTraceDefinition() const override { return nullptr; }
  ITraceDataForProduct* GetTraceDataForProduct() override { return nullptr; }
  Column* GetSweepColumn() const override { return nullptr; }
  Column* GetOffsetTimeColumn() const override { return nullptr; }

private:
  struct Leaf {
    AString path;
    const ITraceComponentData* leaf;
  };

  explicit CompositeTraceDataTableView(ICompositeTraceData& data) : m_data(data) {}
  // False at a node of neither kind.
  bool AddLeaves(const IBaseTraceComponentData* node, const AString& parentPath);

  ICompositeTraceData& m_data;
  std::vector<Leaf> m_leaves;  // the tree's leaves, owned by the composite data
};

}  // namespace rep
