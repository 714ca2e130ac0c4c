#pragma once
// [SECTION] The exchange panel: the player trades the points on his record for goods.
//   - ExchangeController holds the panel's UI references (in the prefab's order) and, when
//     it wakes, attaches ExchangeView, which reaches them through get_Controller.
//   - Three tabs: 0 goods (pages of 8, cached by page number for the panel's life, each
//     item's pictures downloaded from the picture base the server gives: base + middle +
//     goods id + suffix + number + extension), 1 the order form, 2 the player's records
//     (pages of 7 counted from the newest).
//   - Requests (HTTP, ids in lobby_texts::exchange): 60006 picture base ([10011], test mode
//     [10311]), 60010 goods page [offset, count], 60015 goods count (at awake and every
//     300 s), 60009 saved address, 60014 save address, 60012 order, 60016 record count,
//     60011 record page [first, span]. The goods page reply's first header integer is the
//     offset it answers; without one the reply is logged and ignored.
//   - The order form's inputs: 0 quantity, 2 entryA, 1 entryB, 4 entryC, 5 entryD, 3 the
//     order text (sent, never saved). Checks in order: kind 5 needs input 2, kind 20 every
//     input, input 3 must be filled, quantity at least 1; each failure a message box.
//   - An order result: r[0] 0 is success with r[4] the points paid, r[5] the amount and r[6]
//     the kind (0: coins, or the bank balance when negative; 2: card balance); other codes
//     a notice by code, balances unchanged.
//   - Back (ex_back) closes the panel's own record, then switches to scene 1 (the hall).
//   - Display: the lists' item binder runs the display rules on every item of a bound
//     entry; a tab, a popup and the lists are shown again (ShowItems) when they open, when a
//     page or record page is filled and at the delayed refreshes, so pictures that arrive
//     later are drawn.
// The page bars are the landed PageBar objects (Setup, ShowPage, SelectPage, Move).
// Fixed texts are lobby_texts::exchange's. Main thread only.

#include "Game/Common/ControllerBase.h"
#include "Game/Common/PanelBase.h"

namespace System
{
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class List;
            template<class K, class V> class Dictionary;
        }
    }
}

namespace MorvaEngine::UI
{
    class Button;
    class InputField;
}

namespace game
{
    class AddressRecord;
    class ExchangeOrder;
    class GoodsItem;
    class ListView;
    class PackHead;
    class PageBar;
    class SettingsMenu;
    class TextureSpriteSet;
    class UiItem;

    class ExchangeController final : public ControllerBase
    {
        QUORAX_CLASS(ExchangeController, "", "ExchangeController", ControllerBase)

    public:
        using ButtonRef = Ref<MorvaEngine::UI::Button>;
        using GameObjectRef = Ref<MorvaEngine::GameObject>;

        ExchangeController() {}
        void Awake();

        Ref<SettingsMenu> sharedMenu;  // may be absent
        GameObjectRef goodsPageContainer;
        Ref<ListView> goodsList;
        Ref<Array<ButtonRef>> goodsArrows;
        Ref<Array<ButtonRef>> pageStepButtons;
        ButtonRef goodsPageButton;
        Ref<MorvaEngine::Component> goodsEllipsis;
        GameObjectRef pageBarPrefab;
        Ref<Array<GameObjectRef>> tabRoots;  // 0 goods, 1 order form, 2 records
        Ref<Array<GameObjectRef>> popups;    // 0 goods detail, 1 order confirmation, 2 record detail
        Ref<Array<Ref<MorvaEngine::UI::InputField>>> orderInputs;
        GameObjectRef recordPageContainer;
        Ref<ListView> recordList;
        Ref<Array<ButtonRef>> recordArrows;
        ButtonRef recordPageButton;
        GameObjectRef recordEllipsis;
    };

    class ExchangeView final : public ScreenBase
    {
        QUORAX_CLASS(ExchangeView, "", "ExchangeView", ScreenBase)

