/*
 * Answers value reads for expressions from the columns of a minor sweep cache at a current row, as
 * the value parser installed for this object's lifetime. The constructor installs it and the
 * destructor reinstates the parser it replaced, so providers nest. SetCurrentPrimaryIndex or
 * SetCurrentIndexFromCache sets the row, and SetQuantityRows may give some quantity IDs their own
 * row table. A read first resolves the asking value into a record holding its column, column kind,
 * value arrays, units and row table, reused on later reads. The record then yields a single point,
 * or a run of rows through GetQuantityRows. A missing column or row gives the kind's invalid
 * value.
 */
#include "tracedata/SimValueValueProviderT.h"

#include "quantities/SimValue2.h"
#include "quantities/VersionedQuantityParser.h"
#include "orvex/core/Assert.h"
#include "orvex/core/Ids.h"
#include "orvex/values/ConstantValues.h"
#include "orvex/values/MatrixValue.h"
#include "postorvex/caches/MinorSweepCache.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/LinkVariableToColumnContext.h"
#include "postorvex/connectivity/PostpPopulationUtils.h"
#include "postorvex/columns/SimValueMatrixContext.h"

// A primary column also gets a link that feeds its current row to the primary variable; without a
// column only the parser is installed.
template <class Parser>
SimValueValueProviderT<Parser>::SimValueValueProviderT(const MinorSweepCache* cache, Parser* parser,
                                                       const Column* primaryColumn, const Variable* primaryVariable)
    : m_previous(nullptr), m_parser(parser), mColumn(primaryColumn), m_cache(cache), mColumnVariable(primaryVariable) {
  // The previous parser is kept so the destructor can put it back; this is what lets providers
  // nest.
  m_previous = Value::SetValueParser(this);
  if (mColumn) {
    ORVEX_ASSERT(mColumnVariable);
    // The link reads the column at its current row; the column itself is not changed otherwise.
    if (mColumnVariable)
      m_link = std::make_unique<LinkVariableToColumnContext>(const_cast<Column&>(*mColumn),
                                                             const_cast<Variable*>(mColumnVariable));
  }
}

template <class Parser>
SimValueValueProviderT<Parser>::~SimValueValueProviderT() {
  // Getting anything but this back means a provider built later is still installed, so providers
  // must be destroyed in reverse order of construction.
  IValueParser* shouldBeMe = Value::SetValueParser(m_previous);
  ORVEX_ASSERT(shouldBeMe==this);
  m_link.reset();
}

template <class Parser>
void SimValueValueProviderT<Parser>::SetCurrentPrimaryIndex(int index, bool rowIsIndex) {
  // Sets both the primary column's current value and the read row. Example: index 3 with
  // rowIsIndex gives row 3; otherwise the row comes from the cache's current variation, or -1
  // without a cache.
  ORVEX_ASSERT(mColumn);
  m_primaryIndex = index;
  if (mColumn) const_cast<Column*>(mColumn)->SetValue(index);
  m_row = rowIsIndex ? index : (m_cache ? m_cache->GetRowForCurrentVariation(-1) : -1);
}

template <class Parser>
void SimValueValueProviderT<Parser>::SetCurrentIndexFromCache() {
  // Moves the read row to the cache's current variation without touching the primary column.
  m_row = m_cache ? m_cache->GetRowForCurrentVariation(-1) : -1;
}

template <class Parser>
void SimValueValueProviderT<Parser>::SetQuantityRows(const std::map<long, std::vector<int>>* rows) {
  // Each resolved record keeps a pointer into the old row tables, so the records are dropped and
  // rebuilt on the next reads.
  m_quantityRows = rows;
  m_resolved.clear();
}

template <class Parser>
const std::vector<int>* SimValueValueProviderT<Parser>::RowsOfID(long id) const {
  // Null means the quantity reads at the shared row directly, not through a table of its own.
  if (!m_quantityRows) return nullptr;
  auto it = m_quantityRows->find(id);
  return it == m_quantityRows->end() ? nullptr : &it->second;
}

template <class Parser>
ValueBase* SimValueValueProviderT<Parser>::GetValueForName(const AString&) {
  // Lookup by name is not served through this entry, so it always complains and yields null.
  ORVEX_ASSERT(0);
  return nullptr;
}

