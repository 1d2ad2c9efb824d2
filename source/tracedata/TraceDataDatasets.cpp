/*
 * Works out, for every dataset-valued quantity of a trace, which dataset each connectivity point
 * reads and where that point sits inside it, and answers these queries as the evaluation context.
 * ExtractDatasets orders the values so that each comes after the values it depends on. It then
 * evaluates each value's x and y expressions, and sometimes the primary variable, over the
 * connectivity into columns. BuildDatasetsFromColumns groups points by a key of sweep values, with
 * one dataset per key, and records each point's dataset and its index inside it. m_datasets is
 * keyed by dataset value ID and is filled at most once per ID.
 */
#include "tracedata/TraceDataDatasets.h"

#include <algorithm>

#include "reports/GravikUtils.h"
#include "tracedata/PopulateTraceDataVisitor.h"
#include "tracedata/SimDatasetValueEvaluationContextRestorer2.h"
#include "orvex/core/Assert.h"
#include "orvex/core/Ids.h"
#include "orvex/values/IVariableNameSpaceSetupper.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableNameSpace.h"
#include "postorvex/columns/Column.h"
#include "postorvex/connectivity/SPS2Connectivity.h"
#include "orvex/values/Value.h"
#include "quantities/VersionedQuantityParser.h"
#include "orvex/values/Dataset.h"
#include "orvex/values/ValueBase.h"
#include "postorvex/quantities/CompositeReferencedPostprocessingQuantityMsg.h"
#include "postorvex/sweeps/SweepsAbstraction.h"

namespace rep {

TraceDataDatasets::TraceDataDatasets(const SweepsVarInfoAbstraction& sweepsInfo, const SPS2Connectivity& connectivity,
                                     const AbstractQuantityInfo& quantityInfo, VersionedQuantityParser& parser,
                                     ReportManager* manager)
    : m_sweepsInfo(sweepsInfo), m_connectivity(connectivity), m_quantityInfo(quantityInfo), m_parser(parser),
      m_manager(manager) {
  // The leaf quantity IDs are gathered once, here. FillDatasetKey reads variable values at a point
  // through the smallest of them.
  CollectLeafQuantitySimValueIDs(m_leafIDs, const_cast<AbstractQuantityInfo&>(quantityInfo),
                                 parser.GetSimValueInfoCache(), parser.GetDesignSolutionDefinition(),
                                 parser.GetVersionID());
}

TraceDataDatasets::~TraceDataDatasets() { ClearDatasets(); }

int TraceDataDatasets::GetIndexInsideDataset(const AbstractDynamicDatasetValue* value, int pointIndex) const {
  const ValueBase* x = value ? value->GetXExpression() : nullptr;
  // With no x expression, the varying index is 0, the primary sweep, matching
  // ExtractDatasetsOfValue's use of the primary as x.
  const int varying = x ? m_sweepsInfo.GetVariableIndex(x->GetValueText()) : 0;
  return m_indexInside.GetIndexInsideDataset(varying, pointIndex);
}

const AbstractDataset* TraceDataDatasets::GetDatasetForPoint(long datasetValueID, int pointIndex) const {
  auto it = m_datasets.find(datasetValueID);
  // An ID that was never extracted, or was skipped for a missing expression, gives null.
  return it == m_datasets.end() ? nullptr : it->second->GetDatasetForPoint(pointIndex);
}

void TraceDataDatasets::ClearDatasets() { m_datasets.clear(); }

void TraceDataDatasets::ExtractDatasets(IProgressMonitor* monitor) {
  // Earlier results are dropped so every value is rebuilt. The count check below then skips only
  // an ID already built in this same pass, such as a duplicate in the list.
  ClearDatasets();
  std::vector<long> ids;
  m_quantityInfo.GetAllSimDatasetValues(ids);
  // Dependencies go first, so a value's y can read datasets of values extracted before it.
  OrderByDependency(ids);
  for (long id : ids) {
    AbstractDynamicDatasetValue* idv = m_parser.FindDatasetByID(id);
    ORVEX_ASSERT(idv);
    if (idv && !m_datasets.count(idv->GetID())) ExtractDatasetsOfValue(*idv, monitor);
  }
}

// Walks the list in reverse and places values with no dependencies first, then places pending
// values in passes, each pass placing every value whose dependencies are all placed. Example: for
// [A, B, C] where A depends on C, the walk places C, then B; A waits, and the first pass places
// it, giving [C, B, A]. A dependency that is not in the list never gets placed, so its dependant
// waits for the no-progress exit.
void TraceDataDatasets::OrderByDependency(std::vector<long>& ids) const {
  std::map<long, std::vector<long>> dependencies;
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    std::vector<long> on;
    m_quantityInfo.GetSimDatasetDependencyInfo(*it, on);
    if (!on.empty()) dependencies[*it] = on;
  }
  std::vector<long> placed, pending;
  auto isPlaced = [&placed](long id) { return std::find(placed.begin(), placed.end(), id) != placed.end(); };
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    if (isPlaced(*it)) continue;
    if (!dependencies.count(*it))
      placed.push_back(*it);
    else if (std::find(pending.begin(), pending.end(), *it) == pending.end())
      pending.push_back(*it);
  }
  while (!pending.empty()) {
    bool any = false;
    for (auto it = pending.begin(); it != pending.end();) {
      bool met = true;
      for (long on : dependencies[*it]) {
        // A self-dependency is ignored, so it cannot hold its value pending.
        if (on == *it) {
          ORVEX_ASSERT(0);
          continue;
        }
        met = met && isPlaced(on);
      }
      if (met) {
        placed.push_back(*it);
        it = pending.erase(it);
        any = true;
      } else {
        ++it;
      }
    }
    // A pass that places nothing means a cycle or an unlisted dependency. The remaining values are
    // appended in pending order so that each is still extracted.
    if (!any) {
      ORVEX_ASSERT(!"fail to resolve dynamic dataset");
      placed.insert(placed.end(), pending.begin(), pending.end());
      break;
    }
  }
  ids = placed;
}

