/*
 * Keeps the screen size purely in memory: a size report and a resolution change share one
 * positive-size check, and orientation goes to the base class.
 */
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"

int ScreenManagerHeadless::UpdateOrientationAndSize(int orientation, int width, int height)
{
    SetResolutionImmediate(width, height, -1, -1);
    return ScreenManager::UpdateOrientationAndSize(orientation, width, height);
}

bool ScreenManagerHeadless::SetResolutionImmediate(int width, int height, int, int)
{
    if (width <= 0 || height <= 0)
        return false;
    m_Width = width;
    m_Height = height;
    return true;
}
