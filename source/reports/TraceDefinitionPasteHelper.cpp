/*
 * Fits a pasted trace definition to a solution of the target report manager and rebuilds its point
 * set against that solution. FixUpPastedTraceDefinition first collects candidate solutions whose
 * interpreters accept the trace's context and that support its sweeps and expressions. It then
 * picks one whose name matches the source solution, or else lets the lookup choose. The chosen
 * solution and context go to the paste listener before PointsetRebuild runs, and a rebuilt point
 * set is handed to the listener after. PointsetRebuild carries over each subsweep definition,
 * adapting its selection to the target's sweeps, and adds a default definition for each sweep left
 * uncovered.
 */
#include "reports/TraceDefinitionPasteHelper.h"

#include "Gravik/ITraceComponentDefinition.h"
#include "reports/PointsetDefinition.h"
#include "reports/ReportManager.h"
#include "reports/TraceDefinition.h"
#include "hostapi/IReportPasteListener.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "hostapi/ITraceInterpreterLookup.h"
#include "orvex/core/Assert.h"
#include "orvex/core/IMessageManager.h"
#include "orvex/core/Ids.h"
#include "orvex/core/VelmorMessage.h"
#include "orvex/io/Block.h"
#include "orvex/values/VariableValues.h"
#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/RegularSubsweepDefParams.h"
#include "postorvex/sweeps/ReportTraceDefUtils.h"
#include "postorvex/sweeps/SpecifiableSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/Sweep.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/sweeps/SynchronizedSubsweepDefParams.h"
#include "postorvex/sweeps/SynchronizedSweep.h"
#include "postorvex/traceinfo/TraceDefParams.h"
#include "postorvex/variation/VariableValuesDefParams.h"

namespace rep {

namespace {

// The context each search starts from: CollectCandidates and FixUpPastedTraceDefinition each take
// a fresh one before an interpreter or the lookup fills it in.
SimValueContext StartContext() { return SimValueContext(3, 0, 2, 0, 1.0, 1.0, 0.0, 0.0); }

// 17012: a sweep's selected values were not all kept; 17013: a sweep was left out.
void PostSweepMessage(int messageID, const AString& sweepName, const AString& traceName) {
  // The message ID is the only part that varies; the sweep name and the trace name fill the
  // message's arguments 0 and 1, in that order.
  VelmorMessage msg(0, 14, messageID, 0, 6, MessageManagerStrings::kNullStr, MessageManagerStrings::kNullStr, false);
  msg.AddArg(sweepName, 0);
  msg.AddArg(traceName, 1);
  GetGlobalIMessageManager()->PostMessage(msg);
}

// Ignores case, so "Freq" matches "freq"; an empty list matches nothing.
bool NamesOneOf(const AString& name, const std::vector<AString>& names) {
  for (const AString& n : names)
    if (n.CompareNoCase(name) == 0) return true;
  return false;
}

// The column of values of a single sweep, or of a synchronized sweep's first member (the values
// its subsweep selects among); null for other kinds.
const Column* SweepValues(SweepBase& sweep) {
  SynchronizedSweep* synchronized = sweep.GetSynchronizedSweep();
  // A synchronized sweep with no members falls back to GetSweep, as any other kind does.
  Sweep* single = synchronized && synchronized->GetNumMembers() > 0 ? *synchronized->begin() : sweep.GetSweep();
  return single ? single->m_values : nullptr;
}

// The rebuild of one trace's point set against one solution of the target.
class PointsetRebuild {
public:
  // Keeps references to the trace and the target, so it must not outlive them. m_pointset
  // dereferences the trace's point set, which FixUpPastedTraceDefinition has already checked is
  // present.
  PointsetRebuild(const TraceDefinition& trace, long solutionID, const SimValueContext& context,
                  ReportManager& target)
      : m_trace(trace), m_pointset(*trace.GetPointsetDefinition()), m_solutionID(solutionID), m_context(context),
        m_target(target),
        m_reportType(trace.GetDesignSolutionDefinitionRef().GetReportTypeSolutionDefinitionRef().GetReportType()) {}

