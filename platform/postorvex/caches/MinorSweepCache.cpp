/*
 * Keeps one sweep's cached quantity values: a sweep column of row keys, and per quantity ID a
 * values column, an optional interpolation-order column, an optional primary of its own, and
 * per-row pushed flags. An update maps each incoming primary row, or in major mode the sweep
 * variable's current value, to a cache row through FindOrAppendRow. AssignRows then copies the
 * mapped source rows into each given quantity, and PadQuantities lengthens the other quantities to
 * the new row count. Lookups go through RowKeys, an index of the sweep column's keys that grows
 * only at its end. WriteToBlock and ReadContent write and read the same block layout, either
 * inline or through a MinorCacheColumns table.
 */
#include "postorvex/caches/MinorSweepCache.h"

#include <algorithm>
#include <climits>

#include "orvex/io/Block.h"
#include "orvex/values/Value.h"
#include "orvex/values/Variable.h"
#include "postorvex/caches/MinorCacheBinary.h"
#include "postorvex/columns/Column.h"

namespace {

// Live caches: the constructor that takes a Kind adds one and the destructor removes one; the
// public constructor delegates to that one, so each cache is counted once.
size_t s_instances = 0;

// Block names and keys of the "SweepCache" block; WriteToBlock and ReadContent must use the same
// ones.
const wchar_t kKindKey[] = L"Kind";
const wchar_t kSweepVariableKey[] = L"SweepVariable";
const wchar_t kTagKey[] = L"Tag";
const wchar_t kSweepColumnBlock[] = L"SweepColumn";
const wchar_t kQuantityBlock[] = L"Quantity";
const wchar_t kIDKey[] = L"ID";
const wchar_t kValuesBlock[] = L"ValuesCol";
const wchar_t kInterpBlock[] = L"InterpCol";
const wchar_t kPrimaryBlock[] = L"PrimaryCol";
// Written only when some row lacks the quantity; absent means every row was pushed.
const wchar_t kPushedBlock[] = L"PushedCol";

// The value in the column's kind and unit; a value that does not fit the kind appends the
// invalid marker, as a pushed value that cannot be stored must not stop the update.
void AppendValue(Column& column, const Value& value) {
  const val::ParameterType columnType = column.GetParameterType();
  const val::ParameterType valueType = value.GetParameterType();
  const bool columnText = columnType == val::kTextParam || columnType == val::kStringParam;
  const bool valueText = valueType == val::kTextParam || valueType == val::kStringParam;
  // Text and non-text kinds are never converted into each other: a text value pushed into a number
  // column, a number into a text column, or an empty value each append one invalid entry, so the
  // column still grows by exactly one row.
  if (columnText != valueText || value.IsEmpty()) {
    column.AppendInvalidValues(1);
    return;
  }
  switch (columnType) {
    case val::kDoubleParam: column.AppendInput(ColumnInput::Number(value.GetValue(), value.GetUnits())); return;
    case val::kComplexParam:
      column.AppendInput(ColumnInput::Complex(value.GetComplexValue(), value.GetUnits()));
      return;
    // Integer and enum values are stored as digital entries tagged with the column's own type, so
    // the column keeps its kind.
    case val::kIntParam: column.AppendInput(ColumnInput::Digital(value.GetIntValue(), columnType)); return;
    case val::kEnumParam: column.AppendInput(ColumnInput::Digital(value.GetEnumValue(), columnType)); return;
    case val::kCharParam: column.AppendInput(ColumnInput::Character(value.GetCharValue())); return;
    case val::kTextParam:
    case val::kStringParam: column.AppendInput(ColumnInput::Text(value.GetStringValue(), columnType)); return;
    // Any parameter type not listed above also appends one invalid entry, which keeps the
    // one-row-per-call count.
    default: column.AppendInvalidValues(1); return;
  }
}

// The unit a column block names; 90 when it names none that reads.
long UnitsNamedBy(const io::CBlock& block) {
  // The lookup is only a peek: the block's found state is saved and put back, so the column reader
  // later sees the block as it was.
  const bool found = block.Found();
  // Stays kNoUnit when the key is absent or its value does not read as a number.
  long units = Units::kNoUnit;
  if (const io::CBlock_named_value* named = block.FindNamedValue(L"ColumnUnits")) named->GetValue().Query(units);
  block.ResetFound(found);
  return units;
}

// With `columns`, made file-managed by `service` straight away.
std::unique_ptr<Column> ReadColumnBlock(const io::CBlock& parent, const wchar_t* name, const AString& where,
                                        AString& error, const postp::MinorCacheColumns* columns,
                                        IManagedFileService* service = nullptr) {
  // An absent block gives null with `error` untouched, so callers tell missing from damaged by
  // whether `error` is set: ReadContent takes a missing SweepColumn as no rows, but reports a
  // missing ValuesCol itself.
  const io::CBlock* block = parent.FindBlock(name);
  if (!block) return nullptr;
  // Unit conversions of an unknown unit are programmer errors, and a cache is made again: refuse
  // it here, as damage, before the column reader would take it as no unit.
  auto unknownUnit = [&](long units) {
    // Only a unit that fits an int and that Units::IsKnown rejects is refused; the message names
    // the place and block, as in "Quantity 7: ValuesCol: unknown unit" followed by the number.
    if (units < INT_MIN || units > INT_MAX || Units::IsKnown(static_cast<Units::FullUnitType>(units))) return false;
    error = where + L": " + name + AString::Format(L": unknown unit %d", units);
    return true;
  };
  // Without a table, the unit written in the text block is checked before the reader sees it; with
  // a table, only the read column's unit is checked below.
  if (!columns && unknownUnit(UnitsNamedBy(*block))) return nullptr;
  AString why;
  std::unique_ptr<Column> column =
      columns ? columns->Read(*block, service, why) : std::unique_ptr<Column>(Column::ReadAndCreateColumn(*block, why));
  if (!column) {
    error = where + L": " + name + L": " + why;
    return nullptr;
  }
  // Checked again on the column that was read, since the table path skips the check above.
  if (unknownUnit(column->GetUnits())) return nullptr;
  return column;
}

// Each column goes into its own named child block: with a table the block only refers to the
// column held by the table, otherwise the column's data is written inline.
void WriteColumnBlock(io::CBlock& parent, const wchar_t* name, const Column& column,
                      postp::MinorCacheColumns* columns) {
  io::CBlock block(name);
  if (columns)
    columns->Write(block, column);
  else
    column.WriteColumn(block);
  parent << std::move(block);
}

}  // namespace

