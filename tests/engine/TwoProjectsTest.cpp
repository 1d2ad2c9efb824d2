// Two projects open in one process, as a desktop holds them: while one updates, the desktop handles
// the other's edits inside the update's progress calls, on the same thread. Each project's checks
// and values see only its own solution's names.
#include <memory>
#include <string>
#include <vector>

#include "RepTest.h"
#include "TwoProjects.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/io/Block.h"
#include "orvex/io/BlockFile.h"
#include "postorvex/outputvars/OutputVariableDefParams.h"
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

// What a project saves: its reports and its output variables, as text.
std::string Saved(reptest::OpenProject& p) {
  io::CBlock project(L"Project");
  dynamic_cast<rep::ReportManager&>(p.Mgr()).DoDataExchange(project, false);
  p.OutputVariables().DoDataExchange(project, false);
  return io::BlockToText(project).ToUtf8();
}

// One project's session, step by step: an output variable V = S * factor, a report of [F, V], an
// update, the report undone, a save. Answers what the step shows.
struct Session {
  Session(reptest::OpenProject& project, double factor) : p(project), factor(factor) {}
  std::string Step(int step) {
    switch (step) {
      case 0: {
        OutputVariableDefParams def(id::invalidID, L"V", L"S*" + AString(std::to_wstring(int(factor))));
        const bool made = p.OutputVariables().CreateOutputVariable(def, reptest::OpenProject::Dsd(), &variable);
        variable.EndDo();
        return made ? "V" : "no V";
      }
      case 1:
        second = p.AddReportOf(L"Second", L"V", &report);
        report.EndDo();
        return second ? "Second" : "no Second";
      case 2: {
        p.Update(nullptr, second);
        std::string shown = "shown";
        for (double v : p.Shown(second)) shown += " " + std::to_string(int(v));
        return shown;
      }
      case 3:
        report.Undo();
        return p.Mgr().GetReportDefinition(second) ? "kept" : "undone";
      default:
        return Saved(p);
    }
  }
  reptest::OpenProject& p;
  double factor;
  VelmorCommand variable, report;
  long second = 0;
};

const std::vector<AString> kTexts = {L"OnlyInA*2", L"OnlyInA", L"S*OnlyInA", L"max(OnlyInA)", L"L*2", L"max(S+L)"};

}  // namespace

TEST(TwoProjects, ChecksOfOneAskedDuringTheOthersUpdateAnswerAsOutsideIt) {
  reptest::OpenProject a(kEngine, 1, {10, 11}, true);
  reptest::OpenProject b(kEngine, 100, {7}, false);
  EXPECT_EQ("1:invalid 3:none 9:invalid 11:invalid 2:none 8:no 10:invalid 13:keeps 5:none ov:invalid msg 17002 msg 24559", b.Answers(L"OnlyInA*2"));
  EXPECT_EQ("1:valid 3:type 1 9:valid 11:valid 2:15 8:yes 10:valid 13:keeps 5:none ov:valid", b.Answers(L"L*2")) << "B's own names";
  EXPECT_EQ("1:valid 3:type 1 9:valid 11:valid 2:15 8:yes 10:valid 13:keeps 5:none ov:valid", a.Answers(L"OnlyInA*2"));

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
    EXPECT_EQ(closeAFirst ? "1:invalid 3:none 9:invalid 11:invalid 2:none 8:no 10:invalid 13:keeps 5:none ov:invalid msg 17002 msg 24559"
                          : "1:valid 3:type 1 9:valid 11:valid 2:15 8:yes 10:valid 13:keeps 5:none ov:valid",
              left.Answers(L"OnlyInA*2"));
  }
  EXPECT_NO_SOFT_ASSERT();
}

// Two projects of the same names, edited, updated, undone and saved in turns, each save the same
// as that of the project's session alone; B's update runs inside A's.
TEST(TwoProjects, InterleavedEditsUpdatesUndoAndSavesStayApart) {
  std::vector<std::string> aloneA, aloneB;
  {
    reptest::OpenProject a(kEngine, 1, {10, 11}, true);
    Session s(a, 2);
    for (int step = 0; step < 5; ++step) aloneA.push_back(s.Step(step));
  }
  {
    reptest::OpenProject b(kEngine, 100, {7}, false);
    Session s(b, 3);
    for (int step = 0; step < 5; ++step) aloneB.push_back(s.Step(step));
  }
  EXPECT_EQ(std::vector<std::string>({"V", "Second", "shown 22 24 26 24 26 28", "undone"}),
            std::vector<std::string>(aloneA.begin(), aloneA.begin() + 4));
  EXPECT_EQ("shown 321 621 921", aloneB[2]);
  EXPECT_NE(aloneA[4], aloneB[4]);

  reptest::OpenProject a(kEngine, 1, {10, 11}, true);
  reptest::OpenProject b(kEngine, 100, {7}, false);
  Session sa(a, 2), sb(b, 3);
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (step == 2) {
      bool once = false;
      std::string inside;
      reptest::DesktopMonitor monitor([&] {
        if (once) return;
        once = true;
        inside = sb.Step(2);
      });
      a.Update(&monitor, sa.second);
      EXPECT_EQ(aloneB[2], inside);
      EXPECT_EQ(aloneA[2], sa.Step(2));
      continue;
    }
    EXPECT_EQ(aloneA[step], sa.Step(step));
    EXPECT_EQ(aloneB[step], sb.Step(step));
  }
  EXPECT_NO_SOFT_ASSERT();
}
