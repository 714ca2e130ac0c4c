// Quality settings: the default levels, the clamps, the preference at load, converting
// reads of older data, the shadow distance and what applying a level reaches.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/Texture.h"

namespace quality_settings_tests
{

namespace
{
    // ReadPreference is handed over by address and carries no state, so its entries live at file
    // scope. SetUp empties them; otherwise a preference set by one test would still be there in
    // the next.
    std::map<std::string, int> s_Preferences;
    // Looks up with find rather than operator[], which would insert a 0 for a missing key and make
    // it count as present on the next read. An absent key gives back the caller's default, so "not
    // stored" stays distinct from "stored as 0".
    int ReadPreference(const char* key, int defaultValue)
    {
        const auto it = s_Preferences.find(key);
        return it != s_Preferences.end() ? it->second : defaultValue;
    }

    // Puts a fresh QualitySettings into the global manager slot for each test and puts the earlier
    // occupant back afterwards, so code that finds the settings through the slot works on
    // m_Settings.
    class QualitySettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Previous = GetGameManagerIfExists(kQualitySettingsSlot);
            m_Settings = static_cast<QualitySettings*>(
                Object::CreateInstanceOfType(::TypeOf<QualitySettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // Reset fills in the default levels that the tests index into, and it runs before the
            // object is registered, so the slot does not expose settings without levels.
            m_Settings->Reset();
            SetGameManager(kQualitySettingsSlot, m_Settings);
            s_Preferences.clear();
            SetQualityPreferenceReader(&ReadPreference);
        }
        void TearDown() override
        {
            // The order matters: the slot is pointed back at the previous manager before
            // m_Settings is deleted, so it does not hold a destroyed object at any point.
            SetQualityPreferenceReader(nullptr);
            SetGameManager(kQualitySettingsSlot, m_Previous);
            DeleteObjectInternal(m_Settings);
            // These two values are static on Texture and outlive the settings object. A test that
            // applies a level changes them, so they go back to 0 and 1 here.
            Texture::SetMasterTextureLimit(0, false);
            Texture::SetAnisotropicFilteringMode(1, false);
        }

        // Stored is a stand-alone struct that writes an older layout; m_Settings is the target
        // that has to convert it. The qualified call picks the shared helper, not this member of
        // the same name.
        template<class Stored>
        void ConvertingReadFrom(Stored& stored)
        {
            cameratest::ConvertingReadFrom(*m_Settings, stored);
        }

        GameManager* m_Previous = nullptr;
        QualitySettings* m_Settings = nullptr;
    };

    TEST_F(QualitySettingsTest, ResetBuildsTheSixDefaultLevels)
    {
        // Fatal on purpose, because the loop and the spot checks below index levels 0 to 5.
        ASSERT_EQ(m_Settings->GetLevelCount(), 6);
        EXPECT_EQ(m_Settings->GetCurrentIndex(), 5);
        const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
        const int pixelLights[] = {0, 0, 1, 2, 3, 4};
        const float shadowDistances[] = {15, 20, 20, 40, 70, 150};
        const int budgets[] = {4, 16, 64, 256, 1024, 4096};
        for (int i = 0; i < 6; ++i)
        {
            const QualitySetting& level = m_Settings->GetLevel(i);
            EXPECT_STREQ(level.name.c_str(), names[i]);
            EXPECT_EQ(level.pixelLightCount, pixelLights[i]);
            EXPECT_EQ(level.shadowDistance, shadowDistances[i]);
            EXPECT_EQ(level.particleRaycastBudget, budgets[i]);
            // The comparison is exact. The expected splits are 1/3 here and 1/15 and 7/15 below,
            // written with enough digits to hit the nearest float; a default shortened to 0.333f
            // would fail.
            EXPECT_EQ(level.shadowCascade2Split, 0.33333334f);
            EXPECT_EQ(level.shadowCascade4Split.x, 0.06666667f);
            EXPECT_EQ(level.shadowCascade4Split.z, 0.46666667f);
            EXPECT_EQ(level.asyncUploadTimeSlice, 2);
            EXPECT_EQ(level.asyncUploadBufferSize, 4);
        }
        EXPECT_EQ(m_Settings->GetLevel(5).shadowCascades, 4);
        EXPECT_EQ(m_Settings->GetLevel(4).antiAliasing, 2);
        EXPECT_TRUE(m_Settings->GetLevel(3).softVegetation);
        EXPECT_FALSE(m_Settings->GetLevel(3).softParticles);
        EXPECT_EQ(m_Settings->GetLevel(0).textureQuality, 1);
    }

