/*
 * Keeps the document's output variables (named expressions) in m_variables, a map from ID to an
 * owned object, and checks, creates, edits, deletes, evaluates, pastes, saves and reads them.
 * Changes go through an IVelmorCommand: creation and deletion add a MapDeltaState, editing records
 * the old object, and each change registers the variable on the command's output-variable info.
 * Definitions are checked with a ParserForSolution built for one design solution definition.
 * SetDefinitionWithinCap measures nesting with OutputVariableNesting before taking a definition.
 * IDs come from m_idServer, which is checked before each issue and moved past the held IDs after
 * each read.
 */
#include "quantities/OutputVariableMgr.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>

#include "reports/GravikUtils.h"
#include "quantities/MapDeltaState.h"
#include "quantities/OutputVariableNesting.h"
#include "quantities/ParserForSolution.h"
#include "quantities/SimValueInfoServer.h"
#include "quantities/VersionedQuantityParser.h"
#include "hostapi/IDesignForOutputVariables.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "hostapi/IVariableNameSpaceSetupper.h"
#include "orvex/core/Assert.h"
#include "orvex/core/IMessageManager.h"
#include "orvex/core/IVelmorCommand.h"
#include "orvex/core/MessageQueueRestorer.h"
#include "orvex/core/VelmorMessage.h"
#include "orvex/io/Block.h"
#include "orvex/io/BlockFunc.h"
#include "orvex/io/BlockValue.h"
#include "orvex/values/ExpressionParser.h"
#include "orvex/values/Value.h"
#include "orvex/values/VariableNameSpace.h"
#include "orvex/values/VariableValues.h"
#include "postorvex/outputvars/COutputVarVlmrCmdInfo.h"
#include "postorvex/outputvars/OutputVariable.h"
#include "postorvex/outputvars/OutputVariableDefParams.h"
#include "postorvex/outputvars/OutputVariableLegacyUpdater.h"
#include "postorvex/quantities/CompositeReferencedPostprocessingQuantityMsg.h"
#include "postorvex/solution/DesignSolutionDefinition.h"

