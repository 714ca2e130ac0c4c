// The process entry and the shell's last-resort paths, each in a child process of this
// program (run without arguments; it starts itself again with "--child <mode>"):
//   entry     the entry's steps in order (seen from the recording player at the command
//             line's hand-over and at launch), the engine's command line, the newline and
//             module line first (with -verbose), the life-cycle lines, exit code 0; standard
//             output a pipe or a file (the engine lines there only), or the null device (the
//             console hook copies them to the system log)
//   quit      the game's quit (HostRequestQuit) during a frame, without a frame limit: the
//             frame ends, the application terminates normally (the engine shut down, the
//             termination line) and the process exits with 0
//   uncaught  an uncaught exception: one log entry, then the handler installed before
//   crash     HostCrashNow ends the process by SIGABRT
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "Classes/MorvaAppController.h"
#include "Classes/ProcessEntry.h"
#include "Classes/ShellDiagnostics.h"
#include "Classes/Tests/Support/PlayerRecording.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Logging/LogAssert.h"

// Acts as a parent that launches this same program again for each scenario and judges the child by
// its wait status and captured output. A separate process is needed because the scenarios end the
// process or change state that belongs to it, such as signal dispositions and the terminate
// handler. In the entry and quit children an observer sees the recorded player calls while
// ProcessEntry runs, and checks state at chosen calls. Their results return to the parent as a
// marker line on standard error and an exit code, while the parent keeps its own failure count for
// the final answer.
extern char** environ;

namespace
{
    // Parent and child each have their own copy, so a child's count reaches the parent only
    // through its marker line and exit code.
    int s_Failures = 0;

