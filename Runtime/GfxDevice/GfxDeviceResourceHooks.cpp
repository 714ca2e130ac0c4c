/*
 * Builds the shared hook record on the first call; later calls return the same one.
 */
#include "Runtime/GfxDevice/GfxDeviceResourceHooks.h"

GfxDeviceResourceHooks& GetGfxDeviceResourceHooks()
{
    static GfxDeviceResourceHooks s_Hooks;
    return s_Hooks;
}
