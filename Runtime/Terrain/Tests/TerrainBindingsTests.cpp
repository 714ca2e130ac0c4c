// The terrain internal calls through the managed API: the eight limits its static
// constructor reads, an asset's alphamap resolution as a float, and a terrain's data.
#include <gtest/gtest.h>

#include "Managed/Api/Terrain/Terrain.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace terrain_bindings_tests
{
// Compares what the managed terrain classes return with the native state behind them. Wrap gets
// the managed wrapper of a native object as a typed reference and has no type check of its own, so
// the caller must name the matching class. The fixture starts the scripting manager first, as the
// managed classes come from its assembly.
template<class T>
quorax::Ref<T> Wrap(Object* object)
{
    return quorax::Ref<T>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(object)));
}

class TerrainBindingsTest : public terraintest::TerrainFixture
{
protected:
    void SetUp() override { m_Manager.Start(); }
    // The managed classes of engine objects come from the manager's assemblies.
    scripting_test::ManagedManagerScope m_Manager{{"MorvaEngine.dll"}};
};

TEST_F(TerrainBindingsTest, TheManagedApiReadsTheLimits)
{
    using MorvaEngine::TerrainData;
    // The expected limits are written out as numbers, so a changed limit has to be changed here
    // too.
    EXPECT_EQ(TerrainData::MaximumResolution(), 34816);
    EXPECT_EQ(TerrainData::MinimumDetailResolutionPerPatch(), 8);
    EXPECT_EQ(TerrainData::MaximumDetailResolutionPerPatch(), 1000);
    EXPECT_EQ(TerrainData::MaximumDetailPatchCount(), 10000);
    EXPECT_EQ(TerrainData::MinimumAlphamapResolution(), 16);
    EXPECT_EQ(TerrainData::MaximumAlphamapResolution(), 2048);
    EXPECT_EQ(TerrainData::MinimumBaseMapResolution(), 16);
    EXPECT_EQ(TerrainData::MaximumBaseMapResolution(), 2048);
}

TEST_F(TerrainBindingsTest, AnAssetsAlphamapResolutionAndATerrainsData)
{
    ::TerrainData* data = Make<::TerrainData>();
    // 300 is inside the limits but no power of two, so getting it back shows that it is neither
    // rounded nor clamped.
    data->GetSplatDatabase().SetAlphamapResolution(300);
    EXPECT_EQ(Wrap<MorvaEngine::TerrainData>(data)->GetAlphamapResolutionInternal(), 300.0f);

    GameObject* gameObject = MakeGameObject("terrain", "Terrain");
    ::Terrain* terrain = gameObject->QueryComponent<::Terrain>();
    quorax::Ref<MorvaEngine::Terrain> managed = Wrap<MorvaEngine::Terrain>(terrain);
    EXPECT_EQ(managed->get_terrainData().GetObject(), nullptr) << "a terrain without data";
    terrain->SetTerrainData(data->GetInstanceID());
    // Compares identity: asking twice for the wrapper of one native object has to give the same
    // managed object.
    EXPECT_EQ(managed->get_terrainData().GetObject(), reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(data)));
}
}  // namespace terrain_bindings_tests
