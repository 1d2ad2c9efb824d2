// Quantity renames seen from the traces and output variables that use the quantity: a rewritten
// expression reads the renamed quantity, or keeps its text with a message, also across a reopen.
#include <cmath>
#include <memory>
#include <vector>

#include "CountedReportUpdate.h"
#include "EngineFixture.h"
#include "Gravik/IReportDataManager.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "quantities/OutputVariableMgr.h"
#include "quantities/SimValueDataCache.h"
#include "orvex/core/MessageLog.h"
#include "orvex/core/RenameQuantitiesCmdInfo.h"
#include "orvex/core/VelmorMessage.h"
#include "orvex/io/Block.h"
#include "orvex/values/Dataset.h"
#include "postorvex/columns/Column.h"
#include "postorvex/outputvars/OutputVariable.h"
#include "postorvex/outputvars/OutputVariableDefParams.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"

namespace {

using orvex::test::Messages;

// Solution 10 with Gain(F, L) = F L, a = 100 and b = 5, over F = 1 2 3 (minor) and L = 1 2
// (major points).
class QuantityRenameReadsTest : public reptest::EngineFixture {
public:
  using reptest::EngineFixture::Mgr;

  // The cache is built over m_solutions, which the base fixture owns and so constructs first. The
  // owner gets the cache and the output-variable manager before the solution is filled, so the
  // later reports and traces find both.
  QuantityRenameReadsTest() : m_cache(&m_solutions) {
    m_solutions.UseTempDirFileService();
    m_solutions.AddDesignSolutionDefinition(Dsd());
    // The destructor below unlinks this cache again. m_cache is destroyed before the base
    // fixture's members, so the owner would otherwise keep a dangling pointer.
    m_owner.SetSimValueCache(&m_cache);
    UseOutputVariables(std::make_unique<rep::OutputVariableMgr>(&m_solutions));
    refhost::ReferenceSolution& s = Solution();
    s.AddSupportedReportType(1);
    // F is added with false and L with true. That matches the class comment: F gives the minor
    // points and L the major ones.
    m_f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    m_l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    // Gain's function reads m_f and m_l when it is evaluated, so both must be set first, as they
    // are on the two lines above.
    s.AddQuantity(L"Gain", ValueState(1, 15, 1), Gain());
    s.AddQuantity(L"a", ValueState(1, 15, 1), [](const VariableValues&) { return AComplex<double>(100, 0); });
    s.AddQuantity(L"b", ValueState(1, 15, 1), [](const VariableValues&) { return AComplex<double>(5, 0); });
    // F runs over 1 2 3 inside each L of 1 2, giving six points in the order (1,1) (2,1) (3,1)
    // (1,2) (2,2) (3,2). Gain*2 over them is 2 4 6 4 8 12, as the tests expect.
    s.AddSweep(m_f, {1, 2, 3});
    s.AddSweep(m_l, {1, 2});
    // One instance per major value of L.
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(m_l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
    m_reportID = AddReport(L"R");
    // Drops the messages posted while setting up, so TakeTexts sees only those of the test.
    Messages().Clear();
  }
  ~QuantityRenameReadsTest() override { m_owner.SetSimValueCache(nullptr); }

  // Traces, rewrites and new variables all pass this same definition, so they all resolve names
  // against solution 10 and report type 1.
  static DesignSolutionDefinition Dsd() { return DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)); }
  refhost::ReferenceSolution& Solution() { return *m_solutions.FindSolution(10); }
  refhost::ReferenceQuantity::Function Gain() {
    // Gain is F times L with no imaginary part; for example F = 3 and L = 2 give 6.
    return [this](const VariableValues& at) {
      return AComplex<double>(at.GetVariableValue(m_f)->GetValue() * at.GetVariableValue(m_l)->GetValue(), 0);
    };
  }
  // The owner keeps only the raw pointer. It is set after the move so it points at the manager now
  // held, and SaveAndReopen relies on this when it swaps managers.
  void UseOutputVariables(std::unique_ptr<rep::OutputVariableMgr> variables) {
    m_variables = std::move(variables);
    m_owner.SetOutputVariableMgr(m_variables.get());
  }

