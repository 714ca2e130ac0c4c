// The saved sign-in record on the test's clock and the shell stand-in's in-memory credential
// store: the expiry rule, the record a sign-in result keeps, the automatic sign-in from it
// (fresh, stale, short, unreadable), the move out of the old plain file, the number file and
// what the logs may carry.
#include "Game/Lobby/Tests/Support/LobbyFixture.h"

#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace saved_login_tests
{
    using namespace lobby_test;
    using game::SavedLogin;
    namespace texts = game::lobby_texts;

    int64_t s_SavedLoginTicks = 0;
    int64_t SavedLoginClock() { return s_SavedLoginTicks; }

    class SavedLoginTest : public LobbyTest
    {
    protected:
        void SetUp() override
        {
            LobbyTest::SetUp();
            System::DateTime::SetClock(&SavedLoginClock);
            SetToday(2026, 4, 3);
            service = SavedLogin::get_Instance();
            service->useCallback = true;
            service->resultCallback = System::Action<int32_t>::Create([this](int32_t kind) { heard.push_back(kind); });
            service->signInStarted = false;
            api->externalId = nullptr;
            api->externalName = nullptr;
            api->externalKind = 0;
        }
        void TearDown() override
        {
            System::DateTime::SetClock(nullptr);
            service->useCallback = false;
            service->resultCallback = nullptr;
            api->externalId = nullptr;
            api->externalName = nullptr;
            api->externalKind = 0;
            LobbyTest::TearDown();
        }
        // Noon of that day in the local time the service reads.
        static void SetToday(int32_t year, int32_t month, int32_t day)
        {
            s_SavedLoginTicks = System::DateTime(year, month, day, 12, 0, 0, System::DateTimeKind::Local).ToUniversalTime().get_Ticks();
        }
        std::string Stored()
        {
            core::string value;
            return shell->Credentials().Get(SavedLogin::kRecordItem, value) ? std::string(value.c_str()) : std::string("<none>");
        }
        void Store(const std::string& record) { ASSERT_TRUE(shell->Credentials().Put(SavedLogin::kRecordItem, record.c_str())); }

        Ref<SavedLogin> service;
        std::vector<int32_t> heard;
    };

    TEST(SavedLoginExpiry, TheWeekAcrossAMonthsEnd)
    {
        const struct
        {
            int32_t saved, today, month;
            bool expired;
        } cases[] = {
            { 3, 9, 6, false },    // 6 days
            { 3, 10, 6, true },    // 7 days
            { 28, 4, 4, false },   // 30 - 28 + 4 = 6
            { 28, 6, 4, true },    // 30 - 28 + 6 = 8
            { 27, 5, 3, false },   // March: 30 - 29 + 5 = 6
            { 27, 7, 3, true },    // March: 30 - 29 + 7 = 8
            { 31, 1, 1, false },   // 30 - 31 + 1 = 0
            { 27, 28, 3, false },  // the next day in March, no wrap
            { 28, 29, 3, false },
            { 3, 3, 3, false },
        };
        for (const auto& c : cases)
            EXPECT_EQ(SavedLogin::IsExpired(c.saved, c.today, c.month), c.expired) << c.saved << " -> " << c.today << " in " << c.month;
    }

    TEST_F(SavedLoginTest, AResultIsKeptAndSignsInAgainWithinTheWeek)
    {
        service->OnSignInResult(texts::kWxSignIn, S("open-id|secret-key|42|a|b|c|d| Shown Name "));
        EXPECT_EQ(Stored(), "100|open-id|secret-key|42|Shown Name|3");
        EXPECT_EQ(heard, (std::vector<int32_t>{ texts::kWxSignIn }));
        EXPECT_FALSE(service->signInStarted);
        EXPECT_TRUE(shell->Calls().empty());

        api->externalId = nullptr;
        api->externalName = nullptr;
        api->externalKind = 0;
        service->loginNumber = -1;
        service->loginText = nullptr;
        SetToday(2026, 4, 9);
        EXPECT_EQ(service->TryAutoSignIn(texts::kWxSignIn), 0);
        EXPECT_EQ(Utf8(api->externalId), "open-id");
        EXPECT_EQ(Utf8(api->get_ExternalName()), "secret-key");
        EXPECT_EQ(api->externalKind, texts::kWxSignIn);
        EXPECT_EQ(service->loginNumber, 42);
        EXPECT_EQ(Utf8(service->loginText), "Shown Name");
        EXPECT_EQ(heard, (std::vector<int32_t>{ texts::kWxSignIn, texts::kWxSignIn }));
        EXPECT_TRUE(shell->Calls().empty());  // no platform sign-in, no sign-in request
        EXPECT_FALSE(service->signInStarted);

        // Without the callback the sign-in request starts.
        service->useCallback = false;
        EXPECT_EQ(service->TryAutoSignIn(texts::kWxSignIn), 0);
        EXPECT_TRUE(service->signInStarted);
        EXPECT_EQ(heard.size(), 2u);
    }

    TEST_F(SavedLoginTest, StaleOrMissingRecordsStartThePlatformsSignIn)
    {
        const struct
        {
            const char* record;  // null: none
            int32_t kind, today;
            int32_t answer;
            const char* call;
            const char* left;  // the store afterwards
        } cases[] = {
            { nullptr, texts::kWxSignIn, 3, 0, "wxLogin", "<none>" },
            { nullptr, texts::kSecondSignIn, 3, 0, "secondLogin", "<none>" },
            { "", texts::kWxSignIn, 3, 0, "wxLogin", "" },
            { "100|id|key|7|Name|3", texts::kSecondSignIn, 3, 1, "secondLogin", "100|id|key|7|Name|3" },  // another kind
            { "100|id|key|7|Name|3", texts::kWxSignIn, 10, 1, "wxLogin", "100|id|key|7|Name|3" },         // a week old
            { "200|id|key|7|Name|28", texts::kSecondSignIn, 6, 1, "secondLogin", "200|id|key|7|Name|28" },
            { "100|id|key|7", texts::kWxSignIn, 3, 0, nullptr, "<none>" },                       // short: deleted
            { "100|id|key|seven|Name|3", texts::kWxSignIn, 3, 1, "wxLogin", "<none>" },          // unreadable: deleted
            { "x|id|key|7|Name|3", texts::kWxSignIn, 3, 1, "wxLogin", "<none>" },
            { "100|id|key|7|Name|third", texts::kWxSignIn, 3, 1, "wxLogin", "<none>" },
        };
        for (const auto& c : cases)
        {
            shell->Credentials().Delete(SavedLogin::kRecordItem);
            if (c.record != nullptr)
                Store(c.record);
            shell->Clear();
            heard.clear();
            SetToday(2026, 4, c.today);
            const std::string label = std::string(c.record != nullptr ? c.record : "<none>") + " as " + std::to_string(c.kind);
            EXPECT_EQ(service->TryAutoSignIn(c.kind), c.answer) << label;
            std::vector<ShellCall> calls;
            if (c.call != nullptr)
                calls.push_back({ c.call, {} });
            EXPECT_EQ(shell->Calls(), calls) << label;
            EXPECT_TRUE(heard.empty()) << label;
            EXPECT_EQ(api->externalId.Get(), nullptr) << label;
            EXPECT_EQ(Stored(), c.left) << label;
        }
    }

    TEST_F(SavedLoginTest, APlainFileRecordMovesIntoTheStore)
    {
        WriteFile(SavedLogin::kPlainRecordFile, "100|id|key|7|Name|3");
        EXPECT_EQ(service->TryAutoSignIn(texts::kWxSignIn), 0);
        EXPECT_EQ(Stored(), "100|id|key|7|Name|3");
        EXPECT_FALSE(Exists(SavedLogin::kPlainRecordFile));
        EXPECT_EQ(Utf8(api->externalId), "id");

        // A store that does not take it: the file stays for the next start, the record is used.
        shell->Credentials().Delete(SavedLogin::kRecordItem);
        game::PlatformNatives refusing = game::GetPlatformNatives();
        refusing.credentialPut = [](const char*, const char*) { return 0; };
        game::InstallPlatformNatives(refusing);
        WriteFile(SavedLogin::kPlainRecordFile, "100|id2|key|7|Name|3");
        EXPECT_EQ(service->TryAutoSignIn(texts::kWxSignIn), 0);
        EXPECT_TRUE(Exists(SavedLogin::kPlainRecordFile));
        EXPECT_EQ(Stored(), "<none>");
        EXPECT_EQ(Utf8(api->externalId), "id2");

        // A short plain record is deleted with the file.
        WriteFile(SavedLogin::kPlainRecordFile, "100|id");
        EXPECT_EQ(service->TryAutoSignIn(texts::kWxSignIn), 0);
        EXPECT_FALSE(Exists(SavedLogin::kPlainRecordFile));
    }

    TEST_F(SavedLoginTest, ResultsWithTooFewPartsKeepNothing)
    {
        ForgetPanels();
        service->OnSignInResult(texts::kWxSignIn, S("open-id|key|42|a|b|c|Name"));  // 7 parts
        EXPECT_EQ(api->externalId.Get(), nullptr);
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("1,-1,") + texts::kSignInMissingText }));
        EXPECT_EQ(Stored(), "<none>");
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(api->externalKind, 0);

        // Kind 200 takes four parts: part 3 is the text.
        service->OnSignInResult(texts::kSecondSignIn, S("id2|key2|5|Second"));
        EXPECT_EQ(Stored(), "200|id2|key2|5|Second|3");
        EXPECT_EQ(heard, (std::vector<int32_t>{ texts::kSecondSignIn }));
    }

    TEST_F(SavedLoginTest, NoLogLineCarriesTheKeyOrTheRecord)
    {
        GameLogCapture log;
        service->OnSignInResult(texts::kWxSignIn, S("open-id|secret-key|42|a|b|c|d|Shown Name"));
        SetToday(2026, 4, 4);
        service->TryAutoSignIn(texts::kWxSignIn);
        SetToday(2026, 4, 30);
        service->TryAutoSignIn(texts::kWxSignIn);
        const std::vector<std::string> lines = log.Messages();
        EXPECT_FALSE(lines.empty());
        for (const std::string& line : lines)
        {
            EXPECT_EQ(line.find("secret-key"), std::string::npos) << line;
            EXPECT_EQ(line.find("open-id"), std::string::npos) << line;
            EXPECT_EQ(line.find("Shown Name"), std::string::npos) << line;
        }
    }

    TEST_F(SavedLoginTest, TheNumberFileIsReadAndWrittenInDecimal)
    {
        service->savedNumber = -1;
        service->SaveNumber();
        EXPECT_FALSE(Exists(SavedLogin::kNumberFile));
        WriteFile(SavedLogin::kNumberFile, "17");
        service->LoadNumber();
        EXPECT_EQ(service->savedNumber, 17);
        WriteFile(SavedLogin::kNumberFile, "seventeen");
        service->LoadNumber();
        EXPECT_EQ(service->savedNumber, 17);
        service->savedNumber = 23;
        service->SaveNumber();
        EXPECT_EQ(ReadFile(SavedLogin::kNumberFile), "23");

        // The service's other marks, as the lobby leaves them.
        const int32_t tag = service->get_Tag();
        service->set_Tag(5);
        EXPECT_EQ(service->get_Tag(), 5);
        service->set_Tag(tag);
        service->MarkRequested();
        EXPECT_TRUE(service->requested);
        EXPECT_EQ(service->fixedNames->get_Count(), 2);
    }
}
