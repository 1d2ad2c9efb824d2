/*
 * Checks which quantities the engine finds in expressions, using one reference solution that the
 * fixture builds. A versioned quantity parser made for that solution parses each expression. The
 * message objects it yields report which plain quantities, composites and output variables each
 * expression names, and the collect and map helpers turn those names into sim value IDs through
 * the cache's info server. Further tests cover the value state of an expression, renaming inside
 * expression text, trace records that add the quantities behind plain variables, detection of
 * dimension-reducing functions, and the names the manager lists for each trace after a new
 * solution.
 */
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "EngineFixture.h"
#include "reports/GravikUtils.h"
#include "quantities/OutputVariableMgr.h"
#include "quantities/RangedFunctionEvaluationHelper.h"
#include "quantities/SimValueDataCache.h"
#include "quantities/SimValueInfoServer.h"
#include "quantities/VersionedQuantityParser.h"
#include "orvex/core/Ids.h"
#include "orvex/core/IMessageManager.h"
#include "orvex/core/VelmorMessage.h"
#include "orvex/values/ContextVariable.h"
#include "orvex/values/IValueParser.h"
#include "orvex/values/VariableNameSpace.h"
#include "postorvex/outputvars/OutputVariable.h"
#include "postorvex/quantities/CompositeReferencedPostprocessingQuantityMsg.h"
#include "postorvex/quantities/SimValueParams.h"

namespace {

// Frees the parser through the pointer its GetInterfaceQueriable answers, not through p itself;
// ParserPtr carries this deleter, so every parser from MakeParser is released that way.
struct ParserDeleter {
  void operator()(rep::VersionedQuantityParser* p) const { delete p->GetInterfaceQueriable(); }
};
using ParserPtr = std::unique_ptr<rep::VersionedQuantityParser, ParserDeleter>;
using Names = std::vector<AString>;

// Solution 10 knows S11 and S21 (complex), Re and Im (double), the composite Field = {Re, Im}, a
// variable Freq and a variable Port that stands for the quantity Re; the user defines Twice = S21*2.
class ExpressionQuantitiesTest : public reptest::EngineFixture {
protected:
  // m_cache is built over the fixture's m_solutions, so the quantities added to solution 10 here
  // are the ones the cache's info server gives IDs for. The owner receives the cache and the
  // output variable manager last, so engine calls that go through m_owner find these two.
  ExpressionQuantitiesTest() : m_cache(&m_solutions) {
    refhost::ReferenceSolution& s = *m_solutions.FindSolution(10);
    s.AddSupportedReportType(1);
    s.AddVariable(L"Freq", Value(1.0, 113), false);
    s.AddVariable(L"Port", Value(1.0, Units::kNoUnit), false);
    // Ties Port to Re; AddSimValueQuantitiesOfExpression follows this link when asked to add the
    // quantities of plain variables.
    s.SetVariableQuantity(L"Port", L"Re");
    s.AddQuantity(L"S11", ValueState(2, 15, 1));
    s.AddQuantity(L"S21", ValueState(2, 15, 1));
    s.AddQuantity(L"Re", ValueState(1, 15, 1));
    s.AddQuantity(L"Im", ValueState(1, 15, 1));
    // Field has two members, Re and Im; the collect helpers expand it into those leaves and give
    // Field itself no ID.
    s.AddCompositeQuantity(L"Field", 2, {L"Re", L"Im"});
    s.SetDescribesQuantitiesByTypeParams(true);
    // Freq is swept over 1, 2 and 3.
    s.AddSweep(s.FindVariable(L"Freq"), {1, 2, 3});
    // Twice is a user output variable over S21, so an expression that names Twice also counts S21
    // among its quantities, as the record and new-solution tests expect.
    auto* twice = new OutputVariable(L"Twice");
    twice->SetValueBaseText(L"S21*2", ValueState(2, 15, 1));
    m_user.ChangeOutputVariableID(twice);
    m_owner.SetSimValueCache(&m_cache);
    m_owner.SetOutputVariableMgr(&m_user);
  }

