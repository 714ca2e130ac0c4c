#pragma once
// [SECTION] VRSplashScreen: the splash a VR device shows before the first scene.
// A stand-in: it counts its duration on the host clock and then reports that it has
// ended; the logo quad and the fade come with the splash screen itself.

#include <stdint.h>

struct VRSplashParameters
{
    int32_t followHead = 1;
    uint8_t loadFirstSceneBehind = 1;
    float duration = 4.5f;
    float backgroundColor[4] = {0.3019608f, 0.3019608f, 0.3019608f, 1.0f};
    float logoDistance = 1.0f;
    float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
    float fadeTime = 0.0f;
    uint8_t escapeKeyQuits = 0;
};

class VRSplashScreen
{
public:
    explicit VRSplashScreen(const VRSplashParameters& parameters);
    ~VRSplashScreen() = default;

    // False once the duration has passed.
    bool Update();
    const VRSplashParameters& GetParameters() const { return m_Parameters; }

private:
    VRSplashParameters m_Parameters;
    double m_StartTime;
};
