/*
 * Gathers helpers for the report engine: NaN tests on values, column reads and writes in blocks,
 * conversion of digital columns into double columns, finding or attaching the report info on a
 * command, quantity analysis and rename rewriting of expressions through a versioned quantity
 * parser, trace extraction through temporary one-trace reports, and evaluation of an output
 * variable at one variation. The expression helpers build a parser for a design solution and keep
 * it installed for the length of the call through scope objects. Extraction first prepares every
 * request, then runs one centralized update over all of their update objects, and only after that
 * takes each request's data.
 */
#include "reports/GravikUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "Gravik/IPointsetDefinition.h"
#include "Gravik/IReportDefinition.h"
#include "Gravik/TraceExtractionRequest.h"
#include "tracedata/ReportDataManager.h"
#include "tracedata/TraceData.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "reports/ReportManager.h"
#include "quantities/SimValue2.h"
#include "quantities/SimValueInfoServer.h"
#include "reports/TraceDefinition.h"
#include "quantities/VersionedQuantityParser.h"
#include "orvex/core/MessageQueueRestorer.h"
#include "orvex/values/ExpressionParser.h"
#include "orvex/values/Function.h"
#include "orvex/values/IValueParser.h"
#include "orvex/values/IVariableNameSpaceSetupper.h"
#include "orvex/values/ReferencedMessages.h"
#include "orvex/values/ValueBase.h"
#include "orvex/values/ValueTextGenerator.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableNameSpace.h"
#include "postorvex/outputvars/OutputVariable.h"
#include "postorvex/quantities/BaseQuantityTypeParam.h"
#include "postorvex/quantities/CompositeReferencedPostprocessingQuantityMsg.h"
#include "postorvex/quantities/SimValueParams.h"
#include "postorvex/quantities/PostpQuantityUtils.h"
#include "hostapi/IReportManagerOwner.h"
#include "hostapi/ISolutionContextObject.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "orvex/centupd/CentralizedUpdateUtility.h"
#include "orvex/centupd/IDerivedDataDefinition.h"
#include "orvex/values/Interpolation.h"
#include "orvex/core/Assert.h"
#include "orvex/core/IMessageManager.h"
#include "orvex/core/IVelmorCommand.h"
#include "orvex/core/LocalNameServer.h"
#include "orvex/core/Ids.h"
#include "orvex/core/RenameQuantitiesCmdInfo.h"
#include "orvex/core/VelmorMessage.h"
#include "orvex/io/Block.h"
#include "postorvex/columns/CharColumn.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/DoubleColumn.h"
#include "postorvex/connectivity/PostpPopulationUtils.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/PostprocessSweep.h"
#include "postorvex/sweeps/SelectableSubsweepDefParams.h"
#include "postorvex/sweeps/SpecifiableSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/sweeps/SynchronizedSweep.h"
#include "postorvex/sweeps/SubsweepDefParamsFactory.h"
#include "postorvex/traceinfo/ExtTraceInfo.h"
#include "postorvex/traceinfo/ReportExtractionUtil.h"
#include "postorvex/columns/FileColumnManager.h"
#include "postorvex/solution/DesignSolutionDefinition.h"

namespace rep {

bool IsNaN(double value) { return std::isnan(value); }

// A complex value counts as NaN when either its real or its imaginary part is NaN.
bool IsNaN(const AComplex<double>& value) { return IsNaN(value.real()) || IsNaN(value.imag()); }

// Any other parameter type asserts and counts as not NaN.
bool IsNaN(const Value& value) {
  switch (value.GetParameterType()) {
    case 1:
      return IsNaN(value.GetValue());
    case 2:
      return IsNaN(value.GetComplexValue());
    default:
      ORVEX_ASSERT(0);
      return false;
  }
}

bool SetValueTextIfNotEmpty(Value& value, const AString& text, Units::FullUnitType unitType) {
  // Empty text leaves the value untouched and counts as success, so callers treat an empty
  // expression as valid.
  if (text.empty()) return true;
  return value.SetValueText(text, unitType);
}

bool IsDigitalParameterType(val::ParameterType type) { return type == 13 || type == 14 || type == 15; }

// ---- columns in blocks ----

Column* ReadColumnFromBlock(const io::CBlock& parent, const AString& name) {
  const io::CBlock* columnBlock = parent.FindBlock(name);
  if (!columnBlock) {
    // A column that is not there is not a failed lookup of the parent.
    parent.ResetFound(true);
    return nullptr;
  }
  Column* col = Column::ReadAndCreateColumn(*columnBlock);
  ORVEX_ASSERT(col);
  return col;
}

// A null column or a failed write answers false and leaves the parent unchanged. The block is
// moved into the parent only on success.
bool WriteColumnToBlock(io::CBlock& parent, const Column* column, const AString& name) {
  if (!column) return false;
  io::CBlock columnBlock(name);
  if (column->WriteColumn(columnBlock) != io::kNoError) return false;
  parent << std::move(columnBlock);
  return true;
}

// ---- digital columns to double columns ----

namespace {

// Appends to the target without clearing it. A source entry equal to the invalid marker becomes
// DoubleColumn::kInvalidValue, and every other entry goes through convert.
template <class SourceColumn, class Entry>
void AppendConverted(const SourceColumn& source, DoubleColumn& target, Entry invalidMarker,
                     double (*convert)(Entry)) {
  // A file-backed source is loaded for the copy and left as it was found.
  FileColumnManager::LoadAndOptionallyUnloadCtxt loaded(&source);
  for (Entry entry : source.GetValues())
    target.AddValue(entry == invalidMarker ? DoubleColumn::kInvalidValue : convert(entry), true);
}

double IntegerToDouble(int32_t entry) { return static_cast<double>(entry); }
// The detour through unsigned char maps bytes above 127 to 128 through 255 instead of negative
// numbers. For example, char -1 becomes 255.0.
double CharacterToDouble(char entry) { return static_cast<double>(static_cast<unsigned char>(entry)); }

// Sends each of the three digital column kinds to its conversion overload and answers true for
// each of them. The visit's result tells CreateDoubleColumnFromDigitalColumn whether the column
// was converted.
class DoubleColumnConverterForDigitalTypesVisitor : public Column::Visitor {
public:
  explicit DoubleColumnConverterForDigitalTypesVisitor(DoubleColumn* target) : m_target(target) {}

