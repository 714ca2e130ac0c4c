/*
 * Captures the engine's log into a text for display and a file, and gathers selected errors for
 * upload. A log message enters at OnLog, which appends it to both places and passes it to Report;
 * Report picks exceptions and error texts and hands them to CollectReport, which buffers them.
 * CheckUpload empties that buffer from a timer and from the application's tick, while
 * DisplayRoutine shows the captured text. Init has to run first, since it sets the report handler,
 * the timer, the log file and the callback, and OnDestroy undoes the callback, the tick and the
 * file.
 */
#include "Game/Requests/LogManager.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"
#include "Platform/Quorax/QuoraxMonitor.h"

namespace game
{
    using MorvaEngine::LogType;
    using System::String;
    using StringQueue = System::Collections::Generic::Queue<Ref<String>>;

    LogManager::LogManager()
    {
        // OnLog drops what it receives until this is set to true.
        captureEnabled = false;
        logText = String::Empty();
        logLock = New<System::Object>();
        recentReports = New<StringQueue>();
        reportBuffer = New<System::Text::StringBuilder>();
        // A date long past, so the first check isn't held back by the one-minute wait.
        nextUpload = System::DateTime(2000, 1, 1, 0, 0, 0);
        uploads = 0;
        datedLogFile = false;
        verbose = false;
    }

    void LogManager::Init()
    {
        // OnDestroy clears Instance, so a manager that wakes after the first one is destroyed can
        // take over.
        if (Instance.Get() != nullptr)
            return;
        reportHandler = ReportHandler::Bind<&LogManager::CollectReport>(Ref<LogManager>(this));
        // The timer finds its method by the text in kTimerMethod, so renaming CheckUpload means
        // changing that text as well.
        InvokeRepeating(Text(kTimerMethod), kFirstTimerSeconds, kTimerSeconds);
        const Ref<String> folder = MorvaEngine::Application::get_persistentDataPath();
        datedLogFile = System::IO::File::Exists(String::Concat(folder, Text(kDatedMarkerFile)));
        verbose = System::IO::File::Exists(String::Concat(folder, Text(kVerboseMarkerFile)));
        if (datedLogFile)
        {
            // At 14:07:09 UTC the name becomes "/game_log_7_9.txt" in the data folder; the numbers
            // aren't padded. Runs begun at different minutes or seconds keep separate files, while
            // the same pair in a later hour replaces the earlier file.
            const System::DateTime now = System::DateTime::get_UtcNow();
            Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(6);
            parts->at(0) = folder;
            parts->at(1) = Text(kDatedLogPrefix);
            parts->at(2) = System::ToString(now.get_Minute());
            parts->at(3) = Text(kDatedLogJoin);
            parts->at(4) = System::ToString(now.get_Second());
            parts->at(5) = Text(kLogSuffix);
            logPath = String::Concat(parts);
        }
        else
            logPath = String::Concat(folder, Text(kLogFileName));
        Instance = Ref<LogManager>(this);
        try
        {
            // FileMode::Create empties an existing file, so a log under the same name holds one
            // run.
            writer = New<System::IO::FileStream>(logPath, System::IO::FileMode::Create);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // Without a log file the run goes on uncaptured.
            writer = nullptr;
        }
        if (writer.Get() != nullptr)
        {
            // The delegate is kept in a field because OnDestroy needs it to remove the callback.
            logHandler = MorvaEngine::Application::LogCallback::Bind<&LogManager::OnLog>(Ref<LogManager>(this));
            MorvaEngine::Application::add_logMessageReceived(logHandler);
            MorvaEngine::Debug::Log(Text(kStartLine));
        }
    }

    void LogManager::StartDisplay()
    {
        // The slot exists only when the array has at least 13 entries. Without it uploads still
        // run from the timer.
        if (Ref<AppMain> app = AppMain::get_Instance(); app.Get() != nullptr && app->ActionsB.Get() != nullptr &&
                                                        app->ActionsB->get_Length() > kTickSlot)
        {
            tickHandler = System::Action<>::Bind<&LogManager::CheckUpload>(Ref<LogManager>(this));
            // Combined with what the slot already holds, so other handlers there keep running.
            app->ActionsB->at(kTickSlot) = Cast<System::Action<>>(System::Delegate::Combine(app->ActionsB->at(kTickSlot), tickHandler));
        }
        StartCoroutine(DisplayRoutine());
    }

