/*
 * Keeps a set of clip targets and, in a clipping pass, pushes one rectangle to them and culls them
 * against it. Hierarchy changes and targets that join or leave only raise flags; the next
 * PerformClipping acts on the flags and clears them. The last pushed rectangle is kept between
 * passes, so a pass can tell whether anything has to be pushed again. Enabling registers the mask
 * as a clipper and disabling takes it out, and both then notify about the changed mask state.
 */
#include "Managed/UI/Core/RectMask2D.h"

#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Core/MaskUtilities.h"
#include "Managed/UI/Core/MaskableGraphic.h"
#include "Managed/UI/Utility/ObjectPool.h"

namespace MorvaEngine::UI
{
    // [SECTION] RectangularVertexClipper
    RectangularVertexClipper::RectangularVertexClipper()
    {
        // Both buffers are made once and overwritten by each GetCanvasRect call, so their contents
        // mean nothing between calls.
        m_WorldCorners = Array<Vector3>::New(4);
        m_CanvasCorners = Array<Vector3>::New(4);
    }

    Rect RectangularVertexClipper::GetCanvasRect(Ref<RectTransform> t, Ref<Canvas> c)
    {
        if (Object::CompareObjects(c, nullptr))
            return Rect();
        t->GetWorldCorners(m_WorldCorners);
        Ref<Transform> canvasTransform = c->get_transform();
        for (int32_t i = 0; i < 4; ++i)
            m_CanvasCorners->at(i) = canvasTransform->InverseTransformPoint(m_WorldCorners->at(i));
        // Only two opposite corners are read and z is dropped: (10, 20) and (110, 70) give x 10, y
        // 20, width 100, height 50.
        const Vector3 low = m_CanvasCorners->at(0), high = m_CanvasCorners->at(2);
        return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    }

    // [SECTION] RectMask2D
    RectMask2D::RectMask2D()
    {
        m_VertexClipper = New<RectangularVertexClipper>();
        m_ClipTargets = New<System::Collections::Generic::HashSet<Ref<IClippable>>>();
        m_Clippers = New<Clipping::MaskList>();
    }

    Ref<RectTransform> RectMask2D::get_rectTransform()
    {
        // Looked up when the stored reference compares equal to null, then reused.
        if (Object::CompareObjects(m_RectTransform, nullptr))
            m_RectTransform = GetComponent<RectTransform>();
        return m_RectTransform;
    }

    // The outermost canvas above (active objects only) is the last one found.
    Rect RectMask2D::get_canvasRect()
    {
        Ref<System::Collections::Generic::List<Ref<Canvas>>> canvases = ListPool<Ref<Canvas>>::Get();
        GetComponentsInParent<Canvas>(false, canvases);
        Ref<Canvas> canvas;
        if (canvases->get_Count() > 0)
            canvas = canvases->get_Item(canvases->get_Count() - 1);
        // The canvas is taken out before the list goes back, since the pool may hand the list to
        // another caller.
        ListPool<Ref<Canvas>>::Release(canvases);
        return m_VertexClipper->GetCanvasRect(get_rectTransform(), canvas);
    }

    void RectMask2D::PerformClipping()
    {
        // Only the list of masks is cached behind this flag. Moving or resizing a mask needs no
        // flag, because the rectangle is worked out from the list in each pass.
        if (m_ShouldRecalculateClipRects)
        {
            MaskUtilities::GetRectMasksForClip(Ref<RectMask2D>(this), m_Clippers);
            m_ShouldRecalculateClipRects = false;
        }
        bool validRect = true;
        const Rect clipRect = Clipping::FindCullAndClipWorldRect(m_Clippers, validRect);
        // This is a reference to the stored rectangle, so the comparison has to come before the
        // assignment further down. It is exact: a width going from 100 to 100.5 counts as a
        // change.
        const Rect& last = m_LastClipRectCanvasSpace;
        const bool changed = clipRect.get_x() != last.get_x() || clipRect.get_y() != last.get_y() ||
                             clipRect.get_width() != last.get_width() || clipRect.get_height() != last.get_height();
        if (changed || m_ForceClip)
        {
            for (Ref<IClippable> target : *m_ClipTargets)
                target->SetClipRect(clipRect, validRect);
            m_LastClipRectCanvasSpace = clipRect;
            m_LastValidClipRect = validRect;
            m_ForceClip = false;  // pushed: later passes push again only on a change or a new target
        }
        for (Ref<IClippable> target : *m_ClipTargets)
        {
            // With an unchanged rectangle, a graphic whose renderer has not moved keeps its cull
            // state. A target that is not a MaskableGraphic has no such test and is culled in each
            // pass.
            if (!changed)
                if (Ref<MaskableGraphic> graphic = As<MaskableGraphic>(Ref<System::Object>(target));
                    graphic.Get() != nullptr && !graphic->get_canvasRenderer()->get_hasMoved())
                    continue;
            target->Cull(m_LastClipRectCanvasSpace, m_LastValidClipRect);
        }
    }

