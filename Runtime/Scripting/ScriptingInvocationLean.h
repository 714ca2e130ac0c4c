#pragma once
// [SECTION] The lean call inline, for the few callers that make it per object per frame (the
// update passes); everyone else calls InvokeCheckedParameterless (ScriptingInvocation.h).
// It includes the runtime's types, so it stays out of headers.

#include "Platform/Quorax/QuoraxCallLean.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ScriptingCasts.h"

inline bool InvokeCheckedParameterlessInline(ScriptingMethod method, ScriptingObjectPtr target, int32_t logContext)
{
    const MethodInfo* info = scripting_detail::Q(method.method);
    if (info == nullptr || info->invoker == nullptr) [[unlikely]]
        return false;
    QuoraxObject* thrown = QuoraxRuntimeCallParameterlessInline(info, target);
    if (thrown == nullptr) [[likely]]
        return true;
    LogManagedException(scripting_detail::O(thrown), logContext);
    return false;
}