// Caches made through this constructor are kRegular; other kinds come only through the protected
// constructor.
MinorSweepCache::MinorSweepCache(const Variable* sweepVariable, IManagedFileService* service)
    : MinorSweepCache(sweepVariable, service, kRegular) {}

MinorSweepCache::MinorSweepCache(const Variable* sweepVariable, IManagedFileService* service, Kind kind)
    : m_sweepVariable(sweepVariable), m_service(service), m_kind(kind) {
  ++s_instances;
}

MinorSweepCache::~MinorSweepCache() { --s_instances; }

size_t MinorSweepCache::GetInstanceCount() { return s_instances; }

// Empty; calling any of these does nothing.
void MinorSweepCache::Reserved1() {}
void MinorSweepCache::Reserved2() {}
void MinorSweepCache::Reserved3() {}
void MinorSweepCache::Reserved4() {}
void MinorSweepCache::Reserved5() {}
void MinorSweepCache::Reserved6() {}
void MinorSweepCache::Reserved7() {}
void MinorSweepCache::Reserved8() {}
void MinorSweepCache::Reserved9() {}
void MinorSweepCache::Reserved10() {}
void MinorSweepCache::Reserved11() {}
void MinorSweepCache::Reserved12() {}
void MinorSweepCache::Reserved13() {}

