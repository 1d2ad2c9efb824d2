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
  QuantityRenameReadsTest() : m_cache(&m_solutions) {
    m_solutions.UseTempDirFileService();
    m_solutions.AddDesignSolutionDefinition(Dsd());
    m_owner.SetSimValueCache(&m_cache);
    UseOutputVariables(std::make_unique<rep::OutputVariableMgr>(&m_solutions));
    refhost::ReferenceSolution& s = Solution();
    s.AddSupportedReportType(1);
    m_f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    m_l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    s.AddQuantity(L"Gain", ValueState(1, 15, 1), Gain());
    s.AddQuantity(L"a", ValueState(1, 15, 1), [](const VariableValues&) { return AComplex<double>(100, 0); });
    s.AddQuantity(L"b", ValueState(1, 15, 1), [](const VariableValues&) { return AComplex<double>(5, 0); });
    s.AddSweep(m_f, {1, 2, 3});
    s.AddSweep(m_l, {1, 2});
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(m_l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
    m_reportID = AddReport(L"R");
    Messages().Clear();
  }
  ~QuantityRenameReadsTest() override { m_owner.SetSimValueCache(nullptr); }

  static DesignSolutionDefinition Dsd() { return DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)); }
  refhost::ReferenceSolution& Solution() { return *m_solutions.FindSolution(10); }
  refhost::ReferenceQuantity::Function Gain() {
    return [this](const VariableValues& at) {
      return AComplex<double>(at.GetVariableValue(m_f)->GetValue() * at.GetVariableValue(m_l)->GetValue(), 0);
    };
  }
  void UseOutputVariables(std::unique_ptr<rep::OutputVariableMgr> variables) {
    m_variables = std::move(variables);
    m_owner.SetOutputVariableMgr(m_variables.get());
  }

  // Adds a trace of F and the expression over every point; answers its ID.
  long AddTrace(const AString& expression) {
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : {L"F", L"L"})
      defs.PushBackAndOwn(Solution().GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"F", expression}, Dsd(), rep::PointsetDefinition(defs, {}),
                               ExtTraceInfo(), 1, nullptr);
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
    reptest::UpdateReportCountingLoads(Mgr(), m_reportID, 100, 10);
    rep::ITraceData* data = Mgr().GetReportDataManagerForEdit()->GetITraceData(traceID);
    const Column* column = data ? data->GetDataColumn(1) : nullptr;
    if (!column || !column->GetDoubleColumn()) return {};
    return column->GetDoubleColumn()->GetValues();
  }
  // No number: neither another thing's values nor those shown before the rename.
  static bool ShowsNothingElse(const std::vector<double>& values) {
    for (double v : values)
      if (!std::isnan(v)) return false;
    return true;
  }

  // Gain takes the new name as the host renames it: the solution knows the new name, the engine
  // rewrites its texts, the old name goes and the cache forgets it.
  void RenameGain(const AString& to) {
    Solution().AddQuantity(to, ValueState(1, 15, 1), Gain());
    VelmorCommand cmd;
    auto* info = new RenameQuantitiesCmdInfo;
    info->AddRename(L"Gain", to);
    cmd.AddInfo(RenameQuantitiesCmdInfo::kKind, info);
    const std::map<AString, AString, AString::NoCaseLess> renames{{L"Gain", to}};
    m_variables->ReparseOutputVariables(renames, &cmd);
    Mgr().UpdateTraceExpressions(renames, &cmd);
    Solution().RemoveQuantity(L"Gain");
    m_cache.DeleteEntriesFlaggedBySolutionManager(&cmd);
    Mgr().UpdateReportsOnCommand(&cmd);
    cmd.EndDo();
  }

  // The project written and opened again in a fresh report manager and output-variable manager.
  void SaveAndReopen() {
    io::CBlock reports(L"Reports"), variables(L"Variables");
    ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(reports, false));
    ASSERT_EQ(io::kNoError, m_variables->DoDataExchange(variables, false));
    UseOutputVariables(std::make_unique<rep::OutputVariableMgr>(&m_solutions));
    ASSERT_EQ(io::kNoError, m_variables->DoDataExchange(variables, true));
    m_mgr = std::make_unique<rep::ReportManager>(&m_owner, true);
    ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(reports, true));
  }

  // The texts of the messages 24464 posted since the last call, each an error; the update's own
  // messages about missing data are not looked at.
  static std::vector<AString> TakeTexts() {
    std::vector<AString> texts;
    for (const auto& posted : Messages().Posted()) {
      if (posted.message.GetMessageID() != 24464) continue;
      EXPECT_EQ(VelmorMessage::kError, posted.message.GetSeverity());
      texts.push_back(posted.message.GetArgs().empty() ? AString() : posted.message.GetArgs()[0]);
    }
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
  void TestBody() override {}
};