  // Adds a trace of F and the expression over every point; answers its ID.
  long AddTrace(const AString& expression) {
    // One default subsweep per swept variable, F then L, so the pointset covers all six points.
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : {L"F", L"L"})
      defs.PushBackAndOwn(Solution().GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    // Component 0 is F and component 1 is the expression; Expression and Shown both read index 1.
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"F", expression}, Dsd(), rep::PointsetDefinition(defs, {}),
                               ExtTraceInfo(), 1, nullptr);
    // The clone, not the local definition, goes into the report, under a fresh unique ID with
    // version 0. Its ID is what the tests use afterwards.
    auto* copy = dynamic_cast<rep::BaseTraceDefinition*>(trace.CloneDefinition());
    copy->SetIDAndVersionID(Mgr().GetNewUniqueID(), 0);
    Report(m_reportID).AddNewTraceDefinitions({copy}, nullptr);
    return copy->GetID();
  }

  AString Expression(long traceID) {
    return Mgr().GetTraceDefinition(traceID)->GetComponent(1)->GetExpression();
  }

  // The trace's second column after an update; empty when the trace shows none.
  std::vector<double> Shown(long traceID) {
    // The report is updated before reading, so the column reflects the current solution. The
    // result comes back empty when there is no trace data, no column 1 or no double column.
    reptest::UpdateReportCountingLoads(Mgr(), m_reportID, 100, 10);
    rep::ITraceData* data = Mgr().GetReportDataManagerForEdit()->GetITraceData(traceID);
    const Column* column = data ? data->GetDataColumn(1) : nullptr;
    if (!column || !column->GetDoubleColumn()) return {};
    return column->GetDoubleColumn()->GetValues();
  }
  // No number: neither another thing's values nor those shown before the rename.
  static bool ShowsNothingElse(const std::vector<double>& values) {
    // An empty vector also counts as showing nothing, as does a column where every value is NaN.
    for (double v : values)
      if (!std::isnan(v)) return false;
    return true;
  }

  // When the product takes the new name: before the engine rewrites its texts (it offers both
  // names meanwhile), or only after, holding one name per quantity.
  enum class Order { kNewNameFirst, kAfterRewrite };
  // Each table test runs once per order, each time on a fresh host.
  static constexpr Order kOrders[] = {Order::kNewNameFirst, Order::kAfterRewrite};
  static const char* Said(Order order) {
    return order == Order::kNewNameFirst ? "the product offers the new name first" : "the product renames after";
  }

  // The command tells the renames, as the host's rename command does.
  static void TellRenames(VelmorCommand& cmd, const std::map<AString, AString, AString::NoCaseLess>& renames) {
    // Adds one rename per map entry, in the map's case-insensitive order, and attaches the info to
    // the command under its kind.
    auto* info = new RenameQuantitiesCmdInfo;
    for (const auto& rename : renames) info->AddRename(rename.first, rename.second);
    cmd.AddInfo(RenameQuantitiesCmdInfo::kKind, info);
  }

  // Gain takes the new name as the host renames it: the engine rewrites its texts, the old name
  // goes and the cache forgets it.
  void RenameGain(const AString& to, Order order = Order::kNewNameFirst) {
    // With kNewNameFirst, the solution knows both Gain and the new name while the texts are
    // rewritten. With kAfterRewrite, the new name reads nothing during the rewrite.
    if (order == Order::kNewNameFirst) Solution().AddQuantity(to, ValueState(1, 15, 1), Gain());
    VelmorCommand cmd;
    const std::map<AString, AString, AString::NoCaseLess> renames{{L"Gain", to}};
    TellRenames(cmd, renames);
    // The output variables are reparsed first, then the trace expressions, both recording into the
    // same command.
    m_variables->ReparseOutputVariables(renames, &cmd);
    Mgr().UpdateTraceExpressions(renames, &cmd);
    if (order == Order::kAfterRewrite) Solution().AddQuantity(to, ValueState(1, 15, 1), Gain());
    // Gain goes in both orders, so afterwards only the new name reads the quantity.
    Solution().RemoveQuantity(L"Gain");
    // The cache drops the entries flagged through the command before the reports update from it,
    // and EndDo closes the command last.
    m_cache.DeleteEntriesFlaggedBySolutionManager(&cmd);
    Mgr().UpdateReportsOnCommand(&cmd);
    cmd.EndDo();
  }

  // The host's own call for a text's rewrite.
  bool HostRewrite(AString& text, const AString& expression,
                   const std::map<AString, AString, AString::NoCaseLess>& renames) {
    // Returns whether the expression could be read. The rewritten text, if any, comes back through
    // text.
    return Mgr().GenerateNewValueText(text, expression, renames, Dsd());
  }

  void CreateVariable(const AString& name, const AString& text) {
    // An invalid ID lets the manager assign one. The ASSERT inside this void helper only leaves
    // the helper, not the test.
    OutputVariableDefParams def(id::invalidID, name, text);
    VelmorCommand create;
    ASSERT_TRUE(m_variables->CreateOutputVariable(def, Dsd(), &create));
    create.EndDo();
  }
  AString VariableText(const AString& name) {
    OutputVariable* variable = m_variables->FindOutputVariable(name);
    // "(gone)" marks that no variable has this name, so a missing variable never equals a real
    // text.
    return variable ? variable->GetValueBaseText() : AString(L"(gone)");
  }

  // The project written and opened again in a fresh report manager and output-variable manager.
  void SaveAndReopen() {
    // Both managers are written (false) into separate blocks of the same project.
    io::CBlock reports(L"Reports"), variables(L"Variables");
    ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(reports, false));
    ASSERT_EQ(io::kNoError, m_variables->DoDataExchange(variables, false));
    // A new variable manager replaces the old one through UseOutputVariables and reads its block.
    // A new report manager then replaces m_mgr and reads the reports, in that order.
    UseOutputVariables(std::make_unique<rep::OutputVariableMgr>(&m_solutions));
    ASSERT_EQ(io::kNoError, m_variables->DoDataExchange(variables, true));
    m_mgr = std::make_unique<rep::ReportManager>(&m_owner, true);
    ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(reports, true));
  }

  // The texts of the messages 24464 posted since the last call, each an error; the update's own
  // messages about missing data are not looked at.
  static std::vector<AString> TakeTexts() {
    // Keeps only messages with ID 24464 and checks that each is an error. Each contributes its
    // first argument, or an empty text when it has none.
    std::vector<AString> texts;
    for (const auto& posted : Messages().Posted()) {
      if (posted.message.GetMessageID() != 24464) continue;
      EXPECT_EQ(VelmorMessage::kError, posted.message.GetSeverity());
      texts.push_back(posted.message.GetArgs().empty() ? AString() : posted.message.GetArgs()[0]);
    }
    // Clearing the log makes each call see only what was posted since the previous call.
    Messages().Clear();
    return texts;
  }

  rep::SimValueDataCache m_cache;
  std::unique_ptr<rep::OutputVariableMgr> m_variables;
  Variable* m_f = nullptr;
  Variable* m_l = nullptr;
  long m_reportID = 0;
};