  // Design 100, solution 10, report type 1 match what the constructor set up; every helper and
  // test passes this same definition, so parser, IDs and lookups all address one solution.
  static DesignSolutionDefinition Dsd() { return DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)); }
  ParserPtr MakeParser() {
    IValueParser* p = rep::CreateVersionedQuantityParser(&m_solutions, &m_user, &m_cache.GetInfoServer(), Dsd());
    // dynamic_cast gives null when the parser is of another type, and a null from the factory
    // stays null; the tests assert the pointer before they use it.
    return ParserPtr(p ? dynamic_cast<rep::VersionedQuantityParser*>(p) : nullptr);
  }
  // Uses default SimValueParams, the same definition and the same last argument 1 that the tests
  // pass to the collect helpers, so the IDs on both sides compare equal.
  long ID(const AString& quantity) {
    SimValueParams params;
    return m_cache.GetInfoServer().GetSimValueID(params, quantity, Dsd(), 1);
  }
  // Takes a copy and orders it without regard to case, so a test can compare names whose order the
  // message does not fix.
  static Names Sorted(Names n) {
    std::sort(n.begin(), n.end(), AString::NoCaseLess());
    return n;
  }

  rep::SimValueDataCache m_cache;
  rep::OutputVariableMgr m_user{&m_solutions};
};

TEST_F(ExpressionQuantitiesTest, RecordListsWhatEachExpressionUses) {
  ParserPtr parser = MakeParser();
  ASSERT_TRUE(parser);
  // The global value parser is noted before the build, to check that BuildReferencedQuantityMsg
  // puts it back afterwards.
  IValueParser* before = Value::GetValueParser();
  std::vector<bool> valid;
  // Five expressions go in, and valid receives one flag for each, in the same order; the message
  // is built even though one expression fails.
  std::unique_ptr<CompositeReferencedPostprocessingQuantityMsg> msg(
      rep::BuildReferencedQuantityMsg(valid, *parser, {L"dB(S11)", L"", L"Field", L"NoSuchThing+1", L"Twice+s11"}));
  EXPECT_EQ(before, Value::GetValueParser()) << "the previous parser is put back";
  ASSERT_TRUE(msg);
  // The empty expression counts as valid; only NoSuchThing+1, which names nothing the solution
  // knows, is flagged false.
  EXPECT_EQ(std::vector<bool>({true, true, true, false, true}), valid);

  Names names;
  msg->GetSimValueQuantitiesForExpr(L"db(s11)", names);
  EXPECT_EQ(Names({L"S11"}), names) << "parts are found without regard to case";
  names.clear();
  msg->GetSimValueQuantitiesForExpr(L"Twice+s11", names);
  // S21 comes in only through Twice, whose text is S21*2.
  EXPECT_EQ(Names({L"S11", L"S21"}), Sorted(names)) << "quantities inside an output variable count";
  std::vector<ContextVariable*> variables;
  msg->GetOutputVariablesForExpr(L"Twice+s11", variables);
  ASSERT_EQ(1u, variables.size());
  EXPECT_EQ(AString(L"Twice"), variables[0]->GetName());
  names.clear();
  msg->GetCompositeQuantitiesForExpr(L"Field", names);
  EXPECT_EQ(Names({L"Field"}), names);
  names.clear();
  msg->GetSimValueQuantitiesForExpr(L"", names);
  EXPECT_TRUE(names.empty()) << "an empty expression references nothing";
  names.clear();
  // Two names: the spellings S11 and s11 give one entry.
  msg->GetAllSimValueQuantities(names);
  EXPECT_EQ(2u, names.size()) << "S11 once however it is written";
}

