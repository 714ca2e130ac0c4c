#include "Managed/UI/Core/RectMask2D.h"

#include "Managed/Api/UI/Canvas.h"

namespace MorvaEngine::UI
{
    // [SECTION] RectangularVertexClipper
    RectangularVertexClipper::RectangularVertexClipper()
    {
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
        const Vector3 low = m_CanvasCorners->at(0), high = m_CanvasCorners->at(2);
        return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    }

    // [SECTION] RectMask2D
    RectMask2D::RectMask2D()
    {
        m_VertexClipper = New<RectangularVertexClipper>();
        m_Clippers = New<Clipping::MaskList>();
        m_Canvases = New<System::Collections::Generic::List<Ref<Canvas>>>();
    }

    Ref<RectTransform> RectMask2D::get_rectTransform()
    {
        if (Object::CompareObjects(m_RectTransform, nullptr))
            m_RectTransform = GetComponent<RectTransform>();
        return m_RectTransform;
    }

    // The outermost canvas above (active objects only) is the last one found.
    Rect RectMask2D::get_canvasRect()
    {
        GetComponentsInParent<Canvas>(false, m_Canvases);
        Ref<Canvas> canvas;
        if (m_Canvases->get_Count() > 0)
            canvas = m_Canvases->get_Item(m_Canvases->get_Count() - 1);
        return m_VertexClipper->GetCanvasRect(get_rectTransform(), canvas);
    }

    void RectMask2D::PerformClipping()
    {
        GetComponentsInParent<RectMask2D>(false, m_Clippers);
        m_LastClipRectCanvasSpace = Clipping::FindCullAndClipWorldRect(m_Clippers, m_LastValidClipRect);
    }

    void RectMask2D::OnEnable()
    {
        UIBehaviour::OnEnable();
        ClipperRegistry::Register(Ref<IClipper>(Ref<RectMask2D>(this)));
    }

    void RectMask2D::OnDisable()
    {
        UIBehaviour::OnDisable();
        ClipperRegistry::Unregister(Ref<IClipper>(Ref<RectMask2D>(this)));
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
    QUORAX_FIELD(m_VertexClipper, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(m_RectTransform, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Clippers, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Canvases, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LastClipRectCanvasSpace, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LastValidClipRect, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_canvasRect);
    QUORAX_METHOD(get_rectTransform);
    QUORAX_METHOD(PerformClipping);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
}
