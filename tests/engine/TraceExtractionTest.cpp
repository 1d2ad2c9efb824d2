// Trace data of temporary reports: requests served in their own positions, the messages of those
// that fail, and data that outlives the managers it was computed in.
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Gravik/TraceExtractionRequest.h"
#include "reports/GravikUtils.h"
#include "quantities/OutputVariableMgr.h"
#include "RepTest.h"
#include "tracedata/ReportDataManager.h"
#include "reports/ReportManagerFactory.h"
#include "quantities/SimValueDataCache.h"
#include "tracedata/TraceData.h"
#include "orvex/centupd/CentralizedUpdateUtility.h"
#include "orvex/core/MessageLog.h"
#include "postorvex/columns/Column.h"
#include "postorvex/solution/DesignSolutionDefinition.h"
#include "postorvex/columns/DoubleColumn.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/traceinfo/ReportExtractionUtil.h"
#include "refhost/ReferenceDesktop.h"
#include "refhost/ReferenceSolutionManager.h"

namespace {

// Deletes handed-out product data through its interface pointer; a unique_ptr holding null never
// calls this deleter, so the null entries of failed requests need no check.
struct ProductDataDeleter {
  void operator()(rep::ITraceDataForProduct* data) const { delete data; }
};
using OwnedProductData = std::unique_ptr<rep::ITraceDataForProduct, ProductDataDeleter>;

// Run1 (10) has S(F, L) = F + iL over F = 1 2 3 and L = 1 2 (major points); Run2 (11) offers the
// same sweeps and quantity but has no sweep point, so nothing can be loaded for it.
class TraceExtractionTest : public ::testing::Test {
protected:
  // Design instances 1 and 2 both map to design 100. Solutions 10 and 11 get the same report type,
  // variables, quantity and sweeps, so they differ only in whether they have instances.
  TraceExtractionTest() {
    m_solutions.SetDesignOfInstance(1, 100);
    m_solutions.SetDesignOfInstance(2, 100);
    for (long id : {10L, 11L}) {
      refhost::ReferenceSolution& s = m_solutions.AddSolution(id, id == 10 ? L"Run1" : L"Run2");
      s.AddSupportedReportType(1);
      Variable* f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
      Variable* l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
      // S at a point is the complex number F + iL, so mag(S) is hypot(F, L); at F = 2, L = 2 that
      // is sqrt(8), about 2.828.
      s.AddQuantity(L"S", ValueState(2, 15, 1), [f, l](const VariableValues& at) {
        return AComplex<double>(at.GetVariableValue(f)->GetValue(), at.GetVariableValue(l)->GetValue());
      });
      s.AddSweep(f, {1, 2, 3});
      s.AddSweep(l, {1, 2});
      // Run2 stops here, with sweeps and a quantity but no instance, which is why any request for
      // solution 11 finds no point to load.
      if (id != 10) continue;
      // One instance per value of L; F is not set in the variation, so each instance covers the
      // whole F sweep, giving two curves of three points.
      for (double lv : {1.0, 2.0}) {
        VariableValues p;
        p.SetVariableValue(l, Value(lv, Units::kNoUnit));
        s.AddInstance(p);
      }
    }
  }

