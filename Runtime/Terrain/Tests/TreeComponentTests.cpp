/*
 * Renders trees by calling Tree::OnWillRenderObject directly and reads back what the call leaves
 * in the renderer's property sheet, in the wind flag of a mesh renderer and in the tree's own wind
 * state. The fixture supplies a wind asset and a material with wind quality, and a test leaves one
 * of them out or adds wind zones to choose the path the tree takes. The wind manager is one
 * instance shared by the tests, so SetUp moves its time on and the local wind counts are taken
 * against a baseline. Trees in one LOD group share the state of a single master tree, while a tree
 * without a group evaluates for itself.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Serialize/MorvaPropertySheet.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Tree/Tree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace treecomponenttests
{
    class TreeComponentTest : public terraintest::TerrainFixture
    {
    protected:
        void SetUp() override
        {
            asset = Make<SpeedTreeWindAsset>();
            // The curve points are filled in before AwakeAfterLoad, in the order of a loaded
            // asset: data first, then the wake.
            for (auto& row : asset->GetWind().m_sParams.m_afOscillation)
                for (float& point : row)
                    point = 1.0f;
            asset->AwakeAfterLoad(0);
            // A new manager time, so the directional wind is summed afresh over this test's zones.
            SpeedTreeWindManager::GetInstance().Update(SpeedTreeWindManager::GetInstance().GetTime() + 1.0f);
            windMaterial = Make<Material>();
            // This material is given no shader here, so the value goes straight into the saved
            // properties. It is what sets the material apart from the plain one that turns the
            // wind off.
            windMaterial->GetSavedProperties().FloatEntry(FastPropertyName(PropertyNameToIndex("_WindQuality"))) = 3.0f;
        }
        // A game object with a renderer of that class, a tree on the asset (or none) and
        // the material.
        template<class RendererType>
        Tree* MakeTree(const char* rendererClass, SpeedTreeWindAsset* withAsset, Material* material)
        {
            // The string decides which component is made and RendererType which one is looked up.
            // Both have to name the same class, because the pointer found is used without a check.
            GameObject* object = MakeGameObject("tree", rendererClass, "Tree");
            RendererType* renderer = object->QueryComponent<RendererType>();
            // The branch is taken at compile time, since each renderer class has its own way to
            // get a material. A null material leaves a mesh renderer's slots as they are, but is
            // passed on to a billboard asset.
            if constexpr (std::is_same<RendererType, BillboardRenderer>::value)
            {
                // A billboard draws with its asset's material.
                BillboardAsset* billboard = Make<BillboardAsset>();
                billboard->SetMaterial(material);
                renderer->SetBillboard(billboard);
            }
            else if (material != nullptr)
            {
                renderer->SetMaterialCount(1);
                renderer->SetMaterial(material->GetInstanceID(), 0);
            }
            Tree* tree = object->QueryComponent<Tree>();
            // A null asset is passed on as a null reference, which sends the tree down the legacy
            // "_Wind" path.
            tree->SetWindAsset(PPtr<SpeedTreeWindAsset>(withAsset));
            return tree;
        }
        // Looks the component up by the base class, so it serves trees on mesh renderers and on
        // billboard renderers alike. Callers cast down where they need the wind flag or the phase.
        static Renderer* RendererOf(Tree* tree) { return tree->GetGameObject().QueryComponent<Renderer>(); }
        // A missing property reads as -9 in every component, so it can't pass for a calm wind of
        // 0. The sheet itself must not be null.
        static Vector4f VectorIn(const ShaderPropertySheet* sheet, const char* name)
        {
            const int at = sheet->FindProperty(PropertyNameToIndex(name), kShaderPropVector);
            return at >= 0 ? sheet->GetVector(at) : Vector4f(-9, -9, -9, -9);
        }
        // The same as VectorIn for floats: -9 means the property was not written, whereas 0 means
        // it was written as off.
        static float FloatIn(const ShaderPropertySheet* sheet, const char* name)
        {
            const int at = sheet->FindProperty(PropertyNameToIndex(name), kShaderPropFloat);
            return at >= 0 ? sheet->GetFloat(at) : -9.0f;
        }
        // The zone is left unrotated, so a directional one blows along +z, which the legacy wind
        // test counts on. It is moved to x = -5, and that position matters for a spherical one.
        WindZone* MakeZone(int mode)
        {
            GameObject* object = MakeGameObject("zone", "WindZone");
            object->QueryComponent<Transform>()->SetPosition(Vector3f(-5, 0, 0));
            WindZone* zone = object->QueryComponent<WindZone>();
            zone->GetSettingsForWriting().m_Mode = mode;
            return zone;
        }

        SpeedTreeWindAsset* asset = nullptr;
        Material* windMaterial = nullptr;
    };

    TEST_F(TreeComponentTest, AMaterialWithoutWindQualityTurnsTheWindOff)
    {
        Material* plain = Make<Material>();
        Tree* tree = MakeTree<MeshRenderer>("MeshRenderer", asset, plain);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(RendererOf(tree));
        // A leftover property and a raised wind flag are put in place first. Without them the
        // checks below could not tell a wind that was turned off from one that was never on.
        renderer->GetOrCreatePropertySheet()->SetFloat(PropertyNameToIndex("_Other"), 0, 2.0f);
        renderer->SetSpeedTreeWindEnabled(true);
        tree->OnWillRenderObject();
        EXPECT_FALSE(renderer->GetSpeedTreeWindEnabled());
        // The time is still -1, so no wind was evaluated on the way out.
        EXPECT_EQ(tree->GetLastWindTime(), -1.0f);
        const ShaderPropertySheet* sheet = renderer->GetPropertySheet();
        EXPECT_TRUE(sheet == nullptr || sheet->IsEmpty());
    }

    TEST_F(TreeComponentTest, WithoutAnAssetTheLegacyWindIsSet)
    {
        Tree* tree = MakeTree<MeshRenderer>("MeshRenderer", nullptr, windMaterial);
        tree->OnWillRenderObject();
        const ShaderPropertySheet* sheet = RendererOf(tree)->GetPropertySheet();
        ASSERT_NE(sheet, nullptr);
        // With no zone the vector is still written, as x = 0 and w = 0; a property left out would
        // read -9.
        const Vector4f calm = VectorIn(sheet, "_Wind");
        EXPECT_EQ(calm.x, 0.0f);
        EXPECT_EQ(calm.w, 0.0f);

        // A zone along +z seen from a tree turned a quarter about y: local -x.
        MakeZone(kWindZoneDirectional);
        tree->GetGameObject().QueryComponent<Transform>()->SetRotation(
            EulerToQuaternion(Vector3f(0, 1.5707964f, 0), kRotationOrderZXY));
        // The manager's time is not moved on between the two renders, so the legacy path has to
        // notice the new zone within the same time.
        tree->OnWillRenderObject();
        const Vector4f wind = VectorIn(RendererOf(tree)->GetPropertySheet(), "_Wind");
        // Undoing the quarter turn takes (0, 0, 1) to (sin(-90°), 0, cos(-90°)) = (-1, 0, 0).
        // Scaled by the strength in w, this gives x = -w and z = 0.
        EXPECT_NEAR(wind.x, -wind.w, 1e-5f);
        EXPECT_NEAR(wind.z, 0.0f, 1e-5f);
        EXPECT_GT(wind.w, 0.0f);
        EXPECT_FALSE(static_cast<MeshRenderer*>(RendererOf(tree))->GetSpeedTreeWindEnabled());
    }

    TEST_F(TreeComponentTest, NoZonesAndACalmWindGiveWindDisabled)
    {
        Tree* tree = MakeTree<MeshRenderer>("MeshRenderer", asset, windMaterial);
        tree->OnWillRenderObject();
        const ShaderPropertySheet* sheet = RendererOf(tree)->GetPropertySheet();
        ASSERT_NE(sheet, nullptr);
        // A mesh renderer gets the full set of 16 properties even when the wind is off, against 4
        // for a billboard.
        EXPECT_EQ(sheet->GetPropertyCount(), 16);
        EXPECT_EQ(FloatIn(sheet, "_WindEnabled"), 0.0f);
        EXPECT_FALSE(static_cast<MeshRenderer*>(RendererOf(tree))->GetSpeedTreeWindEnabled());
        EXPECT_EQ(tree->GetLastWindTime(), 0.0f) << "not playing: time 0";
    }

    TEST_F(TreeComponentTest, LevelsOfOneGroupShareTheMastersEvaluation)
    {
        MakeZone(kWindZoneDirectional);
        Tree* lods[3];
        for (Tree*& lod : lods)
            lod = MakeTree<MeshRenderer>("MeshRenderer", asset, windMaterial);
        Tree* billboard = MakeTree<BillboardRenderer>("BillboardRenderer", asset, windMaterial);
        LODGroup* group = MakeGameObject("group", "LODGroup")->QueryComponent<LODGroup>();
        group->GetLODs().resize(4);
        Tree* order[4] = {lods[0], lods[1], lods[2], billboard};
        for (int i = 0; i < 4; ++i)
        {
            // The link is made in both directions: the group lists the renderer, and the renderer
            // points to its group.
            group->GetLODs()[(size_t)i].renderers.push_back(LODRenderer{PPtr<Renderer>(RendererOf(order[i]))});
            RendererOf(order[i])->SetLODGroup(group);
        }
        // The billboard's tree draws first; the master is still the first mesh renderer's.
        SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
        // The reset is asked of the billboard's tree, though the evaluation it triggers is done by
        // the master.
        billboard->GetWindState().reset = 1;
        billboard->OnWillRenderObject();
        EXPECT_EQ(lods[0]->GetLastWindTime(), 0.0f);
        // The billboard's own time stays at -1, because it only reads the master's result and
        // evaluates nothing itself.
        EXPECT_EQ(billboard->GetLastWindTime(), -1.0f);
        EXPECT_EQ(lods[0]->GetWindState().reset, 0) << "the master took and cleared the flag";
        // The manager moves on by 1, but the time the trees evaluate at is still 0. The master has
        // already evaluated at 0, so the renders below must reuse its result.
        manager.Update(manager.GetTime() + 1.0f);
        // The 7 is planted by hand in the master's state. It turns up again as the billboard's
        // wind phase at the end, which shows where that phase is read from.
        lods[0]->GetWindState().phases[0] = 7.0f;
        for (Tree* lod : lods)
            lod->OnWillRenderObject();
        billboard->OnWillRenderObject();

        const ShaderPropertySheet* master = RendererOf(lods[0])->GetPropertySheet();
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(FloatIn(master, "_WindEnabled"), 1.0f);
        EXPECT_EQ(VectorIn(master, "_ST_WindGlobal").x, 0.0f) << "evaluated once at time 0, not again";
        for (Tree* lod : lods)
        {
            // Equal hashes compare the sheets as a whole, not just the few values read by name.
            EXPECT_EQ(RendererOf(lod)->GetPropertySheet()->GetHash(), master->GetHash());
            EXPECT_TRUE(static_cast<MeshRenderer*>(RendererOf(lod))->GetSpeedTreeWindEnabled());
        }
        const ShaderPropertySheet* subset = RendererOf(billboard)->GetPropertySheet();
        ASSERT_NE(subset, nullptr);
        // The billboard takes a subset of 4 properties, whose values have to agree with the
        // master's full sheet.
        EXPECT_EQ(subset->GetPropertyCount(), 4);
        EXPECT_EQ(FloatIn(subset, "_WindEnabled"), 1.0f);
        EXPECT_EQ(VectorIn(subset, "_ST_WindGlobal").x, 0.0f);
        EXPECT_EQ(VectorIn(subset, "_ST_WindVector").z, VectorIn(master, "_ST_WindVector").z);
        EXPECT_EQ(static_cast<BillboardRenderer*>(RendererOf(billboard))->GetWindPhase(), 7.0f);
    }

    TEST_F(TreeComponentTest, ALoneBillboardIsItsOwnMaster)
    {
        MakeZone(kWindZoneDirectional);
        Tree* billboard = MakeTree<BillboardRenderer>("BillboardRenderer", asset, windMaterial);
        // Without a LOD group there is no mesh level to act as master. The tree evaluates itself,
        // so its own time becomes 0, yet it still writes only the 4 billboard properties.
        billboard->OnWillRenderObject();
        const ShaderPropertySheet* sheet = RendererOf(billboard)->GetPropertySheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetPropertyCount(), 4);
        EXPECT_EQ(FloatIn(sheet, "_WindEnabled"), 1.0f);
        EXPECT_EQ(billboard->GetLastWindTime(), 0.0f);
    }

    // "OnBecameVisible" as the renderer sends it, through the game object's components: the
    // next evaluation takes the wind's phases afresh, but only while the world plays.
    TEST_F(TreeComponentTest, BecomingVisibleResetsTheWindPhasesOnlyWhilePlaying)
    {
        Tree* tree = MakeTree<MeshRenderer>("MeshRenderer", asset, windMaterial);
        ASSERT_EQ(tree->GetWindState().reset, 0);
        SetWorldPlayingForTests(false);
        tree->GetGameObject().SendMessageToComponents(EngineMessages::OnBecameVisible);
        // Playing is switched on again before the check. The same message to the same tree then
        // raises the flag, so the world's state is the only difference.
        SetWorldPlayingForTests(true);
        EXPECT_EQ(tree->GetWindState().reset, 0) << "not playing";
        tree->GetGameObject().SendMessageToComponents(EngineMessages::OnBecameVisible);
        EXPECT_EQ(tree->GetWindState().reset, 1) << "playing";
    }

    TEST_F(TreeComponentTest, DestroyingTheTreeReturnsItsLocalWind)
    {
        SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
        // The manager outlives this test, so the count is compared with this starting value and
        // not with 0.
        const size_t locals = manager.GetLocalWindCount();
        MakeZone(kWindZoneSpherical);
        Tree* tree = MakeTree<MeshRenderer>("MeshRenderer", asset, windMaterial);
        tree->OnWillRenderObject();
        // This guards the counts below: a tree that never got a local wind would leave them
        // unchanged and prove nothing about its return.
        ASSERT_NE(tree->GetLocalWind(), nullptr);
        EXPECT_EQ(manager.GetLocalWindCount(), locals + 1);
        DestroyObjectImmediate(&tree->GetGameObject(), true);
        EXPECT_EQ(manager.GetLocalWindCount(), locals);

        // A tree component destroyed on its own gives it back too.
        Tree* alone = MakeTree<MeshRenderer>("MeshRenderer", asset, windMaterial);
        alone->OnWillRenderObject();
        ASSERT_NE(alone->GetLocalWind(), nullptr);
        // Only the component is passed here, so the return can't depend on the game object being
        // destroyed with it.
        DestroyObjectImmediate(alone, true);
        EXPECT_EQ(manager.GetLocalWindCount(), locals);
    }
}
