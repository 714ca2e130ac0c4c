/*
 * Shows, poses and tips over the pieces of a table group. PieceView keeps a piece's value and face
 * in step and remembers its rest pose, PieceMover turns a piece about one of its lower edges over
 * time, and PieceGroup passes commands on to its lists of both. Init must run before ResetAll,
 * because it records the poses that ResetAll restores. A tip is set up once with its pivot, angle
 * and duration, and Update then carries it out in steps.
 */
#include "Game/Common/PieceGroup.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/SeatUtil.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Vector3;

    // [SECTION] PieceView

    void PieceView::SetValue(int32_t newValue)
    {
        // The comparison uses the signed byte that is kept, so 255 and -1 count as the same value.
        const int8_t stored = static_cast<int8_t>(newValue);
        if (stored == value)
            return;
        // The callback runs before the field changes: it receives the old and the new value, and
        // reading value inside it still gives the old one.
        if (onValueChanged.Get() != nullptr)
            onValueChanged->Invoke(value, newValue);
        value = stored;
        RefreshFace(newValue);
    }

    void PieceView::RefreshFace(int32_t shown)
    {
        // A negative value hides the piece, 0 shows it with the tile code it already has, and 1 or
        // more also sets the code on the mesh.
        SetVisible(shown >= 0);
        if (shown >= 1 && MorvaEngine::Object::op_Implicit(cardMesh))
            cardMesh->SetTileCode(shown);
    }

    void PieceView::SetVisible(bool visible)
    {
        // The first renderer's state stands for all of them, so the renderers of a piece must be
        // switched together; one switched alone can make this return early.
        if (renderers.Get() == nullptr || renderers->get_Length() == 0 || renderers->at(0)->get_enabled() == visible)
            return;
        for (Ref<MorvaEngine::Renderer> renderer : *renderers)
            renderer->set_enabled(visible);
    }

    void PieceView::SetTint(MorvaEngine::Color tint)
    {
        if (MorvaEngine::Object::op_Implicit(cardMesh))
            cardMesh->SetColor(false, tint);
    }

    // The pose is local, so it stays valid when the parent moves. A second call replaces the saved
    // pose.
    void PieceView::SaveRestPose()
    {
        Ref<MorvaEngine::Transform> transform = get_transform();
        restPosition = transform->get_localPosition();
        restEuler = transform->get_localEulerAngles();
        restScale = transform->get_localScale();
    }

    void PieceView::RestoreRestPose()
    {
        Ref<MorvaEngine::Transform> transform = get_transform();
        transform->set_localPosition(restPosition);
        transform->set_localEulerAngles(restEuler);
        transform->set_localScale(restScale);
        // Going through SetValue lets listeners hear of the reset, unless the piece already has no
        // value.
        SetValue(kNone);
        SetTint(MorvaEngine::Color::get_white());
    }

    // [SECTION] PieceMover

    void PieceMover::AimPivot(bool backward)
    {
        Ref<MorvaEngine::Transform> transform = get_transform();
        // The sign chooses the edge to tip over: the one on the forward side when backward is set,
        // otherwise the opposite one.
        const Vector3 forward = backward ? transform->get_forward() : transform->get_forward() * -1.0f;
        // Half the height down and half the depth sideways leads from the centre to that edge.
        // With height 4 and depth 2, the pivot lies 2 below and 1 along the chosen direction.
        pivot = transform->get_position() - transform->get_up() * (SeatUtil::get_pieceHeight() / 2.0f) +
                forward * (SeatUtil::get_tileDepth() / 2.0f);
    }

    void PieceMover::TipOver(bool backward) { TipOverWith(kTipAngle, backward, kTipSeconds); }

    void PieceMover::TipOverWith(int32_t degrees, bool backward, float seconds)
    {
        // The pivot is taken from the pose at the start and stays a fixed point for the whole
        // turn, so it must be set before the first Update.
        AimPivot(backward);
        angle = degrees;
        duration = seconds;
        Begin();
    }

    void PieceMover::TipOrSet(bool animated, bool backward, float value)
    {
        // The meaning of value depends on animated: seconds for a turn by kTipAngle, or degrees
        // for an immediate turn. So 0.5 is half a second in the first case and half a degree in
        // the second.
        if (animated)
            return TipOverWith(kTipAngle, backward, value);
        AimPivot(backward);
        Ref<MorvaEngine::Transform> transform = get_transform();
        transform->RotateAround(pivot, transform->get_right(), value);
    }

    void PieceMover::Begin()
    {
        active = true;
        // Both times start equal, so the first Update measures its step from this moment.
        lastTime = startTime = MorvaEngine::Time::get_realtimeSinceStartup();
    }

    void PieceMover::Update()
    {
        if (!active)
            return;
        const float now = MorvaEngine::Time::get_realtimeSinceStartup();
        float step = now - lastTime;
        // The last step is cut at the end time. Begun at 10.0 for 0.5 s and last updated at 10.48,
        // a frame at 10.53 turns only 0.02 s worth, or 3.6 of 90 degrees.
        if (now - startTime > duration)
        {
            active = false;
            step = startTime + duration - lastTime;  // the remainder up to the exact end
        }
        // A duration of zero or less turns the whole angle at once.
        const float fraction = duration > 0.0f ? step / duration : 1.0f;
        Ref<MorvaEngine::Transform> transform = get_transform();
        // Turning about the piece's own right axis leaves that axis unchanged, so successive steps
        // share one axis.
        transform->RotateAround(pivot, transform->get_right(), fraction * static_cast<float>(angle));
        lastTime = MorvaEngine::Time::get_realtimeSinceStartup();
    }

    // [SECTION] PieceGroup

    PieceGroup::PieceGroup()
    {
        pieces = New<PieceList>();
        movers = New<MoverList>();
    }

    // Does nothing here, so a plain PieceGroup ignores the record, also when it comes through
    // SetPiecesIfOwner.
    void PieceGroup::SetPieces(Ref<System::Object>) {}

    void PieceGroup::Init(int32_t groupState)
    {
        state = groupState;
        for (Ref<PieceView> piece : *pieces)
        {
            piece->SetValue(PieceView::kNone);
            // The pose at this moment becomes the rest pose, so Init belongs before any piece is
            // moved or tipped.
            piece->SaveRestPose();
        }
    }

    void PieceGroup::Refresh(Ref<System::Object>, int32_t) {}

    void PieceGroup::SetPiecesIfOwner(Ref<System::Object> record, uint8_t ownerByte)
    {
        if (owner == ownerByte)
            SetPieces(record);
    }

    void PieceGroup::SetMaterial(Ref<MorvaEngine::Material> material)
    {
        // Only the first renderer takes the material, and each piece must have at least one.
        for (Ref<PieceView> piece : *pieces)
            piece->renderers->at(0)->set_material(material);
    }

    void PieceGroup::ResetAll()
    {
        for (Ref<PieceView> piece : *pieces)
            piece->RestoreRestPose();
        // The group itself goes back to its parent's origin at unit scale; its rotation is left as
        // it is.
        Ref<MorvaEngine::Transform> transform = get_transform();
        transform->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    }

    void PieceGroup::ClearTints()
    {
        for (Ref<PieceView> piece : *pieces)
            piece->SetTint(MorvaEngine::Color::get_white());
    }

    void PieceGroup::HighlightValue(uint8_t shown, MorvaEngine::Color tint)
    {
        // The stored signed byte is compared as unsigned, so -1 matches 255. Pieces that do not
        // match turn white, which clears an earlier highlight.
        for (Ref<PieceView> piece : *pieces)
            piece->SetTint(static_cast<uint8_t>(piece->value) == shown ? tint : MorvaEngine::Color::get_white());
    }

    void PieceGroup::TipAll(bool backward)
    {
        // Each mover aims its own pivot, so the pieces tip one by one in place and not as a single
        // block.
        for (Ref<PieceMover> mover : *movers)
            mover->TipOver(backward);
    }

    void PieceGroup::TipAllWith(int32_t degrees, bool backward, float seconds)
    {
        for (Ref<PieceMover> mover : *movers)
            mover->TipOverWith(degrees, backward, seconds);
    }

    void PieceGroup::TipAllOrSet(bool animated, bool backward, float value)
    {
        for (Ref<PieceMover> mover : *movers)
            mover->TipOrSet(animated, backward, value);
    }

    void PieceGroup::StopAll()
    {
        for (Ref<PieceMover> mover : *movers)
            mover->Stop();
    }
}

