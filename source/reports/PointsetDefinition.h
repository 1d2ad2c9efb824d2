// The sweep values a computed trace plots: families of fixed values and subsweep definitions.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "Gravik/IPointsetDefinition.h"
#include "orvex/io/Block.h"
#include "postorvex/sweeps/RegularSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/variation/VariableValuesDefParams.h"

class ISolutionManagerForReports;
class DesignSolutionDefinition;
class SelectableSubsweepDefParams;
class SweepBase;

namespace rep {

class PointsetDefinition : public IPointsetDefinition {
public:
  PointsetDefinition() = default;
  PointsetDefinition(const SubsweepDefParamsContainer& subsweeps, const std::vector<VariableValuesDefParams>& families);
  PointsetDefinition(const SubsweepDefParamsContainer& subsweeps, const std::vector<VariableValuesDefParams>& families,
                     const SubsweepDefParamsContainer& specifiableIfInFamilies);
  PointsetDefinition(const PointsetDefinition& other);
  PointsetDefinition& operator=(const PointsetDefinition&) = delete;
  ~PointsetDefinition() override;

  IPointsetDefinition* Clone() const override;
  // Only from another PointsetDefinition; anything else is refused after an assertion.
  void CopyFrom(const IPointsetDefinition& other) override;
  AString GetBlockName() const override { return GetStaticBlockName(); }
  static const AString& GetStaticBlockName() {
    static const AString name(L"PointsetDefinition");
    return name;
  }
  const SubsweepDefParamsContainer& GetSubsweepDefParamsContainer() const override { return m_subsweeps; }
  unsigned GetVariableValuesDefParams(std::vector<VariableValuesDefParams>& out) const override;
  const SubsweepDefParamsContainer& GetSpecifiableSubsweepsIfInFamilies() const override {
    return m_specifiableIfInFamilies;
  }

  unsigned GetSweepNames(std::vector<AString>& names) const;
  bool RemoveSweeps(const std::vector<AString>& names);
  bool Validate(ISolutionManagerForReports* solMgr, const DesignSolutionDefinition& dsd) const;
  // A family key that does not read is kept as it stood, in its place, for the saves, and makes
  // the read answer kConversionFailed; it gives no family.
  io::ReadError DoDataExchange(io::CBlock& block, bool read);
  // The family keys of the block read that did not read, in their order.
  std::vector<AString> GetUnreadFamilyKeys() const;
  // Takes over those of another point set, for one rebuilt from it that keeps its families.
  void KeepUnreadFamilyKeysOf(const IPointsetDefinition& from);

  // The sweep's default subsweep definition when it is a selectable one; null otherwise.
  static std::unique_ptr<SelectableSubsweepDefParams> CreateDefaultSelectableSubsweep(const SweepBase& sweep);

private:
  std::vector<VariableValuesDefParams> m_families;      // one variation of the fixed variables per family
  SubsweepDefParamsContainer m_subsweeps;               // one definition per swept variable
  SubsweepDefParamsContainer m_specifiableIfInFamilies;
  // Keys of the "FamilyBlock" read that gave no family, each with its place among all the keys.
  std::vector<std::pair<size_t, AString>> m_unreadFamilyKeys;
};

}  // namespace rep
