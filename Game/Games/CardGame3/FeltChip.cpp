/*
 * Lays a bet chip on the felt from LateUpdate, which reads the area and kind from the chip's
 * sibling components and stores the last placement. While that stored pair still matches and the
 * chip isn't marked reused, a frame ends early. SpreadOffset depends on the index alone, so equal
 * indexes give equal places.
 */
#include "Game/Games/CardGame3/FeltChip.h"

#include <cmath>

#include "Game/Common/CardMesh.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/UI/ChipVisual.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame3
{
    MorvaEngine::Vector3 FeltChip::SpreadOffset(int32_t n)
    {
        // Chip 24 has k = 0 and the same x and y as chip 0, about 5.5 from the spot. The depth
        // uses n, not k, so it still lies 0.024 in front.
        const int32_t k = n % kPileSize;
        const float radius = kSpreadRadius * std::sqrt(((float)k + 0.5f) / (float)kPileSize);
        const float angle = (float)k * kGoldenAngle;
        return MorvaEngine::Vector3(radius * std::cos(angle), radius * std::sin(angle), -kStackDepthStep * (float)n);
    }

    void FeltChip::LateUpdate()
    {
        Ref<BetChip> chip = GetComponent<BetChip>();
        if (!MorvaEngine::Object::op_Implicit(chip))
            return;
        const int32_t area = chip->value;
        Ref<ChipVisual> visual = GetComponent<ChipVisual>();
        const int32_t kind = MorvaEngine::Object::op_Implicit(visual) ? visual->shown : -1;
        if (area < 1 || area > kAreas || (area == placedArea && kind == placedKind && !chip->reused))
            return;
        Ref<MorvaEngine::Transform> at = get_transform();
        Ref<MorvaEngine::Transform> parent = at->get_parent();
        if (!MorvaEngine::Object::op_Implicit(parent))
            return;
        Ref<MorvaEngine::Transform> spot = parent->Find(System::String::Concat(QUORAX_STR("Spot"), System::ToString(area)));
        // Leaving before placedArea is stored makes the next frame search again.
        if (!MorvaEngine::Object::op_Implicit(spot))
            return;
        at->set_localPosition(spot->get_localPosition() + SpreadOffset(at->GetSiblingIndex()));
        at->set_localScale(MorvaEngine::Vector3(kChipSize, kChipSize, 1.0f));
        if (kind >= 0 && kind < kKinds && MorvaEngine::Object::op_Implicit(face))
            face->SetChipCell(kCellOfKind[kind]);
        // Cleared after the move, so a reused chip without a spot keeps its mark.
        chip->reused = false;
        placedArea = area;
        placedKind = kind;
    }
}

QUORAX_REGISTER(game::cardgame3::FeltChip, game::kGameImage)
{
    QUORAX_FIELD(face);
    QUORAX_FIELD(placedArea);
    QUORAX_FIELD(placedKind);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(LateUpdate);
    QUORAX_METHOD(SpreadOffset);
}
