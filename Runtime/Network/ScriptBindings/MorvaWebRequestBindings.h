#pragma once
// Internal calls of MorvaEngine.Networking.MorvaWebRequest: the managed request over the
// engine's MorvaWebRequest (its native pointer in the wrapper's first field). Every call but
// InternalDestroy raises System.NullReferenceException "MorvaWebRequest has already been
// destroyed" for a wrapper without a request; configuration after the send raises
// System.InvalidOperationException with the call's own text.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace MorvaWebRequestBindings
{
    void InternalCreate(ScriptingObjectPtr self);
    void InternalDestroy(ScriptingObjectPtr self);
    // A new MorvaEngine.AsyncOperation over the send.
    ScriptingObjectPtr InternalBegin(ScriptingObjectPtr self);
    void InternalAbort(ScriptingObjectPtr self);
    void InternalSetMethod(ScriptingObjectPtr self, int32_t method);
    void InternalSetCustomMethod(ScriptingObjectPtr self, ScriptingStringPtr method);
    void InternalSetUrl(ScriptingObjectPtr self, ScriptingStringPtr url);
    void InternalSetRequestHeader(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingStringPtr value);
    void set_redirectLimit(ScriptingObjectPtr self, int32_t limit);
    // Whole seconds; a negative time-out is none.
    void set_timeout(ScriptingObjectPtr self, int32_t seconds);
    void set_uploadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler);
    void set_downloadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler);
    ScriptingObjectPtr GetUploadHandler(ScriptingObjectPtr self);
    ScriptingObjectPtr GetDownloadHandler(ScriptingObjectPtr self);
    ScriptingObjectPtr get_downloadHandler(ScriptingObjectPtr self);
    ScriptingStringPtr get_error(ScriptingObjectPtr self);
    int64_t get_responseCode(ScriptingObjectPtr self);
    ScriptingBool get_isDone(ScriptingObjectPtr self);
    ScriptingBool get_isError(ScriptingObjectPtr self);
    // -1 until the request is in progress.
    float get_downloadProgress(ScriptingObjectPtr self);
    uint64_t get_downloadedBytes(ScriptingObjectPtr self);
}