void TraceDataDatasets::ExtractDatasetsOfValue(AbstractDynamicDatasetValue& value, IProgressMonitor* monitor) {
  const ValueBase* xExpr = value.GetXExpression();
  const ValueBase* yExpr = value.GetYExpression();
  Variable* primary = m_sweepsInfo.GetNumVariables() > 0 ? m_sweepsInfo.GetVariable(0) : nullptr;
  const ValueBase* xSource = xExpr ? xExpr : primary;
  // With no x source or no y, the value gets no datasets, and GetDatasetForPoint returns null for
  // it.
  if (!xSource || !yExpr) return;
  std::unique_ptr<Column> x(Column::CreateColumn(xSource->GetParameterType(), xSource->GetUnits()));
  std::unique_ptr<Column> y(Column::CreateColumn(yExpr->GetParameterType(), yExpr->GetUnits()));
  if (!x || !y) return;
  const AString xText = xExpr ? xExpr->GetValueText() : primary->GetName();
  // On a special primary the points of a leaf are the primary values of all its quantities, each
  // quantity pushed over values of its own: a dataset over another variable is keyed by the
  // primary value its point stands at, read as the walk makes it current.
  const auto* minor = dynamic_cast<const MinorPrimarySPS2Connectivity*>(&m_connectivity);
  std::unique_ptr<Column> primaries;
  // The own-primary column is wanted only when x is a variable other than the primary, index above
  // 0, on a special minor-primary connectivity.
  if (xExpr && primary && minor && minor->GetIsSpecial() && m_sweepsInfo.GetVariableIndex(xText) > 0)
    primaries.reset(Column::CreateColumn(primary->GetParameterType(), primary->GetUnits()));
  // Column and expression slots line up: 0 is x, 1 is y and 2 is the primary. The third slot
  // exists only when primaries is set.
  std::vector<Value> expressions(primaries ? 3 : 2, Value(Units::kNoUnit));
  {
    // The name space and installed parser live only while the expression texts are parsed.
    VariableNameSpace names(1, 1, 0);
    names.FillFrom(m_parser.GetVariableNameSpaceSetupper());
    InstalledParserScope installed(&m_parser);
    bool validExpr = SetValueTextIfNotEmpty(expressions[0], xText, Units::kNoUnit);
    ORVEX_ASSERT(validExpr);
    validExpr = SetValueTextIfNotEmpty(expressions[1], yExpr->GetValueText(), Units::kNoUnit);
    ORVEX_ASSERT(validExpr);
    // If the primary's name does not parse, the primary column is dropped, and the resize below
    // trims back to two expressions to match.
    if (primaries && !SetValueTextIfNotEmpty(expressions[2], primary->GetName(), Units::kNoUnit)) primaries.reset();
  }
  if (!primaries) expressions.resize(2, Value(Units::kNoUnit));
  {
    // This object is passed to both the restorer and the visitor, so during the walk expressions
    // can be answered from datasets of values extracted earlier.
    SimDatasetValueEvaluationContextRestorer2 context(m_quantityInfo, m_parser, this);
    PopulateTraceDataVisitor visitor(expressions, {x.get(), y.get(), primaries.get()}, &m_parser, this, monitor,
                                     false);
    m_connectivity.Accept(visitor);
  }
  BuildDatasetsFromColumns(*x, *y, value, primaries.get());
}

