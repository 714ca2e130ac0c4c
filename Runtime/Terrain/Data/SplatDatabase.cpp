#include "Runtime/Terrain/Data/SplatDatabase.h"

#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

class Texture2D;

template<class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize", kTransferUsingFlowMappingStyle);
    transfer.Transfer(tileOffset, "tileOffset", kTransferUsingFlowMappingStyle);
    transfer.Transfer(specularMetallic, "specularMetallic", kTransferUsingFlowMappingStyle);
    transfer.Transfer(smoothness, "smoothness");
}

SplatDatabase::SplatDatabase(TerrainData* owner)
    : m_BaseMap(nullptr), m_BaseMapCompanion(nullptr), m_Owner(owner), m_AlphamapResolution(512),
      m_BaseMapResolution(512), m_ColorSpace(-1), m_MaterialRequiresMetallic(true), m_MaterialRequiresSmoothness(true),
      m_BaseMapDirty(true)
{
}

template<class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_MaterialRequiresMetallic, "m_MaterialRequiresMetallic");
    transfer.Transfer(m_MaterialRequiresSmoothness, "m_MaterialRequiresSmoothness");
    transfer.Align();
}

MORVA_EXPORT_TRANSFER_TEMPLATE(SplatDatabase)
