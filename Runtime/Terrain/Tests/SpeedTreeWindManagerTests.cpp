/*
 * Tests how wind zones drive the wind of SpeedTree assets and how the result reaches shader
 * property sheets. Each frame a renderer asks the manager for a wind through UpdateWindState,
 * which brings the renderer's own state up to date and returns the asset's shared wind, a local
 * copy held by the handle, or null without zones. Update then moves the manager's time on and
 * steps the winds in use. ApplyWindProperties writes the wind and the renderer's phases into a
 * sheet prepared by SetupWindPropertySheet. The manager is a single shared instance, so the tests
 * compare counts with earlier values and set its time back at the end.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace speedtreewindmanagertests
{
    class SpeedTreeWindManagerTest : public terraintest::TerrainFixture
    {
    protected:
        SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();

        SpeedTreeWindAsset* MakeAsset()
        {
            SpeedTreeWindAsset* asset = Make<SpeedTreeWindAsset>();
            // Phases move by 1 per second at every strength.
            for (auto& row : asset->GetWind().m_sParams.m_afOscillation)
                for (float& point : row)
                    point = 1.0f;
            asset->GetWind().m_sParams.m_fStrengthResponse = 1.0f;
            asset->GetWind().m_sParams.m_fDirectionResponse = 1.0f;
            // The parameters are set before the awake, because the wind is registered and has been
            // advanced once by the time the asset is returned.
            asset->AwakeAfterLoad(0);
            return asset;
        }
        // Sets the mode and the position and leaves the other settings at their defaults. The zone
        // is not rotated, so a directional one blows along +z.
        WindZone* MakeZone(int mode, const Vector3f& position)
        {
            GameObject* object = MakeGameObject("zone", "WindZone");
            object->QueryComponent<Transform>()->SetPosition(position);
            WindZone* zone = object->QueryComponent<WindZone>();
            zone->GetSettingsForWriting().m_Mode = mode;
            return zone;
        }
        // Frames of 0.1 s from the manager's time, the renderer calling each frame.
        const SpeedTreeWind* Frames(int count, SpeedTreeWindState& state, SpeedTreeLocalWind*& handle,
                                    const AABB& bounds, const SpeedTreeWindAsset* asset)
        {
            const SpeedTreeWind* wind = nullptr;
            for (int i = 0; i < count; ++i)
            {
                // The state is updated before the time moves on, so on return the wind is one step
                // ahead of the state. The handle is passed by reference because the manager sets
                // and clears it. A count of 0 returns null.
                wind = manager.UpdateWindState(state, handle, bounds, asset);
                manager.Update(manager.GetTime() + 0.1f);
            }
            return wind;
        }
        void TearDown() override
        {
            // The fixture cleans up first. The update that follows then sets the shared manager's
            // time back to 0 for the next test.
            terraintest::TerrainFixture::TearDown();
            manager.Update(0.0f);
        }
    };

    TEST_F(SpeedTreeWindManagerTest, TheAssetStoresItsNameAndWindAndRegistersOnce)
    {
        SpeedTreeWindAsset* asset = MakeAsset();
        // Other winds may be registered already, so the test works with differences from this
        // count.
        const size_t registered = manager.GetRegisteredWindCount();
        EXPECT_TRUE(manager.IsRegistered(&asset->GetWind()));
        EXPECT_EQ(asset->GetWind().GetOutput(kWindVector)[0], 1.0f) << "advanced once disabled";
        // Adding a known wind a second time must change nothing, or the one removal on destruction
        // would leave an entry behind.
        manager.AddWind(&asset->GetWind());
        EXPECT_EQ(manager.GetRegisteredWindCount(), registered);

        asset->SetName("oak");
        asset->GetWind().m_fMaxBranchLevel1Length = 4.0f;
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*asset);
        // The name takes eight bytes and the wind a block of fixed size. Any further stored field
        // would change this total.
        EXPECT_EQ(bytes.size(), 4u + 4u + (size_t)SpeedTreeWind::kStoredSize);
        SpeedTreeWindAsset* back = Make<SpeedTreeWindAsset>();
        ASSERT_TRUE(serializetest::ReadObject(*back, bytes));
        EXPECT_EQ(std::string(back->GetName()), "oak");
        // Compares just the stored front part of the wind, since what lies behind it is not
        // written.
        EXPECT_EQ(memcmp(&back->GetWind(), &asset->GetWind(), SpeedTreeWind::kStoredSize), 0);

        // Taken before the object is deleted; afterwards the pointer serves as a key to look up
        // and is not followed.
        SpeedTreeWind* wind = &asset->GetWind();
        DeleteObjectInternal(asset);
        EXPECT_FALSE(manager.IsRegistered(wind));
        EXPECT_EQ(manager.GetRegisteredWindCount(), registered - 1);
    }

    TEST_F(SpeedTreeWindManagerTest, NoZonesNoWindAndTheEmptySheet)
    {
        SpeedTreeWindAsset* asset = MakeAsset();
        SpeedTreeWindState state;
        // The state starts with leftover values, so the zeros below show that the call clears it.
        state.time = 3.0f;
        state.phases[2] = 5.0f;
        SpeedTreeLocalWind* handle = nullptr;
        const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        EXPECT_EQ(manager.UpdateWindState(state, handle, box, asset), nullptr);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(state.time, 0.0f);
        EXPECT_EQ(state.phases[2], 0.0f);

        ShaderPropertySheet sheet(kMemTempAlloc);
        SetupWindPropertySheet(sheet, kWindSheetMesh);
        // A sheet that has just been set up already hashes like the manager's empty one, before
        // any values are applied.
        EXPECT_EQ(sheet.ComputeHash(), manager.GetEmptySheetHash(kWindSheetMesh));
        ApplyWindProperties(sheet, kWindSheetMesh, nullptr, state);
        EXPECT_EQ(sheet.GetFloat(sheet.FindProperty(PropertyNameToIndex("_WindEnabled"), kShaderPropFloat)), 0.0f);
    }

    TEST_F(SpeedTreeWindManagerTest, SheetsHoldTheirPropertiesInOrder)
    {
        ShaderPropertySheet mesh(kMemTempAlloc), billboard(kMemTempAlloc);
        SetupWindPropertySheet(mesh, kWindSheetMesh);
        SetupWindPropertySheet(billboard, kWindSheetBillboard);
        // One float and 15 vectors for the mesh, one float and 3 vectors for the billboard.
        ASSERT_EQ(mesh.GetPropertyCount(), 16);
        ASSERT_EQ(billboard.GetPropertyCount(), 4);
        EXPECT_EQ(mesh.GetKindEnd(kShaderPropFloat) - mesh.GetKindBegin(kShaderPropFloat), 1);
        EXPECT_EQ(mesh.GetNameID(mesh.GetKindBegin(kShaderPropFloat)), PropertyNameToIndex("_WindEnabled"));
        const int vectors = mesh.GetKindBegin(kShaderPropVector);
        // The order matters because a vector is found as the kind's begin plus its wind constant,
        // as in vectors + kWindBranch in the next test.
        for (int i = 0; i < kSpeedTreeWindVectorCount; ++i)
            EXPECT_EQ(mesh.GetNameID(vectors + i), PropertyNameToIndex(kSpeedTreeWindVectorNames[i])) << i;
        const char* billboardNames[] = {"_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranchAdherences"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(billboard.GetNameID(billboard.GetKindBegin(kShaderPropVector) + i),
                      PropertyNameToIndex(billboardNames[i]));
        // Values: the float, then the vectors in list order.
        EXPECT_LT(mesh.GetValuePointer(mesh.GetKindBegin(kShaderPropFloat)), mesh.GetValuePointer(vectors));
        // Vectors follow each other without gaps, four floats of 4 bytes each.
        for (int i = 1; i < kSpeedTreeWindVectorCount; ++i)
            EXPECT_EQ(mesh.GetValuePointer(vectors + i) - mesh.GetValuePointer(vectors + i - 1), 16);
    }

    TEST_F(SpeedTreeWindManagerTest, ADirectionalZoneDrivesTheSharedWindAndTheSheets)
    {
        MakeZone(kWindZoneDirectional, Vector3f(0, 0, 0));
        SpeedTreeWindAsset* asset = MakeAsset();
        SpeedTreeWindState state;
        SpeedTreeLocalWind* handle = nullptr;
        const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        // Lets the manager see the zone before the first draw; without an update its directional
        // wind would not be set yet.
        manager.Update(1.0f);
        EXPECT_EQ(manager.GetDirectionalWind().z, 1.0f);
        const SpeedTreeWind* wind = Frames(30, state, handle, box, asset);
        ASSERT_EQ(wind, &asset->GetWind()) << "the shared wind, no local copy";
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(wind->GetTargetDirection()[2], 1.0f);
        EXPECT_EQ(wind->GetTargetStrength(), 1.0f);
        EXPECT_FALSE(wind->IsInTransition());
        // The state adds the wind's steps as it is drawn; the last frame's step comes next.
        EXPECT_NEAR(state.phases[0] + wind->GetPhaseSteps()[0], wind->GetPhases()[0], 1e-4f);
        // 30 frames of 0.1 s at one phase unit per second come to about 3. The lower bound leaves
        // room for the state's lag.
        EXPECT_GT(state.phases[0], 2.5f);

        state.reset = 1;
        // A value far from the wind's own phase, so that a copy can be told from an added step.
        state.phases[4] = 100.0f;
        manager.UpdateWindState(state, handle, box, asset);
        EXPECT_EQ(state.phases[4], wind->GetPhases()[4]) << "a reset copies the phases";
        EXPECT_EQ(state.reset, 0);
        const float before = state.phases[4];
        // The manager's time has not moved since the last call. A renderer drawn twice in one
        // frame must not run its phases twice as fast.
        manager.UpdateWindState(state, handle, box, asset);
        EXPECT_EQ(state.phases[4], before) << "once per manager time";

        ShaderPropertySheet mesh(kMemTempAlloc), billboard(kMemTempAlloc);
        SetupWindPropertySheet(mesh, kWindSheetMesh);
        // 42 is not in the shared wind, so finding it in the sheet shows that phases come from the
        // state. The other components, such as the twitch vector's y, come from the wind's output.
        state.phases[1] = 42.0f;
        ApplyWindProperties(mesh, kWindSheetMesh, wind, state);
        const int vectors = mesh.GetKindBegin(kShaderPropVector);
        EXPECT_EQ(mesh.GetFloat(mesh.GetKindBegin(kShaderPropFloat)), 1.0f);
        EXPECT_EQ(mesh.GetVector(vectors + kWindVector).z, 1.0f);
        EXPECT_EQ(mesh.GetVector(vectors + kWindBranch).x, 42.0f) << "the renderer's own phase";
        EXPECT_EQ(mesh.GetVector(vectors + kWindBranchTwitch).y, wind->GetOutput(kWindBranchTwitch)[1]);
        EXPECT_NE(mesh.GetHash(), manager.GetEmptySheetHash(kWindSheetMesh));

        // The billboard's vectors are the wind vector, the global vector and the branch
        // adherences. In the global one x is 0, although the state's first phase has passed 2.5,
        // while w is taken over from the wind.
        CopyBillboardWindProperties(billboard, mesh);
        const int bv = billboard.GetKindBegin(kShaderPropVector);
        EXPECT_EQ(billboard.GetFloat(billboard.GetKindBegin(kShaderPropFloat)), 1.0f);
        EXPECT_EQ(billboard.GetVector(bv + 0).z, 1.0f);
        EXPECT_EQ(billboard.GetVector(bv + 1).x, 0.0f);
        EXPECT_EQ(billboard.GetVector(bv + 1).w, wind->GetOutput(kWindGlobalVector)[3]);

        // Filling a billboard sheet directly must leave the same x at 0 as copying from a mesh
        // sheet does.
        ShaderPropertySheet direct(kMemTempAlloc);
        SetupWindPropertySheet(direct, kWindSheetBillboard);
        ApplyWindProperties(direct, kWindSheetBillboard, wind, state);
        EXPECT_EQ(direct.GetVector(direct.GetKindBegin(kShaderPropVector) + 1).x, 0.0f);

        // Without wind the sheet goes back to the empty one.
        ApplyWindProperties(mesh, kWindSheetMesh, nullptr, state);
        // The hashes can match only if the earlier values, the 42 and the enabled float among
        // them, have been overwritten.
        EXPECT_EQ(mesh.GetHash(), manager.GetEmptySheetHash(kWindSheetMesh));
    }

    TEST_F(SpeedTreeWindManagerTest, UnusedWindsOnlyFollowTheTime)
    {
        MakeZone(kWindZoneDirectional, Vector3f(0, 0, 0));
        SpeedTreeWindAsset* asset = MakeAsset();
        // No renderer calls UpdateWindState between the two updates, so the wind counts as unused.
        manager.Update(2.0f);
        manager.Update(2.5f);
        // The time is kept current even without stepping, so a wind that comes into use later does
        // not have to catch up on the whole gap.
        EXPECT_EQ(asset->GetWind().GetLastTime(), 2.5);
        EXPECT_EQ(asset->GetWind().GetTargetStrength(), 0.0f) << "not stepped";
        EXPECT_EQ(asset->GetWind().GetPhases()[0], 0.0f);
    }

    TEST_F(SpeedTreeWindManagerTest, ASphericalZoneLendsALocalWindUntilItSettles)
    {
        MakeZone(kWindZoneDirectional, Vector3f(0, 0, 0));
        WindZone* sphere = MakeZone(kWindZoneSpherical, Vector3f(-5, 0, 0));
        // The sphere reaches from x = -15 to 5, which takes in the box from -1 to 1 around the
        // origin. The centre lies to the left, so the push goes towards +x.
        sphere->GetSettingsForWriting().m_Radius = 10.0f;
        SpeedTreeWindAsset* asset = MakeAsset();
        SpeedTreeWindState state;
        SpeedTreeLocalWind* handle = nullptr;
        const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        const size_t locals = manager.GetLocalWindCount();
        manager.Update(1.0f);
        const SpeedTreeWind* wind = Frames(5, state, handle, box, asset);
        // The sphere affects this place alone, so the renderer gets a copy of its own and the
        // shared wind stays as it is for the others.
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(wind, &handle->wind);
        EXPECT_EQ(manager.GetLocalWindCount(), locals + 1);
        EXPECT_GT(handle->wind.GetTargetDirection()[0], 0.0f) << "pushed away from the sphere";

        // Out of the sphere: kept while settling, then back to the shared wind.
        const AABB away(Vector3f(100, 0, 0), Vector3f(1, 1, 1));
        // The box now starts at x = 99, far outside the sphere. After 0.2 s the local wind still
        // differs from the shared one, and dropping it now would make the tree jump.
        wind = Frames(2, state, handle, away, asset);
        EXPECT_NE(handle, nullptr);
        // 200 frames are 20 s, long enough at a response of 1 for the copy to settle. The manager
        // then frees it and clears the handle itself.
        wind = Frames(200, state, handle, away, asset);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(wind, &asset->GetWind());
        EXPECT_EQ(manager.GetLocalWindCount(), locals);

        // Destroying the holder gives a live local wind back.
        Frames(1, state, handle, box, asset);
        ASSERT_NE(handle, nullptr);
        // Here the caller gives the wind back and clears its own handle, so that nothing uses the
        // released copy.
        manager.ReleaseLocalWind(handle);
        handle = nullptr;
        EXPECT_EQ(manager.GetLocalWindCount(), locals);
        // A renderer without a local wind may make the same call, so null must be accepted.
        manager.ReleaseLocalWind(nullptr);
    }

    TEST_F(SpeedTreeWindManagerTest, SlotFiftyThreeRunsTheUpdate)
    {
        // The slot table is shared by the whole process. Unregistering leaves null and not the
        // earlier callback, so the test keeps that one and puts it back at the end.
        PlayerLoopFunction kept = GetPlayerLoopSlots().slots[53];
        RegisterWindPlayerLoopCallbacks();
        ASSERT_NE(GetPlayerLoopSlots().slots[53], nullptr);
        UnregisterWindPlayerLoopCallbacks();
        EXPECT_EQ(GetPlayerLoopSlots().slots[53], nullptr);
        GetPlayerLoopSlots().slots[53] = kept;
    }
}
