/*
 * Runs the exchange screen: goods are browsed page by page, ordered through a form and listed
 * afterwards as records. ExchangeController holds references into the screen, while ExchangeView
 * keeps the state and does the work. Requests leave through HttpApi; the reply handlers store what
 * they parsed and refill the lists. Drawing goes through OnItemDisplay, which chooses a text or
 * picture by the item's name from the selected goods, the selected record or the item's own data.
 * Clicks enter at OnClick, which sets the selection before it opens a popup, because the popup's
 * items read that selection.
 */
#include "Game/Lobby/ExchangePanel.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/GameImage.h"
#include "Game/UI/ImageCarousel.h"
#include "Game/Common/ScreenCalls.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Lobby/SavedLogin.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/PageBar.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/UI/NameDispatch.h"
#include "Game/UI/SmallUiComponents.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace ex = lobby_texts::exchange;
    using MorvaEngine::Debug;
    using MorvaEngine::Object;
    using System::String;
    using StringRef = ExchangeView::StringRef;
    using ExchangeReply = HttpApi::ReplyCallback;

    namespace
    {
        StringRef ExText(const char* text) { return game::Text(text); }
        Ref<Array<int32_t>> ExInts(std::initializer_list<int32_t> values)
        {
            Ref<Array<int32_t>> out = Array<int32_t>::New((int32_t)values.size());
            int32_t i = 0;
            for (int32_t v : values)
                out->at(i++) = v;
            return out;
        }
        Ref<Array<StringRef>> ExTexts(std::initializer_list<StringRef> values)
        {
            Ref<Array<StringRef>> out = Array<StringRef>::New((int32_t)values.size());
            int32_t i = 0;
            for (const StringRef& v : values)
                out->at(i++) = v;
            return out;
        }
        // Either array may be null: the goods page request carries numbers only, the address save
        // texts only. The values are positional, so their order at the call is part of the
        // request.
        Ref<MsgHead> ExHeader(int32_t id, Ref<Array<int32_t>> ints, Ref<Array<StringRef>> texts)
        {
            Ref<MsgHead> header = New<MsgHead>(id);
            header->Args = ints;
            header->Texts = texts;
            return header;
        }
        // Tests header, then Args, then the length, so a short or absent reply is turned away
        // before a handler indexes Args. A caller that asked for 1 may read only Args->at(0)
        // afterwards.
        bool ExHasInts(const Ref<PackHead>& header, int32_t count)
        {
            return header.Get() != nullptr && header->Args.Get() != nullptr && header->Args->get_Length() >= count;
        }
        // Copies references, not records: the array given to the list view and the cached page
        // point to the same sets, so a picture loaded later lands in the set that is already on
        // display.
        Ref<Array<Ref<System::Object>>> ExObjects(const Ref<System::Collections::Generic::List<Ref<TextureSpriteSet>>>& list)
        {
            Ref<Array<Ref<System::Object>>> out = Array<Ref<System::Object>>::New(list->get_Count());
            for (int32_t i = 0; i < list->get_Count(); ++i)
                out->at(i) = list->get_Item(i);
            return out;
        }
        // Adding size - 1 rounds the division up: 17 goods at 8 a page give 24 / 8 = 3 pages, and
        // 16 give 23 / 8 = 2. A total of zero or less gives 0 pages. The size must be positive.
        int32_t ExCeilPages(int32_t total, int32_t size) { return total <= 0 ? 0 : (total + size - 1) / size; }
        // Null and empty texts are treated alike. An item with textFixed set, or one without a
        // label, skips the clearing branch and goes through SetItemVisual even when the text is
        // empty.
        void ExSetText(const Ref<UiItem>& item, StringRef text)
        {
            // An empty text clears the label: a hint or a field of an earlier record must not stay.
            if (String::IsNullOrEmpty(text) && Object::op_Implicit(item->label) && !item->textFixed)
                item->label->set_text(String::Empty());
            else
                GameUi::SetItemVisual(item, nullptr, text, false, nullptr, 3);
        }
        // Null means there is nothing to show yet: no Sprites array, an array of length 0 (goods
        // that announce no pictures), or a first slot that is still unfilled. Callers have to
        // expect it.
        Ref<MorvaEngine::Sprite> ExFirstSprite(const Ref<TextureSpriteSet>& goods)
        {
            if (goods->Sprites.Get() == nullptr || goods->Sprites->get_Length() == 0)
                return nullptr;
            return goods->Sprites->at(0);
        }
        // An item without a GameImage is passed over silently. A null sprite is handed on as it
        // is, so the picture of earlier goods is replaced too.
        void ExShowPicture(const Ref<UiItem>& item, Ref<MorvaEngine::Sprite> sprite)
        {
            Ref<GameImage> image = item->GetComponent<GameImage>();
            if (Object::op_Implicit(image))
                image->set_sprite(sprite);
        }
        // These two tables live at file scope and are shared by every view. Each belongs to one
        // name list: clicks go with kClickNames, displays with kDisplayKeys. Mixing them would
        // pair an item name with the wrong case number.
        Ref<NameActionTable> s_ExchangeClicks;
        Ref<NameActionTable> s_ExchangeDisplays;
    }

    // [SECTION] The controller
    void ExchangeController::Awake() { AttachView(TypeOf<ExchangeView>()); }

    // [SECTION] Life cycle, tabs and goods pages
    ExchangeView::ExchangeView()
        : goodsPages(New<GoodsPages>()), pageSize(ex::kGoodsPageSize), savedAddress(New<AddressRecord>()), quantity(0),
          records(New<RecordList>()), recordTotal(0), recordPageSize(ex::kRecordPageSize)
    {
    }

    // Casts the base view once and keeps the result. While the cast yields null nothing is cached,
    // so the next call tries again.
    Ref<ExchangeController> ExchangeView::get_Controller()
    {
        if (controller.Get() == nullptr)
            controller = As<ExchangeController>(view);
        return controller;
    }

    // The index is a position in orderInputs: 0 quantity, 1 entryB, 2 entryA, 3 the text sent with
    // the order, 4 entryC, 5 entryD. ShowOrderTab, SubmitOrderForm and the order click all rely on
    // this layout.
    StringRef ExchangeView::InputText(int32_t index) { return get_Controller()->orderInputs->at(index)->get_text(); }
    void ExchangeView::SetInput(int32_t index, StringRef text) { get_Controller()->orderInputs->at(index)->set_text(text); }

    // OnGoodsPage creates each set with its GoodsItem as the first argument, and this reads it
    // back as the owner. The result is null if the owner is of another type; callers use it
    // unchecked.
    Ref<GoodsItem> ExchangeView::ItemOf(const Ref<TextureSpriteSet>& goods) { return As<GoodsItem>(goods->Owner); }

    void ExchangeView::Awake()
    {
        isOpen = true;
        // Starts the repeating goods count request. Replies that arrive before ShowGoodsTab has
        // made the page bar are dropped by OnGoodsCount, which is why that method asks for the
        // count again.
        StartCoroutine(ExchangeRefreshRoutine());
        RequestPictureBase();
    }

    void ExchangeView::Start()
    {
        Ref<ItemBinder> binder = ItemBinder::Bind<&ExchangeView::OnItemDisplay>(Ref<ExchangeView>(this));
        // Both lists get OnItemDisplay as their item binder, combined with a binder already there
        // instead of replacing it. This comes before ShowTab(0), so the binder is in place before
        // the first goods are filled in.
        for (Ref<ListView> list : { get_Controller()->goodsList, get_Controller()->recordList })
            if (Object::op_Implicit(list))
                list->itemBinder = Cast<ItemBinder>(System::Delegate::Combine(list->itemBinder, binder));
        RequestAddress();
        // Creates the goods page bar through ShowGoodsTab. The step buttons bound next use that
        // bar without a null check, so the two calls must keep this order.
        ShowTab(0);
        BindPageButtons();
        // The confirmation texts and SubmitOrderForm write to or read from this one order object,
        // so it has to exist before goods can be picked. Until then the display rule for it stops
        // at the missing selection.
        order = NewOrder();
        // Asked for ahead of time so that recordTotal is likely known when the records tab opens;
        // ShowRecordsTab works out its first request from that total.
        RequestRecordCount();
    }

    void ExchangeView::OnDestroy() { isOpen = false; }

    // Shows tab n and hides the others. An n outside the array prepares nothing and hides every
    // tab, for example n = 3 with three tabs.
    void ExchangeView::ShowTab(int32_t n)
    {
        Ref<Array<Ref<MorvaEngine::GameObject>>> tabs = get_Controller()->tabRoots;
        for (int32_t i = 0; i < tabs->get_Length(); ++i)
        {
            if (i == n)
            {
                if (i == 0)
                    ShowGoodsTab();
                else if (i == 1)
                    ShowOrderTab();
                else if (i == 2)
                    ShowRecordsTab();
            }
            // Activation follows the tab's own preparation but precedes the ShowItems call below,
            // because ShowItems returns at once for a root that is not active in the hierarchy.
            tabs->at(i)->SetActive(i == n);
        }
        if (n >= 0 && n < tabs->get_Length())
            ShowItems(tabs->at(n));
    }

    void ExchangeView::ShowGoodsTab()
    {
        Ref<ExchangeController> c = get_Controller();
        // Bar, count and first page are set up on the first visit only. Later visits keep the
        // bar's page and the cached goods, and just schedule the rebuild at the end.
        if (goodsBar.Get() == nullptr)
        {
            goodsBar = New<PageBar>();
            goodsBar->Setup(c->goodsPageContainer, c->goodsArrows, c->goodsPageButton,
                            Object::op_Implicit(c->goodsEllipsis) ? c->goodsEllipsis->get_gameObject() : Ref<MorvaEngine::GameObject>(),
                            ex::kVisiblePageButtons, PageBar::PageCallback::Bind<&ExchangeView::OnGoodsPageChanged>(Ref<ExchangeView>(this)),
                            ex::kPageBarSpacing);
            // The first page is the one asked for: the delayed refreshes and the step buttons
            // count from it (a bar left at page 0 refreshes nothing and steps to page 1 again).
            goodsBar->ShowPage(1);
            RequestGoodsCount();
            // The first page is requested directly instead of through OnGoodsPageChanged, which
            // turns away the bar's current page and any page beyond the known page count.
            RequestGoodsPage(0, pageSize);
        }
        StartCoroutine(AppMain::CreateDelay(System::Action<>::Bind<&ExchangeView::RebuildGoodsBar>(Ref<ExchangeView>(this)), ex::kGoodsBarRebuildSeconds));
    }

    void ExchangeView::RequestPictureBase()
    {
        Debug::Log(ExText(ex::kLogAskPictureBase));
        // The same setting is stored under two keys: with the marker present, the test mode offset
        // is added to the normal key, and the server's answer then supplies the base for that
        // mode.
        const int32_t key = SavedLogin::get_MarkerExists() ? ex::kPictureBaseKey + lobby_texts::kTestModeKeyOffset : ex::kPictureBaseKey;
        HttpApi::get_Instance()->Send(ExHeader(ex::kPictureBaseId, ExInts({ key }), nullptr), nullptr,
                                      ExchangeReply::Bind<&ExchangeView::OnPictureBase>(Ref<ExchangeView>(this)), true);
    }

    void ExchangeView::RequestGoodsCount()
    {
        HttpApi::get_Instance()->SendCode(ex::kGoodsCountId, ExchangeReply::Bind<&ExchangeView::OnGoodsCount>(Ref<ExchangeView>(this)), true);
    }

    void ExchangeView::RequestGoodsPage(int32_t offset, int32_t count)
    {
        Debug::Log(String::Concat(ExText(ex::kLogGoodsPage), System::ToString(offset), ExText(ex::kLogGoodsPageCount), System::ToString(count)));
        HttpApi::get_Instance()->Send(ExHeader(ex::kGoodsPageId, ExInts({ offset, count }), nullptr), nullptr,
                                      ExchangeReply::Bind<&ExchangeView::OnGoodsPage>(Ref<ExchangeView>(this)), true);
    }

    // Called by the page bar with a page number starting at 1. The current page and numbers
    // outside 1 to the page count are ignored. With 3 pages and page 2 on display, only 1 and 3
    // get past this check.
    void ExchangeView::OnGoodsPageChanged(int32_t page)
    {
        if (goodsBar.Get() == nullptr || page == goodsBar->get_CurrentPage() || page < 1 || page > goodsBar->get_PageCount())
            return;
        Ref<GoodsList> cached;
        // A page received earlier is shown from the cache without a new request, together with the
        // pictures already loaded into its sets.
        if (goodsPages->TryGetValue(page, cached) && cached.Get() != nullptr)
        {
            ListViewUtil::Fill(get_Controller()->goodsList, ExObjects(cached), nullptr, 0);
            return;
        }
        // Pages count from 1 and offsets from 0: page 3 at 8 goods a page asks for offset 16.
        // OnGoodsPage reverses this sum to learn which page a reply belongs to.
        RequestGoodsPage((page - 1) * pageSize, pageSize);
    }

    void ExchangeView::OnGoodsCount(Ref<PackHead> header, StringRef)
    {
        // The total can only be applied to an existing bar; it is not stored. A later count, from
        // ShowGoodsTab or the repeating routine, brings it again.
        if (goodsBar.Get() == nullptr || !ExHasInts(header, 1))
            return;
        goodsBar->set_PageCount(ExCeilPages(header->Args->at(0), pageSize));
    }

    void ExchangeView::OnGoodsPage(Ref<PackHead> header, StringRef text)
    {
        // A missing text and one that does not parse both end as a null body, so the check below
        // covers them together and the cached pages stay as they were.
        Ref<GoodsPage> body = text.Get() != nullptr ? PackUtil::FromJson<GoodsPage>(text) : Ref<GoodsPage>();
        if (body.Get() == nullptr || body->items.Get() == nullptr)
        {
            Debug::Log(ExText(ex::kLogNoGoodsPage));
            return;
        }
        // The echoed offset names the page; a reply without it fills nothing.
        if (!ExHasInts(header, 1))
        {
            Debug::LogWarning(ExText(ex::kLogNoOffset));
            return;
        }
        // Turns the echoed offset back into a page number: offset 16 at 8 goods a page gives 16 /
        // 8 + 1 = 3. It holds because the requests use multiples of pageSize.
        const int32_t page = header->Args->at(0) / pageSize + 1;
        Ref<GoodsList> list;
        if (!goodsPages->TryGetValue(page, list) || list.Get() == nullptr)
        {
            list = New<GoodsList>();
            goodsPages->set_Item(page, list);
        }
        // A page received again reuses its list object but gets new sets. Emptying it first keeps
        // the goods from appearing twice.
        list->Clear();
        for (int32_t i = 0; i < body->items->get_Count(); ++i)
        {
            Ref<GoodsItem> item = body->items->get_Item(i);
            // A negative count from the reply becomes 0, so the texture array is never created
            // with a negative length.
            const int32_t pictures = item->pictureCount > 0 ? item->pictureCount : 0;
            list->Add(New<TextureSpriteSet>(item, Array<Ref<MorvaEngine::Texture2D>>::New(pictures)));
            // Must come after the Add, and after the list was put into goodsPages: LoadPictures
            // and the routine it starts look the set up again by page and index.
            LoadPictures(page, i, pictures);
        }
        ListViewUtil::Fill(get_Controller()->goodsList, ExObjects(list), nullptr, 0);
        ShowItems(get_Controller()->tabRoots->at(0));
        // The pictures are still loading when the list is filled, and PictureLoadRoutine asks for
        // no redraw when one is done. These timed refreshes follow the fill for that reason.
        for (float delay : ex::kRefreshDelays)
            StartCoroutine(AppMain::CreateDelay(System::Action<>::Bind<&ExchangeView::DelayedRefresh>(Ref<ExchangeView>(this)), delay));
    }

    void ExchangeView::OnPictureBase(Ref<PackHead> header, StringRef text)
    {
        if (header.Get() == nullptr || text.Get() == nullptr)
            return;
        Debug::Log(String::Concat(ExText(ex::kLogPictureBase), text));
        pictureBase = text;
    }

    // Gives the part of the address that all pictures of one goods item share. LoadPictures adds
    // the picture number, counted from 0, and the extension. pictureBase comes from the server, so
    // the result depends on OnPictureBase having run.
    StringRef ExchangeView::PicturePrefix(int32_t goodsId)
    {
        return String::Concat(pictureBase, ExText(ex::kPictureMiddle), System::ToString(goodsId), ExText(ex::kPictureSuffix));
    }

    // Starts one routine per picture, so they load side by side and may finish in any order. With
    // a count of 3 the numbers are 0, 1 and 2; with 0 nothing starts.
    void ExchangeView::LoadPictures(int32_t page, int32_t index, int32_t count)
    {
        Ref<TextureSpriteSet> goods = goodsPages->get_Item(page)->get_Item(index);
        StringRef prefix = PicturePrefix(ItemOf(goods)->id);
        for (int32_t p = 0; p < count; ++p)
        {
            StringRef address = String::Concat(prefix, System::ToString(p), ExText(ex::kPictureExtension));
            Debug::Log(String::Concat(ExText(ex::kLogPicture), address));
            StartCoroutine(PictureLoadRoutine(address, page, index, p));
        }
    }

    // Loads one picture into its slot. The address is built by the caller; page and index serve
    // only to find the set at the start, and picture is both the slot and the number used in log
    // lines.
    ExchangeView::Routine ExchangeView::PictureLoadRoutine(StringRef address, int32_t page, int32_t index, int32_t picture)
    {
        // Taken before the wait: a page received again meanwhile holds new records.
        Ref<TextureSpriteSet> goods = goodsPages->get_Item(page)->get_Item(index);
        Ref<MorvaEngine::WWW> request = New<MorvaEngine::WWW>(address);
        while (!request->get_isDone())
            co_yield Ref<System::Object>();
        // A failed download is logged and ends only this routine. The slot keeps what it had, and
        // the other pictures of the same goods go on loading.
        if (!String::IsNullOrEmpty(request->get_error()))
        {
            Debug::LogError(String::Concat(String::Concat(ExText(ex::kLogPictureFailed), System::ToString(ItemOf(goods)->id)),
                                           String::Concat(ExText(ex::kLogPictureNumber), System::ToString(picture), request->get_error())));
            co_return;
        }
        Ref<MorvaEngine::Texture2D> texture = New<MorvaEngine::Texture2D>(2, 2);
        if (!texture->LoadImage(request->get_bytes()))
        {
            // The placeholder stays.
            Debug::LogError(String::Concat(ExText(ex::kLogPictureUndecodable), address));
            co_return;
        }
        // If the page was received again during the wait, this fills the set taken at the start,
        // which the cache no longer holds. The new set has its own routines, so a late picture
        // cannot end up with other goods.
        goods->SetTexture(texture, picture);
    }

    // Repeats the count request while the coroutine runs, so the number of pages follows changes
    // on the server. The goods already cached are not asked for again here.
    ExchangeView::Routine ExchangeView::ExchangeRefreshRoutine()
    {
        for (;;)
        {
            RequestGoodsCount();
            co_yield New<MorvaEngine::WaitForSeconds>(ex::kGoodsCountSeconds);
        }
    }

    // Draws the bar's current page again from the cache. A page that has not arrived yet is left
    // alone and not requested; OnGoodsPage will show it when the reply comes.
    void ExchangeView::RefreshGoodsList()
    {
        Ref<GoodsList> list;
        if (goodsBar.Get() == nullptr || !goodsPages->TryGetValue(goodsBar->get_CurrentPage(), list) || list.Get() == nullptr)
            return;
        Ref<ListView> goodsList = get_Controller()->goodsList;
        ListViewUtil::Fill(goodsList, ExObjects(list), nullptr, 0);
        GameUi::NotifyChildren(goodsList->get_gameObject());
        ShowItems(get_Controller()->tabRoots->at(0));
    }

    // Runs a moment after the goods tab opens. It shows the bar's own current page again, so a
    // user returning to the tab stays on the page they left, unlike RebuildRecordBar, which
    // returns to page 1.
    void ExchangeView::RebuildGoodsBar()
    {
        if (goodsBar.Get() == nullptr)
            return;
        goodsBar->ShowPage(goodsBar->get_CurrentPage());
        GameUi::NotifyChildren(get_Controller()->tabRoots->at(0));
        ShowItems(get_Controller()->tabRoots->at(0));
    }

    void ExchangeView::PreviousGoodsPage() { goodsBar->Move(-1); }
    void ExchangeView::NextGoodsPage() { goodsBar->Move(1); }

    // Button 0 steps back and every other button steps forward. Call this once per view: each call
    // adds another listener, and a second one would make a click move two pages.
    void ExchangeView::BindPageButtons()
    {
        Ref<Array<Ref<MorvaEngine::UI::Button>>> buttons = get_Controller()->pageStepButtons;
        Ref<ExchangeView> self(this);
        for (int32_t i = 0; i < buttons->get_Length(); ++i)
        {
            buttons->at(i)->get_gameObject()->SetActive(true);
            buttons->at(i)->get_onClick()->AddListener(i == 0 ? MorvaEngine::Events::MorvaAction<>::Bind<&ExchangeView::PreviousGoodsPage>(self)
                                                              : MorvaEngine::Events::MorvaAction<>::Bind<&ExchangeView::NextGoodsPage>(self));
        }
    }

    // [SECTION] Orders and addresses
    Ref<ExchangeOrder> ExchangeView::NewOrder()
    {
        Ref<ExchangeOrder> made = New<ExchangeOrder>();
        made->address = New<DeliveryAddress>();
        return made;
    }

    // Opens the form with quantity 1 and the last known address. Input 3 is emptied in both cases:
    // its text belongs to a single order and is not part of the saved address.
    void ExchangeView::ShowOrderTab()
    {
        quantity = 1;
        SetInput(0, System::ToString(quantity));
        Ref<DeliveryAddress> saved = savedAddress.Get() != nullptr ? savedAddress->address : Ref<DeliveryAddress>();
        if (saved.Get() != nullptr)
        {
            SetInput(2, saved->entryA);
            SetInput(1, saved->entryB);
            SetInput(4, saved->entryC);
            SetInput(5, saved->entryD);
            SetInput(3, String::Empty());
            return;
        }
        // Starts at 1 to keep the quantity just written to input 0. This path covers both a
        // missing saved record and a record without an address.
        for (int32_t i = 1; i < get_Controller()->orderInputs->get_Length(); ++i)
            SetInput(i, String::Empty());
    }

    // The lower bound is 0, not 1: from 1 a step of -1 gives 0 and shows it, and further steps
    // stay there. SubmitOrderForm refuses an order below 1.
    void ExchangeView::ChangeQuantity(int32_t delta)
    {
        quantity = quantity + delta > 0 ? quantity + delta : 0;
        SetInput(0, System::ToString(quantity));
    }

    // Accepts only a whole number above 0 typed into the quantity input. With quantity 2, typing 5
    // makes it 5, while 0, -3 or letters leave it at 2 and put 2 back into the field.
    void ExchangeView::OnQuantityEdited(Ref<UiItem> item)
    {
        if (item.Get() == nullptr || !String::op_Equality(item->get_gameObject()->get_name(), ExText(ex::kQuantityInputName)))
            return;
        int32_t typed = 0;
        StringRef text = item->GetComponent<MorvaEngine::UI::InputField>()->get_text();
        if (text.Get() != nullptr && System::TryParse<int32_t>(text, typed) && typed > 0)
            quantity = typed;
        else
            SetInput(0, System::ToString(quantity));
    }

    // Checks the form, copies it into the order and opens the confirmation popup. The order itself
    // is not sent here; click action 10 does that. A refused form shows one message and changes
    // nothing.
    void ExchangeView::SubmitOrderForm()
    {
        const auto refuse = [](int32_t message) {
            GameUtil::ShowMessageBox(ExText(ex::kFormBoxId), ExText(ex::kFormBoxTitle), ExText(ex::kFormMessages[message]), ex::kFormBoxMode, 0,
                                     nullptr);
        };
        // Without selected goods the kind is -1, which skips the checks that depend on the kind;
        // the text and quantity checks below still apply.
        const int32_t kind = selectedGoods.Get() != nullptr ? ItemOf(selectedGoods)->kind : -1;
        if (kind == ex::kKindContact && String::IsNullOrEmpty(InputText(2)))
            return refuse(0);
        if (kind == ex::kKindDelivery)
            for (int32_t i = 0; i < get_Controller()->orderInputs->get_Length(); ++i)
                if (String::IsNullOrEmpty(InputText(i)))
                    return refuse(1);
        // Applies to every kind. For delivery goods the loop above has already refused an empty
        // input 3 with message 1, so message 2 appears only for the other kinds.
        if (String::IsNullOrEmpty(InputText(3)))
            return refuse(2);
        if (quantity < 1)
            return refuse(3);
        // Freezes the quantity for the confirmation texts, which read order->quantity, while the
        // form keeps working on the view's own field.
        order->quantity = quantity;
        Ref<DeliveryAddress> address = order->address;
        address->entryD = InputText(5);
        address->entryA = InputText(2);
        address->entryC = InputText(4);
        address->entryB = InputText(1);
        savedAddress = New<AddressRecord>();
        // The saved record and the order now share one address object. A later submit therefore
        // changes both at once, and the confirmation popup finds entryB through savedAddress.
        savedAddress->address = address;
        SendAddressSave(address->entryA, address->entryD, address->entryC, address->entryB);
        // The popup comes last and is activated before its items are drawn: they read the order
        // and the address written above, and ShowItems ignores an inactive root.
        get_Controller()->popups->at(1)->SetActive(true);
        ShowItems(get_Controller()->popups->at(1));
    }

    // The parameters run a, d, c, b, which is also the order in the request, not the alphabetical
    // one. No reply handler is given, so the outcome of the save is not reported to this view.
    void ExchangeView::SendAddressSave(StringRef a, StringRef d, StringRef c, StringRef b)
    {
        HttpApi::get_Instance()->Send(ExHeader(ex::kSaveAddressId, nullptr, ExTexts({ a, d, c, b })), nullptr, nullptr, true);
    }

    void ExchangeView::SendOrder(int32_t goodsId, Ref<ExchangeOrder> sent, StringRef orderText)
    {
        Debug::Log(ExText(ex::kLogOrder));
        Ref<DeliveryAddress> a = sent->address;
        // The order text sits between entryC and entryB. This differs from the address save, which
        // sends the four entries alone, so the two lists cannot be exchanged.
        HttpApi::get_Instance()->Send(ExHeader(ex::kOrderId, ExInts({ goodsId, quantity }), ExTexts({ a->entryA, a->entryD, a->entryC, orderText, a->entryB })),
                                      nullptr, ExchangeReply::Bind<&ExchangeView::OnOrderResult>(Ref<ExchangeView>(this)), false);
    }

    // Args->at(0) is the result code, and 0 means success. On success the record count is
    // requested again, the popup closes and the local balances are adjusted from the same reply.
    void ExchangeView::OnOrderResult(Ref<PackHead> header, StringRef)
    {
        Debug::Log(ExText(ex::kLogOrderResult));
        if (!ExHasInts(header, ex::kOrderResultMinimum))
        {
            Debug::LogError(ExText(ex::kLogOrderNoResult));
            return;
        }
        Ref<Array<int32_t>> r = header->Args;
        const int32_t code = r->at(0);
        if (code != 0)
        {
            Debug::Log(String::Concat(ExText(ex::kLogOrderFailed), System::ToString(code)));
            // Maps the code to one of five notices: -7 to 0, -5 to 1, -4 and -3 both to 2, -2 to
            // 3, and every other code to 4. So -3 shows notice 2, and an unknown -9 shows notice
            // 4. The popup stays open.
            const int32_t notice = code == -7 ? 0 : code == -5 ? 1 : (code == -4 || code == -3) ? 2 : code == -2 ? 3 : 4;
            NoticeService::get_Instance()->Show(ExText(ex::kOrderNotices[notice]));
            return;
        }
        // A successful reply too short to name the kind stops here: no notice appears, the popup
        // stays open and the balances are unchanged.
        if (r->get_Length() <= ex::kOrderKindIndex)
            return;
        const int32_t kind = r->at(ex::kOrderKindIndex);
        NoticeService::get_Instance()->Show(ExText(ex::kSuccessNotices[kind == ex::kKindContact ? 0 : kind == ex::kKindDelivery ? 1 : 2]));
        RequestRecordCount();
        get_Controller()->popups->at(1)->SetActive(false);
        // The shown balances are updated from the numbers in the reply, without asking the server
        // for the player again. The price is taken off for every kind; what is added depends on
        // the kind.
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        me->ValueB -= r->at(4);  // points
        const int32_t amount = r->at(5);
        if (kind == ex::kKindCards)
            me->ValueD += amount;  // card balance
        else if (kind == ex::kKindCoins)
        {
            // The sign of amount selects the account. A value of -500 adds 500 to the bank
            // balance, because subtracting a negative number increases it, while 500 is added to
            // the coins the player holds.
            if (amount < 0)
                me->ValueA -= amount;  // bank balance
            else
                me->set_Coins(me->get_Coins() + amount);
        }
    }

    void ExchangeView::RequestAddress()
    {
        HttpApi::get_Instance()->SendCode(ex::kAddressId, ExchangeReply::Bind<&ExchangeView::OnAddress>(Ref<ExchangeView>(this)), false);
    }

    // Replaces the saved record even when the reply is unusable, leaving it null. The order form
    // then opens blank, and the confirmation texts log a missing value until a submit creates a
    // new record.
    void ExchangeView::OnAddress(Ref<PackHead>, StringRef text)
    {
        savedAddress = text.Get() != nullptr ? PackUtil::FromJson<AddressRecord>(text) : Ref<AddressRecord>();
        if (savedAddress.Get() == nullptr)
            Debug::LogWarning(ExText(ex::kLogNoAddress));
    }

    // [SECTION] Records
    void ExchangeView::ShowRecordsTab()
    {
        Ref<ExchangeController> c = get_Controller();
        if (recordBar.Get() == nullptr)
        {
            recordBar = New<PageBar>();
            recordBar->Setup(c->recordPageContainer, c->recordArrows, c->recordPageButton, c->recordEllipsis, ex::kVisiblePageButtons,
                             PageBar::PageCallback::Bind<&ExchangeView::OnRecordPageChanged>(Ref<ExchangeView>(this)), ex::kPageBarSpacing);
            RequestRecordCount();
        }
        // The first page covers the end of the list. With 25 records at 10 a page it asks for
        // first 15 and span 9, that is 15 to 24. If the total is not known yet it is 0, and the
        // request starts at 0 with the full span.
        const int32_t first = recordTotal - recordPageSize;
        RequestRecordPage(first > 0 ? first : 0, recordPageSize - 1);
        StartCoroutine(AppMain::CreateDelay(System::Action<>::Bind<&ExchangeView::RebuildRecordBar>(Ref<ExchangeView>(this)), ex::kRecordBarRebuildSeconds));
    }

    void ExchangeView::RequestRecordCount()
    {
        HttpApi::get_Instance()->SendCode(ex::kRecordCountId, ExchangeReply::Bind<&ExchangeView::OnRecordCount>(Ref<ExchangeView>(this)), true);
    }

    // The total is stored even without a bar, since ShowRecordsTab and OnRecordPageChanged
    // calculate from it. The bar does not exist before the first visit to the tab, so that visit
    // asks for the count again.
    void ExchangeView::OnRecordCount(Ref<PackHead> header, StringRef)
    {
        if (!ExHasInts(header, 1))
            return;
        recordTotal = header->Args->at(0);
        if (recordBar.Get() != nullptr)
            recordBar->set_PageCount(ExCeilPages(recordTotal, recordPageSize));
    }

    // The second number is the distance to the last record wanted, not a count: callers pass one
    // less than the number of records.
    void ExchangeView::RequestRecordPage(int32_t first, int32_t span)
    {
        Debug::Log(ExText(ex::kLogRecordPage));
        HttpApi::get_Instance()->Send(ExHeader(ex::kRecordPageId, ExInts({ first, span }), nullptr), nullptr,
                                      ExchangeReply::Bind<&ExchangeView::OnRecordPage>(Ref<ExchangeView>(this)), true);
    }

    // A reply without usable records leaves the earlier ones on display. A valid but empty page
    // clears the list, and the redraw at the end then lets display rule 7 show its hint.
    void ExchangeView::OnRecordPage(Ref<PackHead>, StringRef text)
    {
        Ref<ExchangeRecordPage> page = text.Get() != nullptr ? PackUtil::FromJson<ExchangeRecordPage>(text) : Ref<ExchangeRecordPage>();
        if (page.Get() == nullptr || page->records.Get() == nullptr)
        {
            Debug::Log(ExText(ex::kLogNoRecordPage));
            return;
        }
        records->Clear();
        for (int32_t i = 0; i < page->records->get_Count(); ++i)
            records->Add(page->records->get_Item(i));
        if (records->get_Count() == 0)
            Debug::Log(ExText(ex::kLogNoRecords));
        Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(records->get_Count());
        for (int32_t i = 0; i < records->get_Count(); ++i)
            items->at(i) = records->get_Item(i);
        ListViewUtil::Fill(get_Controller()->recordList, items, nullptr, 0);
        ShowItems(get_Controller()->tabRoots->at(2));
    }

    // Pages run backwards from the end of the list. With 25 records at 10 a page, page 2 asks for
    // first 5 and span 9. Page 3 starts at -5, so it asks for first 0 and span 10 - 5 - 1 = 4, the
    // five records left over.
    void ExchangeView::OnRecordPageChanged(int32_t page)
    {
        const int32_t start = recordTotal - page * recordPageSize;
        RequestRecordPage(start > 0 ? start : 0, recordPageSize + (start < 0 ? start : 0) - 1);
    }

    // Runs shortly after the records tab opens and puts the bar on page 1, matching
    // ShowRecordsTab, which requests that page on every visit.
    void ExchangeView::RebuildRecordBar()
    {
        if (recordBar.Get() == nullptr)
            return;
        recordBar->ShowPage(1);
        GameUi::NotifyChildren(get_Controller()->tabRoots->at(2));
        ShowItems(get_Controller()->tabRoots->at(2));
    }

    // [SECTION] Clicks
    void ExchangeView::ClickHookA(Sender sender, Text argument)
    {
        if (Ref<UiItem> item = As<UiItem>(sender); item.Get() != nullptr)
            OnClick(item, argument);
    }

    // Turns a click into an action number. The shared menu is asked first and may take the click.
    // An item whose first name part is kExchangeKey is action 3 without a table lookup; others are
    // looked up in kClickNames, so the case numbers follow the order of that list.
    void ExchangeView::OnClick(Ref<UiItem> item, StringRef)
    {
        Ref<ExchangeController> c = get_Controller();
        if (Object::op_Implicit(c->sharedMenu) && c->sharedMenu->OnClick(item, nullptr))
            return;
        Ref<Array<StringRef>> parts = item->get_NameParts();
        const bool exchangeKey = parts->get_Length() > 0 && String::op_Equality(parts->at(0), ExText(ex::kExchangeKey));
        const int32_t action = exchangeKey ? 3 : ItemActionOf(item, s_ExchangeClicks, ex::kClickNames, ex::kClickCount);
        switch (action)
        {
            case 0:
                // The exchange lies over the hall: its record closes first, or a switch to the
                // hall that is already scene 1 would leave it on top.
                if (Ref<PanelBase> panel = get_gameObject()->GetComponent<PanelBase>(); Object::op_Implicit(panel))
                    panel->PanelBase::Close();
                RequestApi::get_Instance()->ChangeScene(1, -1);
                break;
            case 1:
            // Both actions lead to the same scene and differ only in the argument: "1" for action
            // 1 and "0" for action 2. The call to the panel is made before the scene is loaded.
            case 2:
            {
                Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(1);
                args->at(0) = System::ToString(action == 1 ? 1 : 0);
                ScreenCalls::SendToPanel(get_gameObject(), ExText(ex::kTargetCall), args);
                GameRoot::LoadScene(ExText(ex::kTargetScene), 1, String::Empty());
                break;
            }
            // Reached in two ways. The exchange key goes straight to the order form, any other
            // item of this action opens the picture popup. Both first remember the goods, which
            // the form check, the order and the displays read later.
            case 3:
            {
                Ref<TextureSpriteSet> goods = As<TextureSpriteSet>(item->GetData());
                // An item without goods data does nothing, and the earlier selection stays in
                // force.
                if (goods.Get() == nullptr)
                    break;
                selectedGoods = goods;
                if (exchangeKey)
                    ShowTab(1);
                else
                {
                    // The carousel receives the goods' own Sprites array before its popup is
                    // activated. The popup's texts are drawn last, from selectedGoods.
                    ImageCarousel::SetPages(goods->Sprites);
                    c->popups->at(0)->SetActive(true);
                    ShowItems(c->popups->at(0));
                }
                break;
            }
            case 4: ShowTab(2); break;
            case 5: ShowTab(0); break;
            case 6: ChangeQuantity(1); break;
            case 7: ChangeQuantity(-1); break;
            case 8: SubmitOrderForm(); break;
            case 9: c->popups->at(1)->SetActive(false); break;
            // Sends the confirmed order. Input 3 is read at this moment, whereas the address
            // entries were copied into the order at submit. The popup is not closed here:
            // OnOrderResult does that once the server accepts.
            case 10:
                if (selectedGoods.Get() != nullptr)
                    SendOrder(ItemOf(selectedGoods)->id, order, InputText(3));
                break;
            case 11: ShowTab(0); break;
            case 12: c->popups->at(2)->SetActive(false); break;
            case 13:
            {
                Ref<ExchangeOrder> record = As<ExchangeOrder>(item->GetData());
                if (record.Get() == nullptr)
                {
                    Debug::LogError(ExText(ex::kLogNoRecordValue));
                    break;
                }
                // Set before the popup is drawn, because display rule 6 takes its texts from
                // selectedRecord and not from the data of the popup's items.
                selectedRecord = record;
                c->popups->at(2)->SetActive(true);
                ShowItems(c->popups->at(2));
                break;
            }
            case 14: c->popups->at(0)->SetActive(false); break;
            default: break;
        }
    }

    // [SECTION] Display
    void ExchangeView::ShowItems(Ref<MorvaEngine::GameObject> root)
    {
        if (!Object::op_Implicit(root) || !root->get_activeInHierarchy())
            return;
        Ref<Array<Ref<UiItem>>> items = root->GetComponentsInChildren<UiItem>(false);
        for (int32_t i = 0; i < items->get_Length(); ++i)
            OnItemDisplay(items->at(i));
    }

    StringRef ExchangeView::TextOrEmpty(StringRef text) { return text.Get() != nullptr ? text : ExText(ex::kEmptyField); }

    // Status 1 gives text 0, 3 gives text 2, and unknown values text 3. Status 2 depends on the
    // kind: text 1 for delivery goods, text 4 for the rest.
    StringRef ExchangeView::StatusText(int32_t status, int32_t kind)
    {
        const char* const* t = ex::kStatusTexts;
        if (status == 1)
            return ExText(t[0]);
        if (status == 2)
            return ExText(kind == ex::kKindDelivery ? t[1] : t[4]);
        if (status == 3)
            return ExText(t[2]);
        return ExText(t[3]);
    }

    // Only delivery goods have shipping details; other kinds get a fixed text whatever their
    // status. At status 1 the record's own text is held back, and the text StatusText uses for
    // unknown values appears instead.
    StringRef ExchangeView::ShippingText(int32_t kind, int32_t status, StringRef shippingText)
    {
        if (kind != ex::kKindDelivery)
            return ExText(ex::kNoShippingText);
        return status == 1 ? ExText(ex::kStatusTexts[3]) : shippingText;
    }

    // Fills one item, called both by the list binders and by ShowItems. The shared menu may claim
    // it first. The lookup then gives the rule, and the second name part chooses the field; a part
    // that matches nothing leaves the item untouched.
    void ExchangeView::OnItemDisplay(Ref<UiItem> item)
    {
        Ref<ExchangeController> c = get_Controller();
        if (Object::op_Implicit(c->sharedMenu) && c->sharedMenu->UpdateItemVisual(item))
            return;
        const int32_t rule = ItemActionOf(item, s_ExchangeDisplays, ex::kDisplayKeys, ex::kDisplayCount);
        if (rule < 0)
            return;
        Ref<Array<StringRef>> parts = item->get_NameParts();
        // An item whose name has one part leaves this null, which matches none of the part keys.
        // Rules 2, 3, 7 and 8 do not look at the part at all.
        StringRef part = parts->get_Length() > 1 ? parts->at(1) : StringRef();
        const auto is = [&part](const char* key) { return String::op_Equality(part, ExText(key)); };
        const auto missing = [](const char* what) { Debug::LogError(String::Concat(ExText(ex::kLogNoSelection), ExText(what))); };
        Ref<System::Object> value = item->GetData();
        switch (rule)
        {
            case 0:
                if (selectedGoods.Get() == nullptr)
                    return missing(ex::kDisplayKeys[0]);
                if (is(ex::kPartName))
                    ExSetText(item, ItemOf(selectedGoods)->name);
                else if (is(ex::kPartDescription))
                    ExSetText(item, ItemOf(selectedGoods)->description);
                break;
            // Goods list entries. Unlike rule 0, which shows the selected goods, this reads the
            // set attached to the item, so each entry draws its own goods whatever is selected.
            case 1:
            {
                Ref<TextureSpriteSet> goods = As<TextureSpriteSet>(value);
                if (goods.Get() == nullptr)
                    break;
                if (is(ex::kPartPicture))
                    ExShowPicture(item, ExFirstSprite(goods));
                else if (is(ex::kPartName))
                    ExSetText(item, ItemOf(goods)->name);
                else if (is(ex::kPartPrice))
                    ExSetText(item, System::ToString(ItemOf(goods)->price));
                break;
            }
            case 2:
                if (selectedGoods.Get() == nullptr)
                    return missing(ex::kDisplayKeys[2]);
                ExSetText(item, ItemOf(selectedGoods)->name);
                break;
            case 3:
                if (selectedGoods.Get() == nullptr)
                    return missing(ex::kDisplayKeys[3]);
                if (ExFirstSprite(selectedGoods).Get() == nullptr)
                    return (void)Debug::LogError(String::Concat(ExText(ex::kLogNoTexture), ExText(ex::kDisplayKeys[3])));
                ExShowPicture(item, ExFirstSprite(selectedGoods));
                break;
            // The confirmation popup. It mixes three sources: name and price from the selected
            // goods, quantity and two entries from the order, and entryB from the saved address.
            case 4:
            {
                // This test also protects the order: while nothing is selected the rule ends here,
                // before order is read.
                if (savedAddress.Get() == nullptr || selectedGoods.Get() == nullptr)
                    return missing(ex::kDisplayKeys[4]);
                Ref<GoodsItem> goods = ItemOf(selectedGoods);
                Ref<DeliveryAddress> saved = savedAddress->address;
                // Uses the quantity fixed at submit: a price of 300 and a quantity of 2 show 600.
                if (is(ex::kPartTotal))
                    ExSetText(item, System::ToString(goods->price * order->quantity));
                else if (is(ex::kPartName))
                    ExSetText(item, TextOrEmpty(goods->name));
                else if (is(ex::kPartQuantity))
                    ExSetText(item, TextOrEmpty(System::ToString(order->quantity)));
                else if (is(ex::kPartEntryB))
                    ExSetText(item, TextOrEmpty(saved.Get() != nullptr ? saved->entryB : StringRef()));
                else if (is(ex::kPartEntryA))
                    ExSetText(item, TextOrEmpty(order->address->entryA));
                else if (is(ex::kPartEntryD))
                    ExSetText(item, TextOrEmpty(order->address->entryD));
                else if (is(ex::kPartPicture))
                {
                    // Differs from rule 3: the missing picture is logged, but the null sprite is
                    // still set, so the confirmation does not keep the picture of goods chosen
                    // earlier.
                    if (ExFirstSprite(selectedGoods).Get() == nullptr)
                        Debug::LogError(String::Concat(ExText(ex::kLogNoTexture), ExText(ex::kDisplayKeys[4])));
                    ExShowPicture(item, ExFirstSprite(selectedGoods));
                }
                break;
            }
            // Record list entries, drawn from the item's own data. Kind and status are passed on
            // together because the wording of both the status and the shipping text depends on the
            // pair.
            case 5:
            {
                Ref<ExchangeOrder> record = As<ExchangeOrder>(value);
                if (record.Get() == nullptr)
                    break;
                if (is(ex::kPartName))
                    ExSetText(item, record->goodsName);
                else if (is(ex::kPartStatus))
                    ExSetText(item, StatusText(record->status, record->kind));
                else if (is(ex::kPartShipping))
                    ExSetText(item, ShippingText(record->kind, record->status, record->shippingText));
                break;
            }
            case 6:
            {
                if (selectedRecord.Get() == nullptr)
                    return missing(ex::kDisplayKeys[6]);
                Ref<ExchangeOrder> r = selectedRecord;
                // A record may come without an address, so each entry is guarded and TextOrEmpty
                // puts the placeholder in its place.
                Ref<DeliveryAddress> a = r->address;
                if (is(ex::kPartName))
                    ExSetText(item, TextOrEmpty(r->goodsName));
                else if (is(ex::kPartQuantity))
                    ExSetText(item, System::ToString(r->quantity));
                else if (is(ex::kPartEntryB))
                    ExSetText(item, TextOrEmpty(a.Get() != nullptr ? a->entryB : StringRef()));
                else if (is(ex::kPartEntryA))
                    ExSetText(item, TextOrEmpty(a.Get() != nullptr ? a->entryA : StringRef()));
                else if (is(ex::kPartCreated))
                    ExSetText(item, TextOrEmpty(r->createdText));
                else if (is(ex::kPartEntryD))
                    ExSetText(item, TextOrEmpty(a.Get() != nullptr ? a->entryD : StringRef()));
                else if (is(ex::kPartShippingText))
                    ExSetText(item, TextOrEmpty(r->shippingText));
                break;
            }
            // The label is written in both cases, so the hint goes away once records arrive.
            // OnRecordPage triggers this by redrawing the records tab.
            case 7: ExSetText(item, ExText(records->get_Count() == 0 ? ex::kNoRecordsHint : ex::kEmptyField)); break;
            // Counts pages in the cache, not goods: the hint applies until the first goods page
            // has been stored.
            case 8: ExSetText(item, ExText(goodsPages->get_Count() == 0 ? ex::kNoGoodsHint : ex::kEmptyField)); break;
            default: break;
        }
    }
}

