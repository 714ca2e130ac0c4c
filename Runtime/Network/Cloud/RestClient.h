#pragma once
// [SECTION] The cloud services' REST layer: one request at a time over the legacy download
// object WWW, polled once per frame, its outcome handed to a downloader.
//
//   WWWRestClient client;  RestDownloader done;  client.SetDownloader(&done);
//   client.SetUrl(url);  client.SetPostData(body, size);  client.SetRequestHeader("A", "b");
//   client.Send();   ... each frame: client.Update();   // done.IsDone(), client.GetResponseCode()
//
// A request to an https URL stays on https: a redirect elsewhere fails it.
//
// Responses: the download's header text is split into lines (line feeds; a carriage return
// ending a line is dropped); a line "HTTP..." before any header, or the transport's
// "Status: HTTP..." header, is the status line (code = the leading number of its second
// blank-separated piece); every "name: value" line is stored under the name in upper case.
// An error text with a leading number gives that status; with no status from either, 0 when
// the download failed, else 200. 200-204 succeed (the body goes to OnData); anything else
// fails and the body is never passed on.
//
// Threads: a client and its downloader belong to one owner. The dispatcher prepares and sends
// on the cloud worker while no request of the client runs, and polls on the main thread; a
// downloader's listener is called on the thread that calls Update.

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <map>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystemEntry.h"

class WWW;

namespace MorvaEngine
{
namespace CloudWebService
{
    // Names ordered byte-wise, case-sensitive; setting a present name replaces its value.
    typedef std::map<core::string, core::string> WWWRestHeaderMap;

    class RestDownloader;

    class IRestDownloaderListener
    {
    public:
        virtual void OnDownloadFinished(RestDownloader& downloader) = 0;
        virtual ~IRestDownloaderListener() {}
    };

    class RestDownloader
    {
    public:
        explicit RestDownloader(IRestDownloaderListener* listener = nullptr) : m_Listener(listener) {}
        virtual ~RestDownloader() {}

        // The bytes accepted; the base takes and discards all.
        virtual size_t OnData(const void* bytes, size_t size);
        virtual void OnSuccess();
        virtual void OnFailure();
        virtual bool IsDone() const { return m_Done; }
        virtual bool HasFailed() const { return m_Failed; }
        virtual void Reset() { m_Done = m_Failed = false; }

        void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

    protected:
        bool m_Done = false;
        bool m_Failed = false;
        IRestDownloaderListener* m_Listener;
    };

    // Writes the body of a good response to a file.
    class RestFileDownloader : public RestDownloader
    {
    public:
        explicit RestFileDownloader(IRestDownloaderListener* listener = nullptr);
        ~RestFileDownloader() override;

        // Creates the parent folders and an empty file when missing; false when either fails.
        virtual bool SetTargetFile(const char* path);

        size_t OnData(const void* bytes, size_t size) override;
        void OnSuccess() override;
        void OnFailure() override;

        uint64_t GetBytesWritten() const { return m_BytesWritten; }
        bool HasWriteError() const { return m_WriteError; }

    protected:
        void CloseTarget();

        bool m_TargetReady = false;
        bool m_FileOpen = false;
        bool m_WriteError = false;
        core::string m_TargetPath;
        FileSystemEntry m_Entry;
        FileAccessor m_File;
        uint64_t m_BytesWritten = 0;
    };

    class IRestClient
    {
    public:
        virtual void SetUrl(const char* url) = 0;
        // The bytes are not copied: they stay alive until the request ended.
        virtual void SetPostData(const void* bytes, uint64_t length) = 0;
        virtual void Reset() = 0;
        virtual bool Fetch() = 0;
        virtual bool Send() = 0;
        virtual bool IsDone() = 0;
        virtual void Abort() = 0;
        virtual bool IsReady() = 0;
        virtual void Update() = 0;
        virtual int32_t GetResponseCode() = 0;
        virtual void SetDownloader(RestDownloader* downloader) = 0;
        virtual void SetRequestHeader(const char* name, const char* value) = 0;
        virtual const char* GetRequestHeader(const char* name) = 0;
        virtual const char* GetResponseHeader(const char* name) = 0;
        virtual ~IRestClient() {}
        virtual WWWRestHeaderMap& GetRequestHeaders() = 0;
        virtual const WWWRestHeaderMap& GetResponseHeaders() = 0;
    };

