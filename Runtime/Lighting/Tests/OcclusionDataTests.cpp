// Occlusion areas, portals, data and settings: the portal's open state, its list and its
// state pushes, the stored forms, the data's scene table, the loading and unloading of its
// visibility data, and the old settings' message.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Platform/Occlusion/OcclusionKit.h"
#include "Platform/Occlusion/Tests/TomeBuilder/TomeBuilder.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Lighting/OcclusionArea.h"
#include "Runtime/Lighting/OcclusionCullingSettings.h"
#include "Runtime/Lighting/OcclusionPortal.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Lighting/Tests/OcclusionDataTestSupport.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"

namespace occlusion_data_tests
{

using lightingtest::LightingFixture;

namespace
{
    // Walks the global portal list and counts the nodes whose data is this portal, so 0 means
    // unlinked and 2 would mean that it was linked twice.
    int CountListed(const OcclusionPortal& portal)
    {
        int count = 0;
        List<OcclusionPortal::PortalListNode>& list = GetOcclusionPortalList();
        for (OcclusionPortal::PortalListNode* node = list.front(); node != nullptr; node = list.next(*node))
            count += node->GetData() == &portal;
        return count;
    }

    // A tome of two cells joined by four gates; its objects stand for the static renderers
    // users (one object of user 0 by default).
    std::vector<uint8_t> BuildTome(std::vector<int32_t> users = {0})
    {
        TomeBuilder builder;
        builder.AddCell(MakeTomeBox(-10, -10, -10, 10, 10, 10));
        builder.AddCell(MakeTomeBox(-10, -10, 10, 10, 10, 30));
        // Gates 0 to 3 all join cells 0 and 1; the portal test needs index 3 to exist.
        for (int g = 0; g < 4; ++g)
            builder.AddGate(g, 0, 1);
        // Objects are added in the order of the users, so object i carries users[i]: with {2, 0,
        // 1} object 0 names renderer 2.
        for (int32_t user : users)
            builder.AddObject(MakeTomeBox(-1, -1, -1, 1, 1, 1), user, 0);
        return builder.Build();
    }

    // Builds portals on game objects, and objects that have none. Both are recorded by instance ID
    // rather than pointer, so a test may destroy one itself without leaving a dangling pointer in
    // the lists.
    class OcclusionTest : public LightingFixture
    {
    protected:
        OcclusionPortal* MakePortal(bool active = true)
        {
            GameObject* go = CreateGameObjectWithComponents("Portal", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            if (!active)
                go->SetActive(false);
            return static_cast<OcclusionPortal*>(AddComponentUnchecked(*go, ::TypeOf<OcclusionPortal>()));
        }

        template<class T>
        T* MakeLoose()
        {
            T* object = static_cast<T*>(
                Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Loose.push_back(object->GetInstanceID());
            return object;
        }
    };
}

// [SECTION] Portals and areas
TEST_F(OcclusionTest, AClosedPortalOnAnInactiveObjectIsOpen)
{
    OcclusionPortal* portal = MakePortal(false);
    // The closed flag is stored although IsOpen reports true while the object is inactive;
    // activating the object brings the stored value out.
    portal->SetOpen(false);
    EXPECT_TRUE(portal->IsOpen());
    portal->GetGameObject().SetActive(true);
    EXPECT_FALSE(portal->IsOpen());
    EXPECT_TRUE(MakeLoose<OcclusionPortal>()->IsOpen()) << "no game object";
}

// The gate states are read back from the vector handed to the scene, so the test sees what the
// portal pushes and not only what it answers through IsOpen.
TEST_F(OcclusionTest, PortalsLinkOnceAndReportOpenWhenDeactivated)
{
    IUmbra* umbra = GetIUmbra();
    ASSERT_NE(umbra, nullptr);
    const std::vector<uint8_t> bytes = BuildTome();
    OcclusionTome* tome = umbra->LoadTome(bytes.data(), bytes.size());
    ASSERT_NE(tome, nullptr);
    // Sized by the tome and owned here. The portal's state is written through this pointer, so the
    // vector must be neither resized nor freed before ClearOcclusionData.
    std::vector<uint8_t> states(OcclusionGetPortalStateSize(tome), 0);
    RendererScene& scene = GetRendererScene();
    scene.SetOcclusionData(tome, states.data(), 1);

    OcclusionPortal* portal = MakePortal();
    portal->AwakeAfterLoad(0);
    // The second awake finds the portal linked already and must not add another node.
    portal->AwakeAfterLoad(0);
    EXPECT_EQ(CountListed(*portal), 1);
    portal->SetPortalIndex(3);
    portal->SetOpen(false);
    EXPECT_FALSE(OcclusionIsGateOpen(states.data(), 3));
    // Deactivation pushes an open state for gate 3 although the portal was set closed, and takes
    // its node off the list.
    portal->GetGameObject().SetActive(false);
    EXPECT_TRUE(OcclusionIsGateOpen(states.data(), 3));
    EXPECT_EQ(CountListed(*portal), 0);

    // The scene lets go of the tome before it is unloaded; the other order would leave it holding
    // a pointer to unloaded data.
    scene.ClearOcclusionData();
    umbra->UnloadTome(tome);
}

// Pins the byte layout: 4 + 8 bytes of object reference, 1 + 3 for the flag and six floats, 40
// bytes in all. A field moved or an alignment dropped shifts the offsets read below.
TEST_F(OcclusionTest, StoredFormsKeepTheirFieldOrderAndPadding)
{
    OcclusionPortal* portal = MakeLoose<OcclusionPortal>();
    portal->SetOpen(false);
    portal->m_Center = Vector3f(1, 2, 3);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*portal, bytes);
    // m_GameObject (file ID and path ID), the open byte, three padding bytes, the floats.
    ASSERT_EQ(bytes.size(), 12u + 4u + 24u);
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[13] | bytes[14] | bytes[15], 0);
    float x = 0.0f;
    // Offset 16 is the first float after the 12-byte reference and the padded flag, the centre's
    // x. It is copied out, since a byte buffer may not be read through a float pointer.
    memcpy(&x, bytes.data() + 16, 4);
    EXPECT_EQ(x, 1.0f);

