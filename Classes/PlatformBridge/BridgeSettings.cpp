#include "Classes/PlatformBridge/BridgeSettings.h"

#include <strings.h>

#include <mutex>
#include <set>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    BridgeSettings& Current()
    {
        static BridgeSettings* s_Settings = new BridgeSettings;
        return *s_Settings;
    }
}

const BridgeSettings& GetBridgeSettings()
{
    return Current();
}

void SetBridgeSettings(const BridgeSettings& settings)
{
    Current() = settings;
}

std::string BridgeDefaultLink()
{
    const std::string& base = Current().webHostBase;
    if (base.empty())
        return std::string();
    return base.back() == '/' ? base : base + "/";
}

bool BridgeWebHostUsable(const BridgeSettings& settings)
{
    const std::string& base = settings.webHostBase;
    if (strncasecmp(base.c_str(), "https://", 8) == 0)
        return true;
    if (strncasecmp(base.c_str(), "http://", 7) != 0)
        return false;
    if (settings.allowPlainHttp)
        return true;
    static std::mutex s_Lock;
    static std::set<std::string>* s_Reported = new std::set<std::string>;
    bool first;
    {
        std::lock_guard<std::mutex> guard(s_Lock);
        first = s_Reported->insert(base).second;
    }
    if (first)
        ErrorString(Format("webHostBase \"%s\" is plain http and allowPlainHttp is off: the sign-in will not use it", base.c_str()).c_str());
    return false;
}
