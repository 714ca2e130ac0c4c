/*
 * Derives the horizontal facing of billboards from a world-to-camera matrix and writes it to the
 * device's built-in shader values together with a shader keyword. The keyword and the three
 * vectors belong to the caller's state and stay set until the next write. A temporary change
 * therefore goes through the scope object, which takes its copy when constructed and writes it
 * back when destroyed.
 */
#include "Runtime/Renderers/BillboardCameraParams.h"

#include <math.h>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"

namespace
{
    int FaceCameraPositionKeyword()
    {
        // The keyword is looked up on the first call and kept, so setting, saving and restoring
        // work with one index.
        static const int keyword = GetOrCreateKeyword("BILLBOARD_FACE_CAMERA_POS");
        return keyword;
    }

    Vector4f ToVector(const BuiltinVector& v) { return Vector4f(v.x, v.y, v.z, v.w); }
    BuiltinVector ToBuiltin(const Vector4f& v) { return BuiltinVector{v.x, v.y, v.z, v.w}; }

    void Write(BuiltinShaderParamValues& values, const BillboardProperties& p)
    {
        values.GetVector(kShaderVecBillboardTangent) = ToBuiltin(p.tangent);
        values.GetVector(kShaderVecBillboardNormal) = ToBuiltin(p.normal);
        values.GetVector(kShaderVecBillboardCameraParams) = ToBuiltin(p.cameraParams);
    }
}

BillboardProperties CalculateBillboardProperties(const Matrix4x4f& worldToCamera, const Vector3f& position)
{
    // The third row is the camera's z axis in world space. Turning its horizontal part by a
    // quarter gives the tangent.
    const Vector3f row2(worldToCamera.Get(2, 0), worldToCamera.Get(2, 1), worldToCamera.Get(2, 2));
    Vector3f a(-row2.z, 0.0f, row2.x);
    const float lengthSq = a.x * a.x + a.y * a.y + a.z * a.z;
    // A camera looking straight up or down has almost no horizontal part here, and normalizing it
    // would divide by nearly zero. The camera's x axis serves as the tangent then.
    if (lengthSq > 0.000001f)
    {
        const float inv = 1.0f / sqrtf(lengthSq);
        a = Vector3f(a.x * inv, a.y * inv, a.z * inv);
    }
    else
        a = Vector3f(worldToCamera.Get(0, 0), worldToCamera.Get(0, 1), worldToCamera.Get(0, 2));
    // Perpendicular to the tangent in the horizontal plane. It needs its own normalization because
    // the fallback tangent can have a small y part, which is dropped here.
    Vector3f b(a.z, 0.0f, -a.x);
    const float bLength = sqrtf(b.x * b.x + b.z * b.z);
    if (bLength > 0.0f)
        b = Vector3f(b.x / bLength, 0.0f, b.z / bLength);
    // A row of (1, 0, 0) gives the tangent (0, 0, 1) and angle 0. A row of (0, 0, -1) gives (1, 0,
    // 0) and -pi/2, which becomes 3pi/2.
    float angle = atan2f(-a.x, a.z);
    if (angle < 0.0f)
        angle += 2.0f * 3.14159265358979f;
    BillboardProperties p;
    p.tangent = Vector4f(a.x, a.y, a.z, 0.0f);
    p.normal = Vector4f(b.x, b.y, b.z, 0.0f);
    p.cameraParams = Vector4f(position.x, position.y, position.z, angle);
    return p;
}

void SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values, bool faceCameraPosition,
                              const Matrix4x4f& worldToCamera, const Vector3f& position)
{
    // Both branches write the keyword, so a state left by an earlier camera can't carry over.
    if (faceCameraPosition)
        keywords.Enable(FaceCameraPositionKeyword());
    else
        keywords.Disable(FaceCameraPositionKeyword());
    Write(values, CalculateBillboardProperties(worldToCamera, position));
}

BillboardCameraParamsScope::BillboardCameraParamsScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values)
    : m_Keywords(keywords), m_Values(values)
{
    m_Saved.tangent = ToVector(values.GetVector(kShaderVecBillboardTangent));
    m_Saved.normal = ToVector(values.GetVector(kShaderVecBillboardNormal));
    m_Saved.cameraParams = ToVector(values.GetVector(kShaderVecBillboardCameraParams));
    m_SavedKeyword = keywords.IsEnabled(FaceCameraPositionKeyword());
}

BillboardCameraParamsScope::~BillboardCameraParamsScope()
{
    // Without a call to Set nothing is written back, so changes others made to these values during
    // the scope survive.
    if (!m_Changed)
        return;
    if (m_SavedKeyword)
        m_Keywords.Enable(FaceCameraPositionKeyword());
    else
        m_Keywords.Disable(FaceCameraPositionKeyword());
    Write(m_Values, m_Saved);
}

void BillboardCameraParamsScope::Set(bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& position)
{
    // The saved copy is not touched here; after several calls the destructor still returns to the
    // state found at construction.
    SetBillboardCameraParams(m_Keywords, m_Values, faceCameraPosition, worldToCamera, position);
    m_Changed = true;
}