  // Returns null when the target solution gives no sweeps or a subsweep definition cannot be
  // carried over or added. Otherwise it returns a new point set holding the carried and added
  // subsweeps and the families that still fit.
  std::unique_ptr<PointsetDefinition> Run() {
    std::vector<VariableValuesDefParams> families;
    m_pointset.GetVariableValuesDefParams(families);
    // Families that name a variable the solution does not sweep are dropped whole.
    const bool dropped = !families.empty() && !FamiliesFit(families);
    // With the families cleared, AddUncovered no longer skips the sweeps they fixed, so each such
    // sweep gets a default definition instead.
    if (dropped) families.clear();
    SubsweepDefParamsContainer subsweeps;
    if (!BuildSubsweeps(subsweeps, families)) return nullptr;
    auto rebuilt =
        std::make_unique<PointsetDefinition>(subsweeps, families, m_pointset.GetSpecifiableSubsweepsIfInFamilies());
    // Keys that did not read go with the families they stood among, for the user to mend.
    if (!dropped) rebuilt->KeepUnreadFamilyKeysOf(m_pointset);
    return rebuilt;
  }

private:
  // Looks up the target solution's sweeps under the trace's own context, not the rebuild's. A
  // failed or empty lookup counts as not fitting, so the families are dropped.
  bool FamiliesFit(const std::vector<VariableValuesDefParams>& families) const {
    std::vector<SweepBase*> sweeps;
    if (!ReportTraceDefUtils::GetSolutionSweeps(
            sweeps, m_solutionID, m_target.GetISolutionManagerForReports(),
            m_trace.GetDesignSolutionDefinitionRef().GetReportTypeSolutionDefinitionRef().GetSimValueContextRef(),
            m_reportType) ||
        sweeps.empty())
      return false;
    std::vector<AString> sweepNames;
    for (SweepBase* s : sweeps) sweepNames.push_back(s->GetName());
    std::vector<AString> variables;
    // Only the first family's variables are checked. For example, families {A=1,B=2} and {C=3}
    // against sweeps A and B fit, so C is never tested.
    families.front().GetVariableNames(variables);
    for (const AString& v : variables)
      if (!NamesOneOf(v, sweepNames)) return false;
    return true;
  }

  bool BuildSubsweeps(SubsweepDefParamsContainer& out, const std::vector<VariableValuesDefParams>& families) {
    // Fills m_sweeps under the rebuild's context. MatchingSweep, SelectFirstValue's callers and
    // AddUncovered all read it, so this must come first.
    if (!ReportTraceDefUtils::GetSolutionSweeps(m_sweeps, m_solutionID, m_target.GetISolutionManagerForReports(),
                                                m_context, m_reportType) ||
        m_sweeps.empty())
      return false;
    // Carried definitions go in first, so AddUncovered can see which sweeps they already cover.
    if (!CarryOver(out)) return false;
    return AddUncovered(out, families);
  }

  bool CarryOver(SubsweepDefParamsContainer& out) {
    const SubsweepDefParamsContainer& defs = m_pointset.GetSubsweepDefParamsContainer();
    // An empty source container fails the rebuild. out is cleared first, so it holds only what
    // this pass adds.
    if (defs.empty()) return false;
    out.ClearAll();
    const bool threeComponents = m_trace.GetNumComponents() == 3;
    for (size_t i = 0; i < defs.Size(); ++i) {
      const AbstractSubsweepDefParams* def = defs[i];
      if (!def) return false;
      // A special definition is copied unchanged. It must be first and must match a sweep of its
      // name and kind; anywhere else it fails the whole rebuild.
      if (def->GetSubsweepDefParamType() == AbstractSubsweepDefParams::kSpecial) {
        if (i != 0 || !MatchingSweep(*def)) return false;
        out.PushBackCopy(*def);
        continue;
      }
      // A synchronized subsweep selects among its first member's values as a regular one does
      // among its sweep's: it is fixed up as one and given back its kind.
      const auto* synchronized = dynamic_cast<const SynchronizedSubsweepDefParams*>(def);
      std::unique_ptr<AbstractSubsweepDefParams> copy(
          synchronized ? new RegularSubsweepDefParams(def->GetSweepName(), def->GetSubsweepDefChoiceType(),
                                                      synchronized->GetSelectedValues())
                       : def->CloneDefParams());
      // A clone that is not a regular definition, or one derived from it, cannot have its
      // selection adapted, so the rebuild fails.
      auto* regular = dynamic_cast<RegularSubsweepDefParams*>(copy.get());
      if (!regular) return false;
      SweepBase* sweep = MatchingSweep(*def);
      if (!sweep) {
        // The first sweep, and the second of a surface, carry the trace: without them it is lost.
        if (i == 0 || (threeComponents && defs.Size() > 1 && i == 1)) return false;
        // Any later sweep that is missing is only left out. For example, for a three-component
        // trace with definitions X, Y and Z, a missing Z is skipped with this notice, while a
        // missing Y fails.
        PostSweepMessage(17013, def->GetSweepName(), m_trace.GetName());
        continue;
      }
      // This runs before the choice is handled, so AdaptSelection knows whether 17012 was already
      // posted for this definition and does not post it twice.
      const bool told = DropUnusableOverridingColumn(*regular);
      switch (def->GetSubsweepDefChoiceType()) {
        case kNominalValueChoice:
          // A nominal choice stands as it is for a variation variable. For any other sweep, its
          // selection becomes the sweep's first value, and a sweep without values fails the
          // rebuild.
          if (!IsVariationVariable(sweep->GetName()) && !SelectFirstValue(*regular, *sweep)) return false;
          break;
        case kAllValuesChoice:
          break;
        default: {
          const unsigned kept = AdaptSelection(*regular, *sweep, told);
          // One or more kept values make this a selected-values choice; none falls back to all
          // values. For example, selecting {1,5} on a sweep of {1,2,3} keeps {1} and stays
          // selected.
          regular->SetSubsweepDefChoiceType(kept >= 1 ? kSelectedValuesChoice : kAllValuesChoice);
          break;
        }
      }
      // The synchronized definition is rebuilt from the adapted regular copy, taking its new
      // choice and selection.
      if (synchronized)
        copy = std::make_unique<SynchronizedSubsweepDefParams>(def->GetSweepName(), regular->GetSubsweepDefChoiceType(),
                                                               regular->GetSelectedValues());
      // The container takes the released definition.
      out.PushBackAndOwn(copy.release());
    }
    return true;
  }

