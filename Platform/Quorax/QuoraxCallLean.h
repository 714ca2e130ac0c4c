#pragma once
// [SECTION] QuoraxRuntimeCallParameterless inline, for the engine's per-object-per-frame
// callers (the update passes), so that their call reaches the invoker with no layer of its
// own. It needs the runtime's method record, so it stays out of headers.

#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxObject.h"
#include "Platform/Quorax/QuoraxTypes.h"

// Inside a handler only: the exception being handled as a managed exception object (a
// cancelled thread's unwinding goes on).
QuoraxObject* QuoraxCaughtException();

inline QuoraxObject* QuoraxRuntimeCallParameterlessInline(const MethodInfo* method, void* target)
{
    if (quorax::detail::g_StressCollections) [[unlikely]]
        return QuoraxRuntimeCallParameterless(method, target);
    try
    {
        method->invoker(method, target, nullptr);
    }
    catch (...)
    {
        return QuoraxCaughtException();
    }
    return nullptr;
}
