#pragma once
// [SECTION] LogManager: the one behaviour that captures the engine's log for the run.
//   - Init (the first manager that wakes is Instance; later ones do nothing): marker file
//     kDatedMarkerFile makes the log name carry the UTC minute and second, kVerboseMarkerFile
//     sets verbose (other code reads Instance's flag to gate extra lines). The log file is
//     replaced; only when it opened is OnLog installed as the engine's log callback.
//   - OnLog (only while captureEnabled): the message (an exception's with its stack) goes
//     to logText (emptied first once past kMaxLogText characters) and, with the local date
//     and time, as one flushed line to the file; then the report filter (see OnLog).
//   - CollectReport: a message already among the last kMaxRecent reports is not buffered
//     again; buffered ones are joined without a separator.
//   - CheckUpload (the one-second timer and application tick slot kTickSlot): at most
//     kMaxUploads checks pass, one a minute from the first on; a passing check with a
//     buffer sends its first kMaxUploadText characters (kReportId) and clears it.
//   - StartDisplay: the tick slot, then every second the debug text and the timing flush.
// Main thread only; logText, the file and the debug text are touched under logLock.

#include "Game/GameImages.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System
{
    namespace Text
    {
        class StringBuilder;
    }
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
    namespace Collections::Generic
    {
        template<class T> class Queue;
    }
    namespace IO
    {
        class FileStream;
    }
}

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class LogManager : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LogManager, "", "LogManager", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        using ReportHandler = System::Action<StringRef, int32_t>;

        static constexpr int32_t kMaxLogText = 10000;
        static constexpr int32_t kMaxRecent = 5000;
        static constexpr int32_t kMaxUploads = 10;
        static constexpr int32_t kMaxUploadText = 2000;
        static constexpr int32_t kReportId = 60038;
        static constexpr int32_t kTickSlot = 12;
        static constexpr float kFirstTimerSeconds = 0.001f;
        static constexpr float kTimerSeconds = 1.0f;
        static constexpr float kDisplaySeconds = 1.0f;
        static constexpr double kUploadMinutes = 1.0;
        // Exception texts shorter than this are always reported; the tail test starts here.
        static constexpr int32_t kShortException = 16;
        static constexpr int32_t kOutOfMemoryLength = 35;
        static constexpr int32_t kErrorPrefixLength = 3;
        static constexpr int32_t kReportException = 0;
        static constexpr int32_t kReportError = 1;
        static constexpr int32_t kReportMarked = 2;
        static constexpr int32_t kMemoryBoxMode = 2;
        static constexpr int32_t kMemoryBoxCountdown = -1;

        static constexpr const char* kDatedMarkerFile = "/log_dated.flag";
        static constexpr const char* kVerboseMarkerFile = "/log_verbose.flag";
        static constexpr const char* kLogFileName = "/game_log.txt";
        static constexpr const char* kDatedLogPrefix = "/game_log_";
        static constexpr const char* kDatedLogJoin = "_";
        static constexpr const char* kLogSuffix = ".txt";
        static constexpr const char* kSeparator = "\n";
        static constexpr const char* kLineSeparator = " | ";
        static constexpr const char* kStartLine = "LogManager: capture started";
        static constexpr const char* kTimerMethod = "CheckUpload";
        // The report filter's fixed texts (compared with the lower-cased message).
        static constexpr const char* kIgnoredException = "threadabortexception";
        static constexpr const char* kIgnoredExceptionTail = "operation canceled\n\n";
        static constexpr const char* kOutOfMemoryText = "outofmemoryexception: out of memory";
        static constexpr const char* kErrorText = "exception";
        static constexpr const char* kMarkedPrefix = "[e]";
        static constexpr const char* kMemoryBoxId = "memory";
        static constexpr const char* kMemoryBoxTitle = "Notice";
        static constexpr const char* kMemoryBoxText = "The device is low on memory. Please close other programs and restart the game.";

        LogManager();
        static Ref<LogManager> get_Instance() { return Instance; }
        static void set_Instance(Ref<LogManager> value) { Instance = value; }

        void Init();
        void Awake() { Init(); }
        void StartDisplay();
        void Start() { StartDisplay(); }
        void OnDestroy();
        void OnLog(StringRef condition, StringRef stackTrace, MorvaEngine::LogType type);
        void CollectReport(StringRef message, int32_t kind);
        void CheckUpload();
        Ref<System::Collections::IEnumerator> DisplayRoutine();

        bool captureEnabled;
        Ref<MorvaEngine::UI::Text> debugText;
        StringRef logText;
        StringRef logPath;
        Ref<System::IO::FileStream> writer;
        bool datedLogFile;
        bool verbose;
        Ref<ReportHandler> reportHandler;
        Ref<System::Object> logLock;
        Ref<System::Collections::Generic::Queue<StringRef>> recentReports;
        Ref<System::Text::StringBuilder> reportBuffer;
        System::DateTime nextUpload;
        int32_t uploads;

        static inline Ref<LogManager> Instance;

    private:
        void Report(StringRef message, MorvaEngine::LogType type);
        void WriteLine(StringRef line);

        Ref<MorvaEngine::Application::LogCallback> logHandler;
        Ref<System::Action<>> tickHandler;
    };
}
