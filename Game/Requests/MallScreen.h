#pragma once
// [SECTION] MallScreen: the personal mall behind a password: coin amounts, a shop of avatar
// outfit parts (for oneself or as a gift), the own parts (worn, used), coin transfers and a
// password change, with a figure built from the worn or tried-on parts.
//   - Open (run from Awake, before the password can be answered) makes a new
//     RecordScreen current and registers the data callback and the three notifications on it
//     (password change: ResetTryOn, use: RefreshOwnedItems, wear: OnNotify(4)), and the view
//     notification of UiShared. OnDestroy undoes all of it.
//   - Requests go over the game connection with the fixed ids 80001 to 80006; the screen never
//     waits for a reply: it reacts to the data object's callbacks. Passwords are never logged
//     and their inputs are emptied once sent.
//   - Clicks (ClickHookA), item displays (OnItem, the lists' item binder) and message-box
//     answers (OnNumberedClick, button 0 confirms) come through the scene's panel; after a
//     click and each data callback every item shows the state anew. A tab shows its first
//     category at once.
//   - The figure is assembled only when the build holds the avatar base of the player's kind;
//     otherwise nothing is loaded and the avatar picture ("my_picture") stands in.
//   - The cart holds at most one part per kind and slot; a confirmed request within 3 s of the
//     last one shows the wait notice and sends nothing (local wall clock).
// The paired controller MallScreenCtrl holds the prefab's references; the accessors read them
// through it (none: NullReferenceException). Main thread only.

#include "Game/Common/ControllerBase.h"
#include "Game/Common/PanelBase.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine
{
    class Behaviour;
    class Transform;
    namespace UI
    {
        class InputField;
        class Toggle;
    }
}

namespace game
{
    class AvatarRequest;
    class IdValuePair;
    class ListEntry;
    class ListView;
    class MessageBoxArgs;
    class RecordListItem;
    class RecordScreen;
    class SeatData;
    class SettingsMenu;
    class UiItem;

