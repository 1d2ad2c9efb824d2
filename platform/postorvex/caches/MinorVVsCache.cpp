/*
 * Keeps, per sweep variable, a connectivity tree whose leaf data are MinorSweepCache objects, one
 * per variation point, and saves them to one file in the service's cache directory. WriteToBlock
 * builds the block tree, and WriteToBytes encodes it in the binary form with a MinorCacheColumns
 * table. Write and WriteToFreshFile save those bytes under a size limit that LargestFileScope can
 * lower for a while. Read loads the whole file into word-aligned memory, and ReadFromBytes picks
 * the text or binary form. ReadFromBlock parses into a ReadState that replaces the current content
 * only when every part parsed; names resolve in the variable name space open at that time.
 */
#include "postorvex/caches/MinorVVsCache.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <set>

#include "orvex/core/Assert.h"
#include "orvex/core/IManagedFileService.h"
#include "orvex/core/TestHooks.h"
#include "orvex/io/BlockFile.h"
#include "orvex/io/LongFileName.h"
#include "orvex/io/SavedFile.h"
#include "orvex/io/TokenStream.h"
#include "orvex/values/Value.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableNameSpace.h"
#include "orvex/values/VariableValues.h"
#include "orvex/values/VariableValuesContext.h"
#include "postorvex/caches/MinorCacheBinary.h"
#include "postorvex/caches/MinorSweepCache.h"
#include "postorvex/caches/MinorSweepCacheFactory.h"
#include "postorvex/connectivity/CompositeVVObject.h"
#include "postorvex/connectivity/ConnectedVVObject.h"