  bool Visit(const EnumColumn& column) override {
    ConvertDigitalColumnToDoubleColumn(column, *m_target);
    return true;
  }
  bool Visit(const CharColumn& column) override {
    ConvertDigitalColumnToDoubleColumn(column, *m_target);
    return true;
  }
  bool Visit(const IntColumn& column) override {
    ConvertDigitalColumnToDoubleColumn(column, *m_target);
    return true;
  }
  // Every other kind, present and future, ends here.
  bool Visit(const Column&) override {
    ORVEX_ASSERT(0);
    return false;
  }

private:
  DoubleColumn* m_target;  // not owned
};

}  // namespace

void ConvertDigitalColumnToDoubleColumn(const IntColumn& source, DoubleColumn& target) {
  AppendConverted<IntColumn, int32_t>(source, target, IntColumn::kInvalidValue, IntegerToDouble);
}

void ConvertDigitalColumnToDoubleColumn(const CharColumn& source, DoubleColumn& target) {
  AppendConverted<CharColumn, char>(source, target, CharColumn::kInvalidValue, CharacterToDouble);
}

void ConvertDigitalColumnToDoubleColumn(const EnumColumn& source, DoubleColumn& target) {
  AppendConverted<EnumColumn, int32_t>(source, target, EnumColumn::kInvalidValue, IntegerToDouble);
}

DoubleColumn* CreateDoubleColumnFromDigitalColumn(const Column& source, IManagedFileService* fileService) {
  // A column whose parameter type is not digital asserts and answers null.
  if (!IsDigitalParameterType(source.GetParameterType())) {
    ORVEX_ASSERT(0);
    return nullptr;
  }
  const val::ParameterType doubleType = static_cast<val::ParameterType>(1);
  // With a file service the new column is file-backed, otherwise it is held in memory. Either way
  // it carries the source's units.
  std::unique_ptr<Column> created(
      fileService ? Column::CreateColumn2(doubleType, source.GetUnits(), fileService, AString(), AString(), true, true)
                  : Column::CreateColumn(doubleType, source.GetUnits()));
  // `created` owns the new column until the end. Each earlier return frees it.
  DoubleColumn* target = created ? created->GetDoubleColumn() : nullptr;
  if (!target) return nullptr;
  DoubleColumnConverterForDigitalTypesVisitor converter(target);
  // A column whose kind does not match its digital type is refused, not answered empty.
  if (!source.Accept(converter)) return nullptr;
  // Released only after the conversion has succeeded.
  created.release();
  return target;
}

ReportDefinitionCmdInfo* GetOrCreateReportDefinitionCmdInfo(IVelmorCommand* cmd, IReportManagerOwner* owner) {
  // Without a command there is nothing to attach an info to, and the host may drop what it is given.
  if (!owner || !cmd) return nullptr;
  const int source = owner->GetCmdInfoSourceForReports();
  // An info already on the command for the owner's source is reused. It answers null when it is of
  // another type.
  if (VelmorCommandInfo* existing = owner->GetContextedInfoFromCmd(cmd, source))
    return dynamic_cast<ReportDefinitionCmdInfo*>(existing);
  auto* info = new ReportDefinitionCmdInfo;
  // The new info is handed to the owner to attach to the command.
  owner->AddContextedInfoToCmd(cmd, info, source);
  return info;
}

bool MarkTracesUpdatedInCommand(IVelmorCommand* cmd, IReportManagerOwner* owner) {
  ReportDefinitionCmdInfo* info = cmd ? GetOrCreateReportDefinitionCmdInfo(cmd, owner) : nullptr;
  // A missing command, owner or info asserts and answers false.
  if (!info) {
    ORVEX_ASSERT(0);
    return false;
  }
  info->SetTracesUpdated(true);
  return true;
}

void PostReportMessage(int severity, int messageID, int secondID, const AString& argument) {
  VelmorMessage msg(severity, 14, messageID, secondID, 6, MessageManagerStrings::kNullStr,
                    MessageManagerStrings::kNullStr, false);
  // The one argument goes into slot 0.
  msg.AddArg(argument, 0);
  GetGlobalIMessageManager()->PostMessage(msg);
}

bool IsQuantityRenamedByCommand(const IVelmorCommand* cmd, const AString& quantityName) {
  if (!cmd) return false;
  const auto* renames = dynamic_cast<const RenameQuantitiesCmdInfo*>(cmd->GetInfo(cmdinfo::kRenameQuantitiesKind));
  if (!renames) return false;
  // While doing or redoing, the command maps old names to new, so the quantity is looked up by its
  // old name. While undoing, it is looked up by its new name. In any other state the answer is
  // false.
  if (cmd->IsDoing() || cmd->IsRedoing()) return renames->GetIsQuantityRenamedByOldName(quantityName);
  if (cmd->IsUndoing()) return renames->GetIsQuantityRenamedByNewName(quantityName);
  return false;
}

namespace {

enum class VersionKind { kPostprocessing, kSolutionContext };

long AskSolutionVersion(const ISolutionManagerForReports* solMgr, const DesignSolutionDefinition& dsd,
                        VersionKind kind) {
  // With no solution manager or no solution, the answer is id::invalidID.
  ISolutionForReports* solution = solMgr ? solMgr->GetSolution(dsd.GetSolutionID()) : nullptr;
  if (!solution) return id::invalidID;
  ISolutionContextObject* context = nullptr;
  IDerivedDataDefinition* loadDef = nullptr;
  // Builds both context objects. They are deleted below on every path, so neither outlives the
  // call.
  solution->BuildContextObjects(dsd.GetReportTypeSolutionDefinitionRef(), context, loadDef);
  long version = id::invalidID;
  // Without a load definition the version stays id::invalidID.
  if (loadDef) {
    version = kind == VersionKind::kPostprocessing ? solution->GetVersionIDForPostprocessing(*loadDef)
                                                   : solution->GetContextVersionID(*loadDef);
  }
  delete loadDef;
  delete context;
  return version;
}

}  // namespace

long GetVersionIDForPostprocessing(const ISolutionManagerForReports* solMgr, const DesignSolutionDefinition& dsd) {
  return AskSolutionVersion(solMgr, dsd, VersionKind::kPostprocessing);
}

long GetSolutionContextVersionID(const ISolutionManagerForReports* solMgr, const DesignSolutionDefinition& dsd) {
  return AskSolutionVersion(solMgr, dsd, VersionKind::kSolutionContext);
}

}  // namespace rep

// Quantities of expressions

namespace {

// Deletes the object behind the parser's queriable interface, not the parser pointer itself.
struct ParserDeleter {
  void operator()(IValueParser* p) const {
    if (p) delete p->GetInterfaceQueriable();
  }
};
using OwnedParser = std::unique_ptr<IValueParser, ParserDeleter>;

// One expression parsed with a parser made for a design solution, installed while this lives.
struct ExpressionParse {
  // Members are built in declaration order and destroyed in reverse, so the parser is uninstalled
  // before `owned` deletes it. The name space is filled in the body, after the parser is
  // installed.
  ExpressionParse(ISolutionManagerForReports* solMgr, IOutputVariableMgr* outputVariables, ISimValueInfoCache* cache,
                  const DesignSolutionDefinition& dsd, bool forTextRegeneration)
      : owned(rep::CreateVersionedQuantityParser(solMgr, outputVariables, cache, dsd)),
        parser(owned ? dynamic_cast<rep::VersionedQuantityParser*>(owned.get()) : nullptr), names(1, 1, 0),
        installed(parser) {
    names.FillFrom(parser ? parser->GetVariableNameSpaceSetupper() : nullptr, forTextRegeneration);
  }
  bool Parse(const AString& expression) { return rep::SetValueTextIfNotEmpty(value, expression, Units::kNoUnit); }