    template<class HeaderMap>
    class RestClient : public IRestClient
    {
    public:
        RestClient() : m_Url(kMemCloudService) {}

        void SetUrl(const char* url) override { m_Url = url != nullptr ? url : ""; }
        void SetPostData(const void* bytes, uint64_t length) override
        {
            m_PostData = bytes;
            m_PostLength = length;
        }
        bool IsReady() override { return false; }
        void Update() override {}
        void SetDownloader(RestDownloader* downloader) override { m_Downloader = downloader; }
        void SetRequestHeader(const char* name, const char* value) override
        {
            GetRequestHeaders()[core::string(name, kMemCloudService)] = core::string(value, kMemCloudService);
        }
        const char* GetRequestHeader(const char* name) override
        {
            const HeaderMap& map = GetRequestHeaders();
            typename HeaderMap::const_iterator found = map.find(core::string(name, kMemTempAlloc));
            return found != map.end() ? found->second.c_str() : nullptr;
        }
        const char* GetResponseHeader(const char* name) override;

        const core::string& GetUrl() const { return m_Url; }
        RestDownloader* GetDownloader() const { return m_Downloader; }

    protected:
        core::string m_Url;
        const void* m_PostData = nullptr;
        uint64_t m_PostLength = 0;
        RestDownloader* m_Downloader = nullptr;
    };

    class WWWRestClient : public RestClient<WWWRestHeaderMap>
    {
    public:
        enum ParseState : int32_t { kNotParsed = 0, kSucceeded = 1, kFailed = 2 };

        WWWRestClient() = default;
        ~WWWRestClient() override;
        WWWRestClient(const WWWRestClient&) = delete;
        WWWRestClient& operator=(const WWWRestClient&) = delete;

        void Reset() override;
        bool Fetch() override { return Send(); }
        // Drops a running request and starts a new one; false when none could be made.
        bool Send() override;
        bool IsDone() override;
        void Abort() override {}
        bool IsReady() override { return true; }
        void Update() override;
        int32_t GetResponseCode() override;
        WWWRestHeaderMap& GetRequestHeaders() override { return m_RequestHeaders; }
        const WWWRestHeaderMap& GetResponseHeaders() override;

        bool HasRequest() const { return m_Request.load(std::memory_order_acquire) != nullptr; }

        // Where requests come from (tests): null restores WWW::Create.
        typedef WWW* (*RequestFactory)(const char* url, const void* body, int64_t bodyLength, const WWWRestHeaderMap& headers);
        static void SetRequestFactory(RequestFactory factory);

    private:
        void ParseResponse(bool evenIfRunning);
        void ReleaseRequest();

        // Set by Send on the cloud worker, polled by Update on the main thread.
        std::atomic<WWW*> m_Request{nullptr};
        int32_t m_StatusCode = 0;
        int32_t m_State = kNotParsed;
        WWWRestHeaderMap m_RequestHeaders;
        WWWRestHeaderMap m_ResponseHeaders;
    };

    // One file download with its own client: the service handler's download queue.
    template<class Client, class HeaderMap>
    class WebFileDownloader : public RestFileDownloader
    {
    public:
        WebFileDownloader() : RestFileDownloader(nullptr), entityTag(kMemCloudService), fileName(kMemCloudService), body(kMemCloudService) {}

        bool SetTargetFile(const char* path) override
        {
            fileName = path;
            return RestFileDownloader::SetTargetFile(path);
        }

        Client client;
        core::string entityTag;
        bool changed = false;
        core::string fileName;
        core::string body;
    };

    // Upper-cases ASCII a-z.
    core::string ToUpperAscii(const core::string& text);

    template<class HeaderMap>
    const char* RestClient<HeaderMap>::GetResponseHeader(const char* name)
    {
        const HeaderMap& map = GetResponseHeaders();
        core::string key(name, kMemTempAlloc);
        typename HeaderMap::const_iterator found = map.find(key);
        if (found == map.end())
            found = map.find(ToUpperAscii(key));
        return found != map.end() ? found->second.c_str() : nullptr;
    }
}
}
