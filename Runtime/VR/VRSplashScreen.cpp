/*
 * Drives the splash from Update. The first call starts the clock and, when asked to, a first-scene
 * load held before activation; later calls wait out the duration and let the load finish. m_Load
 * owns one reference, released either by Update once the load is done or by the destructor.
 */
#include "Runtime/VR/VRSplashScreen.h"

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Objects/AsyncOperation.h"

namespace
{
    constinit VRFirstSceneLoader s_FirstSceneLoader = nullptr;
}

void SetVRFirstSceneLoader(VRFirstSceneLoader loader)
{
    s_FirstSceneLoader = loader;
}

VRSplashScreen::VRSplashScreen(const VRSplashParameters& parameters) : m_Parameters(parameters)
{
}

VRSplashScreen::~VRSplashScreen()
{
    if (m_Load == nullptr)
        return;
    // Without this the load would stay held after its owner is gone.
    m_Load->SetAllowSceneActivation(true);
    m_Load->Release();
}

bool VRSplashScreen::Update()
{
    const double now = HostGetTime();
    if (!m_Started)
    {
        m_Started = true;
        m_StartTime = now;
        if (m_Parameters.loadFirstSceneBehind != 0 && s_FirstSceneLoader != nullptr)
        {
            m_Load = s_FirstSceneLoader(true);
            if (m_Load != nullptr)
                m_Load->SetAllowSceneActivation(false);
        }
    }
    if (now - m_StartTime < (double)m_Parameters.duration)
        return true;
    if (m_Parameters.loadFirstSceneBehind == 0)
    {
        if (s_FirstSceneLoader != nullptr)
            s_FirstSceneLoader(false);
        return false;
    }
    if (m_Load == nullptr)
        return false;
    if (!m_Load->GetAllowSceneActivation())
        m_Load->SetAllowSceneActivation(true);
    if (!m_Load->IsDone())
        return true;
    m_Load->Release();
    // Cleared so the destructor does not release the same reference again.
    m_Load = nullptr;
    return false;
}
