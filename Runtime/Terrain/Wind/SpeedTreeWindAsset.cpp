/*
 * Holds one tree wind as a serialized object and lends the manager a pointer to it, not a copy.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

MORVA_ATTACH_CLASS(SpeedTreeWindAsset, 228);

SpeedTreeWindAsset::SpeedTreeWindAsset(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode)
{
}

template<class TransferFunction>
void SpeedTreeWindAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A transfer that only remaps object references skips the wind.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_Wind, "m_Wind");
}

MORVA_IMPLEMENT_TRANSFERS(SpeedTreeWindAsset)

void SpeedTreeWindAsset::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // A repeated awake is harmless, because AddWind ignores a wind it already has.
    SpeedTreeWindManager::GetInstance().AddWind(&m_Wind);
}

void SpeedTreeWindAsset::CleanupBeforeDestroy()
{
    // The manager may already be gone at shut-down; otherwise its pointer must go before m_Wind
    // does.
    if (SpeedTreeWindManager* manager = SpeedTreeWindManager::GetInstanceIfExists())
        manager->RemoveWind(&m_Wind);
    Super::CleanupBeforeDestroy();
}