// A fresh host for each case of a table.
class FreshHost : public QuantityRenameReadsTest {
  // An empty TestBody makes the fixture constructible by hand. Each iteration of a table loop
  // builds a whole new host, and the test's own fixture stays unused.
  void TestBody() override {}
};

// Gain is renamed to Power in both orders. The trace text, the variable W and the trace of W all
// follow the rename, with unchanged values and no messages, before and after a reopen.
TEST_F(QuantityRenameReadsTest, ANewNameThatReadsTheQuantityOrNothingYetRewritesTracesAndVariables) {
  for (Order order : kOrders) {
    SCOPED_TRACE(Said(order));
    FreshHost host;
    const long trace = host.AddTrace(L"Gain*2");
    host.CreateVariable(L"W", L"Gain*2");
    const long ofW = host.AddTrace(L"W");
    ASSERT_EQ(std::vector<double>({2, 4, 6, 4, 8, 12}), host.Shown(trace));
    host.RenameGain(L"Power", order);
    EXPECT_TRUE(host.TakeTexts().empty());
    // Pass 0 checks right after the update and then saves and reopens. Pass 1 checks the reopened
    // project.
    for (int reopened = 0; reopened < 2; ++reopened) {
      SCOPED_TRACE(reopened ? "after a save and reopen" : "after the update");
      EXPECT_EQ(AString(L"Power*2"), host.Expression(trace));
      EXPECT_EQ(AString(L"Power*2"), host.VariableText(L"W"));
      EXPECT_EQ(std::vector<double>({2, 4, 6, 4, 8, 12}), host.Shown(trace));
      EXPECT_EQ(std::vector<double>({2, 4, 6, 4, 8, 12}), host.Shown(ofW));
      if (!reopened) host.SaveAndReopen();
    }
    EXPECT_TRUE(host.TakeTexts().empty());
  }
}

