// ConvexDecomposition2D: the GLU tessellation into triangles and the greedy convex merge.

#include "Runtime/Physics2D/Colliders/ConvexDecomposition2D.h"

#include <GL/glu.h>

#include <string.h>

namespace
{
    // An index travels through the tessellator as its vertex data (0 would read as none).
    void* IndexToData(int32_t index) { return reinterpret_cast<void*>((intptr_t)index + 1); }
    int32_t DataToIndex(void* data) { return (int32_t)(reinterpret_cast<intptr_t>(data) - 1); }

    // Cross product of the edges a-b and b-c, which is twice the signed area and positive for a
    // left turn: (0, 0), (1, 0), (1, 1) gives 1.
    float Cross(const b2Vec2& a, const b2Vec2& b, const b2Vec2& c)
    {
        return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    }

    // Edge (a, b) of a piece: the key of the piece that holds it.
    uint64_t EdgeKey(int32_t a, int32_t b) { return ((uint64_t)(uint32_t)a << 32) | (uint32_t)b; }

    // Open addressing over edge keys; stale entries are checked by the caller.
    struct EdgeTable
    {
        // A key of all one bits marks an empty slot; no real edge has it, as both its indices
        // would have to be -1.
        dynamic_array<uint64_t> keys{kMemTempAlloc};
        dynamic_array<int32_t> pieces{kMemTempAlloc};
        uint32_t mask = 0;

        // Takes a power of two, so that the mask can wrap an index, and at least twice the
        // expected count, so that a probe meets an empty slot. Four triangles: 13 expected, 26
        // wanted, 32 slots, mask 31.
        void Init(size_t expected)
        {
            uint32_t size = 16;
            while (size < expected * 2)
                size <<= 1;
            keys.resize(size, ~0ull, true);
            pieces.resize(size, -1, true);
            mask = size - 1;
        }
        static uint32_t Hash(uint64_t key)
        {
            key ^= key >> 29;
            key *= 0xBF58476D1CE4E5B9ull;
            return (uint32_t)(key ^ (key >> 32));
        }
        void Set(uint64_t key, int32_t piece)
        {
            uint32_t i = Hash(key) & mask;
            while (keys[i] != ~0ull && keys[i] != key)
                i = (i + 1) & mask;
            keys[i] = key;
            pieces[i] = piece;
        }
        int32_t Get(uint64_t key) const
        {
            for (uint32_t i = Hash(key) & mask;; i = (i + 1) & mask)
            {
                if (keys[i] == key)
                    return pieces[i];
                if (keys[i] == ~0ull)
                    return -1;
            }
        }
    };

    // A polygon as indices into m_Vertices, the first count of them valid. A piece merged into
    // another stays in the array with alive false, so the piece numbers in the edge table keep
    // their meaning.
    struct Piece
    {
        int32_t count;
        int32_t v[ConvexDecomposition2D::kMaxPieceVertices];
        bool alive;
    };
}

struct TessellatorCallbacks2D
{
    static void GLAPIENTRY Begin(GLenum, void* user) { static_cast<ConvexDecomposition2D*>(user)->m_Current.clear(); }
    static void GLAPIENTRY EdgeFlag(GLboolean, void*) {}
    // Groups the vertices by three, which is right only for independent triangles; a strip or a
    // fan would be cut wrongly here.
    static void GLAPIENTRY Vertex(void* data, void* user)
    {
        ConvexDecomposition2D& self = *static_cast<ConvexDecomposition2D*>(user);
        self.m_Current.push_back(DataToIndex(data));
        if (self.m_Current.size() == 3)
        {
            for (int32_t index : self.m_Current)
                self.m_Triangles.push_back(index);
            self.m_Current.clear();
        }
    }
    static void GLAPIENTRY End(void*) {}
    // Called where contours cross or points coincide. The new vertex goes behind the input ones
    // and its index is handed back as data, so triangles refer to it like any other.
    static void GLAPIENTRY Combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user)
    {
        ConvexDecomposition2D& self = *static_cast<ConvexDecomposition2D*>(user);
        self.m_Vertices.push_back(b2Vec2((float)coords[0], (float)coords[1]));
        *out = IndexToData((int32_t)self.m_Vertices.size() - 1);
    }
    static void GLAPIENTRY Error(GLenum, void* user) { static_cast<ConvexDecomposition2D*>(user)->m_Failed = true; }
};

