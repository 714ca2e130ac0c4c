/*
 * Carries script log calls from the static Debug methods through one shared Logger to its handler,
 * and from the default handler into the engine. Plain messages are filtered, turned into text and
 * wrapped as a single format argument; format calls bring their own format and arguments and join
 * the same path at the handler. Exceptions skip the formatting and use a separate internal call.
 * The static constructor makes the shared logger, so the Debug methods make sure TypeInit has run
 * before s_Logger is read. The blocks at the end register the types and members.
 */
#include "Managed/Api/Logging/Debug.h"

#include "Managed/Api/ApiTexts.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/String.h"

namespace MorvaEngine
{
    // [SECTION] Logger
    Logger::Logger(Ref<ILogHandler> handler)
    {
        logHandler = handler;
        logEnabled = true;
        // Log (3) is the widest start value: types 0 to 3 pass the comparison in IsLogTypeAllowed
        // and Exception (4) passes by its own clause.
        filterLogType = LogType::Log;
    }

    bool Logger::IsLogTypeAllowed(LogType logType)
    {
        if (!logEnabled)
            return false;
        // A lower number is more severe, so the filter is an upper bound. With filterLogType
        // Warning (2), Error (0), Assert (1) and Warning pass and Log (3) is held back. Exception
        // is 4 and would fail that test for filters 0 to 3, hence the second clause.
        return (int32_t)filterLogType >= (int32_t)logType || logType == LogType::Exception;
    }

    Ref<System::String> Logger::GetString(Ref<System::Object> message)
    {
        if (message.Get() == nullptr)
            return ApiTexts::NullMessage();
        // The object's own text; boxed numbers print as their managed ToString does (the
        // runtime's boxes only know their class name, the class library knows numbers).
        return System::detail::ToStringOf(message, nullptr);
    }

    void Logger::Log(LogType logType, Ref<System::Object> message)
    {
        // The filter is left to the overload with a context, so it is applied once.
        Log(logType, message, nullptr);
    }

    void Logger::Log(LogType logType, Ref<System::Object> message, Ref<Object> context)
    {
        // Tested before GetString, so a filtered message never has its ToString run.
        if (!IsLogTypeAllowed(logType))
            return;
        ObjectArrayRef args = Array<Ref<System::Object>>::New(1);
        // The message text travels as an argument, not as the format, so braces inside it are not
        // read as placeholders.
        args->at(0) = GetString(message);
        logHandler->LogFormat(logType, context, ApiTexts::LogFormat(), args);
    }

    void Logger::LogFormat(LogType logType, Ref<Object> context, Ref<System::String> format, ObjectArrayRef args)
    {
        // The caller has already built args by now; filtering saves only the formatting and the
        // engine call.
        if (IsLogTypeAllowed(logType))
            logHandler->LogFormat(logType, context, format, args);
    }

    void Logger::LogException(Ref<System::Exception> exception, Ref<Object> context)
    {
        // filterLogType plays no part, which agrees with IsLogTypeAllowed letting Exception
        // through under every filter.
        if (logEnabled)
            logHandler->LogException(exception, context);
    }

    // [SECTION] DebugLogHandler
    void DebugLogHandler::LogFormat(LogType logType, Ref<Object> context, Ref<System::String> format, ObjectArrayRef args)
    {
        // Formatting happens this late so that filtered calls never pay for it. If Format throws,
        // nothing is logged and the exception travels up to the script's log call.
        Internal_Log(logType, System::String::Format(format, args), context);
    }

    void DebugLogHandler::LogException(Ref<System::Exception> exception, Ref<Object> context)
    {
        Internal_LogException(exception, context);
    }

