/*
 * Builds, combines and inverts 4x4 transforms and projections. The setters and in-place operations
 * return this matrix, so calls can be chained, and the larger setters rest on smaller ones: SetTRS
 * on SetTR, SetPerspective on SetPerspectiveFromCotangent, SetFrustum and the perspective half of
 * ChangeDepthRange on SetFrustumFromEdges. InvertFull reduces a matrix and an identity side by
 * side with EliminateForward and then substitutes backwards, while InvertGeneral3D uses cofactors
 * and a separate translation step. Both inverters report failure by returning false with a
 * zero-filled output, so callers must test the result before using the matrix.
 */
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/VectorRoutines.h"

namespace
{
constexpr float kPI = 3.14159265358979323846f;

inline void Fill(Matrix4x4f& m, float value)
{
    for (float& e : m.m_Data)
        e = value;
}

inline void SetColumn(Matrix4x4f& m, int column, float x, float y, float z, float w)
{
    float* c = m.m_Data + column * 4;
    c[0] = x;
    c[1] = y;
    c[2] = z;
    c[3] = w;
}

inline void Swap(float*& a, float*& b)
{
    float* t = a;
    a = b;
    b = t;
}

// r -= m * pivot over [from, 4) always and over the identity half only where the pivot row
// is not zero there (a huge multiplier times zero would otherwise give NaN).
inline void EliminateRow(float* r, const float* pivot, float m, int from)
{
    for (int k = from; k < 4; ++k)
        r[k] -= m * pivot[k];
    for (int k = 4; k < 8; ++k)
        if (pivot[k] != 0.0f)
            r[k] -= m * pivot[k];
}

// Forward elimination with partial pivoting over the working rows r[0..3] (eight floats each).
// Strict comparisons, so on a tie the upper row stays. False on an exactly zero pivot.
bool EliminateForward(float* r[4])
{
    for (int column = 0; column < 4; ++column)
    {
        // Adjacent swaps from the bottom carry the largest magnitude up to the pivot row and shift
        // the others down by one: 1, 3, 2, 5 becomes 5, 1, 3, 2. Only row pointers move, so each
        // identity half stays with its row and the result needs no reordering afterwards.
        for (int i = 3; i > column; --i)
            if (std::fabs(r[i][column]) > std::fabs(r[i - 1][column]))
                Swap(r[i], r[i - 1]);
        const float* pivot = r[column];
        if (pivot[column] == 0.0f)
            return false;
        // Elimination starts right of the pivot column. The entries below the pivot keep their old
        // values instead of becoming zero, which is harmless because later steps read only the
        // diagonal and what lies to its right.
        for (int i = column + 1; i < 4; ++i)
            EliminateRow(r[i], pivot, r[i][column] / pivot[column], column + 1);
    }
    return true;
}
}  // namespace

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    SetColumn(*this, 0, m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0.0f);
    SetColumn(*this, 1, m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), 0.0f);
    SetColumn(*this, 2, m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0.0f);
    SetColumn(*this, 3, 0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    *this = identity;
    SetColumn(*this, 3, t.x, t.y, t.z, 1.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    *this = identity;
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    // The rotation has to come first: QuaternionToMatrix writes all sixteen elements and would
    // clear a translation set before it.
    QuaternionToMatrix(rotation, *this);
    SetColumn(*this, 3, position.x, position.y, position.z, 1.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    SetTR(position, rotation);
    // Scaling the columns puts the scale before the rotation, along the object's own axes. Row 3
    // is zero in these columns and stays so, and the translation column is not scaled.
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= scale.x;
        Get(r, 1) *= scale.y;
        Get(r, 2) *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The inverse of translate(p) * rotate(q) is rotate(q) inverted * translate(-p), hence the
    // rotation first and the translation multiplied on the right. With no rotation and position
    // (5, 0, 0), column 3 becomes (-5, 0, 0) and the point (5, 0, 0) lands on the origin.
    QuaternionToMatrix(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromAxes(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    SetColumn(*this, 0, xAxis.x, xAxis.y, xAxis.z, 0.0f);
    SetColumn(*this, 1, yAxis.x, yAxis.y, yAxis.z, 0.0f);
    SetColumn(*this, 2, zAxis.x, zAxis.y, zAxis.z, 0.0f);
    SetColumn(*this, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromRows(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // Each column gathers one component of the three vectors, so a, b and c end up as rows. For
    // orthonormal axes this is the inverse of what SetFromAxes builds.
    SetColumn(*this, 0, a.x, b.x, c.x, 0.0f);
    SetColumn(*this, 1, a.y, b.y, c.y, 0.0f);
    SetColumn(*this, 2, a.z, b.z, c.z, 0.0f);
    SetColumn(*this, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromAxesAndPosition(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    SetFromAxes(xAxis, yAxis, zAxis);
    SetColumn(*this, 3, position.x, position.y, position.z, 1.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    Matrix4x4f result;
    Matrix4x4Product(*this, other, result);
    *this = result;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Only column 3 changes, and it is the old matrix applied to the point t. A matrix that scales
    // by 2 and is then translated by (3, 0, 0) gets 6 in Get(0, 3). Row 3 is included so that
    // projection matrices come out right too.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
    {
        // Starting above the diagonal swaps each pair once; running over the whole row would swap
        // every pair back.
        for (int c = r + 1; c < 4; ++c)
        {
            float t = Get(r, c);
            Get(r, c) = Get(c, r);
            Get(c, r) = t;
        }
    }
    return *this;
}

bool Matrix4x4f::InvertFull(const Matrix4x4f& source, Matrix4x4f& out)
{
    // Working rows: source row i followed by identity row i. Copied first, so out may be source.
    float rows[4][8];
    for (int i = 0; i < 4; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            rows[i][k] = source.Get(i, k);
            rows[i][4 + k] = i == k ? 1.0f : 0.0f;
        }
    }
    float* r[4] = {rows[0], rows[1], rows[2], rows[3]};
    if (!EliminateForward(r))
    {
        Fill(out, 0.0f);
        return false;
    }

    // Back substitution; each division is one reciprocal and four multiplications.
    float s = 1.0f / r[3][3];
    for (int k = 4; k < 8; ++k)
        r[3][k] *= s;

    // Rows are solved from the bottom up because each one subtracts multiples of the solved rows
    // beneath it. Only the right halves are updated; the left halves still supply the multipliers.
    s = 1.0f / r[2][2];
    for (int k = 4; k < 8; ++k)
        r[2][k] = (r[2][k] - r[2][3] * r[3][k]) * s;

    s = 1.0f / r[1][1];
    for (int k = 4; k < 8; ++k)
        r[1][k] = (r[1][k] - r[1][3] * r[3][k] - r[1][2] * r[2][k]) * s;

    s = 1.0f / r[0][0];
    for (int k = 4; k < 8; ++k)
        r[0][k] = (r[0][k] - r[0][3] * r[3][k] - r[0][2] * r[2][k] - r[0][1] * r[1][k]) * s;

    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            out.Get(i, k) = r[i][4 + k];
    return true;
}

bool Matrix4x4f::InvertGeneral3D(const Matrix4x4f& source, Matrix4x4f& out)
{
    const Matrix4x4f m = source;  // out may be source

    // Positive and negative triple products summed apart, which loses less to cancellation.
    float positive = 0.0f;
    float negative = 0.0f;
    // The three even permutations come first, then the three odd ones with their sign already
    // applied, so a plain sum gives the determinant.
    const float terms[6] = {
        m.Get(0, 0) * m.Get(1, 1) * m.Get(2, 2),
        m.Get(1, 0) * m.Get(2, 1) * m.Get(0, 2),
        m.Get(2, 0) * m.Get(0, 1) * m.Get(1, 2),
        -m.Get(2, 0) * m.Get(1, 1) * m.Get(0, 2),
        -m.Get(1, 0) * m.Get(0, 1) * m.Get(2, 2),
        -m.Get(0, 0) * m.Get(2, 1) * m.Get(1, 2),
    };
    for (float term : terms)
    {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    }
    const float determinant = positive + negative;

    // The limit is absolute, so small scales count as singular although InvertFull would accept
    // them. A uniform scale of 1e-4 has determinant 1e-12 and square 1e-24, which passes; 5e-5
    // gives about 1.6e-26 and fails.
    if (static_cast<double>(determinant) * static_cast<double>(determinant) < 1e-25)
    {
        Fill(out, 0.0f);
        return false;
    }

    const float inverse = 1.0f / determinant;
    // Transposed cofactors over the determinant: the element at (r, c) comes from the minor of m
    // without row c and column r.
    out.Get(0, 0) = (m.Get(1, 1) * m.Get(2, 2) - m.Get(2, 1) * m.Get(1, 2)) * inverse;
    out.Get(1, 0) = -(m.Get(1, 0) * m.Get(2, 2) - m.Get(2, 0) * m.Get(1, 2)) * inverse;
    out.Get(2, 0) = (m.Get(1, 0) * m.Get(2, 1) - m.Get(2, 0) * m.Get(1, 1)) * inverse;
    out.Get(0, 1) = -(m.Get(0, 1) * m.Get(2, 2) - m.Get(2, 1) * m.Get(0, 2)) * inverse;
    out.Get(1, 1) = (m.Get(0, 0) * m.Get(2, 2) - m.Get(2, 0) * m.Get(0, 2)) * inverse;
    out.Get(2, 1) = -(m.Get(0, 0) * m.Get(2, 1) - m.Get(2, 0) * m.Get(0, 1)) * inverse;
    out.Get(0, 2) = (m.Get(0, 1) * m.Get(1, 2) - m.Get(1, 1) * m.Get(0, 2)) * inverse;
    out.Get(1, 2) = -(m.Get(0, 0) * m.Get(1, 2) - m.Get(1, 0) * m.Get(0, 2)) * inverse;
    out.Get(2, 2) = (m.Get(0, 0) * m.Get(1, 1) - m.Get(1, 0) * m.Get(0, 1)) * inverse;

    const float tx = m.Get(0, 3);
    const float ty = m.Get(1, 3);
    const float tz = m.Get(2, 3);
    // The inverse translation is minus the inverted 3x3 applied to the old translation, so it must
    // follow the nine writes above. Scale 2 with translation 4 on x gives 0.5 and -2.
    for (int r = 0; r < 3; ++r)
        out.Get(r, 3) = -(out.Get(r, 0) * tx + out.Get(r, 1) * ty + out.Get(r, 2) * tz);

    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

float Matrix4x4f::GetDeterminant() const
{
    auto e = [this](int r, int c) { return static_cast<double>(Get(r, c)); };
    // 2x2 minors of rows 2 and 3.
    const double m01 = e(2, 0) * e(3, 1) - e(2, 1) * e(3, 0);
    // In mAB, A and B are the two columns the minor is taken from. The six minors are shared by
    // the four cofactors below.
    const double m02 = e(2, 0) * e(3, 2) - e(2, 2) * e(3, 0);
    const double m03 = e(2, 0) * e(3, 3) - e(2, 3) * e(3, 0);
    const double m12 = e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1);
    const double m13 = e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1);
    const double m23 = e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2);
    // Cofactors along row 0, each expanded along row 1.
    const double c0 = e(1, 1) * m23 - e(1, 2) * m13 + e(1, 3) * m12;
    const double c1 = e(1, 0) * m23 - e(1, 2) * m03 + e(1, 3) * m02;
    const double c2 = e(1, 0) * m13 - e(1, 1) * m03 + e(1, 3) * m01;
    const double c3 = e(1, 0) * m12 - e(1, 1) * m02 + e(1, 2) * m01;
    return static_cast<float>(e(0, 0) * c0 - e(0, 1) * c1 + e(0, 2) * c2 - e(0, 3) * c3);
}

float Matrix4x4f::GetXAxisLength() const
{
    // This is the length of column 0, so a mirrored axis loses its sign: an x scale of -2 gives 2.
    return std::sqrt(m_Data[0] * m_Data[0] + m_Data[1] * m_Data[1] + m_Data[2] * m_Data[2]);
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Fill(*this, 0.0f);
    const float width = right - left;
    const float height = top - bottom;
    const float depth = zFar - zNear;
    // The box is mapped to -1..+1 on each axis. With left -10 and right 10 the x factor is 0.1, so
    // x = 10 lands on 1. With near 1 and far 3 the z terms are -1 and -2: z = -1 gives -1 and z =
    // -3 gives +1.
    Get(0, 0) = 2.0f / width;
    Get(1, 1) = 2.0f / height;
    Get(2, 2) = -2.0f / depth;
    Get(0, 3) = -(right + left) / width;
    Get(1, 3) = -(top + bottom) / height;
    Get(2, 3) = -(zFar + zNear) / depth;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    // Half the vertical angle in radians: 90 degrees gives pi / 4 and a cotangent of 1.
    const float halfAngle = fovYDegrees * 0.5f / 360.0f * 2.0f * kPI;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveFromCotangent(cotangent, zNear, zFar);
    // The call above writes the same factor for x and y, so the aspect correction has to come
    // after it. Cotangent 1 and aspect 2 leave 0.5 here.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveFromCotangent(float cotangent, float zNear, float zFar)
{
    Fill(*this, 0.0f);
    const float deltaZ = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    // With near 1 and far 3 these terms are -2 and -3. At z = -1 clip z is -1 and w is 1; at z =
    // -3 clip z is 3 and w is 3, so the divide yields -1 and +1.
    Get(2, 2) = (zNear + zFar) / deltaZ;
    Get(2, 3) = 2.0f * zNear * zFar / deltaZ;
    // Makes clip w equal to -z, the distance in front of the viewer, and so produces the
    // perspective divide.
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // The vertical edges change places: this method takes bottom before top, the callee upper
    // before lower.
    return SetFrustumFromEdges(left, right, top, bottom, zNear, zFar);
}

Matrix4x4f& Matrix4x4f::SetFrustumFromEdges(float left, float right, float upper, float lower, float zNear, float zFar)
{
    Fill(*this, 0.0f);
    const float width = right - left;
    const float height = upper - lower;
    const float depth = zFar - zNear;
    Get(0, 0) = 2.0f * zNear / width;
    // Shifts an off-centre window back to the middle and is zero for a symmetric one. Left -1,
    // right 3 and near 1 give 0.5 both here and in Get(0, 0), so x = 3 at z = -1 maps to 1.5 - 0.5
    // = 1.
    Get(0, 2) = (right + left) / width;
    Get(1, 1) = 2.0f * zNear / height;
    Get(1, 2) = (upper + lower) / height;
    Get(2, 2) = -(zFar + zNear) / depth;
    Get(2, 3) = -(2.0f * zFar * zNear) / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::ChangeDepthRange(float currentNear, float newNear, float newFar)
{
    // An exact bottom row of 0, 0, 0, 1 marks an orthographic matrix. There only the two depth
    // terms are rewritten and currentNear is not used.
    if (Get(3, 0) == 0.0f && Get(3, 1) == 0.0f && Get(3, 2) == 0.0f && Get(3, 3) == 1.0f)
    {
        const float depth = newFar - newNear;
        Get(2, 2) = -2.0f / depth;
        Get(2, 3) = -(newNear + newFar) / depth;
        return *this;
    }

    // A perspective frustum: recover the near-plane rectangle and scale it to the new near plane.
    const float width = 2.0f * currentNear / Get(0, 0);
    const float height = 2.0f * currentNear / Get(1, 1);
    // Equals right / width, the part of the window lying right of the axis. For edges -1 and 3,
    // Get(0, 2) is 0.5 and rx is 0.75, so width * rx gives back 3 and width * (rx - 1) gives -1.
    const float rx = (Get(0, 2) + 1.0f) * 0.5f;
    const float ry = (Get(1, 2) + 1.0f) * 0.5f;
    // Edges grow in proportion to the near distance, which keeps the angles. currentNear cancels
    // between width and k apart from rounding, but it must not be zero.
    const float k = newNear / currentNear;
    return SetFrustumFromEdges(width * (rx - 1.0f) * k, width * rx * k, height * ry * k, height * (ry - 1.0f) * k, newNear, newFar);
}
