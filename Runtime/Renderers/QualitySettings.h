#pragma once
// [SECTION] QualitySettings: the project's quality levels.
// Global game manager, class ID 47, slot 11 of the game-manager table (GetQualitySettings).
// It holds named levels and the index of the current one; the rest of the engine reads the
// current level (cameras and VR: anti-aliasing, soft particles; shadows; skinning; particles;
// reflection probes; billboards; the device's asynchronous upload budget). At load the
// preference "MorvaGraphicsQuality", when present, chooses the level. Main thread.
//
// Serialized (version 5): m_CurrentQuality, m_QualitySettings (a vector of QualitySetting,
// version 2), m_StrippedMaximumLODLevel. Older data is converted (see the Transfer).

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

// One level, fields in memory order; the serialized order puts vSyncCount after the four
// booleans.
struct QualitySetting
{
    core::string name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;                // 0 none .. 2
    int32_t shadowResolution = 0;       // 0..3
    int32_t shadowProjection = 1;       // 0..1
    int32_t shadowCascades = 1;         // 1, 2 or 4
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int32_t blendWeights = 1;           // 1, 2 or 4
    int32_t textureQuality = 1;         // master texture limit 0..10
    int32_t anisotropicTextures = 0;    // 0 off, 1 per texture, 2 forced
    int32_t antiAliasing = 0;           // 0, 2, 4 or 8
    int32_t vSyncCount = 0;             // 0..2
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;               // at least 0.01
    int32_t maximumLODLevel = 0;        // 0..7
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;   // milliseconds
    int32_t asyncUploadBufferSize = 4;  // megabytes

    static const char* GetTypeString() { return "QualitySetting"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(QualitySettings, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 47, kDefaultLevelCount = 6, kDefaultCurrentLevel = 5, kGoodLevel = 3 };

    QualitySettings(MemLabelIdentifier label, CreationMode mode);

    // The six default levels "Fastest" .. "Fantastic", current 5.
    void Reset() override;
    // The preference "MorvaGraphicsQuality" (clamped into the list) chooses the level, then
    // ApplySettings.
    void AwakeAfterLoad(int mode) override;
    // Every field into its range; an empty list gets the "Good" level; the index clamped.
    void CheckConsistency() override;

    // The current level's texture anisotropy and master texture limit; the scene's LOD
    // group manager takes its LOD bias and maximum LOD level (raised to the stripped
    // maximum while playing).
    void ApplySettings();

    // The level at the current index (clamped into the list; the defaults of "Good" for an
    // empty one).
    const QualitySetting& GetCurrent() const;
    int GetCurrentIndex() const { return m_CurrentQuality; }
    int GetLevelCount() const { return (int)m_QualitySettings.size(); }
    const QualitySetting& GetLevel(int index) const { return m_QualitySettings[(size_t)index]; }
    std::vector<QualitySetting>& GetLevelsForEditing() { return m_QualitySettings; }
    void SetCurrentIndexForEditing(int index) { m_CurrentQuality = index; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    // Negative values as 0.
    void SetShadowDistance(float distance);

    // The default level of an index 0..5.
    static QualitySetting DefaultLevel(int index);

protected:
    ~QualitySettings() override {}

private:
    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = kDefaultCurrentLevel;
};

// The manager in slot 11; GetQualitySettingsPtr answers null when none is loaded.
QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();

// Where the preference at load comes from: the program installs the preferences store's
// integer reader; without one the stored index stands.
typedef int (*QualityPreferenceReader)(const char* key, int defaultValue);
void SetQualityPreferenceReader(QualityPreferenceReader reader);
