// The climbing table view's touch selection of my hand: a touched group is selected and fanned
// out, other selected groups fold back; a touched selected card lowers itself or its group.
#include "Game/Games/CardGame4/CardGame4View.h"

#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Components/Components.h"

namespace game::cardgame4
{
    using MorvaEngine::Vector3;

    namespace card_game4_view_touch
    {
        constexpr float kLift = 35.0f;
        constexpr int32_t kWholeGroup = 4;  // groups this big are lowered and folded as a whole

        // Moves the card's local position by the lift (up or down) and n fan steps along x.
        void TouchMove(const Ref<CardGame4HandCard>& card, bool up, int32_t n, int32_t spacing)
        {
            Ref<MorvaEngine::Transform> t = card->get_transform();
            const Vector3 p = t->get_localPosition();
            // The sign follows the direction, so lowering with the same n cancels the raise
            // exactly. With n = 2 and spacing 10, raising adds 20 to x and 35 to y, and lowering
            // takes both away again.
            const float x = n > 0 ? (float)(n * spacing) * (up ? 1.0f : -1.0f) : 0.0f;
            t->set_localPosition(Vector3(p.x + x, p.y + (up ? kLift : -kLift), p.z));
        }
        // Changes flag and position together. The move is relative, so a second call with the same
        // direction would shift the card twice.
        void TouchSelect(const Ref<CardGame4HandCard>& card, bool select, int32_t n, int32_t spacing)
        {
            card->selected = select ? 1 : 0;
            TouchMove(card, select, n, spacing);
        }
    }

    using namespace card_game4_view_touch;

    void CardGame4View::OnCardTouched(Ref<CardGame4HandCard> touched)
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        // Nothing moves while the pointer is over the UI or auto play is on. Empty slots and cards
        // whose selected value is neither 0 nor 1 are ignored too.
        if (PanelRegistry::IsPointerOverUi() || rules->autoPlaying || touched->cardId == 0 ||
            (touched->selected != 0 && touched->selected != 1))
            return;
        Ref<Array<Ref<CardGame4HandCard>>> cards = rules->handCards;
        const int32_t spacing = rules->groupSpacing;
        const int32_t f = touched->groupIndex;
        const int32_t g = touched->groupCount;
        auto live = [&](int32_t i) { return cards->at(i).Get() != nullptr && cards->at(i)->cardId != 0; };
        if (touched->selected == 0)
        {
            // m is the place within the touched group and l numbers the cards of big groups as
            // they are lowered.
            int32_t m = 0, l = 0;
            bool completed = false;
            for (int32_t i = 0; i < cards->get_Length(); ++i)
            {
                if (!live(i))
                    continue;
                Ref<CardGame4HandCard> c = cards->at(i);
                if (c->groupIndex == f)
                {
                    if (c->selected == 0)
                        TouchSelect(c, true, m, spacing);
                    // Counts cards that were already raised as well, so the fan step follows the
                    // place in the group. With the second of three cards already up, the other two
                    // get steps 0 and 2.
                    ++m;
                }
                else if (c->selected == 1)
                {
                    if (c->groupCount >= kWholeGroup)
                        TouchSelect(c, false, l++, spacing);
                    else if (!completed)
                    {
                        // A partly selected small group is completed first, so it folds back whole.
                        int32_t o = 0;
                        for (int32_t k = 0; k < cards->get_Length(); ++k)
                        {
                            if (!live(k) || cards->at(k)->groupIndex != c->groupIndex)
                                continue;
                            if (cards->at(k)->selected == 0)
                                TouchSelect(cards->at(k), true, o, spacing);
                            ++o;
                        }
                        // Only the first small group met is filled up. Setting this also asks for
                        // the sweep after the loop.
                        completed = true;
                    }
                }
            }
            // Needs its own pass, because filling up a group may raise cards at slots the loop has
            // already gone by. For a pair with only its second card up, the first is raised with
            // step 0, and this pass then lowers them with steps 0 and 1.
            if (completed)
            {
                int32_t h = 0;
                for (int32_t i = 0; i < cards->get_Length(); ++i)
                    if (live(i) && cards->at(i)->selected == 1 && cards->at(i)->groupIndex != f)
                        TouchSelect(cards->at(i), false, h++, spacing);
            }
            return;
        }
        if (g >= kWholeGroup)
        {
            int32_t l = 0;
            for (int32_t i = 0; i < cards->get_Length(); ++i)
                if (live(i) && cards->at(i)->groupIndex == f)
                    TouchSelect(cards->at(i), false, l++, spacing);
        }
        else if (g == 1)
            TouchSelect(touched, false, 0, spacing);
        else if (g >= 2)
        {
            // Finds the first live card of the group, then counts on to the touched card to learn
            // which fan step to take back. With the group in slots 4 to 6 and slot 5 touched, j is
            // 4 and i is 1. This relies on a group's cards lying next to each other in handCards.
            int32_t j = 0;
            while (j < cards->get_Length() && !(live(j) && cards->at(j)->groupIndex == f))
                ++j;
            int32_t i = 0;
            while (i < g && j + i < cards->get_Length() && cards->at(j + i)->cardId != touched->cardId)
                ++i;
            TouchSelect(touched, false, i, spacing);
        }
    }
}
