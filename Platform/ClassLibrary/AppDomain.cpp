/*
 * Connects the runtime's unhandled-exception hook to a managed event. Adding a handler installs
 * the hook; when the runtime calls it, RaiseUnhandled fetches the shared AppDomain and passes the
 * exception to OnUnhandledException, which calls the handlers in turn. The domain object is made
 * on first use and shared through s_Current.
 */
#include "Platform/ClassLibrary/AppDomain.h"

#include "Runtime/Core/Logging/LogAssert.h"

namespace System
{
    using namespace quorax;

    namespace
    {
        void RaiseUnhandled(QuoraxObject* exception, void*)
        {
            AppDomain::get_CurrentDomain()->OnUnhandledException(Ref<Object>::FromObject(exception));
        }
    }

    UnhandledExceptionEventArgs::UnhandledExceptionEventArgs(Ref<Object> exception, bool isTerminating)
    {
        m_Exception = exception;
        m_IsTerminating = isTerminating;
    }

    Ref<AppDomain> AppDomain::get_CurrentDomain()
    {
        // The acquire load pairs with the release in the exchange below, so a thread that sees the
        // pointer also sees the finished object.
        AppDomain* current = __atomic_load_n(&s_Current, __ATOMIC_ACQUIRE);
        if (current != nullptr)
            return Ref<AppDomain>(current);
        Ref<AppDomain> made = New<AppDomain>();
        AppDomain* expected = nullptr;
        // Two threads may both make a domain, but only one exchange succeeds. The other finds the
        // winner in expected and returns that.
        if (__atomic_compare_exchange_n(&s_Current, &expected, made.Get(), false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return made;
        return Ref<AppDomain>(expected);
    }

    void AppDomain::add_UnhandledException(Ref<UnhandledExceptionEventHandler> handler)
    {
        // The handler goes in before the hook, so an exception arriving right after the hook is
        // set finds it.
        UnhandledException.Add(handler);
        QuoraxSetUnhandledExceptionHook(RaiseUnhandled, nullptr);
    }

    // The hook stays installed; with the last handler gone, exceptions end in the log line of
    // OnUnhandledException.
    void AppDomain::remove_UnhandledException(Ref<UnhandledExceptionEventHandler> handler) { UnhandledException.Remove(handler); }

    void AppDomain::OnUnhandledException(Ref<Object> exception)
    {
        Ref<UnhandledExceptionEventHandler> handlers = UnhandledException.Get();
        if (handlers.Get() == nullptr)
        {
            ErrorString("Unhandled managed exception (no handler)");
            return;
        }
        Ref<UnhandledExceptionEventArgs> args = New<UnhandledExceptionEventArgs>(exception, true);
        Ref<DelegateArray> list = handlers->GetInvocationList();
        for (int32_t i = 0; i < list->get_Length(); ++i)
        {
            // Handlers are invoked one at a time, each in its own try, because invoking the
            // combined delegate would stop at the first one that throws.
            try
            {
                Cast<UnhandledExceptionEventHandler>(list->at(i))->Invoke(Ref<Object>(this), args);
            }
            catch (const QuoraxExceptionWrapper&)
            {
                ErrorString("An unhandled-exception handler threw");
            }
        }
    }
}

QUORAX_REGISTER(System::UnhandledExceptionEventArgs, "mscorlib.dll")
{
    QUORAX_FIELD(m_Exception, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IsTerminating, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::Object>, bool);
    QUORAX_METHOD(get_ExceptionObject);
    QUORAX_METHOD(get_IsTerminating);
}

QUORAX_REGISTER(System::UnhandledExceptionEventHandler, "mscorlib.dll")
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(System::AppDomain, "mscorlib.dll")
{
    QUORAX_FIELD(UnhandledException, QUORAX_PRIVATE);
    QUORAX_METHOD(get_CurrentDomain);
    QUORAX_METHOD(add_UnhandledException);
    QUORAX_METHOD(remove_UnhandledException);
    QUORAX_METHOD(OnUnhandledException, QUORAX_PRIVATE);
}
