#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace scenario
{
    namespace
    {
        int s_Failures = 0;

        // [SECTION] The data folder, built in a child run
        int RunBuildChild(int argc, char** argv, DataFolderOptions (*options)())
        {
            // argv: self --build <bundle>
            SetupArgv(argc, argv);
            GetMemoryManager().AttachThread(1024 * 1024);
            ExecuteInitializations();
            StartObjectModel();
            // The runtime as the player has it, without a data folder (nothing to check yet).
            RegisterAllInternalCalls();
            QuoraxInit("QUORAX Root Domain");
            FillScriptingHooks();
            InitializeScriptingManager();
            core::string error;
            const bool built = BuildDataFolder(argv[2], options(), error);
            CleanupScriptingManager();
            ClearScriptingHooks();
            QuoraxShutdown();
            StopObjectModel();
            ExecuteCleanup();
            if (!built)
                fprintf(stderr, "the build failed: %s\n", error.c_str());
            return built ? 0 : 1;
        }

        std::string SelfPath()
        {
            char path[PATH_MAX];
            const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
            if (length <= 0)
                return std::string();
            path[length] = '\0';
            return path;
        }

        bool BuildBundle(const std::string& bundle)
        {
            const std::string command = "'" + SelfPath() + "' --build '" + bundle + "' 2>&1";
            FILE* pipe = popen(command.c_str(), "r");
            if (pipe == nullptr)
                return false;
            std::string output;
            char buffer[4096];
            size_t read;
            while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                output.append(buffer, read);
            const int status = pclose(pipe);
            const bool built = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!built)
                printf("the build child failed:\n%s\n", output.c_str());
            return built;
        }
    }

    // [SECTION] Checks
    void Check(bool condition, const char* what, int line)
    {
        if (!condition)
        {
            printf("FAILED (line %d): %s\n", line, what);
            ++s_Failures;
        }
    }

    void Print(const char* title, const Lines& lines)
    {
        printf("%s:\n", title);
        for (const std::string& line : lines)
            printf("  %s\n", line.c_str());
    }

    std::string Utf8(quorax::Ref<System::String> text)
    {
        if (text.Get() == nullptr)
            return "<null>";
        std::string out(QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr), '\0');
        QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), out.data());
        return out;
    }

    // [SECTION] The player
    void StartPlayer(const std::string& bundle, int argc, char** argv)
    {
        HostUseVirtualClock(true);
        TimeManager::SetRealTimeFunction(&HostGetTime);
        PlayerRecordStartTime();
        PlayerParseCommandLine(argc, argv);
        PlayerLaunch(bundle.c_str());
        PlayerStartGraphics(false);
        DisplayHandle display = HostGetDisplayHandle(0);
        UpdateDisplayList(&display, 1);
        PlayerStartFirstScene();
    }

    void Frame() { Frame(0.02); }

    void Frame(double seconds)
    {
        HostAdvanceVirtualClock(seconds);
        PlayerPreFrame();
        PlayerFrame();
    }

    GameObject* FindGameObject(const char* name)
    {
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<GameObject>(), all);
        for (Object* object : all)
        {
            if (strcmp(static_cast<GameObject*>(object)->GetName(), name) == 0)
                return static_cast<GameObject*>(object);
        }
        return nullptr;
    }

    // [SECTION] Running a scenario
    int Run(int argc, char** argv, const Definition& definition)
    {
        if (argc >= 3 && strcmp(argv[1], "--build") == 0)
            return RunBuildChild(argc, argv, definition.options);

        std::string folder = std::string("/tmp/") + definition.folderPrefix + "_XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
        {
            printf("FAILED: no temporary folder\n");
            return 1;
        }
        const std::string bundle = folder + "/scripts";
        if (BuildBundle(bundle))
            definition.play(bundle, argc, argv);
        else
            ++s_Failures;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (s_Failures == 0)
            printf("%s\n", definition.passedText);
        return s_Failures == 0 ? 0 : 1;
    }
}