// The returned column stays owned by the cache; an Update may replace it in AssignRows, and
// InvalidateQuantityData or ReplaceWithPerQuantityPrimaries may drop it, so a pointer taken
// earlier must not be kept across those calls.
Column* MinorSweepCache::GetQuantityColumn(long id) const {
  auto it = m_quantities.find(id);
  return it == m_quantities.end() ? nullptr : it->second.values.get();
}

Column* MinorSweepCache::GetQuantityInterpOrderColumn(long id) const {
  auto it = m_quantities.find(id);
  return it == m_quantities.end() ? nullptr : it->second.orders.get();
}

const Column* MinorSweepCache::GetQuantityPrimary(long id) const {
  auto it = m_quantities.find(id);
  return it == m_quantities.end() ? nullptr : it->second.primary.get();
}

// Appends without clearing `out`; the map's order makes the IDs ascending.
void MinorSweepCache::GetQuantityIDs(std::vector<long>& out) const {
  for (const auto& entry : m_quantities) out.push_back(entry.first);
}

// IDs are offered in ascending order and the first refusal ends the walk; an empty cache returns
// true and leaves `unknown` unchanged.
bool MinorSweepCache::AllQuantityIDs(const std::function<bool(long)>& known, long& unknown) const {
  for (const auto& entry : m_quantities) {
    if (known(entry.first)) continue;
    unknown = entry.first;
    return false;
  }
  return true;
}

// An unknown ID gives false; an ID with its own primary counts rows of that primary, not of the
// sweep column.
bool MinorSweepCache::WasPushedAt(long id, size_t row) const {
  auto it = m_quantities.find(id);
  return it != m_quantities.end() && it->second.IsPushed(row);
}

// The sweep column and its rows stay, so a later update adds the ID back with invalid, unpushed
// entries at the rows it does not push.
void MinorSweepCache::InvalidateQuantityData(long id) { m_quantities.erase(id); }

// Turns the compact form into explicit flags before they are edited: allPushed 3 becomes {1,1,1}
// with allPushed 0; with allPushed already 0 the flags are returned as they are.
std::vector<char>& MinorSweepCache::QuantityData::Flags() {
  if (allPushed > 0) pushed.assign(allPushed, 1);
  allPushed = 0;
  return pushed;
}

// Only the sweep column counts; quantities with their own primaries may hold rows beyond this,
// which HasAnyRow looks at.
size_t MinorSweepCache::GetRowCount() const { return m_sweepColumn ? m_sweepColumn->GetCount() : 0; }

int MinorSweepCache::FindRow(const postp::ValueKey& key) const { return RowKeys().Find(key); }

// Keys are made only for rows added since the last call: with 5 keys indexed and 8 rows, rows 5, 6
// and 7 are keyed now. This relies on rows never being removed or changed in place, which is why
// ReadContent and ReplaceWithPerQuantityPrimaries clear the index when they swap the sweep column.
const postp::ValueKeyIndex& MinorSweepCache::RowKeys() const {
  const size_t rows = GetRowCount();
  if (m_rowKeys.empty()) m_rowKeys.reserve(rows);
  for (size_t i = m_rowKeys.size(); i < rows; ++i)
    m_rowKeys.push_back(postp::ValueKey::FromColumnRow(*m_sweepColumn, i));
  return m_rowKeys;
}

// True even with no sweep column when a quantity, such as one with its own primary, holds values.
bool MinorSweepCache::HasAnyRow() const {
  if (GetRowCount() > 0) return true;
  for (const auto& entry : m_quantities)
    if (entry.second.values->GetCount() > 0) return true;
  return false;
}

