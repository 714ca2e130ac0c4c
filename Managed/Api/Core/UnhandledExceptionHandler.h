#pragma once
// [SECTION] MorvaEngine.UnhandledExceptionHandler: RegisterUECatcher (the engine calls it by
// name once it set up the managed runtime) subscribes one cached handler to the application
// domain's unhandled-exception event. The handler logs the exception and each inner one,
// outermost first, then hands type name, message and stack to the engine's crash reporting,
// which ends the process on the main thread.

#include "Managed/Api/ApiCommon.h"
#include "Platform/ClassLibrary/AppDomain.h"

namespace MorvaEngine
{
    class UnhandledExceptionHandler final : public System::Object
    {
        QUORAX_CLASS(UnhandledExceptionHandler, "MorvaEngine", "UnhandledExceptionHandler", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // Every call subscribes the same delegate once more.
        static void RegisterUECatcher();
        static void HandleUnhandledException(Ref<System::Object> sender, Ref<System::UnhandledExceptionEventArgs> args);
        static void NativeUnhandledExceptionHandler(Ref<System::String> managedExceptionType, Ref<System::String> managedExceptionMessage,
                                                    Ref<System::String> managedExceptionStack);

    private:
        static inline Ref<System::UnhandledExceptionEventHandler> s_Handler;  // made on first registration
    };
}
