/*
 * Tests SimValueValueProviderT over a VersionedQuantityParser: parsed quantity names are answered
 * from the rows of a MinorSweepCache at the provider's current primary index. The fixture builds a
 * reference solution and a cache over F = 1, 2, 3. Each test parses its texts first, with the
 * parser installed only for the parse. It then builds a provider and moves its index, reading
 * through the parsed Value objects. Matrix elements follow the static row and column of
 * SimValueMatrixContext, so tests that set it call Reset at their end. A last test checks that
 * evaluation-context restorers nest and undo in reverse order.
 */
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "quantities/OutputVariableMgr.h"
#include "RepTest.h"
#include "tracedata/SimDatasetValueEvaluationContextRestorer2.h"
#include "quantities/SimValueDataCache.h"
#include "quantities/SimValueInfoServer.h"
#include "tracedata/SimValueValueProviderT.h"
#include "quantities/VersionedQuantityParser.h"
#include "orvex/values/MatrixValue.h"
#include "orvex/values/VariableNameSpace.h"
#include "orvex/values/VariableValuesContext.h"
#include "postorvex/caches/MinorSweepCache.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/ComplexMatrixColumn.h"
#include "postorvex/columns/DoubleMatrixColumn.h"
#include "postorvex/columns/StringMatrixColumn.h"
#include "postorvex/quantities/SimValueParams.h"
#include "postorvex/columns/SimValueMatrixContext.h"
#include "refhost/ReferenceSolutionManager.h"

namespace {

// Deletes the object GetInterfaceQueriable returns rather than p itself, so the unique_ptr at 220
// frees the parser through that interface.
struct ParserDeleter {
  void operator()(rep::VersionedQuantityParser* p) const { delete p->GetInterfaceQueriable(); }
};
using Provider = SimValueValueProviderT<rep::VersionedQuantityParser>;

// S11 (complex) and Gain (double) cached over F = 1, 2, 3; M a 3 x 2 matrix at every row.
struct ProviderTest : ::testing::Test {
  // Members are built in declaration order: manager first, then solution (a reference into it) and
  // cache (given its address), so manager must stay declared above them.
  ProviderTest() : solution(manager.AddSolution(10, L"Run1")), cache(&manager) {
    // The quantities are added before the parser is created at 193 and before ID() asks for their
    // ids at 205.
    solution.AddSupportedReportType(1);
    f = solution.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    solution.AddQuantity(L"S11", ValueState(2, 15, 1));
    solution.AddQuantity(L"Gain", ValueState(1, 15, 1));
    // Lost is known to the solution but no column is pushed for it at 205, so every read of it
    // finds no column and complains.
    solution.AddQuantity(L"Lost", ValueState(1, 15, 1));
    solution.AddQuantity(L"M", ValueState(16, 15, 1));
    parser.reset(dynamic_cast<rep::VersionedQuantityParser*>(
        rep::CreateVersionedQuantityParser(&manager, &user, &cache.GetInfoServer(), Dsd())));
    // One value of F per row: row r holds F = r + 1.
    primary.AppendValues({1, 2, 3});
    ComplexColumn s;
    DoubleColumn gain;
    DoubleMatrixColumn m;
    // Row r, with p = r + 1, holds S11 = (p, -p), Gain = 10p and the same 3 x 2 matrix M; e.g. row
    // 1 gives (2, -2) and 20.
    for (double p : {1.0, 2.0, 3.0}) {
      s.AddValue({p, -p});
      gain.AddValue(p * 10, false);
      m.AppendMatrix({3, 2, {1, 2, 3, 4, 5, 6}});
    }
    sweepCache = std::make_unique<MinorSweepCache>(f, nullptr);
    // Ids and columns pair by position, so the two lists must stay in the same order.
    sweepCache->Update(primary, false, {ID(L"S11"), ID(L"Gain"), ID(L"M")}, {&s, &gain, &m}, L"t");
  }
  static DesignSolutionDefinition Dsd() { return DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)); }
  long ID(const AString& q) { return parser->GetSimValueID(q); }
  // The name space holds only F. The scope installs the parser just for the Value constructor's
  // parse, so later reads go through whatever the provider installs.
  Value Parsed(const AString& text) {
    VariableNameSpace names(1, 1, 0);
    names.AddVariable(f);
    InstalledParserScope installed(parser.get());
    return Value(text, Units::kNoUnit);
  }

  refhost::ReferenceSolutionManager manager;
  refhost::ReferenceSolution& solution;
  rep::OutputVariableMgr user{&manager};
  rep::SimValueDataCache cache;
  std::unique_ptr<rep::VersionedQuantityParser, ParserDeleter> parser;
  Variable* f;
  DoubleColumn primary;
  std::unique_ptr<MinorSweepCache> sweepCache;
};

