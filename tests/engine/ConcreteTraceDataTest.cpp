/*
 * Tests ConcreteTraceData: its defaults, its setters read back through its interfaces, its block
 * write and read in memory and through files, how damaged blocks are read, the export form of its
 * components, Clone, digital column conversion and out-of-range indices. MakeStored builds a small
 * stored trace, Written writes it to a block and ReadBack reads a block into new data. Damaged
 * inputs are made from a good written block with Without and Replacing. Every test shares the
 * StoredTraceFixture state: Mgr(), the trace definition m_traceID and Trace(), and the owner
 * m_owner with m_reportID.
 */
#include "tracedata/ConcreteTraceData.h"

#include <cstring>

#include "ColumnSamples.h"
#include "RepTest.h"
#include "StoredTraceFixture.h"
#include "orvex/io/BlockFile.h"
#include "orvex/io/LongFileName.h"
#include "orvex/io/NamedValue.h"
#include "orvex/values/Units.h"

namespace {

using reptest::DoubleColumnOf;
using reptest::SameColumn;
using reptest::TextColumnOf;

// A copy of the block without its items of that name.
io::CBlock Without(const io::CBlock& block, const AString& name) {
  // The copy starts from the name alone, and the kept items are appended one by one in their
  // original order.
  io::CBlock out(block.GetName());
  for (size_t i = 0; i < block.GetNumItems(); ++i) {
    // Every item of that name is skipped, whatever its kind, and not only the first.
    if (block.GetItemName(i) == name) continue;
    // An item whose kind is not one of these four cases is not copied.
    switch (block.GetItemKind(i)) {
      case io::CBlock::kBlock: out << *block.GetBlock(i); break;
      case io::CBlock::kNamedValue: out << *block.GetNamedValue(i); break;
      case io::CBlock::kFunc: out << *block.GetFunc(i); break;
      case io::CBlock::kVec: out << *block.GetVec(i); break;
    }
  }
  return out;
}

// The block with its sub-block of that name replaced (appended when missing).
io::CBlock Replacing(const io::CBlock& block, const io::CBlock& sub) {
  // Removing first means the sub-block appears once, now as the last item rather than at its old
  // position.
  io::CBlock out = Without(block, sub.GetName());
  out << sub;
  return out;
}

// Wraps the column's own serialization in a block of the given name, the form in which the reader
// finds named column sub-blocks such as "TxtCol" or "PrimarySweepCol".
io::CBlock ColumnBlock(const AString& name, const Column& column) {
  io::CBlock b(name);
  column.WriteColumn(b);
  return b;
}

// A curve item is a function named by the curve index and holding the variation key, the point
// count and the start row, in that order.
io::CBlock_func CurveItem(const AString& name, const AString& key, unsigned count, unsigned start) {
  io::CBlock_func f(name);
  f << key << count << start;
  return f;
}

class ConcreteTraceDataTest : public reptest::StoredTraceFixture {
protected:
  // Two curves of 3 and 2 points; a double component and one with a text column beside it.
  std::unique_ptr<rep::ConcreteTraceData> MakeStored() {
    // The first component comes from SetDataColumns, and the second is appended directly with its
    // text column.
    auto data = std::make_unique<rep::ConcreteTraceData>(Mgr(), m_traceID);
    data->SetDataColumns({DoubleColumnOf({1, 2, 3, 4, 5}).release()});
    data->GetTraceComponentData().push_back(std::make_unique<rep::TraceComponentData>(
        DoubleColumnOf({10, 20, 30, 40, 50}).release(), TextColumnOf({L"a", L"b", L"c", L"d", L"e"}).release(),
        nullptr));
    // Curve 0 takes rows 0 to 2 and curve 1 rows 3 and 4, so curve 1's offset is 3.
    data->SetCurveInfo(0, 3, L"a=1");
    data->SetCurveInfo(1, 2, L"a=2");
    // One surface holds both curves.
    data->SetSurfaceInfo({2}, {L"b=1"});
    // The sweep restarts with each curve: 1 2 3 for the first, then 1 2.
    data->SetPrimarySweepColumn(DoubleColumnOf({1, 2, 3, 1, 2}, Units::kGHz).release());
    data->SetPrimarySweepName(L"Freq");
    data->SetTraceName(L"Stored S11");
    return data;
  }

  io::CBlock Written(rep::ConcreteTraceData& data) {
    io::CBlock block(data.GetBlockName());
    // The false argument makes the exchange write. ReadBack passes true to read.
    EXPECT_EQ(io::kNoError, data.DoDataExchange(block, false));
    return block;
  }

  // Reads the block into new data; the read status goes to `status`.
  std::unique_ptr<rep::ConcreteTraceData> ReadBack(io::CBlock block, io::ReadError* status = nullptr) {
    // The id starts invalid, so a read that gives back m_traceID shows the definition id is
    // carried by the block.
    auto data = std::make_unique<rep::ConcreteTraceData>(Mgr(), id::invalidID);
    // DoDataExchange takes the block by non-const reference, so each read works on this function's
    // own copy and callers can reuse theirs.
    const io::ReadError read = data->DoDataExchange(block, true);
    // With a status pointer the caller judges the result. Without one, any read error fails the
    // test.
    if (status)
      *status = read;
    else
      EXPECT_EQ(io::kNoError, read);
    return data;
  }
};

}  // namespace