    public:
        using StringRef = Ref<System::String>;
        using GoodsList = System::Collections::Generic::List<Ref<TextureSpriteSet>>;
        using GoodsPages = System::Collections::Generic::Dictionary<int32_t, Ref<GoodsList>>;
        using RecordList = System::Collections::Generic::List<Ref<ExchangeOrder>>;
        using Routine = Ref<System::Collections::IEnumerator>;

        ExchangeView();
        Ref<ExchangeController> get_Controller();

        // [SECTION] Life cycle, tabs and goods pages
        void Awake();
        void Start();
        void OnDestroy();
        void ShowTab(int32_t n);
        void ShowGoodsTab();
        void RequestPictureBase();
        void RequestGoodsCount();
        void RequestGoodsPage(int32_t offset, int32_t count);
        void OnGoodsPageChanged(int32_t page);
        void OnGoodsCount(Ref<PackHead> header, StringRef text);
        void OnGoodsPage(Ref<PackHead> header, StringRef text);
        void OnPictureBase(Ref<PackHead> header, StringRef text);
        void LoadPictures(int32_t page, int32_t index, int32_t count);
        Routine PictureLoadRoutine(StringRef address, int32_t page, int32_t index, int32_t picture);
        Routine ExchangeRefreshRoutine();
        void RefreshGoodsList();
        void DelayedRefresh() { RefreshGoodsList(); }
        void RebuildGoodsBar();
        void PreviousGoodsPage();
        void NextGoodsPage();
        void BindPageButtons();
        StringRef PicturePrefix(int32_t goodsId);

        // [SECTION] Orders, addresses and records
        Ref<ExchangeOrder> NewOrder();
        void ShowOrderTab();
        void ChangeQuantity(int32_t delta);
        void OnQuantityEdited(Ref<UiItem> item);
        void SubmitOrderForm();
        void SendAddressSave(StringRef a, StringRef d, StringRef c, StringRef b);
        void SendOrder(int32_t goodsId, Ref<ExchangeOrder> order, StringRef orderText);
        void OnOrderResult(Ref<PackHead> header, StringRef text);
        void RequestAddress();
        void OnAddress(Ref<PackHead> header, StringRef text);
        void ShowRecordsTab();
        void RequestRecordCount();
        void OnRecordCount(Ref<PackHead> header, StringRef text);
        void RequestRecordPage(int32_t first, int32_t span);
        void OnRecordPage(Ref<PackHead> header, StringRef text);
        void OnRecordPageChanged(int32_t page);
        void RebuildRecordBar();

        // [SECTION] Clicks and display
        // A button's click reaches the screen through its UiItem's first channel.
        void ClickHookA(Sender sender, Text argument) override;
        void OnClick(Ref<UiItem> item, StringRef argument);
        void OnItem(Ref<UiItem> item) override { OnItemDisplay(item); }
        void OnItemDisplay(Ref<UiItem> item);
        // Runs the display rules on every active item under root (a tab, a popup, a list).
        void ShowItems(Ref<MorvaEngine::GameObject> root);
        static StringRef TextOrEmpty(StringRef text);
        static StringRef StatusText(int32_t status, int32_t kind);
        static StringRef ShippingText(int32_t kind, int32_t status, StringRef shippingText);

        StringRef pictureBase;
        Ref<GoodsPages> goodsPages;
        Ref<PageBar> goodsBar;
        int32_t pageSize;
        Ref<AddressRecord> savedAddress;
        Ref<TextureSpriteSet> selectedGoods;
        Ref<ExchangeOrder> order;
        int32_t quantity;
        Ref<RecordList> records;
        Ref<PageBar> recordBar;
        int32_t recordTotal;
        int32_t recordPageSize;
        Ref<ExchangeOrder> selectedRecord;

        static inline bool isOpen;

    private:
        Ref<ExchangeController> controller;
        StringRef InputText(int32_t index);
        void SetInput(int32_t index, StringRef text);
        Ref<GoodsItem> ItemOf(const Ref<TextureSpriteSet>& goods);
    };
}
