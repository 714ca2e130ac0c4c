// The internal calls of MorvaEngine.Networking: MorvaWebRequest and its download and upload
// handlers, over the engine's request and handler objects.
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Network/ScriptBindings/DownloadHandlerAudioClipBindings.h"
#include "Runtime/Network/ScriptBindings/DownloadHandlerBindings.h"
#include "Runtime/Network/ScriptBindings/DownloadHandlerBufferBindings.h"
#include "Runtime/Network/ScriptBindings/MorvaWebRequestBindings.h"
#include "Runtime/Network/ScriptBindings/UploadHandlerBindings.h"
#include "Runtime/Network/WebRequest/DownloadHandler.h"
#include "Runtime/Network/WebRequest/MorvaWebRequest.h"
#include "Runtime/Network/WebRequest/UploadHandler.h"
#include "Runtime/Network/WebRequest/WebRequestErrors.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace
{
    // The destroyed texts go with a NullReferenceException, raised when a wrapper has lost its
    // native object or a handler its managed one.
    const char kRequestDestroyedText[] = "MorvaWebRequest has already been destroyed";
    const char kDownloadHandlerDestroyedText[] = "DownloadHandler has already been destroyed";
    const char kUploadHandlerDestroyedText[] = "UploadHandler has already been destroyed";
    const char kBufferHandlerDestroyedText[] = "DownloadHandlerBuffer has already been destroyed";
    const char kAudioClipHandlerDestroyedText[] = "DownloadHandlerAudioClip has already been destroyed";
    // The already-sent texts are handed to ConfigurableRequestOf by the calls that change or start
    // a request. Setting a method and setting a custom method share one text.
    const char kAlreadySentBeginText[] = "MorvaWebRequest has already been sent; cannot begin sending the request again";
    const char kAlreadySentMethodText[] = "MorvaWebRequest has already been sent and its request method can no longer be altered";
    const char kAlreadySentUrlText[] = "MorvaWebRequest has already been sent and its URL cannot be altered";
    const char kAlreadySentHeadersText[] = "MorvaWebRequest has already been sent and its request headers cannot be altered";
    const char kAlreadySentRedirectText[] = "MorvaWebRequest has already been sent and its redirect limit cannot be altered";
    // The %d takes kMaxRedirectLimit, cast to int to match the format.
    const char kRedirectLimitTooHighFormat[] = "Cannot set a redirect limit higher than %d redirects";
    const char kAlreadySentTimeoutText[] = "MorvaWebRequest has already been sent; cannot modify the timeout";
    const char kAlreadySentUploadText[] = "MorvaWebRequest has already been sent; cannot modify the upload handler";
    const char kAlreadySentDownloadText[] = "MorvaWebRequest has already been sent; cannot modify the download handler";
    const char kNoPayloadText[] = "Cannot create a data handler without payload data";
    const char kUnableToInitializeText[] = "Unable to initialize MorvaWebRequest";
    const float kNotInProgressDownloadProgress = -1.0f;

    // The common way in for calls on a request: it raises for a wrapper without one, so the
    // reference it returns can be used directly. InternalDestroy reads the pointer itself, because
    // there a missing request is no error.
    MorvaWebRequest& RequestOf(ScriptingObjectPtr self)
    {
        return *ScriptingPointerWrapperToNative<MorvaWebRequest>(self, kRequestDestroyedText);
    }

    // The request, refused with the call's own text once it was sent.
    MorvaWebRequest& ConfigurableRequestOf(ScriptingObjectPtr self, const char* sentText)
    {
        // A destroyed request is reported first; only a living one is asked whether it can still
        // be configured.
        MorvaWebRequest& request = RequestOf(self);
        if (!request.IsConfigurable())
            RaiseInvalidOperationException("%s", sentText);
        return request;
    }

    // Turns a failure code into a managed exception and does not return, so callers must undo
    // their work before calling it. A code without a text raises with an empty message.
    [[noreturn]] void RaiseWebRequestError(int32_t code)
    {
        const char* text = GetWebRequestErrorText(code);
        RaiseInvalidOperationException("%s", text != nullptr ? text : "");
    }

    // The managed object of a handler the request holds: null without one; a handler whose
    // managed object is gone raises.
    template<class Handler>
    ScriptingObjectPtr HandlerObject(Handler* handler, const char* destroyedText)
    {
        if (handler == nullptr)
            return nullptr;
        ScriptingObjectPtr object = handler->GetManagedObject();
        if (object == nullptr)
            RaiseNullReferenceException("%s", destroyedText);
        return object;
    }

    // The lock lasts until the function returns, so pointer and size belong together and the bytes
    // hold still while they are copied into the managed array.
    ScriptingArrayPtr BufferBytes(const DownloadHandlerBuffer& buffer)
    {
        DownloadHandlerBuffer::ReadLock lock(buffer);
        return ScriptingByteArrayNew(lock.Data(), lock.Size());
    }

    // Links both ways: the wrapper gets the native pointer for later calls, and the handler gets
    // the wrapper so that HandlerObject can find it. The wrapper takes over the reference from
    // Create, which DestroyHandlerOf gives back.
    template<class Handler>
    void BindNewHandler(ScriptingObjectPtr self, Handler* handler)
    {
        SetCachedNativePointer(self, handler);
        handler->AttachManagedObject(self);
    }

    // Undoes BindNewHandler. A wrapper that never had a handler, or whose handler was already
    // destroyed, is left alone, so a repeated call releases nothing twice.
    template<class Handler>
    void DestroyHandlerOf(ScriptingObjectPtr self)
    {
        Handler* handler = static_cast<Handler*>(GetCachedNativePointer(self));
        if (handler == nullptr)
            return;
        // The handler forgets its wrapper first. If a request still holds the handler,
        // HandlerObject then finds no managed object and raises instead of returning a disposed
        // one.
        handler->AttachManagedObject(nullptr);
        SetCachedNativePointer(self, nullptr);
        // Comes last, because the handler may be gone once this reference is dropped.
        handler->Release();
    }
}

