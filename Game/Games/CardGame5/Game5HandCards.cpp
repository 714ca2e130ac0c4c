// Game5TableView's hand: the pool of 88 hand cards and the click that raises a group
// (Game5TableView.h).
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/HandCard.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"

namespace game::cardgame5
{
    using MorvaEngine::Vector3;

    namespace game5_hand_cards
    {
        constexpr float kScaleX = 38.0f, kScaleY = 33.5f;

        // The offset is relative to where the card is now, so moves add up and each one needs its
        // exact opposite to bring the card back.
        void Move(const Ref<HandCard>& card, Vector3 delta)
        {
            Ref<MorvaEngine::Transform> t = card->get_transform();
            t->set_localPosition(t->get_localPosition() + delta);
        }

        // Does not look at the flag itself: the caller must check that the card is down, or it
        // would rise a second step.
        void Lift(const Ref<HandCard>& card)
        {
            Move(card, Vector3(0.0f, Game5ViewNumbers::kLift, 0.0f));
            card->selected = 1;
        }

        void Lower(const Ref<HandCard>& card)
        {
            Move(card, Vector3(0.0f, -Game5ViewNumbers::kLift, 0.0f));
            card->selected = 0;
        }
    }

    using namespace game5_hand_cards;

    Vector3 Game5TableView::CardScale() { return Vector3(kScaleX, kScaleY, 1.0f); }

    // Makes only the slots; CreateHandCards fills them and takes its count from this array, so
    // this has to run first.
    void Game5TableView::AllocHandCards() { handCards = Array<ObjectRef>::New(N::kHandCards); }

    void Game5TableView::CreateHandCards()
    {
        // The slot is passed by reference, so CreateHandCard stores the new object straight into
        // the array.
        for (int32_t i = 0; i < handCards->get_Length(); ++i)
            CreateHandCard(0, i, N::kHandStep, handCardParent, 1, handCards->at(i), 0.0f);
    }

    void Game5TableView::CreateHandCard(int32_t a, int32_t b, int32_t c, Ref<MorvaEngine::Transform> parent, int32_t, ObjectRef& card, float y)
    {
        card = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(handCardPrefab));
        // The depth carries over from call to call: each card lies one step below the previous one
        // until the floor is passed, then the sequence restarts at the reset value.
        float depth = get_CardDepth() - N::kDepthStep;
        if (depth < N::kDepthFloor)
            depth = get_CardDepthReset();
        set_CardDepth(depth);
        Ref<MorvaEngine::Transform> t = card->get_transform();
        t->SetParent(parent, true);
        t->set_localScale(CardScale());
        t->set_localPosition(Vector3((float)(a + c * b), y, depth));
        // Read after the parent and the local position are set, because both decide the resulting
        // position.
        card->GetComponent<HandCard>()->homePosition = t->get_position();
        card->SetActive(false);
    }

    // A click on a raised card folds its group; a click on a lowered one raises what is missing of
    // its group and folds the other raised cards. A card's sideways offset is its index within its
    // group times the spacing, so raising and folding must count cards in the same hand order.
    void Game5TableView::OnHandCardClicked(Ref<HandCard> card)
    {
        Ref<Game5Rules> rules = Rules();
        if (PanelRegistry::IsPointerOverUi() || rules->AutoPlayOn || card->cardId == 0)
            return;
        const int32_t g = card->groupIndex;
        const float s = (float)rules->CardSpacing;
        Ref<Array<Ref<HandCard>>> hand = rules->HandCards;
        const int32_t count = hand->get_Length();
        auto spread = [s](const Ref<HandCard>& c, int32_t n) { Move(c, Vector3(s * (float)n, 0.0f, 0.0f)); };
        if (card->selected == 1)
        {
            if (card->level < 1)
                return;
            // n is the card's index in the group: with a spacing of 40 the third card moves back
            // 80, undoing its spread.
            for (int32_t i = 0, n = 0; i < count; ++i)
            {
                Ref<HandCard> c = hand->at(i);
                if (c->cardId == 0 || c->groupIndex != g)
                    continue;
                Lower(c);
                if (n > 0)
                    spread(c, -n);
                ++n;
            }
            return;
        }
        if (card->selected != 0)
            return;
        int32_t k = 0, j = 0;
        bool once = false;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<HandCard> c = hand->at(i);
            if (c->cardId == 0)
                continue;
            if (c->groupIndex == g)
            {
                if (c->selected == 0)
                {
                    Lift(c);
                    if (k > 0)
                        spread(c, k);
                }
                // Counts cards that were already up too, so a missing second card still lands one
                // step along, not on the first.
                ++k;
                continue;
            }
            if (c->selected != 1)
                continue;
            // Groups above level 3 fold at once; smaller ones may be partly raised and are
            // completed first.
            if (c->level > 3)
            {
                Lower(c);
                if (j > 0)
                    spread(c, -j);
                ++j;
            }
            else if (!once)
            {
                // Raises the group's missing cards at their own offsets, so that the last pass can
                // fold it by plain counting. If the second of three is down, it goes up to one
                // step and the pass then takes back 0, 1 and 2 steps.
                const int32_t h = c->groupIndex;
                for (int32_t m = 0, l = 0; m < count; ++m)
                {
                    Ref<HandCard> o = hand->at(m);
                    if (o->cardId == 0 || o->groupIndex != h)
                        continue;
                    if (o->selected == 0)
                    {
                        Lift(o);
                        if (l > 0)
                            spread(o, l);
                    }
                    ++l;
                }
                once = true;
            }
        }
        // No smaller group was up, and the larger ones were already lowered in the loop above.
        if (!once)
            return;
        for (int32_t i = 0, m = 0; i < count; ++i)
        {
            Ref<HandCard> c = hand->at(i);
            // Skipping group g keeps the group just raised from being folded again.
            if (c->cardId == 0 || c->selected != 1 || c->groupIndex == g)
                continue;
            Lower(c);
            if (m > 0)
                spread(c, -m);
            ++m;
        }
    }
}
