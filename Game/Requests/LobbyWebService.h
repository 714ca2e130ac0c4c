#pragma once
// [SECTION] LobbyWebService: what the lobby screens fetch from the web host outside the game
// connection: six form posts, each a coroutine that posts the user id and its fields (encoded
// with the base services' text encoding) to one of two addresses (the second with the
// alternate-host switch on), waits for the request and hands the reply text, its pieces or
// its records to a callback. Also the user's own attributes bound to UI items by their first
// parameter, the user's default picture and its download retries (at most 4, then a log
// line; pictureAttempts only grows), two screens opened by name and the feature check.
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
    class GameObject;
    class Object;
    class WWW;
    class WWWForm;
}

namespace System::Collections::Generic
{
    template<class K, class V> class Dictionary;
}

namespace game
{
    class ConfigTable;
    class PictureResultCallback;
    class PlayerInfo;
    class UiItem;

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
        static constexpr int32_t kBindKeyCount = 10;
        static constexpr const char* kBindKeys[kBindKeyCount] = {
            "my_coins", "my_value_a", "my_value_b", "my_value_b2", "my_name", "my_level", "my_id", "my_extra", "my_kind", "my_picture",
        };
        static constexpr const char* kLevelPrefix = "Lv.";
        static constexpr const char* kKindTexts[2] = { "女士", "先生" };  // avatar kind non-zero, zero
        static constexpr const char* kPicturePrefix = "avatar/";
        static constexpr const char* kPictureShortPrefix = "head_";
        static constexpr const char* kPictureSuffix = ".png";
        static constexpr int32_t kPictureAttemptLimit = 4;
        static constexpr const char* kScreenA = "HallListPage";
        static constexpr const char* kScreenB = "HallTaskPage";

        static Routine PostText(Ref<TextCallback> callback, StringRef text);
        static Routine PostTable(Ref<TextCallback> callback, Ref<ConfigTable> table);
        static Routine PostSimpleA(Ref<TextCallback> callback);
        static Routine PostForList(Ref<TextsCallback> callback);
        static Routine PostTextB(Ref<TextCallback> callback, StringRef text);
        static Routine PostForRecords(Ref<RecordsCallback> callback);

        static Ref<System::Text::Encoding> GetTextEncoding();
        static bool BindMyInfo(Ref<UiItem> item);
        static Ref<PlayerInfo> LoadMyDefaultPicture();
        static Ref<MorvaEngine::Object> get_MyDefaultPicture() { return myDefaultPicture; }
        static void OnPictureResult(StringRef address, int32_t id, bool success, Ref<MorvaEngine::Object> picture);
        static void OpenScreenA(Ref<MorvaEngine::GameObject> target);
        static void OpenScreenB(Ref<MorvaEngine::GameObject> target);
        static void RunThenLoad(Ref<System::Action<Ref<System::Object>>> callback, Ref<System::Object> argument);
        static bool MayOpenFeature(StringRef name);
        // The post's address: the second one with the alternate-host switch on.
        static StringRef AddressOf(int32_t post);
        // The addresses in use, two per post (kAddresses until changed; tests point them at
        // their own server).
        static Ref<Array<StringRef>> get_Addresses();

        static inline Ref<MorvaEngine::Object> myDefaultPicture;
        static inline Ref<Array<StringRef>> addresses;
        static inline int32_t pictureAttempts;
        static inline int32_t pictureId;
        static inline Ref<System::Text::Encoding> textEncoding;
        static inline Ref<System::Collections::Generic::Dictionary<StringRef, int32_t>> bindKeys;
        static inline Ref<PictureResultCallback> pictureCallback;

    private:
        // A form holding the action field (when action is not null) and the user id.
        static Ref<MorvaEngine::WWWForm> NewForm(StringRef action);
        static StringRef Decode(Ref<MorvaEngine::WWW> request);
        static void OpenScreen(Ref<MorvaEngine::GameObject> target, const char* screen);
        static void ReplyC(Ref<TextCallback> callback, StringRef text, const char* logText);
    };
}
