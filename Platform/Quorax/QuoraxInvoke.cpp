// [SECTION] Method queries and the invocation primitive: every call from engine code
// into managed code comes through QuoraxRuntimeInvoke, which lets nothing escape.

#include <cxxabi.h>

#include <exception>

#include "Platform/Quorax/QuoraxInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"

using namespace quorax;

const char* QuoraxMethodGetName(const MethodInfo* method) { return method != nullptr ? method->name : ""; }
const QuoraxClass* QuoraxMethodGetClass(const MethodInfo* method) { return method != nullptr ? method->klass : nullptr; }
int32_t QuoraxMethodGetParameterCount(const MethodInfo* method) { return method != nullptr ? method->parameterCount : 0; }

const QuoraxClass* QuoraxMethodGetParameterClass(const MethodInfo* method, int32_t index)
{
    if (method == nullptr || index < 0 || index >= method->parameterCount)
        return nullptr;
    return method->parameters[index].klass();
}

bool QuoraxMethodGetParameterIsByRef(const MethodInfo* method, int32_t index)
{
    if (method == nullptr || index < 0 || index >= method->parameterCount)
        return false;
    return (method->parameters[index].flags & kQuoraxParameterByRef) != 0;
}

const QuoraxClass* QuoraxMethodGetReturnClass(const MethodInfo* method)
{
    return method != nullptr && method->returnClass != nullptr ? method->returnClass() : nullptr;
}

bool QuoraxMethodIsInstance(const MethodInfo* method)
{
    return method != nullptr && (method->flags & kQuoraxMethodStatic) == 0;
}

namespace
{
    // Inside a handler: the exception being handled as a managed exception object. A
    // cancelled thread's unwinding goes on.
    QuoraxObject* CaughtException()
    {
        try
        {
            throw;
        }
        catch (const QuoraxExceptionWrapper& wrapper)
        {
            return wrapper.Exception().GetObject();
        }
        catch (abi::__forced_unwind&)
        {
            throw;
        }
        catch (const std::exception& error)
        {
            return internal::NewSystemException(error.what());
        }
        catch (...)
        {
            return internal::NewSystemException("An unknown native exception was thrown.");
        }
    }
}

QuoraxObject* QuoraxRuntimeInvoke(const MethodInfo* method, void* target, void** arguments, QuoraxObject** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr || method->invoker == nullptr)
    {
        ErrorString("QuoraxRuntimeInvoke: no method to call");
        return nullptr;
    }
    QuoraxObject* thrown = nullptr;
    try
    {
        detail::StressPoint();
        if ((method->flags & kQuoraxMethodStatic) != 0)
            QuoraxClassInit(method->klass);
        return method->invoker(method, target, arguments);
    }
    catch (...)
    {
        thrown = CaughtException();
    }
    if (exception != nullptr)
        *exception = thrown;
    else
        QuoraxReportUnhandledException(thrown);
    return nullptr;
}

namespace
{
    // The stress mode's collection first, then the call: apart, so that the common path keeps
    // nothing across a call but the try frame.
    [[gnu::noinline, gnu::cold]] QuoraxObject* StressedCallParameterless(const MethodInfo* method, void* target)
    {
        try
        {
            detail::StressCollect();
            method->invoker(method, target, nullptr);
        }
        catch (...)
        {
            return CaughtException();
        }
        return nullptr;
    }
}

QuoraxObject* QuoraxCaughtException() { return CaughtException(); }

QuoraxObject* QuoraxRuntimeCallParameterless(const MethodInfo* method, void* target)
{
    if (detail::g_StressCollections) [[unlikely]]
        return StressedCallParameterless(method, target);
    try
    {
        method->invoker(method, target, nullptr);
    }
    catch (...)
    {
        return CaughtException();
    }
    return nullptr;
}
