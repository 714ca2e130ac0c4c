#pragma once
// [SECTION] ListTestScreen: a screen that exercises scene loads, message boxes with and
// without an owner, notices and lists of generated entries; reached only through its scene.
// Its controller (ListTestController) attaches it when it wakes and holds object A, object B,
// list C and list B.
//   - A click goes by the item's whole name (kClickNames, the table built once): the scene
//     load (mode 0, with its follow-up), objects A and B shown or hidden, boxes 3 and 4 owned
//     by the item and two without owner (value 10, modes 1 and 2, arguments 0 and a text),
//     the plain and styled notices, 4 TestPairs (amounts in [10, 20) from the engine's
//     generator) into list B, the selected entries of list B logged, the first pair's entry
//     selected, 50 TestRows into list C and a new lucky number in [0, 10); the timed notice
//     shows for kTimedSeconds.
//   - BindItem: the lucky-number items show luckyNumber, the row items the row's sprite.
//     ListTestBinder, after the switch binder declined: the data's text on kDataItem items,
//     the item's image enabled on kMarkItem items whose toggle is on.
//   - The hooks log and run the base's: OnOpen the fixed text at levels 0, 1 and 2 and then
//     flag; OnShow resets list B (SetValueAndReset 1) and makes it single-select; HookK logs
//     every value with its index when the selection text is kSelectionText.
//   - OnNumberedClick logs boxes 3 and 4 in ten parts.
// TestKind names kinds 1 to 4, any other kind kDefaultKindName; its text is kKindPrefix,
// the amount and the name.

#include "Game/Common/ItemBinders.h"
#include "Game/Common/ControllerBase.h"
#include "Game/Common/PanelBase.h"

namespace System::Collections::Generic
{
    template<class K, class V> class Dictionary;
}

namespace game
{
    class ListView;

    class TestRow final : public System::Object
    {
        QUORAX_CLASS(TestRow, "", "TestRow", System::Object)

    public:
        TestRow() {}
        int32_t index;
    };

    class TestPair final : public System::Object
    {
        QUORAX_CLASS(TestPair, "", "TestPair", System::Object)

    public:
        TestPair() {}
        int32_t index;
        int32_t amount;
    };

    class TestKind final : public System::Object
    {
        QUORAX_CLASS(TestKind, "", "TestKind", System::Object)

    public:
        static constexpr const char* kKindNames[4] = { "kind one", "kind two", "kind three", "kind four" };
        static constexpr const char* kDefaultKindName = "no kind";
        static constexpr const char* kKindPrefix = "test kind ";
        static constexpr const char* kKindSeparator = " ";

        TestKind() {}
        Ref<System::String> get_KindName();
        Ref<System::String> ToString() override;

        int32_t kind;
        int32_t amount;
    };

    class ListTestController final : public ControllerBase
    {
        QUORAX_CLASS(ListTestController, "", "ListTestController", ControllerBase)

    public:
        ListTestController() {}
        void Awake();  // attaches the screen

        Ref<MorvaEngine::GameObject> objectA;
        Ref<MorvaEngine::GameObject> objectB;
        Ref<ListView> listC;
        Ref<ListView> listB;
    };

    class ListTestScreen final : public ScreenBase
    {
        QUORAX_CLASS(ListTestScreen, "", "ListTestScreen", ScreenBase)

    public:
        using NameTable = System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>;
        enum Click : int32_t
        {
            kLoadScene,
            kShowA,
            kHideA,
            kOwnedBox3,
            kOwnedBox4,
            kBoxMode1,
            kBoxMode2,
            kShowB,
            kHideB,
            kPlainNotice,
            kTimedNotice,
            kStyledNotice,
            kBuildPairs,
            kLogSelected,
            kSelectFirst,
            kBuildRows,
            kNewLuckyNumber,
            kClickCount,
        };
        static constexpr const char* kClickNames[kClickCount] = {
            "scene", "showA", "hideA", "box3", "box4", "box1", "box2", "showB", "hideB",
            "notice", "timed", "styled", "pairs", "logSelected", "selectFirst", "rows", "lucky",
        };
        static constexpr const char* kScene = "ListTest";
        static constexpr const char* kFollowUpScene = "ListTestNext";
        static constexpr int32_t kSceneMode = 0;
        static constexpr const char* kOwnedBoxKeys[2] = { "3", "4" };
        static constexpr const char* kBoxKey = "list_test_box";
        static constexpr const char* kBoxTitle = "list test";
        static constexpr const char* kBoxText = "list test box";
        static constexpr const char* kBoxArgumentText = "list test argument";
        static constexpr int32_t kBoxValue = 10;
        static constexpr const char* kNoticeText = "list test notice";
        static constexpr int32_t kNoticeStyle = 0;
        static constexpr float kTimedSeconds = 3.0f;
        static constexpr int32_t kPairCount = 4;
        static constexpr int32_t kAmountMin = 10;
        static constexpr int32_t kAmountEnd = 20;
        static constexpr int32_t kRowCount = 50;
        static constexpr int32_t kLuckyEnd = 10;
        static constexpr const char* kLuckyItem = "lucky";
        static constexpr const char* kRowItem = "row";
        static constexpr const char* kRowSpritePrefix = "row_";
        static constexpr const char* kDataItem = "data";
        static constexpr const char* kMarkItem = "mark";
        static constexpr int32_t kSpriteKind = 3;
        static constexpr const char* kHookText = "list test hook";
        static constexpr const char* kSelectionText = "values";
        static constexpr const char* kValueSeparator = ": ";
        static constexpr int32_t kResetValue = 1;
        // The box answer's log: a prefix per box, then mode, title, key, first argument and
        // text behind their separators.
        static constexpr const char* kBoxLogPrefixes[2] = { "box 3 answered", "box 4 answered" };
        static constexpr const char* kBoxLogSeparators[4] = { " mode ", " title ", " key ", " argument " };
        static constexpr const char* kBoxLogTextSeparator = " text ";

        ListTestScreen() {}
        void ClickHookA(Sender sender, Text text) override;
        void OnClick(int32_t click, Ref<UiItem> item);
        void OnNumberedClick(int32_t number, Ref<System::Object> arguments) override;
        void OnOpen() override;
        void OnShow() override;
        void HookK() override;
        void BindItem(Ref<UiItem> item);
        Ref<ListTestController> get_View();

        bool flag;
        Ref<System::String> selectionText;
        Ref<Array<int32_t>> values;
        Ref<TestPair> firstPair;
        int32_t luckyNumber;

    private:
        Ref<ListTestController> cachedView;
        static inline Ref<NameTable> s_ClickTable;
    };

    class ListTestBinder final : public SwitchItemBinder
    {
        QUORAX_CLASS(ListTestBinder, "", "ListTestBinder", SwitchItemBinder)

    public:
        ListTestBinder() {}
        bool Bind(Ref<UiItem> item) override;
    };
}
