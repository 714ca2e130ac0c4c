// The mall screen's clicks and item display, by the position of the item's first parameter in
// the click and display tables, and its icon names.
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ListView.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/RecordList.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Session/RecordScreen.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/LobbyWebService.h"
#include "Game/Requests/MallScreen.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/LevelTable.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Game/Common/GameText.h"

namespace game
{
    using System::String;
    using MorvaEngine::GameObject;
    using StringRef = MallScreen::StringRef;
    using ItemRef = MallScreen::ItemRef;

    namespace
    {
        // Returns nothing, so void methods can show a notice and leave in one statement with
        // "return Notice(...)".
        void Notice(const char* text) { NoticeService::get_Instance()->Show(game::Text(text)); }
        Ref<PlayerInfo> ClickingPlayer() { return RequestApi::get_Instance()->get_MyPlayer(); }

        // Maps each name to its index in the array. Those indexes are the case numbers in OnClick
        // and UpdateItem, so inserting or reordering names shifts which case runs. The count must
        // not exceed the array's length, and a repeated name keeps its later index.
        Ref<MallScreen::NameTable> MallTableOf(const char* const* names, int32_t count)
        {
            Ref<MallScreen::NameTable> table = New<MallScreen::NameTable>();
            for (int32_t i = 0; i < count; ++i)
                table->set_Item(game::Text(names[i]), i);
            return table;
        }

        // The position of the item's first parameter; -1 without one or outside the table.
        int32_t PositionOf(const Ref<UiItem>& item, const Ref<MallScreen::NameTable>& table)
        {
            // Items without parameters are normal here, so each step is tested before the first
            // parameter is read.
            if (item->parameters.Get() == nullptr || item->parameters->get_Length() == 0 || item->parameters->at(0).Get() == nullptr)
                return -1;
            int32_t position = -1;
            return table->TryGetValue(item->parameters->at(0), position) ? position : -1;
        }

        // One more of the part, up to 255.
        void AddOne(const ItemRef& part)
        {
            // With a limit of 255, a quantity of 254 still becomes 255; at 255 the player gets the
            // notice and the quantity stays.
            if (part->selected > MallScreen::kMaxQuantity - 1)
                Notice(MallScreen::kNoticeMaxQuantity);
            else
                part->selected += 1;
        }

        bool IsEmpty(const MallScreenCtrl::InputRef& input) { return String::IsNullOrEmpty(input->get_text()); }

        // The suffix of each style of the three slots of either kind, by type 1, 2, 3, 11, 12, 13.
        constexpr int32_t kStyleCounts[6] = { 5, 3, 6, 8, 6, 4 };
        // Rows are read as kind * 3 + slot - 1. A row with fewer than eight names ends in null
        // pointers, so kStyleCounts must match the number of names in each row; GetIconName relies
        // on it to stay off the nulls.
        constexpr const char* kIconSuffixes[6][8] = {
            { "short", "long", "curly", "bun", "tail" },
            { "jeans", "shorts", "skirt" },
            { "shirt", "tee", "hoodie", "jacket", "vest", "coat" },
            { "crop", "quiff", "spike", "wave", "fade", "mohawk", "slick", "afro" },
            { "chinos", "cargo", "track", "denim", "linen", "pleat" },
            { "polo", "sweater", "blazer", "tank" },
        };
    }

    Ref<MallScreen::NameTable> MallScreen::get_ClickTable()
    {
        // Built at the first request and kept for later ones. The 27 names match cases 0 to 26 of
        // OnClick, so a new click needs a name, a higher count and a case.
        if (s_ClickTable.Get() == nullptr)
            s_ClickTable = MallTableOf(kClickNames, 27);
        return s_ClickTable;
    }

    Ref<MallScreen::NameTable> MallScreen::get_DisplayTable()
    {
        // Built once like the click table; its 16 names take positions 0 to 15 in UpdateItem.
        if (s_DisplayTable.Get() == nullptr)
            s_DisplayTable = MallTableOf(kDisplayNames, 16);
        return s_DisplayTable;
    }

