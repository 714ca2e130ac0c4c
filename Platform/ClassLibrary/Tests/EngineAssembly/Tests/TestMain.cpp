// The test engine assembly's tests run as the player runs managed code: the engine core
// started, then the managed runtime with its root domain (no data folder: no metadata check).
// --quorax-gc=nocollect or --quorax-gc=stress selects the collector's mode.
#include <gtest/gtest.h>
#include <string.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QuoraxGCMode mode = kQuoraxGCNormal;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--quorax-gc=nocollect") == 0)
            mode = kQuoraxGCNoCollect;
        else if (strcmp(argv[i], "--quorax-gc=stress") == 0)
            mode = kQuoraxGCStress;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    QuoraxSetGCMode(mode);
    QuoraxInit("QUORAX Root Domain");
    const int result = RUN_ALL_TESTS();
    QuoraxShutdown();
    return result;
}