TEST_F(ConcreteTraceDataTest, NewDataIsEmptyAndNeverOutOfDate) {
  rep::ConcreteTraceData data(Mgr(), m_traceID);
  EXPECT_EQ(0u, data.GetNumCurves());
  EXPECT_EQ(0u, data.GetNumSurfaces());
  EXPECT_EQ(0u, data.GetNumComponents());
  EXPECT_FALSE(data.HasData());
  EXPECT_EQ(L"S11", data.GetTraceName());
  // The 77 sentinel shows the getter sets the out value to 0 even when it returns false.
  unsigned type = 77;
  EXPECT_FALSE(data.GetTraceTypeToEnforce(type));
  EXPECT_EQ(0u, type);
  // Both version ids start at 1, and equal ids mean the data is not out of date.
  EXPECT_EQ(1, data.GetVersionIDOfData());
  EXPECT_EQ(1, data.GetCurrentSolutionContextVersionID());
  EXPECT_FALSE(data.IsOutOfDate());
  EXPECT_EQ(static_cast<rep::ITraceDataSweepInfo*>(&data), data.GetTraceDataSweepInfo());
  EXPECT_EQ(nullptr, data.GetSweepColumn());
  EXPECT_EQ(nullptr, data.GetOffsetTimeColumn());
  EXPECT_EQ(L"ConcreteTraceData", data.GetBlockName());
  EXPECT_EQ(&Trace(), data.GetTraceDefinition());

  // Empty data writes a block that reads back whole and empty.
  std::unique_ptr<rep::ConcreteTraceData> read = ReadBack(Written(data));
  EXPECT_EQ(reptest::Describe(data), reptest::Describe(*read));
}

TEST_F(ConcreteTraceDataTest, SettersAnswerThroughTheInterfaces) {
  std::unique_ptr<rep::ConcreteTraceData> data = MakeStored();
  EXPECT_TRUE(data->HasData());
  EXPECT_EQ(2u, data->GetNumCurves());
  EXPECT_EQ(3u, data->GetNumPointsInCurve(0));
  // Curve 1 starts after the 3 points of curve 0.
  EXPECT_EQ(3u, data->GetCurveOffset(1));
  // With these keys the flag makes no difference to the answer.
  EXPECT_EQ(L"a=2", data->GetCurveVariationKey(1, true));
  EXPECT_EQ(L"a=2", data->GetCurveVariationKey(1, false));
  EXPECT_EQ(1u, data->GetNumSurfaces());
  EXPECT_EQ(2u, data->GetNumCurvesInSurface(0));
  EXPECT_EQ(L"b=1", data->GetSurfaceVariationKey(0, true));
  EXPECT_EQ(L"Stored S11", data->GetTraceName());
  EXPECT_EQ(L"Freq", data->GetPrimarySweepName());
  EXPECT_EQ(L"Freq", static_cast<rep::ITraceDataForProduct&>(*data).GetPrimarySweepName());
  // Without expressions of their own the components answer the definition's.
  EXPECT_EQ(L"Freq", data->GetComponentExpression(0));
  EXPECT_EQ(L"dB(S(1,1))", data->GetComponentExpression(1));
  // An expression set on a component then overrides the definition's answer for that component
  // only.
  data->SetComponentExpression(L"mag(S(1,1))", 1);
  EXPECT_EQ(L"mag(S(1,1))", data->GetComponentExpression(1));

  // The return values are pinned by this test: false when a type is set and true when it is
  // cleared.
  EXPECT_FALSE(data->SetTraceTypeToEnforce(true, 3));
  unsigned type = 0;
  EXPECT_TRUE(data->GetTraceTypeToEnforce(type));
  EXPECT_EQ(3u, type);
  EXPECT_TRUE(data->SetTraceTypeToEnforce(false, 0));

  rep::ITraceDataForProduct* product = data->GetTraceDataForProduct();
  // The clone is a new object the caller owns, equal in contents but not the same pointer.
  std::unique_ptr<Column> sweep(product->ClonePrimarySweepColumn());
  EXPECT_NE(data->GetPrimarySweepColumn(), sweep.get());
  EXPECT_TRUE(SameColumn(data->GetPrimarySweepColumn(), sweep.get()));
  // Index 2 is past the two components, so no clone is made.
  EXPECT_EQ(nullptr, product->CloneDataColumn(2));
  reptest::ExpectCurvesWithinColumns(*data);
}

