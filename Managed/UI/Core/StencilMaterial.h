#pragma once
// [SECTION] MorvaEngine.UI.StencilMaterial: the shared, reference-counted stencil variants of
// UI materials that masks and maskable graphics draw with. One variant per base material and
// six stencil settings; each Add gives the caller one reference, each Remove takes one back,
// and the variant is destroyed with its last reference.
//   Ref<Material> m = StencilMaterial::Add(base, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, 1, 0);
//   StencilMaterial::Remove(m);
// A base without the six stencil properties is used as it is (one warning). Main thread
// only; ClearAll also resets the cache between tests.

#include "Managed/Api/Rendering/Material.h"
#include "Managed/UI/UICommon.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine::UI
{
    class StencilMaterial final : public System::Object
    {
        QUORAX_CLASS(StencilMaterial, "MorvaEngine.UI", "StencilMaterial", System::Object)
        QUORAX_CCTOR(StencilMaterial)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StencilOp = Rendering::StencilOp;
        using CompareFunction = Rendering::CompareFunction;
        using ColorWriteMask = Rendering::ColorWriteMask;

        class MatEntry final : public System::Object
        {
            QUORAX_CLASS(MatEntry, "MorvaEngine.UI", "MatEntry", System::Object)

        public:
            MatEntry();
            Ref<Material> baseMat;
            Ref<Material> customMat;
            int32_t count;
            int32_t stencilId;
            StencilOp operation;
            CompareFunction compareFunction;
            int32_t readMask;
            int32_t writeMask;
            bool useAlphaClip;
            ColorWriteMask colorMask;
        };

        static Ref<Material> Add(Ref<Material> baseMat, int32_t stencilID, StencilOp operation, CompareFunction compareFunction,
                                 ColorWriteMask colorWriteMask, int32_t readMask, int32_t writeMask);
        // Read and write masks 255.
        static Ref<Material> Add(Ref<Material> baseMat, int32_t stencilID, StencilOp operation, CompareFunction compareFunction,
                                 ColorWriteMask colorWriteMask);
        // Retired form: answers null.
        static Ref<Material> Add(Ref<Material> baseMat, int32_t stencilID);
        static void Remove(Ref<Material> customMat);
        static void ClearAll();

    private:
        static inline Ref<System::Collections::Generic::List<Ref<MatEntry>>> m_List;
        // The IDs of the six properties in their checking order, and of the alpha-clip switch.
        static inline Ref<Array<int32_t>> s_PropertyIds;
        static inline int32_t s_AlphaClipId;
        static inline Ref<System::String> s_AlphaClipKeyword;
    };
}
