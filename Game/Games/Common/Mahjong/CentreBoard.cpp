/*
 * Moves the pieces and markers in the middle of the table. Shuffle is a coroutine that sends
 * pieces off with tweens, and for the turning part it just sets the shaking flag, which Update
 * reads frame by frame. ShownCount fixes how many pieces take part before the first one moves, and
 * ResetPieces ends the show. The marker methods are separate from the show: SaveMarker has to run
 * before NudgeMarker so that RestoreMarker has a position to go back to.
 */
#include "Game/Games/Common/Mahjong/CentreBoard.h"

#include <iterator>

#include "Game/Common/Tween.h"
#include "Game/Session/ResumeState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Geometry.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Quaternion;
    using MorvaEngine::Vector3;

    namespace centre_board
    {
        constexpr const char* kTooManyMarkersLog = "CentreBoard: more markers than pieces to shuffle: ";

        Ref<System::String> BoardText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

        // A null array counts as length 0, so a loop over an array that was not assigned makes no
        // passes.
        template<class T>
        int32_t LengthOf(const Ref<Array<T>>& values) { return values.Get() != nullptr ? values->get_Length() : 0; }
    }
    using namespace centre_board;

    void CentreBoard::MovePieceAlongPath(int32_t index, float seconds)
    {
        // An index outside either array, or an empty path slot, returns before a tween is built.
        if (index < 0 || index >= LengthOf(pieces) || index >= LengthOf(anchors) || anchors->at(index).Get() == nullptr)
            return;
        // Four name and value pairs: the name sits in an even slot and its value in the odd slot
        // after it. A new option needs two more slots in the array.
        Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(8);
        pairs->at(0) = BoardText(Tween::kEase);
        pairs->at(1) = quorax::Box(kPathEase);
        pairs->at(2) = BoardText(Tween::kTime);
        pairs->at(3) = quorax::Box(seconds);
        pairs->at(4) = BoardText(Tween::kPath);
        pairs->at(5) = anchors->at(index)->nodes;
        pairs->at(6) = BoardText(Tween::kIsLocal);
        pairs->at(7) = quorax::Box(false);
        Tween::MoveTo(pieces->at(index)->get_gameObject(), Tween::Hash(pairs));
    }

    // The index must lie within markers, as there is no range test here. The animator is the same
    // one SelectMarker switches on and off.
    void CentreBoard::PlayMarker(int32_t index)
    {
        Ref<MorvaEngine::Component> marker = markers->at(index);
        if (!Object::op_Implicit(marker))
            return;
        Ref<MorvaEngine::Animator> animator = marker->GetComponent<MorvaEngine::Animator>();
        if (Object::op_Implicit(animator))
            animator->Play(Ref<System::String>(QuoraxStringNew(kMarkerState)));
    }

    void CentreBoard::Update()
    {
        if (!shaking)
            return;
        Ref<MorvaEngine::Transform> board = get_transform();
        // Centre, axis and angle are read once before the loop, so the pieces turn as one body
        // within a frame.
        const Vector3 centre = board->get_position();
        const Vector3 axis = board->get_forward() * -1.0f;
        // Scaling by frame time keeps the speed independent of the frame rate: a 0.02 s frame
        // turns the pieces 20 degrees, and the 1.0 s of shaking comes to about 1000 degrees.
        const float degrees = MorvaEngine::Time::get_deltaTime() * kSpinDegreesPerSecond;
        for (int32_t i = 0; i < LengthOf(pieces); ++i)
            if (Object::op_Implicit(pieces->at(i)))
                pieces->at(i)->get_transform()->RotateAround(centre, axis, degrees);
    }

    void CentreBoard::SelectMarker(int32_t index)
    {
        for (int32_t i = 0; i < LengthOf(markers); ++i)
        {
            Ref<MorvaEngine::Component> marker = markers->at(i);
            if (!Object::op_Implicit(marker))
                continue;
            Ref<MorvaEngine::Animator> highlight = marker->GetComponent<MorvaEngine::Animator>();
            // The comparison switches the old highlight off in the same pass that switches the new
            // one on, so the previous index need not be remembered.
            if (Object::op_Implicit(highlight))
                highlight->set_enabled(i == index);
        }
    }

    // There is one saved position, so a second call overwrites the first. Marker 2 must exist,
    // which means at least three entries in markers.
    void CentreBoard::SaveMarker()
    {
        const Vector3 at = markers->at(kMovableMarker)->get_transform()->get_localPosition();
        savedMarkerX = at.x;
        savedMarkerY = at.y;
        savedMarkerZ = at.z;
    }

    void CentreBoard::NudgeMarker()
    {
        Ref<ResumeState> resume = ResumeState::get_Instance();
        if (resume.Get() != nullptr && resume->isPlayback)
            return;
        Ref<MorvaEngine::Transform> marker = markers->at(kMovableMarker)->get_transform();
        // The nudge is relative and adds up: from (10, 5, 0) one call gives (40, 65, 0) and a
        // second gives (70, 125, 0).
        marker->set_localPosition(marker->get_localPosition() + Vector3(kMarkerNudge[0], kMarkerNudge[1], kMarkerNudge[2]));
    }

    // Writes the saved position itself instead of subtracting the nudge, so it undoes several
    // nudges at once and changes nothing if NudgeMarker was skipped.
    void CentreBoard::RestoreMarker()
    {
        markers->at(kMovableMarker)->get_transform()->set_localPosition(Vector3(savedMarkerX, savedMarkerY, savedMarkerZ));
    }

    void CentreBoard::ResetPieces()
    {
        // Cleared here as well as in Shuffle, because a show stopped halfway leaves the flag set
        // and Update would turn the zeroed pieces again on the next frame.
        shaking = false;
        for (int32_t i = 0; i < LengthOf(pieces); ++i)
        {
            Ref<MorvaEngine::Component> piece = pieces->at(i);
            if (!Object::op_Implicit(piece))
                continue;
            // The tween goes first; one still running would pull the piece away from zero in later
            // frames.
            Tween::Stop(piece->get_gameObject());
            piece->get_transform()->set_localRotation(Quaternion::Euler(0.0f, 0.0f, 0.0f));
            piece->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        }
    }

    // Takes the smallest of the marker count, the length of kShuffleOrder, the piece count and the
    // path count. With 6 markers, 4 pieces and 4 paths it returns 4 and logs 6.
    int32_t CentreBoard::ShownCount()
    {
        const int32_t wanted = LengthOf(markers);
        int32_t shown = wanted < static_cast<int32_t>(std::size(kShuffleOrder)) ? wanted : static_cast<int32_t>(std::size(kShuffleOrder));
        shown = shown < LengthOf(pieces) ? shown : LengthOf(pieces);
        shown = shown < LengthOf(anchors) ? shown : LengthOf(anchors);
        if (wanted > shown)
            MorvaEngine::Debug::Log(System::String::Concat(BoardText(kTooManyMarkersLog), System::ToString(wanted)));
        return shown;
    }

    Ref<System::Collections::IEnumerator> CentreBoard::Shuffle()
    {
        const int32_t count = ShownCount();
        for (int32_t i = 0; i < count; ++i)
            MovePieceAlongPath(i, kShuffleTimes[0]);
        // The wait is as long as the tweens just started, so the pieces reach the ends of their
        // paths before the turning begins.
        co_yield New<MorvaEngine::WaitForSeconds>(kShuffleTimes[0]);
        shaking = true;
        co_yield New<MorvaEngine::WaitForSeconds>(kShuffleTimes[1]);
        // Cleared before the next tweens start; otherwise Update and the tweens would both move
        // the same pieces.
        shaking = false;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<MorvaEngine::Component> piece = pieces->at(i);
            // With the order 2, 3, 0, 1, piece 0 goes to the first node of path 2 and piece 2 to
            // that of path 0; pieces 1 and 3 swap in the same way.
            Ref<ShufflePath> path = anchors->at(kShuffleOrder[i]);
            // Pieces and nodes are tested again here because objects can be destroyed during the
            // 1.5 s of waiting.
            if (!Object::op_Implicit(piece) || path.Get() == nullptr || LengthOf(path->nodes) == 0 || !Object::op_Implicit(path->nodes->at(0)))
                continue;
            piece->get_transform()->set_rotation(Quaternion::Euler(0.0f, 0.0f, 0.0f));
            Tween::MoveToPosition(piece->get_gameObject(), path->nodes->at(0)->get_position(), kShuffleTimes[0]);
        }
        co_yield New<MorvaEngine::WaitForSeconds>(kShuffleTimes[0]);
        ResetPieces();
    }
}

QUORAX_REGISTER(game::ShufflePath, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(nodes);
}

// ShownCount is not in the list: it is private and Shuffle calls it directly.
QUORAX_REGISTER(game::CentreBoard, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(markers);
    QUORAX_FIELD(pieces);
    QUORAX_FIELD(anchors);
    QUORAX_FIELD(shaking);
    QUORAX_FIELD(savedMarkerX);
    QUORAX_FIELD(savedMarkerY);
    QUORAX_FIELD(savedMarkerZ);
    QUORAX_METHOD(MovePieceAlongPath);
    QUORAX_METHOD(ResetPieces);
    QUORAX_METHOD(PlayMarker);
    QUORAX_METHOD(Shuffle);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(SelectMarker);
    QUORAX_METHOD(SaveMarker);
    QUORAX_METHOD(NudgeMarker);
    QUORAX_METHOD(RestoreMarker);
}