    OcclusionArea* area = MakeLoose<OcclusionArea>();
    area->Reset();
    EXPECT_EQ(area->m_Size, Vector3f(1, 1, 1));
    EXPECT_TRUE(area->m_IsViewVolume);
    EXPECT_EQ(cameratest::StoredFields(*area).back().first, "m_IsViewVolume");
}

// [SECTION] Data and settings
TEST_F(OcclusionTest, TheSceneTableNumbersRenderersThenPortals)
{
    OcclusionCullingData* data = MakeLoose<OcclusionCullingData>();
    GUID a, b, c, unknown;
    a.data[0] = 1;
    b.data[1] = 2;
    c.data[3] = 3;
    unknown.data[2] = 9;
    // An entry gives the first index and count of its renderers, then of its portals. The first
    // scene has renderers 0 to 9 and portal 0, the second nothing, the third renderers 10 to 14
    // and portals 1 and 2; hence 15 renderers.
    data->GetScenes().push_back(OcclusionScene{0, 10, 0, 1, a});
    data->GetScenes().push_back(OcclusionScene{10, 0, 1, 0, b});
    data->GetScenes().push_back(OcclusionScene{10, 5, 1, 2, c});
    EXPECT_EQ(data->GetStaticRendererCount(), 15);
    EXPECT_EQ(data->FindScene(unknown), nullptr);
    ASSERT_NE(data->FindScene(c), nullptr);
    EXPECT_EQ(data->FindScene(c)->indexRenderers, 10);

    // Without visibility data an empty block precedes the table.
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*data, bytes);
    int32_t count = -1;
    // The first four bytes are the empty name's length and the next four the block's size; with
    // nothing in the block, the scene count follows at once at offset 8.
    memcpy(&count, bytes.data() + 4, 4);
    EXPECT_EQ(count, 0);
    memcpy(&count, bytes.data() + 8, 4);
    EXPECT_EQ(count, 3);
}

TEST_F(OcclusionTest, ReadingDataAgainUnloadsTheFirstAndDropsTheScenesUse)
{
    OcclusionCullingData* data = MakeLoose<OcclusionCullingData>();
    const dynamic_array<uint8_t> bytes = lightingtest::StoredOcclusionData(BuildTome());

    ASSERT_TRUE(ReadObjectFromMemory(*data, bytes));
    const OcclusionTome* first = data->GetVisibilityData();
    ASSERT_NE(first, nullptr);
    RendererScene& scene = GetRendererScene();
    scene.SetOcclusionData(first, nullptr, 1);
    // Prepared once before the second read, so that a rebuild request found afterwards comes from
    // that read.
    scene.PrepareForRender();
    ASSERT_TRUE(ReadObjectFromMemory(*data, bytes));
    // The first pointer is stale by now and may not be followed. The new one is only tested for
    // null, because an unloaded tome's address can be reused.
    EXPECT_NE(data->GetVisibilityData(), nullptr);
    EXPECT_EQ(scene.GetUmbraTome(), nullptr);
    EXPECT_TRUE(scene.IsRebuildRequested());

    // Written back, the block is the loaded tome's bytes.
    dynamic_array<uint8_t> again(kMemDefault);
    WriteObjectToMemory(*data, again);
    EXPECT_TRUE(again.size() == bytes.size() && memcmp(again.data(), bytes.data(), bytes.size()) == 0);
    scene.PrepareForRender();
}

