/*
 * Saves the device's three matrices when constructed and puts them back when destroyed, so nested
 * scopes unwind like a stack.
 */
#include "Runtime/Shaders/OrthoDrawScope.h"

#include "Runtime/GfxDevice/GfxDevice.h"

OrthoDrawScope::OrthoDrawScope(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(identity);
    // World comes after view here too, or setting the view would reset it.
    device.SetWorldMatrix(identity);
}

OrthoDrawScope::~OrthoDrawScope()
{
    // Setting the view resets the world matrix: world last.
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
}
