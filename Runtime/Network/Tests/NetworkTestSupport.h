#pragma once
// Helpers of the web-request tests: a recording stand-in of the shell's web functions whose
// reports the test fires itself (FakeShellWeb), the main-thread pump that runs what the
// requests post to it, and managed texts in and out.
//
//   FakeShellWeb shell;                 // installed; the real table comes back afterwards
//   transport.Start(...);               // shell.connections[0] records what was asked
//   shell.Reports().data(&transport, bytes, n, 0);

#include <stdint.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Network/ShellWebInterface.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace network_test
{
    struct FakeConnection
    {
        void* udata = nullptr;
        std::string method, url;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool started = false, blocking = false;
        uint32_t timeoutSeconds = 0;
        // Set by the thread that ends the connection (a job's cancel and destroy too).
        std::atomic<bool> done{false}, cancelled{false}, destroyed{false};
    };

    // Installed for its lifetime in place of the shell's connections; streamed bundle loads
    // stay the shell's own.
    class FakeShellWeb
    {
    public:
        FakeShellWeb();
        ~FakeShellWeb();  // the shell's real table again
        FakeShellWeb(const FakeShellWeb&) = delete;
        FakeShellWeb& operator=(const FakeShellWeb&) = delete;

        const ShellWebReports& Reports() const { return m_Reports; }
        // The connections made, in order (the pointers stay valid while the fake lives).
        std::vector<FakeConnection*> connections;

    private:
        ShellWebReports m_Reports = {};
    };

    // Runs the main thread's posted callbacks until done() or the (generous) limit passes;
    // false when the limit passed.
    bool PumpUntil(const std::function<bool()>& done, double limitSeconds = 60.0);
    // The process's resident bytes now (/proc/self/statm), 0 when it cannot be read.
    size_t ResidentBytes();
    // What a test may see the process's resident memory grow by when the code holds `bytes`:
    // the sanitizers' shadow memory takes several times what the program touches.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr size_t kResidentFactor = 6;
#else
    constexpr size_t kResidentFactor = 1;
#endif
    inline size_t ResidentAllowance(size_t bytes) { return kResidentFactor * (bytes + (32u << 20)); }

    ScriptingStringPtr SText(const char* utf8);
    std::string Text(ScriptingStringPtr string);  // "<null>" for null
    std::string Bytes(ScriptingArrayPtr array);   // "<null>" for null

    // The messages logged while the recorder lives.
    class LogRecorder
    {
    public:
        LogRecorder();
        ~LogRecorder();
        std::vector<std::string> messages;
    };
}