namespace {

// Counts Invalidate calls; the test hook registered below resets it to 0.
size_t s_invalidations = 0;
size_t s_instances = 0;

void ResetInvalidations() { s_invalidations = 0; }

// Registered during static initialization; the constructor names this flag so that it is
// referenced.
const bool s_registered = orvex::test::RegisterGlobalState({"minor caches", &ResetInvalidations, nullptr});

// The size limit for writing and reading a cache file; only LargestFileScope changes it.
size_t s_largestFile = MinorVVsCache::kLargestFile;

void ResetLargestFile() { s_largestFile = MinorVVsCache::kLargestFile; }

// Test check: an empty text means the limit is at its default; otherwise the limit is put back and
// the message names the scope left open.
std::string LargestFileLowered() {
  if (s_largestFile == MinorVVsCache::kLargestFile) return std::string();
  ResetLargestFile();
  return "MinorVVsCache::LargestFileScope still open";
}

const bool s_registeredLargest =
    orvex::test::RegisterGlobalState({"minor cache file limit", &ResetLargestFile, &LargestFileLowered});

// Directory and file prefix of cache files, then the keys of the top block, which WriteToBlock
// writes and ReadFromBlock expects.
const wchar_t kDirectory[] = L"svcache";
const wchar_t kPrefix[] = L"MVC";
const wchar_t kTopBlock[] = L"MinorVVsCache";
const wchar_t kFormatKey[] = L"FormatVersion";
const int kFormatVersion = 1;
const wchar_t kSaveTagKey[] = L"SaveTag";
const wchar_t kMajorVariationKey[] = L"MajorVariation";
const wchar_t kSweepBlock[] = L"SweepConnectivity";
const wchar_t kSweepVariableKey[] = L"SweepVariable";
const wchar_t kVariablesVec[] = L"Variables";
const wchar_t kPointBlock[] = L"Point";
const wchar_t kVariationKey[] = L"Variation";
const wchar_t kSweepCacheBlock[] = L"SweepCache";

// A name of the file: resolved in the current name spaces, then among the intrinsic variables.
Variable* ResolveName(const AString& name) {
  // The open name space resolves first; with no space open, or when it finds nothing, the
  // intrinsic variables are searched, so the result depends on which space is current when the
  // file is read.
  const VariableNameSpace* ns = VariableNameSpace::GetCurrent();
  Variable* v = ns ? ns->ResolveVariable(name) : nullptr;
  return v ? v : Variable::FindIntrinsic(name);
}

bool ReadText(const io::CBlock& block, const wchar_t* key, AString& out) {
  const io::CBlock_named_value* nv = block.FindNamedValue(key);
  return nv && nv->GetValue().Query(out);
}

// A key that may be absent (empty then) but when present is a text.
bool ReadOptionalText(const io::CBlock& block, const wchar_t* key, AString& out, AString& error) {
  // Cleared first so that an absent key leaves an empty text.
  out.clear();
  if (!block.FindNamedValue(key) || ReadText(block, key, out)) return true;
  error = AString(L"\"") + key + L"\" is not a text";
  return false;
}

// The sweep caches and connectivities read so far; they become the cache's only on success.
struct ReadState {
  // Trees and caches parsed so far stay owned here; when reading fails they are freed with this
  // state, and on success ReadFromBlock moves the trees and releases the caches.
  std::vector<std::pair<const Variable*, std::unique_ptr<ConnectedVVObject>>> sweeps;
  std::vector<std::unique_ptr<MinorSweepCache>> caches;
  const MinorVVsCache::KnownQuantity* known = nullptr;  // null or empty: every ID is taken
};

// The point's variation names exactly the tree's variables, each with a value that no other
// variable changes.
bool ReadVariation(const io::CBlock& point, const ConnectedVVObject& tree, VariableValues& variation,
                   AString& error) {
  // The key is resolved against the current name space; for tree variables {a, b}, a key with
  // constant values for a and b passes, while one missing b, adding c, or giving a value some
  // other variable changes fails.
  AString key;
  if (!ReadText(point, kVariationKey, key)) {
    error = L"\"Variation\" missing or not a text";
    return false;
  }
  const int pairs = VariableValues::ResolveVariationKey(variation, key, VariableNameSpace::GetCurrent(), false);
  const std::vector<Variable*>& levels = tree.GetVariables();
  bool ok = static_cast<size_t>(pairs) == levels.size() && variation.size() == levels.size();
  for (const Variable* v : levels) ok = ok && variation.HasVariable(v);
  for (const auto& entry : variation.GetVariableValueMap()) ok = ok && entry.second.IsConstant();
  if (!ok) error = L"\"Variation\" " + key + L" does not give a value to each variable of the connectivity";
  return ok;
}

bool ReadPoint(const io::CBlock& point, const Variable* sweepVariable, ConnectedVVObject& tree,
               IManagedFileService* service, ReadState& state, AString& error,
               const postp::MinorCacheColumns* columns) {
  VariableValues variation;
  if (!ReadVariation(point, tree, variation, error)) return false;
  const io::CBlock* block = point.FindBlock(kSweepCacheBlock);
  if (!block) {
    error = L"\"SweepCache\" missing";
    return false;
  }
  AString name;
  const bool named = ReadText(*block, kSweepVariableKey, name);
  // The sweep cache's own SweepVariable must resolve to the connectivity's variable; an empty name
  // matches only a connectivity with none.
  if (!named || (name.empty() ? nullptr : ResolveName(name)) != sweepVariable) {
    error = L"SweepCache: \"SweepVariable\" differs from the connectivity's";
    return false;
  }
  // The factory reads the cache's kind and builds a cache of that kind.
  std::unique_ptr<MinorSweepCache> cache = MinorSweepCacheFactory::ReadFromBlock(*block, sweepVariable, service, error, columns);
  if (!cache) return false;
  long unknown = 0;
  // IDs are checked only when a non-empty `known` is given.
  if (state.known && *state.known && !cache->AllQuantityIDs(*state.known, unknown)) {
    error = AString::Format(L"quantity ID %ld is unknown", unknown);
    return false;
  }
  // The point is looked up and added at the current variation values, which `current` holds as
  // `variation` for this scope; a second point with the same variation is refused.
  VariableValuesContext current(variation);
  if (tree.GetLeafDataAtCurrVarVals()) {
    error = L"two points at " + variation.GetVariationKey(true);
    return false;
  }
  // The cache becomes the tree's data at this point while `state` keeps owning it.
  tree.AddPointAtCurrVarVals(cache.get(), false);
  state.caches.push_back(std::move(cache));
  return true;
}

bool ReadSweep(const io::CBlock& sweep, IManagedFileService* service, ReadState& state, AString& error,
               const postp::MinorCacheColumns* columns) {
  AString name;
  if (!ReadText(sweep, kSweepVariableKey, name)) {
    error = L"\"SweepVariable\" missing or not a text";
    return false;
  }
  // An empty name means no sweep variable; a non-empty name must resolve.
  const Variable* sweepVariable = name.empty() ? nullptr : ResolveName(name);
  if (!name.empty() && !sweepVariable) {
    error = L"unknown variable \"" + name + L"\"";
    return false;
  }
  // One connectivity per sweep variable, a missing variable included.
  for (const auto& entry : state.sweeps) {
    if (entry.first != sweepVariable) continue;
    error = L"two connectivities for \"" + name + L"\"";
    return false;
  }
  const io::CBlock_vec* names = sweep.FindVec(kVariablesVec);
  if (!names) {
    error = L"\"Variables\" missing";
    return false;
  }
  std::vector<Variable*> levels;
  // Each item must resolve to a variable not already listed; items are numbered from 1 in the
  // message.
  for (size_t i = 0; i < names->GetCount(); ++i) {
    AString level;
    Variable* v = names->GetItem(i).Query(level) ? ResolveName(level) : nullptr;
    if (!v || std::find(levels.begin(), levels.end(), v) != levels.end()) {
      error = L"\"Variables\": item " + AString::Format(L"%d", i + 1) + L" is not a variable of its own";
      return false;
    }
    levels.push_back(v);
  }
  std::unique_ptr<ConnectedVVObject> tree(ConnectedVVObject::CreateConnectedVVObject(levels));
  size_t points = 0;
  // Only "Point" children count; numbered from 1, they prefix the error, as in "Point 3:
  // SweepCache: ..." inside "SweepConnectivity 2: ".
  for (size_t i = 0; i < sweep.GetNumItems(); ++i) {
    const io::CBlock* point = sweep.GetBlock(i);
    if (!point || point->GetName() != kPointBlock) continue;
    ++points;
    if (ReadPoint(*point, sweepVariable, *tree, service, state, error, columns)) continue;
    error = AString::Format(L"Point %d: ", points) + error;
    return false;
  }
  // The tree joins the state only after all its points were read.
  state.sweeps.emplace_back(sweepVariable, std::move(tree));
  return true;
}

}  // namespace