    void RectMask2D::AddClippable(Ref<IClippable> clippable)
    {
        if (clippable.Get() == nullptr)
            return;
        m_ShouldRecalculateClipRects = true;
        m_ClipTargets->Add(clippable);
        // The rectangle may be the same as in the last pass, so this flag is what brings it to the
        // new target.
        m_ForceClip = true;
    }

    void RectMask2D::RemoveClippable(Ref<IClippable> clippable)
    {
        if (clippable.Get() == nullptr)
            return;
        m_ShouldRecalculateClipRects = true;
        // Done without looking for the target in the set, so it also works after OnDisable has
        // emptied the set.
        clippable->SetClipRect(Rect(), false);
        m_ClipTargets->Remove(clippable);
        m_ForceClip = true;
    }

    bool RectMask2D::IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera)
    {
        // A mask that is off filters nothing, so it lets the point through.
        if (!get_isActiveAndEnabled())
            return true;
        return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
    }

    void RectMask2D::OnEnable()
    {
        UIBehaviour::OnEnable();
        m_ShouldRecalculateClipRects = true;
        ClipperRegistry::Register(Ref<IClipper>(Ref<RectMask2D>(this)));
        MaskUtilities::Notify2DMaskStateChanged(Ref<Component>(this));
    }

    void RectMask2D::OnDisable()
    {
        UIBehaviour::OnDisable();
        // The last rectangle stays stored. Targets that join after the next enable still receive
        // it, because AddClippable raises the force flag.
        m_ClipTargets->Clear();
        // The gathered masks are not held while this one is off; OnEnable raises the flag that has
        // them gathered again.
        m_Clippers->Clear();
        ClipperRegistry::Unregister(Ref<IClipper>(Ref<RectMask2D>(this)));
        MaskUtilities::Notify2DMaskStateChanged(Ref<Component>(this));
    }

    void RectMask2D::OnTransformParentChanged()
    {
        UIBehaviour::OnTransformParentChanged();
        // Other rect masks may lie above the new parent.
        m_ShouldRecalculateClipRects = true;
    }

    void RectMask2D::OnCanvasHierarchyChanged()
    {
        UIBehaviour::OnCanvasHierarchyChanged();
        // A canvas that sorts on its own ends the chain of masks above, so a canvas change can
        // alter the list.
        m_ShouldRecalculateClipRects = true;
    }
}

QUORAX_REGISTER(MorvaEngine::UI::RectangularVertexClipper, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_WorldCorners, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(m_CanvasCorners, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetCanvasRect);
}
QUORAX_REGISTER(MorvaEngine::UI::RectMask2D, MorvaEngine::UI::kUiImage)
{
    // Assigned only in the constructor, hence the read-only mark.
    QUORAX_FIELD(m_VertexClipper, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(m_RectTransform, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ClipTargets, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ShouldRecalculateClipRects, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Clippers, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LastClipRectCanvasSpace, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LastValidClipRect, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ForceClip, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_canvasRect);
    QUORAX_METHOD(get_rectTransform);
    QUORAX_METHOD(PerformClipping);
    QUORAX_METHOD(AddClippable);
    QUORAX_METHOD(RemoveClippable);
    QUORAX_METHOD(IsRaycastLocationValid);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnTransformParentChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(OnCanvasHierarchyChanged, QUORAX_PROTECTED);
}