template <class Parser>
const Column* SimValueValueProviderT<Parser>::ColumnOfID(long id) {
  // Lookups are cached by ID, null results included, so a missing column is fetched once but
  // complains on every call.
  if (id == id::invalidID) return nullptr;
  auto it = m_columns.find(id);
  if (it == m_columns.end()) it = m_columns.emplace(id, m_cache ? m_cache->GetQuantityColumn(id) : nullptr).first;
  const Column* col = it->second;
  ORVEX_ASSERT(col);
  return col;
}

template <class Parser>
const typename SimValueValueProviderT<Parser>::Resolved& SimValueValueProviderT<Parser>::Resolve(
    const ValueBase* asking) {
  // A linear search keyed by the asking value's address; a record fixes column, units and row
  // table at the first read.
  for (const Resolved& r : m_resolved) {
    if (r.asking != asking) continue;
    // Each read of a quantity without column complains, as the first did.
    ORVEX_ASSERT_TEXT(r.column, "col");
    return r;
  }
  const long id = rep::GetSimValueIDFromValue(asking);
  // Not kept: such a value asserts again at each read.
  if (id == id::invalidID) return m_none;
  const Column* column = ColumnOfID(id);
  const bool matrix = column && postp::IsMatrixParamType(column->GetParameterType());
  const DoubleColumn* doubles = column ? column->GetDoubleColumn() : nullptr;
  const ComplexColumn* complex = column ? column->GetComplexColumn() : nullptr;
  Units::FullUnitType from = column ? column->GetUnits() : Units::kNoUnit;
  Units::FullUnitType to = asking->GetUnits();
  // A unit the table does not know is not converted (each conversion would complain).
  if (!Units::IsKnown(from) || !Units::IsKnown(to)) to = from;
  m_resolved.push_back(Resolved{asking, column, matrix, doubles, complex, doubles ? &doubles->GetValues() : nullptr,
                                complex ? &complex->GetValues() : nullptr, from, to, RowsOfID(id)});
  return m_resolved.back();
}

namespace {

// A row outside the column (-1 when the cache has none for the current variation) reads as
// invalid, with the complaint of the column's own reads.
bool RowInside(long row, size_t count) {
  // Example: row 5 in a column of 5 values is outside and complains.
  const bool inside = row >= 0 && static_cast<size_t>(row) < count;
  ORVEX_ASSERT_TEXT(inside, "i<GetCount()");
  return inside;
}

// Where a quantity's own rows hold no value for the current point: invalid, and no fault.
bool Absent(const std::vector<int>* rows, int row) {
  // Absent only when a table exists, the shared row indexes it and the entry is negative. Example:
  // table {2,-1,0} at row 1 is absent; at row 3 it is not, RowOf gives -1 and the read complains.
  return rows && row >= 0 && static_cast<size_t>(row) < rows->size() && (*rows)[static_cast<size_t>(row)] < 0;
}

double InUnit(double v, Units::FullUnitType from, Units::FullUnitType to) {
  return from == to ? v : Units::Convert(v, from, to);
}

AComplex<double> InUnit(const AComplex<double>& v, Units::FullUnitType from, Units::FullUnitType to) {
  return from == to ? v : AComplex<double>(Units::Convert(v.real(), from, to), Units::Convert(v.imag(), from, to));
}

}  // namespace

template <class Parser>
long SimValueValueProviderT<Parser>::RowOf(const std::vector<int>* rows) const {
  // Example: table {4,7} at shared row 1 reads column row 7; a shared row past the table gives -1.
  if (!rows) return m_row;
  return m_row >= 0 && static_cast<size_t>(m_row) < rows->size() ? (*rows)[static_cast<size_t>(m_row)] : -1;
}

template <class Parser>
int SimValueValueProviderT<Parser>::RowIn(const Column& column, const std::vector<int>* rows) const {
  const long row = RowOf(rows);
  return RowInside(row, column.GetCount()) ? static_cast<int>(row) : -1;
}