  // Builds a request for report type 1 whose pointset has one default subsweep per variable, F
  // then L, taken from the named solution's sweeps; the solution must exist, since FindSolution's
  // result is dereferenced.
  rep::TraceExtractionRequest Request(std::vector<AString> expressions, long solutionID = 10,
                                      long designInstanceID = 1) {
    rep::TraceExtractionRequest r;
    r.m_expressions = std::move(expressions);
    r.m_solutionID = solutionID;
    r.m_designInstanceID = designInstanceID;
    r.m_reportTypeSolutionDefinition = ReportTypeSolutionDefinition(1);
    refhost::ReferenceSolution& s = *m_solutions.FindSolution(solutionID);
    for (const wchar_t* name : {L"F", L"L"})
      r.m_pointsetDefParams.GetSubsweepDefParamsContainerForEdit().PushBackAndOwn(
          s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    return r;
  }

  bool Extract(std::vector<OwnedProductData>& owned, const std::vector<rep::TraceExtractionRequest>& requests) {
    // The seven nulls only show that the call replaces the vector's contents; afterwards it holds
    // one entry per request, in request order.
    std::vector<rep::ITraceDataForProduct*> results(7, nullptr);  // cleared by the call
    const bool answer =
        rep::ExtractTraceDataIntoTemporaryReport(results, requests, &m_solutions, &m_user, &m_cache, nullptr, nullptr);
    // Clearing first deletes whatever an earlier call in the same test handed out; every entry,
    // null included, is then owned and freed at the end of the test.
    owned.clear();
    for (rep::ITraceDataForProduct* r : results) owned.emplace_back(r);
    return answer;
  }

  // The data of request "F", "mag(S)" read through the product face: two curves along F.
  static void ExpectRun1Curves(const rep::ITraceDataForProduct& data) {
    // One curve per value of L; component 1 is the second expression of the request.
    ASSERT_EQ(2u, data.GetNumCurves());
    ASSERT_EQ(2u, data.GetNumComponents());
    EXPECT_EQ(AString(L"mag(S)"), data.GetComponentExpression(1));
    EXPECT_EQ(AString(L"F"), data.GetPrimarySweepName());
    std::unique_ptr<Column> y(data.CloneDataColumn(1));
    std::unique_ptr<Column> x(data.ClonePrimarySweepColumn());
    ASSERT_TRUE(y && y->GetDoubleColumn() && x && x->GetDoubleColumn());
    for (unsigned curve = 0; curve < 2; ++curve) {
      ASSERT_EQ(3u, data.GetNumPointsInCurve(curve));
      for (unsigned k = 0; k < 3; ++k) {
        // Rows are addressed as the curve's offset plus k, with F = k + 1 and L = curve + 1; for
        // curve 1 and k = 2 the row holds F = 3 and mag(S) = sqrt(13), about 3.606.
        const size_t row = data.GetCurveOffset(curve) + k;
        EXPECT_DOUBLE_EQ(k + 1.0, x->GetDoubleColumn()->GetValues()[row]);
        EXPECT_NEAR(std::hypot(k + 1.0, curve + 1.0), y->GetDoubleColumn()->GetValues()[row], 1e-12);
      }
    }
  }

  // Collects the four integers of each delivered message, in delivery order, so a whole sequence
  // can be compared at once.
  static std::vector<std::array<int, 4>> PostedInts() {
    std::vector<std::array<int, 4>> out;
    for (const VelmorMessage& m : orvex::test::Messages().Delivered()) out.push_back(m.GetInts());
    return out;
  }

  // Declared before the cache and the output variable manager, which take its address, so it is
  // constructed first.
  refhost::ReferenceSolutionManager m_solutions;
  rep::SimValueDataCache m_cache{&m_solutions};
  rep::OutputVariableMgr m_user{&m_solutions};
};

TEST_F(TraceExtractionTest, MixedRequestsAreServedInTheirOwnPositions) {
  // Requests 0 and 4 are valid; request 1 has no expressions, request 2 an expression that does
  // not parse, and request 3 names Run2, which has no points.
  std::vector<rep::TraceExtractionRequest> requests{Request({L"F", L"mag(S)"}), Request({}),
                                                    Request({L"F", L"nosuch+"}), Request({L"F", L"mag(S)"}, 11),
                                                    Request({L"F", L"mag(S)"})};
  // Request 1 also loses its sweeps, so it has neither expressions nor a pointset.
  requests[1].m_pointsetDefParams = PointsetDefParams();
  std::vector<OwnedProductData> results;
  // One failing request is enough to make the whole call answer false, even though others are
  // served.
  EXPECT_FALSE(Extract(results, requests));

  ASSERT_EQ(5u, results.size());
  EXPECT_EQ(nullptr, results[1]);
  EXPECT_EQ(nullptr, results[2]);
  EXPECT_EQ(nullptr, results[3]);
  ASSERT_NE(nullptr, results[0]);
  ASSERT_NE(nullptr, results[4]);
  ExpectRun1Curves(*results[0]);
  ExpectRun1Curves(*results[4]);
  // One temporary manager served the design instance: it gave the two traces different IDs.
  auto* first = dynamic_cast<rep::TraceData*>(results[0].get());
  auto* last = dynamic_cast<rep::TraceData*>(results[4].get());
  ASSERT_TRUE(first && last);
  EXPECT_NE(first->GetTraceDefID(), last->GetTraceDefID());

  // One message per failed request, in request order, for requests 1, 2 and 3.
  const std::vector<std::array<int, 4>> expected{{14, 17018, 0, 6}, {14, 17017, 0, 6}, {0, 24729, 0, 6}};
  EXPECT_EQ(expected, PostedInts());
  const std::vector<VelmorMessage>& delivered = orvex::test::Messages().Delivered();
  ASSERT_EQ(3u, delivered.size());
  // Only the first message's severity is checked; it carries no arguments.
  EXPECT_EQ(1, delivered[0].GetSeverity());
  EXPECT_TRUE(delivered[0].GetArgs().empty());
  EXPECT_EQ(std::vector<AString>{L"F"}, delivered[1].GetArgs()) << "the request's first expression";
  EXPECT_EQ(std::vector<AString>{L"Run2"}, delivered[2].GetArgs());
  // The call installs its own creator only for its duration and leaves none installed afterwards.
  EXPECT_EQ(nullptr, ReportExtractionUtil::GetReportManagerCreator()) << "the creator was put back";
}

// The product fails at the sweep point L = 2: the request answers false and hands out L = 1's curve,
// with a message naming it, whether the product refused the point or threw there.
TEST_F(TraceExtractionTest, APartialResultIsNoSuccess) {
  using Failure = refhost::ReferenceSolutionInstance::PushFailure;
  // Each failure mode with the message numbers it must produce and the soft assertion it must
  // raise, if any.
  struct Case {
    Failure failure;
    std::vector<int> messages;  // the numbers posted, in order
    const char* assertion;      // raised by the update, or null
  };
  const Case cases[] = {
      {Failure::kAnswerFalse, {24464}, "ret_val"},
      {Failure::kThrow, {17016, 24464}, nullptr},
  };
  const AString partial =
      L"The trace \"F, mag(S)\" of the solution \"Run1\" was extracted in part: the solution did not provide every "
      L"sweep point.";
  refhost::ReferenceSolution& run1 = *m_solutions.FindSolution(10);
  const Variable* l = run1.FindVariable(L"L");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    // Messages and cached values are cleared so the second case neither sees the first case's
    // messages nor reads values the first case loaded.
    orvex::test::Messages().Clear();
    m_cache.ClearAll();
    // Only the instance at L = 2 fails; the one at L = 1 is set back to kNone, which also undoes
    // any failure set in an earlier case.
    for (const auto& instance : run1.GetInstances())
      instance->SetPushFailure(instance->GetVariation().GetVariableValue(l)->GetValue() == 2 ? c.failure
                                                                                              : Failure::kNone);
    std::vector<OwnedProductData> results;
    EXPECT_FALSE(Extract(results, {Request({L"F", L"mag(S)"})}));
    if (c.assertion) {
      EXPECT_SOFT_ASSERT(c.assertion);
    }
    ASSERT_EQ(1u, results.size());
    ASSERT_NE(nullptr, results[0]) << "what was gathered is handed out";
    // The one curve is L = 1's, with its three F points.
    ASSERT_EQ(1u, results[0]->GetNumCurves());
    EXPECT_EQ(3u, results[0]->GetNumPointsInCurve(0));
    EXPECT_EQ(c.messages, orvex::test::Messages().DeliveredIDs());
    ASSERT_FALSE(orvex::test::Messages().Delivered().empty()) << "the partial extraction is told";
    // Whichever way the point failed, the last message is the partial-extraction notice with the
    // full text as its only argument.
    const VelmorMessage& last = orvex::test::Messages().Delivered().back();
    EXPECT_EQ(1, last.GetSeverity());
    EXPECT_EQ(std::vector<AString>{partial}, last.GetArgs());
  }
}

TEST_F(TraceExtractionTest, AnEmptyListAnswersTrueWithNoResults) {
  std::vector<OwnedProductData> results;
  // An empty list answers true; the seven prefilled nulls are gone and no message is posted.
  EXPECT_TRUE(Extract(results, {}));
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(orvex::test::Messages().Delivered().empty());
}

TEST_F(TraceExtractionTest, AThrowInOneRequestGives17016AndTheOthersAreServed) {
  // Design instance 2 now throws, so only the middle request, which names it, fails.
  m_solutions.SetThrowingDesignInstance(2);
  std::vector<OwnedProductData> results;
  EXPECT_FALSE(Extract(results, {Request({L"F", L"mag(S)"}), Request({L"F", L"mag(S)"}, 10, 2),
                                 Request({L"F", L"mag(S)"})}));
  ASSERT_EQ(3u, results.size());
  EXPECT_EQ(nullptr, results[1]);
  ASSERT_NE(nullptr, results[0]);
  ASSERT_NE(nullptr, results[2]);
  ExpectRun1Curves(*results[2]);
  const std::vector<std::array<int, 4>> expected{{14, 17016, 0, 6}};
  // The throw yields exactly one message; the other two requests post nothing.
  EXPECT_EQ(expected, PostedInts());
}

TEST_F(TraceExtractionTest, AThrowInTheUpdateGives17016AndLeavesNothingBehind) {
  // The centralized update's test script is set to throw during a load, so the failure comes from
  // the update rather than from a design instance.
  CentralizedUpdateUtility::GetTestScript().throwOnLoad = 0;
  std::vector<OwnedProductData> results;
  EXPECT_FALSE(Extract(results, {Request({L"F", L"mag(S)"}), Request({L"F", L"mag(S)"})}));
  ASSERT_FALSE(PostedInts().empty());
  EXPECT_EQ((std::array<int, 4>{14, 17016, 0, 6}), PostedInts()[0]);
  // Apart from 17016, only 24729 may appear.
  for (const VelmorMessage& m : orvex::test::Messages().Delivered()) {
    const int id = m.GetMessageID();
    EXPECT_TRUE(id == 17016 || id == 24729) << id;
  }
  // Whatever was handed out is whole; the rest went with the temporary managers.
  for (const OwnedProductData& r : results)
    if (r) {
      EXPECT_GE(r->GetNumCurves(), 1u);
    }
}

TEST_F(TraceExtractionTest, HandedOutDataOutlivesItsManagerAndAssertsOnTheMissingOne) {
  std::vector<OwnedProductData> results;
  // Extraction ends with all its temporary managers destroyed, yet the handed-out data still reads
  // correctly below.
  ASSERT_TRUE(Extract(results, {Request({L"F", L"mag(S)"})}));
  ASSERT_NE(nullptr, results[0]);
  ExpectRun1Curves(*results[0]);  // every temporary manager is gone by now
  EXPECT_NE(id::invalidID, results[0]->GetVersionIDOfData());
  auto* data = dynamic_cast<rep::TraceData*>(results[0].get());
  ASSERT_NE(nullptr, data);
  // With the manager gone, the definition lookup answers null and raises the "m_mgr" soft
  // assertion instead of reaching a dead manager.
  EXPECT_EQ(nullptr, data->GetTraceDefinition());
  EXPECT_SOFT_ASSERT("m_mgr");
  EXPECT_EQ(nullptr, data->GetReportDataManager().GetManager());
  EXPECT_SOFT_ASSERT("m_mgr");
}

TEST_F(TraceExtractionTest, TheFactoryExtractsWhateverTheDesktopAnswers) {
  refhost::ReferenceDesktop desktop;
  refhost::ReferenceDesktop::Installed installed(desktop);
  // The desktop reports no support for the new reporter, and extraction through the factory must
  // still succeed.
  desktop.SetSupportsNewReporter(false);
  std::vector<rep::ITraceDataForProduct*> results;
  EXPECT_TRUE(rep::ReportManagerFactory::Instance().ExtractTraceDataIntoTemporaryReport(
      results, {Request({L"F", L"mag(S)"})}, &m_solutions, &m_user, &m_cache, nullptr, nullptr));
  ASSERT_EQ(1u, results.size());
  // The factory fills a raw vector, so ownership of the single entry is taken here.
  OwnedProductData owned(results[0]);
  ASSERT_NE(nullptr, owned);
  ExpectRun1Curves(*owned);
}

// As when another copy of the engine in the process has its creator installed around this call.
TEST_F(TraceExtractionTest, EachCallMakesItsManagersWithThisCopysCreator) {
  // The counter is static because the lambda must capture nothing to convert to the creator type.
  static int foreignManagers = 0;
  const ReportExtractionUtil::ReportManagerCreator foreign = [](IReportManagerOwner*) -> rep::IReportManager* {
    ++foreignManagers;
    return nullptr;
  };
  // The foreign creator stays installed for the whole test; both the extraction and the evaluation
  // below run under it.
  ReportExtractionUtil::InstalledCreator outer(foreign);
  std::vector<OwnedProductData> results;
  EXPECT_TRUE(Extract(results, {Request({L"F", L"mag(S)"})}));
  ASSERT_NE(nullptr, results[0]);
  refhost::ReferenceSolution& s = *m_solutions.FindSolution(10);
  VariableValues at;
  at.SetVariableValue(s.FindVariable(L"F"), Value(2.0, Units::kNoUnit));
  at.SetVariableValue(s.FindVariable(L"L"), Value(2.0, Units::kNoUnit));
  Value result(Units::kNoUnit);
  // Evaluating mag(S) at F = 2, L = 2 needs a manager too, and must get it from this engine's
  // creator.
  EXPECT_TRUE(rep::EvaluateOutputVariable(result, L"mag(S)", at, 1, &m_solutions, &m_user,
                                          DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)),
                                          &m_cache, nullptr));
  EXPECT_NEAR(std::hypot(2.0, 2.0), result.GetValue(), 1e-12);
  // Neither call went through the foreign creator.
  EXPECT_EQ(0, foreignManagers);
  EXPECT_EQ(foreign, ReportExtractionUtil::GetReportManagerCreator()) << "the outer creator was put back";
}

TEST_F(TraceExtractionTest, WithoutAnInstalledCreatorTheOwnerHasNoManager) {
  // No creator is installed here, so building the owner raises the soft assertion and it ends up
  // with no manager.
  ReportExtractionUtil util(&m_solutions, &m_user, &m_cache, 1);
  EXPECT_SOFT_ASSERT("!\"no report manager creator\"");
  EXPECT_EQ(nullptr, util.GetIReportManagerForEdit());
  // With no manager, the owner still reports its design instance and answers its queries with
  // fixed defaults.
  EXPECT_EQ(1, util.GetDesignInstanceID());
  EXPECT_TRUE(util.ShouldUpdateTracesOnCommand(nullptr));
  EXPECT_FALSE(util.DoesReportKeepDigitalColumns(1));
}

}  // namespace
