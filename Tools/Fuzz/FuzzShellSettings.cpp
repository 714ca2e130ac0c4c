// The bundle's "ShellSettings.json", read over the defaults: a text that is not a JSON
// object changes nothing, and the exchange time-out stays a positive count whatever the
// text holds.
#include <string>

#include "Classes/ShellSettings.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    bool Same(const ShellSettings& a, const ShellSettings& b)
    {
        return a.messagingAppId == b.messagingAppId && a.pushAppKey == b.pushAppKey && a.pushChannel == b.pushChannel &&
               a.pushAlias == b.pushAlias && a.pushAliasType == b.pushAliasType && a.webHostBase == b.webHostBase &&
               a.allowPlainHttp == b.allowPlainHttp && a.signInOpenId == b.signInOpenId &&
               a.exchangeTimeoutSeconds == b.exchangeTimeoutSeconds && a.allowCredentialsOverHttp == b.allowCredentialsOverHttp &&
               a.messagingStandIn == b.messagingStandIn;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ShellSettings defaults;
    ShellSettings settings;
    if (!ReadShellSettings(text.c_str(), settings) && !Same(settings, defaults))
        fuzz::Fail("a refused text changed the settings");
    if (settings.exchangeTimeoutSeconds <= 0)
        fuzz::Fail("an exchange time-out that is no positive count");
    return 0;
}
