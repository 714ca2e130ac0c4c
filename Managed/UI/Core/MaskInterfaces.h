#pragma once
// [SECTION] MorvaEngine.UI.IMaskable and IClippable: what stencil masks and rectangular masks
// ask of the components below them. A maskable recalculates its stencil state when a mask
// above it changes; a clippable finds its rect mask again, is culled against a clip rectangle
// and takes one for its renderer.

#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/UICommon.h"

namespace MorvaEngine
{
    class GameObject;
    class RectTransform;
}

namespace MorvaEngine::UI
{
    class IMaskable
    {
        QUORAX_INTERFACE(IMaskable, "MorvaEngine.UI", "IMaskable")

    public:
        struct Table
        {
            void (*RecalculateMasking)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) { Self<C>(self)->RecalculateMasking(); } };
        void RecalculateMasking() { QuoraxTable().RecalculateMasking(QuoraxThis()); }
    };

    class IClippable
    {
        QUORAX_INTERFACE(IClippable, "MorvaEngine.UI", "IClippable")

    public:
        struct Table
        {
            Ref<GameObject> (*get_gameObject)(QuoraxObject* self);
            void (*RecalculateClipping)(QuoraxObject* self);
            Ref<RectTransform> (*get_rectTransform)(QuoraxObject* self);
            void (*Cull)(QuoraxObject* self, Rect clipRect, bool validRect);
            void (*SetClipRect)(QuoraxObject* self, Rect clipRect, bool validRect);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return Self<C>(self)->get_gameObject(); },
            [](QuoraxObject* self) { Self<C>(self)->RecalculateClipping(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_rectTransform(); },
            [](QuoraxObject* self, Rect clipRect, bool validRect) { Self<C>(self)->Cull(clipRect, validRect); },
            [](QuoraxObject* self, Rect clipRect, bool validRect) { Self<C>(self)->SetClipRect(clipRect, validRect); },
        };
        Ref<GameObject> get_gameObject() { return QuoraxTable().get_gameObject(QuoraxThis()); }
        void RecalculateClipping() { QuoraxTable().RecalculateClipping(QuoraxThis()); }
        Ref<RectTransform> get_rectTransform() { return QuoraxTable().get_rectTransform(QuoraxThis()); }
        void Cull(Rect clipRect, bool validRect) { QuoraxTable().Cull(QuoraxThis(), clipRect, validRect); }
        void SetClipRect(Rect clipRect, bool validRect) { QuoraxTable().SetClipRect(QuoraxThis(), clipRect, validRect); }
    };
}
