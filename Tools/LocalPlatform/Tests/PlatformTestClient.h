#pragma once
// [SECTION] A client of the local platform for its tests, speaking the wire as the client
// does: HTTPS through libcurl (verification on, trusting the platform's CA file), gate frames
// posted as the client posts them, and game frames over a plain socket. Independent of the
// platform's own code but for the loopback server's frame encoding, which both ends share.
// curl_global_init is the test program's (its main).

#include <curl/curl.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace platform_test_client
{
    inline constexpr const char kFrameSalt[] = "orlavo.frame.salt.v9";

    inline double Seconds()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
    }

    inline std::string ReadWholeFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    inline std::string MakeTempFolder()
    {
        char path[] = "/tmp/morva_local_platform_hall_XXXXXX";
        return mkdtemp(path) != nullptr ? std::string(path) : std::string();
    }

    inline size_t CollectBody(char* data, size_t size, size_t count, void* out)
    {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    }

    struct Http
    {
        CURLcode code = CURLE_OK;
        long status = 0;
        std::string body;
    };

    inline constexpr long kFetchSeconds = 20;

    // One request with verification on; a form makes it a POST.
    inline Http Fetch(const std::string& url, const std::string& caFile, const std::string* form = nullptr, long timeoutSeconds = kFetchSeconds)
    {
        Http answer;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Paths go as written ("/avatars/../x" is not folded away before it is sent).
        curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
        if (form != nullptr)
            curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, form->c_str());
        answer.code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_easy_cleanup(curl);
        return answer;
    }

    inline std::string UrlEscape(const std::string& text)
    {
        char* escaped = curl_easy_escape(nullptr, text.data(), (int)text.size());
        const std::string out = escaped;
        curl_free(escaped);
        return out;
    }

    // A JSON string value, escaped.
    inline std::string JsonText(const std::string& text)
    {
        JsonStringBuffer buffer;
        JsonCompactWriter w(buffer);
        w.String(text.data(), (rapidjson::SizeType)text.size());
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    struct Reply
    {
        Http http;
        bool isFrame = false;
        loopback::Frame frame;
        bool hasArgs = false;
        std::vector<int> args;
        std::vector<std::string> texts;
    };

    inline Reply ReadGateReply(const Http& http)
    {
        Reply reply;
        reply.http = http;
        reply.isFrame = loopback::DecodeTextFrame(http.body, kFrameSalt, &reply.frame);
        if (!reply.isFrame)
            return reply;
        JsonDocument header;
        header.Parse(reply.frame.headerJson.c_str());
        if (header.IsObject() && header.HasMember("Args") && header["Args"].IsArray())
        {
            reply.hasArgs = true;
            for (const auto& a : header["Args"].GetArray())
                reply.args.push_back(a.GetInt());
        }
        if (header.IsObject() && header.HasMember("Texts") && header["Texts"].IsArray())
            for (const auto& t : header["Texts"].GetArray())
                reply.texts.push_back(t.GetString());
        return reply;
    }

    // A frame posted to the web host's gate; headerMembers go into its header as they stand.
    inline Reply PostFrame(const std::string& web, const std::string& caFile, int msgId, const std::string& body, const std::string& headerMembers)
    {
        loopback::FrameSpec spec(msgId, body, headerMembers);
        const std::string form = "data=" + UrlEscape(loopback::Base64(loopback::BuildTextFrame(spec, kFrameSalt)));
        return ReadGateReply(Fetch(web + "/service/gate", caFile, &form));
    }

    // A gzip stream inflated by zlib; false when it does not inflate whole.
    inline bool Gunzip(const std::string& packed, std::string* out)
    {
        z_stream z = {};
        if (inflateInit2(&z, 15 + 16) != Z_OK)
            return false;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        z.avail_in = (uInt)packed.size();
        int status = Z_OK;
        char chunk[4096];
        while (status == Z_OK)
        {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof(chunk);
            status = inflate(&z, Z_NO_FLUSH);
            out->append(chunk, sizeof(chunk) - z.avail_out);
        }
        inflateEnd(&z);
        return status == Z_STREAM_END;
    }

    // A connection to the game server.
    struct GameConnection
    {
        int fd = -1;
        std::vector<uint8_t> pending;

        explicit GameConnection(int port) : fd(loopback::ConnectLoopback(port)) {}
        ~GameConnection()
        {
            if (fd >= 0)
                close(fd);
        }
        GameConnection(const GameConnection&) = delete;
        GameConnection& operator=(const GameConnection&) = delete;

        bool Send(int msgId, const std::string& body, const std::string& headerMembers = std::string())
        {
            loopback::ServerOptions binary;
            const std::vector<uint8_t> bytes = loopback::EncodeFrame(loopback::FrameSpec(msgId, body, headerMembers), binary);
            return write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
        }

        // The next frame, or msgId 0 when none came in time (closed: *closed set).
        loopback::Frame Next(int timeoutMs, bool* closed = nullptr)
        {
            loopback::Frame frame;
            const double end = Seconds() + timeoutMs / 1000.0;
            for (;;)
            {
                if (pending.size() >= 16)
                {
                    const uint32_t length = (uint32_t)pending[3] << 24 | (uint32_t)pending[4] << 16 | (uint32_t)pending[5] << 8 | pending[6];
                    if (pending.size() >= 16 + length)
                    {
                        std::string text(pending.begin() + 16, pending.begin() + 16 + length);
                        const bool compressed = pending[1] == 1;  // the server gzips long frames
                        pending.erase(pending.begin(), pending.begin() + 16 + length);
                        std::string inflated;
                        if (compressed && Gunzip(text, &inflated))
                            text = inflated;
                        loopback::DecodeTextFrame(text, kFrameSalt, &frame);
                        return frame;
                    }
                }
                if (Seconds() >= end)
                    return frame;
                pollfd p = {fd, POLLIN, 0};
                if (poll(&p, 1, 20) != 1)
                    continue;
                uint8_t chunk[4096];
                const ssize_t n = read(fd, chunk, sizeof(chunk));
                if (n <= 0)
                {
                    if (closed != nullptr)
                        *closed = true;
                    return frame;
                }
                pending.insert(pending.end(), chunk, chunk + n);
            }
        }
    };
}
