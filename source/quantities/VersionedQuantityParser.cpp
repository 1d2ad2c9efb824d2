/*
 * Resolves names in quantity expressions for one design solution at one context version, and owns
 * the values it hands out. GetValueForName and GetValueState look first at output variables the
 * solution defines, which are validated once and then cached. Next come the user's output
 * variables, and last the simulated quantities, whose IDs come from the info cache and each get
 * one SimValue2. GetDatasetValue shares dataset values by the text of their expressions, and a
 * resolution set breaks cycles between solution variables. On destruction, anything an expression
 * still holds is handed over to free itself with its last holder instead of being deleted.
 */
#include "quantities/VersionedQuantityParser.h"

#include "Gravik/IOutputVariableMgr.h"
#include "Gravik/ISimValueInfoCache.h"
#include "reports/GravikUtils.h"
#include "quantities/SimValue2.h"
#include "hostapi/IAlienTokenParser.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "orvex/core/Assert.h"
#include "orvex/core/Ids.h"
#include "orvex/values/ExpressionParser.h"
#include "orvex/values/IVariableNameSpaceSetupper.h"
#include "orvex/values/Value.h"
#include "orvex/values/VariableNameSpace.h"
#include "postorvex/outputvars/OutputVariable.h"
#include "postorvex/quantities/SimValueParams.h"