QUORAX_REGISTER(game::PieceView, game::kGameImage)
{
    // Change this through SetValue: a direct write skips both the callback and the face refresh.
    QUORAX_FIELD(value);
    QUORAX_FIELD(renderers);
    QUORAX_FIELD(onValueChanged);
    QUORAX_FIELD(restPosition);
    QUORAX_FIELD(restEuler);
    QUORAX_FIELD(restScale);
    QUORAX_FIELD(cardMesh);
    QUORAX_FIELD(baseHeight);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetValue);
    QUORAX_METHOD(GetValue);
    QUORAX_METHOD(RefreshFace);
    QUORAX_METHOD(SetVisible);
    QUORAX_METHOD(SaveRestPose);
    QUORAX_METHOD(RestoreRestPose);
    QUORAX_METHOD(SetTint);
}
QUORAX_REGISTER(game::PieceMover, game::kGameImage)
{
    QUORAX_FIELD(active);
    QUORAX_FIELD(pivot);
    QUORAX_FIELD(angle);
    QUORAX_FIELD(duration);
    QUORAX_FIELD(lastTime);
    QUORAX_FIELD(startTime);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AimPivot);
    QUORAX_METHOD(TipOver);
    QUORAX_METHOD(TipOverWith);
    QUORAX_METHOD(TipOrSet);
    QUORAX_METHOD(Begin);
    QUORAX_METHOD(Stop);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}
QUORAX_REGISTER(game::PieceGroup, game::kGameImage)
{
    QUORAX_FIELD(state);
    QUORAX_FIELD(owner);
    QUORAX_FIELD(pieces);
    QUORAX_FIELD(movers);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetPieces);
    QUORAX_METHOD(Init);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(SetPiecesIfOwner);
    QUORAX_METHOD(SetMaterial);
    QUORAX_METHOD(ResetAll);
    QUORAX_METHOD(ClearTints);
    QUORAX_METHOD(HighlightValue);
    QUORAX_METHOD(TipAll);
    QUORAX_METHOD(TipAllWith);
    QUORAX_METHOD(TipAllOrSet);
    QUORAX_METHOD(StopAll);
    QUORAX_METHOD(AfterLayout);
}
QUORAX_REGISTER(game::PieceRecord, game::kGameImage)
{
    QUORAX_FIELD(values);
    QUORAX_CONSTRUCTOR();
}
