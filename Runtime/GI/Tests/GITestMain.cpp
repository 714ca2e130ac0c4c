// The GI tests run with the engine core started (scratch stack, initialisers, the global
// file system) and the engine's hooks installed into the GI kit, as the GI module does.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/GIKitHooks.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    CreateFileSystem();
    InstallGIKitHooks();
    const int result = RUN_ALL_TESTS();
    DestroyFileSystem();
    return result;
}