void TraceDataDatasets::BuildDatasetsFromColumns(const Column& x, const Column& y,
                                                 const AbstractDynamicDatasetValue& value, const Column* primaries) {
  const ValueBase* xExpr = value.GetXExpression();
  Variable* primary = m_sweepsInfo.GetNumVariables() > 0 ? m_sweepsInfo.GetVariable(0) : nullptr;
  const AString varying = xExpr ? xExpr->GetValueText() : (primary ? primary->GetName() : AString());
  const int varyingIndex = m_sweepsInfo.GetVariableIndex(varying);
  // An x that names no variable of the trace gives the value no datasets: it then answers NaN.
  ORVEX_ASSERT(varyingIndex >= 0);
  if (varyingIndex < 0) return;
  if (m_datasets.count(value.GetID())) {
    ORVEX_ASSERT(!"Should not be calling datasets have already been extracted");
    return;
  }
  // The entry is created before the point checks, so a short y column still leaves an entry with
  // no datasets, and ExtractDatasets does not retry it.
  DatasetsForDatasetValue& store = *(m_datasets[value.GetID()] = std::make_unique<DatasetsForDatasetValue>());
  const int n = static_cast<int>(m_connectivity.GetNumPoints());
  std::vector<double> xs;
  if (const DoubleColumn* dx = x.GetDoubleColumn()) xs = dx->GetValues();
  // A missing or short x column does not stop the build: points are then added at x 0.0.
  const bool haveX = xs.size() == static_cast<size_t>(n);
  if (!haveX) ORVEX_ASSERT(!"not enough points");
  // Each point needs its y value: a short y column builds no datasets.
  if (y.GetCount() != static_cast<size_t>(n)) {
    ORVEX_ASSERT(!"not enough points");
    return;
  }
  // A primaries column of the wrong length is ignored, and the keys then use sweep values only.
  if (primaries && primaries->GetCount() != static_cast<size_t>(n)) primaries = nullptr;
  for (int i = 0; i < n; ++i) {
    DatasetKey key;
    FillDatasetKey(key, i, varyingIndex, primaries);
    // Points with equal keys share one dataset, created to match y's column type. If none can be
    // created, the point is skipped with no dataset and no index.
    AbstractDataset* dataset = store.GetDatasetForKey(key);
    if (!dataset) {
      CreateDatasetColumnVisitor create;
      y.Accept(create);
      dataset = create.GetCreatedDataset();
      if (!dataset) continue;
      store.SetDatasetForKey(key, dataset);
    }
    store.SetDatasetForPoint(i, dataset);
    // A point where the quantity has no value is not one of its values: range functions run over
    // those it has.
    if (y.IsInvalidAt(static_cast<size_t>(i))) {
      // -1 marks that the point has no position inside its dataset.
      m_indexInside.SetIndexInsideDataset(varyingIndex, i, -1);
      continue;
    }
    AddPointToDatasetColumnVisitor add(haveX ? xs[static_cast<size_t>(i)] : 0.0,
                                       y.GetSingleValueText(static_cast<size_t>(i)), dataset);
    y.Accept(add);
    m_indexInside.SetIndexInsideDataset(varyingIndex, i, add.GetIndexWithinCurve());
  }
}

void TraceDataDatasets::FillDatasetKey(DatasetKey& key, int point, int varyingIndex, const Column* primaries) const {
  // The key holds one slot per sweep variable, each set to the point's value of that variable, or
  // 0.0 when the point has none.
  key.SetSize(m_sweepsInfo.GetNumVariables());
  key.SetVaryingIndex(varyingIndex);
  // The smallest leaf ID is used, or the invalid ID when there are no leaves.
  const long quantityID = m_leafIDs.empty() ? id::invalidID : *m_leafIDs.begin();
  const VariableValues values = m_connectivity.GetVariableValuesAtPointIndex(point, quantityID);
  for (unsigned j = 0; j < m_sweepsInfo.GetNumVariables(); ++j) {
    Variable* swpVar = m_sweepsInfo.GetVariable(j);
    ORVEX_ASSERT(swpVar);
    const Value* v = swpVar ? values.GetVariableValue(swpVar) : nullptr;
    key.SetFixedSweepValue(j, v ? v->GetValue() : 0.0);
  }
  Value own;
  // Slot 0 is replaced by the point's own primary value when that column is given, so points at
  // primary 1.0 and 2.0 get different keys even if the sweep reports the same primary value for
  // both.
  if (primaries && primaries->GetEntryValue(static_cast<size_t>(point), own)) key.SetFixedSweepValue(0, own.GetValue());
}

}  // namespace rep
