#pragma once
// [SECTION] QualityMaterial: a renderer's high- and low-quality material and its options
// byte, so a render-quality change reaches it through QualityMaterialRegistry without a scene
// search. Options: bit 0 casts shadows, bit 1 receives them and takes part in the material
// swap; 0 keeps the component out of the registry. The options are read when it is enabled
// (it registers then and unregisters when disabled). ApplyQuality carries the "_Color" tint
// of the renderer's current material over to the material it swaps in.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Material;
    class Renderer;
}

namespace game
{
    class QualityMaterial final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(QualityMaterial, "", "QualityMaterial", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr uint8_t kCastShadows = 1;
        static constexpr uint8_t kReceiveAndSwap = 2;
        static constexpr uint32_t kLargestShadowOptions = kCastShadows | kReceiveAndSwap;
        static constexpr const char* kColorProperty = "_Color";

        QualityMaterial() { slotIndex = -1; }
        Ref<MorvaEngine::Material> get_HighMaterial() { return highMaterial; }
        Ref<MorvaEngine::Material> get_LowMaterial() { return lowMaterial; }
        uint8_t get_Options() { return options; }
        void SetOptions(uint8_t o);
        int32_t get_SlotIndex() { return slotIndex; }
        void set_SlotIndex(int32_t value) { slotIndex = value; }
        Ref<MorvaEngine::Renderer> get_Renderer();
        void ApplyShadows(int32_t o);
        void ApplyQuality(bool high);
        void ResetQuality();
        void OnEnable();
        void OnDisable();

        Ref<MorvaEngine::Material> highMaterial;
        Ref<MorvaEngine::Material> lowMaterial;
        uint8_t options;
        int32_t slotIndex;
        Ref<MorvaEngine::Renderer> rendererCache;
    };
}
