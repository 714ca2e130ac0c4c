#pragma once
// [SECTION] System.AppDomain: the one application domain of the process, with its
// UnhandledException event. Exceptions nobody catches (finalizers, invocations without an
// exception slot) raise the event once a handler was added, each handler in the order added;
// an exception a handler throws is logged and the next handler still runs.

#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    class UnhandledExceptionEventArgs final : public Object
    {
        QUORAX_CLASS(UnhandledExceptionEventArgs, "System", "UnhandledExceptionEventArgs", Object)

    public:
        UnhandledExceptionEventArgs(quorax::Ref<Object> exception, bool isTerminating);
        quorax::Ref<Object> get_ExceptionObject() { return m_Exception; }
        bool get_IsTerminating() const { return m_IsTerminating; }

    private:
        quorax::Ref<Object> m_Exception;
        bool m_IsTerminating;
    };

    class UnhandledExceptionEventHandler final
        : public MulticastDelegate,
          public quorax::DelegateType<UnhandledExceptionEventHandler, void(quorax::Ref<Object>, quorax::Ref<UnhandledExceptionEventArgs>)>
    {
        QUORAX_CLASS(UnhandledExceptionEventHandler, "System", "UnhandledExceptionEventHandler", MulticastDelegate)
    };

    class AppDomain final : public Object
    {
        QUORAX_CLASS(AppDomain, "System", "AppDomain", Object)

    public:
        static quorax::Ref<AppDomain> get_CurrentDomain();
        // Adding a handler routes the runtime's unhandled exceptions to the event.
        void add_UnhandledException(quorax::Ref<UnhandledExceptionEventHandler> handler);
        void remove_UnhandledException(quorax::Ref<UnhandledExceptionEventHandler> handler);
        // Raises the event for exception (what the runtime does for an uncaught one).
        void OnUnhandledException(quorax::Ref<Object> exception);

    private:
        quorax::Event<UnhandledExceptionEventHandler> UnhandledException;
        static inline AppDomain* s_Current;  // static storage: the collector sees it
    };
}
