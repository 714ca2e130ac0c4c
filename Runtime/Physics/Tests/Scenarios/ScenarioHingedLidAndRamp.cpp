// 3D physics in the headless player, end to end: a box dropped on a table of a mesh
// collider comes to rest on its top, a lid hinged to the world at the front edge
// of a chest swings down over it to its limit, and a character controller walks up a ramp, for 300 fixed steps; the
// same set-up made again ends in the same poses.
#include <math.h>
#include <stdio.h>

#include <string>

#include "Managed/UI/Tests/Scenarios/TouchScenarioSupport.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"

using scenario::Frame;
using namespace touchscenario;

class ScenarioLidDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioLidDriver, "", "ScenarioLidDriver", MorvaEngine::ManagedBehaviour)
};
QUORAX_REGISTER(ScenarioLidDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    DataFolderOptions ScenarioOptions() { return TouchScenarioOptions("ScenarioLidDriver", {}); }

    GameObject* Box(const char* name, const Vector3f& position, const Vector3f& size, bool body)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", "BoxCollider", nullptr);
        go->QueryTransform()->SetPosition(position);
        go->QueryComponent<BoxCollider>()->SetSize(size);
        if (body)
            AddComponentUnchecked(*go, TypeOf<Rigidbody>());
        return go;
    }

    // A cube of side 2 as 12 triangles over 8 corners.
    Mesh* CubeMesh()
    {
        const Vector3f corners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        const int32_t triangles[36] = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                       0, 4, 7, 0, 7, 3, 3, 7, 6, 3, 6, 2, 1, 2, 6, 1, 6, 5};
        Mesh* mesh = NewMesh();
        mesh->SetName("table");
        mesh->SetVertices(corners, 8);
        mesh->SetTriangles(triangles, 36, 0, true);
        return mesh;
    }

    struct Poses
    {
        Vector3f box, lid, walker;
        Quaternionf lidRotation;
        float highest;  // the walker's
    };

    Poses Run(float x)
    {
        // A chest at x; the lid, hinged in the air at the chest's front edge, hangs out over
        // nothing and swings down until its 45 degree limit.
        GameObject* chest = Box("Chest", Vector3f(x, 1.0f, -1.0f), Vector3f(1, 2, 1), false);
        GameObject* lid = Box("Lid", Vector3f(x, 2.3f, 0.0f), Vector3f(1, 0.1f, 1), true);
        Morva::HingeJoint* hinge = static_cast<Morva::HingeJoint*>(AddComponentUnchecked(*lid, TypeOf<Morva::HingeJoint>()));
        hinge->SetAxis(Vector3f(1, 0, 0));
        hinge->SetAnchor(Vector3f(0, 0, -0.5f));
        JointLimits limits;
        limits.min = -45.0f;
        limits.max = 45.0f;
        hinge->SetLimits(limits);
        hinge->SetUseLimits(true);
        // A 20 degree ramp beside it and a walker at its foot.
        GameObject* ramp = Box("Ramp", Vector3f(x + 3, 0, 2), Vector3f(2, 0.2f, 6), false);
        ramp->QueryTransform()->SetRotation(Quaternionf(-0.1736482f, 0, 0, 0.9848078f));
        // A table top of a mesh collider, 0.5 thick with its top at 1, and a box above it.
        Mesh* mesh = CubeMesh();
        GameObject* table = CreateGameObjectWithComponents("Table", "Transform", nullptr);
        table->QueryTransform()->SetPosition(Vector3f(x - 3, 0.75f, 0));
        table->QueryTransform()->SetLocalScale(Vector3f(1.5f, 0.25f, 1.5f));
        static_cast<MeshCollider*>(AddComponentUnchecked(*table, TypeOf<MeshCollider>()))->SetMesh(PPtr<Mesh>(mesh));
        GameObject* box = Box("Box", Vector3f(x - 3, 2.0f, 0), Vector3f(0.5f, 0.5f, 0.5f), true);
        GameObject* walker = CreateGameObjectWithComponents("Walker", "Transform", "CharacterController", nullptr);
        walker->QueryTransform()->SetPosition(Vector3f(x + 3, 1.2f, -1.5f));
        CharacterController* controller = walker->QueryComponent<CharacterController>();
        Poses poses;
        poses.highest = 0.0f;
        for (int i = 0; i < 300; ++i)
        {
            controller->Move(Vector3f(0, -0.1f, 0.03f));
            Frame();
            poses.highest = fmaxf(poses.highest, walker->QueryTransform()->GetPosition().y);
        }
        poses.box = box->QueryTransform()->GetPosition();
        poses.lid = lid->QueryTransform()->GetPosition();
        poses.lidRotation = lid->QueryTransform()->GetRotation();
        poses.walker = walker->QueryTransform()->GetPosition();
        for (GameObject* go : {walker, box, table, ramp, lid, chest})
            DestroyObjectImmediate(go);
        DestroyObjectImmediate(mesh);
        return poses;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        const int width = 320, height = 480;
        MainView view(host::MakeRect(0, 0, width, height));
        StartOnTouchScreen(bundle, argc, argv, view, width, height);
        CHECK(GetPhysicsManagerIfExists() != nullptr);
        Box("Ground", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40), false);
        const Poses first = Run(0.0f);
        const Poses second = Run(0.0f);
        // The box rests on the table's top.
        CHECK(fabsf(first.box.y - 1.25f) < 0.02f);
        // The lid stops at its 45 degree limit.
        const float opened = 2.0f * atan2f(first.lidRotation.x, first.lidRotation.w) * 180.0f / 3.1415927f;
        CHECK(fabsf(fabsf(opened) - 45.0f) < 1.0f);
        // The walker climbed the ramp (its top stands about 1 m up) before walking off it.
        CHECK(first.highest > 1.8f);
        CHECK(first.box == second.box && first.lid == second.lid && first.walker == second.walker);
        printf("  the box rests at %g; the lid opens %g degrees; the walker climbs to %g and ends at (%g, %g, %g), both runs alike\n", first.box.y, opened,
               first.highest, first.walker.x, first.walker.y, first.walker.z);
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_physics_lid", &ScenarioOptions, &PlayChecked, "hinged lid and ramp scenario passed"});
}