TEST_F(ProviderTest, ReadsTheRowOfEachQuantityAndRestoresTheParser) {
  // Parsed before any provider exists; the values keep their parse and are read once the provider
  // is in place.
  Value s = Parsed(L"S11*F"), gain = Parsed(L"Gain"), lost = Parsed(L"Lost");
  // Taken before the provider is built and compared at 247 after it is destroyed.
  IValueParser* before = Value::GetValueParser();
  {
    Provider provider(sweepCache.get(), parser.get(), &primary, f);
    for (int row = 0; row < 3; ++row) {
      provider.SetCurrentPrimaryIndex(row, true);
      const double p = row + 1.0;
      // S11*F at row r is (p, -p) * p: row 1 (p = 2) gives (4, -4).
      EXPECT_EQ(AComplex<double>(p * p, -p * p), s.GetComplexValue());
      EXPECT_DOUBLE_EQ(p * 10, gain.GetValue());
    }
    provider.SetCurrentPrimaryIndex(2, false);
    EXPECT_EQ(2, provider.GetCurrentRow()) << "the cache's row for the current value of F";
    provider.SetCurrentPrimaryIndex(1, true);
    // Each read of Lost complains again, so nothing about the missing column is kept between
    // reads.
    for (int read = 0; read < 2; ++read) {
      EXPECT_TRUE(std::isnan(lost.GetValue()));
      EXPECT_SOFT_ASSERT("col");
    }
    // Asked directly for a plain Variable, the provider answers NaN with its own complaint.
    EXPECT_TRUE(std::isnan(provider.GetValue(f)));
    EXPECT_SOFT_ASSERT("!\"Should not be passing me anything other than SimValue2's!\"");
  }
  EXPECT_EQ(before, Value::GetValueParser());
  {
    VariableValues elsewhere;
    elsewhere.SetVariableValue(f, Value(7.0, Units::kNoUnit));
    VariableValuesContext current(elsewhere);
    // No primary column and no variable, so the row must come from the cache and the current
    // variation.
    Provider provider(sweepCache.get(), parser.get(), nullptr, nullptr);
    // F is 7 in the current variation, a value none of the cache's rows hold, so the row becomes
    // -1.
    provider.SetCurrentIndexFromCache();
    EXPECT_EQ(-1, provider.GetCurrentRow());
    EXPECT_TRUE(std::isnan(gain.GetValue())) << "no row for the current variation answers the invalid value";
    EXPECT_SOFT_ASSERT("i<GetCount()");
  }
}

