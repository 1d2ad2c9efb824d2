// Two projects of the loaded plug-in open in one desktop: while one updates, the other's expression
// services, asked from inside the update's progress calls, answer as they do outside it.
#include <memory>
#include <vector>

#include "LoadedPluginFixture.h"
#include "RepTest.h"
#include "TwoProjects.h"

namespace {

class TwoProjectsPluginTest : public reptest::LoadedPluginFixture {
protected:
  reptest::ProjectMaker Plugin() {
    return {[this](ISolutionManagerForReports* solMgr) { return Factory().CreateSimValueCache(solMgr); },
            [this](ISolutionManagerForReports* solMgr) { return Factory().CreateOutputVariableMgr(solMgr); },
            [this](IReportManagerOwner* owner) { return Factory().CreateReportManager(owner); }};
  }
};

TEST_F(TwoProjectsPluginTest, TheOthersServicesAnswerDuringAnUpdateAsOutsideIt) {
  reptest::OpenProject a(Plugin(), 1, {10, 11}, true);
  reptest::OpenProject b(Plugin(), 100, {7}, false);
  EXPECT_EQ("1:invalid 3:none 9:invalid 11:invalid 2:none 8:no 10:invalid 13:keeps 5:none ov:invalid msg 17002 msg 24559", b.Answers(L"OnlyInA*2"));
  EXPECT_EQ("1:valid 3:type 1 9:valid 11:valid 2:15 8:yes 10:valid 13:keeps 5:none ov:valid", b.Answers(L"L*2")) << "B's own names";
  EXPECT_EQ("1:valid 3:type 1 9:valid 11:valid 2:15 8:yes 10:valid 13:keeps 5:none ov:valid", a.Answers(L"OnlyInA*2"));

  const std::vector<double> shownInside = reptest::UpdateAAskingB(a, b, {L"OnlyInA*2", L"S*OnlyInA", L"max(OnlyInA)", L"L*2"});
  EXPECT_EQ(std::vector<double>({107, 207, 307}), shownInside) << "B's update inside A's shows B's values";
  EXPECT_EQ(std::vector<double>({11, 12, 13, 12, 13, 14}), a.Shown()) << "A's values";
  EXPECT_NO_SOFT_ASSERT();
}

}  // namespace
