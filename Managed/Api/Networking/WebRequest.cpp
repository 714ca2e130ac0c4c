/*
 * Managed download handlers, upload handlers and web requests, put together here as thin wrappers
 * whose work is done by the engine through internal calls. A request is created in the engine
 * first, then given its URL, method and handlers, then its headers, and Send starts it and returns
 * the operation to wait on. The managed side adds the argument checks, the resolving of the URL,
 * the choice between known and custom verbs, and the ownership flags that decide whether disposing
 * of the request also disposes of its handlers. The pointer at offset 16 of each object ties it to
 * its engine part, and Dispose or the finaliser gives that part up. The registrations at the end
 * list the classes and their members for the runtime.
 */
#include "Managed/Api/Networking/WebRequest.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Networking/WWW.h"
#include "Platform/ClassLibrary/Encoding.h"

namespace MorvaEngine::Networking
{
    namespace
    {
        using Q = QuoraxObject*;
        using S = QuoraxString*;
        using Bytes = Array<uint8_t>;
    }

    // [SECTION] DownloadHandler
    bool DownloadHandler::get_isDone()
    {
        return QUORAX_ICALL("MorvaEngine.Networking.DownloadHandler::get_isDone()", bool (*)(Q))(this);
    }

    // The engine part is destroyed before the finaliser is suppressed, so if the destroy call
    // raises, the finaliser stays armed and tries again.
    void DownloadHandler::Dispose()
    {
        InternalDestroy();
        QuoraxGCSuppressFinalize(this);
    }

    // The base handler has no bytes to give; null is a normal answer that GetText below turns into
    // the empty body text. Derived handlers override this to ask the engine.
    Ref<DownloadHandler::Bytes> DownloadHandler::GetData() { return nullptr; }

    // The fallback for handlers that supply bytes but no text of their own: it goes through the
    // virtual GetData, so an override of GetData alone changes the text as well.
    Ref<System::String> DownloadHandler::GetText()
    {
        Ref<Bytes> bytes = GetData();
        // The null test must stay first, since the length is read through the same reference.
        if (bytes.Get() == nullptr || bytes->get_Length() == 0)
            return ApiTexts::EmptyBodyText();
        // Decoding is UTF-8 over the whole array, whatever content type the response named.
        return System::Text::Encoding::get_UTF8()->GetString(bytes, 0, bytes->get_Length());
    }

    // Stands in for a try/finally: the base finaliser runs exactly once on either path, and an
    // error from the destroy call is still passed on afterwards.
    void DownloadHandler::Finalize()
    {
        try
        {
            InternalDestroy();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            // A bare throw passes on the exception that was caught, and it has to follow the base
            // call because nothing after it would run.
            throw;
        }
        System::Object::Finalize();
    }

    void DownloadHandler::InternalCreateBuffer()
    {
        QUORAX_ICALL("MorvaEngine.Networking.DownloadHandler::InternalCreateBuffer()", void (*)(Q))(this);
    }

    void DownloadHandler::InternalDestroy()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(DownloadHandler, nativePtr) == 16, "the engine stores the handler at 16");
