#pragma once
// Local avoidance: the NeighbourGrid (a spatial hash of the swept boxes of agents and
// obstacles, rebuilt each step on the main thread and read by the jobs) and the
// AvoidanceSolver, which scores a pattern of candidate velocities against circles, walls
// and thick segments in an agent's surface frame. One solver per job slice; nothing here
// allocates after Init.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/NavMesh/Crowd/CrowdTypes.h"

// [SECTION] NeighbourGrid
inline constexpr int32_t kNeighbourGridEmptyMin = 65535;
inline constexpr int32_t kNeighbourGridEmptyMax = -65535;
inline constexpr int kNeighbourGridItemsPerEntry = 8;

class NeighbourGrid
{
public:
    NeighbourGrid();

    // Items of that capacity; max(4, capacity rounded up to a power of two / 2) buckets.
    void Init(int itemCapacity);
    void Clear();
    void SetInverseCellSize(float inverseX, float inverseZ)
    {
        m_InverseCellX = inverseX;
        m_InverseCellZ = inverseZ;
    }
    // One item per covered cell, row by row; a full grid drops the rest silently.
    void AddItem(CrowdHandle handle, float minX, float minZ, float maxX, float maxZ);
    // Each handle once; a larger range is walked in a spiral from its centre.
    int CollectItems(float minX, float minZ, float maxX, float maxZ, CrowdHandle* out, int capacity) const;

    int GetItemCount() const { return int(m_ItemCount); }
    int GetItemCapacity() const { return int(m_Items.size()); }
    int GetBucketCount() const { return int(m_Buckets.size()); }

private:
    struct Item
    {
        CrowdHandle handle;
        int32_t next;
        int16_t x;
        int16_t y;
    };
    int Bucket(int x, int y) const;
    int CollectCell(int x, int y, CrowdHandle* out, int count, int capacity, bool checkDuplicates) const;

    uint32_t m_ItemCount;
    dynamic_array<Item> m_Items;
    dynamic_array<int32_t> m_Buckets;
    float m_InverseCellX;
    float m_InverseCellZ;
    int32_t m_MinX, m_MinY, m_MaxX, m_MaxY;
};

// [SECTION] AvoidanceSolver
inline constexpr int kAvoidanceMaxShapes = 104;
inline constexpr float kAvoidanceWallTimeScale = 0.5f;

class AvoidanceSolver
{
public:
    AvoidanceSolver();

    // Resets the shape lists for one agent: world -> surface frame, the agent's size.
    void Begin(const Matrix4x4f& worldToLocal, const Matrix4x4f& localToWorld, float radius, float height);
    void AddCircle(const Vector3f& position, const Vector3f& velocity, float radius, float weight);
    void AddSegment(const Vector3f& start, const Vector3f& end);
    void AddCapsule(const Vector3f& centre, const Vector3f& extents, const Vector3f& axis, const Vector3f& velocity);
    void AddBox(const Vector3f& centre, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis,
                const Vector3f& velocity);
    // World velocities in, world velocity out.
    Vector3f SolveVelocity(const Vector3f& velocity, const Vector3f& desiredVelocity, const AvoidanceSettings& settings, float desiredSpeed,
                           float horizon);
    float ScoreSample(const Vector2f& candidate, const Vector2f& velocity, const Vector2f& desired) const;
    // Entry and exit times of the origin moving at u into a circle at q of radius r.
    static bool SweepCircle(const Vector2f& u, const Vector2f& q, float r, float& t0, float& t1);

    int GetCircleCount() const { return m_CircleCount; }
    int GetSegmentCount() const { return m_SegmentCount; }
    int GetThickSegmentCount() const { return m_ThickCount; }
    // How many candidates the last SolveVelocity scored, and the first of them (tests).
    int GetScoredSampleCount() const { return m_ScoredSamples; }
    Vector2f GetFirstScoredSample() const { return m_FirstSample; }
    Vector2f GetSegmentStart(int i) const { return m_Segments[i].start; }
    Vector2f GetSegmentEnd(int i) const { return m_Segments[i].end; }

private:
    struct Circle
    {
        Vector2f position;
        Vector2f velocity;
        float radius;
        float weight;
    };
    struct Wall
    {
        Vector2f start;
        Vector2f end;
        float timeScale;
    };
    struct ThickSegment
    {
        Vector2f a, b;
        Vector2f velocity;
        Vector2f centre;
        Vector2f direction;
        float halfLength;
        float radius;
        float weight;
    };
    Vector2f ToLocal(const Vector3f& p) const;
    Vector2f ToLocalDirection(const Vector3f& v) const;
    void AddThick(const Vector2f& a, const Vector2f& b, const Vector2f& velocity, float radius, float weight);
    void PrepareShapes(const AvoidanceSettings& settings, float desiredSpeed, float horizon);

    Circle m_Circles[kAvoidanceMaxShapes];
    Wall m_Segments[kAvoidanceMaxShapes];
    ThickSegment m_Thick[kAvoidanceMaxShapes];
    AvoidanceSettings m_Settings;
    Matrix4x4f m_WorldToLocal;
    Matrix4x4f m_LocalToWorld;
    float m_Radius;
    float m_Height;
    float m_Horizon;
    float m_InverseHorizon;
    float m_InverseMaxSpeed;
    int m_CircleCount;
    int m_SegmentCount;
    int m_ThickCount;
    int m_ScoredSamples;
    Vector2f m_FirstSample;
};
