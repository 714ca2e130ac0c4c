// The account form against the HTTP test server's frame gate: which inputs are checked and
// what is sent, the notices of bad inputs, each reply code's notice and effects (HandleReply
// called with the code: the default reply handler answers the request itself), the clicks,
// and that nothing typed reaches the log.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/Requests/AccountFormPanel.h"
#include "Game/Common/AccountFormTexts.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Game/Tests/NoticeRig.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace account_form_panel_tests
{

using namespace game_test;
using game::AccountFormPanel;
using MorvaEngine::UI::InputField;
namespace texts = game::account_form_texts;

namespace
{
    constexpr int32_t kUserId = 4321;
    constexpr const char* kSession = "session-7";
    constexpr const char* kOld = "old!pass";     // fails the pattern: input 0 is never tested
    constexpr const char* kNew = "NewPass2024";

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    class AccountFormPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            char pattern[] = "/tmp/morva-account-XXXXXX";
            folder = mkdtemp(pattern);
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(folder).Get());
            game::BaseFun::noHost = false;
            game::BaseFun::hostHandler = game::HostHandler::Bind<&game::ResourceService::HandleHostRequest>();
            ASSERT_TRUE(web.Start());
            web.UseServer();
            fake_engine::CoroutineDriver::Install();
            notices = PlaceNoticeService(2);
            game::NoticeService::get_ShownTexts()->Clear();
            api = game::RequestApi::get_Instance();
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->UserId = kUserId;
            api->sessionText = S(kSession);
            api->sceneIndex = 1;
            panel = AddScript<AccountFormPanel>("AccountForm");
            panel->inputs = Array<Ref<InputField>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
                panel->inputs->at(i) = AddScript<InputField>("Input");
            game::BaseFun::coroutineRunner = panel;
        }
        void TearDown() override
        {
            game::BaseFun::coroutineRunner = nullptr;
            fake_engine::CoroutineDriver::StopAll();
            web.Stop();
            game::NoticeService::set_Instance(nullptr);
            game::BaseFun::hostHandler = nullptr;
            api->myPlayer = nullptr;
            api->sessionText = nullptr;
            api->sceneIndex = 0;
            api->sceneName = nullptr;
            panel = nullptr;
            notices = nullptr;
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            GameTest::TearDown();
        }

        void Type(const std::string& a, const std::string& b, const std::string& c)
        {
            const std::string typed[] = { a, b, c };
            for (int32_t i = 0; i < 3; ++i)
                panel->inputs->at(i)->set_text(S(typed[i]));
        }
        std::vector<loopback::Frame> Sent()
        {
            EXPECT_TRUE(LoopbackWebHost::Settle());
            std::vector<loopback::Frame> out;
            for (const loopback::Frame& f : web.server.GateFrames())
                if (f.msgId == AccountFormPanel::kRequestId)
                    out.push_back(f);
            return out;
        }
        std::string Notice() const
        {
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            return shown->get_Count() > 0 ? Utf8(shown->get_Item(shown->get_Count() - 1)) : "<none>";
        }
        int32_t NoticeStyle() const
        {
            for (int32_t i = 0; i < notices->styles->get_Length(); ++i)
                if (notices->styles->at(i)->get_enabled())
                    return i;
            return -1;
        }
        std::string ReadSaved(const std::string& name) const
        {
            std::ifstream in(folder + name, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
        Ref<MorvaEngine::GameObject> Button(const char* name) { return Engine().CreateGameObject(name); }

        std::string folder;
        LoopbackWebHost web;
        Ref<game::NoticeService> notices;
        Ref<game::RequestApi> api;
        Ref<AccountFormPanel> panel;
    };

    TEST_F(AccountFormPanelTest, MatchingEqualNewInputsSendOneRequestWhateverInputZeroHolds)
    {
        GameLogCapture log;
        Type(kOld, kNew, kNew);
        EXPECT_EQ(panel->Validate(), AccountFormPanel::kValid);
        EXPECT_TRUE(panel->OnClick(Button(texts::kSubmitButton)));
        const std::vector<loopback::Frame> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].userId, kUserId);
        // The body in order: the user id, the session text, input 0, input 1.
        const std::string& body = sent[0].body;
        const size_t id = body.find(std::to_string(kUserId)), session = body.find(kSession), old = body.find(kOld), fresh = body.find(kNew);
        ASSERT_NE(id, std::string::npos) << body;
        ASSERT_NE(session, std::string::npos) << body;
        ASSERT_NE(old, std::string::npos) << body;
        ASSERT_NE(fresh, std::string::npos) << body;
        EXPECT_LT(id, session);
        EXPECT_LT(session, old);
        EXPECT_LT(old, fresh);
        EXPECT_EQ(Notice(), "<none>");
        EXPECT_TRUE(log.Contains(texts::kSentLine));
        for (const std::string& line : log.Messages())
        {
            EXPECT_EQ(line.find(kOld), std::string::npos) << line;
            EXPECT_EQ(line.find(kNew), std::string::npos) << line;
        }
    }

    TEST_F(AccountFormPanelTest, BadNewInputsShowTheirNoticeAndSendNothing)
    {
        struct Case
        {
            const char* first;
            const char* repeated;
            int32_t result;
            const char* notice;
        };
        const Case cases[] = {
            { kNew, "NewPass2025", AccountFormPanel::kDiffer, texts::kMismatchNotice },
            { "short", "short", AccountFormPanel::kInvalid, texts::kInvalidNotice },
            { "has space 1", "has space 1", AccountFormPanel::kInvalid, texts::kInvalidNotice },
            { kNew, "bad!", AccountFormPanel::kInvalid, texts::kInvalidNotice },  // the repetition is tested too
            { "NewPass2024abcdef", "NewPass2024abcdef", AccountFormPanel::kInvalid, texts::kInvalidNotice },  // 17: one too many
        };
        GameLogCapture log;
        for (const Case& c : cases)
        {
            Type(kOld, c.first, c.repeated);
            EXPECT_EQ(panel->Validate(), c.result) << c.first << " / " << c.repeated;
            panel->Submit();
            EXPECT_EQ(Notice(), c.notice) << c.first << " / " << c.repeated;
            EXPECT_EQ(NoticeStyle(), AccountFormPanel::kNoticeStyle);
        }
        EXPECT_TRUE(Sent().empty());
        for (const std::string& line : log.Messages())
            EXPECT_EQ(line.find("NewPass"), std::string::npos) << line;
        // The bounds themselves pass.
        for (const char* edge : { "Abc123", "Abcdefgh12345678" })
        {
            Type("", edge, edge);
            EXPECT_EQ(panel->Validate(), AccountFormPanel::kValid) << edge;
        }
    }

    TEST_F(AccountFormPanelTest, EachReplyCodeShowsItsNotice)
    {
        struct Case
        {
            const char* code;  // null for none
            const char* notice;
            int32_t style;
            const char* logged;
        };
        const Case cases[] = {
            { "-1", texts::kWrongOldNotice, AccountFormPanel::kNoticeStyle, nullptr },
            { "-2", texts::kNoAccountNotice, AccountFormPanel::kNoticeStyle, texts::kNoAccountLine },
            { "-3", texts::kRefusedNotice, AccountFormPanel::kNoticeStyle, nullptr },
            { "7", "", AccountFormPanel::kNoticeStyle, "unknown reply code 7" },
            { nullptr, "", AccountFormPanel::kNoticeStyle, "unknown reply code " },
        };
        for (const Case& c : cases)
        {
            GameLogCapture log;
            game::NoticeService::get_ShownTexts()->Clear();
            AccountFormPanel::HandleReply(c.code != nullptr ? S(c.code) : Ref<System::String>());
            const char* name = c.code != nullptr ? c.code : "none";
            EXPECT_EQ(Notice(), c.notice) << name;
            EXPECT_EQ(NoticeStyle(), c.style) << name;
            if (c.logged != nullptr)
            {
                EXPECT_TRUE(log.Contains(c.logged)) << name;
            }
            EXPECT_EQ(api->sceneIndex, 1) << name;  // only success leaves
        }
    }

    TEST_F(AccountFormPanelTest, SuccessReturnsToTheFirstSceneAndForgetsTheSavedPassword)
    {
        lobby_test::ShellStandIn shell;
        ASSERT_TRUE(shell.Credentials().Put(game::RequestApi::kPasswordItem, "old-password"));
        {
            std::ofstream out(folder + game::RequestApi::kPasswordFile, std::ios::binary);
            out << "cipher-of-the-old-password";
        }
        AccountFormPanel::HandleReply(S(texts::kSuccessCode));
        EXPECT_EQ(Notice(), texts::kSuccessNotice);
        EXPECT_EQ(NoticeStyle(), AccountFormPanel::kPlainNoticeStyle);
        EXPECT_EQ(api->sceneIndex, 0);
        core::string kept;
        EXPECT_FALSE(shell.Credentials().Get(game::RequestApi::kPasswordItem, kept));
        EXPECT_FALSE(std::filesystem::exists(folder + game::RequestApi::kPasswordFile));
    }

    TEST_F(AccountFormPanelTest, ClicksWhileShownAndTheInputsEmptyOnEnable)
    {
        Type(kOld, kNew, kNew);
        panel->OnEnable();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Utf8(panel->inputs->at(i)->get_text()), "");

        EXPECT_FALSE(panel->OnClick(Button("btnOther")));
        EXPECT_TRUE(panel->OnClick(Button(texts::kCloseButton)));
        EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
        // Hidden: no click is taken, not even the submit.
        Type(kOld, kNew, kNew);
        EXPECT_FALSE(panel->OnClick(Button(texts::kSubmitButton)));
        EXPECT_TRUE(Sent().empty());
    }
}

}
