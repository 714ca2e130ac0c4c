#include "Classes/ShellSettings.h"

#include <stdio.h>

#include "Classes/Morva/WWWConnection.h"
#include "Classes/PlatformBridge/BridgeSettings.h"
#include "Platform/Host/HostPaths.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

namespace
{
    const char kSettingsFileName[] = "ShellSettings.json";

    void ReadText(const JsonDocument& document, const char* key, core::string& out)
    {
        const auto member = document.FindMember(key);
        if (member == document.MemberEnd())
            return;
        if (!member->value.IsString())
        {
            ErrorString(Format("%s: \"%s\" is not a text; the default is kept", kSettingsFileName, key).c_str());
            return;
        }
        out.assign(member->value.GetString(), member->value.GetStringLength());
    }
}

namespace
{
    void ReadBool(const JsonDocument& document, const char* key, bool& out)
    {
        const auto member = document.FindMember(key);
        if (member == document.MemberEnd())
            return;
        if (!member->value.IsBool())
        {
            ErrorString(Format("%s: \"%s\" is not true or false; the default is kept", kSettingsFileName, key).c_str());
            return;
        }
        out = member->value.GetBool();
    }

    void ReadCount(const JsonDocument& document, const char* key, int& out)
    {
        const auto member = document.FindMember(key);
        if (member == document.MemberEnd())
            return;
        if (!member->value.IsInt() || member->value.GetInt() <= 0)
        {
            ErrorString(Format("%s: \"%s\" is not a positive whole number; the default is kept", kSettingsFileName, key).c_str());
            return;
        }
        out = member->value.GetInt();
    }
}

void ApplyShellSettings(const ShellSettings& settings)
{
    BridgeSettings bridge = GetBridgeSettings();
    bridge.webHostBase = settings.webHostBase.c_str();
    bridge.allowPlainHttp = settings.allowPlainHttp;
    bridge.signInOpenId = settings.signInOpenId.c_str();
    bridge.exchangeTimeoutSeconds = settings.exchangeTimeoutSeconds;
    SetBridgeSettings(bridge);
    WWWConnectionSettings www = GetWWWConnectionSettings();
    www.allowCredentialsOverHttp = settings.allowCredentialsOverHttp;
    www.maxBodyBytes = (uint64_t)settings.maxResponseBodyBytes;
    www.connectTimeoutSeconds = (uint32_t)settings.connectTimeoutSeconds;
    www.idleTimeoutSeconds = (uint32_t)settings.idleTimeoutSeconds;
    SetWWWConnectionSettings(www);
}

bool ReadShellSettings(const char* json, ShellSettings& settings)
{
    JsonDocument document;
    if (json == nullptr || document.Parse(json).HasParseError() || !document.IsObject())
        return false;
    ReadText(document, "messagingAppId", settings.messagingAppId);
    ReadText(document, "pushAppKey", settings.pushAppKey);
    ReadText(document, "pushChannel", settings.pushChannel);
    ReadText(document, "pushAlias", settings.pushAlias);
    ReadText(document, "pushAliasType", settings.pushAliasType);
    ReadText(document, "webHostBase", settings.webHostBase);
    ReadBool(document, "allowPlainHttp", settings.allowPlainHttp);
    ReadText(document, "signInOpenId", settings.signInOpenId);
    ReadCount(document, "exchangeTimeoutSeconds", settings.exchangeTimeoutSeconds);
    ReadBool(document, "allowCredentialsOverHttp", settings.allowCredentialsOverHttp);
    ReadCount(document, "maxResponseBodyBytes", settings.maxResponseBodyBytes);
    ReadCount(document, "connectTimeoutSeconds", settings.connectTimeoutSeconds);
    ReadCount(document, "idleTimeoutSeconds", settings.idleTimeoutSeconds);
    ReadText(document, "connectConfigUrl", settings.connectConfigUrl);
    ReadText(document, "connectEventsUrl", settings.connectEventsUrl);
    ReadText(document, "connectNewEventsUrl", settings.connectNewEventsUrl);
    return true;
}

ShellSettings LoadShellSettings()
{
    return LoadShellSettingsFrom(HostGetBundlePath());
}

ShellSettings LoadShellSettingsFrom(const char* bundle)
{
    ShellSettings settings;
    if (bundle == nullptr)
        return settings;
    const core::string path = AppendPathName(core::string(bundle), kSettingsFileName);
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return settings;
    core::string text;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, read);
    fclose(file);
    if (!ReadShellSettings(text.c_str(), settings))
        ErrorString(Format("%s is not a JSON object; the defaults are used", kSettingsFileName).c_str());
    return settings;
}
