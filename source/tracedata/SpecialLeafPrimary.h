// The points of a special leaf, and where each quantity's own rows lie among them.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

class Column;
class MinorSweepCache;

namespace rep {

// A cache whose quantities share its sweep column (the common case) gives that column and no row
// maps: every quantity reads the row of the point. When some of `ids` hold their own primary
// values, the points are those of the sweep column and of every own primary, each once, ascending
// when they are numbers; each quantity then reads, at each point, its own row for that value.
class SpecialLeafPrimary {
public:
  SpecialLeafPrimary(const MinorSweepCache* cache, const std::set<long>& ids);
  ~SpecialLeafPrimary();
  SpecialLeafPrimary(const SpecialLeafPrimary&) = delete;
  SpecialLeafPrimary& operator=(const SpecialLeafPrimary&) = delete;

  // Null when the cache holds no primary values for the IDs.
  const Column* GetColumn() const { return m_column; }
  // Per quantity ID, its row at each point, -1 where its values do not reach that point; null
  // when every quantity reads the row of the point.
  const std::map<long, std::vector<int>>* GetRows() const { return m_rows.empty() ? nullptr : &m_rows; }
  // The quantity's entries of `source` at the points, invalid where it has none; null when the
  // quantity reads the row of the point (`source` serves as it is).
  std::unique_ptr<Column> RowsAtPoints(long id, const Column& source) const;

private:
  const Column* m_column = nullptr;  // the cache's sweep column or m_merged
  std::unique_ptr<Column> m_merged;
  std::map<long, std::vector<int>> m_rows;
};

}  // namespace rep
