// TileBoard: the tile effect pool. Records are made on first need (the preload or a claim)
// and never destroyed; a free record keeps its instance parked at the parent's origin.
#include "Game/Games/Common/Mahjong/TileBoard.h"

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using MorvaEngine::GameObject;
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;

    // Only the seat is cleared to mark the record as free; group and piece keep their old numbers
    // until the next Attach and mean nothing until then.
    void BoardEffect::Release()
    {
        seat = -1;
        animator->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
    }

    void BoardEffect::ReleaseIfUsed()
    {
        if (InUse())
            Release();
    }

    // Ties the record to one tile and copies that tile's world pose. The effect isn't parented to
    // the tile, so it doesn't follow if the tile moves afterwards.
    void BoardEffect::Attach(int32_t seatIndex, int32_t groupIndex, int32_t pieceIndex, Ref<PieceView> target, bool restart)
    {
        seat = seatIndex;
        group = groupIndex;
        piece = pieceIndex;
        Ref<MorvaEngine::Transform> transform = animator->get_transform();
        Ref<MorvaEngine::Transform> to = target->get_transform();
        transform->set_position(to->get_position());
        transform->set_eulerAngles(to->get_eulerAngles());
        // Switching the object off and on makes the animator start over, so the effect is seen
        // from its beginning. Without restart it goes on from wherever its loop stands.
        if (restart)
        {
            animator->get_gameObject()->SetActive(false);
            animator->get_gameObject()->SetActive(true);
        }
    }

    Ref<BoardEffect> TileBoard::CreateEffect(int32_t slot)
    {
        Ref<GameObject> clone = As<GameObject>(Object::Instantiate(effectPrefab));
        Ref<MorvaEngine::Transform> transform = clone->get_transform();
        // Keeping the world pose while parenting can leave an odd local scale and offset, so both
        // are set right after. The zero position is the same parking place that Release uses.
        transform->SetParent(effectParent, true);
        transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
        transform->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        Ref<BoardEffect> effect = New<BoardEffect>();
        effect->slot = slot;
        effect->animator = clone->GetComponent<MorvaEngine::Animator>();
        effect->animator->Update(kEffectWarmUp);  // starts mid-loop, not all in step
        return effect;
    }

    void TileBoard::ReleaseEffects()
    {
        for (int32_t i = 0; i < effects->get_Length(); ++i)
            if (effects->at(i).Get() != nullptr)
                effects->at(i)->ReleaseIfUsed();
    }

    // Frees the records whose tile has gone, which shows as a value of -1, for instance when a
    // discard was taken. Records on tiles that still have a value stay attached.
    void TileBoard::ReleaseStaleEffects()
    {
        for (int32_t i = 0; i < effects->get_Length(); ++i)
        {
            Ref<BoardEffect> effect = effects->at(i);
            if (effect.Get() != nullptr && effect->InUse() && GetGroupPiece(effect->seat, effect->group, effect->piece)->GetValue() == -1)
                effect->Release();
        }
    }

    // Returns a record for the tile, or null when the tile already has one or the pool is full.
    // The record isn't marked as used here, so the caller must Attach it before claiming again, or
    // the next claim gets the same one.
    Ref<BoardEffect> TileBoard::ClaimEffect(int32_t seat, int32_t group, int32_t piece)
    {
        int32_t candidate = -1;
        for (int32_t i = 0; i < effects->get_Length(); ++i)
        {
            Ref<BoardEffect> effect = effects->at(i);
            if (effect.Get() == nullptr || !effect->InUse())
            {
                // Remembers the first free place but keeps looking, since the tile's own record
                // may come later. If record 0 is free and record 2 already marks this tile, the
                // answer is null and not record 0.
                if (candidate < 0)
                    candidate = i;
                continue;
            }
            if (effect->seat == seat && effect->group == group && effect->piece == piece)
                return nullptr;
        }
        if (candidate < 0)
        {
            LevelLog::Error(Ref<System::String>(QuoraxStringNew(board_texts::kEffectsFullLog)));
            return nullptr;
        }
        if (effects->at(candidate).Get() == nullptr)
            effects->at(candidate) = CreateEffect(candidate);
        return effects->at(candidate);
    }

    // Puts an effect on every discard and meld tile that matches either wild code. It can be run
    // again after each change, as ClaimEffect gives null for tiles already marked. The wild array
    // must have two entries.
    void TileBoard::MarkWildTiles()
    {
        // Done first so that the records of vanished tiles are free again for the claims below.
        ReleaseStaleEffects();
        Ref<Array<int8_t>> wild = round->get_WildTiles();
        for (int32_t seat = 0; seat < kSeatCount; ++seat)
            for (const int32_t group : { (int32_t)kDiscards, (int32_t)kMelds })
            {
                Ref<PieceGroup> pieces = GroupAt(seat, group);
                for (int32_t k = 0; k < pieces->pieces->get_Count(); ++k)
                {
                    Ref<PieceView> target = pieces->pieces->get_Item(k);
                    const int32_t value = target->GetValue();
                    if (group == kDiscards && value == -1)
                        break;  // discards fill from the front
                    // -1 is no tile on either side: an empty meld slot is no wild tile, and a
                    // round with one wild code has -1 as its second (they marked every empty slot).
                    if (value < 0 || (value != wild->at(0) && value != wild->at(1)))
                        continue;
                    Ref<BoardEffect> effect = ClaimEffect(seat, group, k);
                    if (effect.Get() != nullptr)
                        effect->Attach(seat, group, k, target, false);
                }
            }
    }

    // Marks one discard with the first free record and plays the effect from its start. Unlike
    // ClaimEffect it doesn't look for a record already on that tile, and with no free record it
    // returns without a log.
    void TileBoard::MarkDiscardTile(int32_t seat, int32_t k)
    {
        for (int32_t i = 0; i < effects->get_Length(); ++i)
        {
            if (effects->at(i).Get() != nullptr && effects->at(i)->InUse())
                continue;
            if (effects->at(i).Get() == nullptr)
                effects->at(i) = CreateEffect(i);  // a free record keeps its instance
            effects->at(i)->Attach(seat, kDiscards, k, GetGroupPiece(seat, kDiscards, k), true);
            return;
        }
    }

    // Creates the pool's records one at a time with a gap between them, after a first delay, so
    // the instantiations don't fall into one frame.
    TileBoard::Routine TileBoard::PreloadEffects()
    {
        Ref<TileBoard> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(kPreloadDelay);
        for (int32_t slot = 0; slot < effects->get_Length(); ++slot)
        {
            // A claim may have made this record during one of the waits; creating it again would
            // drop a record that could be in use.
            if (effects->at(slot).Get() == nullptr)
                effects->at(slot) = CreateEffect(slot);
            co_yield New<MorvaEngine::WaitForSeconds>(kPreloadGap);
        }
    }
}

QUORAX_REGISTER(game::BoardEffect, game::kGameImage)
{
    QUORAX_FIELD(slot);
    QUORAX_FIELD(seat);
    QUORAX_FIELD(group);
    QUORAX_FIELD(piece);
    QUORAX_FIELD(animator);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Release);
    QUORAX_METHOD(ReleaseIfUsed);
    QUORAX_METHOD(Attach);
}
