// Process entry of the client.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

int main(int argc, char** argv)
{
    // First, so that the logger's stack-trace setting and the memory manager's switches
    // are known before anything else runs.
    SetupArgv(argc, argv);

    MemoryManager& memory = GetMemoryManager();
    memory.AttachThread(1024 * 1024);
    ExecuteInitializations();

    LogMessage("Orlavo client starting", 0, "", 0, kLogModeLog);

    ExecuteCleanup();
    memory.OnFrameEnd(true);
    memory.DetachThread();
    return 0;
}
