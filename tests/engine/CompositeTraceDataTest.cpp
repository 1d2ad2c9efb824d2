/*
 * Tests composite trace data against a reference solution. The fixture builds solution 10 with
 * swept variables F and L, plain quantities, an enumeration quantity and nested composite
 * quantities. AddTraces turns lists of expressions into a report, and Update runs the data
 * manager's centralized update objects. Each test reads the data back and checks it: Shape and
 * Values render a tree as text, and Leaves flattens it in the column order a plain trace of the
 * same quantities uses. The checks cover plain traces, the export and data-table forms, versions,
 * update-object handout, data that outlives its manager, the component parser, output variables
 * and a nesting cap reached by redo.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "update/CentUpdTraceDefObject.h"
#include "tracedata/CompositeTraceData.h"
#include "tracedata/ComputedTraceDataSupport.h"
#include "quantities/SimValueInfoServer.h"
#include "quantities/VersionedQuantityParser.h"
#include "EngineFixture.h"
#include "Gravik/ICompositeTraceComponentData.h"
#include "reports/GravikUtils.h"
#include "reports/ImportedTraceDefinition.h"
#include "quantities/OutputVariableMgr.h"
#include "tracedata/ReportDataManager.h"
#include "quantities/SimValueDataCache.h"
#include "tracedata/TraceComponentData.h"
#include "tracedata/TraceData.h"
#include "orvex/centupd/CentralizedUpdateUtility.h"
#include "orvex/centupd/RecordingProgressMonitor.h"
#include "orvex/core/MessageLog.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/io/Block.h"
#include "refhost/RecordingPasteListener.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/DoubleColumn.h"
#include "postorvex/columns/DoubleMatrixColumn.h"
#include "postorvex/columns/EnumColumn.h"
#include "postorvex/outputvars/OutputVariable.h"
#include "postorvex/outputvars/OutputVariableDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/variation/VariableValuesDefParams.h"

namespace {

// The tree as text: expression, composite type and children of nodes; expression, parameter type
// and number of values of leaves.
std::string Shape(const IBaseTraceComponentData* node) {
  // A null node renders as "null", so a missing child still shows in the text instead of breaking
  // the walk.
  if (!node) return "null";
  // Leaves are tested first. Their text is "expression:type/count", for example "A:1/6" after an
  // update over three F values and two L values, and "none" when the leaf has no column.
  if (auto* leaf = dynamic_cast<const ITraceComponentData*>(node)) {
    const Column* c = leaf->GetDataColumn();
    return leaf->GetExpression().ToUtf8() + ":" +
           (c ? std::to_string(c->GetParameterType()) + "/" + std::to_string(c->GetCount()) : "none");
  }
  auto* composite = dynamic_cast<const ICompositeTraceComponentData*>(node);
  // A composite renders as "expression#type(children)", where the number after '#' is the
  // composite type given to AddCompositeQuantity; for example B gives "B#2(Bx:1/1,By:1/1)".
  std::string out = composite->GetExpression().ToUtf8() + "#" + std::to_string(composite->GetCompositeType()) + "(";
  // Children are joined by commas in index order and rendered recursively, so nesting depth shows
  // as nested parentheses.
  for (unsigned i = 0; i < composite->GetNumChildren(); ++i) out += (i ? "," : "") + Shape(composite->GetChild(i));
  return out + ")";
}

// Top-level components are joined by spaces, one per expression of the trace, so "C#7(...)
// E#3(...) F:1/1" stands for the three expressions C, E and F in that order.
std::string Shape(ICompositeTraceData& data) {
  std::string out;
  for (unsigned i = 0; i < data.GetNumComponents(); ++i) out += (i ? " " : "") + Shape(data.GetComponent(i));
  return out;
}

// Leaves depth first, children in index order.
void Leaves(const IBaseTraceComponentData* node, std::vector<const ITraceComponentData*>& out) {
  // A leaf ends the descent. A node that is neither a leaf nor a composite adds nothing.
  if (auto* leaf = dynamic_cast<const ITraceComponentData*>(node)) {
    out.push_back(leaf);
    return;
  }
  if (auto* composite = dynamic_cast<const ICompositeTraceComponentData*>(node))
    for (unsigned i = 0; i < composite->GetNumChildren(); ++i) Leaves(composite->GetChild(i), out);
}

// For C the order is A, Bx, By, which matches the columns of a plain trace of {A, Bx, By}; the
// comparison tests rely on that by pairing leaf i with plain column i.
std::vector<const ITraceComponentData*> Leaves(ICompositeTraceData& data) {
  std::vector<const ITraceComponentData*> out;
  for (unsigned i = 0; i < data.GetNumComponents(); ++i) Leaves(data.GetComponent(i), out);
  return out;
}

// A placeholder is a column with exactly one entry, and that entry is invalid. Data shows it
// before any update and when it cannot be computed. A null column is not a placeholder.
bool HoldsOnePlaceholder(const Column* column) { return column && column->GetCount() == 1 && column->IsInvalidAt(0); }

// Solution 10 over F = 1 2 3 (minor) and L = 1 2 (major): plain A = F + 10L, Bx = F*L, By = F-L,
// the composites B = {Bx, By} and C = {A, B}; an enumeration Mode inside E = {Mode, A}.
class CompositeTraceDataTest : public reptest::EngineFixture {
protected:
  // The cache and the output variable manager are wired into the owner before the solution is
  // filled. The third argument of AddVariable sets F as the minor variable and L as the major one,
  // as the class comment states.
  CompositeTraceDataTest() : m_cache(&m_solutions) {
    m_owner.SetSimValueCache(&m_cache);
    m_owner.SetOutputVariableMgr(&m_user);
    refhost::ReferenceSolution& s = Solution();
    s.AddSupportedReportType(1);
    // f and l are kept so Model can look up the F and L values of whatever variation a quantity is
    // evaluated at.
    f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    // Each plain quantity is computed by Model from F and L; for example, at F=2 and L=1, A gives
    // 2 + 10 = 12, Bx gives 2 and By gives 1.
    s.AddQuantity(L"A", ValueState(1, 15, 1), Model([](double fv, double lv) { return fv + 10 * lv; }));
    s.AddQuantity(L"Bx", ValueState(1, 15, 1), Model([](double fv, double lv) { return fv * lv; }));
    s.AddQuantity(L"By", ValueState(1, 15, 1), Model([](double fv, double lv) { return fv - lv; }));
    // Mode yields 1.0 everywhere and carries the enumeration name "ModeType", which the first test
    // reads back through GetEnumName.
    s.AddEnumQuantity(L"Mode", ValueState(15, 15, 1), L"ModeType", Model([](double, double) { return 1.0; }));
    // Each composite takes a name, a composite type number and its constituents. C contains B, so
    // C's tree is two levels deep, while E mixes the enumeration Mode with the plain A.
    s.AddCompositeQuantity(L"B", 2, {L"Bx", L"By"});
    s.AddCompositeQuantity(L"C", 7, {L"A", L"B"});
    s.AddCompositeQuantity(L"E", 3, {L"Mode", L"A"});
    s.SetDescribesQuantitiesByTypeParams(true);
    // Three F values and two L values mean a full update yields 2 curves of 3 points, so 6 rows in
    // every column.
    s.AddSweep(f, {1, 2, 3});
    s.AddSweep(l, {1, 2});
    // There is one solved instance per L value, and each instance fixes only L; F varies along its
    // sweep inside the instance.
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
    // The default subsweep parameters of F and then L form m_defs, the pointset AddTraces uses
    // unless told otherwise; the tests expect F to be the primary sweep name.
    for (const wchar_t* name : {L"F", L"L"})
      m_defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
  }

  // Solution 10 is the one Dsd names, so every trace defined with Dsd reads this solution.
  refhost::ReferenceSolution& Solution() { return *m_solutions.FindSolution(10); }
  // Model turns a real function of F and L into a quantity function that reads both values from
  // the variation and returns a complex value with a zero imaginary part.
  refhost::ReferenceQuantity::Function Model(std::function<double(double, double)> fn) {
    return [this, fn](const VariableValues& at) {
      return AComplex<double>(fn(at.GetVariableValue(f)->GetValue(), at.GetVariableValue(l)->GetValue()), 0);
    };
  }
  // The report type 1 here matches the one passed to AddSupportedReportType in the constructor.
  static DesignSolutionDefinition Dsd() { return DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)); }

  // A report holding one trace per expression list; answers the trace IDs in order.
  std::vector<long> AddTraces(const std::vector<std::vector<AString>>& traces,
                              const std::vector<VariableValuesDefParams>& families = {}, bool withSubsweeps = true,
                              const SubsweepDefParamsContainer* defs = nullptr) {
    // Without subsweeps an empty container is used; otherwise defs, when given, replaces m_defs.
    // The families list is passed as given in either case.
    rep::PointsetDefinition pointset(withSubsweeps ? (defs ? *defs : m_defs) : SubsweepDefParamsContainer(), families);
    // The report is built from the raw pointers in given while owned still holds the definitions,
    // and owned releases them when AddTraces returns.
    std::vector<std::unique_ptr<rep::TraceDefinition>> owned;
    std::vector<rep::IBaseTraceDefinition*> given;
    for (const std::vector<AString>& expressions : traces) {
      owned.push_back(std::make_unique<rep::TraceDefinition>(Mgr(), expressions, Dsd(), pointset, ExtTraceInfo(), 1,
                                                             nullptr));
      given.push_back(owned.back().get());
    }
    // m_reportID always names the most recent report. Update and ExportReport act on it, so a
    // second AddTraces call moves them to the new report.
    m_reportID = AddReport(L"R", given);
    std::vector<long> ids;
    Report(m_reportID).GetTraceIDs(ids);
    return ids;
  }
  rep::ReportDataManager& DataManager() { return *Mgr().GetDataManager(); }
  rep::CompositeTraceData* Composite(long traceID) {
    // The result is null when the trace's data is not composite, for example a trace of plain A
    // alone, so tests use it both to fetch data and to check which kind was made.
    return dynamic_cast<rep::CompositeTraceData*>(DataManager().GetIAbstractTraceData(traceID));
  }
  // Runs the update of the report's traces; answers how many objects were handed out.
  size_t Update() {
    // Only the objects of m_reportID are gathered. They run with no progress monitor, and the
    // returned count lets tests check that up-to-date data hands out none.
    std::vector<ICentralizedUpdateObject*> objects;
    DataManager().GetCentralizedUpdateObjects(objects, m_reportID);
    CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);
    return objects.size();
  }
  // The column is assumed to be a double column; GetDoubleColumn's result is dereferenced without
  // a check.
  static const DoubleColumn& Doubles(const Column* c) { return *c->GetDoubleColumn(); }

  rep::SimValueDataCache m_cache;
  // m_user reads the same solution manager as the cache, so output variables resolve against
  // solution 10.
  rep::OutputVariableMgr m_user{&m_solutions};
  SubsweepDefParamsContainer m_defs;
  Variable *f = nullptr, *l = nullptr;
  // The value stays 0 until AddTraces records a report.
  long m_reportID = 0;
};

TEST_F(CompositeTraceDataTest, TreesFollowNestedCompositeAndEnumerationQuantities) {
  // Trace 0 mixes two composites with the swept variable F, trace 1 is C alone, and trace 2 is the
  // plain A.
  const std::vector<long> ids = AddTraces({{L"C", L"E", L"F"}, {L"C"}, {L"A"}});
  EXPECT_EQ(nullptr, DataManager().GetITraceData(ids[0])) << "composite data has no plain face";
  rep::CompositeTraceData* data = Composite(ids[0]);
  ASSERT_NE(nullptr, data);
  // Asking again returns the same object rather than building new data.
  EXPECT_EQ(data, Composite(ids[0])) << "created once";
  // Before any update the trees come from the definition alone, with one row per leaf. F is a leaf
  // because it is a swept variable rather than a composite quantity.
  EXPECT_EQ("C#7(A:1/1,B#2(Bx:1/1,By:1/1)) E#3(Mode:15/1,A:1/1) F:1/1", Shape(*data));
  for (const ITraceComponentData* leaf : Leaves(*data))
    EXPECT_TRUE(HoldsOnePlaceholder(leaf->GetDataColumn())) << leaf->GetExpression().ToUtf8();
  AString enumName;
  // The depth-first order for this trace is A, Bx, By, Mode, A, F, so index 3 is Mode and index 5
  // is the F leaf.
  auto* mode = dynamic_cast<const rep::TraceComponentData*>(Leaves(*data)[3]);
  ASSERT_NE(nullptr, mode);
  EXPECT_TRUE(mode->GetEnumName(enumName));
  EXPECT_EQ(AString(L"ModeType"), enumName);

  // Data without values is not out of date, because only an invalid definition makes data without
  // values out of date, as OutOfDateInItsOrder shows.
  EXPECT_FALSE(data->HasData());
  EXPECT_FALSE(data->IsOutOfDate());
  // The placeholder layout is one curve of one point at offset 0, with an empty variation key.
  EXPECT_EQ(1u, data->GetNumCurves());
  EXPECT_EQ(1u, data->GetNumPointsInCurve(0));
  EXPECT_EQ(0u, data->GetCurveOffset(0));
  EXPECT_EQ(AString(), data->GetCurveVariationKey(0, false));
  // The trace has three components, indices 0 to 2, so index 3 answers null.
  EXPECT_EQ(nullptr, data->GetComponent(3));
  EXPECT_EQ(AString(L"F"), data->GetPrimarySweepName());
  // Because F is itself a component, the primary sweep column is that leaf's column, the same
  // pointer, and not a separate copy.
  EXPECT_EQ(Leaves(*data)[5]->GetDataColumn(), data->GetPrimarySweepColumn()) << "the sweep is a component";

  rep::CompositeTraceData* alone = Composite(ids[1]);
  ASSERT_NE(nullptr, alone);
  EXPECT_EQ("C#7(A:1/1,B#2(Bx:1/1,By:1/1))", Shape(*alone));
  // C alone has no F leaf, so the primary sweep column is a separate column, and before an update
  // it is a placeholder too.
  EXPECT_TRUE(HoldsOnePlaceholder(alone->GetPrimarySweepColumn())) << "the sweep's own column";

  EXPECT_NE(nullptr, DataManager().GetITraceData(ids[2])) << "a plain quantity alone makes plain data";
}

TEST_F(CompositeTraceDataTest, CompositeAndPlainTracesOverTheSameSweepsHaveTheSameCurvesAndPoints) {
  const std::vector<long> ids = AddTraces({{L"C"}, {L"A", L"Bx", L"By"}});
  rep::CompositeTraceData* composite = Composite(ids[0]);
  ASSERT_NE(nullptr, composite);
  ASSERT_NE(nullptr, DataManager().GetITraceData(ids[1]));
  // The objects are gathered by hand here so that their count, one per trace, can be checked
  // before they run with a recording monitor.
  RecordingProgressMonitor monitor;
  std::vector<ICentralizedUpdateObject*> objects;
  DataManager().GetCentralizedUpdateObjects(objects, m_reportID);
  ASSERT_EQ(2u, objects.size()) << "one object per trace";
  CentralizedUpdateUtility::UpdateObjects(nullptr, objects, &monitor);

  composite = Composite(ids[0]);
  rep::ITraceData* plain = DataManager().GetITraceData(ids[1]);
  ASSERT_TRUE(composite->HasData());
  EXPECT_FALSE(composite->IsOutOfDate());
  // After the update each leaf holds 6 rows: 3 F values times 2 L values.
  EXPECT_EQ("C#7(A:1/6,B#2(Bx:1/6,By:1/6))", Shape(*composite));
  ASSERT_EQ(plain->GetNumCurves(), composite->GetNumCurves());
  ASSERT_EQ(2u, composite->GetNumCurves());
  const std::vector<const ITraceComponentData*> leaves = Leaves(*composite);
  ASSERT_EQ(3u, leaves.size());
  // These lambdas repeat the models of A, Bx and By from the fixture, in leaf order, so each leaf
  // can be checked against its formula.
  const std::vector<std::function<double(double, double)>> model = {
      [](double fv, double lv) { return fv + 10 * lv; }, [](double fv, double lv) { return fv * lv; },
      [](double fv, double lv) { return fv - lv; }};
  for (unsigned curve = 0; curve < 2; ++curve) {
    EXPECT_EQ(plain->GetNumPointsInCurve(curve), composite->GetNumPointsInCurve(curve));
    EXPECT_EQ(plain->GetCurveOffset(curve), composite->GetCurveOffset(curve));
    EXPECT_EQ(plain->GetCurveVariationKey(curve, false), composite->GetCurveVariationKey(curve, false));
    for (unsigned k = 0; k < 3; ++k) {
      // The rows of a curve start at its offset. Curve 1 (L=2) starts at row 3, so its k=2 point
      // is row 5.
      const size_t row = composite->GetCurveOffset(curve) + k;
      const double fv = Doubles(composite->GetPrimarySweepColumn()).GetValues()[row];
      // Within every curve the primary sweep gives F = k + 1, so curve + 1 is the L value of the
      // row.
      EXPECT_EQ(k + 1.0, fv);
      for (unsigned leaf = 0; leaf < 3; ++leaf) {
        const double value = Doubles(leaves[leaf]->GetDataColumn()).GetValues()[row];
        EXPECT_EQ(Doubles(plain->GetDataColumn(leaf)).GetValues()[row], value) << "leaf " << leaf;
        // For example, at curve 1 and k=2, F=3 and L=2, so A = 23, Bx = 6 and By = 1.
        EXPECT_DOUBLE_EQ(model[leaf](fv, curve + 1.0), value) << "leaf " << leaf << " row " << row;
      }
    }
  }
  EXPECT_EQ(6u, composite->GetPrimarySweepColumn()->GetCount());
  // Data that is already current hands out no update object, so Update returns 0.
  EXPECT_EQ(0u, Update()) << "up to date: no update object";
}

// Over a special primary sweep the product pushes each quantity with its own primary values.
TEST_F(CompositeTraceDataTest, SpecialPrimarySweepFillsEveryLeaf) {
  // G is swept over 1 2 3 as a special primary sweep, and the solution is set to push each
  // quantity with its own primary values, as the comment above describes.
  Variable* g = Solution().AddVariable(L"G", Value(1.0, Units::kNoUnit), false);
  Solution().AddSweep(g, {1, 2, 3}, true);
  Solution().SetSpecialPush(refhost::ReferenceSolution::SpecialPush::kPerQuantityPrimaries);
  // The pointset here sweeps G and then L, replacing F, and both traces use it through the defs
  // argument of AddTraces.
  SubsweepDefParamsContainer defs;
  for (const wchar_t* name : {L"G", L"L"})
    defs.PushBackAndOwn(Solution().GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
  const std::vector<long> ids = AddTraces({{L"C"}, {L"A", L"Bx", L"By"}}, {}, true, &defs);
  ASSERT_NE(nullptr, Composite(ids[0]));
  ASSERT_NE(nullptr, DataManager().GetITraceData(ids[1]));
  Update();
  rep::CompositeTraceData* composite = Composite(ids[0]);
  rep::ITraceData* plain = DataManager().GetITraceData(ids[1]);
  ASSERT_TRUE(composite->HasData());
  ASSERT_EQ(plain->GetNumCurves(), composite->GetNumCurves());
  const std::vector<const ITraceComponentData*> leaves = Leaves(*composite);
  ASSERT_EQ(3u, leaves.size());
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    SCOPED_TRACE(leaf);
    const Column* mine = leaves[leaf]->GetDataColumn();
    const Column* theirs = plain->GetDataColumn(leaf);
    // Each composite leaf must match the plain column of the same index in count and values text.
    // A count above zero shows that every leaf was filled, not just the first.
    ASSERT_EQ(theirs->GetCount(), mine->GetCount());
    EXPECT_GT(mine->GetCount(), 0u);
    EXPECT_EQ(AString(theirs->GetValuesText()), AString(mine->GetValuesText()));
  }
}

// A matrix constituent's leaf holds the elements, one row each, as a plain trace of the matrix
// does; the other leaves repeat at each element.
TEST_F(CompositeTraceDataTest, MatrixConstituentHoldsEveryElement) {
  // M has no model; its values come only from the scripted pushes set below.
  Solution().AddQuantity(L"M", ValueState(16, 15, 1));
  Solution().AddCompositeQuantity(L"V", 2, {L"M", L"A"});
  // Each instance is given one scripted push that carries M and A over the primary values 1 2 3,
  // and this push replaces the computed values.
  for (const auto& instance : Solution().GetInstances()) {
    const double lv = instance->GetVariation().GetVariableValue(l)->GetValue();
    refhost::ScriptedPush call;
    auto primary = std::make_shared<DoubleColumn>();
    primary->AppendValues({1, 2, 3});
    auto m = std::make_shared<DoubleMatrixColumn>();
    auto a = std::make_shared<DoubleColumn>();
    for (double fv : {1.0, 2.0, 3.0}) {
      // Each F value adds one matrix whose elements are F and 10L; A gets the single value F +
      // 10L.
      m->AppendMatrix({1, 2, {fv, 10 * lv}});
      a->AppendValues({fv + 10 * lv});
    }
    call.quantities = {L"M", L"A"};
    call.columns = {m, a};
    call.primary = primary;
    instance->SetScript({call});
  }
  const std::vector<long> ids = AddTraces({{L"F", L"V"}, {L"F", L"M", L"A"}});
  Update();
  rep::CompositeTraceData* composite = Composite(ids[0]);
  rep::ITraceData* plain = DataManager().GetITraceData(ids[1]);
  ASSERT_TRUE(composite && plain);
  ASSERT_TRUE(composite->HasData());
  // 12 rows means 2 curves times 3 F values times 2 matrix elements. F and A repeat at each
  // element.
  ASSERT_EQ("F:1/12 V#2(M:1/12,A:1/12)", Shape(*composite));
  // Reading down one column, for example index 7 (curve L=2, F=1, second element), gives F 1, M 20
  // and A 21.
  const std::vector<std::vector<double>> expected = {
      {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3},
      {1, 10, 2, 10, 3, 10, 1, 20, 2, 20, 3, 20},
      {11, 11, 12, 12, 13, 13, 21, 21, 22, 22, 23, 23},
  };
  const std::vector<const ITraceComponentData*> leaves = Leaves(*composite);
  ASSERT_EQ(3u, leaves.size());
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    SCOPED_TRACE(leaf);
    EXPECT_EQ(expected[leaf], Doubles(leaves[leaf]->GetDataColumn()).GetValues());
    // A plain trace of F, M and A lays out the same rows, so the two traces agree leaf by leaf.
    EXPECT_EQ(expected[leaf], Doubles(plain->GetDataColumn(leaf)).GetValues());
  }
}

// Leaf values as text, depth first.
std::string Values(ICompositeTraceData& data) {
  // Each leaf is written as "expression=values;" in depth-first order, so a whole tree's data can
  // be compared in one string.
  std::string out;
  for (const ITraceComponentData* leaf : Leaves(data))
    out += leaf->GetExpression().ToUtf8() + "=" + AString(leaf->GetDataColumn()->GetValuesText()).ToUtf8() + ";";
  return out;
}

TEST_F(CompositeTraceDataTest, PopulatedTreeTravelsInTheExportForm) {
  const std::vector<long> ids = AddTraces({{L"C"}});
  const long source = m_reportID;
  ASSERT_NE(nullptr, Composite(ids[0]));
  Update();
  rep::CompositeTraceData* computed = Composite(ids[0]);
  io::CBlock block(L"Clip");
  // Trace ids[0] of the source report is written with its data into the block, the form that moves
  // between reports.
  ASSERT_TRUE(Mgr().WriteTracesWithData(block, source, {ids[0]}));
  const long target = AddReport(L"Target");
  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  // Reading the block into the target goes through a paste listener and a command, and EndDo
  // closes that command.
  ASSERT_TRUE(Mgr().ReadTracesWithData(target, block, &listener, &cmd));
  cmd.EndDo();
  ASSERT_EQ(1u, Report(target).GetTraces().size());
  // The pasted trace arrives as an imported definition whose data is stored composite data, not
  // computed again.
  auto* imported = dynamic_cast<rep::ImportedTraceDefinition*>(Report(target).GetTraces().front());
  ASSERT_NE(nullptr, imported);
  auto* stored = dynamic_cast<ICompositeTraceData*>(imported->GetTraceData());
  ASSERT_NE(nullptr, stored);
  // The stored tree must match the computed one in shape, leaf values, curve layout and primary
  // sweep values.
  EXPECT_EQ(Shape(*computed), Shape(*stored));
  EXPECT_EQ(Values(*computed), Values(*stored));
  ASSERT_EQ(computed->GetNumCurves(), stored->GetNumCurves());
  for (unsigned c = 0; c < computed->GetNumCurves(); ++c) {
    EXPECT_EQ(computed->GetNumPointsInCurve(c), stored->GetNumPointsInCurve(c));
    EXPECT_EQ(computed->GetCurveOffset(c), stored->GetCurveOffset(c));
  }
  EXPECT_EQ(AString(computed->GetPrimarySweepColumn()->GetValuesText()),
            AString(stored->GetTraceDataSweepInfo()->GetPrimarySweepColumn()->GetValuesText()));
}

// A data table holds a computed composite trace's leaves beside the plain trace, as the export
// form does.
TEST_F(CompositeTraceDataTest, DataTableExportWritesTheLeavesOfComposites) {
  // The first trace pairs the sweep F with the composite B, and the second is the plain A alone.
  AddTraces({{L"F", L"B"}, {L"A"}});
  Update();
  reptest::TempDir dir;
  const std::string file = dir.File("field.txt");
  // The expected file has one section per trace. Composite leaves become columns named
  // parent.child, and each row starts with its curve's key. For example, the row "L=2 3 6 1" is
  // F=3, Bx=6 and By=1; A's section has only its own column.
  EXPECT_TRUE(Mgr().ExportReport(m_reportID, AString::FromUtf8(file), {}, {}));
  // Bx = F*L and By = F-L.
  EXPECT_EQ("# R\n# B\n# Curve\tF\tB.Bx\tB.By\nL=1\t1\t1\t0\nL=1\t2\t2\t1\nL=1\t3\t3\t2\nL=2\t1\t2\t-1\n"
            "L=2\t2\t4\t0\nL=2\t3\t6\t1\n# A\n# Curve\tA\nL=1\t11\nL=1\t12\nL=1\t13\nL=2\t21\nL=2\t22\nL=2\t23\n",
            reptest::ReadFileBytes(file));
}

TEST_F(CompositeTraceDataTest, OutOfDateInItsOrder) {
  // The second trace's extra expression "Nothing(" does not parse, so its definition is invalid.
  const std::vector<long> ids = AddTraces({{L"C"}, {L"C", L"Nothing("}});
  rep::CompositeTraceData* invalid = Composite(ids[1]);
  ASSERT_NE(nullptr, invalid);
  EXPECT_TRUE(invalid->HasInvalidDefinition());
  EXPECT_FALSE(invalid->HasData());
  EXPECT_TRUE(invalid->IsOutOfDate()) << "an invalid definition first, data or not";
  // The unparsable expression still gets a leaf, so components stay index-aligned with the trace's
  // expressions.
  EXPECT_EQ("C#7(A:1/1,B#2(Bx:1/1,By:1/1)) Nothing(:1/1", Shape(*invalid)) << "components stay aligned";

  rep::CompositeTraceData* data = Composite(ids[0]);
  // This is valid data with no values yet, so it is not out of date.
  EXPECT_FALSE(data->IsOutOfDate()) << "no data yet";
  Update();
  data = Composite(ids[0]);
  ASSERT_TRUE(data->HasData());
  EXPECT_FALSE(data->IsOutOfDate());
  // Moving the solution to a new version makes current data out of date; the following update
  // refreshes it.
  Solution().NewVersion();
  EXPECT_TRUE(data->IsOutOfDate()) << "the solution's context moved on";
  Update();
  data = Composite(ids[0]);
  EXPECT_FALSE(data->IsOutOfDate());
  rep::TraceDefinition* td = dynamic_cast<rep::TraceDefinition*>(Mgr().GetTraceDefinition(ids[0]));
  ASSERT_NE(nullptr, td);
  // Bumping the definition's version has the same effect as a new solution version, without any
  // change to the solution.
  td->UpdateVersionID();
  EXPECT_TRUE(data->IsOutOfDate()) << "the definition moved on";
}

// Both kinds of computed data report data made for other versions than their definition's, and a
// definition edited while its data waits for an update.
TEST_F(CompositeTraceDataTest, VersionsOtherThanTheDefinitionsAreReported) {
  const std::vector<long> ids = AddTraces({{L"A"}, {L"C"}});
  // pp is the postprocessing version for this solution manager and Dsd, the value data built for
  // this definition must carry.
  const long pp = rep::GetVersionIDForPostprocessing(&m_solutions, Dsd());
  for (long id : ids) {
    const bool composite = id == ids[1];
    SCOPED_TRACE(composite ? "composite" : "plain");
    auto* td = dynamic_cast<rep::TraceDefinition*>(Mgr().GetTraceDefinition(id));
    ASSERT_NE(nullptr, td);
    // Data is built directly here, not through the manager, so each kind can be given chosen
    // versions. The first two results are discarded and destroyed at once.
    auto make = [&](long version, long ppVersion) -> std::unique_ptr<AbstractDynamicTraceData> {
      if (composite) return std::make_unique<rep::CompositeTraceData>(DataManager(), id, version, ppVersion);
      return std::make_unique<rep::TraceData>(DataManager(), id, version, ppVersion);
    };
    // A definition version off by one raises a soft assertion, and the data is still constructed.
    make(td->GetVersionID() + 1, pp);
    EXPECT_SOFT_ASSERT("td->GetVersionID()==trVersionID");
    // A postprocessing version off by one raises a different soft assertion.
    make(td->GetVersionID(), pp + 1);
    EXPECT_SOFT_ASSERT("rep::GetVersionIDForPostprocessing(mgr.GetISolutionManagerForReports(),ds)==ppVersionID");
    std::unique_ptr<AbstractDynamicTraceData> data = make(td->GetVersionID(), pp);
    EXPECT_NO_SOFT_ASSERT();

    // Editing the definition after the data was made: asking for an update object asserts on the
    // version mismatch, with text that differs by kind, yet the object is still handed out.
    td->UpdateVersionID();
    rep::CentUpdTraceDefObject* object = data->GetCentralizedUpdateObject(false);
    EXPECT_SOFT_ASSERT(composite ? "tdef->GetVersionID()==mBasicTraceData.mTraceDefVersionID"
                                 : "tdef->GetVersionID()==mTraceDefVersionID");
    ASSERT_NE(nullptr, object);
    // The caller owns an object it asked for directly: it releases the object to the data first,
    // then deletes it through ISolutionPointSetUpdateObject.
    data->ReleaseCentralizedUpdateObject(object);
    delete static_cast<ISolutionPointSetUpdateObject*>(object);
  }
}

TEST_F(CompositeTraceDataTest, OneUpdateObjectAtATime) {
  const std::vector<long> ids = AddTraces({{L"C"}});
  rep::CompositeTraceData* data = Composite(ids[0]);
  ASSERT_NE(nullptr, data);
  // The first handout is released before the manager asks for another, so the data has no object
  // out when GetCentralizedUpdateObjects runs.
  rep::CentUpdTraceDefObject* object = data->GetCentralizedUpdateObject(false);
  ASSERT_NE(nullptr, object);
  data->ReleaseCentralizedUpdateObject(object);
  delete static_cast<ISolutionPointSetUpdateObject*>(object);

  std::vector<ICentralizedUpdateObject*> objects;
  DataManager().GetCentralizedUpdateObjects(objects, m_reportID);
  ASSERT_EQ(1u, objects.size());
  DataManager().DeleteTraceData(ids[0]);  // while its object is out
  // Deleting data that still has an object out raises this soft assertion.
  EXPECT_SOFT_ASSERT("mDebugCentUpdObject==0");
  // Running the orphaned object afterwards does not bring the data back.
  CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);
  EXPECT_FALSE(DataManager().HasTraceData(ids[0]));
  // A new Update creates fresh data, which hands out exactly one object.
  EXPECT_EQ(1u, Update()) << "fresh data, fresh object";
  EXPECT_TRUE(Composite(ids[0])->HasData());
}

TEST_F(CompositeTraceDataTest, PlaceholderDataWhenTheConnectivityGetsNoPoints) {
  const std::vector<long> ids = AddTraces({{L"C"}});
  rep::CompositeTraceData* data = Composite(ids[0]);
  ASSERT_NE(nullptr, data);
  rep::CentUpdTraceDefObject* object = data->GetCentralizedUpdateObject(false);
  ASSERT_NE(nullptr, object);
  // The data has a connectivity before any value arrives, and the population below reads it.
  ASSERT_NE(nullptr, data->GetConnectivity());
  // A population before any value arrived: the connectivity has no points.
  EXPECT_TRUE(data->PopulateData(*object, nullptr));
  // PopulateData on an object that received no values still returns true. The release here passes
  // nullptr, and the object is deleted separately.
  data->ReleaseCentralizedUpdateObject(nullptr);
  delete static_cast<ISolutionPointSetUpdateObject*>(object);
  // The connectivity has no points, so the data keeps the full placeholder: every leaf and the
  // primary sweep hold one invalid entry, with one curve.
  EXPECT_EQ(0u, data->GetConnectivity()->GetNumPoints());
  EXPECT_FALSE(data->HasData());
  EXPECT_EQ("C#7(A:1/1,B#2(Bx:1/1,By:1/1))", Shape(*data));
  for (const ITraceComponentData* leaf : Leaves(*data)) EXPECT_TRUE(HoldsOnePlaceholder(leaf->GetDataColumn()));
  EXPECT_TRUE(HoldsOnePlaceholder(data->GetPrimarySweepColumn()));
  EXPECT_EQ(1u, data->GetNumCurves());
}

TEST_F(CompositeTraceDataTest, FamiliesWithoutSubsweepsHaveNoPrimarySweep) {
  VariableValues at;
  // There is one family at L=2 and no subsweeps, so nothing in the pointset sweeps.
  at.SetVariableValue(l, Value(2.0, Units::kNoUnit));
  std::vector<VariableValuesDefParams> families;
  VariableValuesDefParams::ConvertToVariableValuesDefParams({at}, families);
  const std::vector<long> ids = AddTraces({{L"C"}}, families, false);
  rep::CompositeTraceData* data = Composite(ids[0]);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(AString(), data->GetPrimarySweepName());
  EXPECT_EQ(nullptr, data->GetPrimarySweepColumn());
  // Asking for the missing column raises this soft assertion as well as returning null.
  EXPECT_SOFT_ASSERT("!\"No primary sweep column?\"");
  Update();
  data = Composite(ids[0]);
  EXPECT_EQ(AString(), data->GetPrimarySweepName());
  // The update still fills every leaf with at least one value, even though there is no sweep.
  for (const ITraceComponentData* leaf : Leaves(*data)) EXPECT_GE(leaf->GetDataColumn()->GetCount(), 1u);
}

TEST_F(CompositeTraceDataTest, PrimarySweepThatIsACompositeNodeHasNoColumn) {
  // Once a composite named f exists, the expression F is built as that composite (type 5, holding
  // A), as the Shape below shows.
  Solution().AddCompositeQuantity(L"f", 5, {L"A"});
  const std::vector<long> ids = AddTraces({{L"C", L"F"}});
  rep::CompositeTraceData* data = Composite(ids[0]);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ("C#7(A:1/1,B#2(Bx:1/1,By:1/1)) F#5(A:1/1)", Shape(*data));
  // The primary sweep F is now a composite node, not a leaf, so there is no column; the lookup
  // asserts "itcd" and returns null.
  EXPECT_EQ(nullptr, data->GetPrimarySweepColumn());
  EXPECT_SOFT_ASSERT("itcd");
}

}  // namespace

namespace {

TEST_F(CompositeTraceDataTest, ComponentsOfExpressionsThatAreNoQuantities) {
  // The parser is created on its own for solution 10 and Dsd, and OwnedQuantityParser keeps
  // ownership of it.
  rep::OwnedQuantityParser parser(dynamic_cast<rep::VersionedQuantityParser*>(
      rep::CreateVersionedQuantityParser(&m_solutions, &m_user, &m_cache.GetInfoServer(), Dsd())));
  ASSERT_NE(nullptr, parser);
  VariableNameSpace names(1, 1, 0);
  // The name space is set up from the solution, and InstalledParserScope installs the parser until
  // the loop ends.
  Solution().GetNameSpaceSetupper().Setup(names);
  InstalledParserScope installed(parser.get());
  struct Case {
    const wchar_t* expression;
    std::string shape;
    bool valid;
  };
  // Parsing the literal 2 finds the parameter type a number gets, so the expected shape does not
  // hard-code it.
  Value number(Units::kNoUnit);
  ASSERT_TRUE(number.SetValueText(L"2", Units::kNoUnit));
  // Trees built outside trace data have empty columns (count 0), unlike the one-entry placeholders
  // of trace data. An expression such as F*2 is a single leaf even though it reads F, and
  // "Nothing(" still gets a leaf but is reported invalid.
  const Case cases[] = {
      {L"C", "C#7(A:1/0,B#2(Bx:1/0,By:1/0))", true},
      {L"2", "2:" + std::to_string(number.GetParameterType()) + "/0", true},
      {L"F*2", "F*2:1/0", true},
      {L"Nothing(", "Nothing(:1/0", false},
  };
  for (const Case& c : cases) {
    // The caller owns the returned tree, so the unique_ptr frees it on each pass of the loop.
    std::unique_ptr<IBaseTraceComponentData> tree(rep::CompositeTraceData::CreateTraceComponentData(c.expression, *parser));
    EXPECT_EQ(c.shape, Shape(tree.get())) << AString(c.expression).ToUtf8();
    EXPECT_EQ(c.valid, rep::CompositeTraceData::IsComponentExpressionValid(c.expression, *parser));
  }
}

}  // namespace

namespace {

// Claims every recorded soft assertion of that text; answers how many there were.
int TakeEvery(const char* text) {
  // Take is called until it finds no more of that text, so repeated assertions are all counted and
  // claimed, and none are left to fail a later check.
  int n = 0;
  while (orvex::test::Asserts().Take(text)) ++n;
  return n;
}

// K = {A, Odd} where Odd's type parameter is of no kind the info server handles: K cannot be
// built, so every trace naming it stays invalid with placeholder data, aligned with its
// expressions, and is never updated, while a sound trace of the same report is.
TEST_F(CompositeTraceDataTest, ConstituentOfAnUnhandledKindLeavesThePlaceholder) {
  // Odd is added through AddOtherQuantity, a kind that building K cannot handle, as the comment
  // above describes.
  Solution().AddOtherQuantity(L"Odd", ValueState(1, 15, 1));
  Solution().AddCompositeQuantity(L"K", 4, {L"A", L"Odd"});
  const std::vector<long> ids = AddTraces({{L"C", L"K"}, {L"K"}, {L"C"}});
  rep::CompositeTraceData* mixed = Composite(ids[0]);
  ASSERT_NE(nullptr, mixed);
  // Building trace 0's data raises the assertion at least once, and TakeEvery claims every copy.
  EXPECT_GE(TakeEvery("!\"I don't handle this type\""), 1);
  // K cannot be built as a composite, so it falls back to a single leaf and the components stay
  // aligned.
  EXPECT_EQ("C#7(A:1/1,B#2(Bx:1/1,By:1/1)) K:1/1", Shape(*mixed)) << "K falls back to a single leaf";
  EXPECT_TRUE(mixed->HasInvalidDefinition());
  EXPECT_TRUE(mixed->IsOutOfDate());
  // K alone yields plain data instead of composite data.
  rep::ITraceData* alone = DataManager().GetITraceData(ids[1]);
  ASSERT_NE(nullptr, alone) << "K alone is no composite the engine knows";
  EXPECT_GE(TakeEvery("!\"I don't handle this type\""), 1);
  for (long id : {ids[0], ids[1]}) {
    auto* td = dynamic_cast<rep::TraceDefinition*>(Mgr().GetTraceDefinition(id));
    ASSERT_NE(nullptr, td);
    // Validating either definition fails because it names K.
    EXPECT_FALSE(td->ValidateDefinition(true)) << id;
  }
  // Assertions raised during validation are claimed without counting them.
  TakeEvery("!\"I don't handle this type\"");

  // Of the three traces, only the sound trace C is handed an update object.
  EXPECT_EQ(1u, Update()) << "only the sound trace is updated";
  EXPECT_GE(TakeEvery("!\"I don't handle this type\""), 1);
  mixed = Composite(ids[0]);
  EXPECT_FALSE(mixed->HasData());
  EXPECT_EQ("C#7(A:1/1,B#2(Bx:1/1,By:1/1)) K:1/1", Shape(*mixed));
  for (const ITraceComponentData* leaf : Leaves(*mixed))
    EXPECT_TRUE(HoldsOnePlaceholder(leaf->GetDataColumn())) << leaf->GetExpression().ToUtf8();
  EXPECT_TRUE(HoldsOnePlaceholder(mixed->GetPrimarySweepColumn()));
  // The plain data of K alone keeps its placeholder as well.
  alone = DataManager().GetITraceData(ids[1]);
  EXPECT_FALSE(alone->HasData());
  EXPECT_TRUE(HoldsOnePlaceholder(alone->GetDataColumn(0)));
  rep::CompositeTraceData* sound = Composite(ids[2]);
  ASSERT_TRUE(sound->HasData());
  EXPECT_EQ("C#7(A:1/6,B#2(Bx:1/6,By:1/6))", Shape(*sound));
  // Any remaining copies are claimed so the final check sees none pending.
  TakeEvery("!\"I don't handle this type\"");
  EXPECT_NO_SOFT_ASSERT();
}

}  // namespace

namespace {

// Computed data of either kind, taken out of its manager, answers from its own members once the
// manager is gone; what needs the manager asserts and gives its fallback.
TEST_F(CompositeTraceDataTest, TakenDataOfEitherKindOutlivesItsManager) {
  // Trace 1 is plain data over F and A, for comparison with the composite C.
  const std::vector<long> ids = AddTraces({{L"C"}, {L"F", L"A"}});
  ASSERT_NE(nullptr, Composite(ids[0]));
  ASSERT_NE(nullptr, DataManager().GetITraceData(ids[1]));
  Update();
  // TakeTraceData moves the data out of the manager to the caller; the manager then no longer has
  // it, and a second take returns null.
  std::unique_ptr<AbstractDynamicTraceData> composite(DataManager().TakeTraceData(ids[0]));
  std::unique_ptr<AbstractDynamicTraceData> plain(DataManager().TakeTraceData(ids[1]));
  ASSERT_TRUE(composite && plain);
  EXPECT_FALSE(DataManager().HasTraceData(ids[0]));
  EXPECT_EQ(nullptr, DataManager().TakeTraceData(ids[0])) << "taken once";
  // The shape and values are captured before the manager is destroyed, so they can be compared
  // afterwards.
  const std::string shape = Shape(*dynamic_cast<ICompositeTraceData*>(composite.get()));
  const std::string values = Values(*dynamic_cast<ICompositeTraceData*>(composite.get()));
  // Destroying the manager leaves both taken objects as the only holders of their data.
  m_mgr.reset();

  auto* tree = dynamic_cast<rep::CompositeTraceData*>(composite.get());
  ASSERT_NE(nullptr, tree);
  EXPECT_EQ(shape, Shape(*tree));
  EXPECT_EQ(values, Values(*tree));
  EXPECT_EQ("C#7(A:1/6,B#2(Bx:1/6,By:1/6))", shape);
  EXPECT_EQ(AString(L"F"), tree->GetPrimarySweepName());
  EXPECT_EQ(6u, tree->GetPrimarySweepColumn()->GetCount());

  for (AbstractDynamicTraceData* data : {composite.get(), plain.get()}) {
    SCOPED_TRACE(data == plain.get() ? "plain" : "composite");
    EXPECT_TRUE(data->HasData());
    ASSERT_EQ(2u, data->GetNumCurves());
    // Curve 1 has 3 points starting at row 3 for both kinds, read from their own members without
    // any soft assertion.
    EXPECT_EQ(3u, data->GetNumPointsInCurve(1));
    EXPECT_EQ(3u, data->GetCurveOffset(1));
    EXPECT_NE(id::invalidID, data->GetVersionIDOfData());
    EXPECT_NO_SOFT_ASSERT();

    // Each lookup that needs the manager raises "m_mgr" and gives its fallback: null, an empty
    // name, or an invalid version.
    EXPECT_EQ(nullptr, data->GetReportDataManager().GetManager());
    EXPECT_SOFT_ASSERT("m_mgr");
    EXPECT_EQ(AString(), data->GetTraceName());
    EXPECT_SOFT_ASSERT("m_mgr");
    EXPECT_EQ(id::invalidID, data->GetCurrentSolutionContextVersionID());
    EXPECT_SOFT_ASSERT("m_mgr");
    // Up-to-date data hands out no object and never reaches the manager.
    EXPECT_EQ(nullptr, data->GetCentralizedUpdateObject(false)) << "up to date";
    EXPECT_NO_SOFT_ASSERT();
    // Once the data needs an update, the lookup reaches for the manager and then the definition.
    // Each step asserts, and no object is given.
    data->SetNeedsUpdate(true);
    EXPECT_EQ(nullptr, data->GetCentralizedUpdateObject(false)) << "no definition to update from";
    EXPECT_SOFT_ASSERT("m_mgr");
    EXPECT_SOFT_ASSERT(data == plain.get() ? "td" : "tdef");
    EXPECT_TRUE(data->HasData()) << "kept";
    EXPECT_NO_SOFT_ASSERT();
  }
}

// An update object still out when its data is taken and the manager dies asks for nothing and
// leaves the data as it was.
TEST_F(CompositeTraceDataTest, DataTakenWhileItsUpdateObjectIsOutKeepsWhatItHeld) {
  const std::vector<long> ids = AddTraces({{L"C"}, {L"F", L"A"}});
  ASSERT_NE(nullptr, Composite(ids[0]));
  ASSERT_NE(nullptr, DataManager().GetITraceData(ids[1]));
  std::vector<ICentralizedUpdateObject*> objects;
  // Both objects are handed out before the data is taken and the manager destroyed.
  DataManager().GetCentralizedUpdateObjects(objects, m_reportID);
  ASSERT_EQ(2u, objects.size());
  std::unique_ptr<AbstractDynamicTraceData> composite(DataManager().TakeTraceData(ids[0]));
  std::unique_ptr<AbstractDynamicTraceData> plain(DataManager().TakeTraceData(ids[1]));
  m_mgr.reset();
  // Running objects whose manager is gone raises the assertions that the counts below claim.
  CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);
  EXPECT_GE(TakeEvery("m_mgr"), 2);
  EXPECT_GE(TakeEvery("0"), 1);
  EXPECT_GE(TakeEvery("td"), 2);
  for (AbstractDynamicTraceData* data : {composite.get(), plain.get()}) {
    // The data never received values, so it still holds the placeholder of one curve.
    EXPECT_FALSE(data->HasData());
    EXPECT_EQ(1u, data->GetNumCurves()) << "the placeholder";
  }
  EXPECT_NO_SOFT_ASSERT();
}

}  // namespace

namespace {

// "type: values" of a plain trace's data column.
std::string Shown(rep::ITraceData* data) {
  // The result is "no data" when the data is missing, empty or has no column; otherwise it is the
  // column's parameter type and its values text.
  const Column* c = data && data->HasData() ? data->GetDataColumn(0) : nullptr;
  if (!c) return "no data";
  return std::to_string(c->GetParameterType()) + ": " + c->GetValuesText().ToUtf8();
}

}  // namespace

// A re-solve turns Gain = 5FL into the complex 5FL + 10i: the variables that read it turn complex.
TEST_F(CompositeTraceDataTest, OutputVariablesTakeTheKindTheirQuantitiesHaveNow) {
  // Gain = 5FL is read by V = Gain*2, and W = V*1 reads V, so W depends on Gain only through
  // another variable.
  Solution().AddQuantity(L"Gain", ValueState(1, 15, 1), Model([](double fv, double lv) { return 5 * fv * lv; }));
  VelmorCommand cmd;
  for (const auto& [name, text] : {std::pair<const wchar_t*, const wchar_t*>{L"V", L"Gain*2"}, {L"W", L"V*1"}}) {
    OutputVariableDefParams def(id::invalidID, name, text);
    ASSERT_TRUE(m_user.CreateOutputVariable(def, Dsd(), &cmd));
  }
  // The four traces read V directly, V's magnitude, V through W, and V's imaginary part.
  const std::vector<long> ids = AddTraces({{L"V"}, {L"mag(V)"}, {L"W"}, {L"imag(V)"}});
  auto shown = [&](size_t i) { return Shown(DataManager().GetITraceData(ids[i])); };
  Update();
  // V = 10FL over F=1..3 and L=1,2 gives 10 20 30 20 40 60. The magnitude is the same because the
  // values are real and non-negative.
  EXPECT_EQ("1: 10 20 30 20 40 60", shown(0));
  EXPECT_EQ("1: 10 20 30 20 40 60", shown(1));

  // Gain is added again with a first ValueState argument of 2 and an imaginary part of 10, and the
  // new solution version makes the traces out of date.
  Solution().AddQuantity(L"Gain", ValueState(2, 15, 1), [this](const VariableValues& at) {
    return AComplex<double>(5 * at.GetVariableValue(f)->GetValue() * at.GetVariableValue(l)->GetValue(), 10);
  });
  Solution().NewVersion();
  Update();
  // rfind at position 0 equals 0 only when the text starts with "2: ", so this checks that the
  // shown type has changed for V and for W.
  EXPECT_EQ(0u, shown(0).rfind("2: ", 0)) << shown(0);
  EXPECT_EQ(0u, shown(2).rfind("2: ", 0)) << shown(2) << ": through another variable";
  const Column* mag = DataManager().GetITraceData(ids[1])->GetDataColumn(0);
  AComplex<double> first;
  ASSERT_TRUE(mag && mag->GetEntryComplexSI(0, first));
  // At the first row, F=1 and L=1, so V = 2 × (5 + 10i) = 10 + 20i, whose magnitude is the square
  // root of 500, which is 2 × √125.
  EXPECT_DOUBLE_EQ(2 * std::sqrt(125.0), first.real());
  // The imaginary part is 2 × 10 = 20 at every row, with the type of a plain value.
  EXPECT_EQ("1: 20 20 20 20 20 20", shown(3));
  EXPECT_EQ(val::kComplexParam, m_user.FindOutputVariable(L"V")->GetValueState().GetParameterType())
      << "the type that a save writes";
}

TEST_F(CompositeTraceDataTest, ADigitalOutputVariableOfTheSolutionHasValues) {
  // Mode is defined again with the model 10L + F and exposed as the solution's own output variable
  // PM.
  Solution().AddEnumQuantity(L"Mode", ValueState(15, 15, 1), L"ModeType",
                             Model([](double fv, double lv) { return 10 * lv + fv; }));
  Solution().AddOutputVariable(L"PM", L"Mode");
  const std::vector<long> ids = AddTraces({{L"PM"}, {L"PM+A"}, {L"Mode"}});
  Update();
  auto shown = [&](size_t i) { return Shown(DataManager().GetITraceData(ids[i])); };
  EXPECT_EQ(shown(2), shown(0));
  // PM+A = (10L + F) + (F + 10L) = 20L + 2F, which gives 22 24 26 for L=1 and 42 44 46 for L=2.
  EXPECT_EQ("1: 22 24 26 42 44 46", shown(1));
}

namespace {

AString Parenthesised(const AString& inner, int pairs) {
  // For example, ("W", 2) gives "((W))".
  return AString(std::wstring(pairs, L'(')) + inner + AString(std::wstring(pairs, L')'));
}

}  // namespace

// Each command fits alone; redone after the other, W's edit makes V nest past the cap.
TEST_F(CompositeTraceDataTest, ATraceThatARedoTakesPastTheCapIsTold) {
  VelmorCommand create;
  // W = A, and V wraps W in 390 pairs of parentheses; both are created in one command.
  OutputVariableDefParams w(id::invalidID, L"W", L"A");
  ASSERT_TRUE(m_user.CreateOutputVariable(w, Dsd(), &create));
  OutputVariableDefParams v(id::invalidID, L"V", Parenthesised(L"W", 390));
  ASSERT_TRUE(m_user.CreateOutputVariable(v, Dsd(), &create));
  create.EndDo();
  const long wID = m_user.FindOutputVariable(L"W")->GetID();
  const long vID = m_user.FindOutputVariable(L"V")->GetID();
  const std::vector<long> ids = AddTraces({{L"V"}});
  Update();
  // V evaluates to A, so it shows A's values: 11 12 13 and 21 22 23.
  EXPECT_EQ("1: 11 12 13 21 22 23", Shown(DataManager().GetITraceData(ids[0])));

  VelmorCommand deeperW;
  // W's edit to 5 pairs is done and then undone, so W is A again while V is deepened.
  OutputVariableDefParams w5(wID, L"W", Parenthesised(L"A", 5));
  ASSERT_TRUE(m_user.EditOutputVariable(w5, Dsd(), &deeperW));
  deeperW.EndDo();
  deeperW.Undo();
  Mgr().UpdateReportsOnCommand(&deeperW);
  VelmorCommand deeperV;
  // V grows to 397 pairs. This fits while W is plain A, and the reports are updated for it.
  OutputVariableDefParams v397(vID, L"V", Parenthesised(L"W", 397));
  ASSERT_TRUE(m_user.EditOutputVariable(v397, Dsd(), &deeperV));
  deeperV.EndDo();
  Mgr().UpdateReportsOnCommand(&deeperV);
  Update();
  // Messages are cleared so that only those delivered by the redo are searched.
  orvex::test::Messages().Clear();
  // Redoing W's edit adds W's 5 pairs to V's 397, past the 400 levels that the message names.
  deeperW.Redo();
  Mgr().UpdateReportsOnCommand(&deeperW);
  Update();
  EXPECT_EQ("no data", Shown(DataManager().GetITraceData(ids[0])));
  const AString told = L"The output variable \"V\" nests deeper than 400 levels, counting the output variables that it uses.";
  bool found = false;
  // The message is found by its first argument, which must equal the told text exactly.
  for (const VelmorMessage& delivered : orvex::test::Messages().Delivered())
    if (!delivered.GetArgs().empty() && delivered.GetArgs()[0] == told) found = true;
  EXPECT_TRUE(found) << "the trace shows nothing, and says why";
  orvex::test::Messages().Clear();
}