    TEST_F(QualitySettingsTest, CheckConsistencyClampsEveryField)
    {
        struct Case { int cascades, antiAliasing, blendWeights; float lodBias, shadowDistance;
                      int expectedCascades, expectedAntiAliasing, expectedBlendWeights; float expectedLodBias, expectedDistance; };
        // Out-of-range counts go down to the nearest permitted value, not up: 3 cascades become 2,
        // 3 samples become 2, 5 become 4 and 16 become 8, while 1 sample becomes 0. Cascades and
        // blend weights have a floor of 1, the LOD bias a floor of 0.01 and the distance a floor
        // of 0.
        const Case cases[] = {
            {3, 1, 3, 0.0f, -1.0f, 2, 0, 2, 0.01f, 0.0f},
            {0, 3, 0, 0.01f, 5.0f, 1, 2, 1, 0.01f, 5.0f},
            {9, 5, 9, 2.0f, 0.0f, 4, 4, 4, 2.0f, 0.0f},
            {2, 16, 2, 0.5f, 1.0f, 2, 8, 2, 0.5f, 1.0f},
        };
        for (const Case& c : cases)
        {
            // The reference is read again after CheckConsistency, so the clamps have to work in
            // place; a check that rebuilt a non-empty list would leave it dangling.
            QualitySetting& level = m_Settings->GetLevelsForEditing()[0];
            level.shadowCascades = c.cascades;
            level.antiAliasing = c.antiAliasing;
            level.blendWeights = c.blendWeights;
            level.lodBias = c.lodBias;
            level.shadowDistance = c.shadowDistance;
            // One step outside each limit: 11 has to come back as 10, and the -1 below as 0.
            level.textureQuality = 11;
            level.maximumLODLevel = -1;
            m_Settings->CheckConsistency();
            // Each message streams the input value, which tells the rows apart when a check fails
            // inside the loop.
            EXPECT_EQ(level.shadowCascades, c.expectedCascades) << c.cascades;
            EXPECT_EQ(level.antiAliasing, c.expectedAntiAliasing) << c.antiAliasing;
            EXPECT_EQ(level.blendWeights, c.expectedBlendWeights) << c.blendWeights;
            EXPECT_EQ(level.lodBias, c.expectedLodBias) << c.lodBias;
            EXPECT_EQ(level.shadowDistance, c.expectedDistance) << c.shadowDistance;
            EXPECT_EQ(level.textureQuality, 10);
            EXPECT_EQ(level.maximumLODLevel, 0);
        }
    }

    TEST_F(QualitySettingsTest, AnEmptyListGetsGoodAtIndexZero)
    {
        m_Settings->GetLevelsForEditing().clear();
        // Reset left the current index at 5. With a single level put back, that index would point
        // past the end, so the same call has to bring it to 0 as well.
        m_Settings->CheckConsistency();
        ASSERT_EQ(m_Settings->GetLevelCount(), 1);
        EXPECT_STREQ(m_Settings->GetLevel(0).name.c_str(), "Good");
        EXPECT_EQ(m_Settings->GetLevel(0).shadowDistance, 40.0f);
        EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);
    }

    TEST_F(QualitySettingsTest, ThePreferenceChoosesTheLevelAtLoad)
    {
        struct Case { bool present; int value; int stored; int expected; };
        // Out-of-range preferences are clamped to the list: 99 gives 5, the last of six, and -3
        // gives 0. In the third row the preference is absent and the stored 2 stands. In the last,
        // a valid 4 wins over the stored 1.
        const Case cases[] = {{true, 99, 2, 5}, {true, -3, 2, 0}, {false, 0, 2, 2}, {true, 4, 1, 4}};
        for (const Case& c : cases)
        {
            // Without this the -3 of the second row would still be present in the third, which
            // would then end at 0 instead of 2.
            s_Preferences.clear();
            if (c.present)
                s_Preferences["MorvaGraphicsQuality"] = c.value;
            // The stored index has to be in place before AwakeAfterLoad, since it is what remains
            // when no preference exists.
            m_Settings->SetCurrentIndexForEditing(c.stored);
            m_Settings->AwakeAfterLoad(0);
            EXPECT_EQ(m_Settings->GetCurrentIndex(), c.expected) << c.value;
        }
    }

