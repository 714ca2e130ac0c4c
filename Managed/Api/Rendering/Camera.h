#pragma once
// [SECTION] MorvaEngine.Camera: field of view, depth, target texture, the point and ray
// conversions of touch picking, the lists of cameras and the raycasts of the mouse events.
// Value arguments go to the engine by reference from a local copy; results come back through
// a zeroed local the engine writes. The engine calls FireOnPreCull, FireOnPreRender and
// FireOnPostRender with the camera around its culling and rendering; the three delegate
// fields behind them have no setter in the API.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Matrix4x4.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class RenderTexture;

    class Camera final : public Behaviour
    {
        QUORAX_CLASS(Camera, "MorvaEngine", "Camera", Behaviour)

    public:
        class CameraCallback final : public System::MulticastDelegate, public quorax::DelegateType<CameraCallback, void(Ref<Camera>)>
        {
            QUORAX_CLASS(CameraCallback, "MorvaEngine", "CameraCallback", System::MulticastDelegate)
        };

        float get_fieldOfView();
        void set_fieldOfView(float value);
        float get_nearClipPlane();
        float get_farClipPlane();
        void set_allowMSAA(bool value);
        float get_depth();
        void set_depth(float value);
        int32_t get_cullingMask();
        int32_t get_eventMask();
        Ref<RenderTexture> get_targetTexture();
        void set_targetTexture(Ref<RenderTexture> value);  // null: the screen
        int32_t get_clearFlags();
        int32_t get_targetDisplay();
        Rect get_pixelRect();
        Matrix4x4 get_projectionMatrix();
        void set_projectionMatrix(Matrix4x4 value);
        static Ref<Camera> get_main();  // null without a main camera
        static Ref<Array<Ref<Camera>>> get_allCameras();
        static int32_t get_allCamerasCount();
        // Fills cameras and answers how many it wrote.
        static int32_t GetAllCameras(Ref<Array<Ref<Camera>>> cameras);
        void Render();

        Vector3 WorldToViewportPoint(Vector3 position);
        Vector3 ScreenToWorldPoint(Vector3 position);
        Vector3 ScreenToViewportPoint(Vector3 position);
        Vector3 ViewportToScreenPoint(Vector3 position);
        Ray ScreenPointToRay(Vector3 position);
        // The game object hit, or null.
        Ref<GameObject> RaycastTry(Ray ray, float distance, int32_t layerMask);
        Ref<GameObject> RaycastTry2D(Ray ray, float distance, int32_t layerMask);

        static void INTERNAL_CALL_WorldToViewportPoint(Ref<Camera> self, Vector3& position, Vector3& value);
        static void INTERNAL_CALL_ScreenToWorldPoint(Ref<Camera> self, Vector3& position, Vector3& value);
        static void INTERNAL_CALL_ScreenToViewportPoint(Ref<Camera> self, Vector3& position, Vector3& value);
        static void INTERNAL_CALL_ViewportToScreenPoint(Ref<Camera> self, Vector3& position, Vector3& value);
        static void INTERNAL_CALL_ScreenPointToRay(Ref<Camera> self, Vector3& position, Ray& value);
        static Ref<GameObject> INTERNAL_CALL_RaycastTry(Ref<Camera> self, Ray& ray, float distance, int32_t layerMask);
        static Ref<GameObject> INTERNAL_CALL_RaycastTry2D(Ref<Camera> self, Ray& ray, float distance, int32_t layerMask);

        // Called by the engine: each invokes its field with the camera when it is set.
        static void FireOnPreCull(Ref<Camera> cam);
        static void FireOnPreRender(Ref<Camera> cam);
        static void FireOnPostRender(Ref<Camera> cam);

    private:
        static inline Ref<CameraCallback> onPreCull;
        static inline Ref<CameraCallback> onPreRender;
        static inline Ref<CameraCallback> onPostRender;
    };
}