// Without a sweep variable, row 0 stands for the single variation whenever any row exists. With
// one, a current value of 2.5 gives the row keyed 2.5; a value the variable cannot give, or one
// with no row, gives `defaultRow`.
int MinorSweepCache::GetRowForCurrentVariation(int defaultRow) const {
  if (!m_sweepVariable) return HasAnyRow() ? 0 : defaultRow;
  Value current;
  if (!m_sweepVariable->GetCurrentValue(current)) return defaultRow;
  const int row = FindRow(postp::ValueKey::FromValue(current));
  return row < 0 ? defaultRow : row;
}

// Without an own primary the key names a sweep row, which must be flagged pushed; with one, the
// primary's rows are scanned in order, up to the shorter of the primary and the flags, for a
// pushed row whose key matches.
bool MinorSweepCache::QuantityHasValueFor(const QuantityData& q, const postp::ValueKey& key) const {
  if (!q.primary) {
    const int row = FindRow(key);
    return row >= 0 && q.IsPushed(static_cast<size_t>(row));
  }
  const size_t n = std::min(q.primary->GetCount(), q.PushedRows());
  for (size_t row = 0; row < n; ++row)
    if (q.IsPushed(row) && postp::ValueKey::FromColumnRow(*q.primary, row).Matches(key)) return true;
  return false;
}

// An ID the cache lacks makes the answer true only for an empty `primary`, which asks for no rows
// at all.
bool MinorSweepCache::DoesCacheHaveValuesForQuantities(const std::set<long>& ids, const Column& primary) const {
  std::vector<const QuantityData*> quantities;
  for (long id : ids) {
    auto it = m_quantities.find(id);
    if (it == m_quantities.end()) return primary.GetCount() == 0;
    quantities.push_back(&it->second);
  }
  for (size_t i = 0; i < primary.GetCount(); ++i) {
    const postp::ValueKey key = postp::ValueKey::FromColumnRow(primary, i);
    // With no IDs, only the existence of a row for the key is checked.
    if (quantities.empty() && FindRow(key) < 0) return false;
    for (const QuantityData* q : quantities)
      if (!QuantityHasValueFor(*q, key)) return false;
  }
  return true;
}

// An empty column of `like`'s type and units made with the cache's file service; when
// CreateColumn2 gives nothing, a clone of `like`, with its rows, is used instead.
std::unique_ptr<Column> MinorSweepCache::MakeColumn(const Column& like) const {
  std::unique_ptr<Column> column(
      Column::CreateColumn2(like.GetParameterType(), like.GetUnits(), m_service, AString(), AString(), true, true));
  return column ? std::move(column) : std::unique_ptr<Column>(like.CloneColumn());
}

std::unique_ptr<Column> MinorSweepCache::CopyColumn(const Column& source) const {
  std::unique_ptr<Column> copy = MakeColumn(source);
  std::vector<unsigned> all(source.GetCount());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<unsigned>(i);
  // The copy is kept only when it started empty and the append succeeded; a clone from
  // MakeColumn's fallback already holds rows, so the source is cloned whole instead.
  if (copy->GetCount() == 0 && copy->AppendValuesAt(source, all)) return copy;
  return std::unique_ptr<Column>(source.CloneColumn());
}

size_t MinorSweepCache::FindOrAppendRow(const postp::ValueKey& key, const Column* source, size_t sourceRow,
                                        const Value* value) {
  const int found = FindRow(key);
  if (found >= 0) return static_cast<size_t>(found);
  // The first row creates the sweep column, its kind taken from the source column, else from the
  // sweep variable, else a unitless double column.
  if (!m_sweepColumn) {
    if (source) m_sweepColumn.reset(Column::CreateColumn(source->GetParameterType(), source->GetUnits()));
    if (!m_sweepColumn && m_sweepVariable)
      m_sweepColumn.reset(Column::CreateColumn(m_sweepVariable->GetParameterType(), m_sweepVariable->GetUnits()));
    if (!m_sweepColumn) m_sweepColumn.reset(Column::CreateColumn(val::kDoubleParam, Units::kNoUnit));
  }
  const size_t before = m_sweepColumn->GetCount();
  if (source) m_sweepColumn->AppendValuesAt(*source, {static_cast<unsigned>(sourceRow)});
  if (!source && value) AppendValue(*m_sweepColumn, *value);
  // When nothing was appended, an invalid entry still lengthens the column by one, so `before` is
  // always the index of the new row: with 4 rows, 4 is returned.
  if (m_sweepColumn->GetCount() == before) m_sweepColumn->AppendInvalidValues(1);
  return before;
}