    // The component on the mall's empty-list hint whose link text the screen follows.
    class LinkTextSource : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LinkTextSource, "", "LinkTextSource", MorvaEngine::ManagedBehaviour)

    public:
        using Handler = System::Action<Ref<System::String>>;
        LinkTextSource() {}
        void add_LinkClicked(Ref<Handler> h) { LinkClicked.Add(h); }
        void remove_LinkClicked(Ref<Handler> h) { LinkClicked.Remove(h); }
        void Raise(Ref<System::String> text);

        Event<Handler> LinkClicked;
    };

    class MallScreenCtrl : public ControllerBase
    {
        QUORAX_CLASS(MallScreenCtrl, "", "MallScreenCtrl", ControllerBase)

    public:
        using ObjectArray = Ref<Array<Ref<MorvaEngine::GameObject>>>;
        using InputRef = Ref<MorvaEngine::UI::InputField>;
        MallScreenCtrl() {}
        void Awake();

        InputRef passwordInput;
        Ref<MorvaEngine::GameObject> passwordPanel;
        Ref<ListView> categoryList;
        Ref<ListView> itemList;
        Ref<MorvaEngine::GameObject> panels;
        Ref<MorvaEngine::GameObject> buyDialog;
        InputRef giftInput;
        Ref<MorvaEngine::GameObject> selfGroup;
        Ref<MorvaEngine::GameObject> giftGroup;
        Ref<ListView> dialogList;
        Ref<MorvaEngine::GameObject> cartBadge;
        ObjectArray accessories;  // slot 4: style n is element n-1
        Ref<MorvaEngine::ManagedBehaviour> avatarRunner;
        Ref<MorvaEngine::Transform> avatarParent;
        Ref<MorvaEngine::GameObject> panelA;
        Ref<MorvaEngine::GameObject> panelB;
        Ref<MorvaEngine::GameObject> panelC;
        InputRef bankAmountInput;
        InputRef receiverInput;
        InputRef giftAmountInput;
        InputRef oldPasswordInput;
        InputRef newPasswordInput;
        InputRef confirmPasswordInput;
        Ref<MorvaEngine::GameObject> shopTemplate;
        Ref<MorvaEngine::GameObject> ownedTemplate;
        Ref<MorvaEngine::GameObject> useDialog;
        Ref<SettingsMenu> menu;  // may be absent
        Ref<MorvaEngine::GameObject> extra;
        Ref<MorvaEngine::GameObject> emptyHint;
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> tabToggles;
    };

    class MallScreen : public ScreenBase
    {
        QUORAX_CLASS(MallScreen, "", "MallScreen", ScreenBase)
        QUORAX_CCTOR(MallScreen)

    public:
        using StringRef = Ref<System::String>;
        using ItemRef = Ref<RecordListItem>;
        using ItemList = System::Collections::Generic::List<ItemRef>;
        using ItemArray = Ref<Array<ItemRef>>;
        using LineList = System::Collections::Generic::List<Ref<IdValuePair>>;
        using Slots = Ref<Array<int32_t>>;

        // What the lobby lends the screen, set by the lobby at start-up: the platform's resend
        // countdown of the password request (read before a send, restarted after one) and the
        // hall's scene page. Unset: logged; the countdown reads 0 and is not restarted, and no
        // page opens.
        struct LobbyHooks
        {
            int32_t (*resendCountdown)();
            void (*restartResendCountdown)(int32_t value);
            void (*openScenePage)(Ref<MorvaEngine::GameObject> target, int32_t argument);
        };
        static inline LobbyHooks lobbyHooks{};  // all null until the lobby registers
        static constexpr int32_t kResendCountdown = 3;  // the countdown a password request starts

        static constexpr int32_t kShopKind = 111;
        static constexpr int32_t kOwnedKind = 222;
        static constexpr float kCooldownSeconds = 3.0f;
        static constexpr const char* kShopTitles[5] = { "全部", "上衣", "发型", "裤子", "饰品" };
        static constexpr const char* kPersonalTitles[4] = { "银行", "赠送金币", "密码", "我的装扮" };
        static constexpr const char* kIconPrefixes[6] = { "hair_a_", "hair_b_", "trousers_a_", "trousers_b_", "top_a_", "top_b_" };
        static constexpr const char* kModelName = "MallAvatar";
        static constexpr const char* kWornLog = "Mall cart order, worn ";
        static constexpr const char* kWornSeparator = "/";
        static constexpr const char* kWaitPrefix = "请等待 ";
        static constexpr const char* kWaitSuffix = " 秒后再试。";
        static constexpr const char* kLinkMarker = "shop";
        static constexpr const char* kRepeatingMethod = "OnRepeat";
        static constexpr float kRepeatFirst = 0.1f;
        static constexpr float kRepeatEvery = 1.0f;
        // Message boxes whose answer OnMessageBoxClosed handles.
        static constexpr const char* kCoinGiftBox = "mallCoinGift";
        static constexpr const char* kUseBox = "mallUse";
        static constexpr const char* kOrderBox = "mallOrder";
        static constexpr int32_t kAvatarScale = 180;
        static constexpr int32_t kMaxQuantity = 255;
        static constexpr int32_t kTransferLimit = 50000;  // a signed transfer stays below it
        static constexpr int32_t kMinGiftAmount = 10;
        static constexpr int32_t kMinGiftLevel = 6;
        // The prefab's action names by position.
        static constexpr const char* kClickNames[27] = {
            "btnBack",    "btnPassword", "btnTab",      "btnCategory", "btnGift",     "btnBuy",     "btnCart",
            "btnMinus",   "btnPlus",     "btnRemove",   "btnCloseBuy", "btnSendGift", "btnPay",     "btnPart",
            "btnReset",   "btnBank",     "btnCoinGift", "btnPassNew",  "btnUseOpen",  "btnUseClose", "btnUse",
            "btnUseMinus", "btnUsePlus", "btnWear",     "btnHallPage", "btnPersonal", "btnShop"
        };
        static constexpr const char* kDisplayNames[16] = { "categoryTitle", "tabIcon",    "partName",  "extraOff",
                                                           "partIcon",      "partPrice",  "netPrice",  "quantity",
                                                           "useQuantity",   "dialogTitle", "dialogPrice", "cartCount",
                                                           "none",          "coins",      "bankAmount", "ownedQuantity" };
        static constexpr const char* kNoticeMaxQuantity = "该部件不能再多选了。";
        static constexpr const char* kNoticeCartEmpty = "购物车是空的。";
        static constexpr const char* kNoticeNoPassword = "请输入商城密码。";
        static constexpr const char* kResendPrefix = "请等待 ";
        static constexpr const char* kResendSuffix = " 秒后再发送。";
        static constexpr const char* kNoticeNoReceiver = "请输入接收者的ID。";
        static constexpr const char* kNoticeGiftLevel = "6级开放赠送。";
        static constexpr const char* kNoticeBadReceiver = "接收者ID应为数字。";
        static constexpr const char* kNoticeBadAmount = "请输入整数金币数。";
        static constexpr const char* kNoticeAmountLow = "数量至少为1。";
        static constexpr const char* kNoticeAmountHigh = "数量须小于50000。";
        static constexpr const char* kNoticeGiftEmpty = "请输入接收者和数量。";
        static constexpr const char* kNoticeGiftBad = "接收者和数量须为整数，接收者大于0。";
        static constexpr const char* kNoticeCoinLevel = "5级以上开放金币赠送。";
        static constexpr const char* kNoticePasswordEmpty = "请填写全部三个密码框。";
        static constexpr const char* kNoticePasswordSame = "新密码不能与旧密码相同。";
        static constexpr const char* kNoticePasswordMismatch = "两次输入的新密码不一致。";
        static constexpr const char* kMinimumBox = "mallMinimum";
        static constexpr const char* kMinimumTitle = "金币赠送";
        static constexpr const char* kMinimumText = "金币赠送至少10金币。";
        static constexpr const char* kCoinGiftTitle = "金币赠送";
        static constexpr const char* kCoinGiftPattern = "赠送 {0} 金币？对方将收到 {1}。";
        static constexpr const char* kNoPartBox = "mallNoPart";
        static constexpr const char* kNoPartTitle = "使用";
        static constexpr const char* kNoPartText = "请先选择一个部件。";
        static constexpr const char* kOtherKindBox = "mallOtherKind";
        static constexpr const char* kOtherKindTitle = "穿戴";
        static constexpr const char* kOtherKindText = "该部件不适合你的形象。";
        static constexpr const char* kTabIconPrefix = "mall_tab_";
        static constexpr const char* kTabIconSuffixes[2] = { "shop", "personal" };
        static constexpr const char* kNameLog = "MallScreen: part name ";
        static constexpr const char* kDialogTitles[2] = { "赠送", "购买" };
        static constexpr const char* kOwnedPrefix = "已拥有：";
        static constexpr const char* kAccessoryIconPrefix = "accessory_";
        static constexpr const char* kAccessoryIconSuffix = "_icon";

        MallScreen();

        Ref<MallScreenCtrl> get_Ctrl();
        MallScreenCtrl::InputRef get_PasswordInput() { return get_Ctrl()->passwordInput; }
        Ref<MorvaEngine::GameObject> get_PasswordPanel() { return get_Ctrl()->passwordPanel; }
        Ref<ListView> get_CategoryList() { return get_Ctrl()->categoryList; }
        Ref<ListView> get_ItemList() { return get_Ctrl()->itemList; }
        Ref<MorvaEngine::GameObject> get_Panels() { return get_Ctrl()->panels; }
        Ref<MorvaEngine::GameObject> get_BuyDialog() { return get_Ctrl()->buyDialog; }
        MallScreenCtrl::InputRef get_GiftInput() { return get_Ctrl()->giftInput; }
        Ref<MorvaEngine::GameObject> get_SelfGroup() { return get_Ctrl()->selfGroup; }
        Ref<MorvaEngine::GameObject> get_GiftGroup() { return get_Ctrl()->giftGroup; }
        Ref<ListView> get_DialogList() { return get_Ctrl()->dialogList; }
        Ref<MorvaEngine::GameObject> get_CartBadge() { return get_Ctrl()->cartBadge; }
        MallScreenCtrl::ObjectArray get_Accessories() { return get_Ctrl()->accessories; }
        Ref<MorvaEngine::ManagedBehaviour> get_AvatarRunner() { return get_Ctrl()->avatarRunner; }
        Ref<MorvaEngine::Transform> get_AvatarParent() { return get_Ctrl()->avatarParent; }
        Ref<MorvaEngine::GameObject> get_PanelA() { return get_Ctrl()->panelA; }
        Ref<MorvaEngine::GameObject> get_PanelB() { return get_Ctrl()->panelB; }
        Ref<MorvaEngine::GameObject> get_PanelC() { return get_Ctrl()->panelC; }
        MallScreenCtrl::InputRef get_BankAmountInput() { return get_Ctrl()->bankAmountInput; }
        MallScreenCtrl::InputRef get_ReceiverInput() { return get_Ctrl()->receiverInput; }
        MallScreenCtrl::InputRef get_GiftAmountInput() { return get_Ctrl()->giftAmountInput; }
        MallScreenCtrl::InputRef get_OldPasswordInput() { return get_Ctrl()->oldPasswordInput; }
        MallScreenCtrl::InputRef get_NewPasswordInput() { return get_Ctrl()->newPasswordInput; }
        MallScreenCtrl::InputRef get_ConfirmPasswordInput() { return get_Ctrl()->confirmPasswordInput; }
        Ref<MorvaEngine::GameObject> get_ShopTemplate() { return get_Ctrl()->shopTemplate; }
        Ref<MorvaEngine::GameObject> get_OwnedTemplate() { return get_Ctrl()->ownedTemplate; }
        Ref<MorvaEngine::GameObject> get_UseDialog() { return get_Ctrl()->useDialog; }
        Ref<SettingsMenu> get_Menu() { return get_Ctrl()->menu; }
        Ref<MorvaEngine::GameObject> get_Extra() { return get_Ctrl()->extra; }
        Ref<MorvaEngine::GameObject> get_EmptyHint() { return get_Ctrl()->emptyHint; }
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> get_TabToggles() { return get_Ctrl()->tabToggles; }
        int32_t get_Tab() { return tab; }

        static void Open(Ref<MallScreen> screen);
        void Awake() { Open(Ref<MallScreen>(this)); }  // before the password can be answered
        void Start();
        void OnDestroy();
        // The repeating call's target: the items outside the lists show the mall data anew (a
        // purchase's answer changes the coins without a callback).
        void OnRepeat() { RefreshItems(false); }
        // The panel's clicks, item displays and message-box answers reach the screen here.
        void ClickHookA(Sender sender, Text argument) override;
        void OnItem(Ref<UiItem> item) override { UpdateItem(item); }
        void OnNumberedClick(int32_t number, Ref<System::Object> arguments) override;
        // UpdateItem on every shown item under the controller (the lists' items too when asked).
        void RefreshItems(bool withLists);
        // Whether the build holds the avatar base of the kind the figure is assembled on (the
        // avatar picture stands in until it does).
        static bool HasAvatarBase(int32_t kind);

        void SendPassword();
        void SelectTab(int32_t index);
        void ShowShopTab();
        void ShowPersonalTab();
        void SelectCategory(int32_t value);
        static int32_t SlotOfCategory(int32_t category);  // -1: a category that lists nothing
        ItemArray ShopItems();
        ItemArray OwnedItems();
        ItemArray FilterItems(int32_t slot, int32_t kind, bool owned);
        void ShowOwnedItems();

        void AddToCart(ItemRef item);
        void RemoveFromCart(ItemRef item, bool revert);
        void TryOn(ItemRef item);
        void SetTryOnSlots(Slots slots);
        void RebuildAvatar(bool rebuildModel);
        int32_t GetCartCount();
        int32_t GetCartPrice();

        bool IsCoolingDown(System::TimeSpan elapsed);
        void SendOrder(int32_t orderMode, Ref<LineList> lines, int32_t userId);
        static void SendTransfer(int32_t amount, int32_t userId);
        static void SendWear(Slots slots);
        void OnMessageBoxClosed(bool flag, Ref<MessageBoxArgs> box);

        void OnDataArrived();
        void ResetTryOn();
        void RefreshOwnedItems();
        void OnWornChanged() { OnNotify(4); }
        void OnNotify(int32_t kind);
        void OnAvatarVisibility(int32_t kind);
        void OnLinkText(StringRef text);
        void OnClick(Ref<UiItem> item, StringRef argument);
        void UpdateItem(Ref<UiItem> item);
        StringRef GetIconName(int32_t typeCode, int32_t style);
        bool OnItemListBound(Ref<ListView> list, Ref<ListEntry> entry);
        bool OnCategoryListBound(Ref<ListView> list, Ref<ListEntry> entry);
        void RefreshWornMarks();

        Ref<MallScreenCtrl> ctrl;
        int32_t tab;
        int32_t category;
        Ref<LinkTextSource> linkSource;
        Ref<AvatarRequest> avatarParams;
        Ref<SeatData> modelHolder;
        ItemRef current;
        ItemRef selected;
        int32_t avatarKind;
        Ref<ItemList> cart;
        int32_t mode;
        Slots tryOn;
        System::DateTime lastAction;
        float cooldown;
        Ref<Array<StringRef>> iconPrefix;

        static inline Ref<Array<Ref<Array<StringRef>>>> categoryTitles;
        using NameTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        static Ref<NameTable> get_ClickTable();
        static Ref<NameTable> get_DisplayTable();

    private:
        Ref<RecordScreen> Data();
        void ShowList(Ref<MorvaEngine::GameObject> itemTemplate, int32_t selectMode, ItemArray items);
        void UpdateBadge();
        void ShowTab(int32_t index);  // the tab and its category buttons
        void OpenBuyDialog(int32_t dialogMode, ItemRef part);
        void OnDialogListChanged();
        bool Confirmed(System::TimeSpan elapsed);
        void ConfirmGift();
        void ConfirmPurchase();
        void SignedTransfer(StringRef argument);
        void CoinGift(Ref<UiItem> item);
        void ChangePassword();
        void UsePart();
        void ToggleWear(ItemRef part);
        void ClickPassword();

        static inline Ref<NameTable> s_ClickTable;
        static inline Ref<NameTable> s_DisplayTable;

        Ref<System::Action<>> m_DataArrived;
        Ref<System::Action<>> m_ResetTryOn;
        Ref<System::Action<>> m_RefreshOwned;
        Ref<System::Action<>> m_WornChanged;
        Ref<System::Action<int32_t>> m_Visibility;
        Ref<LinkTextSource::Handler> m_LinkText;
    };
}
