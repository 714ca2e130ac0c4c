/*
 * Describes how a terrain's detail layers and trees are stored, with one Transfer template per
 * record that serves reading and writing alike, so the order of its calls is the stored order. The
 * database's Transfer covers its own lists and settings and also the two lists of the tree
 * database, which it reaches through the pointer given to the constructor; that pointer must be
 * valid whenever a transfer runs. Corrections for older data come after the fields of a record,
 * since they depend on or replace what was just read.
 */
#include "Runtime/Terrain/Data/DetailDatabase.h"

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"

namespace detail_database
{
    // These numbers go out with each record, and the corrections below compare against the stored
    // one, so a change of layout needs a new number to be told apart from older data.
    constexpr int kDetailDatabaseVersion = 2;
    constexpr int kDetailPrototypeVersion = 2;
    constexpr int kDetailPatchVersion = 1;
    constexpr int kTreeRecordVersion = 1;
    constexpr uint32_t kRandomSeedMultiplier = 1812433253u;

    // A byte list as its own "vector" node followed by padding to 4.
    struct AlignedBytes
    {
        // A reference, so reading fills the patch's own array directly. The wrapper must not
        // outlive the patch, which holds here because it is a local of the patch's Transfer.
        dynamic_array<uint8_t>& bytes;
        static const char* GetTypeString() { return "vector"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.TransferSTLStyleArray(bytes);
            transfer.Align();
        }
    };
}

// [SECTION] Tree records (stored in this block)
template<class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(detail_database::kTreeRecordVersion);
    transfer.Transfer(position, "position", kTransferUsingFlowMappingStyle);
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
    if constexpr (TransferFunction::IsReading())
    {
        // The colours' bytes are stored in channel order whatever the file's byte order.
        if (transfer.ConvertEndianess())
        {
            // Reading a 32-bit value from a file of the other byte order reverses its bytes, and
            // this second reversal restores them. Stored bytes 10 20 30 40 arrive as 40 30 20 10
            // and end up as 10 20 30 40 again.
            color = ColorRGBA32(__builtin_bswap32(color.AsUInt32()));
            lightmapColor = ColorRGBA32(__builtin_bswap32(lightmapColor.AsUInt32()));
        }
    }
}

template<class TransferFunction>
void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(detail_database::kTreeRecordVersion);
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

// Prefab scale is respected by default. DetailDatabase::Transfer turns the flag on when it reads
// old data.
TreeDatabase::TreeDatabase(TerrainData* owner) : m_Owner(owner), m_Instances(kMemTerrain), m_IgnorePrefabScale(false) {}

// [SECTION] Detail records
template<class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(detail_database::kDetailPatchVersion);
    transfer.Transfer(bounds, "bounds");
    detail_database::AlignedBytes layers{layerIndices};
    transfer.TransferWithTypeString(layers, "layerIndices", detail_database::AlignedBytes::GetTypeString());
    detail_database::AlignedBytes counts{numberOfObjects};
    transfer.TransferWithTypeString(counts, "numberOfObjects", detail_database::AlignedBytes::GetTypeString());
}

template<class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(detail_database::kDetailPrototypeVersion);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    // Has to follow the fields, because it needs the prototype reference and replaces whatever
    // usePrototypeMesh holds by then. A reference that resolves to no object gives 0.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Version 1 drew a mesh whenever it had a prototype object.
        if (transfer.IsStoredVersion(1))
            usePrototypeMesh = prototype.Get() != nullptr ? 1 : 0;
    }
}

// [SECTION] The database
DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase* trees)
    : m_IsPrototypesDirty(true), m_Owner(owner), m_TreeDatabase(trees), m_PatchCount(0), m_PatchSamples(8),
      m_RandomRotations(kMemTerrain), m_AtlasTexture(nullptr), m_WavingGrassTint(0.7f, 0.6f, 0.5f, 0.0f),
      m_WavingGrassStrength(0.5f), m_WavingGrassAmount(0.5f), m_WavingGrassSpeed(0.5f), m_PreloadedAtlasRects(kMemTerrain)
{
    // Seed 0: each word after the seed is the one before times the multiplier, plus 1.
    m_RandomState[0] = 0;
    // Gives 0, 1, 1812433254 and then a product that wraps modulo 2^32, as unsigned arithmetic
    // allows. The added 1 matters: without it seed 0 would leave all four words zero, a state an
    // xorshift generator never leaves.
    for (int i = 1; i < 4; ++i)
        m_RandomState[i] = m_RandomState[i - 1] * detail_database::kRandomSeedMultiplier + 1u;
}

template<class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(detail_database::kDetailDatabaseVersion);
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    // Stored without the m_ prefix of its neighbours. Reads that match fields by name depend on
    // this spelling, so it has to stay.
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    // The accessors return the tree database's own lists, so a read fills them in place and no
    // copying back is needed.
    transfer.Transfer(m_TreeDatabase->GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Applies to the whole tree database, not to single trees. Reading version 2 leaves the
        // flag as it was.
        if (transfer.IsStoredVersionAtMost(1))
            m_TreeDatabase->SetIgnorePrefabScale(true);
    }
}

MORVA_EXPORT_TRANSFER_TEMPLATE(DetailDatabase)
