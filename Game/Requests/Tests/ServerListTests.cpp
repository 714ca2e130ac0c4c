// The chosen server's base address and the request addresses handed out in turn.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Requests/RequestAddressList.h"
#include "Game/Requests/ServerList.h"

namespace server_list_tests
{

using namespace game_test;
using game::RequestAddressList;
using game::ServerList;

namespace
{
    // The chosen index is static and outlives a test, so it goes back to 0 on both sides: a test
    // starts from the default host whatever ran before it.
    class ServerListTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ForgetPanels();
            ServerList::selected = 0;
        }
        void TearDown() override
        {
            ServerList::selected = 0;
            ForgetPanels();
            GameTest::TearDown();
        }
    };

    TEST_F(ServerListTest, TheBaseAddressFollowsTheChosenServer)
    {
        EXPECT_EQ(Utf8(ServerList::GetBaseAddress()), ServerList::kDefaultHost);
        // The choice counts from one, because 0 stands for the default host: choice 1 reads
        // kEntries[0] and choice kEntryCount reads the last entry.
        for (int32_t chosen = 1; chosen <= ServerList::kEntryCount; ++chosen)
        {
            ServerList::selected = chosen;
            EXPECT_EQ(Utf8(ServerList::GetBaseAddress()),
                      std::string(ServerList::kHostPrefix) + ServerList::kEntries[chosen - 1] + ServerList::kHostSuffix);
        }
        // One past the last entry is the first value above the range, and it must throw instead of
        // yielding an address.
        ServerList::selected = ServerList::kEntryCount + 1;
        EXPECT_THROW(ServerList::GetBaseAddress(), QuoraxExceptionWrapper);
        EXPECT_EQ(ServerList::get_Instance().Get(), ServerList::get_Instance().Get());
        EXPECT_EQ(ServerList::get_Entries()->get_Length(), ServerList::kEntryCount);
    }

    TEST_F(ServerListTest, RequestAddressesComeInTurnThenTheRoundEndsWithAMessage)
    {
        ServerList::selected = 2;
        Ref<RequestAddressList> list = New<RequestAddressList>();
        // The tail shared by the request addresses: the separator, then the base address of server
        // 2.
        const std::string base = std::string(RequestAddressList::kSeparator) + Utf8(ServerList::GetBaseAddress());
        EXPECT_EQ(Utf8(list->Next()), RequestAddressList::kAddresses[0] + base);
        EXPECT_EQ(Utf8(list->Next()), RequestAddressList::kAddresses[1] + base);
        EXPECT_TRUE(ShownBoxes().empty());
        // With both addresses handed out, the third call returns an empty text, counts one
        // finished round and shows a single message box. The call after it begins again at address
        // 0.
        EXPECT_EQ(Utf8(list->Next()), "");
        EXPECT_EQ(list->rounds, 1);
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("0,0,") + RequestAddressList::kAllFailed }));
        EXPECT_EQ(Utf8(list->Next()), RequestAddressList::kAddresses[0] + base);
        EXPECT_EQ(RequestAddressList::get_Instance().Get(), RequestAddressList::get_Instance().Get());
    }
}

}  // namespace server_list_tests
