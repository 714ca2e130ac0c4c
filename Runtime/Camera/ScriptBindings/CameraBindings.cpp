/*
 * Calls on a camera turn the managed self into its native object and forward to it, converting
 * values, references and arrays at the boundary. Cameras, textures and game objects go back to
 * script as wrappers, with a missing object returned as null. The two camera-list calls share one
 * snapshot builder, CameraWrappers. The two mouse picks share PickWith, which checks the ray,
 * builds the layer mask and runs the query of whichever physics module it is handed. Nothing is
 * kept here between calls.
 */
#include "Runtime/Camera/ScriptBindings/CameraBindings.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Startup/IPhysics2D.h"
#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    // Gives a reference, so callers have no null case to handle; arguments that may be null go
    // through ScriptingOptionalObjectToNative instead.
    Camera& CameraOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<Camera>(self); }

    // Handed to FillCallerArray by both list calls. Only GetAllCameras can meet it through a short
    // array, since get_allCameras sizes its own.
    const char kArrayTooSmall[] = "Passed in array to fill with cameras is to small to hold the number of cameras. "
                                  "Use Camera.allCamerasCount to get the needed size.";

    // The wrappers of both lists' cameras, in order.
    dynamic_array<ScriptingObjectPtr> CameraWrappers()
    {
        // Both arrays use temporary memory, the returned one included, so a caller uses it up
        // within its own call and never stores it.
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        GetRenderManager().GetAllCameras(cameras);
        dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
        for (Camera* camera : cameras)
            wrappers.push_back(GetOrCreateManagedWrapper(camera));
        return wrappers;
    }

    // 2^-23, the gap between 1.0f and the next float. The test against it is strict, so a distance
    // of exactly this value still passes, while zero and negative ones are refused.
    constexpr float kMinRayDistance = 1.1920929e-7f;
    // Keeps NormalizedRay from dividing by zero or by a tiny length; a direction of exactly this
    // length is refused too.
    constexpr float kMinRayDirectionLength = 1e-5f;
    constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

    // The ray with a unit direction, or false for one too short to point anywhere.
    bool NormalizedRay(const CameraRay& ray, Ray& out)
    {
        const float length = std::sqrt(SqrMagnitude(ray.direction));
        if (length <= kMinRayDirectionLength)
            return false;
        // Unit length keeps the pick distance a length in world units: direction (0, 3, 4) has
        // length 5 and becomes (0, 0.6, 0.8). On the false path out is left untouched.
        out = Ray(ray.origin, ray.direction / length);
        return true;
    }

    uint32_t PickingMask(const Camera& camera)
    {
        // A layer must be in both masks. With culling mask 0111 and event mask 1110 in binary, the
        // common bits are 0110; clearing bit 2 leaves 0010, so only layer 1 can be picked.
        return camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit;
    }

    // The mouse-event pick through a physics module's query (null: the module is absent):
    // the game object it reports for the hit, or null.
    template<class Hit, class Physics, class Query>
    ScriptingObjectPtr PickWith(Physics* physics, ScriptingObjectPtr self, const CameraRay& ray, float distance,
                                const Query& query)
    {
        Ray unitRay;
        // The null test guards the dereference below, and NormalizedRay, tested last, fills the
        // unitRay that the query reads.
        if (distance < kMinRayDistance || physics == nullptr || !NormalizedRay(ray, unitRay))
            return nullptr;
        Hit hit{};
        // The camera is looked up only here, so a refused ray or an absent module returns null
        // without touching self.
        if (!query(*physics, unitRay, PickingMask(CameraOf(self)), hit))
            return nullptr;
        // A hit alone is not enough: the module may report no game object for it, which also ends
        // as null.
        GameObject* gameObject = physics->GetHitGameObject(hit);
        return gameObject != nullptr ? GetOrCreateManagedWrapper(gameObject) : nullptr;
    }
}