// Each new name would resolve to something other than the renamed quantity. The expression keeps
// Gain*2 with one message, and since Gain is removed, the trace shows only NaN or nothing.
TEST_F(QuantityRenameReadsTest, ANewNameThatWouldReadSomethingElseLeavesTheTraceWithoutValues) {
  struct Case {
    const wchar_t* newName;
    const wchar_t* reads;
    const char* why;
  };
  // The last case's new name is no single identifier: read back it parses as a minus b, both
  // quantities.
  const Case cases[] = {
      {L"L", L"a variable of the solution", "a variable of the solution"},
      {L"Freq", L"an intrinsic variable", "an intrinsic variable"},
      {L"pi", L"a constant", "a constant"},
      {L"a-b", L"an expression, not one name", "no single name: a and b are quantities"},
  };
  for (Order order : kOrders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.why);
      SCOPED_TRACE(Said(order));
      FreshHost host;
      const long trace = host.AddTrace(L"Gain*2");
      ASSERT_EQ(std::vector<double>({2, 4, 6, 4, 8, 12}), host.Shown(trace));
      host.RenameGain(c.newName, order);
      EXPECT_EQ(std::vector<AString>{L"The expression \"Gain*2\" keeps the quantity \"Gain\": under its new name \"" +
                                     AString(c.newName) + L"\" it would read " + c.reads + L"."},
                host.TakeTexts());
      for (int reopened = 0; reopened < 2; ++reopened) {
        SCOPED_TRACE(reopened ? "after a save and reopen" : "after the update");
        EXPECT_EQ(AString(L"Gain*2"), host.Expression(trace));
        EXPECT_TRUE(ShowsNothingElse(host.Shown(trace)));
        if (!reopened) host.SaveAndReopen();
      }
    }
  }
}

