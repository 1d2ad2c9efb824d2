// The export form "Traces": a report's traces with their data, read back as imported traces.
#include "tracedata/ConcreteCompositeTraceData.h"
#include "tracedata/ConcreteTraceData.h"
#include "reports/ImportedTraceDefinition.h"
#include "reports/GravikUtils.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "PasteFixture.h"
#include "RepTest.h"
#include "StoredTraceFixture.h"
#include "tracedata/TraceComponentData.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/core/I18n.h"
#include "orvex/io/BlockFile.h"
#include "orvex/io/NamedValue.h"
#include "postorvex/columns/IntColumn.h"
#include "refhost/RecordingPasteListener.h"

namespace {

using rep::ConcreteCompositeTraceData;
using rep::ConcreteTraceData;
using rep::ImportedTraceDefinition;
using reptest::DoubleColumnOf;

// A second report manager, m_target, with one report "Target", receives what the fixture's manager
// writes. Traces are compared through Text, which leaves out IDs.
class TracesWithDataTest : public reptest::StoredTraceFixture {
protected:
  TracesWithDataTest() : m_target(&m_owner, true) {
    std::unique_ptr<rep::IReportDefinition> report = m_target.CreateReportDefinition({}, L"Target");
    m_targetReport = m_target.AddReportDefinition(*report, nullptr);
  }

  // Two curves on two surfaces over "Freq".
  ConcreteTraceData* PlainData() {
    // Curve 0 has 2 points and curve 1 has 1, so the two curves together use the three rows of
    // each column. Each surface holds one curve.
    auto* data = new ConcreteTraceData(Mgr(), 0);
    data->SetDataColumns({DoubleColumnOf({1, 2, 3}).release(), DoubleColumnOf({4, 5, 6}).release()});
    data->SetCurveInfo(0, 2, L"a=1");
    data->SetCurveInfo(1, 1, L"a=2");
    data->SetSurfaceInfo({1, 1}, {L"b=1", L"b=2"});
    data->SetPrimarySweepColumn(DoubleColumnOf({1, 2, 3}).release());
    data->SetPrimarySweepName(L"Freq");
    return data;
  }

  ConcreteCompositeTraceData* CompositeData() {
    // One plain component [1, 2] and a composite node "E" with two child slots, of which only slot
    // 0 is set (Ex = [7, 8]); a single curve of 2 points over Time.
    auto* data = new ConcreteCompositeTraceData(Mgr(), 0);
    auto* node = new rep::CompositeTraceComponentData(L"E", 2);
    auto* leaf = new rep::TraceComponentData(DoubleColumnOf({7, 8}).release(), nullptr, nullptr);
    leaf->SetExpression(L"Ex");
    node->SetChild(0, leaf);
    data->AddComponent(new rep::TraceComponentData(DoubleColumnOf({1, 2}).release(), nullptr, nullptr));
    data->AddComponent(node);
    data->SetCurveInfo(0, 2, L"c=1");
    data->SetPrimarySweepColumn(DoubleColumnOf({1, 2}).release());
    data->SetPrimarySweepName(L"Time");
    return data;
  }

  // Adds imported traces holding the data to the source report; answers their IDs.
  std::vector<long> AddImported(const std::vector<IAbstractTraceData*>& datas, const AString& name = L"T",
                                long reportID = 0) {
    std::vector<rep::BaseTraceDefinition*> traces;
    for (IAbstractTraceData* data : datas) {
      // Each data gets its own imported definition from "src.csv" with components Freq and Y, and
      // a fresh unique ID from the source manager.
      auto* trace = new ImportedTraceDefinition(Mgr(), L"src.csv", name, {L"Freq", L"Y"}, ExtTraceInfo(), false);
      trace->SetTraceData(data);
      trace->SetIDAndVersionID(Mgr().GetNewUniqueID(), 0);
      traces.push_back(trace);
    }
    // A reportID of 0 selects the fixture's report.
    Report(reportID ? reportID : m_reportID).AddNewTraceDefinitions(traces, nullptr);
    std::vector<long> ids;
    for (auto* t : traces) ids.push_back(t->GetID());
    return ids;
  }

  rep::ReportDefinition& Target() { return *dynamic_cast<rep::ReportDefinition*>(m_target.GetReportDefinition(m_targetReport)); }

