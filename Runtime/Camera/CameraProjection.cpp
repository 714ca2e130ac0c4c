// The camera's matrices, pixel rectangle, clip planes and coordinate conversions. Every
// matrix is column-major (element [i] is the i-th float); cached matrices are recomputed
// on read only when dirty and implicit.
#include <math.h>
#include <initializer_list>
#include <stdint.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    // Vectors stand on the right, so the product applies b first and a second; world to clip is
    // therefore projection times view.
    Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        Matrix4x4f r = a;
        r *= b;
        return r;
    }

    Vector4f Transform4(const Matrix4x4f& m, const Vector4f& v)
    {
        // Row i of a column-major matrix sits at i, i + 4, i + 8 and i + 12. The result is not
        // divided by w; callers test w against zero and divide themselves.
        Vector4f r;
        for (int i = 0; i < 4; ++i)
            r[i] = m[i] * v.x + m[i + 4] * v.y + m[i + 8] * v.z + m[i + 12] * v.w;
        return r;
    }

    Vector3f Column3(const Matrix4x4f& m, int column)
    {
        // In a camera-to-world matrix column 3 is the camera's position and column 2 its
        // view-space +z axis, which points backwards.
        return Vector3f(m[column * 4], m[column * 4 + 1], m[column * 4 + 2]);
    }

    // Rounds x + 0.5 down, also below zero (truncation would round toward zero).
    int RoundCoordinate(float value)
    {
        // For -0.7, t is -0.2; subtracting almost 1 gives about -1.2, and the cast cuts that to
        // -1. Casting -0.2 directly would give 0.
        float t = value + 0.5f;
        if (t < 0.0f)
            t -= 0.99999994f;
        if (!(t > -2147483648.0f))
            return INT32_MIN;  // also NaN: no undefined conversion
        // As a float this constant rounds up to 2147483648, the first value that no longer fits an
        // int, hence >= and not >.
        if (t >= 2147483647.0f)
            return INT32_MAX;
        return (int)t;
    }

    // An edge below zero gives 0, never a negative float converted to unsigned.
    int RoundEdge(float value)
    {
        const float t = value + 0.5f;
        if (!(t > 0.0f))
            return 0;
        if (t >= 2147483647.0f)
            return 2147483647;
        return (int)(uint32_t)t;
    }

    bool IsAffine(const Matrix4x4f& m)
    {
        // The bottom row (0, 0, 0, 1) leaves w at 1. An orthographic projection passes; a
        // perspective one has -1 in [11] and does not.
        return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
    }
}

// [SECTION] Free helpers
RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt r;
    r.x = RoundCoordinate(rect.x);
    r.y = RoundCoordinate(rect.y);
    // The far edge is rounded, not the size, so rectangles that share an edge still meet after
    // rounding. With x 0.4 and width 10.3 the edge 10.7 becomes 11 and the width 11; a neighbour
    // starting at 10.7 also starts at 11.
    r.width = RoundEdge(rect.x + rect.width) - r.x;
    r.height = RoundEdge(rect.y + rect.height) - r.y;
    return r;
}

// [SECTION] Matrices
Vector3f Camera::GetPosition() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // An explicit matrix is kept even when the dirty flag is set. The reference returned is to the
    // member itself, so a caller that needs the old value across a change must copy it.
    if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera)
    {
        const GameObject* gameObject = GetGameObjectPtr();
        const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        // View space looks down -z, the camera down its local +z.
        m_WorldToCameraMatrix.SetScale(Vector3f(1, 1, -1));
        // Multiplied on the right, so the world-to-local step runs first and the z flip last: a
        // point 5 units ahead of the camera ends at view z = -5. Without a transform the view is
        // just the flip.
        if (transform != nullptr)
            m_WorldToCameraMatrix *= transform->GetWorldToLocalMatrixNoScale();
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCameraMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    // The combined matrix has its own flag and would otherwise keep using the old view.
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    // Becoming implicit is not enough: the getter recomputes only when this flag is set as well.
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    // Computed on every call and not cached, so callers here fetch it once and reuse the copy.
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(GetWorldToCameraMatrix(), inverse);
    return inverse;
}

