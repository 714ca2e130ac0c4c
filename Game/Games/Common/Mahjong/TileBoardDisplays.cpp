/*
 * Drives the table's small displays: the countdown clock, the three-digit counter, the seat lights
 * and markers, two effect animators, the wall break marker and the tile pointer. Digits are drawn
 * by swapping textures on materials, one material per digit. The clock keeps its state in
 * clockSeconds and clockTickTime: StartClock sets them, ClockTick lowers the seconds as real time
 * passes, and both go through DrawClock. The break marker works from a saved rest pose, so
 * SaveBreakMarkerPose must come before it is moved or reset. Sounds go through the table's
 * TableSound and are skipped when there is none.
 */
#include "Game/Games/Common/Mahjong/TileBoard.h"

#include <algorithm>

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;
    using System::String;

    namespace
    {
        constexpr int32_t kUnits = 10;
        constexpr int32_t kTens = 100;
        constexpr int32_t kWarningSeconds = 3;
        constexpr float kSecond = 1.0f;
        constexpr float kQuarterTurn = 90.0f;
        // Two neighbouring wall indices share one stack, so the break marker moves on by one tile
        // width for every two indices.
        constexpr int32_t kTilesPerStack = 2;
        // A local position far to the side, used to take the pointer out of view without
        // deactivating it.
        const Vector3 kPointerParked { 100.0f, 0.0f, 0.0f };
        const Vector3 kPointerBelow { 0.0f, -0.18f, 0.0f };

        Ref<String> BoardText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        // The digit is used directly as the index into the texture set, so callers must pass one
        // that the set holds.
        void SetDigit(Ref<MorvaEngine::Material> material, Ref<DigitSet> digits, Ref<String> property, int32_t digit)
        {
            material->SetTexture(property, digits->digits->at(digit));
        }

        void EnableAll(Ref<Array<Ref<MorvaEngine::Renderer>>> renderers, bool on)
        {
            for (int32_t i = 0; i < renderers->get_Length(); ++i)
                renderers->at(i)->set_enabled(on);
        }

        // Has to be called repeatedly, as it only looks at the animator's present state on layer
        // 0. The object is switched off once that state is the given end state and has played
        // through at least once, which is a normalized time of 1 or more. A missing or already
        // hidden animator is ignored.
        void HideAtEndState(Ref<MorvaEngine::Animator> animator, int32_t endState)
        {
            if (!Object::op_Implicit(animator) || !animator->get_gameObject()->get_activeSelf())
                return;
            MorvaEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
            if (info.get_fullPathHash() == endState && info.get_normalizedTime() >= 1.0f)
                animator->get_gameObject()->SetActive(false);
        }
    }

    // [SECTION] Clock

    void TileBoard::ResetClockTextures()
    {
        if (clockDigits.Get() == nullptr)
            return;
        // Only the pictures go back to 0; clockSeconds is not touched, so a running countdown
        // draws its real value at the next tick.
        for (int32_t i = 0; i < clockMaterials->get_Length(); ++i)
            SetDigit(clockMaterials->at(i), clockDigits, textureProperty, 0);
    }

    // Starts a countdown, or, when given kKeepClockSeconds, redraws the present one without
    // changing its seconds, its visibility or its warning. The tick time is renewed in both cases,
    // so the next second is counted from this call.
    void TileBoard::StartClock(int32_t milliseconds, bool quiet)
    {
        clockTickTime = MorvaEngine::Time::get_realtimeSinceStartup();
        if (milliseconds != kKeepClockSeconds)
        {
            // Whole seconds only, with the rest dropped: 12500 ms starts the clock at 12.
            clockSeconds = milliseconds / 1000;
            claimSeconds = clockSeconds;
            clockWarnArmed = true;  // one warning per countdown
            SetClockVisible(true);
        }
        DrawClock(quiet);
    }

    // Switches the renderers and leaves the object active, while SetClockActive switches the whole
    // object. DrawClock needs both to be on before it makes a sound.
    void TileBoard::SetClockVisible(bool on)
    {
        clockVisible = on;
        EnableAll(clockRenderers, on);
    }

    void TileBoard::SetClockActive(bool on) { clockObject->SetActive(on); }

    // Meant to be called often; it acts at most once per second of real time and stops by itself
    // at 0. Real time is used, so a changed time scale doesn't slow the countdown.
    void TileBoard::ClockTick()
    {
        const float now = MorvaEngine::Time::get_realtimeSinceStartup();
        if (clockSeconds < 1 || now - clockTickTime < kSecond)
            return;
        clockSeconds = std::max(clockSeconds - 1, 0);
        // The next second is measured from now and not from when this one was due. After a long
        // stall the clock therefore drops by one second, not by several at once.
        clockTickTime = now;
        DrawClock(false);
    }

    // Draws the seconds as two digits and, in the last kWarningSeconds, gives the warning and the
    // tick sound. A quiet call draws only, and leaves the warning armed for a later tick.
    void TileBoard::DrawClock(bool quiet)
    {
        if (clockDigits.Get() == nullptr)
            return;
        const int32_t count = clockDigits->digits->get_Length();
        // Both digits must be valid indices into the texture set. With ten textures, 0 to 99 can
        // be drawn: 75 gives 7 and 5, while 100 gives a tens digit of 10 and is logged instead.
        if (clockSeconds < 0 || clockSeconds / kUnits >= count || clockSeconds % kUnits >= count)
        {
            LevelLog::Error(String::Concat(BoardText(board_texts::kClockRangeLog), System::ToString(clockSeconds)));
            return;
        }
        SetDigit(clockMaterials->at(0), clockDigits, textureProperty, clockSeconds / kUnits);
        SetDigit(clockMaterials->at(1), clockDigits, textureProperty, clockSeconds % kUnits);
        if (clockSeconds > kWarningSeconds || quiet)
            return;
        if (!clockObject->get_activeSelf() || !clockVisible)
            return;
        // The flag drops before the callback runs, so a callback that leads back here doesn't fire
        // the warning again. The tick sound below isn't tied to the flag and plays for each second
        // from 3 down to 0.
        if (clockWarnArmed)
        {
            clockWarnArmed = false;
            if (onClockWarning.Get() != nullptr)
                onClockWarning->Invoke();
        }
        PlayBoardEffect(board_texts::kClockTickSound);
    }

    void TileBoard::PlayBoardEffect(const char* name)
    {
        Ref<TableSound> sound = get_Table()->GetSound();
        if (sound.Get() != nullptr)
            sound->PlayEffect(BoardText(name));
    }

    // [SECTION] Counter

    void TileBoard::SetCounter(int32_t value)
    {
        if (value != counterValue)
        {
            DrawCounter(value);
            if (value == kTensionCount)
            {
                // The counter comes with every server event: a board not yet set on its
                // table's scene draws it and skips the music rather than stop the event.
                Ref<MahjongTable> table = Object::op_Implicit(scene) ? scene->table : Ref<MahjongTable>();
                Ref<TableSound> sound = Object::op_Implicit(table) ? table->GetSound() : Ref<TableSound>();
                if (!Object::op_Implicit(table))
                    LevelLog::Error(BoardText(board_texts::kCounterNoTableLog));
                else if (sound.Get() != nullptr)
                    sound->PlayMusic(TableSound::kTensionTrack);
            }
        }
        // Stored even when the table was missing, so the same value coming again won't retry the
        // music.
        counterValue = value;
    }

    void TileBoard::DrawCounter(int32_t value)
    {
        // Shown modulo 1000: the remaining-tile counts the table passes stay below.
        const int32_t shown = ((value % 1000) + 1000) % 1000;
        if (counterDigits.Get() == nullptr)
            return;
        SetDigit(counterMaterials->at(0), counterDigits, textureProperty, shown / kTens);
        SetDigit(counterMaterials->at(1), counterDigits, textureProperty, (shown % kTens) / kUnits);
        SetDigit(counterMaterials->at(2), counterDigits, textureProperty, shown % kUnits);
    }

    // [SECTION] Lights and markers

    void TileBoard::LightSeat(int32_t seat)
    {
        for (int32_t i = 0; i < kSeatCount; ++i)
            directionLights->at(i)->set_material(i == seat ? lightLit : lightNormal);
        // A change of turn arms the clock warning again, even if StartClock is then called with
        // kKeepClockSeconds, which doesn't arm it.
        clockWarnArmed = true;
    }

    void TileBoard::ResetLights()
    {
        for (int32_t i = 0; i < kSeatCount; ++i)
            directionLights->at(i)->set_material(lightNormal);
    }

    void TileBoard::SetSeatMarkers(int32_t mySeat)
    {
        Ref<Array<Ref<PieceGroupSet>>> seats = get_Seats();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
        {
            // The marker shows a seat's place relative to mySeat, not its table index. The same
            // number picks the material, so seatMarkerMaterials must be in order of relative seat.
            const int32_t relative = SeatUtil::SeatOffset(i, mySeat);
            seats->at(i)->relativeSeat = static_cast<uint8_t>(relative);
            seatMarkers->at(i)->set_material(seatMarkerMaterials->at(relative));
        }
    }

    void TileBoard::SetExtraRenderers(bool on) { EnableAll(extraRenderers, on); }

    // [SECTION] Effect animators

    void TileBoard::ShowEffectA() { effectAnimA->get_gameObject()->SetActive(true); }

    void TileBoard::ShowEffectB()
    {
        PlayBoardEffect(board_texts::kEffectBSound);
        effectAnimB->get_gameObject()->SetActive(true);
    }

    void TileBoard::HideEffectAWhenDone() { HideAtEndState(effectAnimA, effectEndA); }

    void TileBoard::HideEffectBWhenDone() { HideAtEndState(effectAnimB, effectEndB); }

    // [SECTION] Break marker and pointer

    void TileBoard::SaveBreakMarkerPose()
    {
        Ref<MorvaEngine::Transform> marker = breakMarker->get_transform();
        breakMarkerRestPosition = marker->get_localPosition();
        breakMarkerRestRotation = marker->get_localRotation();
    }

    // Restores both position and rotation. TurnBreakMarker adds to the rotation the marker already
    // has, so without this step between two placements the turns would add up.
    void TileBoard::ResetBreakMarker()
    {
        Ref<MorvaEngine::Transform> marker = breakMarker->get_transform();
        marker->set_localPosition(breakMarkerRestPosition);
        marker->set_localRotation(breakMarkerRestRotation);
    }

    // Moves the marker along its side of the wall. With 34 tiles per side, w = 40 is tile 6 of its
    // side, so the marker goes 3 tile widths from its rest position. The sum starts from the saved
    // position, so repeated calls don't add up.
    void TileBoard::MoveBreakMarker(int32_t w)
    {
        const int32_t perSide = SeatUtil::TilesPerSide();
        const int32_t along = perSide == 0 ? 0 : w % perSide;
        const float step = SeatUtil::get_tileWidth() * static_cast<float>(along / kTilesPerStack);
        breakMarker->get_transform()->set_localPosition(breakMarkerRestPosition + Vector3(step, 0.0f, 0.0f));
    }

    // Swings the marker round the parent's up axis by a quarter turn for each full side in w. With
    // 34 tiles per side, w = 40 is side 1 and gives 90 degrees; w = 136 gives 360, the same place
    // as side 0.
    void TileBoard::TurnBreakMarker(int32_t w)
    {
        const int32_t perSide = SeatUtil::TilesPerSide();
        const int32_t side = perSide == 0 ? 0 : w / perSide;
        Ref<MorvaEngine::Transform> marker = breakMarker->get_transform();
        Ref<MorvaEngine::Transform> parent = marker->get_parent();
        const Vector3 origin = parent->get_position();
        const Vector3 up = parent->get_up();
        // The point on the parent's axis level with the marker. For a parent at the origin with up
        // (0, 1, 0) and a marker at (3, 2, 5) it is (0, 2, 0).
        const Vector3 point = origin + Vector3::Project(marker->get_position() - origin, up);
        marker->RotateAround(point, up, static_cast<float>(side) * kQuarterTurn);
    }

    TileBoard::Routine TileBoard::PlaceBreakMarker(int32_t w)
    {
        // Move comes before turn: the move writes a local position measured from the rest pose,
        // which would undo a turn made earlier. Done this way round, the turn carries the shifted
        // marker to its side.
        MoveBreakMarker(w);
        TurnBreakMarker(w);
        get_Table()->OnBreakMarkerPhase(true);
        co_return;
    }

    // Puts the pointer just below the target in world space. It isn't made a child, so it stays
    // behind if the target moves. A null target is the way to hide it.
    void TileBoard::PointAt(Ref<MorvaEngine::Transform> target)
    {
        if (!Object::op_Implicit(target))
        {
            pointer->set_localPosition(kPointerParked);
            return;
        }
        pointer->set_position(target->get_position() + kPointerBelow);
    }

    void TileBoard::PointAtLastDiscard()
    {
        const int32_t seat = round->get_ActPosition();
        const int32_t count = round->get_SeatTiles()->at(seat)->tableTiles->get_Count();
        // A board rebuilt on an event whose acting seat threw nothing yet (a return to the
        // table on a seat's draw) has no discard to point at.
        Ref<PieceGroup> discards = GroupAt(seat, kDiscards);
        // The second test covers more recorded discards than the group has pieces, which would
        // make the index below run past the list.
        if (count == 0 || count > discards->pieces->get_Count())
        {
            PointAt(nullptr);
            return;
        }
        PointAt(discards->pieces->get_Item(count - 1)->get_transform());
    }
}