// The host asks for a text's rewrite through its expression helper, before or after its
// solution takes the new names; a new name that reads nothing yet is taken.
TEST_F(QuantityRenameReadsTest, TheHostsRewriteTakesNewNamesTheSolutionDoesNotKnowYet) {
  struct Case {
    const wchar_t* text;
    std::map<AString, AString, AString::NoCaseLess> renames;
    const wchar_t* rewritten;
  };
  // Gain2 must not be touched by a rename of Gain, nor the reverse. In table(Gain, Gain), only the
  // second Gain is renamed, with a dataset named Gain added below. The space in "1.5+ 2.5i"
  // disappears from the result. Chained and swapped renames act at once: Gain→Gain2 with
  // Gain2→Gain turns Gain+Gain2 into Gain2+Gain.
  const Case cases[] = {
      {L"Gain2+Gain", {{L"Gain", L"P1"}}, L"Gain2+P1"},
      {L"Gain+Gain2", {{L"Gain2", L"P1"}}, L"Gain+P1"},
      {L"mag(Gain)*2", {{L"Gain", L"P1"}}, L"mag(P1)*2"},
      {L"max(Gain, F)", {{L"Gain", L"P1"}}, L"max(P1, F)"},
      {L"table(Gain, Gain)", {{L"Gain", L"P1"}}, L"table(Gain, P1)"},
      {L"-(Gain-1)^2/L", {{L"Gain", L"P1"}}, L"-(P1-1)^2/L"},
      {L"2^3^Gain*-2", {{L"Gain", L"P1"}}, L"2^3^P1*-2"},
      {L"Gain*1.5GHz+1e-3+.5", {{L"Gain", L"P1"}}, L"P1*1.5GHz+1e-3+.5"},
      {L"1.5+ 2.5i+Gain", {{L"Gain", L"P1"}}, L"1.5+2.5i+P1"},
      {L"Gain+Gain2", {{L"Gain", L"Gain2"}, {L"Gain2", L"Gain3"}}, L"Gain2+Gain3"},
      {L"Gain+Gain2", {{L"Gain", L"Gain2"}, {L"Gain2", L"Gain"}}, L"Gain2+Gain"},
      {L"S(1,1)*2", {{L"S(1,1)", L"S(2,2)"}}, L"S(2,2)*2"},
      {L"V+Gain", {{L"Gain", L"P1"}}, L"V+P1"},
  };
  for (Order order : kOrders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(AString(c.text).ToUtf8());
      SCOPED_TRACE(Said(order));
      FreshHost host;
      refhost::ReferenceSolution& s = host.Solution();
      s.AddQuantity(L"Gain2", ValueState(1, 15, 1));
      s.AddQuantity(L"S(1,1)", ValueState(1, 15, 1));
      host.CreateVariable(L"V", L"F*2");
      const long table = DatasetServer::GetDesignDatasetServer()->AddDataset(L"Gain");
      // Only new names not already quantities are added, so the swap case, whose new names already
      // exist, adds nothing.
      if (order == Order::kNewNameFirst)
        for (const auto& rename : c.renames)
          if (!s.FindQuantity(rename.second)) s.AddQuantity(rename.second, ValueState(1, 15, 1));
      const long trace = host.AddTrace(c.text);
      host.CreateVariable(L"W", c.text);
      // Drops the messages from creating V and W.
      host.TakeTexts();
      AString text;
      EXPECT_TRUE(host.HostRewrite(text, c.text, c.renames));
      EXPECT_EQ(AString(c.rewritten), text);
      // The same rename on the roads of traces and output variables.
      VelmorCommand cmd;
      // The same renames go through the variable and trace roads on one command, and must produce
      // the same text as the host's rewrite.
      TellRenames(cmd, c.renames);
      host.m_variables->ReparseOutputVariables(c.renames, &cmd);
      host.Mgr().UpdateTraceExpressions(c.renames, &cmd);
      cmd.EndDo();
      EXPECT_EQ(AString(c.rewritten), host.Expression(trace));
      EXPECT_EQ(AString(c.rewritten), host.VariableText(L"W"));
      EXPECT_TRUE(host.TakeTexts().empty());
      // The design dataset server is reached statically rather than through the host, so the
      // dataset is removed explicitly before the next case.
      DatasetServer::GetDesignDatasetServer()->RemoveDataset(table);
    }
  }
}