ConvexDecomposition2D::ConvexDecomposition2D()
    : m_Coordinates(kMemTempAlloc), m_ContourStarts(kMemTempAlloc), m_Vertices(kMemTempAlloc), m_Triangles(kMemTempAlloc),
      m_Current(kMemTempAlloc), m_PieceVertices(kMemTempAlloc), m_PieceStarts(kMemTempAlloc), m_PieceCounts(kMemTempAlloc),
      m_ContourCount(0), m_Failed(false)
{
}

ConvexDecomposition2D::~ConvexDecomposition2D() {}

void ConvexDecomposition2D::AddContour(const b2Vec2* points, int count)
{
    if (points == nullptr || count < 3)
        return;
    m_ContourStarts.push_back((int32_t)m_Vertices.size());
    for (int i = 0; i < count; ++i)
        m_Vertices.push_back(points[i]);
    ++m_ContourCount;
}

bool ConvexDecomposition2D::Decompose()
{
    m_Triangles.clear();
    m_PieceVertices.clear();
    m_PieceStarts.clear();
    m_PieceCounts.clear();
    if (m_ContourCount == 0)
        return false;
    // Taken before tessellating, because Combine appends to m_Vertices and the last contour's end
    // must not move. The coordinates have their own array, so the pointers given to GLU survive
    // that growth.
    const int32_t inputCount = (int32_t)m_Vertices.size();
    m_Coordinates.resize_without_fill((size_t)inputCount * 3, true);
    for (int32_t i = 0; i < inputCount; ++i)
    {
        m_Coordinates[i * 3] = m_Vertices[i].x;
        m_Coordinates[i * 3 + 1] = m_Vertices[i].y;
        m_Coordinates[i * 3 + 2] = 0.0;
    }

    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr)
        return false;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, (_GLUfuncptr)&TessellatorCallbacks2D::Begin);
    // The callback does nothing; registering it is what stops GLU from sending strips and fans.
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, (_GLUfuncptr)&TessellatorCallbacks2D::EdgeFlag);
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, (_GLUfuncptr)&TessellatorCallbacks2D::Vertex);
    gluTessCallback(tess, GLU_TESS_END_DATA, (_GLUfuncptr)&TessellatorCallbacks2D::End);
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, (_GLUfuncptr)&TessellatorCallbacks2D::Combine);
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, (_GLUfuncptr)&TessellatorCallbacks2D::Error);
    // Makes a contour's direction irrelevant: a hole drawn either way inside an outline has
    // winding 2 or 0, both even, and stays empty.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    m_Failed = false;
    gluTessBeginPolygon(tess, this);
    for (int c = 0; c < m_ContourCount; ++c)
    {
        const int32_t first = m_ContourStarts[c];
        // Contours lie end to end: with 4 and 3 points the starts are 0 and 4, and the ranges 0 to
        // 4 and 4 to 7, end excluded.
        const int32_t end = c + 1 < m_ContourCount ? m_ContourStarts[c + 1] : inputCount;
        gluTessBeginContour(tess);
        for (int32_t i = first; i < end; ++i)
            gluTessVertex(tess, &m_Coordinates[i * 3], IndexToData(i));
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // One error discards the triangles of all contours; Merge then makes no piece and the result
    // is false.
    if (m_Failed)
        m_Triangles.clear();
    Merge();
    return !m_PieceStarts.empty();
}

