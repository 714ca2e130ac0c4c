#pragma once
// Internal calls of MorvaEngine.Camera: its properties, matrices and conversions, the main
// camera and the render manager's cameras (the on-screen list, then the off-screen one).
// Value arguments (Vector3, Rect, Matrix4x4, Ray) come as pointers to the managed structs,
// laid out as the engine's.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Matrix4x4f;
struct Rectf;
struct Vector3f;
struct CameraRay;

namespace CameraBindings
{
    float get_fieldOfView(ScriptingObjectPtr self);
    // Refused with a warning while the VR device controls the field of view.
    void set_fieldOfView(ScriptingObjectPtr self, float value);
    float get_nearClipPlane(ScriptingObjectPtr self);
    float get_farClipPlane(ScriptingObjectPtr self);
    void set_allowMSAA(ScriptingObjectPtr self, ScriptingBool value);
    float get_depth(ScriptingObjectPtr self);
    void set_depth(ScriptingObjectPtr self, float value);
    int32_t get_cullingMask(ScriptingObjectPtr self);
    int32_t get_eventMask(ScriptingObjectPtr self);
    int32_t get_clearFlags(ScriptingObjectPtr self);
    int32_t get_targetDisplay(ScriptingObjectPtr self);
    void INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* value);
    ScriptingObjectPtr get_targetTexture(ScriptingObjectPtr self);
    // Null renders to the back buffer.
    void set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr value);
    void INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* value);
    void INTERNAL_set_projectionMatrix(ScriptingObjectPtr self, const Matrix4x4f* value);
    void INTERNAL_CALL_WorldToViewportPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result);
    void INTERNAL_CALL_ScreenToWorldPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result);
    void INTERNAL_CALL_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result);
    void INTERNAL_CALL_ViewportToScreenPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result);
    void INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position, CameraRay* result);

    // The enabled camera of the first active game object tagged "MainCamera"; null for none.
    ScriptingObjectPtr get_main();
    int32_t get_allCamerasCount();
    ScriptingArrayPtr get_allCameras();
    // A shorter array raises System.ArgumentException and is left as it was.
    int32_t GetAllCameras(ScriptingArrayPtr cameras);
    // A complete render outside the frame's camera walk, with the default render loop.
    void Render(ScriptingObjectPtr self);
    // The game object the physics module reports for the first collider on the ray, within
    // distance, on the camera's culling and event layers (never layer 2); null without that
    // module, for a distance below float epsilon or a direction of no length. The layer-mask
    // argument is not used.
    ScriptingObjectPtr INTERNAL_CALL_RaycastTry(ScriptingObjectPtr self, const CameraRay* ray, float distance,
                                                int32_t layerMask);
    // The same against the 2D colliders.
    ScriptingObjectPtr INTERNAL_CALL_RaycastTry2D(ScriptingObjectPtr self, const CameraRay* ray, float distance,
                                                  int32_t layerMask);
}
