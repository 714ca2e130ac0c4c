// [SECTION] The loopback game server: one engine thread polling the listener and its
// clients, with the frame encoding of its own.

#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

namespace loopback
{
    namespace
    {
        // The longest one poll sleeps. Stop, DropClients and Refuse only set flags and do not wake
        // the poll, so this is also about how late an idle server thread notices them.
        constexpr int kPollMilliseconds = 20;
        constexpr int kListenBacklog = 16;
        constexpr int kFaultWaitMs = 5000;  // DropClients and Refuse wait this long for the server thread

        // Monotonic seconds, so a change of the wall clock cannot fire timers early or stretch the
        // idle and time limits.
        double Now()
        {
            timespec t;
            clock_gettime(CLOCK_MONOTONIC, &t);
            return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
        }

        std::string Hex8(uint32_t value)
        {
            // Eight digits and the closing zero. The width pads with zeros: 26 becomes 0000001a.
            char text[9];
            snprintf(text, sizeof(text), "%08x", value);
            return text;
        }

        std::string Md5Upper(const std::string& bytes)
        {
            unsigned char digest[16];
            unsigned int size = 0;
            EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
            static const char* kDigits = "0123456789ABCDEF";
            std::string hex;
            for (unsigned char b : digest)
            {
                hex += kDigits[b >> 4];
                hex += kDigits[b & 15];
            }
            return hex;
        }

        // UTF-16 units of UTF-8 text; with a budget of units, the bytes they take.
        size_t Utf16Units(const std::string& utf8)
        {
            // Counts lead bytes only, as continuation bytes have the form 10xxxxxx. A lead of 0xF0
            // or above starts a four-byte character, which is a surrogate pair in UTF-16 and
            // counts 2.
            size_t units = 0;
            for (size_t i = 0; i < utf8.size(); ++i)
            {
                const unsigned char c = (unsigned char)utf8[i];
                if ((c & 0xC0) != 0x80)
                    units += c >= 0xF0 ? 2 : 1;
            }
            return units;
        }
        // Walks whole characters from a byte offset until the budget of units is spent, and fails
        // when the text ends first. For a one-, a two- and a three-byte character in a row, 2
        // units take 3 bytes and 3 units take 6. The offset must not lie past the end of the text.
        bool BytesForUnits(const std::string& utf8, size_t from, size_t units, size_t* bytes)
        {
            size_t i = from, counted = 0;
            while (counted < units)
            {
                if (i >= utf8.size())
                    return false;
                const unsigned char c = (unsigned char)utf8[i];
                const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                // A budget that ends inside a surrogate pair still takes all four bytes, so a
                // character is never split.
                counted += length == 4 ? 2 : 1;
                i += length;
            }
            *bytes = (i > utf8.size() ? utf8.size() : i) - from;
            return true;
        }

        // Reads exactly eight hex digits of either case, the counterpart of Hex8. Eight digits
        // fill 32 bits, so the shift cannot overflow, and the value is written only on success.
        bool ParseHex8(const std::string& text, size_t at, uint32_t* value)
        {
            if (text.size() < at + 8)
                return false;
            uint32_t v = 0;
            for (size_t i = at; i < at + 8; ++i)
            {
                const char c = text[i];
                int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (d < 0)
                    return false;
                v = (v << 4) | (uint32_t)d;
            }
            *value = v;
            return true;
        }