    StringRef MallScreen::GetIconName(int32_t typeCode, int32_t style)
    {
        // Accessories of either kind put the style number straight into the name, so they need no
        // suffix row and no style limit.
        if (typeCode == 4 || typeCode == 14)
            return String::Concat(game::Text(kAccessoryIconPrefix), System::ToString(style), game::Text(kAccessoryIconSuffix));
        // The tens digit is the kind and the units digit the slot: 12 is kind 1, slot 2.
        const int32_t kind = typeCode / 10;
        const int32_t slot = typeCode % 10;
        // Codes outside 1 to 3 and 11 to 13 have no row in the suffix table and give an empty
        // name.
        if ((kind != 0 && kind != 1) || slot < 1 || slot > 3 || typeCode < 0)
            return String::Empty();
        const int32_t row = kind * 3 + slot - 1;
        // Styles count from 1, so the suffix below is taken at style - 1.
        if (style < 1 || style > kStyleCounts[row])
            return String::Empty();
        // For type 12 and style 3, the prefix is entry (2 - 1) * 2 + 1 = 3 and the suffix is row
        // 4, entry 2, "track". The prefixes are ordered by slot and then by kind, the suffix rows
        // by kind and then by slot. The highest prefix index is 5.
        return String::Concat(iconPrefix->at((slot - 1) * 2 + kind), game::Text(kIconSuffixes[row][style - 1]));
    }

    // [SECTION] Clicks
    bool MallScreen::Confirmed(System::TimeSpan elapsed)
    {
        // One lastAction serves every click that asks here, so an accepted gift also delays a
        // purchase, a transfer or a password change.
        if (IsCoolingDown(elapsed))
            return false;
        // Only an accepted click restarts the wait; clicking again during the cooldown doesn't
        // lengthen it.
        lastAction = System::DateTime::get_Now();
        return true;
    }

    void MallScreen::OpenBuyDialog(int32_t dialogMode, ItemRef part)
    {
        // 0 is a gift, 1 a purchase of one part and 2 a purchase of the cart. The mode outlives
        // this call: the confirm clicks, the remove click and the dialog's title and total all
        // read it, so it is set before the dialog is filled.
        mode = dialogMode;
        get_BuyDialog()->SetActive(true);
        get_SelfGroup()->SetActive(dialogMode != 0);
        get_GiftGroup()->SetActive(dialogMode == 0);
        get_GiftInput()->get_gameObject()->SetActive(dialogMode == 0);
        // The cart dialog lists the cart itself and needs no part, so the caller may pass null for
        // mode 2 only.
        if (dialogMode == 2)
        {
            OnDialogListChanged();
            return;
        }
        // The dialog works on a new item built from the part, so raising its quantity leaves the
        // listed part's own quantity alone. ConfirmGift and ConfirmPurchase read their line from
        // it.
        current = New<RecordListItem>(part);
        // A part nobody has counted yet would otherwise be ordered with quantity 0.
        if (current->selected < 1)
            current->selected = 1;
        Ref<Array<Ref<System::Object>>> one = Array<Ref<System::Object>>::New(1);
        one->at(0) = current;
        ListViewUtil::Fill(get_DialogList(), one, Ref<GameObject>(), 0);
    }

    void MallScreen::OnDialogListChanged()
    {
        // The rows are the cart's own items, so a quantity changed in the dialog is the one
        // ConfirmPurchase sends and GetCartPrice can see.
        Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(cart->get_Count());
        for (int32_t i = 0; i < cart->get_Count(); ++i)
            items->at(i) = cart->get_Item(i);
        ListViewUtil::Fill(get_DialogList(), items, Ref<GameObject>(), 0);
    }

    void MallScreen::ClickPassword()
    {
        // A missing hook is logged but doesn't stop the request; the countdown then counts as 0.
        if (lobbyHooks.resendCountdown == nullptr || lobbyHooks.restartResendCountdown == nullptr)
            LevelLog::Error(QUORAX_STR("Nothing registered keeps the password request's resend countdown."));
        const int32_t countdown = lobbyHooks.resendCountdown != nullptr ? lobbyHooks.resendCountdown() : 0;
        // The wait is checked before the input, so during the countdown even an empty field gets
        // the countdown notice.
        if (countdown >= 1)
        {
            NoticeService::get_Instance()->Show(String::Concat(game::Text(kResendPrefix), System::ToString(countdown), game::Text(kResendSuffix)));
            return;
        }
        if (IsEmpty(get_PasswordInput()))
        {
            Notice(kNoticeNoPassword);
            return;
        }
        Ref<SocketClient> client = SocketClient::get_Instance();
        if (client->get_IsConnected())
        {
            SendPassword();
        }
        else
        {
            Ref<MallScreen> self(this);
            // The callback is set before Connect, so it is in place however soon the connection is
            // up. The captured reference keeps the screen alive until then.
            client->PendingCallback = System::Action<>::Create([self] { self->SendPassword(); });
            client->Connect();
        }
        // Restarts as soon as the request is made, on both paths, without waiting for the
        // connection or an answer.
        if (lobbyHooks.restartResendCountdown != nullptr)
            lobbyHooks.restartResendCountdown(kResendCountdown);
    }

