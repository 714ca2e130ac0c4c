// The shader area's tests run with the engine core started and the engine classes
// registered and numbered, so that they can make the managers they read (the time
// manager).
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    RegisterBuiltinClasses();
    GetTypeRegistry().AssignRuntimeTypeIndices();
    return RUN_ALL_TESTS();
}
