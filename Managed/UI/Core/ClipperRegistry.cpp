/*
 * Holds the one set of clippers that the canvas pass walks, and works out the area left where
 * nested masks overlap. Register and Unregister both go through get_instance, so whichever runs
 * first makes the registry. The Clipping functions keep no state: FindCullAndClipWorldRect folds a
 * mask list with RectIntersect and tells through validRect whether an area remains.
 */
#include "Managed/UI/Core/ClipperRegistry.h"

#include "Managed/UI/Core/RectMask2D.h"

namespace MorvaEngine::UI
{
    // [SECTION] ClipperRegistry
    ClipperRegistry::ClipperRegistry() { m_Clippers = New<IndexedSet<Ref<IClipper>>>(); }

    Ref<ClipperRegistry> ClipperRegistry::get_instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<ClipperRegistry>();
        return s_Instance;
    }

    void ClipperRegistry::Cull()
    {
        for (int32_t i = 0; i < m_Clippers->get_Count(); ++i)
            m_Clippers->get_Item(i)->PerformClipping();
    }

    void ClipperRegistry::Register(Ref<IClipper> c)
    {
        if (c.Get() == nullptr)
            return;
        get_instance()->m_Clippers->AddUnique(c);
    }

    void ClipperRegistry::Unregister(Ref<IClipper> c) { get_instance()->m_Clippers->Remove(c); }

    // [SECTION] Clipping
    Rect Clipping::FindCullAndClipWorldRect(Ref<MaskList> rectMaskParents, bool& validRect)
    {
        // Turned away first because the fold below starts from item 0.
        if (rectMaskParents->get_Count() == 0)
        {
            validRect = false;
            return Rect();
        }
        Rect current = rectMaskParents->get_Item(0)->get_canvasRect();
        // Index 0 meets itself here: apart from rounding that changes nothing, except that a
        // negative size becomes the zero rectangle.
        for (int32_t i = 0; i < rectMaskParents->get_Count(); ++i)
            current = RectIntersect(current, rectMaskParents->get_Item(i)->get_canvasRect());
        // Masks that only touch, such as x 0 to 10 and x 10 to 20, leave width 0 and are rejected
        // here.
        if (current.get_width() <= 0.0f || current.get_height() <= 0.0f)
        {
            validRect = false;
            return Rect();
        }
        validRect = true;
        const float x0 = current.get_x(), y0 = current.get_y();
        const float x1 = x0 + current.get_width(), y1 = y0 + current.get_height();
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }

    Rect Clipping::RectIntersect(Rect a, Rect b)
    {
        // Larger left edge, smaller right edge: x 0 width 10 and x 6 width 10 give 6 to 10, width
        // 4.
        const float xMin = a.get_x() > b.get_x() ? a.get_x() : b.get_x();
        const float aRight = a.get_x() + a.get_width(), bRight = b.get_x() + b.get_width();
        const float xMax = aRight < bRight ? aRight : bRight;
        const float yMin = a.get_y() > b.get_y() ? a.get_y() : b.get_y();
        const float aTop = a.get_y() + a.get_height(), bTop = b.get_y() + b.get_height();
        const float yMax = aTop < bTop ? aTop : bTop;
        if (xMax >= xMin && yMax >= yMin)
            return Rect(xMin, yMin, xMax - xMin, yMax - yMin);
        return Rect();
    }
}

QUORAX_REGISTER(MorvaEngine::UI::IClipper, MorvaEngine::UI::kUiImage) { QUORAX_METHOD(PerformClipping); }
QUORAX_REGISTER(MorvaEngine::UI::ClipperRegistry, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Clippers, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_instance);
    QUORAX_METHOD(Cull);
    QUORAX_METHOD(Register);
    QUORAX_METHOD(Unregister);
}
QUORAX_REGISTER(MorvaEngine::UI::Clipping, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(FindCullAndClipWorldRect);
    QUORAX_METHOD(RectIntersect);
}