TEST_F(ProviderTest, QuantityRowsReadAsAColumn) {
  Value gain = Parsed(L"Gain"), s = Parsed(L"S11"), lost = Parsed(L"Lost"), m = Parsed(L"M"), x = Parsed(L"F");
  Provider provider(sweepCache.get(), parser.get(), &primary, f);
  std::vector<double> reals;
  // Three rows from row 1: rows 1 and 2 give 20 and 30, row 3 lies past the three-row column.
  ASSERT_TRUE(provider.GetQuantityRows(*gain.GetValueBase(), 1, 3, reals));
  ASSERT_EQ(3u, reals.size());
  EXPECT_EQ(20.0, reals[0]);
  EXPECT_EQ(30.0, reals[1]);
  EXPECT_TRUE(std::isnan(reals[2])) << "past the column's end: the invalid value, as a point there reads";
  EXPECT_SOFT_ASSERT("i<GetCount()");
  std::vector<AComplex<double>> complexes;
  // Starting at -1, the first entry is outside the column and the next two are rows 0 and 1.
  ASSERT_TRUE(provider.GetQuantityRows(*s.GetValueBase(), -1, 3, complexes));
  ASSERT_EQ(3u, complexes.size());
  EXPECT_TRUE(std::isnan(complexes[0].real()));
  EXPECT_SOFT_ASSERT("i<GetCount()");
  EXPECT_EQ(AComplex<double>(1, -1), complexes[1]);
  EXPECT_EQ(AComplex<double>(2, -2), complexes[2]);
  // Left to be read point by point, without a complaint of their own: no column (its reads
  // complain), matrices, a variable, a column of another kind.
  EXPECT_FALSE(provider.GetQuantityRows(*lost.GetValueBase(), 0, 2, reals));
  EXPECT_FALSE(provider.GetQuantityRows(*m.GetValueBase(), 0, 2, reals));
  EXPECT_FALSE(provider.GetQuantityRows(*x.GetValueBase(), 0, 2, reals));
  EXPECT_FALSE(provider.GetQuantityRows(*s.GetValueBase(), 0, 2, reals));
  // Built only so that, as the test expects, the first provider is no longer the installed one,
  // and its GetQuantityRows declines.
  Provider inner(sweepCache.get(), parser.get(), &primary, f);
  EXPECT_FALSE(provider.GetQuantityRows(*gain.GetValueBase(), 0, 2, reals)) << "not the installed parser";
}

TEST_F(ProviderTest, RowsOutsideTheColumnReadInvalidWithTheColumnsComplaint) {
  Value gain = Parsed(L"Gain"), s = Parsed(L"S11"), m = Parsed(L"M");
  Provider provider(sweepCache.get(), parser.get(), &primary, f);
  // Element (0, 0) is set so that M's read at row 2 (305) has an element to give.
  SimValueMatrixContext::SetCurrentRowColForTest(0, 0);
  for (int row : {-1, 3, 1000}) {
    SCOPED_TRACE(row);
    // Each of -1, 3 and 1000 lies outside the three rows.
    provider.SetCurrentPrimaryIndex(row, true);
    EXPECT_TRUE(std::isnan(gain.GetValue()));
    EXPECT_SOFT_ASSERT("i<GetCount()");
    EXPECT_TRUE(std::isnan(s.GetComplexValue().real()));
    EXPECT_SOFT_ASSERT("i<GetCount()");
    EXPECT_TRUE(std::isnan(m.GetValue())) << "no matrix there, so no element";
    // An M read outside the column raises the column's index complaint and then two more, each
    // expected in order.
    EXPECT_SOFT_ASSERT("i<GetCount()");
    EXPECT_SOFT_ASSERT("0");
    EXPECT_SOFT_ASSERT("0");
  }
  provider.SetCurrentPrimaryIndex(2, true);
  EXPECT_DOUBLE_EQ(30.0, gain.GetValue());
  EXPECT_DOUBLE_EQ(1.0, m.GetValue());
  EXPECT_NO_SOFT_ASSERT();
  // The matrix context is static, so it is reset to keep this test's row and column from reaching
  // others.
  SimValueMatrixContext::Reset();
}

TEST_F(ProviderTest, MatrixElementsFollowTheMatrixContext) {
  Value m = Parsed(L"M");
  Provider provider(sweepCache.get(), parser.get(), &primary, f);
  provider.SetCurrentPrimaryIndex(2, true);
  SimValueMatrixContext::SetCurrentRowColForTest(1, 1);
  // M is {1..6} read row by row over 2 columns: element (1, 1) is at 1*2 + 1 = 3, value 4.
  EXPECT_DOUBLE_EQ(4.0, m.GetValue());
  // Row 3 is past M's three rows, so the element is invalid with two complaints.
  SimValueMatrixContext::SetCurrentRowColForTest(3, 0);
  EXPECT_TRUE(std::isnan(m.GetValue()));
  EXPECT_SOFT_ASSERT("0");
  EXPECT_SOFT_ASSERT("0");
  SimValueMatrixContext::Reset();
}