  OwnedParser owned;
  rep::VersionedQuantityParser* parser;
  VariableNameSpace names;
  InstalledParserScope installed;
  Value value{Units::kNoUnit};
};

std::unique_ptr<BaseQuantityTypeParam> QuantityTypeParamOf(rep::SimValueInfoServer& info, const AString& quantity,
                                                          const DesignSolutionDefinition& dsd, long versionID) {
  std::unique_ptr<BaseQuantityTypeParam> param;
  // A failed lookup answers null.
  if (!info.GetQuantityTypeParam(param, quantity, dsd, versionID)) param.reset();
  return param;
}

// The plain quantities and the leaves of the composite ones, all or of one expression.
std::vector<AString> LeafQuantityNames(AbstractQuantityInfo& source, const AString* expression,
                                       ISimValueInfoCache* cache, const DesignSolutionDefinition& dsd, long versionID) {
  std::vector<AString> names;
  std::vector<AString> composites;
  // With an expression, only the quantities of that expression are gathered. Without one, all
  // quantities are gathered.
  if (expression) {
    source.GetSimValueQuantitiesForExpr(*expression, names);
    source.GetCompositeQuantitiesForExpr(*expression, composites);
  } else {
    source.GetAllSimValueQuantities(names);
    source.GetAllCompositeQuantities(composites);
  }
  // Composites are expanded into their leaves only when there is a cache, and the leaves are
  // appended after the plain quantities.
  if (!composites.empty() && cache) rep::GetLeafQuantitiesOfExpressions(names, composites, *cache, dsd, versionID);
  return names;
}

long SimValueIDOf(ISimValueInfoCache* cache, const AString& name, const DesignSolutionDefinition& dsd, long versionID) {
  // Without a cache the answer is id::invalidID.
  if (!cache) return id::invalidID;
  SimValueParams params;
  return cache->GetSimValueID(params, name, dsd, versionID);
}

using QuantityRenames = std::map<AString, AString, AString::NoCaseLess>;
using NameSet = std::set<AString, AString::NoCaseLess>;

// What a renamed quantity's new name would read in the expression instead of that quantity, said
// for the user; empty when it reads that quantity or nothing yet (a product may take the new name
// only after the rewrite). Asked with the expression's parser and name space installed.
// `leaves`: the quantities the expression reads; `taken`: new names given to its leaves so far;
// `state`: the renamed quantity's, null for a composite.
AString WhatNewNameReads(const AString& newName, rep::VersionedQuantityParser& parser, const NameSet& leaves,
                         const QuantityRenames& renames, QuantityRenames& taken, const AString& quantity,
                         const ValueState* state) {
  // The checks run in a fixed order: a variable of the solution, an intrinsic when the name space
  // searches intrinsics or there is none, a constant, a function, then whether the new name is
  // exactly one name.
  const VariableNameSpace* ns = VariableNameSpace::GetCurrent();
  if (ns && ns->ResolveOwnVariable(newName)) return L"a variable of the solution";
  if ((!ns || ns->SearchesIntrinsics()) && Variable::FindIntrinsic(newName)) return L"an intrinsic variable";
  if (Variable::FindConstant(newName)) return L"a constant";
  if (Function::Find(newName)) return L"a function";
  std::vector<AString> names;
  ExpressionParser::GetAlienLabels(newName, {}, names);
  if (names.size() != 1 || names[0].CompareNoCase(newName) != 0) return L"an expression, not one name";
  // The first quantity to claim a new name keeps it, and the same quantity claiming it again
  // passes, compared without case. For example, with A renamed to X and then B renamed to X, B is
  // refused as taking A's name.
  auto placed = taken.emplace(newName, quantity);
  if (!placed.second && placed.first->second.CompareNoCase(quantity) != 0)
    return L"the quantity \"" + placed.first->second + L"\" renamed to it too";
  ValueBase* read = parser.GetValueForName(newName);
  if (!read) return AString();
  if (dynamic_cast<OutputVariable*>(read))
    return parser.IsSolutionOutputVariable(newName) ? L"the output variable \"" + newName + L"\" of the solution"
                                                    : L"the output variable \"" + newName + L"\"";
  const auto* simValue = dynamic_cast<const rep::SimValue2*>(read);
  if (!simValue) return L"something else";
  // Renamed away by the same command: a swap or a chain.
  const AString& other = simValue->GetValueText();
  // The name reads a quantity that this same command renames away, such as in a swap of A and B,
  // so the clash is gone after the rewrite.
  if (renames.count(other)) return AString();
  // Renaming would merge two quantities that the expression reads.
  if (leaves.count(other)) return L"the quantity \"" + other + L"\" that the expression reads too";
  // A product may offer the renamed quantity under its new name before the rewrite; one of
  // another kind is another quantity.
  if (!state || simValue->GetValueState() != *state) return L"the quantity \"" + other + L"\"";
  return AString();
}

// The renames a text that does not parse would have taken: the names it writes that are renamed.
void TellUnparsedRenames(const AString& expression, const QuantityRenames& renames,
                         std::vector<rep::RefusedRename>* refused) {
  // Each name the text writes that the rename map holds is refused with empty `reads`.
  // PostRefusedRenames words that as a quantity that does not read.
  if (!refused) return;
  std::vector<AString> names;
  ExpressionParser::GetAlienLabels(expression, {}, names);
  for (const AString& name : names) {
    auto it = renames.find(name);
    if (it != renames.end()) refused->push_back({expression, name, it->second, AString()});
  }
}

}  // namespace

