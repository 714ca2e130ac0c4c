// [SECTION] WildCardTableView: the announcements at a seat and the quick-chat phrases.
#include "Game/Games/Landlord/WildCardTableView.h"

#include <iterator>

#include "Game/Session/GameBase.h"
#include "Game/Common/Panels/EffectPanel.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/LandlordTexts.h"
#include "Game/Games/Landlord/TableMessage.h"
#include "Game/Games/Landlord/WildCardController.h"
#include "Game/Games/Landlord/WildComboPanel.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/SeatPanel.h"
#include "Game/UI/TablePanel.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::landlord
{
    using System::String;

    namespace
    {
        // Announce indexes both text tables with the kind, once it has ruled out negative kinds
        // and those from kFirstValueKind up. A new kind below that bound without its word or
        // bubble stops the build here instead of reading past the table.
        static_assert(std::size(texts::kKindWords) == WildCardTableView::kFirstValueKind);
        static_assert(std::size(texts::kKindBubbles) == WildCardTableView::kFirstValueKind);

        Ref<String> AnnounceText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        Ref<String> Join(std::initializer_list<Ref<String>> parts)
        {
            Ref<String> joined = String::Empty();
            for (const Ref<String>& part : parts)
                joined = String::Concat(joined, part);
            return joined;
        }
        // A null list counts as empty, so callers need no test of their own.
        int32_t CountOf(const Ref<CardList>& cards) { return cards.Get() != nullptr ? cards->size : 0; }

        // The rank word of a played card (its rank, not the weight it stands for).
        Ref<String> RankWord(int32_t rank)
        {
            switch (rank)
            {
                case kAceRank: return AnnounceText(texts::kAceWord);
                case kTwoRank: return AnnounceText(texts::kTwoWord);
                case CardDealer::kSmallJoker: return AnnounceText(texts::kSmallJokerWord);
                case CardDealer::kBigJoker: return AnnounceText(texts::kBigJokerWord);
                // Ranks count from zero, so the spoken number is one higher: rank 6 gives 7,
                // followed by the suffix.
                default: return String::Concat(System::ToString(rank + 1), AnnounceText(texts::kRankSuffix));
            }
        }
    }

    // The part of a clip path that depends on the panel's option. Without a panel or an option
    // text it is empty, and the path is joined without it.
    Ref<String> WildCardTableView::VoicePrefix()
    {
        Ref<TablePanel> panel = get_Table()->tablePanel;
        return MorvaEngine::Object::op_Implicit(panel) && panel->optionText.Get() != nullptr ? panel->optionText : String::Empty();
    }

    // Looks up the player at the seat for the number that selects the voice. A seat without a
    // record is logged and gets 0, so the announcement still goes on.
    int32_t WildCardTableView::AvatarKindAt(int32_t seat)
    {
        Ref<PlayerInfo> record = RequestApi::get_Instance()->FindPlayerByUserId(GameBase::GetPlayerIdAt(seat));
        if (record.Get() != nullptr)
            return record->AvatarKind;
        LevelLog::Info(String::Concat(AnnounceText(texts::kNoRecordLog), System::ToString(seat)));
        return 0;
    }

    // Turns an action at a seat into a bubble, a voice clip and effects. Plays go to AnnouncePlay;
    // kinds from kFirstValueKind up carry a number in the kind itself; the kinds between are
    // looked up in the text tables. The message may be null, which matters for the call value and
    // the level.
    void WildCardTableView::Announce(Ref<PlayerHand> player, Ref<String> prefix, int32_t kind, Ref<TableMessage> m)
    {
        if (player.Get() == nullptr)
            return;
        Ref<WildCardController> table = get_Table();
        const int32_t seat = player->Seat;
        // Common start of the clip names below: folder, prefix, separator, avatar kind. Each
        // branch appends its own word.
        const Ref<String> voice = Join({ AnnounceText(texts::kVoiceFolder), prefix, AnnounceText(texts::kVoiceSeparator), System::ToString(AvatarKindAt(seat)) });
        Ref<EffectPanel> effects = table->effectPanel;
        // Tested before the range checks, so a play does not depend on where its kind lies among
        // the others.
        if (kind == kPlayKind)
            return AnnouncePlay(player, voice);
        if (kind < 0)
            return;
        if (kind >= kFirstValueKind)
        {
            // The first value kind stands for 1 and the next for 2: kFirstValueKind + 2 shows 3.
            // The clip name below uses the same number.
            ShowBubble(String::Concat(System::ToString(kind - (kFirstValueKind - 1)), AnnounceText(texts::kKindBubbleSuffix)), seat);
            // A null message or a level of 0 leaves the info label as it was.
            if (m.Get() != nullptr && m->level != 0)
                SetInfo(System::ToString(m->level));
            PlayEffect(Join({ voice, AnnounceText(texts::kVoiceSeparator), System::ToString(kind - (kFirstValueKind - 1)), AnnounceText(texts::kValueSuffix) }));
            return;
        }
        const Ref<String> word = String::Concat(voice, AnnounceText(texts::kKindWords[kind]));
        // The pass shows its bubble in its own case, after the call effect and the clip, so it is
        // left out here to avoid showing it twice.
        if (kind != kPassKind)
            ShowBubble(AnnounceText(texts::kKindBubbles[kind]), seat);
        switch (kind)
        {
            case kNoCallKind:
                effects->ShowCall(kNoCallKind);
                PlayEffect(word);
                break;
            case kCallKind:
            {
                // The called value follows the first '-' of the message text.
                Ref<String> text = m.Get() != nullptr && m->text.Get() != nullptr ? m->text->ToString() : String::Empty();
                // For "a-3-b" the dash is found at 1, the split gives a, 3 and b, and the value is
                // 3. The dash test must come first, as it ensures that a second part exists.
                const int32_t dash = text->IndexOf(kWildSeparator);
                Ref<Array<Ref<String>>> parts = text->Split(kWildSeparator);
                int32_t value = 0;
                // Without a readable number the bubble already shown stays, but the notice, the
                // call effect and the clip are left out.
                if (dash < 0 || !System::TryParse<int32_t>(parts->at(1), value))
                    return;
                ShowNotice(texts::kSharedNotice);
                effects->ShowCall(value);
                PlayEffect(word);
                break;
            }
            case kPassKind:
                effects->ShowCall(kPassCall);
                PlayEffect(word);
                ShowBubble(AnnounceText(texts::kKindBubbles[kind]), seat);
                break;
            case kAnswerYesKind:
                PlayEffect(word);
                ShowNotice(texts::kSharedNotice);
                break;
            case kRobKind: PlayEffect(word); break;
            default: break;  // kAnswerNoKind: the bubble alone
        }
    }

    // Announces first how many cards the player has left, then what was played. Both can happen in
    // one call: the last card gives the out-of-cards clip and the clip of the play itself.
    void WildCardTableView::AnnouncePlay(Ref<PlayerHand> player, Ref<String> voice)
    {
        Ref<EffectPanel> effects = get_Table()->effectPanel;
        const int32_t left = CountOf(player->Cards);
        // The count is shown from kCountBubbleLimit downwards; a larger hand shows no bubble.
        if (left <= kCountBubbleLimit)
        {
            Ref<String> bubble = left > 0 ? Join({ AnnounceText(texts::kCountBubbleA), System::ToString(left), AnnounceText(texts::kCountBubbleB) })
                                          : AnnounceText(texts::kOutOfCardsBubble);
            ShowBubble(bubble, player->Seat);
            if (left == 0)
                PlayEffect(String::Concat(voice, AnnounceText(texts::kOutOfCardsWord)));
        }
        const int32_t c = CountOf(player->PlayedCards);
        // With nothing played there is no first card to read, so the method must stop before
        // ItemAt.
        if (c == 0)
            return;
        Ref<Card> first = ItemAt(player->PlayedCards, 0);
        // Judged by the weight of the first card alone, while the spoken rank comes from
        // OriginalValue. A wild card therefore is named by its own rank and not by what it
        // replaces.
        const bool joker = first->Value > kJokerFloor;
        const Ref<String> rank = RankWord(first->OriginalValue);
        // The plain rank is the fallback for a combination type that the switch does not handle.
        Ref<String> w = rank;
        switch (player->ComboType)
        {
            case kBomb:
                // Two or four cards led by a joker count as a rocket. Leaving the case here keeps
                // the bomb's word, notice and flash from replacing it.
                if ((c == 4 || c == 2) && joker)
                {
                    w = AnnounceText(texts::kRocketWord);
                    effects->Flash(2, kFlashSeconds);
                    ShowNotice(texts::kRocketNotice);
                    break;
                }
                w = AnnounceText(texts::kBombWord);
                // On a table of LandlordRules::kSeats players each bomb brings the notice; on the
                // four-player table a bomb needs more than four cards. A four-card bomb is thus
                // noticed on the first and not on the second.
                if (playerCount == LandlordRules::kSeats || (c > 4 && playerCount == FourPlayerLandlordRules::kSeats))
                    ShowNotice(texts::kSharedNotice);
                effects->Flash(4, kFlashSeconds);
                break;
            case kSingleOrStraight:
                // One type covers singles and straights, told apart by the card count. A joker's
                // word is complete in itself, so it goes without the prefix of a single.
                if (c == 1)
                    w = first->OriginalValue == CardDealer::kSmallJoker || first->OriginalValue == CardDealer::kBigJoker
                            ? rank
                            : String::Concat(AnnounceText(texts::kSinglePrefix), rank);
                else
                {
                    w = AnnounceText(texts::kStraightWord);
                    effects->Flash(0, kFlashSeconds);
                }
                break;
            case kPairs:
                // Two cards are one pair and more are a run of pairs. The run has one common word,
                // whatever its ranks.
                if (c == 2)
                    w = !joker ? String::Concat(AnnounceText(texts::kPairPrefix), rank) : AnnounceText(texts::kJokerPairWord);
                else
                {
                    w = AnnounceText(texts::kPairRunWord);
                    effects->Flash(1, kFlashSeconds);
                }
                break;
            case kTriples: w = AnnounceText(texts::kTripleWord); break;
            // Four cards are a triple with one; any other count takes the word for a triple with
            // two.
            case kTripleWith: w = AnnounceText(c == 4 ? texts::kTripleOneWord : texts::kTripleTwoWord); break;
            case kFourWithTwo: w = AnnounceText(texts::kFourTwoWord); break;
            case kTriplesWithWings:
                w = AnnounceText(texts::kPlaneWord);
                effects->Flash(3, kFlashSeconds);
                break;
            default: break;
        }
        PlayEffect(Join({ voice, AnnounceText(texts::kVoiceSeparator), w, AnnounceText(texts::kClipSuffix) }));
    }

    // [SECTION] Quick chat
    void WildCardTableView::OnPhrase(Ref<System::Object> source, int32_t value)
    {
        (void)value;
        // The notice carries a general object; anything but a string is ignored.
        if (Ref<String> text = As<String>(source); text.Get() != nullptr)
            OnPhraseText(text);
    }

    void WildCardTableView::OnPhraseText(Ref<String> text)
    {
        LevelLog::Info(String::Concat(AnnounceText(texts::kPhraseLog), text));
        // phrase#kind/seat/name, read from the right: the phrase is a peer's free text and may
        // hold '#' and '/' itself.
        const int32_t mark = text->LastIndexOf(u'#');
        if (mark < 0)
            return;
        // For "hi#there#k/x/2/Bob" the phrase is "hi#there" and the trailer splits into k, x, 2
        // and Bob.
        Ref<String> phrase = text->Substring(0, mark);
        Ref<Array<Ref<String>>> trailer = text->Substring(mark + 1)->Split(u'/');
        const int32_t n = trailer->get_Length();
        int32_t seat = 0;
        // The seat is the last part but one, so three parts are the least that can hold kind, seat
        // and name. A trailer that is shorter or has no number there is dropped.
        if (n < 3 || !System::TryParse<int32_t>(trailer->at(n - 2), seat))
            return;
        Ref<String> name = trailer->at(n - 1);
        Ref<String> kind = trailer->at(0);
        // Puts back a kind that itself holds slashes: in the example above parts 0 and 1 become
        // "k/x". With exactly three parts the loop does not run.
        for (int32_t i = 1; i < n - 2; ++i)
            kind = Join({ kind, AnnounceText("/"), trailer->at(i) });
        Ref<TablePanel> panel = get_Table()->tablePanel;
        Ref<String> shown = phrase;
        // For this kind the phrase is an index into the panel's phrases and not the text to show.
        // Other kinds make no sound or bubble; their text goes to the log and the chat as it is.
        if (String::op_Equality(kind, WildComboPanel::GetWeightName(kTwoWeight)))
        {
            int32_t index = -1;
            // The order matters: the panel must be there and the index read before the lookup.
            // TryGetValue puts the found phrase into shown; an unknown index ends the method
            // before any chat line.
            if (!MorvaEngine::Object::op_Implicit(panel) || !System::TryParse<int32_t>(phrase, index) || index < 0 ||
                !panel->phrases->TryGetValue(index, shown))
                return;
            PlayEffect(Join({ AnnounceText(texts::kPhraseFolder), VoicePrefix(), AnnounceText(texts::kVoiceSeparator), System::ToString(AvatarKindAt(seat)),
                              AnnounceText(texts::kPhraseSeparator), System::ToString(index), AnnounceText(texts::kClipSuffix) }));
            ShowBubble(shown, seat);
        }
        LevelLog::Info(Join({ AnnounceText(texts::kPhraseNameLog), name, AnnounceText(" "), shown }));
        if (MorvaEngine::Object::op_Implicit(panel))
            panel->AddChatLine(Join({ AnnounceText(texts::kChatLineA), name, AnnounceText(texts::kChatLineB), shown }));
    }
}
