// AiCardGameView's plays: the throw animation and its monitors, the face-up rows, the hand
// models and the cards laid on the played rows (AiCardGameView.h).
#include "Game/Common/Tween.h"
#include "Game/Games/CardAiGame/AiCardGameRules.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardRulesParts.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Math/Random.h"
#include "Platform/ClassLibrary/String.h"

namespace game::aicard
{
    using System::String;
    using MorvaEngine::Vector3;

    namespace ai_card_view_play
    {

        // Describes one kind of throw. TrackThrow uses the frame numbers to decide when cards
        // appear and land, and MoveThrowObject uses the offsets to shift the animated object.
        struct ThrowTiming
        {
            // Frames are counted on a clip of the given length, and both ends of each window
            // belong to it. Frames between the cue and release windows trigger nothing.
            int32_t frames, cueFrom, cueTo, releaseFrom, releaseTo, endFrame;
            // Chooses whether the offset is added to the local or to the world position.
            bool local;
            bool clearAfterMove;  // kind B clears the cue flags after moving, the others first
            int32_t offsets;      // entries of order/vectors used
            // Each view index occurs at most once in the entries used, and a view that is not
            // listed is not moved. In the first two rows view 0 is missing, so its object stays in
            // place.
            int32_t applyOrder[3];
            int32_t removeOrder[3];
            Vector3 vectors[3];  // by view index
        };
        // Indexed by the ThrowKind value, so the rows must keep the order of its enumerators.
        const ThrowTiming kThrowTimings[4] = {
            { 25, 1, 9, 14, 15, 16, true, false, 2, { 2, 1 }, { 2, 1 }, { {}, { -1.68f, 0.0f, -1.88f }, { 2.5f, 0.0f, 0.636f } } },
            { 28, 1, 9, 14, 18, 20, false, true, 2, { 2, 1 }, { 2, 1 }, { {}, { -2.5f, 0.0f, -1.3f }, { 2.55f, 0.0f, 0.606f } } },
            { 30, 1, 9, 16, 18, 19, false, false, 3, { 2, 1, 0 }, { 1, 0, 2 },
              { { 1.0026f, 0.0f, -0.52f }, { -1.16f, 0.0f, -0.45f }, { 1.47f, 0.0f, 0.0f } } },
            { 40, 1, 11, 18, 19, 21, true, false, 3, { 0, 1, 2 }, { 0, 1, 2 },
              { { 5.0f, 0.0f, -1.74f }, { 0.9f, 0.0f, 1.2f }, { 1.1f, 0.0f, -4.7f } } },
        };
        constexpr float kStackBase = 3.7f, kStackStep = 0.01f, kJitterStep = 0.02f, kSlideTime = 0.2f;
        constexpr int32_t kJitterLow = -3, kJitterHigh = 4;  // high exclusive
        constexpr int32_t kUserSlots = 8;
        // LayOutPlayedCards subtracts these from a card's position to get the end of its slide, so
        // view 0 slides towards smaller z.
        const Vector3 kSlides[AiCardGameView::kSeats] = { { 0.0f, 0.0f, 0.2f }, { 0.2f, 0.0f, 0.0f }, { -0.2f, 0.0f, 0.0f } };

        int32_t HalfUp(int32_t n) { return (n + 1) / 2; }
    }

    using namespace ai_card_view_play;

    AiCardGameView::Components AiCardGameView::PlayedRow(int32_t viewIndex)
    {
        return viewIndex == 0 ? playedRowSelf : viewIndex == 1 ? playedRowNext : viewIndex == 2 ? playedRowPrev : Components();
    }

    AiCardGameView::Components AiCardGameView::ShownRow(int32_t viewIndex)
    {
        return viewIndex == 0 ? shownCardsSelf : viewIndex == 1 ? shownCardsNext : viewIndex == 2 ? shownCardsPrev : Components();
    }

