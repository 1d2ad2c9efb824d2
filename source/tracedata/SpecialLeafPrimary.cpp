/*
 * Builds the points for a special leaf from a minor-sweep cache. When none of the IDs has a
 * primary column of its own, the points are the cache's sweep column as it is, and no row maps are
 * kept. Otherwise the points form a merged column that holds each distinct value of the sweep
 * column and of every own primary once. The constructor also records, for each quantity whose rows
 * differ from the point index, its row at every point. RowsAtPoints uses those rows to rebuild a
 * quantity's column aligned with the points.
 */
#include "tracedata/SpecialLeafPrimary.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "postorvex/caches/MinorSweepCache.h"
#include "postorvex/columns/Column.h"
#include "postorvex/connectivity/PostpValueKey.h"
#include "postorvex/connectivity/PostpValueKeyIndex.h"

namespace rep {

namespace {

// The clone keeps the source's column type and unit, so entries of same-typed columns can be
// appended to it.
std::unique_ptr<Column> EmptyLike(const Column& column) {
  std::unique_ptr<Column> empty(column.CloneColumn());
  empty->ClearValues();
  return empty;
}

// One key per row, in row order, so Find on the result answers a row index of `column`, or -1.
postp::ValueKeyIndex KeysOf(const Column& column) {
  postp::ValueKeyIndex keys;
  keys.reserve(column.GetCount());
  for (size_t i = 0; i < column.GetCount(); ++i) keys.push_back(postp::ValueKey::FromColumnRow(column, i));
  return keys;
}

// NaN (an invalid entry) sorts last.
bool Below(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

}  // namespace

SpecialLeafPrimary::SpecialLeafPrimary(const MinorSweepCache* cache, const std::set<long>& ids) {
  if (!cache) return;
  const Column* sweep = cache->GetSweepColumn();
  m_column = sweep;
  std::vector<const Column*> sources;
  if (sweep) sources.push_back(sweep);
  for (long id : ids)
    if (const Column* own = cache->GetQuantityPrimary(id)) sources.push_back(own);
  // Only the sweep column (or nothing) was found: the sweep column serves as the points and m_rows
  // stays empty.
  if (sources.size() == (sweep ? 1u : 0u)) return;

  // Each value once, in the order first met.
  postp::ValueKeyIndex keys;
  std::vector<std::pair<const Column*, unsigned>> entries;
  for (const Column* source : sources)
    for (size_t i = 0; i < source->GetCount(); ++i) {
      const postp::ValueKey key = postp::ValueKey::FromColumnRow(*source, i);
      // A value already met in an earlier source is skipped, so a value in both the sweep column
      // and an own primary becomes one point, taken from the sweep column.
      if (keys.Find(key) >= 0) continue;
      keys.push_back(key);
      entries.emplace_back(source, static_cast<unsigned>(i));
    }
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  bool numbers = true;
  // Sorting happens only when every key is a real, non-text number; text or complex keys keep the
  // order first met.
  for (size_t k = 0; k < keys.size() && numbers; ++k) numbers = !keys[k].isText && keys[k].si.imag() == 0.0;
  // The sort is stable, so equal values keep first-met order, and NaN keys go last. Example: sweep
  // 1, 3 and own primary 2, 3 give keys 1, 3, 2, and the order becomes 1, 2, 3.
  if (numbers)
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Below(keys[a].si.real(), keys[b].si.real()); });
  m_merged = EmptyLike(*sources.front());
  std::vector<postp::ValueKey> points;
  for (size_t k : order) {
    // A row that cannot be copied becomes one invalid entry, so merged row k still matches
    // points[k].
    if (!m_merged->AppendValuesAt(*entries[k].first, {entries[k].second})) m_merged->AppendInvalidValues(1);
    points.push_back(keys[k]);
  }
  m_column = m_merged.get();

  // Quantities without a primary of their own all have the sweep column's rows: keyed once.
  const postp::ValueKeyIndex sweepKeys = sweep ? KeysOf(*sweep) : postp::ValueKeyIndex();
  for (long id : ids) {
    // IDs the cache does not hold get no row map and read the row of the point.
    if (!cache->HasQuantity(id)) continue;
    const Column* own = cache->GetQuantityPrimary(id);
    const Column* rowsOf = own ? own : sweep;
    std::vector<int> rows(points.size(), -1);
    if (rowsOf) {
      const postp::ValueKeyIndex ownKeys = own ? KeysOf(*own) : postp::ValueKeyIndex();
      const postp::ValueKeyIndex& index = own ? ownKeys : sweepKeys;
      for (size_t p = 0; p < points.size(); ++p) rows[p] = index.Find(points[p]);
    }
    // A map equal to 0..n-1 over a column of exactly n rows is the identity and is dropped.
    // Example: points 1, 2, 3 from sweep 1, 2, 3 give rows 0, 1, 2 (dropped), while an own primary
    // holding only 2 gives -1, 0, -1 (kept).
    bool same = rowsOf && rowsOf->GetCount() == rows.size();
    for (size_t p = 0; p < rows.size() && same; ++p) same = rows[p] == static_cast<int>(p);
    if (!same) m_rows[id] = std::move(rows);
  }
}

SpecialLeafPrimary::~SpecialLeafPrimary() = default;

std::unique_ptr<Column> SpecialLeafPrimary::RowsAtPoints(long id, const Column& source) const {
  auto it = m_rows.find(id);
  if (it == m_rows.end()) return nullptr;
  std::unique_ptr<Column> out = EmptyLike(source);
  std::vector<unsigned> run;
  // Consecutive valid rows are copied in one AppendValuesAt call; if that call fails, the run
  // becomes as many invalid entries, so the output keeps one entry per point.
  auto flush = [&] {
    if (!run.empty() && !out->AppendValuesAt(source, run)) out->AppendInvalidValues(run.size());
    run.clear();
  };
  for (int row : it->second) {
    // A -1 row, or a row past the end of `source`, ends the current run and adds one invalid entry
    // in its place.
    if (row >= 0 && static_cast<size_t>(row) < source.GetCount()) {
      run.push_back(static_cast<unsigned>(row));
      continue;
    }
    flush();
    out->AppendInvalidValues(1);
  }
  flush();
  return out;
}

}  // namespace rep
