// The OpenGL ES back end's tests run with the engine core started. Tests that need real GL
// share one surfaceless EGL context on Mesa's software rasteriser (GlesTestContext).
#include <gtest/gtest.h>
#include <stdlib.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

int main(int argc, char** argv)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    return RUN_ALL_TESTS();
}
