#include "Tools/HttpTestServer/HttpTestServer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <map>
#include <thread>

#include <openssl/err.h>
#include <zlib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace httptest
{
    namespace
    {
        typedef std::chrono::steady_clock Clock;

        bool EqualsNoCase(const std::string& a, const std::string& b)
        {
            return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
        }

        std::string Trim(const std::string& text)
        {
            size_t begin = 0, end = text.size();
            while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
                ++begin;
            while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
                --end;
            return text.substr(begin, end - begin);
        }

        const char* ReasonPhrase(int status)
        {
            switch (status)
            {
                case 200: return "OK";
                case 201: return "Created";
                case 204: return "No Content";
                case 301: return "Moved Permanently";
                case 302: return "Found";
                case 303: return "See Other";
                case 304: return "Not Modified";
                case 307: return "Temporary Redirect";
                case 308: return "Permanent Redirect";
                case 400: return "Bad Request";
                case 401: return "Unauthorized";
                case 403: return "Forbidden";
                case 404: return "Not Found";
                case 500: return "Internal Server Error";
                case 503: return "Service Unavailable";
                default: return "Status";
            }
        }

        std::string Base64(const std::string& bytes)
        {
            static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            std::string out;
            size_t i = 0;
            for (; i + 2 < bytes.size(); i += 3)
            {
                const uint32_t v = ((uint8_t)bytes[i] << 16) | ((uint8_t)bytes[i + 1] << 8) | (uint8_t)bytes[i + 2];
                out += kDigits[v >> 18], out += kDigits[(v >> 12) & 63], out += kDigits[(v >> 6) & 63], out += kDigits[v & 63];
            }
            if (i + 1 == bytes.size())
            {
                const uint32_t v = (uint8_t)bytes[i] << 16;
                out += kDigits[v >> 18], out += kDigits[(v >> 12) & 63], out += "==";
            }
            else if (i + 2 == bytes.size())
            {
                const uint32_t v = ((uint8_t)bytes[i] << 16) | ((uint8_t)bytes[i + 1] << 8);
                out += kDigits[v >> 18], out += kDigits[(v >> 12) & 63], out += kDigits[(v >> 6) & 63], out += '=';
            }
            return out;
        }

        int HexDigit(char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        }

        // Form and query encoding: '+' is a space, %XX a byte; a malformed escape stays as it is.
        std::string UrlDecode(const std::string& text)
        {
            std::string out;
            for (size_t i = 0; i < text.size(); ++i)
            {
                const int high = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
                const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
                if (low >= 0)
                {
                    out += (char)(high * 16 + low);
                    i += 2;
                }
                else
                    out += text[i] == '+' ? ' ' : text[i];
            }
            return out;
        }

        // The decoded value of the first "name=value" of an '&'-separated list.
        bool FindParameter(const std::string& list, const std::string& name, std::string* value)
        {
            for (size_t begin = 0; begin <= list.size();)
            {
                size_t end = list.find('&', begin);
                if (end == std::string::npos)
                    end = list.size();
                const std::string pair = list.substr(begin, end - begin);
                const size_t eq = pair.find('=');
                if (UrlDecode(pair.substr(0, eq)) == name)
                {
                    *value = eq == std::string::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
                    return true;
                }
                begin = end + 1;
            }
            return false;
        }

        // A key and a self-signed certificate for 127.0.0.1, usable as its own trust anchor.
        bool MakeCertificate(EVP_PKEY** keyOut, X509** certOut)
        {
            EVP_PKEY* key = EVP_EC_gen("P-256");
            X509* cert = X509_new();
            bool ok = key != nullptr && cert != nullptr;
            if (ok)
            {
                X509_set_version(cert, 2);
                ASN1_INTEGER_set(X509_get_serialNumber(cert), (long)(Clock::now().time_since_epoch().count() & 0x7fffffff));
                X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
                X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
                X509_set_pubkey(cert, key);
                X509_NAME* name = X509_get_subject_name(cert);
                X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char*)"127.0.0.1", -1, -1, 0);
                X509_set_issuer_name(cert, name);
                X509V3_CTX ctx;
                X509V3_set_ctx_nodb(&ctx);
                X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
                const char* const extensions[][2] = {
                    {"basicConstraints", "critical,CA:TRUE"},
                    {"keyUsage", "critical,digitalSignature,keyCertSign"},
                    {"subjectAltName", "IP:127.0.0.1"},
                };
                for (const auto& e : extensions)
                {
                    X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &ctx, e[0], e[1]);
                    ok = ok && ext != nullptr && X509_add_ext(cert, ext, -1) == 1;
                    X509_EXTENSION_free(ext);
                }
                ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
            }
            if (!ok)
            {
                EVP_PKEY_free(key);
                X509_free(cert);
                return false;
            }
            *keyOut = key;
            *certOut = cert;
            return true;
        }
    }

    std::string Request::Header(const std::string& name) const
    {
        for (const auto& h : headers)
            if (EqualsNoCase(h.first, name))
                return h.second;
        return std::string();
    }

    bool Request::QueryValue(const std::string& name, std::string* value) const { return FindParameter(query, name, value); }

    std::vector<FormField> Request::FormFields() const
    {
        std::vector<FormField> fields;
        for (size_t begin = 0; begin < body.size();)
        {
            size_t end = body.find('&', begin);
            if (end == std::string::npos)
                end = body.size();
            const std::string pair = body.substr(begin, end - begin);
            const size_t eq = pair.find('=');
            FormField field;
            field.name = UrlDecode(pair.substr(0, eq));
            field.bytes = eq == std::string::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
            field.text = FromCodePage936(field.bytes);
            fields.push_back(field);
            begin = end + 1;
        }
        return fields;
    }

    namespace
    {
        // from -> to; an input sequence without a form in the target becomes '?' and is
        // skipped (one byte, or a UTF-8 character whole).
        std::string Convert(const char* to, const char* from, const std::string& text, bool utf8Input)
        {
            iconv_t converter = iconv_open(to, from);
            if (converter == (iconv_t)-1)
                return text;
            std::string out(text.size() * 4 + 4, '\0');
            char* in = const_cast<char*>(text.data());
            size_t inLeft = text.size();
            char* cursor = out.data();
            size_t outLeft = out.size();
            while (inLeft > 0 && iconv(converter, &in, &inLeft, &cursor, &outLeft) == (size_t)-1 && outLeft > 0)
            {
                *cursor++ = '?';
                --outLeft;
                ++in;
                --inLeft;
                while (utf8Input && inLeft > 0 && ((unsigned char)*in & 0xC0) == 0x80)
                    ++in, --inLeft;
            }
            iconv_close(converter);
            out.resize(out.size() - outLeft);
            return out;
        }
    }

    std::string ToCodePage936(const std::string& utf8) { return Convert("CP936", "UTF-8", utf8, true); }

    std::string FromCodePage936(const std::string& bytes) { return Convert("UTF-8", "CP936", bytes, false); }

    GateAnswer GateAnswer::Reply(int32_t msgId, const std::string& body, const std::string& headerMembers)
    {
        GateAnswer a;
        a.kind = Kind::Frame;
        a.frame = loopback::FrameSpec(msgId, body, headerMembers);
        return a;
    }

    GateAnswer GateAnswer::Empty() { return Body(std::string()); }

    GateAnswer GateAnswer::Body(const std::string& text)
    {
        GateAnswer a;
        a.text = text;
        return a;
    }

    GateAnswer GateAnswer::Error(int status)
    {
        GateAnswer a;
        a.kind = Kind::Status;
        a.status = status;
        return a;
    }

    GateAnswer GateAnswer::Drop()
    {
        GateAnswer a;
        a.kind = Kind::Drop;
        return a;
    }

    Misbehaviour Misbehaviour::Status(int status)
    {
        Misbehaviour m;
        m.status = status;
        return m;
    }

    Misbehaviour Misbehaviour::Silent(int ms)
    {
        Misbehaviour m;
        m.silentMs = ms;
        return m;
    }

    Misbehaviour Misbehaviour::Stall(uint64_t afterBytes, int ms)
    {
        Misbehaviour m;
        m.stallAfterBytes = afterBytes;
        m.stallMs = ms;
        return m;
    }

    Misbehaviour Misbehaviour::Chunked()
    {
        Misbehaviour m;
        m.chunked = true;
        return m;
    }

    struct HttpTestServer::Impl
    {
        ServerOptions options;
        std::vector<Route> routes;
        std::vector<std::pair<std::string, std::string>> folders;  // URL prefix, folder
        std::map<std::string, Misbehaviour> misbehaviours;
        int listenFd = -1;
        int port = 0;
        SSL_CTX* sslContext = nullptr;
        std::string caFile;
        Clock::time_point deadline;

        std::atomic<bool> stopping{false};
        std::atomic<bool> finished{false};
        std::thread acceptThread;

        mutable std::mutex lock;
        mutable std::condition_variable changed;
        std::vector<Request> requests;
        size_t recordedTotal = 0;
        int accepted = 0;
        int active = 0;
        std::vector<int> connectionFds;
        std::vector<std::thread> connectionThreads;
        // Connections whose serving ended: the accept loop joins their threads a batch at a
        // time (by then long gone, so the join does not hold up the next accept), so a long
        // run of short connections does not keep a stack per connection.
        std::vector<std::thread::id> endedThreads;
        static constexpr size_t kEndedThreadsJoinedTogether = 32;

        bool hasGate = false;
        GateOptions gate;
        std::map<int32_t, std::vector<GateAnswer>> gateScripts;
        std::map<int32_t, size_t> gateAnswered;  // posts answered per id
        std::vector<loopback::Frame> gateFrames;
        GateHandler gateHandler;
        RouteHandler routeHandler;
        bool removeCaFile = false;

        std::atomic<bool> refusing{false};  // asked for
        bool refused = false;               // done by the accept loop (under the lock)
        bool relistenFailed = false;        // the last try to listen again failed (under the lock)
        std::atomic<bool> stalled{false};
        static constexpr int kFaultWaitMs = 5000;  // Refuse waits this long for the accept loop
        static constexpr int kListenBacklog = 128;

        bool ShouldEnd() const { return stopping.load() || (!options.untilStopped && Clock::now() >= deadline); }

        // Waits until fd is readable; false when the server ends first.
        bool WaitReadable(int fd, SSL* ssl)
        {
            while (!ShouldEnd())
            {
                if (ssl != nullptr && SSL_pending(ssl) > 0)
                    return true;
                pollfd p = {fd, POLLIN, 0};
                const int r = poll(&p, 1, 50);
                if (r > 0)
                    return true;
                if (r < 0 && errno != EINTR)
                    return false;
            }
            return false;
        }

        long Read(int fd, SSL* ssl, char* buffer, size_t size)
        {
            if (!WaitReadable(fd, ssl))
                return -1;
            if (ssl != nullptr)
            {
                const int n = SSL_read(ssl, buffer, (int)size);
                return n > 0 ? n : -1;
            }
            const ssize_t n = recv(fd, buffer, size, 0);
            return n > 0 ? (long)n : -1;
        }

        bool Write(int fd, SSL* ssl, const char* data, size_t size)
        {
            while (size > 0)
            {
                if (stopping.load())
                    return false;
                long n;
                if (ssl != nullptr)
                    n = SSL_write(ssl, data, (int)(size > (1u << 30) ? (1u << 30) : size));
                else
                    n = send(fd, data, size, MSG_NOSIGNAL);
                if (n <= 0)
                {
                    if (ssl == nullptr && n < 0 && errno == EINTR)
                        continue;
                    return false;
                }
                data += n;
                size -= (size_t)n;
            }
            return true;
        }

        bool FindRoute(const std::string& path, Route& out)
        {
            std::lock_guard<std::mutex> guard(lock);
            for (auto it = routes.rbegin(); it != routes.rend(); ++it)
                if (it->path == path)
                {
                    out = *it;
                    return true;
                }
            return false;
        }

        // A file of a served folder; the name must stay inside it.
        bool FolderRoute(const Request& request, const std::string& path, Route& out)
        {
            std::string file;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (request.method != "GET" && request.method != "HEAD")
                    return false;
                for (auto it = folders.rbegin(); it != folders.rend() && file.empty(); ++it)
                    if (path.size() > it->first.size() && path.compare(0, it->first.size(), it->first) == 0)
                    {
                        const std::string name = path.substr(it->first.size());
                        const std::string wrapped = "/" + name + "/";
                        if (wrapped.find("/../") != std::string::npos || wrapped.find("/./") != std::string::npos || name.find('\\') != std::string::npos ||
                            name.find('\0') != std::string::npos)
                            return false;
                        file = it->second + "/" + name;
                    }
            }
            if (file.empty())
                return false;
            std::ifstream in(file, std::ios::binary);
            if (!in)
                return false;
            std::ostringstream bytes;
            bytes << in.rdbuf();
            out = Route();
            out.path = path;
            out.headers = {{"Content-Type", "application/octet-stream"}};
            out.body = bytes.str();
            return true;
        }

        // Applies and counts the path's misbehaviour, if one is set.
        void Misbehave(const std::string& path, Route& route)
        {
            std::lock_guard<std::mutex> guard(lock);
            auto found = misbehaviours.find(path);
            if (found == misbehaviours.end() || found->second.times == 0)
                return;
            Misbehaviour& m = found->second;
            if (m.times > 0)
                --m.times;
            if (m.status != 0)
            {
                route.status = m.status;
                route.body.clear();
                route.generatedBytes = 0;
            }
            route.delayMs += m.silentMs;
            if (m.stallMs > 0)
            {
                route.stallAfterBytes = m.stallAfterBytes;
                route.stallMs = m.stallMs;
            }
            route.chunked = route.chunked || m.chunked;
        }

        // Waits in 10 ms steps; false when the server ends meanwhile.
        bool Pause(int ms)
        {
            for (int waited = 0; waited < ms; waited += 10)
            {
                if (ShouldEnd())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return true;
        }

        // The body as it stands, sized or chunked, with its stall.
        bool WriteBody(int fd, SSL* ssl, const Route& route)
        {
            const std::string& body = route.body;
            const size_t piece = std::max<size_t>(1, body.size() / 10);
            const size_t step = route.trickleMs > 0 ? piece : route.chunked ? 4096 : body.size();
            bool stalled = route.stallMs <= 0;
            for (size_t at = 0; at < body.size() || (route.chunked && at == body.size());)
            {
                size_t n = std::min(step, body.size() - at);
                const bool stallHere = !stalled && at <= route.stallAfterBytes && route.stallAfterBytes < at + n;
                if (stallHere)
                {
                    n = (size_t)route.stallAfterBytes - at;
                    stalled = true;
                }
                if (n > 0)
                {
                    if (route.chunked)
                    {
                        char size[32];
                        snprintf(size, sizeof size, "%zx\r\n", n);
                        if (!Write(fd, ssl, size, strlen(size)))
                            return false;
                    }
                    if (!Write(fd, ssl, body.data() + at, n) || (route.chunked && !Write(fd, ssl, "\r\n", 2)))
                        return false;
                    at += n;
                }
                if (stallHere && !Pause(route.stallMs))
                    return false;
                if (route.trickleMs > 0 && at < body.size() && !Pause(route.trickleMs / 10))
                    return false;
                if (at == body.size())
                    break;
            }
            return !route.chunked || Write(fd, ssl, "0\r\n\r\n", 5);
        }

        void Record(const Request& request)
        {
            std::lock_guard<std::mutex> guard(lock);
            if (requests.size() >= options.maxRecorded)
                requests.erase(requests.begin());
            requests.push_back(request);
            ++recordedTotal;
            changed.notify_all();
        }

        // The gate's post as a route: decoded, recorded, answered by its handler or script.
        bool GateRoute(const Request& request, const std::string& path, int connection, Route& out)
        {
            loopback::Frame frame;
            std::string salt;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (!hasGate || request.method != "POST" || path != gate.path)
                    return false;
                std::string frameText;
                if (!FindParameter(request.body, gate.field, &frameText) || !loopback::DecodeTextFrame(frameText, gate.salt, &frame))
                {
                    out.status = 400;
                    out.body = "not a frame";
                    return true;
                }
                frame.connection = connection;
                // Bounded like the requests: a server that runs until stopped drops the oldest.
                if (gateFrames.size() >= options.maxRecorded && !gateFrames.empty())
                    gateFrames.erase(gateFrames.begin(), gateFrames.begin() + (long)(gateFrames.size() / 2 + 1));
                gateFrames.push_back(frame);
                changed.notify_all();
                salt = gate.salt;
            }
            out.status = 200;
            out.headers = {{"Content-Type", "text/plain"}};
            GateAnswer answer;
            bool answered = gateHandler && gateHandler(frame, &answer);
            if (!answered)
            {
                std::lock_guard<std::mutex> guard(lock);
                if (frame.msgId == gate.probeId)
                {
                    out.body = gate.probeReply;
                    return true;
                }
                const auto script = gateScripts.find(frame.msgId);
                if (script == gateScripts.end() || script->second.empty())
                    return true;
                size_t& count = gateAnswered[frame.msgId];
                answer = script->second[count < script->second.size() ? count : script->second.size() - 1];
                ++count;
            }
            out.delayMs = answer.delayMs;
            switch (answer.kind)
            {
                case GateAnswer::Kind::Frame: out.body = loopback::Base64(loopback::BuildTextFrame(answer.frame, salt)); break;
                case GateAnswer::Kind::Text: out.body = answer.text; break;
                case GateAnswer::Kind::Status: out.status = answer.status; break;
                case GateAnswer::Kind::Drop: out.closeWithoutAnswer = true; break;
            }
            return true;
        }

        bool HandlerRoute(const Request& request, Route& out)
        {
            if (!routeHandler)
                return false;
            Route answer;
            answer.path = request.target.substr(0, request.target.find('?'));
            if (!routeHandler(request, &answer))
                return false;
            out = answer;
            return true;
        }

        bool Answer(int fd, SSL* ssl, const Request& request, bool head, bool keepAlive)
        {
            const size_t query = request.target.find('?');
            const std::string path = request.target.substr(0, query);
            Route route;
            if (!GateRoute(request, path, request.connection, route) && !FindRoute(path, route) && !FolderRoute(request, path, route) &&
                !HandlerRoute(request, route))
            {
                route.status = 404;
                route.body = "no route";
            }
            Misbehave(path, route);
            if (!Pause(route.delayMs))
                return false;
            if (route.closeWithoutAnswer)
                return false;
            if (!route.basicUser.empty())
            {
                const std::string expected = "Basic " + Base64(route.basicUser + ":" + route.basicPassword);
                if (request.Header("Authorization") != expected)
                {
                    route.status = 401;
                    route.headers = {{"WWW-Authenticate", "Basic realm=\"test\""}};
                    route.body = "authorisation required";
                    route.generatedBytes = 0;
                }
            }
            const uint64_t length = route.generatedBytes != 0 ? route.generatedBytes : route.body.size();
            std::string head_text = "HTTP/1.1 " + std::to_string(route.status) + " " + ReasonPhrase(route.status) + "\r\n";
            for (const auto& h : route.headers)
                head_text += h.first + ": " + h.second + "\r\n";
            const bool bodyless = route.status == 304 || route.status == 204 || (route.status >= 100 && route.status < 200);
            const bool chunked = route.chunked && !bodyless;
            if (chunked)
                head_text += "Transfer-Encoding: chunked\r\n";
            else if (!bodyless)
                head_text += "Content-Length: " + std::to_string(length) + "\r\n";
            head_text += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
            if (!Write(fd, ssl, head_text.data(), head_text.size()))
                return false;
            if (head || bodyless)
                return true;
            if (route.generatedBytes == 0)
                return WriteBody(fd, ssl, route);
            std::string block(256 * 1024, '\0');
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = (char)('a' + i % 26);
            for (uint64_t left = route.generatedBytes; left > 0;)
            {
                const size_t n = left < block.size() ? (size_t)left : block.size();
                char size[32];
                snprintf(size, sizeof size, "%zx\r\n", n);
                if (chunked && !Write(fd, ssl, size, strlen(size)))
                    return false;
                if (!Write(fd, ssl, block.data(), n) || (chunked && !Write(fd, ssl, "\r\n", 2)))
                    return false;
                left -= n;
            }
            return !chunked || Write(fd, ssl, "0\r\n\r\n", 5);
        }

        // A client that hangs up while we write must not end the process.
        static void BlockSigpipe()
        {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &set, nullptr);
        }

        void Serve(int fd, int number)
        {
            BlockSigpipe();
            SSL* ssl = nullptr;
            if (sslContext != nullptr)
            {
                ssl = SSL_new(sslContext);
                SSL_set_fd(ssl, fd);
                // The handshake blocks; a client that never speaks is ended by Stop's shutdown.
                if (!WaitReadable(fd, nullptr) || SSL_accept(ssl) != 1)
                {
                    SSL_free(ssl);
                    ssl = nullptr;
                    Finish(fd);
                    return;
                }
            }
            std::string pending;
            char buffer[64 * 1024];
            for (;;)
            {
                size_t headerEnd;
                while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos)
                {
                    if (pending.size() > options.maxRequestBytes)
                        goto done;
                    const long n = Read(fd, ssl, buffer, sizeof(buffer));
                    if (n <= 0)
                        goto done;
                    pending.append(buffer, (size_t)n);
                }
                {
                    Request request;
                    request.connection = number;
                    const std::string head = pending.substr(0, headerEnd);
                    pending.erase(0, headerEnd + 4);
                    size_t lineEnd = head.find("\r\n");
                    const std::string requestLine = head.substr(0, lineEnd);
                    const size_t s1 = requestLine.find(' ');
                    const size_t s2 = requestLine.find(' ', s1 == std::string::npos ? 0 : s1 + 1);
                    if (s1 == std::string::npos || s2 == std::string::npos)
                        goto done;
                    request.method = requestLine.substr(0, s1);
                    request.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
                    if (const size_t mark = request.target.find('?'); mark != std::string::npos)
                        request.query = request.target.substr(mark + 1);
                    const bool http10 = requestLine.compare(s2 + 1, std::string::npos, "HTTP/1.0") == 0;
                    while (lineEnd != std::string::npos)
                    {
                        const size_t next = head.find("\r\n", lineEnd + 2);
                        const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
                        const size_t colon = line.find(':');
                        if (colon != std::string::npos)
                            request.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
                        lineEnd = next;
                    }
                    const std::string lengthText = request.Header("Content-Length");
                    const unsigned long long bodyLength = lengthText.empty() ? 0 : strtoull(lengthText.c_str(), nullptr, 10);
                    if (bodyLength > options.maxRequestBytes)
                        goto done;
                    while (pending.size() < bodyLength)
                    {
                        const long n = Read(fd, ssl, buffer, sizeof(buffer));
                        if (n <= 0)
                            goto done;
                        pending.append(buffer, (size_t)n);
                    }
                    request.body = pending.substr(0, bodyLength);
                    pending.erase(0, bodyLength);
                    Record(request);
                    if (stalled.load())
                    {
                        // No answer: held until the stall ends, then closed unanswered.
                        while (stalled.load() && !ShouldEnd())
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        goto done;
                    }
                    const bool keepAlive = !http10 && !EqualsNoCase(request.Header("Connection"), "close");
                    if (!Answer(fd, ssl, request, request.method == "HEAD", keepAlive) || !keepAlive)
                        goto done;
                }
            }
        done:
            if (ssl != nullptr)
            {
                SSL_shutdown(ssl);
                SSL_free(ssl);
            }
            Finish(fd);
        }

        void Finish(int fd)
        {
            std::lock_guard<std::mutex> guard(lock);
            for (auto it = connectionFds.begin(); it != connectionFds.end(); ++it)
                if (*it == fd)
                {
                    connectionFds.erase(it);
                    break;
                }
            close(fd);
            --active;
            endedThreads.push_back(std::this_thread::get_id());
            changed.notify_all();
        }

        // Under the lock: once a batch has ended, takes their threads out, to be joined outside it.
        void TakeEndedThreads(std::vector<std::thread>& out)
        {
            if (endedThreads.size() < kEndedThreadsJoinedTogether)
                return;
            for (const std::thread::id& id : endedThreads)
                for (auto it = connectionThreads.begin(); it != connectionThreads.end(); ++it)
                    if (it->get_id() == id)
                    {
                        out.push_back(std::move(*it));
                        connectionThreads.erase(it);
                        break;
                    }
            endedThreads.clear();
        }

        // The accept loop's: closes or reopens the listening socket as Refuse asked.
        void FollowRefusal()
        {
            const bool want = refusing.load();
            {
                std::lock_guard<std::mutex> guard(lock);
                if (want == refused)
                    return;
            }
            if (want)
            {
                close(listenFd);
                listenFd = -1;
                std::lock_guard<std::mutex> guard(lock);
                for (int fd : connectionFds)
                    shutdown(fd, SHUT_RDWR);
                refused = true;
                changed.notify_all();
                return;
            }
            int boundPort = port;
            const int fd = Listen(&boundPort);
            std::lock_guard<std::mutex> guard(lock);
            relistenFailed = fd < 0;
            if (fd >= 0)
            {
                listenFd = fd;
                refused = false;
            }
            else
                refusing.store(true);  // stays refused until asked again
            changed.notify_all();
        }

        void AcceptLoop()
        {
            while (!ShouldEnd())
            {
                std::vector<std::thread> ended;
                {
                    std::lock_guard<std::mutex> guard(lock);
                    TakeEndedThreads(ended);
                }
                for (std::thread& t : ended)
                    t.join();
                FollowRefusal();
                if (listenFd < 0)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                pollfd p = {listenFd, POLLIN, 0};
                if (poll(&p, 1, 50) <= 0)
                    continue;
                {
                    std::unique_lock<std::mutex> guard(lock);
                    if (active >= options.maxConnections)
                    {
                        changed.wait_for(guard, std::chrono::milliseconds(50));
                        continue;
                    }
                }
                const int fd = accept(listenFd, nullptr, nullptr);
                if (fd < 0)
                    continue;
                const int one = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                std::lock_guard<std::mutex> guard(lock);
                const int number = ++accepted;
                ++active;
                connectionFds.push_back(fd);
                connectionThreads.emplace_back([this, fd, number] { Serve(fd, number); });
            }
            finished.store(true);
            std::lock_guard<std::mutex> guard(lock);
            changed.notify_all();
        }

        // A listening socket on 127.0.0.1 at *port (0: a free one, then set), or -1 with a
        // line on stderr. The address is reused: the connections ended by a refusal keep
        // the port in TIME_WAIT.
        static int Listen(int* port)
        {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int on = 1;
            if (fd >= 0)
                setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons((uint16_t)*port);
            socklen_t size = sizeof(address);
            if (fd < 0 || bind(fd, (sockaddr*)&address, sizeof(address)) != 0 || listen(fd, kListenBacklog) != 0 ||
                getsockname(fd, (sockaddr*)&address, &size) != 0)
            {
                fprintf(stderr, "HttpTestServer: cannot listen on 127.0.0.1:%d: %s\n", *port, strerror(errno));
                if (fd >= 0)
                    close(fd);
                return -1;
            }
            *port = ntohs(address.sin_port);
            return fd;
        }
    };

    HttpTestServer::HttpTestServer(const ServerOptions& options) : m_Impl(new Impl)
    {
        m_Impl->options = options;
    }

    HttpTestServer::~HttpTestServer()
    {
        Stop();
        if (m_Impl->sslContext != nullptr)
            SSL_CTX_free(m_Impl->sslContext);
        if (!m_Impl->caFile.empty() && m_Impl->removeCaFile)
            unlink(m_Impl->caFile.c_str());
    }

    void HttpTestServer::AddRoute(const Route& route)
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        m_Impl->routes.push_back(route);
    }

    std::string MakePng(int width, int height)
    {
        auto big = [](std::string& out, uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                out += (char)(v >> shift & 0xff);
        };
        auto chunk = [&](std::string& out, const char* type, const std::string& data) {
            big(out, (uint32_t)data.size());
            const std::string typed = type + data;
            out += typed;
            big(out, (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(typed.data()), (uInt)typed.size()));
        };
        std::string header;
        big(header, (uint32_t)width);
        big(header, (uint32_t)height);
        header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter choice, no interlace
        std::string rows;
        for (int y = 0; y < height; ++y)
        {
            rows += '\0';  // filter: none
            for (int x = 0; x < width; ++x)
                rows += std::string("\x20\x80\xe0\xff", 4);
        }
        uLongf packedSize = compressBound((uLong)rows.size());
        std::string packed(packedSize, '\0');
        compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(rows.data()), (uLong)rows.size());
        packed.resize(packedSize);
        std::string png("\x89PNG\r\n\x1a\n", 8);
        chunk(png, "IHDR", header);
        chunk(png, "IDAT", packed);
        chunk(png, "IEND", std::string());
        return png;
    }

    void HttpTestServer::AddDownloadRoutes()
    {
        AddRoute(MakeRoute(DownloadRoutes::kError, 500, "server error"));
        // Not one body byte: without a length there is nothing to show progress by.
        Route noLength = MakeRoute(DownloadRoutes::kNoLength, 200, std::string(64, 'n'));
        noLength.chunked = true;
        noLength.stallAfterBytes = 0;
        noLength.stallMs = (int)(m_Impl->options.maxSeconds * 1000.0) + 1000;
        AddRoute(noLength);
        Route slow = MakeRoute(DownloadRoutes::kSlow, 200, std::string(DownloadRoutes::kSlowBytes, 's'));
        slow.trickleMs = DownloadRoutes::kSlowMs;
        AddRoute(slow);
        Route file = MakeRoute(DownloadRoutes::kFile, 200, std::string());
        file.generatedBytes = DownloadRoutes::kFileBytes;
        AddRoute(file);
        AddRoute(MakeRoute(DownloadRoutes::kPng, 200, MakePng(DownloadRoutes::kPngWidth, DownloadRoutes::kPngHeight), { { "Content-Type", "image/png" } }));
    }

    void HttpTestServer::ServeFolder(const std::string& urlPrefix, const std::string& folder)
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        m_Impl->folders.emplace_back(urlPrefix, folder);
    }

    void HttpTestServer::SetMisbehaviour(const std::string& path, const Misbehaviour& misbehaviour)
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        m_Impl->misbehaviours[path] = misbehaviour;
    }

    void HttpTestServer::ClearMisbehaviours()
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        m_Impl->misbehaviours.clear();
    }

    void HttpTestServer::SetGate(const GateOptions& options)
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        m_Impl->hasGate = true;
        m_Impl->gate = options;
    }

    void HttpTestServer::ScriptGate(int32_t msgId, const std::vector<GateAnswer>& answers)
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        m_Impl->gateScripts[msgId] = answers;
        m_Impl->gateAnswered[msgId] = 0;
    }

    void HttpTestServer::SetGateHandler(GateHandler handler) { m_Impl->gateHandler = std::move(handler); }

    void HttpTestServer::SetRouteHandler(RouteHandler handler) { m_Impl->routeHandler = std::move(handler); }

    bool HttpTestServer::Start()
    {
        Impl& impl = *m_Impl;
        if (impl.listenFd >= 0)
            return true;
        if (impl.options.tls)
        {
            EVP_PKEY* key = nullptr;
            X509* cert = nullptr;
            if (!MakeCertificate(&key, &cert))
            {
                fprintf(stderr, "HttpTestServer: cannot make a certificate\n");
                return false;
            }
            impl.sslContext = SSL_CTX_new(TLS_server_method());
            char path[] = "/tmp/morva_http_test_ca_XXXXXX";
            const bool temporary = impl.options.caPath.empty();
            const int caFd = temporary ? mkstemp(path) : open(impl.options.caPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            FILE* file = caFd >= 0 ? fdopen(caFd, "w") : nullptr;
            bool ok = impl.sslContext != nullptr && SSL_CTX_use_certificate(impl.sslContext, cert) == 1 &&
                      SSL_CTX_use_PrivateKey(impl.sslContext, key) == 1 && file != nullptr && PEM_write_X509(file, cert) == 1;
            if (file != nullptr)
                ok = fclose(file) == 0 && ok;
            else if (caFd >= 0)
                close(caFd);
            if (caFd >= 0)
            {
                impl.caFile = temporary ? std::string(path) : impl.options.caPath;
                impl.removeCaFile = temporary;
            }
            EVP_PKEY_free(key);
            X509_free(cert);
            if (!ok)
            {
                fprintf(stderr, "HttpTestServer: cannot set up TLS\n");
                return false;
            }
        }
        int port = 0;
        impl.listenFd = Impl::Listen(&port);
        if (impl.listenFd < 0)
            return false;
        impl.port = port;
        impl.deadline = Clock::now() + std::chrono::milliseconds((long long)(impl.options.maxSeconds * 1000.0));
        impl.acceptThread = std::thread([&impl] { impl.AcceptLoop(); });
        return true;
    }

    void HttpTestServer::Stop()
    {
        Impl& impl = *m_Impl;
        impl.stopping.store(true);
        if (impl.acceptThread.joinable())
            impl.acceptThread.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> guard(impl.lock);
            for (int fd : impl.connectionFds)
                shutdown(fd, SHUT_RDWR);
            threads.swap(impl.connectionThreads);
        }
        for (auto& t : threads)
            t.join();
        if (impl.listenFd >= 0)
            close(impl.listenFd);
        impl.listenFd = -1;
        impl.finished.store(true);
    }

    bool HttpTestServer::Refuse(bool refuse)
    {
        Impl& impl = *m_Impl;
        std::unique_lock<std::mutex> guard(impl.lock);
        impl.relistenFailed = false;
        impl.refusing.store(refuse);
        const bool done = impl.changed.wait_for(guard, std::chrono::milliseconds(Impl::kFaultWaitMs), [&impl, refuse] {
            return impl.refused == refuse || impl.relistenFailed || impl.finished.load();
        });
        return done && impl.refused == refuse;
    }

    void HttpTestServer::Stall(bool stall) { m_Impl->stalled.store(stall); }

    int HttpTestServer::Port() const { return m_Impl->port; }

    std::string HttpTestServer::BaseUrl() const
    {
        return std::string(m_Impl->options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Impl->port);
    }

    std::string HttpTestServer::CaFile() const { return m_Impl->caFile; }

    bool HttpTestServer::Finished() const
    {
        return m_Impl->finished.load() || (!m_Impl->options.untilStopped && Clock::now() >= m_Impl->deadline);
    }

    std::vector<Request> HttpTestServer::Requests() const
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        return m_Impl->requests;
    }

    size_t HttpTestServer::RequestCount() const
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        return m_Impl->recordedTotal;
    }

    bool HttpTestServer::WaitForRequests(size_t count, int timeoutMs) const
    {
        std::unique_lock<std::mutex> guard(m_Impl->lock);
        return m_Impl->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                        [&] { return m_Impl->recordedTotal >= count; });
    }

    int HttpTestServer::Accepted() const
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        return m_Impl->accepted;
    }

    std::vector<loopback::Frame> HttpTestServer::GateFrames() const
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        return m_Impl->gateFrames;
    }

    bool HttpTestServer::WaitForGateFrames(size_t count, int timeoutMs) const
    {
        std::unique_lock<std::mutex> guard(m_Impl->lock);
        return m_Impl->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_Impl->gateFrames.size() >= count; });
    }
}
