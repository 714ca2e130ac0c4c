/*
 * Runs the mail box: asks the server for the mails and the unread count, shows the list and the
 * chosen mail, and reports mails as read or claimed. Replies go to static handlers, so one may
 * come after the panel has closed; it updates the shared mails and unreadCount and reaches a panel
 * through current. Open sets current; closing and OnDisable clear it. BindItem fills the items,
 * called through the lists' itemBinder for rows and by RefreshItemsOf for the rest. OnEnable has
 * to run before rows are filled, since it adds that binder.
 */
#include "Game/UI/MailBoxPanel.h"

#include <iterator>

#include "Game/Common/GameText.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/InlineImageText.h"
#include "Game/Common/ListView.h"
#include "Game/UI/RequestPanels.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/UI/ClientUi.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace mail_box_panel
    {
        using System::String;
        using StringRef = Ref<String>;
        using AttachmentList = System::Collections::Generic::List<Ref<MailAttachment>>;
        using RewardList = System::Collections::Generic::List<Ref<RewardItem>>;

        // The values are positions in kBindNames: BindActions maps the name at index i to i, and
        // BindItem switches on it. The entries must keep the order of the names.
        enum BindCase : int32_t
        {
            kMailTitle,
            kSelectedTitle,
            kSelectedText,
            kAttachIcon,
            kAttachAmount,
            kMailDate,
            kMailStateIcon,
        };
        // Catches a name or case added on one side alone; two entries swapped still pass, since
        // the count stays the same.
        static_assert(std::size(MailBoxPanel::kBindNames) == kMailStateIcon + 1);

        float Now() { return MorvaEngine::Time::get_realtimeSinceStartup(); }
        bool Failed(const StringRef& text) { return String::op_Equality(text, Text(HttpApi::kFailureText)); }
        // True guarantees that Args->at(0) can be read, which the unread and claim handlers rely
        // on.
        bool HasArgs(const Ref<PackHead>& header) { return header.Get() != nullptr && header->Args.Get() != nullptr && header->Args->get_Length() > 0; }
        bool HasAttachments(const Ref<MailItem>& mail) { return mail->attachments.Get() != nullptr && mail->attachments->get_Count() > 0; }
        void Notice(const char* text) { NoticeService::get_Instance()->Show(Text(text)); }
        void SetShown(const Ref<MorvaEngine::GameObject>& target, bool on) { target->SetActive(on); }

        // A null source gives an empty array, so ShowList can pass mails on before the first list
        // reply has come.
        Ref<Array<Ref<System::Object>>> Objects(const Ref<MailBoxPanel::MailArray>& mails)
        {
            const int32_t count = mails.Get() != nullptr ? mails->get_Length() : 0;
            Ref<Array<Ref<System::Object>>> out = Array<Ref<System::Object>>::New(count);
            for (int32_t i = 0; i < count; ++i)
                out->at(i) = mails->at(i);
            return out;
        }

        Ref<Array<Ref<System::Object>>> Objects(const Ref<AttachmentList>& attachments)
        {
            const int32_t count = attachments.Get() != nullptr ? attachments->get_Count() : 0;
            Ref<Array<Ref<System::Object>>> out = Array<Ref<System::Object>>::New(count);
            for (int32_t i = 0; i < count; ++i)
                out->at(i) = attachments->get_Item(i);
            return out;
        }

        // Built on first use and then shared by the panels; ResetForTests drops it, and the next
        // call builds it again.
        Ref<MailBoxPanel::BindTable> BindActions()
        {
            if (MailBoxPanel::bindActions.Get() == nullptr)
            {
                Ref<MailBoxPanel::BindTable> table = New<MailBoxPanel::BindTable>();
                for (int32_t i = 0; i < (int32_t)std::size(MailBoxPanel::kBindNames); ++i)
                    table->set_Item(Text(MailBoxPanel::kBindNames[i]), i);
                MailBoxPanel::bindActions = table;
            }
            return MailBoxPanel::bindActions;
        }

        void SetVisual(const Ref<UiItem>& item, StringRef sprite, StringRef text)
        {
            GameUi::SetItemVisual(item, sprite, text, false, nullptr, MailBoxPanel::kVisualKind);
        }

        // Opened: claimed (with attachments) or read (without).
        bool LooksOpened(const Ref<MailItem>& mail)
        {
            // A mail with attachments that was read but not claimed still looks closed; the same
            // state without attachments looks opened.
            return HasAttachments(mail) ? mail->state > MailBoxPanel::kRead : mail->state != MailBoxPanel::kUnread;
        }
    }

    // [SECTION] Requests and replies
    void MailBoxPanel::RequestUnreadCount()
    {
        using namespace mail_box_panel;
        unreadAskedAt = Now();
        MorvaEngine::Debug::Log(Text(kUnreadAskedLine));
        Ref<PackHead> header = New<MsgHead>(kUnreadRequest);
        header->Args = Array<int32_t>::New(2);
        header->Args->at(0) = 0;
        header->Args->at(1) = 1;
        if (unreadReply.Get() == nullptr)
            unreadReply = HttpApi::ReplyCallback::Bind<&MailBoxPanel::OnUnreadReply>();
        HttpApi::get_Instance()->Send(header, nullptr, unreadReply, false);
    }

    void MailBoxPanel::OnUnreadReply(Ref<PackHead> header, StringRef text)
    {
        using namespace mail_box_panel;
        // A failed or empty reply leaves the last known count in place.
        if (Failed(text) || !HasArgs(header))
        {
            MorvaEngine::Debug::LogError(Text(kNoUnreadReply));
            return;
        }
        MorvaEngine::Debug::Log(String::Concat(Text(kUnreadLine), System::ToString(header->Args->at(0))));
        unreadCount = header->Args->at(0);
        RefreshOwnItems();
    }

    void MailBoxPanel::RefreshOwnItems() { RefreshItemsOf(current); }

    // Refreshes the items outside the lists, inactive ones too, so hidden parts are already filled
    // when they are shown. A null or destroyed panel is skipped.
    void MailBoxPanel::RefreshItemsOf(Ref<MailBoxPanel> panel)
    {
        using namespace mail_box_panel;
        if (!MorvaEngine::Object::op_Implicit(panel))
            return;
        Ref<ScreenBase> screen = As<ScreenBase>(panel->Screen);
        Ref<Array<Ref<UiItem>>> items = panel->get_gameObject()->GetComponentsInChildren<UiItem>(true);
        for (int32_t i = 0; i < items->get_Length(); ++i)
        {
            Ref<UiItem> item = items->at(i);
            if (MorvaEngine::Object::op_Implicit(item->listItem))
                continue;  // a list's row: its list fills it
            int32_t action = 0;
            // A name from the table is bound here; another goes to the panel's Screen. If that is
            // not a ScreenBase, As gives null and such items are left alone.
            if (BindActions()->TryGetValue(item->get_NameParts()->at(0), action))
                panel->BindItem(item);
            else if (MorvaEngine::Object::op_Implicit(screen))
                screen->OnItem(item);
        }
    }

    void MailBoxPanel::Open()
    {
        using namespace mail_box_panel;
        // current is set first so that a reply can find the panel. The last known mails are then
        // shown at once, while a new list may still be on its way.
        current = Ref<MailBoxPanel>(this);
        Select(nullptr);
        ShowList();
        mailList->SetAllSelected(false);
        const float now = Now();
        // The list is asked for at most once per listInterval, counted from sending. Even after a
        // failed reply, reopening earlier than that shows the kept mails.
        if (now - listAskedAt > listInterval)
        {
            Ref<PackHead> header = New<MsgHead>(kListRequest);
            header->Args = Array<int32_t>::New(1);
            header->Args->at(0) = 1;
            if (listReply.Get() == nullptr)
                listReply = HttpApi::ReplyCallback::Bind<&MailBoxPanel::OnListHttpReply>();
            HttpApi::get_Instance()->Send(header, nullptr, listReply, false);
            listAskedAt = now;
        }
        GameUi::NotifyChildren(get_gameObject());
        // Select(nullptr) returns early when nothing was selected, so the items are refreshed here
        // in either case.
        RefreshOwnItems();
    }

    void MailBoxPanel::ShowList()
    {
        using namespace mail_box_panel;
        const bool none = mails.Get() == nullptr || mails->get_Length() == 0;
        SetShown(emptyHint->get_gameObject(), none);
        ListViewUtil::Fill(mailList, Objects(mails), nullptr, 0);
    }

    void MailBoxPanel::OnListHttpReply(Ref<PackHead>, StringRef text) { OnListReply(!mail_box_panel::Failed(text), text); }

    void MailBoxPanel::OnListReply(bool ok, StringRef text)
    {
        if (!ok)
        {
            MorvaEngine::Debug::LogError(Text(kListFailed));
            return;
        }
        // The reply replaces the whole array with new objects. A selected mail from the old array
        // stays selected though it is no longer in mails; FindMail allows for that.
        mails = PackUtil::FromJson<MailArray>(text);
        if (MorvaEngine::Object::op_Implicit(current))
            current->ShowList();
    }

    // Tells the server that the mail was read or claimed and changes the local state at once,
    // without waiting for the reply. A kClaimTaken reply later puts a claim back.
    void MailBoxPanel::SendMailAction(Ref<MailItem> mail, bool read)
    {
        const int32_t userId = RequestApi::get_Instance()->get_MyPlayer()->UserId;
        Ref<PackHead> header = New<MsgHead>(kMailAction);
        header->Texts = Array<StringRef>::New(1);
        // FindMail looks for this id in the reply header, because the handlers are static and hold
        // no mail.
        header->Texts->at(0) = mail->id;
        header->Args = Array<int32_t>::New(4);
        header->Args->at(0) = userId;
        header->Args->at(1) = userId;
        header->Args->at(2) = kActionKind;
        header->Args->at(3) = read ? kActionRead : kActionClaim;
        Ref<ReplyHandler> reply = read ? HttpApi::ReplyCallback::Bind<&MailBoxPanel::OnReadReply>()
                                       : HttpApi::ReplyCallback::Bind<&MailBoxPanel::OnClaimReply>();
        HttpApi::get_Instance()->Send(header, nullptr, reply, false);
        mail->state = read ? kRead : kClaimed;
        // Keeps a second click from sending the claim again while the reply is out.
        if (!read)
            claimButton->set_interactable(false);
    }

    // Finds the mail a reply is about; null if the header has no id or no mail matches.
    Ref<MailItem> MailBoxPanel::FindMail(const Ref<PackHead>& header)
    {
        if (header->Texts.Get() == nullptr || header->Texts->get_Length() == 0)
            return Ref<MailItem>();
        StringRef id = header->Texts->at(0);
        // The selected mail goes first: after a new list has come, mails may hold another object
        // with the same id, while the state and button on show belong to the selected one.
        Ref<MailItem> chosen = MorvaEngine::Object::op_Implicit(current) ? current->selected : Ref<MailItem>();
        if (chosen.Get() != nullptr && System::String::op_Equality(chosen->id, id))
            return chosen;
        for (int32_t i = 0; mails.Get() != nullptr && i < mails->get_Length(); ++i)
            if (mails->at(i).Get() != nullptr && System::String::op_Equality(mails->at(i)->id, id))
                return mails->at(i);
        return Ref<MailItem>();
    }

    void MailBoxPanel::OnClaimReply(Ref<PackHead> header, StringRef text)
    {
        using namespace mail_box_panel;
        if (Failed(text) || !HasArgs(header))
        {
            MorvaEngine::Debug::LogError(Text(kNoClaimReply));
            return;
        }
        Ref<MailItem> mail = FindMail(header);
        switch (header->Args->at(0))
        {
        case kClaimGranted:
            if (mail.Get() == nullptr)
                break;
            MorvaEngine::Debug::Log(String::Concat(Text(kClaimedLine), mail->id));
            // Mails with attachments count as unread until claimed, the others until selected.
            // From 3, opening a plain mail gives 2, opening one with attachments leaves 2, and its
            // granted claim gives 1.
            --unreadCount;
            RefreshOwnItems();
            // If the panel has closed meanwhile, owner is null: the balances still change, but no
            // reward call is made.
            ApplyAttachments(mail, MorvaEngine::Object::op_Implicit(current) ? current->owner : Ref<MorvaEngine::Component>());
            break;
        case kClaimWarning: MorvaEngine::Debug::LogWarning(Text(kClaimWarningLine)); break;
        case kClaimRefusedA: Notice(kClaimRefusedNotice); break;
        case kClaimRefusedB: Notice(kClaimExpiredNotice); break;
        case kClaimTaken:
            if (mail.Get() != nullptr)
            {
                // Undoes what SendMailAction set in advance, so the claim can be tried again. The
                // button belongs to the mail on show, hence the test that this mail is still the
                // selected one.
                mail->state = kRead;
                if (MorvaEngine::Object::op_Implicit(current) && current->selected.Get() == mail.Get())
                    current->claimButton->set_interactable(true);
            }
            Notice(kClaimTakenNotice);
            break;
        default: break;
        }
    }

    // A good reply needs no work: SendMailAction has already set the state to kRead.
    void MailBoxPanel::OnReadReply(Ref<PackHead> header, StringRef text)
    {
        if (mail_box_panel::Failed(text) || !mail_box_panel::HasArgs(header))
            MorvaEngine::Debug::LogError(Text(kNoReadReply));
    }

    void MailBoxPanel::ApplyAttachments(const Ref<MailItem>& mail, const Ref<MorvaEngine::Component>& owner)
    {
        using namespace mail_box_panel;
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        Ref<RewardList> rewards = New<RewardList>();
        for (int32_t i = 0; mail->attachments.Get() != nullptr && i < mail->attachments->get_Count(); ++i)
        {
            Ref<MailAttachment> attachment = mail->attachments->get_Item(i);
            switch (attachment->kind)
            {
            case RewardItem::kCoins: me->set_Coins(me->get_Coins() + attachment->amount); break;
            case RewardItem::kCardBalance: me->ValueD += attachment->amount; break;
            case RewardItem::kBankBalance: me->ValueA += attachment->amount; break;
            default: break;
            }
            // A reward is added for an unlisted kind as well, though no balance changes: 500 of
            // kCoins and one attachment of an unlisted kind give 500 more coins and two rewards.
            rewards->Add(New<RewardItem>(attachment->amount, attachment->kind));
        }
        if (MorvaEngine::Object::op_Implicit(owner))
            ClientUi::NotifyPanelAndLoadScene(owner->get_gameObject(), 0, Text(ClientUi::kRewardCall), rewards);
    }

    // [SECTION] Selection, clicks and items
    void MailBoxPanel::Select(Ref<MailItem> mail)
    {
        using namespace mail_box_panel;
        // Compares objects, not ids: the same mail from a newer list counts as a new selection.
        if (mail.Get() == selected.Get())
            return;
        SetShown(detailRoot, mail.Get() != nullptr);
        if (mail.Get() != nullptr)
        {
            const bool hasAttachments = HasAttachments(mail);
            SetShown(attachRoot, hasAttachments);
            ListViewUtil::Fill(attachList, Objects(mail->attachments), nullptr, 0);
            claimButton->set_interactable(mail->state != kClaimed);
            // An unread mail is reported once: SendMailAction sets it to kRead, so selecting it
            // again sends nothing.
            if (mail->state == kUnread)
            {
                SendMailAction(mail, true);
                if (!hasAttachments)
                    --unreadCount;
            }
        }
        // Set before the refresh, because BindItem reads selected for the title and text.
        selected = mail;
        RefreshItemsOf(Ref<MailBoxPanel>(this));  // the selection shows also in a panel not yet open
    }

    // True means the click was used up here, also for a claim with nothing selected.
    bool MailBoxPanel::OnClick(Ref<UiItem> item)
    {
        StringRef name = item->get_NameParts()->at(0);
        if (System::String::op_Equality(name, Text(kMailItemName)))
            Select(Cast<MailItem>(item->GetData()));
        else if (System::String::op_Equality(name, Text(kClaimName)))
        {
            if (selected.Get() != nullptr)
                SendMailAction(selected, false);
        }
        else
            return false;  // the owner's click: the hall offers every click to its panels
        return true;
    }

    // Fills one item according to its name. Rows take their value from the item's data, while the
    // selected title and text come from selected. With no value the item keeps what it shows.
    void MailBoxPanel::BindItem(Ref<UiItem> item)
    {
        using namespace mail_box_panel;
        int32_t action = 0;
        if (!BindActions()->TryGetValue(item->get_NameParts()->at(0), action))
            return;
        Ref<System::Object> value = item->GetData();
        switch (action)
        {
        case kMailTitle:
            if (value.Get() != nullptr)
                SetVisual(item, nullptr, Cast<MailItem>(value)->title);
            break;
        case kSelectedTitle:
            if (selected.Get() != nullptr)
                SetVisual(item, nullptr, selected->title);
            break;
        case kSelectedText:
            if (selected.Get() != nullptr)
                SetVisual(item, nullptr, selected->body);
            break;
        case kAttachIcon:
            if (value.Get() != nullptr)
                SetVisual(item, String::Concat(Text(kAttachIconPrefix), System::ToString(Cast<MailAttachment>(value)->kind)), nullptr);
            break;
        case kAttachAmount:
            if (value.Get() != nullptr)
                SetVisual(item, nullptr, AmountFormat::ToShortText(Cast<MailAttachment>(value)->amount));
            break;
        case kMailDate:
            if (value.Get() != nullptr)
                SetVisual(item, nullptr, Cast<MailItem>(value)->date);
            break;
        case kMailStateIcon:
            if (value.Get() != nullptr)
                SetVisual(item, Text(LooksOpened(Cast<MailItem>(value)) ? kMailOpenedSprite : kMailClosedSprite), nullptr);
            break;
        default: break;
        }
    }

    // [SECTION] Lifecycle
    void MailBoxPanel::Close(Ref<MailBoxPanel> panel)
    {
        // current is cleared before the deactivation, so what runs during it no longer finds an
        // open panel.
        current = nullptr;
        panel->get_gameObject()->SetActive(false);
    }

    void MailBoxPanel::Close()
    {
        // With a Record the base class closes the panel; without one it is just deactivated.
        if (Record.Get() != nullptr)
            PanelBase::Close();
        else
            Close(Ref<MailBoxPanel>(this));
    }

    namespace mail_box_panel
    {
        // Null until SetLinkCommandRunner is called; shared by the panels and left alone by
        // ResetForTests.
        MailBoxPanel::LinkCommandRunner s_LinkCommandRunner = nullptr;
    }

    void MailBoxPanel::SetLinkCommandRunner(LinkCommandRunner runner)
    {
        mail_box_panel::s_LinkCommandRunner = runner;
    }

    void MailBoxPanel::OnLink(StringRef name)
    {
        using namespace mail_box_panel;
        // A false from the runner is logged like an unset runner; the null test comes first so
        // that an unset one is not called.
        if (s_LinkCommandRunner == nullptr || !s_LinkCommandRunner(name))
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kNoHallForLinkLine), name));
    }

    void MailBoxPanel::ResetList()
    {
        listMode = 1;
        mailList->singleSelect = true;
        mailList->SetValueAndReset(1);
    }

    void MailBoxPanel::OnEnable()
    {
        Ref<ItemBinder> binder = ItemBinder::Bind<&MailBoxPanel::BindItem>(Ref<MailBoxPanel>(this));
        listWidget->itemBinder = Cast<ItemBinder>(System::Delegate::Combine(listWidget->itemBinder, binder));
        // Both fields may hold the same widget; adding the binder twice would bind its rows twice.
        if (MorvaEngine::Object::op_Implicit(attachList) && attachList.Get() != listWidget.Get())
            attachList->itemBinder = Cast<ItemBinder>(System::Delegate::Combine(attachList->itemBinder, binder));
        if (MorvaEngine::Object::op_Implicit(bodyText))
            bodyText->get_onLinkClick()->AddListener(MorvaEngine::Events::MorvaAction<StringRef>::Bind<&MailBoxPanel::OnLink>(Ref<MailBoxPanel>(this)));
    }

    // Mirrors OnEnable, so repeated showing does not pile up binders or listeners. A step added
    // there needs its counterpart here.
    void MailBoxPanel::OnDisable()
    {
        current = nullptr;
        // A newly made delegate works for Remove, since delegates with the same method and target
        // compare equal.
        Ref<ItemBinder> binder = ItemBinder::Bind<&MailBoxPanel::BindItem>(Ref<MailBoxPanel>(this));
        listWidget->itemBinder = Cast<ItemBinder>(System::Delegate::Remove(listWidget->itemBinder, binder));
        if (MorvaEngine::Object::op_Implicit(attachList) && attachList.Get() != listWidget.Get())
            attachList->itemBinder = Cast<ItemBinder>(System::Delegate::Remove(attachList->itemBinder, binder));
        if (MorvaEngine::Object::op_Implicit(bodyText))
            bodyText->get_onLinkClick()->RemoveListener(MorvaEngine::Events::MorvaAction<StringRef>::Bind<&MailBoxPanel::OnLink>(Ref<MailBoxPanel>(this)));
    }

    void MailBoxPanel::ResetForTests()
    {
        unreadCount = 0;
        unreadAskedAt = 0.0f;
        mails = nullptr;
        // Lets the next Open ask for the list at once: with an interval of 60 and the clock at 5,
        // 5 - (-60) = 65 is over 60. A 0 would hold the request back until the clock passed 60.
        listAskedAt = -listInterval;
        current = nullptr;
        listReply = nullptr;
        bindActions = nullptr;
        unreadReply = nullptr;
    }
}

