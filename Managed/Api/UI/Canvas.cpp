#include "Managed/Api/UI/Canvas.h"

#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    namespace
    {
        using FloatGetter = float (*)(QuoraxObject*);
        using FloatSetter = void (*)(QuoraxObject*, float);
        using IntGetter = int32_t (*)(QuoraxObject*);
        using IntSetter = void (*)(QuoraxObject*, int32_t);
        using BoolGetter = bool (*)(QuoraxObject*);
        using BoolSetter = void (*)(QuoraxObject*, bool);
        using ObjectGetter = QuoraxObject* (*)(QuoraxObject*);
        using ObjectSetter = void (*)(QuoraxObject*, QuoraxObject*);
        using IndexedSetter = void (*)(QuoraxObject*, QuoraxObject*, int32_t);

        template<class T> QuoraxObject* O(const Ref<T>& r) { return r.GetObject(); }
    }

    // [SECTION] Canvas
    void Canvas::SendWillRenderCanvases()
    {
        Ref<WillRenderCanvases> handlers = willRenderCanvases.Get();
        if (handlers.Get() != nullptr)
            handlers->Invoke();
    }

    void Canvas::ForceUpdateCanvases() { SendWillRenderCanvases(); }

    int32_t Canvas::get_renderMode() { return QUORAX_ICALL("MorvaEngine.Canvas::get_renderMode()", IntGetter)(this); }
    bool Canvas::get_isRootCanvas() { return QUORAX_ICALL("MorvaEngine.Canvas::get_isRootCanvas()", BoolGetter)(this); }

    Ref<Camera> Canvas::get_worldCamera()
    {
        return Ref<Camera>::FromObject(QUORAX_ICALL("MorvaEngine.Canvas::get_worldCamera()", ObjectGetter)(this));
    }

    float Canvas::get_scaleFactor() { return QUORAX_ICALL("MorvaEngine.Canvas::get_scaleFactor()", FloatGetter)(this); }
    void Canvas::set_scaleFactor(float value) { QUORAX_ICALL("MorvaEngine.Canvas::set_scaleFactor(System.Single)", FloatSetter)(this, value); }

    float Canvas::get_referencePixelsPerUnit()
    {
        return QUORAX_ICALL("MorvaEngine.Canvas::get_referencePixelsPerUnit()", FloatGetter)(this);
    }

    void Canvas::set_referencePixelsPerUnit(float value)
    {
        QUORAX_ICALL("MorvaEngine.Canvas::set_referencePixelsPerUnit(System.Single)", FloatSetter)(this, value);
    }

    bool Canvas::get_pixelPerfect() { return QUORAX_ICALL("MorvaEngine.Canvas::get_pixelPerfect()", BoolGetter)(this); }
    int32_t Canvas::get_renderOrder() { return QUORAX_ICALL("MorvaEngine.Canvas::get_renderOrder()", IntGetter)(this); }
    bool Canvas::get_overrideSorting() { return QUORAX_ICALL("MorvaEngine.Canvas::get_overrideSorting()", BoolGetter)(this); }

    void Canvas::set_overrideSorting(bool value)
    {
        QUORAX_ICALL("MorvaEngine.Canvas::set_overrideSorting(System.Boolean)", BoolSetter)(this, value);
    }

    int32_t Canvas::get_sortingOrder() { return QUORAX_ICALL("MorvaEngine.Canvas::get_sortingOrder()", IntGetter)(this); }
    void Canvas::set_sortingOrder(int32_t value) { QUORAX_ICALL("MorvaEngine.Canvas::set_sortingOrder(System.Int32)", IntSetter)(this, value); }
    int32_t Canvas::get_targetDisplay() { return QUORAX_ICALL("MorvaEngine.Canvas::get_targetDisplay()", IntGetter)(this); }
    int32_t Canvas::get_sortingLayerID() { return QUORAX_ICALL("MorvaEngine.Canvas::get_sortingLayerID()", IntGetter)(this); }

    void Canvas::set_sortingLayerID(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Canvas::set_sortingLayerID(System.Int32)", IntSetter)(this, value);
    }

    Ref<Canvas> Canvas::get_rootCanvas()
    {
        return Ref<Canvas>::FromObject(QUORAX_ICALL("MorvaEngine.Canvas::get_rootCanvas()", ObjectGetter)(this));
    }

    Ref<Material> Canvas::GetDefaultCanvasMaterial()
    {
        return Ref<Material>::FromObject(QUORAX_ICALL("MorvaEngine.Canvas::GetDefaultCanvasMaterial()", QuoraxObject* (*)())());
    }

    Ref<Material> Canvas::GetETC1SupportedCanvasMaterial()
    {
        return Ref<Material>::FromObject(QUORAX_ICALL("MorvaEngine.Canvas::GetETC1SupportedCanvasMaterial()", QuoraxObject* (*)())());
    }

    // [SECTION] CanvasGroup
    float CanvasGroup::get_alpha() { return QUORAX_ICALL("MorvaEngine.CanvasGroup::get_alpha()", FloatGetter)(this); }
    void CanvasGroup::set_alpha(float value) { QUORAX_ICALL("MorvaEngine.CanvasGroup::set_alpha(System.Single)", FloatSetter)(this, value); }
    bool CanvasGroup::get_interactable() { return QUORAX_ICALL("MorvaEngine.CanvasGroup::get_interactable()", BoolGetter)(this); }
    bool CanvasGroup::get_blocksRaycasts() { return QUORAX_ICALL("MorvaEngine.CanvasGroup::get_blocksRaycasts()", BoolGetter)(this); }

    void CanvasGroup::set_blocksRaycasts(bool value)
    {
        QUORAX_ICALL("MorvaEngine.CanvasGroup::set_blocksRaycasts(System.Boolean)", BoolSetter)(this, value);
    }

    bool CanvasGroup::get_ignoreParentGroups()
    {
        return QUORAX_ICALL("MorvaEngine.CanvasGroup::get_ignoreParentGroups()", BoolGetter)(this);
    }

    bool CanvasGroup::IsRaycastLocationValid(Vector2, Ref<Camera>) { return get_blocksRaycasts(); }

    // [SECTION] CanvasRenderer
    void CanvasRenderer::SetColor(Color color)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::INTERNAL_CALL_SetColor(MorvaEngine.CanvasRenderer,MorvaEngine.Color&)",
                     void (*)(QuoraxObject*, Color*))(this, &color);
    }

    Color CanvasRenderer::GetColor()
    {
        Color value(0.0f, 0.0f, 0.0f, 0.0f);
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::INTERNAL_CALL_GetColor(MorvaEngine.CanvasRenderer,MorvaEngine.Color&)",
                     void (*)(QuoraxObject*, Color*))(this, &value);
        return value;
    }

    void CanvasRenderer::EnableRectClipping(Rect rect)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(MorvaEngine.CanvasRenderer,MorvaEngine.Rect&)",
                     void (*)(QuoraxObject*, Rect*))(this, &rect);
    }

    void CanvasRenderer::DisableRectClipping()
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::DisableRectClipping()", void (*)(QuoraxObject*))(this);
    }

    void CanvasRenderer::set_hasPopInstruction(bool value)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)", BoolSetter)(this, value);
    }

    int32_t CanvasRenderer::get_materialCount() { return QUORAX_ICALL("MorvaEngine.CanvasRenderer::get_materialCount()", IntGetter)(this); }

    void CanvasRenderer::set_materialCount(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::set_materialCount(System.Int32)", IntSetter)(this, value);
    }

    void CanvasRenderer::SetMaterial(Ref<Material> material, int32_t index)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::SetMaterial(MorvaEngine.Material,System.Int32)", IndexedSetter)(this, O(material), index);
    }

    void CanvasRenderer::SetMaterial(Ref<Material> material, Ref<Texture> texture)
    {
        const int32_t count = get_materialCount();
        set_materialCount(count > 1 ? count : 1);
        SetMaterial(material, 0);
        SetTexture(texture);
    }

    void CanvasRenderer::SetTexture(Ref<Texture> texture)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::SetTexture(MorvaEngine.Texture)", ObjectSetter)(this, O(texture));
    }

    void CanvasRenderer::set_popMaterialCount(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::set_popMaterialCount(System.Int32)", IntSetter)(this, value);
    }

    void CanvasRenderer::SetPopMaterial(Ref<Material> material, int32_t index)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::SetPopMaterial(MorvaEngine.Material,System.Int32)", IndexedSetter)(this, O(material), index);
    }

    void CanvasRenderer::SetAlphaTexture(Ref<Texture> texture)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::SetAlphaTexture(MorvaEngine.Texture)", ObjectSetter)(this, O(texture));
    }

    void CanvasRenderer::SetMesh(Ref<Mesh> mesh)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::SetMesh(MorvaEngine.Mesh)", ObjectSetter)(this, O(mesh));
    }

    void CanvasRenderer::Clear() { QUORAX_ICALL("MorvaEngine.CanvasRenderer::Clear()", void (*)(QuoraxObject*))(this); }
    bool CanvasRenderer::get_cull() { return QUORAX_ICALL("MorvaEngine.CanvasRenderer::get_cull()", BoolGetter)(this); }
    void CanvasRenderer::set_cull(bool value) { QUORAX_ICALL("MorvaEngine.CanvasRenderer::set_cull(System.Boolean)", BoolSetter)(this, value); }
    int32_t CanvasRenderer::get_absoluteDepth() { return QUORAX_ICALL("MorvaEngine.CanvasRenderer::get_absoluteDepth()", IntGetter)(this); }
    bool CanvasRenderer::get_hasMoved() { return QUORAX_ICALL("MorvaEngine.CanvasRenderer::get_hasMoved()", BoolGetter)(this); }

    namespace
    {
        using SplitCall = void (*)(QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*);
        using CreateCall = void (*)(QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*,
                                    QuoraxObject*);
    }

    void CanvasRenderer::SplitUIVertexStreams(Ref<ListOf<UIVertex>> verts, Ref<ListOf<Vector3>> positions, Ref<ListOf<Color32>> colors,
                                              Ref<ListOf<Vector2>> uv0s, Ref<ListOf<Vector2>> uv1s, Ref<ListOf<Vector3>> normals,
                                              Ref<ListOf<Vector4>> tangents, Ref<ListOf<int32_t>> indices)
    {
        SplitUIVertexStreams(verts, positions, colors, uv0s, uv1s, normals, tangents);
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)",
                     void (*)(QuoraxObject*, QuoraxObject*))(O(verts), O(indices));
    }

    void CanvasRenderer::SplitUIVertexStreams(Ref<ListOf<UIVertex>> verts, Ref<ListOf<Vector3>> positions, Ref<ListOf<Color32>> colors,
                                              Ref<ListOf<Vector2>> uv0s, Ref<ListOf<Vector2>> uv1s, Ref<ListOf<Vector3>> normals,
                                              Ref<ListOf<Vector4>> tangents)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,"
                     "System.Object,System.Object,System.Object)",
                     SplitCall)(O(verts), O(positions), O(colors), O(uv0s), O(uv1s), O(normals), O(tangents));
    }

    void CanvasRenderer::AddUIVertexStream(Ref<ListOf<UIVertex>> verts, Ref<ListOf<Vector3>> positions, Ref<ListOf<Color32>> colors,
                                           Ref<ListOf<Vector2>> uv0s, Ref<ListOf<Vector2>> uv1s, Ref<ListOf<Vector3>> normals,
                                           Ref<ListOf<Vector4>> tangents)
    {
        const int32_t n = verts->get_Count();
        // Each list grows once, to its final length.
        auto reserve = [n](auto& list) {
            if (list->get_Capacity() < list->get_Count() + n)
                list->set_Capacity(list->get_Count() + n);
        };
        reserve(positions), reserve(colors), reserve(uv0s), reserve(uv1s), reserve(normals), reserve(tangents);
        for (int32_t i = 0; i < n; ++i)
        {
            const UIVertex v = verts->get_Item(i);
            positions->Add(v.position);
            colors->Add(v.color);
            uv0s->Add(v.uv0);
            uv1s->Add(v.uv1);
            normals->Add(v.normal);
            tangents->Add(v.tangent);
        }
    }

    void CanvasRenderer::CreateUIVertexStream(Ref<ListOf<UIVertex>> verts, Ref<ListOf<Vector3>> positions, Ref<ListOf<Color32>> colors,
                                              Ref<ListOf<Vector2>> uv0s, Ref<ListOf<Vector2>> uv1s, Ref<ListOf<Vector3>> normals,
                                              Ref<ListOf<Vector4>> tangents, Ref<ListOf<int32_t>> indices)
    {
        QUORAX_ICALL("MorvaEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,"
                     "System.Object,System.Object,System.Object,System.Object)",
                     CreateCall)(O(verts), O(positions), O(colors), O(uv0s), O(uv1s), O(normals), O(tangents), O(indices));
    }
}

