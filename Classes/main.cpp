// The client's process: the shell's process entry (Classes/ProcessEntry.h).
#include <stdlib.h>

#include "Classes/Morva/PlayerPrefs.h"
#include "Classes/PlatformBridge/BridgeEntries.h"
#include "Classes/ProcessEntry.h"
#include "Classes/ShellSettings.h"
#include "Classes/ShellEngine/AssetBundleStreamLoader.h"
#include "Classes/ShellEngine/GlesContextHooks.h"
#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Game/Requests/PlatformNatives.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Media/Media.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Network/Connect/ConnectConfig.h"
#include "Runtime/Network/Connect/ConnectPreferences.h"
#include "Runtime/Renderers/QualitySettings.h"

namespace
{
    int ReadQualityPreference(const char* key, int defaultValue)
    {
        return PlayerPrefs::GetInt(key, defaultValue);
    }

    // The online services keep their identity and session values in the preferences store.
    void GetConnectPreference(const char* key, core::string& out) { out = PlayerPrefs::GetString(core::string(key)); }
    void SetConnectPreference(const char* key, const char* value) { PlayerPrefs::SetString(core::string(key), core::string(value)); }
    void SyncConnectPreferences() { PlayerPrefs::Sync(); }

    // The host address and the credential store's values come from the shell's strdup.
    void FreeShellText(char* text) { free(text); }
}

int main(int argc, char** argv)
{
    // While the process has one thread, the render stream's barrier registers at no cost.
    ThreadedStreamBuffer::RegisterProcessBarrierEarly();
    // Streamed downloads decode asset bundles with the engine's bundle load.
    InstallAssetBundleStreamLoader();
    // The engine's web requests and downloads run over the shell's HTTP connections.
    InstallShellWebInterface();
    // The OpenGL ES device draws with the main display's context and presents through the shell.
    InstallGLESContextHooks();
    // The media frameworks' main-thread work (key loads, item changes, ends, audio blocks,
    // timers) is delivered from the host's main run loop.
    media::SetAutomaticDelivery(true);
    // The quality level at load follows the preferences store.
    SetQualityPreferenceReader(&ReadQualityPreference);
    const MorvaEngine::Connect::ConnectPreferenceStore connectStore = {&GetConnectPreference, &SetConnectPreference,
                                                                       &SyncConnectPreferences};
    MorvaEngine::Connect::SetConnectPreferenceStore(&connectStore);
    // The online services' hosts, from the bundle's settings, before the engine makes its
    // connect client (a bad command line is reported by the process entry).
    LaunchOptions launch;
    if (ParseLaunchOptions(argc, argv, launch))
    {
        const ShellSettings shell = LoadShellSettingsFrom(launch.bundlePath);
        MorvaEngine::Connect::SetConnectServiceUrls(shell.connectConfigUrl.c_str(), shell.connectEventsUrl.c_str(),
                                                    shell.connectNewEventsUrl.c_str());
        // The sound reaches the desktop's device only in a window outside batch mode.
        const ShellAudioChoice audio = ChooseAudioOutput(shell, launch.window, launch.batchMode);
        AudioManager::SetOutputChoice(audio.deviceOutputs, audio.wavPath.c_str());
        // The platform host and the authorities to trust, before any script asks the web host.
        ApplyShellSettings(shell);
    }
    // The game's platform bridge calls the shell's entries.
    game::PlatformNatives natives = {};
    natives.wxLogin = &BridgeWxLogin;
    natives.wxIsInstalled = &BridgeWxIsInstalled;
    natives.wxShare = &BridgeWxShare;
    natives.pushSetAlias = &BridgePushSetAlias;
    natives.startLocation = &BridgeStartLocation;
    natives.resolveHostAddress = &BridgeResolveHostAddress;
    natives.freeText = &FreeShellText;
    natives.requestQuit = &HostRequestQuit;
    natives.exitProcess = &BridgeExitProcess;
    natives.secondLogin = &BridgeNoOp;
    natives.isAvailable = &BridgeReturnTrue;
    natives.returnFalse = &BridgeReturnFalse;
    natives.ignoreTextA = &BridgeIgnoreStringA;
    natives.ignoreTwoTexts = &BridgeIgnoreTwoStrings;
    natives.ignoreTextB = &BridgeIgnoreStringB;
    natives.credentialGet = &BridgeCredentialGet;
    natives.credentialPut = &BridgeCredentialPut;
    natives.credentialDelete = &BridgeCredentialDelete;
    natives.platformHost = &BridgePlatformHost;
    game::InstallPlatformNatives(natives);
    return ProcessEntry(argc, argv);
}