void Camera::CalculateProjectionMatrix(Matrix4x4f& out, float nearPlane, float farPlane, float fieldOfView,
                                       float aspect) const
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0f;
    if (m_Orthographic)
    {
        // The size is half the visible height. Size 5 with aspect 2 spans -10 to 10 across and -5
        // to 5 up, which gives out[0] = 0.1 and out[5] = 0.2.
        const float s = m_OrthographicSize;
        const float left = -s * m_Aspect, right = s * m_Aspect, bottom = -s, top = s;
        out[0] = 2.0f / (right - left);
        out[5] = 2.0f / (top - bottom);
        out[10] = -2.0f / (farPlane - nearPlane);
        out[12] = -(right + left) / (right - left);
        out[13] = -(top + bottom) / (top - bottom);
        out[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
        out[15] = 1.0f;
        return;
    }
    // Half the field of view, from degrees to radians. For 90 degrees h is pi / 4 and c is 1; with
    // aspect 2, out[0] becomes 0.5 and out[5] stays 1.
    const double h = (fieldOfView * 0.5 / 360.0) * 2.0 * M_PI;
    const float c = (float)(cos(h) / sin(h));
    out[0] = c / aspect;
    out[5] = c;
    // Depth runs from -1 at the near plane to 1 at the far plane. For planes 1 and 3 this gives
    // out[10] = -2 and out[14] = -3: view z = -1 gives (2 - 3) / 1 = -1, and z = -3 gives (6 - 3)
    // / 3 = 1.
    out[10] = (nearPlane + farPlane) / (nearPlane - farPlane);
    out[11] = -1.0f;
    out[14] = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        CalculateProjectionMatrix(m_ProjectionMatrix, m_NearClip, m_FarClip, GetFov(), m_Aspect);
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    // A matrix with no x or y term in its depth row also becomes the non-jittered projection,
    // which then stays explicit until it is reset. With such a term the earlier non-jittered
    // projection is kept.
    if (matrix[2] == 0.0f && matrix[6] == 0.0f)
    {
        m_NonJitteredProjectionMatrix = matrix;
        m_ImplicitNonJitteredProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    // Also gives up a non-jittered projection that SetProjectionMatrix stored.
    m_ImplicitNonJitteredProjection = true;
    MarkProjectionDirty();
}

const Matrix4x4f& Camera::GetRenderProjectionMatrix() const
{
    // The override is seen only through this getter. World to clip, culling and the coordinate
    // conversions go on using GetProjectionMatrix.
    return m_HasRenderProjectionOverride ? m_RenderProjectionOverride : GetProjectionMatrix();
}

void Camera::SetRenderProjectionOverride(const Matrix4x4f* matrix)
{
    // Null switches the override off; otherwise the matrix is copied, so the caller's need not
    // outlive the call.
    m_HasRenderProjectionOverride = matrix != nullptr;
    if (matrix != nullptr)
        m_RenderProjectionOverride = *matrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // This flag alone decides on a rebuild, so whatever changes the view or the projection must
    // set it, as the setters above do.
    if (m_DirtyWorldToClip)
    {
        m_WorldToClipMatrix = Multiply(GetProjectionMatrix(), GetWorldToCameraMatrix());
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClipMatrix;
}

const Matrix4x4f& Camera::GetCullingMatrix() const
{
    // While implicit, the member is overwritten on each read and follows the camera.
    // SetCullingMatrix stops that, and ResetCullingMatrix starts it again.
    if (m_ImplicitCullingMatrix)
        m_CullingMatrix = GetWorldToClipMatrix();
    return m_CullingMatrix;
}

void Camera::SetCullingMatrix(const Matrix4x4f& matrix)
{
    m_CullingMatrix = matrix;
    m_ImplicitCullingMatrix = false;
}

void Camera::ResetCullingMatrix()
{
    m_ImplicitCullingMatrix = true;
}

const Matrix4x4f& Camera::GetNonJitteredProjectionMatrix() const
{
    if (m_DirtyNonJitteredProjection && m_ImplicitNonJitteredProjection)
    {
        CalculateProjectionMatrix(m_NonJitteredProjectionMatrix, m_NearClip, m_FarClip, GetFov(), m_Aspect);
        m_DirtyNonJitteredProjection = false;
    }
    return m_NonJitteredProjectionMatrix;
}

void Camera::GetNonJitteredProjectionMatrixWithNear(float nearPlane, Matrix4x4f& out) const
{
    out = GetNonJitteredProjectionMatrix();
    const float z = m_FarClip;
    // Without perspective the near plane does not affect x and y, so only the two depth terms are
    // rebuilt.
    if (IsAffine(out))
    {
        out[10] = -2.0f / (z - nearPlane);
        out[14] = -(nearPlane + z) / (z - nearPlane);
        return;
    }
    const float n = m_NearClip;
    // w and h are the size of the view window on the camera's own near plane, recovered from the
    // matrix. cx and cy are the shares of it right of and above the axis: out[8] = 0 gives 0.5, a
    // centred view.
    const float w = 2.0f * n / out[0];
    const float h = 2.0f * n / out[5];
    const float cx = (out[8] + 1.0f) * 0.5f;
    const float cy = (out[9] + 1.0f) * 0.5f;
    // The window grows with the distance, which keeps the view angles. Moving the plane from 0.5
    // to 1 gives k = 2: window and distance both double, so out[0] and out[5] come out the same
    // and only the depth terms change.
    const float k = nearPlane / n;
    const float right = k * w * cx, left = k * w * (cx - 1.0f);
    const float top = k * h * cy, bottom = k * h * (cy - 1.0f);
    out[0] = 2.0f * nearPlane / (right - left);
    out[8] = (right + left) / (right - left);
    out[5] = 2.0f * nearPlane / (top - bottom);
    out[9] = (top + bottom) / (top - bottom);
    out[10] = -(nearPlane + z) / (z - nearPlane);
    out[14] = -2.0f * z * nearPlane / (z - nearPlane);
    out[11] = -1.0f;
    for (int i : {1, 2, 3, 4, 6, 7, 12, 13, 15})
        out[i] = 0.0f;
}

void Camera::UpdatePreviousViewProjection()
{
    // A copy, so that the device conversion does not reach the cached projection. Without a device
    // the unconverted projection is stored.
    Matrix4x4f projection = GetProjectionMatrix();
    if (const GfxDevice* device = GetUncheckedGraphicsDevice())
        device->CalculateDeviceProjectionMatrix(projection, GetGraphicsCaps().glStyleClipDepth, false);
    m_PreviousViewProjectionMatrix = Multiply(projection, GetWorldToCameraMatrix());
}

CameraMatrixState Camera::GetMatrixState() const
{
    // The members are copied as they are, without recomputing dirty ones. That is enough because
    // SetMatrixState marks everything dirty, and implicit matrices are then rebuilt on their next
    // read.
    CameraMatrixState state;
    state.worldToCamera = m_WorldToCameraMatrix;
    state.projection = m_ProjectionMatrix;
    state.nonJitteredProjection = m_NonJitteredProjectionMatrix;
    state.implicitWorldToCamera = m_ImplicitWorldToCamera;
    state.implicitProjection = m_ImplicitProjection;
    state.implicitNonJitteredProjection = m_ImplicitNonJitteredProjection;
    return state;
}

void Camera::SetMatrixState(const CameraMatrixState& state)
{
    m_WorldToCameraMatrix = state.worldToCamera;
    m_ProjectionMatrix = state.projection;
    m_NonJitteredProjectionMatrix = state.nonJitteredProjection;
    m_ImplicitWorldToCamera = state.implicitWorldToCamera != 0;
    m_ImplicitProjection = state.implicitProjection != 0;
    m_ImplicitNonJitteredProjection = state.implicitNonJitteredProjection != 0;
    // Explicit matrices ignore their dirty flag and keep the restored values. The combined matrix
    // has to be rebuilt in either case, since it is not part of the state.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyNonJitteredProjection = true;
}

float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjection)
        return m_NearClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    // The plane distance is read from the matrix only when it is free of skew and off-centre
    // terms; otherwise the camera's own setting is returned.
    if (m[1] != 0 || m[2] != 0 || m[4] != 0 || m[6] != 0 || m[8] != 0 || m[9] != 0)
        return m_NearClip;
    // The near plane is the matrix's bottom row plus its depth row. With [10] = -2, [11] = -1 and
    // [14] = -3 the normal's z is -3 and the result 3 / 3 = 1.
    const Vector3f normal(m[3] + m[2], m[7] + m[6], m[11] + m[10]);
    return -(m[15] + m[14]) / Magnitude(normal);
}

