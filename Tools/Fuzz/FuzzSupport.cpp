#include "Tools/Fuzz/FuzzSupport.h"

#include <stdio.h>
#include <stdlib.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"

namespace
{
    bool s_Started = false;
    const char* s_Arguments[2];

    bool Quiet(int, const char*, va_list) { return false; }
}

void fuzz::StartEngine(StartLevel level, const char* program)
{
    if (s_Started)
        return;
    s_Started = true;
    s_Arguments[0] = program;
    s_Arguments[1] = "-debugallocator";
    SetupArgv(2, s_Arguments);
    GetMemoryManager().AttachThread(1024 * 1024);
    if (getenv("MORVA_FUZZ_VERBOSE") == nullptr)
        SetPrintfConsoleHook(&Quiet);
    ExecuteInitializations();
    if (level == kStartObjectModel)
        StartObjectModel();
    else if (level == kStartManagedRuntime)
        QuoraxInit("QUORAX Root Domain");
}

void fuzz::Fail(const char* what)
{
    fprintf(stderr, "fuzz: %s\n", what);
    fflush(stderr);
    abort();
}
