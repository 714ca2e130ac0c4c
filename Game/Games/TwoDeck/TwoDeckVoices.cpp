// The 108-card rules' play voices: the line that announces a play, chosen from the jokers, a
// run of pairs, the kind of lead, a trump on another group's lead or cards off the led group.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::twodeck
{
    namespace
    {
        Ref<System::String> VoiceText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        constexpr int32_t kRunEffect = 1;    // ShowPlayEffect(1, 0)
        constexpr int32_t kTrumpEffect = 1;  // ShowPlayEffect(0, 1)
    }

    void TwoDeckRules::PlayCardsVoice(int32_t n, const CardList& pairs, const CardList& neighbours, int32_t actorView)
    {
        // actorView counts from 0 and PlayerAtView from 1. Without a player at that view the play
        // stays silent, and a lead group is not saved either.
        const Ref<PlayerInfo> speaker = PlayerAtView(actorView + 1);
        if (speaker.Get() == nullptr)
            return;
        const CardList& played = record.actorCards;
        const int32_t a = played.count;
        const Ref<TwoDeckTableView> view = get_View108();
        auto say = [&](Ref<System::String> line) { PlayLine(VoiceName(texts::kPlayVoicePrefix, speaker->Attr5, line)); };
        auto sayText = [&](const char* line) { say(VoiceText(line)); };
        auto sayTrumpOnLead = [&]() {
            sayText(texts::kTrumpOnLeadLine);
            view->ShowPlayEffect(0, kTrumpEffect);
        };
        // Every lead is remembered, a joker or a run of pairs too: the trick's last play
        // compares with it.
        if (n == 1)
            savedLeadGroup = record.leadGroup;
        // A single joker is tested before the lead and trump cases, so it gets its own line and no
        // trump effect, whether it leads or follows.
        if (a == 1 && played.cards->at(0).face == kBigJoker)
            return sayText(texts::kBigJokerLine);
        if (a == 1 && played.cards->at(0).face == kSmallJoker)
            return sayText(texts::kSmallJokerLine);
        // True only if the whole play is the run: 4 cards with a count of 2 match, while 6 cards
        // with a count of 2 go on to the tests below.
        if (neighbours.count > 0 && a == 2 * neighbours.count)
        {
            sayText(texts::kPairRunLine);
            view->ShowPlayEffect(kRunEffect, 0);
            return;
        }
        if (n == 1)
        {
            const int32_t group = record.leadGroup;
            auto leadLine = [&](const char* end) {
                say(System::String::Concat(VoiceText(texts::kLeadMiddle), System::ToString(group), VoiceText(end)));
            };
            // Two trumps get the trump line, paired or not. In another group a pair is named with
            // its group, and two unlike cards get the several-cards line.
            if (a == 2)
                group == kTrumpGroup ? sayText(texts::kTrumpLeadLine) : pairs.count > 0 ? leadLine(texts::kPairLeadEnd) : sayText(texts::kSeveralCardsLine);
            else if (a == 1)
                group == kTrumpGroup ? sayText(texts::kTrumpLeadLine) : leadLine(texts::kSingleLeadEnd);
            else if (a >= 3 && neighbours.count == 0)
                sayText(texts::kSeveralCardsLine);
            return;
        }
        // n is the play's place in the trick. With three players n = 3 is the last play; with four
        // it is still a play in between.
        const bool last = n == kFourPlayers || (n == kThreePlayers && playerCount == kThreePlayers);
        const bool between = !last && n >= 2 && n <= 3;
        if (!last && !between)
            return;
        // The last play is compared with the group saved at n == 1, earlier ones with the record's
        // current lead group.
        const int32_t led = last ? savedLeadGroup : record.leadGroup;
        if (a == 2)
        {
            const Card first = played.cards->at(0), second = played.cards->at(1);
            if (first.group == led && second.group == led)
                return;
            // Only a pair of trumps counts as trumping; two single trumps are announced as off the
            // lead.
            if (pairs.count == 0 || first.group != kTrumpGroup)
                return sayText(texts::kOffLeadLine);
            sayTrumpOnLead();
            return;
        }
        if (a != 1)
            return;
        const Card card = played.cards->at(0);
        if (card.group == led)
            return;
        if (card.group == kTrumpGroup)
        {
            // A single trump is announced only in between; as the trick's last card it stays
            // silent, unlike a trump pair.
            if (between)
                sayTrumpOnLead();
            return;
        }
        sayText(texts::kOffLeadLine);
    }
}
