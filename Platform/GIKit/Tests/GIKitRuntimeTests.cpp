/*
 * Runs the update managers from end to end against fakes held in memory: textures that write into
 * vectors, workspaces built from byte buffers, and thread hooks over std::thread. The system tests
 * register a fixture through Register, change it by commands addressed by GUID and then drive
 * Update, where one call solves and the next writes the result out. Other tests call the light,
 * material and debug point functions directly and compare them with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <array>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/GIKit/GIKit.h"
#include "Platform/GIKit/GIKitThreads.h"
#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Core/Math/ColorUtility.h"

namespace gikit_runtime_tests
{
    using namespace gikit;

    // A texture whose updater writes into a vector (4 bytes per texel).
    struct VectorTexture : IGpuTexture, IGpuTextureUpdater
    {
        // Filled with 0xEE at first, so a texel that was never written does not pass for black.
        std::vector<uint8_t> bytes;
        int32_t pitch;
        int32_t format;
        // Shared with the test, which can still read the flag after Release has deleted the
        // texture.
        std::shared_ptr<bool> released;
        VectorTexture(int32_t width, int32_t height, int32_t formatCode, std::shared_ptr<bool> releasedFlag)
            : bytes(size_t(width) * size_t(height) * 4, 0xEE), pitch(width * 4), format(formatCode), released(std::move(releasedFlag)) {}
        // The flag is set first because delete this also destroys the member that points to it.
        // The object must come from new.
        void Release() override
        {
            *released = true;
            delete this;
        }
        // One object plays both the texture and its updater, so the updater lives exactly as long
        // as the texture.
        IGpuTextureUpdater* GetTextureUpdater() override { return this; }
        void* GetTarget() override { return bytes.data(); }
        int32_t GetRowPitch() override { return pitch; }
        int32_t QueryZero() override { return 0; }
        int32_t QueryOne() override { return 1; }
        void BeginUpdate() override {}
        void EndUpdate() override {}
        void PrepareForRead() override {}
        void FinishRead() override {}
        bool IsOutputFormat(int32_t code) override { return code == format; }
        // Counts texels straight through the buffer, which works because a row is exactly width x
        // 4 bytes with no padding.
        uint32_t Texel(int i) const
        {
            uint32_t v;
            memcpy(&v, bytes.data() + size_t(i) * 4, 4);
            return v;
        }
    };

    // A system's data in memory: workspace with n points, visibility, a core of w x h.
    struct SystemFixture
    {
        InputWorkspace workspace;
        PrecomputedVisibilityData visibility;
        RadSystemCore core;
        std::vector<uint8_t> points;
        // Lays out the point block as a 4 byte count followed by records of 32 bytes: four floats
        // of position, a 4 byte value at offset 16 and 12 zero bytes. Two points take 4 + 2 x 32 =
        // 68 bytes, and the second record starts at byte 36.
        SystemFixture(uint64_t id, int32_t w, int32_t h, const std::vector<std::array<float, 3>>& positions)
        {
            workspace.m_SystemId = Guid{id, 0};
            core.m_SystemId = workspace.m_SystemId;
            core.m_MetaData.m_OutputWidth = w;
            core.m_MetaData.m_OutputHeight = h;
            const int32_t count = int32_t(positions.size());
            points.resize(4 + positions.size() * 32, 0);
            memcpy(points.data(), &count, 4);
            for (size_t i = 0; i < positions.size(); ++i)
            {
                const float p[4] = {positions[i][0], positions[i][1], positions[i][2], 1.0f};
                memcpy(points.data() + 4 + i * 32, p, 16);
                // The low 24 bits hold the point number counted from 1. Readers must mask off the
                // 0xAB above them, so 0xAB000001 reads as 1.
                const uint32_t value = 0xAB000000u | uint32_t(i + 1);
                memcpy(points.data() + 4 + i * 32 + 16, &value, 4);
            }
            // The workspace borrows the vector's memory, so points must not be resized after this,
            // and a copied fixture would still point into the original.
            workspace.m_ProjectedPointData.m_DataStart = points.data();
            workspace.m_ProjectedPointData.m_Length = int32_t(points.size());
        }
        // Members are destroyed in reverse order, so points goes before workspace; clearing the
        // pointer keeps the workspace from holding freed memory at that moment.
        ~SystemFixture() { workspace.m_ProjectedPointData.m_DataStart = nullptr; }
    };

    void* StartThread(void (*entry)(void*), void* argument, const char*) { return new std::thread(entry, argument); }
    // Joining has to come before the delete, since destroying a std::thread that is still joinable
    // ends the program.
    void JoinThread(void* thread)
    {
        static_cast<std::thread*>(thread)->join();
        delete static_cast<std::thread*>(thread);
    }
    const ThreadFactory kThreads = {StartThread, JoinThread};

    // A group that runs its tasks on the caller, two workers' worth.
    struct InlineGroup : IThreadGroup
    {
        void Release() override { delete this; }
        void Start() override {}
        void Stop() override {}
        int32_t GetNumThreads() override { return 2; }
        // Expects one task for each thread reported by GetNumThreads, so the 2 there and the two
        // calls here must change together.
        void Execute(const Task* tasks) override
        {
            RunTask(tasks[0]);
            RunTask(tasks[1]);
        }
    };

    // What Register hands back for later checks. The raw pointers own nothing and dangle once the
    // system or its solution space is destroyed, while the flags outlive the textures.
    struct Registered
    {
        BaseSystem* system = nullptr;
        VectorTexture* textures[2] = {nullptr, nullptr};
        std::shared_ptr<bool> released[2] = {std::make_shared<bool>(false), std::make_shared<bool>(false)};
        bool Released() const { return *released[0] && *released[1]; }
    };

    // Allocates, adds and gives a solution space to the fixture's system.
    Registered Register(BaseUpdateManager& manager, SystemFixture& fixture, int32_t outputFormat)
    {
        Registered r;
        r.system = manager.AllocateSystem(&fixture.workspace, &fixture.visibility, 1);
        EXPECT_TRUE(manager.AddSystem(r.system));
        const int32_t w = fixture.core.m_MetaData.m_OutputWidth, h = fixture.core.m_MetaData.m_OutputHeight;
        // A texture accepts only the format code it was built with, so the first one must follow
        // the requested output format while the second stays RGBM in both cases.
        r.textures[0] = new VectorTexture(w, h, outputFormat == kIrradianceOutputRGB9E5 ? kOutputFormatRGB9E5 : kOutputFormatRGBM, r.released[0]);
        r.textures[1] = new VectorTexture(w, h, kOutputFormatRGBM, r.released[1]);
        IGpuTexture* textures[2] = {r.textures[0], r.textures[1]};
        SolutionSpace* space = manager.AllocateSystemSolutionSpace(&fixture.core, textures, outputFormat);
        EXPECT_NE(nullptr, space);
        // Attaching the space ties it to the system, so that destroying the system later releases
        // the textures too.
        r.system->SetSolutionSpace(space);
        return r;
    }


    SystemAlbedoData Albedo(float a, float e)
    {
        SystemAlbedoData data;
        for (int c = 0; c < 3; ++c)
        {
            data.m_Albedo[c] = a;
            data.m_Emission[c] = e;
        }
        return data;
    }

    // Fixes the bounce scale at 1 so that it drops out of the expected values; the other
    // properties keep their defaults.
    UpdateManagerWorkerProperties UnitScales()
    {
        UpdateManagerWorkerProperties p;
        p.m_BounceScale = 1.0f;
        return p;
    }

    // Removal has two stages: the GUID stops being known at once, while the system and its
    // textures live on until the next Update.
    TEST(GIKitSystems, RegistrationQueriesAndRemovalTakeEffectThroughTheQueue)
    {
        CpuUpdateManager manager{UpdateManagerProperties{}};
        SystemFixture fixture(7, 2, 2, {});
        Registered r = Register(manager, fixture, kIrradianceOutputRGBM);
        EXPECT_TRUE(manager.HasSystem(Guid{7, 0}));
        // A second system under the same GUID is refused and stays the caller's to free.
        BaseSystem* twin = manager.AllocateSystem(&fixture.workspace, &fixture.visibility, 1);
        ASSERT_NE(nullptr, twin);
        EXPECT_FALSE(manager.AddSystem(twin));
        // The system sits in memory from the aligned allocator, so it is taken apart by an
        // explicit destructor call and then FreeAligned, not by delete.
        twin->~BaseSystem();
        FreeAligned(twin);
        EXPECT_EQ(0, r.system->GetCurrentSolutionSpaceIndex());
        // Bad formats and cores give no solution space.
        IGpuTexture* none[2] = {nullptr, nullptr};
        EXPECT_EQ(nullptr, manager.AllocateSystemSolutionSpace(&fixture.core, none, 4));
        EXPECT_EQ(nullptr, manager.AllocateSystemSolutionSpace(nullptr, none, kIrradianceOutputRGBM));

        manager.RemoveSystem(Guid{7, 0}, 0);
        EXPECT_FALSE(manager.HasSystem(Guid{7, 0}));
        EXPECT_FALSE(*r.released[0]);
        manager.Update();  // destroys the removed system with its solution space
        EXPECT_TRUE(r.Released());
    }

    // Releasing a space that is still attached must also detach it, or the system would keep a
    // dangling pointer. The index goes to -1 and both textures are released with no Update in
    // between.
    TEST(GIKitSystems, ReleasedSolutionSpacesLeaveTheirSystem)
    {
        CpuUpdateManager manager{UpdateManagerProperties{}};
        SystemFixture fixture(8, 2, 2, {});
        Registered r = Register(manager, fixture, kIrradianceOutputRGBM);
        SolutionSpace* space = r.system->GetSolutionSpace(0);
        manager.ReleaseSolutionSpaces(&space, 1);
        EXPECT_EQ(-1, r.system->GetCurrentSolutionSpaceIndex());
        EXPECT_TRUE(r.Released());
    }

    // The solve: albedo x bounce x (direct + environment) + emission, times the output scale.
    TEST(GIKitSolve, OutputTexelsFollowTheDocumentedFormula)
    {
        struct Case { int32_t format; bool threaded; };
        // The same numbers are run for both encodings, and once more with a worker thread, which
        // must not change the result.
        for (const Case& c : {Case{kIrradianceOutputRGB9E5, false}, Case{kIrradianceOutputRGBM, false}, Case{kIrradianceOutputRGB9E5, true}})
        {
            SCOPED_TRACE(c.format);
            // The manager picks up the factory when it is constructed, so it is installed just
            // before and taken away right after, leaving none behind for other tests.
            SetThreadFactory(c.threaded ? &kThreads : nullptr);
            MultithreadCpuUpdateManager manager{UpdateManagerProperties{new InlineGroup(), c.threaded, UnitScales()}};
            SetThreadFactory(nullptr);
            SystemFixture fixture(9, 2, 1, {{0, 0, 0}, {0, 0, 9}});
            Registered r = Register(manager, fixture, c.format);
            const Guid env{0, 8};
            manager.Enqueue<SetParameterCommand<BaseSystem, Guid>>(Guid{9, 0}, &BaseSystem::SetEnvironment, env);
            manager.Enqueue<SetParameterCommand<BaseSystem, SystemAlbedoData>>(Guid{9, 0}, &BaseSystem::SetAlbedoData, Albedo(0.5f, 0.25f));
            std::vector<float> sky(6 * 4, 0.0f);
            for (int i = 0; i < 6; ++i)
                sky[i * 4] = sky[i * 4 + 1] = sky[i * 4 + 2] = 0.5f;
            manager.UpdateEnvironment(env, 1, sky.data());
            manager.RefreshEnvironment();
            PointLight light;
            light.m_Position[2] = 0.0f;
            light.m_Colour[0] = light.m_Colour[1] = light.m_Colour[2] = 1.0f;
            light.m_Range = 1.0f;  // reaches the first point only
            manager.Enqueue<UpdateLightCommandGeneric<PointLight>>(light, Guid{1, 1}, false, true);
            // A counter of -1 is not used up by updates, while a positive one is counted down, as
            // the next test shows.
            manager.SetUpdateCounter(-1);
            manager.Update();  // solves
            manager.Update();  // writes
            const SolutionSpace* space = r.system->GetSolutionSpace(0);
            ASSERT_TRUE(IsOutputReady(space));
            // Point 0 sits on the light (falloff 1): 0.5 x (1 + 0.5) + 0.25; point 1 sees the sky only.
            EXPECT_FLOAT_EQ(1.0f, space->GetSolvedIrradiance(0)[0]);
            // Point 1 is 9 away from a light with a range of 1, so only the sky counts: 0.5 x 0.5
            // + 0.25 = 0.5.
            EXPECT_FLOAT_EQ(0.5f, space->GetSolvedIrradiance(1)[1]);
            if (c.format == kIrradianceOutputRGB9E5)
            {
                EXPECT_NEAR(1.0f, RGB9e5ToFloat(r.textures[0]->Texel(0)).r, 1e-3f);
                EXPECT_NEAR(0.5f, RGB9e5ToFloat(r.textures[0]->Texel(1)).g, 1e-3f);
            }
            else
            {
                const uint8_t* t = r.textures[0]->bytes.data();
                // RGBM keeps a multiplier in the fourth byte, with a range of 5 here: bytes 255
                // and 51, for instance, decode to 1 x 5 x 0.2 = 1. Both are rounded to 8 bits,
                // hence the wider tolerance.
                EXPECT_NEAR(1.0f, t[0] / 255.0f * 5.0f * t[3] / 255.0f, 0.02f);
            }
            EXPECT_TRUE(space->HasOutput(0) && space->HasOutput(1));
            // Unchanged inputs give no new output.
            manager.Update();
            // With a worker, Update only queues the solve step; the flush waits for it, so the
            // check below sees its result.
            manager.FlushCommands();
            EXPECT_FALSE(space->HasNewOutput());
            }
    }

    // The counter is set on the system itself and the manager's is left alone. One count buys one
    // solve: the first Update takes it from 1 to 0, and the second still writes the finished
    // output.
    TEST(GIKitSolve, PositiveCountersAreUsedUpAndUnknownParameterTargetsAreIgnored)
    {
        CpuUpdateManager manager{UpdateManagerProperties{}};
        SystemFixture fixture(10, 1, 1, {});
        Registered r = Register(manager, fixture, kIrradianceOutputRGBM);
        manager.Enqueue<SetParameterCommand<BaseSystem, SystemAlbedoData>>(Guid{99, 0}, &BaseSystem::SetAlbedoData, Albedo(1, 1));
        EXPECT_EQ(0.0f, r.system->GetAlbedoData().m_Emission[0]);
        r.system->SetUpdateCounter(1);
        manager.Update();
        EXPECT_EQ(0, r.system->GetUpdateCounter());
        EXPECT_TRUE(r.system->GetSolutionSpace(0)->HasNewOutput());
        manager.Update();
        EXPECT_TRUE(IsOutputReady(r.system->GetSolutionSpace(0)));
    }

    TEST(GIKitProbeSets, ValuesReachTheCallersMemoryWithAnOutputVersion)
    {
        RadProbeSetCore core;
        core.m_MetaData.m_ProbeSetId = Guid{3, 3};
        core.m_MetaData.m_NumProbes = 2;
        // Starts at -1, so the zero expected for green further down can only come from a write.
        std::vector<float> output(2 * 27, -1.0f);
        CpuUpdateManager manager{UpdateManagerProperties{}};
        ProbePosition positions[2] = {{{0, 0, 0, 1}}, {{0, 0, 0, 1}}};
        // A probe takes 27 floats, 9 coefficients for each of 3 colours. Two probes need 2 x 27 x
        // 4 = 216 bytes and only 108 are offered.
        EXPECT_EQ(nullptr, manager.AllocateProbeSet(&core, 0, positions, 2, 9, output.data(), 27 * 4)) << "room for one probe only";
        // The memory is large enough here, so it is the 4 coefficients that are refused.
        EXPECT_EQ(nullptr, manager.AllocateProbeSet(&core, 0, positions, 2, 4, output.data(), output.size() * 4));
        BaseProbeSet* probes = manager.AllocateProbeSet(&core, 0, positions, 2, 9, output.data(), output.size() * 4);
        ASSERT_TRUE(manager.AddProbeSet(probes));
        DirectionalLight sun;
        sun.m_Direction[2] = -1.0f;  // pointing down z: the light lies towards +z
        sun.m_Colour[0] = 2.0f;
        manager.Enqueue<UpdateLightCommandGeneric<DirectionalLight>>(sun, Guid{4, 4}, true, true);
        manager.SetUpdateCounter(-1);
        manager.Update();
        EXPECT_EQ(0, probes->GetOutputVersion());
        manager.Update();
        EXPECT_EQ(1, probes->GetOutputVersion());
        // Each value is the light's red, 2, times a basis function taken towards the light, where
        // z = 1: 0.56419 for the constant term, 0.977206 for z and, since 3 x 1 - 1 = 2, 1.261568
        // at index 6.
        EXPECT_NEAR(2.0f * 0.282095f, output[0], 1e-5f);
        EXPECT_NEAR(2.0f * 0.488603f, output[2], 1e-5f) << "the z term";
        EXPECT_NEAR(2.0f * 0.315392f * 2.0f, output[6], 1e-5f);
        EXPECT_EQ(0.0f, output[9]) << "green";
        manager.Update();
        EXPECT_EQ(1, probes->GetOutputVersion()) << "unchanged values keep the version";
        // Removing the light changes the values, so one update to solve and one to write bring
        // version 2.
        manager.RemoveLight(Guid{4, 4});
        manager.Update();
        manager.Update();
        EXPECT_EQ(2, probes->GetOutputVersion());
        EXPECT_EQ(0.0f, output[0]);
    }

    TEST(GIKitLights, FalloffConeAndDistanceDecideWhatArrives)
    {
        // A flat table shows where SampleFalloff departs from it: the result is 1 at the light
        // whatever the table holds, and it fades to 0 at the end of the range.
        LightFalloffTable table;
        for (int i = 0; i < kFalloffSampleCount; ++i)
            table.m_Values[i] = 0.5f;
        EXPECT_FLOAT_EQ(1.0f, SampleFalloff(table.m_Values, 0.0f));
        EXPECT_FLOAT_EQ(0.5f, SampleFalloff(table.m_Values, 0.25f));
        // The argument is the middle of the stretch from 0.68138516 to 1, about 0.84069, where
        // half of the table's 0.5 is left.
        EXPECT_FLOAT_EQ(0.25f, SampleFalloff(table.m_Values, 1.0f - (1.0f - 0.68138516f) / 2.0f));
        EXPECT_FLOAT_EQ(0.0f, SampleFalloff(table.m_Values, 1.0f));

        Spotlight spot;
        spot.m_Direction[2] = 1.0f;
        spot.m_Colour[0] = 1.0f;
        spot.m_Range = 10.0f;
        spot.m_ConeAngle = 1.5707964f;
        spot.m_InnerAngle = 1.0f;
        spot.m_FalloffTable = &table;
        const StoredLight stored = ToStoredLight(spot);
        float colour[3], toLight[3];
        // On the axis at 2.5 of a range of 10, so the falloff is sampled on the flat part of the
        // table. The direction runs from the point back to the light, hence -1 in z.
        const float ahead[3] = {0, 0, 2.5f};
        ASSERT_TRUE(LightAtPoint(stored, ahead, colour, toLight));
        EXPECT_FLOAT_EQ(0.5f, colour[0]);
        EXPECT_FLOAT_EQ(-1.0f, toLight[2]);
        // About 72 degrees off the axis but only 3.16 away, so the range of 10 cannot be the
        // reason for the refusal.
        const float aside[3] = {3, 0, 1};  // outside the 45-degree half cone
        EXPECT_FALSE(LightAtPoint(stored, aside, colour, toLight));
        const float far[3] = {0, 0, 11};
        EXPECT_FALSE(LightAtPoint(stored, far, colour, toLight));
    }

    TEST(GIKitMaterials, BuffersTakeTheTextureMeanAndEmissionOverrides)
    {
        uint8_t precomp[4] = {2, 0, 0, 0};  // two clusters
        InputWorkspace workspace;
        workspace.m_InputWorkspacePrecomp.m_DataStart = precomp;
        workspace.m_InputWorkspacePrecomp.m_Length = 4;
        Guid materials[2] = {Guid{1, 0}, Guid{2, 0}};
        ClusterAlbedoWorkspaceMaterialData materialData;
        materialData.m_MaterialGuids.m_DataStart = materials;
        materialData.m_MaterialGuids.m_Length = sizeof(materials);
        // The objects are built in memory the caller supplies, so these vectors are sized by the
        // matching Calc functions and must outlive ws, albedo and emissive.
        std::vector<uint8_t> wsMemory(CalcDynamicMaterialWorkspaceSize(&materialData));
        std::vector<uint8_t> albedoMemory(CalcAlbedoBufferSize(&workspace)), emissiveMemory(CalcEmissiveBufferSize(&workspace));
        DynamicMaterialWorkspace* ws = CreateDynamicMaterialWorkspace(&materialData, wsMemory.data());
        AlbedoBuffer* albedo = CreateAlbedoBuffer(&workspace, albedoMemory.data());
        EmissiveBuffer* emissive = CreateEmissiveBuffer(&workspace, emissiveMemory.data());
        // One red texel and one blue: the mean is (1 + 0) / 2 = 0.5 in both channels.
        const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
        const TextureParams texture = {texels, 2, 1, 8};
        ASSERT_TRUE(InitialiseAlbedoBufferFromTexture(ws, &materialData, texture, 1, albedo));
        float value[4];
        ASSERT_TRUE(GetBufferValue(albedo, value));
        EXPECT_FLOAT_EQ(0.5f, value[0]);
        EXPECT_FLOAT_EQ(0.5f, value[2]);
        ASSERT_TRUE(InitialiseEmissiveBufferFromTexture(ws, &materialData, texture, 1, emissive, 97.0f));
        GetBufferValue(emissive, value);
        EXPECT_FLOAT_EQ(0.5f, value[0]);

        std::vector<uint8_t> lookup(CalcMaterialGuidsLookupWorkspaceSize(&materialData));
        const Guid all;
        // GUID 5 is not in the material list, so the call is refused.
        EXPECT_FALSE(InitialiseMaterialEmissiveAsDynamic(ws, &materialData, Guid{5, 0}, all, all, lookup.data()));
        ASSERT_TRUE(InitialiseMaterialEmissiveAsDynamic(ws, &materialData, Guid{2, 0}, all, all, lookup.data()));
        const float hot[4] = {200.0f, 3.0f, 0.0f, 1.0f};
        ASSERT_TRUE(SetMaterialEmissiveColour(ws, &materialData, Guid{2, 0}, all, all, hot, lookup.data()));
        // The override shows once the buffer is filled again, and it replaces the texture mean:
        // red 200 is cut to 97 and green is a full 3, although the texture has no green and
        // material 1 has no override.
        ASSERT_TRUE(InitialiseEmissiveBufferFromTexture(ws, &materialData, texture, 1, emissive, 97.0f));
        GetBufferValue(emissive, value);
        EXPECT_FLOAT_EQ(97.0f, value[0]) << "clamped to the fixed-point maximum";
        EXPECT_FLOAT_EQ(3.0f, value[1]);
        const SystemAlbedoData data = MakeSystemAlbedoData(albedo, emissive);
        EXPECT_FLOAT_EQ(0.5f, data.m_Albedo[0]);
        EXPECT_FLOAT_EQ(3.0f, data.m_Emission[1]);
        EXPECT_EQ(1u, data.m_Word);
    }

    TEST(GIKitDebugPoints, PointsAndCopiedInputLighting)
    {
        SystemFixture fixture(11, 1, 1, {{1, 2, 3}, {0, 0, 0}});
        EXPECT_EQ(2, GetNumberOfPointsInInputWorkspace(&fixture.workspace));
        InputWorkspaceDebugPoint point;
        ASSERT_TRUE(GetInputWorkspaceDebugPoint(&fixture.workspace, 0, point));
        EXPECT_EQ(2.0f, point.m_Position[1]);
        EXPECT_EQ(1u, point.m_Value) << "24 bits";
        EXPECT_FALSE(GetInputWorkspaceDebugPoint(&fixture.workspace, 2, point));
        // Two records need 68 bytes. With 40 there is still room for one, yet the count is 0, so a
        // short block is refused as a whole. The true length is put back before the system uses
        // the workspace.
        fixture.workspace.m_ProjectedPointData.m_Length = 40;  // shorter than two records
        EXPECT_EQ(0, GetNumberOfPointsInInputWorkspace(&fixture.workspace));
        fixture.workspace.m_ProjectedPointData.m_Length = int32_t(fixture.points.size());

        CpuUpdateManager manager{UpdateManagerProperties{}};
        Registered r = Register(manager, fixture, kIrradianceOutputRGBM);
        DirectionalLight sun;
        sun.m_Colour[1] = 0.75f;
        manager.Enqueue<UpdateLightCommandGeneric<DirectionalLight>>(sun, Guid{4, 4}, true, true);
        // Neither null nor usable, so the null found after asking for an unknown GUID must have
        // been written by the call.
        float* lighting = reinterpret_cast<float*>(1);
        manager.CopyInputLighting(Guid{12, 0}, &lighting);
        EXPECT_EQ(nullptr, lighting);
        manager.CopyInputLighting(Guid{11, 0}, &lighting);
        // The copy must be finished before lighting is read. The block then belongs to the caller,
        // who gives it back with FreeAligned.
        manager.FlushCommands();
        ASSERT_NE(nullptr, lighting);
        float lit[4];
        ASSERT_TRUE(GetInputWorkspaceLitDebugPoint(&fixture.workspace, lighting, 1, lit));
        EXPECT_FLOAT_EQ(0.75f, lit[1]);
        FreeAligned(lighting);
    }
}