    // A failed check is counted and execution goes on, so one run can report several failures. It
    // does not guard the code after it.
    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what);
            ++s_Failures;
        }
    }

    // A file that cannot be opened gives the same empty text as an empty file.
    std::string ReadFile(const std::string& path)
    {
        std::string text;
        if (FILE* file = fopen(path.c_str(), "rb"))
        {
            char buffer[4096];
            size_t read;
            while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
                text.append(buffer, read);
            fclose(file);
        }
        return text;
    }

    // Counts matches that do not overlap, because the search resumes after the whole match: "aa"
    // is found twice in "aaaa". The part must not be empty, or the search would stay at one
    // position and never end.
    size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    // [SECTION] Children
    std::terminate_handler s_OriginalTerminate = nullptr;
    // Set by the observer and checked once ProcessEntry has returned. Without these two flags, a
    // call that never came would skip its checks unnoticed.
    bool s_SawCommandLine = false;
    bool s_SawLaunch = false;

    // Two calls serve as viewpoints: what must not have happened yet is checked at the command
    // line, and what must be done by then at launch. Together they place the clearing of the
    // switches and the ignoring of SIGPIPE between the two calls.
    void ObserveEntry(const std::string& call)
    {
        // Searching backwards from position 0 can match only at the start, so this tests the name
        // whatever the arguments are.
        if (call.rfind("PlayerParseCommandLine(", 0) == 0)
        {
            s_SawCommandLine = true;
            fprintf(stderr, "RECORDED %s\n", call.c_str());
            // A size of two leaves room for the start time and this command-line call only, so any
            // other player call made earlier fails here.
            Check(PlayerRecordingCalls().size() == 2 && PlayerRecordingCalls()[0] == "PlayerRecordStartTime",
                  "the start time is recorded first");
            Check(std::get_terminate() != s_OriginalTerminate, "the exception handler is installed before the command line");
            // The version comes from the profile that Parent writes: 7.1 reaches the 7.0 threshold
            // but neither 8.0 nor 10.0.
            Check(osAtLeast7_0 && !osAtLeast8_0 && !osAtLeast10_0, "7.1 sets only the 7.0 flag");
            Check(GyroscopeEnabled && PreciseStylusEnabled, "the input switches are cleared after the command line");
            struct sigaction action;
            // With a null new action, sigaction only reads the current disposition and changes
            // nothing.
            sigaction(SIGPIPE, nullptr, &action);
            Check(action.sa_handler == SIG_DFL, "SIGPIPE is ignored after the command line");
        }
        else if (call.rfind("PlayerLaunch(", 0) == 0)
        {
            s_SawLaunch = true;
            Check(!GyroscopeEnabled && !PreciseStylusEnabled, "the input switches are cleared before the run");
            struct sigaction action;
            sigaction(SIGPIPE, nullptr, &action);
            Check(action.sa_handler == SIG_IGN, "SIGPIPE is ignored before the run");
            // This line is the probe for the console routing: Parent looks for it on standard
            // output or in the system log, depending on where the child's output goes.
            PrintfConsole("an engine line\n");
        }
    }

    int ChildEntry(const char* self, const char* bundle)
    {
        // Must be read before ProcessEntry runs, since the observer compares the handler it finds
        // later with this one.
        s_OriginalTerminate = std::get_terminate();
        SetPlayerRecordingObserver(&ObserveEntry);
        const char* arguments[] = {self, "-frames", "2", "-stackTraceLogType", "Full", "-verbose", bundle, nullptr};
        // The count leaves out the closing null pointer. The same 7 opens the argument list in the
        // RECORDED line that Parent expects.
        const int result = ProcessEntry(7, const_cast<char**>(arguments));
        Check(result == 0, "the entry answers 0");
        Check(s_SawCommandLine && s_SawLaunch, "the command line and the launch reached the player");
        Check(PlayerRecordingCount("PlayerQuit") == 1, "termination shuts the engine down");
        Check(PlayerRecordingCount("PlayerFrame") >= 2, "the display link ran frames");
        // The marker goes to standard error because standard output is what the scenario varies,
        // and with the null device nothing could be read back from it.
        fprintf(stderr, "%s\n", s_Failures == 0 ? "ENTRY-CHILD-OK" : "ENTRY-CHILD-FAILED");
        return s_Failures == 0 ? result : 1;
    }

    // Counts down on PlayerFrame: 3 becomes 2, 1 and then 0 on the third frame. Later frames would
    // take it below zero, so the quit is requested once only.
    int s_FramesBeforeQuit = 3;

    void QuitAtThirdFrame(const std::string& call)
    {
        if (call == "PlayerFrame" && --s_FramesBeforeQuit == 0)
        {
            // The checks on both sides of the request show that HostRequestQuit itself does not
            // shut the engine down. ChildQuit then expects exactly one PlayerQuit after the entry
            // has returned.
            Check(PlayerRecordingCount("PlayerQuit") == 0, "the engine runs until the quit");
            HostRequestQuit();
            Check(PlayerRecordingCount("PlayerQuit") == 0, "the quit waits for the frame's end");
        }
    }

    // No "-frames" argument is passed, so the run has to end through the observer's request. The
    // observer is set first so that it counts from the first frame.
    int ChildQuit(const char* self, const char* bundle)
    {
        SetPlayerRecordingObserver(&QuitAtThirdFrame);
        const char* arguments[] = {self, bundle, nullptr};
        const int result = ProcessEntry(2, const_cast<char**>(arguments));
        Check(result == 0, "the entry answers 0");
        Check(PlayerRecordingCount("PlayerQuit") == 1, "the termination shut the engine down once");
        // The request comes in the third frame, so a count of 4 would mean that the loop had
        // started another frame after it.
        Check(PlayerRecordingCount("PlayerFrame") == 3, "no frame after the quit");
        fprintf(stderr, "%s\n", s_Failures == 0 ? "QUIT-CHILD-OK" : "QUIT-CHILD-FAILED");
        return s_Failures == 0 ? result : 1;
    }

    // Stands in for a handler that was there before the host's own. Status 3 differs from the 0, 1
    // and 100 that children return elsewhere, so the parent can tell that this handler ran. _exit
    // skips the exit handlers and static destructors, and a terminate handler may not return.
    [[noreturn]] void PreviousTerminateHandler()
    {
        fputs("PREVIOUS HANDLER\n", stderr);
        fflush(stderr);
        _exit(3);
    }

    int ChildUncaught()
    {
        // Has to come before the host's installation, so that this handler is the one in place
        // when the host adds its own and the one to be run after the log entry.
        std::set_terminate(&PreviousTerminateHandler);
        HostInstallUncaughtExceptionHandler();
        // Nothing in this program catches the exception, so it ends in std::terminate and the
        // function never returns a value.
        throw std::runtime_error("boom");
    }

    // [SECTION] The parent
    // Runs this program with the arguments; standard output to outPath (or a pipe read into
    // pipedOut), standard error to errPath. Answers the wait status.
    int RunChild(const std::string& self, const std::vector<std::string>& arguments, const char* outPath,
                 std::string* pipedOut, const std::string& errPath, const char* profilePath)
    {
        // argv will hold pointers into these strings, so the vector must be complete before the
        // pointers are taken and stay unchanged until posix_spawn has run. The same holds for
        // environment and envp below.
        std::vector<std::string> all = {self, "--child"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        // A profile setting inherited from the caller is left out, so the child sees the given
        // profile or none at all. The 21 compared characters are the variable's name with its
        // equals sign, which keeps longer names with the same beginning.
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
            if (strncmp(*e, "MORVA_DEVICE_PROFILE=", 21) != 0)
                environment.push_back(*e);
        if (profilePath != nullptr)
            environment.push_back(std::string("MORVA_DEVICE_PROFILE=") + profilePath);
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int pipeFds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (pipedOut != nullptr)
        {
            if (pipe(pipeFds) != 0)
                return -1;
            // The actions run in the child in the order they are added: the write end is first
            // copied to descriptor 1, and then both original descriptors can be closed.
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
            posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
        }
        else
            posix_spawn_file_actions_addopen(&actions, 1, outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Truncation matters because the runs share one error file: the text read afterwards
        // belongs to the latest child alone.
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (pipedOut != nullptr)
        {
            // The parent's own copy of the write end must be closed first. While any write end is
            // open, the read loop below would never see the end of the stream.
            close(pipeFds[1]);
            char buffer[4096];
            ssize_t read;
            // The pipe is drained before waitpid, since a child that writes more than the pipe
            // holds would block and never exit. The global qualifier is needed because the local
            // variable hides the function's name. Text is appended, so the caller passes an empty
            // string for a new run.
            while ((read = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0)
                pipedOut->append(buffer, (size_t)read);
            close(pipeFds[0]);
        }
        // Tested only after the pipe has been closed, so a failed start leaves no descriptor open.
        if (spawned != 0)
            return -1;
        // The raw status is returned, so callers have to decode it with the WIFEXITED and
        // WIFSIGNALED families of macros.
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    int Parent(const std::string& self)
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/morva_entry_XXXXXX";
        const std::string folder = mkdtemp(pattern);
        const std::string bundle = folder + "/bundle";
        const std::string profile = folder + "/profile.json";
        const std::string out = folder + "/out.txt";
        const std::string err = folder + "/err.txt";
        // The entry refuses a bundle without its data folder.
        mkdir(bundle.c_str(), 0755);
        mkdir((bundle + "/Data").c_str(), 0755);
        if (FILE* file = fopen(profile.c_str(), "w"))
        {
            fputs("{\"systemVersion\": \"7.1\"}", file);
            fclose(file);
        }

        // Standard output a pipe.
        std::string piped;
        int status = RunChild(self, {"entry", bundle}, nullptr, &piped, err, profile.c_str());
        std::string errors = ReadFile(err);
        Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "entry (pipe): exit code 0");
        Check(Count(errors, "ENTRY-CHILD-OK") == 1, "entry (pipe): the child's checks");
        // The match must be at position 0, so any output ahead of the newline fails the check.
        Check(piped.rfind("\n-> registered mono modules 0x", 0) == 0, "entry (pipe): the newline, then the module line");
        const size_t launched = piped.find("-> applicationDidFinishLaunching()\n");
        const size_t active = piped.find("-> applicationDidBecomeActive()\n");
        const size_t terminated = piped.find("-> applicationWillTerminate()\n");
        // The active line needs no test of its own for being absent: its position would then be
        // npos, the largest value, and the terminated position could not be greater.
        Check(launched != std::string::npos && active > launched && terminated != std::string::npos && terminated > active,
              "entry (pipe): the life-cycle lines in order");
        Check(Count(piped, "an engine line\n") == 1, "entry (pipe): engine lines on standard output");
        Check(Count(errors, "an engine line") == 0, "entry (pipe): and not in the system log (no line twice under | tee)");
        // The child passes on its own argv[0], which RunChild set to self, and the bundle it was
        // given. The expected text can therefore be built here in full, starting with the count 7.
        const std::string commandLine = "RECORDED PlayerParseCommandLine(7, " + self +
                                        ", -frames, 2, -stackTraceLogType, Full, -verbose, " + bundle + ")";
        Check(errors.find(commandLine) != std::string::npos, "entry (pipe): the whole command line reaches the engine");
        if (s_Failures != 0)
            fprintf(stderr, "--- standard output\n%s--- standard error\n%s", piped.c_str(), errors.c_str());

        // Standard output a file.
        const int failuresBefore = s_Failures;
        // Besides the pipe, a regular file is tried, since the routing of engine lines depends on
        // what kind of output descriptor 1 is.
        status = RunChild(self, {"entry", bundle}, out.c_str(), nullptr, err, profile.c_str());
        errors = ReadFile(err);
        const std::string written = ReadFile(out);
        Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "entry (file): exit code 0");
        Check(Count(written, "an engine line\n") == 1, "entry (file): engine lines go to the file");
        Check(Count(errors, "an engine line") == 0, "entry (file): and not to the system log");
        if (s_Failures != failuresBefore)
            fprintf(stderr, "--- standard output\n%s--- standard error\n%s", written.c_str(), errors.c_str());

        // Standard output the null device: the engine lines go to the system log instead.
        const int failuresBeforeNull = s_Failures;
        status = RunChild(self, {"entry", bundle}, "/dev/null", nullptr, err, profile.c_str());
        errors = ReadFile(err);
        Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "entry (null): exit code 0");
        Check(Count(errors, "an engine line\n") == 1, "entry (null): engine lines in the system log");
        if (s_Failures != failuresBeforeNull)
            fprintf(stderr, "--- standard error\n%s", errors.c_str());

        // The game's quit.
        const int beforeQuit = s_Failures;
        // RunChild appends to this string. Left over from the pipe run, the earlier termination
        // line would make the count below 2 instead of 1.
        piped.clear();
        status = RunChild(self, {"quit", bundle}, nullptr, &piped, err, profile.c_str());
        errors = ReadFile(err);
        Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "quit: exit code 0");
        Check(Count(errors, "QUIT-CHILD-OK") == 1, "quit: the child's checks");
        Check(Count(piped, "-> applicationWillTerminate()\n") == 1, "quit: the normal termination");
        if (s_Failures != beforeQuit)
            fprintf(stderr, "--- standard output\n%s--- standard error\n%s", piped.c_str(), errors.c_str());

        // An uncaught exception.
        status = RunChild(self, {"uncaught"}, out.c_str(), nullptr, err, nullptr);
        errors = ReadFile(err);
        // 3 is the status PreviousTerminateHandler passes to _exit, so it proves that the host's
        // handler went on to the earlier one.
        Check(WIFEXITED(status) && WEXITSTATUS(status) == 3, "uncaught: the earlier handler ends the process");
        Check(Count(errors, "Uncaught exception: std::runtime_error: boom\n") == 1, "uncaught: one entry with type and reason");
        const size_t entry = errors.find("Uncaught exception:");
        const size_t previous = errors.find("PREVIOUS HANDLER");
        Check(entry != std::string::npos && previous != std::string::npos && previous > entry,
              "uncaught: the earlier handler runs after the entry");
        // A stack frame may show the function's name or only the program's, so either is accepted.
        Check(errors.find("ChildUncaught") != std::string::npos || errors.find("ScenarioProcessEntry") != std::string::npos,
              "uncaught: the call stack follows");
        if (s_Failures != 0)
            fprintf(stderr, "--- standard error\n%s", errors.c_str());

        // The fatal stop.
        status = RunChild(self, {"crash"}, out.c_str(), nullptr, err, nullptr);
        // The signal number has a meaning only when the child was ended by a signal, hence the
        // order of the two tests.
        Check(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, "crash: ended by SIGABRT");

        (void)system(("rm -rf '" + folder + "'").c_str());
        fprintf(stderr, "%s\n", s_Failures == 0 ? "all process scenarios passed" : "process scenarios failed");
        return s_Failures == 0 ? 0 : 1;
    }

    // The link gives an absolute path, so the children start correctly however the program was
    // called. posix_spawn does not search PATH for a bare name.
    std::string SelfPath()
    {
        char path[4096];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length <= 0)
            return std::string();
        // readlink adds no terminator. The size passed to it was one less than the buffer, so this
        // index is in range even for a path that fills it.
        path[length] = 0;
        return path;
    }
}

int main(int argc, char** argv)
{
    // Three arguments are required here so that argv[2] exists. The modes that take a bundle check
    // for the fourth themselves.
    if (argc >= 3 && strcmp(argv[1], "--child") == 0)
    {
        const std::string mode = argv[2];
        if (mode == "entry" && argc >= 4)
            return ChildEntry(argv[0], argv[3]);
        if (mode == "quit" && argc >= 4)
            return ChildQuit(argv[0], argv[3]);
        if (mode == "uncaught")
            return ChildUncaught();
        if (mode == "crash")
            HostCrashNow();
        // Reached by an unknown mode, by a mode without its bundle argument, or if HostCrashNow
        // were to return. The parent accepts 100 in no scenario.
        return 100;
    }
    return Parent(SelfPath());
}
