#pragma once
// [SECTION] The per-camera billboard constants: the direction billboards turn to face (a
// tangent and normal in the horizontal plane), the camera position and the view angle
// around the vertical axis, plus the keyword that makes billboards face the camera
// position instead of the view plane. Camera setup writes them; shadow-map rendering
// overrides them inside a scope. Main thread.
//
//   SetBillboardCameraParams(context.keywords, device.GetBuiltinParamValues(), faceCameraPos,
//                            camera.GetWorldToCameraMatrix(), camera.GetPosition());

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

struct BuiltinShaderParamValues;
struct ShaderKeywordSet;

struct BillboardProperties
{
    Vector4f tangent;       // "morva_BillboardTangent"
    Vector4f normal;        // "morva_BillboardNormal"
    Vector4f cameraParams;  // "morva_BillboardCameraParams": position, angle in [0, 2pi)
};

BillboardProperties CalculateBillboardProperties(const Matrix4x4f& worldToCamera, const Vector3f& position);
// "BILLBOARD_FACE_CAMERA_POS" follows faceCameraPosition; the three vectors are written.
void SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values, bool faceCameraPosition,
                              const Matrix4x4f& worldToCamera, const Vector3f& position);

// Saves the keyword and the three vectors; when Set was called they are restored at the end.
class BillboardCameraParamsScope
{
public:
    BillboardCameraParamsScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values);
    ~BillboardCameraParamsScope();
    BillboardCameraParamsScope(const BillboardCameraParamsScope&) = delete;
    BillboardCameraParamsScope& operator=(const BillboardCameraParamsScope&) = delete;

    void Set(bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& position);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinShaderParamValues& m_Values;
    BillboardProperties m_Saved;
    bool m_SavedKeyword;
    bool m_Changed = false;
};
