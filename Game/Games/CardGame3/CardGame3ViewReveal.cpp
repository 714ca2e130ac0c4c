// CardGame3View's hand reveal, value signs and dice stages (CardGame3View.h).
#include "Game/Common/GameText.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using cardgame3::CardGame3Rules;
    namespace texts = cardgame3::texts;

    namespace card_game3_reveal
    {
        // Progress of one hand's peek, kept in the rules' handFlags at hand - 1. PollPeek moves it
        // forward one step at a time, so each step's work is done once.
        enum HandStep : int32_t
        {
            kNothingDone = 0,
            kCardsShown = 1,
            kFifthTurned = 2,
        };
        // Hands are numbered from 1, and hand 5 is the banker's, with its own peek fields instead
        // of a slot in the peek arrays.
        constexpr int32_t kBankerHand = 5, kPeekCards = 4, kAllCards = 5;
        // Positions in a hand's face card array. The fifth card has two objects, one before and
        // one after it is turned, and the mark follows them.
        constexpr int32_t kFifthCard = 4, kTurnedCard = 5, kFifthMark = 6;
        // Scales for FrameOf, not real frame counts of the animator. A poll that compares with its
        // own scale waits for normalized time 1.
        constexpr int32_t kPeekFrames = 60, kEndFrames = 50, kBankerEndFrames = 170;
        // Measured on the 60 frame scale: the A style shows at 0.5 of the animation, while the B
        // style below does so at 24, which is 0.4.
        constexpr int32_t kShowA = 30, kTurnA = 38, kFinishA = 58;
        constexpr int32_t kShowB = 24, kTurnB = 30, kFinishB = 53;
        constexpr int32_t kDiceFacesFrom = 40;
        // Values up to 7 are low, 8 and 9 are middle, and 10 is top.
        constexpr int32_t kLowSignTop = 7, kMidSignTop = 9, kTopValue = 10;
        constexpr int32_t kSignLow = 1, kSignMid = 3, kSignTop = 5;       // the sign's parameter when shown
        constexpr int32_t kAnimLow = 2, kAnimMid = 4, kAnimTop = 6;       // the rules' sign animation
        constexpr int32_t kDiceStages = 3, kDiceTriggerValue = 1;
        constexpr int32_t kFirstDice = 0;

        bool RevealLive(Ref<MorvaEngine::Object> object) { return MorvaEngine::Object::op_Implicit(object); }

        void RevealShow(Ref<MorvaEngine::GameObject> object, bool visible)
        {
            if (RevealLive(object))
                object->SetActive(visible);
        }

        // The holder is told which animator plays, then the animation restarts when its
        // object comes back.
        void Restart(CardGame3View& view, Ref<MorvaEngine::GameObject> object, Ref<MorvaEngine::Animator> animator)
        {
            // The holder changes even if the object turns out not to be live.
            if (RevealLive(animator))
                view.animatorHolder = animator;
            if (!RevealLive(object))
                return;
            // An object that is already active must go off first, because switching it on alone
            // would change nothing.
            object->SetActive(false);
            object->SetActive(true);
        }

        // Layer 0's normalized time times the frame count, truncated.
        int32_t FrameOf(Ref<MorvaEngine::Animator> animator, int32_t frames)
        {
            // A missing animator counts as frame 0, so the polls that wait for an end keep
            // waiting.
            if (!RevealLive(animator))
                return 0;
            // Normalized time 0.64 on the 60 scale gives 38.4 and so frame 38. Nothing limits the
            // result to the scale, so callers compare with >= for the end.
            return (int32_t)(animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime() * (float)frames);
        }

        template<class T> Ref<T> RevealAt(Ref<Array<Ref<T>>> list, int32_t index)
        {
            // A null array or an index out of range gives nullptr, which RevealLive and RevealShow
            // accept. Callers can therefore pass optional arrays straight in.
            return list.Get() != nullptr && index >= 0 && index < list->get_Length() ? list->at(index) : nullptr;
        }

        // Index into resultSignPrefabs: 7 gives 0, 8 and 9 give 1, 10 gives 2.
        int32_t SignPrefabOf(int32_t value) { return value <= kLowSignTop ? 0 : value <= kMidSignTop ? 1 : 2; }

        Ref<CardGame3Rules> Rules() { return CardGame3Rules::get_Current(); }
    }

    using namespace card_game3_reveal;

    CardGame3View::Objects CardGame3View::FaceCardsOf(int32_t hand, bool styleB)
    {
        // The tables are built on each call, so they hold the arrays that the view's fields refer
        // to now.
        Objects a[kAllCards] = { faceCards1, faceCards2, faceCards3, faceCards4, faceCards5 };
        Objects b[kAllCards] = { peekCards1, peekCards2, peekCards3, peekCards4, peekCards5 };
        if (hand < 1 || hand > kAllCards)
            return nullptr;
        return styleB ? b[hand - 1] : a[hand - 1];
    }

    void CardGame3View::RevealActiveHand()
    {
        Ref<CardGame3Rules> rules = Rules();
        if (rules.Get() == nullptr || activeHand < 1 || activeHand > kPositionCount)
            return;
        // The value is stored before the reveal because it also picks the style: above 0 uses B, 0
        // or less uses A.
        handValues->at(activeHand - 1) = rules->GetHandBull(nullptr, activeHand);
        RevealHand(handValues->at(activeHand - 1) > 0);
    }

    void CardGame3View::RevealHand(bool styleB)
    {
        Ref<CardGame3Rules> rules = Rules();
        const int32_t h = activeHand;
        if (rules.Get() == nullptr || h < 1 || h > kPositionCount)
            return;
        if (h == kBankerHand)
        {
            // The banker's five cards show at once, with no separate turn of the fifth.
            Restart(*this, styleB ? peekObjectB5 : peekObjectA5, styleB ? peekAnimB5 : peekAnimA5);
            rules->ShowHandCards(h, false);
            ShowHandFaces(h, kAllCards, styleB);
        }
        else
        {
            Ref<MorvaEngine::GameObject> peek = RevealAt(styleB ? peekObjectsB : peekObjectsA, h - 1);
            Ref<MorvaEngine::Animator> animator = RevealAt(styleB ? peekAnimsB : peekAnimsA, h - 1);
            // The animator may be missing from the cache but present on the peek object. PollPeek
            // fetches it then, so the hand still counts as animated.
            const bool animated = RevealLive(animator) || (RevealLive(peek) && RevealLive(peek->GetComponent<MorvaEngine::Animator>()));
            Restart(*this, peek, animator);
            if (RevealLive(animator))
                animator->set_speed(1.0f);
            rules->ShowHandCards(h, false);
            if (animated)
            {
                // Four faces show now and the fifth card stays in its unturned state. PollPeek
                // turns it when the animation gets there.
                ShowHandFaces(h, kPeekCards, styleB);
                ShowFifthCard(h, false, styleB);
            }
            else
            {
                // No peek animation to turn the fifth card later: the whole hand shows now.
                ShowHandFaces(h, kAllCards, styleB);
                ShowFifthCard(h, true, styleB);
                // Marks the show and turn steps as done, so PollPeek does not repeat them for this
                // hand.
                rules->handFlags->at(h - 1) = kFifthTurned;
            }
        }
        if (resultSigns.Get() == nullptr)
            resultSigns = Array<Ref<MorvaEngine::GameObject>>::New(kPositionCount);
        // A live sign is kept, so a hand gets no second one. In that case the value is not read
        // again here either.
        if (RevealLive(resultSigns->at(h - 1)))
            return;
        // Read before the prefab is chosen, since the prefab depends on it.
        handValues->at(h - 1) = rules->GetHandBull(nullptr, h);
        Ref<MorvaEngine::GameObject> prefab = RevealAt(resultSignPrefabs, SignPrefabOf(handValues->at(h - 1)));
        Ref<MorvaEngine::Transform> anchor = RevealAt(resultSignAnchors, h - 1);
        if (!RevealLive(prefab) || !RevealLive(anchor))
            return;
        Ref<MorvaEngine::GameObject> sign = As<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
        if (!RevealLive(sign))
            return;
        resultSigns->at(h - 1) = sign;
        sign->get_transform()->SetParent(anchor, false);
        // The sign is put exactly on the anchor at local scale 1, whatever offset and scale the
        // prefab came with.
        sign->get_transform()->set_position(anchor->get_position());
        sign->get_transform()->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        // Kept for ShowResultSign and SetSignAnimation, which set the sign's parameter through it.
        resultSignAnims->at(h - 1) = sign->GetComponent<MorvaEngine::Animator>();
    }

    void CardGame3View::ShowHandFaces(int32_t hand, int32_t count, bool styleB)
    {
        Ref<CardGame3Rules> rules = Rules();
        Objects cards = FaceCardsOf(hand, styleB);
        if (rules.Get() == nullptr || cards.Get() == nullptr)
            return;
        // Runs before the card values are read, so the faces show the hand as it stands after
        // arranging.
        rules->ArrangeHand(hand);
        // A count of at most 5 keeps the loop off indexes 5 and 6, which hold the turned card and
        // the mark.
        for (int32_t i = 0; i < count && i < cards->get_Length(); ++i)
            rules->ShowCardCell(System::ToString(rules->handCardValues->at(hand - 1)->at(i)), cards->at(i));
    }

    void CardGame3View::ShowFifthCard(int32_t hand, bool turned, bool styleB)
    {
        Ref<CardGame3Rules> rules = Rules();
        // The banker's hand is left out, as RevealHand shows it whole.
        if (rules.Get() == nullptr || hand < 1 || hand >= kBankerHand)
            return;
        Objects cards = FaceCardsOf(hand, styleB);
        if (turned)
        {
            // The unturned object goes off and the value is drawn on the turned one. The other
            // branch puts the unturned object back, and the mark is hidden either way.
            RevealShow(RevealAt(cards, kFifthCard), false);
            rules->ShowCardOnMesh(System::ToString(rules->handCardValues->at(hand - 1)->at(kFifthCard)), RevealAt(cards, kTurnedCard));
        }
        else
        {
            RevealShow(RevealAt(cards, kFifthCard), true);
            RevealShow(RevealAt(cards, kTurnedCard), false);
        }
        RevealShow(RevealAt(cards, kFifthMark), false);
    }

    void CardGame3View::ResetHandCards()
    {
        // The values are cleared even without rules. Resetting the card meshes needs them.
        for (int32_t i = 0; i < kPositionCount; ++i)
            handValues->at(i) = 0;
        Ref<CardGame3Rules> rules = Rules();
        if (rules.Get() == nullptr)
            return;
        // Hands 1 to 4 get a face-down fifth card in both styles, because the style of the next
        // reveal depends on a value not yet known.
        for (int32_t hand = 1; hand < kBankerHand; ++hand)
            for (bool styleB : { false, true })
                rules->ShowCardOnMesh(System::ToString(CardGame3Rules::kFaceDown), RevealAt(FaceCardsOf(hand, styleB), kFifthCard));
    }

    void CardGame3View::ShowResultSign()
    {
        Ref<CardGame3Rules> rules = Rules();
        const int32_t h = activeHand;
        if (rules.Get() == nullptr || h < 1 || h > kPositionCount)
            return;
        Ref<MorvaEngine::GameObject> sign = RevealAt(resultSigns, h - 1);
        if (!RevealLive(sign))
            return;
        // The label is optional: a sign without that child still plays its animation.
        if (Ref<MorvaEngine::Transform> label = sign->get_transform()->Find(game::Text(texts::kSignLabelChild)); RevealLive(label))
            rules->SetNumberSprite(label->get_gameObject(), handValues->at(h - 1));
        Ref<MorvaEngine::Animator> animator = RevealAt(resultSignAnims, h - 1);
        // Comes before SetInteger, so the parameter is set on the animator after its object has
        // been switched off and on.
        Restart(*this, sign, animator);
        const int32_t value = handValues->at(h - 1);
        // Value 6 sets 1, value 8 sets 3 and value 10 sets 5. A value above 10 leaves the
        // parameter as it is.
        if (RevealLive(animator) && value <= kTopValue)
            animator->SetInteger(signParamHash, value <= kLowSignTop ? kSignLow : value <= kMidSignTop ? kSignMid : kSignTop);
    }

    void CardGame3View::SetSignAnimation(int32_t index)
    {
        // index counts from 0, unlike the hand numbers used elsewhere.
        if (index < 0 || index >= kPositionCount)
            return;
        Ref<MorvaEngine::Animator> animator = RevealAt(resultSignAnims, index);
        // Entry 0 must be live too, whichever hand is asked for.
        if (!RevealLive(RevealAt(resultSignAnims, 0)) || !RevealLive(animator))
            return;
        const int32_t value = handValues->at(index);
        // The same bands as in ShowResultSign but one higher: 6 sets 2, 8 sets 4 and 10 sets 6.
        // Negative values are ignored here.
        if (value >= 0 && value <= kTopValue)
            animator->SetInteger(signParamHash, value <= kLowSignTop ? kAnimLow : value <= kMidSignTop ? kAnimMid : kAnimTop);
    }

    void CardGame3View::FinishHand(int32_t hand, bool flag)
    {
        if (!flag || hand < 1 || hand > kPositionCount)
            return;
        if (Ref<CardGame3Rules> rules = Rules(); rules.Get() != nullptr)
            rules->ShowHandValue(hand, 0, 1);
    }

    namespace card_game3_reveal
    {
        // The peek object hidden, the value shown and the cards laid out by value.
        void Finish(CardGame3View& view, Ref<CardGame3Rules> rules, Ref<MorvaEngine::GameObject> peek, int32_t h)
        {
            RevealShow(peek, false);
            rules->ShowHandValue(h, 0, 1);
            rules->LayOutHand(h, view.handValues->at(h - 1));
        }

        // Last step of a reveal: the hand's cards come back and the sign plays. ShowResultSign
        // works on the view's activeHand and not on h, so callers must pass the active hand.
        void Tail(CardGame3View& view, Ref<CardGame3Rules> rules, int32_t h)
        {
            rules->ShowHandCards(h, true);
            view.ShowResultSign();
        }

        // Thresholds on the kPeekFrames scale, expected in rising order.
        struct PeekFrames
        {
            int32_t show, turn, finish;
        };

        // Meant to be called repeatedly while hands 1 to 4 peek. It compares the animation's
        // progress with the thresholds and does the work that has come due.
        void PollPeek(CardGame3View& view, bool styleB, PeekFrames frames)
        {
            Ref<CardGame3Rules> rules = Rules();
            const int32_t h = view.activeHand;
            if (rules.Get() == nullptr || h < 1 || h >= kBankerHand)
                return;
            // A reference, so an array created below and the animators found for it stay in the
            // view for later polls.
            Ref<Array<Ref<MorvaEngine::Animator>>>& cache = styleB ? view.peekAnimsB : view.peekAnimsA;
            Ref<Array<Ref<MorvaEngine::GameObject>>> peeks = styleB ? view.peekObjectsB : view.peekObjectsA;
            if (cache.Get() == nullptr)
                cache = Array<Ref<MorvaEngine::Animator>>::New(CardGame3View::kPeekHands);
            if (!RevealLive(cache->at(h - 1)) && RevealLive(RevealAt(peeks, h - 1)))
                cache->at(h - 1) = peeks->at(h - 1)->GetComponent<MorvaEngine::Animator>();
            const int32_t frame = FrameOf(cache->at(h - 1), kPeekFrames);
            // A reference into the rules' array, so assigning step records the progress there.
            int32_t& step = rules->handFlags->at(h - 1);
            // Separate tests rather than else branches, so a late poll catches up. A first poll at
            // frame 40 in the A style shows the cards and turns the fifth in one call, and at
            // frame 58 it finishes too.
            if (frame >= frames.show && step == kNothingDone)
            {
                view.ShowHandFaces(h, kAllCards, styleB);
                step = kCardsShown;
            }
            if (frame >= frames.turn && step == kCardsShown)
            {
                view.ShowFifthCard(h, true, styleB);
                step = kFifthTurned;
            }
            if (frame >= frames.finish)
            {
                Finish(view, rules, RevealAt(peeks, h - 1), h);
                Tail(view, rules, h);
            }
        }

        void PollBankerEnd(CardGame3View& view, Ref<MorvaEngine::Animator>& animator, Ref<MorvaEngine::GameObject> peek)
        {
            Ref<CardGame3Rules> rules = Rules();
            if (rules.Get() == nullptr)
                return;
            // The animator is passed by reference, so the one found here is stored in the view's
            // field.
            if (!RevealLive(animator) && RevealLive(peek))
                animator = peek->GetComponent<MorvaEngine::Animator>();
            // The result reaches 170 when normalized time reaches 1. With no animator the frame is
            // 0 and the banker's hand does not finish.
            if (FrameOf(animator, kBankerEndFrames) < kBankerEndFrames)
                return;
            Finish(view, rules, peek, kBankerHand);
            // Cleared after the value is shown and the cards are laid out, but before the cards
            // return and the sign plays.
            rules->viewSetValue = 0;
            Tail(view, rules, kBankerHand);
        }
    }

    void CardGame3View::PollRevealA()
    {
        // PollPeek ignores hand 5, so the banker is handled here. This path hides the peek and
        // shows cards and sign, without the value and layout steps that PollBankerEnd adds.
        if (activeHand == kBankerHand)
        {
            Ref<CardGame3Rules> rules = Rules();
            if (!RevealLive(peekAnimA5) && RevealLive(peekObjectA5))
                peekAnimA5 = peekObjectA5->GetComponent<MorvaEngine::Animator>();
            if (rules.Get() == nullptr || FrameOf(peekAnimA5, kEndFrames) < kEndFrames)
                return;
            RevealShow(peekObjectA5, false);
            Tail(*this, rules, kBankerHand);
            return;
        }
        PollPeek(*this, false, { kShowA, kTurnA, kFinishA });
    }

    // Does nothing for the banker, whose B style ends in PollRevealEndB.
    void CardGame3View::PollRevealB() { PollPeek(*this, true, { kShowB, kTurnB, kFinishB }); }

    void CardGame3View::PollRevealEndA()
    {
        if (activeHand < 1)
            return;
        if (activeHand >= kBankerHand)
        {
            // Any hand number from 5 up is set to 5, so that ShowResultSign finds the banker's
            // sign.
            activeHand = kBankerHand;
            return PollBankerEnd(*this, peekAnimA5, peekObjectA5);
        }
        Ref<MorvaEngine::Animator> animator = RevealAt(peekAnimsA, activeHand - 1);
        // For hands 1 to 4 just the cached animator is used. When it has played through, the peek
        // is hidden and the sign plays.
        if (FrameOf(animator, kEndFrames) < kEndFrames)
            return;
        RevealShow(RevealAt(peekObjectsA, activeHand - 1), false);
        ShowResultSign();
    }

    void CardGame3View::PollRevealEndB()
    {
        // Hands 1 to 4 finish their B style in PollRevealB, so this covers just the banker.
        if (activeHand < kBankerHand)
            return;
        activeHand = kBankerHand;
        PollBankerEnd(*this, peekAnimB5, peekObjectB5);
    }

    void CardGame3View::PlayDiceStage(int32_t stage)
    {
        // 0 and 1 pick the first two stages, and any other number picks the third.
        Restart(*this, stage == 0 ? diceStage1 : stage == 1 ? diceStage2 : diceStage3,
                stage == 0 ? diceStage1Anim : stage == 1 ? diceStage2Anim : diceStage3Anim);
    }

    void CardGame3View::PollDiceStage1()
    {
        // Each stage starts the next when it has played through: PollDiceStage1 leads to stage 2
        // and PollDiceStage2 to stage 3.
        if (FrameOf(diceStage1Anim, kEndFrames) < kEndFrames)
            return;
        RevealShow(diceStage1, false);
        PlayDiceStage(1);
    }

    void CardGame3View::PollDiceStage2()
    {
        if (FrameOf(diceStage2Anim, kEndFrames) < kEndFrames)
            return;
        RevealShow(diceStage2, false);
        PlayDiceStage(2);
    }

    void CardGame3View::PollDiceStage3()
    {
        const int32_t frame = FrameOf(diceStage3Anim, kEndFrames);
        // The faces appear before the animation ends: on the 50 scale, frames 40 to 49 are
        // normalized time 0.8 up to 1. Each poll in that window shows them again.
        if (frame >= kDiceFacesFrom && frame < kEndFrames)
        {
            if (Ref<CardGame3Rules> rules = Rules(); rules.Get() != nullptr)
            {
                rules->ShowDiceFaces();
                RevealShow(RevealAt(rules->diceObjects, kFirstDice), true);
            }
        }
        else if (frame >= kEndFrames)
        {
            // All three stages go off, so an earlier one that is still active does not stay on
            // screen.
            RevealShow(diceStage1, false);
            RevealShow(diceStage2, false);
            RevealShow(diceStage3, false);
        }
    }

    // Ends the sequence at stage 2 by showing the dice at once, without playing stage 3.
    void CardGame3View::EndDiceStage2()
    {
        RevealShow(diceStage2, false);
        if (Ref<CardGame3Rules> rules = Rules(); rules.Get() != nullptr)
        {
            rules->ShowDiceFaces();
            RevealShow(RevealAt(rules->diceObjects, kFirstDice), true);
        }
    }

    void CardGame3View::PlayDiceIntro(int32_t stage, int32_t unused, Ref<System::String> trigger)
    {
        (void)unused;
        // stage just has to be 0, 1 or 2. Each accepted value works on the first stage's object.
        if (stage < 0 || stage >= kDiceStages)
            return;
        if (RevealLive(diceStage1Anim))
            animatorHolder = diceStage1Anim;
        RevealShow(diceStage1, true);
        // The object is active before its parameter is set. Any other trigger text shows the stage
        // and leaves the parameter alone.
        if (RevealLive(diceStage1Anim) && System::String::op_Equality(trigger, game::Text(texts::kDiceTrigger)))
            diceStage1Anim->SetInteger(diceParamHash, kDiceTriggerValue);
    }

    void CardGame3View::SignHook()
    {
        if (activeHand < 1 || activeHand > kPositionCount || resultSigns.Get() == nullptr)
            return;
        // Looks the animator up again when the cached one is gone but the active hand's sign is
        // still live, so that SetSignAnimation can reach it.
        if (!RevealLive(resultSignAnims->at(activeHand - 1)) && RevealLive(resultSigns->at(activeHand - 1)))
            resultSignAnims->at(activeHand - 1) = resultSigns->at(activeHand - 1)->GetComponent<MorvaEngine::Animator>();
    }
}
