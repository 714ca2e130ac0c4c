// The client's process: the shell's process entry (Classes/ProcessEntry.h).
#include "Classes/ProcessEntry.h"
#include "Classes/ShellEngine/AssetBundleStreamLoader.h"
#include "Classes/ShellEngine/GlesContextHooks.h"

int main(int argc, char** argv)
{
    // Streamed downloads decode asset bundles with the engine's bundle load.
    InstallAssetBundleStreamLoader();
    // The OpenGL ES device draws with the main display's context and presents through the shell.
    InstallGLESContextHooks();
    return ProcessEntry(argc, argv);
}
