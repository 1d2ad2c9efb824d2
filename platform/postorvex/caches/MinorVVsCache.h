// The cached quantity values of one major variation of a solution: per sweep variable, a
// connectivity over the minor variables whose points hold MinorSweepCache objects. It writes
// and reads its own file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orvex/core/AString.h"
#include "orvex/core/OrvexApi.h"
#include "postorvex/connectivity/VVLeafData.h"

class ConnectedVVObject;
class IManagedFileService;
class Variable;
namespace io {
class CBlock;
}  // namespace io
namespace postp {
class MinorCacheColumns;
}  // namespace postp

// File form: binary (postorvex/caches/MinorCacheBinary.h) around this block, whose column blocks
// then refer to the file's columns; files of block text, the older form, still read. The block:
//   MinorVVsCache { FormatVersion = 1
//     SaveTag = "the tag of the save that wrote it"; MajorVariation = "the variation key its header
//       names it for" (both absent in files of untagged saves, older ones among them)
//     SweepConnectivity { SweepVariable = "name" ("" for none); Variables = [level names, list order]
//       Point { Variation = "variation key of the point"; SweepCache { the sweep cache } } } }
// Sweep cache: Kind (0 regular, 1 special, 2 double special), SweepVariable, Tag, SweepColumn
// (absent when none), and per quantity Quantity { ID; ValuesCol; InterpCol, PrimaryCol and
// PushedCol when present }. Columns are in their block form.
class POSTORVEX_API MinorVVsCache : public VVLeafData {
public:
  explicit MinorVVsCache(IManagedFileService* service);
  // Deletes its sweep connectivities and their sweep caches.
  ~MinorVVsCache() override;
  MinorVVsCache(const MinorVVsCache&) = delete;
  MinorVVsCache& operator=(const MinorVVsCache&) = delete;

  // A null sweep variable is a valid key. Null when none was added.
  ConnectedVVObject* GetConnectivityForSweepVar(const Variable* sweepVariable) const;
  // Takes ownership. One already there for the variable is deleted with its sweep caches.
  void AddConnectivityForSweepVar(const Variable* sweepVariable, ConnectedVVObject* connectivity);
  // In the order added.
  size_t GetNumSweepConnectivities() const { return m_sweeps.size(); }

  // Every ID held by any sweep cache, ascending, once each.
  void GetQuantityIDs(std::list<long>& out) const;
  // Drops that ID's columns from every sweep cache.
  void InvalidateQuantityData(long id);
  // Drops all data and deletes the file it wrote; counted (GetInvalidateCount).
  void Invalidate();

  // The largest file this cache writes; a larger one is refused unread.
  static constexpr size_t kLargestFile = size_t(4) << 30;
  // kLargestFile, or the lower limit of a LargestFileScope that is open.
  static size_t GetLargestFile();
  // Lowers the largest file while it lives, so that a refusal is seen without gigabytes on disk.
  class LargestFileScope {
  public:
    explicit LargestFileScope(size_t bytes);
    ~LargestFileScope();
    LargestFileScope(const LargestFileScope&) = delete;
    LargestFileScope& operator=(const LargestFileScope&) = delete;

  private:
    size_t m_prev;  // put back when the scope ends
    size_t m_mine;
  };

  // Names the file once through the service (folder "svcache", prefix "MVC") and writes it.
  // False when there is no service, no name can be made or the file cannot be written.
  bool Write();
  // Takes `name`, a file just made for this cache that nothing names yet, and writes it there
  // directly: a write cut short leaves only that name, for its maker to remove.
  bool WriteToFreshFile(const AString& name);
  const AString& GetCacheFile() const { return m_file; }
  void SetCacheFile(const AString& name) { m_file = name; }
  // What ties the file to the save that wrote it, so that a reader never takes another save's file
  // of the same name for its own: the save's tag and the major variation its header names the file
  // for. Written into the file when the tag is not empty; empty after reading an untagged file.
  void SetSaveStamp(const AString& tag, const AString& majorVariation);
  const AString& GetSaveTag() const { return m_saveTag; }
  const AString& GetMajorVariation() const { return m_majorVariation; }
  // Whether a quantity ID is one the reader knows: a file that holds any other is refused.
  using KnownQuantity = std::function<bool(long id)>;

  // Reads the named file; variables are resolved by name in the current name spaces and among
  // the intrinsic variables. False, and nothing changed, on any failure; `error` then says what.
  bool Read(AString* error = nullptr, const KnownQuantity& known = KnownQuantity());

  // The file's bytes, and reading them (what Read does after the file is read): binary, or the
  // older block text.
  void WriteToBytes(std::string& out) const;
  bool ReadFromBytes(const char* data, size_t size, AString* error = nullptr,
                     const KnownQuantity& known = KnownQuantity());
  // The block of the file, and reading one; with `columns`, column blocks refer to its columns.
  void WriteToBlock(io::CBlock& block, postp::MinorCacheColumns* columns = nullptr) const;
  bool ReadFromBlock(const io::CBlock& block, AString* error = nullptr,
                     const postp::MinorCacheColumns* columns = nullptr, const KnownQuantity& known = KnownQuantity());

  // Invalidations since the last test reset, and caches now alive.
  static size_t GetInvalidateCount();
  static size_t GetInstanceCount();

private:
  struct SweepEntry {
    const Variable* sweepVariable;                // not owned
    std::unique_ptr<ConnectedVVObject> connectivity;  // its data are the sweep caches, owned here
  };
  static void DeleteSweepCaches(const ConnectedVVObject& connectivity);
  void Clear();
  void DeleteFile();
  bool WriteFile(bool fresh);

  IManagedFileService* m_service;  // not owned; may be null
  std::vector<SweepEntry> m_sweeps;  // in the order added, so the file keeps one order
  AString m_file;                  // name of its file, without path; empty until written or set
  AString m_saveTag;               // see SetSaveStamp
  AString m_majorVariation;
};
