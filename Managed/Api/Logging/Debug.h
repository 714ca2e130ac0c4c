#pragma once
// [SECTION] Script logging: MorvaEngine.Debug (static) calls one shared MorvaEngine.Logger,
// which filters by log type and hands the text to its ILogHandler; the default handler,
// DebugLogHandler, formats it and writes the engine log through two internal calls.
//   - The logger passes a type when logEnabled and filterLogType >= type, or the type is an
//     exception (4). LogException looks at logEnabled only.
//   - Filtered calls return before they allocate anything.
//   - Callable from any thread: the fields are read without a lock; the engine attaches the
//     context object only on the main thread.

#include "Managed/Api/Core/Object.h"

namespace MorvaEngine
{
    enum class LogType : int32_t
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4,
    };
    QUORAX_ENUM(LogType, "MorvaEngine", "LogType")

    using ObjectArrayRef = Ref<Array<Ref<System::Object>>>;

    class ILogHandler
    {
        QUORAX_INTERFACE(ILogHandler, "MorvaEngine", "ILogHandler")

    public:
        struct Table
        {
            void (*LogFormat)(QuoraxObject* self, LogType logType, Ref<Object> context, Ref<System::String> format, ObjectArrayRef args);
            void (*LogException)(QuoraxObject* self, Ref<System::Exception> exception, Ref<Object> context);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, LogType logType, Ref<Object> context, Ref<System::String> format, ObjectArrayRef args) {
                Self<C>(self)->LogFormat(logType, context, format, args);
            },
            [](QuoraxObject* self, Ref<System::Exception> exception, Ref<Object> context) {
                Self<C>(self)->LogException(exception, context);
            },
        };
        void LogFormat(LogType logType, Ref<Object> context, Ref<System::String> format, ObjectArrayRef args)
        {
            QuoraxTable().LogFormat(QuoraxThis(), logType, context, format, args);
        }
        void LogException(Ref<System::Exception> exception, Ref<Object> context)
        {
            QuoraxTable().LogException(QuoraxThis(), exception, context);
        }
    };

    class ILogger
    {
        QUORAX_INTERFACE(ILogger, "MorvaEngine", "ILogger")

    public:
        struct Table
        {
            void (*Log)(QuoraxObject* self, LogType logType, Ref<System::Object> message);
            void (*LogWithContext)(QuoraxObject* self, LogType logType, Ref<System::Object> message, Ref<Object> context);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, LogType logType, Ref<System::Object> message) { Self<C>(self)->Log(logType, message); },
            [](QuoraxObject* self, LogType logType, Ref<System::Object> message, Ref<Object> context) {
                Self<C>(self)->Log(logType, message, context);
            },
        };
        void Log(LogType logType, Ref<System::Object> message) { QuoraxTable().Log(QuoraxThis(), logType, message); }
        void Log(LogType logType, Ref<System::Object> message, Ref<Object> context)
        {
            QuoraxTable().LogWithContext(QuoraxThis(), logType, message, context);
        }
    };

    class Logger : public System::Object
    {
        QUORAX_CLASS(Logger, "MorvaEngine", "Logger", System::Object, ILogger, ILogHandler)

    public:
        explicit Logger(Ref<ILogHandler> logHandler);

        Ref<ILogHandler> get_logHandler() { return logHandler; }
        void set_logHandler(Ref<ILogHandler> value) { logHandler = value; }
        bool get_logEnabled() { return logEnabled; }
        void set_logEnabled(bool value) { logEnabled = value; }
        LogType get_filterLogType() { return filterLogType; }
        void set_filterLogType(LogType value) { filterLogType = value; }

        bool IsLogTypeAllowed(LogType logType);
        // The fixed null text for null, else the message's own text.
        static Ref<System::String> GetString(Ref<System::Object> message);

        void Log(LogType logType, Ref<System::Object> message);
        void Log(LogType logType, Ref<System::Object> message, Ref<Object> context);
        void LogFormat(LogType logType, Ref<Object> context, Ref<System::String> format, ObjectArrayRef args);
        void LogException(Ref<System::Exception> exception, Ref<Object> context);

    private:
        Ref<ILogHandler> logHandler;
        bool logEnabled;
        LogType filterLogType;
    };

    class DebugLogHandler : public System::Object
    {
        QUORAX_CLASS(DebugLogHandler, "MorvaEngine", "DebugLogHandler", System::Object, ILogHandler)

    public:
        // The runtime's composite formatting of format with args (its errors go to the caller).
        void LogFormat(LogType logType, Ref<Object> context, Ref<System::String> format, ObjectArrayRef args);
        void LogException(Ref<System::Exception> exception, Ref<Object> context);

        static void Internal_Log(LogType level, Ref<System::String> msg, Ref<Object> obj);
        static void Internal_LogException(Ref<System::Exception> exception, Ref<Object> obj);
    };

    class Debug final : public System::Object
    {
        QUORAX_CLASS(Debug, "MorvaEngine", "Debug", System::Object)
        QUORAX_CCTOR(Debug)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<ILogger> get_logger();

        static void Log(Ref<System::Object> message);
        static void Log(Ref<System::Object> message, Ref<Object> context);
        static void LogWarning(Ref<System::Object> message);
        static void LogWarning(Ref<System::Object> message, Ref<Object> context);
        static void LogError(Ref<System::Object> message);
        static void LogError(Ref<System::Object> message, Ref<Object> context);
        static void LogWarningFormat(Ref<Object> context, Ref<System::String> format, ObjectArrayRef args);
        static void LogErrorFormat(Ref<Object> context, Ref<System::String> format, ObjectArrayRef args);
        static void LogException(Ref<System::Exception> exception);
        static void LogException(Ref<System::Exception> exception, Ref<Object> context);
        // Clears the on-screen developer console where the engine has one.
        static void ClearDeveloperConsole();

    private:
        static void LogFormatThroughLogger(LogType logType, Ref<Object> context, Ref<System::String> format, ObjectArrayRef args);
        static inline Ref<ILogger> s_Logger;
    };
}
