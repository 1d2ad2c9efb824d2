// Traces of composite quantities under renames of a part or of the composite itself, where the
// product flags only the renamed names as changed: through undo, redo, a save and reopen, and
// the data-table export.
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "Gravik/ICompositeTraceComponentData.h"
#include "quantities/OutputVariableMgr.h"
#include "quantities/SimValueDataCache.h"
#include "tracedata/CompositeTraceData.h"
#include "tracedata/ReportDataManager.h"
#include "orvex/centupd/CentralizedUpdateUtility.h"
#include "orvex/core/MessageLog.h"
#include "orvex/core/RenameQuantitiesCmdInfo.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/io/Block.h"
#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"

namespace {

using orvex::test::Messages;
using Renames = std::map<AString, AString, AString::NoCaseLess>;

// Each whole name of the text replaced by its new name, all at once (so a swap swaps).
std::string Renamed(const std::string& text, const Renames& renames) {
  // Each run of letters, digits and underscores is looked up case-insensitively, and every other
  // character is copied as it is. Each word is replaced once, from the original text. With {A→Bx,
  // Bx→A}, "A=11;Bx=1" therefore becomes "Bx=11;A=1" rather than collapsing both names into one.
  // Number runs such as "11" are looked up too, but they are never keys, so they are kept.
  std::string out;
  auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t i = 0; i < text.size();) {
    if (!isNameChar(text[i])) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && isNameChar(text[end])) ++end;
    const std::string word = text.substr(i, end - i);
    auto it = renames.find(AString::FromUtf8(word));
    out += it == renames.end() ? word : it->second.ToUtf8();
    i = end;
  }
  return out;
}

// Solution 10 over F = 1 2 3 (minor) and L = 1 2 (major): plain A = F + 10L, Bx = F*L, By = F-L,
// the composites B = {Bx, By} and C = {A, B}. The product renames a quantity, keeping what it is.
class CompositeQuantityRenameTest : public reptest::EngineFixture {
public:
  using reptest::EngineFixture::Mgr;

