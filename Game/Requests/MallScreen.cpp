#include "Game/Requests/MallScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/AvatarRequest.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ListView.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/RecordList.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/RecordScreen.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/LobbyWebService.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::GameObject;
    using StringRef = MallScreen::StringRef;
    using ItemRef = MallScreen::ItemRef;
    using ItemArray = MallScreen::ItemArray;

    namespace
    {
        Ref<Array<StringRef>> TextsOf(const char* const* texts, int32_t count)
        {
            Ref<Array<StringRef>> out = Array<StringRef>::New(count);
            for (int32_t i = 0; i < count; ++i)
                out->at(i) = game::Text(texts[i]);
            return out;
        }

        Ref<PlayerInfo> MyMallPlayer() { return RequestApi::get_Instance()->get_MyPlayer(); }

        void Send(int32_t id, Ref<System::Object> body) { SocketClient::get_Instance()->SendMessage(New<MsgHead>(id), body); }

        ItemArray ToArray(const Ref<MallScreen::ItemList>& list)
        {
            ItemArray out = Array<ItemRef>::New(list->get_Count());
            for (int32_t i = 0; i < list->get_Count(); ++i)
                out->at(i) = list->get_Item(i);
            return out;
        }

        Ref<Array<Ref<System::Object>>> AsObjects(const ItemArray& items)
        {
            Ref<Array<Ref<System::Object>>> out = Array<Ref<System::Object>>::New(items->get_Length());
            for (int32_t i = 0; i < items->get_Length(); ++i)
                out->at(i) = items->at(i);
            return out;
        }

        ItemRef ItemOf(Ref<MallCatalogueEntry> entry, int32_t kind)
        {
            ItemRef item = New<RecordListItem>();
            item->kind = kind;
            item->value1 = entry->typeCode;
            item->value2 = entry->style;
            item->value3 = entry->price;
            item->name = entry->name;
            item->id = entry->id;
            return item;
        }
    }

    void LinkTextSource::Raise(Ref<String> text) { LinkClicked.Invoke(text); }

    void MallScreenCtrl::Awake() { AttachView(TypeOf<MallScreen>()); }

    void MallScreen::StaticConstructor()
    {
        categoryTitles = Array<Ref<Array<StringRef>>>::New(2);
        categoryTitles->at(0) = TextsOf(kShopTitles, 5);
        categoryTitles->at(1) = TextsOf(kPersonalTitles, 4);
    }

    MallScreen::MallScreen() : tab(0), category(0), avatarKind(0), mode(0), cooldown(kCooldownSeconds)
    {
        avatarParams = New<AvatarRequest>();
        modelHolder = New<SeatData>();
        cart = New<ItemList>();
        tryOn = Array<int32_t>::New(4);
        iconPrefix = TextsOf(kIconPrefixes, 6);
    }

    Ref<MallScreenCtrl> MallScreen::get_Ctrl()
    {
        if (ctrl.Get() == nullptr)
            ctrl = As<MallScreenCtrl>(view);
        return ctrl;
    }

    Ref<RecordScreen> MallScreen::Data() { return RecordScreen::get_Instance(); }

    // [SECTION] Lifecycle
    void MallScreen::Open(Ref<MallScreen> screen)
    {
        Ref<RecordScreen> data = New<RecordScreen>();
        RecordScreen::set_Instance(data);
        screen->m_DataArrived = System::Action<>::Create([screen] { screen->OnDataArrived(); });
        screen->m_ResetTryOn = System::Action<>::Create([screen] { screen->ResetTryOn(); });
        screen->m_RefreshOwned = System::Action<>::Create([screen] { screen->RefreshOwnedItems(); });
        screen->m_WornChanged = System::Action<>::Create([screen] { screen->OnWornChanged(); });
        screen->m_Visibility = System::Action<int32_t>::Create([screen](int32_t kind) { screen->OnAvatarVisibility(kind); });
        data->InfoCallback = screen->m_DataArrived;
        data->add_StatusCallback(screen->m_ResetTryOn);
        data->add_UpdateCallback(screen->m_RefreshOwned);
        data->add_BalanceCallback(screen->m_WornChanged);
        UiShared::add_ViewChanged(screen->m_Visibility);
    }

    void MallScreen::Start()
    {
        InvokeRepeating(game::Text(kRepeatingMethod), kRepeatFirst, kRepeatEvery);
        Ref<MallScreen> self(this);
        get_ItemList()->refreshHandler =
            ListRefreshHandler::Create([self](Ref<ListView> list, Ref<ListEntry> entry) { return self->OnItemListBound(list, entry); });
        get_PasswordPanel()->SetActive(true);
        Ref<ListView> categories = get_CategoryList();
        categories->SetValueAndReset(1);
        categories->singleSelect = true;
        categories->refreshHandler =
            ListRefreshHandler::Create([self](Ref<ListView> list, Ref<ListEntry> entry) { return self->OnCategoryListBound(list, entry); });
        for (const Ref<ListView>& list : { get_ItemList(), categories, get_DialogList() })
            list->itemBinder = Cast<ItemBinder>(System::Delegate::Combine(list->itemBinder, ItemBinder::Bind<&MallScreen::UpdateItem>(self)));
        avatarKind = MyMallPlayer()->AvatarKind;
        linkSource = get_EmptyHint()->GetComponent<LinkTextSource>();
        if (linkSource.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(QUORAX_STR("MallScreen: the empty-list hint has no link text"));
            return;
        }
        m_LinkText = LinkTextSource::Handler::Create([self](StringRef text) { self->OnLinkText(text); });
        linkSource->add_LinkClicked(m_LinkText);
    }

    void MallScreen::OnDestroy()
    {
        get_AvatarRunner()->StopAllCoroutines();
        Ref<RecordScreen> data = Data();
        data->InfoCallback = nullptr;
        data->remove_StatusCallback(m_ResetTryOn);
        data->remove_UpdateCallback(m_RefreshOwned);
        data->remove_BalanceCallback(m_WornChanged);
        RecordScreen::set_Instance(nullptr);
        UiShared::remove_ViewChanged(m_Visibility);
        if (linkSource.Get() != nullptr)
            linkSource->remove_LinkClicked(m_LinkText);
    }

    // [SECTION] Tabs, categories and lists
    void MallScreen::SendPassword()
    {
        Ref<Req80001> body = New<Req80001>();
        body->password = get_PasswordInput()->get_text();
        Send(80001, body);
        get_PasswordInput()->set_text(String::Empty());
    }

    void MallScreen::SelectTab(int32_t index)
    {
        tab = index;
        get_TabToggles()->at(index)->set_isOn(true);
    }

    void MallScreen::ShowTab(int32_t index)
    {
        SelectTab(index);
        Ref<Array<int32_t>> indices = Array<int32_t>::New(categoryTitles->at(index)->get_Length());
        for (int32_t i = 0; i < indices->get_Length(); ++i)
            indices->at(i) = i;
        ListViewUtil::Fill(get_CategoryList(), indices, Ref<GameObject>(), 0);
        // Nothing binds the category list's refresh handler while it fills: the tab opens on
        // its first category here.
        SelectCategory(0);
    }

    void MallScreen::ShowShopTab() { ShowTab(0); }

    void MallScreen::ShowPersonalTab() { ShowTab(1); }

    int32_t MallScreen::SlotOfCategory(int32_t category)
    {
        static constexpr int32_t kSlots[5] = { 0, 3, 1, 2, 4 };
        return category >= 0 && category < 5 ? kSlots[category] : -1;
    }

    void MallScreen::ShowList(Ref<GameObject> itemTemplate, int32_t selectMode, ItemArray items)
    {
        Ref<ListView> list = get_ItemList();
        list->get_gameObject()->SetActive(true);
        list->SetValueAndReset(selectMode);
        get_Panels()->SetActive(false);
        ListViewUtil::Fill(list, AsObjects(items), itemTemplate, 0);
    }

    void MallScreen::SelectCategory(int32_t value)
    {
        category = value;
        get_EmptyHint()->SetActive(false);
        if (tab == 1)
        {
            if (category == 3)
            {
                ShowOwnedItems();
                return;
            }
            get_ItemList()->get_gameObject()->SetActive(false);
            get_Panels()->SetActive(true);
            if (category == 0 || category == 1)
            {
                get_PanelA()->SetActive(category == 0);
                get_PanelB()->SetActive(category == 1);
                get_PanelC()->SetActive(false);
            }
            else if (category == 2)
            {
                get_PanelA()->SetActive(false);
                get_PanelB()->SetActive(false);
                get_PanelC()->SetActive(true);
            }
            return;
        }
        const int32_t slot = SlotOfCategory(category);
        ShowList(get_ShopTemplate(), 0, slot < 0 ? Array<ItemRef>::New(0) : FilterItems(slot, avatarKind, false));
    }

    ItemArray MallScreen::ShopItems()
    {
        auto catalogue = Data()->information->ListA;
        ItemArray out = Array<ItemRef>::New(catalogue->get_Count());
        for (int32_t i = 0; i < catalogue->get_Count(); ++i)
            out->at(i) = ItemOf(catalogue->get_Item(i), kShopKind);
        return out;
    }

    ItemArray MallScreen::OwnedItems()
    {
        Ref<RecordInfo> data = Data()->information;
        Ref<ItemList> out = New<ItemList>();
        for (int32_t i = 0; i < data->ListB->get_Count(); ++i)
        {
            Ref<MallOwnedEntry> owned = data->ListB->get_Item(i);
            for (int32_t j = 0; j < data->ListA->get_Count(); ++j)
            {
                if (data->ListA->get_Item(j)->id != owned->id)
                    continue;
                ItemRef item = ItemOf(data->ListA->get_Item(j), kOwnedKind);
                item->linkedValue = owned->quantity;
                out->Add(item);
                break;
            }
        }
        return ToArray(out);
    }

    ItemArray MallScreen::FilterItems(int32_t slot, int32_t kind, bool owned)
    {
        ItemArray all = owned ? OwnedItems() : ShopItems();
        Ref<ItemList> kept = New<ItemList>();
        for (int32_t i = 0; i < all->get_Length(); ++i)
        {
            const ItemRef& item = all->at(i);
            if (item->value1 / 10 == kind && (slot == 0 || item->value1 % 10 == slot))
                kept->Add(item);
        }
        return ToArray(kept);
    }

    void MallScreen::ShowOwnedItems()
    {
        get_ItemList()->singleSelect = false;
        ItemArray items = FilterItems(0, avatarKind, true);
        ShowList(get_OwnedTemplate(), 1, items);
        if (items->get_Length() == 0)
            get_EmptyHint()->SetActive(true);
    }

    // [SECTION] Cart and try-on
    void MallScreen::AddToCart(ItemRef item)
    {
        for (int32_t i = 0; i < cart->get_Count(); ++i)
        {
            if (cart->get_Item(i)->id == item->id)
            {
                cart->get_Item(i)->selected += 1;
                return;
            }
        }
        for (int32_t i = cart->get_Count() - 1; i >= 0; --i)
            if (cart->get_Item(i)->value1 == item->value1)
                RemoveFromCart(cart->get_Item(i), false);
        item->selected = 1;
        cart->Add(New<RecordListItem>(item));
    }

    void MallScreen::RemoveFromCart(ItemRef item, bool revert)
    {
        if (revert)
        {
            const int32_t slot = item->value1 % 10;
            Ref<Array<StringRef>> worn = MyMallPlayer()->GetExtraValuesText()->Split(u'/');
            tryOn->at(slot - 1) = System::Parse<int32_t>(worn->at(slot - 1));
            RebuildAvatar(slot != 4);
        }
        cart->Remove(item);
    }

    void MallScreen::TryOn(ItemRef item)
    {
        const int32_t slot = item->value1 % 10;
        tryOn->at(slot - 1) = item->value2;
        RebuildAvatar(slot != 4);
    }

    void MallScreen::SetTryOnSlots(Slots slots)
    {
        for (int32_t i = 0; i < 4; ++i)
            tryOn->at(i) = slots->at(i);
        RebuildAvatar(true);
    }

    void MallScreen::RebuildAvatar(bool rebuildModel)
    {
        get_AvatarRunner()->StopAllCoroutines();
        if (rebuildModel)
        {
            if (modelHolder->seatObject.Get() != nullptr)
            {
                MorvaEngine::Object::Destroy(modelHolder->seatObject);
                modelHolder->seatObject = nullptr;
            }
            else if (avatarParams->avatar.Get() != nullptr)
            {
                MorvaEngine::Object::Destroy(avatarParams->avatar);
                avatarParams->avatar = nullptr;
            }
        }
        MallScreenCtrl::ObjectArray accessories = get_Accessories();
        accessories->at(0)->SetActive(false);
        accessories->at(1)->SetActive(false);
        if (tryOn->at(3) != -1)
            accessories->at(tryOn->at(3) - 1)->SetActive(true);
        if (!rebuildModel || !HasAvatarBase(avatarKind))
            return;
        avatarParams->baseKind = avatarKind;
        avatarParams->parent = get_AvatarParent();
        avatarParams->name = game::Text(kModelName);
        avatarParams->partId1 = tryOn->at(0);
        avatarParams->partId2 = tryOn->at(1);
        avatarParams->partId3 = tryOn->at(2);
        avatarParams->scaleX = avatarParams->scaleY = avatarParams->scaleZ = (float)kAvatarScale;
        get_AvatarRunner()->StartCoroutine(GameUtil::AssembleAvatar(avatarParams));
    }

    bool MallScreen::HasAvatarBase(int32_t kind)
    {
        Ref<MorvaEngine::Object> base = AssetLoader::Load(String::Format(game::Text(GameUtil::kAvatarBaseFormat), Box(kind)), nullptr,
                                                          AssetLoader::kKindBySelector, false);
        return MorvaEngine::Object::op_Implicit(base);
    }

    void MallScreen::UpdateBadge() { get_CartBadge()->SetActive(cart->get_Count() > 0); }

    int32_t MallScreen::GetCartCount()
    {
        int32_t count = 0;
        for (int32_t i = 0; i < cart->get_Count(); ++i)
            count += cart->get_Item(i)->selected;
        UpdateBadge();
        return count;
    }

    int32_t MallScreen::GetCartPrice()
    {
        int32_t price = 0;
        for (int32_t i = 0; i < cart->get_Count(); ++i)
            price += cart->get_Item(i)->selected * cart->get_Item(i)->value3;
        return price;
    }

    // [SECTION] Requests
    bool MallScreen::IsCoolingDown(System::TimeSpan elapsed)
    {
        if (elapsed.get_TotalSeconds() >= cooldown)
            return false;
        const float left = kCooldownSeconds - (float)elapsed.get_Seconds();
        NoticeService::get_Instance()->Show(String::Concat(game::Text(kWaitPrefix), System::ToString(left), game::Text(kWaitSuffix)));
        return true;
    }

    void MallScreen::SendOrder(int32_t orderMode, Ref<LineList> lines, int32_t userId)
    {
        Ref<Req80004> body = New<Req80004>();
        body->lines = lines;
        body->userId = userId;
        body->fromCart = orderMode == 2;
        if (orderMode == 2)
        {
            Ref<Array<int32_t>> worn = Data()->GetBalances();
            StringRef text = game::Text(kWornLog);
            for (int32_t i = 0; i < worn->get_Length(); ++i)
                text = i == 0 ? String::Concat(text, System::ToString(worn->at(i)))
                              : String::Concat(text, game::Text(kWornSeparator), System::ToString(worn->at(i)));
            MorvaEngine::Debug::Log(text);
            body->tryOn = tryOn;
        }
        Send(80004, body);
        cart->Clear();
        get_GiftInput()->set_text(String::Empty());
        get_BuyDialog()->SetActive(false);
    }

    void MallScreen::SendTransfer(int32_t amount, int32_t userId)
    {
        Ref<Req80002> body = New<Req80002>();
        body->amount = amount;
        body->userId = userId;
        Send(80002, body);
    }

    void MallScreen::SendWear(Slots slots)
    {
        Ref<Req80006> body = New<Req80006>();
        body->slots = slots;
        Send(80006, body);
    }

    void MallScreen::OnMessageBoxClosed(bool flag, Ref<MessageBoxArgs> box)
    {
        if (flag)
            return;
        Ref<Array<Ref<System::Object>>> args = box->arguments;
        if (String::op_Equality(box->boxId, game::Text(kCoinGiftBox)))
        {
            SendTransfer(Unbox<int32_t>(args->at(0)), Unbox<int32_t>(args->at(1)));
        }
        else if (String::op_Equality(box->boxId, game::Text(kUseBox)))
        {
            SocketClient::get_Instance()->SendMessage(Cast<PackHead>(args->at(0)), Cast<Req80005>(args->at(1)));
            get_UseDialog()->SetActive(false);
        }
        else if (String::op_Equality(box->boxId, game::Text(kOrderBox)))
        {
            SendOrder(Unbox<int32_t>(args->at(1)), Cast<LineList>(args->at(2)), Unbox<int32_t>(args->at(3)));
        }
    }

    // [SECTION] Handlers
    void MallScreen::OnDataArrived()
    {
        get_PasswordPanel()->SetActive(false);
        ShowPersonalTab();
        SetTryOnSlots(Data()->GetBalances());
        RefreshItems(true);
    }

    void MallScreen::ResetTryOn()
    {
        SetTryOnSlots(Data()->GetBalances());
        RefreshItems(true);
    }

    void MallScreen::RefreshOwnedItems()
    {
        ShowOwnedItems();
        RefreshItems(true);
    }

    void MallScreen::RefreshItems(bool withLists)
    {
        Ref<MallScreenCtrl> controller = get_Ctrl();
        if (!MorvaEngine::Object::op_Implicit(controller))
            return;
        // Before the password's answer only the player's own record can be shown.
        const bool opened = Data().Get() != nullptr && Data()->information.Get() != nullptr;
        // Hidden items (the lists' templates among them) show their state when they are shown.
        Ref<Array<Ref<UiItem>>> items = controller->GetComponentsInChildren<UiItem>(false);
        for (int32_t i = 0; i < items->get_Length(); ++i)
        {
            if (!opened)
                LobbyWebService::BindMyInfo(items->at(i));
            else if (withLists || !MorvaEngine::Object::op_Implicit(items->at(i)->listItem))
                UpdateItem(items->at(i));
        }
    }

    void MallScreen::OnNotify(int32_t kind)
    {
        if (kind == 4)
        {
            RefreshWornMarks();
            GameUi::NotifyChildren(get_ItemList()->get_gameObject());
            kind = 1;
        }
        if (kind == 2)
        {
            get_UseDialog()->SetActive(false);
            ShowOwnedItems();
        }
        else if (kind == 1)
        {
            SetTryOnSlots(Data()->GetBalances());
        }
        RefreshItems(true);
    }

    void MallScreen::OnAvatarVisibility(int32_t kind)
    {
        if (kind != 2 && kind != 3)
            return;
        // Nothing here stores a model in the holder: the assembled figure is the one to hide.
        Ref<GameObject> model = modelHolder->seatObject.Get() != nullptr ? modelHolder->seatObject : avatarParams->avatar;
        if (model.Get() == nullptr)
            return;
        Ref<MorvaEngine::Renderer> renderer = model->GetComponent<MorvaEngine::Renderer>();
        if (renderer.Get() != nullptr)
            renderer->set_enabled(kind == 3);
    }

    void MallScreen::OnLinkText(StringRef text)
    {
        Ref<Array<StringRef>> parts = text->Split(u'_');
        if (String::op_Equality(parts->at(0), game::Text(kLinkMarker)))
            ShowShopTab();
    }

    bool MallScreen::OnItemListBound(Ref<ListView> list, Ref<ListEntry> entry)
    {
        if (list->get_SelectMode() != 0 && entry.Get() != nullptr)
            RefreshWornMarks();
        return false;
    }

    bool MallScreen::OnCategoryListBound(Ref<ListView> list, Ref<ListEntry> entry)
    {
        if (entry.Get() == nullptr)
            return false;
        Ref<MorvaEngine::Transform> first = list->GetActiveChild(0);
        if (first.Get() != nullptr)
            if (Ref<UiItem> item = first->GetComponent<UiItem>(); item.Get() != nullptr)
                item->Activate();
        return false;
    }

    void MallScreen::RefreshWornMarks()
    {
        Ref<Array<int32_t>> worn = Data()->GetBalances();
        const int32_t myKind = MyMallPlayer()->AvatarKind;
        Ref<ListViewBase::EntryList> entries = get_ItemList()->items;
        for (int32_t i = 0; i < entries->get_Count(); ++i)
        {
            Ref<ListEntry> entry = As<ListEntry>(entries->get_Item(i));
            if (entry.Get() == nullptr)
                continue;
            ItemRef item = As<RecordListItem>(entry->data);
            if (item.Get() == nullptr)
                continue;
            entry->selected = worn->at(item->value1 % 10 - 1) == item->value2 && item->value1 / 10 == myKind;
        }
    }
}

