/*
 * Turns pointer input over a row of cards into a range of indices and flips the raised state of
 * that range on release. Update moves between two states told apart by DragStart: kNoDrag when
 * idle, otherwise the index where the drag began. BeginAt, DragTo and EndAt offer the same steps
 * to callers that supply their own index. A card's Index is used as its place in All, so the two
 * have to agree.
 */
#include "Game/UI/CardPicker.h"

#include <math.h>

#include "Game/Common/CardItem.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;

    namespace
    {
        constexpr int32_t kPrimaryButton = 0;
    }

    CardPicker::CardPicker()
        : All(New<CardList>()), Selected(New<CardList>()), DragStart(kNoDrag), PickHeight(kDefaultPickHeight)
    {
    }

    // The picker being replaced loses its lists. That holds for this picker too if it is already
    // current, so cards are to be added after this call.
    void CardPicker::MakeCurrent()
    {
        if (Object::op_Implicit(Current))
        {
            Current->ClearLists();
            Current = nullptr;
        }
        Current = Ref<CardPicker>(this);
    }

    void CardPicker::ClearLists()
    {
        All->Clear();
        Selected->Clear();
    }

    void CardPicker::AddCard(Ref<CardItem> card) { All->Add(card); }

    Ref<CardItem> CardPicker::PickCard()
    {
        const MorvaEngine::Ray ray = RayCamera->ScreenPointToRay(MorvaEngine::Input::get_mousePosition());
        MorvaEngine::RaycastHit hit {};
        // The mask admits a single layer: PickLayer 8 gives 256. Keeping the low five bits holds
        // the shift within 0 to 31.
        if (!MorvaEngine::Physics::Raycast(ray, hit, INFINITY, 1 << (PickLayer & 31)))
            return nullptr;
        return hit.get_collider()->get_gameObject()->GetComponent<CardItem>();
    }

    int32_t CardPicker::IndexUnderPointer()
    {
        Ref<CardItem> card = PickCard();
        return Object::op_Implicit(card) ? card->Index : kNoDrag;
    }

    void CardPicker::Update()
    {
        if (PanelRegistry::IsPointerOverUi())
            return;
        if (!get_IsDragging())
        {
            if (!MorvaEngine::Input::GetMouseButtonDown(kPrimaryButton))
                return;
            Ref<CardItem> card = PickCard();
            if (!Object::op_Implicit(card))
                return;
            // Set before the callback, so a listener already sees a drag in progress. The pressed
            // card enters Selected only when SelectRange runs later.
            DragStart = card->Index;
            Notify(kDragBegan);
        }
        else if (MorvaEngine::Input::GetMouseButton(kPrimaryButton))
            SelectRange(IndexUnderPointer());
        else if (MorvaEngine::Input::GetMouseButtonUp(kPrimaryButton))
            EndAt(false, IndexUnderPointer());
    }

    void CardPicker::SelectRange(int32_t index)
    {
        // Off the hand the range shrinks to the start card: a start of 5 gives 5 to 5. With an
        // index of 2 it would be 2 to 5, as the ends are put in order below.
        if (index == kNoDrag)
            index = DragStart;
        Selected->Clear();
        // Whitening the whole hand first takes the tint off cards that have just left the range.
        SetColorAll(Color::get_white());
        const int32_t first = index < DragStart ? index : DragStart;
        const int32_t last = index < DragStart ? DragStart : index;
        // When DragStart is kNoDrag as well, the range runs from -1 to -1 and the test below skips
        // it, leaving Selected empty. EndAt relies on this to cancel.
        for (int32_t i = first; i <= last; ++i)
            if (i >= 0)
                Selected->Add(All->get_Item(i));
        TintSelected();
    }

    void CardPicker::TintSelected()
    {
        for (int32_t i = 0; i < Selected->get_Count(); ++i)
            Selected->get_Item(i)->Mesh->SetColor(false, SelectionTint());
    }

    void CardPicker::SetColorAll(Color colour)
    {
        for (int32_t i = 0; i < All->get_Count(); ++i)
            All->get_Item(i)->Mesh->SetColor(false, colour);
    }

    void CardPicker::Lift(Ref<CardItem> card, float height)
    {
        // A relative move along the world's vertical axis, whatever the card's rotation. Raising
        // and lowering cancel out only if PickHeight is the same both times.
        card->Mesh->get_transform()->Translate(Vector3(0.0f, height, 0.0f), MorvaEngine::Space::World);
    }

    void CardPicker::ToggleRaised()
    {
        for (int32_t i = 0; i < Selected->get_Count(); ++i)
        {
            Ref<CardItem> card = Selected->get_Item(i);
            // Flipped first, so the new state picks the direction: at the default height a lowered
            // card moves by 2 and a raised one by -2.
            card->IsRaised = !card->IsRaised;
            Lift(card, card->IsRaised ? PickHeight : -PickHeight);
        }
    }

    void CardPicker::Notify(int32_t phase)
    {
        const Ref<ChangedCallback> callback = Changed;
        if (callback.Get() != nullptr)
            callback->Invoke(phase, Selected, All);
    }

    // Expects a card that is not yet raised, since the move adds to its present position.
    void CardPicker::Raise(Ref<CardItem> card)
    {
        card->IsRaised = true;
        Lift(card, PickHeight);
    }

    void CardPicker::ResetSelection()
    {
        // Walks the whole hand because cards raised by earlier drags are no longer in Selected.
        // The flag keeps cards that are already down from sinking further.
        for (int32_t i = 0; i < All->get_Count(); ++i)
        {
            Ref<CardItem> card = All->get_Item(i);
            if (!card->IsRaised)
                continue;
            Lift(card, -PickHeight);
            card->IsRaised = false;
        }
        DragStart = kNoDrag;
        Selected->Clear();
        SetColorAll(Color::get_white());
    }

    void CardPicker::BeginAt(bool blocked, int32_t index)
    {
        if (blocked)
            return;
        DragStart = index;
        Notify(kDragBegan);
    }

    void CardPicker::DragTo(bool blocked, int32_t index)
    {
        if (!blocked)
            SelectRange(index);
    }

    void CardPicker::EndAt(bool blocked, int32_t index)
    {
        if (blocked)
            return;
        // Clearing the start before SelectRange makes the range empty, so no card flips, yet
        // listeners still hear kDragEnded.
        if (index == kNoDrag)
            DragStart = kNoDrag;
        SelectRange(index);
        ToggleRaised();
        // Listeners run after the flip but before the tint and DragStart are cleared. Selected
        // keeps the range afterwards, until the next selection or reset.
        Notify(kDragEnded);
        SetColorAll(Color::get_white());
        DragStart = kNoDrag;
    }
}

QUORAX_REGISTER(game::CardPicker, game::kGameImage)
{
    QUORAX_FIELD(All);
    QUORAX_FIELD(Selected);
    QUORAX_FIELD(DragStart);
    QUORAX_FIELD(PickHeight);
    QUORAX_FIELD(RayCamera);
    QUORAX_FIELD(PickLayer);
    QUORAX_FIELD(Current);
    QUORAX_FIELD(Changed);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(MakeCurrent);
    QUORAX_METHOD(ClearLists);
    QUORAX_METHOD(AddCard);
    QUORAX_METHOD(get_IsDragging);
    QUORAX_METHOD(PickCard);
    QUORAX_METHOD(SelectRange);
    QUORAX_METHOD(ToggleRaised);
    QUORAX_METHOD(TintSelected);
    QUORAX_METHOD(SetColorAll);
    QUORAX_METHOD(Notify);
    QUORAX_METHOD(Raise);
    QUORAX_METHOD(ResetSelection);
    QUORAX_METHOD(BeginAt);
    QUORAX_METHOD(DragTo);
    QUORAX_METHOD(EndAt);
    QUORAX_METHOD(Update);
}
