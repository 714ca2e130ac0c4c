/*
 * Keeps a list of quality levels and the index of the current one, and pushes parts of the current
 * level to the textures and the LOD groups. The list starts as six built-in levels and is replaced
 * by Transfer, which also converts older data. After a load, AwakeAfterLoad lets an installed
 * preference reader override the stored index and ends in ApplySettings, while CheckConsistency
 * brings fields and index into range. The setters change stored data only, so a new index or LOD
 * limit reaches the engine with the next ApplySettings.
 */
#include "Runtime/Renderers/QualitySettings.h"

#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Textures/Texture.h"

MORVA_ATTACH_CLASS(QualitySettings, 47);

namespace
{
    // Read only in AwakeAfterLoad, so a reader installed after the load has no effect until the
    // next one.
    constinit QualityPreferenceReader s_PreferenceReader = nullptr;

    // These are also the field names under which data of version 3 and older stores its levels.
    // Changing a string here would stop Transfer from finding that level in old data.
    const char* const kLevelNames[QualitySettings::kDefaultLevelCount] = {"Fastest", "Fast", "Simple",
                                                                          "Good", "Beautiful", "Fantastic"};

    // With an empty list the callers' upper bound would be -1 and an index of 0 would come out as
    // -1, so code that indexes with the result deals with the empty list first.
    int ClampInt(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

    // 3 is no allowed count: it becomes 2.
    int ClampOneTwoFour(int value)
    {
        value = ClampInt(value, 1, 4);
        return value == 3 ? 2 : value;
    }

    // Rounds down to a supported sample count: 1 gives 0 (off), 3 gives 2, 7 gives 4 and 16 gives
    // 8.
    int ClampAntiAliasing(int value)
    {
        if (value <= 1)
            return 0;
        if (value < 4)
            return 2;
        if (value < 8)
            return 4;
        return 8;
    }
}

void SetQualityPreferenceReader(QualityPreferenceReader reader)
{
    s_PreferenceReader = reader;
}

// [SECTION] One level
template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    // The version of one level, counted apart from the manager's own version 5.
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    // The name has any length, so the stream is padded before the four-byte fields that follow.
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kTransferUsingFlowMappingStyle);
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", 1);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Align();
}

QualitySetting QualitySettings::DefaultLevel(int index)
{
    // Holds only the fields that differ between the built-in levels. The rows below are filled by
    // position, so a new column must be added to each row at the same place.
    struct Row
    {
        int pixelLights, shadows, shadowResolution, cascades;
        float shadowDistance;
        int blendWeights, textureQuality, aniso, antiAliasing, vSync;
        bool softParticles, softVegetation, reflectionProbes, billboardsFaceCamera;
        float lodBias;
        int raycastBudget;
    };
    static const Row kRows[kDefaultLevelCount] = {
        {0, 0, 0, 1, 15, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4},      // Fastest
        {0, 0, 0, 1, 20, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16},     // Fast
        {1, 1, 0, 1, 20, 2, 0, 1, 0, 1, false, false, false, false, 0.7f, 64},     // Simple
        {2, 2, 1, 2, 40, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256},       // Good
        {3, 2, 2, 2, 70, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024},       // Beautiful
        {4, 2, 2, 4, 150, 4, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096},      // Fantastic
    };
    static_assert(sizeof(kRows) / sizeof(kRows[0]) == kDefaultLevelCount);
    // An index outside 0..5 takes the nearest row: -1 gives "Fastest", 9 gives "Fantastic".
    const Row& row = kRows[ClampInt(index, 0, kDefaultLevelCount - 1)];
    // Fields without a column in Row keep their member defaults at every level, such as
    // shadowProjection 1, shadowNearPlaneOffset 3 and maximumLODLevel 0.
    QualitySetting level;  // the "Fastest" values
    level.name = kLevelNames[ClampInt(index, 0, kDefaultLevelCount - 1)];
    level.pixelLightCount = row.pixelLights;
    level.shadows = row.shadows;
    level.shadowResolution = row.shadowResolution;
    level.shadowCascades = row.cascades;
    level.shadowDistance = row.shadowDistance;
    level.blendWeights = row.blendWeights;
    level.textureQuality = row.textureQuality;
    level.anisotropicTextures = row.aniso;
    level.antiAliasing = row.antiAliasing;
    level.vSyncCount = row.vSync;
    level.softParticles = row.softParticles;
    level.softVegetation = row.softVegetation;
    level.realtimeReflectionProbes = row.reflectionProbes;
    level.billboardsFaceCameraPosition = row.billboardsFaceCamera;
    level.lodBias = row.lodBias;
    level.particleRaycastBudget = row.raycastBudget;
    return level;
}

