#pragma once
// [SECTION] Three lobby panels that each send one HTTP request and answer with notices. A
// click counts only while the panel is active and the panel base's click gate is open; the
// close button closes the panel.
//   - CodeEntryPanel: a typed code goes as 60008 (user id, code). A reward of 1 or more goes
//     to the owner view's reward panel (one item) and to the coins; -1 and -5 are styled
//     notices, -2 to -4 plain ones, 0 or below -5 only an error line; a failed or unreadable
//     reply the styled failure notice.
//   - RegistrationPanel: number (at most 12 characters, an int32), name (at most 13) and
//     text (required; text + name must pass the content filter), at most maxAttempts sends
//     (the counter store's key 1, raised by each send and by the accepted result).
//   - ShareRewardPanel: a share through the messaging app once a day; the bridge's share
//     result (the share tag, code 1) asks for the reward (60019), whose coins and second
//     balance go to the player and to the reward panel, and marks today's share.
// Main thread only.

#include "Game/Common/PanelBase.h"

namespace MorvaEngine::UI
{
    class InputField;
}

namespace game
{
    class UiItem;
    class PackHead;
    class ShareRewardReply;

    // One reward line handed to the reward panel.
    class RewardItem final : public System::Object
    {
        QUORAX_CLASS(RewardItem, "", "RewardItem", System::Object)

    public:
        // What the amount adds to: the coins or one of the player's two further balances.
        enum Kind : int32_t
        {
            kCoins = 0,
            kCardBalance = 1,
            kBankBalance = 2,
        };
        explicit RewardItem(int32_t amount, int32_t kind = kCoins) : amount(amount), kind(kind) {}
        int32_t amount;
        int32_t kind;
    };

    class CodeEntryPanel final : public PanelBase
    {
        QUORAX_CLASS(CodeEntryPanel, "", "CodeEntryPanel", PanelBase)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kRequestId = 60008;
        static constexpr int32_t kStyleRefused = 2;

        CodeEntryPanel() {}
        void Submit();
        void OnReply(bool ok, StringRef text);
        void OnHttpReply(Ref<PackHead> header, StringRef text);
        bool OnClick(Ref<UiItem> item);

        Ref<MorvaEngine::UI::InputField> codeInput;
        Ref<MorvaEngine::Component> ownerView;
    };

    class RegistrationPanel final : public PanelBase
    {
        QUORAX_CLASS(RegistrationPanel, "", "RegistrationPanel", PanelBase)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kRequestId = 60037;
        static constexpr int32_t kMaxNumberLength = 12;
        static constexpr int32_t kMaxNameLength = 13;
        static constexpr int32_t kStyleDone = 0;
        static constexpr int32_t kStyleRefused = 1;
        static constexpr int32_t kStyleTaken = 2;

        RegistrationPanel() : maxAttempts(5) {}
        void OnEnable();
        void Submit();
        void OnResult(StringRef result);
        bool OnClick(Ref<UiItem> item);

        Ref<MorvaEngine::UI::InputField> numberInput;
        Ref<MorvaEngine::UI::InputField> nameInput;
        Ref<MorvaEngine::UI::InputField> textInput;
        int32_t maxAttempts;
    };

    class ShareRewardPanel final : public PanelBase
    {
        QUORAX_CLASS(ShareRewardPanel, "", "ShareRewardPanel", PanelBase)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kRequestId = 60019;
        static constexpr int32_t kShareKind = 2;
        static constexpr int32_t kShareScene = 2;
        static constexpr int32_t kShared = 1;  // the bridge's code of a completed share
        static constexpr int32_t kGranted = 1;
        static constexpr int32_t kRefused = -1;
        static constexpr int32_t kStyleRefused = 2;

        // What the lobby lends the panel, set by the lobby at start-up: the platform's share of
        // the invitation link and the lobby view's share hint update. Unset: logged, and
        // nothing is shared or updated.
        struct LobbyHooks
        {
            void (*shareLink)(int32_t kind, StringRef title, StringRef description, int32_t scene, StringRef tag);
            void (*updateShareHint)();
        };
        static inline LobbyHooks lobbyHooks{};  // all null until the lobby registers

        ShareRewardPanel() {}
        bool OnClick(Ref<UiItem> item);
        static void Share();
        // requester: the panel that asked (its owner view gets the share hint update), or null.
        static void OnShareResult(Ref<System::Object> requester, StringRef tag, int32_t code);
        static void OnRewardReply(Ref<ShareRewardPanel> panel, Ref<ShareRewardReply> reply);
        // The panel whose share is under way (the bridge hands it back with the result).
        static Ref<ShareRewardPanel> get_Current() { return s_Current; }

        Ref<MorvaEngine::Component> ownerView;

    private:
        static inline Ref<ShareRewardPanel> s_Current;
    };

    // What a share-reward request answers to: the reply text read, then the panel's handling.
    class ShareRewardRequest final : public System::Object
    {
        QUORAX_CLASS(ShareRewardRequest, "", "ShareRewardRequest", System::Object)

    public:
        explicit ShareRewardRequest(Ref<ShareRewardPanel> panel) : panel(panel) {}
        void OnReply(Ref<PackHead> header, Ref<System::String> text);
        Ref<ShareRewardPanel> panel;
    };
}