MinorVVsCache::MinorVVsCache(IManagedFileService* service) : m_service(service) {
  (void)s_registered;
  ++s_instances;
}

MinorVVsCache::~MinorVVsCache() {
  // Clear deletes the leaf caches before the trees go.
  Clear();
  --s_instances;
}

size_t MinorVVsCache::GetInvalidateCount() { return s_invalidations; }

size_t MinorVVsCache::GetInstanceCount() { return s_instances; }

// Deletes every leaf data of the tree; the tree itself is freed by its owner, after this call.
void MinorVVsCache::DeleteSweepCaches(const ConnectedVVObject& connectivity) {
  std::list<VVLeafData*> caches;
  connectivity.GetAllData(caches);
  for (VVLeafData* cache : caches) delete cache;
}

void MinorVVsCache::Clear() {
  for (SweepEntry& entry : m_sweeps) DeleteSweepCaches(*entry.connectivity);
  m_sweeps.clear();
}

ConnectedVVObject* MinorVVsCache::GetConnectivityForSweepVar(const Variable* sweepVariable) const {
  for (const SweepEntry& entry : m_sweeps)
    if (entry.sweepVariable == sweepVariable) return entry.connectivity.get();
  return nullptr;
}

// Takes ownership of `connectivity`. Passing the tree already held does nothing, so it is not
// deleted; a different tree replaces the old one, whose caches are deleted first.
void MinorVVsCache::AddConnectivityForSweepVar(const Variable* sweepVariable, ConnectedVVObject* connectivity) {
  for (SweepEntry& entry : m_sweeps) {
    if (entry.sweepVariable != sweepVariable) continue;
    if (entry.connectivity.get() == connectivity) return;
    DeleteSweepCaches(*entry.connectivity);
    entry.connectivity.reset(connectivity);
    return;
  }
  m_sweeps.push_back({sweepVariable, std::unique_ptr<ConnectedVVObject>(connectivity)});
}

