// CardGame2View's played cards (the seat animation, the reveal row, the play-slot layout and
// the combo effects), the deck cards and their moves, and the delayed actions
// (CardGame2View.h).
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/Tween.h"
#include "Game/Games/CardGame2/CardGame2Rules.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using MorvaEngine::Vector3;
    using System::String;

    namespace card_game2_view_plays
    {
        // Builds a new managed string on each call, so UTF-8 constants can be passed where the
        // engine and the tween tables expect a StringRef.
        CardGame2View::StringRef ShownText(const char* utf8) { return CardGame2View::StringRef(QuoraxStringNew(utf8)); }
        // Uses the engine's own truth test rather than a pointer check, so a destroyed object
        // counts as absent just like a null one.
        bool PlaysLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
        // A null array counts as empty, which lets the loops below run over fields that were not
        // filled.
        int32_t PlaysCount(const Ref<System::Array>& array) { return array.Get() != nullptr ? array->get_Length() : 0; }

        void PlaysShow(const Ref<MorvaEngine::GameObject>& object, bool shown)
        {
            if (PlaysLive(object))
                object->SetActive(shown);
        }

        // Added to a seat animator's home place, by view position - 1.
        const Vector3 kSeatAnimOffsets[4] = { { 1.68f, 0.0f, -0.7f }, { 3.05f, 3.06f, 1.15f }, { 1.68f, 0.0f, 1.7f }, { -1.68f, 0.0f, -0.7f } };
        // Taken from a shown card's world position: its slide toward the seat.
        const Vector3 kSlideDirections[4] = { { 0.0f, 0.0f, 0.2f }, { -0.2f, 0.0f, 0.0f }, { 0.0f, 0.0f, -0.2f }, { 0.2f, 0.0f, 0.0f } };

        const Vector3 kDeckRootStart = { -31.18f, 1.69f, -11.57f };
        // Indexed by deck card, like kDealTargets, kDealTimes and kDeckCardHomes. The four tables
        // must keep four entries each, because the loops that use them stop at 4.
        const Vector3 kDeckCardStarts[4] = { { 1.36f, 3.89f, -1.75f }, { 1.105f, 3.91f, -1.736f }, { 0.85f, 3.93f, -1.716f }, { 0.595f, 3.95f, -1.693f } };
        const Vector3 kDealTargets[4] = { { 120.1f, 123.0f, -0.8f }, { 119.4f, 123.0f, -0.8f }, { 118.8f, 123.0f, -0.8f }, { 118.1f, 123.0f, -0.8f } };
        const float kDealTimes[4] = { 0.1f, 0.3f, 0.5f, 0.7f };
        // Must stay above the largest entry of kDealTimes: the last card lands at 0.7 s and the
        // bottom cards are computed 0.1 s later.
        constexpr float kDealDone = 0.8f;
        const Vector3 kDeckRootHome = { 11.1f, 2.0f, -1.76f };
        const Vector3 kDeckCardHomes[4] = { { 0.0f, 4.0f, -1.56f }, { -1.4f, 4.01f, -1.56f }, { -2.8f, 4.02f, -1.56f }, { -4.2f, 4.03f, -1.56f } };

        // One scripted move of a deck card: the tween's goal and timing, the name of the method
        // called when it completes, and a delayed action that runs on its own timer. code and
        // codeDelay are not chained to the tween, so a change to time or delay needs a matching
        // look at codeDelay.
        struct CardMove
        {
            Vector3 target;
            float time, delay;
            const char* completion;
            int32_t code;
            float codeDelay;
        };
        const CardMove kMoveA = { { 120.2f, 119.3f, 0.0f }, 0.5f, 0.01f, "OnCardMovedA", CardGame2View::kDeckHomeA, 0.5f };
        const CardMove kMoveB = { { 119.3f, 119.3f, 0.0f }, 0.01f, 0.2f, "OnCardMovedB", CardGame2View::kDeckHomeB, 0.2f };
        constexpr int32_t kMoveEase = 17;

        // The text must not be null. Callers test for an empty text first, since splitting one
        // still yields a single part.
        int32_t PlaysPartCount(const CardGame2View::StringRef& text) { return text->Split(TableRulesBase::kSeparator)->get_Length(); }

    }

    using namespace card_game2_view_plays;

    // [SECTION] Played cards
    int32_t CardGame2View::HandKindOf(int32_t n)
    {
        // The argument is the number of cards in the play. For example, 5 cards give kind 1, 6
        // give kind 2, 8 give kind 3 and 12 give kind 4. Every other count gives 0, which callers
        // take as no effect.
        if (n == 4 || n == 5)
            return 1;
        if (n == 6)
            return 2;
        if (n == 7 || n == 8)
            return 3;
        if (n >= 9 && n <= 15)
            return 4;
        return 0;
    }

    // Records the play in showCardsText and showSeat, which the other methods of this section
    // read. position is zero-based here, while PlayComboEffect takes it one-based. The cards are
    // either laid out at once or left to PollSeatAnimation, which lays them out when the seat
    // animation reaches its second mark.
    void CardGame2View::ShowPlayedCards(int32_t position, StringRef cards, StringRef kind)
    {
        if (position < 0 || position >= kSeatCount)
            return;
        // Only one seat animates at a time, so an animation still running from an earlier play is
        // switched off before the new one is chosen.
        for (int32_t i = 0; i < PlaysCount(seatAnimators); ++i)
            if (PlaysLive(seatAnimators->at(i)))
                seatAnimators->at(i)->get_gameObject()->SetActive(false);
        showCardsText = cards;
        showSeat = position;
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        // Without an animation there are no marks to wait for, so the layout has to happen here.
        if ((rules.Get() != nullptr && rules->stepFlag) || skipPlayAnimation)
        {
            LayOutShownCards();
            return;
        }
        Ref<MorvaEngine::Animator> animator = seatAnimators->at(position);
        animTarget = animator;
        animator->get_gameObject()->SetActive(true);
        // Only this kind sets the animator's parameter. For other kinds the object is activated
        // and stays in its default state.
        if (kind.Get() != nullptr && String::op_Equality(kind, ShownText(texts::kPlayedKind)))
            animator->SetInteger(playAnimHash, kPlayAnimOn);
    }

    // Turns the animation's progress into a frame number and acts once in each of two frame
    // windows: the first shows the reveal row, the second replaces it with the cards in the play
    // slots. Windows are used instead of single frames because a poll can skip frames. The two
    // done flags keep later polls in the same window from repeating the step; PlaceSeatAnimator
    // clears them.
    void CardGame2View::PollSeatAnimation()
    {
        if (String::IsNullOrEmpty(showCardsText) || showSeat < 0 || showSeat >= PlaysCount(seatAnimators))
            return;
        Ref<MorvaEngine::Animator> animator = seatAnimators->at(showSeat);
        // normalizedTime is 0.5 halfway through the clip, which gives half of kAnimFrames. It
        // keeps growing past 1 when a clip loops, so a later pass gives frames beyond kAnimFrames
        // rather than starting again at 0.
        const int32_t f = (int32_t)(animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime() * (float)kAnimFrames);
        if (f >= kFirstMarkFrom && f <= kFirstMarkTo)
        {
            if (animFirstMarkDone)
                return;
            animFirstMarkDone = true;
            SetRevealRowVisible(true);
            return;
        }
        if (f < kSecondMarkFrom || f > kSecondMarkTo || animCardsShown)
            return;
        // Set before the layout so that the kSeatAnimEnd action knows the cards are already on the
        // table and does not lay them out again.
        animCardsShown = true;
        SetRevealRowVisible(false);
        LayOutShownCards();
        animator->SetInteger(playAnimHash, 0);
        animator->get_gameObject()->SetActive(false);
        if (const int32_t kind = HandKindOf(PlaysPartCount(showCardsText)); kind != 0)
            PlayComboEffect(showSeat + 1, kind);
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        if (rules.Get() != nullptr && rules->seatTexts.Get() != nullptr)
            rules->ShowSeatCardRows(rules->seatTexts);
    }

    // Touches only the row of showSeat. When showing, mesh j takes the face of part j and meshes
    // without a part are hidden: with three cards, meshes 0 to 2 get faces and the rest go dark.
    // Parts beyond the row's length are not shown.
    void CardGame2View::SetRevealRowVisible(bool visible)
    {
        MeshRow rows[kSeatCount] = { revealRow1, revealRow2, revealRow3, revealRow4 };
        if (showSeat < 0 || showSeat >= kSeatCount)
            return;
        MeshRow row = rows[showSeat];
        const int32_t n = PlaysCount(row);
        if (!visible)
        {
            for (int32_t j = 0; j < n; ++j)
                row->at(j)->get_gameObject()->SetActive(false);
            return;
        }
        // An empty text is replaced by an empty array because Split would return one empty part,
        // and mesh 0 would then be given a face for it.
        Ref<Array<StringRef>> parts = String::IsNullOrEmpty(showCardsText) ? Array<StringRef>::New(0) : showCardsText->Split(TableRulesBase::kSeparator);
        for (int32_t j = 0; j < n; ++j)
        {
            if (j < parts->get_Length())
                CardGame2Rules::SetCardMeshFace(parts->at(j), row->at(j));
            else
                row->at(j)->get_gameObject()->SetActive(false);
        }
    }

    // Clears the two animation marks and positions the animators for the seat in showSeat, so
    // showSeat has to be set before this runs.
    void CardGame2View::PlaceSeatAnimator()
    {
        animFirstMarkDone = false;
        animCardsShown = false;
        const int32_t n = PlaysCount(seatAnimators) < PlaysCount(seatAnimHomePos) ? PlaysCount(seatAnimators) : PlaysCount(seatAnimHomePos);
        // Every animator goes back to its home first. The offset below is added to the current
        // position, so without this reset it would pile up from play to play.
        for (int32_t i = 0; i < n; ++i)
            seatAnimators->at(i)->get_transform()->set_localPosition(seatAnimHomePos->at(i));
        if (showSeat < 0 || showSeat >= n)
            return;
        TransformRef t = seatAnimators->at(showSeat)->get_transform();
        t->set_localPosition(t->get_localPosition() + kSeatAnimOffsets[showSeat]);
    }

    // Lays the cards of showCardsText into the seat's row of the play grid. The grid is one flat
    // array with playedColumns entries per seat: with 20 columns, column 3 of seat 1 is entry 23.
    // The row is first reset to its home places, then the cards are set from the first slot of the
    // centred run, given a small depth jitter and slid into place.
    void CardGame2View::LayOutShownCards()
    {
        const int32_t r = showSeat;
        if (r < 0 || r >= kSeatCount || String::IsNullOrEmpty(showCardsText))
            return;
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        if (r < PlaysCount(seatDealAnchors) && PlaysLive(seatDealAnchors->at(r)))
        {
            TransformRef anchor = seatDealAnchors->at(r)->get_transform();
            const Vector3 at = anchor->get_localPosition();
            // Height is set to a fixed value instead of being raised by an amount, so repeated
            // layouts leave the anchor at the same height.
            anchor->set_localPosition(Vector3(at.x, kAnchorLift, at.z));
        }
        Ref<Array<StringRef>> parts = showCardsText->Split(TableRulesBase::kSeparator);
        const int32_t n = parts->get_Length();
        const int32_t columns = rules->playedColumns;
        for (int32_t j = 0; j < columns; ++j)
        {
            Ref<CardMesh> slot = rules->playedCardGrid->at(r * columns + j);
            if (!PlaysLive(slot))
                continue;
            TransformRef t = slot->get_transform();
            // An earlier play left its slots jittered and slid. The home rotation and position are
            // restored so that those shifts do not add up.
            t->set_localEulerAngles(playedHomeEuler->at(r * columns + j));
            t->set_localPosition(playedHomePos->at(r * columns + j));
        }
        // More than a row's cards would start before the row: the first kRowWidth are laid.
        const int32_t shown = n < CardGame2Rules::kRowWidth ? n : CardGame2Rules::kRowWidth;
        const int32_t s = CardGame2Rules::FirstSlotInRow(CardGame2Rules::kRowWidth, shown);
        for (int32_t i = 0; i < shown; ++i)
        {
            int32_t number = 0;
            // s counts from 1 while columns count from 0: with s = 3 the first three cards go to
            // columns 2, 3 and 4.
            const int32_t column = s + i - 1;
            // A part that is not a number or falls outside the row is skipped, and the cards after
            // it keep their own columns.
            if (!System::TryParse<int32_t>(parts->at(i), number) || column < 0 || column >= columns)
                continue;
            Ref<CardMesh>& slot = rules->playedCardGrid->at(r * columns + column);
            if (!PlaysLive(slot))
                continue;
            CardGame2Rules::ShowCardFace(System::ToString(CardGame2Rules::CardFaceIndex(number) + 1), slot, i, n, true);
            TransformRef t = slot->get_transform();
            // The integer Range excludes its upper bound, so d is -1, 0 or 1 and the card moves
            // back, stays or moves forward by kDepthJitter.
            const int32_t d = MorvaEngine::Random::Range(-1, 2);
            Vector3 at = t->get_localPosition();
            at.z += (float)d * kDepthJitter;
            t->set_localPosition(at);
            // The world position is read after the jitter is written, so the slide's goal includes
            // it. The direction is subtracted: seat 0's 0.2 in z moves the card by -0.2.
            Tween::MoveToPosition(slot->get_gameObject(), t->get_position() - kSlideDirections[r], kSlideTime);
        }
        if (const int32_t kind = HandKindOf(n); kind != 0)
            PlayComboEffect(r + 1, kind);
    }

    // position is one-based. Kinds 1 and 2 have their own effects but share a sound, while kinds 3
    // and 4 share both. A position without an effect object still plays the sound.
    void CardGame2View::PlayComboEffect(int32_t position, int32_t kind)
    {
        const int32_t index = position - 1;
        const char* sound = "";
        ObjectArray effects;
        if (kind == 1 || kind == 2)
        {
            effects = kind == 1 ? comboEffects1 : comboEffects2;
            sound = texts::kComboSoundA;
        }
        else if (kind == 3 || kind == 4)
        {
            effects = comboEffects34;
            sound = texts::kComboSoundB;
        }
        if (effects.Get() != nullptr && index >= 0 && index < effects->get_Length())
            PlaysShow(effects->at(index), true);
        GameSound::get_Instance()->Play(ShownText(sound), GameSound::kEffectsChannel, 1.0f);
        // Only the index travels with the action, not the kind, which is why the kHideCombo case
        // hides that index in all three effect arrays.
        StartDelayedAction(kHideCombo, index, kComboHideDelay);
    }

    // [SECTION] Deck cards
    void CardGame2View::PlaceDeckCards()
    {
        deckRoot->set_localPosition(kDeckRootStart);
        // Only the first four cards have a start place, whereas the next loop gives the face to
        // every card in the array.
        for (int32_t i = 0; i < PlaysCount(deckCards) && i < 4; ++i)
            deckCards->at(i)->get_transform()->set_localPosition(kDeckCardStarts[i]);
        for (int32_t i = 0; i < PlaysCount(deckCards); ++i)
        {
            CardGame2Rules::ShowCardFace(ShownText(texts::kDeckCardFace), deckCards->at(i), 1, 1, true);
            // Hiding comes after the face is set, so the cards end up hidden whatever setting the
            // face does to their active state.
            deckCards->at(i)->get_gameObject()->SetActive(false);
        }
        PlaysShow(deckCountBadge, false);
    }

    void CardGame2View::DealDeckCards()
    {
        // All tweens start together and differ only in duration, so the cards arrive one after
        // another, at 0.1, 0.3, 0.5 and 0.7 s.
        for (int32_t i = 0; i < PlaysCount(deckCards) && i < 4; ++i)
            Tween::MoveToPosition(deckCards->at(i)->get_gameObject(), kDealTargets[i], kDealTimes[i]);
        StartDelayedAction(kBottomCards, 0, kDealDone);
    }

    namespace card_game2_view_plays
    {
        // Packs the move into the key and value table that Tween::MoveTo takes. On completion the
        // tween calls the named method on the view's game object with the card as its argument, so
        // the completion strings in kMoveA and kMoveB must match method names there.
        void MoveCard(CardGame2View& view, CardGame2View::ObjectRef object, const CardMove& move)
        {
            Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
            table->set_Item(ShownText(Tween::kPosition), quorax::Box(move.target));
            table->set_Item(ShownText(Tween::kTime), quorax::Box(move.time));
            table->set_Item(ShownText(Tween::kDelay), quorax::Box(move.delay));
            // Boxed as the enum and not as a plain integer, so the table holds a value of type
            // EaseKind.
            table->set_Item(ShownText(Tween::kEase), quorax::Box(static_cast<Tween::EaseKind>(kMoveEase)));
            table->set_Item(ShownText(Tween::kLoop), quorax::Box(Tween::LoopKind::None));
            table->set_Item(ShownText(Tween::kComplete), ShownText(move.completion));
            table->set_Item(ShownText(Tween::kCompleteTarget), view.get_gameObject());
            table->set_Item(ShownText(Tween::kCompleteArgument), object);
            view.StartDelayedAction(move.code, 0, move.codeDelay);
            Tween::MoveTo(object, table);
        }
    }

    void CardGame2View::MoveCardToA(ObjectRef object)
    {
        // The card may still be hidden from PlaceDeckCards. MoveCardToB does not do this and
        // leaves the active state as it finds it.
        if (!object->get_activeSelf())
            object->SetActive(true);
        MoveCard(*this, object, kMoveA);
    }

    void CardGame2View::MoveCardToB(ObjectRef object) { MoveCard(*this, object, kMoveB); }

    // [SECTION] Delayed actions
    void CardGame2View::StartDelayedAction(int32_t code, int32_t index, float delay) { StartCoroutine(MakeDelayedAction(code, index, delay)); }

    // Runs the action chosen by code once its delay is over. Only kHideCombo uses index. State may
    // have changed during the delay, so most cases test their objects or indexes again here.
    void CardGame2View::PerformDelayedAction(int32_t code, int32_t index)
    {
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        switch (code)
        {
            case kHideDelayed: PlaysShow(delayedHideObject, false); break;
            case kHideCombo:
                for (const ObjectArray& effects : { comboEffects1, comboEffects2, comboEffects34 })
                    if (index >= 0 && index < PlaysCount(effects))
                        PlaysShow(effects->at(index), false);
                break;
            case kChatScrollTop:
                if (PlaysLive(chatScrollRoot))
                    if (Ref<MorvaEngine::UI::Scrollbar> bar = chatScrollRoot->GetComponent<MorvaEngine::UI::Scrollbar>(); PlaysLive(bar))
                        bar->set_value(0.0f);
                break;
            case kBottomCards:
                rules->ComputeBottomCards();
                rules->bottomRevealStep = 0;
                break;
            // Both moves end in the same layout. This case needs four entries in deckCards, as the
            // loop does not consult the array's length.
            case kDeckHomeA:
            case kDeckHomeB:
                deckRoot->set_localPosition(kDeckRootHome);
                for (int32_t i = 0; i < 4; ++i)
                    deckCards->at(i)->get_transform()->set_localPosition(kDeckCardHomes[i]);
                break;
            case kSeatAnimEnd:
            {
                if (showSeat < 0 || showSeat >= PlaysCount(seatAnimators))
                    break;
                Ref<MorvaEngine::Animator> animator = seatAnimators->at(showSeat);
                if (animator->get_gameObject()->get_activeSelf())
                {
                    animator->SetInteger(playAnimHash, 0);
                    animator->get_gameObject()->SetActive(false);
                }
                if (const int32_t kind = HandKindOf(String::IsNullOrEmpty(showCardsText) ? 0 : PlaysPartCount(showCardsText)); kind != 0)
                    PlayComboEffect(showSeat + 1, kind);
                // Covers an animation whose second mark was never polled: the cards still reach
                // the table. If PollSeatAnimation already laid them out, a second layout would
                // jitter and slide them again.
                if (!animCardsShown)
                    LayOutShownCards();
                break;
            }
            default:
                // Relies on kDeckCardHome0 to kDeckCardHome3 being consecutive: kDeckCardHome0 + 2
                // moves card 2 to { -2.8, 4.02, -1.56 }. Unknown codes do nothing.
                if (code >= kDeckCardHome0 && code <= kDeckCardHome3)
                    deckCards->at(code - kDeckCardHome0)->get_transform()->set_localPosition(kDeckCardHomes[code - kDeckCardHome0]);
                break;
        }
    }
}
