#pragma once
// [SECTION] VRSplashScreen: the splash a VR device shows before the first scene.
// A stand-in for the splash scene: it counts its duration on the host clock from its first
// update and carries the first scene's load, which the player leaves to it. Loading behind
// the splash, the first update starts the scene's asynchronous load held before activation;
// once the duration has passed the load may activate and the splash ends when it is done.
// Otherwise the scene loads synchronously when the duration is over. The logo quad, the
// gaze following and the fade come with the splash screen itself. Main thread.
//
//   SetVRFirstSceneLoader(&LoadFirstScene);   // the player, at start-up
//   while (splash->Update()) ...              // each frame (VRDevice::UpdateSplash)

#include <stdint.h>

class AsyncOperation;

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

// Loads the build's first scene: asynchronously (the operation, one reference the caller
// releases; null when there is nothing to load) or at once (null).
typedef AsyncOperation* (*VRFirstSceneLoader)(bool async);
void SetVRFirstSceneLoader(VRFirstSceneLoader loader);

class VRSplashScreen
{
public:
    explicit VRSplashScreen(const VRSplashParameters& parameters);
    ~VRSplashScreen();  // a load still held is released (it goes on with activation allowed)
    VRSplashScreen(const VRSplashScreen&) = delete;
    VRSplashScreen& operator=(const VRSplashScreen&) = delete;

    // False once the splash has ended (and the first scene is loaded).
    bool Update();
    const VRSplashParameters& GetParameters() const { return m_Parameters; }
    const AsyncOperation* GetFirstSceneLoad() const { return m_Load; }

private:
    VRSplashParameters m_Parameters;
    double m_StartTime = 0.0;
    bool m_Started = false;
    AsyncOperation* m_Load = nullptr;
};
