/*
 * Turns the JSON settings file in the bundle into a ShellSettings value and hands that value to
 * the parts of the shell that use it. Loading reads the whole file, parses it and lets one small
 * reader per value type overwrite the defaults already in the struct. A value of the wrong kind is
 * reported without rejecting the rest, while an unreadable or malformed file gives the defaults
 * for everything, reported once per path. Loading does not put the settings into effect:
 * ApplyShellSettings copies them into the bridge, connection and messaging settings, and
 * ChooseAudioOutput works out the sound output from them.
 */
#include "Classes/ShellSettings.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include "Classes/Morva/WWWConnection.h"
#include "Classes/PlatformBridge/BridgeSettings.h"
#include "Classes/PlatformBridge/MessagingStandInApp.h"
#include "Platform/Host/HostPaths.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

namespace
{
    const char kSettingsFileName[] = "ShellSettings.json";

    // The caller's value must already be the default, because a missing key leaves it alone
    // silently and a value of another type leaves it alone with a message. An empty text counts as
    // given and replaces the default.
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
        // The length is passed along so that a text with an escaped NUL inside is not cut short
        // there.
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
        // Only the JSON words true and false count; 1 or "true" in quotes is reported and ignored.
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
        // IsInt() also refuses numbers that do not fit an int, so 3000000000 keeps the default
        // just as 0, -5 or 2.5 do. Users of these settings can rely on a value of at least 1 from
        // the file.
        if (!member->value.IsInt() || member->value.GetInt() <= 0)
        {
            ErrorString(Format("%s: \"%s\" is not a positive whole number; the default is kept", kSettingsFileName, key).c_str());
            return;
        }
        out = member->value.GetInt();
    }
}

namespace
{
    const char kAudioAuto[] = "auto";
    const char kAudioNone[] = "none";
    const char kAudioWavPrefix[] = "wav:";

    bool IsWavChoice(const core::string& text)
    {
        // The array's size includes its closing NUL, hence the minus one: the prefix is 4
        // characters. The text must be longer than that, so "wav:" without a file name is not a
        // choice.
        const size_t prefix = sizeof(kAudioWavPrefix) - 1;
        return text.size() > prefix && strncmp(text.c_str(), kAudioWavPrefix, prefix) == 0;
    }

    void ReadAudioOutput(const JsonDocument& document, core::string& out)
    {
        // Starting from the current value lets a missing key pass the check below, provided the
        // default is itself one of the accepted forms.
        core::string text = out;
        ReadText(document, "audioOutput", text);
        if (text == kAudioAuto || text == kAudioNone || IsWavChoice(text))
        {
            out = text;
            return;
        }
        ErrorString(Format("%s: \"audioOutput\" is not \"auto\", \"none\" or \"wav:FILE\"; the default is kept", kSettingsFileName)
                        .c_str());
    }

    // The paths already reported this process: the program reads the file twice (before the
    // engine starts and when the controller launches).
    bool FirstReportOf(const core::string& path)
    {
        static std::set<std::string> s_ReportedSettingsFiles;
        // insert() reports whether the path was new, so the first call for a path gives true and
        // later ones false. Asking already marks the path, so call this only when a message will
        // follow.
        return s_ReportedSettingsFiles.insert(path.c_str()).second;
    }

    void ReadSettingsHost(const JsonDocument& document, const char* key, core::string& out)
    {
        core::string host;
        ReadText(document, key, host);
        // An empty text passes without the host:port check, so the file may say that there is no
        // host.
        if (host.empty() || IsPlatformHost(host.c_str()))
        {
            out = host;
            return;
        }
        ErrorString(Format("%s: \"%s\" is not host:port; the default is kept", kSettingsFileName, key).c_str());
    }
}

ShellAudioChoice ChooseAudioOutput(const ShellSettings& settings, bool window, bool batchMode)
{
    ShellAudioChoice choice{false, core::string()};
    // A WAV choice wins whatever the window and batch mode are: "wav:out.wav" gives the path
    // "out.wav" and no device output. Otherwise the device is used only for "auto" with a window
    // and outside batch mode; "none" leaves both off.
    if (IsWavChoice(settings.audioOutput))
        choice.wavPath = settings.audioOutput.substr(sizeof(kAudioWavPrefix) - 1);
    else
        choice.deviceOutputs = settings.audioOutput == kAudioAuto && window && !batchMode;
    return choice;
}

