#include "Managed/Api/Rendering/Camera.h"

#include "Managed/Api/Rendering/RenderTexture.h"

namespace MorvaEngine
{
    namespace
    {
        using FloatGetter = float (*)(QuoraxObject*);
        using FloatSetter = void (*)(QuoraxObject*, float);
        using IntGetter = int32_t (*)(QuoraxObject*);
        using Conversion = void (*)(QuoraxObject*, Vector3*, Vector3*);
        using Raycast = QuoraxObject* (*)(QuoraxObject*, Ray*, float, int32_t);

    }

    float Camera::get_fieldOfView() { return QUORAX_ICALL("MorvaEngine.Camera::get_fieldOfView()", FloatGetter)(this); }
    void Camera::set_fieldOfView(float value) { QUORAX_ICALL("MorvaEngine.Camera::set_fieldOfView(System.Single)", FloatSetter)(this, value); }
    float Camera::get_nearClipPlane() { return QUORAX_ICALL("MorvaEngine.Camera::get_nearClipPlane()", FloatGetter)(this); }
    float Camera::get_farClipPlane() { return QUORAX_ICALL("MorvaEngine.Camera::get_farClipPlane()", FloatGetter)(this); }

    void Camera::set_allowMSAA(bool value)
    {
        QUORAX_ICALL("MorvaEngine.Camera::set_allowMSAA(System.Boolean)", void (*)(QuoraxObject*, bool))(this, value);
    }

    float Camera::get_depth() { return QUORAX_ICALL("MorvaEngine.Camera::get_depth()", FloatGetter)(this); }
    void Camera::set_depth(float value) { QUORAX_ICALL("MorvaEngine.Camera::set_depth(System.Single)", FloatSetter)(this, value); }
    int32_t Camera::get_cullingMask() { return QUORAX_ICALL("MorvaEngine.Camera::get_cullingMask()", IntGetter)(this); }
    int32_t Camera::get_eventMask() { return QUORAX_ICALL("MorvaEngine.Camera::get_eventMask()", IntGetter)(this); }

    Ref<RenderTexture> Camera::get_targetTexture()
    {
        return Ref<RenderTexture>::FromObject(QUORAX_ICALL("MorvaEngine.Camera::get_targetTexture()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    void Camera::set_targetTexture(Ref<RenderTexture> value)
    {
        QUORAX_ICALL("MorvaEngine.Camera::set_targetTexture(MorvaEngine.RenderTexture)", void (*)(QuoraxObject*, QuoraxObject*))(
            this, value.GetObject());
    }

    int32_t Camera::get_clearFlags() { return QUORAX_ICALL("MorvaEngine.Camera::get_clearFlags()", IntGetter)(this); }
    int32_t Camera::get_targetDisplay() { return QUORAX_ICALL("MorvaEngine.Camera::get_targetDisplay()", IntGetter)(this); }

    Rect Camera::get_pixelRect()
    {
        Rect value(0.0f, 0.0f, 0.0f, 0.0f);
        QUORAX_ICALL("MorvaEngine.Camera::INTERNAL_get_pixelRect(MorvaEngine.Rect&)", void (*)(QuoraxObject*, Rect*))(this, &value);
        return value;
    }

    Matrix4x4 Camera::get_projectionMatrix()
    {
        Matrix4x4 value = {};
        QUORAX_ICALL("MorvaEngine.Camera::INTERNAL_get_projectionMatrix(MorvaEngine.Matrix4x4&)", void (*)(QuoraxObject*, Matrix4x4*))(this,
                                                                                                                                   &value);
        return value;
    }

    void Camera::set_projectionMatrix(Matrix4x4 value)
    {
        QUORAX_ICALL("MorvaEngine.Camera::INTERNAL_set_projectionMatrix(MorvaEngine.Matrix4x4&)", void (*)(QuoraxObject*, Matrix4x4*))(this,
                                                                                                                                   &value);
    }

    Ref<Camera> Camera::get_main() { return Ref<Camera>::FromObject(QUORAX_ICALL("MorvaEngine.Camera::get_main()", QuoraxObject* (*)())()); }

    Ref<Array<Ref<Camera>>> Camera::get_allCameras()
    {
        return Ref<Array<Ref<Camera>>>::FromObject(QUORAX_ICALL("MorvaEngine.Camera::get_allCameras()", QuoraxObject* (*)())());
    }

    int32_t Camera::get_allCamerasCount() { return QUORAX_ICALL("MorvaEngine.Camera::get_allCamerasCount()", int32_t (*)())(); }

    int32_t Camera::GetAllCameras(Ref<Array<Ref<Camera>>> cameras)
    {
        return QUORAX_ICALL("MorvaEngine.Camera::GetAllCameras(MorvaEngine.Camera[])", int32_t (*)(QuoraxObject*))(cameras.GetObject());
    }

    void Camera::Render() { QUORAX_ICALL("MorvaEngine.Camera::Render()", void (*)(QuoraxObject*))(this); }

    // [SECTION] Conversions and raycasts
    Vector3 Camera::WorldToViewportPoint(Vector3 position)
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        INTERNAL_CALL_WorldToViewportPoint(Ref<Camera>(this), position, value);
        return value;
    }

    Vector3 Camera::ScreenToWorldPoint(Vector3 position)
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        INTERNAL_CALL_ScreenToWorldPoint(Ref<Camera>(this), position, value);
        return value;
    }

    Vector3 Camera::ScreenToViewportPoint(Vector3 position)
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        INTERNAL_CALL_ScreenToViewportPoint(Ref<Camera>(this), position, value);
        return value;
    }

