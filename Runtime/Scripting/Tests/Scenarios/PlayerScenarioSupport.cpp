/*
 * Drives a scripted test of the player in two processes made from the same executable. The parent
 * makes a temporary folder and starts itself again through a shell; the child brings up the
 * scripting runtime, writes the data folder and exits, and the parent then plays the scenario on
 * the result. Only the exit status and captured output come back through the pipe, while the data
 * itself passes through the file system. Failed checks add to one counter, which decides the
 * parent's exit code. The player has to be started before frames are stepped, since each frame
 * moves a virtual clock that the start installs.
 */
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/ScreenManager.h"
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
        // Per process: a build child has its own copy, so its failure reaches the parent as an
        // exit status and is counted there by Run.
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
            // The options callback runs only here, with the scripting manager up, so it may use
            // managed types. argv[2] exists because Run checks argc first.
            const bool built = BuildDataFolder(argv[2], options(), error);
            // Teardown mirrors the setup in reverse: scripting manager, hooks, runtime, object
            // model, then the core. Keep both lists in step when adding a stage.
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
            // readlink writes no terminator, so one byte is held back for the one added below. An
            // error (-1) or an empty result gives an empty path.
            const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
            if (length <= 0)
                return std::string();
            path[length] = '\0';
            return path;
        }

        // Runs this program with arguments; true when it exited with 0. Its output lands in log.
        bool RunSelfWithLog(const std::string& arguments, std::string& log)
        {
            // Standard error is merged into the pipe because the child reports a failed build
            // there. Only the program path is quoted here.
            const std::string command = "'" + SelfPath() + "' " + arguments + " 2>&1";
            FILE* pipe = popen(command.c_str(), "r");
            if (pipe == nullptr)
                return false;
            char buffer[4096];
            size_t read;
            // Reads until the child closes its end, so a child with much output can't block on a
            // full pipe while pclose waits for it.
            while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                log.append(buffer, read);
            const int status = pclose(pipe);
            // pclose returns a wait status, not an exit code. A child killed by a signal fails the
            // first test and counts as a failed run.
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }

        // A file that can't be opened reads as an empty string; CheckGolden relies on this to
        // notice a missing golden file.
        std::string ReadFile(const std::string& path)
        {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        bool BuildBundle(const std::string& bundle)
        {
            std::string output;
            const bool built = RunSelfWithLog("--build '" + bundle + "'", output);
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
        // Two passes: with a null output the converter only returns the byte count, then the
        // second call fills a string of that size. A single "é" has length 1 in UTF-16 but needs 2
        // bytes here.
        std::string out(QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr), '\0');
        QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), out.data());
        return out;
    }

    // [SECTION] The player
    void StartPlayer(const std::string& bundle, int argc, char** argv, int jobWorkers)
    {
        StartPlayerOnScreen(bundle, argc, argv, 0, 0, jobWorkers);
    }

    void StartPlayerOnScreen(const std::string& bundle, int argc, char** argv, int width, int height, int jobWorkers)
    {
        // The virtual clock comes first, so that the time manager's source and every later launch
        // step already run on it.
        HostUseVirtualClock(true);
        TimeManager::SetRealTimeFunction(&HostGetTime);
        PlayerRecordStartTime();
        PlayerParseCommandLine(argc, argv);
        // Once the main thread is known; the player's own start of the job system keeps it.
        if (jobWorkers > 0)
            InitializeJobSystem(jobWorkers);
        PlayerLaunch(bundle.c_str());
        PlayerStartGraphics(false);
        DisplayHandle display = HostGetDisplayHandle(0);
        UpdateDisplayList(&display, 1);
        constexpr int kLandscape = 1;
        // Both sizes must be positive; the 0 x 0 passed by StartPlayer leaves the screen as it is.
        // This has to precede the first scene, whose scripts may read the size as they wake.
        if (width > 0 && height > 0)
            GetScreenManager().UpdateOrientationAndSize(kLandscape, width, height);
        PlayerStartFirstScene();
    }

    void Frame() { Frame(0.02); }

    void Frame(double seconds)
    {
        // Time moves before the frame runs, so the frame sees the new time. Three default frames
        // advance the clock by 0.06 s.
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
            // The cast holds because the query returns game objects only. With duplicate names the
            // first one in the query's order wins.
            if (strcmp(static_cast<GameObject*>(object)->GetName(), name) == 0)
                return static_cast<GameObject*>(object);
        }
        return nullptr;
    }

    // [SECTION] Child runs and golden records
    bool RunSelf(const std::string& arguments, const std::string& recordPath, std::string& record, const char* what)
    {
        std::string log;
        const bool ran = RunSelfWithLog(arguments, log);
        if (!ran)
            printf("%s failed:\n%s\n", what, log.c_str());
        // Read even after a failed run, so the caller still gets whatever the child managed to
        // write.
        record = ReadFile(recordPath);
        return ran;
    }

    void PrintFirstDifference(const char* what, const std::string& got, const std::string& expected)
    {
        std::istringstream a(got), b(expected);
        std::string la, lb;
        for (int line = 1;; ++line)
        {
            const bool moreA = (bool)std::getline(a, la);
            const bool moreB = (bool)std::getline(b, lb);
            if (!moreA && !moreB)
                return;
            if (!moreA || !moreB || la != lb)
            {
                printf("%s, line %d:\n  got      '%s'\n  expected '%s'\n", what, line, moreA ? la.c_str() : "",
                       moreB ? lb.c_str() : "");
                return;
            }
        }
    }

    void CheckGolden(const std::string& record, const char* goldenPath)
    {
        // Being set is enough, even to an empty value. This path returns before the checks, so an
        // update run compares nothing.
        if (getenv("MORVA_UPDATE_GOLDEN") != nullptr)
        {
            std::ofstream(goldenPath, std::ios::binary) << record;
            printf("wrote %s\n", goldenPath);
            return;
        }
        const std::string golden = ReadFile(goldenPath);
        // Without this, an empty record would match a missing golden file.
        Check(!golden.empty(), "the golden file is not empty", __LINE__);
        Check(record == golden, "the record equals the golden file", __LINE__);
        if (record != golden)
            PrintFirstDifference(goldenPath, record, golden);
    }

    // [SECTION] Running a scenario
    int Run(int argc, char** argv, const Definition& definition)
    {
        // Handled before anything else: the child is this same program, and falling through would
        // make it start a child of its own.
        if (argc >= 3 && strcmp(argv[1], "--build") == 0)
            return RunBuildChild(argc, argv, definition.options);

        std::string folder = std::string("/tmp/") + definition.folderPrefix + "_XXXXXX";
        // mkdtemp replaces the six X characters in place, hence the writable string.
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
        // The error_code overload keeps a failed removal from throwing or changing the result.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (s_Failures == 0)
            printf("%s\n", definition.passedText);
        // Reduced to 0 or 1 because an exit status keeps only 8 bits: 256 failures returned
        // directly would read as success.
        return s_Failures == 0 ? 0 : 1;
    }
}