namespace rep {

namespace {

// An output variable that the solution defines, made and owned by a parser; when the parser goes
// while expressions still hold it, it frees itself with its last holder.
class SolutionOutputVariable : public OutputVariable {
public:
  explicit SolutionOutputVariable(const AString& name) : OutputVariable(name) {}
  // The base release runs first, so OKtoDelete already sees that holder gone; before the hand-over
  // the parser deletes the variable instead.
  void Release(IReceiver* r) override {
    OutputVariable::Release(r);
    if (m_ownedByHolders && OKtoDelete()) delete this;
  }
  void HandOverToHolders() { m_ownedByHolders = true; }

private:
  bool m_ownedByHolders = false;
};

// Marks a name as being resolved for as long as its expression is validated.
class InResolutionScope {
public:
  InResolutionScope(std::set<AString, AString::NoCaseLess>& names, const AString& name) : m_names(names), m_name(name) {
    m_names.insert(m_name);
  }
  ~InResolutionScope() { m_names.erase(m_name); }
  InResolutionScope(const InResolutionScope&) = delete;
  InResolutionScope& operator=(const InResolutionScope&) = delete;

private:
  std::set<AString, AString::NoCaseLess>& m_names;
  AString m_name;
};

bool IsSupportedDataset(const AbstractDynamicDatasetValue* d) {
  return dynamic_cast<const DoubleSimDatasetValue*>(d) || dynamic_cast<const ComplexSimDatasetValue*>(d);
}

bool SameTexts(const ValueBase* a, const ValueBase* b) {
  // Two nulls count as the same expression and one null as different; otherwise texts compare
  // without case.
  if (!a || !b) return !a && !b;
  return a->GetValueText().CompareNoCase(b->GetValueText()) == 0;
}

// Lets expressions that still hold a dataset keep it after its maker is gone.
void HandDatasetOver(AbstractDynamicDatasetValue* d) {
  // Tries both dataset types; any other type is left as it is.
  if (auto* dd = dynamic_cast<DoubleSimDatasetValue*>(d)) dd->HandOverToHolders();
  if (auto* cd = dynamic_cast<ComplexSimDatasetValue*>(d)) cd->HandOverToHolders();
}

}  // namespace

// The two dummy datasets have no expressions and the invalid ID, and they never enter m_datasets.
VersionedQuantityParser::VersionedQuantityParser(IVariableNameSpaceSetupper* setupper,
                                                 const OutputVariableMap& outputVars,
                                                 const DesignSolutionDefinition& dsd, long versionID,
                                                 ISolutionForReports* solution, ISimValueInfoCache* infoCache,
                                                 ISolutionManagerForReports* solMgr)
    : m_dsd(dsd),
      m_versionID(versionID),
      m_datasetIDs(id::initialID),
      mDoubleDynamicDummyDatasetForValidationPurposes(new DoubleSimDatasetValue(id::invalidID, nullptr, nullptr)),
      mComplexDynamicDummyDatasetForValidationPurposes(new ComplexSimDatasetValue(id::invalidID, nullptr, nullptr)),
      mOutputVars(outputVars),
      m_setupper(setupper),
      m_solution(solution),
      m_solMgr(solMgr),
      m_infoCache(infoCache) {
  ORVEX_ASSERT(outputVars.size()==mOutputVars.size());
}

VersionedQuantityParser::~VersionedQuantityParser() {
  // Frees what nothing holds first, so releases caused by those deletions can free more before the
  // rest is handed over.
  PurgeUnreferenced();
  // User output variables are only dropped from the map, never deleted here.
  mOutputVars.clear();

  for (auto it = m_solutionVariables.begin(); it != m_solutionVariables.end(); ++it) {
    ORVEX_ASSERT((*it).second->OKtoDelete());
    auto* mine = static_cast<SolutionOutputVariable*>((*it).second);
    // A solution variable still held despite the assertion frees itself on its last Release.
    if (mine->OKtoDelete())
      delete mine;
    else
      mine->HandOverToHolders();
  }
  m_solutionVariables.clear();

  ORVEX_ASSERT(mDoubleDynamicDummyDatasetForValidationPurposes->OKtoDelete());
  ORVEX_ASSERT(mComplexDynamicDummyDatasetForValidationPurposes->OKtoDelete());
  // Handed over before the check, so a dummy still held frees itself later and one not held is
  // deleted now.
  HandDatasetOver(mDoubleDynamicDummyDatasetForValidationPurposes);
  HandDatasetOver(mComplexDynamicDummyDatasetForValidationPurposes);
  if (mDoubleDynamicDummyDatasetForValidationPurposes->OKtoDelete()) delete mDoubleDynamicDummyDatasetForValidationPurposes;
  if (mComplexDynamicDummyDatasetForValidationPurposes->OKtoDelete()) delete mComplexDynamicDummyDatasetForValidationPurposes;
  // Datasets go newest first.
  for (auto it = m_datasets.rbegin(); it != m_datasets.rend(); ++it) {
    if ((*it)->OKtoDelete()) {
      delete *it;
      continue;
    }
    // Still held by an expression: it outlives the parser and goes with its last holder.
    ORVEX_ASSERT(0);
    HandDatasetOver(*it);
  }
  m_datasets.clear();

  // Simulated values still referenced are handed to their holders; the rest are deleted.
  for (auto& entry : m_simValues) {
    if (entry.second->IsReferenced())
      entry.second->HandOverToHolders();
    else
      delete entry.second;
  }
  m_simValues.clear();
}

void VersionedQuantityParser::PurgeUnreferenced() {
  // Deleting one object can release the last reference to another.
  bool deletedAny = true;
  // Loops until a full pass deletes nothing, since a deletion in one pass can make an
  // earlier-visited object free.
  while (deletedAny) {
    deletedAny = false;
    for (auto it = m_solutionVariables.begin(); it != m_solutionVariables.end();) {
      if (!it->second->OKtoDelete()) {
        ++it;
        continue;
      }
      delete it->second;
      it = m_solutionVariables.erase(it);
      deletedAny = true;
    }
    // Walks backwards, so erasing at index i leaves the indices still to visit unchanged.
    for (size_t i = m_datasets.size(); i-- > 0;) {
      if (!m_datasets[i]->OKtoDelete()) continue;
      delete m_datasets[i];
      m_datasets.erase(m_datasets.begin() + static_cast<std::ptrdiff_t>(i));
      deletedAny = true;
    }
  }
}

void* VersionedQuantityParser::QueryInterface(const std::type_info& type) {
  // The alien token parser comes from the manager, and is null without one.
  if (type == typeid(IAlienTokenParser)) return m_solMgr ? static_cast<void*>(m_solMgr->GetAlienTokenParser()) : nullptr;
  if (type == typeid(IValueParser)) return static_cast<void*>(static_cast<IValueParser*>(this));
  if (type == typeid(IInterfaceQueriable)) return static_cast<void*>(static_cast<IInterfaceQueriable*>(this));
  return nullptr;
}

OutputVariable* VersionedQuantityParser::FindOrMakeSolutionOutputVariable(const AString& name) {
  // Validated variables are cached by name; a failed one is not cached, so it is validated again
  // on the next request.
  auto found = m_solutionVariables.find(name);
  if (found != m_solutionVariables.end()) return found->second;
  // A name already in resolution is a cycle, and answering null makes the outer validation fail.
  if (!m_solution || m_inResolution.count(name)) return nullptr;
  AString text;
  if (!m_solution->GetOutputVariableExpression(text, name)) return nullptr;

  // The name stays marked while its own text is validated, so a reference back to it through
  // GetValueForName fails.
  InResolutionScope resolving(m_inResolution, name);
  auto* variable = new SolutionOutputVariable(name);
  Value value(Units::kNoUnit);
  // Only a result of 1 accepts the text. Otherwise the variable is deleted and nothing is cached.
  if (ExpressionParser::ValidateExpression(value, text, {this}) != 1) {
    delete variable;
    return nullptr;
  }
  variable->SetValueBaseText(text, value.GetValueState());
  m_solutionVariables[name] = variable;
  return variable;
}

ValueBase* VersionedQuantityParser::GetValueForName(const AString& name) {
  // Met again inside its own expression: a cycle, which no later source may close.
  if (m_inResolution.count(name)) return nullptr;
  // Solution variables shadow user output variables of the same name, and both shadow simulated
  // quantities.
  if (OutputVariable* solutionVariable = FindOrMakeSolutionOutputVariable(name)) return solutionVariable;
  auto user = mOutputVars.find(name);
  if (user != mOutputVars.end()) return user->second;
  const long id = GetSimValueID(name);
  if (id == id::invalidID) return nullptr;
  auto value = m_simValues.find(id);
  // GetSimValueID creates a value for every ID it issues, so a missing one is a soft assertion.
  if (value == m_simValues.end()) {
    ORVEX_ASSERT(0);
    return nullptr;
  }
  return value->second;
}

long VersionedQuantityParser::GetSimValueID(const AString& name) {
  auto found = m_quantityIDs.find(name);
  // Names seen before skip the cache. Invalid IDs are not remembered, so such names are asked
  // again each time.
  if (found != m_quantityIDs.end()) return found->second;
  if (!m_infoCache) return id::invalidID;
  SimValueParams params;
  const long id = m_infoCache->GetSimValueID(params, name, m_dsd, m_versionID);
  if (id == id::invalidID) return id;
  m_quantityIDs[name] = id;
  // Two names with one ID share the SimValue2 created under the first name asked; the stored state
  // is the latest one the cache gave.
  m_quantityStates[id] = params.GetValueStateRef();
  SimValue2*& value = m_simValues[id];
  if (!value) value = new SimValue2(id, params.GetValueStateRef(), name);
  return id;
}

ValueState VersionedQuantityParser::StateOfOutputVariable(OutputVariable& variable) {
  // A variable that cannot be activated yields a default state; on success it is deactivated again
  // before returning.
  if (!variable.ActivateWithValueParserAndVariableNameSpace(this, m_setupper)) return ValueState();
  const ValueState state = static_cast<const ValueBase&>(variable).GetValueState();
  variable.Deactivate();
  return state;
}

ValueState VersionedQuantityParser::GetValueState(const AString& name) {
  // A name in resolution gets the same fallback state as an unknown name.
  if (m_inResolution.count(name)) return ValueState(0, 15, 1);
  if (OutputVariable* solutionVariable = FindOrMakeSolutionOutputVariable(name))
    return StateOfOutputVariable(*solutionVariable);
  auto user = mOutputVars.find(name);
  if (user != mOutputVars.end()) return StateOfOutputVariable(*user->second);
  const long id = GetSimValueID(name);
  if (id != id::invalidID) return m_quantityStates[id];
  return ValueState(0, 15, 1);
}

ValueBase* VersionedQuantityParser::GetDatasetValue(ValueBase* y, ValueBase* pXExpr) {
  if (!y) return nullptr;
  // The x expression must name an intrinsic variable or one the solution's name space resolves;
  // otherwise there is no dataset.
  if (pXExpr) {
    VariableNameSpace names(1, 1, 0);
    names.FillFrom(m_setupper);
    const AString xText = pXExpr->GetValueText();
    if (!Value::GetIntrinsicVariable(xText) && !names.ResolveVariable(xText)) return nullptr;
  }

  for (AbstractDynamicDatasetValue* d : m_datasets) {
    // Any dataset of another type in the list aborts the search with null.
    if (!IsSupportedDataset(d)) {
      ORVEX_ASSERT(!"Only double or complex");
      return nullptr;
    }
    // A dataset with the same y and x texts is shared. Example: y `a` with no x matches an earlier
    // dataset made from `A` with no x.
    if (!SameTexts(d->GetYExpression(), y) || !SameTexts(d->GetXExpression(), pXExpr)) continue;
    return dynamic_cast<ValueBase*>(d);
  }

  if (pXExpr) ORVEX_ASSERT(pXExpr->GetParameterType()==val::kDoubleParam);
  const val::ParameterType yType = y->GetParameterType();
  // Only double and complex y values get a dataset, each with a fresh ID from the parser's own
  // counter.
  if (yType == val::kDoubleParam) {
    auto* d = new DoubleSimDatasetValue(m_datasetIDs.GetNewUniqueID(), y, pXExpr);
    m_datasets.push_back(d);
    return d;
  }
  if (yType == val::kComplexParam) {
    auto* d = new ComplexSimDatasetValue(m_datasetIDs.GetNewUniqueID(), y, pXExpr);
    m_datasets.push_back(d);
    return d;
  }
  ORVEX_ASSERT(!"Only double or complex for now");
  return nullptr;
}

ValueBase* VersionedQuantityParser::GetDummyDatasetForValidation(const ValueState& y, const ValueState& x) {
  if (x.GetParameterType() != val::kDoubleParam) ORVEX_ASSERT(0);
  // One shared dummy per y type, never a new one; an x of another type only triggers a soft
  // assertion.
  if (y.GetParameterType() == val::kDoubleParam) return mDoubleDynamicDummyDatasetForValidationPurposes;
  if (y.GetParameterType() == val::kComplexParam) return mComplexDynamicDummyDatasetForValidationPurposes;
  ORVEX_ASSERT(0);
  return nullptr;
}

AbstractDynamicDatasetValue* VersionedQuantityParser::FindDatasetByID(long id) const {
  // Linear search over the real datasets; the dummies are not in the list.
  for (AbstractDynamicDatasetValue* d : m_datasets)
    if (d->GetID() == id) return d;
  return nullptr;
}

void VersionedQuantityParser::GetSimValues(std::vector<SimValue2*>& out) const {
  // Appends to `out` without clearing it.
  for (const auto& entry : m_simValues) out.push_back(entry.second);
}

bool VersionedQuantityParser::IsSolutionOutputVariable(const ContextVariable& variable) {
  return IsSolutionOutputVariable(variable.GetName());
}

bool VersionedQuantityParser::IsSolutionOutputVariable(const AString& name) {
  return FindOrMakeSolutionOutputVariable(name) != nullptr;
}

IValueParser* CreateVersionedQuantityParser(ISolutionManagerForReports* solMgr, IOutputVariableMgr* outputVariables,
                                            ISimValueInfoCache* infoCache, const DesignSolutionDefinition& dsd) {
  ISolutionForReports* solution = solMgr ? solMgr->GetSolution(dsd.GetSolutionID()) : nullptr;
  // Without a solution for the definition there is no parser.
  if (!solution) return nullptr;
  const long versionID = GetVersionIDForPostprocessing(solMgr, dsd);

  std::vector<OutputVariable*> outputVars;
  if (outputVariables) outputVariables->GetOutputVariables(outputVars, nullptr);
  VersionedQuantityParser::OutputVariableMap outputVarsMap;
  for (OutputVariable* variable : outputVars) {
    const AString& currVarName = variable->GetName();
    // One lookup: validation makes a parser per question, and the manager may hold many variables.
    auto placed = outputVarsMap.emplace(currVarName, variable);
    if (placed.second) continue;
    ORVEX_ASSERT(outputVarsMap.find(currVarName) == outputVarsMap.end());
    // A repeated name keeps the variable met last.
    placed.first->second = variable;
  }

  // A null setupper is only a soft assertion and is still passed to the parser.
  IVariableNameSpaceSetupper* vnssetupper = solMgr->GetVariableNameSpaceSetupper(dsd.GetSolutionID());
  ORVEX_ASSERT(vnssetupper);
  return new VersionedQuantityParser(vnssetupper, outputVarsMap, dsd, versionID, solution, infoCache, solMgr);
}

long GetSimValueIDFromValue(const ValueBase* value) {
  // Anything but a SimValue2, null included, answers the invalid ID.
  const auto* simValue = dynamic_cast<const SimValue2*>(value);
  if (!simValue) {
    ORVEX_ASSERT(!"Should not be passing me anything other than SimValue2's!");
    return id::invalidID;
  }
  return simValue->GetSimValueID();
}

}  // namespace rep
