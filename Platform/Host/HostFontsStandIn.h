#pragma once
// Control of the system font lookup, for tests: a table answers instead of fontconfig.

#include "Platform/Host/HostFonts.h"

struct HostStandInFont
{
    const char* familyName;  // asked for (compared ignoring ASCII case)
    bool bold;
    bool italic;
    SystemFontDescription answer;
};

// From now on LookupSystemFont answers from the table (copied; a family absent from it gives
// the empty description) and counts its calls; null goes back to fontconfig.
void HostStandInSetSystemFonts(const HostStandInFont* table, int count);
// Lookups made since the table was set.
int HostStandInSystemFontLookupCount();
