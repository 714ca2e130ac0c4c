#pragma once
// [SECTION] LobbyWebService: what the lobby screens fetch from the web host outside the game
// connection: six form posts, each a coroutine that posts the user id and its fields (encoded
// with the base services' text encoding) to one of two addresses (the second with the
// alternate-host switch on), waits for the request and hands the reply text, its pieces or
// its records to a callback; and the feature check of the lobby's buttons.
//   - A missing callback (or PostText's text) logs an error and posts nothing.
//   - Only PostTable looks at the request's error; the others decode what arrived.
//   - Disposing a post before its second step calls nothing.
// WebListRecord: four fields from a text of four pieces split at "'". Main thread only.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
    namespace Text
    {
        class Encoding;
    }
}

namespace MorvaEngine
{
    class WWW;
    class WWWForm;
}

namespace game
{
    class ConfigTable;

    class WebListRecord final : public System::Object
    {
        QUORAX_CLASS(WebListRecord, "", "WebListRecord", System::Object)

    public:
        explicit WebListRecord(Ref<System::String> text);
        int32_t get_Number4() { return number4; }
        void set_Number4(int32_t value) { number4 = value; }
        int32_t get_Number1() { return number1; }
        void set_Number1(int32_t value) { number1 = value; }
        Ref<System::String> get_Text2() { return text2; }
        void set_Text2(Ref<System::String> value) { text2 = value; }
        int32_t get_Number3() { return number3; }
        void set_Number3(int32_t value) { number3 = value; }

        int32_t number4;
        int32_t number1;
        Ref<System::String> text2;
        int32_t number3;
    };

    class LobbyWebService final : public System::Object
    {
        QUORAX_CLASS(LobbyWebService, "", "LobbyWebService", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        using Routine = Ref<System::Collections::IEnumerator>;
        using TextCallback = System::Action<StringRef>;
        using TextsCallback = System::Action<Ref<Array<StringRef>>>;
        using RecordsCallback = System::Action<Ref<Array<Ref<WebListRecord>>>>;

        // The posts in the order of kAddresses.
        enum Post : int32_t { kPostText, kPostTable, kPostSimpleA, kPostForList, kPostTextB, kPostForRecords, kPostCount };
        static constexpr const char* kAddresses[kPostCount][2] = {
            { "https://web.example.net/lobby/code.php", "https://web2.example.net/lobby/code.php" },
            { "https://web.example.net/lobby/address.php", "https://web2.example.net/lobby/address.php" },
            { "https://web.example.net/lobby/sign.php", "https://web2.example.net/lobby/sign.php" },
            { "https://web.example.net/lobby/list.php", "https://web2.example.net/lobby/list.php" },
            { "https://web.example.net/lobby/claim.php", "https://web2.example.net/lobby/claim.php" },
            { "https://web.example.net/lobby/records.php", "https://web2.example.net/lobby/records.php" },
        };
        static constexpr const char* kActionField = "action";
        static constexpr const char* kUserIdField = "userid";
        static constexpr const char* kTextField = "code";
        static constexpr const char* kTextFieldB = "claim";
        static constexpr int32_t kTableFieldCount = 12;
        static constexpr const char* kTableFields[kTableFieldCount] = {
            "name", "phone", "mail", "address", "city", "region", "postcode", "gender", "birthday", "contact", "note", "extra",
        };
        static constexpr const char* kActionA = "sign";
        static constexpr const char* kActionB = "list";
        static constexpr const char* kActionC = "claim";
        static constexpr const char* kErrorMarker = "error";
        static constexpr const char* kFillText = "none";
        static constexpr const char* kEmptyListText = "empty";
        static constexpr const char* kRecordSeparator = "|";
        static constexpr const char* kFeature1 = "bank";
        static constexpr const char* kFeature2 = "mall";
        static constexpr const char* kFeature3 = "relief";
        static constexpr int64_t kFeature3Coins = 1000;

        static Routine PostText(Ref<TextCallback> callback, StringRef text);
        static Routine PostTable(Ref<TextCallback> callback, Ref<ConfigTable> table);
        static Routine PostSimpleA(Ref<TextCallback> callback);
        static Routine PostForList(Ref<TextsCallback> callback);
        static Routine PostTextB(Ref<TextCallback> callback, StringRef text);
        static Routine PostForRecords(Ref<RecordsCallback> callback);

        static Ref<System::Text::Encoding> GetTextEncoding();
        static bool MayOpenFeature(StringRef name);
        // The post's address: the second one with the alternate-host switch on.
        static StringRef AddressOf(int32_t post);

        static inline Ref<System::Text::Encoding> textEncoding;

    private:
        // A form holding the action field (when action is not null) and the user id.
        static Ref<MorvaEngine::WWWForm> NewForm(StringRef action);
        static StringRef Decode(Ref<MorvaEngine::WWW> request);
        static void ReplyC(Ref<TextCallback> callback, StringRef text, const char* logText);
    };
}