// One pair per primary row; a repeated value finds the row made for its first occurrence, so
// primary {1,2,1} on an empty cache maps to {(0,0),(1,1),(0,2)}.
bool MinorSweepCache::MapMinorRows(const Column& primaryValues, RowMap& rows) {
  rows.reserve(primaryValues.GetCount());
  for (size_t i = 0; i < primaryValues.GetCount(); ++i)
    rows.emplace_back(FindOrAppendRow(postp::ValueKey::FromColumnRow(primaryValues, i), &primaryValues, i, nullptr), i);
  return true;
}

// One pair with source row 0. The sweep variable's current value is preferred, and the primary's
// first value is the fallback; with neither, false makes MergeUpdate change nothing but the tag.
bool MinorSweepCache::MapMajorRow(const Column& primaryValues, RowMap& rows) {
  Value current;
  if (m_sweepVariable && m_sweepVariable->GetCurrentValue(current)) {
    rows.emplace_back(FindOrAppendRow(postp::ValueKey::FromValue(current), nullptr, 0, &current), 0);
    return true;
  }
  if (primaryValues.GetCount() == 0) return false;
  rows.emplace_back(FindOrAppendRow(postp::ValueKey::FromColumnRow(primaryValues, 0), &primaryValues, 0, nullptr), 0);
  return true;
}

// Quantities without their own primary are lengthened to the sweep column's row count, with
// invalid values, unpushed flags and invalid orders at the new rows; own-primary quantities are
// skipped, as their rows are not sweep rows.
void MinorSweepCache::PadQuantities() {
  const size_t rows = GetRowCount();
  for (auto& entry : m_quantities) {
    QuantityData& q = entry.second;
    if (q.primary) continue;
    if (q.values->GetCount() < rows) q.values->AppendInvalidValues(rows - q.values->GetCount());
    // Flags() first expands the compact form, so the padding flags follow the explicit ones.
    if (q.PushedRows() < rows) q.Flags().resize(rows, 0);
    if (q.orders && q.orders->GetCount() < rows) q.orders->AppendInvalidValues(rows - q.orders->GetCount());
  }
}