template <class Parser>
template <class MatrixKind>
bool SimValueValueProviderT<Parser>::MatrixElement(const Column& column, const std::vector<int>* rows, Value& out) {
  // The column writes its row into a temporary matrix, and the value base is cleared again before
  // returning, so the column is left with no pointer to the local matrix.
  MatrixKind matrix(Units::kNoUnit);
  auto& editable = const_cast<Column&>(column);
  editable.SetValueBase(&matrix);
  editable.SetValue(RowIn(column, rows));
  editable.ClearValueBase();
  return GetCurrentMatrixElement(out, matrix);
}

template <class Parser>
double SimValueValueProviderT<Parser>::GetValue(const ValueBase* asking) {
  // Order matters: resolve, check absence, then take the matrix or the plain path; both convert to
  // the asker's unit.
  const Resolved& r = Resolve(asking);
  if (!r.column || Absent(r.rows, m_row)) return DoubleColumn::kInvalidValue;
  if (r.matrix) {
    Value element;
    if (MatrixElement<DoubleMatrixValue>(*r.column, r.rows, element)) return InUnit(element.GetValue(), r.from, r.to);
    ORVEX_ASSERT(0);
    return DoubleColumn::kInvalidValue;
  }
  const DoubleColumn* qtyCol = r.doubles;
  ORVEX_ASSERT(qtyCol);
  const auto* values = r.doubleValues;
  const long row = RowOf(r.rows);
  if (!values || !RowInside(row, values->size())) return DoubleColumn::kInvalidValue;
  return InUnit((*values)[static_cast<size_t>(row)], r.from, r.to);
}

template <class Parser>
AComplex<double> SimValueValueProviderT<Parser>::GetComplexValue(const ValueBase* asking) {
  // Same steps as GetValue, for complex columns.
  const Resolved& r = Resolve(asking);
  if (!r.column || Absent(r.rows, m_row)) return ComplexColumn::kInvalidValue;
  if (r.matrix) {
    Value element;
    if (MatrixElement<ComplexMatrixValue>(*r.column, r.rows, element))
      return InUnit(element.GetComplexValue(), r.from, r.to);
    ORVEX_ASSERT(0);
    return ComplexColumn::kInvalidValue;
  }
  const ComplexColumn* qtyCol = r.complex;
  ORVEX_ASSERT(qtyCol);
  const auto* values = r.complexValues;
  const long row = RowOf(r.rows);
  if (!values || !RowInside(row, values->size())) return ComplexColumn::kInvalidValue;
  return InUnit((*values)[static_cast<size_t>(row)], r.from, r.to);
}

namespace {

// values[first + i] for each of the run's n points, `invalid` outside the column, as a point reads it.
template <class T>
void RowsFrom(const std::vector<T>& values, int first, size_t n, const T& invalid, std::vector<T>& out) {
  // Example: first 8, n 3, 10 values gives {v8, v9, invalid}, the third with the row complaint a
  // point read would raise.
  out.assign(n, invalid);
  for (size_t i = 0; i < n; ++i) {
    const long row = static_cast<long>(first) + static_cast<long>(i);
    if (RowInside(row, values.size())) out[i] = values[static_cast<size_t>(row)];
  }
}

}  // namespace

template <class Parser>
const typename SimValueValueProviderT<Parser>::Resolved* SimValueValueProviderT<Parser>::RunLeaf(
    const ValueBase& leaf) {
  // Another leaf kind (an output variable, a dataset) may read more than this provider.
  const auto* quantity = dynamic_cast<const rep::SimValue2*>(&leaf);
  // Another provider installed over this one answers the point reads, so a run taken from here
  // could disagree with them.
  if (!quantity || Value::GetValueParser() != this) return nullptr;
  // A missing column is refused before Resolve complains: the point by point reads complain.
  if (!m_cache || !m_cache->GetQuantityColumn(quantity->GetSimValueID())) return nullptr;
  const Resolved& r = Resolve(&leaf);
  // Matrix columns and quantities with their own row table are refused: their points do not map
  // onto consecutive column rows.
  return r.column && !r.matrix && !r.rows ? &r : nullptr;
}