TEST_F(ConcreteTraceDataTest, BlockRoundTripThroughAFileForEveryColumnKind) {
  reptest::TempDir dir;
  // Runs once for each column kind and fill in kFills, building a trace around that column.
  for (const columntest::FillCase& c : columntest::kFills) {
    SCOPED_TRACE(c.why);
    std::unique_ptr<Column> column(Column::CreateColumn(static_cast<val::ParameterType>(c.type), 90));
    c.fill(*column);
    const unsigned rows = static_cast<unsigned>(column->GetCount());
    // At least two rows are needed so both curves below, of 1 and rows - 1 points, are non-empty.
    ASSERT_GE(rows, 2u);
    auto data = std::make_unique<rep::ConcreteTraceData>(Mgr(), m_traceID);
    std::vector<double> sweep(rows);
    for (unsigned i = 0; i < rows; ++i) sweep[i] = i;
    std::vector<AString> texts(rows, L"t");
    data->SetDataColumns({DoubleColumnOf(sweep).release()});
    data->GetTraceComponentData().push_back(
        std::make_unique<rep::TraceComponentData>(column.release(), TextColumnOf(texts).release(), nullptr));
    // Curve 0 is one point and curve 1 the rest. Each of the two surfaces holds one curve.
    data->SetCurveInfo(0, 1, L"v=1");
    data->SetCurveInfo(1, rows - 1, L"v=2");
    data->SetSurfaceInfo({1, 1}, {L"w=1", L"w=2"});
    data->SetPrimarySweepColumn(DoubleColumnOf(sweep, Units::kGHz).release());
    data->SetPrimarySweepName(L"Freq");
    data->SetTraceName(L"Stored");
    // This expression is cleared again before comparing, because the read data cannot have it.
    data->SetComponentExpression(L"X", 0);

    const LongFileName file(AString::FromUtf8(dir.File("stored.txt")));
    // Going through a file covers the text form of the block, not only the in-memory copy.
    ASSERT_EQ(io::kNoError, io::WriteBlockFile(file, Written(*data)));
    io::CBlock fromFile;
    ASSERT_EQ(io::kNoError, io::ReadBlockFile(file, fromFile));
    std::unique_ptr<rep::ConcreteTraceData> read = ReadBack(fromFile);

    // Expressions are not part of the block: the definition's answer after a load.
    data->GetTraceComponentData()[0]->SetExpression(AString());
    EXPECT_EQ(reptest::Describe(*data), reptest::Describe(*read));
    EXPECT_EQ(m_traceID, read->GetTraceDefID());
    EXPECT_EQ(L"Freq", read->GetComponentExpression(0));
    // Index 0 is the sweep-like double column and index 1 the filled column of this case.
    for (unsigned d = 0; d < 2; ++d) EXPECT_TRUE(SameColumn(data->GetDataColumn(d), read->GetDataColumn(d))) << d;
  }
}

// Long columns take the compact base64 form in the file: every bit comes back, NaN payloads too.
TEST_F(ConcreteTraceDataTest, LongColumnsRoundTripThroughAFileBitForBit) {
  // Five thousand rows is long enough for the base64 form, which the byte search below confirms.
  const unsigned rows = 5000;
  std::vector<double> sweep(rows), values(rows);
  auto complexColumn = std::make_unique<ComplexColumn>(90);
  for (unsigned i = 0; i < rows; ++i) {
    sweep[i] = 1e9 + 1e5 * i;
    // Rows 0, 3, 6 and so on take the second pattern plus i, so each of them differs in its low
    // bits. The other rows take the first pattern with a varying multiple added.
    const uint64_t bits = i % 3 ? 0x3FF0000000000000ull + i * 0x9E3779B97F4A7Cull : 0x7FF8000000000000ull + i;
    // memcpy sets the double's bits exactly, with no arithmetic that could change them.
    std::memcpy(&values[i], &bits, sizeof bits);
    // The imaginary part is the negation, which differs from the real part only in its sign bit.
    complexColumn->AddValue({values[i], -values[i]});
  }
  auto data = std::make_unique<rep::ConcreteTraceData>(Mgr(), m_traceID);
  data->SetDataColumns({DoubleColumnOf(values).release(), complexColumn.release()});
  // One curve spans every row. The trace has no text columns.
  data->SetCurveInfo(0, rows, L"v=1");
  data->SetPrimarySweepColumn(DoubleColumnOf(sweep).release());
  data->SetPrimarySweepName(L"Freq");

  reptest::TempDir dir;
  const LongFileName file(AString::FromUtf8(dir.File("stored.txt")));
  ASSERT_EQ(io::kNoError, io::WriteBlockFile(file, Written(*data)));
  // The raw file bytes are searched, since the block API would hide which encoding was used.
  EXPECT_NE(std::string::npos, reptest::ReadFileBytes(dir.File("stored.txt")).find("Values = \"base64:"));
  io::CBlock fromFile;
  ASSERT_EQ(io::kNoError, io::ReadBlockFile(file, fromFile));
  std::unique_ptr<rep::ConcreteTraceData> read = ReadBack(fromFile);
  ASSERT_EQ(1u, read->GetNumCurves());
  ASSERT_EQ(rows, read->GetNumPointsInCurve(0));
  // Compares raw memory rather than values, because NaN never compares equal to itself. The
  // storage is taken from the double column when there is one, otherwise from the complex column.
  auto sameBytes = [](const Column* a, const Column* b, size_t bytes) {
    const void* pa = a->GetDoubleColumn() ? static_cast<const void*>(a->GetDoubleColumn()->GetValues().data())
                                          : static_cast<const void*>(a->GetComplexColumn()->GetValues().data());
    const void* pb = b->GetDoubleColumn() ? static_cast<const void*>(b->GetDoubleColumn()->GetValues().data())
                                          : static_cast<const void*>(b->GetComplexColumn()->GetValues().data());
    return std::memcmp(pa, pb, bytes) == 0;
  };
  ASSERT_TRUE(read->GetDataColumn(0) && read->GetDataColumn(1) && read->GetPrimarySweepColumn());
  EXPECT_TRUE(sameBytes(data->GetDataColumn(0), read->GetDataColumn(0), rows * sizeof(double)));
  ASSERT_TRUE(read->GetDataColumn(1)->GetComplexColumn());
  // A complex row holds two doubles, hence twice the bytes of the real columns.
  EXPECT_TRUE(sameBytes(data->GetDataColumn(1), read->GetDataColumn(1), rows * 2 * sizeof(double)));
  EXPECT_TRUE(sameBytes(data->GetPrimarySweepColumn(), read->GetPrimarySweepColumn(), rows * sizeof(double)));
}