  // The first sweep of the definition's name, when its default definition is of a kind that
  // the definition can stand for.
  SweepBase* MatchingSweep(const AbstractSubsweepDefParams& def) const {
    const AString name = def.GetSweepName();
    for (SweepBase* sweep : m_sweeps) {
      // Only the first sweep of the name is tried. A kind mismatch there gives null without
      // looking at any later sweep of the same name.
      if (sweep->GetName().CompareNoCase(name) != 0) continue;
      std::unique_ptr<AbstractSubsweepDefParams> byDefault(sweep->CreateDefaultSubsweepDefParams());
      const int defaultKind = byDefault ? byDefault->GetSubsweepDefParamType() : 0;
      const int kind = def.GetSubsweepDefParamType();
      // Beyond an exact match, a regular definition may also stand for a sweep whose default
      // definition is specifiable.
      const bool matches = defaultKind == kind || (kind == AbstractSubsweepDefParams::kRegular &&
                                                    defaultKind == AbstractSubsweepDefParams::kSpecifiable);
      return matches ? sweep : nullptr;
    }
    return nullptr;
  }

  // A sweep without values has no first value to take.
  bool SelectFirstValue(RegularSubsweepDefParams& def, SweepBase& sweep) const {
    const Column* values = SweepValues(sweep);
    if (sweep.GetNumValues() == 0 || !values || values->GetCount() == 0) return false;
    // Builds a column of the sweep's type and units holding only the value at index 0.
    std::unique_ptr<Column> first(Column::CreateColumn(values->GetParameterType(), values->GetUnits()));
    if (!first || !first->AppendValuesAt(*values, {0u})) return false;
    def.SetSelectedValues(first.get());
    return true;
  }

  // Values of its own that would show nothing give way to the definition's choice and selection;
  // true when so, with 17012.
  bool DropUnusableOverridingColumn(RegularSubsweepDefParams& def) const {
    auto* specifiable = dynamic_cast<SpecifiableSubsweepDefParams*>(&def);
    if (!specifiable || !specifiable->IsOverridingColumnUnusable()) return false;
    // With the overriding column gone, AdaptSelection falls through to the definition's selected
    // values.
    specifiable->SetOverridingColumnData(nullptr);
    PostSweepMessage(17012, def.GetSweepName(), m_trace.GetName());
    return true;
  }

