// The local platform's hall replies as the client's own records read them: the mail list, the
// daily information, the day records and another game's levels decode, and their dates parse
// as the client parses a date. The platform's rules are its own code; this is where its
// replies meet the client's decoders (its handlers answer through their registry here, the
// wire's encoding is the loopback server's own).
#include "Game/Lobby/Tests/Support/LobbyFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/HallData.h"
#include "Tools/LocalPlatform/PlatformData.h"
#include "Tools/LocalPlatform/Registry.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/Tests/Support/UnseatedGame.h"

namespace hall_platform_replies_tests
{
    using namespace lobby_test;
    using quorax_test::Utf8;

    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    // The same number stands as plain digits in the header text that Ask builds, so the two must
    // be changed together.
    constexpr int32_t kPlayer = 100001;

    // The platform's hall on a registry of its own, player1 signed in.
    class HallPlatformRepliesTest : public LobbyTest
    {
    protected:
        // Binary mode hands the bytes on unchanged. A file that cannot be opened gives an empty
        // text and no error here.
        static std::string ReadText(const std::string& path)
        {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }

        void SetUp() override
        {
            LobbyTest::SetUp();
            std::string error;
            ASSERT_TRUE(localplatform::LoadPlatformData(kData, &data, &error)) << error;
            ASSERT_TRUE(accounts.Load(kData + "/accounts.json", folder + "/run-accounts.json", &error)) << error;
            // Message game 5 with hall levels, off the table host: the hall answers its login.
            ASSERT_TRUE(tablehost::ReadTableCatalogue(unseated_game::TablesText(ReadText(kData + "/tables.json")), &tables, &error)) << error;
            // The games are read against the table catalogue, so the tables have to be loaded
            // first. Each step of this chain is an ASSERT, because the later ones work on what the
            // earlier ones filled.
            ASSERT_TRUE(localplatform::ReadHallGames(unseated_game::GamesText(ReadText(kData + "/games.json")), tables, &games, &error)) << error;
            std::string player;
            ASSERT_TRUE(accounts.SignIn("player1", "secret99", &player));
            localplatform::PlatformContext context;
            // The context takes addresses of the fixture's members and no copies, so these must
            // stay in place for as long as a handler may use them.
            context.data = &data;
            context.accounts = &accounts;
            context.runFolder = folder;
            context.tables = &tables;
            context.games = &games;
            localplatform::RegisterHall(registry, context);
        }

        // The reply's body and its header's texts.
        struct Reply
        {
            int32_t msgId = 0;
            std::string body;
            std::vector<std::string> texts;
        };
        // Puts one request straight to the registry, with no connection in between. The message id
        // and the user stand both in the frame and in its header text, and the answer's body is
        // handed back undecoded for the test to read.
        Reply Ask(int32_t msgId, const std::string& argsJson)
        {
            loopback::Frame frame;
            frame.msgId = msgId;
            frame.userId = kPlayer;
            frame.headerJson = "{\"MsgId\":" + std::to_string(msgId) + ",\"UserId\":100001,\"Args\":" + argsJson + "}";
            httptest::GateAnswer answer;
            Reply reply;
            // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not
            // compile in a function that returns a Reply.
            EXPECT_TRUE(registry.AnswerGate(frame, &answer)) << msgId;
            reply.msgId = answer.frame.msgId;
            reply.body = answer.frame.body;
            JsonDocument header;
            // headerMembers is a fragment that begins with a separator: ,"Texts":["a"] loses its
            // first character and becomes {"Texts":["a"]}. The empty fragment is tested first,
            // because substr(1) throws on an empty string; it ends up as {}.
            const std::string members = "{" + (answer.frame.headerMembers.empty() ? std::string() : answer.frame.headerMembers.substr(1)) + "}";
            header.Parse(members.c_str());
            if (header.IsObject() && header.HasMember("Texts"))
                for (const auto& t : header["Texts"].GetArray())
                    reply.texts.push_back(t.GetString());
            return reply;
        }

        localplatform::PlatformData data;
        localplatform::AccountStore accounts;
        tablehost::TableCatalogue tables;
        localplatform::HallGames games;
        // Declared last and so destroyed first, while the members whose addresses its handlers
        // were given still exist.
        localplatform::Registry registry;
    };

    System::DateTime Today()
    {
        // The clock is read once, so that year, month and day belong to the same moment. The
        // result is midnight, which is what a date without a time parses to.
        const System::DateTime now = System::DateTime::get_Now();
        return System::DateTime(now.get_Year(), now.get_Month(), now.get_Day());
    }

