#pragma once
// [SECTION] CardListTestScreen: a screen that exercises the shared UI services with 100
// generated cards; reached only through its scene. Its controller (CardListTestController)
// attaches it when it wakes and holds its references: list A and panel A, list B and panel B, and
// the list whose binder the screen sets when it opens.
//   - OnOpen loads table 151 (forced) and makes 100 CatalogItems, item id in [0, 54) and bonus in
//     [0, 100) from the shared generator (BaseFun.RandomRange).
//   - A click goes by the item's first name part (kClickNames, the table built once): the
//     plain notice, the styled notice 0, a message box owned by the item (value -1, mode 2,
//     the boxed 1234), a log line with the panel call and scene of ClientUi, and panel A or B
//     shown (and its list filled with the cards) or hidden; the timed notice shows for
//     kTimedSeconds.
//   - BindEntry fills a card's items: its sprite, name, score and number (kEntryNames).
//     CardListTestBinder does the same for items with a toggle that the switch binder
//     declined.
//   - OnNumberedClick (the box's answer) logs the button and the first argument for its box.
// CatalogItem: its name is column 1 of table 151 at row item id + 60000, its value the bonus plus
// column 29 of that row.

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

    class CatalogItem final : public System::Object
    {
        QUORAX_CLASS(CatalogItem, "", "CatalogItem", System::Object)

    public:
        static constexpr int32_t kTable = 151;
        static constexpr int32_t kRowBase = 60000;
        static constexpr int32_t kNameColumn = 1;
        static constexpr int32_t kNumberColumn = 29;

        CatalogItem() {}
        Ref<System::String> GetName();
        int32_t GetValue();  // the table's value plus bonus

        int32_t itemId;
        int32_t bonus;
    };

    class CardListTestController final : public ControllerBase
    {
        QUORAX_CLASS(CardListTestController, "", "CardListTestController", ControllerBase)

    public:
        CardListTestController() {}
        void Awake();  // attaches the screen

        Ref<ListView> listA;
        Ref<MorvaEngine::GameObject> panelA;
        Ref<ListView> listB;
        Ref<MorvaEngine::GameObject> panelB;
        Ref<ListView> boundList;
    };

    class CardListTestScreen final : public ScreenBase
    {
        QUORAX_CLASS(CardListTestScreen, "", "CardListTestScreen", ScreenBase)

    public:
        using NameTable = System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>;
        static constexpr int32_t kCardCount = 100;
        static constexpr int32_t kCardValues = 54;
        static constexpr int32_t kScoreValues = 100;
        static constexpr const char* kTableFolder = "datatables";
        enum Click : int32_t
        {
            kPlainNotice,
            kTimedNotice,
            kStyledNotice,
            kOwnedBox,
            kPanelCall,
            kShowA,
            kHideA,
            kShowB,
            kHideB,
            kClickCount,
        };
        static constexpr const char* kClickNames[kClickCount] = { "notice", "timed", "styled", "box", "call", "showA", "hideA", "showB", "hideB" };
        static constexpr const char* kEntryNames[4] = { "card", "name", "score", "number" };
        static constexpr const char* kCardSpritePrefix = "card_";
        static constexpr const char* kCardAtlas = "cards";
        static constexpr int32_t kSpriteKind = 3;
        static constexpr const char* kNoticeText = "test notice";
        static constexpr int32_t kNoticeStyle = 0;
        static constexpr float kTimedSeconds = 5.0f;
        static constexpr const char* kBoxKey = "card_test_box";
        static constexpr const char* kBoxTitle = "card test";
        static constexpr const char* kBoxText = "card test box";
        static constexpr int32_t kBoxValue = -1;
        static constexpr int32_t kBoxMode = 2;
        static constexpr int32_t kBoxArgument = 1234;
        static constexpr const char* kCallLog = "card test: panel call";
        static constexpr int32_t kCallAmount = 0;
        static constexpr int32_t kCallPairs[2][2] = { { 0, 200 }, { 1, 2 } };
        static constexpr const char* kFirstButtonLog = "card test box, first button: ";
        static constexpr const char* kOtherButtonLog = "card test box, button ";
        static constexpr const char* kArgumentSeparator = ", argument ";

        CardListTestScreen() {}
        void OnOpen() override;
        void ClickHookA(Sender sender, Text text) override;
        void OnClick(int32_t click, Ref<UiItem> item);
        void OnNumberedClick(int32_t number, Ref<System::Object> arguments) override;
        void BindEntry(Ref<UiItem> item);
        Ref<CardListTestController> get_View();

        Ref<Array<Ref<CatalogItem>>> entries;

    private:
        Ref<CardListTestController> cachedView;
        static inline Ref<NameTable> s_ClickTable;
    };

    // The card screen's switch binder: cards on items with a toggle, after the base.
    class CardListTestBinder final : public SwitchItemBinder
    {
        QUORAX_CLASS(CardListTestBinder, "", "CardListTestBinder", SwitchItemBinder)

    public:
        CardListTestBinder() {}
        bool Bind(Ref<UiItem> item) override;
        Ref<CardListTestScreen> screen;
    };
}
