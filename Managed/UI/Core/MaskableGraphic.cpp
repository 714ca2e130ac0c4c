/*
 * Connects a graphic to both kinds of masking. For stencil masks, events only set a stale flag and
 * mark the material dirty; GetModifiedMaterial then counts the depth once and returns a variant
 * that draws inside the masks above. For rect masks, UpdateClipParent keeps the graphic registered
 * with the mask that clips it, and Cull and SetClipRect pass the resulting rectangle on to the
 * canvas renderer. Enabling, disabling and hierarchy changes refresh both sides.
 */
#include "Managed/UI/Core/MaskableGraphic.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/Mask.h"
#include "Managed/UI/Core/MaskUtilities.h"
#include "Managed/UI/Core/RectMask2D.h"
#include "Managed/UI/Core/StencilMaterial.h"

namespace MorvaEngine::UI
{
    MaskableGraphic::MaskableGraphic()
    {
        // Starts stale, so the first material request counts the masks instead of using the
        // initial depth.
        m_ShouldRecalculateStencil = true;
        m_Maskable = true;
        m_OnCullStateChanged = New<CullStateChangedEvent>();
        // One buffer for the four corners, reused by get_rootCanvasRect so that a cull test
        // allocates no array.
        m_Corners = Array<Vector3>::New(4);
    }

    void MaskableGraphic::set_maskable(bool value)
    {
        if (value == m_Maskable)
            return;
        m_Maskable = value;
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
    }

    Ref<Material> MaskableGraphic::GetModifiedMaterial(Ref<Material> baseMaterial)
    {
        using StencilOp = StencilMaterial::StencilOp;
        using CompareFunction = StencilMaterial::CompareFunction;
        using ColorWriteMask = StencilMaterial::ColorWriteMask;
        if (m_ShouldRecalculateStencil)
        {
            Ref<Transform> root = MaskUtilities::FindRootSortOverrideCanvas(get_transform());
            // A graphic that is not maskable gets depth 0 and therefore keeps its base material,
            // whatever masks are above it.
            m_StencilValue = m_Maskable ? MaskUtilities::GetStencilDepth(get_transform(), root) : 0;
            m_ShouldRecalculateStencil = false;
        }
        Ref<Mask> own = GetComponent<Mask>();
        // With an active Mask on the same object the material passes through unchanged, because
        // Mask::GetModifiedMaterial compares with the levels above by itself.
        if (m_StencilValue > 0 && (!Object::op_Implicit(own) || !own->IsActive()))
        {
            // Two masks above give (1 << 2) - 1 = 3, so the graphic draws only where both bits are
            // set. Keep and the zero write mask leave the stencil as it was for whatever draws
            // next.
            const int32_t id = (1 << m_StencilValue) - 1;
            Ref<Material> variant = StencilMaterial::Add(baseMaterial, id, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, id, 0);
            // Given back only after the new variant is held, as in Mask, so an unchanged variant
            // stays in the cache.
            StencilMaterial::Remove(m_MaskMaterial);
            m_MaskMaterial = variant;
            return m_MaskMaterial;
        }
        return baseMaterial;
    }

    void MaskableGraphic::RecalculateMasking()
    {
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
    }

    void MaskableGraphic::Cull(Rect clipRect, bool validRect)
    {
        // An invalid clip rectangle means nothing can be visible, so it culls too. Inverse
        // rectangles are allowed because a mirrored graphic has a negative size: corners at x 30
        // and 10 give a width of -20.
        UpdateCull(!validRect || !clipRect.Overlaps(get_rootCanvasRect(), true));
    }

    void MaskableGraphic::SetClipRect(Rect clipRect, bool validRect)
    {
        if (validRect)
            get_canvasRenderer()->EnableRectClipping(clipRect);
        else
            get_canvasRenderer()->DisableRectClipping();
    }

    Rect MaskableGraphic::get_rootCanvasRect()
    {
        get_rectTransform()->GetWorldCorners(m_Corners);
        // The corners are brought into the root canvas's space; without a canvas they stay in
        // world space.
        if (Object::op_Implicit(get_canvas()))
        {
            Ref<Transform> root = get_canvas()->get_rootCanvas()->get_transform();
            for (int32_t i = 0; i < 4; ++i)
                m_Corners->at(i) = root->InverseTransformPoint(m_Corners->at(i));
        }
        // Corners 0 and 2 are opposite each other, lower left and upper right of the unrotated
        // rectangle, so they are enough to give position and size.
        const Vector3 low = m_Corners->at(0), high = m_Corners->at(2);
        return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    }

