#pragma once
// [SECTION] MailBoxPanel: the lobby's mail box: the server's mails (MailItem, a title, a text
// and optional attachments), the unread counter of the lobby badge, and the claim that adds a
// mail's attachments to the own player's record. Three requests over HttpApi, their
// arguments in the header: 60022 {0, 1} (the unread count), 60023 {1} (the list), 60024 with
// the mail id as text and {user id, user id, 1, 1 read or 3 claim}.
//   - Open: the cached list is shown at once; the list is asked for again only when more
//     than listInterval real seconds passed since the last ask (listAskedAt starts at
//     -listInterval, so the first opening asks at once).
//   - Select: a mail not yet selected shows its detail (its shown items bound at once) and
//     attachments; the claim button is
//     off for a claimed mail (state 2); an unread one is marked read, and without
//     attachments it no longer counts as unread (with attachments only a granted claim
//     lowers the count).
//   - OnClaimReply by its first integer: 1 the mail named by its first text (the selected
//     one first, then the list) is claimed: the count drops and each attachment is added to
//     the player (kind 0 coins, 1 the card balance ValueD, 2 the bank balance ValueA), the
//     lobby screen's reward panel is handed one entry per attachment; 0 a warning line; -1
//     and -2 a notice; -3 the mail goes back to read (the claim button on again when it is
//     the selected one) and a notice.
//   - A failed request (HttpApi's failure text, whose header is the request's own) is an
//     error line: the request's integers are never read as the reply's.
//   - OnClick takes its own items only (a mail, the claim button): the hall offers every
//     click to its sub-panels first.
//   - BindItem fills an item by the first part of its name (kBindNames, table built once).
//   - A link tapped in the selected mail's text (bodyText) hands its name to the live hall's
//     commands (HallScreen.RunCommand: the club, the mall, the panels), through the runner
//     the hall sets (it lives above this layer); without a live hall it is an error line.
//   - Showing it (its owner's show call) opens it; closing hides it, as its owner keeps it
//     (a registry record closes it there).
//   - The open panel's own items (those outside its lists: the selected mail's title and text,
//     the unread count) are filled again on opening, on a selection and whenever the count
//     changes (the unread reply, a granted claim): the binder's names by the binder, the
//     others (the count) by its screen's rules. The binder fills the attachment list too.
// Main thread only.

#include "Game/Common/PanelBase.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine::UI
{
    class Selectable;
}

namespace game
{
    class InlineImageText;
    class ListView;
    class MailItem;
    class PackHead;
    class UiItem;

    class MailBoxPanel : public PanelBase
    {
        QUORAX_CLASS(MailBoxPanel, "", "MailBoxPanel", PanelBase)

    public:
        using StringRef = Ref<System::String>;
        using ReplyHandler = System::Action<Ref<PackHead>, StringRef>;
        using MailArray = Array<Ref<MailItem>>;
        using BindTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;

        enum RequestId : int32_t
        {
            kUnreadRequest = 60022,
            kListRequest = 60023,
            kMailAction = 60024,
        };
        enum MailState : int32_t
        {
            kUnread = 0,
            kRead = 1,
            kClaimed = 2,
        };
        enum ClaimCode : int32_t
        {
            kClaimGranted = 1,
            kClaimWarning = 0,
            kClaimRefusedA = -1,
            kClaimRefusedB = -2,
            kClaimTaken = -3,
        };
        static constexpr int32_t kActionRead = 1;
        static constexpr int32_t kActionClaim = 3;
        static constexpr int32_t kActionKind = 1;
        static constexpr int32_t kVisualKind = 3;