  // The number of values selected afterwards; `told` when 17012 was posted for the definition.
  unsigned AdaptSelection(RegularSubsweepDefParams& def, SweepBase& sweep, bool told) const {
    // A specifiable definition that still holds overriding values counts all of them as kept,
    // without checking them against the sweep.
    if (def.GetSubsweepDefParamType() == AbstractSubsweepDefParams::kSpecifiable) {
      const auto* specifiable = dynamic_cast<const SpecifiableSubsweepDefParams*>(&def);
      if (specifiable && specifiable->GetOverridingColumnData())
        return static_cast<unsigned>(specifiable->GetOverridingColumnData()->GetCount());
    }
    const Column* selected = def.GetSelectedValues();
    if (!selected) return 0;
    const Column* values = SweepValues(sweep);
    // Kept values are those in both the selection and the sweep's values. With no sweep column,
    // nothing is kept.
    std::unique_ptr<Column> kept(values ? Column::IntersectColumns(*selected, *values) : nullptr);
    // Posted when any selected value is lost. For example, {1,5} against {1,2,3} keeps 1 of 2
    // values.
    if (!told && (!kept || kept->GetCount() < selected->GetCount()))
      PostSweepMessage(17012, def.GetSweepName(), m_trace.GetName());
    // When nothing is kept, the old selection is left in place and 0 is returned, so CarryOver
    // switches the choice to all values.
    if (!kept) return 0;
    def.SetSelectedValues(kept.get());
    return def.GetNumSelectedValues();
  }

  // Fails the rebuild when an uncovered sweep is special, when its default definition is not
  // selectable, or when it is not a variation variable and has no values.
  bool AddUncovered(SubsweepDefParamsContainer& out, const std::vector<VariableValuesDefParams>& families) {
    for (SweepBase* sweep : m_sweeps) {
      const AString name = sweep->GetName();
      if (out.GetDefParamsFromSweepName(name) || IsFixedByFamilies(name, families)) continue;
      if (sweep->IsSpecialSweep()) return false;
      std::unique_ptr<AbstractSubsweepDefParams> def(sweep->CreateDefaultSubsweepDefParams());
      auto* ssw = dynamic_cast<SelectableSubsweepDefParams*>(def.get());
      if (!ssw) {
        ORVEX_ASSERT(ssw);
        return false;
      }
      if (IsVariationVariable(ssw->GetSweepName())) {
        ssw->SetSubsweepDefChoiceType(kNominalValueChoice);
      } else {
        if (sweep->GetNumValues() == 0) return false;
        // A non-variation sweep starts at the text of its first value.
        ssw->SelectValues({sweep->GetValueText(0)});
      }
      out.PushBackAndOwn(def.release());
    }
    return true;
  }

  // A sweep counts as fixed when any family gives its variable a value.
  static bool IsFixedByFamilies(const AString& name, const std::vector<VariableValuesDefParams>& families) {
    for (const VariableValuesDefParams& family : families)
      if (family.GetVariableValue(name)) return true;
    return false;
  }

  // The solution's variation is fetched once and cached. With no solution manager on the trace's
  // own manager, the cache stays empty, so no name counts as a variation variable.
  bool IsVariationVariable(const AString& name) {
    if (!m_variationKnown) {
      if (ISolutionManagerForReports* solMgr = m_trace.GetManager().GetISolutionManagerForReports())
        solMgr->GetSolutionVariation(m_variation, m_solutionID, m_target.GetDesignInstanceID(),
                                     m_trace.GetDesignSolutionDefinitionRef().GetReportTypeSolutionDefinitionRef());
      m_variationKnown = true;
    }
    return m_variation.DoesVariableExist(name);
  }