    TEST_F(QualitySettingsTest, ApplyingALevelSetsTextureLimitsAndTheUploadBudget)
    {
        m_Settings->SetCurrentIndexForEditing(0);
        QualitySetting& level = m_Settings->GetLevelsForEditing()[0];
        // The four values differ from what the fixture restores and from the default upload budget
        // of 2 and 4, so a level that was not applied cannot pass by chance.
        level.anisotropicTextures = 2;
        level.textureQuality = 3;
        level.asyncUploadTimeSlice = 7;
        level.asyncUploadBufferSize = 16;
        // Takes no settings object; the edits above reach Texture because the fixture registered
        // m_Settings in the manager slot.
        ReapplyCurrentQualityLevel();
        EXPECT_EQ(Texture::GetMasterTextureLimit(), 3);
        EXPECT_EQ(Texture::GetAnisotropicFilteringMode(), 2);

        // The device is created after the level was applied, so 7 and 16 can reach it only in the
        // upload frame step. It lives on the stack and is therefore unset again before the test
        // ends.
        GfxDeviceNull device;
        SetGfxDevice(&device);
        AsyncUploadFrameStep();
        SetGfxDevice(nullptr);
        EXPECT_EQ(device.GetAsyncUploadTimeSlice(), 7);
        EXPECT_EQ(device.GetAsyncUploadBufferSize(), 16);
    }

    TEST_F(QualitySettingsTest, TheLODGroupManagerTakesBiasAndTheStrippedMaximumWhilePlaying)
    {
        LODGroupManager& lod = GetLODGroupManager();
        m_Settings->SetCurrentIndexForEditing(1);
        QualitySetting& level = m_Settings->GetLevelsForEditing()[1];
        level.lodBias = 0.75f;
        level.maximumLODLevel = 0;
        // The higher of the two maximums wins: level 0 against stripped 2 gives 2, and later level
        // 3 against stripped 2 gives 3.
        m_Settings->SetStrippedMaximumLODLevel(2);
        m_Settings->ApplySettings();
        EXPECT_EQ(lod.GetLODBias(), 0.75f);
        // The maximum is tied to a playing world, so this precondition is checked before the value
        // is read.
        ASSERT_TRUE(IsWorldPlaying());
        EXPECT_EQ(lod.GetMaximumLODLevel(), 2);
        level.maximumLODLevel = 3;
        m_Settings->ApplySettings();
        EXPECT_EQ(lod.GetMaximumLODLevel(), 3) << "the level's own when higher";
        // The LOD group manager is shared beyond this fixture, whose TearDown does not touch it,
        // so the test puts the bias and the maximum back itself.
        lod.SetLODBias(1.0f);
        lod.SetMaximumLODLevel(0);
    }

    TEST_F(QualitySettingsTest, TheShadowDistanceIsNeverNegative)
    {
        m_Settings->SetShadowDistance(-5.0f);
        EXPECT_EQ(m_Settings->GetShadowDistance(), 0.0f);
        m_Settings->SetShadowDistance(12.0f);
        // Read through the current level instead of the getter, which shows that the setter writes
        // into that level and not into a separate value.
        EXPECT_EQ(m_Settings->GetCurrent().shadowDistance, 12.0f);
    }

