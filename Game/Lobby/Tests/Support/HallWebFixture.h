#pragma once
// The hall fixture with its HTTP requests on the wire: the HTTP test server's frame gate as the
// web host (LoopbackWebHost), the coroutine driver running the request coroutines on the hall,
// and the posts the gate received read back as id, integer and text arguments and body.

#include <string>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Lobby/Tests/Support/HallFixture.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"

namespace lobby_test
{
    struct PostedRequest
    {
        int32_t id = 0;
        std::vector<int32_t> args;
        std::vector<std::string> texts;
        std::string body;
    };

    class HallWebTest : public HallTest
    {
    protected:
        void SetUp() override
        {
            HallTest::SetUp();
            ASSERT_TRUE(web.Start());
            web.UseServer();
            fake_engine::CoroutineDriver::Install();
        }
        void TearDown() override
        {
            if (screen.Get() != nullptr)
                screen->OnDestroy();
            screen = nullptr;
            fake_engine::CoroutineDriver::StopAll();
            game::BaseFun::coroutineRunner = nullptr;
            web.Stop();
            HallTest::TearDown();
        }
        // The hall opened with its coroutines (the requests among them) on itself.
        void OpenOnTheRunner()
        {
            Attach();
            game::BaseFun::coroutineRunner = screen;
            screen->Awake();
            screen->Start();
            screen->OnOpen();
        }
        // Frames of the coroutines until the gate holds count posts of id; false after 20 s.
        bool WaitForPosts(int32_t id, size_t count)
        {
            return LoopbackWebHost::Pump([&] { return Posted(id).size() >= count; });
        }

        std::vector<PostedRequest> Posted(int32_t id) const
        {
            std::vector<PostedRequest> out;
            for (const loopback::Frame& f : web.server.GateFrames())
            {
                if (f.msgId != id)
                    continue;
                PostedRequest r;
                r.id = f.msgId;
                r.body = f.body;
                Ref<game::PackHead> head = game::PackUtil::FromJson<game::PackHead>(S(f.headerJson));
                if (head.Get() != nullptr && head->Args.Get() != nullptr)
                    for (int32_t i = 0; i < head->Args->get_Length(); ++i)
                        r.args.push_back(head->Args->at(i));
                if (head.Get() != nullptr && head->Texts.Get() != nullptr)
                    for (int32_t i = 0; i < head->Texts->get_Length(); ++i)
                        r.texts.push_back(head->Texts->at(i).Get() != nullptr ? Utf8(head->Texts->at(i)) : "null");
                out.push_back(r);
            }
            return out;
        }

        LoopbackWebHost web;
    };
}