TEST_F(ConcreteTraceDataTest, WhatTheBlockDoesNotHoldComesBackAsTheDefinitionSays) {
  std::unique_ptr<rep::ConcreteTraceData> data = MakeStored();
  // With an empty stored name, the name after a read follows the definition. The rename after the
  // read shows the name is looked up live.
  data->SetTraceName(AString());
  // The enforced type is not written, so after the read the getter reports none.
  data->SetTraceTypeToEnforce(true, 5);
  data->SetComponentExpression(L"Own", 0);
  const io::CBlock block = Written(*data);
  EXPECT_EQ(nullptr, block.FindNamedValue(L"TraceName")) << "an empty name is not written";

  std::unique_ptr<rep::ConcreteTraceData> read = ReadBack(block);
  unsigned type = 0;
  EXPECT_FALSE(read->GetTraceTypeToEnforce(type));
  EXPECT_EQ(L"Freq", read->GetComponentExpression(0));
  Trace().SetName(L"Renamed");
  EXPECT_EQ(L"Renamed", read->GetTraceName());
}

TEST_F(ConcreteTraceDataTest, WithoutPrimarySweepNothingIsWrittenAndNothingIsMissed) {
  // MakeStored sets a sweep, so it is removed here to test its absence.
  std::unique_ptr<rep::ConcreteTraceData> data = MakeStored();
  data->SetPrimarySweepColumn(nullptr);
  const io::CBlock block = Written(*data);
  EXPECT_EQ(nullptr, block.FindBlock(L"PrimarySweepInfo"));
  // A missing sweep block is no read error, and the curves still come back.
  std::unique_ptr<rep::ConcreteTraceData> read = ReadBack(block);
  EXPECT_EQ(nullptr, read->GetPrimarySweepColumn());
  EXPECT_EQ(AString(), read->GetPrimarySweepName());
  EXPECT_EQ(2u, read->GetNumCurves());
}

