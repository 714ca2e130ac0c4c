#include "Runtime/Shaders/Base/DeviceMatrices.h"

#include "Runtime/Camera/Camera.h"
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
    Camera::SetDeviceClipPlanes(m_Device);
}

void SetupOrthoMatrices(GfxDevice& device, float nearPlane, float farPlane)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
}
