// The tile board's group build: slot prefabs by style, their clones under every seat's
// anchors, the preload and build coroutines, and the marker clones on tiles.
#include "Game/Games/Common/Mahjong/TileBoard.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/DataTables.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::GameObject;
    using MorvaEngine::Object;
    using System::String;

    // Builds the asset name from five parts in a fixed order: prefix, the slot's kind, separator,
    // the style's text from the table, suffix. The table is read at column slot +
    // kStyleColumnOffset and row style, so slotKinds and the table's columns must list the slots
    // in the same order. The result of As can be null; callers test it with op_Implicit.
    Ref<GameObject> TileBoard::LoadSlotPrefab(int32_t style, int32_t slot)
    {
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(5);
        parts->at(0) = Text(board_texts::kPrefabPrefix);
        parts->at(1) = slotKinds->at(slot);
        parts->at(2) = Text(board_texts::kPrefabSeparator);
        parts->at(3) = DataTables::GetText(kStyleTable, slot + kStyleColumnOffset, style);
        parts->at(4) = Text(board_texts::kPrefabSuffix);
        return As<GameObject>(AssetLoader::Load(String::Concat(parts), nullptr, kPrefabKind, false));
    }

    // Fills one slot for every seat: loads the prefab if the slot is still empty, clones it under
    // each seat's anchor and stores the clone's PieceGroup in that seat's groups. Since a filled
    // slot is not loaded again, a prefab that PreloadSlots fetched in one style stays in use even
    // when this is called with another.
    void TileBoard::LoadSlot(int32_t style, int32_t slot)
    {
        if (!Object::op_Implicit(slotPrefabs->at(slot)))
            slotPrefabs->at(slot) = LoadSlotPrefab(style, slot);
        for (int32_t i = 0; i < seatAnchors->get_Length(); ++i)
        {
            Ref<GameObject> clone = CloneUnder(slotPrefabs->at(slot), seatAnchors->at(i)->slotAnchors->at(slot));
            // CloneUnder gives null for a missing prefab as well as a missing anchor, so a prefab
            // that failed to load is logged once per seat. The seat's old group entry is left as
            // it was and the other seats still get their clones.
            if (!Object::op_Implicit(clone))
            {
                LevelLog::Error(String::Concat(Text(board_texts::kNoGroupLog), System::ToString(slot)));
                continue;
            }
            Ref<PieceGroup> group = clone->GetComponent<PieceGroup>();
            // The entry is written even when the clone has no PieceGroup, so a group read from
            // this array has to be tested before use.
            get_Seats()->at(i)->groups->at(slot) = group;
            // The user's own tiles can be picked.
            if (i != 0 || (slot != kHand && slot != kDrawn) || group.Get() == nullptr)
                continue;
            // Seat 0 is the user's own seat. Only its hand and drawn slots get here, so the other
            // seats' tiles keep the prefab's material and collider state.
            for (Ref<PieceView> piece : *group->pieces)
            {
                piece->renderers->at(0)->set_material(ownTileMaterial);
                Ref<MorvaEngine::Collider> collider = piece->get_gameObject()->GetComponent<MorvaEngine::Collider>();
                if (Object::op_Implicit(collider))
                    collider->set_enabled(true);
            }
        }
    }

    void TileBoard::LoadAllSlots(int32_t style)
    {
        for (int32_t slot = 0; slot < SeatUtil::get_groupsPerSeat(); ++slot)
            LoadSlot(style, slot);
    }

    // Gives a clone of the prefab that sits under the parent and shares its layer, or null if the
    // prefab, the parent or the clone is missing.
    Ref<GameObject> TileBoard::CloneUnder(Ref<GameObject> prefab, Ref<MorvaEngine::Transform> parent)
    {
        if (!Object::op_Implicit(prefab) || !Object::op_Implicit(parent))
            return nullptr;
        Ref<GameObject> clone = As<GameObject>(Object::Instantiate(prefab));
        if (!Object::op_Implicit(clone))
            return nullptr;
        // With false the clone keeps its local pose, so the anchor alone decides where and at what
        // angle the group stands. With true it would stay at the prefab's world pose.
        clone->get_transform()->SetParent(parent, false);
        const int32_t layer = parent->get_gameObject()->get_layer();
        // Only the root's layer is compared. When it already matches, the children are not visited
        // and keep the layers they have in the prefab.
        if (clone->get_layer() != layer)
            SetLayerDeep(clone->get_transform(), layer);
        return clone;
    }

    void TileBoard::SetLayerDeep(Ref<MorvaEngine::Transform> transform, int32_t layer)
    {
        transform->get_gameObject()->set_layer(layer);
        // The true argument takes in inactive children too, so pieces that are hidden now are on
        // the right layer when they are shown later.
        for (Ref<MorvaEngine::Transform> child : *transform->GetComponentsInChildren<MorvaEngine::Transform>(true))
            child->get_gameObject()->set_layer(layer);
    }

    void TileBoard::EnableCollidersDeep(Ref<MorvaEngine::Transform> transform)
    {
        for (Ref<MorvaEngine::Collider> collider : *transform->GetComponentsInChildren<MorvaEngine::Collider>())
            collider->set_enabled(true);
    }

    // Loads at most one slot prefab per step, so the cost is spread over several frames. It only
    // fills slotPrefabs; the clones are made later by LoadSlot.
    TileBoard::Routine TileBoard::PreloadSlots(int32_t style)
    {
        Ref<TileBoard> self(this);
        // A board whose scene lays its groups out (built from the start) loads no prefabs.
        for (int32_t slot = 0; slot < SeatUtil::get_groupsPerSeat() && !self->built; ++slot)
        {
            if (!Object::op_Implicit(self->slotPrefabs->at(slot)))
                self->slotPrefabs->at(slot) = self->LoadSlotPrefab(style, slot);
            co_yield nullptr;
        }
    }

    // Makes the board ready for a round. The first run loads and clones the groups; later runs
    // reuse them and only reset their state. Both ways end with the direction lights off and
    // handShifted cleared.
    TileBoard::Routine TileBoard::BuildFlow()
    {
        Ref<TileBoard> self(this);
        const bool wasBuilt = self->built;
        // Set before the first pause on purpose: PreloadSlots tests this flag on each pass and
        // ends once it is true, and a further call of this method takes the reset branch instead
        // of cloning the groups a second time.
        self->built = true;
        if (!wasBuilt)
        {
            // A running preload may fill a slot meanwhile; each slot is waited for once.
            for (int32_t slot = 0; slot < SeatUtil::get_groupsPerSeat(); ++slot)
                if (!Object::op_Implicit(self->slotPrefabs->at(slot)))
                    co_yield nullptr;
            // Style 0 applies only to slots that are still empty here; prefabs already in
            // slotPrefabs are cloned as they are.
            self->LoadAllSlots(0);
            for (int32_t i = 0; i < kSeatCount; ++i)
                self->get_Seats()->at(i)->ForEachC(i);
        }
        else
        {
            for (Ref<PieceGroupSet> set : *self->get_Seats())
                set->ResetAll();
            self->ClearSpawned();
            Ref<PieceGroupSet> own = self->get_Seats()->at(0);
            // Seat 0's hand and drawn groups are put back on the own-tile layer on every rebuild.
            // An entry can be empty if its clone failed, hence the test.
            for (int32_t slot : { kHand, kDrawn })
                if (Object::op_Implicit(own->groups->at(slot)))
                    SetLayerDeep(own->groups->at(slot)->get_transform(), kOwnTileLayer);
            Ref<MorvaEngine::Material> material =
                As<MorvaEngine::Material>(AssetLoader::Load(Text(board_texts::kOwnTileMaterial), nullptr, kPrefabKind, false));
            // If the material can't be loaded, the own tiles keep the one they have.
            if (material.Get() != nullptr)
                for (int32_t slot : { kHand, kDrawn })
                    if (Object::op_Implicit(own->groups->at(slot)))
                        own->groups->at(slot)->SetMaterial(material);
        }
        self->ResetLights();
        self->handShifted = false;
    }

    // Hangs a marker on each piece of the group whose value is above 0; pieces with 0 or a
    // negative value are passed over. The seat's group must exist, as it is not tested here.
    void TileBoard::MarkPositivePieces(int32_t seat, int32_t group)
    {
        // Half the tile depth reaches from the tile's centre to its face, and the inset pulls the
        // marker back a little. With a depth of 0.4 and an inset of 0.05 the marker sits 0.15
        // along the tile's forward axis.
        const float offset = SeatUtil::get_tileDepth() * 0.5f - kMarkerInset;
        for (Ref<PieceView> piece : *get_Seats()->at(seat)->groups->at(group)->pieces)
        {
            if (piece->GetValue() <= 0)
                continue;
            Ref<MorvaEngine::Transform> transform = piece->get_transform();
            Ref<GameObject> marker = As<GameObject>(Object::Instantiate(markerPrefab, transform->get_position() + transform->get_forward() * offset,
                                                                           MorvaEngine::Quaternion(0.0f, 0.0f, 0.0f, 0.0f)));
            // The marker was placed in world space, so true keeps it there while it becomes a
            // child and moves with the tile from then on.
            marker->get_transform()->SetParent(transform, true);
            // ClearSpawned finds the markers through this list only; one left out would stay on
            // its tile after a rebuild.
            spawned->Add(marker);
        }
    }

    void TileBoard::ClearSpawned()
    {
        // Runs from the end because RemoveAt shifts the later entries down; going forward would
        // skip every second marker.
        for (int32_t i = spawned->get_Count() - 1; i >= 0; --i)
        {
            Object::Destroy(spawned->get_Item(i));
            spawned->RemoveAt(i);
        }
    }
}