float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjection)
        return m_FarClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    if (m[1] != 0 || m[2] != 0 || m[4] != 0 || m[6] != 0 || m[8] != 0 || m[9] != 0)
        return m_FarClip;
    // The far plane is the bottom row minus the depth row. The same numbers as for the near plane
    // give a normal z of 1 and a distance of 3.
    const Vector3f normal(m[3] - m[2], m[7] - m[6], m[11] - m[10]);
    return (m[15] - m[14]) / Magnitude(normal);
}

// [SECTION] Rectangles
Rectf Camera::GetPixelRect(bool stereoAware) const
{
    float width = 0.0f, height = 0.0f;
    const RenderSurfaceBase* color = m_TargetColorBuffers[0];
    const IVRDevice* device = GetIVRDevice();
    // A target texture wins over everything else. Then comes the eye texture, for a stereo-aware
    // caller whose colour buffer is unset or the back buffer, then the screen when no buffer is
    // set, and last the buffer's own size.
    if (const RenderTexture* target = m_TargetTexture.Get())
    {
        width = (float)target->GetWidth();
        height = (float)target->GetHeight();
    }
    else if ((color == nullptr || color->backBuffer != 0) && stereoAware && GetStereoEnabled() && device != nullptr &&
             device->GetActive())
    {
        width = (float)device->GetEyeTextureWidth();
        height = (float)device->GetEyeTextureHeight();
    }
    else if (color == nullptr)
    {
        // Only display 0 exists on this platform: every index takes the screen's size.
        if (const ScreenManager* screen = GetScreenManagerPtr())
        {
            width = (float)screen->GetWidth();
            height = (float)screen->GetHeight();
        }
    }
    else
    {
        width = (float)color->width;
        height = (float)color->height;
    }

    const Rectf& v = m_NormalizedViewPortRect;
    // The edges are clamped, not the size, so a view partly outside is cut and not shifted. On a
    // width of 800, x = -0.25 with width 1 spans -200 to 600 and becomes 0 to 600. A view wholly
    // outside ends with size 0.
    float x = v.x * width, y = v.y * height;
    float right = x + v.width * width, top = y + v.height * height;
    if (x < 0.0f)
        x = 0.0f;
    if (y < 0.0f)
        y = 0.0f;
    if (right > width)
        right = width;
    if (top > height)
        top = height;
    const float w = right - x, h = top - y;
    return Rectf(x, y, w > 0.0f ? w : 0.0f, h > 0.0f ? h : 0.0f);
}

