// morva_build_data: writes a player data folder (DataFolderBuilder.h).
//   morva_build_data [--without=<part>]... [--old-build-settings] [--archive] <bundle folder>
// Exit codes: 0 written, 1 a failure (one line on stderr), 2 bad arguments (usage).
#include <stdio.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Tools/DataFolderBuilder/DataFolderBuilder.h"

namespace
{
int Run(int argc, char** argv)
{
    DataFolderOptions options;
    core::string bundle;
    core::string error;
    if (!ParseDataFolderArguments(argc, argv, options, bundle, error))
    {
        fprintf(stderr, "morva_build_data: %s\n%s", error.c_str(), GetDataFolderUsage());
        return 2;
    }

    StartObjectModel();
    const bool built = BuildDataFolder(bundle.c_str(), options, error);
    StopObjectModel();
    if (!built)
    {
        fprintf(stderr, "morva_build_data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    const int code = Run(argc, argv);
    ExecuteCleanup();
    return code;
}
