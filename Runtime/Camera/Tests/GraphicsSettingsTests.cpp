// Graphics settings: the version 12 form over every read kind, the built-in shader index
// against the stored names, older and partial data, Reset, and the camera's copy of the
// transparency sorting.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace graphics_settings_tests
{

namespace
{
    // Puts its own GraphicsSettings in the manager slot, so that cameras made by a test read their
    // sorting from m_Settings. The previous manager returns to the slot afterwards.
    class GraphicsSettingsTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            m_Previous = GetGameManagerIfExists(kGraphicsSettingsSlot);
            m_Settings = Make();
            SetGameManager(kGraphicsSettingsSlot, m_Settings);
        }
        void TearDown() override
        {
            // The slot gets its old manager back before the objects are deleted, so it never
            // points at a deleted one.
            SetGameManager(kGraphicsSettingsSlot, m_Previous);
            // Includes m_Settings, which Make recorded like the copies the tests ask for; it needs
            // no deletion of its own.
            for (GraphicsSettings* s : m_Made)
                DeleteObjectInternal(s);
            CameraFixture::TearDown();
        }
        // Makes an object in its Reset state and keeps it for deletion in TearDown. Tests rely on
        // those defaults wherever the data they read lacks a field.
        GraphicsSettings* Make()
        {
            GraphicsSettings* s = static_cast<GraphicsSettings*>(Object::CreateInstanceOfType(
                ::TypeOf<GraphicsSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            s->Reset();
            m_Made.push_back(s);
            return s;
        }
        GameManager* m_Previous = nullptr;
        GraphicsSettings* m_Settings = nullptr;
        std::vector<GraphicsSettings*> m_Made;
    };

    // Data written by name: each built-in setting's mode is 10 + its index, so the index
    // order is checked against the stored names.
    template<int Version, bool WithTier2>
    struct StoredSettings
    {
        // The values here differ from what Reset leaves (mode 1, sort mode 0, rendering path 0),
        // so a field that was not read is noticed. Version and WithTier2 choose which older or
        // partial form is written.
        BuiltinShaderSettings builtins[8];
        int32_t sortMode = 2;
        TierGraphicsSettings tiers[3];
        bool linearIntensity = true;
        bool colorTemperature = true;
        StoredSettings()
        {
            // Index 3 gets 13, for example. No two modes are equal, so two settings read into each
            // other's places fail the comparison.
            for (int i = 0; i < 8; ++i)
                builtins[i].m_Mode = 10 + i;
            // The paths are 1, 2 and 3, which leaves 0 to mean that a tier was not read.
            for (int i = 0; i < 3; ++i)
                tiers[i].renderingPath = i + 1;
        }
        static const char* GetTypeString() { return "GraphicsSettings"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Goes with the data as its version, and the reader decides by it: for version 10 the
            // light flags load as off.
            transfer.SetVersion(Version);
            // By index: deferred 0, reflections 1, legacy deferred 2, screen-space shadows 3,
            // depth-normals 4, motion vectors 5, halo 6, flare 7.
            transfer.Transfer(builtins[0], "m_Deferred");
            transfer.Transfer(builtins[1], "m_DeferredReflections");
            // Index 3 is written before index 2, so the stored order differs from the index order.
            // A reader that numbered the settings in stored order would give 12 for screen-space
            // shadows and 13 for legacy deferred.
            transfer.Transfer(builtins[3], "m_ScreenSpaceShadows");
            transfer.Transfer(builtins[2], "m_LegacyDeferred");
            transfer.Transfer(builtins[4], "m_DepthNormals");
            transfer.Transfer(builtins[5], "m_MotionVectors");
            transfer.Transfer(builtins[6], "m_LightHalo");
            transfer.Transfer(builtins[7], "m_LensFlare");
            transfer.Transfer(sortMode, "m_TransparencySortMode");
            transfer.Transfer(tiers[0], "m_TierSettings_Tier1");
            // Without tier 2 the field is absent from the data altogether, rather than written as
            // zeros.
            if (WithTier2)
                transfer.Transfer(tiers[1], "m_TierSettings_Tier2");
            transfer.Transfer(tiers[2], "m_TierSettings_Tier3");
            transfer.Transfer(linearIntensity, "m_LightsUseLinearIntensity");
            transfer.Transfer(colorTemperature, "m_LightsUseColorTemperature");
            // The bools at the end take a byte apiece, so the stream is padded back to its
            // alignment here.
            transfer.Align();
        }
    };

    TEST_F(GraphicsSettingsTest, TheBuiltinIndexFollowsTheStoredNames)
    {
        StoredSettings<12, true> stored;
        cameratest::ConvertingReadFrom(*m_Settings, stored);
        for (int kind = 0; kind < 8; ++kind)
            EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(kind).m_Mode, 10 + kind) << kind;
        EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(3).m_Mode, 13) << "screen-space shadows";
        EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(2).m_Mode, 12) << "legacy deferred";
        // An index past the last setting falls back to slot 0, whose stored mode is 10 + 0. It is
        // not an error, and 1000 behaves like 8.
        EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(8).m_Mode, 10) << "above 7: deferred";
        EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(1000).m_Mode, 10);
        EXPECT_TRUE(m_Settings->GetLightsUseLinearIntensity());
        EXPECT_EQ(m_Settings->GetTransparencySortMode(), 2);
    }

    // StoredSettings holds true for both light flags even here. Reading false therefore shows that
    // the version decides, not the stored values.
    TEST_F(GraphicsSettingsTest, Version10DataLoadsTheLightFlagsOff)
    {
        StoredSettings<10, true> stored;
        cameratest::ConvertingReadFrom(*m_Settings, stored);
        EXPECT_FALSE(m_Settings->GetLightsUseLinearIntensity());
        EXPECT_FALSE(m_Settings->GetLightsUseColorTemperature());
        // The first tier's stored path is 0 + 1 = 1, so the older version affects the flags
        // without stopping the rest of the read.
        EXPECT_EQ(m_Settings->GetTierSettings(0).renderingPath, 1) << "the rest loads";
    }

    TEST_F(GraphicsSettingsTest, AMissingTierKeepsItsZeros)
    {
        StoredSettings<12, false> stored;
        cameratest::ConvertingReadFrom(*m_Settings, stored);
        EXPECT_EQ(m_Settings->GetTierSettings(0).renderingPath, 1);
        // Reset left 0 here; the stored value would have been 2.
        EXPECT_EQ(m_Settings->GetTierSettings(1).renderingPath, 0);
        EXPECT_FALSE(m_Settings->GetTierSettings(1).useHDR);
        // The third tier still lands at index 2. Tiers are matched by name, so the gap does not
        // move the later one down.
        EXPECT_EQ(m_Settings->GetTierSettings(2).renderingPath, 3);
    }

    TEST_F(GraphicsSettingsTest, TheVersion12FormRoundTripsInEveryReadKind)
    {
        // The edits move away from the Reset values: mode 0 instead of 1, sort mode 3 instead of
        // 0, the y axis instead of z. A read that skipped one of them would show the default.
        m_Settings->GetBuiltinShaderSettingsForEditing(kBuiltinShaderScreenSpaceShadows).m_Mode = 0;
        // No object with this ID is made. Only the ID has to survive the round trip, and the same
        // holds for the included shader 77 below.
        m_Settings->GetBuiltinShaderSettingsForEditing(kBuiltinShaderLensFlare).m_Shader.SetInstanceID(1234);
        m_Settings->GetAlwaysIncludedShaders().push_back(PPtr<Shader>::FromInstanceID(77));
        m_Settings->SetTransparencySort(3, Vector3f(0, 1, 0));
        TierGraphicsSettings& tier = m_Settings->GetTierSettingsForEditing(2);
        tier.renderingPath = 3;
        tier.hdrMode = 2;
        tier.useHDR = true;
        tier.enableLPPV = true;
        m_Settings->SetLightsUseColorTemperature(true);

        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(*m_Settings, bytes);
        TypeTree tree;
        // The tree describes the layout of the bytes just written. The swap below needs it to know
        // how wide each value is, and ReadInKind gets it as well.
        GenerateTypeTree(*m_Settings, tree);
        EXPECT_EQ(tree.Root().GetNode().version, 12);
        // Swapping works in place, so it is done on a copy and the native bytes stay usable for
        // the reads that need them.
        dynamic_array<uint8_t> swapped = bytes;
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));

        for (int kind = 0; kind < 3; ++kind)
        {
            // A fresh object per kind, since a reused one would still hold the values of the
            // previous kind and hide a read that did nothing.
            GraphicsSettings* copy = Make();
            cameratest::ReadInKind(*copy, kind, tree, bytes, swapped);
            EXPECT_EQ(copy->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Mode, 0) << kind;
            EXPECT_EQ(copy->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader.GetInstanceID(), 1234) << kind;
            // Asserted rather than expected, because the next line reads element 0.
            ASSERT_EQ(copy->GetAlwaysIncludedShaders().size(), 1u) << kind;
            EXPECT_EQ(copy->GetAlwaysIncludedShaders()[0].GetInstanceID(), 77) << kind;
            EXPECT_EQ(copy->GetTransparencySortMode(), 3) << kind;
            EXPECT_EQ(copy->GetTransparencySortAxis().y, 1.0f) << kind;
            EXPECT_EQ(copy->GetTierSettings(2).renderingPath, 3) << kind;
            EXPECT_EQ(copy->GetTierSettings(2).hdrMode, 2) << kind;
            EXPECT_TRUE(copy->GetTierSettings(2).useHDR) << kind;
            EXPECT_TRUE(copy->GetTierSettings(2).enableLPPV) << kind;
            EXPECT_TRUE(copy->GetLightsUseColorTemperature()) << kind;
            // The one light flag left at its default. With its neighbour true and this one false,
            // a read that mixed up the two flags fails.
            EXPECT_FALSE(copy->GetLightsUseLinearIntensity()) << kind;
        }
    }

    // Reset puts modes, tiers and sorting back to defaults and empties the preloaded list, but the
    // built-in shader reference and the always included shaders survive it.
    TEST_F(GraphicsSettingsTest, ResetKeepsTheShaderReferences)
    {
        m_Settings->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDepthNormals).m_Mode = 0;
        m_Settings->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDepthNormals).m_Shader.SetInstanceID(55);
        m_Settings->GetAlwaysIncludedShaders().push_back(PPtr<Shader>::FromInstanceID(66));
        m_Settings->GetPreloadedShaders().push_back(PPtr<ShaderVariantCollection>::FromInstanceID(88));
        m_Settings->GetTierSettingsForEditing(0).useHDR = true;
        m_Settings->SetTransparencySort(1, Vector3f(1, 0, 0));
        m_Settings->Reset();
        // Mode and shader sit in the same struct and are treated differently: the mode goes from 0
        // back to 1 while shader 55 stays.
        EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Mode, 1);
        EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader.GetInstanceID(), 55);
        EXPECT_EQ(m_Settings->GetAlwaysIncludedShaders().size(), 1u);
        EXPECT_TRUE(m_Settings->GetPreloadedShaders().empty());
        EXPECT_FALSE(m_Settings->GetTierSettings(0).useHDR);
        EXPECT_EQ(m_Settings->GetTransparencySortMode(), 0);
        // The default sorting axis is z; the x axis set above is gone.
        EXPECT_EQ(m_Settings->GetTransparencySortAxis().z, 1.0f);
    }

    TEST_F(GraphicsSettingsTest, CamerasCopyTheTransparencySortingAtCreationAndReset)
    {
        m_Settings->SetTransparencySort(2, Vector3f(0, 1, 0));
        // Made after the sorting was set, since the camera takes its copy when it is created.
        Camera* camera = MakeCamera();
        EXPECT_EQ(camera->GetTransparencySortMode(), 2);
        EXPECT_EQ(camera->GetTransparencySortAxis().y, 1.0f);
        m_Settings->SetTransparencySort(1, Vector3f(1, 0, 0));
        // Copies the settings again, so mode 2 and the y axis give way to mode 1 and the x axis.
        camera->Reset();
        EXPECT_EQ(camera->GetTransparencySortMode(), 1);
        EXPECT_EQ(camera->GetTransparencySortAxis().x, 1.0f);
    }

    // Uses no fixture, so the render manager found here cannot come from a SetUp.
    TEST(GraphicsSettingsClassTest, TheClassHooksMakeTheRenderManager)
    {
        EXPECT_NE(GetRenderManagerPtr(), nullptr) << "made by the class initialiser at start-up";
    }
}

}  // namespace graphics_settings_tests