TEST_F(ConcreteTraceDataTest, DamagedBlocksGiveReadErrorsAndNoReadOutOfRange) {
  std::unique_ptr<rep::ConcreteTraceData> source = MakeStored();
  const io::CBlock good = Written(*source);
  // Taken from the good block so that damaged column sets can reuse its intact column blocks.
  const io::CBlock& cols = *good.FindBlock(L"ColsBlock");

  struct Case {
    const char* why;
    io::CBlock block;
    io::ReadError status;
    // The assertion member is the text of a soft assert that this case must raise.
    std::string expected;  // the lines of Describe that must be there
    const char* assertion = nullptr;
  };
  // The curves are named 0, 1 and 3, skipping 2. Going by the expected text, curve 1 is still
  // read.
  io::CBlock curves013(L"CurvesInfo");
  curves013 << CurveItem(L"0", L"a", 1, 0) << CurveItem(L"1", L"b", 1, 1) << CurveItem(L"3", L"c", 1, 2);
  io::CBlock curveNoFunc(L"CurvesInfo");
  // Item "1" is a block, not a function.
  curveNoFunc << CurveItem(L"0", L"a", 1, 0) << io::CBlock(L"1");
  io::CBlock curvesTooLong(L"CurvesInfo");
  // The second curve asks for 9 points from row 3, past the five rows.
  curvesTooLong << CurveItem(L"0", L"a", 3, 0) << CurveItem(L"1", L"b", 9, 3);
  io::CBlock curvesOverlap(L"CurvesInfo");
  // The second curve starts at row 1, inside the first.
  curvesOverlap << CurveItem(L"0", L"a", 3, 0) << CurveItem(L"1", L"b", 2, 1);
  io::CBlock colsBadFirst(L"ColsBlock");
  {
    // This column block has a type but no count and no values.
    io::CBlock broken(L"0");
    broken << io::CBlock_named_value(L"ColumnType", io::CBlock_value(1));
    // Block "1" is copied intact from the good block, so only column 0 is damaged.
    colsBadFirst << broken << *cols.GetBlock(1);
  }
  io::CBlock colsMisnumbered(L"ColsBlock");
  // The column blocks are named 0 and 2, leaving a gap at 1.
  colsMisnumbered << *cols.GetBlock(0);
  {
    io::CBlock two = *cols.GetBlock(1);
    two.SetName(L"2");
    colsMisnumbered << two;
  }
  io::CBlock colsTextNotText(L"ColsBlock");
  {
    io::CBlock one = ColumnBlock(L"1", *DoubleColumnOf({10, 20, 30, 40, 50}));
    // The block under the text name holds doubles.
    one << ColumnBlock(L"TxtCol", *DoubleColumnOf({1, 2, 3, 4, 5}));
    colsTextNotText << *cols.GetBlock(0) << one;
  }
  io::CBlock colsShortText(L"ColsBlock");
  {
    io::CBlock one = ColumnBlock(L"1", *DoubleColumnOf({10, 20, 30, 40, 50}));
    // Four texts against five data rows.
    one << ColumnBlock(L"TxtCol", *TextColumnOf({L"a", L"b", L"c", L"d"}));
    colsShortText << *cols.GetBlock(0) << one;
  }
  io::CBlock sweepNoName(L"PrimarySweepInfo");
  // A column without the sweep name.
  sweepNoName << ColumnBlock(L"PrimarySweepCol", *source->GetPrimarySweepColumn());
  io::CBlock sweepNoColumn(L"PrimarySweepInfo");
  // A name without the sweep column.
  sweepNoColumn << io::NamedValue(L"PrimarySweepName", AString(L"Freq"));
  io::CBlock sweepDamaged(L"PrimarySweepInfo");
  {
    io::CBlock column(L"PrimarySweepCol");
    column << io::CBlock_named_value(L"ColumnType", io::CBlock_value(1));  // no count, no values
    sweepDamaged << io::NamedValue(L"PrimarySweepName", AString(L"Freq")) << column;
  }
  io::CBlock sweepShort(L"PrimarySweepInfo");
  // Four sweep rows against five curve points.
  sweepShort << io::NamedValue(L"PrimarySweepName", AString(L"Freq"))
             << ColumnBlock(L"PrimarySweepCol", *DoubleColumnOf({1, 2, 3, 4}));
  // Surface counts of 1 and 2 ask for three curves where there are two.
  io::CBlock_vec surfaceCounts(L"SurfsInfo");
  surfaceCounts << 1u << 2u;
  io::CBlock_vec surfaceNames(L"SurfNames");
  surfaceNames << AString(L"s1") << AString(L"s2");
  // The names vector holds a number instead of text.
  io::CBlock_vec namesNotText(L"SurfNames");
  namesNotText << 4u;

  // Each case gives the status to compare with the read's, a piece of the Describe text that must
  // survive, and optionally the soft assert it must raise.
  Case cases[] = {
      {"no curves", Without(good, L"CurvesInfo"), -1, "component 1", "block.Found()"},
      {"curves 0, 1, 3", Replacing(good, curves013), -1, "curve 1: 1 from 1 \"b\"\n"},
      {"curve item that is no function", Replacing(good, curveNoFunc), -1, "curve 0: 1 from 0 \"a\"\n", "curveFunc"},
      {"curve beyond the columns", Replacing(good, curvesTooLong), -1, "curve 0: 3 from 0 \"a\"\n"},
      {"overlapping curves", Replacing(good, curvesOverlap), -1, "curve 0: 3 from 0 \"a\"\n"},
      {"no columns", Without(good, L"ColsBlock"), -1, "curve 1: 2 from 3", "block.Found()"},
      {"first column unreadable", Replacing(good, colsBadFirst), 1, "surface 0: 2 \"b=1\"\nsweep"},
      {"column blocks 0, 2", Replacing(good, colsMisnumbered), -1, "component 0 \"Freq\": 1/90/5"},
      {"text column that is no text", Replacing(good, colsTextNotText), 1, "text none\nsweep"},
      {"text column shorter than the data", Replacing(good, colsShortText), -1, "curve 0: 3 from 0"},
      {"surfaces without names", Without(good, L"SurfNames"), -1, "curve 1"},
      {"surfaces with more curves than there are", Without(Without(good, L"SurfsInfo"), L"SurfNames") << surfaceCounts
                                                                                                      << surfaceNames,
       -1, "curve 1"},
      {"surface name that is no text", Without(good, L"SurfNames") << namesNotText, 1, "curve 1"},
      {"primary sweep without name", Replacing(good, sweepNoName), -1, "sweep \"\": 1/113/5",
       "!\"Primary block exists, but no name?!\""},
      {"primary sweep without column", Replacing(good, sweepNoColumn), -1, "sweep \"\": none",
       "!\"Primary block exists, but no column?!\""},
      {"primary sweep column that cannot be made", Replacing(good, sweepDamaged), -1, "sweep \"\": none"},
      {"primary sweep shorter than the curves", Replacing(good, sweepShort), -1, "curve 0: 3 from 0"},
  };
  // Every case must leave its curves within its columns, whatever was damaged.
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    io::ReadError status = io::kNoError;
    std::unique_ptr<rep::ConcreteTraceData> read = ReadBack(c.block, &status);
    EXPECT_EQ(c.status, status);
    const std::string described = reptest::Describe(*read);
    EXPECT_NE(std::string::npos, described.find(c.expected)) << described;
    reptest::ExpectCurvesWithinColumns(*read);
    if (c.assertion) {
      // The expected soft assert is checked first, then no other may be pending.
      EXPECT_SOFT_ASSERT(c.assertion);
    }
    EXPECT_NO_SOFT_ASSERT();
  }
}