    void MallScreen::ConfirmGift()
    {
        // The tests run in order and only the first failure is shown. For a player below
        // kMinGiftLevel, the receiver "abc" gives the level notice, not the one about a bad
        // receiver.
        int32_t receiver = 0;
        if (IsEmpty(get_GiftInput()))
            Notice(kNoticeNoReceiver);
        else if (ClickingPlayer()->GetLevel() < kMinGiftLevel)
            Notice(kNoticeGiftLevel);
        else if (!System::TryParse<int32_t>(get_GiftInput()->get_text(), receiver))
            Notice(kNoticeBadReceiver);
        else
        {
            // A gift is a single line: the part and quantity held by the dialog's current item.
            Ref<LineList> lines = New<LineList>();
            lines->Add(New<IdValuePair>(current->id, current->selected));
            SendOrder(mode, lines, receiver);
        }
    }

    void MallScreen::ConfirmPurchase()
    {
        Ref<LineList> lines = New<LineList>();
        // Mode 0 sends nothing from here, because a gift needs the receiver that ConfirmGift reads
        // from its input.
        if (mode == 2)
            for (int32_t i = 0; i < cart->get_Count(); ++i)
                lines->Add(New<IdValuePair>(cart->get_Item(i)->id, cart->get_Item(i)->selected));
        else if (mode == 1)
            lines->Add(New<IdValuePair>(current->id, current->selected));
        else
            return;
        // A purchase goes through the same order call as a gift, with the player's own id as
        // receiver.
        SendOrder(mode, lines, ClickingPlayer()->UserId);
    }

    void MallScreen::SignedTransfer(StringRef argument)
    {
        // The amount must be typed without a direction: values below 1 are refused, and the
        // button's argument supplies the sign.
        int32_t amount = 0;
        if (!System::TryParse<int32_t>(get_BankAmountInput()->get_text(), amount))
            return Notice(kNoticeBadAmount);
        if (amount < 1)
            return Notice(kNoticeAmountLow);
        // The limit itself is refused, so the largest accepted amount is kTransferLimit - 1.
        if (amount >= kTransferLimit)
            return Notice(kNoticeAmountHigh);
        int32_t sign = 0;
        System::TryParse<int32_t>(argument, sign);
        // With 500 typed, argument "1" sends 500 and argument "2" sends -500.
        SendTransfer(sign == 1 ? amount : sign == 2 ? -amount : 0, ClickingPlayer()->UserId);
    }

    void MallScreen::CoinGift(Ref<UiItem> item)
    {
        // Each failed test ends the method, from empty fields to unreadable numbers to amounts
        // that are too low. Passing them all only opens a confirmation box; no coins are sent from
        // here.
        int32_t receiver = 0;
        int32_t amount = 0;
        if (IsEmpty(get_ReceiverInput()) || IsEmpty(get_GiftAmountInput()))
            return Notice(kNoticeGiftEmpty);
        if (!System::TryParse<int32_t>(get_ReceiverInput()->get_text(), receiver) ||
            !System::TryParse<int32_t>(get_GiftAmountInput()->get_text(), amount) || receiver <= 0)
            return Notice(kNoticeGiftBad);
        if (amount < 1)
            return Notice(kNoticeAmountLow);
        // Amounts from 1 up to the minimum get a box of their own, while those below 1 got the
        // plain notice above.
        if (amount < kMinGiftAmount)
            return GameUi::ShowMessageBox(game::Text(kMinimumBox), game::Text(kMinimumTitle), game::Text(kMinimumText), 0, 1, nullptr);
        Ref<PlayerInfo> me = ClickingPlayer();
        // Coin gifts begin at level 6.
        if (me->GetLevel() <= 5)
            return Notice(kNoticeCoinLevel);
        // Used only for the box's text, which shows the typed amount beside the result of the
        // level rate.
        const int32_t net = LevelTable::ApplyLevelRate(amount, me->Experience);
        // The box carries the typed amount, not the net one, followed by the receiver. Code that
        // reads them when the box closes depends on this order.
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
        args->at(0) = Box(amount);
        args->at(1) = Box(receiver);
        GameUi::ShowMessageBoxFor(item, game::Text(kCoinGiftBox), game::Text(kCoinGiftTitle),
                                  String::Format(game::Text(kCoinGiftPattern), Box(amount), Box(net)), 0, 2, args);
    }

