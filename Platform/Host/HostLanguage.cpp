#include "Platform/Host/HostLanguage.h"
#include "Platform/Host/HostLanguageStandIn.h"

namespace
{
    int s_Language = kHostSystemLanguageUnknown;
}

int HostGetSystemLanguage()
{
    return s_Language;
}

void HostStandInSetSystemLanguage(int language)
{
    s_Language = language;
}
