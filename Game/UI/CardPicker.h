#pragma once
// [SECTION] CardPicker: touch-and-drag selection over a hand of 3D cards. A press on a card
// starts a drag; while held, the contiguous range from the start card to the card under the
// pointer is tinted; on release every card of the range flips its raised state (a raised card
// stands PickHeight higher). A release off the hand cancels: the range comes out empty.
// Frames in which the pointer is over UI are ignored, so a release over UI leaves the drag
// running until a later release. Each step reaches the game through the one static Changed
// callback (phase, range, hand). One picker is current at a time (MakeCurrent). Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Platform/ClassLibrary/Action.h"

namespace MorvaEngine
{
    class Camera;
}

namespace System::Collections::Generic
{
    template<class T>
    class List;
}

namespace game
{
    class CardItem;

    class CardPicker : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardPicker, "", "CardPicker", MorvaEngine::ManagedBehaviour)

    public:
        using CardList = System::Collections::Generic::List<Ref<CardItem>>;
        using ChangedCallback = System::Action<int32_t, Ref<CardList>, Ref<CardList>>;

        enum Phase : int32_t
        {
            kDragBegan = 0,
            kDragEnded = 2,
        };
        static constexpr int32_t kNoDrag = -1;
        static constexpr float kDefaultPickHeight = 2.0f;
        static constexpr float kSelectionShade = 0.71f;

        CardPicker();

        void MakeCurrent();
        void ClearLists();
        void AddCard(Ref<CardItem> card);
        bool get_IsDragging() { return DragStart != kNoDrag; }
        Ref<CardItem> PickCard();
        void SelectRange(int32_t index);
        void ToggleRaised();
        void TintSelected();
        void SetColorAll(MorvaEngine::Color colour);
        void Notify(int32_t phase);
        void Raise(Ref<CardItem> card);
        void ResetSelection();
        void BeginAt(bool blocked, int32_t index);
        void DragTo(bool blocked, int32_t index);
        void EndAt(bool blocked, int32_t index);
        void Update();

        static MorvaEngine::Color SelectionTint() { return MorvaEngine::Color(kSelectionShade, kSelectionShade, kSelectionShade, 1.0f); }

        Ref<CardList> All;
        Ref<CardList> Selected;
        int32_t DragStart;
        float PickHeight;
        Ref<MorvaEngine::Camera> RayCamera;
        int32_t PickLayer;

        static inline Ref<CardPicker> Current;
        static inline Ref<ChangedCallback> Changed;

    private:
        int32_t IndexUnderPointer();
        void Lift(Ref<CardItem> card, float height);
    };
}