TEST_F(ExpressionQuantitiesTest, ValidateExpressionsNeedsEveryExpressionValid) {
  ParserPtr parser = MakeParser();
  // The message comes back only when every expression parses; S11 and Field both do.
  std::unique_ptr<CompositeReferencedPostprocessingQuantityMsg> ok(rep::ValidateExpressions(*parser, {L"S11", L"Field"}));
  EXPECT_TRUE(ok);
  int posted = 0;
  // The sink lambda captures nothing, so it reaches the local counter through this static pointer,
  // which is set just before the sink is installed.
  static int* s_posted;
  s_posted = &posted;
  MessageSink old = SetMessageSink([](const VelmorMessage&) { ++*s_posted; });
  EXPECT_FALSE(rep::ValidateExpressions(*parser, {L"S11", L"Nothing"}));
  // The previous sink goes back before the count is checked, so later messages never reach the
  // counter after posted has gone out of scope.
  SetMessageSink(old);
  EXPECT_EQ(0, posted) << "a rejected expression posts no user message";
}

TEST_F(ExpressionQuantitiesTest, LeafIDsCollapseAndCompositesGiveTheirLeaves) {
  ParserPtr parser = MakeParser();
  // S11 appears in two expressions, and Field stands for Re and Im.
  std::unique_ptr<CompositeReferencedPostprocessingQuantityMsg> msg(
      rep::ValidateExpressions(*parser, {L"mag(S11)", L"S11+S21", L"Field"}));
  ASSERT_TRUE(msg);
  std::set<long> ids;
  // The set collapses the repeated S11, so four IDs come back: S11, S21, Re and Im.
  rep::CollectLeafQuantitySimValueIDs(ids, *msg, &m_cache.GetInfoServer(), Dsd(), 1);
  EXPECT_EQ(std::set<long>({ID(L"S11"), ID(L"S21"), ID(L"Re"), ID(L"Im")}), ids);
  EXPECT_EQ(0u, ids.count(id::invalidID)) << "the composite itself has no ID";

  ids.clear();
  // The key is matched without regard to case, so FIELD finds the record of Field and gives only
  // that expression's leaves.
  rep::CollectLeafQuantitySimValueIDsForKey(ids, L"FIELD", *msg, &m_cache.GetInfoServer(), Dsd(), 1);
  EXPECT_EQ(std::set<long>({ID(L"Re"), ID(L"Im")}), ids);

  std::map<AString, long, AString::NoCaseLess> byName;
  // The map's comparator ignores case, so the lookup with re finds the entry stored for Re; one
  // entry per leaf makes four.
  rep::MapLeafQuantitiesToSimValueIDs(byName, *msg, &m_cache.GetInfoServer(), Dsd(), 1);
  EXPECT_EQ(4u, byName.size());
  EXPECT_EQ(ID(L"Re"), byName[L"re"]);
}

