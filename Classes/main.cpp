// The client's process: the shell's process entry (Classes/ProcessEntry.h).
#include "Classes/Morva/PlayerPrefs.h"
#include "Classes/ProcessEntry.h"
#include "Classes/ShellEngine/AssetBundleStreamLoader.h"
#include "Classes/ShellEngine/GlesContextHooks.h"
#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Runtime/Renderers/QualitySettings.h"

namespace
{
    int ReadQualityPreference(const char* key, int defaultValue)
    {
        return PlayerPrefs::GetInt(key, defaultValue);
    }
}

int main(int argc, char** argv)
{
    // Streamed downloads decode asset bundles with the engine's bundle load.
    InstallAssetBundleStreamLoader();
    // The engine's web requests and downloads run over the shell's HTTP connections.
    InstallShellWebInterface();
    // The OpenGL ES device draws with the main display's context and presents through the shell.
    InstallGLESContextHooks();
    // The quality level at load follows the preferences store.
    SetQualityPreferenceReader(&ReadQualityPreference);
    return ProcessEntry(argc, argv);
}
