#pragma once
// 3x3 float matrix, column-major: element (row r, column c) at index r + 3c.

struct Vector3f;
struct Matrix4x4f;

struct Matrix3x3f
{
    float m_Data[9];

    Matrix3x3f() = default;  // trivial: not filled
    // The nine elements in memory order (column 0 first); eRC is row R, column C.
    constexpr Matrix3x3f(float e00, float e10, float e20,
                         float e01, float e11, float e21,
                         float e02, float e12, float e22)
        : m_Data{e00, e10, e20, e01, e11, e21, e02, e12, e22} {}
    // The upper-left 3x3 of a 4x4 matrix.
    explicit Matrix3x3f(const Matrix4x4f& m);

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity();
    // Columns 0, 1, 2 multiplied by s.x, s.y, s.z.
    Matrix3x3f& Scale(const Vector3f& s);
    Matrix3x3f& Transpose();
    // this = this * other; other may be this matrix.
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    // Through the 4x4 general inverse: false and all zeros when singular.
    bool Invert();
    // Invert, then transpose (for normals); returns the inversion's result.
    bool InvertTranspose();
};

static_assert(sizeof(Matrix3x3f) == 36);

inline constexpr Matrix3x3f Matrix3x3f::identity{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Matrix3x3f Matrix3x3f::zero{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
