#pragma once
// The social platform's test fixture: a fresh stand-in and service state, a key window with
// a root controller, the focus switches recorded, and the recorded managed calls as texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/ShellEngine/GameCenter.h"
#include "Classes/ShellEngine/GameCenterTesting.h"
#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"
#include "Platform/GameCenter/GameCenter.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostViews.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace gc = gamecenter;
namespace tgc = TestEngine::SocialPlatforms::GameCenter;

class GameCenterTest : public ::testing::Test
{
protected:
    static std::vector<int32_t>& Focus()
    {
        static std::vector<int32_t> focus;
        return focus;
    }

    void SetUp() override
    {
        while (GameCenterResultQueueGetCount() > 0)
            GameCenterResultQueueDeliverOne();
        gc::ResetStandIn();
        ResetGameCenterForTests();
        tgc::ClearGameCenterCalls();
        Focus().clear();
        SetGameCenterFocusHandler([](int32_t focus) { Focus().push_back(focus); });
        host::ResetViewLayer();
        m_Window = new host::Window(host::MakeRect(0, 0, 320, 480));
        m_Window->SetRootViewController(&m_Root);
        m_Window->MakeKeyAndVisible();
        host::RunLoop::Main().Reset();
    }

    void TearDown() override
    {
        while (GameCenterResultQueueGetCount() > 0)
            GameCenterResultQueueDeliverOne();
        gc::ResetStandIn();
        ResetGameCenterForTests();
        tgc::ClearGameCenterCalls();
        SetGameCenterFocusHandler(nullptr);
        m_Window->SetRootViewController(nullptr);
        delete m_Window;
        host::ResetViewLayer();
        host::RunLoop::Main().Reset();
    }

    static std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        char text[1024];
        for (int32_t i = 0; i < tgc::GetGameCenterCallCount(); ++i)
        {
            tgc::GetGameCenterCall(i, text, sizeof(text));
            out.push_back(text);
        }
        return out;
    }

    // The player loop's Game Center step of one frame.
    static void Frame() { DeliverQueuedGameCenterCallback(); }

    static ScriptingObjectPtr NewCallbackObject()
    {
        return ScriptingObjectNew(ScriptingClassFromImage(ScriptingGetCorlibImage(), "System", "Object"));
    }

    host::ViewController m_Root;
    host::Window* m_Window = nullptr;
};
