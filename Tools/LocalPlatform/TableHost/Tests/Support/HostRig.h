#pragma once
// For tests that play against the table host over its wire: the game server in play mode with
// the session start and the table host on the platform's registry, the account store of the
// repository's accounts (its run file in a folder of its own), and a client on a plain socket
// that speaks the client's frames (binary, compressed past 1 KiB, checksummed with the salt).
// Tests include it in one file of a program: it defines functions.

#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <zlib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/Registry.h"
#include "Tools/LocalPlatform/TableHost/TableHost.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace host_rig
{
    inline double Now()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
    }

    inline std::string MakeFolder()
    {
        char path[] = "/tmp/morva_table_host_XXXXXX";
        return mkdtemp(path) != nullptr ? std::string(path) : std::string();
    }

    // A client of the game server on a plain socket.
    class Client
    {
    public:
        explicit Client(int port) : m_Fd(loopback::ConnectLoopback(port)) {}
        ~Client() { Close(); }
        Client(const Client&) = delete;
        Client& operator=(const Client&) = delete;

        bool Connected() const { return m_Fd >= 0; }
        void Close()
        {
            if (m_Fd >= 0)
                close(m_Fd);
            m_Fd = -1;
        }

        // A frame as the client sends it; userId 0 leaves the header without one.
        bool Send(int32_t msgId, const std::string& body, int32_t userId)
        {
            const std::string members = userId != 0 ? ",\"UserId\":" + std::to_string(userId) : std::string();
            loopback::ServerOptions binary;
            const std::vector<uint8_t> bytes = loopback::EncodeFrame(loopback::FrameSpec(msgId, body, members), binary);
            return m_Fd >= 0 && write(m_Fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
        }
        bool SendRaw(const std::vector<uint8_t>& bytes) { return m_Fd >= 0 && write(m_Fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size(); }

        // The next frame, or one with msgId 0 when none came in time (or the server closed:
        // then Ended()).
        loopback::Frame Next(double seconds)
        {
            loopback::Frame frame;
            const double end = Now() + seconds;
            for (;;)
            {
                if (TakeFrame(&frame))
                    return frame;
                const double left = end - Now();
                if (left <= 0.0 || m_Fd < 0 || m_Ended)
                    return loopback::Frame();
                pollfd p = {m_Fd, POLLIN, 0};
                if (poll(&p, 1, (int)(left * 1000.0) + 1) != 1)
                    continue;
                uint8_t chunk[65536];
                const ssize_t n = read(m_Fd, chunk, sizeof(chunk));
                if (n <= 0)
                {
                    m_Ended = true;
                    continue;
                }
                m_Pending.insert(m_Pending.end(), chunk, chunk + n);
            }
        }

        // Frames until one of msgId comes (returned; those before it are kept in `skipped`).
        loopback::Frame Until(int32_t msgId, double seconds, std::vector<loopback::Frame>* skipped = nullptr)
        {
            const double end = Now() + seconds;
            for (;;)
            {
                const loopback::Frame f = Next(end - Now());
                if (f.msgId == 0 || f.msgId == msgId)
                    return f;
                if (skipped != nullptr)
                    skipped->push_back(f);
            }
        }

        bool Ended() const { return m_Ended; }

    private:
        bool TakeFrame(loopback::Frame* frame)
        {
            if (m_Pending.size() < (size_t)wire::kFrameHeaderBytes)
                return false;
            const uint32_t length = (uint32_t)m_Pending[3] << 24 | (uint32_t)m_Pending[4] << 16 | (uint32_t)m_Pending[5] << 8 | m_Pending[6];
            if (m_Pending.size() < wire::kFrameHeaderBytes + (size_t)length)
                return false;
            std::string text(m_Pending.begin() + wire::kFrameHeaderBytes, m_Pending.begin() + wire::kFrameHeaderBytes + length);
            const bool compressed = m_Pending[1] != 0;
            m_Pending.erase(m_Pending.begin(), m_Pending.begin() + wire::kFrameHeaderBytes + length);
            if (compressed && !Inflate(&text))
                return false;
            return loopback::DecodeTextFrame(text, wire::kDefaultSalt, frame);
        }

        static bool Inflate(std::string* text)
        {
            z_stream z = {};
            if (inflateInit2(&z, 15 + 16) != Z_OK)
                return false;
            z.next_in = reinterpret_cast<Bytef*>(text->data());
            z.avail_in = (uInt)text->size();
            std::string out;
            char chunk[16384];
            int status = Z_OK;
            while (status == Z_OK)
            {
                z.next_out = reinterpret_cast<Bytef*>(chunk);
                z.avail_out = sizeof(chunk);
                status = inflate(&z, Z_NO_FLUSH);
                out.append(chunk, sizeof(chunk) - z.avail_out);
            }
            inflateEnd(&z);
            *text = out;
            return status == Z_STREAM_END;
        }

        int m_Fd;
        bool m_Ended = false;
        std::vector<uint8_t> m_Pending;
    };

    // The game server with the table host, over the repository's accounts.
    class Rig
    {
    public:
        explicit Rig(const std::string& dataFolder) : m_Data(dataFolder), m_Run(MakeFolder()) {}
        ~Rig()
        {
            if (m_Server != nullptr)
                m_Server->Stop();
            m_Server.reset();
            if (!m_Run.empty())
                (void)!system(("rm -rf '" + m_Run + "'").c_str());
        }

        // The catalogue's text, and the accounts that signed in at the web host.
        bool Start(const std::string& catalogue, tablehost::TableHostOptions options, const std::vector<std::pair<std::string, std::string>>& signIns,
                   std::string* error)
        {
            if (!tablehost::ReadTableCatalogue(catalogue, &m_Catalogue, error) ||
                !tablehost::TableHost::CheckCatalogue(m_Catalogue, localplatform::TableRulesKinds(), error) ||
                !m_Accounts.Load(m_Data + "/accounts.json", RunFile(), error))
                return false;
            for (const auto& signIn : signIns)
            {
                std::string player;
                if (!m_Accounts.SignIn(signIn.first, signIn.second, &player))
                {
                    *error = "cannot sign in " + signIn.first;
                    return false;
                }
            }
            options.log = [this](const std::string& line) {
                std::lock_guard<std::mutex> guard(m_LogLock);
                m_Log.push_back(line);
            };
            localplatform::PlatformContext context;
            localplatform::RegisterSession(m_Registry, context);
            m_Host = localplatform::AttachTableHost(m_Registry, m_Catalogue, m_Accounts, options);
            loopback::ServerOptions server;
            server.playMode = true;
            server.maxConnections = 16;
            m_Server = std::make_unique<loopback::LoopbackGameServer>(server);
            m_Server->SetFrameHandler(&m_Registry.GameHandler());
            if (!m_Server->Start())
            {
                *error = "the game server does not start";
                return false;
            }
            return true;
        }

        int Port() const { return m_Server->Port(); }
        localplatform::AccountStore& Accounts() { return m_Accounts; }
        tablehost::TableHost& Host() { return *m_Host; }
        std::string RunFile() const { return m_Run + "/accounts.json"; }
        std::vector<std::string> Log() const
        {
            std::lock_guard<std::mutex> guard(m_LogLock);
            return m_Log;
        }

    private:
        std::string m_Data;
        std::string m_Run;
        tablehost::TableCatalogue m_Catalogue;
        localplatform::AccountStore m_Accounts;
        localplatform::Registry m_Registry;
        std::shared_ptr<tablehost::TableHost> m_Host;
        std::unique_ptr<loopback::LoopbackGameServer> m_Server;
        mutable std::mutex m_LogLock;
        std::vector<std::string> m_Log;
    };
}
