#pragma once
// The HTTP requests a test's code sends, as the loopback web host's gate received them
// ("id:[args]" in order, LoopbackWebHost.h): Start points HttpApi at the host and gives the
// shared runner the test's behaviour; Sent waits until every started request ended.

#include <string>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"

namespace game_test
{
    class WebSends
    {
    public:
        bool Start(Ref<MorvaEngine::ManagedBehaviour> runner)
        {
            if (!web.Start())
                return false;
            web.UseServer();
            fake_engine::CoroutineDriver::Install();
            game::BaseFun::coroutineRunner = runner;
            return true;
        }
        void Stop()
        {
            game::BaseFun::coroutineRunner = nullptr;
            fake_engine::CoroutineDriver::StopAll();
            web.Stop();
        }
        std::vector<std::string> Sent()
        {
            EXPECT_TRUE(LoopbackWebHost::Settle());
            return web.RequestArgs();
        }

        LoopbackWebHost web;
    };
}
