// The managed runtime's start and stop as the player launch and quit drive them, in a
// process where nobody started it: internal calls registered before anything else (a start
// that fails still leaves them registered), the managed folder and its metadata file checked,
// the runtime's options and folders handed over, the hooks filled after the start and
// emptied with the log's stack-trace provider at shut-down.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    // Zero from static initialisation. A failed check only adds to it and lets the run go on, so
    // one run can report several failures.
    int s_Failures;

    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what);
            ++s_Failures;
        }
    }

    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a local array
    // and not a pointer to a literal. On failure the result is an empty string.
    core::string MakeTempFolder()
    {
        char pattern[] = "/tmp/morva-scripting-XXXXXX";
        const char* made = mkdtemp(pattern);
        return made != nullptr ? core::string(made) : core::string();
    }

    // The look-up gives an untyped pointer, so these signatures must match the registered
    // functions by hand; the compiler can't notice a mismatch.
    typedef int32_t (*OffsetFunction)();
    typedef bool (*PlayingFunction)();

    // One empty hook makes this false. The two engine-type hooks, classForTypeRecord and
    // classToTypeRecord, are left out because the scripting manager sets them later; main checks
    // them on their own.
    bool RuntimeHooksSet()
    {
        const ScriptingHooks& hooks = GetScriptingHooks();
        return hooks.findClass != nullptr && hooks.findMethod != nullptr && hooks.invokeStaticMethod != nullptr &&
               hooks.classGetName != nullptr && hooks.classIsSubclassOf != nullptr && hooks.typeToClass != nullptr &&
               hooks.objectGetClass != nullptr && hooks.livenessBegin != nullptr && hooks.livenessEnd != nullptr &&
               hooks.wrapperInstanceID != nullptr && hooks.gcHandleGetTarget != nullptr && hooks.gcHandleNew != nullptr &&
               hooks.gcHandleFree != nullptr && hooks.setCachedNativePointer != nullptr && hooks.stringToCore != nullptr &&
               hooks.raiseMorvaException != nullptr && hooks.raiseNullReferenceException != nullptr;
    }

    // Not the opposite of RuntimeHooksSet: with a half-filled table that one is false while this
    // one can be true. It samples six hooks, so false means those six are empty.
    bool AnyRuntimeHookSet()
    {
        const ScriptingHooks& hooks = GetScriptingHooks();
        return hooks.findClass != nullptr || hooks.findMethod != nullptr || hooks.gcHandleNew != nullptr ||
               hooks.stringToCore != nullptr || hooks.raiseMorvaException != nullptr || hooks.livenessBegin != nullptr;
    }

    bool Quiet(int, const char*, va_list) { return false; }
}

int main(int argc, char** argv)
{
    // The arguments are stored before the start because the start hands them on, and their count
    // is compared with GetArgc() afterwards.
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    CreateFileSystem();
    SetPrintfConsoleHook(Quiet);

    // Registration alone.
    RegisterAllInternalCalls();
    // const_cast takes the const off the looked-up address before reinterpret_cast makes it
    // callable. The null test stands first in the check, so an unregistered name is reported
    // instead of being called.
    OffsetFunction offset = reinterpret_cast<OffsetFunction>(const_cast<void*>(QuoraxLookupInternalCall("MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject")));
    Check(offset != nullptr && offset() == 8, "the instance-ID offset call answers 8");
    PlayingFunction playing = reinterpret_cast<PlayingFunction>(const_cast<void*>(QuoraxLookupInternalCall("MorvaEngine.Application::get_isPlaying")));
    Check(playing != nullptr && playing(), "the is-playing call answers true");

    // Failed starts: the calls stay registered, the runtime does not run, no hook is set.
    Check(!IsScriptingRuntimeReady(), "not ready before the start");
    Check(!StartScriptingRuntime("/nonexistent/Managed"), "a missing managed folder fails");
    Check(!IsScriptingRuntimeReady(), "not ready after a missing folder");
    // This folder exists but is empty, so the failure below comes from the metadata file and not
    // from the folder test above.
    const core::string empty = MakeTempFolder();
    Check(!empty.empty(), "a temporary folder");
    Check(!StartScriptingRuntime(empty.c_str()), "a folder without the metadata file fails");
    Check(!IsScriptingRuntimeReady(), "not ready without the metadata file");
    Check(!AnyRuntimeHookSet(), "no hook after failed starts");
    rmdir(empty.c_str());

    // A real start on a written metadata file.
    const core::string folder = MakeTempFolder();
    Check(QuoraxWriteMetadataFile(Format("%s/%s", folder.c_str(), kQuoraxMetadataFileName).c_str()), "the metadata file is written");
    // A value other than 0 is planted first, so the later check for 0 proves that the start wrote
    // the option word; an untouched default could pass by itself.
    QuoraxSetOptions(7);
    Check(StartScriptingRuntime(folder.c_str()), "the start succeeds");
    Check(IsScriptingRuntimeReady(), "ready after the start");
    Check(QuoraxGetOptions() == 0, "the option word is 0");
    Check(strcmp(QuoraxGetConfigFolder(), folder.c_str()) == 0, "the configuration folder is the managed folder");
    Check(strcmp(QuoraxGetDataFolder(), folder.c_str()) == 0, "the data folder is the managed folder");
    Check(QuoraxGetCommandLineArgumentCount() == GetArgc(), "the command line is handed over");
    Check(RuntimeHooksSet(), "every runtime hook is set after the start");

    // These two hooks follow the scripting manager and not the runtime: they come and go here
    // while the runtime keeps running.
    InitializeScriptingManager();
    Check(GetScriptingHooks().classForTypeRecord != nullptr && GetScriptingHooks().classToTypeRecord != nullptr,
          "the engine-type hooks are set by the scripting manager's initialisation");
    CleanupScriptingManager();
    Check(GetScriptingHooks().classForTypeRecord == nullptr && GetScriptingHooks().classToTypeRecord == nullptr,
          "the engine-type hooks are gone after its clean-up");

    CollectScriptingGarbage();
    // Installed so that the null check after the stop means something; without it the provider
    // could be null simply because nobody had set one.
    SetScriptStackTraceProvider(&LogStackTraceProvider);
    ShutdownScriptingRuntime();
    Check(!IsScriptingRuntimeReady(), "not ready after the shut-down");
    Check(!AnyRuntimeHookSet(), "the hooks are empty after the shut-down");
    Check(GetScriptStackTraceProvider() == nullptr, "the stack-trace provider is removed at shut-down");
    ShutdownScriptingRuntime();  // a second stop does nothing

    // Removed from the inside out, because rmdir refuses a folder that still has entries: the
    // file, then Metadata, then the folder itself.
    unlink(Format("%s/%s", folder.c_str(), kQuoraxMetadataFileName).c_str());
    rmdir(Format("%s/Metadata", folder.c_str()).c_str());
    rmdir(folder.c_str());
    SetPrintfConsoleHook(nullptr);
    if (s_Failures == 0)
        printf("ScenarioScriptingRuntime: ok\n");
    // The count is folded to 0 or 1, since an exit status keeps only its low eight bits and 256
    // failures would otherwise read as success.
    return s_Failures == 0 ? 0 : 1;
}