    Ref<System::Collections::IEnumerator> LogManager::DisplayRoutine()
    {
        Ref<LogManager> self(this);
        for (;;)
        {
            // The engine's own test for a live object, needed because the text widget can be
            // destroyed while this loop goes on.
            if (MorvaEngine::Object::op_Implicit(self->debugText))
            {
                // The inner block ends the lock before the flush and the wait; held across the
                // yield, it would stay taken for the whole second.
                quorax::Lock lock(self->logLock);
                self->debugText->set_text(self->logText);
            }
            HttpApi::FlushTimings();
            co_yield New<MorvaEngine::WaitForSeconds>(kDisplaySeconds);
        }
    }

    void LogManager::OnDestroy()
    {
        // Only the manager that Init accepted owns the callback and the file, so any other leaves
        // them alone.
        if (Instance.Get() != this)
            return;
        // The callback goes before the file is closed, so no log message arrives for a disposed
        // stream.
        if (logHandler.Get() != nullptr)
            MorvaEngine::Application::remove_logMessageReceived(logHandler);
        if (Ref<AppMain> app = AppMain::get_Instance(); tickHandler.Get() != nullptr && app.Get() != nullptr &&
                                                        app->ActionsB.Get() != nullptr && app->ActionsB->get_Length() > kTickSlot)
            app->ActionsB->at(kTickSlot) = Cast<System::Action<>>(System::Delegate::Remove(app->ActionsB->at(kTickSlot), tickHandler));
        if (writer.Get() != nullptr)
            writer->Dispose();
        writer = nullptr;
        Instance = nullptr;
    }

    void LogManager::WriteLine(Ref<String> line)
    {
        if (writer.Get() == nullptr)
            return;
        Ref<Array<uint8_t>> bytes = System::Text::Encoding::get_UTF8()->GetBytes(line);
        writer->Write(bytes, 0, bytes->get_Length());
        // Flushed line by line so that the last lines before a crash reach the file.
        writer->Flush();
    }

    void LogManager::OnLog(Ref<String> condition, Ref<String> stackTrace, LogType type)
    {
        if (!captureEnabled)
            return;
        // Covers the text, the file and, through Report, the report buffer. CheckUpload takes the
        // same lock, so a buffer isn't sent while a message is being added.
        quorax::Lock lock(logLock);
        Ref<String> message = condition;
        if (type == LogType::Exception)
        {
            // An exception becomes its condition, a newline, the stack and another newline. With
            // an empty stack it therefore ends in two newlines, the form kIgnoredExceptionTail
            // has.
            Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(4);
            parts->at(0) = condition;
            parts->at(1) = Text(kSeparator);
            parts->at(2) = stackTrace;
            parts->at(3) = Text(kSeparator);
            message = String::Concat(parts);
        }
        // Tested before the append: at exactly 10000 characters the text is kept and grows past
        // the limit, and the next message then empties it.
        if (logText->get_Length() > kMaxLogText)
            logText = String::Empty();
        logText = String::Concat(logText, Text(kSeparator), message);
        Ref<Array<Ref<String>>> line = Array<Ref<String>>::New(4);
        line->at(0) = message;
        line->at(1) = Text(kLineSeparator);
        line->at(2) = System::DateTime::get_Now().ToString();
        line->at(3) = Text(kSeparator);
        WriteLine(String::Concat(line));
        // The handler is null until Init has bound it.
        if (reportHandler.Get() != nullptr)
            Report(message, type);
    }

