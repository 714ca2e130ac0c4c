#pragma once
// Control of the host language stand-in, for tests.

#include "Platform/Host/HostLanguage.h"

// The number HostGetSystemLanguage answers from now on (any value, passed through).
void HostStandInSetSystemLanguage(int language);
