#include "Classes/PlatformBridge/BridgeSettings.h"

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