// [SECTION] MorvaEngine.Networking.MorvaWebRequest
namespace MorvaWebRequestBindings
{
    void InternalCreate(ScriptingObjectPtr self)
    {
        MorvaWebRequest* request = MorvaWebRequest::Create();
        // A failed creation is logged, not raised. The wrapper stays without a request, so later
        // calls on it raise the destroyed text.
        if (request == nullptr)
        {
            ErrorString(kUnableToInitializeText);
            return;
        }
        SetCachedNativePointer(self, request);
    }

    void InternalDestroy(ScriptingObjectPtr self)
    {
        MorvaWebRequest* request = static_cast<MorvaWebRequest*>(GetCachedNativePointer(self));
        if (request == nullptr)
            return;
        // The wrapper loses its pointer first, then the request is aborted while the reference
        // still keeps it alive, and only then is that reference dropped.
        SetCachedNativePointer(self, nullptr);
        request->Abort();
        request->Release();
    }

    // Starts the send and returns a managed operation that tracks it. A request that was already
    // sent raises before an operation is made.
    ScriptingObjectPtr InternalBegin(ScriptingObjectPtr self)
    {
        MorvaWebRequest& request = ConfigurableRequestOf(self, kAlreadySentBeginText);
        // One reference for the request (given back when it finishes), one for the managed result.
        MorvaWebRequestAsyncOperation* operation = new MorvaWebRequestAsyncOperation(request);
        operation->Retain();
        // Attached before Begin, so the request has its operation from the moment the send starts.
        request.SetAsyncOperation(operation);
        const int32_t code = request.Begin();
        // The raise below does not return, so the clean-up has to come first: the request is
        // detached from the operation, and the reference meant for the managed result is given
        // back.
        if (IsWebRequestFailure(code))
        {
            request.SetAsyncOperation(nullptr);
            operation->Release();
            RaiseWebRequestError(code);
        }
        ScriptingObjectPtr result = ScriptingObjectNewOrNull(GetCoreManagedClassLookup()->asyncOperation);
        // The send has already begun and goes on. Only the managed result's reference is dropped,
        // and the script gets null.
        if (result == nullptr)
        {
            operation->Release();
            return nullptr;
        }
        // From here the managed object holds the second reference through its native pointer.
        SetCachedNativePointer(result, operation);
        return result;
    }

    void InternalAbort(ScriptingObjectPtr self)
    {
        RequestOf(self).Abort();
    }

    void InternalSetMethod(ScriptingObjectPtr self, int32_t method)
    {
        ConfigurableRequestOf(self, kAlreadySentMethodText).SetMethod(method);
    }

    void InternalSetCustomMethod(ScriptingObjectPtr self, ScriptingStringPtr method)
    {
        // The request is checked before the string is converted, so a sent or destroyed request
        // raises whatever the argument is.
        MorvaWebRequest& request = ConfigurableRequestOf(self, kAlreadySentMethodText);
        request.SetCustomMethod(ScriptingStringToCore(method));
    }