  const TraceDefinition& m_trace;
  const IPointsetDefinition& m_pointset;
  long m_solutionID;
  SimValueContext m_context;
  ReportManager& m_target;
  unsigned m_reportType;
  std::vector<SweepBase*> m_sweeps;  // the solution's, not owned
  VariableValues m_variation;
  bool m_variationKnown = false;
};

}  // namespace

// Returns false when there is no listener, no point set or subsweeps, no candidate, or a failed
// rebuild. It returns true when no solution was chosen, in which case the listener hears nothing.
bool TraceDefinitionPasteHelper::FixUpPastedTraceDefinition(ReportManager& target, IReportPasteListener* listener,
                                                            IVelmorCommand*) {
  // A trace read from a damaged clipboard may lack its point set (reading leaves an empty one):
  // there is nothing to rebuild, and no solution is reported for it.
  const IPointsetDefinition* pointset = m_trace->GetPointsetDefinition();
  if (!listener || !pointset || pointset->GetSubsweepDefParamsContainer().empty()) return false;
  std::vector<Candidate> candidates;
  CollectCandidates(candidates, target, *listener);
  if (candidates.empty()) return false;
  long solutionID = id::invalidID;
  SimValueContext context = StartContext();
  ChooseTargetSolution(solutionID, context, candidates, *listener);
  if (solutionID == id::invalidID) return true;
  // The listener gets the solution before the rebuild runs, so the solution stays set even when
  // the rebuild then fails.
  listener->SetNewSolution(m_trace->GetID(), solutionID, context);
  std::unique_ptr<PointsetDefinition> rebuilt = RebuildPointset(solutionID, context, target);
  if (!rebuilt) return false;
  // The point set is released, so the listener is left holding it.
  listener->SetNewPointset(m_trace->GetID(), rebuilt.release());
  return true;
}

// Works in two passes. The first keeps each solution of the report type whose interpreter accepts
// the trace's context and can work out a context from the trace's parameters and product block.
// The second keeps only those that support the trace's non-family sweeps and expressions, checked
// against the trace's own manager.
void TraceDefinitionPasteHelper::CollectCandidates(std::vector<Candidate>& out, ReportManager& target,
                                                   IReportPasteListener& listener) const {
  const ReportTypeSolutionDefinition& rtsd =
      m_trace->GetDesignSolutionDefinitionRef().GetReportTypeSolutionDefinitionRef();
  ISolutionManagerForReports* targetSolutions = target.GetISolutionManagerForReports();
  ITraceInterpreterLookup* lookup = targetSolutions ? targetSolutions->GetTraceInterpreterLookup() : nullptr;
  // Without a lookup on the target, out stays empty.
  if (!lookup) return;
  std::vector<long> ids;
  lookup->GetSolutionsForReportType(ids, rtsd.GetReportType());

  std::vector<Candidate> firstPass;
  for (long id : ids) {
    ITraceInterpreter* interpreter = lookup->GetTraceInterpreter(id);
    if (!interpreter) {
      // A listed solution without an interpreter is skipped.
      ORVEX_ASSERT(0);
      continue;
    }
    if (!interpreter->AcceptsContext(rtsd.GetSimValueContextRef(), rtsd.GetReportType())) continue;
    TraceDefParams params;
    m_trace->GetTraceDefParams(params);
    io::CBlock productBlock;
    listener.GetProductBlock(productBlock, m_trace->GetID());
    SimValueContext context = StartContext();
    if (interpreter->WorkOutContext(context, params, productBlock)) firstPass.emplace_back(id, context);
  }

  ReportManager& own = m_trace->GetManagerForEdit();
  const bool threeComponents = m_trace->GetNumComponents() == 3;
  for (const Candidate& c : firstPass) {
    if (ReportTraceDefUtils::DoesSolutionSupportNonFamilySweeps(c.first, c.second, m_trace->GetID(), own,
                                                                own.GetISolutionManagerForReports(), threeComponents) &&
        ReportTraceDefUtils::DoesSolutionSupportTraceExpressions(c.first, c.second, m_trace->GetID(), own))
      out.push_back(c);
  }
}

// The first candidate whose solution name matches the source solution's, ignoring case, wins
// outright; otherwise the lookup chooses among all candidates. Solutions are taken from the
// trace's own manager. With no lookup, solutionID is left as the caller set it.
void TraceDefinitionPasteHelper::ChooseTargetSolution(long& solutionID, SimValueContext& context,
                                                      const std::vector<Candidate>& candidates,
                                                      IReportPasteListener& listener) const {
  AString sourceName;
  listener.GetSourceSolutionName(sourceName, m_trace->GetDesignSolutionDefinitionRef().GetSolutionID());
  ISolutionManagerForReports* solutions = m_trace->GetManager().GetISolutionManagerForReports();
  for (const Candidate& c : candidates) {
    ISolutionForReports* solution = solutions ? solutions->GetSolution(c.first) : nullptr;
    if (!solution) {
      ORVEX_ASSERT(0);
      continue;
    }
    if (solution->GetName().CompareNoCase(sourceName) == 0) {
      solutionID = c.first;
      context = c.second;
      return;
    }
  }
  ITraceInterpreterLookup* lookup = solutions ? solutions->GetTraceInterpreterLookup() : nullptr;
  if (!lookup) return;
  TraceDefParams params;
  m_trace->GetTraceDefParams(params);
  io::CBlock productBlock;
  listener.GetProductBlock(productBlock, m_trace->GetID());
  lookup->ChooseSolution(solutionID, context, candidates, params, productBlock);
}

std::unique_ptr<PointsetDefinition> TraceDefinitionPasteHelper::RebuildPointset(long solutionID,
                                                                                const SimValueContext& context,
                                                                                ReportManager& target) const {
  return PointsetRebuild(*m_trace, solutionID, context, target).Run();
}

}  // namespace rep
