// Base of every server that hands out names unique without regard to letter case.
#pragma once

#include <list>

#include "orvex/core/AString.h"
#include "orvex/core/OrvexApi.h"

class FoldedNames;

class ORVEX_API VelmorNameServer {
public:
  virtual ~VelmorNameServer();
  // Appends every name the server holds.
  virtual void GetNames(std::list<AString>& names) const = 0;

  // `wanted` when no name equals it, else `wanted` followed by the smallest k >= 1 that no name
  // equals. Only index mode 1 exists. The result is not added to the server.
  AString GetUniqueName(const AString& wanted, int indexMode) const;
  // At most the allowed number of names (fixed at construction) equal `name`.
  bool IsNameUnique(const AString& name) const;

  int GetAllowedEqualNames() const { return m_allowedEqualNames; }

protected:
  // Servers whose names include the object being checked allow one equal name (the object's own).
  explicit VelmorNameServer(int allowedEqualNames = 1);
  VelmorNameServer(const VelmorNameServer&) = default;
  VelmorNameServer& operator=(const VelmorNameServer&) = default;

  // A server that keeps its names indexed answers them, so that a call need not gather them.
  virtual const FoldedNames* GetFoldedNames() const;

private:
  int m_allowedEqualNames;
};