// A column that cannot be made costs its component and every one after it: none of them may take
// another component's place, where its values would show under another expression. The read says
// so, and what was kept is saved clean.
TEST_F(ConcreteTraceDataTest, AColumnThatDoesNotReadMovesNoOtherColumn) {
  rep::ConcreteTraceData source(Mgr(), m_traceID);
  // Two components of three rows each, with no text columns.
  source.SetDataColumns({DoubleColumnOf({10, 20, 30}).release(), DoubleColumnOf({40, 50, 60}).release()});
  source.SetCurveInfo(0, 3, L"a=1");
  source.SetPrimarySweepColumn(DoubleColumnOf({1, 2, 3}).release());
  source.SetPrimarySweepName(L"Freq");
  // The block is turned into text so damage can be applied as an edit to the stored form.
  const AString text = io::BlockToText(Written(source));

  struct Case {
    const char* why;
    const wchar_t* values;  // of the column damaged
    const wchar_t* key;
    const wchar_t* value;
    unsigned kept;  // components kept, each its own
  };
  // Damaging the first column loses both components. Damaging the second keeps only the first.
  const Case cases[] = {
      {"first column of an unknown kind", L"10 20 30", L"ColumnType", L"9999", 0},
      {"first column of a negative count", L"10 20 30", L"ColumnCount", L"-3", 0},
      {"first column of a count past its values", L"10 20 30", L"ColumnCount", L"1000000000", 0},
      {"second column of an unknown kind", L"40 50 60", L"ColumnType", L"9999", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The damaged column is found by its values text, and its key is set to the new value.
    // ASSERT_NE proves the edit landed.
    const AString damaged = reptest::WithColumnValue(text, c.values, c.key, c.value);
    ASSERT_NE(text, damaged);
    io::CBlock block;
    ASSERT_TRUE(io::BlockFromText(damaged, block));
    io::ReadError status = io::kNoError;
    std::unique_ptr<rep::ConcreteTraceData> read = ReadBack(block, &status);
    EXPECT_EQ(io::kConversionFailed, status);
    auto expectOwnColumns = [&](rep::ConcreteTraceData& data) {
      ASSERT_EQ(c.kept, data.GetNumComponents()) << reptest::Describe(data);
      for (unsigned d = 0; d < c.kept; ++d)
        EXPECT_TRUE(SameColumn(source.GetDataColumn(d), data.GetDataColumn(d))) << d;
      reptest::ExpectCurvesWithinColumns(data);
    };
    expectOwnColumns(*read);

    // Writing the partial data and reading it again must give no error, since ReadBack is called
    // without a status here.
    std::unique_ptr<rep::ConcreteTraceData> again = ReadBack(Written(*read));
    expectOwnColumns(*again);
  }
}

TEST_F(ConcreteTraceDataTest, ComponentsOfTheExportFormReadBack) {
  std::unique_ptr<rep::ConcreteTraceData> source = MakeStored();
  source->SetComponentExpression(L"Own", 0);
  io::CBlock components(L"TraceComponents");
  ASSERT_TRUE(source->WriteComponentsToBlock(components));

  rep::ConcreteTraceData read(Mgr(), m_traceID);
  // The reader starts with one column of its own. The count of 2 below shows that reading replaced
  // it rather than adding to it.
  read.SetDataColumns({DoubleColumnOf({7}).release()});
  ASSERT_TRUE(read.ReadComponentsFromBlock(components));
  ASSERT_EQ(2u, read.GetNumComponents());
  // The writer stores the definition's expressions, and they are kept as the components' own.
  EXPECT_EQ(L"Freq", read.GetTraceComponentData()[0]->GetExpression());
  EXPECT_EQ(L"dB(S(1,1))", read.GetTraceComponentData()[1]->GetExpression());
  for (unsigned d = 0; d < 2; ++d) {
    EXPECT_TRUE(SameColumn(source->GetDataColumn(d), read.GetDataColumn(d))) << d;
    EXPECT_TRUE(SameColumn(source->GetTextColumn(d), read.GetTextColumn(d))) << d;
  }
}

TEST_F(ConcreteTraceDataTest, DamagedComponentBlocksOfTheExportForm) {
  // Builds a component block holding an expression and, when given, a data column and a text
  // column under their reader names.
  auto component = [](const AString& name, const AString& expr, const Column* data, const Column* text) {
    io::CBlock b(name);
    b << io::NamedValue(L"TraceCompExpr", expr);
    if (data) b << ColumnBlock(L"TraceDataCol", *data);
    if (text) b << ColumnBlock(L"TextDataCol", *text);
    return b;
  };
  std::unique_ptr<Column> x = DoubleColumnOf({1, 2});
  std::unique_ptr<Column> y = DoubleColumnOf({3, 4});
  std::unique_ptr<Column> t = TextColumnOf({L"p", L"q"});
  struct Case {
    const char* why;
    io::CBlock parent;
    bool answer;
    std::vector<AString> expressions;
    std::vector<const char*> assertions;
  };
  // The numbered blocks sit directly in the parent, with no TraceDataComps block between.
  io::CBlock direct(L"TraceComponents");
  direct << component(L"0", L"x", x.get(), nullptr) << component(L"1", L"y", y.get(), t.get());
  io::CBlock emptyComps(L"TraceComponents");
  emptyComps << io::CBlock(L"TraceDataComps");
  io::CBlock misnumbered(L"TraceComponents");
  {
    io::CBlock comps(L"TraceDataComps");
    // Blocks are named 0, 5 and 2. The expected result keeps x and z, so block 5 is skipped and
    // block 2 is still read.
    comps << component(L"0", L"x", x.get(), nullptr) << component(L"5", L"y", y.get(), nullptr)
          << component(L"2", L"z", y.get(), nullptr);
    misnumbered << comps;
  }
  io::CBlock noData(L"TraceComponents");
  {
    io::CBlock comps(L"TraceDataComps");
    // Component 0 has no data column.
    comps << component(L"0", L"x", nullptr, nullptr) << component(L"1", L"y", y.get(), nullptr);
    noData << comps;
  }
  io::CBlock textNotText(L"TraceComponents");
  {
    io::CBlock comps(L"TraceDataComps");
    // The text column holds doubles.
    comps << component(L"0", L"x", x.get(), y.get());
    textNotText << comps;
  }
  io::CBlock damaged(L"Damaged");
  // This one damaged block is renamed before each use. Each << takes it under the name it has at
  // that moment.
  damaged << io::CBlock_named_value(L"ColumnType", io::CBlock_value(1));  // no count, no values
  io::CBlock damagedData(L"TraceComponents");
  {
    io::CBlock first = component(L"0", L"x", nullptr, nullptr);
    damaged.SetName(L"TraceDataCol");
    first << damaged;
    damagedData << first << component(L"1", L"y", y.get(), nullptr);
  }
  io::CBlock damagedText(L"TraceComponents");
  {
    io::CBlock first = component(L"0", L"x", x.get(), nullptr);
    damaged.SetName(L"TextDataCol");
    first << damaged;
    damagedText << first;
  }
  io::CBlock nothing(L"TraceComponents");
  // The parent holds only a named value.
  nothing << io::NamedValue(L"Other", 1);

  // Each case gives the boolean result, the expressions of the components read in order, and the
  // soft asserts to expect in order.
  Case cases[] = {
      {"numbered blocks directly in the parent", direct, true, {L"x", L"y"}, {}},
      {"empty TraceDataComps: a trace without components", emptyComps, true, {}, {}},
      {"empty parent: a trace without components", io::CBlock(L"TraceComponents"), true, {}, {}},
      {"misnumbered block skipped, the next still counted", misnumbered, false, {L"x", L"z"}, {}},
      {"component without data column", noData, false, {L"y"}, {"col"}},
      {"data column that cannot be made", damagedData, false, {L"y"}, {"col", "col"}},
      {"text column that is no text", textNotText, false, {L"x"}, {}},
      {"text column that cannot be made", damagedText, false, {L"x"}, {"col"}},
      {"an item that is no block", nothing, false, {}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    rep::ConcreteTraceData read(Mgr(), m_traceID);
    // In the cases expecting no components, this starting column must be gone after the read.
    read.SetDataColumns({DoubleColumnOf({7}).release()});
    EXPECT_EQ(c.answer, read.ReadComponentsFromBlock(c.parent));
    std::vector<AString> expressions;
    for (const auto& comp : read.GetTraceComponentData()) expressions.push_back(comp->GetExpression());
    EXPECT_EQ(c.expressions, expressions);
    // Found() is set on the parent in every case, whether or not the read succeeded.
    EXPECT_TRUE(c.parent.Found());
    for (const char* assertion : c.assertions) EXPECT_SOFT_ASSERT(assertion);
    EXPECT_NO_SOFT_ASSERT();
  }
}

TEST_F(ConcreteTraceDataTest, CloneIsDeepAndIndependent) {
  std::unique_ptr<rep::ConcreteTraceData> source = MakeStored();
  source->SetComponentExpression(L"Own", 0);
  source->SetTraceTypeToEnforce(true, 4);
  std::unique_ptr<rep::ConcreteTraceData> copy(source->Clone());
  const std::string before = reptest::Describe(*source);
  EXPECT_EQ(before, reptest::Describe(*copy));
  EXPECT_EQ(source->GetTraceDefID(), copy->GetTraceDefID());
  for (unsigned d = 0; d < 2; ++d) {
    // Different pointers for every column show the clone is deep.
    EXPECT_NE(source->GetDataColumn(d), copy->GetDataColumn(d));
    if (source->GetTextColumn(d)) {
      EXPECT_NE(source->GetTextColumn(d), copy->GetTextColumn(d));
    }
  }
  EXPECT_NE(source->GetPrimarySweepColumn(), copy->GetPrimarySweepColumn());

  // Every part of the source is changed and then destroyed, and the copy's description must stay
  // as it was.
  source->GetDataColumn(0)->GetDoubleColumn()->GetValues()[0] = -1;
  source->GetTextColumn(1)->GetTextColumn()->GetValues()[0] = L"changed";
  source->SetComponentExpression(L"Changed", 0);
  source->SetCurveInfo(0, 5, L"changed");
  source->SetSurfaceInfo({}, {});
  source->SetTraceTypeToEnforce(false, 0);
  source->SetPrimarySweepName(L"Changed");
  source.reset();
  EXPECT_EQ(before, reptest::Describe(*copy));
}

TEST_F(ConcreteTraceDataTest, DigitalColumnsBecomeDoublesUnlessTheReportKeepsThem) {
  auto makeDigital = [this] {
    auto data = std::make_unique<rep::ConcreteTraceData>(Mgr(), m_traceID);
    std::vector<Column*> columns;
    // Five columns with one invalid value each. The first three get real values below.
    for (int type : {13, 14, 15, 1, 9}) {
      Column* c = Column::CreateColumn(static_cast<val::ParameterType>(type), 90);
      c->AppendInvalidValues(1);
      columns.push_back(c);
    }
    columns[0]->GetIntColumn()->GetValues()[0] = -5;
    // A char above 127. The converted value below is expected to be 200, so the byte is read
    // unsigned.
    columns[1]->GetCharColumn()->GetValues()[0] = static_cast<char>(200);
    columns[2]->GetEnumColumn()->GetValues()[0] = 3;
    data->SetDataColumns(columns);
    return data;
  };
  auto types = [](const rep::ConcreteTraceData& data) {
    std::vector<int> out;
    for (unsigned d = 0; d < data.GetNumComponents(); ++d) out.push_back(data.GetDataColumn(d)->GetParameterType());
    return out;
  };

  // While the report keeps digital columns, conversion changes no type.
  m_owner.SetReportKeepsDigitalColumns(m_reportID, true);
  std::unique_ptr<rep::ConcreteTraceData> kept = makeDigital();
  kept->ConvertDigitalColumnsToDouble();
  EXPECT_EQ((std::vector<int>{13, 14, 15, 1, 9}), types(*kept));

  m_owner.SetReportKeepsDigitalColumns(m_reportID, false);
  std::unique_ptr<rep::ConcreteTraceData> converted = makeDigital();
  converted->ConvertDigitalColumnsToDouble();
  // Only the first three columns change type. The last two keep theirs.
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 9}), types(*converted));
  EXPECT_EQ(-5.0, converted->GetDataColumn(0)->GetDoubleColumn()->GetValues()[0]);
  EXPECT_EQ(200.0, converted->GetDataColumn(1)->GetDoubleColumn()->GetValues()[0]);
  EXPECT_EQ(3.0, converted->GetDataColumn(2)->GetDoubleColumn()->GetValues()[0]);
  // A converted column is expected to be file-managed.
  EXPECT_TRUE(converted->GetDataColumn(0)->IsFileManaged());

  // Data of a trace that no report holds: the owner is asked for no report, and answers no.
  auto orphan = std::make_unique<rep::ConcreteTraceData>(Mgr(), 9999);
  orphan->SetDataColumns({Column::CreateColumn(static_cast<val::ParameterType>(13), 90)});
  orphan->ConvertDigitalColumnsToDouble();
  EXPECT_EQ(1, orphan->GetDataColumn(0)->GetParameterType());

  // A digital column that cannot be converted is kept rather than lost.
  auto unknown = std::make_unique<reptest::UnknownDigitalColumn>();
  unknown->GetValues() = {4};
  const Column* held = unknown.get();
  converted->SetDataColumns({unknown.release()});
  converted->ConvertDigitalColumnsToDouble();
  EXPECT_SOFT_ASSERT("0");
  EXPECT_EQ(held, converted->GetDataColumn(0));
}

