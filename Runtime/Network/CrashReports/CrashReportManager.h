#pragma once
// [SECTION] Crash reports: CrashReportManager (class 304, game-manager slot 23; nothing
// stored of its own) follows the player session. At a session start with a cloud project id
// and crash reporting enabled it makes an ExceptionReporter, which listens to the log and
// posts every new exception (log type 4) at once as JSON to "<event URL>/<project id>";
// repeats are counted and their counts posted at the next pause, quit or exit from play.
//
// A report is keyed by a hash of the message's first 255 bytes and one of the stack trace's
// first 4096 bytes. Members in order: "project_id", "deviceid", "clouduserid", "sdk_ver"
// ("m" + version), "platformid" (8), "sessionid", "message" (at most 255 bytes),
// "stack_trace" (at most 65535 bytes; both cut on a UTF-8 character boundary), "version",
// "build_guid", "os", "cpu", "gfx", "counter". More than 100 distinct exceptions, or one
// seen more than 10000 times, stop the reporter (after a last flush) until the next session.
//
// Threads: exceptions arrive on whichever thread logs (the table has a lock; a post only
// creates and schedules its own request). Session hooks on the main thread.

#include <stdint.h>

#include <atomic>
#include <map>
#include <utility>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

namespace MorvaEngine
{
namespace CrashReports
{
    struct ExceptionReport
    {
        core::string message;
        core::string stackTrace;
        int32_t counter = 0;
    };

    class ExceptionReporter
    {
    public:
        enum : size_t { kMessageKeyBytes = 255, kStackKeyBytes = 4096, kMaxMessageBytes = 255, kMaxStackBytes = 65535 };
        enum : size_t { kMaxDistinctReports = 100 };
        enum : int32_t { kMaxRepeats = 10000 };

        // eventUrl and projectId form the report URL; the device facts are read here.
        ExceptionReporter(const core::string& eventUrl, const core::string& projectId, uint64_t sessionId);
        ~ExceptionReporter();
        ExceptionReporter(const ExceptionReporter&) = delete;
        ExceptionReporter& operator=(const ExceptionReporter&) = delete;

        void OnLogMessage(const core::string& message, const core::string& stackTrace, int logType);
        // Posts the counts not yet posted and empties the table; the number of posts.
        int Flush();
        // Stops collecting and unregisters, after a flush (main thread).
        void Stop();

        bool IsActive() const { return m_Active.load(std::memory_order_acquire); }
        uint64_t GetSessionId() const { return m_SessionId; }
        const core::string& GetReportUrl() const { return m_ReportUrl; }
        size_t GetReportCount();
        // The report's JSON text.
        core::string ToJson(const ExceptionReport& report) const;

        // At most limit bytes of text, cut back to the last whole UTF-8 character.
        static core::string CutOnCharacter(const core::string& text, size_t limit);

    private:
        typedef std::pair<uint64_t, uint64_t> Key;
        void Post(const ExceptionReport& report);
        static void LogHook(void* reporter, const core::string& message, const core::string& stackTrace, int logType, bool);
        static void FlushHook(void* reporter);
        // Stops collecting and flushes, leaving the hooks registered: a log message can
        // arrive on any thread, and the callback lists may only change on the main thread.
        void Deactivate();

        std::atomic<bool> m_Active{true};
        bool m_Registered = true;
        bool m_ExceptionsEnabled = true;
        core::string m_ReportUrl;
        core::string m_ProjectId;
        uint64_t m_SessionId;
        core::string m_DeviceId, m_CloudUserId, m_Version, m_BuildGuid, m_Os, m_Cpu, m_Gfx;
        Mutex m_Lock;
        std::map<Key, ExceptionReport> m_Reports;
    };
}
}

class CrashReportManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(CrashReportManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 304 };

    CrashReportManager(MemLabelIdentifier label, CreationMode mode);

    void OnSessionStateChanged(int state, uint64_t sessionId);
    MorvaEngine::CrashReports::ExceptionReporter* GetReporter() const { return m_Reporter; }

protected:
    ~CrashReportManager() override;

private:
    static void SessionHook(void* manager, int state, unsigned long long sessionId, unsigned long long);
    void DestroyReporter();

    MorvaEngine::CrashReports::ExceptionReporter* m_Reporter = nullptr;
};

// The manager in slot 23, or null.
CrashReportManager* GetCrashReportManager();
