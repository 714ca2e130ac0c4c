// The scripting bridge's tests run with the engine core started and the managed runtime
// not yet started (the file system up, as at launch): the tests start and stop it as the
// player does.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    CreateFileSystem();
    return RUN_ALL_TESTS();
}