TEST_F(OcclusionTest, TheRebuildPutsStaticObjectIAtNodeIAndKeepsEmptyNodesForLostRenderers)
{
    RendererScene& scene = GetRendererScene();
    scene.ApplyPendingAddRemove();
    const int before = scene.GetNodeCount();
    // Three static renderers; the tome's objects name them in the order 2, 0, 1.
    renderertest::TestRenderer* renderers[3];
    for (renderertest::TestRenderer*& renderer : renderers)
    {
        GameObject* go = CreateGameObjectWithComponents("Static", "Transform", nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        renderer = static_cast<renderertest::TestRenderer*>(AddComponentUnchecked(*go, ::TypeOf<renderertest::TestRenderer>()));
    }
    scene.ApplyPendingAddRemove();
    ASSERT_EQ(scene.GetNodeCount(), before + 3);

    OcclusionCullingData* data = MakeLoose<OcclusionCullingData>();
    // Object 0 names renderer 2, object 1 renderer 0 and object 2 renderer 1, so nodes filled in
    // plain list order would fail the checks below.
    ASSERT_TRUE(ReadObjectFromMemory(*data, lightingtest::StoredOcclusionData(BuildTome({2, 0, 1}))));
    GUID guid;
    guid.data[1] = 42;
    // The stored form carries no scenes, so the row is added by hand: three renderers from index 0
    // and no portals. Its GUID is the one given to the settings below.
    data->GetScenes().push_back(OcclusionScene{0, 3, 0, 0, guid});

    const bool madeSceneManager = GetSceneManagerPtr() == nullptr;
    if (madeSceneManager)
        CreateSceneManager();
    MorvaScene* loaded = GetSceneManager().CreateEmptyScene();
    ASSERT_NE(loaded, nullptr);
    LevelGameManager* manager = loaded->GetLevelManager(kOcclusionCullingSettingsSlot);
    ASSERT_TRUE(manager != nullptr && manager->Is<OcclusionCullingSettings>());
    OcclusionCullingSettings& settings = *static_cast<OcclusionCullingSettings*>(manager);
    settings.m_SceneGUID = guid;
    settings.m_OcclusionCullingData.SetInstanceID(data->GetInstanceID());
    // The order counts: the tome's user numbers index this list.
    for (renderertest::TestRenderer* renderer : renderers)
        settings.m_StaticRenderers.push_back(PPtr<Renderer>(renderer));
    // Kept to be put back before the loaded scene is unloaded, because the slot points at settings
    // that belong to that scene.
    GameManager* previous = GetGameManagerIfExists(kOcclusionCullingSettingsSlot);
    SetGameManager(kOcclusionCullingSettingsSlot, &settings);

    // Renderer 1 is gone before the rebuild.
    InstanceID lost = renderers[1]->GetGameObject().GetInstanceID();
    // Destroying the game object takes its renderer along, so renderers[1] dangles from here on.
    // The settings' list keeps its entry, which no longer leads to an object.
    DestroyObjectImmediate(Object::IDToPointer(lost));
    scene.ApplyPendingAddRemove();
    scene.RequestRebuild();
    scene.PrepareForRender();
    EXPECT_EQ(scene.GetStaticCount(), 3);
    ASSERT_GE(scene.GetNodeCount(), 3);
    EXPECT_EQ(scene.GetNode(0).renderer, static_cast<BaseRenderer*>(renderers[2]));
    EXPECT_EQ(scene.GetNode(1).renderer, static_cast<BaseRenderer*>(renderers[0]));
    EXPECT_EQ(scene.GetNode(2).renderer, nullptr) << "the lost renderer's slot";
    EXPECT_EQ(renderers[2]->GetSceneHandle(), 0);
    EXPECT_EQ(renderers[0]->GetSceneHandle(), 1);
    EXPECT_NE(scene.GetPortalStates(), nullptr);

    SetGameManager(kOcclusionCullingSettingsSlot, previous);
    scene.ClearOcclusionData();
    EXPECT_EQ(scene.GetNodeCount(), before + 2) << "the empty slot goes with the data";
    GetSceneManager().UnloadSceneNow(loaded);
    if (madeSceneManager)
        DestroySceneManager();
}

namespace
{
    // Settings as class version 1 stored them, with the old baked block.
    struct StoredSettingsV1
    {
        GUID sceneGUID;
        std::vector<uint8_t> pvs;
        static const char* GetTypeString() { return "OcclusionCullingSettings"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(sceneGUID, "m_SceneGUID");
            transfer.Transfer(pvs, "m_PVSData");
        }
    };
}

TEST_F(OcclusionTest, OldSettingsWithABakedBlockAskForARebake)
{
    // An empty block gives no message and one of 8 bytes gives exactly one. Settings and log are
    // made anew in each round, so the counts don't add up across rounds.
    for (bool withBytes : {false, true})
    {
        StoredSettingsV1 stored;
        stored.sceneGUID.data[0] = 7;
        if (withBytes)
            stored.pvs.assign(8, 0x5A);
        OcclusionCullingSettings* settings = MakeLoose<OcclusionCullingSettings>();
        threads_test::LogCapture log;
        cameratest::ConvertingReadFrom(*settings, stored);
        EXPECT_EQ(settings->m_SceneGUID.data[0], 7u);
        EXPECT_EQ(cameratest::CountMessages(log, "Occlusion culling data is out of date. Please rebake"),
                  withBytes ? 1 : 0);
    }
}

}  // namespace occlusion_data_tests