  // The cache is built over the test's solutions before the owner is given it. Solution 10 gets F
  // and L, their sweeps and one instance for each L value, 1 and 2.
  CompositeQuantityRenameTest() : m_cache(std::make_unique<rep::SimValueDataCache>(&m_solutions)) {
    m_solutions.UseTempDirFileService();
    m_owner.SetSimValueCache(m_cache.get());
    m_owner.SetOutputVariableMgr(&m_user);
    refhost::ReferenceSolution& s = Solution();
    s.AddSupportedReportType(1);
    m_f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    m_l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    s.SetDescribesQuantitiesByTypeParams(true);
    s.AddSweep(m_f, {1, 2, 3});
    s.AddSweep(m_l, {1, 2});
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(m_l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
    // At first each model name maps to itself. The two traces are then added as "F,B" and "F,C".
    for (const wchar_t* name : {L"A", L"Bx", L"By", L"B", L"C"}) m_names[name] = name;
    BuildModel();
    m_traces = AddTraces({{L"F", L"B"}, {L"F", L"C"}});
    // Earlier messages are cleared, so Told17002 sees only those posted by the tests.
    Messages().Clear();
  }
  // m_cache is destroyed after this body, while m_owner belongs to the base and lives longer, so
  // the owner's pointer is cleared first.
  ~CompositeQuantityRenameTest() override { m_owner.SetSimValueCache(nullptr); }

  refhost::ReferenceSolution& Solution() { return *m_solutions.FindSolution(10); }
  // Solution 10 with report type 1, matching the AddSupportedReportType(1) call of the
  // constructor.
  static DesignSolutionDefinition Dsd() { return DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)); }

  // The product's quantities under their current names.
  void BuildModel() {
    // The names held before are removed first, so after a rename the old names no longer exist in
    // the product. Each plain quantity is computed from F and L at each point: at F=3, L=2 this
    // gives A=23, Bx=6 and By=1. C contains the composite B, so its leaves are nested two levels
    // deep.
    refhost::ReferenceSolution& s = Solution();
    for (const AString& name : m_held) s.RemoveQuantity(name);
    auto model = [this](double (*fn)(double, double)) {
      return [this, fn](const VariableValues& at) {
        return AComplex<double>(fn(at.GetVariableValue(m_f)->GetValue(), at.GetVariableValue(m_l)->GetValue()), 0);
      };
    };
    s.AddQuantity(m_names[L"A"], ValueState(1, 15, 1), model([](double f, double l) { return f + 10 * l; }));
    s.AddQuantity(m_names[L"Bx"], ValueState(1, 15, 1), model([](double f, double l) { return f * l; }));
    s.AddQuantity(m_names[L"By"], ValueState(1, 15, 1), model([](double f, double l) { return f - l; }));
    s.AddCompositeQuantity(m_names[L"B"], 2, {m_names[L"Bx"], m_names[L"By"]});
    s.AddCompositeQuantity(m_names[L"C"], 7, {m_names[L"A"], m_names[L"B"]});
    m_held.clear();
    for (const auto& entry : m_names) m_held.push_back(entry.second);
  }
  // Only the model names whose current product name is a key of renames change; then the whole
  // model is rebuilt.
  void ProductRenames(const Renames& renames) {
    for (auto& entry : m_names) {
      auto it = renames.find(entry.second);
      if (it != renames.end()) entry.second = it->second;
    }
    BuildModel();
  }
  // Keys and values are swapped, so {Bx→Bz} becomes {Bz→Bx}. A swap such as {A→Bx, Bx→A} is its
  // own inverse.
  static Renames Inverse(const Renames& renames) {
    Renames inverse;
    for (const auto& r : renames) inverse[r.second] = r.first;
    return inverse;
  }

  // One definition is made for each expression list, over default subsweeps of F and L. The
  // report's ID is kept in m_reportID, and its trace IDs are returned in the order GetTraceIDs
  // gives them.
  std::vector<long> AddTraces(const std::vector<std::vector<AString>>& traces) {
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : {L"F", L"L"})
      defs.PushBackAndOwn(Solution().GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    std::vector<std::unique_ptr<rep::TraceDefinition>> owned;
    std::vector<rep::IBaseTraceDefinition*> given;
    for (const std::vector<AString>& expressions : traces) {
      owned.push_back(std::make_unique<rep::TraceDefinition>(Mgr(), expressions, Dsd(), rep::PointsetDefinition(defs, {}),
                                                             ExtTraceInfo(), 1, nullptr));
      given.push_back(owned.back().get());
    }
    m_reportID = AddReport(L"R", given);
    std::vector<long> ids;
    Report(m_reportID).GetTraceIDs(ids);
    return ids;
  }

  // The engine's slots for a command of the product, in the state it is in.
  void Settle(VelmorCommand& cmd, VelmorCommand::State during, VelmorCommand::State after) {
    cmd.SetState(during);
    m_cache->DeleteEntriesFlaggedBySolutionManager(&cmd);
    Mgr().UpdateReportsOnCommand(&cmd);
    cmd.SetState(after);
  }
  // Both the old and the new names are flagged as changed by the command. In a swap, this flags
  // every name involved.
  void Rename(const Renames& renames, VelmorCommand& cmd) {
    auto* info = new RenameQuantitiesCmdInfo;
    for (const auto& r : renames) info->AddRename(r.first, r.second);
    cmd.AddInfo(RenameQuantitiesCmdInfo::kKind, info);
    m_user.ReparseOutputVariables(renames, &cmd);
    Mgr().UpdateTraceExpressions(renames, &cmd);
    ProductRenames(renames);
    for (const auto& r : renames) {
      Solution().SetCommandChangesQuantity(&cmd, r.first);
      Solution().SetCommandChangesQuantity(&cmd, r.second);
    }
    Settle(cmd, VelmorCommand::kDoing, VelmorCommand::kDoing);
    cmd.EndDo();
  }
  // The product takes back the old names before the command is settled from kUndoing to kUndone.
  void Undo(VelmorCommand& cmd, const Renames& renames) {
    cmd.Undo();
    ProductRenames(Inverse(renames));
    Settle(cmd, VelmorCommand::kUndoing, VelmorCommand::kUndone);
  }
  void Redo(VelmorCommand& cmd, const Renames& renames) {
    cmd.Redo();
    ProductRenames(renames);
    Settle(cmd, VelmorCommand::kRedoing, VelmorCommand::kDone);
  }

  // The project written and opened again, its quantity information and caches with it.
  void SaveAndReopen() {
    io::CBlock project(L"Project"), reports(L"Reports");
    ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(reports, false));
    ASSERT_TRUE(m_cache->WriteCacheFiles(project));
    m_mgr.reset();
    m_owner.SetSimValueCache(nullptr);
    m_cache = std::make_unique<rep::SimValueDataCache>(&m_solutions);
    m_owner.SetSimValueCache(m_cache.get());
    ASSERT_EQ(0, m_cache->ReadCacheFiles(project));
    m_mgr = std::make_unique<rep::ReportManager>(&m_owner, true);
    ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(reports, true));
  }

  // Gives "F,B;F,C;" before any rename, or "(gone)" once either trace is no longer found.
  std::string Expressions() {
    std::string out;
    for (long id : m_traces) {
      const rep::IBaseTraceDefinition* trace = Mgr().GetTraceDefinition(id);
      if (!trace) return "(gone)";
      for (unsigned i = 0; i < trace->GetNumComponents(); ++i)
        out += trace->GetComponent(i)->GetExpression().ToUtf8() + (i + 1 < trace->GetNumComponents() ? "," : ";");
    }
    return out;
  }
  // Every leaf of both traces after an update, with its values.
  std::string Shown() {
    std::vector<ICentralizedUpdateObject*> objects;
    Mgr().GetDataManager()->GetCentralizedUpdateObjects(objects, m_reportID);
    CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);
    std::string out;
    for (long id : m_traces) {
      auto* data = dynamic_cast<rep::CompositeTraceData*>(Mgr().GetDataManager()->GetIAbstractTraceData(id));
      if (!data || !data->HasData()) return "(no data)";
      for (unsigned i = 0; i < data->GetNumComponents(); ++i) Leaves(data->GetComponent(i), out);
      out += "|";
    }
    return out;
  }
  // A leaf adds "expression=values;", or "none" when it has no column. A composite recurses into
  // each of its children, and a node of neither kind adds nothing.
  static void Leaves(const IBaseTraceComponentData* node, std::string& out) {
    if (auto* leaf = dynamic_cast<const ITraceComponentData*>(node)) {
      const Column* c = leaf->GetDataColumn();
      out += leaf->GetExpression().ToUtf8() + "=" + (c ? AString(c->GetValuesText()).ToUtf8() : "none") + ";";
      return;
    }
    if (auto* composite = dynamic_cast<const ICompositeTraceComponentData*>(node))
      for (unsigned i = 0; i < composite->GetNumChildren(); ++i) Leaves(composite->GetChild(i), out);
  }
  std::string Exported() {
    reptest::TempDir dir;
    const std::string file = dir.File("table.txt");
    EXPECT_TRUE(Mgr().ExportReport(m_reportID, AString::FromUtf8(file), {}, {}));
    return reptest::ReadFileBytes(file);
  }
  // Reports whether message ID 17002 has been posted since the messages were last cleared.
  static bool Told17002() {
    for (int id : Messages().PostedIDs())
      if (id == 17002) return true;
    return false;
  }

  std::unique_ptr<rep::SimValueDataCache> m_cache;
  rep::OutputVariableMgr m_user{&m_solutions};
  Variable* m_f = nullptr;
  Variable* m_l = nullptr;
  std::map<AString, AString> m_names;  // the product's name of each quantity of the model
  std::vector<AString> m_held;          // the names the product holds now
  // The IDs of the "F,B" and "F,C" traces, in the order AddTraces returned them.
  std::vector<long> m_traces;
  long m_reportID = 0;
};

