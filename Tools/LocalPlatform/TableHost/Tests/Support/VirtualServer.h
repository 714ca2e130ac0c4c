#pragma once
// For programs that drive the table host without sockets (the fuzz target): a game server's
// control on a virtual clock. Sends are recorded per connection; a closed connection is
// told to the host after the call that closed it, as the game server does; timers run in
// the order they fall due when the clock is moved on. Header-only.

#include <stdint.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Tools/LocalPlatform/TableHost/TableHost.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace virtual_server
{
    class VirtualServer final : public loopback::ServerControl
    {
    public:
        explicit VirtualServer(tablehost::TableHost& host) : m_Host(host) {}

        struct Sent
        {
            int connection;
            loopback::FrameSpec frame;
        };

        void Open(int connection) { m_Open[connection] = true; }
        bool IsOpen(int connection) const override
        {
            const auto found = m_Open.find(connection);
            return found != m_Open.end() && found->second;
        }

        bool Send(int connection, const loopback::FrameSpec& frame) override
        {
            if (!IsOpen(connection))
            {
                ++sendsToClosed;
                return false;
            }
            sent.push_back({connection, frame});
            return true;
        }

        void Close(int connection) override
        {
            if (IsOpen(connection))
            {
                m_Open[connection] = false;
                m_Closing.push_back(connection);
            }
        }

        int SetTimer(double seconds, std::function<void(loopback::ServerControl&)> run) override
        {
            m_Timers.push_back({++m_NextTimer, m_Now + (seconds > 0.0 ? seconds : 0.0), std::move(run)});
            return m_NextTimer;
        }

        void CancelTimer(int timer) override
        {
            m_Timers.erase(std::remove_if(m_Timers.begin(), m_Timers.end(), [timer](const Timer& t) { return t.id == timer; }), m_Timers.end());
        }

        // A frame from a client, then the closes it caused.
        void Receive(const loopback::Frame& frame)
        {
            if (!IsOpen(frame.connection))
                return;
            m_Host.OnFrame(*this, frame);
            TellClosed();
        }

        // The client's end of a connection.
        void Hangup(int connection)
        {
            if (!IsOpen(connection))
                return;
            m_Open[connection] = false;
            m_Host.OnClose(*this, connection);
            TellClosed();
        }

        // The clock moved on: every timer due by then runs, each at its time. At most
        // `limit` run, so a host that keeps setting timers at once cannot hold the caller.
        size_t Advance(double seconds, size_t limit = 100000)
        {
            const double until = m_Now + seconds;
            size_t ran = 0;
            while (ran < limit)
            {
                auto next = std::min_element(m_Timers.begin(), m_Timers.end(), [](const Timer& a, const Timer& b) {
                    return a.due < b.due || (a.due == b.due && a.id < b.id);
                });
                if (next == m_Timers.end() || next->due > until)
                    break;
                Timer t = std::move(*next);
                m_Timers.erase(next);
                m_Now = t.due > m_Now ? t.due : m_Now;
                t.run(*this);
                TellClosed();
                ++ran;
            }
            if (ran < limit)
                m_Now = until;
            return ran;
        }

        size_t PendingTimers() const { return m_Timers.size(); }
        double Now() const { return m_Now; }

        std::vector<Sent> sent;
        int sendsToClosed = 0;

    private:
        struct Timer
        {
            int id;
            double due;
            std::function<void(loopback::ServerControl&)> run;
        };

        void TellClosed()
        {
            while (!m_Closing.empty())
            {
                const int connection = m_Closing.front();
                m_Closing.erase(m_Closing.begin());
                m_Host.OnClose(*this, connection);
            }
        }

        tablehost::TableHost& m_Host;
        std::map<int, bool> m_Open;
        std::vector<int> m_Closing;
        std::vector<Timer> m_Timers;
        int m_NextTimer = 0;
        double m_Now = 0.0;
    };
}
