/*
 * Drives one renderer's shadow flags and material from a single options byte. SetOptions pushes
 * the byte to the renderer and stores it, OnEnable hands the component to the shared registry, and
 * the registry calls ApplyQuality when the quality changes. Options have to be set before the
 * component is enabled, since the registry reads them only while registering.
 */
#include "Game/Common/QualityMaterial.h"

#include "Game/Common/GameText.h"
#include "Game/Common/QualityMaterialRegistry.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"

namespace game
{
    void QualityMaterial::SetOptions(uint8_t o)
    {
        ApplyShadows(o);
        options = o;
    }

    Ref<MorvaEngine::Renderer> QualityMaterial::get_Renderer()
    {
        // Looks the renderer up again whenever the cached one fails the engine's object test, not
        // just on first use.
        if (!MorvaEngine::Object::op_Implicit(rendererCache))
            rendererCache = GetComponent<MorvaEngine::Renderer>();
        return rendererCache;
    }

    void QualityMaterial::ApplyShadows(int32_t o)
    {
        // The unsigned cast lets one comparison refuse both ends: -1 becomes 4294967295 and, like
        // 4, leaves the renderer untouched. Of the accepted values 0 to 3, 1 casts without
        // receiving and 2 receives without casting.
        if (static_cast<uint32_t>(o) > kLargestShadowOptions)
            return;
        using MorvaEngine::Rendering::ShadowCastingMode;
        Ref<MorvaEngine::Renderer> renderer = get_Renderer();
        renderer->set_shadowCastingMode((o & kCastShadows) != 0 ? ShadowCastingMode::On : ShadowCastingMode::Off);
        renderer->set_receiveShadows((o & kReceiveAndSwap) != 0);
    }

    void QualityMaterial::ApplyQuality(bool high)
    {
        if ((options & kReceiveAndSwap) == 0)
            return;
        Ref<MorvaEngine::Material> chosen = high ? highMaterial : lowMaterial;
        if (!MorvaEngine::Object::op_Implicit(chosen))
            return;
        Ref<MorvaEngine::Renderer> renderer = get_Renderer();
        // The tint is read before the swap, because afterwards get_material answers for the new
        // material.
        const MorvaEngine::Color tint = renderer->get_material()->GetColor(Text(kColorProperty));
        renderer->set_material(chosen);
        renderer->get_material()->SetColor(Text(kColorProperty), tint);
    }

    void QualityMaterial::ResetQuality()
    {
        Ref<MorvaEngine::Renderer> renderer = get_Renderer();
        renderer->set_lightProbeUsage(MorvaEngine::Rendering::LightProbeUsage::Off);
        renderer->set_reflectionProbeUsage(MorvaEngine::Rendering::ReflectionProbeUsage::Off);
        // 0 passes the range test, so this switches both shadow flags off; the cleared byte then
        // makes later ApplyQuality calls return at once. The registry slot stays taken until
        // OnDisable.
        ApplyShadows(0);
        options = 0;
    }

    void QualityMaterial::OnEnable() { slotIndex = QualityMaterialRegistry::get_Instance()->Register(Ref<QualityMaterial>(this)); }

    void QualityMaterial::OnDisable() { QualityMaterialRegistry::get_Instance()->Unregister(Ref<QualityMaterial>(this)); }
}

QUORAX_REGISTER(game::QualityMaterial, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(highMaterial);
    QUORAX_FIELD(lowMaterial);
    QUORAX_FIELD(options);
    QUORAX_FIELD(slotIndex);
    QUORAX_FIELD(rendererCache);
    QUORAX_METHOD(get_HighMaterial);
    QUORAX_METHOD(get_LowMaterial);
    QUORAX_METHOD(get_Options);
    QUORAX_METHOD(SetOptions);
    QUORAX_METHOD(get_SlotIndex);
    QUORAX_METHOD(set_SlotIndex);
    QUORAX_METHOD(get_Renderer);
    QUORAX_METHOD(ApplyShadows);
    QUORAX_METHOD(ApplyQuality);
    QUORAX_METHOD(ResetQuality);
    QUORAX_METHOD(OnEnable, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDisable, QUORAX_PRIVATE);
}
