#pragma once
// Control of the host language, for tests.

#include "Platform/Host/HostLanguage.h"

// The number HostGetSystemLanguage answers from now on (passed through); a negative number
// goes back to the device profile's preferred language.
void HostStandInSetSystemLanguage(int language);
