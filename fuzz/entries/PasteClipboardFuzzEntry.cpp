#include "PasteClipboardFuzzEntry.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quantities/OutputVariableMgr.h"
#include "reports/PointsetDefinition.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportManager.h"
#include "quantities/SimValueDataCache.h"
#include "reports/TraceDefinition.h"
#include "Gravik/ITraceComponentDefinition.h"
#include "ConcreteTraceDataFuzzEntry.h"
#include "orvex/core/Assert.h"
#include "orvex/core/MessageLog.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/io/BlockFile.h"
#include "orvex/io/StreamioBlockObject.h"
#include "orvex/values/ValueState.h"
#include "postorvex/sweeps/RegularSubsweepDefParams.h"
#include "refhost/RecordingPasteListener.h"
#include "refhost/ReferenceDesktop.h"
#include "refhost/ReferenceReportManagerOwner.h"
#include "refhost/ReferenceSolutionManager.h"

namespace repfuzz {

namespace {

// A design with one swept solution and a report holding one computed trace.
struct Host {
  refhost::ReferenceDesktop desktop;
  refhost::ReferenceDesktop::Installed installed{desktop};
  refhost::ReferenceSolutionManager solutions;
  refhost::ReferenceReportManagerOwner owner;
  rep::SimValueDataCache cache{&solutions};
  rep::OutputVariableMgr outputVariables{&solutions};
  std::unique_ptr<rep::ReportManager> mgr;
  long reportID = -1;

  Host() {
    refhost::ReferenceSolution& s = solutions.AddSolution(10, L"Run1");
    s.AddVariable(L"Freq", Value(1.0, 90), false);
    s.AddQuantity(L"S11", ValueState(2, 15, 1));
    s.AddSweep(s.FindVariable(L"Freq"), {1, 2, 3});
    solutions.SetDesignOfInstance(1, 100);
    owner.SetDesignInstanceID(1);
    owner.SetSolutionManager(&solutions);
    owner.SetSimValueCache(&cache);
    owner.SetOutputVariableMgr(&outputVariables);
    mgr = std::make_unique<rep::ReportManager>(&owner, true);
    SubsweepDefParamsContainer subsweeps;
    subsweeps.PushBackAndOwn(new RegularSubsweepDefParams(L"Freq", 1));
    rep::PointsetDefinition pointset(subsweeps, {});
    rep::TraceDefinition trace(*mgr, L"T", {L"S11"}, DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)),
                               pointset, ExtTraceInfo(), 1, false, nullptr);
    std::unique_ptr<rep::IReportDefinition> report = mgr->CreateReportDefinition({&trace}, L"R");
    reportID = mgr->AddReportDefinition(*report, nullptr);
  }
};

// Per report: its ID and name, then each trace's ID and name.
typedef std::vector<std::pair<long, std::vector<std::pair<long, AString>>>> Reports;

Reports Held(const rep::ReportManager& mgr, std::vector<AString>* reportNames = nullptr) {
  Reports out;
  for (const rep::ReportDefinition* report : mgr.GetReports()) {
    out.emplace_back(report->GetReportID(), std::vector<std::pair<long, AString>>());
    if (reportNames) reportNames->push_back(report->GetReportName());
    for (const rep::BaseTraceDefinition* trace : report->GetTraces())
      out.back().second.emplace_back(trace->GetID(), trace->GetName());
  }
  return out;
}

// Every ID once; trace names once in the report traces are pasted into (a pasted report keeps the
// names its block holds).
bool IDsAndNamesUnique(const Reports& reports, long reportID) {
  std::set<long> ids;
  for (const auto& report : reports) {
    if (!ids.insert(report.first).second) return false;
    std::set<AString, AString::NoCaseLess> names;
    for (const auto& trace : report.second) {
      if (!ids.insert(trace.first).second) return false;
      if (report.first == reportID && !names.insert(trace.second).second) return false;
    }
  }
  return true;
}

// What the paste readers raise by design on a damaged clipboard.
const std::vector<rep::NamedAssert> kDamagedClipboardAsserts = {
    {"ReportCopyPasteMgr", "0"},
    {"ReportDefinition", "0"},
    rep::kUnknownColumnUnitAssert,
};

// A trace as the user sees it in a report: its name and its expressions.
struct TraceShown {
  AString name;
  std::vector<AString> expressions;
};

std::vector<TraceShown> Shown(const rep::ReportDefinition& report) {
  std::vector<TraceShown> out;
  for (const rep::BaseTraceDefinition* trace : report.GetTraces()) {
    out.push_back({trace->GetName(), {}});
    for (unsigned i = 0; i < trace->GetNumComponents(); ++i)
      if (const rep::ITraceComponentDefinition* component = trace->GetComponent(i))
        out.back().expressions.push_back(component->GetExpression());
  }
  return out;
}