    Vector3 Camera::ViewportToScreenPoint(Vector3 position)
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        INTERNAL_CALL_ViewportToScreenPoint(Ref<Camera>(this), position, value);
        return value;
    }

    Ray Camera::ScreenPointToRay(Vector3 position)
    {
        Ray value = {};
        INTERNAL_CALL_ScreenPointToRay(Ref<Camera>(this), position, value);
        return value;
    }

    Ref<GameObject> Camera::RaycastTry(Ray ray, float distance, int32_t layerMask)
    {
        return INTERNAL_CALL_RaycastTry(Ref<Camera>(this), ray, distance, layerMask);
    }

    Ref<GameObject> Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask)
    {
        return INTERNAL_CALL_RaycastTry2D(Ref<Camera>(this), ray, distance, layerMask);
    }

    void Camera::INTERNAL_CALL_WorldToViewportPoint(Ref<Camera> self, Vector3& position, Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                     Conversion)(self.GetObject(), &position, &value);
    }

    void Camera::INTERNAL_CALL_ScreenToWorldPoint(Ref<Camera> self, Vector3& position, Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                     Conversion)(self.GetObject(), &position, &value);
    }

    void Camera::INTERNAL_CALL_ScreenToViewportPoint(Ref<Camera> self, Vector3& position, Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                     Conversion)(self.GetObject(), &position, &value);
    }

    void Camera::INTERNAL_CALL_ViewportToScreenPoint(Ref<Camera> self, Vector3& position, Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                     Conversion)(self.GetObject(), &position, &value);
    }

    void Camera::INTERNAL_CALL_ScreenPointToRay(Ref<Camera> self, Vector3& position, Ray& value)
    {
        QUORAX_ICALL("MorvaEngine.Camera::INTERNAL_CALL_ScreenPointToRay(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Ray&)",
                     void (*)(QuoraxObject*, Vector3*, Ray*))(self.GetObject(), &position, &value);
    }

    Ref<GameObject> Camera::INTERNAL_CALL_RaycastTry(Ref<Camera> self, Ray& ray, float distance, int32_t layerMask)
    {
        return Ref<GameObject>::FromObject(QUORAX_ICALL(
            "MorvaEngine.Camera::INTERNAL_CALL_RaycastTry(MorvaEngine.Camera,MorvaEngine.Ray&,System.Single,System.Int32)", Raycast)(
            self.GetObject(), &ray, distance, layerMask));
    }

    Ref<GameObject> Camera::INTERNAL_CALL_RaycastTry2D(Ref<Camera> self, Ray& ray, float distance, int32_t layerMask)
    {
        return Ref<GameObject>::FromObject(QUORAX_ICALL(
            "MorvaEngine.Camera::INTERNAL_CALL_RaycastTry2D(MorvaEngine.Camera,MorvaEngine.Ray&,System.Single,System.Int32)", Raycast)(
            self.GetObject(), &ray, distance, layerMask));
    }

    // [SECTION] Engine callbacks
    void Camera::FireOnPreCull(Ref<Camera> cam)
    {
        Ref<CameraCallback> callback = onPreCull;
        if (callback.Get() != nullptr)
            callback->Invoke(cam);
    }

    void Camera::FireOnPreRender(Ref<Camera> cam)
    {
        Ref<CameraCallback> callback = onPreRender;
        if (callback.Get() != nullptr)
            callback->Invoke(cam);
    }

    void Camera::FireOnPostRender(Ref<Camera> cam)
    {
        Ref<CameraCallback> callback = onPostRender;
        if (callback.Get() != nullptr)
            callback->Invoke(cam);
    }
}