    TEST_F(HallPlatformRepliesTest, TheMailListDecodesWithItsLinksAndTheCoins)
    {
        const Reply reply = Ask(60023, "[1]");
        ASSERT_EQ(reply.msgId, 60023);
        Ref<Array<Ref<game::MailItem>>> mails = game::PackUtil::FromJson<Array<Ref<game::MailItem>>>(S(reply.body));
        ASSERT_TRUE(mails.Get() != nullptr) << reply.body;
        ASSERT_EQ(mails->get_Length(), 3);
        int links = 0, coins = 0;
        for (int32_t i = 0; i < mails->get_Length(); ++i)
        {
            const std::string body = Utf8(mails->at(i)->body);
            // The condition adds 1 or 0, so this counts mails with a link and not links: a mail
            // with both links would add 1.
            links += body.find("<a href=club>") != std::string::npos || body.find("<a href=shop>") != std::string::npos;
            EXPECT_EQ(mails->at(i)->state, 0);
            // A mail may come without attachments, so the null test stands before the count is
            // read. Amounts of kind 0 are summed, and other kinds add 0.
            for (int32_t k = 0; mails->at(i)->attachments.Get() != nullptr && k < mails->at(i)->attachments->get_Count(); ++k)
                coins += mails->at(i)->attachments->get_Item(k)->kind == 0 ? mails->at(i)->attachments->get_Item(k)->amount : 0;
        }
        EXPECT_EQ(links, 2);
        EXPECT_EQ(coins, 500);
    }

    TEST_F(HallPlatformRepliesTest, TheDailyInformationsDayIsTodayAsTheClientParsesIt)
    {
        const Reply reply = Ask(60025, "[]");
        Ref<game::DailyInfo> info = game::PackUtil::FromJson<game::DailyInfo>(S(reply.body));
        ASSERT_TRUE(info.Get() != nullptr) << reply.body;
        EXPECT_EQ(info->noticeCount, 3);
        EXPECT_EQ(info->enabled, 1);
        const System::DateTime day = System::DateTime::Parse(info->dayText);  // throws on a text the client cannot read
        EXPECT_TRUE(day == Today()) << Utf8(info->dayText);
    }

    TEST_F(HallPlatformRepliesTest, TheDayRecordsAreTheSevenDaysBeforeTodayWithTheirEntries)
    {
        const Reply reply = Ask(60050, "[1,10]");
        // The records come in the header's Texts, one JSON text for each day, and not in the body.
        ASSERT_EQ(reply.texts.size(), 7u);
        for (size_t k = 0; k < reply.texts.size(); ++k)
        {
            Ref<game::DayRecord> day = game::PackUtil::FromJson<game::DayRecord>(S(reply.texts[k]));
            ASSERT_TRUE(day.Get() != nullptr) << reply.texts[k];
            // The newest day comes first: k = 0 is yesterday and k = 6 is seven days before today.
            EXPECT_TRUE(day->date == Today().AddDays(-1.0 - (double)k)) << reply.texts[k];
            // The entries are a JSON text inside the record's own JSON, so they need a second
            // decoding.
            Ref<Array<Ref<game::DayRecordEntry>>> entries = game::PackUtil::FromJson<Array<Ref<game::DayRecordEntry>>>(day->itemsJson);
            ASSERT_TRUE(entries.Get() != nullptr);
            EXPECT_EQ(entries->get_Length(), 3);
            EXPECT_FALSE(System::String::IsNullOrEmpty(entries->at(0)->title));
        }
    }

    TEST_F(HallPlatformRepliesTest, AnotherGamesLevelsDecodeAsTheHallsTableConfiguration)
    {
        // The game server's answer to message game 5's login, through its registry.
        struct Control final : loopback::ServerControl
        {
            std::vector<loopback::FrameSpec> sent;
            bool Send(int, const loopback::FrameSpec& frame) override
            {
                sent.push_back(frame);
                return true;
            }
            void Close(int) override {}
            bool IsOpen(int) const override { return true; }
            // Takes the callback and never runs it, so an answer put off to a timer would not
            // reach `sent`. The login has to be answered within the OnFrame call itself.
            int SetTimer(double, std::function<void(loopback::ServerControl&)>) override { return 0; }
            void CancelTimer(int) override {}
        } control;
        loopback::Frame login;
        login.connection = 1;
        login.msgId = 55000;
        login.userId = kPlayer;
        registry.GameHandler().OnFrame(control, login);
        ASSERT_EQ(control.sent.size(), 1u);
        EXPECT_EQ(control.sent[0].msgId, 55002);
        Ref<game::TableConfig> config = game::PackUtil::FromJson<game::TableConfig>(S(control.sent[0].body));
        ASSERT_TRUE(config.Get() != nullptr) << control.sent[0].body;
        ASSERT_EQ(config->levelRecords->get_Length(), 3);
        EXPECT_EQ(config->levelRecords->at(2)->baseAmount, 200);
        EXPECT_EQ(config->levelRecords->at(1)->minCoins, 5000);
        ASSERT_EQ(config->levelRecords->at(0)->variantIds->get_Length(), 1);
        // A level's variantIds are used as places in the configuration's `variants`, not as ids to
        // search for. Level 0 has one, and it leads to the variant named 五人, "five people".
        EXPECT_EQ(Utf8(config->variants->at(config->levelRecords->at(0)->variantIds->at(0))->name), "五人");
        EXPECT_EQ(config->gameId, 5);
    }
}
