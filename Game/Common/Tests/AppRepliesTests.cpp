// The default HTTP reply handler: what each reply id raises, shows and stores.
#include <string>
#include <vector>

#include "Game/Common/Services/AppEvents.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Games/Mahjong136/Ui/NoticeService.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace app_replies_tests
{
using namespace game_test;

namespace
{
    using game::AppEvents;

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    std::vector<std::string>& Raised()
    {
        static std::vector<std::string> raised;
        return raised;
    }

    class AppRepliesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Raised().clear();
            AppEvents::ResetForTests();
            game::NoticeService::get_ShownTexts()->Clear();
            api = game::RequestApi::get_Instance();
            api->textA = nullptr;
            api->textB = nullptr;
            AppEvents::add_OperationResult(AppEvents::ResultHandler::Create([](int32_t kind, bool ok) {
                Raised().push_back("result:" + std::to_string(kind) + (ok ? ":true" : ":false"));
            }));
            AppEvents::add_Reply50010Done(System::Action<>::Create([] { Raised().push_back("done50010"); }));
            AppEvents::add_Reply50002Accepted(System::Action<>::Create([] { Raised().push_back("accepted50002"); }));
            AppEvents::add_Reply60041(AppEvents::HeaderHandler::Create([](Ref<game::PackHead> h) {
                Raised().push_back("form:" + std::to_string(h->MsgId));
            }));
            AppEvents::add_Reply60050Texts(AppEvents::TextsHandler::Create([](Ref<Array<Ref<System::String>>> t) {
                Raised().push_back("texts:" + std::to_string(t->get_Length()));
            }));
            AppEvents::add_Reply70031(AppEvents::UserInfoHandler::Create([](Ref<game::ChatUserInfo> info) {
                Raised().push_back(info.Get() == nullptr ? "user:null" : "user:" + std::to_string(info->UserId));
            }));
            AppEvents::add_Reply70030(AppEvents::PageHandler::Create([](Ref<game::ChatPageReply> page) {
                Raised().push_back(page.Get() == nullptr ? "page:null" : "page:" + std::to_string(page->UserId));
            }));
        }
        void TearDown() override
        {
            AppEvents::ResetForTests();
            GameTest::TearDown();
        }
        static std::vector<std::string> Notices()
        {
            std::vector<std::string> out;
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            for (int32_t i = 0; i < shown->get_Count(); ++i)
                out.push_back(Utf8(shown->get_Item(i)));
            return out;
        }
        static void Reply(int32_t id, std::vector<int32_t> codes, std::vector<std::string> texts, const std::string& body = "")
        {
            Ref<game::MsgHead> header = New<game::MsgHead>(id);
            header->Args = Array<int32_t>::New(static_cast<int32_t>(codes.size()));
            for (size_t i = 0; i < codes.size(); ++i)
                header->Args->at(static_cast<int32_t>(i)) = codes[i];
            header->Texts = Array<Ref<System::String>>::New(static_cast<int32_t>(texts.size()));
            for (size_t i = 0; i < texts.size(); ++i)
                header->Texts->at(static_cast<int32_t>(i)) = S(texts[i]);
            AppEvents::OnHttpReply(header, S(body));
        }
        Ref<game::RequestApi> api;
    };

    TEST_F(AppRepliesTest, EachReplyRaisesAndShowsWhatItsIdCallsFor)
    {
        const std::string failed = game::HttpApi::kFailureText;
        const std::string prefix = game::app_texts::kOperationPrefix;
        const std::string network = game::app_texts::kNetworkFailure;
        struct Case
        {
            const char* name;
            int32_t id;
            std::vector<int32_t> codes;
            std::vector<std::string> texts;
            std::string body;
            std::vector<std::string> raised;
            std::vector<std::string> notices;
        };
        const std::vector<Case> cases = {
            { "50010 [0]", 50010, { 0 }, { "t" }, "", { "result:0:true", "done50010" }, {} },
            { "50010 [-1]", 50010, { -1 }, { "why" }, "", {}, { prefix + "why" } },
            { "50010 [3]", 50010, { 3 }, { "t" }, "", {}, {} },
            { "50010 without texts", 50010, { 0 }, {}, "", {}, {} },
            { "50011 [5]", 50011, { 5 }, { "t" }, "", { "result:1:true" }, {} },
            { "50011 [-1]", 50011, { -1 }, { "why" }, "", { "result:0:false", "result:1:true" }, { prefix + "why" } },
            { "50011 [0]", 50011, { 0 }, { "t" }, "", { "result:0:false", "result:1:true" }, {} },
            { "50011 [1]", 50011, { 1 }, { "t" }, "", { "result:0:true", "result:1:true" }, {} },
            { "50021 [0]", 50021, { 0 }, { "t" }, "", { "result:2:true" }, {} },
            { "50021 [-2]", 50021, { -2 }, { "no" }, "", {}, { prefix + "no" } },
            { "50002 [2]", 50002, { 2 }, { "taken" }, "", {}, { "taken" } },
            { "50002 [1]", 50002, { 1 }, { "x" }, "", { "accepted50002" }, {} },
            { "50002 without codes", 50002, {}, { "x" }, "", {}, {} },
            { "50003 failed", 50003, {}, { "x" }, failed, {}, { network } },
            { "50003 answered", 50003, {}, { "hello" }, "{}", {}, { "hello" } },
            { "50001 failed", 50001, {}, {}, failed, {}, { network } },
            { "7", 7, {}, { "note" }, "", {}, { "note" } },
            { "7 without texts", 7, {}, {}, "", {}, {} },
            { "60017 failed", 60017, {}, {}, failed, {}, { network } },
            { "60018 failed is only logged", 60018, {}, {}, failed, {}, {} },
            { "60043", 60043, { 1 }, { "x" }, "body", {}, {} },
            { "60044", 60044, { 1 }, { "x" }, "body", {}, {} },
            { "3", 3, { 1 }, { "x" }, "body", {}, {} },
            { "60041", 60041, {}, {}, "", { "form:60041" }, {} },
            { "60050", 60050, {}, { "a", "b" }, "", { "texts:2" }, {} },
            { "70031 unreadable", 70031, {}, {}, "not json", { "user:null" }, {} },
            { "70031", 70031, {}, {}, "{\"UserId\":42}", { "user:42" }, {} },
            { "70030 unreadable", 70030, {}, {}, "", { "page:null" }, {} },
        };
        for (const Case& c : cases)
        {
            Raised().clear();
            game::NoticeService::get_ShownTexts()->Clear();
            Reply(c.id, c.codes, c.texts, c.body);
            EXPECT_EQ(Raised(), c.raised) << c.name;
            EXPECT_EQ(Notices(), c.notices) << c.name;
        }
    }

    TEST_F(AppRepliesTest, Reply50001SetsItsFlagFailedOrNot)
    {
        for (const std::string body : { std::string(game::HttpApi::kFailureText), std::string("{}") })
        {
            AppEvents::reply50001Seen = false;
            Reply(50001, {}, {}, body);
            EXPECT_TRUE(AppEvents::reply50001Seen) << body;
        }
    }

    TEST_F(AppRepliesTest, Replies60052And60053StoreTheirText)
    {
        Reply(60053, { 7 }, {});
        EXPECT_EQ(api->textB.Get(), nullptr);
        Reply(60053, { 7, 12 }, {});
        EXPECT_EQ(Utf8(api->textB), "12");
        Reply(60052, {}, {});
        EXPECT_EQ(api->textA.Get(), nullptr);
        Reply(60052, {}, { "first", "second" });
        EXPECT_EQ(Utf8(api->textA), "first");
    }

    TEST_F(AppRepliesTest, EventsWithoutSubscribersAreSkipped)
    {
        AppEvents::ResetForTests();
        Reply(50010, { 0 }, { "t" });
        Reply(70031, {}, {}, "{}");
        Reply(60050, {}, { "a" });
        EXPECT_TRUE(Raised().empty());
    }
    TEST_F(AppRepliesTest, ABonusClaimAddsItsCountAndSaysSo)
    {
        api->set_MyPlayer(New<game::PlayerInfo>());
        api->get_MyPlayer()->Counter = 4;
        Reply(60045, {}, { game::app_texts::kBonusSuccess, "", "15" });
        EXPECT_EQ(api->get_MyPlayer()->Counter, 19);
        const std::string said = std::string(game::app_texts::kBonusPrefix) + "15" + game::app_texts::kBonusSuffix;
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ "1,-1," + said }));
        Reply(60045, {}, { "false", "not today" });
        EXPECT_EQ(api->get_MyPlayer()->Counter, 19);
        EXPECT_EQ(ShownBoxes().back(), "1,-1,not today");
    }

    TEST_F(AppRepliesTest, RepliesMissingTheirElementsEndInTheRuntimesError)
    {
        api->set_MyPlayer(New<game::PlayerInfo>());
        struct Case
        {
            int32_t id;
            std::vector<int32_t> codes;
            std::vector<std::string> texts;
        };
        const std::vector<Case> cases = {
            { 60040, {}, {} },
            { 60045, {}, { game::app_texts::kBonusSuccess, "" } },
            { 60045, {}, { "false" } },
        };
        for (const Case& c : cases)
        {
            bool threw = false;
            try
            {
                Reply(c.id, c.codes, c.texts);
            }
            catch (const QuoraxExceptionWrapper&)
            {
                threw = true;
            }
            EXPECT_TRUE(threw) << c.id << " " << c.texts.size();
        }
    }

    TEST_F(AppRepliesTest, AServerNoticeIsShownWhenItReads)
    {
        Reply(1, {}, {}, "not json");
        EXPECT_TRUE(Notices().empty());
        Reply(1, {}, {}, "{}");
        EXPECT_EQ(Notices().size(), 1u);
    }
}
}