template <class Parser>
bool SimValueValueProviderT<Parser>::GetQuantityRows(const ValueBase& leaf, int firstRow, size_t n,
                                                     std::vector<double>& out) {
  // False tells the caller to fall back to point-by-point reads; on true, out holds n values
  // already in the asker's unit.
  const Resolved* r = RunLeaf(leaf);
  if (!r || !r->doubleValues) return false;
  RowsFrom(*r->doubleValues, firstRow, n, DoubleColumn::kInvalidValue, out);
  if (r->from != r->to) Units::ConvertAll(out.data(), out.size(), r->from, r->to);
  return true;
}

template <class Parser>
bool SimValueValueProviderT<Parser>::GetQuantityRows(const ValueBase& leaf, int firstRow, size_t n,
                                                     std::vector<AComplex<double>>& out) {
  const Resolved* r = RunLeaf(leaf);
  if (!r || !r->complexValues) return false;
  RowsFrom(*r->complexValues, firstRow, n, ComplexColumn::kInvalidValue, out);
  // Complex values are converted part by part, the same way a point read converts them.
  if (r->from != r->to)
    for (AComplex<double>& v : out) v = InUnit(v, r->from, r->to);
  return true;
}

namespace {

template <class ColumnKind, class Record>
const Record* RecordAt(const ColumnKind* qtyCol, long row) {
  ORVEX_ASSERT(qtyCol);
  // The address of the static invalid record is returned in place of null, so callers always get a
  // record to read.
  if (!qtyCol || !RowInside(row, qtyCol->GetCount())) return &ColumnKind::kInvalidValue;
  return &qtyCol->GetValues()[static_cast<size_t>(row)];
}

}  // namespace

template <class Parser>
const ArcParam* SimValueValueProviderT<Parser>::GetArcParam(const ValueBase* asking) {
  const Resolved& r = Resolve(asking);
  // Arc, circle and region reads have no matrix path; a missing or absent point gives the static
  // invalid record.
  if (!r.column || Absent(r.rows, m_row)) return &ArcColumn::kInvalidValue;
  return RecordAt<ArcColumn, ArcParam>(r.column->GetArcColumn(), RowOf(r.rows));
}

template <class Parser>
const CircleParam* SimValueValueProviderT<Parser>::GetCircleParam(const ValueBase* asking) {
  const Resolved& r = Resolve(asking);
  if (!r.column || Absent(r.rows, m_row)) return &CircleColumn::kInvalidValue;
  return RecordAt<CircleColumn, CircleParam>(r.column->GetCircleColumn(), RowOf(r.rows));
}

template <class Parser>
const RegionParam* SimValueValueProviderT<Parser>::GetRegionParam(const ValueBase* asking) {
  const Resolved& r = Resolve(asking);
  if (!r.column || Absent(r.rows, m_row)) return &RegionColumn::kInvalidValue;
  return RecordAt<RegionColumn, RegionParam>(r.column->GetRegionColumn(), RowOf(r.rows));
}

template <class Parser>
char SimValueValueProviderT<Parser>::GetCharValue(const ValueBase* asking) {
  const Resolved& r = Resolve(asking);
  const Column* column = r.column;
  if (!column || Absent(r.rows, m_row)) return CharValue::kInvalidValue;
  // Matrix columns are not read as characters; the same holds for int and enum reads below.
  if (postp::IsMatrixParamType(column->GetParameterType())) {
    ORVEX_ASSERT(!"not supported, do we need multi-values for char?");
    ORVEX_ASSERT(0);
    return CharValue::kInvalidValue;
  }
  const CharColumn* qtyCol = column->GetCharColumn();
  ORVEX_ASSERT(qtyCol);
  const int row = qtyCol ? RowIn(*qtyCol, r.rows) : -1;
  return row >= 0 ? qtyCol->GetValues()[static_cast<size_t>(row)] : CharValue::kInvalidValue;
}

template <class Parser>
int SimValueValueProviderT<Parser>::GetIntValue(const ValueBase* asking) {
  // Reads the current row of an int column, or the invalid int when no column, no point or an
  // out-of-range row.
  const Resolved& r = Resolve(asking);
  const Column* column = r.column;
  if (!column || Absent(r.rows, m_row)) return IntValue::kInvalidValue;
  if (postp::IsMatrixParamType(column->GetParameterType())) {
    ORVEX_ASSERT(!"not supported, do we need multi-values for int?");
    ORVEX_ASSERT(0);
    return IntValue::kInvalidValue;
  }
  const IntColumn* qtyCol = column->GetIntColumn();
  ORVEX_ASSERT(qtyCol);
  const int row = qtyCol ? RowIn(*qtyCol, r.rows) : -1;
  return row >= 0 ? qtyCol->GetValues()[static_cast<size_t>(row)] : IntValue::kInvalidValue;
}