    void MallScreen::ChangePassword()
    {
        StringRef oldText = get_OldPasswordInput()->get_text();
        StringRef newText = get_NewPasswordInput()->get_text();
        StringRef confirmText = get_ConfirmPasswordInput()->get_text();
        // A failed test leaves all three inputs as typed, so the player can correct them.
        if (String::IsNullOrEmpty(oldText) || String::IsNullOrEmpty(newText) || String::IsNullOrEmpty(confirmText))
            return Notice(kNoticePasswordEmpty);
        // Tested before the mismatch: old "a", new "b" and confirmation "a" gives the "same
        // password" notice, though the new text and its confirmation differ as well.
        if (String::op_Equality(oldText, newText) || String::op_Equality(oldText, confirmText))
            return Notice(kNoticePasswordSame);
        if (!String::op_Equality(newText, confirmText))
            return Notice(kNoticePasswordMismatch);
        Ref<Req80003> body = New<Req80003>();
        body->oldPassword = oldText;
        body->newPassword = newText;
        SocketClient::get_Instance()->SendMessage(New<MsgHead>(80003), body);
        // Cleared as soon as the message is handed over, without waiting for the answer. The texts
        // were read into locals first, so the request isn't affected.
        get_OldPasswordInput()->set_text(String::Empty());
        get_NewPasswordInput()->set_text(String::Empty());
        get_ConfirmPasswordInput()->set_text(String::Empty());
    }

    void MallScreen::UsePart()
    {
        // Works on selected, which click 18 sets when it opens the use dialog; that click has to
        // come first.
        if (!RecordScreen::CanAfford(selected))
        {
            GameUtil::ShowMessageBox(game::Text(kNoPartBox), game::Text(kNoPartTitle), game::Text(kNoPartText), 1, 0, nullptr);
            return;
        }
        Ref<Req80005> body = New<Req80005>();
        body->lines = New<LineList>();
        // One line with the part's id and the quantity chosen in the dialog, which click 18 starts
        // at 1.
        body->lines->Add(New<IdValuePair>(selected->id, selected->selected));
        SocketClient::get_Instance()->SendMessage(New<MsgHead>(80005), body);
    }

    void MallScreen::ToggleWear(ItemRef part)
    {
        // The tens digit of value1 is the kind the part is made for: 12 fits only a player whose
        // AvatarKind is 1.
        if (part->value1 / 10 != ClickingPlayer()->AvatarKind)
        {
            GameUi::ShowMessageBox(game::Text(kOtherKindBox), game::Text(kOtherKindTitle), game::Text(kOtherKindText), 0, 1, nullptr);
            return;
        }
        part->selected = 1;
        Slots worn = Data()->GetBalances();
        const int32_t slot = part->value1 % 10;
        // Wearing is a toggle: if slot 2 holds style 5, choosing style 5 writes -1 and takes it
        // off, while choosing style 3 replaces it. Slots count from 1 and the array from 0, hence
        // slot - 1. The full set is sent, not just the changed slot.
        worn->at(slot - 1) = worn->at(slot - 1) == part->value2 ? -1 : part->value2;
        SendWear(worn);
    }

    void MallScreen::ClickHookA(Sender sender, Text argument)
    {
        // A sender that isn't a UiItem is ignored, and the items aren't refreshed for it.
        Ref<UiItem> item = As<UiItem>(sender);
        if (item.Get() == nullptr)
            return;
        OnClick(item, argument);
        // The scene may be gone (back); only a live screen shows its items anew.
        if (MorvaEngine::Object::op_Implicit(Ref<MallScreen>(this)))
            RefreshItems(true);
    }

    void MallScreen::OnNumberedClick(int32_t number, Ref<System::Object> arguments)
    {
        constexpr int32_t kConfirmButton = 0;
        Ref<MessageBoxArgs> box = As<MessageBoxArgs>(arguments);
        // The flag is true when the box was not confirmed: button 0 passes false, any other number
        // true. Arguments of another type are ignored.
        if (box.Get() != nullptr)
            OnMessageBoxClosed(number != kConfirmButton, box);
    }

