#pragma once
// [SECTION] RibbonTrail: a fading ribbon behind a moving object. Each late frame it samples
// its tip and base edges into trail points (newest last), drops points older than lifetime
// and rebuilds a triangle-strip mesh whose colours and widths follow the points' age through
// the colour and width keys. The mesh sits on an object of its own under one shared root, so
// it stays in world space while the owner moves.
//   - A point is added only when the owner has moved more than minDistance and the base line
//     bends more than maxAngle degrees, or moved more than maxDistance; otherwise the newest
//     point takes the current edge positions (keeping its sampling time).
//   - A negative delay keeps the trail inert; otherwise it starts delay seconds after enabling.
//   - Disabling or destroying it destroys its mesh object.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace MorvaEngine
{
    class Material;
    class Mesh;
}

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game::mahjong136
{
    class TrailPoint final : public System::Object
    {
        QUORAX_CLASS(TrailPoint, "", "TrailPoint", System::Object)

    public:
        TrailPoint() {}
        float time;
        MorvaEngine::Vector3 tipPosition;
        MorvaEngine::Vector3 basePosition;
    };

    class RibbonTrail final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RibbonTrail, "", "RibbonTrail", MorvaEngine::ManagedBehaviour)

    public:
        using PointList = System::Collections::Generic::List<Ref<TrailPoint>>;
        static constexpr const char* kRootName = "Ribbon trails";
        static constexpr const char* kMeshObjectPrefix = "Ribbon of ";
        static constexpr const char* kUnparentedName = "Ribbon";
        static constexpr const char* kMeshSuffix = " ribbon";

        RibbonTrail();
        void EnsureMesh();
        void LateUpdate();
        void OnDisable() { DestroyMesh(); }
        void OnDestroy() { DestroyMesh(); }
        static Ref<MorvaEngine::GameObject> get_SharedRoot() { return s_Root; }

        float delay;
        Ref<MorvaEngine::Material> material;
        float lifetime;
        Ref<Array<MorvaEngine::Color>> colors;
        Ref<Array<float>> widths;
        float minDistance;
        float maxDistance;
        float minDistanceSqr;
        float maxDistanceSqr;
        float maxAngle;
        Ref<MorvaEngine::Transform> tip;
        Ref<MorvaEngine::Transform> baseEdge;
        Ref<PointList> points;
        Ref<MorvaEngine::GameObject> meshObject;
        Ref<MorvaEngine::Mesh> mesh;
        MorvaEngine::Vector3 lastPosition;
        float elapsed;

    private:
        void Sample(float now);
        void Rebuild(float now);
        void DestroyMesh();
        static inline Ref<MorvaEngine::GameObject> s_Root;
    };
}