QUORAX_REGISTER(game::LinkTextSource, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(add_LinkClicked);
    QUORAX_METHOD(remove_LinkClicked);
    QUORAX_METHOD(Raise);
}

QUORAX_REGISTER(game::MallScreenCtrl, game::kGameImage)
{
    QUORAX_FIELD(passwordInput);
    QUORAX_FIELD(passwordPanel);
    QUORAX_FIELD(categoryList);
    QUORAX_FIELD(itemList);
    QUORAX_FIELD(panels);
    QUORAX_FIELD(buyDialog);
    QUORAX_FIELD(giftInput);
    QUORAX_FIELD(selfGroup);
    QUORAX_FIELD(giftGroup);
    QUORAX_FIELD(dialogList);
    QUORAX_FIELD(cartBadge);
    QUORAX_FIELD(accessories);
    QUORAX_FIELD(avatarRunner);
    QUORAX_FIELD(avatarParent);
    QUORAX_FIELD(panelA);
    QUORAX_FIELD(panelB);
    QUORAX_FIELD(panelC);
    QUORAX_FIELD(bankAmountInput);
    QUORAX_FIELD(receiverInput);
    QUORAX_FIELD(giftAmountInput);
    QUORAX_FIELD(oldPasswordInput);
    QUORAX_FIELD(newPasswordInput);
    QUORAX_FIELD(confirmPasswordInput);
    QUORAX_FIELD(shopTemplate);
    QUORAX_FIELD(ownedTemplate);
    QUORAX_FIELD(useDialog);
    QUORAX_FIELD(menu);
    QUORAX_FIELD(extra);
    QUORAX_FIELD(emptyHint);
    QUORAX_FIELD(tabToggles);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
}