void MinorSweepCache::AssignRows(std::unique_ptr<Column>& target, const Column& source, const RowMap& rows,
                                 std::vector<char>* pushed) const {
  const size_t rowCount = GetRowCount();
  // A missing column or a change of type starts a fresh column, and the old flags are cleared
  // since they described the old rows.
  if (!target || target->GetParameterType() != source.GetParameterType()) {
    target = MakeColumn(source);
    if (pushed) pushed->clear();
  }
  const size_t count = target->GetCount();
  if (pushed) pushed->resize(count, 0);
  RowMap given;
  given.reserve(rows.size());
  bool appendsOnly = true;  // every row lies past the column's end, in ascending order
  size_t next = count;
  for (const auto& r : rows) {
    // Pairs whose source row lies past the source's end are dropped: this is how a short column
    // leaves rows unpushed.
    if (r.second >= source.GetCount()) continue;
    // Holds while each target row is at or past the previous one plus one, starting from the
    // column's end: with 3 rows, targets {3,4,6} append, while {3,2} or a repeated target does
    // not.
    appendsOnly = appendsOnly && r.first >= next;
    next = r.first + 1;
    given.push_back(r);
  }
  if (appendsOnly) {
    // The common case, a new quantity or new rows: append in runs of consecutive rows.
    for (size_t i = 0; i < given.size();) {
      // Fills the gap before the run with invalid entries: a column of 3 rows and a run starting
      // at row 5 gets 2.
      target->AppendInvalidValues(given[i].first - target->GetCount());
      std::vector<unsigned> run;
      const size_t first = given[i].first;
      // Gathers consecutive target rows: targets 5, 6 and 7 from sources 0, 1 and 2 form one
      // append call.
      for (; i < given.size() && given[i].first == first + run.size(); ++i)
        run.push_back(static_cast<unsigned>(given[i].second));
      // A failed append is replaced by invalid entries so later rows keep their positions.
      if (!target->AppendValuesAt(source, run)) target->AppendInvalidValues(run.size());
    }
    if (target->GetCount() < rowCount) target->AppendInvalidValues(rowCount - target->GetCount());
  } else {
    // from[r]: the source row that row r takes, or -1 to keep what the row holds.
    std::vector<long> from(std::max(rowCount, count), -1);
    for (const auto& r : given) from[r.first] = static_cast<long>(r.second);
    // The column is rebuilt in runs that alternate between source rows and kept rows. With 3 rows,
    // 5 cache rows and pairs {(1,0),(4,1)}, `from` is {-1,0,-1,-1,1}: row 0 is kept, row 1 comes
    // from source row 0, row 2 is kept, row 3 becomes invalid, row 4 comes from source row 1.
    std::unique_ptr<Column> rebuilt = MakeColumn(*target);
    size_t row = 0;
    while (row < from.size()) {
      // One run of rows from the same column, appended in one call.
      const bool fromSource = from[row] >= 0;
      std::vector<unsigned> run;
      for (; row < from.size() && (from[row] >= 0) == fromSource; ++row)
        run.push_back(static_cast<unsigned>(fromSource ? from[row] : row));
      if (fromSource) {
        if (!rebuilt->AppendValuesAt(source, run)) rebuilt->AppendInvalidValues(run.size());
        continue;
      }
      // Kept rows ascend, so the ones below the old count form a prefix of the run; the rest are
      // new to this column and become invalid.
      const size_t kept = std::count_if(run.begin(), run.end(), [&](unsigned r) { return r < count; });
      if (kept > 0) rebuilt->AppendValuesAt(*target, std::vector<unsigned>(run.begin(), run.begin() + kept));
      rebuilt->AppendInvalidValues(run.size() - kept);
    }
    // The old column is destroyed here, so pointers to it taken before this call no longer hold.
    target = std::move(rebuilt);
  }
  if (!pushed) return;
  // Rows given now are flagged pushed; others keep their earlier flags, or stay 0 when the column
  // was started afresh.
  pushed->resize(target->GetCount(), 0);
  for (const auto& r : given) (*pushed)[r.first] = 1;
}

void MinorSweepCache::Update(Column& primaryValues, bool majorPrimary, const std::vector<long>& ids,
                             const std::vector<const Column*>& values, const AString& tag) {
  MergeUpdate(primaryValues, majorPrimary, ids, values, nullptr, tag);
}

void MinorSweepCache::MergeUpdate(const Column& primaryValues, bool majorPrimary, const std::vector<long>& ids,
                                  const std::vector<const Column*>& values,
                                  const std::map<long, const CharColumn*>* orders, const AString& tag) {
  // The tag is taken even when no row can be mapped.
  m_tag = tag;
  RowMap rows;
  if (!(majorPrimary ? MapMajorRow(primaryValues, rows) : MapMinorRows(primaryValues, rows))) return;
  // IDs and columns pair by position, up to the shorter list.
  const size_t n = std::min(ids.size(), values.size());
  for (size_t j = 0; j < n; ++j) {
    if (!values[j]) continue;
    QuantityData& q = m_quantities[ids[j]];
    // An ID with its own primary loses its values, since its rows do not correspond to sweep rows.
    if (q.primary) q = QuantityData();  // it joins the common rows afresh
    AssignRows(q.values, *values[j], rows, &q.Flags());
    if (!orders) continue;
    auto order = orders->find(ids[j]);
    if (order == orders->end() || !order->second) continue;
    // Orders are merged with the same row map but carry no flags of their own.
    AssignRows(q.orders, *order->second, rows, nullptr);
  }
  PadQuantities();
}