#pragma GCC diagnostic pop
        QUORAX_ICALL("MorvaEngine.Networking.DownloadHandler::InternalDestroy()", void (*)(Q))(this);
    }

    // The engine buffer exists from construction on, so the handler can be attached to a request
    // straight away.
    DownloadHandlerBuffer::DownloadHandlerBuffer() { InternalCreateBuffer(); }
    Ref<DownloadHandler::Bytes> DownloadHandlerBuffer::GetData() { return InternalGetData(); }
    // The text comes from the engine, so the UTF-8 decoding of the base GetText is not used for
    // this handler.
    Ref<System::String> DownloadHandlerBuffer::GetText() { return InternalGetText(); }
    Ref<DownloadHandler::Bytes> DownloadHandlerBuffer::InternalGetData()
    {
        return Ref<Bytes>::FromObject(QUORAX_ICALL("MorvaEngine.Networking.DownloadHandlerBuffer::InternalGetData()", Q (*)(Q))(this));
    }
    Ref<System::String> DownloadHandlerBuffer::InternalGetText()
    {
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.Networking.DownloadHandlerBuffer::InternalGetText()", S (*)(Q))(this));
    }

    DownloadHandlerAudioClip::DownloadHandlerAudioClip(Ref<System::String> url, AudioType audioType)
    {
        // The URL goes to the engine as given; it does not pass through ResolveInitialUrl the way
        // a request's URL does.
        InternalCreateAudioClip(url, audioType);
    }
    void DownloadHandlerAudioClip::InternalCreateAudioClip(Ref<System::String> url, AudioType audioType)
    {
        QUORAX_ICALL("MorvaEngine.Networking.DownloadHandlerAudioClip::InternalCreateAudioClip(System.String,MorvaEngine.AudioType)",
                     void (*)(Q, Q, AudioType))(this, url.GetObject(), audioType);
    }
    Ref<DownloadHandler::Bytes> DownloadHandlerAudioClip::GetData() { return InternalGetData(); }
    // Raw bytes are available from this handler but text is not: the override raises
    // NotSupportedException instead of letting the base decode audio data as UTF-8.
    Ref<System::String> DownloadHandlerAudioClip::GetText()
    {
        Throw(New<System::NotSupportedException>(ApiTexts::AudioClipHandlerNoText()));
    }
    Ref<DownloadHandler::Bytes> DownloadHandlerAudioClip::InternalGetData()
    {
        return Ref<Bytes>::FromObject(QUORAX_ICALL("MorvaEngine.Networking.DownloadHandlerAudioClip::InternalGetData()", Q (*)(Q))(this));
    }

    // [SECTION] UploadHandler
    void UploadHandler::Dispose()
    {
        InternalDestroy();
        QuoraxGCSuppressFinalize(this);
    }

    // Same shape as the download handler's finaliser: destroy, then the base finaliser on both
    // paths, then any error passed on.
    void UploadHandler::Finalize()
    {
        try
        {
            InternalDestroy();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    // A null array is handed on as a null object. MorvaWebRequest::Post relies on this for a
    // missing form or one with an empty body.
    void UploadHandler::InternalCreateRaw(Ref<Array<uint8_t>> data)
    {
        QUORAX_ICALL("MorvaEngine.Networking.UploadHandler::InternalCreateRaw(System.Byte[])", void (*)(Q, Q))(this, data.GetObject());
    }

    void UploadHandler::InternalDestroy()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(UploadHandler, nativePtr) == 16, "the engine stores the handler at 16");
#pragma GCC diagnostic pop
        QUORAX_ICALL("MorvaEngine.Networking.UploadHandler::InternalDestroy()", void (*)(Q))(this);
    }

    UploadHandlerRaw::UploadHandlerRaw(Ref<Array<uint8_t>> data) { InternalCreateRaw(data); }

    // [SECTION] MorvaWebRequest
    MorvaWebRequest::MorvaWebRequest(Ref<System::String> url, Ref<System::String> method)
    {
        // This comes first because set_url and set_method below are calls on the engine's request
        // and need one to exist.
        InternalCreate();
        // By default the request owns both handlers and disposes of them with itself. A caller who
        // wants to keep a handler beyond the request clears the matching flag before disposing.
        ownsDownloadHandler = true;
        ownsUploadHandler = true;
        // Either setter can raise: the URL on a format error, the method when it is null or empty.
        // With both wrong, the URL error is the one the caller sees.
        set_url(url);
        set_method(method);
    }

    // The two-argument constructor has finished before the handlers are attached, so both
    // ownership flags are already true and the handlers passed in now belong to the request.
    // Either may be null.
    MorvaWebRequest::MorvaWebRequest(Ref<System::String> url, Ref<System::String> method, Ref<DownloadHandler> downloadHandler,
                                     Ref<UploadHandler> uploadHandler)
        : MorvaWebRequest(url, method)
    {
        set_downloadHandler(downloadHandler);
        set_uploadHandler(uploadHandler);
    }

    Ref<MorvaWebRequest> MorvaWebRequest::Get(Ref<System::String> url)
    {
        // A GET has no body, so the upload handler is an empty reference; DisposeHandlers allows
        // for that with its null test.
        return New<MorvaWebRequest>(url, QUORAX_STR("GET"), New<DownloadHandlerBuffer>(), Ref<UploadHandler>());
    }

    // Builds the request without handlers, then attaches the upload handler, a buffer for the
    // answer and finally the form's headers. A null form still gives a POST with both handlers,
    // just without body bytes or form headers.
    Ref<MorvaWebRequest> MorvaWebRequest::Post(Ref<System::String> url, Ref<WWWForm> formData)
    {
        Ref<MorvaWebRequest> request = New<MorvaWebRequest>(url, QUORAX_STR("POST"));
        Ref<Bytes> data;
        if (formData.Get() != nullptr)
        {
            data = formData->get_data();
            // A form without fields yields a zero-length array, which is turned into null, so an
            // empty form and a null form reach the upload handler alike.
            if (data->get_Length() == 0)
                data = nullptr;
        }
        request->set_uploadHandler(New<UploadHandlerRaw>(data));
        request->set_downloadHandler(New<DownloadHandlerBuffer>());
        // The headers are sent for an empty form too, since this tests the form and not the data.
        // They go through SetRequestHeader, so its checks on names and values apply here as well.
        if (formData.Get() != nullptr)
            for (auto entry : *formData->get_headers())
                request->SetRequestHeader(entry.key, entry.value);
        return request;
    }

    void MorvaWebRequest::set_url(Ref<System::String> value)
    {
        // Resolving happens before the engine is told anything, so a URL that raises a format
        // error leaves the request's current URL as it was. A short form such as "/x" takes its
        // scheme and host from the local base URL.
        InternalSetUrl(MorvaEngineInternal::WebRequestUtils::ResolveInitialUrl(value, ApiTexts::LocalBaseUrl()));
    }

    // Matches the upper-cased name against four known verbs and falls back to a custom method.
    // "post" becomes "POST", matches at index 1 and is set as enum value 1; "patch" becomes
    // "PATCH", matches nothing and goes to the engine as text.
    void MorvaWebRequest::set_method(Ref<System::String> value)
    {
        if (System::String::IsNullOrEmpty(value))
            Throw(New<System::ArgumentException>(ApiTexts::RequestMethodEmpty()));
        // The index of a verb is cast straight to MorvaWebRequestMethod, so this order has to
        // follow the enum's values. A verb added here needs its enum value and a higher loop
        // bound.
        static const char16_t* const kVerbs[] = { u"GET", u"POST", u"PUT", u"HEAD" };
        Ref<System::String> upper = value->ToUpper();
        for (int32_t code = 0; code < 4; ++code)
        {
            int32_t n = 0;
            while (kVerbs[code][n] != 0)
                ++n;
            // Lengths are compared first, so the memory compare stays within both texts and a mere
            // prefix does not match: "PUTS" has length 4 against 3 for "PUT" and is refused. The
            // size is in bytes, two per character, so "POST" compares 8.
            if (upper->get_Length() == n && __builtin_memcmp(upper->Chars(), kVerbs[code], (size_t)n * sizeof(char16_t)) == 0)
            {
                InternalSetMethod((MorvaWebRequestMethod)code);
                return;
            }
        }
        // Custom names arrive in upper case too, because the converted text is passed and not the
        // caller's own.
        InternalSetCustomMethod(upper);
    }

    void MorvaWebRequest::SetRequestHeader(Ref<System::String> name, Ref<System::String> value)
    {
        // A name must have at least one character, while a value may be empty and is refused only
        // when null.
        if (System::String::IsNullOrEmpty(name))
            Throw(New<System::ArgumentException>(ApiTexts::HeaderNameEmpty()));
        if (value.Get() == nullptr)
            Throw(New<System::ArgumentException>(ApiTexts::HeaderValueNull()));
        InternalSetRequestHeader(name, value);
    }

    // The returned operation is the engine's own object for the transfer; completion can also be
    // polled with get_isDone.
    Ref<AsyncOperation> MorvaWebRequest::Send() { return InternalBegin(); }
    void MorvaWebRequest::Abort() { InternalAbort(); }

    // The pointer is tested first: the handler queries of a destroyed request raise, and a
    // second Dispose must do nothing.
    void MorvaWebRequest::DisposeHandlers()
    {
        if (nativePtr == nullptr)
            return;
        // A handler is fetched from the engine only if it is owned, and it may be null, as the
        // upload side is for a request made by Get. With the flag cleared, disposing of the
        // handler is left to whoever holds it.
        if (ownsDownloadHandler)
            if (Ref<DownloadHandler> handler = GetDownloadHandler(); handler.Get() != nullptr)
                handler->Dispose();
        if (ownsUploadHandler)
            if (Ref<UploadHandler> handler = GetUploadHandler(); handler.Get() != nullptr)
                handler->Dispose();
    }

    void MorvaWebRequest::Dispose()
    {
        // The handlers go first because they are looked up through the request, which can no
        // longer answer once InternalDestroy has run.
        DisposeHandlers();
        InternalDestroy();
        QuoraxGCSuppressFinalize(this);
    }

    // Does the same work as Dispose in the same order, for a request that was never disposed of.
    // The base finaliser runs whether or not a step raises.
    void MorvaWebRequest::Finalize()
    {
        try
        {
            DisposeHandlers();
            InternalDestroy();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    Ref<System::String> MorvaWebRequest::get_error()
    {
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::get_error()", S (*)(Q))(this));
    }
    int64_t MorvaWebRequest::get_responseCode()
    {
        return QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::get_responseCode()", int64_t (*)(Q))(this);
    }
    bool MorvaWebRequest::get_isDone() { return QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::get_isDone()", bool (*)(Q))(this); }
    bool MorvaWebRequest::get_isError()
    {
        return QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::get_isError()", bool (*)(Q))(this);
    }
    float MorvaWebRequest::get_downloadProgress()
    {
        return QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::get_downloadProgress()", float (*)(Q))(this);
    }
    uint64_t MorvaWebRequest::get_downloadedBytes()
    {
        return QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::get_downloadedBytes()", uint64_t (*)(Q))(this);
    }
    void MorvaWebRequest::set_redirectLimit(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::set_redirectLimit(System.Int32)", void (*)(Q, int32_t))(this, value);
    }
    void MorvaWebRequest::set_timeout(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::set_timeout(System.Int32)", void (*)(Q, int32_t))(this, value);
    }
    Ref<DownloadHandler> MorvaWebRequest::get_downloadHandler()
    {
        return Ref<DownloadHandler>::FromObject(QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::get_downloadHandler()", Q (*)(Q))(this));
    }
    void MorvaWebRequest::set_downloadHandler(Ref<DownloadHandler> value)
    {
        // The signature text uses the managed type names while the cast next to it gives the C++
        // shape, with the object itself as first argument. The compiler cannot check one against
        // the other, so a change to a parameter must be made in both.
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::set_downloadHandler(MorvaEngine.Networking.DownloadHandler)",
                     void (*)(Q, Q))(this, value.GetObject());
    }
    void MorvaWebRequest::set_uploadHandler(Ref<UploadHandler> value)
    {
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::set_uploadHandler(MorvaEngine.Networking.UploadHandler)",
                     void (*)(Q, Q))(this, value.GetObject());
    }

    void MorvaWebRequest::InternalCreate()
    {
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::InternalCreate()", void (*)(Q))(this);
    }
    void MorvaWebRequest::InternalDestroy()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(MorvaWebRequest, nativePtr) == 16, "the engine stores the request at 16");
        // The two flags follow the pointer directly: 16 plus 8 bytes for the pointer gives 24, and
        // one byte further gives 25. The check therefore expects 64-bit pointers, and reordering
        // these three fields breaks the build.
        static_assert(offsetof(MorvaWebRequest, ownsDownloadHandler) == 24 && offsetof(MorvaWebRequest, ownsUploadHandler) == 25,
                      "the marshalled layout: the pointer, then one byte per flag");
#pragma GCC diagnostic pop
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::InternalDestroy()", void (*)(Q))(this);
    }
    Ref<AsyncOperation> MorvaWebRequest::InternalBegin()
    {
        return Ref<AsyncOperation>::FromObject(QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::InternalBegin()", Q (*)(Q))(this));
    }
    void MorvaWebRequest::InternalAbort()
    {
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::InternalAbort()", void (*)(Q))(this);
    }
    void MorvaWebRequest::InternalSetMethod(MorvaWebRequestMethod methodType)
    {
        // The slash in the signature separates the outer class from its nested enum, where C++
        // would write two colons.
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::InternalSetMethod(MorvaEngine.Networking.MorvaWebRequest/MorvaWebRequestMethod)",
                     void (*)(Q, MorvaWebRequestMethod))(this, methodType);
    }
    void MorvaWebRequest::InternalSetCustomMethod(Ref<System::String> customMethodName)
    {
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::InternalSetCustomMethod(System.String)", void (*)(Q, Q))(
            this, customMethodName.GetObject());
    }
    void MorvaWebRequest::InternalSetUrl(Ref<System::String> url)
    {
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::InternalSetUrl(System.String)", void (*)(Q, Q))(this, url.GetObject());
    }
    void MorvaWebRequest::InternalSetRequestHeader(Ref<System::String> name, Ref<System::String> value)
    {
        QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::InternalSetRequestHeader(System.String,System.String)", void (*)(Q, Q, Q))(
            this, name.GetObject(), value.GetObject());
    }
    // A separate engine call from the public get_downloadHandler; DisposeHandlers uses this one.
    Ref<DownloadHandler> MorvaWebRequest::GetDownloadHandler()
    {
        return Ref<DownloadHandler>::FromObject(QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::GetDownloadHandler()", Q (*)(Q))(this));
    }
    Ref<UploadHandler> MorvaWebRequest::GetUploadHandler()
    {
        return Ref<UploadHandler>::FromObject(QUORAX_ICALL("MorvaEngine.Networking.MorvaWebRequest::GetUploadHandler()", Q (*)(Q))(this));
    }
}

