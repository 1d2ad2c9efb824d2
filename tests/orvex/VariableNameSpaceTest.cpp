// Name spaces on the one process stack: a solution's space reaches below it only its own
// solution's spaces, whatever another project holds open beneath.
#include <memory>
#include <vector>

#include "RepTest.h"
#include "orvex/values/IVariableNameSpaceSetupper.h"
#include "orvex/values/Value.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableNameSpace.h"

namespace {

class Setupper : public IVariableNameSpaceSetupper {
public:
  explicit Setupper(std::vector<Variable*> variables) : m_variables(std::move(variables)) {}
  void SetupForTextRegeneration(VariableNameSpace& ns) override { Setup(ns); }
  void Setup(VariableNameSpace& ns) override {
    for (Variable* v : m_variables) ns.AddVariable(v);
  }

private:
  std::vector<Variable*> m_variables;
};

}  // namespace

TEST(VariableNameSpace, ASolutionsSpaceReachesOnlyItsOwnSolutionsSpacesBelow) {
  Variable onlyInA(L"OnlyInA", Units::kNoUnit), lOfA(L"L", Units::kNoUnit), lOfB(L"L", Units::kNoUnit);
  Variable extra(L"Extra", Units::kNoUnit), plain(L"Plain", Units::kNoUnit);
  Setupper a({&onlyInA, &lOfA}), b({&lOfB});

  VariableNameSpace outer(1, 1, 0);  // no solution's: a caller's own names
  outer.AddVariable(&plain);
  {
    VariableNameSpace inner(1, 1, 0);
    EXPECT_EQ(&plain, inner.ResolveVariable(L"Plain")) << "spaces of no solution chain as they did";
  }
  VariableNameSpace ofA(1, 1, 0);
  ofA.FillFrom(&a);
  VariableNameSpace overA(1, 1, 0);  // opened inside A's work without a solution of its own
  overA.AddVariable(&extra);
  EXPECT_EQ(&onlyInA, overA.ResolveVariable(L"OnlyInA")) << "a space over A's is A's";
  EXPECT_EQ(&extra, overA.ResolveVariable(L"Extra"));
  EXPECT_EQ(nullptr, ofA.ResolveVariable(L"Plain")) << "a solution's space starts its own reach";
  {
    // B's work inside A's (a desktop handling B's edit in A's progress call).
    VariableNameSpace ofB(1, 1, 0);
    ofB.FillFrom(&b);
    EXPECT_EQ(&lOfB, ofB.ResolveVariable(L"L"));
    EXPECT_EQ(nullptr, ofB.ResolveVariable(L"OnlyInA"));
    EXPECT_EQ(nullptr, ofB.ResolveVariable(L"Extra"));
    VariableNameSpace overB(1, 1, 0);
    EXPECT_EQ(&lOfB, overB.ResolveVariable(L"L"));
    EXPECT_EQ(nullptr, overB.ResolveVariable(L"OnlyInA"));
    VariableNameSpace againB(1, 1, 0);  // B's population space over B's own
    againB.FillFrom(&b, true);
    EXPECT_EQ(&lOfB, againB.ResolveVariable(L"L"));
    EXPECT_TRUE(againB.SearchesIntrinsics());
    // A solution without a setupper knows no names, and none of the others'.
    VariableNameSpace none(1, 1, 0);
    none.FillFrom(nullptr);
    EXPECT_EQ(nullptr, none.ResolveVariable(L"L"));
    VariableNameSpace overNone(1, 1, 0);
    EXPECT_EQ(nullptr, overNone.ResolveVariable(L"L"));
  }
  // A's space again over A's: both of one solution, so the lower one is reached too.
  VariableNameSpace ofAagain(1, 1, 0);
  ofAagain.FillFrom(&a);
  EXPECT_EQ(&extra, ofAagain.ResolveVariable(L"Extra"));
  EXPECT_NO_SOFT_ASSERT();
}