    void MaskableGraphic::UpdateCull(bool cull)
    {
        Ref<CanvasRenderer> renderer = get_canvasRenderer();
        const bool changed = renderer->get_cull() != cull;
        // Written before the event, so a listener that reads the renderer sees the new state. A
        // call that changes nothing raises no event and requests no new geometry.
        renderer->set_cull(cull);
        if (!changed)
            return;
        m_OnCullStateChanged->Invoke(cull);
        SetVerticesDirty();
    }

    void MaskableGraphic::UpdateClipParent()
    {
        // An inactive or unmaskable graphic gets a null parent, which is how OnDisable takes it
        // off its mask's list.
        Ref<RectMask2D> newParent = m_Maskable && IsActive() ? MaskUtilities::GetRectMaskForClippable(Ref<IClippable>(Ref<MaskableGraphic>(this)))
                                                             : Ref<RectMask2D>();
        // With a null new parent the comparison already decides the condition, so IsActive is not
        // called on null.
        if (Object::op_Implicit(m_ParentMask) && (!Object::op_Equality(newParent, m_ParentMask) || !newParent->IsActive()))
        {
            m_ParentMask->RemoveClippable(Ref<IClippable>(Ref<MaskableGraphic>(this)));
            // The old mask no longer updates this graphic, so one it had culled would stay hidden
            // without this reset.
            UpdateCull(false);
        }
        if (Object::op_Implicit(newParent) && newParent->IsActive())
            newParent->AddClippable(Ref<IClippable>(Ref<MaskableGraphic>(this)));
        m_ParentMask = newParent;
    }

    void MaskableGraphic::OnEnable()
    {
        Graphic::OnEnable();
        m_ShouldRecalculateStencil = true;
        UpdateClipParent();
        SetMaterialDirty();
        NotifyWhenMasking();
    }

    void MaskableGraphic::OnDisable()
    {
        Graphic::OnDisable();
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
        // Runs after the base call and depends on IsActive being false by now; otherwise the
        // graphic would be registered with its mask again.
        UpdateClipParent();
        StencilMaterial::Remove(m_MaskMaterial);
        m_MaskMaterial = nullptr;
        NotifyWhenMasking();
    }

    void MaskableGraphic::OnTransformParentChanged()
    {
        Graphic::OnTransformParentChanged();
        HierarchyChanged();
    }

    void MaskableGraphic::OnCanvasHierarchyChanged()
    {
        Graphic::OnCanvasHierarchyChanged();
        HierarchyChanged();
    }

    void MaskableGraphic::HierarchyChanged()
    {
        // A disabled graphic can ignore the move, because OnEnable refreshes the stencil state and
        // the clip parent anyway.
        if (!get_isActiveAndEnabled())
            return;
        m_ShouldRecalculateStencil = true;
        UpdateClipParent();
        SetMaterialDirty();
    }

    void MaskableGraphic::NotifyWhenMasking()
    {
        // GetStencilDepth counts a mask only while its graphic is active, so switching this
        // graphic on or off changes the depth of everything maskable below it.
        if (Object::op_Implicit(GetComponent<Mask>()))
            MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
    }
}

QUORAX_REGISTER(MorvaEngine::UI::MaskableGraphic::CullStateChangedEvent, MorvaEngine::UI::kUiImage) { QUORAX_CONSTRUCTOR(); }

QUORAX_REGISTER(MorvaEngine::UI::MaskableGraphic, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_ShouldRecalculateStencil, QUORAX_PROTECTED);
    QUORAX_FIELD(m_MaskMaterial, QUORAX_PROTECTED);
    QUORAX_FIELD(m_ParentMask, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Maskable, QUORAX_PRIVATE);
    // The attribute makes this private event part of the saved object, so its field name is part
    // of the data format.
    QUORAX_FIELD(m_OnCullStateChanged, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_StencilValue, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Corners, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_onCullStateChanged);
    QUORAX_METHOD(set_onCullStateChanged);
    QUORAX_METHOD(get_maskable);
    QUORAX_METHOD(set_maskable);
    QUORAX_METHOD(GetModifiedMaterial);
    QUORAX_METHOD(RecalculateMasking);
    QUORAX_METHOD(ParentMaskStateChanged);
    QUORAX_METHOD(Cull);
    QUORAX_METHOD(SetClipRect);
    QUORAX_METHOD(RecalculateClipping);
    QUORAX_METHOD(get_rootCanvasRect, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateCull, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateClipParent, QUORAX_PRIVATE);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnTransformParentChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(OnCanvasHierarchyChanged, QUORAX_PROTECTED);
}
