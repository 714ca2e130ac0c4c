#include "Runtime/Network/Cloud/RestClient.h"

#include <string.h>
#include <strings.h>

#include <atomic>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Network/Cloud/DataBlock.h"
#include "Runtime/Network/WWW/WWW.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    namespace
    {
        int32_t LeadingStatus(const char* text)
        {
            int32_t value = 0;
            for (; *text >= '0' && *text <= '9'; ++text)
            {
                if (value > 100000000)
                    break;
                value = value * 10 + (*text - '0');
            }
            return value;
        }

        // The code of "HTTP/1.1 404 Reason": the second blank-separated piece's number; -1
        // when there is no second piece.
        int32_t StatusLineCode(const char* line, size_t length)
        {
            size_t at = 0;
            while (at < length && line[at] != ' ')
                ++at;
            while (at < length && line[at] == ' ')
                ++at;
            if (at >= length)
                return -1;
            core::string piece(line + at, length - at, kMemTempAlloc);
            return LeadingStatus(piece.c_str());
        }

        bool StartsWith(const char* text, size_t length, const char* prefix)
        {
            const size_t n = strlen(prefix);
            return length >= n && memcmp(text, prefix, n) == 0;
        }
    }

    core::string ToUpperAscii(const core::string& text)
    {
        core::string upper(text.c_str(), text.size(), kMemCloudService);
        for (size_t i = 0; i < upper.size(); ++i)
        {
            const char c = upper.c_str()[i];
            if (c >= 'a' && c <= 'z')
                upper[i] = (char)(c - 'a' + 'A');
        }
        return upper;
    }

    // [SECTION] Downloaders
    size_t RestDownloader::OnData(const void*, size_t size)
    {
        return size;
    }

    void RestDownloader::OnSuccess()
    {
        m_Done = true;
        m_Failed = false;
        if (m_Listener != nullptr)
            m_Listener->OnDownloadFinished(*this);
    }

    void RestDownloader::OnFailure()
    {
        m_Done = true;
        m_Failed = true;
        if (m_Listener != nullptr)
            m_Listener->OnDownloadFinished(*this);
    }

    RestFileDownloader::RestFileDownloader(IRestDownloaderListener* listener)
        : RestDownloader(listener), m_TargetPath(kMemCloudService)
    {
    }

    RestFileDownloader::~RestFileDownloader()
    {
        CloseTarget();
    }

    void RestFileDownloader::CloseTarget()
    {
        if (m_TargetReady && m_FileOpen)
        {
            m_File.Close();
            m_FileOpen = false;
        }
    }

    bool RestFileDownloader::SetTargetFile(const char* path)
    {
        CloseTarget();
        m_BytesWritten = 0;
        m_WriteError = false;
        m_TargetPath = path;
        const char* slash = strrchr(path, '/');
        if (slash != nullptr && slash != path)
        {
            core::string parent(path, (size_t)(slash - path), kMemCloudService);
            if (!CreateDirectoryRecursive(parent.c_str()))
                return false;
        }
        FileSystemEntry entry(path);
        if (entry.Exists() ? entry.IsDirectory() : !entry.CreateAsFile())
            return false;
        m_TargetReady = true;
        return true;
    }

    size_t RestFileDownloader::OnData(const void* bytes, size_t size)
    {
        if (m_WriteError)
            return 0;
        if (!m_FileOpen)
        {
            m_Entry.Set(m_TargetPath.c_str());
            m_Entry.SetFileFlags(kCloudFileFlagsMask, kCloudFileFlags);
            if (!m_File.Open(m_Entry, kFileOpenWrite))
            {
                m_WriteError = true;
                return 0;
            }
            m_FileOpen = true;
        }
        uint64_t written = 0;
        if (size != 0 && !m_File.Write(size, bytes, &written))
            m_WriteError = true;
        m_BytesWritten += written;
        return (size_t)written;
    }

    void RestFileDownloader::OnSuccess()
    {
        CloseTarget();
        RestDownloader::OnSuccess();
    }

    void RestFileDownloader::OnFailure()
    {
        CloseTarget();
        RestDownloader::OnFailure();
    }

    // [SECTION] WWWRestClient
    namespace
    {
        WWW* CreateWWW(const char* url, const void* body, int64_t bodyLength, const WWWRestHeaderMap& headers)
        {
            WWWHeaderMap sent;
            for (const auto& entry : headers)
                sent[entry.first] = entry.second;
            // The services' hosts are https only by their settings: a redirect may not leave it.
            const bool https = url != nullptr && strncasecmp(url, "https:", 6) == 0;
            return WWW::Create(url, body, bodyLength, sent, false, Hash128(), 0, https);
        }

        std::atomic<WWWRestClient::RequestFactory> g_RequestFactory{&CreateWWW};
    }

    void WWWRestClient::SetRequestFactory(RequestFactory factory)
    {
        g_RequestFactory.store(factory != nullptr ? factory : &CreateWWW);
    }

    WWWRestClient::~WWWRestClient()
    {
        ReleaseRequest();
    }

    void WWWRestClient::ReleaseRequest()
    {
        if (WWW* request = m_Request.exchange(nullptr, std::memory_order_acq_rel))
            request->Release();
    }

    void WWWRestClient::Reset()
    {
        m_StatusCode = 0;
        m_State = kNotParsed;
        m_ResponseHeaders.clear();
        ReleaseRequest();
        if (m_Downloader != nullptr)
            m_Downloader->Reset();
    }

    bool WWWRestClient::Send()
    {
        Reset();
        const int64_t length = m_PostData != nullptr ? (int64_t)m_PostLength : -1;
        WWW* request = g_RequestFactory.load()(m_Url.c_str(), m_PostData, length, m_RequestHeaders);
        m_Request.store(request, std::memory_order_release);
        return request != nullptr;
    }

    bool WWWRestClient::IsDone()
    {
        WWW* request = m_Request.load(std::memory_order_acquire);
        return request != nullptr && request->IsDone();
    }

    void WWWRestClient::ParseResponse(bool evenIfRunning)
    {
        WWW* request = m_Request.load(std::memory_order_acquire);
        if (request == nullptr || (!evenIfRunning && !request->IsDone()) || m_State != kNotParsed)
            return;
        const core::string text = request->GetResponseHeaders();
        m_ResponseHeaders.clear();
        int32_t status = 0;
        bool sawHeader = false;
        const char* at = text.c_str();
        const char* end = at + text.size();
        while (at < end)
        {
            const char* lineEnd = (const char*)memchr(at, '\n', (size_t)(end - at));
            if (lineEnd == nullptr)
                lineEnd = end;
            size_t length = (size_t)(lineEnd - at);
            if (length != 0 && at[length - 1] == '\r')
                --length;
            if (length != 0)
            {
                const char* separator = nullptr;
                for (size_t i = 0; i + 1 < length; ++i)
                    if (at[i] == ':' && at[i + 1] == ' ')
                    {
                        separator = at + i;
                        break;
                    }
                if (!sawHeader && StartsWith(at, length, "HTTP"))
                {
                    const int32_t code = StatusLineCode(at, length);
                    if (code >= 0)
                        status = code;
                }
                else if (separator != nullptr)
                {
                    core::string name(at, (size_t)(separator - at), kMemCloudService);
                    const char* value = separator + 2;
                    const size_t valueLength = length - (size_t)(value - at);
                    name = ToUpperAscii(name);
                    // The transport reports its status line as a header of its own.
                    if (name == "STATUS" && StartsWith(value, valueLength, "HTTP"))
                    {
                        const int32_t code = StatusLineCode(value, valueLength);
                        if (code >= 0)
                            status = code;
                    }
                    m_ResponseHeaders[name] = core::string(value, valueLength, kMemCloudService);
                    sawHeader = true;
                }
            }
            at = lineEnd + 1;
        }
        core::string error(kMemCloudService);
        if (request->GetError(error))
        {
            const int32_t code = LeadingStatus(error.c_str());
            if (code != 0 || status == 0)
                status = code;
        }
        else if (status == 0)
            status = 200;
        m_StatusCode = status;
        m_State = status >= 200 && status <= 204 ? kSucceeded : kFailed;
    }

    void WWWRestClient::Update()
    {
        WWW* request = m_Request.load(std::memory_order_acquire);
        if (m_Downloader == nullptr || request == nullptr)
            return;
        core::string error(kMemCloudService);
        if (!request->IsDone() && !request->GetError(error))
            return;
        // The transport may report its failure a moment before the download is done: the
        // status it received is read all the same.
        ParseResponse(true);
        RestDownloader* downloader = m_Downloader;
        if (m_State == kSucceeded)
        {
            dynamic_array<uint8_t> bytes(kMemCloudService);
            request->CopyData(bytes);
            downloader->OnData(bytes.data(), bytes.size());
            ReleaseRequest();
            downloader->OnSuccess();
        }
        else
        {
            ReleaseRequest();
            downloader->OnFailure();
        }
    }

    int32_t WWWRestClient::GetResponseCode()
    {
        ParseResponse(false);
        return m_StatusCode;
    }

    const WWWRestHeaderMap& WWWRestClient::GetResponseHeaders()
    {
        ParseResponse(false);
        return m_ResponseHeaders;
    }
}
}