// [SECTION] The manager
QualitySettings::QualitySettings(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode)
{
    // Makes a new object usable before any Reset or load: six levels, with the index starting at
    // 5, the last of them.
    for (int i = 0; i < kDefaultLevelCount; ++i)
        m_QualitySettings.push_back(DefaultLevel(i));
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    // Conversion code exists only in readers that can meet older versions. The tests are
    // cumulative: version 2 data passes through all three blocks, version 4 data only through the
    // first.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(4))
        {
            // Up to version 4 the index was kept per platform in separate fields instead of in
            // m_CurrentQuality.
            int32_t standalone = 3, webPlayer = 3, mobile = 2;
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
            transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
            transfer.Transfer(mobile, "m_DefaultMobileQuality");
            transfer.Transfer(m_CurrentQuality, "m_EditorQuality");
            // After conversion the index is the mobile default, whatever the other old fields
            // held.
            m_CurrentQuality = mobile;
            // Only a list of exactly six levels gets the built-in names, since the names are
            // matched by position. A list of five keeps the names it has.
            if (m_QualitySettings.size() == kDefaultLevelCount)
                for (int i = 0; i < kDefaultLevelCount; ++i)
                    m_QualitySettings[(size_t)i].name = kLevelNames[i];
        }
        if (transfer.IsStoredVersionAtMost(3))
        {
            // Up to version 3 there was no list: each level was a field of its own, named after
            // the level. Reading starts from the built-in levels, so the result has six entries in
            // the usual order.
            std::vector<QualitySetting> levels;
            for (int i = 0; i < kDefaultLevelCount; ++i)
                levels.push_back(DefaultLevel(i));
            for (int i = 0; i < kDefaultLevelCount; ++i)
                transfer.Transfer(levels[(size_t)i], kLevelNames[i]);
            // DefaultLevel leaves shadowProjection at 1, so data of version 2 and older is set to
            // 0 explicitly, after the levels are read.
            if (transfer.IsStoredVersionAtMost(2))
                for (QualitySetting& level : levels)
                    level.shadowProjection = 0;
            // Replaces whatever the list held, including names set in the block above.
            m_QualitySettings.swap(levels);
        }
    }
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

MORVA_IMPLEMENT_TRANSFERS(QualitySettings)

void QualitySettings::Reset()
{
    Super::Reset();
    // The constructor has already filled the list; without the clear, Reset would leave twelve
    // levels.
    m_QualitySettings.clear();
    for (int i = 0; i < kDefaultLevelCount; ++i)
        m_QualitySettings.push_back(DefaultLevel(i));
    m_CurrentQuality = kDefaultCurrentLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Must come before the index is clamped below, which needs at least one level.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(DefaultLevel(kGoodLevel));
    for (QualitySetting& q : m_QualitySettings)
    {
        q.pixelLightCount = q.pixelLightCount < 0 ? 0 : q.pixelLightCount;
        q.shadows = ClampInt(q.shadows, 0, 2);
        q.shadowResolution = ClampInt(q.shadowResolution, 0, 3);
        q.shadowProjection = ClampInt(q.shadowProjection, 0, 1);
        // 0 becomes 1, 3 becomes 2 and 9 becomes 4.
        q.shadowCascades = ClampOneTwoFour(q.shadowCascades);
        q.shadowDistance = q.shadowDistance < 0.0f ? 0.0f : q.shadowDistance;
        q.shadowNearPlaneOffset = q.shadowNearPlaneOffset < 0.0f ? 0.0f : q.shadowNearPlaneOffset;
        q.blendWeights = ClampOneTwoFour(q.blendWeights);
        q.textureQuality = ClampInt(q.textureQuality, 0, 10);
        q.anisotropicTextures = ClampInt(q.anisotropicTextures, 0, 2);
        q.antiAliasing = ClampAntiAliasing(q.antiAliasing);
        q.vSyncCount = ClampInt(q.vSyncCount, 0, 2);
        // Written as a "greater than" test so that a NaN fails it and also becomes 0.01.
        q.lodBias = q.lodBias > 0.01f ? q.lodBias : 0.01f;
        q.maximumLODLevel = ClampInt(q.maximumLODLevel, 0, 7);
    }
    m_CurrentQuality = ClampInt(m_CurrentQuality, 0, (int)m_QualitySettings.size() - 1);
}

void QualitySettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The stored index is handed to the reader as its default value.
    int index = m_CurrentQuality;
    if (s_PreferenceReader != nullptr)
        index = s_PreferenceReader("MorvaGraphicsQuality", index);
    // The preference is independent of the project's list and may point past its end: with three
    // levels, 5 becomes 2. The result replaces the stored index.
    m_CurrentQuality = ClampInt(index, 0, (int)m_QualitySettings.size() - 1);
    ApplySettings();
}

void QualitySettings::ApplySettings()
{
    // An empty list leaves the engine's settings as they are, although GetCurrent would answer
    // with "Good".
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisotropicFilteringMode(level.anisotropicTextures, false);
    Texture::SetMasterTextureLimit(level.textureQuality, true);
    // The LOD group manager may be absent; the texture settings are applied regardless.
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        lod->SetLODBias(level.lodBias);
        // A build stripped of the finest levels never shows them while playing.
        const bool stripped = IsWorldPlaying() && m_StrippedMaximumLODLevel > level.maximumLODLevel;
        // With a stripped maximum of 2 and a level value of 0, the manager gets 2 while playing
        // and 0 otherwise.
        lod->SetMaximumLODLevel(stripped ? m_StrippedMaximumLODLevel : level.maximumLODLevel);
    }
}

const QualitySetting& QualitySettings::GetCurrent() const
{
    if (m_QualitySettings.empty())
    {
        // Static so that the returned reference outlives the call. It is built on first use.
        static const QualitySetting kGood = DefaultLevel(kGoodLevel);
        return kGood;
    }
    // Clamped again because SetCurrentIndexForEditing stores its index unchecked. The reference
    // points into the list, so it must not be kept across a Reset or any change to the list's
    // length.
    return m_QualitySettings[(size_t)ClampInt(m_CurrentQuality, 0, (int)m_QualitySettings.size() - 1)];
}

void QualitySettings::SetShadowDistance(float distance)
{
    // There is no level to write to, and the fallback from GetCurrent is constant, so
    // GetShadowDistance keeps answering 40, the distance of "Good".
    if (m_QualitySettings.empty())
        return;
    const int index = ClampInt(m_CurrentQuality, 0, (int)m_QualitySettings.size() - 1);
    // Writes into the level itself, so the value stays with that level when the index changes and
    // is serialized with it.
    m_QualitySettings[(size_t)index].shadowDistance = distance < 0.0f ? 0.0f : distance;
}

QualitySettings& GetQualitySettings()
{
    // Neither presence nor type is checked, so the manager must be loaded. Code that may run
    // earlier uses GetQualitySettingsPtr.
    return static_cast<QualitySettings&>(*GetGameManager(kQualitySettingsSlot));
}

QualitySettings* GetQualitySettingsPtr()
{
    GameManager* manager = GetGameManagerIfExists(kQualitySettingsSlot);
    // A manager of another class in the slot also gives null.
    return manager != nullptr && manager->Is<QualitySettings>() ? static_cast<QualitySettings*>(manager) : nullptr;
}
