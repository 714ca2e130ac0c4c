// Start-up and shut-down of the managed runtime, as the scripting bridge drives them:
// internal calls registered first, options, arguments and folders handed over, the root
// domain made; then the finalizer thread runs finalizers until shut-down joins it.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "Platform/Quorax/Quorax.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace
{
    int s_Failures;

    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what);
            ++s_Failures;
        }
    }

    int32_t Answer() { return 42; }

    int32_t CallAnswer() { return QUORAX_ICALL("Scenario.Probe::Answer()", int32_t (*)())(); }

    // Threads of this process with the given name.
    int ThreadsNamed(const char* name)
    {
        int count = 0;
        DIR* tasks = opendir("/proc/self/task");
        if (tasks == nullptr)
            return -1;
        while (dirent* entry = readdir(tasks))
        {
            if (entry->d_name[0] == '.')
                continue;
            const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
            if (FILE* file = fopen(path.c_str(), "r"))
            {
                char comm[32] = {};
                if (fgets(comm, sizeof(comm), file) != nullptr)
                {
                    comm[strcspn(comm, "\n")] = '\0';
                    count += strcmp(comm, name) == 0 ? 1 : 0;
                }
                fclose(file);
            }
        }
        closedir(tasks);
        return count;
    }

    char s_FinalizerName[32];

    class Tracked : public System::Object
    {
        QUORAX_CLASS(Tracked, "Scenario", "Tracked", System::Object)

    protected:
        void Finalize() override { pthread_getname_np(pthread_self(), s_FinalizerName, sizeof(s_FinalizerName)); }
    };

    void* MakeGarbage(void*)
    {
        QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
        for (int i = 0; i < 64; ++i)
            quorax::New<Tracked>();
        QuoraxThreadDetach(thread);
        return nullptr;
    }
}

int main(int argc, char** argv)
{
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();

    Check(!QuoraxIsInitialized() && QuoraxDomainGet() == nullptr, "nothing before start-up");
    Check(QuoraxThreadCurrent() == nullptr, "no thread attached before start-up");

    // The bridge's order: internal calls, options, arguments, folders, then the domain.
    QuoraxAddInternalCall("Scenario.Probe::Answer", reinterpret_cast<const void*>(&Answer));
    QuoraxSetOptions(0);
    QuoraxSetCommandLineArguments(argc, argv);
    // A data folder without the metadata file fails start-up, so does one whose file was
    // changed; with the file written it starts. With --data-folder=<folder> the folder comes
    // from the build's metadata writer instead.
    std::string givenFolder;
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], "--data-folder=", 14) == 0)
            givenFolder = argv[i] + 14;
    char dataFolder[] = "/tmp/morva-quorax-scenario-XXXXXX";
    std::string folderInUse = givenFolder.empty() ? std::string() : givenFolder;
    std::string metadataFolder, metadataPath;
    if (givenFolder.empty())
    {
        Check(mkdtemp(dataFolder) != nullptr, "a temporary data folder");
        folderInUse = dataFolder;
        metadataFolder = std::string(dataFolder) + "/Metadata";
        metadataPath = std::string(dataFolder) + "/" + kQuoraxMetadataFileName;
        QuoraxSetFolders("/data/Managed", dataFolder);
        Check(QuoraxInit("QUORAX Root Domain") == nullptr && !QuoraxIsInitialized(), "a missing metadata file fails start-up");
        mkdir(metadataFolder.c_str(), 0700);
        Check(QuoraxWriteMetadataFile(metadataPath.c_str()), "the metadata file is written");
        // One offset changed: the hash no longer matches either.
        FILE* file = fopen(metadataPath.c_str(), "r+b");
        Check(file != nullptr, "the metadata file opens");
        if (file != nullptr)
        {
            std::string text;
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof(buffer), file)) != 0)
                text.append(buffer, n);
            const size_t field = text.find("\nfield ");
            const size_t digit = text.find_first_of("0123456789", field + 7);
            Check(field != std::string::npos && digit != std::string::npos, "the file lists field offsets");
            if (digit != std::string::npos)
            {
                fseek(file, (long)digit, SEEK_SET);
                fputc(text[digit] == '9' ? '8' : text[digit] + 1, file);
            }
            fclose(file);
        }
        Check(QuoraxInit("QUORAX Root Domain") == nullptr && !QuoraxIsInitialized(), "a changed metadata file fails start-up");
        Check(QuoraxWriteMetadataFile(metadataPath.c_str()), "the metadata file is written again");
    }
    else
    {
        QuoraxSetFolders("/data/Managed", givenFolder.c_str());
    }
    QuoraxDomain* domain = QuoraxInit("QUORAX Root Domain");

    Check(domain != nullptr && QuoraxDomainGet() == domain, "the root domain is made");
    Check(strcmp(QuoraxDomainGetName(domain), "QUORAX Root Domain") == 0, "the root domain's name");
    Check(QuoraxInit("another") == domain, "a second start-up keeps the first domain");
    Check(QuoraxGetOptions() == 0, "the option word is kept");
    Check(QuoraxGetCommandLineArgumentCount() == argc && strcmp(QuoraxGetCommandLineArgument(0), argv[0]) == 0,
          "the arguments are kept");
    Check(QuoraxGetCommandLineArgument(argc) == nullptr, "no argument beyond the count");
    Check(strcmp(QuoraxGetConfigFolder(), "/data/Managed") == 0 && QuoraxGetDataFolder() == folderInUse,
          "the folders are kept");
    Check(QuoraxThreadCurrent() != nullptr, "the main thread is attached");
    Check(CallAnswer() == 42, "an internal call registered before start-up resolves");
    // The thread names itself once it runs.
    for (int i = 0; i < 2000 && ThreadsNamed("Finalizer") == 0; ++i)
        usleep(1000);
    Check(ThreadsNamed("Finalizer") == 1, "one finalizer thread runs");

    if (QuoraxGetGCMode() != kQuoraxGCNoCollect)
    {
        pthread_t worker;
        pthread_create(&worker, nullptr, MakeGarbage, nullptr);
        pthread_join(worker, nullptr);
        for (int i = 0; i < 3 && s_FinalizerName[0] == '\0'; ++i)
        {
            QuoraxGCCollect();
            QuoraxGCWaitForPendingFinalizers();
        }
        Check(strcmp(s_FinalizerName, "Finalizer") == 0, "finalizers run on the finalizer thread");
    }

    QuoraxShutdown();
    Check(!QuoraxIsInitialized() && QuoraxDomainGet() == nullptr, "shut down");
    // A joined thread's task entry goes a moment after the join returns (the kernel clears
    // the thread's id, waking the joiner, before it unlists the task): give it that moment.
    for (int i = 0; i < 2000 && ThreadsNamed("Finalizer") != 0; ++i)
        usleep(1000);
    Check(ThreadsNamed("Finalizer") == 0, "shut-down joins the finalizer thread");
    Check(QuoraxThreadCurrent() == nullptr, "the main thread is detached");
    QuoraxGCWaitForPendingFinalizers();  // after shut-down: returns at once
    QuoraxShutdown();                    // a second shut-down does nothing
    if (givenFolder.empty())
    {
        unlink(metadataPath.c_str());
        rmdir(metadataFolder.c_str());
        rmdir(dataFolder);
    }

    if (s_Failures == 0)
        printf("ScenarioStartupShutdown: passed\n");
    return s_Failures == 0 ? 0 : 1;
}
