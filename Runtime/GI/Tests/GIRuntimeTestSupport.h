/*
 * Builds a tiny GI scene in memory for each test. SetUp saves global state, installs the fake meta
 * pass with new settings and probes, then writes the data files and the scene mapping that names
 * them by hash. A test can change files or mapping before its first Manager() call, which
 * constructs the manager over what is in place. Atlas() reads from that manager, so it has to come
 * later. TearDown drops the manager first, then puts the globals back.
 */
#pragma once
// The realtime GI runtime's test fixture: data written with the project's writer into a
// memory file system (two systems in one atlas and one probe set, mapped by the scene's
// lightmap settings), light probes holding that probe set, a grey meta pass and the runtime
// manager made on demand.

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>

#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIKitHooks.h"
#include "Runtime/GI/Enlighten/GIMetaPassSeam.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace enlighten_runtime_manager_tests
{
    const char* const kFolder = "gimgr:/Levels/GI/Table";
    // Input hashes go into the file headers and radiosity hashes into the file names; a mapped
    // system carries both.
    const Hash128 kInputA(0x11, 0x1), kInputB(0x22, 0x2);
    const Hash128 kRadA(0xA1, 0x1), kRadB(0xB2, 0x2);
    const Hash128 kProbeSet(0x33, 0x3);
    const Hash128 kAtlas(0x44, 0x4);
    // Room for two outputs of 4 side by side, the second starting at x = 4.
    constexpr int kAtlasSize = 8;
    constexpr int kOutput = 4;  // output width and height of each system

    // size must be at least 16, the bytes the hash takes; the rest stays zero.
    inline gidata::Bytes HeaderWith(const Hash128& id, size_t size)
    {
        gidata::Bytes header(size, 0);
        memcpy(header.data(), &id, 16);
        return header;
    }

    // One albedo colour and one emission for every texel the meta pass renders.
    inline int s_AlbedoRenders = 0;
    inline bool RenderGrey(int width, int height, const dynamic_array<MetaPassObject>&, uint8_t* out, int downsample, int, uint32_t flags, bool, const int32_t*)
    {
        // The fixture does not reset this counter, so it keeps growing across tests in one
        // process; compare it with a value noted beforehand or zero it first.
        ++s_AlbedoRenders;
        // The output has the reduced size: a 16x8 request with downsample 1 fills 8x4 texels,
        // alpha included.
        const size_t texels = size_t(width >> downsample) * size_t(height >> downsample);
        memset(out, 128, texels * 4);
        // The buffer is filled before the flags are looked at, so a request with other flags still
        // writes but reports failure.
        return flags == kGIMetaAlbedo;
    }
    inline bool RenderDim(int width, int height, const dynamic_array<MetaPassObject>&, uint8_t* out, int downsample, int, uint32_t flags, bool, const int32_t*)
    {
        memset(out, 8, size_t(width >> downsample) * size_t(height >> downsample) * 4);
        return flags == kGIMetaRealtimeEmission;
    }
    const GIMetaPassFunctions kMetaPass = {RenderGrey, RenderDim, nullptr};

    class RuntimeTest : public lightingtest::LightingFixture
    {
    protected:
        void SetUp() override
        {
            LightingFixture::SetUp();
            // Copied before a test can alter the capabilities; TearDown assigns the copy back.
            m_Caps = GetGraphicsCaps();
            InstallGIKitHooks();
            SetGIMetaPassFunctions(&kMetaPass);
            m_PreviousSettings = GetGameManagerIfExists(kLightmapSettingsSlot);
            m_Settings = static_cast<LightmapSettings*>(Object::CreateInstanceOfType(::TypeOf<LightmapSettings>(), kInstanceIDNone,
                                                                                   kMemBaseObject, kCreateObjectDefault));
            m_Settings->Reset();
            m_Settings->AwakeAfterLoad(0);
            SetGameManager(kLightmapSettingsSlot, m_Settings);
            m_Probes = static_cast<LightProbes*>(Object::CreateInstanceOfType(::TypeOf<LightProbes>(), kInstanceIDNone, kMemBaseObject,
                                                                            kCreateObjectDefault));
            LightProbeData& data = m_Probes->GetData();
            data.m_Positions.resize(3, Vector3f(0, 0, 0));
            data.m_ProbeSets.push_back(ProbeSetIndex{kProbeSet, 1, 2});
            m_Settings->SetLightProbesID(m_Probes->GetInstanceID());
            WriteSystem(kInputA, kRadA);
            WriteSystem(kInputB, kRadB);
            WriteProbeSet(2);
            MapTwoSystems();
            SelectGIOutputFormat();
        }
        void TearDown() override
        {
            m_Manager.reset();
            SetGIMetaPassFunctions(nullptr);
            // The slot is switched back before m_Settings is deleted, so it is not left pointing
            // at a dead object.
            SetGameManager(kLightmapSettingsSlot, m_PreviousSettings);
            DeleteObjectInternal(m_Probes);
            DeleteObjectInternal(m_Settings);
            GetGraphicsCaps() = m_Caps;
            // Manager() may have cleared the thread factory, which outlives the fixture, so the
            // hooks are installed again for later tests.
            InstallGIKitHooks();
            LightingFixture::TearDown();
        }

        void Put(const Hash128& hash, const char* extension, const gidata::Bytes& bytes)
        {
            // A failed ASSERT returns from Put alone: the test is marked as failed, but the
            // calling helper carries on with its next file.
            ASSERT_TRUE(m_Files.Put(std::string(kFolder) + "/" + BuildGIDataFileName(hash, extension).c_str(), bytes));
        }
        void WriteSystem(const Hash128& input, const Hash128& radiosity, bool withCharts = true, int32_t points = 0)
        {
            gidata::ObjectFile workspace = gidata::InputWorkspaceFile();
            workspace.header = HeaderWith(input, 16);
            workspace.blocks[0].payload = {2, 0, 0, 0};  // two clusters
            gidata::Bytes pointBlock;
            gidata::Append32(pointBlock, uint32_t(points));
            for (int32_t i = 0; i < points; ++i)
            {
                // Each record is 32 bytes and starts with the point's index as a float, which
                // tells the points apart. The count appended above precedes them.
                const float record[8] = {float(i), 0, 0, 1, 0, 0, 0, 0};
                const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
                pointBlock.insert(pointBlock.end(), bytes, bytes + sizeof(record));
            }
            workspace.blocks[1].payload = pointBlock;
            Put(radiosity, kGIInputWorkspaceExtension, gidata::Write(workspace));
            Put(radiosity, kGIVisibilityExtension, gidata::VisibilityFile({1, 2, 3, 4}));
            gidata::ObjectFile material = gidata::MaterialDataFile();
            material.header = HeaderWith(input, 16);
            material.blocks[1].payload = gidata::Bytes(16, 0x5A);  // one material
            Put(radiosity, kGIMaterialDataExtension, gidata::Write(material));
            gidata::ObjectFile core = gidata::RadSystemCoreFile(kOutput, kOutput);
            core.header = HeaderWith(input, 48);
            int32_t size = kOutput;
            // The 48-byte header holds the input hash in bytes 0 to 15, then the output width at
            // 16 and the height at 20.
            memcpy(core.header.data() + 16, &size, 4);
            memcpy(core.header.data() + 20, &size, 4);
            Put(radiosity, kGIRadSystemCoreExtension, gidata::Write(core));
            Put(radiosity, kGIRGBXTextureExtension, gidata::RGBXTextureFile(2, 2, {0x01020304, 0x01020304, 0x01020304, 0x01020304}));
            if (withCharts)
                Put(radiosity, kGIChartIndexMapExtension, gidata::ChartIndexMapFile(2, 2, {0, 0, 0, 0}));
        }
        // probes changes just the count in the core header, right after the hash. The positions
        // file holds two entries whatever is passed, so another count makes the two files
        // disagree.
        void WriteProbeSet(int32_t probes)
        {
            gidata::ObjectFile core = gidata::RadProbeSetCoreFile();
            core.header = HeaderWith(kProbeSet, 192);
            memcpy(core.header.data() + 16, &probes, 4);
            Put(kProbeSet, kGIRadProbeSetCoreExtension, gidata::Write(core));
            Put(kProbeSet, kGIProbePositionsExtension, gidata::ProbePositionsFile(2, {0, 0, 0, 1, 0, 0, 0, 1}));
        }
        // By default the second system sits to the right of the first, at (4, 0) in the 8x8 atlas;
        // offsets (0, 4) would stack them instead. Both records must use the hashes passed to
        // WriteSystem for their files to be found.
        void MapTwoSystems(int offsetB = kOutput, int offsetBY = 0)
        {
            dynamic_array<EnlightenRendererInformation> renderers;
            dynamic_array<EnlightenSystemInformation> systems;
            systems.push_back(EnlightenSystemInformation{0, 0, 0, 0, 0, kInputA, kRadA});
            systems.push_back(EnlightenSystemInformation{0, 0, 0, offsetB, offsetBY, kInputB, kRadB});
            dynamic_array<EnlightenSystemAtlasInformation> atlases;
            atlases.push_back(EnlightenSystemAtlasInformation{kAtlasSize, kAtlas, 0});
            dynamic_array<Hash128> probesets;
            probesets.push_back(kProbeSet);
            m_Settings->GetEnlightenSceneMapping().SetRecords(renderers, systems, atlases, {}, probesets);
        }
        void MapNothing() { m_Settings->GetEnlightenSceneMapping().SetRecords({}, {}, {}, {}, {}); }

        // threaded matters on the first call alone; later calls return the existing manager and
        // ignore it. The thread factory is cleared before construction so that the manager starts
        // without one.
        EnlightenRuntimeManager& Manager(bool threaded = false)
        {
            if (!m_Manager)
            {
                if (!threaded)
                    gikit::SetThreadFactory(nullptr);
                m_Manager.reset(new EnlightenRuntimeManager());
                m_Manager->SetProcessorCount(1);
            }
            return *m_Manager;
        }
        GIAtlasTextures* Atlas()
        {
            // Dereferences m_Manager, so Manager() must have run; the result is null while the
            // atlas has no entry.
            auto it = m_Manager->GetAtlasTextures().find(kAtlas);
            return it != m_Manager->GetAtlasTextures().end() ? it->second : nullptr;
        }

        // googletest creates a new fixture object per test, so files written by one test do not
        // reach the next.
        gi_test::MountedMemoryFiles m_Files{"gimgr:"};
        GraphicsCaps m_Caps;
        GameManager* m_PreviousSettings = nullptr;
        LightmapSettings* m_Settings = nullptr;
        LightProbes* m_Probes = nullptr;
        std::unique_ptr<EnlightenRuntimeManager> m_Manager;
    };
}