// What a refused new name would read, said in the message; the text stays.
TEST_F(QuantityRenameReadsTest, TheHostsRewriteRefusesANewNameThatReadsSomethingElse) {
  struct Case {
    const wchar_t* text;
    std::map<AString, AString, AString::NoCaseLess> renames;
    std::vector<AString> told;
  };
  // Every case renames within Gain+Gain2. The messages name what the new name would read: Gain2
  // already read, a name shared by two renames, a quantity of another kind, a function, a solution
  // output variable, or a project output variable.
  const AString keeps = L"The expression \"Gain+Gain2\" keeps the quantity ";
  const Case cases[] = {
      {L"Gain+Gain2",
       {{L"Gain", L"Gain2"}},
       {keeps + L"\"Gain\": under its new name \"Gain2\" it would read the quantity \"Gain2\" that the expression "
                L"reads too."}},
      {L"Gain+Gain2",
       {{L"Gain", L"P"}, {L"Gain2", L"P"}},
       {keeps + L"\"Gain2\": under its new name \"P\" it would read the quantity \"Gain\" renamed to it too."}},
      {L"Gain+Gain2",
       {{L"Gain", L"Cplx"}},
       {keeps + L"\"Gain\": under its new name \"Cplx\" it would read the quantity \"Cplx\"."}},
      {L"Gain+Gain2",
       {{L"Gain", L"mag"}},
       {keeps + L"\"Gain\": under its new name \"mag\" it would read a function."}},
      {L"Gain+Gain2",
       {{L"Gain", L"X"}},
       {keeps + L"\"Gain\": under its new name \"X\" it would read the output variable \"X\" of the solution."}},
      {L"Gain+Gain2",
       {{L"Gain", L"V"}},
       {keeps + L"\"Gain\": under its new name \"V\" it would read the output variable \"V\"."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told.front().ToUtf8());
    FreshHost host;
    host.Solution().AddQuantity(L"Gain2", ValueState(1, 15, 1));
    host.Solution().AddQuantity(L"Cplx", ValueState(2, 15, 1));  // another kind than Gain
    host.Solution().AddOutputVariable(L"X", L"F*3");
    host.CreateVariable(L"V", L"F*2");
    host.TakeTexts();
    // The text is preset so the test sees that a refused rename leaves it untouched even though
    // the call returns true.
    AString text = L"unchanged";
    EXPECT_TRUE(host.HostRewrite(text, c.text, c.renames));
    EXPECT_EQ(AString(L"unchanged"), text);
    EXPECT_EQ(c.told, host.TakeTexts());
  }
}

// A host that dropped the old name before asking: the text cannot be read, so nothing is
// rewritten, and each road tells which rename the expression missed.
TEST_F(QuantityRenameReadsTest, AnOldTextThatNoLongerReadsIsTold) {
  // Gain is removed before any rewrite is asked for, so "Gain*2" no longer parses against the
  // solution.
  const long trace = AddTrace(L"Gain*2");
  CreateVariable(L"W", L"Gain*2");
  Solution().AddQuantity(L"Power", ValueState(1, 15, 1), Gain());
  Solution().RemoveQuantity(L"Gain");
  TakeTexts();
  const std::map<AString, AString, AString::NoCaseLess> renames{{L"Gain", L"Power"}};
  const AString told =
      L"The expression \"Gain*2\" keeps the quantity \"Gain\": it does not read, so it could not take the new "
      L"name \"Power\".";

  AString text;
  // The host's rewrite returns false and leaves text empty, posting the message once.
  EXPECT_FALSE(HostRewrite(text, L"Gain*2", renames));
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(std::vector<AString>{told}, TakeTexts());

  VelmorCommand cmd;
  TellRenames(cmd, renames);
  m_variables->ReparseOutputVariables(renames, &cmd);
  // The variable reparse is expected to raise the soft assert "ovParsed" as well as the message.
  EXPECT_SOFT_ASSERT("ovParsed");
  EXPECT_EQ(std::vector<AString>{told}, TakeTexts());
  // The trace road posts the same message again, once, and both texts stay as they were.
  Mgr().UpdateTraceExpressions(renames, &cmd);
  EXPECT_EQ(std::vector<AString>{told}, TakeTexts());
  cmd.EndDo();
  EXPECT_EQ(AString(L"Gain*2"), Expression(trace));
  EXPECT_EQ(AString(L"Gain*2"), VariableText(L"W"));
}

// An output variable is rewritten by the first solution that reads it; one that no longer reads
// it says nothing then.
TEST_F(QuantityRenameReadsTest, AVariableThatAnotherSolutionReadsIsRewrittenWithoutAWord) {
  // Solution 11 is added with its own Gain after W is created. Solution 10 then loses Gain, so
  // only solution 11 still reads W's text.
  CreateVariable(L"W", L"Gain*2");
  refhost::ReferenceSolution& other = *m_solutions.FindSolution(11);
  other.AddSupportedReportType(1);
  other.AddQuantity(L"Gain", ValueState(1, 15, 1));
  m_solutions.AddDesignSolutionDefinition(DesignSolutionDefinition(100, 11, ReportTypeSolutionDefinition(1)));
  Solution().RemoveQuantity(L"Gain");
  TakeTexts();

  VelmorCommand cmd;
  TellRenames(cmd, {{L"Gain", L"Power"}});
  m_variables->ReparseOutputVariables({{L"Gain", L"Power"}}, &cmd);
  cmd.EndDo();
  // W is rewritten to Power*2 through solution 11, and solution 10 posts no message even though it
  // no longer reads the text.
  EXPECT_TRUE(TakeTexts().empty());
  EXPECT_EQ(AString(L"Power*2"), VariableText(L"W"));
}

TEST_F(QuantityRenameReadsTest, ARenameNeverMakesAVariableReadItself) {
  for (Order order : kOrders) {
    SCOPED_TRACE(Said(order));
    FreshHost host;
    host.CreateVariable(L"V", L"Gain*2");
    const long ofGain = host.AddTrace(L"Gain");
    const long ofV = host.AddTrace(L"V");
    ASSERT_EQ(std::vector<double>({2, 4, 6, 4, 8, 12}), host.Shown(ofV));

    // Both orders end with a quantity named V next to the output variable V. The rewrites refuse
    // the new name, so V keeps Gain*2 and the trace of Gain keeps its text. Gain is then removed,
    // so neither trace shows numbers.
    host.RenameGain(L"V", order);
    const std::vector<AString> told = host.TakeTexts();
    EXPECT_EQ((std::vector<AString>{
                  L"The expression \"Gain*2\" keeps the quantity \"Gain\": under its new name \"V\" it would read "
                  L"the output variable \"V\".",
                  L"The expression \"Gain\" keeps the quantity \"Gain\": under its new name \"V\" it would read the "
                  L"output variable \"V\"."}),
              told);
    for (int reopened = 0; reopened < 2; ++reopened) {
      SCOPED_TRACE(reopened ? "after a save and reopen" : "after the update");
      EXPECT_EQ(AString(L"Gain*2"), host.VariableText(L"V"));
      EXPECT_EQ(AString(L"Gain"), host.Expression(ofGain));
      EXPECT_EQ(AString(L"V"), host.Expression(ofV));
      EXPECT_TRUE(ShowsNothingElse(host.Shown(ofGain)));
      EXPECT_TRUE(ShowsNothingElse(host.Shown(ofV)));
      // The second pass stops here; only the first pass saves, reopens and checks the message.
      if (reopened) continue;
      host.SaveAndReopen();
      // The reopen reports once that the output variable V shares its name with a quantity of the
      // solution. Expressions keep reading the variable.
      EXPECT_EQ(std::vector<AString>{L"The output variable \"V\" has the name of a quantity of the solution \"Run1\": "
                                     L"expressions read the output variable, not the quantity."},
                host.TakeTexts());
    }
  }
}

}  // namespace