TEST_F(QuantityRenameReadsTest, ANewNameThatReadsTheQuantityRewritesTheTrace) {
  const long trace = AddTrace(L"Gain*2");
  EXPECT_EQ(std::vector<double>({2, 4, 6, 4, 8, 12}), Shown(trace));
  RenameGain(L"Power");
  EXPECT_TRUE(TakeTexts().empty());
  EXPECT_EQ(AString(L"Power*2"), Expression(trace));
  EXPECT_EQ(std::vector<double>({2, 4, 6, 4, 8, 12}), Shown(trace));
}

TEST_F(QuantityRenameReadsTest, ANewNameThatWouldReadSomethingElseLeavesTheTraceWithoutValues) {
  struct Case {
    const wchar_t* newName;
    const char* why;
  };
  const Case cases[] = {
      {L"L", "a variable of the solution"},
      {L"Freq", "an intrinsic variable"},
      {L"pi", "a constant"},
      {L"a-b", "no single name: a and b are quantities"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FreshHost host;
    const long trace = host.AddTrace(L"Gain*2");
    ASSERT_EQ(std::vector<double>({2, 4, 6, 4, 8, 12}), host.Shown(trace));
    host.RenameGain(c.newName);
    EXPECT_EQ(std::vector<AString>{L"The expression \"Gain*2\" keeps the quantity \"Gain\": under its new name \"" +
                                   AString(c.newName) + L"\" it would read something else."},
              host.TakeTexts());
    for (int reopened = 0; reopened < 2; ++reopened) {
      SCOPED_TRACE(reopened ? "after a save and reopen" : "after the update");
      EXPECT_EQ(AString(L"Gain*2"), host.Expression(trace));
      EXPECT_TRUE(ShowsNothingElse(host.Shown(trace)));
      if (!reopened) host.SaveAndReopen();
    }
  }
}

TEST_F(QuantityRenameReadsTest, ARenameNeverMakesAVariableReadItself) {
  OutputVariableDefParams def(id::invalidID, L"V", L"Gain*2");
  VelmorCommand create;
  ASSERT_TRUE(m_variables->CreateOutputVariable(def, Dsd(), &create));
  create.EndDo();
  const long ofGain = AddTrace(L"Gain");
  const long ofV = AddTrace(L"V");
  ASSERT_EQ(std::vector<double>({2, 4, 6, 4, 8, 12}), Shown(ofV));

  RenameGain(L"V");
  const std::vector<AString> told = TakeTexts();
  EXPECT_EQ((std::vector<AString>{
                L"The expression \"Gain*2\" keeps the quantity \"Gain\": under its new name \"V\" it would read "
                L"something else.",
                L"The expression \"Gain\" keeps the quantity \"Gain\": under its new name \"V\" it would read "
                L"something else."}),
            told);
  for (int reopened = 0; reopened < 2; ++reopened) {
    SCOPED_TRACE(reopened ? "after a save and reopen" : "after the update");
    EXPECT_EQ(AString(L"Gain*2"), m_variables->FindOutputVariable(L"V")->GetValueBaseText());
    EXPECT_EQ(AString(L"Gain"), Expression(ofGain));
    EXPECT_EQ(AString(L"V"), Expression(ofV));
    EXPECT_TRUE(ShowsNothingElse(Shown(ofGain)));
    EXPECT_TRUE(ShowsNothingElse(Shown(ofV)));
    if (reopened) continue;
    SaveAndReopen();
    EXPECT_EQ(std::vector<AString>{L"The output variable \"V\" has the name of a quantity of the solution \"Run1\": "
                                   L"expressions read the output variable, not the quantity."},
              TakeTexts());
  }
}

}  // namespace
