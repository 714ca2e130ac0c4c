/*
 * Builds a ribbon mesh from the recent positions of two edge transforms. LateUpdate drives it in a
 * fixed order: EnsureMesh creates the mesh object and the point list, Sample adds or moves the
 * newest point, expired points are dropped, and Rebuild turns the rest into vertices and
 * triangles. The point list, oldest first, is the state these steps share. Destroying the mesh
 * object leads the next active LateUpdate to start again with an empty list.
 */
#include "Game/Games/Mahjong136/Ui/RibbonTrail.h"
#include "Game/Common/GameText.h"

#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game::mahjong136
{
    using MorvaEngine::Color;
    using MorvaEngine::GameObject;
    using MorvaEngine::Mathf;
    using MorvaEngine::Object;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;

    namespace ribbon_keys
    {
        // The key interpolation of colours and widths: age a (0..1 over the lifetime) across
        // k keys, the two keys around it blended.
        template<class T, class Blend>
        T AtAge(Ref<Array<T>> keys, float a, Blend blend)
        {
            const int32_t k = keys->get_Length();
            // Position on the key scale. With 3 keys, age 0.25 gives 0.5, so keys 0 and 1 are
            // blended half and half; age 1 gives 2, so both indices are 2 and the last key is used
            // alone.
            const float w = a * (float)(k - 1);
            int32_t lo = Mathf::FloorToInt(w);
            // At least 1, so that age 0 still has a pair of keys to measure between. With a single
            // key this exceeds the last index, and the Min below brings it back to 0.
            int32_t hi = Mathf::Clamp(Mathf::CeilToInt(w), 1, k - 1);
            const float t = lo == hi ? 0.0f : Mathf::InverseLerp((float)lo, (float)hi, w);
            lo = Mathf::Max(0, Mathf::Min(lo, k - 1));
            hi = Mathf::Min(hi, k - 1);
            return blend(keys->at(lo), keys->at(hi), Mathf::Clamp01(t));
        }
    }

    RibbonTrail::RibbonTrail()
    {
        lifetime = 1.0f;
        minDistance = 0.1f;
        maxDistance = 10.0f;
        maxAngle = 3.0f;
    }

    void RibbonTrail::EnsureMesh()
    {
        // Runs every active frame, but does its work only when there is no mesh object, at the
        // start or after DestroyMesh.
        if (meshObject)
            return;
        if (!s_Root)
            s_Root = New<GameObject>(Text(kRootName));
        // Makes the first distance count from here instead of from a place left over from an
        // earlier ribbon.
        lastPosition = get_transform()->get_position();
        Ref<MorvaEngine::Transform> parent = get_transform()->get_parent();
        meshObject = New<GameObject>(parent ? System::String::Concat(Text(kMeshObjectPrefix), parent->get_name()) : Text(kUnparentedName));
        Ref<MorvaEngine::Transform> t = meshObject->get_transform();
        t->SetParent(s_Root->get_transform());
        // Vertices are written in world coordinates, so the mesh object must add no offset,
        // rotation or scale.
        t->set_position(Vector3::get_zero());
        t->set_rotation(MorvaEngine::Quaternion::get_identity());
        t->set_localScale(Vector3::get_one());
        Ref<MorvaEngine::MeshFilter> filter = meshObject->AddComponent<MorvaEngine::MeshFilter>();
        meshObject->AddComponent<MorvaEngine::MeshRenderer>()->set_material(material);
        mesh = New<MorvaEngine::Mesh>();
        mesh->set_name(System::String::Concat(get_name(), Text(kMeshSuffix)));
        filter->set_mesh(mesh);
        // Squared once per mesh object to compare without a square root. A distance changed later
        // takes effect only when the mesh object is built again.
        minDistanceSqr = minDistance * minDistance;
        maxDistanceSqr = maxDistance * maxDistance;
        points = New<PointList>();
    }

    void RibbonTrail::Sample(float now)
    {
        const Vector3 position = get_transform()->get_position();
        // Distance since the last added point, not since the last frame, because only adding a
        // point moves lastPosition. Slow movement therefore adds up until it passes the limit.
        const float moved = (lastPosition - position).get_sqrMagnitude();
        const int32_t n = points->get_Count();
        if (moved > minDistanceSqr)
        {
            bool addPoint = true;
            if (n > 2)
            {
                // Compares the last two stretches between stored points. The current edge position
                // is in neither, so a new bend counts only once the newest point has been moved
                // onto it.
                const Vector3 before = points->get_Item(n - 2)->basePosition - points->get_Item(n - 3)->basePosition;
                const Vector3 last = points->get_Item(n - 1)->basePosition - points->get_Item(n - 2)->basePosition;
                addPoint = Vector3::Angle(before, last) > maxAngle || moved > maxDistanceSqr;
            }
            if (!addPoint)
            {
                Ref<TrailPoint> newest = points->get_Item(n - 1);
                newest->tipPosition = tip->get_position();
                newest->basePosition = baseEdge->get_position();
                // lastPosition is left alone, so on a straight path the distance keeps growing
                // until it exceeds maxDistance and a point is added after all.
                return;
            }
            Ref<TrailPoint> p = New<TrailPoint>();
            p->time = now;
            p->tipPosition = tip->get_position();
            p->basePosition = baseEdge->get_position();
            points->Add(p);
            lastPosition = position;
        }
        else if (n > 0)
        {
            // Keeps the end of the ribbon attached to the edges during small movements. The time
            // is not renewed, so the ribbon of a resting owner still expires.
            Ref<TrailPoint> newest = points->get_Item(n - 1);
            newest->tipPosition = tip->get_position();
            newest->basePosition = baseEdge->get_position();
        }
    }

    void RibbonTrail::LateUpdate()
    {
        if (delay < 0.0f)
            return;
        elapsed += MorvaEngine::Time::get_deltaTime();
        if (elapsed < delay)
            return;
        // Must come before Sample, which uses the point list created here.
        EnsureMesh();
        const float now = MorvaEngine::Time::get_time();
        Sample(now);
        // Runs from the end so that a removal does not shift the points still to be checked.
        for (int32_t i = points->get_Count() - 1; i >= 0; --i)
            if (now - points->get_Item(i)->time > lifetime)
                points->RemoveAt(i);
        if (points->get_Count() == 0)
            mesh->Clear();
        if (points->get_Count() < 2)
            return;
        Rebuild(now);
    }

    void RibbonTrail::Rebuild(float now)
    {
        const int32_t n = points->get_Count();
        // Two vertices per point and six indices per gap between points: 3 points need 6 vertices
        // and 12 indices.
        Ref<Array<Vector3>> vertices = Array<Vector3>::New(2 * n);
        Ref<Array<Color>> vertexColors = Array<Color>::New(2 * n);
        Ref<Array<Vector2>> uv = Array<Vector2>::New(2 * n);
        Ref<Array<int32_t>> triangles = Array<int32_t>::New(6 * (n - 1));
        const bool hasColors = colors && colors->get_Length() > 0;
        const bool hasWidths = widths && widths->get_Length() > 0;
        for (int32_t i = 0; i < n; ++i)
        {
            Ref<TrailPoint> p = points->get_Item(i);
            // Stays within 0 to 1 for a positive lifetime, because LateUpdate has just dropped the
            // older points.
            const float a = (now - p->time) / lifetime;
            const Color colour = hasColors ? ribbon_keys::AtAge(colors, a, [](Color x, Color y, float t) { return Color::Lerp(x, y, t); })
                                           : Color::Lerp(Color::get_white(), Color::get_clear(), a);
            const float width = hasWidths ? ribbon_keys::AtAge(widths, a, [](float x, float y, float t) { return Mathf::Lerp(x, y, t); }) : 0.0f;
            // From tip to base, so width is a share of the edge's length, half added at each end.
            // For an edge of length 2, width 1 moves both ends out by 1 and gives length 4; width
            // 0 keeps the sampled edge.
            const Vector3 d = p->basePosition - p->tipPosition;
            vertices->at(2 * i) = p->tipPosition - d * (width * 0.5f);
            vertices->at(2 * i + 1) = p->basePosition + d * (width * 0.5f);
            vertexColors->at(2 * i) = colour;
            vertexColors->at(2 * i + 1) = colour;
            // Runs from 0 at the oldest point to (n - 1) / n at the newest: with 4 points 0, 0.25,
            // 0.5 and 0.75.
            uv->at(2 * i) = Vector2((float)i / (float)n, 0.0f);
            uv->at(2 * i + 1) = Vector2((float)i / (float)n, 1.0f);
            if (i == 0)
                continue;
            const int32_t at = 6 * (i - 1);
            // Two triangles between the previous point and this one. For i = 1 they are 0, 1, 2
            // and 3, 2, 1, which share the edge 1-2 and wind the same way.
            const int32_t quad[6] = { 2 * i - 2, 2 * i - 1, 2 * i, 2 * i + 1, 2 * i, 2 * i - 1 };
            for (int32_t j = 0; j < 6; ++j)
                triangles->at(at + j) = quad[j];
        }
        if (!Object::op_Implicit(mesh))
            return;
        // Old triangles go first, since they could point past the end of a shorter vertex array;
        // the new vertices must then be in place before the triangles that index them.
        mesh->Clear();
        mesh->set_vertices(vertices);
        mesh->set_colors(vertexColors);
        mesh->set_uv(uv);
        mesh->set_triangles(triangles);
    }

    void RibbonTrail::DestroyMesh()
    {
        if (Object::op_Implicit(meshObject))
            Object::Destroy(meshObject);
        // Lets EnsureMesh build anew after re-enabling, and makes a second call, from OnDestroy
        // after OnDisable, do nothing.
        meshObject = nullptr;
    }
}

QUORAX_REGISTER(game::mahjong136::TrailPoint, game::kGameImage)
{
    QUORAX_FIELD(time);
    QUORAX_FIELD(tipPosition);
    QUORAX_FIELD(basePosition);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::mahjong136::RibbonTrail, game::kGameImage)
{
    QUORAX_FIELD(delay);
    QUORAX_FIELD(material);
    QUORAX_FIELD(lifetime);
    QUORAX_FIELD(colors);
    QUORAX_FIELD(widths);
    QUORAX_FIELD(minDistance);
    QUORAX_FIELD(maxDistance);
    QUORAX_FIELD(minDistanceSqr, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(maxDistanceSqr, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(maxAngle);
    QUORAX_FIELD(tip);
    QUORAX_FIELD(baseEdge);
    QUORAX_FIELD(points, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(meshObject, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(mesh, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(lastPosition, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(elapsed, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_Root, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(EnsureMesh);
    QUORAX_METHOD(LateUpdate);
    QUORAX_METHOD(OnDisable);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(get_SharedRoot);
}
