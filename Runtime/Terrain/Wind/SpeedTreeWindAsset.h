#pragma once
// [SECTION] SpeedTreeWindAsset (class 228): a tree's wind, stored as m_Name then m_Wind.
// Registered with the tree-wind manager from its awake after load until its clean-up.

#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

class SpeedTreeWindAsset : public NamedObject
{
    MORVA_OBJECT_CLASS(SpeedTreeWindAsset, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 228 };
    SpeedTreeWindAsset(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    SpeedTreeWind& GetWind() { return m_Wind; }
    const SpeedTreeWind& GetWind() const { return m_Wind; }

protected:
    ~SpeedTreeWindAsset() override {}

private:
    SpeedTreeWind m_Wind;
};