    void DebugLogHandler::Internal_Log(LogType level, Ref<System::String> msg, Ref<Object> obj)
    {
        // The name and the function pointer type describe one signature twice and must change
        // together: enum, text, object, in that order. The references go over as raw object
        // pointers.
        QUORAX_ICALL("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                     void (*)(LogType, QuoraxObject*, QuoraxObject*))(level, msg.GetObject(), obj.GetObject());
    }

    void DebugLogHandler::Internal_LogException(Ref<System::Exception> exception, Ref<Object> obj)
    {
        QUORAX_ICALL("MorvaEngine.DebugLogHandler::Internal_LogException(System.Exception,MorvaEngine.Object)",
                     void (*)(QuoraxObject*, QuoraxObject*))(exception.GetObject(), obj.GetObject());
    }

    // [SECTION] Debug
    void Debug::StaticConstructor()
    {
        // Both objects are made once, and every Debug method shares them.
        s_Logger = New<Logger>(Ref<ILogHandler>(New<DebugLogHandler>()));
    }

    Ref<ILogger> Debug::get_logger()
    {
        // Without this a first call could read s_Logger before the static constructor has set it.
        TypeInit<Debug>();
        // This is the shared object, not a copy: a filter or handler changed on it affects all
        // later Debug calls.
        return s_Logger;
    }

    void Debug::Log(Ref<System::Object> message)
    {
        TypeInit<Debug>();
        s_Logger->Log(LogType::Log, message);
    }

    void Debug::Log(Ref<System::Object> message, Ref<Object> context)
    {
        TypeInit<Debug>();
        s_Logger->Log(LogType::Log, message, context);
    }

    void Debug::LogWarning(Ref<System::Object> message)
    {
        TypeInit<Debug>();
        s_Logger->Log(LogType::Warning, message);
    }

    void Debug::LogWarning(Ref<System::Object> message, Ref<Object> context)
    {
        TypeInit<Debug>();
        s_Logger->Log(LogType::Warning, message, context);
    }

    void Debug::LogError(Ref<System::Object> message)
    {
        TypeInit<Debug>();
        s_Logger->Log(LogType::Error, message);
    }

    void Debug::LogError(Ref<System::Object> message, Ref<Object> context)
    {
        TypeInit<Debug>();
        s_Logger->Log(LogType::Error, message, context);
    }

    void Debug::LogFormatThroughLogger(LogType logType, Ref<Object> context, Ref<System::String> format, ObjectArrayRef args)
    {
        TypeInit<Debug>();
        // s_Logger is typed ILogger, which offers only Log. Logger also implements ILogHandler, so
        // the cast reaches Logger::LogFormat, and the type filter still applies before the real
        // handler is called.
        Cast<ILogHandler>(s_Logger)->LogFormat(logType, context, format, args);
    }

    void Debug::LogWarningFormat(Ref<Object> context, Ref<System::String> format, ObjectArrayRef args)
    {
        // No TypeInit is needed here, as LogFormatThroughLogger runs it before it reads the
        // logger.
        LogFormatThroughLogger(LogType::Warning, context, format, args);
    }

    void Debug::LogErrorFormat(Ref<Object> context, Ref<System::String> format, ObjectArrayRef args)
    {
        LogFormatThroughLogger(LogType::Error, context, format, args);
    }

    void Debug::LogException(Ref<System::Exception> exception)
    {
        TypeInit<Debug>();
        // The cast leads to Logger::LogException, so logEnabled is still respected.
        Cast<ILogHandler>(s_Logger)->LogException(exception, nullptr);
    }

    void Debug::LogException(Ref<System::Exception> exception, Ref<Object> context)
    {
        TypeInit<Debug>();
        Cast<ILogHandler>(s_Logger)->LogException(exception, context);
    }

    void Debug::ClearDeveloperConsole()
    {
        TypeInit<Debug>();
        QUORAX_ICALL("MorvaEngine.Debug::ClearDeveloperConsole()", void (*)())();
    }
}

using namespace MorvaEngine;
using String = System::String;
using ObjectRef = Ref<System::Object>;

QUORAX_REGISTER_TYPE(MorvaEngine::LogType, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::ILogHandler, MorvaEngine::kImage)
{
    QUORAX_METHOD(LogFormat);
    QUORAX_METHOD(LogException);
}

QUORAX_REGISTER(MorvaEngine::ILogger, MorvaEngine::kImage)
{
    // Log has two forms, so each registration spells out the signature to pick one; the name alone
    // would be ambiguous.
    QUORAX_OVERLOAD(Log, void(LogType, ObjectRef));
    QUORAX_OVERLOAD(Log, void(LogType, ObjectRef, Ref<MorvaEngine::Object>));
}

QUORAX_REGISTER(MorvaEngine::Logger, MorvaEngine::kImage)
{
    QUORAX_FIELD(logHandler, QUORAX_PRIVATE);
    QUORAX_FIELD(logEnabled, QUORAX_PRIVATE);
    QUORAX_FIELD(filterLogType, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<ILogHandler>);
    QUORAX_METHOD(get_logHandler);
    QUORAX_METHOD(set_logHandler);
    QUORAX_METHOD(get_logEnabled);
    QUORAX_METHOD(set_logEnabled);
    QUORAX_METHOD(get_filterLogType);
    QUORAX_METHOD(set_filterLogType);
    QUORAX_METHOD(IsLogTypeAllowed);
    // Registered as private although the C++ declaration is public.
    QUORAX_METHOD(GetString, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(Log, void(LogType, ObjectRef));
    QUORAX_OVERLOAD(Log, void(LogType, ObjectRef, Ref<MorvaEngine::Object>));
    QUORAX_METHOD(LogFormat);
    QUORAX_METHOD(LogException);
}

QUORAX_REGISTER(MorvaEngine::DebugLogHandler, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(LogFormat);
    QUORAX_METHOD(LogException);
    QUORAX_METHOD(Internal_Log, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_LogException, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::Debug, MorvaEngine::kImage)
{
    QUORAX_FIELD(s_Logger, QUORAX_PRIVATE);
    QUORAX_METHOD(get_logger);
    QUORAX_OVERLOAD(Log, void(ObjectRef));
    QUORAX_OVERLOAD(Log, void(ObjectRef, Ref<MorvaEngine::Object>));
    QUORAX_OVERLOAD(LogWarning, void(ObjectRef));
    QUORAX_OVERLOAD(LogWarning, void(ObjectRef, Ref<MorvaEngine::Object>));
    QUORAX_OVERLOAD(LogError, void(ObjectRef));
    QUORAX_OVERLOAD(LogError, void(ObjectRef, Ref<MorvaEngine::Object>));
    QUORAX_METHOD(LogWarningFormat);
    QUORAX_METHOD(LogErrorFormat);
    QUORAX_OVERLOAD(LogException, void(Ref<System::Exception>));
    QUORAX_OVERLOAD(LogException, void(Ref<System::Exception>, Ref<MorvaEngine::Object>));
    QUORAX_METHOD(ClearDeveloperConsole);
    QUORAX_METHOD(LogFormatThroughLogger, QUORAX_PRIVATE);
}