TEST_F(ExpressionQuantitiesTest, ValueStateAndRenamedText) {
  ValueState state;
  // mag of the complex S11 gives the parameter type 1 that Re and Im were added with.
  EXPECT_TRUE(rep::GetValueStateOfExpression(state, L"mag(S11)", Dsd(), &m_solutions, &m_user, &m_cache.GetInfoServer()));
  EXPECT_EQ(1, state.GetParameterType());
  // The trailing operator leaves the expression unparsed, so the call answers false.
  EXPECT_FALSE(rep::GetValueStateOfExpression(state, L"S11+", Dsd(), &m_solutions, &m_user, &m_cache.GetInfoServer()));

  // The key is compared without regard to case, so s21 matches S21 as the text writes it.
  std::map<AString, AString, AString::NoCaseLess> renames{{L"s21", L"S12"}};
  // A new name the solution does not know yet reads nothing else: the product may take it after.
  AString text;
  // Collects the renames the helper turns down; here it stays empty.
  std::vector<rep::RefusedRename> refused;
  EXPECT_TRUE(rep::GenerateNewValueTextOfExpression(text, L"mag(S21)", renames, &m_solutions, &m_user,
                                                    &m_cache.GetInfoServer(), Dsd(), &refused));
  EXPECT_EQ(AString(L"mag(S12)"), text);
  EXPECT_TRUE(refused.empty());
  // S12 is added only now, after the first rename, so the calls below see it as a known quantity.
  m_solutions.FindSolution(10)->AddQuantity(L"S12", ValueState(2, 15, 1));
  // A marker: if the next call wrote text, the marker would be gone.
  text = L"unchanged";

  // With nothing to rename, the call still answers true and fills state, here with type 2, the
  // type S11 was added with.
  EXPECT_TRUE(rep::GenerateNewValueText(text, state, L"S11 + 1", renames, &m_solutions, &m_user,
                                        &m_cache.GetInfoServer(), Dsd()));
  EXPECT_EQ(AString(L"unchanged"), text) << "nothing renamed leaves the text";
  EXPECT_EQ(2, state.GetParameterType());
  // The text is written out anew rather than edited in place, so the spaces around + are gone in
  // the result.
  EXPECT_TRUE(rep::GenerateNewValueTextOfExpression(text, L"mag(S21) + S11", renames, &m_solutions, &m_user,
                                                    &m_cache.GetInfoServer(), Dsd()));
  EXPECT_EQ(AString(L"mag(S12)+S11"), text);
  // Solution 99 was never set up, so the call answers false.
  DesignSolutionDefinition unknown(100, 99, ReportTypeSolutionDefinition(1));
  EXPECT_FALSE(rep::GenerateNewValueTextOfExpression(text, L"S11", renames, &m_solutions, &m_user,
                                                     &m_cache.GetInfoServer(), unknown));
  // This test expects one soft assertion with the text 0; the lookup of solution 99 above is its
  // only lookup of a solution that does not exist.
  EXPECT_SOFT_ASSERT("0");
}

TEST_F(ExpressionQuantitiesTest, TraceRecordAddsQuantitiesOfPlainVariables) {
  ParserPtr parser = MakeParser();
  // Freq is a plain variable with no quantity, Port stands for Re, and S11 is a quantity.
  auto trace = MakeTrace({L"Freq", L"Port", L"S11"});
  // The flag true asks for the quantities that plain variables stand for to be added to the
  // record.
  std::unique_ptr<AbstractQuantityInfo> with(rep::AddSimValueQuantitiesOfExpression(*parser, trace.get(), true));
  ASSERT_TRUE(with);
  Names names;
  with->GetSimValueQuantitiesForExpr(L"Port", names);
  EXPECT_EQ(Names({L"Re"}), names);
  names.clear();
  with->GetSimValueQuantitiesForExpr(L"Freq", names);
  EXPECT_TRUE(names.empty()) << "a variable that stands for no quantity adds none";

  // With false, Port contributes nothing even though it stands for Re.
  std::unique_ptr<AbstractQuantityInfo> without(rep::AddSimValueQuantitiesOfExpression(*parser, trace.get(), false));
  names.clear();
  without->GetSimValueQuantitiesForExpr(L"Port", names);
  EXPECT_TRUE(names.empty());

  auto invalid = MakeTrace({L"S11", L"Nothing"});
  // One expression that names nothing known is enough for the helper to answer null.
  EXPECT_FALSE(rep::AddSimValueQuantitiesOfExpression(*parser, invalid.get(), true));
}

TEST_F(ExpressionQuantitiesTest, DimensionReduction) {
  ParserPtr parser = MakeParser();
  // max and mean reduce, including max with an explicit variable and nested calls; mag and
  // arithmetic do not, and the composite, the unparsable text and the constant all answer false.
  struct Case {
    const wchar_t* expression;
    bool reduces;
  } cases[] = {
      {L"max(S11)", true},
      {L"max(mag(S11))", true},
      {L"max(S11, Freq)", true},
      {L"mean(max(S11))", true},
      {L"mag(S11)", false},
      {L"S11+1", false},
      {L"Field", false},       // composite
      {L"Nothing(", false},    // does not parse
      {L"2", false},
  };
  // Each case streams its expression as UTF-8 on failure, so the log names the case that failed.
  for (const Case& c : cases)
    EXPECT_EQ(c.reduces, rep::ReportManager::DetectDimensionReducingFunction(*parser, c.expression))
        << AString(c.expression).ToUtf8();
}

