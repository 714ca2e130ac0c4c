// The legacy network layer's benchmarks' main: starts the engine core and the object model as
// the player does (memory manager with the main thread's 1 MiB scratch stack, the registrar's
// initialisers, the class list with its numbering, the message handler and the class hooks),
// then runs every benchmark linked in.
#include <benchmark/benchmark.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

int main(int argc, char** argv)
{
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinClasses();
    registry.AssignRuntimeTypeIndices();
    GetMessageHandler().Initialize(registry, *TypeOf<Object>());
    registry.CallInitializeClassHooks();
    registry.CallPostInitializeClassHooks();
    GetMessageHandler().BuildHandlerBits();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