TEST_F(ConcreteTraceDataTest, BadIndicesAreReportedAndNotRead) {
  std::unique_ptr<rep::ConcreteTraceData> data = MakeStored();
  // Each bad index gives zero, an empty text or null, and raises the soft assert that follows it.
  EXPECT_EQ(0u, data->GetNumPointsInCurve(2));
  EXPECT_SOFT_ASSERT("curveIndex>=0 && curveIndex<mNumPointsInCurve.size()");
  EXPECT_EQ(0u, data->GetCurveOffset(5));
  EXPECT_SOFT_ASSERT("curveIndex>=0 && curveIndex<mNumPointsInCurve.size()");
  EXPECT_EQ(AString(), data->GetCurveVariationKey(2, true));
  EXPECT_SOFT_ASSERT("curveIndex>=0 && curveIndex<mNumPointsInCurve.size()");
  EXPECT_EQ(0u, data->GetNumCurvesInSurface(1));
  EXPECT_SOFT_ASSERT("0");
  EXPECT_EQ(AString(), data->GetSurfaceVariationKey(1, true));
  EXPECT_SOFT_ASSERT("0");
  EXPECT_EQ(AString(), data->GetComponentExpression(2));
  EXPECT_SOFT_ASSERT("dimensionIndex < tcDataVec.size()");
  // Setting an expression at a bad index and setting an empty expression are both refused with a
  // soft assert.
  data->SetComponentExpression(L"x", 2);
  EXPECT_SOFT_ASSERT("dimensionIndex < tcDataVec.size()");
  data->SetComponentExpression(AString(), 0);
  EXPECT_SOFT_ASSERT("expr.empty() == false");
  EXPECT_EQ(nullptr, data->GetDataColumn(2));
  EXPECT_SOFT_ASSERT("dimensionIndex>=0 && dimensionIndex<mTraceComponentData.size()");
  // The text and interpolation getters give null at index 2, with no soft assert expected here.
  EXPECT_EQ(nullptr, data->GetTextColumn(2));
  EXPECT_EQ(nullptr, data->GetInterpColumn(2));

  // Surfaces set with fewer names than counts: the key is not read past the names.
  data->SetSurfaceInfo({1, 1}, {L"only"});
  EXPECT_EQ(1u, data->GetNumCurvesInSurface(1));
  EXPECT_EQ(AString(), data->GetSurfaceVariationKey(1, true));
  EXPECT_SOFT_ASSERT("0");
}