        // Strict about length: base64 without its padding is refused. The output is written only
        // when the decode succeeds.
        bool FromBase64(const std::string& text, std::string* out)
        {
            if (text.size() % 4 != 0)
                return false;
            std::string bytes(text.size() / 4 * 3 + 1, '\0');
            const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()), reinterpret_cast<const unsigned char*>(text.data()),
                                          (int)text.size());
            if (n < 0)
                return false;
            // EVP_DecodeBlock reports three bytes for every four characters, padding included, so
            // the padded bytes are cut off here. TQ== gives n = 3 with padding 2, which leaves the
            // single byte M.
            size_t padding = 0;
            if (!text.empty() && text.back() == '=')
                padding = text.size() > 1 && text[text.size() - 2] == '=' ? 2 : 1;
            bytes.resize((size_t)n - padding);
            *out = bytes;
            return true;
        }

        // Inflates a gzip stream chunk by chunk and gives up once the result passes the cap, so a
        // small packet cannot grow without limit in memory. A truncated stream never reaches
        // Z_STREAM_END and fails too; the output is untouched on failure.
        bool Gunzip(const std::vector<uint8_t>& packed, size_t cap, std::string* out)
        {
            z_stream z = {};
            // 15 is the largest window, and the added 16 tells zlib to expect a gzip wrapper
            // instead of a zlib one. Gzip below uses the same pair.
            if (inflateInit2(&z, 15 + 16) != Z_OK)
                return false;
            z.next_in = const_cast<Bytef*>(packed.data());
            z.avail_in = (uInt)packed.size();
            std::string result;
            char chunk[16384];
            int status = Z_OK;
            while (status == Z_OK)
            {
                z.next_out = reinterpret_cast<Bytef*>(chunk);
                z.avail_out = sizeof(chunk);
                status = inflate(&z, Z_NO_FLUSH);
                result.append(chunk, sizeof(chunk) - z.avail_out);
                // The cap is tested after each chunk is appended, so the result overshoots by at
                // most one chunk of 16384 bytes before the loop ends.
                if (result.size() > cap || (status == Z_BUF_ERROR && z.avail_in == 0))
                    break;
            }
            inflateEnd(&z);
            if (status != Z_STREAM_END || result.size() > cap)
                return false;
            *out = result;
            return true;
        }

        // Big-endian whatever the host order: 258 is written as 0, 0, 1, 2. GetInt32 reads the
        // same layout back.
        void PutInt32(uint8_t* at, uint32_t v)
        {
            at[0] = (uint8_t)(v >> 24);
            at[1] = (uint8_t)(v >> 16);
            at[2] = (uint8_t)(v >> 8);
            at[3] = (uint8_t)v;
        }
        // The bytes are widened to unsigned before the shift; a promoted int would overflow for a
        // top byte of 128 or more.
        uint32_t GetInt32(const uint8_t* at) { return (uint32_t)at[0] << 24 | (uint32_t)at[1] << 16 | (uint32_t)at[2] << 8 | at[3]; }

        // Sends until everything is handed to the kernel, since send may take only a part. The
        // call can block, which holds up the server thread and with it every other client. A count
        // of zero succeeds without a send.
        bool SendAll(int fd, const uint8_t* bytes, size_t count)
        {
            size_t sent = 0;
            while (sent < count)
            {
                // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it
                // SIGPIPE would end the process by default.
                const ssize_t n = send(fd, bytes + sent, count - sent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                sent += (size_t)n;
            }
            return true;
        }
    }

    // [SECTION] Steps and scripts
    Step Step::SendAll(const std::vector<FrameSpec>& frames)
    {
        Step s;
        s.kind = Kind::Frames;
        s.frames = frames;
        return s;
    }
    Step Step::Raw(const std::vector<uint8_t>& bytes)
    {
        Step s;
        s.kind = Kind::Raw;
        s.raw = bytes;
        return s;
    }
    // The cuts are byte offsets into the encoded frame, header or terminator included, and must
    // ascend to take effect. RunSteps sends the pieces with the pause after each one but the last.
    Step Step::Cut(const FrameSpec& frame, const std::vector<size_t>& cuts, int pauseMs)
    {
        Step s;
        s.kind = Kind::Cut;
        s.frames = { frame };
        s.cuts = cuts;
        s.pauseMs = pauseMs;
        return s;
    }
    Step Step::Close()
    {
        Step s;
        s.kind = Kind::Close;
        return s;
    }
    Step Step::Reset()
    {
        Step s;
        s.kind = Kind::Reset;
        return s;
    }
    Step Step::Pause(int milliseconds)
    {
        Step s;
        s.kind = Kind::Pause;
        s.pauseMs = milliseconds;
        return s;
    }
    // The connection and occurrence filters keep their defaults here; a caller can set them on the
    // returned script, and a value of 0 in either matches everything.
    Script Script::OnAccept(const std::vector<Step>& steps)
    {
        Script s;
        s.onAccept = true;
        s.steps = steps;
        return s;
    }
    Script Script::OnMessage(int32_t msgId, const std::vector<Step>& steps)
    {
        Script s;
        s.onMessageId = msgId;
        s.steps = steps;
        return s;
    }

    // The check frame goes out unprompted as soon as a client connects. The start reply waits for
    // the client's own start message and uses the same message id.
    std::vector<Script> SessionStartScripts()
    {
        return { Script::OnAccept({ Step::Send({ wire::kSessionCheckId, "" }) }),
                 Script::OnMessage(wire::kSessionStartId, { Step::Send({ wire::kSessionStartId, "{\"Type\":1}" }) }) };
    }

    // Answers the session start with a room entry frame, then the enter-game message with the
    // table entry reply. Every matching script runs, in the order added, so these can follow
    // SessionStartScripts: the client then gets both replies to its one start message.
    std::vector<Script> TableEntryScripts(int32_t gameId, const std::string& session)
    {
        // Ids of a game's messages are the game id times the factor plus a code, so the same codes
        // serve each game without a clash as long as they stay below the factor.
        const int32_t base = gameId * wire::kGameIdFactor;
        // The session text comes from the command line: the JSON writer escapes it.
        JsonStringBuffer member;
        JsonCompactWriter writer(member);
        writer.String(session.data(), (rapidjson::SizeType)session.size());
        // The writer already put the quotes around the session, so only the member name is quoted
        // here. The leading comma is needed because BuildTextFrame pastes this text straight after
        // its own members.
        const std::string members = std::string(",\"") + wire::kMemberSession + "\":" + std::string(member.GetString(), member.GetSize());
        return { Script::OnMessage(wire::kSessionStartId, { Step::Send({ wire::kRoomEntryId, "{\"Result\":1,\"Expected\":1}" }) }),
                 Script::OnMessage(base + wire::kEnterGameCode, { Step::Send({ base + wire::kTableEntryReplyCode, "{}", members }) }) };
    }

    // [SECTION] Encoding
    std::string BuildTextFrame(const FrameSpec& frame, const std::string& salt)
    {
        std::string header = "{\"MsgId\":" + std::to_string(frame.msgId);
        if (frame.version != 0)
            header += ",\"Version\":" + std::to_string(frame.version);
        header += frame.headerMembers + "}";
        std::string text = header + frame.body;
        // The digest covers header and body but not the two lengths. From kSaltFromVersion on, the
        // salt is hashed along with them yet never sent, so both ends must hold the same salt.
        if (frame.checksum)
            text += Md5Upper(frame.version >= wire::kSaltFromVersion ? text + salt : text);
        // The lengths are in UTF-16 units, not bytes; they differ as soon as the text leaves
        // ASCII. DecodeTextFrame converts them back with BytesForUnits.
        return Hex8((uint32_t)Utf16Units(header)) + Hex8((uint32_t)Utf16Units(frame.body)) + text;
    }

    // Undoes Base64 and BuildTextFrame. It returns false when the base64, the lengths or the
    // header JSON cannot be read; a wrong checksum does not fail the call but is recorded in
    // checksumValid. The header and body fields may already be filled when it fails.
    bool DecodeTextFrame(const std::string& wireText, const std::string& salt, Frame* frame)
    {
        std::string text;
        uint32_t headerUnits = 0, bodyUnits = 0;
        if (!FromBase64(wireText, &text) || !ParseHex8(text, 0, &headerUnits) || !ParseHex8(text, 8, &bodyUnits))
            return false;
        size_t headerBytes = 0, bodyBytes = 0;
        // The body starts where the header ends in bytes, so the header has to be measured first.
        // The 16 skips the two length fields.
        if (!BytesForUnits(text, 16, headerUnits, &headerBytes) || !BytesForUnits(text, 16 + headerBytes, bodyUnits, &bodyBytes))
            return false;
        frame->headerJson = text.substr(16, headerBytes);
        frame->body = text.substr(16 + headerBytes, bodyBytes);
        JsonDocument header;
        header.Parse(frame->headerJson.c_str(), frame->headerJson.size());
        if (header.HasParseError() || !header.IsObject())
            return false;
        // A member that is absent or not a 32-bit integer reads as 0. For the version that means
        // the unsalted checksum, provided kSaltFromVersion is above 0.
        auto integer = [&](const char* name) {
            auto m = header.FindMember(name);
            return m != header.MemberEnd() && m->value.IsInt() ? m->value.GetInt() : 0;
        };
        frame->msgId = integer(wire::kMemberMsgId);
        frame->userId = integer(wire::kMemberUserId);
        frame->version = integer(wire::kMemberVersion);
        auto session = header.FindMember(wire::kMemberSession);
        if (session != header.MemberEnd() && session->value.IsString())
            frame->session.assign(session->value.GetString(), session->value.GetStringLength());
        const size_t minimum = 16 + wire::kChecksumDigits;
        if (text.size() >= minimum && text.size() - wire::kChecksumDigits >= 16)
        {
            // The checksum is taken from the end of the text and the content is everything between
            // the lengths and it. Extra bytes after the counted body therefore enter the digest
            // and make the comparison fail.
            const std::string content = text.substr(16, text.size() - minimum);
            const std::string received = text.substr(text.size() - wire::kChecksumDigits);
            const std::string expected = Md5Upper(frame->version >= wire::kSaltFromVersion ? content + salt : content);
            // Upper and lower case digits are both accepted from the client, while BuildTextFrame
            // sends upper case.
            frame->checksumValid = strcasecmp(expected.c_str(), received.c_str()) == 0;
        }
        return true;
    }

    std::string Base64(const std::string& bytes)
    {
        // Four characters for each started group of three bytes, plus one for the zero that
        // EVP_EncodeBlock writes at the end. One byte needs 4 + 1; the resize to n then drops the
        // zero.
        std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
        const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                                      (int)bytes.size());
        text.resize((size_t)n);
        return text;
    }

    std::vector<uint8_t> Gzip(const std::string& bytes)
    {
        z_stream z = {};
        deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH has room
        // for the whole stream and no output loop is needed.
        std::vector<uint8_t> out(deflateBound(&z, (uLong)bytes.size()) + 32);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = (uInt)bytes.size();
        z.next_out = out.data();
        z.avail_out = (uInt)out.size();
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }

    // Puts the fixed header before the payload: byte 0 the version, byte 1 the compression flag,
    // bytes 3 to 6 the payload length. The remaining bytes stay zero, among them those Read takes
    // as the encryption flag, sequence and request flag.
    std::vector<uint8_t> BinaryFrame(const std::string& wireText, bool compressAbove1024)
    {
        std::vector<uint8_t> payload(wireText.begin(), wireText.end());
        // The limit is compared with the base64 text, before compression, and a text of exactly
        // kCompressAbove bytes still goes out plain.
        const bool compressed = compressAbove1024 && payload.size() > (size_t)wire::kCompressAbove;
        if (compressed)
            payload = Gzip(wireText);
        std::vector<uint8_t> frame(wire::kFrameHeaderBytes + payload.size(), 0);
        frame[0] = (uint8_t)wire::kFrameVersion;
        frame[1] = compressed ? 1 : 0;
        // The length is that of the payload as sent, after compression, and leaves the header out.
        // Read relies on the same meaning to find the next frame.
        PutInt32(frame.data() + 3, (uint32_t)payload.size());
        if (!payload.empty())
            memcpy(frame.data() + wire::kFrameHeaderBytes, payload.data(), payload.size());
        return frame;
    }

    // The client side of a loopback connection. The caller owns the returned descriptor and must
    // close it; -1 means that no socket is left open.
    int ConnectLoopback(int port)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return -1;
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons((uint16_t)port);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
        {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Both modes carry the same base64 text. Text mode ends it with the terminator and never
    // compresses; binary mode states the length in a header instead. Read parses by the same
    // option, so the client must use the same mode.
    std::vector<uint8_t> EncodeFrame(const FrameSpec& frame, const ServerOptions& options)
    {
        const std::string wireText = Base64(BuildTextFrame(frame, options.salt));
        if (!options.textFrames)
            return BinaryFrame(wireText, true);
        std::vector<uint8_t> bytes(wireText.begin(), wireText.end());
        bytes.insert(bytes.end(), wire::kTerminator, wire::kTerminator + wire::kTerminatorLength);
        return bytes;
    }

    // [SECTION] The server
    struct LoopbackGameServer::Impl final : ServerControl
    {
        struct Connection
        {
            int fd = -1;
            int id = 0;
            // Bytes received but not yet made into a frame; a partial frame stays here until a
            // later read completes it.
            std::vector<uint8_t> buffer;
            // Total received over the life of the connection, not the fill of the buffer. It is
            // held against maxBytesPerConnection.
            size_t read = 0;
            // False means ended but not yet closed: the descriptor and this entry live on until
            // DropClosed, so references to the connection stay valid during callbacks.
            bool open = true;
        };

        struct Timer
        {
            int id = 0;
            double due = 0.0;
            std::function<void(ServerControl&)> run;
        };

        ServerOptions options;
        std::vector<Script> scripts;
        FrameHandler* handler = nullptr;
        std::vector<Timer> timers;  // the server thread's
        int nextTimer = 0;
        int listenFd = -1;
        ::Thread thread;
        bool threadStarted = false;
        std::atomic<bool> stopRequested{ false };
        int port = 0;                         // the listening port, kept for a relisten
        // A running count of requests, not a flag. The server thread copies it into dropsDone, so
        // each caller can tell when its own request has been met.
        std::atomic<int> dropsAsked{ 0 };
        std::atomic<bool> refusing{ false };
        std::vector<Connection> connections;  // the server thread's
        std::map<int32_t, int> seenById;      // the server thread's: frames received per message id

        mutable std::mutex mutex;  // guards what follows
        mutable std::condition_variable changed;
        std::vector<Frame> frames;
        int accepted = 0;
        bool finished = false;
        std::string stopReason;
        int dropsDone = 0;
        // The listener's real state as of the last change, where refusing is the wanted one.
        // FollowFaults acts when the two differ.
        bool refused = false;
        bool relistenFailed = false;

        static void* Run(void* self)
        {
            static_cast<Impl*>(self)->Loop();
            return nullptr;
        }

        // The first reason wins, so a later one cannot hide why the server ended. It takes the
        // mutex, which is not recursive, so a caller must not hold it.
        void Finish(const char* reason)
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopReason.empty())
                stopReason = reason;
        }

        // Body of the server thread. Each round checks the limits, carries out asked faults,
        // polls, accepts, reads, runs timers and only then removes ended connections. Scripts,
        // timers and handler calls all run here, so connections and timers need no lock.
        void Loop()
        {
            const double start = Now();
            double lastClient = start;
            while (!stopRequested.load())
            {
                const double now = Now();
                if (!options.playMode && now - start >= options.maxSeconds)
                {
                    Finish("time");
                    break;
                }
                // The idle time runs from the start or from the last round that still had a
                // client. With playMode set neither this nor the time limit applies.
                if (!options.playMode && connections.empty() && now - lastClient >= options.idleSeconds)
                {
                    Finish("no client");
                    break;
                }
                FollowFaults();
                std::vector<pollfd> fds;
                fds.push_back({ listenFd, POLLIN, 0 });  // -1 while refusing: poll skips it
                // Entry 0 is the listener, so client i of connections sits at i + 1 in fds.
                for (const Connection& c : connections)
                    fds.push_back({ c.fd, POLLIN, 0 });
                if (poll(fds.data(), fds.size(), PollMilliseconds(now)) < 0 && errno != EINTR)
                {
                    Finish("poll failed");
                    break;
                }
                if (listenFd >= 0 && (fds[0].revents & POLLIN) != 0)
                    Accept();
                // Accept may have appended a connection, but the loop is bounded by fds and
                // nothing is removed before DropClosed, so i - 1 still names the polled client.
                // The new one is first polled in the next round.
                for (size_t i = 1; i < fds.size(); ++i)
                    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                        Read(connections[i - 1]);
                RunDueTimers();
                DropClosed();
                if (!connections.empty())
                    lastClient = Now();
                // Picks up a reason set during the round, such as the frame limit in Received,
                // which cannot break out of this loop itself.
                std::lock_guard<std::mutex> lock(mutex);
                if (!stopReason.empty())
                    break;
            }
            // Marking all of them closed lets DropClosed release the descriptors and tell the
            // handler of each, just as for a normal end.
            for (Connection& c : connections)
                c.open = false;
            DropClosed();
            timers.clear();
            if (listenFd >= 0)
                close(listenFd);
            listenFd = -1;
            std::lock_guard<std::mutex> lock(mutex);
            if (stopReason.empty())
                stopReason = "stopped";
            // Set last, after the sockets are closed and a reason is certain to be there. The
            // notify releases callers whose awaited count can no longer be reached.
            finished = true;
            changed.notify_all();
        }

        // The faults asked for (DropClients, Refuse), done on the server thread.
        void FollowFaults()
        {
            // Snapshots are taken once and used throughout. If three drops were asked since the
            // last round, one pass over the clients meets all three; one asked during the pass
            // waits for the next round.
            const int drops = dropsAsked.load();
            const bool want = refusing.load();
            int done;
            bool isRefused;
            {
                std::lock_guard<std::mutex> lock(mutex);
                done = dropsDone;
                isRefused = refused;
            }
            if (drops == done && want == isRefused)
                return;
            if (drops != done)
                for (Connection& c : connections)
                    if (c.open)
                        RunSteps(c, { Step::Close() });
            bool failed = false;
            if (want && listenFd >= 0)
            {
                close(listenFd);
                listenFd = -1;
            }
            else if (!want && listenFd < 0)
            {
                listenFd = ListenOn(port);
                failed = listenFd < 0;
            }
            std::lock_guard<std::mutex> lock(mutex);
            dropsDone = drops;
            refused = listenFd < 0;
            relistenFailed = failed;
            // Without this the wish and the state would differ again and the bind would be retried
            // every round. The waiting Refuse call sees relistenFailed and returns false.
            if (failed)
                refusing.store(true);  // stays refused until asked again
            changed.notify_all();
        }

        // A listening socket on 127.0.0.1 at that port (0: a free one), or -1 with a line on
        // stderr.
        static int ListenOn(int wanted)
        {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return -1;
            const int on = 1;
            // Lets the same port be bound again while old connections to it linger in TIME_WAIT,
            // as happens when Refuse is lifted after clients were dropped.
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
            address.sin_port = htons((uint16_t)wanted);
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, kListenBacklog) != 0)
            {
                fprintf(stderr, "loopback game server: cannot listen on 127.0.0.1:%d (%s)\n", wanted, strerror(errno));
                close(fd);
                return -1;
            }
            return fd;
        }

        // The poll waits no longer than the next timer.
        int PollMilliseconds(double now) const
        {
            // The cast rounds down: a timer due in 7.9 ms gives a wait of 7, and an overdue one
            // gives 0. Waking slightly early is harmless, as the loop simply polls again until the
            // timer is due.
            int wait = kPollMilliseconds;
            for (const Timer& t : timers)
            {
                const double ms = (t.due - now) * 1000.0;
                if (ms < (double)wait)
                    wait = ms > 0.0 ? (int)ms : 0;
            }
            return wait;
        }

        void RunDueTimers()
        {
            // A timer may set further timers: the due ones are taken out first.
            const double now = Now();
            std::vector<Timer> due;
            for (size_t i = 0; i < timers.size();)
            {
                if (timers[i].due <= now)
                {
                    due.push_back(std::move(timers[i]));
                    timers.erase(timers.begin() + (long)i);
                }
                else
                    ++i;
            }
            // Runs by due time, and by id for equal times, so timers set for the same moment fire
            // in the order they were set. A zero-second timer set by one of them waits for the
            // next round.
            std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due || (a.due == b.due && a.id < b.id); });
            for (Timer& t : due)
                t.run(*this);
        }

        // Closes and forgets the connections that ended; the handler hears of each.
        void DropClosed()
        {
            // The index stays put after an erase, since the next connection has moved into its
            // place.
            for (size_t i = 0; i < connections.size();)
            {
                if (connections[i].open)
                {
                    ++i;
                    continue;
                }
                const int id = connections[i].id;
                close(connections[i].fd);
                // Erased before the handler is called, so from within OnClose the id is already
                // unknown: Send and IsOpen return false for it.
                connections.erase(connections.begin() + (long)i);
                if (handler != nullptr)
                    handler->OnClose(*this, id);
            }
        }

        Connection* Find(int id)
        {
            for (Connection& c : connections)
                if (c.id == id)
                    return &c;
            return nullptr;
        }

        // [SECTION] ServerControl
        bool Send(int connection, const FrameSpec& frame) override
        {
            Connection* c = Find(connection);
            if (c == nullptr || !c->open)
                return false;
            RunSteps(*c, { Step::Send(frame) });
            return c->open;
        }

        void Close(int connection) override
        {
            if (Connection* c = Find(connection); c != nullptr && c->open)
                RunSteps(*c, { Step::Close() });
        }

        bool IsOpen(int connection) const override
        {
            for (const Connection& c : connections)
                if (c.id == connection)
                    return c.open;
            return false;
        }

        // Must be called on the server thread, as the list has no lock. A negative delay counts as
        // zero, and ids start at 1, so 0 never names a timer.
        int SetTimer(double seconds, std::function<void(ServerControl&)> run) override
        {
            Timer t;
            t.id = ++nextTimer;
            t.due = Now() + (seconds > 0.0 ? seconds : 0.0);
            t.run = std::move(run);
            timers.push_back(std::move(t));
            return nextTimer;
        }

        void CancelTimer(int timer) override
        {
            for (size_t i = 0; i < timers.size(); ++i)
                if (timers[i].id == timer)
                {
                    timers.erase(timers.begin() + (long)i);
                    return;
                }
        }

        void Accept()
        {
            const int fd = accept(listenFd, nullptr, nullptr);
            if (fd < 0)
                return;
            int id;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // In play mode the limit is on connections held now, so a client may reconnect
                // without end; otherwise it is on all ever accepted. With a limit of 1, a second
                // client after the first has left gets in only in play mode.
                const int counted = options.playMode ? (int)connections.size() : accepted;
                if (counted >= options.maxConnections)
                {
                    // The client over the limit sees its connect succeed and then the connection
                    // end, without an id, a script or a handler call.
                    close(fd);
                    return;
                }
                id = ++accepted;
                changed.notify_all();
            }
            const int on = 1;
            // Turns off Nagle's delay, so the small pieces of a Cut step leave as they are written
            // instead of being merged while an acknowledgement is awaited.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            Connection c;
            c.fd = fd;
            c.id = id;
            connections.push_back(c);
            // Scripts run before the handler hears of the client, so their frames go out ahead of
            // any the handler sends. A script may already have ended the connection by then.
            for (const Script& s : scripts)
                if (s.onAccept && (s.connection == 0 || s.connection == id))
                    RunSteps(connections.back(), s.steps);
            if (handler != nullptr)
                handler->OnAccept(*this, id);
        }

        // Does one recv, then handles every whole frame in the buffer. More waiting data makes the
        // next poll return at once, so one busy client cannot keep the others from their turn.
        void Read(Connection& c)
        {
            if (!c.open)
                return;
            uint8_t chunk[65536];
            const ssize_t n = recv(c.fd, chunk, sizeof(chunk), 0);
            // Zero is the orderly end by the peer and a negative value an error; both end the
            // connection, and a partial frame in the buffer is dropped.
            if (n <= 0)
            {
                c.open = false;
                return;
            }
            c.read += (size_t)n;
            if (c.read > options.maxBytesPerConnection)
            {
                c.open = false;
                return;
            }
            c.buffer.insert(c.buffer.end(), chunk, chunk + n);
            // Counts the bytes consumed so far; the buffer is cut once after the loop rather than
            // after every frame.
            size_t used = 0;
            while (c.open)
            {
                size_t length = 0;
                Frame frame;
                std::string wireText;
                if (options.textFrames)
                {
                    const uint8_t* begin = c.buffer.data() + used;
                    const uint8_t* end = c.buffer.data() + c.buffer.size();
                    // The search starts at the first unconsumed byte, so a terminator split
                    // between two reads is found once its last byte is there.
                    const uint8_t* at = std::search(begin, end, wire::kTerminator, wire::kTerminator + wire::kTerminatorLength);
                    if (at == end)
                        break;
                    wireText.assign(reinterpret_cast<const char*>(begin), (size_t)(at - begin));
                    length = (size_t)(at - begin) + wire::kTerminatorLength;
                }
                else
                {
                    if (c.buffer.size() - used < (size_t)wire::kFrameHeaderBytes)
                        break;
                    const uint8_t* at = c.buffer.data() + used;
                    const uint32_t payload = GetInt32(at + 3);
                    // Checked before waiting for the payload, so a bogus length ends the
                    // connection at once instead of letting the buffer fill towards it.
                    if (payload == 0 || payload > (uint32_t)wire::kMaxFramePayload)
                    {
                        c.open = false;  // not a frame this server reads
                        break;
                    }
                    if (c.buffer.size() - used < wire::kFrameHeaderBytes + (size_t)payload)
                        break;
                    frame.frameVersion = at[0];
                    frame.compressed = at[1] != 0;
                    frame.encrypted = at[2] != 0;
                    frame.sequence = (int32_t)GetInt32(at + 7);
                    frame.requestFlag = at[11] != 0;
                    std::vector<uint8_t> bytes(at + wire::kFrameHeaderBytes, at + wire::kFrameHeaderBytes + payload);
                    if (frame.compressed)
                    {
                        if (!Gunzip(bytes, (size_t)wire::kMaxInflatedBytes, &wireText))
                        {
                            c.open = false;
                            break;
                        }
                    }
                    else
                        wireText.assign(bytes.begin(), bytes.end());
                    length = wire::kFrameHeaderBytes + (size_t)payload;
                }
                // Advanced before the frame is handled, because replies and handler calls in
                // Received may end the connection and with it the loop.
                used += length;
                frame.connection = c.id;
                if (!DecodeTextFrame(wireText, options.salt, &frame))
                {
                    c.open = false;
                    break;
                }
                Received(c, frame);
            }
            c.buffer.erase(c.buffer.begin(), c.buffer.begin() + (long)(used > c.buffer.size() ? c.buffer.size() : used));
        }

        // Stores the frame, answers a heartbeat, runs matching scripts and calls the handler, in
        // that order. The lock covers only the storing: replies can block or pause, and waiting
        // callers must get at the list meanwhile.
        void Received(Connection& c, const Frame& frame)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (frames.size() >= options.maxFrames && options.playMode)
                {
                    // The older half goes at once, so a long play does not move the list each frame.
                    if (!frames.empty())
                        frames.erase(frames.begin(), frames.begin() + (long)(frames.size() / 2 + 1));
                }
                else if (frames.size() >= options.maxFrames)
                {
                    if (stopReason.empty())
                        stopReason = "frames";
                    // The frame over the limit is neither stored nor answered, and the reason set
                    // here ends the loop after this round.
                    return;
                }
                frames.push_back(frame);
                changed.notify_all();
            }
            if (options.answerHeartbeats && frame.msgId == wire::kHeartbeatId)
                RunSteps(c, { Step::Send({ wire::kHeartbeatId, "" }) });
            // Counted per message id over all connections together. If clients 1 and 2 each send
            // an id once, the second arrival is occurrence 2, even for a script tied to client 2.
            const int seen = ++seenById[frame.msgId];
            for (const Script& s : scripts)
                if (!s.onAccept && s.onMessageId == frame.msgId && (s.connection == 0 || s.connection == c.id) &&
                    (s.occurrence == 0 || s.occurrence == seen))
                    RunSteps(c, s.steps);
            if (handler != nullptr)
                handler->OnFrame(*this, frame);
        }

        // Runs the steps in order and abandons the rest once the connection has ended, so steps
        // after Close or Reset have no effect. Only the open flag changes here; DropClosed closes
        // the descriptor.
        void RunSteps(Connection& c, const std::vector<Step>& steps)
        {
            for (const Step& step : steps)
            {
                if (!c.open)
                    return;
                switch (step.kind)
                {
                    case Step::Kind::Frames:
                    {
                        std::vector<uint8_t> bytes;
                        for (const FrameSpec& f : step.frames)
                        {
                            const std::vector<uint8_t> one = EncodeFrame(f, options);
                            bytes.insert(bytes.end(), one.begin(), one.end());
                        }
                        c.open = SendAll(c.fd, bytes.data(), bytes.size());
                        break;
                    }
                    case Step::Kind::Raw: c.open = SendAll(c.fd, step.raw.data(), step.raw.size()); break;
                    case Step::Kind::Cut:
                    {
                        const std::vector<uint8_t> bytes = EncodeFrame(step.frames.at(0), options);
                        size_t from = 0;
                        for (size_t cut : step.cuts)
                        {
                            // Offsets that do not move forward or lie outside the frame are passed
                            // over. A 10-byte frame with cuts 3, 3, 7 and 12 goes out as bytes
                            // 0-2, 3-6 and 7-9.
                            if (cut <= from || cut >= bytes.size())
                                continue;
                            if (!SendAll(c.fd, bytes.data() + from, cut - from))
                            {
                                c.open = false;
                                return;
                            }
                            from = cut;
                            Pause(step.pauseMs);
                        }
                        c.open = SendAll(c.fd, bytes.data() + from, bytes.size() - from);
                        break;
                    }
                    case Step::Kind::Close:
                        // Ends the sending side first, so the client reads what was sent and then
                        // an orderly end of stream.
                        shutdown(c.fd, SHUT_WR);
                        c.open = false;
                        break;
                    case Step::Kind::Reset:
                    {
                        // Lingering with a time of zero makes the later close discard unsent data
                        // and send a reset, so the client sees a connection error instead of an
                        // end of stream.
                        linger l = { 1, 0 };
                        setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
                        c.open = false;
                        break;
                    }
                    case Step::Kind::Pause: Pause(step.pauseMs); break;
                }
            }
        }

        // Sleeps on the server thread, so every client and timer waits too. The cap limits one
        // pause to a second: 1500 ms becomes 1.0.
        static void Pause(int milliseconds)
        {
            if (milliseconds > 0)
                ::Thread::Sleep((milliseconds > 1000 ? 1000 : milliseconds) / 1000.0);
        }
    };

    LoopbackGameServer::LoopbackGameServer(const ServerOptions& options) : m_Impl(std::make_unique<Impl>())
    {
        m_Impl->options = options;
    }

    // The thread works on the Impl through a plain pointer, so it must have ended before the
    // members go.
    LoopbackGameServer::~LoopbackGameServer() { Stop(); }

    // Scripts and the handler are read by the server thread without a lock, so they must be set
    // before Start. The handler is not owned and has to outlive the thread.
    void LoopbackGameServer::AddScript(const Script& script) { m_Impl->scripts.push_back(script); }
    void LoopbackGameServer::SetFrameHandler(FrameHandler* handler) { m_Impl->handler = handler; }
    void LoopbackGameServer::AddScripts(const std::vector<Script>& scripts)
    {
        m_Impl->scripts.insert(m_Impl->scripts.end(), scripts.begin(), scripts.end());
    }

    // Listens before the thread starts, so once this returns true a client can connect at once,
    // even if the loop has not yet polled. Each failure closes the socket again.
    bool LoopbackGameServer::Start()
    {
        Impl& s = *m_Impl;
        s.listenFd = Impl::ListenOn(s.options.port);
        if (s.listenFd < 0)
            return false;
        sockaddr_in address = {};
        socklen_t length = sizeof(address);
        // Port 0 lets the system choose, so the real number is read back. It is kept in the Impl
        // as well, because a relisten must use the same port and not pick a new one.
        if (getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            close(s.listenFd);
            s.listenFd = -1;
            return false;
        }
        m_Port = ntohs(address.sin_port);
        s.port = m_Port;
        s.thread.SetName("Loopback Server");
        if (!s.thread.Run(&Impl::Run, &s))
        {
            close(s.listenFd);
            s.listenFd = -1;
            return false;
        }
        s.threadStarted = true;
        return true;
    }

    // Asks the loop to end and waits for the thread, which first finishes its current round,
    // pauses included. Without a running thread it does nothing, so calling it twice or after
    // WaitUntilFinished is fine. It must not be called from a handler or timer, as the thread
    // would wait for itself.
    void LoopbackGameServer::Stop()
    {
        if (!m_Impl->threadStarted)
            return;
        m_Impl->stopRequested.store(true);
        m_Impl->thread.WaitForExit(false);
        m_Impl->threadStarted = false;
    }

    // Closes the clients of the moment while the listener stays, so they may reconnect. True means
    // the server thread has carried out the request; the descriptors themselves are closed later
    // in that same round.
    bool LoopbackGameServer::DropClients()
    {
        Impl& s = *m_Impl;
        std::unique_lock<std::mutex> lock(s.mutex);
        // The count after this request is the ticket to wait for: if two were already asked, this
        // one waits until dropsDone reaches 3.
        const int asked = s.dropsAsked.fetch_add(1) + 1;
        return s.changed.wait_for(lock, std::chrono::milliseconds(kFaultWaitMs), [&s, asked] { return s.dropsDone >= asked || s.finished; }) &&
               s.dropsDone >= asked;
    }

    // Closes or reopens the listener and waits for the server thread to do it. Clients already
    // connected stay. If the wanted state already holds, the call returns true without waiting.
    bool LoopbackGameServer::Refuse(bool refuse)
    {
        Impl& s = *m_Impl;
        std::unique_lock<std::mutex> lock(s.mutex);
        // Cleared under the lock, so a failure left from an earlier attempt does not end this wait
        // early.
        s.relistenFailed = false;
        s.refusing.store(refuse);
        return s.changed.wait_for(lock, std::chrono::milliseconds(kFaultWaitMs),
                                  [&s, refuse] { return s.refused == refuse || s.relistenFailed || s.finished; }) &&
               s.refused == refuse;
    }

    // Waits without asking the loop to end, so it returns once a limit, a failure or an earlier
    // stop request has ended it.
    void LoopbackGameServer::WaitUntilFinished()
    {
        if (!m_Impl->threadStarted)
            return;
        m_Impl->thread.WaitForExit(false);
        m_Impl->threadStarted = false;
    }

    bool LoopbackGameServer::Finished() const
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        return m_Impl->finished;
    }

    // Empty while no reason has been set. It can be filled slightly before Finished turns true,
    // since the loop still closes its connections in between.
    std::string LoopbackGameServer::StopReason() const
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        return m_Impl->stopReason;
    }

    // Returns a copy made under the lock, so the caller can go through it while the server thread
    // adds more.
    std::vector<Frame> LoopbackGameServer::Frames() const
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        return m_Impl->frames;
    }

    // Waits on the number of frames stored, which in play mode falls when the older half is
    // dropped. The end of the server also ends the wait, hence the second test of the count for
    // the result.
    bool LoopbackGameServer::WaitForFrames(size_t count, int timeoutMs) const
    {
        std::unique_lock<std::mutex> lock(m_Impl->mutex);
        return m_Impl->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return m_Impl->frames.size() >= count || m_Impl->finished; }) &&
               m_Impl->frames.size() >= count;
    }

    // All clients ever accepted, including those gone since; ones turned away at the limit are not
    // counted.
    int LoopbackGameServer::Accepted() const
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        return m_Impl->accepted;
    }

    // As the count never falls, a client that connected and left before this call still satisfies
    // it.
    bool LoopbackGameServer::WaitForAccepted(int count, int timeoutMs) const
    {
        std::unique_lock<std::mutex> lock(m_Impl->mutex);
        return m_Impl->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return m_Impl->accepted >= count || m_Impl->finished; }) &&
               m_Impl->accepted >= count;
    }
}