// Each clipboard report as read by itself, by its name, with its traces.
typedef std::vector<std::pair<AString, std::vector<TraceShown>>> ClipboardReports;

ClipboardReports ReadClipboard(Host& host, const io::CBlock& clipboard) {
  ClipboardReports out;
  io::CBlock copy(clipboard);
  io::CBlock* reports = copy.FindBlockForEdit(L"Reports");
  if (!reports) return out;
  const size_t assertsBefore = orvex::test::Asserts().Count();
  rep::ReportManager read(&host.owner, true);
  read.ReadReportsOfBlock(*reports);
  rep::ForgetNamedAsserts(assertsBefore, kDamagedClipboardAsserts);
  for (const rep::ReportDefinition* report : read.GetReports()) out.emplace_back(report->GetReportName(), Shown(*report));
  return out;
}

// "Report:Trace" of each trace the paste let go with a message (17008) since message `from`.
std::multiset<AString> LetGo(size_t from) {
  std::multiset<AString> out;
  const auto& posted = orvex::test::Messages().Posted();
  for (size_t i = from; i < posted.size(); ++i) {
    const VelmorMessage& message = posted[i].message;
    if (message.GetMessageID() == 17008 && !message.GetArgs().empty()) out.insert(message.GetArgs().front());
  }
  return out;
}

