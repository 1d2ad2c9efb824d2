// Makes every later member of a synchronized sweep follow its first member's current value.
#pragma once

#include <memory>
#include <vector>

#include "orvex/core/OrvexApi.h"

class SweepBase;

namespace rep {
class SubsweepsAdapter;
}

// While it lives, a later member's current value is its value at the point where the first
// member's current value lies; where the first member has no value or none of the sweep's, the
// member has none either (NaN, with no complaint).
class POSTORVEX_API SynchronizedMembersContext {
public:
  // Every synchronized sweep among the subsweeps; the others make nothing current.
  explicit SynchronizedMembersContext(const rep::SubsweepsAdapter& subsweeps);
  ~SynchronizedMembersContext();
  SynchronizedMembersContext(const SynchronizedMembersContext&) = delete;
  SynchronizedMembersContext& operator=(const SynchronizedMembersContext&) = delete;

private:
  class Follower;
  void Follow(SweepBase* sweep);

  std::vector<std::unique_ptr<Follower>> m_followers;  // linked in order, unlinked in reverse
};
