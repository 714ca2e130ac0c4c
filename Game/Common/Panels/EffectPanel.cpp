/*
 * Announces a call on the card tables: it starts the inherited timed outcome effect, then picks
 * what the main and side renderers show from the shared sprites array.
 */
#include "Game/Common/Panels/EffectPanel.h"

#include "Managed/Api/Rendering/Sprite.h"

namespace game
{
    void EffectPanel::ShowCall(int32_t call)
    {
        PlayEffect(kOutcomeEffect, kOutcomeEffectSeconds);
        // Call 3 puts sprite 7 in the main renderer and sprite 3 beside it; call 7 is the frame's
        // own slot, so it counts as having no picture.
        const bool plain = call == kPlainOutcomeA || call == kPlainOutcomeB;
        // The call comes from a table message: one without a picture shows the frame alone.
        const bool pictured = call >= 0 && call < sprites->get_Length() && call != kFrameSprite;
        frameObject->SetActive(!plain);
        mainRenderer->set_sprite(sprites->at(plain ? call : kFrameSprite));
        subObject->SetActive(!plain && pictured);
        if (!plain && pictured)
            subRenderer->set_sprite(sprites->at(call));
        effects->at(0)->SetActive(false);
        effects->at(1)->SetActive(false);
    }
}

QUORAX_REGISTER(game::EffectPanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Flash);
    QUORAX_METHOD(ShowCall);
    QUORAX_METHOD(ShowResult);
}
