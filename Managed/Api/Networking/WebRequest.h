#pragma once
// [SECTION] The web requests of the API (namespace MorvaEngine.Networking): MorvaWebRequest,
// the download handlers (the response body: DownloadHandlerBuffer, DownloadHandlerAudioClip)
// and the upload handlers (the request body: UploadHandlerRaw). Each is a handle on a native
// object of the engine's web-request subsystem, reached through internal calls; the managed
// side adds the factories, the verb mapping, the header checks and the ownership rules.
//   Ref<MorvaWebRequest> request = MorvaWebRequest::Get(url);
//   Ref<AsyncOperation> sending = request->Send();        // a coroutine can wait on it
//   ... request->get_downloadHandler()->get_text() ...
//   request->Dispose();                                   // frees the handlers it owns
// Ownership: a new request owns its handlers (both flags true); disposing or finalising it
// destroys the handlers the native request holds at that moment, unless the flag was
// cleared. A second Dispose finds no native object and does nothing. Main thread only.

#include "Managed/Api/Audio/Audio.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace MorvaEngine
{
    class AsyncOperation;
    class WWWForm;
}

namespace MorvaEngine::Networking
{
    // [SECTION] Download handlers
    class DownloadHandler : public System::Object
    {
        QUORAX_CLASS(DownloadHandler, "MorvaEngine.Networking", "DownloadHandler", System::Object, System::IDisposable)

    public:
        using Bytes = Array<uint8_t>;

        Ref<Bytes> get_data() { return GetData(); }
        Ref<System::String> get_text() { return GetText(); }
        bool get_isDone();
        void Dispose();  // destroys the native handler; no finaliser runs afterwards

        void* GetNativePtr() const { return nativePtr; }

    protected:
        virtual Ref<Bytes> GetData();          // null
        // GetData as UTF-8; no data or none at all gives the empty-body text.
        virtual Ref<System::String> GetText();
        void Finalize() override;              // InternalDestroy, then the base finaliser (also when it raises)
        void InternalCreateBuffer();
        void InternalDestroy();

    private:
        void* nativePtr;  // 16: the native handler; zero once destroyed
    };

    class DownloadHandlerBuffer final : public DownloadHandler
    {
        QUORAX_CLASS(DownloadHandlerBuffer, "MorvaEngine.Networking", "DownloadHandlerBuffer", DownloadHandler)

    public:
        DownloadHandlerBuffer();

    protected:
        Ref<Bytes> GetData() override;             // a copy; empty when nothing arrived
        Ref<System::String> GetText() override;    // decoded natively; "" when nothing arrived

    private:
        Ref<Bytes> InternalGetData();
        Ref<System::String> InternalGetText();
    };

    class DownloadHandlerAudioClip final : public DownloadHandler
    {
        QUORAX_CLASS(DownloadHandlerAudioClip, "MorvaEngine.Networking", "DownloadHandlerAudioClip", DownloadHandler)

    public:
        DownloadHandlerAudioClip(Ref<System::String> url, AudioType audioType);

    protected:
        Ref<Bytes> GetData() override;
        Ref<System::String> GetText() override;  // NotSupportedException: audio has no text form

    private:
        void InternalCreateAudioClip(Ref<System::String> url, AudioType audioType);
        Ref<Bytes> InternalGetData();
    };

    // [SECTION] Upload handlers
    class UploadHandler : public System::Object
    {
        QUORAX_CLASS(UploadHandler, "MorvaEngine.Networking", "UploadHandler", System::Object, System::IDisposable)

    public:
        void Dispose();

        void* GetNativePtr() const { return nativePtr; }

    protected:
        void Finalize() override;
        // Null data: an empty body; ArgumentException for data of length 0 (engine).
        void InternalCreateRaw(Ref<Array<uint8_t>> data);
        void InternalDestroy();

    private:
        void* nativePtr;  // 16
    };

    class UploadHandlerRaw final : public UploadHandler
    {
        QUORAX_CLASS(UploadHandlerRaw, "MorvaEngine.Networking", "UploadHandlerRaw", UploadHandler)

    public:
        explicit UploadHandlerRaw(Ref<Array<uint8_t>> data);  // null: an empty body
    };

    // [SECTION] MorvaWebRequest
    class MorvaWebRequest final : public System::Object
    {
        QUORAX_CLASS(MorvaWebRequest, "MorvaEngine.Networking", "MorvaWebRequest", System::Object, System::IDisposable)

    public:
        // The verb codes the native transport reads; 4 sends the custom text.
        enum class MorvaWebRequestMethod : int32_t
        {
            Get = 0,
            Post = 1,
            Put = 2,
            Head = 3,
            Custom = 4,
        };
        friend QUORAX_ENUM(MorvaWebRequestMethod, "MorvaEngine.Networking", "MorvaWebRequestMethod")

        MorvaWebRequest(Ref<System::String> url, Ref<System::String> method);
        MorvaWebRequest(Ref<System::String> url, Ref<System::String> method, Ref<DownloadHandler> downloadHandler,
                        Ref<UploadHandler> uploadHandler);

        // GET with a buffer download handler and no upload handler.
        static Ref<MorvaWebRequest> Get(Ref<System::String> url);
        // POST of the form's body (none, or an empty one: an empty raw body) with a buffer
        // download handler, then each of the form's headers.
        static Ref<MorvaWebRequest> Post(Ref<System::String> url, Ref<WWWForm> formData);

        // The URL WebRequestUtils.ResolveInitialUrl makes of value on the local base.
        void set_url(Ref<System::String> value);
        // Upper-cased; one of the four verbs by its code, anything else as a custom verb.
        // ArgumentException for null or "".
        void set_method(Ref<System::String> value);
        // ArgumentException for a null or empty name and for a null value; the engine checks
        // the characters and refuses the headers it sets itself.
        void SetRequestHeader(Ref<System::String> name, Ref<System::String> value);

        Ref<AsyncOperation> Send();
        void Abort();
        void Dispose();

        bool get_ownsDownloadHandler() const { return ownsDownloadHandler; }
        void set_ownsDownloadHandler(bool value) { ownsDownloadHandler = value; }
        bool get_ownsUploadHandler() const { return ownsUploadHandler; }
        void set_ownsUploadHandler(bool value) { ownsUploadHandler = value; }

        Ref<System::String> get_error();
        int64_t get_responseCode();
        bool get_isDone();
        bool get_isError();
        float get_downloadProgress();
        uint64_t get_downloadedBytes();
        void set_redirectLimit(int32_t value);
        void set_timeout(int32_t value);
        Ref<DownloadHandler> get_downloadHandler();
        void set_downloadHandler(Ref<DownloadHandler> value);
        void set_uploadHandler(Ref<UploadHandler> value);

        void* GetNativePtr() const { return nativePtr; }

    protected:
        void Finalize() override;  // DisposeHandlers and InternalDestroy, then the base finaliser

    private:
        void DisposeHandlers();
        void InternalCreate();
        void InternalDestroy();
        Ref<AsyncOperation> InternalBegin();
        void InternalAbort();
        void InternalSetMethod(MorvaWebRequestMethod methodType);
        void InternalSetCustomMethod(Ref<System::String> customMethodName);
        void InternalSetUrl(Ref<System::String> url);
        void InternalSetRequestHeader(Ref<System::String> name, Ref<System::String> value);
        Ref<DownloadHandler> GetDownloadHandler();
        Ref<UploadHandler> GetUploadHandler();

        void* nativePtr;  // 16: the native request; zero once destroyed
        bool ownsDownloadHandler;
        bool ownsUploadHandler;
    };
}
