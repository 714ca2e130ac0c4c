#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Objects/BaseObjects/Object.h"

namespace
{
    // The managed side reads instance IDs straight from native objects at this offset: the
    // first field after the virtual-table pointer.
    int32_t GetOffsetOfInstanceIDInCPlusPlusObject()
    {
        return 8;
    }

    bool ApplicationIsPlaying()
    {
        return IsWorldPlaying();
    }

    struct InternalCallEntry
    {
        const char* name;
        const void* function;
    };

    // Grouped by managed class in case-insensitive alphabetical order of the class's full
    // name; within a class in its binding order.
    const InternalCallEntry kInternalCalls[] = {
        { "MorvaEngine.Application::get_isPlaying", reinterpret_cast<const void*>(&ApplicationIsPlaying) },
        { "MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject",
          reinterpret_cast<const void*>(&GetOffsetOfInstanceIDInCPlusPlusObject) },
    };
}

void RegisterAllInternalCalls()
{
    for (const InternalCallEntry& entry : kInternalCalls)
        QuoraxAddInternalCall(entry.name, entry.function);
}

bool StartScriptingRuntime(const char* managedFolder)
{
    // Every internal call is known before any managed code can run.
    RegisterAllInternalCalls();

    if (managedFolder == nullptr || !IsDirectoryCreated(managedFolder))
    {
        LogMessage(Format("The managed folder '%s' does not exist.", managedFolder != nullptr ? managedFolder : "").c_str(),
                   0, __FILE__, __LINE__, kLogModeError);
        return false;
    }
    // The runtime checks its metadata file under the data folder it is given.
    QuoraxSetFolders("", managedFolder);
    QuoraxSetCommandLineArguments(GetArgc(), GetArgv());
    return QuoraxInit("QUORAX Root Domain") != nullptr;
}

void ShutdownScriptingRuntime()
{
    if (!QuoraxIsInitialized())
        return;
    // Managed work items still queued run to their end before the runtime goes away.
    System::Threading::ThreadPool::Shutdown();
    QuoraxShutdown();
}

bool IsScriptingRuntimeReady()
{
    return QuoraxIsInitialized();
}

// The scripting manager (managed class lookups, script lists) and the coroutine glue are
// the scripting bridge's; the engine calls these at their places in start-up and clean-up,
// and they hold nothing until the bridge fills them.
void InitializeScriptingManager() {}
void CleanupScriptingManager() {}

void CollectScriptingGarbage()
{
    if (QuoraxIsInitialized())
        QuoraxGCCollect();
}
