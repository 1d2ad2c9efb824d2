/*
 * Derives, caches and saves the type description of each quantity a solution reports, kept per
 * design, solution, context and version. Build looks up the record for a context version. When the
 * record lacks the name, AskSolutionAndRecord queries the solution's type provider once, and
 * QuantityInfoTranslator flattens the answer into the record's maps keyed by name. BuildFromRecord
 * then assembles a fresh parameter object from those maps, recursing into composites. A command
 * can drop whole contexts and then single names, and composites holding dropped names go with
 * them. Records are saved as a block tree headed by a zero-valued marker.
 */
#include "quantities/SimValueInfoServer2.h"

#include <algorithm>
#include <set>
#include <vector>

#include "quantities/ContextVersionCacheT.tmpl_impl"
#include "reports/GravikUtils.h"
#include "quantities/NearlyEqual.h"
#include "hostapi/IQuantityTypeProvider.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "orvex/core/Assert.h"
#include "orvex/core/I18n.h"
#include "orvex/io/Block.h"
#include "orvex/io/NamedValue.h"
#include "postorvex/quantities/PostpQuantityUtils.h"
#include "postorvex/quantities/QuantityTypeParams.h"
#include "postorvex/solution/DesignSolutionDefinition.h"

namespace rep {

// Instantiates the cache template for the record type in this file, which includes the template's
// implementation.
template class ContextVersionCacheT<QuantityInfoAtContextVersion>;

namespace {

const wchar_t kInfoServer2ID[] = L"InfoServer2ID";
const wchar_t kElem[] = L"Elem";
const wchar_t kInfoAtCtxtVersion[] = L"InfoAtCtxtVersion";
const wchar_t kQtyValueStateInfo[] = L"QtyValueStateInfo";
const wchar_t kCompQtyInfo[] = L"CompQtyInfo";
const wchar_t kEnumQtyInfo[] = L"EnumQtyInfo";
const wchar_t kEnumReps[] = L"EnumReps";
const wchar_t kConstituentQs[] = L"ConstituentQs";

// Records a solution's answer under a quantity name; constituents under their own names.
class QuantityInfoTranslator : public QuantityTypeParamVisitor {
public:
  // Holds the record by reference: every visit writes into it under m_name, and each constituent
  // gets its own translator over the same record.
  QuantityInfoTranslator(QuantityInfoAtContextVersion& record, const AString& name) : m_record(record), m_name(name) {}
  ~QuantityInfoTranslator() override;