TEST_F(ExpressionQuantitiesTest, DatasetArgumentsDecideTheFlagAfresh) {
  ParserPtr parser = MakeParser();
  VariableNameSpace names(1, 1, 0);
  parser->GetVariableNameSpaceSetupper()->Setup(names);
  InstalledParserScope installed(parser.get());
  // One strategy object takes all five calls. Each call sets the result afresh from that call's
  // two arguments, so an earlier true never carries over to the next call.
  RangeFnDimReduceDetectorStrategy strategy;
  strategy.DoVariablesReduceDimension(L"Freq", L"2");
  EXPECT_FALSE(strategy.GetResult()) << "nothing to look into";
  strategy.DoVariablesReduceDimension(L"max(S11)", L"");
  EXPECT_TRUE(strategy.GetResult());
  strategy.DoVariablesReduceDimension(L"Freq", L"S11");
  EXPECT_FALSE(strategy.GetResult()) << "only the second looked into: its answer replaces the earlier true";
  strategy.DoVariablesReduceDimension(L"max(S11)", L"S21");
  EXPECT_FALSE(strategy.GetResult()) << "both looked into: both must reduce";
  // Both arguments hold a reducing function, so the result is true again.
  strategy.DoVariablesReduceDimension(L"max(S11)", L"min(S21)");
  EXPECT_TRUE(strategy.GetResult());
}

TEST_F(ExpressionQuantitiesTest, CompositeTestAndQuantityNamesOfNewSolution) {
  // SolVar is an output variable of the solution itself, over Im.
  m_solutions.FindSolution(10)->AddOutputVariable(L"SolVar", L"Im*3");
  auto plain = MakeTrace({L"S11", L"Twice"});
  auto composite = MakeTrace({L"Field"});
  auto overSolution = MakeTrace({L"Freq", L"SolVar*2"});  // a variable that the solution defines
  // The three traces are added in order, so the IDs come back as plain, composite, then
  // over-solution.
  long reportID = AddReport(L"R", {plain.get(), composite.get(), overSolution.get()});
  std::vector<long> traceIDs;
  Report(reportID).GetTraceIDs(traceIDs);
  ASSERT_EQ(3u, traceIDs.size());
  EXPECT_FALSE(Mgr().IsCompositeTrace(traceIDs[0]));
  EXPECT_TRUE(Mgr().IsCompositeTrace(traceIDs[1]));
  // An ID that names no trace answers false and raises the soft assertion checked next.
  EXPECT_FALSE(Mgr().IsCompositeTrace(424242));
  EXPECT_SOFT_ASSERT("0");

  rep::TraceQuantityNames names;
  // A stale entry goes in first: OnNewSolution replaces each trace's set rather than adding to it.
  names[traceIDs[0]] = {L"stale"};
  // names ends with one entry per trace, three here.
  Mgr().OnNewSolution(names);
  ASSERT_EQ(3u, names.size());
  // Twice is listed together with the S21 inside it.
  EXPECT_EQ((std::set<AString, AString::NoCaseLess>{L"S11", L"S21", L"Twice"}), names[traceIDs[0]]);
  EXPECT_EQ((std::set<AString, AString::NoCaseLess>{L"Field"}), names[traceIDs[1]]);
  // Freq, a variable, is not listed; SolVar is, together with the Im in its text.
  EXPECT_EQ((std::set<AString, AString::NoCaseLess>{L"Im", L"SolVar"}), names[traceIDs[2]]);
}

}  // namespace
