#pragma once
// [SECTION] The shell's settings: the identities it registers with the messaging service
// and the push service. They come from "<bundle>/ShellSettings.json" when that file exists;
// a key it does not name keeps its default:
//   { "messagingAppId": "wx7d03bc59e12fa640", "pushAppKey": "93c1f0e6b2d84a07c5be7f21",
//     "pushChannel": "APP Store", "pushAlias": "111", "pushAliasType": "hhhh",
//     "webHostBase": "https://host", "allowPlainHttp": false, "signInOpenId": "<25 hex digits>",
//     "exchangeTimeoutSeconds": 500, "allowCredentialsOverHttp": false,
//     "maxResponseBodyBytes": 67108864, "connectTimeoutSeconds": 30, "idleTimeoutSeconds": 60,
//     "connectConfigUrl": "", "connectEventsUrl": "", "connectNewEventsUrl": "",
//     "platformHost": "127.0.0.1:8443", "trustedCaFile": "/path/ca.pem", "audioOutput": "auto",
//     "messagingStandIn": false }
// platformHost ("host:port") is the platform the game talks to: its web host over https (the
// sign-in's webHostBase, "https://<platformHost>", when the file names none) and its default
// game server host (the game reads it through the bridge); none: the game's built-in hosts.
// A plain-http webHostBase without allowPlainHttp is reported with one line and not used.
// messagingStandIn: on a machine without the messaging app, its stand-in counts as installed
// and grants sign-ins through the platform (Classes/PlatformBridge/MessagingStandInApp.h). trustedCaFile is the certificate authorities (PEM) the HTTP transport
// trusts in place of the system's; verification stays on either way.
// A settings file that exists but cannot be read, or is not a JSON object, is reported once
// with its path.
// The three connect hosts (the online services' configuration and events services, https
// only, none by default) are read before the engine starts: the program hands them to the
// network library, which the shell does not link. So is the audio output (ChooseAudioOutput):
// the program hands it to the audio module before the sound system starts. Main thread.

#include "Runtime/Core/Utilities/CoreString.h"

struct ShellSettings
{
    core::string messagingAppId = core::string("wx7d03bc59e12fa640");
    core::string pushAppKey = core::string("93c1f0e6b2d84a07c5be7f21");
    core::string pushChannel = core::string("APP Store");
    // Every device registers the same alias unless the settings name another.
    core::string pushAlias = core::string("111");
    core::string pushAliasType = core::string("hhhh");
    // The platform glue (Classes/PlatformBridge/BridgeSettings.h) and the HTTP transport.
    core::string webHostBase;
    bool allowPlainHttp = false;
    core::string signInOpenId = core::string("0f3a9c2e7b1d4856a0c9e3f71");
    int exchangeTimeoutSeconds = 500;
    bool allowCredentialsOverHttp = false;
    // The HTTP transport's limits of every network request (WWWConnection.h).
    int maxResponseBodyBytes = 64 << 20;
    int connectTimeoutSeconds = 30;
    int idleTimeoutSeconds = 60;
    // The online services' hosts; empty: the services send nothing.
    core::string connectConfigUrl;
    core::string connectEventsUrl;
    core::string connectNewEventsUrl;
    core::string platformHost;
    core::string trustedCaFile;
    bool messagingStandIn = false;
    // Where the sound goes: "auto" (the desktop's audio device, or the null output where
    // none opens), "none" (the null output), or "wav:FILE" (the mix written to that WAV
    // file, no device). Another text is reported and the default kept.
    core::string audioOutput = core::string("auto");
};

// What a run does with its sound: devices only for "auto" in a desktop window, never in batch
// mode or without a window (headless runs, tests and play scripts stay silent); wavPath
// empty for no WAV file.
struct ShellAudioChoice
{
    bool deviceOutputs;
    core::string wavPath;
};
ShellAudioChoice ChooseAudioOutput(const ShellSettings& settings, bool window, bool batchMode);

// "host:port" with a host of letters, digits, '.', '-' (or an IPv4 address) and a port from 1
// to 65535.
bool IsPlatformHost(const char* text);

// Reads the bundle's settings file (HostGetBundlePath); the defaults when there is none. A
// file that is not a JSON object, or a key that is not a text, is reported and that part
// keeps its default.
ShellSettings LoadShellSettings();
// The same from the settings file of that bundle folder (null: the defaults).
ShellSettings LoadShellSettingsFrom(const char* bundlePath);
// The same from a JSON text; false when it is not a JSON object.
// Applies the platform glue's and the HTTP transport's settings.
void ApplyShellSettings(const ShellSettings& settings);
bool ReadShellSettings(const char* json, ShellSettings& settings);