QUORAX_REGISTER(MorvaEngine::Camera::CameraCallback, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::Camera, MorvaEngine::kImage)
{
    QUORAX_FIELD(onPreCull, QUORAX_PRIVATE);
    QUORAX_FIELD(onPreRender, QUORAX_PRIVATE);
    QUORAX_FIELD(onPostRender, QUORAX_PRIVATE);
    QUORAX_METHOD(get_fieldOfView);
    QUORAX_METHOD(set_fieldOfView);
    QUORAX_METHOD(get_nearClipPlane);
    QUORAX_METHOD(get_farClipPlane);
    QUORAX_METHOD(set_allowMSAA);
    QUORAX_METHOD(get_depth);
    QUORAX_METHOD(set_depth);
    QUORAX_METHOD(get_cullingMask);
    QUORAX_METHOD(get_eventMask);
    QUORAX_METHOD(get_targetTexture);
    QUORAX_METHOD(set_targetTexture);
    QUORAX_METHOD(get_clearFlags);
    QUORAX_METHOD(get_targetDisplay);
    QUORAX_METHOD(get_pixelRect);
    QUORAX_METHOD(get_projectionMatrix);
    QUORAX_METHOD(set_projectionMatrix);
    QUORAX_METHOD(get_main);
    QUORAX_METHOD(get_allCameras);
    QUORAX_METHOD(get_allCamerasCount);
    QUORAX_METHOD(GetAllCameras);
    QUORAX_METHOD(Render);
    QUORAX_METHOD(WorldToViewportPoint);
    QUORAX_METHOD(ScreenToWorldPoint);
    QUORAX_METHOD(ScreenToViewportPoint);
    QUORAX_METHOD(ViewportToScreenPoint);
    QUORAX_METHOD(ScreenPointToRay);
    QUORAX_METHOD(RaycastTry, QUORAX_PRIVATE);
    QUORAX_METHOD(RaycastTry2D, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_WorldToViewportPoint, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_ScreenToWorldPoint, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_ScreenToViewportPoint, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_ViewportToScreenPoint, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_ScreenPointToRay, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_RaycastTry, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_RaycastTry2D, QUORAX_PRIVATE);
    QUORAX_METHOD(FireOnPreCull, QUORAX_PRIVATE);
    QUORAX_METHOD(FireOnPreRender, QUORAX_PRIVATE);
    QUORAX_METHOD(FireOnPostRender, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::Camera::CameraCallback);
}