// Union over all caches: ascending and without duplicates, appended to `out`. Leaf data that are
// not MinorSweepCache objects are skipped.
void MinorVVsCache::GetQuantityIDs(std::list<long>& out) const {
  std::set<long> ids;
  std::vector<long> some;
  for (const SweepEntry& entry : m_sweeps) {
    std::list<VVLeafData*> caches;
    entry.connectivity->GetAllData(caches);
    for (VVLeafData* data : caches) {
      const auto* cache = dynamic_cast<const MinorSweepCache*>(data);
      if (!cache) continue;
      some.clear();
      cache->GetQuantityIDs(some);
      ids.insert(some.begin(), some.end());
    }
  }
  out.insert(out.end(), ids.begin(), ids.end());
}

// Drops the ID in every cache held in memory; the file is not touched.
void MinorVVsCache::InvalidateQuantityData(long id) {
  for (const SweepEntry& entry : m_sweeps) {
    std::list<VVLeafData*> caches;
    entry.connectivity->GetAllData(caches);
    for (VVLeafData* data : caches)
      if (auto* cache = dynamic_cast<MinorSweepCache*>(data)) cache->InvalidateQuantityData(id);
  }
}

// Counts the call, empties the memory and removes the file.
void MinorVVsCache::Invalidate() {
  ++s_invalidations;
  Clear();
  DeleteFile();
}

// Does nothing without a file name or a service; the removal's result is ignored, and the name is
// cleared so the next Write makes a new one.
void MinorVVsCache::DeleteFile() {
  if (m_file.empty() || !m_service) return;
  LongFileName path;
  m_service->GetFullPath(path, kDirectory, m_file);
  std::remove(path.ToNarrow().c_str());
  m_file.clear();
}

void MinorVVsCache::SetSaveStamp(const AString& tag, const AString& majorVariation) {
  m_saveTag = tag;
  m_majorVariation = majorVariation;
}

void MinorVVsCache::WriteToBlock(io::CBlock& block, postp::MinorCacheColumns* columns) const {
  block.SetName(kTopBlock);
  block << io::CBlock_named_value(kFormatKey, io::CBlock_value(kFormatVersion));
  // SaveTag and MajorVariation are written together and only with a non-empty tag; the reader
  // takes their absence as empty texts.
  if (!m_saveTag.empty()) {
    block << io::CBlock_named_value(kSaveTagKey, io::CBlock_value(m_saveTag));
    block << io::CBlock_named_value(kMajorVariationKey, io::CBlock_value(m_majorVariation));
  }
  for (const SweepEntry& entry : m_sweeps) {
    io::CBlock sweep(kSweepBlock);
    sweep << io::CBlock_named_value(kSweepVariableKey,
                                    io::CBlock_value(entry.sweepVariable ? entry.sweepVariable->GetName() : AString()));
    io::CBlock_vec names(kVariablesVec);
    for (const Variable* v : entry.connectivity->GetVariables()) names << v->GetName();
    sweep << std::move(names);
    for (const CompositeVVObject* point : entry.connectivity->GetPoints()) {
      // Points whose data are not MinorSweepCache objects are not written.
      const auto* cache = dynamic_cast<const MinorSweepCache*>(entry.connectivity->GetDataForCompVVObject(point));
      if (!cache) continue;
      io::CBlock pointBlock(kPointBlock);
      // The variation key text that ReadVariation resolves back.
      pointBlock << io::CBlock_named_value(kVariationKey, io::CBlock_value(point->GetVariableValues().GetVariationKey(true)));
      io::CBlock cacheBlock(kSweepCacheBlock);
      cache->WriteToBlock(cacheBlock, columns);
      pointBlock << std::move(cacheBlock);
      sweep << std::move(pointBlock);
    }
    block << std::move(sweep);
  }
}