    void LogManager::Report(Ref<String> message, LogType type)
    {
        // The lower-cased copy serves only the comparisons; the handler gets the message as it
        // came.
        const Ref<String> m = message == nullptr ? String::Empty() : message->ToLower();
        if (type == LogType::Exception)
        {
            if (m->Contains(Text(kIgnoredException)))
                return;
            // Also keeps the Substring below within range: it needs at least 16 characters, and at
            // exactly 16 it gives an empty tail.
            if (m->get_Length() < kShortException)
            {
                reportHandler->Invoke(message, kReportException);
                return;
            }
            const bool ignoredTail = String::op_Equality(m->Substring(kShortException), Text(kIgnoredExceptionTail));
            // The length test comes first because Substring fails on a shorter message. A match
            // shows the box and is still reported below.
            if (m->get_Length() >= kOutOfMemoryLength &&
                String::op_Equality(m->Substring(0, kOutOfMemoryLength), Text(kOutOfMemoryText)))
                GameUtil::ShowMessageBox(Text(kMemoryBoxId), Text(kMemoryBoxTitle), Text(kMemoryBoxText), kMemoryBoxMode,
                                         kMemoryBoxCountdown, nullptr);
            if (!ignoredTail)
                reportHandler->Invoke(message, kReportException);
            return;
        }
        // For messages that aren't logged as exceptions. One that contains the error text and also
        // starts with the mark is reported once, as kReportError.
        if (m->Contains(Text(kErrorText)))
            reportHandler->Invoke(message, kReportError);
        else if (m->get_Length() >= kErrorPrefixLength && String::op_Equality(m->Substring(0, kErrorPrefixLength), Text(kMarkedPrefix)))
            reportHandler->Invoke(message, kReportMarked);
    }

    void LogManager::CollectReport(Ref<String> message, int32_t kind)
    {
        (void)kind;
        // Keeps the queue at 5000 entries or fewer by dropping the oldest; a message that has left
        // the queue can be buffered again.
        if (recentReports->get_Count() >= kMaxRecent)
            recentReports->Dequeue();
        // Compares the whole text, so two exceptions with the same condition but different stacks
        // are both kept.
        if (recentReports->Contains(message))
            return;
        recentReports->Enqueue(message);
        reportBuffer->Append(message);
    }

    void LogManager::CheckUpload()
    {
        if (uploads >= kMaxUploads)
            return;
        quorax::Lock lock(logLock);
        const System::DateTime now = System::DateTime::get_Now();
        // Both the timer and the tick come through here; the one that passes first moves
        // nextUpload on, and the other returns until the minute is over.
        if (now <= nextUpload)
            return;
        nextUpload = now.AddMinutes(kUploadMinutes);
        // Counted before the buffer is looked at, so a check that finds nothing to send also uses
        // up one of the ten.
        ++uploads;
        if (reportBuffer->get_Length() == 0)
            return;
        // Text past the first 2000 characters is dropped, not held for the next upload, since the
        // buffer is emptied after sending.
        if (reportBuffer->get_Length() > kMaxUploadText)
            reportBuffer->set_Length(kMaxUploadText);
        HttpApi::get_Instance()->Send(New<MsgHead>(kReportId), reportBuffer->ToString(), nullptr, true);
        reportBuffer->set_Length(0);
    }
}

// CheckUpload is listed under the same name that kTimerMethod holds. The entries marked
// QUORAX_PRIVATE are the class's private members.
QUORAX_REGISTER(game::LogManager, game::kGameImage)
{
    QUORAX_FIELD(captureEnabled);
    QUORAX_FIELD(debugText);
    QUORAX_FIELD(logText);
    QUORAX_FIELD(logPath);
    QUORAX_FIELD(writer);
    QUORAX_FIELD(datedLogFile);
    QUORAX_FIELD(verbose);
    QUORAX_FIELD(reportHandler);
    QUORAX_FIELD(logLock);
    QUORAX_FIELD(recentReports);
    QUORAX_FIELD(reportBuffer);
    QUORAX_FIELD(nextUpload);
    QUORAX_FIELD(uploads);
    QUORAX_FIELD(logHandler, QUORAX_PRIVATE);
    QUORAX_FIELD(tickHandler, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(StartDisplay);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnLog);
    QUORAX_METHOD(CollectReport);
    QUORAX_METHOD(CheckUpload);
    QUORAX_METHOD(DisplayRoutine);
    QUORAX_METHOD(Report, QUORAX_PRIVATE);
    QUORAX_METHOD(WriteLine, QUORAX_PRIVATE);
}