// The controller contributes references and attaches the view in Awake. The view addresses the
// arrays by fixed positions, so reordering one in the screen changes the meaning of the code
// above.
QUORAX_REGISTER(game::ExchangeController, game::kGameImage)
{
    QUORAX_FIELD(sharedMenu);
    QUORAX_FIELD(goodsPageContainer);
    QUORAX_FIELD(goodsList);
    QUORAX_FIELD(goodsArrows);
    QUORAX_FIELD(pageStepButtons);
    QUORAX_FIELD(goodsPageButton);
    QUORAX_FIELD(goodsEllipsis);
    QUORAX_FIELD(pageBarPrefab);
    // Positions used by ShowTab: 0 goods, 1 order form, 2 records.
    QUORAX_FIELD(tabRoots);
    // 0 is the picture popup of the goods, 1 the order confirmation, 2 the details of a record.
    QUORAX_FIELD(popups);
    // Needs at least six inputs, since positions 0 to 5 are read and written directly. For
    // delivery goods, any further input also has to be filled in.
    QUORAX_FIELD(orderInputs);
    QUORAX_FIELD(recordPageContainer);
    QUORAX_FIELD(recordList);
    QUORAX_FIELD(recordArrows);
    QUORAX_FIELD(recordPageButton);
    QUORAX_FIELD(recordEllipsis);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
}

