// The client's process: the shell's process entry (Classes/ProcessEntry.h).
#include "Classes/ProcessEntry.h"
#include "Classes/ShellEngine/AssetBundleStreamLoader.h"

int main(int argc, char** argv)
{
    // Streamed downloads decode asset bundles with the engine's bundle load.
    InstallAssetBundleStreamLoader();
    return ProcessEntry(argc, argv);
}
