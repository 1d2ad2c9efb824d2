// Two projects open in one process, as a desktop holds them: while one updates, the desktop handles
// the other's edits inside the update's progress calls, on the same thread. Each project's checks
// and values see only its own solution's names.
#include <memory>
#include <string>
#include <vector>

#include "RepTest.h"
#include "TwoProjects.h"
#include "quantities/OutputVariableMgr.h"
#include "quantities/SimValueDataCache.h"
#include "reports/ReportManager.h"

namespace {

const reptest::ProjectMaker kEngine = {
    [](ISolutionManagerForReports* solMgr) { return new rep::SimValueDataCache(solMgr); },
    [](ISolutionManagerForReports* solMgr) { return new rep::OutputVariableMgr(solMgr); },
    [](IReportManagerOwner* owner) -> std::unique_ptr<rep::IReportManager> {
      return std::make_unique<rep::ReportManager>(owner, true);
    }};

const std::vector<AString> kTexts = {L"OnlyInA*2", L"OnlyInA", L"S*OnlyInA", L"L*2", L"S+L"};

}  // namespace

TEST(TwoProjects, ChecksOfOneAskedDuringTheOthersUpdateAnswerAsOutsideIt) {
  reptest::OpenProject a(kEngine, 1, {10, 11}, true);
  reptest::OpenProject b(kEngine, 100, {7}, false);
  EXPECT_EQ("1:invalid 3:none 9:invalid 11:invalid ov:invalid msg 17002 msg 24559", b.Answers(L"OnlyInA*2"));
  EXPECT_EQ("1:valid 3:type 1 9:valid 11:valid ov:valid", b.Answers(L"L*2")) << "B's own names";
  EXPECT_EQ("1:valid 3:type 1 9:valid 11:valid ov:valid", a.Answers(L"OnlyInA*2"));

  const std::vector<double> shownInside = reptest::UpdateAAskingB(a, b, kTexts);
  EXPECT_EQ(std::vector<double>({107, 207, 307}), shownInside) << "B's update inside A's shows B's values";
  EXPECT_EQ(std::vector<double>({11, 12, 13, 12, 13, 14}), a.Shown()) << "A's values";
  b.Update(nullptr);
  EXPECT_EQ(std::vector<double>({107, 207, 307}), b.Shown());
  EXPECT_NO_SOFT_ASSERT();
}

// Either project may close first, and the other goes on.
TEST(TwoProjects, OneClosedWhileTheOtherGoesOn) {
  for (bool closeAFirst : {true, false}) {
    SCOPED_TRACE(closeAFirst ? "A closed first" : "B closed first");
    auto a = std::make_unique<reptest::OpenProject>(kEngine, 1, std::vector<double>{10, 11}, true);
    auto b = std::make_unique<reptest::OpenProject>(kEngine, 100, std::vector<double>{7}, false);
    a->Update(nullptr);
    b->Update(nullptr);
    (closeAFirst ? a : b).reset();
    reptest::OpenProject& left = closeAFirst ? *b : *a;
    left.Update(nullptr);
    EXPECT_EQ(closeAFirst ? std::vector<double>({107, 207, 307}) : std::vector<double>({11, 12, 13, 12, 13, 14}),
              left.Shown());
    EXPECT_EQ(closeAFirst ? "1:invalid 3:none 9:invalid 11:invalid ov:invalid msg 17002 msg 24559"
                          : "1:valid 3:type 1 9:valid 11:valid ov:valid",
              left.Answers(L"OnlyInA*2"));
  }
  EXPECT_NO_SOFT_ASSERT();
}