    // Cards reach the table in one of two ways. With stepFlag or the view from above they are laid
    // down at once; otherwise the throw animation starts and TrackThrow lays them down at its
    // release frame.
    void AiCardGameView::PlayHand(int32_t viewIndex, StringRef cards, StringRef kind)
    {
        if (viewIndex < 0 || viewIndex >= kSeats)
            return;
        for (int32_t i = 0; throwAnimObjects.Get() != nullptr && i < throwAnimObjects->get_Length(); ++i)
            parts::SetActiveIfLive(throwAnimObjects->at(i), false);
        // Stored before anything else runs, because LayOutPlayedCards, TrackThrow and
        // MoveThrowObject take the cards and the seat from these members.
        shownCardsText = cards;
        shownSeat = viewIndex;
        if (Rules()->stepFlag || stateFlag)
            return LayOutPlayedCards();
        Ref<MorvaEngine::Animator> animator = throwAnimators->at(viewIndex);
        throwRelay = animator;
        throwAnimObjects->at(viewIndex)->SetActive(true);
        // For other kinds the throw object is left active, but the animator's parameter and the
        // hand model are not touched here.
        if (kind.Get() == nullptr || !String::op_Equality(kind, game::Text(texts::kPlayThrowKind)))
            return;
        animator->SetInteger(throwAnimParam, kThrowStart);
        Ref<PlayerInfo> player = RequestApi::get_Instance()->GetPlayerAtView(shownSeat, get_PlayerCount(), true);
        // An unknown player counts as look 0 and so gets the first hand model.
        ShowHandModel(shownSeat, player.Get() != nullptr ? player->LookCode : 0, true);
    }

    // Look 0 uses the first model and any other value the second, so never both at once. With show
    // false both are hidden whatever the look.
    void AiCardGameView::ShowHandModel(int32_t viewIndex, int32_t modelKind, bool show)
    {
        Components models = viewIndex == 0 ? seat0HandModels : viewIndex == 1 ? seat1HandModels : viewIndex == 2 ? seat2HandModels : Components();
        if (models.Get() == nullptr)
            return;
        models->at(0)->get_gameObject()->SetActive(show && modelKind == 0);
        models->at(1)->get_gameObject()->SetActive(show && modelKind != 0);
    }

    // Meant to be called repeatedly while the clip plays. The two done flags let each step run
    // once per throw although several calls fall into the same window; MoveThrowObject clears them
    // for the next throw.
    void AiCardGameView::TrackThrow(ThrowKind kind)
    {
        if (shownCardsText.Get() == nullptr || shownCardsText->get_Length() == 0)
            return;
        const ThrowTiming& t = kThrowTimings[(int32_t)kind];
        Ref<MorvaEngine::Animator> animator = throwAnimators->at(shownSeat);
        // Turns the clip's progress into a whole frame, rounding down. With 25 frames, a progress
        // of 0.25 gives 6, inside the cue window of 1 to 9, and 0.5 gives 12, between the windows.
        const int32_t f = (int32_t)(animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime() * (float)t.frames);
        if (f >= t.cueFrom && f <= t.cueTo)
        {
            if (!throwCue1Done)
            {
                throwCue1Done = true;
                ShowSeatCards(true);
            }
        }
        else if (f >= t.releaseFrom && f <= t.releaseTo)
        {
            if (!throwReleaseDone)
            {
                throwReleaseDone = true;
                ShowSeatCards(false);
                LayOutPlayedCards();
            }
        }
        else if (f >= t.endFrame)
        {
            animator->SetInteger(throwAnimParam, 0);
            throwAnimObjects->at(shownSeat)->SetActive(false);
            // At a low frame rate the calls can jump over the short release window; the cards are
            // then laid down here instead.
            if (!throwReleaseDone)
                LayOutPlayedCards();
        }
    }

    // A positive sign applies the offset and a negative one takes it back. Both calls must see the
    // same shownSeat and kind, or the object will not return to its old place.
    void AiCardGameView::MoveThrowObject(ThrowKind kind, float sign)
    {
        const ThrowTiming& t = kThrowTimings[(int32_t)kind];
        const bool apply = sign > 0.0f;
        if (apply && !t.clearAfterMove)
            throwCue1Done = throwReleaseDone = false;
        for (int32_t k = 0; k < t.offsets; ++k)
        {
            const int32_t index = apply ? t.applyOrder[k] : t.removeOrder[k];
            if (shownSeat != index)
                continue;
            Ref<MorvaEngine::Transform> moved = throwAnimObjects->at(index)->get_transform();
            // In the first row, view 1 moves by -1.68 in x and -1.88 in z with sign 1, and by the
            // opposite amounts with sign -1.
            const Vector3 offset = t.vectors[index] * sign;
            if (t.local)
                moved->set_localPosition(moved->get_localPosition() + offset);
            else
                moved->set_position(moved->get_position() + offset);
        }
        if (apply && t.clearAfterMove)
            throwCue1Done = throwReleaseDone = false;
    }

