// The climbing table view's played hands: the throw animation and its cues, the played-card
// rows, the hand-kind and seat effects, and the delayed actions.
#include "Game/Games/CardGame4/CardGame4View.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/Tween.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame4
{
    using MorvaEngine::Vector3;

    namespace card_game4_view_play
    {
        Ref<System::String> PlayText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
        bool PlayLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
        // The array, the index and the object are all checked, so callers can pass effects that
        // were not set up and a slot that may be out of range.
        void PlayHide(const Ref<Array<Ref<MorvaEngine::GameObject>>>& objects, int32_t i)
        {
            if (objects.Get() != nullptr && i >= 0 && i < objects->get_Length() && PlayLive(objects->at(i)))
                objects->at(i)->SetActive(false);
        }
        // Splitting an empty text still gives one empty part, so PlayHand and TrackThrowAnimation
        // reject empty text before it gets this far.
        Ref<Array<Ref<System::String>>> PlayParts(const Ref<System::String>& text)
        {
            return text->Split(texts::kCardSeparator);
        }
        // Where each view slot's animator is moved from its home before a throw.
        const Vector3 kThrowOffsets[CardGame4View::kSeats] = { Vector3(1.68f, 0.0f, -0.7f), Vector3(14.4f, 0.0f, 6.7f),
                                                                Vector3(14.78f, 0.0f, 7.8f), Vector3(-12.46f, 0.0f, 6.72f),
                                                                Vector3(-13.79f, 0.0f, 5.53f) };
        // The direction each row's cards slide in from.
        const Vector3 kSlideOffsets[CardGame4View::kSeats] = { Vector3(0.0f, 0.0f, 0.2f), Vector3(-0.2f, 0.0f, 0.0f),
                                                                Vector3(-0.2f, 0.0f, 0.0f), Vector3(0.2f, 0.0f, 0.0f),
                                                                Vector3(0.2f, 0.0f, 0.0f) };
    }

    using namespace card_game4_view_play;

    // The kind depends on the number of cards alone: 5 cards give 1, 6 give 2, 8 give 3 and 9 give
    // 4. Up to three cards, or more than a row holds, give 0, which callers take as no effect.
    int32_t CardGame4View::HandKind(int32_t cards)
    {
        if (cards >= 4 && cards <= 5)
            return 1;
        if (cards == 6)
            return 2;
        if (cards >= 7 && cards <= 8)
            return 3;
        if (cards >= 9 && cards <= kRowColumns)
            return 4;
        return 0;
    }

    int32_t CardGame4View::FirstColumn(int32_t cards)
    {
        // This centres the play in its row. Five cards give 9 - (5 + 1) / 2 = 6, so they begin at
        // column 5 and end at 9. Six cards also begin at 5. One or two cards begin at column 7.
        const int32_t s = cards == kRowColumns ? 1 : cards <= 2 ? 8 : 9 - (cards + cards % 2) / 2;
        return s - 1;
    }

    // A slot outside 0 to 4 gives null, which ShowSeatCards takes as nothing to do.
    CardGame4View::MeshRow CardGame4View::ShownRow(int32_t slot)
    {
        switch (slot)
        {
            case 0: return shownCardsSeat0;
            case 1: return shownCardsSeat1;
            case 2: return shownCardsSeat2;
            case 3: return shownCardsSeat3;
            case 4: return shownCardsSeat4;
            default: return nullptr;
        }
    }

    void CardGame4View::PlayHand(int32_t viewIndex, StringRef cards, StringRef style)
    {
        if (viewIndex < 0 || viewIndex >= kSeats || System::String::IsNullOrEmpty(cards))
            return;
        // All throw animators are switched off first, because the view remembers one play at a
        // time and TrackThrowAnimation follows only the animator of shownSeat.
        for (int32_t i = 0; throwAnimators.Get() != nullptr && i < throwAnimators->get_Length(); ++i)
            if (PlayLive(throwAnimators->at(i)))
                throwAnimators->at(i)->get_gameObject()->SetActive(false);
        // Both fields must be set before the branch below. LayOutPlayedCards and
        // TrackThrowAnimation take no arguments and read the play from here.
        shownCardsText = cards;
        shownSeat = viewIndex;
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        // In these two cases the cards go straight to the table row, and no animator is started.
        if ((rules.Get() != nullptr && rules->stepFlag) || stateFlag)
        {
            LayOutPlayedCards();
            return;
        }
        Ref<MorvaEngine::Animator> animator = throwAnimators->at(viewIndex);
        throwRelay = animator;
        // An active game object is the sign that a throw is running, both for IsRowAnimating and
        // for TrackThrowAnimation. The cue flags are left as they are; PlaceThrowAnimators clears
        // them.
        animator->get_gameObject()->SetActive(true);
        if (style.Get() != nullptr && style->Equals(PlayText(texts::kPlayStyle)))
            animator->SetInteger(throwAnimParam, kThrowStart);
    }

    bool CardGame4View::IsRowAnimating(int32_t viewIndex)
    {
        if (throwAnimators.Get() == nullptr || viewIndex < 0 || viewIndex >= throwAnimators->get_Length())
            return false;
        Ref<MorvaEngine::Animator> animator = throwAnimators->at(viewIndex);
        return PlayLive(animator) && animator->get_gameObject()->get_activeSelf();
    }

    // This polls the running throw and acts on its progress. Early on, the cards appear at the
    // seat; later they are hidden there and laid on the table; at the end the animator is switched
    // off.
    void CardGame4View::TrackThrowAnimation()
    {
        if (System::String::IsNullOrEmpty(shownCardsText) || throwAnimators.Get() == nullptr || shownSeat < 0 ||
            shownSeat >= throwAnimators->get_Length())
            return;
        Ref<MorvaEngine::Animator> animator = throwAnimators->at(shownSeat);
        if (!PlayLive(animator) || !animator->get_gameObject()->get_activeSelf())
            return;  // no throw running: the end frame has been handled
        // The normalized time is 1 after one full pass, so halfway through f is half of
        // kThrowFrames. The cast drops the fraction.
        const int32_t f = (int32_t)(kThrowFrames * animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime());
        // The cues are tested as ranges because a poll can miss a single frame. The done flags
        // keep each cue from running again while the animation stays inside its range.
        if (f >= kShowFrom && f <= kShowTo)
        {
            if (!throwCue1Done)
            {
                throwCue1Done = true;
                ShowSeatCards(true);
            }
        }
        else if (f >= kLayFrom && f <= kLayTo)
        {
            if (!throwCue2Done)
            {
                throwCue2Done = true;
                // The cards at the seat are hidden before the table row is filled, so the same
                // hand is not shown in two places.
                ShowSeatCards(false);
                LayOutPlayedCards();
            }
        }
        else if (f >= kThrowEnd)
        {
            animator->SetInteger(throwAnimParam, 0);
            // Switching the object off also makes the next call return at the activity test above,
            // so this end branch runs once per throw.
            animator->get_gameObject()->SetActive(false);
            if (const int32_t kind = HandKind(PlayParts(shownCardsText)->get_Length()); kind != 0)
                PlayHandEffect(shownSeat + 1, kind);
            // If no poll fell inside the laying range, the hand is laid out here, so a slow frame
            // cannot leave the table without the cards.
            if (!throwCue2Done)
            {
                throwCue2Done = true;
                ShowSeatCards(false);
                LayOutPlayedCards();
            }
        }
    }

    void CardGame4View::LayOutPlayedCards()
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        Ref<Array<StringRef>> parts = PlayParts(shownCardsText);
        const int32_t m = parts->get_Length();
        const int32_t r = shownSeat;
        MeshRow row = rules->playedCardSlots->at(r);
        // The whole row returns to its stored pose first, including columns this play does not
        // use. Without that, the jitter and slide of earlier plays would add up.
        for (int32_t k = 0; k < kRowColumns; ++k)
        {
            Ref<MorvaEngine::Transform> t = row->at(k)->get_transform();
            t->set_localEulerAngles(playSlotEuler->at(r)->at(k));
            t->set_localPosition(playSlotPos->at(r)->at(k));
        }
        const int32_t first = FirstColumn(m);
        for (int32_t j = 0; j < m; ++j)
        {
            // Columns past the row's last are not drawn (plays hold at most 15 cards).
            if (first + j >= kRowColumns)
                break;
            Ref<CardMesh> slot = row->at(first + j);
            // The remainder brings any card id into one deck. An id of kDeckSize + 3 becomes face
            // 3, and kDeckSize itself gives 0, which is turned back into kDeckSize. Text that is
            // not a number also starts from 0.
            int32_t face = GameUtil::ParseIntOr(parts->at(j), 0) % CardGame4Rules::kDeckSize;
            if (face == 0)
                face = CardGame4Rules::kDeckSize;
            CardGame4Rules::ShowMeshCard(System::ToString(face), slot, j, m, true);
            Ref<MorvaEngine::Transform> t = slot->get_transform();
            const Vector3 p = t->get_localPosition();
            // Each card is shifted along z by a random whole number of jitter steps, so the row
            // looks slightly uneven.
            t->set_localPosition(Vector3(p.x, p.y, p.z + kJitterStep * (float)DrawRange(-1, 2)));
            const Vector3 o = kSlideOffsets[r];
            // The world position is read after the jitter, so the slide keeps it. In row 1 the x
            // offset is -0.2, so a card at x 10 gets the tween target 10.2.
            const Vector3 w = t->get_position();
            Tween::MoveToPosition(slot->get_gameObject(), Vector3(w.x - o.x, w.y - o.y, w.z - o.z), kSlideTime);
        }
        if (const int32_t kind = HandKind(m); kind != 0)
            PlayHandEffect(shownSeat + 1, kind);
    }

    void CardGame4View::ShowSeatCards(bool show)
    {
        MeshRow row = ShownRow(shownSeat);
        if (row.Get() == nullptr)
            return;
        // Hiding uses the same loop with no parts, so each mesh in the row is switched off. When
        // five cards are shown in a longer row, the first five meshes get faces and the rest are
        // hidden.
        Ref<Array<StringRef>> parts = show ? PlayParts(shownCardsText) : Ref<Array<StringRef>>();
        for (int32_t j = 0; j < row->get_Length(); ++j)
        {
            if (parts.Get() != nullptr && j < parts->get_Length())
                CardGame4Rules::ShowMeshCardById(parts->at(j), row->at(j));
            else
                row->at(j)->get_gameObject()->SetActive(false);
        }
    }

    void CardGame4View::PlaceThrowAnimators()
    {
        throwCue1Done = false;
        throwCue2Done = false;
        // All animators go back to their stored home before one is offset, so repeated throws do
        // not push an animator further and further away.
        for (int32_t i = 0; i < throwAnimators->get_Length(); ++i)
            throwAnimators->at(i)->get_transform()->set_localPosition(throwHomePos->at(i));
        if (shownSeat < 0 || shownSeat >= kSeats)
            return;
        const Vector3 home = throwHomePos->at(shownSeat);
        const Vector3 o = kThrowOffsets[shownSeat];
        // For seat 1 the offset is (14.4, 0, 6.7), so a home of (1, 0, 2) becomes (15.4, 0, 8.7).
        throwAnimators->at(shownSeat)->get_transform()->set_localPosition(Vector3(home.x + o.x, home.y + o.y, home.z + o.z));
    }

    // The seat number n starts at 1, so callers pass shownSeat + 1 and the arrays are read at n -
    // 1.
    void CardGame4View::PlayHandEffect(int32_t n, int32_t kind)
    {
        // The rank comes from the rules' current play and not from the cards on show. A rank
        // outside 0 to kTopRank stops everything here, including the timer that hides the effects.
        const int32_t rank = CardGame4Rules::get_Current()->state.play.rank;
        if (rank > kTopRank || rank < 0)
            return;
        const Objects effects[4] = { handEffects1, handEffects2, handEffects3, handEffects4 };
        if (kind >= 1 && kind <= 4)
        {
            effects[kind - 1]->at(n - 1)->SetActive(true);
            // Kinds 1 and 2 share the first clip, kinds 3 and 4 the second.
            PlayViewSound(PlayText(view_texts::kHandEffectClips[kind <= 2 ? 0 : 1]));
        }
        StartDelayedAction(kHideHandEffects, n - 1, kEffectSeconds);
    }

    void CardGame4View::HideHandEffects()
    {
        for (int32_t i = 0; i < kSeats; ++i)
        {
            PlayHide(handEffects1, i);
            PlayHide(handEffects2, i);
            PlayHide(handEffects3, i);
        }
    }

    // The first animator stands for the whole set: if it is missing, seat effects count as
    // unavailable.
    bool CardGame4View::get_SeatEffectsMissing() { return seatEffectAnimators.Get() == nullptr || !PlayLive(seatEffectAnimators->at(0)); }

    void CardGame4View::PlaySeatEffect(int32_t n, int32_t value)
    {
        if (get_SeatEffectsMissing())
            return;
        Ref<MorvaEngine::Animator> animator = seatEffectAnimators->at(n - 1);
        // The value is set before the animator is enabled, so it starts with the right effect. The
        // number n starts at 1 here, while the stop action below uses a slot that starts at 0.
        animator->SetInteger(seatEffectParam, value);
        animator->set_enabled(true);
        PlayViewSound(PlayText(view_texts::kSeatEffectClip));
    }

    void CardGame4View::DisableSeatEffects()
    {
        for (int32_t i = 0; throwAnimators.Get() != nullptr && i < throwAnimators->get_Length(); ++i)
            if (PlayLive(seatEffectAnimators->at(i)))
                seatEffectAnimators->at(i)->set_enabled(false);
    }

    CardGame4View::IteratorRef CardGame4View::DelayedAction(int32_t action, int32_t slot, float seconds)
    {
        // This only builds the waiting routine and gives it a reference to the view. The wait
        // starts when StartDelayedAction passes the routine to StartCoroutine.
        return New<CardGame4Routine>(seconds, action, slot, Ref<CardGame4View>(this));
    }

    void CardGame4View::StartDelayedAction(int32_t action, int32_t slot, float seconds) { StartCoroutine(DelayedAction(action, slot, seconds)); }

    // The meaning of slot depends on the action: it is a zero-based seat for the two effect
    // actions, and the others ignore it.
    void CardGame4View::RunDelayedAction(int32_t action, int32_t slot)
    {
        switch (action)
        {
            case kShowSeatItems:
                // The phase is checked after the wait and not when the action was started, so a
                // table that has gone back to waiting keeps its seat items as they are.
                if (CardGame4Rules::get_Current()->state.phase != CardGame4Rules::kWaiting)
                    seatList->ShowAll(true);
                break;
            case kHideTimedObject:
                if (PlayLive(timedHideObject))
                    timedHideObject->SetActive(false);
                break;
            case kHideHandEffects:
                // All four kinds are cleared at this seat, because the slot does not tell which
                // kind was shown.
                for (const Objects& effects : { handEffects1, handEffects2, handEffects3, handEffects4 })
                    PlayHide(effects, slot);
                break;
            case kStopSeatEffect:
                seatEffectAnimators->at(slot)->set_enabled(false);
                seatEffectAnimators->at(slot)->SetInteger(seatEffectParam, 0);
                break;
            case kScrollChat:
                // The scroll object and its scrollbar component are tested separately, since
                // either may be gone by the time the delay ends.
                if (PlayLive(chatScroll))
                    if (Ref<MorvaEngine::UI::Scrollbar> bar = chatScroll->GetComponent<MorvaEngine::UI::Scrollbar>(); PlayLive(bar))
                        bar->set_value(0.0f);
                break;
            default: break;  // 2, 3 and the rest have no action
        }
    }

    void CardGame4View::PlayViewSound(StringRef clip) { GameSound::get_Instance()->Play(clip, GameSound::kEffectsChannel, 1.0f); }

    // For whole numbers the upper bound is excluded, so the call with -1 and 2 gives -1, 0 or 1.
    int32_t CardGame4View::DrawRange(int32_t from, int32_t to) { return MorvaEngine::Random::Range(from, to); }
}