MorvaEngine::UIVertex MorvaEngine::UIVertex::defaultVertex;

void MorvaEngine::UIVertex::StaticConstructor()
{
    defaultColor = Color32(255, 255, 255, 255);
    defaultTangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);
    defaultVertex.position = Vector3::get_zero();
    defaultVertex.normal = Vector3::get_back();
    defaultVertex.color = defaultColor;
    defaultVertex.uv0 = Vector2::get_zero();
    defaultVertex.uv1 = Vector2::get_zero();
    defaultVertex.uv2 = Vector2::get_zero();
    defaultVertex.uv3 = Vector2::get_zero();
    defaultVertex.tangent = defaultTangent;
}

QUORAX_REGISTER(MorvaEngine::UIVertex, MorvaEngine::kImage)
{
    QUORAX_FIELD(position);
    QUORAX_FIELD(normal);
    QUORAX_FIELD(color);
    QUORAX_FIELD(uv0);
    QUORAX_FIELD(uv1);
    QUORAX_FIELD(uv2);
    QUORAX_FIELD(uv3);
    QUORAX_FIELD(tangent);
    QUORAX_FIELD(defaultColor, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(defaultTangent, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(defaultVertex, QUORAX_READONLY);
}

QUORAX_REGISTER(MorvaEngine::ICanvasRaycastFilter, MorvaEngine::kImage)
{
    QUORAX_METHOD(IsRaycastLocationValid);
}

QUORAX_REGISTER(MorvaEngine::Canvas::WillRenderCanvases, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::Canvas, MorvaEngine::kImage)
{
    QUORAX_FIELD(willRenderCanvases, QUORAX_PRIVATE);
    QUORAX_METHOD(add_willRenderCanvases);
    QUORAX_METHOD(remove_willRenderCanvases);
    QUORAX_METHOD(SendWillRenderCanvases, QUORAX_PRIVATE);
    QUORAX_METHOD(ForceUpdateCanvases);
    QUORAX_METHOD(get_renderMode);
    QUORAX_METHOD(get_isRootCanvas);
    QUORAX_METHOD(get_worldCamera);
    QUORAX_METHOD(get_scaleFactor);
    QUORAX_METHOD(set_scaleFactor);
    QUORAX_METHOD(get_referencePixelsPerUnit);
    QUORAX_METHOD(set_referencePixelsPerUnit);
    QUORAX_METHOD(get_pixelPerfect);
    QUORAX_METHOD(get_renderOrder);
    QUORAX_METHOD(get_overrideSorting);
    QUORAX_METHOD(set_overrideSorting);
    QUORAX_METHOD(get_sortingOrder);
    QUORAX_METHOD(set_sortingOrder);
    QUORAX_METHOD(get_targetDisplay);
    QUORAX_METHOD(get_sortingLayerID);
    QUORAX_METHOD(set_sortingLayerID);
    QUORAX_METHOD(get_rootCanvas);
    QUORAX_METHOD(GetDefaultCanvasMaterial);
    QUORAX_METHOD(GetETC1SupportedCanvasMaterial);
    QUORAX_NESTED(MorvaEngine::Canvas::WillRenderCanvases);
}

QUORAX_REGISTER(MorvaEngine::CanvasGroup, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_alpha);
    QUORAX_METHOD(set_alpha);
    QUORAX_METHOD(get_interactable);
    QUORAX_METHOD(get_blocksRaycasts);
    QUORAX_METHOD(set_blocksRaycasts);
    QUORAX_METHOD(get_ignoreParentGroups);
    QUORAX_METHOD(IsRaycastLocationValid);
}

namespace
{
    using MorvaEngine::Color32;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;
    using MorvaEngine::Vector4;
    template<class T> using ListRef = quorax::Ref<System::Collections::Generic::List<T>>;
    using VertexList = ListRef<MorvaEngine::UIVertex>;
}

QUORAX_REGISTER(MorvaEngine::CanvasRenderer, MorvaEngine::kImage)
{
    QUORAX_METHOD(SetColor);
    QUORAX_METHOD(GetColor);
    QUORAX_METHOD(EnableRectClipping);
    QUORAX_METHOD(DisableRectClipping);
    QUORAX_METHOD(set_hasPopInstruction);
    QUORAX_METHOD(get_materialCount);
    QUORAX_METHOD(set_materialCount);
    QUORAX_OVERLOAD(SetMaterial, void(Ref<MorvaEngine::Material>, int32_t));
    QUORAX_OVERLOAD(SetMaterial, void(Ref<MorvaEngine::Material>, Ref<MorvaEngine::Texture>));
    QUORAX_METHOD(SetTexture);
    QUORAX_METHOD(set_popMaterialCount);
    QUORAX_METHOD(SetPopMaterial);
    QUORAX_METHOD(SetAlphaTexture);
    QUORAX_METHOD(SetMesh);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(get_cull);
    QUORAX_METHOD(set_cull);
    QUORAX_METHOD(get_absoluteDepth);
    QUORAX_METHOD(get_hasMoved);
    QUORAX_OVERLOAD(SplitUIVertexStreams, void(VertexList, ListRef<Vector3>, ListRef<Color32>, ListRef<Vector2>, ListRef<Vector2>,
                                               ListRef<Vector3>, ListRef<Vector4>, ListRef<int32_t>));
    QUORAX_OVERLOAD(SplitUIVertexStreams, void(VertexList, ListRef<Vector3>, ListRef<Color32>, ListRef<Vector2>, ListRef<Vector2>,
                                               ListRef<Vector3>, ListRef<Vector4>));
    QUORAX_METHOD(AddUIVertexStream);
    QUORAX_METHOD(CreateUIVertexStream);
}