    // Gives the first slot, counted from 1, that centres the cards in the row. In 8 slots, 3 cards
    // start at 4 - 2 + 1 = 3, 5 cards at 4 - 3 + 1 = 2, and 1 or 2 cards at 4.
    int32_t AiCardGameView::StartSlot(int32_t slots, int32_t count)
    {
        if (count == slots)
            return 1;
        if (count == 1 || count == 2)
            return HalfUp(slots);
        return HalfUp(slots) - HalfUp(count) + 1;
    }

    // Returns an index from 0, hence the -1 after StartSlot: 5 cards in view 0 take slots 1 to 5.
    // In the other views 10 cards take 0 to 6 and 8 to 10, and 7 cards are shifted by one to slots
    // 1 to 7.
    int32_t AiCardGameView::PlayedSlot(int32_t viewIndex, int32_t k, int32_t n)
    {
        if (viewIndex == 0)
            return n >= kUserSlots ? k : k + StartSlot(kUserSlots, n) - 1;
        if (n >= 15)
            return k;
        if (n >= 8)
            return k < 7 ? k : k + 1;  // slot 7 stays empty
        return k + StartSlot(kUserSlots, n) - 1 + (n == 7 ? 1 : 0);
    }

    void AiCardGameView::LayOutPlayedCards()
    {
        const int32_t r = shownSeat;
        Components row = PlayedRow(r);
        if (row.Get() == nullptr)
            return;
        Vectors homes = r == 0 ? rowHomePosSelf : r == 1 ? rowHomePosNext : rowHomePosPrev;
        Vectors angles = r == 0 ? rowHomeEulerSelf : r == 1 ? rowHomeEulerNext : rowHomeEulerPrev;
        // Every slot goes back to its home first, because the last play left it raised, jittered
        // and slid. Without this the jitter and slide would add up from play to play.
        for (int32_t j = 0; j < row->get_Length(); ++j)
        {
            Ref<MorvaEngine::Transform> t = row->at(j)->get_transform();
            t->set_localPosition(homes->at(j));
            t->set_localEulerAngles(angles->at(j));
        }
        StringRef text = shownCardsText.Get() != nullptr ? shownCardsText : String::Empty();
        Ref<Array<StringRef>> parts = text->Split(texts::kSeparator);
        const int32_t n = parts->get_Length();
        Ref<AiCardGameRules> rules = Rules();
        for (int32_t k = 0; k < n; ++k)
        {
            ComponentRef slot = row->at(PlayedSlot(r, k, n));
            rules->ShowCardOnSlot(parts->at(k), slot);
            // A whole number from -3 to 3, which kJitterStep turns into a shift of at most 0.06
            // either way.
            const float d = (float)DrawRange(kJitterLow, kJitterHigh);
            Ref<MorvaEngine::Transform> t = slot->get_transform();
            const Vector3 p = t->get_localPosition();
            // Each card lies 0.01 above the one before, so overlapping cards keep their order:
            // card 5 is at 3.75.
            const float y = kStackBase + kStackStep * (float)k;
            // View 0 is jittered along z and the side views along x. The other horizontal
            // coordinate keeps its home value.
            t->set_localPosition(r == 0 ? Vector3(p.x, y, p.z + kJitterStep * d) : Vector3(p.x + kJitterStep * d, y, p.z));
            // The world position is read after the local one was set, so the slide starts from the
            // jittered, stacked place and not from the home.
            Tween::MoveToPosition(slot->get_gameObject(), t->get_position() - kSlides[r], kSlideTime);
        }
    }

    // Hiding is the same loop with a count of 0, which switches off the whole row. When showing,
    // slots beyond the last card are switched off and cards beyond the end of the row are left
    // out.
    void AiCardGameView::ShowSeatCards(bool show)
    {
        Components row = ShownRow(shownSeat);
        if (row.Get() == nullptr)
            return;
        Ref<Array<StringRef>> parts = show && shownCardsText.Get() != nullptr ? shownCardsText->Split(texts::kSeparator) : Ref<Array<StringRef>>();
        const int32_t n = parts.Get() != nullptr ? parts->get_Length() : 0;
        Ref<AiCardGameRules> rules = Rules();
        for (int32_t j = 0; j < row->get_Length(); ++j)
        {
            if (j < n)
                rules->ShowCardOnSlot(parts->at(j), row->at(j));
            else
                row->at(j)->get_gameObject()->SetActive(false);
        }
    }

    int32_t AiCardGameView::DrawRange(int32_t from, int32_t to) { return MorvaEngine::Random::Range(from, to); }
}