void MinorSweepCache::ReplaceWithPerQuantityPrimaries(const Column& commonPrimary, const std::vector<long>& ids,
                                                      const std::map<long, Column*>& primaries,
                                                      const std::vector<const Column*>& values, const AString& tag) {
  m_tag = tag;
  // The sweep column and its key index are cleared together, since RowKeys only adds keys and
  // assumes earlier rows unchanged.
  m_sweepColumn.reset();
  m_rowKeys.clear();
  // An empty common primary leaves no sweep column, so GetRowCount is 0.
  if (commonPrimary.GetCount() > 0) m_sweepColumn.reset(commonPrimary.CloneColumn());
  const size_t n = std::min(ids.size(), values.size());
  for (size_t j = 0; j < n; ++j) {
    if (!values[j]) continue;
    QuantityData q;
    q.values = CopyColumn(*values[j]);
    // Every copied row counts as pushed, stored in the compact form.
    q.allPushed = q.values->GetCount();
    auto primary = primaries.find(ids[j]);
    if (primary != primaries.end() && primary->second) q.primary.reset(primary->second->CloneColumn());
    // Replaces any earlier data of this ID; IDs not listed keep theirs.
    m_quantities[ids[j]] = std::move(q);
  }
}

void MinorSweepCache::WriteToBlock(io::CBlock& block, postp::MinorCacheColumns* columns) const {
  block << io::CBlock_named_value(kKindKey, io::CBlock_value(static_cast<int>(m_kind)));
  // The variable is written by name, empty for none; the reader resolves the name back.
  block << io::CBlock_named_value(kSweepVariableKey, io::CBlock_value(m_sweepVariable ? m_sweepVariable->GetName()
                                                                                      : AString()));
  block << io::CBlock_named_value(kTagKey, io::CBlock_value(m_tag));
  // No sweep column block is written while the cache has no rows.
  if (m_sweepColumn) WriteColumnBlock(block, kSweepColumnBlock, *m_sweepColumn, columns);
  for (const auto& entry : m_quantities) {
    const QuantityData& q = entry.second;
    io::CBlock quantity(kQuantityBlock);
    quantity << io::CBlock_named_value(kIDKey, io::CBlock_value(entry.first));
    WriteColumnBlock(quantity, kValuesBlock, *q.values, columns);
    if (q.orders) WriteColumnBlock(quantity, kInterpBlock, *q.orders, columns);
    if (q.primary) WriteColumnBlock(quantity, kPrimaryBlock, *q.primary, columns);
    // Flags are written only when some row is unpushed; the compact form and all-ones flags write
    // none, and the reader then takes every row as pushed.
    if (std::find(q.pushed.begin(), q.pushed.end(), 0) != q.pushed.end()) {
      // The table refers to the column until the file is made.
      auto pushed = std::make_unique<CharColumn>();
      for (char p : q.pushed) pushed->GetValues().push_back(p);
      WriteColumnBlock(quantity, kPushedBlock, *pushed, columns);
      // With a table the block only refers to the column, so ownership moves to the table; without
      // one the data was written inline and the column is freed at scope end.
      if (columns) columns->Keep(std::move(pushed));
    }
    block << std::move(quantity);
  }
}

