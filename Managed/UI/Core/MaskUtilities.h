#pragma once
// [SECTION] MorvaEngine.UI.MaskUtilities: the hierarchy queries and notifications of stencil
// and rectangular masking. Every walk borrows its lists from the list pools and returns them
// on every path. Main thread only.
//   GetStencilDepth(t, FindRootSortOverrideCanvas(t))   // enabled masks above t, up to the canvas that sorts on its own
//   GetRectMaskForClippable(graphic)                     // the rect mask that clips it, or null

#include "Managed/UI/UICommon.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    class Component;
    class Transform;
}

namespace MorvaEngine::UI
{
    class IClippable;
    class RectMask2D;

    class MaskUtilities final : public System::Object
    {
        QUORAX_CLASS(MaskUtilities, "MorvaEngine.UI", "MaskUtilities", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        // Every IMaskable below the mask (active objects), not on the mask's own object, recalculates.
        static void NotifyStencilStateChanged(Ref<Component> mask);
        // The same walk over IClippable, recalculating clipping.
        static void Notify2DMaskStateChanged(Ref<Component> mask);
        // The nearest canvas above (or on) start that sorts on its own, else the outermost;
        // null without a canvas.
        static Ref<Transform> FindRootSortOverrideCanvas(Ref<Transform> start);
        // The objects above transform, up to and with stopAfter, that carry an enabled mask
        // with an active graphic; each object counts once. 0 for the same two.
        static int32_t GetStencilDepth(Ref<Transform> transform, Ref<Transform> stopAfter);
        static bool IsDescendantOrSelf(Ref<Transform> father, Ref<Transform> child);
        static Ref<RectMask2D> GetRectMaskForClippable(Ref<IClippable> clippable);
        // From the outermost to the clipper itself: the rect masks whose clipping applies to it.
        static void GetRectMasksForClip(Ref<RectMask2D> clipper, Ref<System::Collections::Generic::List<Ref<RectMask2D>>> masks);
    };
}