bool MinorVVsCache::ReadFromBlock(const io::CBlock& block, AString* error, const postp::MinorCacheColumns* columns,
                                  const KnownQuantity& known) {
  // Every check runs before anything held changes; `why` keeps the first error, and the loop stops
  // once it is set.
  AString why;
  int format = 0;
  const io::CBlock_named_value* formatValue = block.FindNamedValue(kFormatKey);
  if (block.GetName() != kTopBlock) {
    why = L"not a \"MinorVVsCache\" block";
  } else if (!formatValue || !formatValue->GetValue().Query(format) || format != kFormatVersion) {
    why = L"\"FormatVersion\" missing or not 1";
  }
  AString tag, majorVariation;
  // MajorVariation is read only when SaveTag read without error.
  if (why.empty() && ReadOptionalText(block, kSaveTagKey, tag, why))
    ReadOptionalText(block, kMajorVariationKey, majorVariation, why);
  ReadState state;
  state.known = &known;
  size_t sweeps = 0;
  for (size_t i = 0; why.empty() && i < block.GetNumItems(); ++i) {
    const io::CBlock* sweep = block.GetBlock(i);
    if (!sweep || sweep->GetName() != kSweepBlock) continue;
    ++sweeps;
    if (!ReadSweep(*sweep, m_service, state, why, columns)) why = AString::Format(L"SweepConnectivity %d: ", sweeps) + why;
  }
  if (!why.empty()) {
    if (error) *error = io::EscapeControlChars(why);
    return false;
  }
  // Only now is the old content cleared and replaced by the parsed one.
  Clear();
  SetSaveStamp(tag, majorVariation);
  for (auto& sweep : state.sweeps) m_sweeps.push_back({sweep.first, std::move(sweep.second)});
  // Released because Clear and DeleteSweepCaches free them from now on.
  for (auto& cache : state.caches) cache.release();  // now data of the connectivities
  return true;
}

void MinorVVsCache::WriteToBytes(std::string& out) const {
  // The table gathers the column payloads while the block is built, and Encode writes the block
  // and the payloads together.
  postp::MinorCacheColumns columns;
  io::CBlock block;
  WriteToBlock(block, &columns);
  columns.Encode(block, out);
}

bool MinorVVsCache::ReadFromBytes(const char* data, size_t size, AString* error, const KnownQuantity& known) {
  io::CBlock block;
  AString why;
  // The binary form is recognized by its bytes; anything else is parsed as UTF-8 block text and
  // read without a table.
  if (!postp::MinorCacheColumns::IsBinary(data, size)) {
    if (!io::BlockFromText(AString::FromUtf8(std::string(data, size)), block, &why)) {
      if (error) *error = why.empty() ? AString(L"not a minor-cache file") : why;
      return false;
    }
    return ReadFromBlock(block, error, nullptr, known);
  }
  postp::MinorCacheColumns columns;
  if (!columns.Decode(data, size, block, why)) {
    if (error) *error = io::EscapeControlChars(why);
    return false;
  }
  return ReadFromBlock(block, error, &columns, known);
}

