// Game5TableView's plays: the seat's play animation, the cards laid on the seat's row of
// slots, the grade effects and sounds, the face-up rows and the seat markers
// (Game5TableView.h).
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameSound.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/Tween.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Math/Random.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame5
{
    using System::String;
    using MorvaEngine::Vector3;

    using StringRef = Ref<String>;

    namespace game5_play_view
    {
        StringRef T(const char* text) { return StringRef(QuoraxStringNew(text)); }

        void SetActive(const Ref<MorvaEngine::GameObject>& object, bool on)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(on);
        }

        // The playing seat's animation object is moved by this much after it is put home.
        const Vector3 kPlayOffsets[Game5ViewNumbers::kSeats] = {
            { 1.68f, 0.0f, -0.7f }, { 14.4f, 0.0f, 6.7f }, { 14.78f, 0.0f, 7.8f }, { -12.46f, 0.0f, 6.72f }, { -13.79f, 0.0f, 5.53f },
        };
        // A laid card slides this much away from its slot (subtracted) in kSlideTime.
        const Vector3 kSlides[Game5ViewNumbers::kSeats] = {
            { 0.0f, 0.0f, 0.2f }, { -0.2f, 0.0f, 0.0f }, { -0.2f, 0.0f, 0.0f }, { 0.2f, 0.0f, 0.0f }, { 0.2f, 0.0f, 0.0f },
        };
        constexpr float kSlideTime = 0.2f;
        constexpr float kDepthJitter = 0.02f;
        // The draw is -1, 0 or 1, so with kDepthJitter a card moves by -0.02, 0 or 0.02 in depth.
        constexpr int32_t kJitterLow = -1, kJitterHigh = 2;  // high exclusive
        // Animation frames at which CheckPlayAnimation acts. Frames 12 to 15 lie between the
        // windows, and nothing happens there.
        constexpr int32_t kEarlyFrom = 1, kEarlyTo = 11, kLayoutFrom = 16, kLayoutTo = 18, kEndFrom = 19;
        constexpr int32_t kMinGraded = 4, kMaxGraded = 15;
        constexpr int32_t kHighestGradedRank = 17;
        constexpr float kGradeSeconds = 2.0f;

        int32_t CardCount(const StringRef& text) { return text->Split(texts::kSeparatorChar)->get_Length(); }

        // Gives 1 to kDeckSize; a multiple of the deck size is the last card, not 0, because
        // ShowPlayedCard subtracts 1.
        int32_t CardFace(const StringRef& text)
        {
            const int32_t v = System::Parse<int32_t>(text) % Game5Rules::kDeckSize;
            return v == 0 ? Game5Rules::kDeckSize : v;
        }
    }

    using namespace game5_play_view;

    // Sizes 4 and 5 give grade 1, 6 gives 2, 7 and 8 give 3, and 9 to 15 give 4. Any other size
    // gives 0, which means no effect.
    int32_t Game5TableView::PlayGrade(int32_t count)
    {
        if (count < kMinGraded || count > kMaxGraded)
            return 0;
        return count <= 5 ? 1 : count == 6 ? 2 : count <= 8 ? 3 : 4;
    }

    Ref<Array<Game5TableView::ObjectRow>> Game5TableView::GradeRows()
    {
        Ref<Array<ObjectRow>> rows = Array<ObjectRow>::New(4);
        rows->at(0) = gradeEffects1;
        rows->at(1) = gradeEffects2;
        rows->at(2) = gradeEffects3;
        rows->at(3) = gradeEffects4;
        return rows;
    }

    // Starts a play for a zero-based view seat. From then on playText marks the play as running:
    // CheckPlayAnimation lays the cards and clears the text at the end. Empty text returns before
    // anything is changed, so a play already running goes on.
    void Game5TableView::ShowPlay(int32_t seat, StringRef cardText, StringRef modeText)
    {
        if (seat < 0 || seat >= N::kSeats || String::IsNullOrEmpty(cardText))
            return;
        // All seats' objects are hidden first, as the earlier play may have been at another seat.
        for (int32_t i = 0; i < playAnimObjects->get_Length(); ++i)
            SetActive(playAnimObjects->at(i)->get_gameObject(), false);
        playText = cardText;
        playSeat = seat;
        if (Rules()->stepFlag || viewMode)
        {
            LayoutPlayedCards();
            // Laid out at once: there is no animation to end the play.
            playText = nullptr;
            return;
        }
        Ref<MorvaEngine::Animator> animator = playAnimObjects->at(seat);
        animationRelay = animator;
        animator->get_gameObject()->SetActive(true);
        if (String::op_Equality(modeText, T(texts::kPlayMode)))
            animator->SetInteger(playAnimHash, N::kPlayAnimStart);
    }

    // Reads the animator's progress once per call, so it has to be called repeatedly while a play
    // runs. The layout flag keeps the cards from being laid twice. ResetPlayAnimPositions clears
    // it; if it is still set from an earlier play, the new cards are not laid.
    void Game5TableView::CheckPlayAnimation()
    {
        if (String::IsNullOrEmpty(playText))
            return;
        Ref<MorvaEngine::Animator> animator = playAnimObjects->at(playSeat);
        const float frame = animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime() * (float)N::kFramesPerUnit;
        // The cast cuts off the fraction, so 18.9 still counts as frame 18.
        const int32_t a = (int32_t)frame;
        if (a >= kEarlyFrom && a <= kEarlyTo)
        {
            earlyStepDone = true;
        }
        else if (a >= kLayoutFrom && a <= kLayoutTo)
        {
            if (!layoutStepDone)
            {
                layoutStepDone = true;
                LayoutPlayedCards();
            }
        }
        else if (a >= kEndFrom)
        {
            animator->SetInteger(playAnimHash, 0);
            animator->get_gameObject()->SetActive(false);
            const int32_t grade = PlayGrade(CardCount(playText));
            if (grade > 0)
                ShowPlayGrade(playSeat + 1, grade);
            // Calls may be too far apart to hit frames 16 to 18, so the end makes up for a missed
            // layout.
            if (!layoutStepDone)
                LayoutPlayedCards();
            // Cleared last, because the card count and the layout above still read it.
            playText = nullptr;
        }
    }

    void Game5TableView::LayoutPlayedCards()
    {
        Ref<Game5Rules> rules = Rules();
        Ref<Array<StringRef>> cards = playText->Split(texts::kSeparatorChar);
        const int32_t c = cards->get_Length();
        MeshRow row = rules->SlotGrid->at(playSeat);
        // The slide and jitter of an earlier play leave the slots off their places. Putting the
        // whole row home first keeps those shifts from adding up.
        for (int32_t i = 0; i < N::kRowColumns && i < row->get_Length(); ++i)
            if (Ref<CardMesh> slot = row->at(i); MorvaEngine::Object::op_Implicit(slot))
            {
                slot->get_transform()->set_localEulerAngles(playedSlotAngles->at(playSeat)->at(i));
                slot->get_transform()->set_localPosition(playedSlotHome->at(playSeat)->at(i));
            }
        int32_t seatIndex = -1;
        // Finds the seat shown at playSeat by trying each one. SeatToView is compared with a
        // number counted from 1, hence the + 1.
        for (int32_t j = 1; j <= N::kSeats; ++j)
            if (rules->SeatToView(j) == playSeat + 1)
            {
                seatIndex = j - 1;
                break;
            }
        const int32_t start = Game5Rules::PlayStartColumn(c);
        // Cards that would run past the end of the row are not shown.
        for (int32_t k = 0; k < c && start + k < row->get_Length(); ++k)
        {
            Ref<CardMesh> slot = row->at(start + k);
            rules->ShowPlayedCard(System::ToString(CardFace(cards->at(k))), slot, k, c, true, seatIndex);
            Ref<MorvaEngine::Transform> t = slot->get_transform();
            const float r = (float)MorvaEngine::Random::Range(kJitterLow, kJitterHigh);
            t->set_localPosition(t->get_localPosition() + Vector3(0.0f, 0.0f, kDepthJitter * r));
            // The target is read after the jitter, so the slide keeps the new depth. For playSeat
            // 1, subtracting -0.2 moves the card by 0.2 along x.
            Tween::MoveToPosition(slot->get_gameObject(), t->get_position() - kSlides[playSeat], kSlideTime);
        }
        const int32_t grade = PlayGrade(c);
        // The effect is left out once all but one player are out, for example at OutCount 3 with
        // four players.
        if (rules->State.OutCount < rules->State.PlayerCount - 1 && grade > 0)
            ShowPlayGrade(playSeat + 1, grade);
    }

    // seatNumber counts from 1. Grades 1 and 2 share one sound, 3 and 4 the other. A MyPlay rank
    // above 17 stops the effect and the sound alike.
    void Game5TableView::ShowPlayGrade(int32_t seatNumber, int32_t grade)
    {
        if (Rules()->State.MyPlay.Rank > kHighestGradedRank)
            return;
        const char* suffix = "";
        if (grade >= 1 && grade <= 4)
        {
            GradeRows()->at(grade - 1)->at(seatNumber - 1)->SetActive(true);
            suffix = grade <= 2 ? texts::kGradeSoundA : texts::kGradeSoundB;
        }
        GameSound::get_Instance()->Play(String::Concat(T(texts::kGradeSoundPrefix), T(suffix)), GameSound::kEffectsChannel, 1.0f);
        StartCoroutine(DelayedAction((int32_t)Game5Delay::HideGrades, seatNumber - 1, kGradeSeconds));
    }

    // Puts the objects home before moving the playing seat's one; without that the offset would
    // add up from play to play. For playSeat 0 the object ends at its home plus (1.68, 0, -0.7).
    // Clearing the flags readies CheckPlayAnimation for the next play.
    void Game5TableView::ResetPlayAnimPositions()
    {
        earlyStepDone = layoutStepDone = false;
        for (int32_t i = 0; playAnimObjects.Get() != nullptr && i < playAnimObjects->get_Length() && i < playAnimHome->get_Length(); ++i)
            playAnimObjects->at(i)->get_transform()->set_localPosition(playAnimHome->at(i));
        if (playSeat >= 0 && playSeat < N::kSeats && playAnimObjects.Get() != nullptr && playSeat < playAnimObjects->get_Length())
        {
            Ref<MorvaEngine::Transform> t = playAnimObjects->at(playSeat)->get_transform();
            t->set_localPosition(t->get_localPosition() + kPlayOffsets[playSeat]);
        }
    }

    void Game5TableView::ShowSeatCards(bool show)
    {
        if (playSeat < 0 || playSeat >= N::kSeats)
            return;
        MeshRow row = seatCardRows->at(playSeat);
        // Without playText there are no cards, so c is 0 and the loop hides the whole row, just as
        // when show is false. This is also the case once CheckPlayAnimation has ended the play.
        Ref<Array<StringRef>> cards = show && playText.Get() != nullptr ? playText->Split(texts::kSeparatorChar) : Ref<Array<StringRef>>();
        const int32_t c = cards.Get() != nullptr ? cards->get_Length() : 0;
        for (int32_t i = 0; i < row->get_Length(); ++i)
        {
            if (i < c)
                Game5Rules::ShowCardFace(cards->at(i), row->at(i));
            else
                row->at(i)->get_gameObject()->SetActive(false);
        }
    }

    void Game5TableView::HideGradeEffects()
    {
        Ref<Array<ObjectRow>> rows = GradeRows();
        for (int32_t g = 0; g < 3; ++g)
            for (int32_t s = 0; rows->at(g).Get() != nullptr && s < rows->at(g)->get_Length(); ++s)
                SetActive(rows->at(g)->at(s), false);
    }

    void Game5TableView::PlaySeatAnim(int32_t seatNumber, int32_t value)
    {
        if (!MorvaEngine::Object::op_Implicit(seatMarkerAnimators->at(0)))
            return;
        Ref<MorvaEngine::Animator> animator = seatMarkerAnimators->at(seatNumber - 1);
        animator->SetInteger(seatMarkerHash, value);
        // StopSeatAnims switches this animator off, so it has to be enabled again here.
        animator->set_enabled(true);
    }

    void Game5TableView::StopSeatAnims()
    {
        // Only the animators are disabled; the marker objects themselves are not hidden.
        for (int32_t i = 0; playAnimObjects.Get() != nullptr && i < playAnimObjects->get_Length() && i < seatMarkerAnimators->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(seatMarkerAnimators->at(i)))
                seatMarkerAnimators->at(i)->set_enabled(false);
    }

    void Game5TableView::ShowSeatFlags()
    {
        for (int32_t i = 0; seatFlags.Get() != nullptr && i < seatFlags->get_Length(); ++i)
            SetActive(seatFlags->at(i), true);
    }

    void Game5TableView::ClearTableItemAnim()
    {
        if (tableItems.Get() != nullptr)
            tableItems->SetAnimInt(0, seatAnimHash, 0);
    }

    void Game5TableView::ResetAllAnims()
    {
        ResetSeatAnims();
        ClearTableItemAnim();
    }
}