namespace rep {

void GetLeafQuantitiesOfExpressions(std::vector<AString>& leaves, const std::vector<AString>& quantities,
                                    ISimValueInfoCache& cache, const DesignSolutionDefinition& dsd, long versionID) {
  // A cache that is not a SimValueInfoServer makes this reference cast throw std::bad_cast.
  auto& info = dynamic_cast<SimValueInfoServer&>(cache);
  for (const AString& quantity : quantities) {
    std::unique_ptr<BaseQuantityTypeParam> param = QuantityTypeParamOf(info, quantity, dsd, versionID);
    // A quantity with no type parameter is skipped. Every other quantity's leaves are appended to
    // `leaves`.
    if (!param) continue;
    size_t before = leaves.size();
    postp::GetLeafConstituentQuantities(*param, leaves);
    size_t numleaves = leaves.size() - before;
    ORVEX_ASSERT(numleaves>0);
  }
}

void MapLeafQuantitiesToSimValueIDs(std::map<AString, long, AString::NoCaseLess>& ids, AbstractQuantityInfo& source,
                                    ISimValueInfoCache* cache, const DesignSolutionDefinition& dsd, long versionID) {
  // The map is keyed without case, so names that differ only in case share one entry.
  for (const AString& name : LeafQuantityNames(source, nullptr, cache, dsd, versionID))
    ids[name] = SimValueIDOf(cache, name, dsd, versionID);
}

void CollectLeafQuantitySimValueIDs(std::set<long>& ids, AbstractQuantityInfo& source, ISimValueInfoCache* cache,
                                    const DesignSolutionDefinition& dsd, long versionID) {
  for (const AString& name : LeafQuantityNames(source, nullptr, cache, dsd, versionID))
    ids.insert(SimValueIDOf(cache, name, dsd, versionID));
}

void CollectLeafQuantitySimValueIDsForKey(std::set<long>& ids, const AString& expression, AbstractQuantityInfo& source,
                                          ISimValueInfoCache* cache, const DesignSolutionDefinition& dsd,
                                          long versionID) {
  for (const AString& name : LeafQuantityNames(source, &expression, cache, dsd, versionID))
    ids.insert(SimValueIDOf(cache, name, dsd, versionID));
}

bool GetValueStateOfExpression(ValueState& out, const AString& expression, const DesignSolutionDefinition& dsd,
                               ISolutionManagerForReports* solMgr, IOutputVariableMgr* outputVariables,
                               ISimValueInfoCache* cache) {
  ExpressionParse parse(solMgr, outputVariables, cache, dsd, false);
  // Fails without a parser or when the text does not parse, and `out` is left untouched. An empty
  // expression passes and yields the state of a default value.
  if (!parse.parser || !parse.Parse(expression)) return false;
  out = parse.value.GetValueState();
  return true;
}

// Answers true whenever the text was handled, renamed or not. `newText` changes only when every
// rename that applies to the expression is accepted.
bool GenerateNewValueText(AString& newText, ValueState& state, const AString& expression,
                          const std::map<AString, AString, AString::NoCaseLess>& renames,
                          ISolutionManagerForReports* solMgr, IOutputVariableMgr* outputVariables,
                          ISimValueInfoCache* cache, const DesignSolutionDefinition& dsd,
                          std::vector<RefusedRename>* refused) {
  ExpressionParse parse(solMgr, outputVariables, cache, dsd, true);
  if (!parse.parser) {
    ORVEX_ASSERT(0);
    return false;
  }
  QuantityRenames taken;
  // A text that fails to parse is handled only when it is a composite quantity named alone. Any
  // other unparsed text reports its renamed names as refused and answers false.
  if (!parse.Parse(expression)) {
    // A composite quantity named alone is a valid text that is no value.
    auto* info = dynamic_cast<SimValueInfoServer*>(cache);
    std::unique_ptr<BaseQuantityTypeParam> param;
    if (info) param = QuantityTypeParamOf(*info, expression, dsd, parse.parser->GetVersionID());
    if (!postp::IsCompositeQuantityType(param.get())) {
      TellUnparsedRenames(expression, renames, refused);
      return false;
    }
    auto it = renames.find(expression);
    if (it == renames.end()) return true;
    // The leaves are empty, because a composite named alone reads nothing besides itself.
    const AString reads = WhatNewNameReads(it->second, *parse.parser, {}, renames, taken, expression, nullptr);
    if (reads.empty())
      newText = it->second;
    else if (refused)
      refused->push_back({expression, expression, it->second, reads});
    return true;
  }
  const Value& value = parse.value;
  // The state is taken from the expression as parsed, before any rename is applied.
  state = value.GetValueState();
  std::vector<SimValue2*> simValues;
  parse.parser->GetSimValues(simValues);
  NameSet leaves;
  // Holds every quantity the expression reads, to detect a new name that would read one of them.
  for (const SimValue2* sv : simValues) leaves.insert(sv->GetValueText());
  std::vector<std::pair<SimValue2*, AString>> applied;
  std::vector<RefusedRename> failed;
  // Every rename that applies is collected, and every refusal beside it. Applying only the
  // accepted ones would leave a partly renamed text.
  for (SimValue2* sv : simValues) {
    const AString quantity = sv->GetValueText();
    auto it = renames.find(quantity);
    if (it == renames.end()) continue;
    const ValueState renamedState = sv->GetValueState();
    const AString reads =
        WhatNewNameReads(it->second, *parse.parser, leaves, renames, taken, quantity, &renamedState);
    if (!reads.empty()) failed.push_back({expression, quantity, it->second, reads});
    applied.emplace_back(sv, it->second);
  }
  // No rename applies: true, with `newText` unchanged.
  if (applied.empty()) return true;
  if (!failed.empty()) {
    if (refused) refused->insert(refused->end(), failed.begin(), failed.end());
    // One refusal refuses every rename of the expression. The answer is still true, with `newText`
    // unchanged.
    return true;
  }
  // The new names are set on the parsed quantities, and the text is then generated again from the
  // value tree.
  for (auto& renamed : applied) renamed.first->SetQuantityText(renamed.second);
  DefaultValueTextGeneratorStrategy strategy;
  newText = ValueTextGenerator(value, strategy).GetNewValueText();
  return true;
}

bool GenerateNewValueTextOfExpression(AString& newText, const AString& expression,
                                      const std::map<AString, AString, AString::NoCaseLess>& renames,
                                      ISolutionManagerForReports* solMgr, IOutputVariableMgr* outputVariables,
                                      ISimValueInfoCache* cache, const DesignSolutionDefinition& dsd,
                                      std::vector<RefusedRename>* refused) {
  ValueState discarded;
  return GenerateNewValueText(newText, discarded, expression, renames, solMgr, outputVariables, cache, dsd, refused);
}

void PostRefusedRenames(const std::vector<RefusedRename>& refused) {
  for (const RefusedRename& r : refused) {
    // With empty `reads` the message says the quantity does not read. Otherwise it names what the
    // new name would read.
    const AString kept = L"The expression \"" + r.expression + L"\" keeps the quantity \"" + r.quantity + L"\": ";
    ReportManager::PostTextMessage(
        VelmorMessage::kError,
        r.reads.empty() ? kept + L"it does not read, so it could not take the new name \"" + r.newName + L"\"."
                        : kept + L"under its new name \"" + r.newName + L"\" it would read " + r.reads + L".");
  }
}

// The caller owns the answered message. `valid` holds one flag per expression, set for a text that
// parses and for a composite quantity named alone. An empty text counts as valid.
CompositeReferencedPostprocessingQuantityMsg* BuildReferencedQuantityMsg(std::vector<bool>& valid,
                                                                         VersionedQuantityParser& parser,
                                                                         const std::vector<AString>& expressions,
                                                                         std::vector<Value>* parsed) {
  MessageQueueRestorer held(GetGlobalIMessageManager()->GetMessageHandler(), false);
  // The restorer, the name space and the installed parser all live for the whole call.
  valid.assign(expressions.size(), false);

  VariableNameSpace names(1, 1, 0);
  IVariableNameSpaceSetupper* setupper = parser.GetVariableNameSpaceSetupper();
  names.FillFrom(setupper);
  auto* msg = new CompositeReferencedPostprocessingQuantityMsg(&parser, setupper, false);
  InstalledParserScope installed(&parser);
  auto* info = dynamic_cast<SimValueInfoServer*>(parser.GetSimValueInfoCache());

  std::vector<Value> values(expressions.size(), Value(Units::kNoUnit));
  for (size_t i = 0; i < expressions.size(); ++i) {
    if (SetValueTextIfNotEmpty(values[i], expressions[i], Units::kNoUnit)) {
      valid[i] = true;
      // Each parsed expression fills the message kept under its value text.
      values[i].ReceiveMsg(msg->GetMsgForExprForEdit(values[i].GetValueText()));
      continue;
    }
    std::unique_ptr<BaseQuantityTypeParam> param;
    if (info) param = QuantityTypeParamOf(*info, expressions[i], parser.GetDesignSolutionDefinition(),
                                          parser.GetVersionID());
    if (postp::IsCompositeQuantityType(param.get())) {
      valid[i] = true;
      msg->GetMsgForExprForEdit(expressions[i]).AddCompositeQuantity(expressions[i]);
    }
  }

  std::vector<long> datasetIDs;
  msg->GetAllSimDatasetValues(datasetIDs);
  // Datasets are walked last to first. Each dataset's X and Y expressions fill their own messages,
  // and the datasets those expressions read are recorded as the dataset's dependencies.
  for (auto it = datasetIDs.rbegin(); it != datasetIDs.rend(); ++it) {
    AbstractDynamicDatasetValue* idv = parser.FindDatasetByID(*it);
    ORVEX_ASSERT(idv);
    if (!idv) continue;
    AbstractDynamicDatasetValue* dataset = idv;
    std::vector<long> dependsOn;
    for (const ValueBase* expression : {dataset->GetXExpression(), dataset->GetYExpression()}) {
      if (!expression) continue;
      ReferencedPostprocessingQuantityMsg& part = msg->GetMsgForExprForEdit(expression->GetValueText());
      const_cast<ValueBase*>(expression)->ReceiveMsg(part);
      part.GetSimDatasetValues(dependsOn);
    }
    if (!dependsOn.empty()) msg->SetSimDatasetDependencyInfo(*it, dependsOn);
  }
  // The parsed values are handed out only when asked for, by swap.
  if (parsed) parsed->swap(values);
  return msg;
}

CompositeReferencedPostprocessingQuantityMsg* ValidateExpressions(VersionedQuantityParser& parser,
                                                                  const std::vector<AString>& exprs) {
  std::vector<bool> exprsValid;
  // The message is freed when any expression is invalid, and released to the caller otherwise.
  std::unique_ptr<CompositeReferencedPostprocessingQuantityMsg> msg(
      BuildReferencedQuantityMsg(exprsValid, parser, exprs));
  ORVEX_ASSERT(exprsValid.size()==exprs.size());
  for (bool v : exprsValid)
    if (!v) return nullptr;
  return msg.release();
}

AbstractQuantityInfo* AddSimValueQuantitiesOfExpression(VersionedQuantityParser& parser, TraceDefinition* trace,
                                                       bool alsoPlainVariables) {
  // A null trace answers null. A component that answers null is skipped.
  if (!trace) return nullptr;
  std::vector<AString> expressions;
  const IBaseTraceDefinition& base = *trace;
  for (unsigned i = 0; i < base.GetNumComponents(); ++i)
    if (const ITraceComponentDefinition* component = base.GetComponent(i))
      expressions.push_back(component->GetExpression());
  CompositeReferencedPostprocessingQuantityMsg* msg = ValidateExpressions(parser, expressions);
  // The plain variables are added only on request, and only to a message that exists.
  if (!msg || !alsoPlainVariables) return msg;

  VariableNameSpace names(1, 1, 0);
  names.FillFrom(parser.GetVariableNameSpaceSetupper());
  ISolutionForReports* solution = parser.GetSolutionObject();
  for (const AString& expression : expressions) {
    // An expression that resolves as a variable, and that the solution reports as a sim-value
    // quantity, adds that quantity to its own message.
    if (!solution || !names.ResolveVariable(expression)) continue;
    AString quantity;
    if (solution->IsSimValueQuantity(quantity, expression,
                                     parser.GetDesignSolutionDefinition().GetReportTypeSolutionDefinitionRef()))
      msg->GetMsgForExprForEdit(expression).AddSimValueQuantity(quantity);
  }
  return msg;
}


// ---- trace data of temporary reports ----

namespace {

IReportManager* CreateTemporaryReportManager(IReportManagerOwner* owner) { return new ReportManager(owner, true); }

// This copy of the engine makes the temporary managers of one call: a process holding two
// copies never has one make the other's managers.
class TemporaryManagerCreatorScope : public ReportExtractionUtil::InstalledCreator {
public:
  // Installed while the scope lives and removed when it ends.
  TemporaryManagerCreatorScope() : InstalledCreator(&CreateTemporaryReportManager) {}
};

// The name of a solution the manager no longer holds is empty.
AString SolutionNameOf(ISolutionManagerForReports* solMgr, long solutionID) {
  ISolutionForReports* solution = solMgr ? solMgr->GetSolution(solutionID) : nullptr;
  return solution ? solution->GetName() : AString();
}

void PostNumberedMessage(int severity, int first, int messageID, const std::vector<AString>& arguments) {
  VelmorMessage msg(severity, first, messageID, 0, 6, MessageManagerStrings::kNullStr,
                    MessageManagerStrings::kNullStr, false);
  // The arguments go into the slots given by their positions.
  for (size_t i = 0; i < arguments.size(); ++i) msg.AddArg(arguments[i], static_cast<int>(i));
  GetGlobalIMessageManager()->PostMessage(msg);
}

void PostNoDataMessage(ISolutionManagerForReports* solMgr, long solutionID) {
  PostNumberedMessage(1, 0, 24729, {SolutionNameOf(solMgr, solutionID)});
}

// The product did not push every unit of the request's trace: what it pushed is handed out.
void PostPartialDataMessage(ISolutionManagerForReports* solMgr, const TraceExtractionRequest& request) {
  AString expressions;
  // Joins the expressions with ", ", so {"a", "b"} becomes "a, b".
  for (const AString& e : request.m_expressions) expressions += (expressions.empty() ? L"" : L", ") + e;
  PostNumberedMessage(1, 0, 24464,
                      {L"The trace \"" + expressions + L"\" of the solution \"" +
                       SolutionNameOf(solMgr, request.m_solutionID) +
                       L"\" was extracted in part: the solution did not provide every sweep point."});
}

// A unit the population could not fill leaves the trace needing an update.
bool StillNeedsUpdate(const ITraceData& data) {
  const auto* computed = dynamic_cast<const TraceData*>(&data);
  // Only a TraceData can report a pending update. Any other kind counts as complete.
  return computed && computed->GetTraceStateData().GetNeedsUpdate();
}

// The pieces of a one-trace report before the temporary manager takes its copies.
struct TemporaryTrace {
  std::unique_ptr<IPointsetDefinition> pointset;
  std::unique_ptr<IBaseTraceDefinition> trace;
};

TemporaryTrace MakeTemporaryTrace(IReportManager& mgr, const std::vector<AString>& expressions,
                                  const DesignSolutionDefinition& dsd, const SubsweepDefParamsContainer& subsweeps) {
  TemporaryTrace made;
  made.pointset = mgr.CreatePointsetDefinitionFromVariableValues(subsweeps, nullptr, nullptr);
  // Without a pointset no trace is made.
  if (made.pointset) made.trace = mgr.CreateTraceDefinition(expressions, dsd, *made.pointset, ExtTraceInfo(), nullptr);
  return made;
}

// Adds a report of that name holding a copy of the trace, without a command; answers the ID of
// the trace the manager holds, id::invalidID when it gave none back.
long AddOneTraceReport(IReportManager& mgr, IBaseTraceDefinition& trace, const AString& name) {
  std::unique_ptr<IReportDefinition> report =
      mgr.CreateReportDefinition(std::vector<IBaseTraceDefinition*>{&trace}, name);
  // A report that cannot be created answers id::invalidID. The ID is that of the manager's copy,
  // read from the added report.
  if (!report) return id::invalidID;
  IReportDefinition* added = mgr.GetReportDefinition(mgr.AddReportDefinition(*report, nullptr));
  std::vector<long> tracdefids;
  if (added) added->GetTraceIDs(tracdefids);
  ORVEX_ASSERT(tracdefids.size() == 1);
  return tracdefids.empty() ? id::invalidID : tracdefids[0];
}

// Where the data of one request is to be found after the update.
struct ExtractionRecord {
  // Stays id::invalidID when preparing the request failed.
  long traceID = id::invalidID;
  IReportDataManager* dataMgr = nullptr;  // of a temporary manager
};

// The temporary owner of one design instance. Its manager holds only the reports named here and
// loses none, so the names it would make unique are made here, without gathering its names anew
// for every request.
struct TemporaryOwner {
  // Created on the first request for its design instance and reused by the later ones.
  std::unique_ptr<ReportExtractionUtil> util;
  LocalNameServer reportNames;
};
using ExtractionUtils = std::map<long, TemporaryOwner>;

// Builds the request's temporary trace and collects its update objects; false when the request
// failed (its message is posted).
bool PrepareExtractionRequest(ExtractionRecord& record, std::vector<ICentralizedUpdateObject*>& updateObjects,
                              ExtractionUtils& utils, const TraceExtractionRequest& request,
                              ISolutionManagerForReports* solMgr, IOutputVariableMgr* outputVariables,
                              ISimValueCache* cache) {
  // No expressions or no subsweeps: a message is posted and the answer is false.
  if (request.m_expressions.empty() || request.m_pointsetDefParams.SubsweepsSize() == 0) {
    PostNumberedMessage(1, 14, 17018, {});
    return false;
  }
  // The owner for the design instance is created the first time it is named here.
  TemporaryOwner& owner = utils[request.m_designInstanceID];
  std::unique_ptr<ReportExtractionUtil>& extrUtil = owner.util;
  if (!extrUtil)
    extrUtil = std::make_unique<ReportExtractionUtil>(solMgr, outputVariables, cache, request.m_designInstanceID);
  ORVEX_ASSERT(extrUtil);
  IReportManager* mgr = extrUtil ? extrUtil->GetIReportManagerForEdit() : nullptr;
  if (!mgr) return false;
  // Without a solution manager the design ID is id::invalidID.
  const long designID = solMgr ? solMgr->GetDesignID(request.m_designInstanceID) : id::invalidID;
  const DesignSolutionDefinition dsd(designID, request.m_solutionID, request.m_reportTypeSolutionDefinition);
  TemporaryTrace made = MakeTemporaryTrace(*mgr, request.m_expressions, dsd,
                                           request.m_pointsetDefParams.GetSubsweepDefParamsContainer());
  auto* trace = dynamic_cast<TraceDefinition*>(made.trace.get());
  if (!trace || !trace->ValidateDefinition(true)) {
    PostNumberedMessage(1, 14, 17017, {request.m_expressions[0]});
    return false;
  }
  const AString name = owner.reportNames.GetUniqueName(L"TempRepName", 1);
  // Taken at once, so the next request of the same instance draws another name.
  owner.reportNames.AddName(name);
  const long traceID = AddOneTraceReport(*mgr, *trace, name);
  IReportDataManager* dataMgr = mgr->GetReportDataManagerForEdit();
  // This failure posts no message of its own.
  if (traceID == id::invalidID || !dataMgr) return false;
  record.traceID = traceID;
  record.dataMgr = dataMgr;
  std::vector<ICentralizedUpdateObject*> objects;
  // Only this trace's update objects are gathered. They are appended to the shared list so one
  // update covers every request.
  dataMgr->GetCentralizedUpdateObjectsForGivenTraces(objects, {traceID}, false);
  updateObjects.insert(updateObjects.end(), objects.begin(), objects.end());
  return true;
}

// The finished data of one request, detached from its temporary manager; null when it has none.
// `whole` tells whether the data holds every unit of the trace.
ITraceDataForProduct* TakeExtractedTraceData(const ExtractionRecord& record, const TraceExtractionRequest& request,
                                            ISolutionManagerForReports* solMgr, bool& whole) {
  // Stays false on every path that answers null.
  whole = false;
  ITraceData* data = record.dataMgr->GetITraceData(record.traceID);
  if (!data || !data->HasData()) {
    PostNoDataMessage(solMgr, request.m_solutionID);
    return nullptr;
  }
  // Partial data is still handed out, after a message is posted.
  whole = !StillNeedsUpdate(*data);
  if (!whole) PostPartialDataMessage(solMgr, request);
  auto* rdatamgr = dynamic_cast<ReportDataManager*>(record.dataMgr);
  ORVEX_ASSERT(rdatamgr);
  ITraceData* detached = rdatamgr ? rdatamgr->FindTraceDataByInterface(data) : nullptr;
  if (rdatamgr && !detached) ORVEX_ASSERT(!"not able to find trace-data?");
  return detached ? detached->GetTraceDataForProduct() : nullptr;
}

}  // namespace

bool ExtractTraceDataIntoTemporaryReport(std::vector<ITraceDataForProduct*>& results,
                                         const std::vector<TraceExtractionRequest>& requests,
                                         ISolutionManagerForReports* solMgr, IOutputVariableMgr* outputVariables,
                                         ISimValueCache* cache, IDerivedDataManager* derivedData,
                                         IProgressMonitor* monitor) {
  // One result per request, null wherever no data was taken.
  results.assign(requests.size(), nullptr);
  bool success = true;
  TemporaryManagerCreatorScope creator;
  ExtractionUtils utils;
  std::vector<ICentralizedUpdateObject*> updateObjects;
  std::vector<ExtractionRecord> records(requests.size());
  for (size_t i = 0; i < requests.size(); ++i) {
    // An exception in one request posts a message, and the loop goes on with the next request.
    try {
      if (!PrepareExtractionRequest(records[i], updateObjects, utils, requests[i], solMgr, outputVariables, cache))
        success = false;
    } catch (...) {
      PostNumberedMessage(1, 14, 17016, {});
      success = false;
    }
  }
  try {
    // One update for all requests. When it throws, data is still taken wherever some is present.
    CentralizedUpdateUtility::UpdateObjects(derivedData, updateObjects, monitor);
  } catch (...) {
    PostNumberedMessage(1, 14, 17016, {});
    success = false;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    // Requests whose preparation failed are skipped and keep a null result.
    if (records[i].traceID == id::invalidID || !records[i].dataMgr) continue;
    bool whole = false;
    results[i] = TakeExtractedTraceData(records[i], requests[i], solMgr, whole);
    // Any missing or partial result makes the whole call answer false.
    if (!results[i] || !whole) success = false;
  }
  return success;
}

// ---- evaluation of an output variable ----

namespace {

// Selects the one value, by its text, on a definition of a sweep the trace does not run along.
bool SelectOneValue(AbstractSubsweepDefParams* def, const Value& value) {
  // A definition that is not selectable asserts and answers false.
  auto* selectable = dynamic_cast<SelectableSubsweepDefParams*>(def);
  ORVEX_ASSERT(selectable);
  if (!selectable) return false;
  selectable->SetSubsweepDefChoiceType(kSelectedValuesChoice);
  return selectable->SelectValues({value.GetValueText()});
}

// The definition that selects `value` of the sweep; null when the sweep makes none that can.
AbstractSubsweepDefParams* CreateSubsweepSelecting(SweepBase& sweep, const Value& value) {
  // The one value selected here replaces all the values a plain default would copy first.
  std::unique_ptr<AbstractSubsweepDefParams> def(SubsweepDefParamsFactory::CreateDefaultSelectingNothing(sweep));
  // For a postprocessing sweep, a specifiable definition gets a one-value column as both its
  // overriding data and its selection. A selectable one selects the value's text. Any other kind
  // asserts and answers null.
  if (sweep.GetPostprocessSweep()) {
    if (!def) {
      ORVEX_ASSERT_TEXT(false, "asd");
      return nullptr;
    }
    if (auto* specifiable = dynamic_cast<SpecifiableSubsweepDefParams*>(def.get())) {
      specifiable->SetSubsweepDefChoiceType(kSelectedValuesChoice);
      DoubleColumn one(value.GetUnits());
      one.AddValue(value.GetValue(), false);
      specifiable->SetOverridingColumnData(&one);
      specifiable->SetSelectedValues(&one);
      return def.release();
    }
    if (!dynamic_cast<SelectableSubsweepDefParams*>(def.get())) {
      ORVEX_ASSERT(!"if postprocessing sweep, has to be selectable or specifiable!");
      return nullptr;
    }
    return SelectOneValue(def.get(), value) ? def.release() : nullptr;
  }
  // A special sweep stays whole: the result is read along it.
  if (sweep.IsSpecialSweep()) return def.release();
  return SelectOneValue(def.get(), value) ? def.release() : nullptr;
}

// The first member's value at the point that the variation names through the members of a
// synchronized sweep; on a special sweep the point may lie between two of the sweep's points. The
// first member's own value is taken as it stands. False when the members name different points, or
// a later member names none of the sweep's; true when none is named.
bool FirstMemberValue(Value& out, bool& named, const VariableValues& variation, const SynchronizedSweep& sweep) {
  // `out` is set only when some member is named. Entries whose variables are not members are
  // ignored.
  Variable* first = sweep.GetVariable(0);
  named = false;
  if (!first) return false;
  double agreed = 0.0;
  for (const auto& entry : variation.GetVariableValueMap()) {
    bool member = false;
    // Membership is checked without case, over the members up to the first null one.
    for (unsigned j = 0; sweep.GetVariable(j); ++j)
      member = member || sweep.GetVariable(j)->GetName().CompareNoCase(entry.first->GetName()) == 0;
    if (!member) continue;
    double si = entry.second.GetSIComplexValue().real();
    // A later member's value is turned into the first member's SI value. When it matches none of
    // the sweep's points, the answer is false.
    if (first->GetName().CompareNoCase(entry.first->GetName()) != 0 &&
        !sweep.GetFirstMemberSI(entry.first->GetName(), si, sweep.IsSpecialSweep(), si))
      return false;
    // Two members must agree by IsSameValue. For example, a value of B that maps to the same
    // first-member value as A's passes.
    if (named && !SynchronizedSweep::IsSameValue(si, agreed)) return false;
    agreed = si;
    named = true;
  }
  // The agreed SI value is converted into the first member's units.
  if (named) out = Value(Units::ConvertFromSI(agreed, first->GetUnits()), first->GetUnits());
  return true;
}

void PostUnresolvedVariation(const VariableValues& variation) {
  PostNumberedMessage(1, 0, 24605, {variation.GetVariationKey(true, nullptr, nullptr)});
}

}  // namespace

bool GetPostprocessingSweepVariableValues(SubsweepDefParamsContainer& out, const VariableValues& variation,
                                          const DesignSolutionDefinition& dsd, long designInstanceID,
                                          ISolutionManagerForReports* solMgr) {
  VariableValues remaining(variation);
  // An empty variation answers false with `out` untouched.
  if (remaining.empty()) return false;
  ISolutionForReports* solution = solMgr ? solMgr->GetSolution(dsd.GetSolutionID()) : nullptr;
  if (!solution) return false;
  const ReportTypeSolutionDefinition& def = dsd.GetReportTypeSolutionDefinitionRef();
  VariableValues design;
  solMgr->GetSolutionVariation(design, dsd.GetSolutionID(), designInstanceID, def);
  const VariableValues dependents = postp::GetDependentVariableValues(design);
  if (!dependents.empty()) {
    // With dependent values in the design, the variation must pass the check against them, and
    // their variables are then dropped from it.
    if (!postp::DoesConstantVVHaveComputedDependentVV(remaining, dependents, nullptr)) return false;
    for (const auto& entry : dependents.GetVariableValueMap()) remaining.RemoveVariableValue(entry.first);
  }
  // The result is read along the special subsweep, which must therefore lead, whatever the names
  // of the variables put ahead of it in the variation's order.
  std::vector<std::unique_ptr<AbstractSubsweepDefParams>> made;
  std::set<const SynchronizedSweep*> synchronized;
  for (const auto& entry : remaining.GetVariableValueMap()) {
    SweepBase* sweep = solution->GetSweepOfVariable(entry.first->GetName(), def.GetSimValueContext(),
                                                    def.GetReportType());
    // A variable without a sweep is ignored.
    if (!sweep) continue;
    Value value = entry.second;
    // Its members name one point together, selected on the first member's values.
    if (const SynchronizedSweep* sync = sweep->GetSynchronizedSweep()) {
      // Each synchronized sweep is handled once, through the first of its variables in the
      // variation.
      if (!synchronized.insert(sync).second) continue;
      bool named = false;
      if (!FirstMemberValue(value, named, remaining, *sync) || !named) {
        PostUnresolvedVariation(variation);
        return false;
      }
    }
    std::unique_ptr<AbstractSubsweepDefParams> subsweep(CreateSubsweepSelecting(*sweep, value));
    // Any sweep that makes no definition fails the whole call. `out` stays untouched, because the
    // definitions are held locally until the end.
    if (!subsweep) return false;
    made.push_back(std::move(subsweep));
  }
  // Moves the special definitions to the front and keeps the relative order of the rest.
  std::stable_partition(made.begin(), made.end(), [](const std::unique_ptr<AbstractSubsweepDefParams>& d) {
    return d->GetSubsweepDefParamType() == kSpecialSubsweepDefParamType;
  });
  // `out` takes ownership of each definition.
  for (auto& subsweep : made) out.PushBackAndOwn(subsweep.release());
  return true;
}

ITraceData* UpdateTraceDataOfTemporaryReport(ReportExtractionUtil& owner, const AString& expression,
                                             const SubsweepDefParamsContainer& subsweeps,
                                             ISolutionManagerForReports* solMgr, const DesignSolutionDefinition& dsd,
                                             IDerivedDataManager* derivedData) {
  IReportManager* mgr = owner.GetIReportManagerForEdit();
  // Without a manager no trace is made, and the call ends in the no-data message.
  TemporaryTrace made = mgr ? MakeTemporaryTrace(*mgr, {expression}, dsd, subsweeps) : TemporaryTrace();
  const long traceID =
      made.trace ? AddOneTraceReport(*mgr, *made.trace, mgr->GetUniqueReportName(L"OutputVariableValue"))
                 : id::invalidID;
  IReportDataManager* dataMgr = mgr ? mgr->GetReportDataManagerForEdit() : nullptr;
  if (traceID == id::invalidID || !dataMgr) {
    PostNoDataMessage(solMgr, dsd.GetSolutionID());
    return nullptr;
  }
  std::vector<ICentralizedUpdateObject*> objects;
  dataMgr->GetCentralizedUpdateObjectsForGivenTraces(objects, {traceID}, false);
  CentralizedUpdateUtility::UpdateObjects(derivedData, objects, nullptr);
  // The data belongs to the owner's temporary manager, so it may be used only while the owner
  // lives.
  ITraceData* data = dataMgr->GetITraceData(traceID);
  if (data && data->HasData()) return data;
  PostNoDataMessage(solMgr, dsd.GetSolutionID());
  return nullptr;
}

bool ReadPrimaryVariableValues(Value& result, const Value& priVarVal, ITraceData& td) {
  ORVEX_ASSERT(td.HasData());
  ORVEX_ASSERT(td.GetNumCurves()>0);
  ORVEX_ASSERT(td.GetNumPointsInCurve(0)>0);
  ORVEX_ASSERT(priVarVal.GetParameterType()==val::kDoubleParam);
  // Only the first data column and the primary sweep column are read.
  Column* quantity = td.GetDataColumn(0);
  const DoubleColumn* qCol = quantity ? quantity->GetDoubleColumn() : nullptr;
  ITraceDataSweepInfo* sweepInfo = td.GetTraceDataSweepInfo();
  Column* primary = sweepInfo ? sweepInfo->GetPrimarySweepColumn() : nullptr;
  const DoubleColumn* pCol = primary ? primary->GetDoubleColumn() : nullptr;
  ORVEX_ASSERT(qCol&&pCol);
  // A complex or digital result, or a primary sweep without values, has nothing to interpolate.
  if (!qCol || !pCol || pCol->GetCount() == 0 || qCol->GetCount() == 0) return false;
  const std::vector<double>& p = pCol->GetValues();
  const double t = Units::ConvertFromSI(priVarVal.GetSIValue(), pCol->GetUnits());
  // A sweep may run either way: its range lies between its smallest and largest values.
  if (t < std::min(p.front(), p.back()) || t > std::max(p.front(), p.back())) {
    PostNumberedMessage(1, 14, 17030,
                        {priVarVal.GetValueText(), Value(p.front(), pCol->GetUnits()).GetValueText(),
                         Value(p.back(), pCol->GetUnits()).GetValueText()});
    // A point outside the sweep's range still answers true, with a NaN result of the quantity's
    // units.
    result = Value(std::numeric_limits<double>::quiet_NaN(), qCol->GetUnits());
    return true;
  }
  // Only as many points are used as the curve, the sweep and the quantity all have.
  const size_t n = std::min<size_t>({td.GetNumPointsInCurve(0), p.size(), qCol->GetCount()});
  // Each point's order starts at 1 and is replaced from the interpolation column, for as many
  // entries as that column holds.
  std::vector<long> orders(n, 1);
  const Column* interp = td.GetInterpColumn(0);
  if (const CharColumn* interpCol = interp ? interp->GetCharColumn() : nullptr)
    for (size_t k = 0; k < n && k < interpCol->GetCount(); ++k) orders[k] = interpCol->GetValues()[k];
  if (td.GetNumCurves() != 1) ORVEX_ASSERT(td.GetNumCurves()>1);
  // Only the first curve is read.
  std::vector<double> x(p.begin(), p.begin() + n);
  const std::vector<double> y(qCol->GetValues().begin(), qCol->GetValues().begin() + n);
  // A sweep that runs downwards is read along its mirror image, which keeps each segment's order
  // (a held segment holds its first point's value) and the values bit for bit.
  double at = t;
  // For example, x = {3, 2, 1} and t = 2.5 become x = {-3, -2, -1} and at = -2.5, which runs
  // upwards.
  if (n > 1 && x.front() > x.back()) {
    for (double& v : x) v = -v;
    at = -t;
  }
  std::vector<double> out;
  core::interp_specified_time(x, y, orders, {at}, out, false);
  // An empty interpolation result answers false, with `result` untouched.
  if (out.empty()) return false;
  result = Value(out[0], qCol->GetUnits());
  return true;
}

namespace {

// The special sweep's value in the variation, named itself or through a member of its synchronized
// sweep.
bool SpecialPrimaryValue(Value& out, const VariableValues& variation, const AString& sweepName,
                         ISolutionManagerForReports* solMgr, const DesignSolutionDefinition& dsd) {
  // The sweep named directly in the variation is used first. Otherwise its synchronized members
  // must name one point, and a failure posts the unresolved-variation message.
  if (variation.GetVariableValue(sweepName, out)) return true;
  ISolutionForReports* solution = solMgr ? solMgr->GetSolution(dsd.GetSolutionID()) : nullptr;
  const ReportTypeSolutionDefinition& def = dsd.GetReportTypeSolutionDefinitionRef();
  SweepBase* sweep =
      solution ? solution->GetSweepOfVariable(sweepName, def.GetSimValueContext(), def.GetReportType()) : nullptr;
  const SynchronizedSweep* sync = sweep ? sweep->GetSynchronizedSweep() : nullptr;
  bool named = false;
  if (!sync || !FirstMemberValue(out, named, variation, *sync) || !named) {
    PostUnresolvedVariation(variation);
    return false;
  }
  return true;
}

}  // namespace

bool EvaluateOutputVariable(Value& result, const AString& expression, const VariableValues& variation,
                            long designInstanceID, ISolutionManagerForReports* solMgr,
                            IOutputVariableMgr* outputVariables, const DesignSolutionDefinition& dsd,
                            ISimValueCache* cache, IDerivedDataManager* derivedData) {
  SubsweepDefParamsContainer subsweepDef;
  // A variation that yields no subsweeps posts the no-data message.
  if (!GetPostprocessingSweepVariableValues(subsweepDef, variation, dsd, designInstanceID, solMgr)) {
    PostNoDataMessage(solMgr, dsd.GetSolutionID());
    return false;
  }
  if (subsweepDef.Size() == 0) {
    ORVEX_ASSERT(subsweepDef.Size()>0);
    return false;
  }
  // Declared before `owner`, so it is installed while `owner` is built and used, and it is removed
  // only after `owner` is destroyed.
  TemporaryManagerCreatorScope creator;
  ReportExtractionUtil owner(solMgr, outputVariables, cache, designInstanceID);
  ITraceData* td = UpdateTraceDataOfTemporaryReport(owner, expression, subsweepDef, solMgr, dsd, derivedData);
  if (!td) return false;
  const Column* column = td->GetDataColumn(0);
  if (!column || column->GetCount() == 0) {
    PostNoDataMessage(solMgr, dsd.GetSolutionID());
    return false;
  }
  const AString key = variation.GetVariationKey(true, nullptr, nullptr);
  // When no special subsweep leads, the result is the first value's text. More than one value
  // posts a message first.
  if (subsweepDef[0]->GetSubsweepDefParamType() != kSpecialSubsweepDefParamType) {
    if (column->GetCount() > 1) PostNumberedMessage(0, 14, 17031, {key});
    // An empty or rejected text is no value: the caller's old one must not pass for it.
    const AString text = column->GetSingleValueText(0);
    return !text.empty() && SetValueTextIfNotEmpty(result, text, Units::kNoUnit);
  }
  ORVEX_ASSERT(subsweepDef[0]->GetSubsweepDefParamType()==rep::kSpecialSubsweepDefParamType);
  // When a special subsweep leads, the result is interpolated along the first curve.
  if (td->GetNumCurves() == 0 || td->GetNumPointsInCurve(0) == 0) {
    PostNoDataMessage(solMgr, dsd.GetSolutionID());
    return false;
  }
  // More than one curve with a second special subsweep posts a message, and only the first curve
  // is read.
  if (td->GetNumCurves() > 1 && subsweepDef.Size() > 1 &&
      subsweepDef[1]->GetSubsweepDefParamType() == kSpecialSubsweepDefParamType)
    PostNumberedMessage(0, 14, 17031, {key});
  Value primaryValue(Units::kNoUnit);
  if (!SpecialPrimaryValue(primaryValue, variation, subsweepDef[0]->GetSweepName(), solMgr, dsd)) return false;
  if (!ReadPrimaryVariableValues(result, primaryValue, *td)) return false;
  // A NaN result still answers true, after a message is posted.
  if (IsNaN(result)) PostNumberedMessage(0, 14, 17033, {});
  return true;
}

}  // namespace rep
