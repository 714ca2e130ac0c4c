#include "Runtime/VR/VRSplashScreen.h"

#include "Platform/Host/HostShell.h"

VRSplashScreen::VRSplashScreen(const VRSplashParameters& parameters) : m_Parameters(parameters), m_StartTime(HostGetTime())
{
}

bool VRSplashScreen::Update()
{
    return HostGetTime() - m_StartTime < (double)m_Parameters.duration;
}