    void MallScreen::OnClick(Ref<UiItem> item, StringRef)
    {
        // The settings menu gets each click first, and one it handles goes no further.
        if (Ref<SettingsMenu> menu = get_Menu(); menu.Get() != nullptr && menu->OnClick(item, nullptr))
            return;
        // Measured once here and handed to Confirmed by the clicks that have a cooldown.
        const System::TimeSpan elapsed = System::DateTime::get_Now() - lastAction;
        const int32_t position = PositionOf(item, get_ClickTable());
        if (position < 0)
            return;
        // Null when the item carries something else, such as the boxed category number of click 3,
        // so the cases that use it test it first.
        ItemRef part = As<RecordListItem>(item->GetData());
        switch (position)
        {
        case 0:
            GameRoot::get_Instance()->BeginDelayedAction();
            RequestApi::get_Instance()->ChangeScene(1, -1);
            break;
        case 1: ClickPassword(); break;
        // Switches to the other tab: 0 is the shop, 1 the personal tab. Clicks 25 and 26 each name
        // one tab and do nothing when it is already shown.
        case 2: tab == 0 ? ShowPersonalTab() : ShowShopTab(); break;
        case 3:
            // The category is chosen before the panels are notified, so they see the new one.
            SelectCategory(Unbox<int32_t>(item->GetData()));
            GameUi::NotifyChildren(get_Panels());
            break;
        case 4:
        case 5:
            // Both open the single-part dialog; click 4 as a gift, click 5 as a purchase.
            if (part.Get() != nullptr)
                OpenBuyDialog(position == 4 ? 0 : 1, part);
            break;
        case 6:
            if (cart->get_Count() == 0)
                Notice(kNoticeCartEmpty);
            else
                OpenBuyDialog(2, nullptr);
            break;
        case 7:
        case 21:
            // Stops at 1; a part leaves the cart only through click 9.
            if (part.Get() != nullptr && part->selected > 1)
                part->selected -= 1;
            break;
        case 8:
            if (part.Get() != nullptr)
                AddOne(part);
            break;
        case 9:
            if (part.Get() == nullptr)
                break;
            // In the cart dialog this removes one line and closes the dialog after the last one.
            // In the other two modes there is only the one part, so it just closes.
            if (mode == 2)
            {
                RemoveFromCart(part, true);
                if (cart->get_Count() == 0)
                    get_BuyDialog()->SetActive(false);
                else
                    OnDialogListChanged();
            }
            else
            {
                get_BuyDialog()->SetActive(false);
            }
            break;
        case 10: get_BuyDialog()->SetActive(false); break;
        case 11:
            if (Confirmed(elapsed))
                ConfirmGift();
            break;
        case 12:
            if (Confirmed(elapsed))
                ConfirmPurchase();
            break;
        case 13:
            // Parts for the other avatar kind can't be tried on and aren't added to the cart
            // either.
            if (part.Get() != nullptr && part->value1 / 10 == ClickingPlayer()->AvatarKind)
            {
                AddToCart(part);
                TryOn(part);
            }
            break;
        case 14:
            // Emptying the cart also ends the try-on: the avatar goes back to the slots from
            // GetBalances, the ones ToggleWear treats as worn.
            cart->Clear();
            SetTryOnSlots(Data()->GetBalances());
            break;
        case 15:
            // The sign comes from the item's second parameter; an item without one passes a null
            // argument.
            if (Confirmed(elapsed))
                SignedTransfer(item->parameters->get_Length() > 1 ? item->parameters->at(1) : StringRef());
            break;
        case 16:
            if (Confirmed(elapsed))
                CoinGift(item);
            break;
        case 17:
            if (Confirmed(elapsed))
                ChangePassword();
            break;
        case 18:
            if (part.Get() == nullptr)
                break;
            // Remembered for UsePart and for display 6, which read selected and not the clicked
            // item.
            selected = part;
            // Hands the part to the view's first holder, so the dialog's own items can show it.
            view->holders->at(0)->SetRootValue(part);
            part->selected = 1;
            get_UseDialog()->SetActive(true);
            break;
        case 19: get_UseDialog()->SetActive(false); break;
        case 20: UsePart(); break;
        case 22:
            // Stops at linkedValue, the number display 15 shows as owned, as well as at the
            // general limit of 255.
            if (part.Get() != nullptr && part->selected < part->linkedValue)
                AddOne(part);
            break;
        case 23:
            if (part.Get() != nullptr)
                ToggleWear(part);
            break;
        case 24:
            if (lobbyHooks.openScenePage == nullptr)
                LevelLog::Error(QUORAX_STR("Nothing registered opens the hall's scene page."));
            else
                lobbyHooks.openScenePage(get_gameObject(), 1);
            break;
        case 25:
            if (tab != 1)
                ShowPersonalTab();
            break;
        case 26:
            if (tab != 0)
                ShowShopTab();
            break;
        default: break;
        }
    }