namespace CameraBindings
{
    float get_fieldOfView(ScriptingObjectPtr self) { return CameraOf(self).GetFov(); }
    void set_fieldOfView(ScriptingObjectPtr self, float value) { CameraOf(self).SetFov(value); }
    float get_nearClipPlane(ScriptingObjectPtr self) { return CameraOf(self).GetNear(); }
    float get_farClipPlane(ScriptingObjectPtr self) { return CameraOf(self).GetFar(); }
    void set_allowMSAA(ScriptingObjectPtr self, ScriptingBool value) { CameraOf(self).SetAllowMSAA(ScriptingBoolToNative(value)); }
    float get_depth(ScriptingObjectPtr self) { return CameraOf(self).GetDepth(); }
    void set_depth(ScriptingObjectPtr self, float value) { CameraOf(self).SetDepth(value); }
    // Masks are unsigned natively and cross as signed integers with the same bits, so a mask of
    // all 32 layers reads as -1 in script.
    int32_t get_cullingMask(ScriptingObjectPtr self) { return (int32_t)CameraOf(self).GetCullingMask(); }
    int32_t get_eventMask(ScriptingObjectPtr self) { return (int32_t)CameraOf(self).GetEventMask(); }
    int32_t get_clearFlags(ScriptingObjectPtr self) { return (int32_t)CameraOf(self).GetClearFlags(); }
    int32_t get_targetDisplay(ScriptingObjectPtr self) { return CameraOf(self).GetTargetDisplay(); }
    void INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* value) { *value = CameraOf(self).GetPixelRect(true); }

    ScriptingObjectPtr get_targetTexture(ScriptingObjectPtr self)
    {
        RenderTexture* texture = CameraOf(self).GetTargetTexture();
        return texture != nullptr ? GetOrCreateManagedWrapper(texture) : nullptr;
    }

    void set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr value)
    {
        Camera& camera = CameraOf(self);
        // The optional conversion lets a null reference through as a null texture, which is how
        // script takes the target away.
        camera.SetTargetTexture(ScriptingOptionalObjectToNative<RenderTexture>(value));
    }

    void INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* value) { *value = CameraOf(self).GetProjectionMatrix(); }
    void INTERNAL_set_projectionMatrix(ScriptingObjectPtr self, const Matrix4x4f* value) { CameraOf(self).SetProjectionMatrix(*value); }

    void INTERNAL_CALL_WorldToViewportPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
    {
        *result = CameraOf(self).WorldToViewportPoint(*position);
    }
    void INTERNAL_CALL_ScreenToWorldPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
    {
        *result = CameraOf(self).ScreenToWorldPoint(*position);
    }
    void INTERNAL_CALL_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
    {
        *result = CameraOf(self).ScreenToViewportPoint(*position);
    }
    void INTERNAL_CALL_ViewportToScreenPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
    {
        *result = CameraOf(self).ViewportToScreenPoint(*position);
    }
    // Only x and y of the position are used; its z has no effect on the ray.
    void INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position, CameraRay* result)
    {
        *result = CameraOf(self).ScreenPointToRay(position->x, position->y);
    }

    ScriptingObjectPtr get_main()
    {
        // Looked up anew on each call, with no result cached here, so script pays for the search
        // every time it reads the property.
        Camera* camera = FindMainCameraComponent();
        return camera != nullptr ? GetOrCreateManagedWrapper(camera) : nullptr;
    }

    int32_t get_allCamerasCount()
    {
        // Asks for the count alone, so no camera list or wrappers are built.
        return GetRenderManager().GetAllCameraCount();
    }

    ScriptingArrayPtr get_allCameras()
    {
        const dynamic_array<ScriptingObjectPtr> wrappers = CameraWrappers();
        // The element class makes the result an array of cameras rather than of plain objects.
        ScriptingClassPtr klass = GetManagedManager().ClassForNativeType(::TypeOf<Camera>());
        // Sized from the same snapshot that fills it, so the copy fits exactly; with no cameras
        // the array has length 0.
        ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), (int32_t)wrappers.size());
        FillCallerArray(array, wrappers.data(), (int32_t)wrappers.size(), kArrayTooSmall);
        return array;
    }

    int32_t GetAllCameras(ScriptingArrayPtr cameras)
    {
        // A fresh snapshot, so an array sized from an earlier count is too short if a camera was
        // added in between.
        const dynamic_array<ScriptingObjectPtr> wrappers = CameraWrappers();
        return FillCallerArray(cameras, wrappers.data(), (int32_t)wrappers.size(), kArrayTooSmall);
    }

    void Render(ScriptingObjectPtr self)
    {
        CameraOf(self).StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
    }

    ScriptingObjectPtr INTERNAL_CALL_RaycastTry(ScriptingObjectPtr self, const CameraRay* ray, float distance, int32_t)
    {
        // The lambda gets the unit ray and mask from PickWith and captures distance itself, so
        // PickWith needs to know nothing of either module's query signature.
        return PickWith<RaycastHit>(GetIRaycast(), self, *ray, distance,
                                    [&](IRaycast& physics, const Ray& unitRay, uint32_t mask, RaycastHit& hit) {
                                        return physics.Raycast(unitRay, mask, kQueryTriggerUseGlobal, hit, distance);
                                    });
    }

    ScriptingObjectPtr INTERNAL_CALL_RaycastTry2D(ScriptingObjectPtr self, const CameraRay* ray, float distance, int32_t)
    {
        // Same checks and mask as the 3D pick; the query differs in taking no trigger argument.
        return PickWith<RaycastHit2D>(GetIPhysics2D(), self, *ray, distance,
                                      [&](IPhysics2D& physics, const Ray& unitRay, uint32_t mask, RaycastHit2D& hit) {
                                          return physics.GetRayIntersectionFirst(unitRay, mask, hit, distance);
                                      });
    }
}