QUORAX_REGISTER(game::ExchangeView, game::kGameImage)
{
    QUORAX_FIELD(pictureBase);
    // Cache of received goods pages, keyed by page number from 1. It is filled by OnGoodsPage, and
    // the picture routines find their sets through it.
    QUORAX_FIELD(goodsPages);
    QUORAX_FIELD(goodsBar);
    QUORAX_FIELD(pageSize);
    // Starts as an empty record, is replaced by the server's answer or by a submit, and may be
    // null after an unusable answer.
    QUORAX_FIELD(savedAddress);
    QUORAX_FIELD(selectedGoods);
    QUORAX_FIELD(order);
    // The working value of the form. It may be 0 while the user edits; order->quantity holds the
    // value accepted at submit.
    QUORAX_FIELD(quantity);
    QUORAX_FIELD(records);
    QUORAX_FIELD(recordBar);
    // The number of records on the server, not the length of records, which holds only the page
    // received last.
    QUORAX_FIELD(recordTotal);
    QUORAX_FIELD(recordPageSize);
    QUORAX_FIELD(selectedRecord);
    QUORAX_FIELD(isOpen);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(ShowTab);
    QUORAX_METHOD(OnGoodsPageChanged);
    QUORAX_METHOD(OnGoodsCount);
    QUORAX_METHOD(OnGoodsPage);
    QUORAX_METHOD(OnPictureBase);
    QUORAX_METHOD(PictureLoadRoutine);
    QUORAX_METHOD(ExchangeRefreshRoutine);
    QUORAX_METHOD(DelayedRefresh);
    QUORAX_METHOD(RebuildGoodsBar);
    QUORAX_METHOD(PreviousGoodsPage);
    QUORAX_METHOD(NextGoodsPage);
    QUORAX_METHOD(OnOrderResult);
    QUORAX_METHOD(OnAddress);
    QUORAX_METHOD(OnRecordCount);
    QUORAX_METHOD(OnRecordPage);
    QUORAX_METHOD(OnRecordPageChanged);
    QUORAX_METHOD(RebuildRecordBar);
    QUORAX_METHOD(ClickHookA);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnItem);
    QUORAX_METHOD(OnItemDisplay);
    QUORAX_METHOD(ShowItems);
}