TEST_F(ConcreteTraceDataTest, MissingDefinitionOrComponentGivesEmptyTexts) {
  // Without a definition, the name and the component expressions come back empty.
  rep::ConcreteTraceData orphan(Mgr(), 9999);
  orphan.SetDataColumns({DoubleColumnOf({1}).release()});
  EXPECT_EQ(nullptr, orphan.GetTraceDefinition());
  EXPECT_EQ(AString(), orphan.GetTraceName());
  EXPECT_EQ(AString(), orphan.GetComponentExpression(0));
  orphan.SetComponentExpression(L"own", 0);
  io::CBlock orphanComponents(L"TraceComponents");
  // The own expression is written and read back when there is no definition to take it from.
  ASSERT_TRUE(orphan.WriteComponentsToBlock(orphanComponents)) << "without a definition the own expression is written";
  rep::ConcreteTraceData orphanRead(Mgr(), 9999);
  ASSERT_TRUE(orphanRead.ReadComponentsFromBlock(orphanComponents));
  EXPECT_EQ(L"own", orphanRead.GetComponentExpression(0));

  rep::ConcreteTraceData wide(Mgr(), m_traceID);
  // Three components against a definition of two: index 2 has no expression, yet the components
  // still write.
  wide.SetDataColumns({DoubleColumnOf({1}).release(), DoubleColumnOf({2}).release(), DoubleColumnOf({3}).release()});
  EXPECT_EQ(AString(), wide.GetComponentExpression(2)) << "the definition has two components";
  io::CBlock parent(L"TraceComponents");
  ASSERT_TRUE(wide.WriteComponentsToBlock(parent));
}
