// morva_build_data: writes a player data folder (DataFolderBuilder.h).
//   morva_build_data [--engine-only | --content=<folder>] [--without=<part>]...
//                    [--old-build-settings] [--archive] <bundle folder>
// Exit codes: 0 written, 1 a failure (one line on stderr), 2 bad arguments (usage).
#include <stdio.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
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
    // For content, the managed runtime as the player has it (no data folder to check yet):
    // the content's components get instances whose fields are written. The engine's own
    // folder is written without it.
    const bool managed = !options.contentFolder.empty();
    if (managed)
    {
        RegisterAllInternalCalls();
        QuoraxInit("QUORAX Root Domain");
        FillScriptingHooks();
        InitializeScriptingManager();
    }
    const bool built = BuildDataFolder(bundle.c_str(), options, error);
    if (managed)
    {
        CleanupScriptingManager();
        ClearScriptingHooks();
        QuoraxShutdown();
    }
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