// A fresh host for each case of a table.
class FreshHost : public CompositeQuantityRenameTest {
  // The empty body lets the fixture be built inside a test. Each instance has its own solution,
  // model, traces and cache.
  void TestBody() override {}
};

}  // namespace

TEST_F(CompositeQuantityRenameTest, TracesFollowARenameOfAPartOrOfTheComposite) {
  struct Case {
    Renames renames;
    const char* why;
  };
  const Case cases[] = {
      {{{L"Bx", L"Bz"}, {L"A", L"G"}}, "parts renamed"},
      {{{L"A", L"Bx"}, {L"Bx", L"A"}}, "two parts swap their names"},
      {{{L"B", L"B2"}, {L"C", L"D"}}, "the composites renamed"},
  };
  // The expressions, the shown values and the export are captured before the rename. At every
  // later step each must equal that capture with the renames applied, or unchanged while undone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FreshHost host;
    const std::string expressions = host.Expressions();
    const std::string shown = host.Shown();
    // F varies fastest over the two L values. For example, Bx at F=2, L=2 is 4, and A at F=1, L=2
    // is 21. In the second trace, C is flattened to A, Bx and By.
    ASSERT_EQ("F=1 2 3 1 2 3;Bx=1 2 3 2 4 6;By=0 1 2 -1 0 1;|F=1 2 3 1 2 3;A=11 12 13 21 22 23;Bx=1 2 3 2 4 6;By=0 1 2 -1 0 1;|",
              shown);
    const std::string exported = host.Exported();
    Messages().Clear();

    VelmorCommand cmd;
    host.Rename(c.renames, cmd);
    // The action at the end of each step makes the state checked by the next one. Step 3 therefore
    // checks the redone rename after the save and reopen.
    for (int step = 0; step < 4; ++step) {
      const bool renamed = step != 1;
      SCOPED_TRACE(step == 0 ? "renamed" : step == 1 ? "undone" : step == 2 ? "redone" : "saved and reopened");
      const Renames none;
      const Renames& now = renamed ? c.renames : none;
      EXPECT_EQ(Renamed(expressions, now), host.Expressions());
      EXPECT_EQ(Renamed(shown, now), host.Shown());
      EXPECT_EQ(Renamed(exported, now), host.Exported());
      EXPECT_FALSE(Told17002());
      if (step == 0) host.Undo(cmd, c.renames);
      if (step == 1) host.Redo(cmd, c.renames);
      if (step == 2) host.SaveAndReopen();
    }
  }
}

// The host's own rewrite of a text that names a composite alone.
TEST_F(CompositeQuantityRenameTest, TheHostsRewriteRenamesACompositeNamedAlone) {
  // Both orders are tried: with B2 added to the product before the rewrite, and without it.
  for (bool productFirst : {true, false}) {
    SCOPED_TRACE(productFirst ? "the product renamed first" : "the product renames after");
    FreshHost host;
    if (productFirst) host.Solution().AddCompositeQuantity(L"B2", 2, {L"Bx", L"By"});
    AString text;
    EXPECT_TRUE(host.Mgr().GenerateNewValueText(text, L"B", {{L"B", L"B2"}}, Dsd()));
    EXPECT_EQ(AString(L"B2"), text);
    text.clear();
    // The rewrite succeeds for "C", but the text stays empty because C itself is not renamed.
    EXPECT_TRUE(host.Mgr().GenerateNewValueText(text, L"C", {{L"B", L"B2"}}, Dsd()));
    EXPECT_TRUE(text.empty()) << "a composite not renamed keeps its name";
  }
}
