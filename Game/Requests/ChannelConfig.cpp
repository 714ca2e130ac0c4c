#include "Game/Requests/ChannelConfig.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameUtil.h"
#include "Game/Common/WaitingDisplay.h"

namespace game
{
    namespace
    {
        using StringRef = ChannelConfig::StringRef;
    }

    void ChannelConfig::StaticConstructor()
    {
        channelNames = Array<StringRef>::New(kChannelCount);
        channelValues = Array<int32_t>::New(kChannelCount);
        channelTexts = Array<StringRef>::New(kChannelCount);
        for (int32_t i = 0; i < kChannelCount; ++i)
        {
            channelNames->at(i) = Text(kNames[i]);
            channelValues->at(i) = kValues[i];
            channelTexts->at(i) = Text(kTexts[i]);
        }
        lobbyValue = -1;
        lobbyText = Text("");
        channelIndex = 0;
    }

    StringRef ChannelConfig::FixedText() { return Text(kFixedText); }

    StringRef ChannelConfig::FirstAddress()
    {
        TypeInit<ChannelConfig>();
        if (channelIndex == 0)
            return Text(kDefaultFirst);
        return System::String::Concat(Text(kPrefixFirst), channelNames->at(channelIndex), Text(kSuffixFirst));
    }

    StringRef ChannelConfig::SecondAddress()
    {
        TypeInit<ChannelConfig>();
        if (channelIndex == 0)
            return Text(kDefaultSecond);
        return System::String::Concat(Text(kPrefixSecond), channelNames->at(channelIndex), Text(kSuffixSecond));
    }

    int32_t ChannelConfig::get_ChannelIndex()
    {
        TypeInit<ChannelConfig>();
        return channelIndex;
    }

    void ChannelConfig::set_ChannelIndex(int32_t index)
    {
        TypeInit<ChannelConfig>();
        channelIndex = index < 0 ? 0 : (index >= kChannelCount ? kChannelCount - 1 : index);
    }

    AddressRotation::AddressRotation() : position(0), rounds(0)
    {
        addresses = Array<StringRef>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            addresses->at(i) = Text(kAddresses[i]);
    }

    Ref<AddressRotation> AddressRotation::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<AddressRotation>();
        return s_Instance;
    }

    StringRef AddressRotation::NextAddress(Ref<System::Object> d)
    {
        if (position < addresses->get_Length())
        {
            StringRef address = System::String::Concat(addresses->at(position), Text(kSeparator), ChannelConfig::SecondAddress());
            ++position;
            return address;
        }
        position = 0;
        ++rounds;
        WaitingDisplay::SetShown(false);
        GameUtil::ShowPromptWithData(Text(kPrompt), d);
        return Text("");
    }
}

QUORAX_REGISTER(game::ChannelConfig, game::kGameImage)
{
    QUORAX_FIELD(channelNames);
    QUORAX_FIELD(channelValues);
    QUORAX_FIELD(channelTexts);
    QUORAX_FIELD(lobbyValue);
    QUORAX_FIELD(lobbyText);
    QUORAX_FIELD(channelIndex);
    QUORAX_METHOD(FixedText);
    QUORAX_METHOD(FirstAddress);
    QUORAX_METHOD(SecondAddress);
    QUORAX_METHOD(get_ChannelIndex);
    QUORAX_METHOD(set_ChannelIndex);
}
QUORAX_REGISTER(game::AddressRotation, game::kGameImage)
{
    QUORAX_FIELD(position);
    QUORAX_FIELD(rounds);
    QUORAX_FIELD(addresses);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(NextAddress);
}
