/*
 * Answers uniqueness from a server's own case-folded index when it offers one, and otherwise
 * gathers all its names on every call.
 */
#include "orvex/core/VelmorNameServer.h"

#include "orvex/core/FoldedNames.h"

VelmorNameServer::VelmorNameServer(int allowedEqualNames) : m_allowedEqualNames(allowedEqualNames) {}

VelmorNameServer::~VelmorNameServer() = default;

const FoldedNames* VelmorNameServer::GetFoldedNames() const { return nullptr; }

AString VelmorNameServer::GetUniqueName(const AString& wanted, int indexMode) const {
  if (const FoldedNames* own = GetFoldedNames()) return own->UniqueName(wanted, indexMode);
  std::list<AString> names;
  GetNames(names);
  FoldedNames gathered;
  gathered.Reserve(names.size());
  for (const AString& n : names) gathered.Add(n);
  return gathered.UniqueName(wanted, indexMode);
}

bool VelmorNameServer::IsNameUnique(const AString& name) const {
  if (const FoldedNames* own = GetFoldedNames()) return own->Count(name) <= m_allowedEqualNames;
  std::list<AString> names;
  GetNames(names);
  int equal = 0;
  for (const AString& n : names) {
    // Stops at the first equal name beyond the allowed count; with one allowed, a second equal
    // name answers false.
    if (n.CompareNoCase(name) == 0 && ++equal > m_allowedEqualNames) return false;
  }
  return true;
}