    void InternalSetUrl(ScriptingObjectPtr self, ScriptingStringPtr url)
    {
        MorvaWebRequest& request = ConfigurableRequestOf(self, kAlreadySentUrlText);
        request.SetUrl(ScriptingStringToCore(url));
    }

    void InternalSetRequestHeader(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingStringPtr value)
    {
        MorvaWebRequest& request = ConfigurableRequestOf(self, kAlreadySentHeadersText);
        // The request itself judges the name and value; a refused header comes back as a failure
        // code and is raised with that code's text.
        const int32_t code = request.SetRequestHeader(ScriptingStringToCore(name), ScriptingStringToCore(value));
        if (IsWebRequestFailure(code))
            RaiseWebRequestError(code);
    }

    void set_redirectLimit(ScriptingObjectPtr self, int32_t limit)
    {
        MorvaWebRequest& request = ConfigurableRequestOf(self, kAlreadySentRedirectText);
        // Only the upper bound is tested here, and the limit itself is allowed. Other values go to
        // SetRedirectLimit, whose failure code is raised below.
        if (limit > MorvaWebRequest::kMaxRedirectLimit)
            RaiseArgumentException(kRedirectLimitTooHighFormat, (int)MorvaWebRequest::kMaxRedirectLimit);
        const int32_t code = request.SetRedirectLimit(limit);
        if (IsWebRequestFailure(code))
            RaiseWebRequestError(code);
    }

    // Script time-outs are in seconds, the request's in milliseconds: 30 becomes 30000, while 0
    // and -5 both become 0.
    void set_timeout(ScriptingObjectPtr self, int32_t seconds)
    {
        MorvaWebRequest& request = ConfigurableRequestOf(self, kAlreadySentTimeoutText);
        // In 64 bits: seconds x 1000 overflows 32 bits from 2,147,484 s on.
        const uint64_t milliseconds = seconds > 0 ? (uint64_t)seconds * 1000u : 0u;
        request.SetTimeout(milliseconds);
    }

    void set_uploadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
    {
        MorvaWebRequest& request = ConfigurableRequestOf(self, kAlreadySentUploadText);
        // What the request gets is the native handler stored in the wrapper. A wrapper whose
        // handler was destroyed holds null, so null is passed on. A refusal by the request is
        // raised as an exception.
        const int32_t code = request.SetUploadHandler(static_cast<UploadHandler*>(GetCachedNativePointer(handler)));
        if (IsWebRequestFailure(code))
            RaiseWebRequestError(code);
    }

    void set_downloadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
    {
        MorvaWebRequest& request = ConfigurableRequestOf(self, kAlreadySentDownloadText);
        // Buffer and audio clip wrappers both arrive here, so the stored pointer is read as their
        // common type, DownloadHandler.
        const int32_t code = request.SetDownloadHandler(static_cast<DownloadHandler*>(GetCachedNativePointer(handler)));
        if (IsWebRequestFailure(code))
            RaiseWebRequestError(code);
    }

    ScriptingObjectPtr GetUploadHandler(ScriptingObjectPtr self)
    {
        // The answer comes from the handler's link back to its wrapper, so the script gets the
        // object the handler was bound to, not a new wrapper.
        return HandlerObject(RequestOf(self).GetUploadHandler(), kUploadHandlerDestroyedText);
    }

    ScriptingObjectPtr GetDownloadHandler(ScriptingObjectPtr self)
    {
        return HandlerObject(RequestOf(self).GetDownloadHandler(), kDownloadHandlerDestroyedText);
    }

    // The property gives the same result as the method above, including the exception for a
    // destroyed handler.
    ScriptingObjectPtr get_downloadHandler(ScriptingObjectPtr self)
    {
        return GetDownloadHandler(self);
    }

    ScriptingStringPtr get_error(ScriptingObjectPtr self)
    {
        // A request without an error text gives a null string, which a script can tell from an
        // empty one.
        const char* text = RequestOf(self).GetError();
        return text != nullptr ? ScriptingStringNew(text) : nullptr;
    }

    int64_t get_responseCode(ScriptingObjectPtr self) { return RequestOf(self).GetResponseCode(); }
    ScriptingBool get_isDone(ScriptingObjectPtr self) { return ScriptingBoolFromNative(RequestOf(self).IsDone()); }
    ScriptingBool get_isError(ScriptingObjectPtr self) { return ScriptingBoolFromNative(RequestOf(self).IsError()); }

