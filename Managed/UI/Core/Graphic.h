#pragma once
// [SECTION] MorvaEngine.UI.Graphic: the base of every UI element that draws on a canvas. It
// keeps the element's colour, material and hit-test flag; finds the canvas it draws on
// (nearest active and enabled one among its parents) and joins that canvas's set in the
// graphic registry while enabled; marks layout (through the layout rebuilder), vertices or
// material dirty (only while active), queuing itself for the pre-render rebuild; there it
// fills the one shared VertexHelper (or, on the mesh path, the worker mesh) with its
// geometry, lets the object's mesh modifiers edit it, and hands the shared worker mesh to its
// canvas renderer, which copies it at once; the material goes through the object's material
// modifiers. The hit test walks up the hierarchy asking every raycast filter; cross-fades
// play on the canvas renderer's colour (never m_Color).
//   graphic->set_color(c);                       // vertices dirty when any channel differs
//   graphic->CrossFadeColor(c, 0.1f, true, true);
// Main thread only.

#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Animation/CoroutineTween.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine
{
    class Camera;
    class Canvas;
    class CanvasRenderer;
    class Material;
    class Mesh;
    class Texture;
}

namespace MorvaEngine::UI
{
    class VertexHelper;

    class Graphic : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(Graphic, "MorvaEngine.UI", "Graphic", EventSystems::UIBehaviour, ICanvasElement)
        QUORAX_CCTOR(Graphic)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        Graphic();

        // The virtual operations Graphic adds, in slot order.
        virtual Color get_color() { return m_Color; }
        virtual void set_color(Color value);
        virtual bool get_raycastTarget() { return m_RaycastTarget; }
        virtual void set_raycastTarget(bool value) { m_RaycastTarget = value; }
        virtual void SetAllDirty();
        virtual void SetLayoutDirty();
        virtual void SetVerticesDirty();
        virtual void SetMaterialDirty();
        virtual Ref<Material> get_defaultMaterial() { return get_defaultGraphicMaterial(); }
        virtual Ref<Material> get_material();
        virtual void set_material(Ref<Material> value);
        virtual Ref<Material> get_materialForRendering();
        virtual Ref<Texture> get_mainTexture();
        virtual void Rebuild(CanvasUpdate update);
        virtual void LayoutComplete() {}
        virtual void GraphicUpdateComplete() {}

    protected:
        virtual void UpdateMaterial();
        virtual void UpdateGeometry();
        // Kept for old subclasses; nothing calls it.
        virtual void OnFillVertices(Ref<System::Collections::Generic::List<UIVertex>> vbo) { (void)vbo; }
        // The helper form into the shared helper, then that into m.
        virtual void OnPopulateMesh(Ref<Mesh> m);
        // Fills vh with the element's geometry; the base makes one quad over the rect.
        virtual void OnPopulateMesh(Ref<VertexHelper> vh);

    public:
        virtual void SetNativeSize() {}
        // Whether every raycast filter from this object up (to the first override-sorting
        // canvas) lets the point through; false while not active and enabled. The rectangle
        // is the raycaster's test.
        virtual bool Raycast(Vector2 sp, Ref<Camera> eventCamera);
        virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
        virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
        virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

        bool get_useLegacyMeshGeneration() { return useLegacyMeshGeneration; }
        void set_useLegacyMeshGeneration(bool value) { useLegacyMeshGeneration = value; }
        // The components are found once and kept while alive; inline, since every rebuild and
        // every cast asks for them.
        int32_t get_depth() { return get_canvasRenderer()->get_absoluteDepth(); }
        Ref<RectTransform> get_rectTransform()
        {
            if (__builtin_expect(Object::CompareObjects(m_RectTransform, nullptr), 0))
                FindRectTransform();
            return m_RectTransform;
        }
        Ref<Canvas> get_canvas()
        {
            if (__builtin_expect(Object::CompareObjects(m_Canvas, nullptr), 0))
                CacheCanvas();
            return m_Canvas;
        }
        Ref<CanvasRenderer> get_canvasRenderer()
        {
            if (__builtin_expect(Object::CompareObjects(m_CanvasRenderer, nullptr), 0))
                FindCanvasRenderer();
            return m_CanvasRenderer;
        }
        static Ref<Material> get_defaultGraphicMaterial();
        Rect GetPixelAdjustedRect();
        // The point moved onto the canvas's pixel grid; as it is where there is no pixel grid
        // (no canvas, world space, scale factor 0, not pixel perfect).
        Vector2 PixelAdjustPoint(Vector2 point);
        // One mesh shared by every graphic's rebuild.
        static Ref<Mesh> get_workerMesh();
        static Color CreateColorFromAlpha(float alpha);

        void RegisterDirtyLayoutCallback(Ref<Events::MorvaAction<>> action);
        void UnregisterDirtyLayoutCallback(Ref<Events::MorvaAction<>> action);
        void RegisterDirtyVerticesCallback(Ref<Events::MorvaAction<>> action);
        void UnregisterDirtyVerticesCallback(Ref<Events::MorvaAction<>> action);
        void RegisterDirtyMaterialCallback(Ref<Events::MorvaAction<>> action);
        void UnregisterDirtyMaterialCallback(Ref<Events::MorvaAction<>> action);

        // The geometry the last rebuild (or OnPopulateMesh through it) produced.
        static Ref<VertexHelper> get_sharedVertexHelper();
        // Drops the white texture kept from the engine, so the next use asks again (tests only).
        static void ForgetWhiteTextureForTests()
        {
            TypeInit<Graphic>();
            s_WhiteTexture = nullptr;
        }

    protected:
        void OnEnable() override;
        void OnDisable() override;
        void OnRectTransformDimensionsChange() override;
        void OnBeforeTransformParentChanged() override;
        void OnTransformParentChanged() override;
        void OnDidApplyAnimationProperties() override { SetAllDirty(); }
        void OnCanvasHierarchyChanged() override;

    private:
        void CacheCanvas();
        void FindRectTransform();
        void FindCanvasRenderer();
        bool HasGeometryRect();
        void DoMeshGeneration();
        void DoLegacyMeshGeneration();
        static void Invoke(Ref<Events::MorvaAction<>> callback);

    protected:
        Ref<Material> m_Material;
        Color m_Color;
        bool m_RaycastTarget;
        Ref<RectTransform> m_RectTransform;
        Ref<CanvasRenderer> m_CanvasRenderer;
        Ref<Canvas> m_Canvas;
        bool m_VertsDirty;
        bool m_MaterialDirty;
        Ref<Events::MorvaAction<>> m_OnDirtyLayoutCallback;
        Ref<Events::MorvaAction<>> m_OnDirtyVertsCallback;
        Ref<Events::MorvaAction<>> m_OnDirtyMaterialCallback;
        static inline Ref<Material> s_DefaultGraphicMaterial;
        static inline Ref<Texture> s_WhiteTexture;
        static inline Ref<Mesh> s_Mesh;
        static inline Ref<VertexHelper> s_VertexHelper;

    private:
        Ref<TweenRunner<ColorTween>> m_ColorTweenRunner;
        bool useLegacyMeshGeneration;
    };
}
