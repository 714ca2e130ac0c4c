#pragma once
// The main of every managed-code test executable: the engine core started (the command line
// stored, the main thread attached with its 1 MiB scratch stack, the registrar's
// initialisers run), then the managed runtime initialised with its root domain (no data
// folder: no metadata check). --quorax-gc=nocollect or --quorax-gc=stress selects the
// collector's mode; CTest runs the suites in all three.
//
//   int main(int argc, char** argv) { return RunQuoraxTests(argc, argv); }
//
// An executable whose code starts threads of its own (the class library's thread pool) stops
// them in beforeShutdown: a thread still running managed code would meet a runtime gone.

#include <gtest/gtest.h>
#include <string.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

// The mode the command line asked for (the one in force may differ in a build that never
// collects).
inline QuoraxGCMode g_RequestedQuoraxGCMode = kQuoraxGCNormal;

inline int RunQuoraxTests(int argc, char** argv, void (*beforeShutdown)() = nullptr)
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
    g_RequestedQuoraxGCMode = mode;
    QuoraxSetGCMode(mode);
    QuoraxInit("QUORAX Root Domain");
    const int result = RUN_ALL_TESTS();
    if (beforeShutdown != nullptr)
        beforeShutdown();
    QuoraxShutdown();
    return result;
}
