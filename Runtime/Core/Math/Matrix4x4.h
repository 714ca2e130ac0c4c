#pragma once
// 4x4 float matrix, column-major: element (row r, column c) at index r + 4c; the translation
// is at indices 12, 13, 14. Points are column vectors multiplied on the right (p' = M * p),
// so A * B applies B first. View space is right-handed looking down -z and projections map
// the depth range to clip z -1 (near) .. +1 (far). Projection angles are in degrees.

struct Vector3f;
struct Quaternionf;
struct Matrix3x3f;

struct Matrix4x4f
{
    float m_Data[16];

    Matrix4x4f() = default;  // trivial: not filled
    // The sixteen elements in memory order (column 0 first); eRC is row R, column C.
    constexpr Matrix4x4f(float e00, float e10, float e20, float e30,
                         float e01, float e11, float e21, float e31,
                         float e02, float e12, float e22, float e32,
                         float e03, float e13, float e23, float e33)
        : m_Data{e00, e10, e20, e30, e01, e11, e21, e31, e02, e12, e22, e32, e03, e13, e23, e33} {}
    // Upper-left 3x3 copied, the rest identity.
    explicit Matrix4x4f(const Matrix3x3f& m);

    static const Matrix4x4f identity;

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    float Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    // Construction: each overwrites all sixteen elements.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Inverse of SetTR for a unit quaternion.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetFromAxes(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix4x4f& SetFromRows(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetFromAxesAndPosition(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);

    // this = this * other; formed in a temporary, so other may be this matrix.
    Matrix4x4f& operator*=(const Matrix4x4f& other);
    // this = this * scale(s)
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this * translate(t)
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();

    // General inverse (Gauss-Jordan, partial pivoting). Only an exactly zero pivot is singular:
    // then false and all sixteen outputs 0. source and out may be the same matrix.
    static bool InvertFull(const Matrix4x4f& source, Matrix4x4f& out);
    // Inverse of an affine matrix (bottom row taken as 0 0 0 1): false and all zeros when the
    // squared 3x3 determinant is below 1e-25. source and out may be the same matrix.
    static bool InvertGeneral3D(const Matrix4x4f& source, Matrix4x4f& out);
    // Full determinant, computed in double precision.
    float GetDeterminant() const;
    float GetXAxisLength() const;

    // Projections: each overwrites all sixteen elements. Degenerate inputs are not guarded.
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveFromCotangent(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetFrustumFromEdges(float left, float right, float upper, float lower, float zNear, float zFar);
    // Keeps the field of view and moves the clipping planes (orthographic or perspective).
    Matrix4x4f& ChangeDepthRange(float currentNear, float newNear, float newFar);

    // Written row by row ("e00", "e01", ... "e33"): the transpose of the memory order.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(Get(0, 0), "e00"); transfer.Transfer(Get(0, 1), "e01");
        transfer.Transfer(Get(0, 2), "e02"); transfer.Transfer(Get(0, 3), "e03");
        transfer.Transfer(Get(1, 0), "e10"); transfer.Transfer(Get(1, 1), "e11");
        transfer.Transfer(Get(1, 2), "e12"); transfer.Transfer(Get(1, 3), "e13");
        transfer.Transfer(Get(2, 0), "e20"); transfer.Transfer(Get(2, 1), "e21");
        transfer.Transfer(Get(2, 2), "e22"); transfer.Transfer(Get(2, 3), "e23");
        transfer.Transfer(Get(3, 0), "e30"); transfer.Transfer(Get(3, 1), "e31");
        transfer.Transfer(Get(3, 2), "e32"); transfer.Transfer(Get(3, 3), "e33");
    }
    static const char* GetTypeString() { return "Matrix4x4f"; }
};

static_assert(sizeof(Matrix4x4f) == 64);

inline constexpr Matrix4x4f Matrix4x4f::identity{1.0f, 0.0f, 0.0f, 0.0f,
                                                 0.0f, 1.0f, 0.0f, 0.0f,
                                                 0.0f, 0.0f, 1.0f, 0.0f,
                                                 0.0f, 0.0f, 0.0f, 1.0f};