// A walk over the 3 x 2 matrix M goes on past the last element of smaller matrices of every
// kind beside it: they read their invalid value, and nothing is amiss.
TEST_F(ProviderTest, SmallerMatricesReadInvalidPastTheirLastElement) {
  solution.AddQuantity(L"CM", ValueState(17, 15, 1));
  solution.AddQuantity(L"SM", ValueState(18, 15, 1));
  ComplexMatrixColumn cm;
  StringMatrixColumn sm;
  DoubleMatrixColumn m;
  for (int row = 0; row < 3; ++row) {
    // CM and SM hold 1 x 1 matrices and M a 3 x 2 matrix on each row, all in this test's own
    // cache.
    cm.AppendMatrix({1, 1, {{7, -7}}});
    sm.AppendMatrix({1, 1, {L"x"}});
    m.AppendMatrix({3, 2, {1, 2, 3, 4, 5, 6}});
  }
  MinorSweepCache own(f, nullptr);
  own.Update(primary, false, {ID(L"CM"), ID(L"SM"), ID(L"M")}, {&cm, &sm, &m}, L"t");
  Value complexes = Parsed(L"CM"), doubles = Parsed(L"M");
  Provider provider(&own, parser.get(), &primary, f);
  provider.SetCurrentPrimaryIndex(1, true);
  // Puts the matrix iterator on each matrix's first element before any read.
  SimValueMatrixContext::Reset();
  EXPECT_EQ(AComplex<double>(7, -7), complexes.GetComplexValue());
  EXPECT_EQ(AString(L"x"), provider.GetQuantityTextAtCurrentPoint(L"SM"));
  EXPECT_DOUBLE_EQ(1.0, doubles.GetValue());
  // Moves to the next element. M has one, so the walk goes on, while CM and SM are now past their
  // only element.
  ASSERT_TRUE(SimValueMatrixContext::IncrIteratorIfHaveNext());
  const AComplex<double> past = complexes.GetComplexValue();
  EXPECT_TRUE(std::isnan(past.real()) && std::isnan(past.imag()));
  EXPECT_EQ(StringValue::kInvalidValue, provider.GetQuantityTextAtCurrentPoint(L"SM"));
  // The second element of M, read row by row, is (0, 1), value 2.
  EXPECT_DOUBLE_EQ(2.0, doubles.GetValue());
  EXPECT_NO_SOFT_ASSERT();
  SimValueMatrixContext::Reset();
}

// A column pushed in another unit than its quantity's answers in the quantity's unit: a value, a
// complex value, a matrix element and a run of rows alike; one in the quantity's own unit answers
// its own bits.
TEST_F(ProviderTest, AnswersInTheQuantitysOwnUnit) {
  // Both states declare millimetres, while len, z and mz are pushed in metres, so their values are
  // converted: 1 m reads 1000.
  const ValueState real(1, Units::kLength, 1, Units::kMm), complex(2, Units::kLength, 1, Units::kMm);
  solution.AddQuantity(L"Len", real);
  solution.AddQuantity(L"Own", real);
  solution.AddQuantity(L"Z", complex);
  solution.AddQuantity(L"MZ", ValueState(17, Units::kLength, 1, Units::kMm));
  // own is pushed in the quantity's unit and answers p/10 unchanged, compared exactly.
  DoubleColumn len(Units::kMeter), own(Units::kMm);
  ComplexColumn z(Units::kMeter);
  ComplexMatrixColumn mz(Units::kMeter);
  for (double p : {1.0, 2.0, 3.0}) {
    len.AddValue(p, false);
    own.AddValue(p / 10, false);
    z.AddValue({p, -p});
    mz.AppendMatrix({1, 1, {AComplex<double>(p, -p)}});
  }
  MinorSweepCache pushed(f, nullptr);
  pushed.Update(primary, false, {ID(L"Len"), ID(L"Own"), ID(L"Z"), ID(L"MZ")}, {&len, &own, &z, &mz}, L"t");
  Value vLen = Parsed(L"Len"), vOwn = Parsed(L"Own"), vZ = Parsed(L"Z"), vMZ = Parsed(L"MZ");
  Provider provider(&pushed, parser.get(), &primary, f);
  SimValueMatrixContext::Reset();
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    provider.SetCurrentPrimaryIndex(row, true);
    const double p = row + 1.0;
    EXPECT_EQ(1000 * p, vLen.GetValue());
    EXPECT_EQ(p / 10, vOwn.GetValue());
    EXPECT_EQ(AComplex<double>(1000 * p, -1000 * p), vZ.GetComplexValue());
    EXPECT_EQ(AComplex<double>(1000 * p, -1000 * p), vMZ.GetComplexValue());
  }
  std::vector<double> reals;
  ASSERT_TRUE(provider.GetQuantityRows(*vLen.GetValueBase(), 0, 3, reals));
  EXPECT_EQ((std::vector<double>{1000, 2000, 3000}), reals);
  ASSERT_TRUE(provider.GetQuantityRows(*vOwn.GetValueBase(), 0, 3, reals));
  EXPECT_EQ((std::vector<double>{1.0 / 10, 2.0 / 10, 3.0 / 10}), reals);
  std::vector<AComplex<double>> complexes;
  // One row from row 2: (3, -3) in metres becomes (3000, -3000).
  ASSERT_TRUE(provider.GetQuantityRows(*vZ.GetValueBase(), 2, 1, complexes));
  EXPECT_EQ(AComplex<double>(3000, -3000), complexes.at(0));
}

