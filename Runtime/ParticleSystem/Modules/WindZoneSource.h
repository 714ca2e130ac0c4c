#pragma once
// [SECTION] WindZoneSource: the scene's active wind zones, as the external forces module
// reads them.
// One engine-wide, read-only list walked in order on the main thread (only while an update
// is prepared): per zone its game object's transform and its settings. The wind zone
// component installs its own list here (no copy is made); tests install one of their own.
// Nothing installed means no zones. The wind time is the time manager's time since the last
// level load (ExternalForcesModule.h).

#include <stddef.h>
#include <stdint.h>

class Transform;

enum WindZoneMode : int32_t
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};

// A zone's settings as its component stores them.
struct WindZoneSettings
{
    int32_t m_Mode;  // WindZoneMode
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;  // not used by particles
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;
};

class WindZoneSource
{
public:
    virtual size_t GetWindZoneCount() const = 0;
    // Zone i < count; a null transform stands at the origin facing +z.
    virtual const Transform* GetWindZoneTransform(size_t i) const = 0;
    virtual const WindZoneSettings& GetWindZoneSettings(size_t i) const = 0;

protected:
    ~WindZoneSource() {}
};

// The installed list (null: none). The list must outlive its installation.
void SetWindZoneSource(const WindZoneSource* source);
const WindZoneSource* GetWindZoneSource();
