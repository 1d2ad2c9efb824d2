/*
 * Tests the SPS2 connectivity classes and the postp population helpers. Each connectivity test
 * sets the current variable values by building a VariableValuesContext from At. It then adds leaf
 * data at those values and checks the points, curves, variable order and per-family counts the
 * connectivity reports. The minor-primary tests give every leaf wrapper the same MinorSweepCache
 * and DoubleColumn of primary values. The major-primary test hands in Counted objects that live on
 * the stack. The last test covers dependent-variable queries and the mapping from parameter types
 * to matrix flags and basic types.
 */
#include <memory>
#include <vector>

#include "RepTest.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableNameSpace.h"
#include "orvex/values/VariableValuesContext.h"
#include "postorvex/caches/MinorSweepCache.h"
#include "postorvex/columns/Column.h"
#include "postorvex/connectivity/CompositeVVObject.h"
#include "postorvex/connectivity/ConnectedVVObject.h"
#include "postorvex/connectivity/MinorPrimaryConnectivityLeafData.h"
#include "postorvex/connectivity/SPS2Connectivity.h"
#include "postorvex/sweeps/SweepsAbstraction.h"
#include "postorvex/connectivity/PostpPopulationUtils.h"

namespace {

// Counts destructor runs in a static, so a test can tell whether the connectivity deleted data it
// was handed.
class Counted : public VVLeafData {
public:
  ~Counted() override { ++s_deleted; }
  static int s_deleted;
};
int Counted::s_deleted = 0;

// Each listed variable gets its double as a unitless Value; for example At({{&l, 2}}) puts l at 2.
VariableValues At(std::vector<std::pair<Variable*, double>> values) {
  VariableValues v;
  for (auto& p : values) v.SetVariableValue(p.first, Value(p.second, Units::kNoUnit));
  return v;
}

// f acts as the primary in every test, l as the ordinary level, and w as the special level that is
// added later.
struct ConnectivityTest : ::testing::Test {
  Variable f{L"F", Units::kNoUnit}, l{L"L", Units::kNoUnit}, w{L"W", Units::kNoUnit};
};

TEST_F(ConnectivityTest, OwnsLeafWrappersButNeverCaches) {
  Counted::s_deleted = 0;
  MinorSweepCache cache(&f, nullptr);
  auto* counted = new Counted;
  {
    // The tree is built over l alone, and f is passed separately as the primary, so each point
    // stands for one l value.
    MinorPrimarySPS2Connectivity c(&f, false, ConnectedVVObject::CreateConnectedVVObject({&l}));
    DoubleColumn primary;
    primary.AppendValues({1, 2, 3});
    {
      VariableValuesContext at(At({{&l, 1}}));
      c.AddPointAtCurrVarVals(new MinorPrimaryConnectivityLeafData(&primary, &cache));
      c.AddPointAtCurrVarVals(new MinorPrimaryConnectivityLeafData(&primary, &cache));  // replaces and deletes
    }
    {
      VariableValuesContext at(At({{&l, 2}}));
      // counted is a plain VVLeafData subclass rather than a leaf wrapper, so it must be freed by
      // the test at the end.
      c.AddPointAtCurrVarVals(counted);
    }
    {
      VariableValuesContext at(At({{&l, 3}}));
      // No point exists at l=3, so setting data there raises the soft assert instead of creating a
      // point.
      c.SetDataAtCurrVarVals(new MinorPrimaryConnectivityLeafData(nullptr, &cache));
      EXPECT_SOFT_ASSERT("!\"no point at the current values\"");
    }
    // Nothing was added at l=3, so the points at l=1 and l=2 remain.
    c.DeleteAssociatedStructures(At({{&l, 3}}));
    EXPECT_EQ(2u, c.GetConnectedVVObject()->GetPoints().size());
    std::vector<Variable*> vars;
    c.GetVariables(vars);
    EXPECT_EQ(std::vector<Variable*>({&f, &l}), vars);
  }
  EXPECT_EQ(0, Counted::s_deleted) << "data that is no leaf wrapper is not the connectivity's";
  delete counted;
}

TEST_F(ConnectivityTest, CurvesAndPointIndexes) {
  MinorSweepCache cache(&f, nullptr);
  MinorPrimarySPS2Connectivity c(&f, false, ConnectedVVObject::CreateConnectedVVObject({&l}));
  DoubleColumn primary;
  primary.AppendValues({10, 20});
  for (double lv : {1.0, 2.0}) {
    VariableValuesContext at(At({{&l, lv}}));
    c.AddPointAtCurrVarVals(new MinorPrimaryConnectivityLeafData(&primary, &cache));
  }
  std::vector<CompositeVVObject*> points = c.GetConnectedVVObject()->GetPoints();
  ASSERT_EQ(2u, points.size());
  // Curve indexes must be registered in order: index 5 while one family exists trips the assert,
  // so the second point is then registered as index 1.
  c.UpdatePointCurveDataSerially(points[0], 0, 2);
  c.UpdatePointCurveDataSerially(points[1], 5, 2);
  EXPECT_SOFT_ASSERT("curveIndex==GetFamilyCount()");
  c.UpdatePointCurveDataSerially(points[1], 1, 2);
  EXPECT_EQ(2u, c.GetFamilyCount());
  // Two families of two primary values give four points, and family 1 starts at offset 2.
  EXPECT_EQ(4u, c.GetNumPoints());
  EXPECT_EQ(2u, c.GetFamilyOffset(1));
  VariableValues curve;
  c.GetVariableValuesForCurve(curve, 1);
  EXPECT_EQ(At({{&l, 2}}), curve);
  // Index 3 is offset 1 within family 1, so it carries l=2 and the second primary value, 20.
  EXPECT_EQ(At({{&l, 2}, {&f, 20}}), c.GetVariableValuesAtPointIndex(3, 1));
  EXPECT_TRUE(c.GetVariableValuesAtPointIndex(4, 1).empty());
  c.ResetPointCurveData();
  EXPECT_EQ(0u, c.GetNumPoints());
}

TEST_F(ConnectivityTest, MajorPrimaryPointsAndSpecialLevels) {
  MajorPrimarySPS2Connectivity c(ConnectedVVObject::CreateConnectedVVObject({&f, &l}));
  // These live on the stack, so the connectivity must not delete them.
  Counted data[4];
  int k = 0;
  for (double lv : {1.0, 2.0})
    for (double fv : {10.0, 20.0}) {
      VariableValuesContext at(At({{&f, fv}, {&l, lv}}));
      c.AddPointAtCurrVarVals(&data[k++]);
    }
  std::vector<CompositeVVObject*> curves = c.GetConnectedVVObject()->GetCurves();
  ASSERT_EQ(2u, curves.size());
  c.UpdatePointCurveDataSerially(curves[0], 0, 2);
  c.UpdatePointCurveDataSerially(curves[1], 1, 2);
  // Index 3 lands in the second curve (l=2) at its second f value, 20.
  EXPECT_EQ(At({{&f, 20}, {&l, 2}}), c.GetVariableValuesAtPointIndex(3, 0));
  VariableValues curve;
  c.GetVariableValuesForCurve(curve, 0);
  EXPECT_EQ(At({{&l, 1}}), curve) << "without the primary";
  EXPECT_TRUE(c.GetVariableValuesAtPointIndex(-1, 0).empty());

  // Adding a special variable that is already present returns false.
  EXPECT_TRUE(c.AddSpecialVariable(&w));
  EXPECT_FALSE(c.AddSpecialVariable(&w));
  std::vector<Variable*> vars;
  c.GetVariables(vars);
  EXPECT_EQ(std::vector<Variable*>({&f, &l, &w}), vars) << "special levels are listed last";
  const ConnectedVVObject& tree = *c.GetConnectedVVObject();
  EXPECT_EQ(std::vector<Variable*>({&f, &w, &l}), tree.GetVariables()) << "the primary stays the deepest level";
  EXPECT_TRUE(tree.GetPoints().empty()) << "points of an unknown special value go";
  EXPECT_EQ(0u, c.GetNumPoints());
  // The same data object is added at both f values, which yields one curve at w=5, l=1.
  for (double fv : {10.0, 20.0}) {
    VariableValuesContext at(At({{&f, fv}, {&w, 5}, {&l, 1}}));
    c.AddPointAtCurrVarVals(&data[0]);
  }
  ASSERT_EQ(1u, tree.GetCurves().size());
  EXPECT_EQ(At({{&w, 5}, {&l, 1}}), tree.GetCurves()[0]->GetVariableValues());
  EXPECT_EQ(2u, tree.GetCurves()[0]->GetCompositeVVObjects().size()) << "a curve runs along the primary";
}

TEST(PostpPopulationUtils, VariationLevelsAndMatrixTypes) {
  Variable a(L"a", Units::kNoUnit), b(L"b", Units::kNoUnit);
  b.SetDependent(true);
  {
    // The definition a*2 is set while this name space holds a, so b can refer to it.
    VariableNameSpace names(0, 1, 0);
    names.AddVariable(&a);
    b.SetDefinition(L"a*2");
  }
  VariableValues v = At({{&a, 3}, {&b, 6}});
  EXPECT_EQ(std::vector<Variable*>({&b}), postp::GetDependentVariables(v));
  EXPECT_EQ(At({{&b, 6}}), postp::GetDependentVariableValues(v));
  EXPECT_EQ(std::vector<Variable*>({&b, &a}), postp::GetVariablesInVariableValues(v));
  EXPECT_EQ(&b, postp::GetDeepestVariableInVariableValues(v));
  EXPECT_EQ(nullptr, postp::GetDeepestVariableInVariableValues(VariableValues()));
  // b=6 equals a*2 with a=3, so it counts as computed. b=7 does not, unless a constant a=3.5 is
  // given, since 3.5*2 is 7.
  EXPECT_TRUE(postp::DoesConstantVVHaveComputedDependentVV(v, VariableValues(), nullptr));
  EXPECT_FALSE(postp::DoesConstantVVHaveComputedDependentVV(At({{&a, 3}, {&b, 7}}), VariableValues(), nullptr));
  VariableValues constant = At({{&a, 3.5}});
  EXPECT_TRUE(postp::DoesConstantVVHaveComputedDependentVV(At({{&a, 3}, {&b, 7}}), VariableValues(), &constant));

  struct Case {
    val::ParameterType type, basic;
    bool matrix;
  } cases[] = {{16, 1, true}, {17, 2, true}, {18, 10, true}, {1, 1, false}, {2, 2, false}, {15, 15, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.matrix, postp::IsMatrixParamType(c.type)) << c.type;
    EXPECT_EQ(c.basic, postp::GetBasicParamType(c.type)) << c.type;
  }
}

}  // namespace