// Grows each live piece across the edges it shares until no neighbour fits, then copies out the
// survivors. All pieces wind counter-clockwise, so an edge (a, b) of one is (b, a) in its
// neighbour, and the reversed key finds it.
void ConvexDecomposition2D::Merge()
{
    const size_t triangleCount = m_Triangles.size() / 3;
    dynamic_array<Piece> pieces(kMemTempAlloc);
    pieces.reserve(triangleCount);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        Piece piece;
        piece.count = 3;
        piece.v[0] = m_Triangles[t * 3];
        piece.v[1] = m_Triangles[t * 3 + 1];
        piece.v[2] = m_Triangles[t * 3 + 2];
        const float area = Cross(m_Vertices[piece.v[0]], m_Vertices[piece.v[1]], m_Vertices[piece.v[2]]);
        if (area == 0.0f)
            continue;
        // Swapping two vertices turns a clockwise triangle round; the reversed-edge lookup and the
        // convexity test both rely on one winding.
        if (area < 0.0f)
        {
            const int32_t swap = piece.v[1];
            piece.v[1] = piece.v[2];
            piece.v[2] = swap;
        }
        piece.alive = true;
        pieces.push_back(piece);
    }
    EdgeTable edges;
    edges.Init(pieces.size() * 3 + 1);
    for (size_t p = 0; p < pieces.size(); ++p)
        for (int e = 0; e < 3; ++e)
            edges.Set(EdgeKey(pieces[p].v[e], pieces[p].v[(e + 1) % 3]), (int32_t)p);

    for (size_t i = 0; i < pieces.size(); ++i)
    {
        Piece& piece = pieces[i];
        if (!piece.alive)
            continue;
        // A merge changes the outline, so the search starts again from edge 0.
        for (bool merged = true; merged;)
        {
            merged = false;
            for (int e = 0; e < piece.count && !merged; ++e)
            {
                const int32_t a = piece.v[e], b = piece.v[(e + 1) % piece.count];
                const int32_t j = edges.Get(EdgeKey(b, a));
                if (j < 0 || (size_t)j == i || !pieces[j].alive)
                    continue;
                const Piece& other = pieces[j];
                // The two shared vertices count once: 6 and 4 make 8 and fit, 7 and 4 make 9 and
                // do not. Tested before building, as the candidate's array holds no more than 8.
                if (piece.count + other.count - 2 > kMaxPieceVertices)
                    continue;
                int f = -1;
                // f stays -1 if the table named a piece that has since lost this edge.
                for (int k = 0; k < other.count; ++k)
                    if (other.v[k] == b && other.v[(k + 1) % other.count] == a)
                        f = k;
                if (f < 0)
                    continue;
                // This piece from b round to a, then the other's vertices between a and b.
                Piece candidate;
                candidate.count = 0;
                candidate.alive = true;
                // Triangles (0, 1, 2) and (0, 2, 3) meet at a = 2, b = 0, with e = 2 and f = 0:
                // the first loop writes 0, 1, 2 and the second adds 3.
                for (int k = 0; k < piece.count; ++k)
                    candidate.v[candidate.count++] = piece.v[(e + 1 + k) % piece.count];
                for (int k = 2; k < other.count; ++k)
                    candidate.v[candidate.count++] = other.v[(f + k) % other.count];
                bool convex = true;
                // Zero passes, so collinear vertices can remain in a piece.
                for (int k = 0; k < candidate.count && convex; ++k)
                    convex = Cross(m_Vertices[candidate.v[k]], m_Vertices[candidate.v[(k + 1) % candidate.count]],
                                   m_Vertices[candidate.v[(k + 2) % candidate.count]]) >= 0.0f;
                if (!convex)
                    continue;
                piece = candidate;
                pieces[j].alive = false;
                // Edges that named the swallowed piece now name this one, so later lookups find
                // it. They were all in the table already, so it gains no keys and cannot fill up.
                for (int k = 0; k < piece.count; ++k)
                    edges.Set(EdgeKey(piece.v[k], piece.v[(k + 1) % piece.count]), (int32_t)i);
                merged = true;
            }
        }
    }
    for (const Piece& piece : pieces)
    {
        if (!piece.alive)
            continue;
        m_PieceStarts.push_back((int32_t)m_PieceVertices.size());
        m_PieceCounts.push_back(piece.count);
        for (int k = 0; k < piece.count; ++k)
            m_PieceVertices.push_back(m_Vertices[piece.v[k]]);
    }
}