  bool VisitComposite(const CompositeQuantityTypeParam& param) override {
    // An entry already there wins. The entry is created before its constituents are visited, so a
    // composite that lists itself, directly or through a part, stops here instead of recursing
    // without end.
    if (m_record.m_composites.count(m_name)) return true;
    QuantityInfoAtContextVersion::CompositeInfo& info = m_record.m_composites[m_name];
    info.m_type = param.GetCompositeType();
    info.m_constituents.clear();
    for (size_t i = 0; i < param.GetNumConstituents(); ++i) {
      const AString& constituent = param.GetConstituentQuantityName(i);
      // A constituent without a type parameter is still listed by name but gets no entry, so
      // building it later asks the solution for it.
      if (const BaseQuantityTypeParam* cp = param.GetConstituentQuantityTypeParam(i)) {
        QuantityInfoTranslator inner(m_record, constituent);
        cp->Accept(inner);
      }
      // The map may have grown meanwhile; the entry itself stays where it is.
      m_record.m_composites[m_name].m_constituents.push_back(constituent);
    }
    return true;
  }
  bool VisitEnum(const EnumQuantityTypeParam& param) override {
    // The first enumeration answer for a name wins, and it fills the value state only if no plain
    // visit recorded one before.
    if (m_record.m_enumTypeNames.count(m_name)) return true;
    m_record.m_enumTypeNames[m_name] = param.GetEnumTypeName();
    if (!m_record.m_valueStates.count(m_name)) m_record.m_valueStates[m_name] = param.GetValueState();
    return true;
  }
  bool VisitPlain(const QuantityTypeParam& param) override {
    // A name already known as an enumeration keeps its state; otherwise a plain answer overwrites
    // any earlier value state.
    if (m_record.m_enumTypeNames.count(m_name)) return true;
    m_record.m_valueStates[m_name] = param.GetValueState();
    return true;
  }
  bool VisitOther(const BaseQuantityTypeParam&) override {
    ORVEX_ASSERT(!"I don't handle this type");
    return false;
  }

private:
  QuantityInfoAtContextVersion& m_record;
  AString m_name;
};

QuantityInfoTranslator::~QuantityInfoTranslator() = default;

// Keeps a name on the build path while its constituents are built.
class BuildingScope {
public:
  // Names compare without case, so the scope marks the quantity in any spelling.
  BuildingScope(std::set<AString, AString::NoCaseLess>& names, const AString& name) : m_names(names), m_name(name) {
    m_names.insert(m_name);
  }
  ~BuildingScope() { m_names.erase(m_name); }
  BuildingScope(const BuildingScope&) = delete;
  BuildingScope& operator=(const BuildingScope&) = delete;

private:
  std::set<AString, AString::NoCaseLess>& m_names;
  AString m_name;
};

using NameSet = std::set<AString, AString::NoCaseLess>;

// Works on any map keyed by quantity name. Each removed name goes into `erased`, so the composite
// pass that follows sees parts dropped from any of the maps.
template <class Map>
void EraseObsolete(Map& entries, const IVelmorCommand* cmd, ISolutionForReports& solution,
                   const ReportTypeSolutionDefinition& context, NameSet& erased) {
  for (auto it = entries.begin(); it != entries.end();) {
    if (IsQuantityRenamedByCommand(cmd, it->first) || solution.DidCommandChangeQuantity(cmd, it->first, context)) {
      erased.insert(it->first);
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
}

// A composite's list of parts names them as they were: one that holds a part renamed or gone
// stale goes too, and so, in turn, does every composite holding it.
void EraseCompositesOfObsoleteParts(QuantityInfoAtContextVersion::CompositeMap& composites,
                                    const IVelmorCommand* cmd, NameSet& erased) {
  // A part counts as obsolete if some map lost it or the command renames it, even when the part
  // itself never had an entry.
  auto obsolete = [&](const AString& part) { return erased.count(part) || IsQuantityRenamedByCommand(cmd, part); };
  // Repeats until a pass erases nothing, because an erasure can make an already-visited composite
  // obsolete. Example: A holds B, B holds C, and C was erased. Pass one keeps A, since B is still
  // present, and erases B; pass two erases A; pass three finds nothing.
  for (bool erasedAny = true; erasedAny;) {
    erasedAny = false;
    for (auto it = composites.begin(); it != composites.end();) {
      const std::vector<AString>& parts = it->second.m_constituents;
      if (std::none_of(parts.begin(), parts.end(), obsolete)) {
        ++it;
        continue;
      }
      erased.insert(it->first);
      it = composites.erase(it);
      erasedAny = true;
    }
  }
}

// ---- Block form of one record

bool WriteRecord(io::CBlock& elem, const QuantityInfoAtContextVersion* record) {
  // A null record only triggers a soft assertion and leaves `elem` unchanged; WriteToBlock ignores
  // the false.
  if (!record) {
    ORVEX_ASSERT(!"No quantity info at version!");
    return false;
  }
  // All four sub-blocks are written even when empty, since ReadRecord rejects a record that lacks
  // any of them.
  io::CBlock info(kInfoAtCtxtVersion);

  io::CBlock states(kQtyValueStateInfo);
  for (const auto& entry : record->m_valueStates) {
    io::CBlock_func f(entry.first);
    postp::WriteValueState(f, entry.second);
    states << std::move(f);
  }
  info << std::move(states);

  io::CBlock composites(kCompQtyInfo);
  for (const auto& entry : record->m_composites) {
    io::CBlock_func f(entry.first);
    f << entry.second.m_type;
    io::CBlock_func constituents(kConstituentQs);
    for (const AString& c : entry.second.m_constituents) constituents << c;
    f << std::move(constituents);
    composites << std::move(f);
  }
  info << std::move(composites);

  io::CBlock enums(kEnumQtyInfo);
  for (const auto& entry : record->m_enumTypeNames) {
    io::CBlock_func f(entry.first);
    f << entry.second;
    enums << std::move(f);
  }
  info << std::move(enums);

  io::CBlock reps(kEnumReps);
  for (const auto& entry : record->m_enumReps) {
    io::CBlock_func f(entry.first);
    // Each representation becomes a named value keyed by its number as text; ReadEnumReps parses
    // the key back in base 10.
    for (const auto& rep : entry.second)
      f << io::CBlock_named_value(i18n::MakeNumberString(rep.first), io::CBlock_value(rep.second));
    reps << std::move(f);
  }
  info << std::move(reps);

  elem << std::move(info);
  return true;
}

// Named arguments are skipped; the result is null when the function has no unnamed value.
const io::CBlock_value* FirstUnnamedValue(const io::CBlock_func& f) {
  for (size_t i = 0; i < f.GetNumArgs(); ++i)
    if (const io::CBlock_value* v = f.GetUnnamedValue(i)) return v;
  return nullptr;
}

void ReadValueStates(const io::CBlock& block, QuantityInfoAtContextVersion& record) {
  for (size_t i = 0; i < block.GetNumItems(); ++i) {
    const io::CBlock_func* f = block.GetFunc(i);
    if (!f) continue;
    ValueState state;
    // A state that does not read is skipped, leaving any earlier entry of that name as it was.
    if (postp::ReadValueState(*f, state)) record.m_valueStates[f->GetName()] = state;
  }
}

void ReadComposites(const io::CBlock& block, QuantityInfoAtContextVersion& record) {
  for (size_t i = 0; i < block.GetNumItems(); ++i) {
    const io::CBlock_func* f = block.GetFunc(i);
    if (!f) continue;
    const io::CBlock_value* typeValue = FirstUnnamedValue(*f);
    unsigned int type = 0;
    if (!typeValue || !typeValue->Query(type)) continue;
    QuantityInfoAtContextVersion::CompositeInfo info;
    // The type is read as unsigned and stored as int.
    info.m_type = static_cast<int>(type);
    if (const io::CBlock_func* constituents = f->FindFunc(kConstituentQs)) {
      for (size_t a = 0; a < constituents->GetNumArgs(); ++a) {
        const io::CBlock_value* v = constituents->GetUnnamedValue(a);
        AString name;
        // Constituent names that are empty or not text are dropped from the list.
        if (v && v->Query(name) && !name.empty()) info.m_constituents.push_back(name);
      }
    }
    // A composite with type 0 or no remaining constituents is not recorded; a later function with
    // the same name replaces an earlier one.
    if (info.m_type == 0 || info.m_constituents.empty()) continue;
    record.m_composites[f->GetName()] = std::move(info);
  }
}

void ReadEnumTypeNames(const io::CBlock& block, QuantityInfoAtContextVersion& record) {
  for (size_t i = 0; i < block.GetNumItems(); ++i) {
    const io::CBlock_func* f = block.GetFunc(i);
    if (!f) continue;
    const io::CBlock_value* v = FirstUnnamedValue(*f);
    AString enumTypeName;
    if (v && v->Query(enumTypeName)) record.m_enumTypeNames[f->GetName()] = enumTypeName;
  }
}

void ReadEnumReps(const io::CBlock& block, QuantityInfoAtContextVersion& record) {
  for (size_t i = 0; i < block.GetNumItems(); ++i) {
    const io::CBlock_func* f = block.GetFunc(i);
    if (!f) continue;
    // Each function gets an entry even if none of its values read, and a repeated name starts its
    // map over.
    std::map<int, AString>& reps = record.m_enumReps[f->GetName()];
    reps.clear();
    for (const io::CBlock_named_value* nv : f->GetNamedValues()) {
      long value = 0;
      AString text;
      // Keys that are not base-10 numbers and values that are not text are skipped; the number is
      // narrowed to int.
      if (!nv->GetKey().IsNumber(10, &value) || !nv->GetValue().Query(text)) continue;
      reps[static_cast<int>(value)] = text;
    }
  }
}

// Null when a sub-block is missing.
std::unique_ptr<QuantityInfoAtContextVersion> ReadRecord(const io::CBlock& elem) {
  const io::CBlock* info = elem.FindBlock(kInfoAtCtxtVersion);
  const io::CBlock* states = info ? info->FindBlock(kQtyValueStateInfo) : nullptr;
  const io::CBlock* composites = info ? info->FindBlock(kCompQtyInfo) : nullptr;
  const io::CBlock* enums = info ? info->FindBlock(kEnumQtyInfo) : nullptr;
  const io::CBlock* reps = info ? info->FindBlock(kEnumReps) : nullptr;
  // All four sub-blocks are required, and one missing discards the whole record.
  if (!states || !composites || !enums || !reps) {
    elem.ResetFound();
    return nullptr;
  }
  auto record = std::make_unique<QuantityInfoAtContextVersion>();
  ReadValueStates(*states, *record);
  ReadComposites(*composites, *record);
  ReadEnumTypeNames(*enums, *record);
  ReadEnumReps(*reps, *record);
  return record;
}

}  // namespace

SimValueInfoServer2::SimValueInfoServer2(ISolutionManagerForReports* solMgr) : m_cache(solMgr, this), m_solMgr(solMgr) {}

SimValueInfoServer2::~SimValueInfoServer2() = default;

bool SimValueInfoServer2::GetQuantityTypeParam(std::unique_ptr<BaseQuantityTypeParam>& out, const AString& quantity,
                                               const DesignSolutionDefinition& dsd, long versionID) {
  // Passing no record makes Build look up the cached record itself.
  BaseQuantityTypeParam* built = CreateQuantityTypeParam(quantity, dsd, versionID, nullptr);
  if (!built) return false;
  // Resetting to the pointer `out` already owns would delete the object just built, so that case
  // is left alone.
  if (out.get() != built) out.reset(built);
  return true;
}

BaseQuantityTypeParam* SimValueInfoServer2::CreateQuantityTypeParam(const AString& quantity,
                                                                    const DesignSolutionDefinition& dsd, long versionID,
                                                                    QuantityInfoAtContextVersion* record) {
  // A fresh guard per call, so the asked names and the build path never carry over between
  // top-level requests.
  BuildGuard guard;
  return Build(quantity, dsd, versionID, record, guard);
}

BaseQuantityTypeParam* SimValueInfoServer2::Build(const AString& quantity, const DesignSolutionDefinition& dsd,
                                                  long versionID, QuantityInfoAtContextVersion* record,
                                                  BuildGuard& guard) {
  // A composite that contains itself cannot be built.
  if (guard.building.count(quantity)) return nullptr;
  // Only the outermost call looks up the cache; nested calls receive the record of the composite
  // being built.
  if (!record)
    record = m_cache.FindRecord(dsd.GetDesignID(), dsd.GetSolutionID(), dsd.GetReportTypeSolutionDefinitionRef(),
                                versionID);
  // A name found in either map is built from the record without asking the solution.
  if (record && (record->m_composites.count(quantity) || record->m_valueStates.count(quantity)))
    return BuildFromRecord(quantity, dsd, versionID, *record, guard);

  // The solution is asked once per name: an answer that recorded nothing for it ends here.
  if (!guard.asked.insert(quantity).second) return nullptr;
  // AskSolutionAndRecord may create and store the record, updating `record` through its reference.
  if (!AskSolutionAndRecord(quantity, dsd, versionID, record)) return nullptr;
  // The answer may record nothing under this name, for instance one that VisitOther rejects; then
  // the build fails.
  if (!record->m_composites.count(quantity) && !record->m_valueStates.count(quantity)) return nullptr;
  return BuildFromRecord(quantity, dsd, versionID, *record, guard);
}

BaseQuantityTypeParam* SimValueInfoServer2::BuildFromRecord(const AString& quantity, const DesignSolutionDefinition& dsd,
                                                            long versionID, QuantityInfoAtContextVersion& record,
                                                            BuildGuard& guard) {
  auto dit = record.m_composites.find(quantity);
  if (dit != record.m_composites.end()) {
    // Composite entries are checked before value states, so a name present in both builds as a
    // composite.
    auto* composite = new CompositeQuantityTypeParam();
    ORVEX_ASSERT(dit->second.m_type!=rep::kInvalidCompositeType);
    composite->SetCompositeType(dit->second.m_type);
    // Building constituents may record new entries; keep a copy of the list.
    const std::vector<AString> constituents = dit->second.m_constituents;
    // Marks the composite for its constituents' builds, so a part that names it again yields null
    // and fails the whole composite.
    BuildingScope building(guard.building, quantity);
    for (size_t i = 0; i < constituents.size(); ++i) {
      // Passes the same record, so constituents are looked up in, and recorded into, the version
      // being built.
      BaseQuantityTypeParam* constituent = Build(constituents[i], dsd, versionID, &record, guard);
      if (!constituent) {
        delete composite;
        return nullptr;
      }
      composite->SetConstituent(i, constituents[i], constituent);
      delete constituent;
    }
    return composite;
  }

  auto vs = record.m_valueStates.find(quantity);
  if (vs == record.m_valueStates.end()) return nullptr;
  // Any non-enumeration parameter type becomes a plain parameter; enumerations also need their
  // type name.
  if (vs->second.GetParameterType() != val::kEnumParam) return new QuantityTypeParam(vs->second);
  AString enumTypeName;
  auto en = record.m_enumTypeNames.find(quantity);
  // A missing enumeration type name is a soft assertion, and the parameter is built with an empty
  // name.
  if (en == record.m_enumTypeNames.end())
    ORVEX_ASSERT(!"where's the enum-type-name?");
  else
    enumTypeName = en->second;
  return new EnumQuantityTypeParam(vs->second, enumTypeName);
}

bool SimValueInfoServer2::AskSolutionAndRecord(const AString& quantity, const DesignSolutionDefinition& dsd,
                                               long versionID, QuantityInfoAtContextVersion*& record) {
  // No manager, no solution with that ID, or no type provider ends here with false and nothing
  // recorded.
  ISolutionForReports* solution = m_solMgr ? m_solMgr->GetSolution(dsd.GetSolutionID()) : nullptr;
  IQuantityTypeProvider* provider = solution ? solution->GetQuantityTypeProvider() : nullptr;
  if (!provider) return false;
  std::unique_ptr<BaseQuantityTypeParam> answer;
  if (!provider->GetQuantityTypeParam(answer, quantity, dsd.GetReportTypeSolutionDefinitionRef(), versionID) ||
      !answer)
    return false;
  // A record is created only after the provider answered, so failed queries leave the cache
  // untouched.
  if (!record) {
    record = new QuantityInfoAtContextVersion;
    m_cache.StoreRecord(dsd.GetDesignID(), dsd.GetSolutionID(), dsd.GetReportTypeSolutionDefinitionRef(), versionID,
                        record);
  }
  QuantityInfoTranslator translator(*record, quantity);
  answer->Accept(translator);
  return true;
}

bool SimValueInfoServer2::DeleteEntriesForCommand(const IVelmorCommand* cmd) {
  // A null command changes nothing and still answers true.
  if (!cmd) return true;
  // First pass: for each cached solution the manager still knows, the context callback answers
  // false for every context whose data the command changed. Contexts of a solution the manager no
  // longer knows are not examined here.
  m_cache.SweepSolutions([&](long solutionID, Cache::ContextMap& contexts) {
    ISolutionForReports* solution = m_solMgr ? m_solMgr->GetSolution(solutionID) : nullptr;
    if (solution)
      m_cache.SweepContexts(contexts, [&](const ReportTypeSolutionDefinition& context, Cache::VersionMap&) {
        return !solution->DidCommandChangeData(cmd, context);
      });
    return true;
  });
  // Second pass over every record still cached: names the command renamed or changed leave each
  // map, then composites whose parts went follow.
  for (Cache::Iterator it = m_cache.Begin(); it != m_cache.End(); ++it) {
    ISolutionForReports* solution = m_solMgr ? m_solMgr->GetSolution(it.GetSolutionID()) : nullptr;
    QuantityInfoAtContextVersion* record = it.GetRecord();
    // Records whose solution is gone stay as they are.
    if (!solution || !record) continue;
    const ReportTypeSolutionDefinition& context = it.GetReportTypeSolutionDefinition();
    NameSet erased;
    // All three maps feed one `erased` set, which the composite pass then consults.
    EraseObsolete(record->m_enumTypeNames, cmd, *solution, context, erased);
    EraseObsolete(record->m_composites, cmd, *solution, context, erased);
    EraseObsolete(record->m_valueStates, cmd, *solution, context, erased);
    EraseCompositesOfObsoleteParts(record->m_composites, cmd, erased);
  }
  return true;
}

bool SimValueInfoServer2::WriteToBlock(io::CBlock& block) const {
  // ReadFromBlock checks this marker; a block without it is read as holding no type information.
  block << io::NamedValue(kInfoServer2ID, 0.0);
  m_cache.WriteTree(block, kElem,
                    [](io::CBlock& elem, const QuantityInfoAtContextVersion* record) { WriteRecord(elem, record); });
  return true;
}

io::ReadError SimValueInfoServer2::ReadFromBlock(const io::CBlock& block) {
  double marker = -1.0;
  block >> io::NamedValue(kInfoServer2ID, marker);
  // A block without the marker reads as empty, with no error.
  if (!block.Found()) return io::kNoError;
  // Only 0.0 passes: with no absolute tolerance, every other value fails the relative test.
  if (!IsNearlyEqual(0.0, marker, 1e-14, 0.0)) return io::kNoError;

  const Cache::TreeForm form{kElem, false, false, SimValueContext(3, 0, 2, 0, 1.0, 1.0, 0.0, 0.0)};
  bool recordFailed = false;
  m_cache.ReadTree(block, form, [&](const io::CBlock& elem, const VariableNameSpace&, QuantityInfoAtContextVersion*) {
    Cache::Owned record(ReadRecord(elem).release());
    // A damaged element marks the read as failed but does not stop the remaining elements from
    // being read.
    if (!record) recordFailed = true;
    return record;
  });
  // kMissingBlock means at least one element lacked a sub-block.
  return recordFailed ? io::kMissingBlock : io::kNoError;
}

}  // namespace rep