  // What a reader sees of a trace's data, plain or composite.
  static std::string Text(const rep::BaseTraceDefinition& trace) {
    // Text is compared between a source trace and its read-back copy, so it must hold only what
    // travels.
    auto* data = dynamic_cast<const ImportedTraceDefinition&>(trace).GetTraceData();
    if (auto* plain = dynamic_cast<rep::ITraceData*>(data)) {
      std::string text = reptest::Describe(*plain);
      // The name shows the definition's when the data has none.
      return text.substr(text.find('\n'));
    }
    auto* tree = dynamic_cast<ConcreteCompositeTraceData*>(data);
    // Composite data is shown as its component block's text, then each curve's point count and
    // variation key, then the primary sweep name.
    io::CBlock block(L"c");
    tree->WriteComponentsToBlock(block);
    std::string out = io::BlockToText(block).ToUtf8();
    for (unsigned i = 0; i < tree->GetNumCurves(); ++i)
      out += std::to_string(tree->GetNumPointsInCurve(i)) + tree->GetCurveVariationKey(i, true).ToUtf8();
    return out + tree->GetTraceDataSweepInfo()->GetPrimarySweepName().ToUtf8();
  }

  rep::ReportManager m_target;
  long m_targetReport = 0;
};

TEST_F(TracesWithDataTest, TracesTravelWithTheirData) {
  const std::vector<long> ids = AddImported({PlainData(), CompositeData()});
  io::CBlock block(L"Clip");
  // IDs are written in the order given, not in report order, and each trace block is named by its
  // source ID.
  ASSERT_TRUE(Mgr().WriteTracesWithData(block, m_reportID, {ids[1], ids[0]}));
  const io::CBlock* traces = block.FindBlock(L"Traces");
  ASSERT_NE(nullptr, traces);
  ASSERT_EQ(2u, traces->GetNumItems());
  EXPECT_EQ(i18n::MakeNumberString(ids[1]), traces->GetBlock(0)->GetName());
  EXPECT_EQ(i18n::MakeNumberString(ids[0]), traces->GetBlock(1)->GetName());

  io::CBlock reread;
  // A round trip through text makes the reader see only what the text form keeps.
  ASSERT_TRUE(io::BlockFromText(io::BlockToText(block), reread));
  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  ASSERT_TRUE(m_target.ReadTracesWithData(m_targetReport, reread, &listener, &cmd));
  // Traces are added in block order, so the composite comes first.
  const auto& read = Target().GetTraces();
  ASSERT_EQ(2u, read.size());
  const rep::BaseTraceDefinition* composite = read.front();
  const rep::BaseTraceDefinition* plain = read.back();
  EXPECT_EQ(Text(*Report(m_reportID).FindTrace(ids[1])), Text(*composite));
  EXPECT_EQ(Text(*Report(m_reportID).FindTrace(ids[0])), Text(*plain));
  EXPECT_EQ(AString(L"src.csv"), dynamic_cast<const ImportedTraceDefinition*>(plain)->GetSourceDescription());
  EXPECT_FALSE(plain->GetIsNameTiedToExpressionFlag());
  // Both come as "T" and get unique names; the listener learns the new IDs.
  EXPECT_NE(composite->GetName(), plain->GetName());
  // Each change pairs the source ID with the new one, in read order.
  ASSERT_EQ(2u, listener.TraceIDChanges().size());
  EXPECT_EQ(std::make_pair(ids[1], composite->GetID()), listener.TraceIDChanges()[0]);
  // One undo takes the whole read back.
  cmd.EndDo();
  cmd.Undo();
  EXPECT_TRUE(Target().GetTraces().empty());
}

TEST_F(TracesWithDataTest, WriterLeavesOutWhatCannotTravel) {
  const std::vector<long> ids = AddImported({PlainData(), PlainData()});
  io::CBlock block(L"Clip");
  // An ID that is no trace of the report is left out. A computed trace travels with the data it has,
  // here the placeholder of one invalid point (it has no primary sweep before its first update).
  EXPECT_FALSE(Mgr().WriteTracesWithData(block, m_reportID, {ids[0], 4711, m_traceID}));
  EXPECT_SOFT_ASSERT("!mPrimarySweepName.empty()");
  EXPECT_SOFT_ASSERT("!\"No primary sweep column?\"");
  EXPECT_EQ(2u, block.FindBlock(L"Traces")->GetNumItems());
  // A column that cannot be written.
  io::CBlock failed(L"Clip");
  // Only the first column write fails, which drops ids[0]; ids[1] is still written.
  Column::FailNextWrites(1);
  EXPECT_FALSE(Mgr().WriteTracesWithData(failed, m_reportID, {ids[0], ids[1]}));
  Column::FailNextWrites(0);
  EXPECT_SOFT_ASSERT("0");
  ASSERT_EQ(1u, failed.FindBlock(L"Traces")->GetNumItems());
  EXPECT_EQ(i18n::MakeNumberString(ids[1]), failed.FindBlock(L"Traces")->GetBlock(0)->GetName());
  io::CBlock none(L"Clip");
  // An unknown report answers false before any Traces block is made.
  EXPECT_FALSE(Mgr().WriteTracesWithData(none, 999, {ids[0]}));
  EXPECT_EQ(nullptr, none.FindBlock(L"Traces"));
}

// Data showing its definition's name travels without a name, so each copy shows its own
// definition's name, renames included; a name the data holds itself travels with it.
TEST_F(TracesWithDataTest, DataNamesTravelOnlyWhenTheDataHoldsOne) {
  ConcreteTraceData* namedPlain = PlainData();
  namedPlain->SetTraceName(L"Lab");
  ConcreteCompositeTraceData* namedTree = CompositeData();
  namedTree->SetTraceName(L"Lab");
  // The IDs come in the order unnamed plain, unnamed composite, "Lab" plain, "Lab" composite.
  std::vector<long> ids = AddImported({PlainData(), CompositeData()}, L"Y Component 1");
  for (long id : AddImported({namedPlain, namedTree}, L"Other")) ids.push_back(id);
  io::CBlock block(L"Clip");
  ASSERT_TRUE(Mgr().WriteTracesWithData(block, m_reportID, ids));
  // Reading twice gives 8 traces; within each group of 4, positions 2 and 3 hold data named "Lab".
  for (int copy = 0; copy < 2; ++copy) {
    io::CBlock reread;
    ASSERT_TRUE(io::BlockFromText(io::BlockToText(block), reread));
    ASSERT_TRUE(m_target.ReadTracesWithData(m_targetReport, reread, nullptr, nullptr));
  }
  const auto dataName = [](const rep::BaseTraceDefinition* trace) {
    return dynamic_cast<const ImportedTraceDefinition*>(trace)->GetTraceData()->GetTraceName();
  };
  const std::vector<rep::BaseTraceDefinition*> read(Target().GetTraces().begin(), Target().GetTraces().end());
  ASSERT_EQ(8u, read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(read[i]->GetName().ToUtf8());
    const bool named = i % 4 >= 2;
    EXPECT_EQ(named ? AString(L"Lab") : read[i]->GetName(), dataName(read[i]));
  }
  EXPECT_EQ(AString(L"Y Component 1"), dataName(read[0]));
  // The second copy gets a unique name of its own, and its unnamed data shows that name.
  EXPECT_NE(dataName(read[0]), dataName(read[4]));
  VelmorCommand cmd;
  // read[5] is the second copy's unnamed composite; the rename shows through its data because the
  // data carries no name of its own.
  ASSERT_TRUE(m_target.RenameTraceDefinition(L"Renamed", read[5]->GetID(), &cmd));
  cmd.EndDo();
  EXPECT_EQ(AString(L"Renamed"), dataName(read[5]));
}

// A computed trace before its first update has no primary sweep column; it travels, and travels
// again, without the reader taking it for damage.
TEST_F(TracesWithDataTest, DataWithoutPrimarySweepColumnTravelsAgain) {
  io::CBlock block(L"Clip");
  // The computed trace has no primary sweep column yet; writing it still answers true, with two
  // soft assertions.
  EXPECT_TRUE(Mgr().WriteTracesWithData(block, m_reportID, {m_traceID}));
  EXPECT_SOFT_ASSERT("!mPrimarySweepName.empty()");
  EXPECT_SOFT_ASSERT("!\"No primary sweep column?\"");
  ASSERT_TRUE(m_target.ReadTracesWithData(m_targetReport, block, nullptr, nullptr));
  ASSERT_EQ(1u, Target().GetTraces().size());
  const long readID = Target().GetTraces().front()->GetID();
  io::CBlock again(L"Clip");
  // Writing the read copy again must give the same PrimarySweepInfo text as the first write.
  ASSERT_TRUE(m_target.WriteTracesWithData(again, m_targetReport, {readID}));
  const io::CBlock* sweep = block.FindBlock(L"Traces")->GetBlock(0)->FindBlock(L"PrimarySweepInfo");
  const io::CBlock* sweepAgain = again.FindBlock(L"Traces")->GetBlock(0)->FindBlock(L"PrimarySweepInfo");
  ASSERT_NE(nullptr, sweep);
  ASSERT_NE(nullptr, sweepAgain);
  EXPECT_EQ(io::BlockToText(*sweep), io::BlockToText(*sweepAgain));
  // Reading into the Target report directly adds a second trace.
  EXPECT_TRUE(Target().ReadTracesWithData(again, nullptr, nullptr));

  // Written before the empty column block was: read as before, with the reader's note.
  std::wstring old = io::BlockToText(block);
  // Erasing from "PrimarySweepCol" through its first closing brace removes the empty column block,
  // mimicking text written before that block existed.
  const size_t at = old.find(L"PrimarySweepCol");
  ASSERT_NE(std::wstring::npos, at);
  old.erase(at, old.find(L'}', at) + 1 - at);
  io::CBlock oldBlock;
  ASSERT_TRUE(io::BlockFromText(old, oldBlock));
  EXPECT_TRUE(Target().ReadTracesWithData(oldBlock, nullptr, nullptr));
  EXPECT_SOFT_ASSERT("!\"Primary block exists, but no column?!\"");
  // One trace from each of the three reads.
  EXPECT_EQ(3u, Target().GetTraces().size());
}

// The layout with numbered component blocks, which nothing writes any more.
TEST_F(TracesWithDataTest, AlternativeLayoutReadsAsPlainData) {
  // Components as numbered blocks under TraceComponents, each with an expression and a column of 2
  // values, and one curve of 2 points; there is no primary sweep block, hence the soft assertion.
  const char* const text = R"(Clip {
  Traces {
    "12" {
      TraceName = "old"
      SourceDesc = "somewhere"
      TraceComponents {
        "0" {
          TraceCompExpr = "Freq"
          TraceDataCol {
            ColumnType = 1
            ColumnUnits = 90
            ColumnCount = 2
            Values = "1 2"
          }
        }
        "1" {
          TraceCompExpr = "Y"
          TraceDataCol {
            ColumnType = 1
            ColumnUnits = 90
            ColumnCount = 2
            Values = "3 4"
          }
        }
      }
      CurvesInfo {
        "0"(2, "k=1")
      }
    }
  }
}
)";
  io::CBlock block;
  ASSERT_TRUE(io::BlockFromText(AString::FromUtf8(text), block)) ;
  VelmorCommand cmd;
  EXPECT_TRUE(m_target.ReadTracesWithData(m_targetReport, block, nullptr, &cmd));
  EXPECT_SOFT_ASSERT("!\"Block for primary column not found\"");
  ASSERT_EQ(1u, Target().GetTraces().size());
  const rep::BaseTraceDefinition* trace = Target().GetTraces().front();
  EXPECT_EQ(AString(L"old"), trace->GetName());
  ASSERT_EQ(2u, trace->GetNumComponents());
  EXPECT_EQ(AString(L"Y"), trace->GetComponent(1)->GetExpression());
  auto* data = dynamic_cast<ConcreteTraceData*>(dynamic_cast<const ImportedTraceDefinition*>(trace)->GetTraceData());
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(2u, data->GetNumPointsInCurve(0));
  // Type, units and values of component 1's column are joined into one string; the count in the
  // middle is written literally in the expected text.
  EXPECT_EQ("1:90:2 [3 4]", std::to_string(data->GetDataColumn(1)->GetParameterType()) + ":" +
                              std::to_string(data->GetDataColumn(1)->GetUnits()) + ":2 [" +
                              AString(data->GetDataColumn(1)->GetValuesText()).ToUtf8() + "]");
}