template <class Parser>
int SimValueValueProviderT<Parser>::GetEnumValue(const ValueBase* asking) {
  // Same steps as the int read, on the enum column.
  const Resolved& r = Resolve(asking);
  const Column* column = r.column;
  if (!column || Absent(r.rows, m_row)) return EnumValue::kInvalidValue;
  if (postp::IsMatrixParamType(column->GetParameterType())) {
    ORVEX_ASSERT(!"not supported, do we need multi-values for enum?");
    ORVEX_ASSERT(0);
    return EnumValue::kInvalidValue;
  }
  const EnumColumn* qtyCol = column->GetEnumColumn();
  ORVEX_ASSERT(qtyCol);
  const int row = qtyCol ? RowIn(*qtyCol, r.rows) : -1;
  return row >= 0 ? qtyCol->GetValues()[static_cast<size_t>(row)] : EnumValue::kInvalidValue;
}

template <class Parser>
AString SimValueValueProviderT<Parser>::GetQuantityTextAtCurrentPoint(const AString& name) {
  // Resolves by name through the parser and skips the record cache, so text reads take no unit
  // conversion.
  const long id = m_parser ? m_parser->GetSimValueID(name) : id::invalidID;
  if (id == id::invalidID) return StringValue::kInvalidValue;
  const Column* column = ColumnOfID(id);
  const std::vector<int>* rows = RowsOfID(id);
  if (!column || Absent(rows, m_row)) return StringValue::kInvalidValue;
  if (postp::IsMatrixParamType(column->GetParameterType())) {
    Value element;
    if (MatrixElement<StringMatrixValue>(*column, rows, element)) return element.GetStringValue();
    ORVEX_ASSERT(0);
    return StringValue::kInvalidValue;
  }
  const TextColumn* qtyCol = column->GetTextColumn();
  ORVEX_ASSERT(qtyCol);
  const int row = qtyCol ? RowIn(*qtyCol, rows) : -1;
  return row >= 0 ? qtyCol->GetSingleValueText(static_cast<size_t>(row)) : StringValue::kInvalidValue;
}

template <class Parser>
bool SimValueValueProviderT<Parser>::GetCurrentMatrixElement(Value& out, const ValueBase& matrixBase) {
  auto* matrix = dynamic_cast<const MatrixValue*>(&matrixBase);
  if (!matrix) {
    ORVEX_ASSERT(!ACHAR("Internal error"));
    return false;
  }
  int r = 0, c = 0;
  // The matrix context gives the element position of the current walk; when it has none for this
  // size, an invalid of the matching kind is returned with success.
  if (!SimValueMatrixContext::GetCurrentRowCol(matrix->GetNumRows(), matrix->GetNumCols(), r, c)) {
    // The walk goes on over a larger matrix: nothing is amiss with this one.
    if (matrix->GetParameterType() == val::kStringParam)
      m_element.SetStringValueText(StringValue::kInvalidValue);
    else if (matrix->GetParameterType() == val::kComplexParam)
      m_element = Value(ComplexColumn::kInvalidValue, Units::kNoUnit);
    else
      m_element = Value(DoubleColumn::kInvalidValue, Units::kNoUnit);
    out = m_element;
    return true;
  }
  // A position the context gives but the matrix does not hold is a fault, and the read fails.
  if (!matrix->IsInside(r, c)) {
    ORVEX_ASSERT(0);
    return false;
  }
  // The element goes through its text and is parsed into the member value without a unit, then
  // copied out.
  const AString text = matrix->GetElementText(r, c);
  if (matrix->GetParameterType() == val::kStringParam)
    m_element.SetStringValueText(text);
  else
    m_element.SetValueText(text, Units::kNoUnit);
  out = m_element;
  return true;
}

// Only this parser type gets code compiled from these definitions; another Parser needs its own
// instantiation.
template class SimValueValueProviderT<rep::VersionedQuantityParser>;