        // Item names of BindItem, in the order of its cases.
        static constexpr const char* kBindNames[] = {
            "itemMailTitle", "itemSelectedTitle", "itemSelectedText", "itemAttachIcon", "itemAttachAmount", "itemMailDate", "itemMailState",
        };
        static constexpr const char* kMailItemName = "itemMail";
        static constexpr const char* kClaimName = "btnClaim";
        static constexpr const char* kAttachIconPrefix = "mail_reward_";  // then the kind
        static constexpr const char* kMailOpenedSprite = "mail_opened";
        static constexpr const char* kMailClosedSprite = "mail_closed";
        static constexpr const char* kUnreadAskedLine = "MailBoxPanel: unread count asked";
        static constexpr const char* kUnreadLine = "MailBoxPanel: unread count ";
        static constexpr const char* kNoUnreadReply = "MailBoxPanel: no unread count in the reply";
        static constexpr const char* kListFailed = "MailBoxPanel: the mail list did not arrive";
        static constexpr const char* kClaimedLine = "MailBoxPanel: mail claimed ";
        static constexpr const char* kClaimWarningLine = "MailBoxPanel: the claim was not granted";
        static constexpr const char* kNoClaimReply = "MailBoxPanel: no claim result in the reply";
        static constexpr const char* kNoReadReply = "MailBoxPanel: no read result in the reply";
        static constexpr const char* kClaimRefusedNotice = "附件领取失败。";
        static constexpr const char* kNoHallForLinkLine = "MailBoxPanel: no hall for the link ";
        static constexpr const char* kClaimExpiredNotice = "该邮件已过期。";
        static constexpr const char* kClaimTakenNotice = "附件已领取过了。";

        MailBoxPanel() : listMode(0) {}

        // Runs a link's command on the live hall; false when there is none.
        typedef bool (*LinkCommandRunner)(StringRef name);
        static void SetLinkCommandRunner(LinkCommandRunner runner);

        static void RequestUnreadCount();
        static void OnUnreadReply(Ref<PackHead> header, StringRef text);
        void Open();
        static void OnListReply(bool ok, StringRef text);
        static void OnListHttpReply(Ref<PackHead> header, StringRef text);
        void Select(Ref<MailItem> mail);
        void SendMailAction(Ref<MailItem> mail, bool read);
        static void OnClaimReply(Ref<PackHead> header, StringRef text);
        static void OnReadReply(Ref<PackHead> header, StringRef text);
        bool OnClick(Ref<UiItem> item);
        bool ClickItem(Ref<UiItem> item, Ref<System::Object>) override { return OnClick(item); }
        void Show() override { Open(); }
        void Close() override;
        void OnLink(StringRef name);
        void BindItem(Ref<UiItem> item);
        static void Close(Ref<MailBoxPanel> panel);
        void ResetList();
        // The open panel's own items filled again; nothing without an open panel.
        static void RefreshOwnItems();  // the open panel's
        static void RefreshItemsOf(Ref<MailBoxPanel> panel);
        void OnEnable();
        void OnDisable();

        static int32_t get_UnreadCount() { return unreadCount; }
        static void set_UnreadCount(int32_t value) { unreadCount = value; }
        static float get_UnreadAskedAt() { return unreadAskedAt; }
        static void set_UnreadAskedAt(float value) { unreadAskedAt = value; }
        static Ref<MailBoxPanel> get_Current() { return current; }
        static void set_Current(Ref<MailBoxPanel> value) { current = value; }
        Ref<MailItem> get_Selected() { return selected; }
        static void ResetForTests();

        static inline int32_t unreadCount;
        static inline float unreadAskedAt;
        static inline Ref<MailArray> mails;
        static inline float listAskedAt = -30.0f;
        static inline float listInterval = 30.0f;
        static inline Ref<MailBoxPanel> current;
        static inline Ref<ReplyHandler> listReply;
        static inline Ref<BindTable> bindActions;
        static inline Ref<ReplyHandler> unreadReply;

        Ref<MorvaEngine::Component> owner;
        Ref<MorvaEngine::GameObject> detailRoot;
        Ref<MorvaEngine::GameObject> attachRoot;
        Ref<MorvaEngine::Component> emptyHint;
        Ref<ListView> listWidget;
        Ref<ListView> mailList;
        Ref<ListView> attachList;
        Ref<MorvaEngine::UI::Selectable> claimButton;
        Ref<InlineImageText> bodyText;
        int32_t listMode;
        Ref<MailItem> selected;

    private:
        void ShowList();
        // Without an owner (no open panel) the balances change and no reward panel opens.
        static void ApplyAttachments(const Ref<MailItem>& mail, const Ref<MorvaEngine::Component>& owner);
        static Ref<MailItem> FindMail(const Ref<PackHead>& header);
    };
}