// Each damage fails its own trace only; the good trace beside it is still added.
TEST_F(TracesWithDataTest, DamagedTracesAreLeftOut) {
  const std::vector<long> ids = AddImported({PlainData()});
  io::CBlock good(L"Clip");
  ASSERT_TRUE(Mgr().WriteTracesWithData(good, m_reportID, ids));
  const AString text = io::BlockToText(good);
  struct Case {
    const wchar_t* from;
    const wchar_t* to;
    std::vector<const char*> asserts;
    const char* why;
  };
  // Each case renames or alters the first match of one key in the good text: a curve of 9 points
  // against columns of 3, surfaces summing to 6 against 2 curves, or one surface name for two
  // surfaces.
  const Case cases[] = {
      {L"IsCompositeData", L"IsComposite", {"0"}, "no data kind"},
      {L"TraceComponents {", L"Comps {", {"0"}, "no components"},
      {L"TraceDataComps {", L"Comps {", {"0"}, "components that do not read"},
      {L"CurvesInfo {", L"Curves {", {"0"}, "no curves"},
      {L"\"0\"(2,", L"\"0\"(9,", {"0"}, "points past the columns"},
      {L"SurfsInfo = [1, 1]", L"SurfsInfo = [1, 5]", {"0"}, "surfaces past the curves"},
      {L"SurfNames = [\"b=1\", \"b=2\"]", L"SurfNames = [\"b=1\"]", {"0"}, "surface names short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::wstring damaged = text;
    // Only the first occurrence is changed, so the edit lands in the single trace of the good
    // text.
    const size_t at = damaged.find(c.from);
    ASSERT_NE(std::wstring::npos, at) << text.ToUtf8();
    damaged.replace(at, wcslen(c.from), c.to);
    // The damaged trace beside a good copy of itself.
    io::CBlock block;
    ASSERT_TRUE(io::BlockFromText(damaged, block));
    io::CBlock* traces = block.FindBlockForEdit(L"Traces");
    io::CBlock whole = *good.FindBlock(L"Traces")->GetBlock(0);
    *traces << whole;
    VelmorCommand cmd;
    const size_t before = Target().GetTraces().size();
    orvex::test::Messages().Clear();
    EXPECT_FALSE(m_target.ReadTracesWithData(m_targetReport, block, nullptr, &cmd));
    for (const char* a : c.asserts) EXPECT_SOFT_ASSERT(a);
    // Target keeps the traces of earlier cases, so only the one good copy added by this case is
    // counted.
    EXPECT_EQ(before + 1, Target().GetTraces().size());
    EXPECT_EQ(std::vector<std::vector<AString>>(
                  {{L"24464", L"error", L"The trace \"T\" of the report \"Target\" could not be read and was left out."}}),
              reptest::PostedWithArgs());
  }
  // A non-block item, and no "Traces" at all.
  io::CBlock odd(L"Clip");
  io::CBlock traces(L"Traces");
  // A named value where a trace block is expected; with no trace name to show, the message gives
  // the item's position, counted from 1.
  traces << io::NamedValue(L"X", 1L);
  odd << traces;
  VelmorCommand cmd;
  orvex::test::Messages().Clear();
  EXPECT_FALSE(m_target.ReadTracesWithData(m_targetReport, odd, nullptr, &cmd));
  EXPECT_SOFT_ASSERT("tdBlock");
  EXPECT_EQ(std::vector<std::vector<AString>>(
                {{L"24464", L"error", L"The trace at position 1 of the report \"Target\" could not be read and was left out."}}),
            reptest::PostedWithArgs());
  // A clip with no Traces block, and an unknown report, both answer false.
  io::CBlock empty(L"Clip");
  EXPECT_FALSE(m_target.ReadTracesWithData(m_targetReport, empty, nullptr, &cmd));
  EXPECT_FALSE(m_target.ReadTracesWithData(999, good, nullptr, &cmd));
}

// A curve item misnumbered, or an item among the curves that is no curve, in the block of B beside
// A: B is left out and the paste says so, as every damaged curve fails its trace; A still comes.
// A curve skipped would leave B with part of its curves, or move the later ones into its place.
TEST_F(TracesWithDataTest, ADamagedCurveFailsItsTrace) {
  // A and B each have two curves; the damage is looked for only after B's name, so A's block is
  // never touched.
  std::vector<long> ids = AddImported({reptest::TwoCurvesOverFreq(Mgr(), 0)}, L"A");
  ids.push_back(AddImported({reptest::TwoCurvesOverFreq(Mgr(), 0)}, L"B").front());
  io::CBlock good(L"Clip");
  ASSERT_TRUE(Mgr().WriteTracesWithData(good, m_reportID, ids));
  const std::wstring text = io::BlockToText(good);
  const size_t blockOfB = text.find(L"TraceName = \"B\"");
  ASSERT_NE(std::wstring::npos, blockOfB);
  struct Case {
    const wchar_t* from;
    const wchar_t* to;
    const char* assertion;
  };
  const Case cases[] = {
      {L"\"1\"(1, \"a=2\")", L"Stray = 1", "curveFunc"},
      {L"\"1\"(1, \"a=2\")", L"\"7\"(1, \"a=2\")", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.to).ToUtf8());
    std::wstring damaged = text;
    const size_t at = damaged.find(c.from, blockOfB);
    ASSERT_NE(std::wstring::npos, at);
    damaged.replace(at, wcslen(c.from), c.to);
    io::CBlock block;
    ASSERT_TRUE(io::BlockFromText(damaged, block));
    // A fresh target manager for each case, so the trace count starts from none.
    rep::ReportManager target(&m_owner, true);
    const long reportID = target.AddReportDefinition(*target.CreateReportDefinition({}, L"Target"), nullptr);
    orvex::test::Messages().Clear();
    VelmorCommand cmd;
    EXPECT_FALSE(target.ReadTracesWithData(reportID, block, nullptr, &cmd));
    if (c.assertion) {
      EXPECT_SOFT_ASSERT(c.assertion);
    }
    const AString told = L"The trace \"B\" of the report \"Target\" could not be read and was left out.";
    EXPECT_EQ(std::vector<std::vector<AString>>({{L"24464", L"error", told}}), reptest::PostedWithArgs());
    const auto& traces = dynamic_cast<rep::ReportDefinition*>(target.GetReportDefinition(reportID))->GetTraces();
    ASSERT_EQ(1u, traces.size());
    EXPECT_EQ(AString(L"A"), traces.front()->GetName());
    // A arrives whole, with both its curves.
    EXPECT_EQ(2u, dynamic_cast<ImportedTraceDefinition*>(traces.front())->GetTraceData()->GetNumCurves());
  }
}