QUORAX_REGISTER(game::MallScreen, game::kGameImage)
{
    QUORAX_METHOD(ClickHookA);
    QUORAX_METHOD(OnItem);
    QUORAX_METHOD(OnNumberedClick);
    QUORAX_METHOD(RefreshItems);
    QUORAX_METHOD(HasAvatarBase);
    QUORAX_FIELD(ctrl);
    QUORAX_FIELD(tab);
    QUORAX_FIELD(category);
    QUORAX_FIELD(linkSource);
    QUORAX_FIELD(avatarParams);
    QUORAX_FIELD(modelHolder);
    QUORAX_FIELD(current);
    QUORAX_FIELD(selected);
    QUORAX_FIELD(avatarKind);
    QUORAX_FIELD(cart);
    QUORAX_FIELD(mode);
    QUORAX_FIELD(tryOn);
    QUORAX_FIELD(lastAction);
    QUORAX_FIELD(cooldown);
    QUORAX_FIELD(iconPrefix);
    QUORAX_FIELD(categoryTitles);
    QUORAX_FIELD(s_ClickTable, QUORAX_PRIVATE);
    QUORAX_FIELD(s_DisplayTable, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Ctrl);
    QUORAX_METHOD(get_Tab);
    QUORAX_METHOD(Open);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnRepeat);
    QUORAX_METHOD(SendPassword);
    QUORAX_METHOD(SelectTab);
    QUORAX_METHOD(ShowShopTab);
    QUORAX_METHOD(ShowPersonalTab);
    QUORAX_METHOD(SelectCategory);
    QUORAX_METHOD(FilterItems);
    QUORAX_METHOD(ShowOwnedItems);
    QUORAX_METHOD(AddToCart);
    QUORAX_METHOD(RemoveFromCart);
    QUORAX_METHOD(TryOn);
    QUORAX_METHOD(SetTryOnSlots);
    QUORAX_METHOD(RebuildAvatar);
    QUORAX_METHOD(GetCartCount);
    QUORAX_METHOD(GetCartPrice);
    QUORAX_METHOD(IsCoolingDown);
    QUORAX_METHOD(SendOrder);
    QUORAX_METHOD(SendTransfer);
    QUORAX_METHOD(SendWear);
    QUORAX_METHOD(OnMessageBoxClosed);
    QUORAX_METHOD(OnDataArrived);
    QUORAX_METHOD(ResetTryOn);
    QUORAX_METHOD(RefreshOwnedItems);
    QUORAX_METHOD(OnNotify);
    QUORAX_METHOD(OnAvatarVisibility);
    QUORAX_METHOD(OnLinkText);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(UpdateItem);
    QUORAX_METHOD(GetIconName);
    QUORAX_METHOD(get_ClickTable);
    QUORAX_METHOD(get_DisplayTable);
    QUORAX_METHOD(OnItemListBound);
    QUORAX_METHOD(OnCategoryListBound);
}
