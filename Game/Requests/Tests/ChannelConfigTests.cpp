// The channel addresses and the address rotation over them.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/WaitingDisplay.h"
#include "Game/Requests/ChannelConfig.h"
#include "Managed/Api/Components/Components.h"

namespace channel_config_tests
{

using namespace game_test;
using game::AddressRotation;
using game::ChannelConfig;

namespace
{
    // The channel index and the waiting display are static state shared by all tests, so the
    // fixture puts them back both before and after each one.
    class ChannelConfigTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ForgetPanels();
            ChannelConfig::set_ChannelIndex(0);
        }
        void TearDown() override
        {
            ChannelConfig::set_ChannelIndex(0);
            game::WaitingDisplay::displayObject = nullptr;
            ForgetPanels();
            GameTest::TearDown();
        }
    };

    TEST_F(ChannelConfigTest, DefaultChannelGivesTheDefaultTexts)
    {
        EXPECT_EQ(Utf8(ChannelConfig::FirstAddress()), ChannelConfig::kDefaultFirst);
        EXPECT_EQ(Utf8(ChannelConfig::SecondAddress()), ChannelConfig::kDefaultSecond);
    }

    TEST_F(ChannelConfigTest, NamedChannelJoinsPrefixNameAndSuffix)
    {
        // The index picks the name placed between prefix and suffix; both addresses use the same
        // name but their own prefix and suffix.
        ChannelConfig::set_ChannelIndex(3);
        EXPECT_EQ(Utf8(ChannelConfig::FirstAddress()),
                  std::string(ChannelConfig::kPrefixFirst) + ChannelConfig::kNames[3] + ChannelConfig::kSuffixFirst);
        EXPECT_EQ(Utf8(ChannelConfig::SecondAddress()),
                  std::string(ChannelConfig::kPrefixSecond) + ChannelConfig::kNames[3] + ChannelConfig::kSuffixSecond);
        EXPECT_EQ(ChannelConfig::channelValues->at(3), ChannelConfig::kValues[3]);
        EXPECT_EQ(ChannelConfig::lobbyValue, -1);
    }

    // An index out of range is moved to the nearest end, not wrapped: 9 becomes 5, where a
    // remainder of six would have given 3, and -2 becomes 0.
    TEST_F(ChannelConfigTest, IndexStaysWithinTheChannels)
    {
        ChannelConfig::set_ChannelIndex(9);
        EXPECT_EQ(ChannelConfig::get_ChannelIndex(), 5);
        ChannelConfig::set_ChannelIndex(-2);
        EXPECT_EQ(ChannelConfig::get_ChannelIndex(), 0);
    }

    // One round is two addresses and then a call that gives none. The order of the calls matters,
    // since each one moves the rotation on.
    TEST_F(ChannelConfigTest, RotationHandsOutBothAddressesThenPromptsOnceAndStartsOver)
    {
        Ref<MorvaEngine::GameObject> display = Engine().CreateGameObject("Waiting");
        game::WaitingDisplay::displayObject = display;
        // Shown beforehand, so that the prompt can be seen to hide it; the first two calls have to
        // leave it alone.
        game::WaitingDisplay::SetShown(true);
        Ref<AddressRotation> rotation = New<AddressRotation>();
        Ref<System::Object> data = QUORAX_STR("exchange");
        // The second half is the same in both results; only the first half rotates.
        const std::string second = std::string(AddressRotation::kSeparator) + ChannelConfig::kDefaultSecond;

        EXPECT_EQ(Utf8(rotation->NextAddress(data)), AddressRotation::kAddresses[0] + second);
        EXPECT_EQ(Utf8(rotation->NextAddress(data)), AddressRotation::kAddresses[1] + second);
        EXPECT_TRUE(ShownBoxes().empty());
        EXPECT_TRUE(display->get_activeSelf());

        // With both addresses used up the third call returns an empty text, shows the prompt with
        // the caller's data as its first argument and hides the waiting display.
        EXPECT_EQ(Utf8(rotation->NextAddress(data)), "");
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("2,-1,") + AddressRotation::kPrompt }));
        ASSERT_NE(LastBox().Get(), nullptr);
        EXPECT_EQ(LastBox()->arguments->at(0).Get(), data.Get());
        EXPECT_FALSE(game::WaitingDisplay::get_Shown());
        EXPECT_FALSE(display->get_activeSelf());

        // The fourth call begins again at address 0. One round is counted, and the number of boxes
        // stays at one because only an exhausted round prompts.
        EXPECT_EQ(Utf8(rotation->NextAddress(data)), AddressRotation::kAddresses[0] + second);
        EXPECT_EQ(rotation->rounds, 1);
        EXPECT_EQ(ShownBoxes().size(), 1u);
    }
}

}  // namespace channel_config_tests
