#include "Classes/iPhone_Sensors.h"

#include "Classes/Morva/DeviceFacts.h"
#include "Platform/Host/HostPlatformQueues.h"

bool GyroscopeEnabled = true;  // built in on; the process entry turns both off
bool PreciseStylusEnabled = true;

namespace
{
    int s_StopMotionCount = 0;
}

void InitShellInputFlags()
{
    GyroscopeEnabled = false;
    PreciseStylusEnabled = false;
    SetPreciseStylusEnabled(false);
    SetTouchStylusQuery(DeviceSupportsStylus);
}

void SensorsStopMotion()
{
    ++s_StopMotionCount;
}

int GetSensorsStopMotionCount()
{
    return s_StopMotionCount;
}
