#pragma once
// [SECTION] MorvaEngine.UI.Graphic (first cut): the base of every UI element that draws on a
// canvas. It keeps the element's colour, material and hit-test flag; finds the canvas it
// draws on (nearest active and enabled one among its parents) and joins that canvas's set in
// the graphic registry while enabled; marks layout, vertices or material dirty (only while
// active), queuing itself for the pre-render rebuild; fills the one shared VertexHelper with
// its geometry (the default quad over the pixel-adjusted rect); and cross-fades the canvas
// renderer's colour through a colour tween (never m_Color).
//   graphic->set_color(c);                       // vertices dirty when any channel differs
//   graphic->CrossFadeColor(c, 0.1f, true, true);
// Not yet here: the layout rebuilder's mark, the mesh and material modifiers, the hit test,
// and the mesh hand-over to the canvas renderer (the rebuild leaves the geometry in the
// shared helper). Main thread only.

#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/Animation/CoroutineTween.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine
{
    class Canvas;
    class CanvasRenderer;
    class Material;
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
        virtual Ref<Material> get_materialForRendering() { return get_material(); }
        virtual Ref<Texture> get_mainTexture();
        virtual void Rebuild(CanvasUpdate update);
        virtual void LayoutComplete() {}
        virtual void GraphicUpdateComplete() {}

    protected:
        virtual void UpdateMaterial();
        virtual void UpdateGeometry();
        // Fills vh with the element's geometry; the base makes one quad over the rect.
        virtual void OnPopulateMesh(Ref<VertexHelper> vh);

    public:
        virtual void SetNativeSize() {}
        virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
        virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
        virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

        bool get_useLegacyMeshGeneration() { return useLegacyMeshGeneration; }
        void set_useLegacyMeshGeneration(bool value) { useLegacyMeshGeneration = value; }
        Ref<RectTransform> get_rectTransform();
        Ref<Canvas> get_canvas();
        Ref<CanvasRenderer> get_canvasRenderer();
        static Ref<Material> get_defaultGraphicMaterial();
        Rect GetPixelAdjustedRect();
        // The point moved onto the canvas's pixel grid; as it is where there is no pixel grid
        // (no canvas, world space, scale factor 0, not pixel perfect).
        Vector2 PixelAdjustPoint(Vector2 point);
        static Color CreateColorFromAlpha(float alpha);

        void RegisterDirtyLayoutCallback(Ref<Events::MorvaAction<>> action);
        void UnregisterDirtyLayoutCallback(Ref<Events::MorvaAction<>> action);
        void RegisterDirtyVerticesCallback(Ref<Events::MorvaAction<>> action);
        void UnregisterDirtyVerticesCallback(Ref<Events::MorvaAction<>> action);
        void RegisterDirtyMaterialCallback(Ref<Events::MorvaAction<>> action);
        void UnregisterDirtyMaterialCallback(Ref<Events::MorvaAction<>> action);

        // The geometry the last rebuild (or OnPopulateMesh through it) produced.
        static Ref<VertexHelper> get_sharedVertexHelper();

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
        void DoMeshGeneration();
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
        static inline Ref<VertexHelper> s_VertexHelper;

    private:
        Ref<TweenRunner<ColorTween>> m_ColorTweenRunner;
        bool useLegacyMeshGeneration;
    };
}