    TEST_F(QualitySettingsTest, TheVersion5FormRoundTrips)
    {
        // Index 2 differs from the default 5, so the index read back below must have come from the
        // bytes.
        m_Settings->SetCurrentIndexForEditing(2);
        m_Settings->GetLevelsForEditing()[2].vSyncCount = 2;
        m_Settings->GetLevelsForEditing()[2].name = "Custom";
        m_Settings->SetStrippedMaximumLODLevel(3);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(*m_Settings, bytes);

        QualitySettings* copy = static_cast<QualitySettings*>(
            Object::CreateInstanceOfType(::TypeOf<QualitySettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // Emptied first, so that the six levels found after the read can only come from the stored
        // data.
        copy->GetLevelsForEditing().clear();
        EXPECT_TRUE(ReadObjectFromMemory(*copy, bytes));
        EXPECT_EQ(copy->GetCurrentIndex(), 2);
        ASSERT_EQ(copy->GetLevelCount(), 6);
        EXPECT_STREQ(copy->GetLevel(2).name.c_str(), "Custom");
        EXPECT_EQ(copy->GetLevel(2).vSyncCount, 2);
        // Level 5 was not edited; its bias shows that untouched levels travel along with the
        // changed one.
        EXPECT_EQ(copy->GetLevel(5).lodBias, 2.0f);
        EXPECT_EQ(copy->GetStrippedMaximumLODLevel(), 3);
        // The copy was not placed in the manager slot and the fixture does not know it, so the
        // test owns it.
        DeleteObjectInternal(copy);
    }

    // [SECTION] Older data
    struct StoredVersion4
    {
        // The current, mobile and editor indices are 1, 4 and 0. As they all differ, the index
        // that comes out of the conversion shows which of them was used.
        int32_t m_CurrentQuality = 1;
        std::vector<QualitySetting> m_QualitySettings;
        int32_t m_DefaultMobileQuality = 4;
        int32_t m_EditorQuality = 0;
        int32_t m_StrippedMaximumLODLevel = 1;
        // Gives the name of the real class, so the data passes as stored QualitySettings and not
        // as a type of its own.
        static const char* GetTypeString() { return "QualitySettings"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version number marks the data as older, which is what leads the reader to
            // convert instead of reading the present layout. The field names below are part of
            // that layout and must stay as they are.
            transfer.SetVersion(4);
            transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
            transfer.Transfer(m_QualitySettings, "m_QualitySettings");
            transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality");
            transfer.Transfer(m_EditorQuality, "m_EditorQuality");
            transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
        }
    };

    TEST_F(QualitySettingsTest, Version4NamesSixLevelsAndTakesTheMobileDefault)
    {
        StoredVersion4 stored;
        for (int i = 0; i < 6; ++i)
        {
            stored.m_QualitySettings.push_back(QualitySettings::DefaultLevel(i));
            stored.m_QualitySettings.back().name = "old";
        }
        // The default for level 1 is 0 pixel lights, so a 7 read back proves that the conversion
        // replaces the names but keeps the stored contents.
        stored.m_QualitySettings[1].pixelLightCount = 7;
        ConvertingReadFrom(stored);
        ASSERT_EQ(m_Settings->GetLevelCount(), 6);
        EXPECT_STREQ(m_Settings->GetLevel(0).name.c_str(), "Fastest");
        EXPECT_STREQ(m_Settings->GetLevel(5).name.c_str(), "Fantastic");
        EXPECT_EQ(m_Settings->GetLevel(1).pixelLightCount, 7);
        EXPECT_EQ(m_Settings->GetCurrentIndex(), 4);
        EXPECT_EQ(m_Settings->GetStrippedMaximumLODLevel(), 1);

        // Renaming depends on there being exactly the expected six levels: with five, the
        // positions no longer say which default name belongs to which level.
        stored.m_QualitySettings.pop_back();
        ConvertingReadFrom(stored);
        EXPECT_STREQ(m_Settings->GetLevel(0).name.c_str(), "old") << "five levels keep their names";
    }

    template<int Version>
    struct StoredSixFields
    {
        int32_t m_CurrentQuality = 0;
        QualitySetting levels[6];
        static const char* GetTypeString() { return "QualitySettings"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Versions 3 and 2 are written here with identical fields and differ just in this
            // number, so differing results come from the version alone.
            transfer.SetVersion(Version);
            transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
            const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
            // Here the levels are separate fields, not an array, and the field name decides the
            // index: "Fastest" has to land at 0 and "Fantastic" at 5.
            for (int i = 0; i < 6; ++i)
                transfer.Transfer(levels[i], names[i]);
        }
    };

    TEST_F(QualitySettingsTest, Version3ReadsSixNamedFieldsAndVersion2DropsTheShadowProjection)
    {
        StoredSixFields<3> v3;
        for (int i = 0; i < 6; ++i)
        {
            // A different count per level, 10 to 15, so that two swapped fields would be noticed.
            v3.levels[i].pixelLightCount = 10 + i;
            v3.levels[i].shadowProjection = 1;
        }
        ConvertingReadFrom(v3);
        ASSERT_EQ(m_Settings->GetLevelCount(), 6);
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(m_Settings->GetLevel(i).pixelLightCount, 10 + i);
            EXPECT_EQ(m_Settings->GetLevel(i).shadowProjection, 1);
        }

        StoredSixFields<2> v2;
        for (QualitySetting& level : v2.levels)
            level.shadowProjection = 1;
        // m_Settings still holds projection 1 from the version 3 read, and the stored levels say 1
        // too, so the 0 expected below can only be the work of the version 2 conversion.
        ConvertingReadFrom(v2);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(m_Settings->GetLevel(i).shadowProjection, 0) << i;
    }
}

}  // namespace quality_settings_tests