namespace rep {

namespace {

// Name of the sub-block that WriteOutputVariables writes, ReadOutputVariables looks for, and
// GetBlockName answers.
const AString kOutputVariablesBlock(L"OutputVariables");

enum MessageID {
  kNotDeletable = 17032,
  kTextMessage = 24464,
  kNameExists = 24527,
  kNoSuchVariable = 24555,
  kNameIsQuantity = 24557,
  kNameNoLabel = 24558,
  kInvalidExpression = 24559,
  kNameNotOneLabel = 24575,
  kRefersToItself = 24576,
  kEmptyName = 24583,
  kBadVariationKey = 24605,
  kNotNumeric = 24618,
  kNoVariableValues = 24748,
};

void PostOutputVariableMessage(int messageID, const AString* argument) {
  // kNotDeletable is posted with different message parameters from every other ID. The optional
  // argument becomes the message's first argument.
  const bool deletion = messageID == kNotDeletable;
  VelmorMessage msg(1, deletion ? 14 : 0, messageID, deletion ? -1 : 0, 6, MessageManagerStrings::kNullStr,
                    MessageManagerStrings::kNullStr, false);
  if (argument) msg.AddArg(*argument, 0);
  GetGlobalIMessageManager()->PostMessage(msg);
}

void PostOutputVariableMessage(int messageID, const AString& argument) {
  PostOutputVariableMessage(messageID, &argument);
}

IMessageHandler* GlobalMessageHandler() { return GetGlobalIMessageManager()->GetMessageHandler(); }

// Only parameter types 1 and 2 pass. IsExpressionValidForSolution and EvaluateOutputVariable
// refuse any other result type through this check.
bool IsDoubleOrComplex(val::ParameterType type) { return type == 1 || type == 2; }

// An ID that a read takes back: one the server issues, within 32 bits, leaving room for the next.
bool IsStorableID(long id) { return id >= id::initialID && id::IsStorable(id); }

// Posted when IssueNewID refuses, both on creation and when pasted variables are renumbered.
void PostNoIDLeft(const AString& name) {
  PostOutputVariableMessage(kTextMessage, L"No ID is left for the output variable \"" + name + L"\".");
}

// Repacks a held variable's ID, name and expression into the form that ValidateExpression takes.
OutputVariableDefParams DefinitionOf(const OutputVariable& variable) {
  return OutputVariableDefParams(variable.GetID(), variable.GetName(), variable.GetValueBaseText());
}

}  // namespace

// Gets or makes the command's single output-variable info. subType is used only when the info is
// made, so a command that first creates and then edits keeps its kCreated info. A null command
// gives null.
COutputVarVlmrCmdInfo* GetOrCreateOutputVarCmdInfo(IVelmorCommand* cmd, unsigned subType) {
  if (!cmd) return nullptr;
  auto* info = dynamic_cast<COutputVarVlmrCmdInfo*>(cmd->GetInfo(COutputVarVlmrCmdInfo::kKind));
  if (info) return info;
  info = new COutputVarVlmrCmdInfo(2, subType);
  cmd->AddInfo(COutputVarVlmrCmdInfo::kKind, info);
  return info;
}

OutputVariableMgr::OutputVariableMgr(ISolutionManagerForReports* solMgr)
    : m_infoServer(new (std::nothrow) SimValueInfoServer(solMgr)), m_solMgr(solMgr), m_idServer(id::initialID, false) {}

OutputVariableMgr::~OutputVariableMgr() {
  // The map owns every held variable. Objects handed to a delta state by DeleteOutputVariable are
  // no longer in it and are not freed here.
  for (auto& entry : m_variables) delete entry.second;
  m_variables.clear();
  delete m_infoServer;
}

AString OutputVariableMgr::GetBlockName() const { return kOutputVariablesBlock; }

// Lookups

OutputVariable* OutputVariableMgr::GetOutputVariable(long id) const {
  auto it = m_variables.find(id);
  return it == m_variables.end() ? nullptr : it->second;
}

// Linear scan in ID order that ignores case: asking for "Abc" finds a variable named "abc".
OutputVariable* OutputVariableMgr::FindOutputVariable(const AString& name) const {
  for (const auto& entry : m_variables)
    if (entry.second->GetName().CompareNoCase(name) == 0) return entry.second;
  return nullptr;
}

// Without a definition, every held variable is listed in ID order. With one, only variables whose
// expression ValidateExpression accepts for that solution are listed.
void OutputVariableMgr::SelectVariables(std::vector<OutputVariable*>& out, const DesignSolutionDefinition* dsd) const {
  for (const auto& entry : m_variables) {
    if (dsd) {
      MessageQueueRestorer hold(GlobalMessageHandler(), false);
      if (!ValidateExpression(DefinitionOf(*entry.second), *dsd)) continue;
    }
    out.push_back(entry.second);
  }
}

void OutputVariableMgr::GetOutputVariables(std::vector<OutputVariable*>& out, const DesignSolutionDefinition* dsd) const {
  SelectVariables(out, dsd);
}

bool OutputVariableMgr::GetOutputVariableName(AString& out, long id) const {
  const OutputVariable* variable = GetOutputVariable(id);
  if (!variable) return false;
  out = variable->GetName();
  return true;
}

bool OutputVariableMgr::GetOutputVariableID(long& out, const AString& name) const {
  const OutputVariable* variable = FindOutputVariable(name);
  if (!variable) return false;
  out = variable->GetID();
  return true;
}

void OutputVariableMgr::GetOutputVariableIDs(std::vector<long>& outVarIDVec, const DesignSolutionDefinition* dsd) const {
  // The output vector must arrive empty. DoDataExchange passes a fresh one.
  ORVEX_ASSERT(outVarIDVec.size() == 0);
  std::vector<OutputVariable*> selected;
  SelectVariables(selected, dsd);
  for (const OutputVariable* variable : selected) outVarIDVec.push_back(variable->GetID());
}

void OutputVariableMgr::GetOutputVariableNames(std::vector<AString>& outVarNamesVec,
                                               const DesignSolutionDefinition* dsd) const {
  ORVEX_ASSERT(outVarNamesVec.size() == 0);
  std::vector<OutputVariable*> selected;
  SelectVariables(selected, dsd);
  for (const OutputVariable* variable : selected) outVarNamesVec.push_back(variable->GetName());
}

// Definitions and checks

bool OutputVariableMgr::SetVariableDefinition(OutputVariable& variable, const OutputVariableDefParams& def,
                                              const DesignSolutionDefinition& dsd) const {
  // Accepts or refuses the definition for one solution. The parser must convert to true and is
  // installed before parsing. Parsing the expression into value gives the value state that is
  // stored with the text. A refused expression leaves the variable as it was.
  ParserForSolution parser(m_solMgr, const_cast<OutputVariableMgr*>(this), m_infoServer, dsd);
  if (!parser) return false;
  parser.Install();
  const std::vector<IValueParser*> parsers{parser.GetValueParser()};
  Value value(Units::kNoUnit);
  if (!ExpressionParser::ValidateExpression(value, def.GetExpression(), parsers)) return false;
  variable.SetValueBaseText(def.GetExpression(), value.GetValueState());
  MessageQueueRestorer hold(GlobalMessageHandler(), false);
  // The legacy text is updated only after the new text and state are in place.
  OutputVariableLegacyUpdater::UpdateLegacyText(&variable, parsers, nullptr);
  return true;
}

bool OutputVariableMgr::IsExpressionValidForSolution(const AString& expression,
                                                     const DesignSolutionDefinition& dsd) const {
  ParserForSolution parser(m_solMgr, const_cast<OutputVariableMgr*>(this), m_infoServer, dsd);
  if (!parser) return false;
  parser.Install();
  Value value(Units::kNoUnit);
  // The expression is parsed with no units, and the result must also be of parameter type 1 or 2.
  return SetValueTextIfNotEmpty(value, expression, Units::kNoUnit) && IsDoubleOrComplex(value.GetParameterType());
}

// The name must itself parse to exactly one alien label that equals it ignoring case, must not
// name another held output variable, and must not be a quantity or output variable of the
// solution. Each refusal posts its own message and stops the checks.
bool OutputVariableMgr::CheckOutputVariableDefinition(OutputVariableDefParams& def,
                                                      const DesignSolutionDefinition& dsd) {
  const AString& name = def.GetName();
  ParserForSolution parser(m_solMgr, this, m_infoServer, dsd);
  if (!parser) return false;
  std::vector<AString> labels;
  int numLabels = 0;
  {
    parser.OpenNameSpace();
    MessageQueueRestorer hold(GlobalMessageHandler(), false);
    numLabels = ExpressionParser::GetAlienLabels(name, {parser.GetValueParser()}, labels);
  }
  if (numLabels == 0) {
    PostOutputVariableMessage(kNameNoLabel, name);
    return false;
  }
  // Two or more labels, or a single label that differs from the whole name, are refused with the
  // same message.
  if (numLabels >= 2 || labels.front().CompareNoCase(name) != 0) {
    PostOutputVariableMessage(kNameNotOneLabel, name);
    return false;
  }
  if (FindOutputVariable(name)) {
    PostOutputVariableMessage(kNameExists, name);
    return false;
  }
  if ((m_infoServer && m_infoServer->IsQuantityOfSolution(name, dsd)) || parser->IsSolutionOutputVariable(name)) {
    PostOutputVariableMessage(kNameIsQuantity, name);
    return false;
  }
  return true;
}

// The whole expression is checked first. Then each output variable that the parse record lists
// must itself be valid for the solution and must not carry def's name, so a definition that uses
// its own name is refused.
bool OutputVariableMgr::ValidateExpression(const OutputVariableDefParams& def,
                                           const DesignSolutionDefinition& dsd) const {
  const AString& expression = def.GetExpression();
  if (!IsExpressionValidForSolution(expression, dsd)) {
    PostOutputVariableMessage(kInvalidExpression, expression);
    return false;
  }
  // The record lists output variables that the parser owns (those the solution defines): the
  // parser outlives every read of them.
  ParserForSolution parser(m_solMgr, const_cast<OutputVariableMgr*>(this), m_infoServer, dsd);
  std::unique_ptr<CompositeReferencedPostprocessingQuantityMsg> msg(
      parser ? ValidateExpressions(*parser, {expression}) : nullptr);
  if (!msg) {
    PostOutputVariableMessage(kInvalidExpression, expression);
    return false;
  }
  std::vector<ContextVariable*> used;
  msg->GetAllOutputVariables(used);
  for (const ContextVariable* variable : used) {
    if (!IsExpressionValidForSolution(variable->GetValueBaseText(), dsd)) {
      PostOutputVariableMessage(kInvalidExpression, expression);
      return false;
    }
    if (variable->GetName().CompareNoCase(def.GetName()) == 0) {
      PostOutputVariableMessage(kRefersToItself, def.GetName());
      return false;
    }
  }
  return true;
}

bool OutputVariableMgr::ValidateOutputVariableExpression(OutputVariableDefParams& def,
                                                         const DesignSolutionDefinition& dsd) {
  return ValidateExpression(def, dsd);
}

// Editing

bool OutputVariableMgr::CreateOutputVariable(OutputVariableDefParams& def, const DesignSolutionDefinition& dsd,
                                             IVelmorCommand* cmd) {
  std::unique_ptr<OutputVariable> newVar(new (std::nothrow) OutputVariable(def.GetName()));
  ORVEX_ASSERT(newVar);
  // A failed allocation is refused rather than dereferenced.
  if (!newVar) return false;
  // The definition is checked before an ID is issued, so a refused definition consumes no ID, and
  // newVar frees the object on every early return.
  if (!cmd || !SetDefinitionWithinCap(*newVar, def, dsd, nullptr)) return false;
  if (!IssueNewID(*newVar)) {
    PostNoIDLeft(def.GetName());
    return false;
  }

  // The map takes ownership only after every check has passed.
  OutputVariable* variable = newVar.release();
  m_variables[variable->GetID()] = variable;
  auto* delta = new MapDeltaState<long, OutputVariable>(&m_variables, true, nullptr, true);
  delta->RecordChange(variable->GetID(), variable, true);
  // The delta state is attached to the command together with the new map entry.
  cmd->AddDeltaState(delta);
  GetOrCreateOutputVarCmdInfo(cmd, COutputVarVlmrCmdInfo::kCreated)->AddCreatedOutputVar(variable);
  return true;
}

bool OutputVariableMgr::EditOutputVariable(OutputVariableDefParams& def, const DesignSolutionDefinition& dsd,
                                           IVelmorCommand* cmd) {
  OutputVariable* outvar = GetOutputVariable(def.GetID());
  ORVEX_ASSERT(outvar);
  if (!outvar || !cmd) return false;
  // A copy with the same ID is checked first, so a refused edit leaves the held variable
  // untouched.
  OutputVariable edited(def.GetName());
  edited.SetID(outvar->GetID());
  if (!SetDefinitionWithinCap(edited, def, dsd, outvar)) return false;
  // The undo record holds the old content and is taken before the assignment. Assigning into the
  // held object keeps pointers that parsers and commands hold to it valid.
  cmd->RecordUndoable(*outvar);
  *outvar = edited;
  GetOrCreateOutputVarCmdInfo(cmd, COutputVarVlmrCmdInfo::kEdited)->AddEditedOutputVar(outvar);
  return true;
}

bool OutputVariableMgr::DeleteOutputVariable(OutputVariableDefParams& def, IVelmorCommand* cmd) {
  OutputVariable* variable = GetOutputVariable(def.GetID());
  if (!variable) return false;
  // The not-deletable message is posted even when no command was given. A null command is refused
  // only after this check.
  if (!variable->OKtoDelete()) {
    PostOutputVariableMessage(kNotDeletable, variable->GetName());
    return false;
  }
  if (!cmd) return false;
  auto* delta = new MapDeltaState<long, OutputVariable>(&m_variables, true, nullptr, true);
  delta->RecordChange(variable->GetID(), variable, false);
  cmd->AddDeltaState(delta);
  GetOrCreateOutputVarCmdInfo(cmd, COutputVarVlmrCmdInfo::kDeleted)->AddDeletedOutputVar(variable);
  // Only the map entry is removed. The object is not freed here, and the delta state above holds
  // its pointer.
  m_variables.erase(variable->GetID());
  return true;
}

bool OutputVariableMgr::SetDefinitionWithinCap(OutputVariable& variable, const OutputVariableDefParams& def,
                                               const DesignSolutionDefinition& dsd, const OutputVariable* replaced) {
  // Measured first: past the cap the expression does not parse, and would be refused unexplained.
  variable.SetValueBaseText(def.GetExpression(), variable.GetValueState());
  // The trial list is the held list with the candidate either in the place of the variable it
  // replaces or appended when new, so nesting is measured as if the definition were accepted.
  std::vector<OutputVariable*> trial = HeldVariables();
  bool placed = false;
  for (OutputVariable*& v : trial)
    if (v == replaced) {
      v = &variable;
      placed = true;
    }
  if (!placed) trial.push_back(&variable);
  OutputVariableNesting nesting(trial, ShadowedBySolutions({dsd}));
  const std::vector<OutputVariable*> tooDeep = nesting.MeasureAround(variable);
  // Only the first too-deep variable is named. Parsing is tried only when nothing nests too deep.
  if (!tooDeep.empty())
    PostNestsTooDeep(tooDeep.front()->GetName());
  else if (SetVariableDefinition(variable, def, dsd))
    return true;
  // The variables that would have used it take back their depths.
  nesting.RestoreDepths();
  return false;
}

void OutputVariableMgr::PostNestsTooDeep(const AString& name) {
  // The message quotes ExpressionParser::kMaxNestingDepth as the cap.
  PostOutputVariableMessage(kTextMessage, L"The output variable \"" + name + L"\" nests deeper than " +
                                              std::to_wstring(ExpressionParser::kMaxNestingDepth) +
                                              L" levels, counting the output variables that it uses.");
}

bool OutputVariableMgr::FindTooDeepVariableOf(AString& name, const AString& expression,
                                              const DesignSolutionDefinition& dsd) {
  // A nameless variable holding the expression joins the held ones, and only what lies below it is
  // measured. The first too-deep variable found is the one named.
  OutputVariable probe(AString{});
  probe.SetValueBaseText(expression, ValueState());
  std::vector<OutputVariable*> trial = HeldVariables();
  trial.push_back(&probe);
  OutputVariableNesting nesting(trial, ShadowedBySolutions({dsd}));
  const std::vector<OutputVariable*> tooDeep = nesting.MeasureBelow(probe);
  if (tooDeep.empty()) return false;
  name = tooDeep.front()->GetName();
  return true;
}

std::vector<OutputVariable*> OutputVariableMgr::HeldVariables() const {
  // Raw pointers in ID order. The map keeps ownership.
  std::vector<OutputVariable*> held;
  held.reserve(m_variables.size());
  for (const auto& entry : m_variables) held.push_back(entry.second);
  return held;
}

// Returns a predicate for OutputVariableNesting. A name counts as shadowed only when every given
// definition's solution defines it and that solution's parser confirms it as a solution output
// variable. An empty list or a missing manager gives false for every name. Answers are cached per
// name ignoring case, and each parser is made at most once, on first need. The shared state keeps
// the cache alive across copies of the function, which captures this and so must not outlive the
// manager.
std::function<bool(const AString&)> OutputVariableMgr::ShadowedBySolutions(
    std::vector<DesignSolutionDefinition> definitions) const {
  struct Asked {
    std::vector<DesignSolutionDefinition> definitions;
    std::vector<std::unique_ptr<ParserForSolution>> parsers;
    std::map<AString, bool, AString::NoCaseLess> answers;
  };
  auto asked = std::make_shared<Asked>();
  asked->parsers.resize(definitions.size());
  asked->definitions = std::move(definitions);
  return [this, asked](const AString& name) {
    auto known = asked->answers.find(name);
    if (known != asked->answers.end()) return known->second;
    bool shadowed = m_solMgr && !asked->definitions.empty();
    for (size_t i = 0; shadowed && i < asked->definitions.size(); ++i) {
      const DesignSolutionDefinition& dsd = asked->definitions[i];
      ISolutionForReports* solution = m_solMgr->GetSolution(dsd.GetSolutionID());
      AString text;
      // Most names no solution defines: no parser is made for them.
      shadowed = solution && solution->GetOutputVariableExpression(text, name);
      if (!shadowed) break;
      std::unique_ptr<ParserForSolution>& parser = asked->parsers[i];
      if (!parser)
        parser = std::make_unique<ParserForSolution>(m_solMgr, const_cast<OutputVariableMgr*>(this), m_infoServer, dsd);
      shadowed = *parser && (*parser)->IsSolutionOutputVariable(name);
    }
    asked->answers.emplace(name, shadowed);
    return shadowed;
  };
}

bool OutputVariableMgr::DropTooDeep(const std::set<long>& heldBefore) {
  std::vector<DesignSolutionDefinition> definitions;
  if (m_solMgr) m_solMgr->GetDesignSolutionDefinitions(definitions);
  // Measures every held variable against the definitions of all design solutions, not just one.
  OutputVariableNesting nesting(HeldVariables(), ShadowedBySolutions(std::move(definitions)));
  const std::vector<OutputVariable*> tooDeep = nesting.MeasureAll();
  // Found from the same uses; a variable past the cap is on no cycle, as none of them is counted.
  m_readOnCycles.clear();
  // Refilled on every read; TellOfReadVariables reads it afterwards.
  for (const OutputVariable* v : nesting.OnCycles()) m_readOnCycles.insert(v->GetID());
  bool dropped = false;
  for (OutputVariable* v : tooDeep) {
    // One held before the read may be in use: it stays, and evaluating it stops at the cap.
    if (heldBefore.count(v->GetID()) != 0) continue;
    // One message, naming the first variable dropped, however many are dropped.
    if (!dropped) PostNestsTooDeep(v->GetName());
    dropped = true;
    m_variables.erase(v->GetID());
    delete v;
  }
  // True only when no variable was dropped.
  return !dropped;
}

bool OutputVariableMgr::ChangeOutputVariableID(OutputVariable* variable) {
  // Only a variable whose current ID is not already held is accepted. It is given a fresh ID and
  // entered into the map under it.
  if (!variable || m_variables.count(variable->GetID()) != 0 || !IssueNewID(*variable)) return false;
  m_variables[variable->GetID()] = variable;
  return true;
}

bool OutputVariableMgr::IssueNewID(OutputVariable& variable) {
  // An ID that no read takes back would lose the variable with the next save.
  if (!IsStorableID(m_idServer.PeekNextUniqueID())) return false;
  variable.SetID(m_idServer.GetNewUniqueID());
  return true;
}

bool OutputVariableMgr::GetSolutionExpressionValueState(const AString& name, ValueState& state, AString& expression,
                                                        const DesignSolutionDefinition& dsd) {
  ISolutionForReports* isde = m_solMgr ? m_solMgr->GetSolution(dsd.GetSolutionID()) : nullptr;
  ORVEX_ASSERT(isde);
  if (!isde) return false;
  if (!isde->GetOutputVariableExpression(expression, name)) return false;
  // The expression is the solution's own definition of the name, and its state comes from parsing
  // it with this manager's parser set-up.
  return GetValueStateOfExpression(state, name, dsd, m_solMgr, this, m_infoServer);
}

void OutputVariableMgr::ReparseOutputVariables(const QuantityRenames& renames, IVelmorCommand* cmd) {
  // Changing texts without a command would leave nothing to undo them with.
  if (!cmd || !m_solMgr) return;
  std::vector<RefusedRename> refused;
  {
    MessageQueueRestorer hold(GlobalMessageHandler(), false);
    ReparseVariablesTexts(renames, *cmd, refused);
  }
  // Refusals gathered while messages were held are posted once the restorer's scope has ended.
  PostRefusedRenames(refused);
}

void OutputVariableMgr::ReparseVariablesTexts(const QuantityRenames& renames, IVelmorCommand& cmd,
                                              std::vector<RefusedRename>& refused) {
  std::vector<DesignSolutionDefinition> definitions;
  m_solMgr->GetDesignSolutionDefinitions(definitions);
  // For each variable, the definitions are tried in order and the first one that regenerates the
  // text wins. An empty new text leaves the variable unchanged. The undo record is taken before
  // the change.
  for (auto& entry : m_variables) {
    OutputVariable* variable = entry.second;
    bool ovParsed = false;
    // Only the definition that reads the text, or else the last tried, tells its refusals.
    std::vector<RefusedRename> told;
    for (const DesignSolutionDefinition& dsd : definitions) {
      AString newText;
      ValueState newState;
      told.clear();
      if (!GenerateNewValueText(newText, newState, variable->GetValueBaseText(), renames, m_solMgr, this,
                                m_infoServer, dsd, &told))
        continue;
      ovParsed = true;
      if (!newText.empty()) {
        cmd.RecordUndoable(*variable);
        variable->SetValueBaseText(newText, newState);
      }
      break;
    }
    refused.insert(refused.end(), told.begin(), told.end());
    ORVEX_ASSERT(ovParsed);
  }
}

// Evaluation

bool OutputVariableMgr::TakeSolutionValuesIfEmpty(VariableValues& values, const OutputVariable& variable,
                                                  const DesignSolutionDefinition& dsd,
                                                  const IDesignForOutputVariables& design) const {
  // A non-empty variation is used as given. Only an empty one falls back to the solution's
  // variation for this design instance.
  if (values.empty())
    m_solMgr->GetSolutionVariation(values, dsd.GetSolutionID(), design.GetDesignInstanceID(),
                                   dsd.GetReportTypeSolutionDefinitionRef());
  if (!values.empty()) return true;
  PostOutputVariableMessage(kNoVariableValues, variable.GetName());
  return false;
}

bool OutputVariableMgr::Evaluate(Value& result, const OutputVariable& variable, const VariableValues& values,
                                 const DesignSolutionDefinition& dsd, IDesignForOutputVariables& design) {
  IDesignSimDataServices* services = design.GetSimDataServices();
  // A design without sim data services cannot be evaluated.
  if (!services) return false;
  return rep::EvaluateOutputVariable(result, variable.GetValueBaseText(), values, design.GetDesignInstanceID(),
                                     m_solMgr, this, dsd, services->GetISimValueCache(),
                                     services->GetIDerivedDataManager());
}

// Checks, in order, the name, whether the variable exists, the expression, the numeric type, and
// then the setupper and solution. The key is resolved in a namespace filled from the solution's
// setupper, and an empty key evaluates at the solution's own variation.
bool OutputVariableMgr::EvaluateOutputVariable(Value& result, const AString& variationKey,
                                               OutputVariableDefParams& def, const DesignSolutionDefinition& dsd,
                                               IDesignForOutputVariables* design) {
  const AString& name = def.GetName();
  if (name.empty()) {
    PostOutputVariableMessage(kEmptyName, nullptr);
    return false;
  }
  const OutputVariable* variable = FindOutputVariable(name);
  if (!variable) {
    PostOutputVariableMessage(kNoSuchVariable, name);
    return false;
  }
  if (!ValidateExpression(def, dsd)) return false;
  if (!IsDoubleOrComplex(variable->GetParameterType())) {
    PostOutputVariableMessage(kNotNumeric, name);
    return false;
  }
  IVariableNameSpaceSetupper* setupper = m_solMgr ? m_solMgr->GetVariableNameSpaceSetupper(dsd.GetSolutionID()) : nullptr;
  if (!design || !setupper || !m_solMgr->GetSolution(dsd.GetSolutionID())) return false;
  VariableValues values;
  int resolved = 0;
  {
    VariableNameSpace nameSpace(1, 1, 0);
    nameSpace.FillFrom(setupper);
    resolved = VariableValues::ResolveVariationKey(values, variationKey, &nameSpace, false);
  }
  if (!TakeSolutionValuesIfEmpty(values, *variable, dsd, *design)) return false;
  // A non-empty key that resolves nothing is refused, but only after the solution's variation has
  // been found. If that variation is also empty, the no-values message is posted instead.
  if (resolved == 0 && !variationKey.empty()) {
    PostOutputVariableMessage(kBadVariationKey, variationKey);
    return false;
  }
  return Evaluate(result, *variable, values, dsd, *design);
}

bool OutputVariableMgr::EvaluateOutputVariable(Value& result, const AString& name, const VariableValues& variation,
                                               const DesignSolutionDefinition& dsd,
                                               IDesignForOutputVariables* design) {
  const OutputVariable* variable = FindOutputVariable(name);
  if (!variable) {
    PostOutputVariableMessage(kNoSuchVariable, name);
    return false;
  }
  if (!design || !m_solMgr || !m_solMgr->GetSolution(dsd.GetSolutionID())) return false;
  // The given variation is copied, so the fallback to the solution's variation never changes the
  // caller's values.
  VariableValues values(variation);
  if (!TakeSolutionValuesIfEmpty(values, *variable, dsd, *design)) return false;
  return Evaluate(result, *variable, values, dsd, *design);
}

// Paste preparation

bool OutputVariableMgr::PrepareForPaste(OutputVariableMgr& target) {
  // This manager holds the variables being pasted into target, and the steps run in this order.
  // First, variables that target's solutions name are dropped. Then variables that target holds
  // under the same name and type are dropped. Then any name target still holds, which can only
  // differ in type, is dropped. Finally the survivors are renumbered from target's ID server.
  // Always answers true.
  RemoveVariablesNamedBySolutionsOf(target);
  RemoveVariablesDefinedIn(target);
  CheckTypesAgainst(target);
  AssignIDsFrom(target);
  return true;
}

void OutputVariableMgr::RemoveVariablesNamedBySolutionsOf(const OutputVariableMgr& target) {
  for (auto it = m_variables.begin(); it != m_variables.end();) {
    const AString& name = it->second->GetName();
    AString solution;
    // Solution output variables count as well as quantities, so a name any of target's solutions
    // defines is dropped.
    if (!target.FindSolutionNaming(solution, name, true)) {
      ++it;
      continue;
    }
    PostOutputVariableMessage(kTextMessage, L"The output variable \"" + name + L"\" is not pasted: the solution \"" +
                                                solution + L"\" has a quantity or an output variable of that name, "
                                                L"which stands for it.");
    delete it->second;
    it = m_variables.erase(it);
  }
}

// Answers the first design solution definition whose solution has the name as a quantity or, when
// asked, as a solution output variable. solutionName is empty if the manager finds no solution for
// that ID.
bool OutputVariableMgr::FindSolutionNaming(AString& solutionName, const AString& name,
                                           bool alsoSolutionVariables) const {
  if (!m_solMgr) return false;
  std::vector<DesignSolutionDefinition> definitions;
  m_solMgr->GetDesignSolutionDefinitions(definitions);
  for (const DesignSolutionDefinition& dsd : definitions) {
    bool named = m_infoServer && m_infoServer->IsQuantityOfSolution(name, dsd);
    if (!named && alsoSolutionVariables) {
      ParserForSolution parser(m_solMgr, const_cast<OutputVariableMgr*>(this), m_infoServer, dsd);
      named = parser && parser->IsSolutionOutputVariable(name);
    }
    if (!named) continue;
    const ISolutionForReports* solution = m_solMgr->GetSolution(dsd.GetSolutionID());
    solutionName = solution ? solution->GetName() : AString();
    return true;
  }
  return false;
}

void OutputVariableMgr::RemoveVariablesDefinedIn(const OutputVariableMgr& target) {
  for (auto it = m_variables.begin(); it != m_variables.end();) {
    const OutputVariable* held = target.FindOutputVariable(it->second->GetName());
    // The same name with the same parameter type is dropped, and target's variable is kept.
    if (held && held->GetParameterType() == it->second->GetParameterType()) {
      delete it->second;
      it = m_variables.erase(it);
      continue;
    }
    ++it;
  }
}

void OutputVariableMgr::CheckTypesAgainst(const OutputVariableMgr& target) {
  for (auto it = m_variables.begin(); it != m_variables.end();) {
    // After RemoveVariablesDefinedIn, a name that target still holds differs only in parameter
    // type, and such variables are dropped too.
    if (!target.FindOutputVariable(it->second->GetName())) {
      ++it;
      continue;
    }
    ORVEX_ASSERT(0);
    delete it->second;
    it = m_variables.erase(it);
  }
}

void OutputVariableMgr::AssignIDsFrom(OutputVariableMgr& target) {
  OutputVariableMap renumbered;
  for (auto& entry : m_variables) {
    // IDs come from target's server, so pasted IDs cannot clash with target's own. A variable
    // refused an ID is freed and left out of the rebuilt map.
    if (!target.IssueNewID(*entry.second)) {
      PostNoIDLeft(entry.second->GetName());
      delete entry.second;
      continue;
    }
    renumbered[entry.second->GetID()] = entry.second;
  }
  // The map is rebuilt keyed by the new IDs. Freed pointers stay only in the old map, which the
  // swap discards.
  m_variables.swap(renumbered);
}

// Block

io::ReadError OutputVariableMgr::DoDataExchange(io::CBlock& block, bool reading) {
  ClearReadStatus();
  if (!reading) {
    // The next ID is written before the variables, and reading takes it back in the same order.
    m_idServer.WriteNextUniqueID(block);
    WriteOutputVariables(block, m_variables);
    return io::kNoError;
  }
  // After reading, the server is moved past the held IDs, and messages are then posted for every
  // held variable, including those held before the read.
  m_idServer.ResetNextUniqueID(block);
  const io::ReadError result = ReadOutputVariables(block);
  AdvanceIDServerPastHeld();
  std::vector<long> held;
  GetOutputVariableIDs(held, nullptr);
  TellOfReadVariables(held);
  return result;
}

bool OutputVariableMgr::WriteOutputVariables(io::CBlock& parent, const OutputVariableMap& variables) {
  // An empty map writes no sub-block at all. An item that fails to write is left out and makes the
  // result false, while the rest are still written.
  if (variables.empty()) return true;
  io::CBlock sub(kOutputVariablesBlock);
  bool result = true;
  for (const auto& entry : variables) {
    io::CBlock_func item(entry.second->GetName());
    if (!entry.second->WriteToFunc(item)) {
      result = false;
      continue;
    }
    sub << std::move(item);
  }
  parent << std::move(sub);
  return result;
}

io::ReadError OutputVariableMgr::ReadOutputVariables(const io::CBlock& parent) {
  std::set<long> heldBefore;
  // IDs held before the read are recorded so that DropTooDeep spares them. A missing block reads
  // nothing, but the nesting check still runs.
  for (const auto& entry : m_variables) heldBefore.insert(entry.first);
  const io::CBlock* found = parent.FindBlock(kOutputVariablesBlock);
  io::ReadError result = found ? ReadVariablesOf(*found) : io::kNoError;
  // Dropping turns a clean read into kConversionFailed and keeps any earlier error.
  if (!DropTooDeep(heldBefore) && result == io::kNoError) result = io::kConversionFailed;
  return result;
}

io::ReadError OutputVariableMgr::ReadVariablesOf(const io::CBlock& sub) {
  io::ReadError result = io::kNoError;
  const auto fail = [&result] {
    // Only the first failure sets the result; later ones leave it unchanged.
    if (result == io::kNoError) result = io::kConversionFailed;
  };
  std::set<long> readIDs;
  std::set<AString, AString::NoCaseLess> readNames;
  // The held names, looked up once each: a file may hold many variables.
  std::map<AString, long, AString::NoCaseLess> heldNames;
  for (const auto& entry : m_variables) heldNames.emplace(entry.second->GetName(), entry.first);
  for (size_t i = 0; i < sub.GetNumItems(); ++i) {
    // Any item that is not a function item counts as a failure and is skipped.
    const io::CBlock_func* item = sub.GetItemKind(i) == io::CBlock::kFunc ? sub.GetFunc(i) : nullptr;
    if (!item) {
      fail();
      continue;
    }
    std::unique_ptr<OutputVariable> read(new OutputVariable(item->GetName()));
    // A repeated ID keeps the first variable read under it.
    if (read->ReadFromFunc(*item, 0) != 0 || !IsStorableID(read->GetID()) || !readIDs.insert(read->GetID()).second) {
      fail();
      continue;
    }
    auto sameName = heldNames.find(read->GetName());
    // Order decides which item wins. With "x" held under 7, a file listing 7 "y" then 8 "x"
    // renames 7 to "y" and adds 8 "x". Listing 8 "x" first instead leaves 8 out, because at that
    // point "x" still belongs to 7.
    if (!readNames.insert(read->GetName()).second || (sameName != heldNames.end() && sameName->second != read->GetID())) {
      PostOutputVariableMessage(kTextMessage, L"The output variable \"" + read->GetName() +
                                                  L"\" is left out: a variable of that name was read before it.");
      continue;
    }
    OutputVariable* held = GetOutputVariable(read->GetID());
    if (held) {
      // Parsers and undo records may point at the held object: it takes the content.
      auto oldName = heldNames.find(held->GetName());
      // The old name is removed only if it still maps to this ID, so another variable's entry is
      // never erased.
      if (oldName != heldNames.end() && oldName->second == held->GetID()) heldNames.erase(oldName);
      held->SetName(read->GetName());
      held->SetValueBaseText(read->GetValueBaseText(), read->GetValueState());
      heldNames.emplace(held->GetName(), held->GetID());
      continue;
    }
    heldNames.emplace(read->GetName(), read->GetID());
    // The map takes the new object before the unique_ptr gives it up.
    m_variables[read->GetID()] = read.get();
    read.release();
  }
  return result;
}

void OutputVariableMgr::TellOfReadVariables(const std::vector<long>& ids) const {
  for (long id : ids) {
    const OutputVariable* variable = GetOutputVariable(id);
    if (!variable) continue;
    const AString& name = variable->GetName();
    // Both the cycle message and the name message can be posted for one variable. The name check
    // looks only at solution quantities.
    if (m_readOnCycles.count(id) != 0)
      PostOutputVariableMessage(kTextMessage, L"The output variable \"" + name +
                                                  L"\" refers to itself, directly or through other output "
                                                  L"variables: it has no values.");
    AString solution;
    if (FindSolutionNaming(solution, name, false))
      PostOutputVariableMessage(kTextMessage, L"The output variable \"" + name +
                                                  L"\" has the name of a quantity of the solution \"" + solution +
                                                  L"\": expressions read the output variable, not the quantity.");
  }
}

void OutputVariableMgr::AdvanceIDServerPastHeld() {
  // With held IDs 5 and 9 and a next ID of 7, the next ID becomes 10. A next ID of 12 that is
  // storable is kept.
  const long highest = m_variables.empty() ? 0 : m_variables.rbegin()->first;
  // A damaged next ID would hand out IDs that the next read refuses, losing those variables.
  const long next = m_idServer.PeekNextUniqueID();
  if (next > highest && IsStorableID(next)) return;
  m_idServer.SetNextUniqueID(highest + 1);
}

}  // namespace rep