RectInt Camera::GetPixelRectInt() const
{
    return RectfToRectInt(GetPixelRect(true));
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    // The comparisons are negated so that NaN fails them too.
    if (!(v.width > 1e-5f) || !(v.height > 1e-5f))
        return false;
    if (!(v.x < 1.0f) || !(v.x + v.width > 0.0f) || !(v.y < 1.0f) || !(v.y + v.height > 0.0f))
        return false;
    if (!(m_NearClip < m_FarClip))
        return false;
    // The limits on size and field of view keep the divisors in CalculateProjectionMatrix away
    // from zero. An orthographic camera may have a near plane at or behind its position; a
    // perspective one may not.
    if (m_Orthographic)
        return fabsf(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && fabsf(m_FieldOfView) >= 1e-6f;
}

void Camera::WindowSizeHasChanged()
{
    // An aspect that was set explicitly survives a change of window size.
    if (m_ImplicitAspect)
        ResetAspect();
}

// [SECTION] Planes
void Camera::CalculateFrustumPlanes(Vector4f planes[6], const Matrix4x4f& cullingMatrix, float& baseFarDistance,
                                    bool forceCameraPlanes, float farDistance) const
{
    ExtractProjectionPlanes(cullingMatrix, planes);
    // With an explicit view matrix the near and far planes from the culling matrix are kept,
    // unless the caller forces the camera's. The base distance is the far plane's w without
    // farDistance, so adding another distance to it moves the plane.
    if (!m_ImplicitWorldToCamera && !forceCameraPlanes)
    {
        baseFarDistance = planes[5].w - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f f = Column3(cameraToWorld, 2);
    const float length = Magnitude(f);
    // A degenerate axis becomes zero, which avoids a division by a length near zero.
    f = length > 1e-5f ? f / length : Vector3f(0, 0, 0);
    const Vector3f p = Column3(cameraToWorld, 3);
    const float pf = Dot(p, f);
    // f points backwards, so a point d units ahead gives d - m_NearClip here, and farDistance - d
    // on the far plane once its w is complete. Both are positive inside the frustum.
    planes[4] = Vector4f(-f.x, -f.y, -f.z, pf - m_NearClip);
    planes[5] = Vector4f(f.x, f.y, f.z, -pf);
    baseFarDistance = planes[5].w;
    planes[5].w += farDistance;
}

// [SECTION] Conversions
Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
    const RectInt viewport = GetPixelRectInt();
    const Vector4f clip = Transform4(GetWorldToClipMatrix(), Vector4f(point.x, point.y, point.z, 1.0f));
    // A point in the plane through the camera has no perspective image, so the result is zero and
    // ok, if given, is false.
    if (fabsf(clip.w) <= 1e-7f)
    {
        if (ok != nullptr)
            *ok = false;
        return Vector3f(0, 0, 0);
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f c = Column3(cameraToWorld, 3);
    const Vector3f f = Column3(cameraToWorld, 2);
    if (ok != nullptr)
        *ok = true;
    // x and y go from -1..1 to pixels: 0 on an 800 wide viewport at x = 0 gives 400. z is the
    // distance ahead of the camera in world units, not the clip depth, and is negative behind it.
    return Vector3f(viewport.x + (clip.x / clip.w + 1.0f) * viewport.width * 0.5f,
                    viewport.y + (clip.y / clip.w + 1.0f) * viewport.height * 0.5f, -Dot(point - c, f));
}

bool Camera::UnprojectScreenPoint(const Vector3f& screen, Vector3f& out) const
{
    const RectInt viewport = GetPixelRectInt();
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(GetWorldToClipMatrix(), inverse);
    const float nx = (screen.x - viewport.x) * 2.0f / viewport.width - 1.0f;
    const float ny = (screen.y - viewport.y) * 2.0f / viewport.height - 1.0f;
    // 0.95 is just some depth inside the clip range. It yields one point q on the pixel's line of
    // sight, which is then moved to the depth asked for.
    const Vector4f h = Transform4(inverse, Vector4f(nx, ny, 0.95f, 1.0f));
    // Cleared before the first failure return, so callers that ignore the result get (0, 0, 0).
    out = Vector3f(0, 0, 0);
    if (!(fabsf(h.w) > 1e-7f))
        return false;
    const Vector3f q(h.x / h.w, h.y / h.w, h.z / h.w);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f c = Column3(cameraToWorld, 3);
    const Vector3f f = Column3(cameraToWorld, 2);
    // How far q lies ahead of the camera. It divides below, so a value near zero is refused.
    const float t = Dot(q - c, -f);
    if (fabsf(t) < 1e-6f)
        return false;
    const float distance = screen.z;
    // With perspective q slides along the line through the camera: t = 20 and distance 5 keep a
    // quarter of q - c. Without it the lines of sight are parallel, so q moves back 15 units along
    // the view direction.
    if (!IsAffine(inverse))
        out = c + (q - c) * (distance / t);
    else
        out = q - (-f) * (t - distance);
    return true;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    Vector3f out;
    UnprojectScreenPoint(point, out);
    return out;
}

CameraRay Camera::ScreenPointToRay(float x, float y) const
{
    // Returned whenever a step fails: a ray from the camera's position along world +z.
    const CameraRay failed{GetPosition(), Vector3f(0, 0, 1)};
    Vector3f origin;
    if (!UnprojectScreenPoint(Vector3f(x, y, m_NearClip), origin))
        return failed;
    if (m_Orthographic)
    {
        // Orthographic rays share one direction, the view direction, and differ only in origin.
        const Vector3f f = Column3(GetCameraToWorldMatrix(), 2);
        const float length = Magnitude(f);
        if (!(length > 0.0f))
            return failed;
        return CameraRay{origin, -f / length};
    }
    // A second point 1000 units deeper on the same pixel gives the direction. The ray starts on
    // the near plane, not at the camera.
    Vector3f far;
    if (!UnprojectScreenPoint(Vector3f(x, y, m_NearClip + 1000.0f), far))
        return failed;
    const Vector3f d = far - origin;
    const float length = Magnitude(d);
    if (!(length > 0.0f))
        return failed;
    return CameraRay{origin, d / length};
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    const Vector3f s = WorldToScreenPoint(point);
    const Rectf r = GetPixelRect(true);
    // z is passed on unchanged and stays a world distance; only x and y become fractions of the
    // pixel rectangle.
    return Vector3f((s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    const Rectf r = GetPixelRect(true);
    return Vector3f((p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& p) const
{
    const Rectf r = GetPixelRect(true);
    // The inverse of ScreenToViewportPoint: on a rectangle at x = 100 that is 800 wide, 0.5
    // becomes 500.
    return Vector3f(r.x + p.x * r.width, r.y + p.y * r.height, p.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& p) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(p));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& p) const
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(GetProjectionMatrix(), inverse);
    const float d = (p.z - m_NearClip) / m_FarClip;
    const Vector4f v = Transform4(inverse, Vector4f(2.0f * p.x - 1.0f, 2.0f * p.y - 1.0f, 2.0f * d - 1.0f, 1.0f));
    // The returned z is the caller's p.z, not the unprojected one. When w is too close to zero to
    // divide by, x and y are 0.
    if (fabsf(v.w) > 1e-7f)
        return Vector3f(v.x / v.w, v.y / v.w, p.z);
    return Vector3f(0, 0, p.z);
}

float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf r = GetPixelRect(true);
    Vector3f left, right;
    // Unprojects the lower left and lower right corners at the far distance; the gap between them
    // is the width of the view there.
    UnprojectScreenPoint(Vector3f(r.x, r.y, m_FarClip), left);
    UnprojectScreenPoint(Vector3f(r.x + r.width, r.y, m_FarClip), right);
    return Magnitude(right - left);
}
