/*
 * Tests how columns feed their values into expression evaluation. A variable linked to a column
 * follows the column's current row, and a matrix column loads its current row into a registered
 * value base. AppendFrom copies across units or maps through a function. SimValueMatrixContext
 * walks the elements of the largest registered matrix in row-major order, and DatasetKey equality
 * decides which points share a dataset. SimValueMatrixContext keeps static state that outlives a
 * test, so the tests that walk it reset it before and after.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "RepTest.h"
#include "orvex/values/Dataset.h"
#include "orvex/values/Function.h"
#include "orvex/values/MatrixValue.h"
#include "orvex/values/Value.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableNameSpace.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/LinkVariableToColumnContext.h"
#include "postorvex/datasets/DatasetKey.h"
#include "postorvex/columns/SimValueMatrixContext.h"

namespace {

const Units::FullUnitType kGHz = 113;  // as the sweep tests use it

// While the link lives, F reads freq's current row, so F*2 at row 1 (value 2.0) gives 4.0 and at
// row 2 (value 3.0) gives 6.0. Row 7 lies past the three held values, so the result is NaN.
TEST(ColumnCurrentValue, LinkedVariableReadsTheCurrentRow) {
  DoubleColumn freq(kGHz);
  freq.AppendValues({1.0, 2.0, 3.0});
  Variable f(L"F", kGHz);
  VariableNameSpace names(0, 1, 0);
  names.AddVariable(&f);
  {
    LinkVariableToColumnContext link(freq, &f);
    freq.SetValue(1);
    Value v(L"F*2", kGHz);
    EXPECT_DOUBLE_EQ(4.0, v.GetValue());
    freq.SetValue(2);
    EXPECT_DOUBLE_EQ(6.0, v.GetValue());
    freq.SetValue(7);
    EXPECT_TRUE(std::isnan(v.GetValue())) << "a row outside the column gives no value";
  }
  // Once the link's scope ends the depth is back to 0, so the context removes everything it pushed
  // onto the variable.
  EXPECT_EQ(0u, f.GetCurrentValueDepth());
  {
    // Linking a null variable must not crash, but it raises a soft assert whose text contains
    // "variable", checked just below.
    LinkVariableToColumnContext none(freq, nullptr);
  }
  EXPECT_SOFT_ASSERT("variable");
}

TEST(ColumnCurrentValue, MatrixRowLoadsIntoTheValueBase) {
  ComplexMatrixColumn column(Units::kNoUnit);
  // Each matrix is given as rows, cols, elements, so row 0 is 1x2 and row 1 is 2x1. Loading row 1
  // gives 2 rows with element (1,0) equal to 4-1i, and loading row 0 gives 2 columns.
  column.AppendMatrix({1, 2, {{1, 1}, {2, 0}}});
  column.AppendMatrix({2, 1, {{3, 0}, {4, -1}}});
  ComplexMatrixValue value(Units::kNoUnit);
  column.SetValueBase(&value);
  column.SetValue(1);
  EXPECT_EQ(2, value.GetNumRows());
  EXPECT_EQ(AComplex<double>(4, -1), value.GetElement(1, 0));
  column.SetValue(0);
  EXPECT_EQ(2, value.GetNumCols());
  column.ClearValueBase();
  // The value keeps the 1x2 shape from row 0, because with no value base SetValue(1) loads
  // nothing.
  column.SetValue(1);
  EXPECT_EQ(1, value.GetNumRows()) << "without a value base nothing is loaded";
}

TEST(ColumnCurrentValue, AppendFromCopiesConvertsOrMaps) {
  DoubleColumn hz(Units::kNoUnit);
  DoubleColumn ghz(kGHz);
  ghz.AppendValues({1.5, 2.0});
  ghz.AppendInvalidValues(1);
  // With no function, a column of the same kind in another unit is converted: 1.5 in kGHz arrives
  // as 1.5e9. The invalid third row stays invalid.
  EXPECT_TRUE(hz.AppendFrom(ghz, nullptr));
  ASSERT_EQ(3u, hz.GetCount());
  EXPECT_DOUBLE_EQ(1.5e9, hz.GetValues()[0]);
  EXPECT_TRUE(hz.IsInvalidAt(2));

  ComplexColumn s(Units::kNoUnit);
  s.AddValue({3, 4});
  s.AddValue({0, 1});
  DoubleColumn mag(Units::kNoUnit);
  // The function maps each complex value: |3+4i| is 5 and |0+1i| is 1. Without a function a column
  // of another kind is refused, and nothing is appended, so the count stays 2.
  EXPECT_TRUE(mag.AppendFrom(s, Function::Find(L"mag")));
  EXPECT_EQ(std::vector<double>({5.0, 1.0}), mag.GetValues());
  EXPECT_FALSE(mag.AppendFrom(s, nullptr)) << "another kind without a function";
  EXPECT_EQ(2u, mag.GetCount());

  std::vector<Value> values;
  // Extraction yields one Value per row: a valid row gives a constant, and an invalid row gives an
  // empty value.
  ColumnValueExtractionVisitor::GetColumnValues(ghz, values);
  ASSERT_EQ(3u, values.size());
  EXPECT_DOUBLE_EQ(2.0, values[1].GetValue());
  EXPECT_TRUE(values[1].IsConstant());
  EXPECT_TRUE(values[2].IsEmpty());
}

// After Reset nothing is registered, so the walk has one position. The 2x2 registered by
// GetCurrentRowCol then stretches it to 4 positions, ending at (1,1). Position (1,1) of a 3x2
// matrix is element 1*2+1=3, which holds 4.0. Row 3 lies outside its 3 rows, which gives NaN.
TEST(SimValueMatrixContext, WalksTheLargestShapeRowMajor) {
  int r = -1, c = -1, rows = 1;
  SimValueMatrixContext::Reset();
  EXPECT_FALSE(SimValueMatrixContext::IncrIteratorIfHaveNext()) << "a scalar evaluation yields one row";
  SimValueMatrixContext::GetCurrentRowCol(2, 2, r, c);
  while (SimValueMatrixContext::IncrIteratorIfHaveNext()) ++rows;
  EXPECT_EQ(4, rows);
  SimValueMatrixContext::GetCurrentRowCol(2, 2, r, c);
  EXPECT_EQ(1, r);
  EXPECT_EQ(1, c);

  DoubleMatrixValue m(Units::kNoUnit);
  m.SetMatrix(3, 2, {1, 2, 3, 4, 5, 6});
  SimValueMatrixContext::SetCurrentRowColForTest(1, 1);
  SimValueMatrixContext::GetCurrentRowCol(3, 2, r, c);
  m.SetCurrentElement(r, c);
  EXPECT_DOUBLE_EQ(4.0, m.GetValue());
  SimValueMatrixContext::SetCurrentRowColForTest(3, 0);
  SimValueMatrixContext::GetCurrentRowCol(3, 2, r, c);
  m.SetCurrentElement(r, c);
  EXPECT_TRUE(std::isnan(m.GetValue()));
  SimValueMatrixContext::Reset();
}

// Matrices registered at the first position: the walk has as many positions as the largest has
// elements (one when none has any), and each matrix reads its own row-major element there.
TEST(SimValueMatrixContext, WalksTheElementsOfTheLargestMatrix) {
  // The cases table gives the expected positions per case. 40x1 beside 1x40 gives 40 positions,
  // and 1x3 before 2x2 gives 4, so a larger matrix registered later still sets the length. Any
  // zero dimension gives no elements and one position, even beside the largest int.
  struct Shape {
    int rows, cols;
  };
  struct Case {
    const char* why;
    std::vector<Shape> shapes;
    long positions;
  };
  const Case cases[] = {
      {"no matrix", {}, 1},
      {"empty shapes", {{40, 0}, {0, 40}, {0, 0}}, 1},
      {"an empty shape beside one element", {{1000, 0}, {1, 1}}, 1},
      {"a column beside a row", {{40, 1}, {1, 40}}, 40},
      {"one shape", {{2, 3}, {2, 3}}, 6},
      {"a shorter matrix first", {{1, 3}, {2, 2}}, 4},
      {"the largest dimensions of an empty shape", {{2147483647, 0}, {0, 2147483647}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SimValueMatrixContext::Reset();
    long position = 0;
    // The do-while checks the first position before IncrIteratorIfHaveNext decides whether any
    // further position exists.
    do {
      for (const Shape& shape : c.shapes) {
        int r = -1, c2 = -1;
        const bool walked = SimValueMatrixContext::GetCurrentRowCol(shape.rows, shape.cols, r, c2);
        const long elements = static_cast<long>(shape.rows) * shape.cols;
        const bool inside = r >= 0 && c2 >= 0 && r < shape.rows && c2 < shape.cols;
        EXPECT_EQ(position < elements, inside) << position;
        if (inside) {
          // Row-major order: position equals r*cols+c, so position 4 of a 2x3 matrix is (1,1).
          EXPECT_EQ(position, static_cast<long>(r) * shape.cols + c2);
        }
        // Position 0 counts as walked even for an empty shape. Only later positions past a
        // matrix's end report false.
        EXPECT_EQ(inside || position == 0, walked) << "past the end only further on: " << position;
      }
      ++position;
    } while (SimValueMatrixContext::IncrIteratorIfHaveNext());
    EXPECT_EQ(c.positions, position);
  }
  SimValueMatrixContext::Reset();
}

// Keys compare size, varying index and every fixed entry except the varying one, with NaN equal to
// NaN. So keys differing only in the varying entry are equal, and keys of different length are
// not.
TEST(DatasetKey, EqualKeysShareADataset) {
  auto key = [](int varying, std::vector<double> values) {
    DatasetKey k;
    k.SetSize(static_cast<unsigned>(values.size()));
    k.SetVaryingIndex(varying);
    for (unsigned j = 0; j < values.size(); ++j) k.SetFixedSweepValue(j, values[j]);
    return k;
  };
  EXPECT_TRUE(key(0, {1, 2}) == key(0, {9, 2})) << "the varying entry is not compared";
  EXPECT_FALSE(key(0, {1, 2}) == key(1, {1, 2}));
  EXPECT_TRUE(key(1, {NAN, 5}) == key(1, {NAN, 7}));
  EXPECT_TRUE(key(-1, {NAN}) == key(-1, {NAN})) << "NaN equals NaN";
  EXPECT_FALSE(key(-1, {1}) == key(-1, {1, 1}));

  DatasetsForDatasetValue store;
  DoubleColumn y(Units::kNoUnit);
  CreateDatasetColumnVisitor create;
  y.Accept(create);
  store.SetDatasetForKey(key(0, {0, 2}), create.GetCreatedDataset());
  // Found although entry 0 differs (5 against 0), because entry 0 is the varying one in both keys.
  AbstractDataset* ds = store.GetDatasetForKey(key(0, {5, 2}));
  ASSERT_TRUE(ds);
  store.SetDatasetForPoint(3, ds);
  EXPECT_EQ(ds, store.GetDatasetForPoint(3));
  EXPECT_EQ(nullptr, store.GetDatasetForPoint(1));
  // The texts are parsed as y values: "0.5" gives 0.5 and "oops(" gives NaN. The second point
  // lands at index 1 within the curve.
  AddPointToDatasetColumnVisitor add1(1.0, L"0.5", ds), add2(2.0, L"oops(", ds);
  y.Accept(add1);
  y.Accept(add2);
  EXPECT_EQ(1, add2.GetIndexWithinCurve());
  auto* typed = dynamic_cast<Dataset<double, double>*>(ds);
  EXPECT_DOUBLE_EQ(0.5, typed->GetY()[0]);
  EXPECT_TRUE(std::isnan(typed->GetY()[1]));

  IndexInsideDataset index;
  // Only the exact pair (0,4) maps to 2; every other pair answers -1.
  index.SetIndexInsideDataset(0, 4, 2);
  EXPECT_EQ(2, index.GetIndexInsideDataset(0, 4));
  EXPECT_EQ(-1, index.GetIndexInsideDataset(0, 3));
  EXPECT_EQ(-1, index.GetIndexInsideDataset(1, 4));

  TextColumn text;
  CreateDatasetColumnVisitor none;
  // A text column creates no dataset, so the visitor's result stays null.
  text.Accept(none);
  EXPECT_EQ(nullptr, none.GetCreatedDataset());
}

}  // namespace
