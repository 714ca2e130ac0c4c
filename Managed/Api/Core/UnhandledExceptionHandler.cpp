#include "Managed/Api/Core/UnhandledExceptionHandler.h"

#include "Managed/Api/Logging/Debug.h"

namespace MorvaEngine
{
    void UnhandledExceptionHandler::RegisterUECatcher()
    {
        if (s_Handler.Get() == nullptr)
            s_Handler = System::UnhandledExceptionEventHandler::Bind<&UnhandledExceptionHandler::HandleUnhandledException>();
        System::AppDomain::get_CurrentDomain()->add_UnhandledException(s_Handler);
    }

    void UnhandledExceptionHandler::HandleUnhandledException(Ref<System::Object>, Ref<System::UnhandledExceptionEventArgs> args)
    {
        Ref<System::Exception> exception = As<System::Exception>(args->get_ExceptionObject());
        if (exception.Get() == nullptr)
        {
            NativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
            return;
        }
        for (Ref<System::Exception> logged = exception; logged.Get() != nullptr; logged = logged->get_InnerException())
            Debug::LogException(logged);
        NativeUnhandledExceptionHandler(exception->GetType()->get_FullName(), exception->get_Message(), exception->get_StackTrace());
    }

    void UnhandledExceptionHandler::NativeUnhandledExceptionHandler(Ref<System::String> managedExceptionType,
                                                                    Ref<System::String> managedExceptionMessage,
                                                                    Ref<System::String> managedExceptionStack)
    {
        QUORAX_ICALL("MorvaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler(System.String,System.String,System.String)",
                     void (*)(QuoraxObject*, QuoraxObject*, QuoraxObject*))(
            managedExceptionType.GetObject(), managedExceptionMessage.GetObject(), managedExceptionStack.GetObject());
    }
}

QUORAX_REGISTER(MorvaEngine::UnhandledExceptionHandler, MorvaEngine::kImage)
{
    QUORAX_FIELD(s_Handler, QUORAX_PRIVATE);
    QUORAX_METHOD(RegisterUECatcher);
    QUORAX_METHOD(HandleUnhandledException, QUORAX_PRIVATE);
    QUORAX_METHOD(NativeUnhandledExceptionHandler, QUORAX_PRIVATE);
}
