/*
 * Gathers helpers for computed trace data: parser creation and scope, managed columns, curve
 * queries over a state's connectivity, and the preparation of a centralized update. The curve
 * queries report at least one curve of one point when the connectivity is missing or empty, which
 * fits the single invalid value EnsureOneDummyPoint leaves. CentralizedUpdatePreparation::Prepare
 * resolves the point set's families against the solution and warns about those it cannot show. It
 * then builds the subsweeps adapter, the variable info mediator and the connectivity in that
 * order, each from the one before.
 */
#include "tracedata/ComputedTraceDataSupport.h"

#include <algorithm>

#include "tracedata/TraceStateData.h"

#include "Gravik/IPointsetDefinition.h"
#include "Gravik/ITraceComponentDefinition.h"
#include "reports/PointsetDefinition.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportManager.h"
#include "update/SweepsVariableInfoMediator2.h"
#include "reports/TraceDefinition.h"
#include "update/VVConnectivityCreator2.h"
#include "quantities/VersionedQuantityParser.h"
#include "hostapi/ISolutionContextObject.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "orvex/centupd/IDerivedDataDefinition.h"
#include "orvex/core/Assert.h"
#include "orvex/core/VelDebug.h"
#include "orvex/core/VelmorMessage.h"
#include "orvex/values/IVariableNameSpaceSetupper.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/ManagedFileService.h"
#include "postorvex/connectivity/SPS2Connectivity.h"
#include "postorvex/quantities/CompositeReferencedPostprocessingQuantityMsg.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SubsweepsAdapter.h"
#include "postorvex/variation/VariableValuesDefParams.h"