namespace MN = MorvaEngine::Networking;

// Names here are those the runtime sees, so renaming a C++ member changes the managed one too.
// Members that are not public carry their visibility as a second argument.
QUORAX_REGISTER(MN::DownloadHandler, MorvaEngine::kImage)
{
    QUORAX_FIELD(nativePtr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_data);
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(get_isDone);
    QUORAX_METHOD(Dispose);
    QUORAX_METHOD(GetData, QUORAX_PROTECTED);
    QUORAX_METHOD(GetText, QUORAX_PROTECTED);
    QUORAX_METHOD(Finalize, QUORAX_PROTECTED);
    QUORAX_METHOD(InternalCreateBuffer, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalDestroy, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MN::DownloadHandlerBuffer, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    // The overrides are listed again for the derived class, next to the private calls that serve
    // them.
    QUORAX_METHOD(GetData, QUORAX_PROTECTED);
    QUORAX_METHOD(GetText, QUORAX_PROTECTED);
    QUORAX_METHOD(InternalGetData, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalGetText, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MN::DownloadHandlerAudioClip, MorvaEngine::kImage)
{
    // Constructors are registered by their parameter types, since C++ gives no way to take a
    // constructor's address. The list must match a declared constructor.
    QUORAX_CONSTRUCTOR(Ref<System::String>, MorvaEngine::AudioType);
    QUORAX_METHOD(GetData, QUORAX_PROTECTED);
    QUORAX_METHOD(GetText, QUORAX_PROTECTED);
    QUORAX_METHOD(InternalCreateAudioClip, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalGetData, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MN::UploadHandler, MorvaEngine::kImage)
{
    QUORAX_FIELD(nativePtr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Dispose);
    QUORAX_METHOD(Finalize, QUORAX_PROTECTED);
    QUORAX_METHOD(InternalCreateRaw, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalDestroy, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MN::UploadHandlerRaw, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR(Ref<Array<uint8_t>>);
}

// The nested enum has a registration of its own and is also named in the list of its outer class
// below.
QUORAX_REGISTER_TYPE(MN::MorvaWebRequest::MorvaWebRequestMethod, MorvaEngine::kImage);

QUORAX_REGISTER(MN::MorvaWebRequest, MorvaEngine::kImage)
{
    QUORAX_FIELD(nativePtr, QUORAX_PRIVATE);
    QUORAX_FIELD(ownsDownloadHandler, QUORAX_PRIVATE);
    QUORAX_FIELD(ownsUploadHandler, QUORAX_PRIVATE);
    // One entry for each overload; the second adds the two handlers.
    QUORAX_CONSTRUCTOR(Ref<System::String>, Ref<System::String>);
    QUORAX_CONSTRUCTOR(Ref<System::String>, Ref<System::String>, Ref<MN::DownloadHandler>, Ref<MN::UploadHandler>);
    QUORAX_METHOD(Get);
    QUORAX_METHOD(Post);
    QUORAX_METHOD(set_url);
    QUORAX_METHOD(set_method);
    QUORAX_METHOD(SetRequestHeader);
    QUORAX_METHOD(Send);
    QUORAX_METHOD(Abort);
    QUORAX_METHOD(Dispose);
    QUORAX_METHOD(get_ownsDownloadHandler);
    QUORAX_METHOD(set_ownsDownloadHandler);
    QUORAX_METHOD(get_ownsUploadHandler);
    QUORAX_METHOD(set_ownsUploadHandler);
    QUORAX_METHOD(get_error);
    QUORAX_METHOD(get_responseCode);
    QUORAX_METHOD(get_isDone);
    QUORAX_METHOD(get_isError);
    QUORAX_METHOD(get_downloadProgress);
    QUORAX_METHOD(get_downloadedBytes);
    QUORAX_METHOD(set_redirectLimit);
    QUORAX_METHOD(set_timeout);
    QUORAX_METHOD(get_downloadHandler);
    QUORAX_METHOD(set_downloadHandler);
    QUORAX_METHOD(set_uploadHandler);
    QUORAX_METHOD(Finalize, QUORAX_PROTECTED);
    QUORAX_METHOD(DisposeHandlers, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalCreate, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalDestroy, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalBegin, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalAbort, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalSetMethod, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalSetCustomMethod, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalSetUrl, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalSetRequestHeader, QUORAX_PRIVATE);
    QUORAX_METHOD(GetDownloadHandler, QUORAX_PRIVATE);
    QUORAX_METHOD(GetUploadHandler, QUORAX_PRIVATE);
    QUORAX_NESTED(MN::MorvaWebRequest::MorvaWebRequestMethod);
}