// A column unit no table knows is reported and read as no unit: the trace comes with every value.
TEST_F(TracesWithDataTest, AnUnknownColumnUnitKeepsTheTraceAndItsValues) {
  const std::vector<long> ids = AddImported({PlainData()});
  io::CBlock block(L"Clip");
  ASSERT_TRUE(Mgr().WriteTracesWithData(block, m_reportID, ids));
  // Sets the units of the column whose values are "4 5 6" to 99, which no unit table knows.
  const AString text = reptest::WithColumnUnit(io::BlockToText(block), L"4 5 6", 99);
  ASSERT_NE(std::string::npos, text.ToUtf8().find("ColumnUnits = 99"));
  io::CBlock reread;
  ASSERT_TRUE(io::BlockFromText(text, reread));
  VelmorCommand cmd;
  EXPECT_TRUE(m_target.ReadTracesWithData(m_targetReport, reread, nullptr, &cmd));
  EXPECT_SOFT_ASSERT("!\"unknown full unit type\"");
  ASSERT_EQ(1u, Target().GetTraces().size());
  // The read copy's text equals the source's, so every value came through.
  EXPECT_EQ(Text(*Report(m_reportID).FindTrace(ids[0])), Text(*Target().GetTraces().front()));
}

// Every report hears the command: the traces it added, in either report, get their digital columns
// converted.
TEST_F(TracesWithDataTest, ManagerPassesCommandsToImportedTraces) {
  const long second = AddReport(L"Second");
  VelmorCommand cmd;
  rep::ReportDefinitionCmdInfo* info = rep::GetOrCreateReportDefinitionCmdInfo(&cmd, &m_owner);
  std::vector<ConcreteTraceData*> datas;
  for (long reportID : {m_reportID, second}) {
    ConcreteTraceData* data = PlainData();
    // Component 1's column becomes an int column of the same three values.
    std::unique_ptr<Column> ints(Column::CreateColumn(static_cast<val::ParameterType>(13), 90));
    ints->GetIntColumn()->GetValues() = {1, 2, 3};
    data->GetTraceComponentData()[1]->SetDataColumn(ints.release());
    datas.push_back(data);
    // The command's info records each new trace against its own report, the fixture's report and
    // the second one.
    info->AddNewTrace(reportID, AddImported({data}, L"T", reportID).at(0));
  }
  Mgr().HandleCommandForImportedTraces(&cmd);
  // After the command is handled, both columns have been converted to type 1.
  for (ConcreteTraceData* data : datas) EXPECT_EQ(1, data->GetDataColumn(1)->GetParameterType());
  // Importing from a file into an unknown report answers false.
  EXPECT_FALSE(Mgr().ImportTracesFromFile(999, L"x.csv", &cmd, 1));
}

}  // namespace