    // [SECTION] Item display
    void MallScreen::UpdateItem(Ref<UiItem> item)
    {
        // The player-info binder and the settings menu come first; an item either one handles
        // isn't looked up in the display table.
        if (LobbyWebService::BindMyInfo(item))
            return;
        if (Ref<SettingsMenu> menu = get_Menu(); menu.Get() != nullptr && menu->UpdateItemVisual(item))
            return;
        const int32_t position = PositionOf(item, get_DisplayTable());
        if (position < 0)
            return;
        ItemRef part = As<RecordListItem>(item->GetData());
        auto sprite = [&](StringRef name) { GameUi::SetItemVisual(item, name, nullptr, false, nullptr, 3); };
        auto text = [&](StringRef value) { GameUi::SetItemVisual(item, nullptr, value, false, nullptr, 3); };
        // Takes 64 bits so that prices and totals can exceed the 32-bit range.
        auto number = [&](int64_t value) { text(System::ToString(value)); };
        switch (position)
        {
        case 0:
        {
            Ref<Array<StringRef>> titles = categoryTitles->at(tab);
            if (item->GetData().Get() == nullptr)
                break;  // a list's template: no category yet
            const int32_t index = Unbox<int32_t>(item->GetData());
            // A number outside the current tab's titles leaves the item's text as it was.
            if (index >= 0 && index < titles->get_Length())
                text(titles->at(index));
            break;
        }
        case 1: sprite(String::Concat(game::Text(kTabIconPrefix), game::Text(kTabIconSuffixes[tab != 0 ? 1 : 0]))); break;
        case 2:
            if (part.Get() == nullptr)
                break;
            MorvaEngine::Debug::Log(String::Concat(game::Text(kNameLog), part->name), item);
            text(part->name);
            break;
        case 3:
            // Applies only when the click target is a Behaviour; a target of another type is left
            // alone.
            if (Ref<MorvaEngine::Behaviour> extra = As<MorvaEngine::Behaviour>(item->clickTarget); extra.Get() != nullptr)
                extra->set_enabled(false);
            break;
        case 4:
            if (part.Get() != nullptr)
                sprite(GetIconName(part->value1, part->value2));
            break;
        case 5:
            if (part.Get() != nullptr)
                number(part->selected > 1 ? (int64_t)part->value3 * part->selected : part->value3);
            break;
        case 6:
            // Reads the part chosen by click 18, not the item's own data, and shows nothing until
            // there is one.
            if (selected.Get() != nullptr)
                GameUtil::SetItemVisual(item, nullptr, System::ToString(LevelTable::ApplyLevelRate(selected->value3, ClickingPlayer()->Experience)),
                                        false, nullptr);
            break;
        case 7:
        case 8:
            if (part.Get() != nullptr)
                number(part->selected < 1 ? 1 : part->selected);
            break;
        // Mode 0 has the first title; both kinds of purchase share the second.
        case 9: text(game::Text(kDialogTitles[mode != 0 ? 1 : 0])); break;
        case 10:
            // The total follows the dialog's mode: the whole cart in mode 2, otherwise the current
            // item's price times its quantity, in 64 bits.
            if (mode == 2)
                number(GetCartPrice());
            else if (current.Get() != nullptr)
                number((int64_t)current->selected * current->value3);
            break;
        case 11: number(GetCartCount()); break;
        case 13: number(Data()->information->Player->Coins); break;
        case 14: number(Data()->information->Player->ValueA); break;
        case 15:
            if (part.Get() != nullptr)
                text(String::Concat(game::Text(kOwnedPrefix), System::ToString(part->linkedValue)));
            break;
        // Position 12 is in the table but has no case, so such an item is left unchanged.
        default: break;
        }
    }
}
