// The client data object's reload: the stored sign-in record is read again for the sign-in
// kind the code names, so without a record the platform's sign-in of that kind starts; any
// other code starts nothing.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/ClientData.h"
#include "Game/Requests/PlatformNatives.h"
#include "Game/Requests/RequestApi.h"

namespace client_data_tests
{
    using namespace game_test;

    class ClientDataTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            s_Wx = s_Second = 0;
            game::PlatformNatives natives{};
            natives.wxLogin = [] { ++s_Wx; };
            natives.wxIsInstalled = [] { return (int32_t)1; };
            natives.secondLogin = [] { ++s_Second; };
            game::InstallPlatformNatives(natives);
        }
        void TearDown() override
        {
            game::InstallPlatformNatives(game::PlatformNatives{});
            game::LevelLog::sink = nullptr;
            GameTest::TearDown();
        }
        static inline int s_Wx = 0, s_Second = 0;
    };

    TEST_F(ClientDataTest, AReloadSignsInAgainByTheKindOfItsCode)
    {
        Ref<game::ClientData> data = game::ClientData::get_Instance();
        data->Reload(100);
        EXPECT_EQ(s_Wx, 1);
        EXPECT_EQ(s_Second, 0);
        game::RequestApi::get_Instance()->ReloadClientData200();
        EXPECT_EQ(s_Second, 1);
        // Another code: logged, no sign-in.
        int errors = 0;
        game::LevelLog::sink = game::LevelLogSink::Create([&errors](int32_t level, Ref<System::String>) { errors += level >= 2 ? 1 : 0; });
        data->Reload(7);
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(s_Wx, 1);
        EXPECT_EQ(s_Second, 1);
    }

    // The client data names no lobby class: with the lobby's sign-in taken away, a reload of a
    // known kind is logged and signs in nothing.
    TEST_F(ClientDataTest, WithoutTheLobbysSignInAReloadIsLoggedAndSkipped)
    {
        const auto saved = game::ClientData::autoSignIn;
        ASSERT_NE(saved, nullptr);
        game::ClientData::autoSignIn = nullptr;
        static std::vector<std::string> s_Errors;
        s_Errors.clear();
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            if (level >= 2)
                s_Errors.push_back(quorax_test::Utf8(text));
        });
        game::ClientData::get_Instance()->Reload(100);
        game::ClientData::autoSignIn = saved;
        EXPECT_EQ(s_Errors, (std::vector<std::string>{ "Nothing registered signs in again for kind 100" }));
        EXPECT_EQ(s_Wx, 0);
        EXPECT_EQ(s_Second, 0);
    }
}
