/*
 * Holds its names in a list and, kept in step, in a case-folded index that the base class reads to
 * answer uniqueness without gathering the names.
 */
#include "orvex/core/LocalNameServer.h"

LocalNameServer::LocalNameServer() : VelmorNameServer(0) {}

LocalNameServer::~LocalNameServer() = default;

void LocalNameServer::GetNames(std::list<AString>& names) const {
  names.insert(names.end(), m_names.begin(), m_names.end());
}

void LocalNameServer::AddName(const AString& name) {
  m_names.push_back(name);
  m_index.Add(name);
}

void LocalNameServer::AddNames(const std::list<AString>& names) {
  for (const AString& n : names) AddName(n);
}

void LocalNameServer::Clear() {
  m_names.clear();
  m_index.Clear();
}
