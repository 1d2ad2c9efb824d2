/*
 * Builds a versioned quantity parser for one solution and keeps it, with a variable name space
 * filled from it on demand and a scope that installs it. Install opens the name space before
 * installing, and the destructor undoes things in reverse: scope, then name space, then parser.
 */
#include "quantities/ParserForSolution.h"

#include "quantities/VersionedQuantityParser.h"
#include "orvex/values/IValueParser.h"
#include "orvex/values/IVariableNameSpaceSetupper.h"
#include "orvex/values/VariableNameSpace.h"

namespace rep {

ParserForSolution::ParserForSolution(ISolutionManagerForReports* solMgr, IOutputVariableMgr* outputVariables,
                                     ISimValueInfoCache* infoCache, const DesignSolutionDefinition& dsd)
    : m_parser(nullptr) {
  IValueParser* parser = CreateVersionedQuantityParser(solMgr, outputVariables, infoCache, dsd);
  // Any other parser kind leaves m_parser null, which each later method allows for.
  m_parser = parser ? dynamic_cast<VersionedQuantityParser*>(parser) : nullptr;
}

ParserForSolution::~ParserForSolution() {
  // Uninstall first: the parser must not be reachable once it is gone.
  m_installed.reset();
  m_nameSpace.reset();
  // The parser is deleted through the pointer GetInterfaceQueriable returns, not through m_parser
  // itself.
  if (m_parser) delete m_parser->GetInterfaceQueriable();
}

IValueParser* ParserForSolution::GetValueParser() const { return m_parser; }

void ParserForSolution::OpenNameSpace(bool forTextRegeneration) {
  // Later calls keep the first name space, so their forTextRegeneration has no effect.
  if (m_nameSpace) return;
  m_nameSpace = std::make_unique<VariableNameSpace>(1, 1, 0);
  m_nameSpace->FillFrom(m_parser ? m_parser->GetVariableNameSpaceSetupper() : nullptr, forTextRegeneration);
}

void ParserForSolution::Install() {
  OpenNameSpace();
  if (!m_installed && m_parser) m_installed = std::make_unique<InstalledParserScope>(m_parser);
}

}  // namespace rep
