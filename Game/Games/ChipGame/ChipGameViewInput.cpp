// ChipGameView's per-frame work (the deferred page, the chat keys), its chat and phrase sends
// and its click actions (ChipGameView.h).
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/ChipGame/ChipGameRules.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipGameView.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::chipgame
{
    using MorvaEngine::Vector3;
    using System::String;

    namespace chip_game_view_input
    {
        ChipGameView::StringRef InputText(const char* utf8) { return ChipGameView::StringRef(QuoraxStringNew(utf8)); }
        bool InputLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }

        void InputShow(const Ref<MorvaEngine::GameObject>& object, bool shown)
        {
            if (InputLive(object))
                object->SetActive(shown);
        }

        bool InputShown(const Ref<MorvaEngine::GameObject>& object) { return InputLive(object) && object->get_activeSelf(); }

        // Gives null both for a missing object and for one without an input field, so a caller has
        // just the one result to test.
        Ref<MorvaEngine::UI::InputField> FieldOf(const Ref<MorvaEngine::GameObject>& object)
        {
            return InputLive(object) ? object->GetComponent<MorvaEngine::UI::InputField>() : Ref<MorvaEngine::UI::InputField>();
        }

        // The own display name: seat state 0's nickname, decoded.
        ChipGameView::StringRef OwnName(TableRulesBase& rules)
        {
            ChipGameView::StringRef nickname = rules.get_SeatStates()->at(0).nickname;
            // A missing nickname becomes the empty string, so the composed messages keep their
            // number of parts.
            return nickname.Get() != nullptr ? rules.DecodeText(nickname) : String::Empty();
        }

        // Each value is the index of its name in texts::kClickNames, as ClickTable pairs them. A
        // new action therefore needs its name at the same place in that list; the assert below
        // checks the count and not the order.
        enum Click : int32_t
        {
            kRedeal, kBack, kCompareWith, kLook, kCompare, kFold, kShowHand, kStakeLevel, kSendChat, kChatToggle, kDismiss, kNewHand,
            kClosePhrases, kPhrasesToggle, kClosePhrasesLow, kPhrase, kShowLevel, kChatSlide, kCloseResult, kRulesToggle, kEffectsSwitch,
            kMusicSwitch, kCloseRules, kClickEnd
        };
        static_assert(kClickEnd == ChipGameView::kClickCount, "one name per action");
        // The second argument of SendCompare tells the two ways apart: kCompareChosen goes with a
        // position taken from the clicked item, kCompareAsk with kCompareNoTarget in place of a
        // position.
        constexpr int32_t kCompareChosen = 2, kCompareAsk = 1, kCompareNoTarget = -1;
        const Vector3 kChatLow = { 34.2f, -24.9f, 0.0f };
        const Vector3 kChatHigh = { 34.2f, -21.4f, 0.0f };
        const Vector3 kPhraseShown = { 11.0f, -10.0f, 0.0f };
        const Vector3 kPhraseCloseFrom = { 11.0f, -3.0f, 0.0f };
    }

    using namespace chip_game_view_input;
    using scene::Flip;
    using scene::Place;
    using scene::SetToggle;

    // [SECTION] Per frame
    void ChipGameView::Update()
    {
        // pendingPageIndex is one higher than the page to open: 3 opens page 2, and 0 means there
        // is none.
        if (pendingPage && pendingPageIndex > 0)
            OpenDeferredPage(pendingPageIndex - 1, true);
        // The key-down test is true only in the frame of the press, so holding the key does not
        // send again.
        if (MorvaEngine::Input::GetKeyDownInt(kKeypadEnterKey) || MorvaEngine::Input::GetKeyDownInt(kReturnKey))
            SendChat();
    }

    // [SECTION] Chat and phrases
    ChipGameView::StringRef ChipGameView::ComposeChat(TableRulesBase& rules, StringRef typed)
    {
        StringRef separator = InputText(texts::kChatSeparator);
        StringRef closing = InputText(texts::kChatClosing);
        // The separator and closing text would forge a name part at the receivers.
        StringRef text = typed->Replace(separator, String::Empty())->Replace(closing, String::Empty());
        // Text made up only of separators and closings is empty by now. The null tells SendChat to
        // send nothing and start no cooldown.
        if (String::IsNullOrEmpty(text))
            return nullptr;
        Ref<Array<StringRef>> parts = Array<StringRef>::New(4);
        parts->at(0) = OwnName(rules);
        parts->at(1) = separator;
        parts->at(2) = text;
        parts->at(3) = closing;
        return String::Concat(parts);
    }

    // The parts are seat number, separator, phrase number, separator, name. Seat 3 with phrase 7
    // gives 3, separator, 7, separator and the name. The number goes in as the item's own text, so
    // an item without one leaves that part empty.
    ChipGameView::StringRef ChipGameView::ComposePhrase(TableRulesBase& rules, StringRef number)
    {
        StringRef separator = InputText(texts::kComposedSeparator);
        Ref<Array<StringRef>> parts = Array<StringRef>::New(5);
        parts->at(0) = System::ToString(rules.get_MySeatNumber());
        parts->at(1) = separator;
        parts->at(2) = number;
        parts->at(3) = separator;
        parts->at(4) = OwnName(rules);
        return String::Concat(parts);
    }

    // Reached from the Enter keys in Update and from the send click. An empty field returns at
    // once, so Enter alone does not open the chat panel. With text in the field, the rest runs
    // even during the cooldown: nothing is sent then, but the field is emptied and the panel
    // shown.
    void ChipGameView::SendChat()
    {
        Ref<MorvaEngine::UI::InputField> field = FieldOf(chatInput);
        if (!InputLive(field) || String::IsNullOrEmpty(field->get_text()))
            return;
        Ref<ChipGameRules> rules = Rules();
        if (rules->viewCountdown < 1)
            if (StringRef text = ComposeChat(*rules, field->get_text()); text.Get() != nullptr)
            {
                GameUtil::SendTableRequest(text, kChatKind);
                // SendPhrase tests and sets the same countdown, so a chat line also holds back the
                // next phrase, and the other way round.
                rules->viewCountdown = kChatCooldown;
            }
        field->set_text(String::Empty());
        // The toggle has to follow the panel. Left off, the next click on it would flip it to on
        // and show a panel that is already open.
        SetToggle(chatButton, true);
        InputShow(chatPanel, true);
    }

    void ChipGameView::SendPhrase(Ref<UiItem> item)
    {
        Ref<ChipGameRules> rules = Rules();
        if (rules->viewCountdown < 1)
        {
            StringRef number = item->stateText.Get() != nullptr ? item->stateText : String::Empty();
            // An empty number counts as phrase 0, while other text that is no decimal raises an
            // error here, before anything is sent.
            const int32_t phrase = String::IsNullOrEmpty(number) ? 0 : System::Parse<int32_t>(number);
            GameUtil::SendTableRequest(ComposePhrase(*rules, number), kPhraseKind);
            ShowPhrase(phrase);
            rules->viewCountdown = kChatCooldown;
        }
        // The panel closes even when the cooldown held the phrase back. It is switched off on the
        // spot and not slid away, so it keeps its position; kPhrasesToggle puts it back at the
        // hidden position before the next opening.
        if (InputShown(phrasePanel))
        {
            SetToggle(phraseButton, false);
            phrasePanel->SetActive(false);
        }
    }

    // [SECTION] Clicks
    Ref<ChipGameView::KeyTable> ChipGameView::ClickTable()
    {
        // Built once on the first click and then reused, in the same way as BindTable.
        if (clickTable.Get() != nullptr)
            return clickTable;
        Ref<KeyTable> table = New<KeyTable>(kClickCount);
        for (int32_t i = 0; i < kClickCount; ++i)
            table->Add(InputText(texts::kClickNames[i]), i);
        return clickTable = table;
    }

    // The base class handles the click first, whether or not the action is known here. The part of
    // the item's action name before the first '/' then picks the case, and a name outside the
    // table ends the method. Cases that need a number read the item's first parameter and not the
    // argument passed in.
    void ChipGameView::OnClick(Ref<UiItem> item, StringRef argument)
    {
        TableViewBase::OnClick(item, argument);
        const int32_t action = scene::ActionOf(item, ClickTable());
        if (action < 0)
            return;
        Ref<ChipGameRules> rules = Rules();
        auto firstArg = [&](int32_t& n) { return scene::FirstArg(item, n); };
        // Puts the panel at the given start and lets it move from there to its hidden position.
        // The close buttons and the toggle differ only in that start.
        auto closePhrases = [&](Vector3 from) {
            Place(phrasePanel, from);
            MoveToShow(phrasePanel, phrasePanelHiddenPos.x, phrasePanelHiddenPos.y, phrasePanelHiddenPos.z);
        };
        int32_t n = 0;
        switch (action)
        {
            case kRedeal:
            {
                const ChipGameView::MeshRow rows[kSeats] = { cardsAtPos1, cardsAtPos2, cardsAtPos3, cardsAtPos4, cardsAtPos5 };
                // The length of the first row is used for all five, so the other rows must have at
                // least as many slots.
                for (int32_t i = 0; i < cardsAtPos1->get_Length(); ++i)
                    for (const ChipGameView::MeshRow& row : rows)
                        row->at(i)->get_gameObject()->SetActive(false);
                // Comes after the hiding, so the cards of the last hand are gone when the new deal
                // begins.
                rules->DealFive();
                break;
            }
            case kBack:
                // The delayed action needs a live root, but going back does not: OnBack runs in
                // both cases.
                if (Ref<GameRoot> root = GameRoot::get_Instance(); InputLive(root))
                    root->BeginDelayedAction();
                OnBack();
                break;
            case kCompareWith:
                if (firstArg(n))
                    rules->SendCompare(n, kCompareChosen);
                break;
            case kLook: rules->SendLook(); break;
            case kCompare: rules->SendCompare(kCompareNoTarget, kCompareAsk); break;
            case kFold: rules->SendFold(); break;
            case kShowHand:
                settleBanner->get_gameObject()->SetActive(false);
                rules->SendShow();
                break;
            case kStakeLevel:
                // The argument must lie within 0 to 255, since the cast keeps only the low byte:
                // 257 would arrive as 1.
                if (firstArg(n))
                    rules->OnStakeButton((uint8_t)n);
                break;
            case kSendChat: SendChat(); break;
            // Flip returns the new value, so item and panel change together. Any value but the off
            // text reads as on, so an item with a null value turns off at its first click and
            // hides the panel.
            case kChatToggle: InputShow(chatPanel, Flip(item)); break;
            case kDismiss:
                rules->OnActionButton();
                item->get_gameObject()->SetActive(false);
                break;
            case kNewHand: RefreshTable(); break;
            case kClosePhrases:
            case kClosePhrasesLow: closePhrases(kPhraseShown); break;
            case kPhrasesToggle:
                // Asks the panel itself and not the toggle's value, so it also opens correctly
                // after SendPhrase has switched the panel off.
                if (!InputShown(phrasePanel))
                {
                    // The start must be set each time, because the panel may still stand where it
                    // was last shown.
                    Place(phrasePanel, phrasePanelHiddenPos);
                    MoveToShow2(phrasePanel, kPhraseShown.x, kPhraseShown.y, kPhraseShown.z);
                }
                else
                    closePhrases(kPhraseCloseFrom);
                break;
            case kPhrase: SendPhrase(item); break;
            case kShowLevel: ShowLevel(rules->viewLevel); break;
            // On moves the chat panel to the low position, off to the high one. Place does not
            // check its object, so the panel must exist.
            case kChatSlide: Place(chatPanel, Flip(item) ? kChatLow : kChatHigh); break;
            case kCloseResult: rules->HideRoundOverPanel(); break;
            case kRulesToggle: InputShow(rulesPanel, Flip(item)); break;
            case kEffectsSwitch:
            {
                // Kept as it reads: the all-mute switch takes the inverse of the effects switch.
                Ref<GameSound> sound = GameSound::get_Instance();
                const bool muted = sound->get_EffectsMuted();
                sound->SetAllMuted(!muted);
                rules->effectsMutedCopy = muted ? 1 : 0;
                GameUtil::SetItemVisual(item, InputText(muted ? kEffectsMutedSprite : kEffectsUnmutedSprite), nullptr, false, nullptr);
                break;
            }
            case kMusicSwitch:
            {
                Ref<GameSound> sound = GameSound::get_Instance();
                sound->SetMusicMuted(!sound->get_MusicMuted());
                // The state is read again after the switch, so the picture shows what is in force
                // now.
                GameUtil::SetItemVisual(item, InputText(sound->get_MusicMuted() ? kMusicMutedSprite : kMusicUnmutedSprite), nullptr, false, nullptr);
                break;
            }
            case kCloseRules:
                // The button's value goes off along with the panel. If it stayed on, its next flip
                // would turn it off instead of on.
                SetToggle(ruleTabButton, false);
                InputShow(rulesPanel, false);
                break;
            default: break;
        }
    }
}
