#pragma once
// [SECTION] The UI canvas as scripts see it: MorvaEngine.Canvas (render mode, scaling, sorting,
// and the static will-render event through which the UI system rebuilds layouts and graphics
// before the canvases render), MorvaEngine.CanvasGroup (alpha, interactivity and raycast
// blocking of a subtree; a raycast filter), MorvaEngine.CanvasRenderer (the per-element
// renderer the UI system feeds) and MorvaEngine.UIVertex (76 bytes). Batching and drawing are
// the engine's.
//   - The will-render event is added to and removed from by a compare-and-exchange loop that
//     checks the delegate type: another type raises InvalidCastException and changes nothing.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class Camera;
    class Material;
    class Mesh;
    class Texture;

    // A filter of UI raycasts: false blocks the hit.
    class ICanvasRaycastFilter
    {
        QUORAX_INTERFACE(ICanvasRaycastFilter, "MorvaEngine", "ICanvasRaycastFilter")

    public:
        struct Table
        {
            bool (*IsRaycastLocationValid)(QuoraxObject* self, Vector2 screenPoint, Ref<Camera> eventCamera);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, Vector2 screenPoint, Ref<Camera> eventCamera) {
            return Self<C>(self)->IsRaycastLocationValid(screenPoint, eventCamera);
        } };
        bool IsRaycastLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera)
        {
            return QuoraxTable().IsRaycastLocationValid(QuoraxThis(), screenPoint, eventCamera);
        }
    };

    struct UIVertex
    {
        QUORAX_STRUCT(UIVertex, "MorvaEngine", "UIVertex")
        QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)  // numbers only: lists of vertices clear without wiping
        QUORAX_CCTOR(UIVertex)

    public:
        Vector3 position;
        Vector3 normal;
        Color32 color;
        Vector2 uv0, uv1, uv2, uv3;
        Vector4 tangent;

        // The statics the static constructor sets: opaque white; (1, 0, 0, -1); a vertex at the
        // origin with normal (0, 0, -1), that colour and tangent and all uv sets (0, 0).
        static Color32 GetDefaultColor() { TypeInit<UIVertex>(); return defaultColor; }
        static Vector4 GetDefaultTangent() { TypeInit<UIVertex>(); return defaultTangent; }
        static UIVertex GetDefaultVertex() { TypeInit<UIVertex>(); return defaultVertex; }

    private:
        static inline Color32 defaultColor;
        static inline Vector4 defaultTangent;
        static UIVertex defaultVertex;  // (the type is complete only below)
    };
    // The canvas renderer copies these in bulk, field by field at fixed offsets.
    static_assert(sizeof(UIVertex) == 76, "the engine's vertex streams read 76-byte vertices");
    static_assert(__builtin_offsetof(UIVertex, position) == 0 && __builtin_offsetof(UIVertex, normal) == 12 &&
                  __builtin_offsetof(UIVertex, color) == 24 && __builtin_offsetof(UIVertex, uv0) == 28 &&
                  __builtin_offsetof(UIVertex, uv1) == 36 && __builtin_offsetof(UIVertex, uv2) == 44 &&
                  __builtin_offsetof(UIVertex, uv3) == 52 && __builtin_offsetof(UIVertex, tangent) == 60,
                  "the engine's vertex streams read these offsets");

    class Canvas final : public Behaviour
    {
        QUORAX_CLASS(Canvas, "MorvaEngine", "Canvas", Behaviour)

    public:
        class WillRenderCanvases final : public System::MulticastDelegate, public quorax::DelegateType<WillRenderCanvases, void()>
        {
            QUORAX_CLASS(WillRenderCanvases, "MorvaEngine", "WillRenderCanvases", System::MulticastDelegate)
        };

        static void add_willRenderCanvases(Ref<WillRenderCanvases> value) { willRenderCanvases.Add(value); }
        static void remove_willRenderCanvases(Ref<WillRenderCanvases> value) { willRenderCanvases.Remove(value); }
        static Ref<WillRenderCanvases> GetWillRenderCanvases() { return willRenderCanvases.Get(); }
        // Called by the engine once per frame before the canvases render.
        static void SendWillRenderCanvases();
        static void ForceUpdateCanvases();  // the same pass, out of turn

        int32_t get_renderMode();
        bool get_isRootCanvas();
        Ref<Camera> get_worldCamera();
        float get_scaleFactor();
        void set_scaleFactor(float value);
        float get_referencePixelsPerUnit();
        void set_referencePixelsPerUnit(float value);
        bool get_pixelPerfect();
        int32_t get_renderOrder();
        bool get_overrideSorting();
        void set_overrideSorting(bool value);
        int32_t get_sortingOrder();
        void set_sortingOrder(int32_t value);
        int32_t get_targetDisplay();
        int32_t get_sortingLayerID();
        void set_sortingLayerID(int32_t value);
        Ref<Canvas> get_rootCanvas();
        static Ref<Material> GetDefaultCanvasMaterial();
        static Ref<Material> GetETC1SupportedCanvasMaterial();

    private:
        static inline quorax::Event<WillRenderCanvases> willRenderCanvases;
    };

    class CanvasGroup final : public Component
    {
        QUORAX_CLASS(CanvasGroup, "MorvaEngine", "CanvasGroup", Component, ICanvasRaycastFilter)

    public:
        float get_alpha();
        void set_alpha(float value);
        bool get_interactable();
        bool get_blocksRaycasts();
        void set_blocksRaycasts(bool value);
        bool get_ignoreParentGroups();
        // blocksRaycasts, whatever the point and camera.
        bool IsRaycastLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera);
    };

    class CanvasRenderer final : public Component
    {
        QUORAX_CLASS(CanvasRenderer, "MorvaEngine", "CanvasRenderer", Component)

    public:
        template<class T> using ListOf = System::Collections::Generic::List<T>;

        void SetColor(Color color);
        Color GetColor();
        void EnableRectClipping(Rect rect);
        void DisableRectClipping();
        void set_hasPopInstruction(bool value);
        int32_t get_materialCount();
        void set_materialCount(int32_t value);
        void SetMaterial(Ref<Material> material, int32_t index);
        // At least one material; material at index 0, then the texture.
        void SetMaterial(Ref<Material> material, Ref<Texture> texture);
        void SetTexture(Ref<Texture> texture);
        void set_popMaterialCount(int32_t value);
        void SetPopMaterial(Ref<Material> material, int32_t index);
        void SetAlphaTexture(Ref<Texture> texture);
        void SetMesh(Ref<Mesh> mesh);
        void Clear();
        bool get_cull();
        void set_cull(bool value);
        int32_t get_absoluteDepth();
        bool get_hasMoved();

        // The vertex list into the six attribute lists, then the index list.
        static void SplitUIVertexStreams(Ref<ListOf<UIVertex>> verts, Ref<ListOf<Vector3>> positions, Ref<ListOf<Color32>> colors,
                                         Ref<ListOf<Vector2>> uv0s, Ref<ListOf<Vector2>> uv1s, Ref<ListOf<Vector3>> normals,
                                         Ref<ListOf<Vector4>> tangents, Ref<ListOf<int32_t>> indices);
        // Only the attribute lists.
        static void SplitUIVertexStreams(Ref<ListOf<UIVertex>> verts, Ref<ListOf<Vector3>> positions, Ref<ListOf<Color32>> colors,
                                         Ref<ListOf<Vector2>> uv0s, Ref<ListOf<Vector2>> uv1s, Ref<ListOf<Vector3>> normals,
                                         Ref<ListOf<Vector4>> tangents);
        // Each vertex's six attributes appended to the lists (their contents kept).
        static void AddUIVertexStream(Ref<ListOf<UIVertex>> verts, Ref<ListOf<Vector3>> positions, Ref<ListOf<Color32>> colors,
                                      Ref<ListOf<Vector2>> uv0s, Ref<ListOf<Vector2>> uv1s, Ref<ListOf<Vector3>> normals,
                                      Ref<ListOf<Vector4>> tangents);
        // One vertex per index, gathered from the attribute lists.
        static void CreateUIVertexStream(Ref<ListOf<UIVertex>> verts, Ref<ListOf<Vector3>> positions, Ref<ListOf<Color32>> colors,
                                         Ref<ListOf<Vector2>> uv0s, Ref<ListOf<Vector2>> uv1s, Ref<ListOf<Vector3>> normals,
                                         Ref<ListOf<Vector4>> tangents, Ref<ListOf<int32_t>> indices);
    };
}
