/*
 * Saves and restores the device's matrices around a drawing pass, sets up a 0..1 orthographic
 * view, and derives the camera's clip planes. The planes depend on projection and view together,
 * so they are computed after both are set.
 */
#include "Runtime/Shaders/Base/DeviceMatrices.h"

#include <math.h>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"

DeviceMatricesScope::DeviceMatricesScope(GfxDevice& device, bool withWorld)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix()), m_WithWorld(withWorld)
{
}

DeviceMatricesScope::~DeviceMatricesScope()
{
    // The view makes the view-projection product from the projection already set, and
    // resets the world matrix: projection, view, world.
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    if (m_WithWorld)
        m_Device.SetWorldMatrix(m_World);
    // Must come last, because it reads the projection and view back from the device.
    SetDeviceClipPlanes(m_Device);
}

void SetupOrthoMatrices(GfxDevice& device, float nearPlane, float farPlane)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
}

namespace
{
    // Dividing w along with the normal keeps the plane in place and makes w a true distance. A
    // plane without a normal is returned unchanged, which avoids a division by zero.
    Vector4f NormalisePlane(const Vector4f& p)
    {
        const float length = sqrtf(p.x * p.x + p.y * p.y + p.z * p.z);
        if (length <= 0.0f)
            return p;
        return Vector4f(p.x / length, p.y / length, p.z / length, p.w / length);
    }
}

// The matrix is stored by columns, so row r is elements r, r + 4, r + 8 and r + 12. A clip-space
// point is inside when -w <= x <= w, which gives the planes row3 + row0 and row3 - row0; y and z
// follow alike. For an identity matrix the first plane is (1, 0, 0, 1), meaning x >= -1.
void ExtractProjectionPlanes(const Matrix4x4f& m, Vector4f planes[6])
{
    Vector4f row[4];
    for (int r = 0; r < 4; ++r)
        row[r] = Vector4f(m[r], m[r + 4], m[r + 8], m[r + 12]);
    for (int axis = 0; axis < 3; ++axis)
    {
        Vector4f plus = row[3];
        plus += row[axis];
        Vector4f minus = row[3];
        minus -= row[axis];
        planes[axis * 2] = NormalisePlane(plus);
        planes[axis * 2 + 1] = NormalisePlane(minus);
    }
}

void SetDeviceClipPlanes(GfxDevice& device)
{
    // World-space planes: projection times view, whatever world matrix is set.
    Matrix4x4f product = device.GetProjectionMatrix();
    product *= device.GetViewMatrix();
    Vector4f planes[6];
    ExtractProjectionPlanes(product, planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        values.vectors[kShaderVecCameraWorldClipPlanes0 + i] =
            BuiltinVector{planes[i].x, planes[i].y, planes[i].z, planes[i].w};
}