QUORAX_REGISTER(game::MailBoxPanel, game::kGameImage)
{
    QUORAX_FIELD(unreadCount);
    QUORAX_FIELD(unreadAskedAt);
    QUORAX_FIELD(mails);
    QUORAX_FIELD(listAskedAt);
    QUORAX_FIELD(listInterval);
    QUORAX_FIELD(current);
    QUORAX_FIELD(listReply);
    QUORAX_FIELD(bindActions);
    QUORAX_FIELD(unreadReply);
    QUORAX_FIELD(owner);
    QUORAX_FIELD(detailRoot);
    QUORAX_FIELD(attachRoot);
    QUORAX_FIELD(emptyHint);
    QUORAX_FIELD(listWidget);
    QUORAX_FIELD(mailList);
    QUORAX_FIELD(attachList);
    QUORAX_FIELD(claimButton);
    QUORAX_FIELD(bodyText);
    QUORAX_FIELD(listMode);
    QUORAX_FIELD(selected);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(RequestUnreadCount);
    QUORAX_METHOD(RefreshOwnItems);
    QUORAX_METHOD(OnUnreadReply);
    QUORAX_METHOD(Open);
    QUORAX_METHOD(OnListReply);
    QUORAX_METHOD(OnListHttpReply);
    QUORAX_METHOD(Select);
    QUORAX_METHOD(SendMailAction);
    QUORAX_METHOD(OnClaimReply);
    QUORAX_METHOD(OnReadReply);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(BindItem);
    // Close has two forms, so the signature picks the one meant; the name alone would be
    // ambiguous.
    QUORAX_OVERLOAD(Close, void(Ref<game::MailBoxPanel>));
    QUORAX_OVERLOAD(Close, void());
    QUORAX_METHOD(OnLink);
    QUORAX_METHOD(ResetList);
    QUORAX_METHOD(OnEnable, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDisable, QUORAX_PRIVATE);
    QUORAX_METHOD(get_UnreadCount);
    QUORAX_METHOD(set_UnreadCount);
    QUORAX_METHOD(get_UnreadAskedAt);
    QUORAX_METHOD(set_UnreadAskedAt);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(set_Current);
    QUORAX_METHOD(get_Selected);
}