bool MinorSweepCache::ReadKind(const io::CBlock& block, Kind& kind, AString& error) {
  int number = -1;
  const io::CBlock_named_value* kindValue = block.FindNamedValue(kKindKey);
  // Accepts only the numbers between kRegular and kDoubleSpecial, that is 0, 1 and 2.
  if (!kindValue || !kindValue->GetValue().Query(number) || number < kRegular || number > kDoubleSpecial) {
    error = L"SweepCache: \"Kind\" missing or not 0, 1 or 2";
    return false;
  }
  kind = static_cast<Kind>(number);
  return true;
}

bool MinorSweepCache::ReadContent(const io::CBlock& block, AString& error,
                                  const postp::MinorCacheColumns* columns) {
  // An absent tag reads as empty; only a tag that is present and not a text is damage.
  AString tag;
  const io::CBlock_named_value* tagValue = block.FindNamedValue(kTagKey);
  if (tagValue && !tagValue->GetValue().Query(tag)) {
    error = L"SweepCache: \"Tag\" is not a text";
    return false;
  }
  m_tag = tag;
  // The sweep column is about to be replaced, so its key index must be rebuilt from scratch.
  m_rowKeys.clear();
  // A missing SweepColumn leaves the cache without rows and is not an error; only a set `error`
  // stops the read.
  m_sweepColumn = ReadColumnBlock(block, kSweepColumnBlock, L"SweepCache", error, columns);
  if (!error.empty()) return false;
  // Only child blocks named "Quantity" are read; other items are passed over.
  for (size_t i = 0; i < block.GetNumItems(); ++i) {
    const io::CBlock* quantity = block.GetBlock(i);
    if (!quantity || quantity->GetName() != kQuantityBlock) continue;
    long id = 0;
    const io::CBlock_named_value* idValue = quantity->FindNamedValue(kIDKey);
    if (!idValue || !idValue->GetValue().Query(id)) {
      error = L"Quantity: \"ID\" missing or not an integer";
      return false;
    }
    const AString where = AString::Format(L"Quantity %d", id);
    // The check runs against quantities already held, so this is meant for a cache that starts
    // empty.
    if (m_quantities.count(id)) {
      error = where + L": the ID is there twice";
      return false;
    }
    QuantityData q;
    // Values and orders are made file-managed with the cache's service; the own primary and the
    // flags are not.
    q.values = ReadColumnBlock(*quantity, kValuesBlock, where, error, columns, m_service);
    // Each step runs only while no error is set, so the message names the first damaged block.
    if (error.empty() && !q.values) error = where + L": \"ValuesCol\" missing";
    if (error.empty()) q.orders = ReadColumnBlock(*quantity, kInterpBlock, where, error, columns, m_service);
    if (error.empty()) q.primary = ReadColumnBlock(*quantity, kPrimaryBlock, where, error, columns);
    std::unique_ptr<Column> pushed;
    if (error.empty()) pushed = ReadColumnBlock(*quantity, kPushedBlock, where, error, columns);
    if (!error.empty()) return false;
    // The values column sets the row count, which the orders and the flags must match.
    const size_t rows = q.values->GetCount();
    if (q.orders && (!q.orders->GetCharColumn() || q.orders->GetCount() != rows)) {
      error = where + L": \"InterpCol\" is not a character column of one order per row";
      return false;
    }
    if (pushed && (!pushed->GetCharColumn() || pushed->GetCount() != rows)) {
      error = where + L": \"PushedCol\" is not a character column of one flag per row";
      return false;
    }
    // Like pushed columns, kept with the cache's file service (the binary form made them so).
    if (!columns) {
      // Text-form columns are copied into columns made with the cache's file service.
      q.values = CopyColumn(*q.values);
      if (q.orders) q.orders = CopyColumn(*q.orders);
    }
    if (pushed) {
      q.pushed.reserve(rows);
      // Any nonzero stored flag becomes 1.
      for (char p : pushed->GetCharColumn()->GetValues()) q.pushed.push_back(p != 0);
    } else
      q.allPushed = rows;
    m_quantities[id] = std::move(q);
  }
  return true;
}
