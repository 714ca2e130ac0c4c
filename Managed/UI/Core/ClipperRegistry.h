#pragma once
// [SECTION] MorvaEngine.UI.IClipper, ClipperRegistry and Clipping: rectangular masks clip the
// graphics below them in canvas space. Every enabled clipper is registered; the canvas update
// pass calls Cull between its layout and graphic passes, which runs each clipper's
// PerformClipping once, in set order (a clipper that registers or unregisters others changes
// the count the loop reads next). A clipper's exception is not caught here. Main thread only.

#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Utility/IndexedSet.h"

namespace MorvaEngine::UI
{
    class RectMask2D;

    class IClipper
    {
        QUORAX_INTERFACE(IClipper, "MorvaEngine.UI", "IClipper")

    public:
        struct Table
        {
            void (*PerformClipping)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) { Self<C>(self)->PerformClipping(); } };
        void PerformClipping() { QuoraxTable().PerformClipping(QuoraxThis()); }
    };

    class ClipperRegistry final : public System::Object
    {
        QUORAX_CLASS(ClipperRegistry, "MorvaEngine.UI", "ClipperRegistry", System::Object)

    public:
        ClipperRegistry();

        static Ref<ClipperRegistry> get_instance();
        void Cull();
        // Null is ignored; a clipper is in the set at most once.
        static void Register(Ref<IClipper> c);
        static void Unregister(Ref<IClipper> c);

    private:
        Ref<IndexedSet<Ref<IClipper>>> m_Clippers;
        static inline Ref<ClipperRegistry> s_Instance;
    };

    class Clipping final : public System::Object
    {
        QUORAX_CLASS(Clipping, "MorvaEngine.UI", "Clipping", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using MaskList = System::Collections::Generic::List<Ref<RectMask2D>>;

        // The intersection of every mask's canvasRect; validRect false (and the zero rectangle)
        // for an empty list or an empty intersection.
        static Rect FindCullAndClipWorldRect(Ref<MaskList> rectMaskParents, bool& validRect);
        // Touching rectangles give a rectangle of zero width or height; disjoint ones the zero one.
        static Rect RectIntersect(Rect a, Rect b);
    };
}
