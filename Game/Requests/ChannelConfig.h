#pragma once
// [SECTION] ChannelConfig: the platform channels (deployments) the client can be set to:
// index 0 the default, 1 to 5 named ones. The current index (always 0 to 5) picks the web
// addresses (prefix + channel name + suffix) and the fallback region pair.
// AddressRotation: hands out the addresses to try for one web exchange, each joined with the
// channel's second address; after the last it switches the waiting display off, shows a
// prompt once and starts over. One shared list (get_Instance) serves the game entries.
// Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class ChannelConfig final : public System::Object
    {
        QUORAX_CLASS(ChannelConfig, "", "ChannelConfig", System::Object)
        QUORAX_CCTOR(ChannelConfig)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        static constexpr int32_t kChannelCount = 6;
        static constexpr const char* kNames[kChannelCount] = { "", "east", "west", "north", "south", "central" };
        static constexpr int32_t kValues[kChannelCount] = { 0, 101, 102, 103, 104, 105 };
        static constexpr const char* kTexts[kChannelCount] = { "default", "east", "west", "north", "south", "central" };
        static constexpr const char* kFixedText = "channel";
        static constexpr const char* kDefaultFirst = "https://web.example.net/";
        static constexpr const char* kDefaultSecond = "https://api.example.net/";
        static constexpr const char* kPrefixFirst = "https://web-";
        static constexpr const char* kSuffixFirst = ".example.net/";
        static constexpr const char* kPrefixSecond = "https://api-";
        static constexpr const char* kSuffixSecond = ".example.net/";

        static StringRef FixedText();
        static StringRef FirstAddress();
        static StringRef SecondAddress();
        static int32_t get_ChannelIndex();
        static void set_ChannelIndex(int32_t index);  // clamped to 0..5

        static inline Ref<Array<StringRef>> channelNames;
        static inline Ref<Array<int32_t>> channelValues;
        static inline Ref<Array<StringRef>> channelTexts;
        static inline int32_t lobbyValue;
        static inline StringRef lobbyText;
        static inline int32_t channelIndex;
    };

    class AddressRotation final : public System::Object
    {
        QUORAX_CLASS(AddressRotation, "", "AddressRotation", System::Object)

    public:
        using StringRef = Ref<System::String>;
        static constexpr const char* kAddresses[2] = { "https://gate1.example.net", "https://gate2.example.net" };
        static constexpr const char* kSeparator = "/";
        static constexpr const char* kPrompt = "The service cannot be reached. Please try again later.";

        AddressRotation();
        static Ref<AddressRotation> get_Instance();
        // The next address, or "" (with the prompt, d its data) once every one was handed out.
        StringRef NextAddress(Ref<System::Object> d);

        int32_t position;
        int32_t rounds;
        Ref<Array<StringRef>> addresses;

    private:
        static inline Ref<AddressRotation> s_Instance;
    };
}