// `name` as the renamer makes `wanted` unique: `wanted` itself, or followed by a number from 1.
bool NamedAfter(const AString& name, const AString& wanted) {
  if (name.size() < wanted.size() || name.compare(0, wanted.size(), wanted) != 0) return false;
  if (name.size() == wanted.size()) return true;
  if (name[wanted.size()] == L'0') return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(wanted.size()), name.end(),
                     [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// A pasted report keeps its traces' names; a trace pasted into a report may take a number after
// its name to be unique there, its name tied to its expression or not.
bool Arrived(const TraceShown& read, const TraceShown& arrived, bool renamable) {
  if (read.expressions != arrived.expressions) return false;
  return renamable ? NamedAfter(arrived.name, read.name) : read.name == arrived.name;
}

// A clipboard trace and the place it may arrive in: which report its copy belongs to.
struct Expected {
  const TraceShown* trace;
  AString key;  // "Report:Trace", as a let-go message names it
  size_t place;
};

// A trace that arrived, with the place it was pasted into.
struct Landed {
  const TraceShown* trace;
  size_t place;
};

// Searches for a pairing in which every clipboard trace, in its order, either arrived in its place
// or was let go with a message, and every trace that arrived is paired. A name taken after another
// (T1 after T) makes a greedy pairing fail where a sound one exists, so both ways are tried; the
// states already seen to fail are remembered, which keeps the search polynomial for repeated names.
class Pairing {
public:
  Pairing(const std::vector<Expected>& expected, const std::vector<Landed>& landed, bool renamable)
      : m_expected(expected), m_landed(landed), m_renamable(renamable) {}

  bool Find(std::multiset<AString> letGo) { return Find(0, 0, letGo); }

private:
  bool Find(size_t i, size_t next, std::multiset<AString>& letGo) {
    if (i == m_expected.size()) return next == m_landed.size() && letGo.empty();
    auto state = std::make_tuple(i, next, letGo);
    if (m_failed.count(state)) return false;
    const Expected& e = m_expected[i];
    auto named = letGo.find(e.key);
    if (named != letGo.end()) {
      letGo.erase(named);
      const bool found = Find(i + 1, next, letGo);
      letGo.insert(e.key);
      if (found) return true;
    }
    if (next < m_landed.size() && m_landed[next].place == e.place && Arrived(*e.trace, *m_landed[next].trace, m_renamable) &&
        Find(i + 1, next + 1, letGo))
      return true;
    m_failed.insert(std::move(state));
    return false;
  }

  const std::vector<Expected>& m_expected;
  const std::vector<Landed>& m_landed;
  bool m_renamable;
  std::set<std::tuple<size_t, size_t, std::multiset<AString>>> m_failed;
};

// Pasted as reports: a new report for each clipboard report, holding its traces. Pasted as traces:
// the traces of every clipboard report, one after another, after those the report held.
bool EveryTraceArrived(const ClipboardReports& read, const Reports& before, const rep::ReportManager& mgr,
                       long reportID, bool asReports, const std::multiset<AString>& letGo) {
  const std::vector<rep::ReportDefinition*> reports(mgr.GetReports().begin(), mgr.GetReports().end());
  std::vector<Expected> expected;
  for (size_t r = 0; r < read.size(); ++r)
    for (const TraceShown& trace : read[r].second)
      expected.push_back({&trace, read[r].first + L":" + trace.name, asReports ? r : 0});
  std::vector<std::vector<TraceShown>> arrived;
  if (asReports) {
    if (reports.size() != before.size() + read.size()) return false;
    for (size_t i = 0; i < read.size(); ++i) arrived.push_back(Shown(*reports[before.size() + i]));
  } else {
    const rep::ReportDefinition* target = nullptr;
    size_t held = 0;
    for (size_t i = 0; i < reports.size() && i < before.size(); ++i)
      if (reports[i]->GetReportID() == reportID) {
        target = reports[i];
        held = before[i].second.size();
      }
    if (!target) return false;
    arrived.push_back(Shown(*target));
    if (arrived.back().size() < held) return false;
    arrived.back().erase(arrived.back().begin(), arrived.back().begin() + static_cast<std::ptrdiff_t>(held));
  }
  std::vector<Landed> landed;
  for (size_t place = 0; place < arrived.size(); ++place)
    for (const TraceShown& trace : arrived[place]) landed.push_back({&trace, place});
  return Pairing(expected, landed, !asReports).Find(letGo);
}

// The project as the manager writes it, but for the state of its ID servers: IDs handed out stay
// taken when the command that took them is undone.
std::string Written(rep::ReportManager& mgr) {
  io::CBlock project(L"Project");
  dynamic_cast<io::CStreamio_block_object&>(mgr).DoDataExchange(project, false);
  const io::CBlock* written = project.FindBlock(L"ReportManager");
  if (!written) return io::BlockToText(project).ToUtf8();
  io::CBlock kept(written->GetName());
  for (size_t i = 0; i < written->GetNumItems(); ++i) {
    const AString& name = written->GetItemName(i);
    if (name == L"NextUniqueID" || name == L"NextVersID") continue;
    switch (written->GetItemKind(i)) {
      case io::CBlock::kBlock: kept << *written->GetBlock(i); break;
      case io::CBlock::kNamedValue: kept << *written->GetNamedValue(i); break;
      case io::CBlock::kFunc: kept << *written->GetFunc(i); break;
      case io::CBlock::kVec: kept << *written->GetVec(i); break;
    }
  }
  return io::BlockToText(kept).ToUtf8();
}

// The written project is the one expected; a soft assertion and both texts on stderr when not.
void ExpectWritten(const std::string& expected, rep::ReportManager& mgr, const char* when) {
  const std::string written = Written(mgr);
  const bool same = written == expected;
  ORVEX_ASSERT(same);
  if (!same) std::fprintf(stderr, "%s, expected:\n%s\nwritten:\n%s\n", when, expected.c_str(), written.c_str());
}

// One paste with its command: checks what it leaves, then that undo and redo give back each state.
bool PasteAndCheck(Host& host, const io::CBlock& clipboard, bool asReports) {
  const Reports before = Held(*host.mgr);
  const std::string textBefore = Written(*host.mgr);
  const ClipboardReports read = ReadClipboard(host, clipboard);
  io::CBlock taken(clipboard);
  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  const size_t assertsBefore = orvex::test::Asserts().Count();
  const size_t messagesBefore = orvex::test::Messages().Posted().size();
  const bool pasted = asReports ? host.mgr->PasteReports(taken, &listener, &cmd)
                                : host.mgr->PasteTraces(host.reportID, taken, &listener, &cmd);
  rep::ForgetNamedAsserts(assertsBefore, kDamagedClipboardAsserts);
  const std::multiset<AString> letGo = LetGo(messagesBefore);
  cmd.EndDo();
  const Reports after = Held(*host.mgr);
  const std::string textAfter = Written(*host.mgr);
  ORVEX_ASSERT(IDsAndNamesUnique(after, host.reportID));
  if (!pasted) ORVEX_ASSERT(after == before);
  if (pasted) ORVEX_ASSERT(EveryTraceArrived(read, before, *host.mgr, host.reportID, asReports, letGo));
  cmd.Undo();
  const bool undone = Held(*host.mgr) == before;
  ORVEX_ASSERT(undone);
  ExpectWritten(textBefore, *host.mgr, "after undo");
  cmd.Redo();
  const bool redone = Held(*host.mgr) == after;
  ORVEX_ASSERT(redone);
  ExpectWritten(textAfter, *host.mgr, "after redo");
  return pasted;
}

}  // namespace

int FuzzPasteClipboard(const uint8_t* data, size_t size) {
  io::CBlock clipboard;
  if (!io::BlockFromText(AString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size)), clipboard))
    return 0;
  Host host;
  const bool reports = PasteAndCheck(host, clipboard, true);
  PasteAndCheck(host, clipboard, false);
  // The messages of one run are no concern of the next, and a log kept growing reads as a leak.
  orvex::test::Messages().Clear();
  return reports ? 1 : 0;
}

}  // namespace repfuzz