// Quantities given rows of their own read, at each primary index, their own row; where they have
// none, the invalid value of each kind, and no complaint. The rest read the row of the point.
TEST_F(ProviderTest, QuantityRowsOfTheirOwnMapEachPoint) {
  Value gain = Parsed(L"Gain"), s = Parsed(L"S11"), m = Parsed(L"M");
  // Gain reads rows 2, -1, 0 at points 0, 1, 2: point 0 gives 30. M reads no row at point 0 and
  // row 1 at point 1. S11, not in the map, reads the point's own row.
  const std::map<long, std::vector<int>> rows{{ID(L"Gain"), {2, -1, 0}}, {ID(L"M"), {-1, 1, 1}}};
  Provider provider(sweepCache.get(), parser.get(), &primary, f);
  provider.SetQuantityRows(&rows);
  SimValueMatrixContext::SetCurrentRowColForTest(0, 0);
  provider.SetCurrentPrimaryIndex(0, true);
  EXPECT_EQ(30.0, gain.GetValue());
  EXPECT_TRUE(std::isnan(m.GetValue()));
  EXPECT_EQ(AComplex<double>(1, -1), s.GetComplexValue());
  provider.SetCurrentPrimaryIndex(1, true);
  EXPECT_TRUE(std::isnan(gain.GetValue()));
  EXPECT_EQ(1.0, m.GetValue());
  std::vector<double> reals;
  // A quantity with rows of its own is not read as a run of the column.
  EXPECT_FALSE(provider.GetQuantityRows(*gain.GetValueBase(), 0, 3, reals)) << "read point by point";
  EXPECT_NO_SOFT_ASSERT();
  SimValueMatrixContext::Reset();
}

TEST(DatasetContextRestorer, NestedScopesRestoreInOrder) {
  // The stub's answers are never used; only its address is compared.
  struct Context : ISimDatasetValueEvaluationContext {
    int GetCurrentPointIndex() const override { return 0; }
    int GetIndexInsideDataset(const AbstractDynamicDatasetValue*, int) const override { return 0; }
    const AbstractDataset* GetDatasetForPoint(long, int) const override { return nullptr; }
  } outer, inner;
  DoubleSimDatasetValue a(1, nullptr, nullptr);
  ComplexSimDatasetValue b(2, nullptr, nullptr);
  {
    // The null entry in the list is passed through together with the two values.
    SimDatasetValueEvaluationContextRestorer2 first({&a, &b, nullptr}, &outer);
    {
      SimDatasetValueEvaluationContextRestorer2 second({&a, &b}, &inner);
      EXPECT_EQ(&inner, a.GetEvaluationContext());
      EXPECT_EQ(&inner, b.GetEvaluationContext());
    }
    // Leaving the inner scope puts back the context the outer one set, not null.
    EXPECT_EQ(&outer, a.GetEvaluationContext());
  }
  EXPECT_EQ(nullptr, a.GetEvaluationContext());
  EXPECT_EQ(nullptr, b.GetEvaluationContext());
  // An empty list is accepted.
  SimDatasetValueEvaluationContextRestorer2 none(std::vector<AbstractDynamicDatasetValue*>{}, &outer);
}

}  // namespace