// The first successful write picks a unique name in the cache directory with the file prefix;
// later writes reuse that name and replace the file.
bool MinorVVsCache::Write() {
  if (!m_service) return false;
  if (m_file.empty() && !m_service->MakeUniqueFileName(m_file, kDirectory, kPrefix)) {
    m_file.clear();
    return false;
  }
  return WriteFile(false);
}

// The caller's name is used and written as a new file.
bool MinorVVsCache::WriteToFreshFile(const AString& name) {
  if (!m_service || name.empty()) return false;
  m_file = name;
  return WriteFile(true);
}

size_t MinorVVsCache::GetLargestFile() { return s_largestFile; }

// Scopes must close in reverse order of opening: the destructor asserts that the limit is still
// its own before restoring the previous one.
MinorVVsCache::LargestFileScope::LargestFileScope(size_t bytes) : m_prev(s_largestFile), m_mine(bytes) {
  s_largestFile = bytes;
}

MinorVVsCache::LargestFileScope::~LargestFileScope() {
  ORVEX_ASSERT(s_largestFile == m_mine && "a nested limit was not put back");
  s_largestFile = m_prev;
}

// The bytes are encoded before the disk is touched, so a file over the limit records a save
// failure and nothing is written.
bool MinorVVsCache::WriteFile(bool fresh) {
  LongFileName path;
  m_service->GetFullPath(path, kDirectory, m_file);
  std::string bytes;
  WriteToBytes(bytes);
  if (bytes.size() > GetLargestFile()) {
    io::SetSaveFailure(path.ToNarrow(), "larger than a minor-cache file can be");
    return false;
  }
  // A cache can be made again and a damaged file is refused when read: not waited for on the
  // disk, which for a thousand minor files took many times the writing. Another desktop's user may
  // write the folder: a link planted at the name is never written through.
  io::SavedFile out(path.ToNarrow(), io::SavedFile::Flush::kLeftToTheSystem,
                    fresh ? io::SavedFile::Target::kFresh : io::SavedFile::Target::kReplaced,
                    io::SavedFile::Links::kReplaced);
  out.Write(bytes.data(), bytes.size());
  return out.Close();
}

bool MinorVVsCache::Read(AString* error, const KnownQuantity& known) {
  if (m_file.empty() || !m_service) {
    if (error) *error = L"no cache file";
    return false;
  }
  LongFileName path;
  m_service->GetFullPath(path, kDirectory, m_file);
  // Unbuffered: the file comes in one read, straight into words, so that the columns' payloads
  // lie aligned.
  std::FILE* f = io::OpenToRead(path.ToNarrow());
  // The size comes from seeking to the end; any failure so far makes `read` false.
  bool read = f && std::setvbuf(f, nullptr, _IONBF, 0) == 0 && std::fseek(f, 0, SEEK_END) == 0;
  const long size = read ? std::ftell(f) : -1;
  read = read && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  // The size is the file's word, not the writer's: a damaged or planted file may claim any.
  const bool tooLarge = read && static_cast<unsigned long>(size) > GetLargestFile();
  std::unique_ptr<uint64_t[]> bytes;
  // Whole 8-byte words, so size / 8 + 1 always covers the bytes: 20 bytes take 3 words. A failed
  // allocation is reported like a failed read.
  if (read && !tooLarge) bytes.reset(new (std::nothrow) uint64_t[static_cast<size_t>(size) / 8 + 1]);
  // A short read counts as a failure.
  read = read && bytes && std::fread(bytes.get(), 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
  if (f) std::fclose(f);
  if (!read) {
    // The message names the path and, when the size was too large, that reason.
    if (error) *error = AString(L"cannot read ") + path.GetPath() + (tooLarge ? L": larger than a minor-cache file can be" : L"");
    return false;
  }
  return ReadFromBytes(reinterpret_cast<const char*>(bytes.get()), static_cast<size_t>(size), error, known);
}
