#pragma once
// The main-thread steps a test runs while the loopback game server answers: the root's
// queued actions drained, and a pump of the root and the connection's dispatch until a
// condition holds or the wait ends.

#include <time.h>

#include "Game/Common/GameRoot.h"
#include "Game/Session/SocketClient.h"
#include "Runtime/Core/Threads/Thread.h"

namespace game_test
{
    inline int64_t MonotonicMs()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
    }

    inline void DrainRoot(const Ref<game::GameRoot>& root)
    {
        for (int i = 0; i < 8; ++i)
            root->Update();
    }

    // False when done still fails after waitMs.
    template<class F>
    bool PumpUntil(const Ref<game::GameRoot>& root, const Ref<game::SocketClient>& client, int waitMs, F done)
    {
        const int64_t end = MonotonicMs() + waitMs;
        while (!done())
        {
            if (MonotonicMs() > end)
                return false;
            root->Update();
            client->DispatchReceived();
            ::Thread::Sleep(0.001);
        }
        return true;
    }
}
