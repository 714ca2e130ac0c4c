#pragma once
// [SECTION] Pieces of the tile and card tables:
//   PieceView: one card or tile. Its value is a signed byte: -1 none (renderers off), 0 a
//     blank or face-down piece (renderers on, face unchanged), above 0 a code, whose atlas
//     cell its card mesh shows. SetValue compares and stores the low byte; the callback gets
//     the old value sign-extended. Its tint is its card mesh's colour: SetTint writes through
//     only when the colour differs. It also keeps a rest pose (local position, Euler angles,
//     scale) that its group saves and restores; restoring hides it and tints it white. A
//     piece without a card mesh keeps only its visibility.
//   PieceGroup: an ordered list of pieces (a hand, a wall side, a row) with operations over
//     all of them. SetPieces, Init and Refresh are the steps derived groups override; their
//     bases call the base step first. HighlightValue tints the pieces of one value and every
//     other piece white.
//   PieceMover: tips its piece over one of its bottom edges, in real time (the game's time
//     scale does not slow it); the steps add up to the whole angle however the frames fall:
//     the last one takes what remains up to the end.
//   PieceRecord: a group's record: the values its pieces show, in order.
//   For the layouts: a piece's base height (its y in a row); a group's AfterLayout, the step
//   a layout ends with (nothing in the base).
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace MorvaEngine
{
    class Material;
    class Renderer;
}

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class CardMesh;

    class PieceView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PieceView, "", "PieceView", MorvaEngine::ManagedBehaviour)

    public:
        using ValueChanged = System::Action<int32_t, int32_t>;
        static constexpr int32_t kNone = -1;
        static constexpr int32_t kBlank = 0;

        PieceView() {}
        void SetValue(int32_t newValue);
        int32_t GetValue() { return value; }
        void RefreshFace(int32_t shown);
        // The first renderer stands for all; a piece without renderers ignores it.
        void SetVisible(bool visible);
        void SaveRestPose();
        // The rest pose back, the piece hidden.
        void RestoreRestPose();
        void SetTint(MorvaEngine::Color tint);

        int8_t value;
        Ref<Array<Ref<MorvaEngine::Renderer>>> renderers;
        Ref<ValueChanged> onValueChanged;
        MorvaEngine::Vector3 restPosition;
        MorvaEngine::Vector3 restEuler;
        MorvaEngine::Vector3 restScale;
        Ref<CardMesh> cardMesh;

        // [SECTION] For the layouts
        float baseHeight;
    };

    class PieceMover : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PieceMover, "", "PieceMover", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kTipAngle = 90;
        static constexpr float kTipSeconds = 0.3f;

        PieceMover() {}
        // The pivot: the piece's bottom edge on its forward side (backward) or its back side.
        void AimPivot(bool backward);
        void TipOver(bool backward);
        void TipOverWith(int32_t degrees, bool backward, float seconds);
        // Animated: 90 degrees over value seconds; otherwise turned at once by value degrees.
        void TipOrSet(bool animated, bool backward, float value);
        void Begin();
        void Stop() { active = false; }
        void Update();  // engine message: one step while active

        bool active;
        MorvaEngine::Vector3 pivot;
        int32_t angle;
        float duration;
        float lastTime;
        float startTime;
    };

    class PieceGroup : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PieceGroup, "", "PieceGroup", MorvaEngine::ManagedBehaviour)

    public:
        using PieceList = System::Collections::Generic::List<Ref<PieceView>>;
        using MoverList = System::Collections::Generic::List<Ref<PieceMover>>;

        PieceGroup();
        // The first overridable step: derived groups fill their pieces from the record.
        virtual void SetPieces(Ref<System::Object> record);
        // Stores the state, then every piece hidden with its rest pose saved.
        virtual void Init(int32_t groupState);
        // The overridable refresh from the seat's record; the base has nothing to refresh.
        virtual void Refresh(Ref<System::Object> record, int32_t argument);
        void SetPiecesIfOwner(Ref<System::Object> record, uint8_t ownerByte);
        void SetMaterial(Ref<MorvaEngine::Material> material);
        // Every piece back to its rest pose and hidden; the group at position 0, scale 1.
        void ResetAll();
        virtual void ClearTints();
        virtual void HighlightValue(uint8_t shown, MorvaEngine::Color tint);
        void TipAll(bool backward);
        void TipAllWith(int32_t degrees, bool backward, float seconds);
        void TipAllOrSet(bool animated, bool backward, float value);
        void StopAll();

        int32_t state;
        uint8_t owner;
        Ref<PieceList> pieces;
        Ref<MoverList> movers;

        // [SECTION] For the layouts
        virtual void AfterLayout() {}
    };

    class PieceRecord final : public System::Object
    {
        QUORAX_CLASS(PieceRecord, "", "PieceRecord", System::Object)

    public:
        PieceRecord() {}
        Ref<System::Collections::Generic::List<int32_t>> values;
    };
}
