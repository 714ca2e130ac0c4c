/*
 * Replaces most of the shell's web function table with recording functions, and holds the pump,
 * text conversion, memory reading and log capture that tests use around them. The table and the
 * log callbacks take plain function pointers, so these functions reach the live object through the
 * statics s_Fake and s_Recorder. Each static holds one object, so one FakeShellWeb and one
 * LogRecorder can be in use at a time. A connection handle is really a FakeConnection pointer,
 * which stays allocated until the fake's destructor runs.
 */
#include "Runtime/Network/Tests/NetworkTestSupport.h"

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <mutex>

#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace network_test
{
    namespace
    {
        FakeShellWeb* s_Fake = nullptr;
        std::mutex s_FakeLock;
        ShellWebReports s_FakeReports = {};

        // Only valid for handles that FakeCreate returned, since the cast undoes the one made
        // there.
        FakeConnection& Fake(ShellWebConnection* connection) { return *reinterpret_cast<FakeConnection*>(connection); }

        // A null pointer resets the stored reports to an empty table.
        void FakeSetReports(const ShellWebReports* reports) { s_FakeReports = reports != nullptr ? *reports : ShellWebReports{}; }

        // Needs a live FakeShellWeb, as s_Fake is used unchecked. The headers are copied, so the
        // caller may destroy its list straight after the call.
        ShellWebConnection* FakeCreate(void* udata, const char* method, const ShellWebHeaders* headers, const char* url)
        {
            FakeConnection* c = new FakeConnection;
            c->udata = udata;
            c->method = method;
            c->url = url;
            if (headers != nullptr)
                c->headers = *reinterpret_cast<const std::vector<std::pair<std::string, std::string>>*>(headers);
            std::lock_guard<std::mutex> lock(s_FakeLock);
            s_Fake->connections.push_back(c);
            return reinterpret_cast<ShellWebConnection*>(c);
        }
        // Sends nothing: the connection stays open until the test sets done or it is cancelled.
        // The body is copied by length, so zero bytes inside it survive.
        void FakeStart(ShellWebConnection* connection, const void* body, uint64_t length, bool blocking, uint32_t timeoutSeconds)
        {
            FakeConnection& c = Fake(connection);
            c.started = true;
            c.blocking = blocking;
            c.timeoutSeconds = timeoutSeconds;
            if (body != nullptr)
                c.body.assign(static_cast<const char*>(body), (size_t)length);
        }
        // Returns at once even for a connection started as blocking, because nothing runs that
        // could be waited for.
        void FakeWait(ShellWebConnection*) {}
        bool FakeIsDone(ShellWebConnection* connection) { return Fake(connection).done || Fake(connection).cancelled; }
        void FakeCancel(ShellWebConnection* connection) { Fake(connection).cancelled = true; }
        // Only sets the flag, so a test can still read the record after the code under test has
        // let go of it.
        void FakeDestroy(ShellWebConnection* connection) { Fake(connection).destroyed = true; }
        ShellWebHeaders* FakeNewHeaders(int)
        {
            return reinterpret_cast<ShellWebHeaders*>(new std::vector<std::pair<std::string, std::string>>);
        }
        void FakeSetHeader(ShellWebHeaders* headers, const char* name, const char* value)
        {
            // Appends without looking for the name, so repeated headers are all kept, in the order
            // they were set.
            reinterpret_cast<std::vector<std::pair<std::string, std::string>>*>(headers)->emplace_back(name, value);
        }
        void FakeDestroyHeaders(ShellWebHeaders* headers)
        {
            delete reinterpret_cast<std::vector<std::pair<std::string, std::string>>*>(headers);
        }
    }

    FakeShellWeb::FakeShellWeb()
    {
        InstallShellWebInterface();
        // Starts from a copy of the shell's table, so entries not replaced below keep their real
        // functions.
        ShellWebInterface table = *GetShellWebInterface();
        table.setReports = &FakeSetReports;
        table.createConnection = &FakeCreate;
        table.startConnection = &FakeStart;
        table.waitForConnection = &FakeWait;
        table.isConnectionDone = &FakeIsDone;
        table.cancelConnection = &FakeCancel;
        table.destroyConnection = &FakeDestroy;
        table.newHeaders = &FakeNewHeaders;
        table.setHeader = &FakeSetHeader;
        table.destroyHeaders = &FakeDestroyHeaders;
        // Set before the table is installed, so that a createConnection call through it finds the
        // fake.
        s_Fake = this;
        SetShellWebInterface(&table);
        m_Reports = s_FakeReports;
    }

    FakeShellWeb::~FakeShellWeb()
    {
        // The real table goes back before the records are deleted, so later calls through the
        // table no longer reach the fake functions.
        InstallShellWebInterface();
        s_Fake = nullptr;
        for (FakeConnection* c : connections)
            delete c;
    }

    size_t ResidentBytes()
    {
        FILE* file = fopen("/proc/self/statm", "r");
        unsigned long total = 0, resident = 0;
        // The first two fields are total and resident size in pages: 2560 resident pages of 4096
        // bytes give 10485760 bytes.
        const bool read = file != nullptr && fscanf(file, "%lu %lu", &total, &resident) == 2;
        if (file != nullptr)
            fclose(file);
        return read ? (size_t)resident * (size_t)sysconf(_SC_PAGESIZE) : 0;
    }

    bool PumpUntil(const std::function<bool()>& done, double limitSeconds)
    {
        const double start = GetTimeSinceStartup();
        for (;;)
        {
            if (BackgroundWorker* worker = GetBackgroundWorker())
                worker->ExecuteMainThreadJobs();
            // Tested after the jobs have run and before the limit, so even a limit of 0 gives one
            // full round, and a condition met late still counts.
            if (done())
                return true;
            if (GetTimeSinceStartup() - start > limitSeconds)
                return false;
            // One millisecond, to leave the worker threads time between rounds.
            const timespec step = {0, 1000000};
            nanosleep(&step, nullptr);
        }
    }

    ScriptingStringPtr SText(const char* utf8) { return ScriptingStringNew(utf8); }

    std::string Text(ScriptingStringPtr string)
    {
        if (string == nullptr)
            return "<null>";
        const core::string text = ScriptingStringToCore(string);
        return std::string(text.c_str(), text.size());
    }

    std::string Bytes(ScriptingArrayPtr array)
    {
        if (array == nullptr)
            return "<null>";
        const int32_t n = ScriptingArrayLength(array);
        // Reads elements of size 1, so the array must hold bytes. An empty array returns early
        // because it has no element 0 to take the address of.
        return n == 0 ? std::string() : std::string(static_cast<const char*>(ScriptingArrayElementAddress(array, 1, 0)), (size_t)n);
    }

    namespace
    {
        std::mutex s_LogLock;
        LogRecorder* s_Recorder = nullptr;

        // The lock covers both the null test and the append, so the recorder cannot be cleared
        // between them.
        void RecordLog(const core::string& message, const core::string&, int, bool)
        {
            std::lock_guard<std::mutex> lock(s_LogLock);
            if (s_Recorder != nullptr)
                s_Recorder->messages.emplace_back(message.c_str(), message.size());
        }
    }

    LogRecorder::LogRecorder()
    {
        std::lock_guard<std::mutex> lock(s_LogLock);
        // Set before the callback is registered, so the first message delivered already has a
        // recorder.
        s_Recorder = this;
        GetEngineCallbacks().logCallbacks.Register(&RecordLog);
    }

    LogRecorder::~LogRecorder()
    {
        GetEngineCallbacks().logCallbacks.Unregister(&RecordLog);
        // Waits for a RecordLog call that holds the lock to finish its append before the recorder
        // goes away.
        std::lock_guard<std::mutex> lock(s_LogLock);
        s_Recorder = nullptr;
    }
}