bool IsPlatformHost(const char* text)
{
    if (text == nullptr)
        return false;
    const char* colon = strrchr(text, ':');
    if (colon == nullptr || colon == text)
        return false;
    for (const char* c = text; c < colon; ++c)
        if (!isalnum((unsigned char)*c) && *c != '.' && *c != '-')
            return false;
    const char* port = colon + 1;
    // At most five digits keeps strtol() far from overflow, but still lets 65536 to 99999 and 0
    // through, which the range check at the end refuses.
    if (*port == 0 || strlen(port) > 5)
        return false;
    for (const char* c = port; *c != 0; ++c)
        if (!isdigit((unsigned char)*c))
            return false;
    const long value = strtol(port, nullptr, 10);
    return value >= 1 && value <= 65535;
}

void ApplyShellSettings(const ShellSettings& settings)
{
    BridgeSettings bridge = GetBridgeSettings();
    // The platform's web host is the exchange's unless the settings name another.
    bridge.webHostBase = !settings.webHostBase.empty()   ? std::string(settings.webHostBase.c_str())
                         : !settings.platformHost.empty() ? std::string("https://") + settings.platformHost.c_str()
                                                          : std::string();
    bridge.allowPlainHttp = settings.allowPlainHttp;
    bridge.signInOpenId = settings.signInOpenId.c_str();
    bridge.exchangeTimeoutSeconds = settings.exchangeTimeoutSeconds;
    bridge.platformHost = settings.platformHost.c_str();
    SetBridgeSettings(bridge);
    WWWConnectionSettings www = GetWWWConnectionSettings();
    www.allowCredentialsOverHttp = settings.allowCredentialsOverHttp;
    www.caFile = settings.trustedCaFile.c_str();
    // The casts to unsigned rely on the counts being positive, as ReadCount ensures for values
    // from the file; a negative one would turn into a huge limit.
    www.maxBodyBytes = (uint64_t)settings.maxResponseBodyBytes;
    www.connectTimeoutSeconds = (uint32_t)settings.connectTimeoutSeconds;
    www.idleTimeoutSeconds = (uint32_t)settings.idleTimeoutSeconds;
    SetWWWConnectionSettings(www);
    // Said once at the start rather than at the first sign-in.
    BridgeWebHostUsable(bridge);
    UseMessagingStandInApp(settings.messagingStandIn);
}

bool ReadShellSettings(const char* json, ShellSettings& settings)
{
    JsonDocument document;
    // The object check must come before the readers, since FindMember() may only be called on an
    // object. On false no field has been touched. A single bad value does not make the result
    // false, and unknown keys are ignored.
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
    ReadAudioOutput(document, settings.audioOutput);
    ReadSettingsHost(document, "platformHost", settings.platformHost);
    ReadText(document, "trustedCaFile", settings.trustedCaFile);
    ReadBool(document, "messagingStandIn", settings.messagingStandIn);
    return true;
}

ShellSettings LoadShellSettings()
{
    return LoadShellSettingsFrom(HostGetBundlePath());
}

ShellSettings LoadShellSettingsFrom(const char* bundle)
{
    // Starts with the defaults, which is what a null bundle path returns.
    ShellSettings settings;
    if (bundle == nullptr)
        return settings;
    const core::string path = AppendPathName(core::string(bundle), kSettingsFileName);
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        // No file is the usual case: the defaults, silently.
        if (errno != ENOENT && FirstReportOf(path))
            ErrorString(Format("%s cannot be read (%s); the defaults are used", path.c_str(), strerror(errno)).c_str());
        return settings;
    }
    core::string text;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, read);
    // fread() returns 0 both at the end and on an error, so only ferror() tells a complete file
    // from a broken read.
    const bool failed = ferror(file) != 0;
    // Kept before fclose(), which may change errno and make the message name the wrong cause.
    const int error = errno;
    fclose(file);
    if (failed)
    {
        if (FirstReportOf(path))
            ErrorString(Format("%s cannot be read (%s); the defaults are used", path.c_str(), strerror(error)).c_str());
        return settings;
    }
    if (!ReadShellSettings(text.c_str(), settings))
    {
        settings = ShellSettings();
        if (FirstReportOf(path))
        {
            // Where the parser stopped, so the fault can be found in the file.
            JsonDocument document;
            // Parsed a second time because ReadShellSettings only says yes or no. This separates
            // text that is not JSON, reported with its offset, from valid JSON of another kind
            // such as "[1]".
            if (document.Parse(text.c_str()).HasParseError())
                ErrorString(Format("%s does not read as JSON (the parser stopped at offset %zu); the defaults are used",
                                   path.c_str(), (size_t)document.GetErrorOffset())
                                .c_str());
            else
                ErrorString(Format("%s is not a JSON object; the defaults are used", path.c_str()).c_str());
        }
    }
    return settings;
}