namespace rep {

void VersionedQuantityParserDeleter::operator()(VersionedQuantityParser* parser) const {
  // Deletes through the interface GetInterfaceQueriable returns, not through the parser pointer
  // itself.
  if (parser) delete parser->GetInterfaceQueriable();
}

OwnedQuantityParser MakeQuantityParserForTrace(ReportManager& manager, const TraceDefinition& td) {
  // The dynamic_cast gives null when the created object is not a VersionedQuantityParser.
  return OwnedQuantityParser(dynamic_cast<VersionedQuantityParser*>(
      CreateVersionedQuantityParser(manager.GetISolutionManagerForReports(), manager.GetIOutputVariableMgrForEdit(),
                                    manager.GetISimValueInfoCache(), td.GetDesignSolutionDefinition())));
}

std::vector<AString> ComponentExpressionsOf(const TraceDefinition& td) {
  std::vector<AString> out;
  const IBaseTraceDefinition& base = td;
  for (unsigned i = 0; i < base.GetNumComponents(); ++i)
    if (const ITraceComponentDefinition* c = base.GetComponent(i)) out.push_back(c->GetExpression());
  return out;
}

ParserScope::ParserScope(VersionedQuantityParser& parser, const AbstractQuantityInfo* info)
    : names(1, 1, 0), installed(&parser),
      activator(OutputVariablesOf(info), &parser, parser.GetVariableNameSpaceSetupper()) {
  // Filled in the body, after every member, the activator included, has been constructed.
  names.FillFrom(parser.GetVariableNameSpaceSetupper());
}

std::vector<ContextVariable*> ParserScope::OutputVariablesOf(const AbstractQuantityInfo* info) {
  std::vector<ContextVariable*> variables;
  if (info) info->GetAllOutputVariables(variables);
  return variables;
}

Column* NewManagedColumn(val::ParameterType type, Units::FullUnitType units) {
  return Column::CreateColumn2(type, units, ManagedFileService::GetInstance(), AString(), AString(), true, true);
}

void EnsureOneDummyPoint(Column* column) {
  if (!column) return;
  // Leaves exactly one invalid value, whatever the column held before.
  column->ClearValues();
  column->AppendInvalidValues(1);
}

bool HasPopulatedCurves(const TraceStateData& state) {
  const SPS2Connectivity* c = state.GetConnectivity();
  // True only when the first curve holds at least one point.
  return c && c->GetFamilyCount() > 0 && c->GetNumPointsInFamily(0) > 0;
}

unsigned NumCurvesOf(const TraceStateData& state) {
  const SPS2Connectivity* c = state.GetConnectivity();
  // Reports at least one curve, so a connectivity with 0 families still gives 1.
  return c ? std::max(1u, c->GetFamilyCount()) : 1u;
}

unsigned NumPointsInCurveOf(const TraceStateData& state, unsigned curve) {
  const SPS2Connectivity* c = state.GetConnectivity();
  // Every curve counts at least one point. With no families, curve is ignored and the answer is 1.
  return c && c->GetFamilyCount() > 0 ? std::max(1u, c->GetNumPointsInFamily(curve)) : 1u;
}

unsigned CurveOffsetOf(const TraceStateData& state, unsigned curve) {
  const SPS2Connectivity* c = state.GetConnectivity();
  return c ? c->GetFamilyOffset(curve) : 0u;
}

// values is taken by copy, so reducing it leaves the caller's values untouched.
AString VariationKeyOf(const TraceStateData& state, VariableValues values, bool onlyNonNominal) {
  if (onlyNonNominal) {
    VariableValues reduced;
    state.AddNonNominalVariableValues(reduced, values);
    values = reduced;
  }
  return values.GetVariationKey("%-.15g", true, nullptr, nullptr, true);
}

AString CurveVariationKeyOf(const TraceStateData& state, unsigned curve, bool onlyNonNominal) {
  const SPS2Connectivity* c = state.GetConnectivity();
  // Without families there is no curve key, so the result is empty.
  if (!c || c->GetFamilyCount() == 0) return AString();
  VariableValues values;
  c->GetVariableValuesForCurve(values, curve);
  return VariationKeyOf(state, values, onlyNonNominal);
}

namespace {

// Tells the user of each family of the trace that no update shows: keys that name no variable and
// value of its solution, and keys that did not read.
void TellFamiliesShownNot(const TraceDefinition& td, const std::vector<AString>& unresolved,
                          const std::vector<AString>& unread) {
  // Nothing is posted when every family resolved and read.
  if (unresolved.empty() && unread.empty()) return;
  const ReportDefinition* report = td.GetManager().FindReportContainingTrace(td.GetID());
  const AString whose = ReportManager::Named(L"trace", td.GetName()) + L" of " +
                        ReportManager::Named(L"report", report ? report->GetReportName() : AString());
  for (const AString& key : unresolved)
    ReportManager::PostTextMessage(VelmorMessage::kWarning, L"The family \"" + key + L"\" of " + whose +
                                                                L" names no variable and value of its solution and "
                                                                L"shows no curve.");
  for (const AString& key : unread)
    ReportManager::PostTextMessage(VelmorMessage::kWarning, L"The family \"" + key + L"\" of " + whose +
                                                                L" could not be read and shows no curve.");
}

}  // namespace

CentralizedUpdatePreparation::CentralizedUpdatePreparation() = default;

CentralizedUpdatePreparation::~CentralizedUpdatePreparation() = default;

bool CentralizedUpdatePreparation::Prepare(const TraceDefinition& td, const DesignSolutionDefinition& dsd,
                                           long dataVersionID, ISolutionManagerForReports* solMgr,
                                           bool designForConnectivity, SweepPointsStore* store) {
  // Without a point set there is nothing to prepare.
  if (!td.GetPointsetDefinition()) return false;
  const ReportTypeSolutionDefinition def = td.GetDesignSolutionDefinition().GetReportTypeSolutionDefinition();
  // design is filled only when a solution manager is given; otherwise it keeps its prior contents.
  if (solMgr) solMgr->GetSolutionVariation(design, dsd.GetSolutionID(), td.GetDesignInstanceID(), def);

  const IPointsetDefinition& pointset = *td.GetPointsetDefinition();
  std::vector<VariableValuesDefParams> defParams;
  pointset.GetVariableValuesDefParams(defParams);
  IVariableNameSpaceSetupper* ivnss = solMgr ? solMgr->GetVariableNameSpaceSetupper(dsd.GetSolutionID()) : nullptr;
  ORVEX_ASSERT(ivnss);
  std::vector<VariableValues> families;
  std::vector<AString> unresolved;
  for (const VariableValuesDefParams& p : defParams) {
    VariableValues v;
    // What resolves of a family in part would take in the points of other families.
    if (!p.ConvertToVariableValues(v, ivnss)) {
      unresolved.push_back(p.GetVariationKey());
      continue;
    }
    families.push_back(v);
  }
  std::vector<AString> unread;
  if (const auto* held = dynamic_cast<const PointsetDefinition*>(&pointset)) unread = held->GetUnreadFamilyKeys();
  TellFamiliesShownNot(td, unresolved, unread);
  // Families asked for of which none is shown leave no curve at all, never every point of the sweeps.
  if (families.empty() && !(unresolved.empty() && unread.empty())) return false;
  // updateVariations gets the resolved families, which are filtered next; families itself stays
  // unfiltered for the subsweeps adapter.
  updateVariations = families;
  ISolutionForReports* sde = solMgr ? solMgr->GetSolution(dsd.GetSolutionID()) : nullptr;
  ORVEX_ASSERT(sde);
  if (!updateVariations.empty() && sde) {
    ISolutionContextObject* context = nullptr;
    IDerivedDataDefinition* load = nullptr;
    sde->BuildContextObjects(def, context, load);
    std::unique_ptr<ISolutionContextObject> ownedContext(context);
    std::unique_ptr<IDerivedDataDefinition> ownedLoad(load);
    std::vector<Variable*> listed;
    if (load) sde->GetVariables(listed, *load, dataVersionID);
    // Every variable the load lists is removed from each update variation.
    for (VariableValues& v : updateVariations)
      for (Variable* variable : listed) v.RemoveVariableValue(variable);
  }
  const SubsweepDefParamsContainer& subsweepDefs = pointset.GetSubsweepDefParamsContainer();
  // With no subsweeps and no families left, there is nothing to update.
  if (subsweepDefs.Size() == 0 && updateVariations.empty()) return false;
  if (!sde) return false;
  solution = sde;
  VelDebug::Printf(1, L"CoreCentUpd: Info from Product: for DesignID[%d], SolnID[%d], VersID[%d]...",
                   dsd.GetDesignID(), dsd.GetSolutionID(), dataVersionID);

  // Order matters here: the mediator is built on the adapter and the connectivity on the mediator.
  subsweeps = std::make_unique<SubsweepsAdapter>(subsweepDefs, dsd, td.GetDesignInstanceID(), solMgr, families);
  skipClassification = sde->GetSkipVariableClassification(true);
  mediator =
      std::make_unique<SweepsVariableInfoMediator2>(subsweeps.get(), def, sde, design, skipClassification, store);
  connectivity.reset(VVConnectivityCreator2::CreateSPS2ConnectivityExcludingSpecialsAndPrimaryMinor(
      *mediator, designForConnectivity ? &design : nullptr));
  return true;
}

}  // namespace rep
