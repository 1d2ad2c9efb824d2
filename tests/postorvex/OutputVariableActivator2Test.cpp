#include "postorvex/outputvars/OutputVariableActivator2.h"

#include "../orvex/ValueTestDoubles.h"
#include "RepTest.h"

// W uses V, and both were defined while S was a double; activated W first, W still takes the
// type and depth that V has now.
TEST(OutputVariableActivator2, AVariableActivatedBeforeOneItUsesFollowsIt) {
  testvalues::Parser p;
  p.SetNumber(p.AddQuantity(L"S", val::kComplexParam), AComplex<double>(1.0, 2.0));
  const ValueState wasDouble(val::kDoubleParam, Units::kNoUnitType, val::kDefaultDBType);
  ContextVariable v(L"V");
  v.SetValueBaseText(L"((S))*2", wasDouble);
  ContextVariable w(L"W");
  w.SetValueBaseText(L"V*1", wasDouble);
  p.AddOutputVariable(&v);
  p.AddOutputVariable(&w);
  {
    OutputVariableActivator2 active({&w, &v}, &p, nullptr);
    EXPECT_EQ(val::kComplexParam, w.GetParameterType());
    EXPECT_EQ(v.GetNestingDepth() + 2, w.GetNestingDepth());
    InstalledParserScope installed(&p);
    EXPECT_EQ(AComplex<double>(2.0, 4.0), w.GetComplexValue());
  }
  EXPECT_FALSE(w.IsActive());
  EXPECT_FALSE(v.IsActive());
}