    float get_downloadProgress(ScriptingObjectPtr self)
    {
        const MorvaWebRequest& request = RequestOf(self);
        // A request that has not left its created state reports -1, which sets it apart from one
        // that has begun but received nothing. In any later state the request's own figure is
        // returned.
        if (request.GetState() == MorvaWebRequest::kStateCreated)
            return kNotInProgressDownloadProgress;
        return request.GetDownloadProgress();
    }

    uint64_t get_downloadedBytes(ScriptingObjectPtr self) { return RequestOf(self).GetDownloadedBytes(); }
}

// [SECTION] MorvaEngine.Networking.DownloadHandler
namespace DownloadHandlerBindings
{
    void InternalCreateBuffer(ScriptingObjectPtr self)
    {
        // The handler starts out empty and belongs to the wrapper until InternalDestroy releases
        // it.
        BindNewHandler(self, DownloadHandlerBuffer::Create());
    }

    void InternalDestroy(ScriptingObjectPtr self)
    {
        // Serves the wrappers of buffer and audio clip handlers alike, so the stored pointer is
        // read as the base type.
        DestroyHandlerOf<DownloadHandler>(self);
    }

    ScriptingBool get_isDone(ScriptingObjectPtr self)
    {
        // Unlike InternalDestroy, this raises when the handler is gone, since there is no state
        // left to report.
        return ScriptingBoolFromNative(ScriptingPointerWrapperToNative<DownloadHandler>(self, kDownloadHandlerDestroyedText)->IsDone());
    }
}

// [SECTION] MorvaEngine.Networking.DownloadHandlerBuffer
namespace DownloadHandlerBufferBindings
{
    ScriptingArrayPtr InternalGetData(ScriptingObjectPtr self)
    {
        return BufferBytes(*ScriptingPointerWrapperToNative<DownloadHandlerBuffer>(self, kBufferHandlerDestroyedText));
    }

    ScriptingStringPtr InternalGetText(ScriptingObjectPtr self)
    {
        const DownloadHandlerBuffer& buffer = *ScriptingPointerWrapperToNative<DownloadHandlerBuffer>(self, kBufferHandlerDestroyedText);
        // Taken before the size is tested and held until the string is made, so both look at the
        // same body.
        DownloadHandlerBuffer::ReadLock lock(buffer);
        if (lock.Size() == 0)
            return ScriptingStringNew("");
        // The length is passed along because the body is raw bytes with no promised terminator.
        return ScriptingStringNewWithLength(reinterpret_cast<const char*>(lock.Data()), lock.Size());
    }
}

// [SECTION] MorvaEngine.Networking.DownloadHandlerAudioClip
namespace DownloadHandlerAudioClipBindings
{
    void InternalCreateAudioClip(ScriptingObjectPtr self, ScriptingStringPtr url, int32_t audioType)
    {
        // The wrapper is bound in the same way as for a buffer handler; the URL and audio type are
        // only handed to Create.
        BindNewHandler(self, DownloadHandlerAudioClip::Create(ScriptingStringToCore(url), audioType));
    }

    ScriptingArrayPtr InternalGetData(ScriptingObjectPtr self)
    {
        // An audio clip handler is accepted as a DownloadHandlerBuffer, so its bytes are copied
        // under the same lock as a plain buffer's.
        return BufferBytes(*ScriptingPointerWrapperToNative<DownloadHandlerAudioClip>(self, kAudioClipHandlerDestroyedText));
    }
}

// [SECTION] MorvaEngine.Networking.UploadHandler
namespace UploadHandlerBindings
{
    void InternalCreateRaw(ScriptingObjectPtr self, ScriptingArrayPtr data)
    {
        // Null and empty differ here: null goes on and makes a handler without a body, while an
        // array of length 0 raises before a handler exists, so nothing has to be undone.
        if (data != nullptr && ScriptingArrayLength(data) <= 0)
            RaiseArgumentException("%s", kNoPayloadText);
        const int32_t length = ScriptingArrayLength(data);
        UploadHandlerRaw* handler =
            UploadHandlerRaw::Create(data != nullptr ? ScriptingArrayElementAddress(data, 1, 0) : nullptr, (uint64_t)length);
        BindNewHandler(self, handler);
    }

    void InternalDestroy(ScriptingObjectPtr self)
    {
        // Breaks the link to the wrapper and drops its reference, as for download handlers.
        DestroyHandlerOf<UploadHandler>(self);
    }
}
