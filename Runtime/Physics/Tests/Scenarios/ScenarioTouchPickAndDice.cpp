// 3D physics in the headless player, end to end. A finger on the host's screen over a camera
// reaches a card's box collider: the touch goes through the host's touch queue, the event
// system's standalone input module and the camera's physics raycaster, whose
// Physics.RaycastAll answers the card; a tap beside the card reaches nobody. Then a die thrown
// with AddForce onto a table comes to rest, and the same throw made again on a new die ends
// on the same face at the same place.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Managed/Api/Physics/Physics.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Managed/UI/EventSystems/PhysicsRaycaster.h"
#include "Managed/UI/Tests/Scenarios/TouchScenarioSupport.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ManagedWrappers.h"

using quorax::Ref;
using MorvaEngine::EventSystems::PointerEventData;
using scenario::Frame;
using namespace touchscenario;

namespace
{
    const int32_t kFinger = 3;

    std::vector<std::string>& Seen()
    {
        static std::vector<std::string> seen;
        return seen;
    }
}

// [SECTION] The scenario's scripts
class ScenarioPickDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioPickDriver, "", "ScenarioPickDriver", MorvaEngine::ManagedBehaviour)
};

class ScenarioPickHandler : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioPickHandler, "", "ScenarioPickHandler", MorvaEngine::ManagedBehaviour,
                 MorvaEngine::EventSystems::IPointerDownHandler)

public:
    ScenarioPickHandler() {}
    void OnPointerDown(Ref<PointerEventData>) { Seen().push_back("down " + scenario::Utf8(get_gameObject()->get_name())); }
};

QUORAX_REGISTER(ScenarioPickDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ScenarioPickHandler, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options = TouchScenarioOptions("ScenarioPickDriver", {});
        options.m_Scripts.push_back(DataFolderScript{"ScenarioPickHandler", "", "ScenarioScripts.dll", 0});
        options.m_Scripts.push_back(DataFolderScript{"PhysicsRaycaster", "MorvaEngine.EventSystems", MorvaEngine::UI::kUiImage, 0});
        return options;
    }

    template<class T>
    Ref<T> Managed(Object* object)
    {
        return Ref<T>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(object)));
    }

    void Tap(MainView& view, int height, double x, double y)
    {
        Finger(&view, kFinger, host::kTouchPhaseBegan, host::kTouchesBegan, x, height - y);
        Frame();
        Finger(&view, kFinger, host::kTouchPhaseEnded, host::kTouchesEnded, x, height - y);
        Frame();
    }

    GameObject* BoxObject(const char* name, const Vector3f& position, const Vector3f& size, bool body)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", "BoxCollider", nullptr);
        go->QueryTransform()->SetPosition(position);
        go->QueryComponent<BoxCollider>()->SetSize(size);
        if (body)
            AddComponentUnchecked(*go, TypeOf<Rigidbody>());
        return go;
    }

    struct Rest
    {
        int face;  // +-1 x, +-2 y, +-3 z: the die's local axis that points up
        Vector3f position;
        bool asleep;
    };

    // A die of 16 mm thrown across the table; its rest after three seconds.
    Rest ThrowDie()
    {
        GameObject* die = BoxObject("Die", Vector3f(-0.3f, 0.3f, 10.0f), Vector3f(0.016f, 0.016f, 0.016f), true);
        Rigidbody* body = die->QueryComponent<Rigidbody>();
        body->SetMass(0.01f);
        // Thrown tilted and spinning, so that it tumbles before it rests.
        die->QueryTransform()->SetRotation(Quaternionf(0.2588190f, 0.0f, 0.1736482f, 0.9502573f));
        body->SetAngularVelocity(Vector3f(6.0f, 2.0f, 9.0f));
        Ref<MorvaEngine::Rigidbody> managed = Managed<MorvaEngine::Rigidbody>(body);
        // For one fixed step of 20 ms: (0.5, 0.2, 0.1) m/s on the die's 10 g.
        managed->AddForce(MorvaEngine::Vector3(0.25f, 0.1f, 0.05f));
        Frame();
        managed->AddForce(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));  // a zero force changes nothing
        for (int i = 0; i < 150; ++i)
            Frame();
        Rest rest;
        rest.position = die->QueryTransform()->GetPosition();
        rest.asleep = body->IsSleeping();
        const Quaternionf q = die->QueryTransform()->GetRotation();
        const physicskit::Pose pose(Vector3f(0, 0, 0), q);
        rest.face = 0;
        float best = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            Vector3f local(0, 0, 0);
            local[axis] = 1.0f;
            const float up = pose.Rotate(local).y;
            if (fabsf(up) > best)
            {
                best = fabsf(up);
                rest.face = (axis + 1) * (up > 0 ? 1 : -1);
            }
        }
        DestroyObjectImmediate(die);
        return rest;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        const int width = 320, height = 480;
        MainView view(host::MakeRect(0, 0, width, height));
        StartOnTouchScreen(bundle, argc, argv, view, width, height);
        CHECK(GetPhysicsManagerIfExists() != nullptr);

        // The camera at the origin looks along +z at a card 5 m away; the card covers the
        // screen's middle.
        GameObjectRef camera = quorax::New<MorvaEngine::GameObject>(quorax::Ref<System::String>(QuoraxStringNew("Camera")));
        camera->AddComponent<MorvaEngine::Camera>();
        camera->AddComponent<MorvaEngine::EventSystems::PhysicsRaycaster>();
        GameObject* card = BoxObject("Card", Vector3f(0, 0, 5), Vector3f(1.0f, 1.4f, 0.01f), false);
        Managed<MorvaEngine::GameObject>(card)->AddComponent<ScenarioPickHandler>();
        Frame();

        Tap(view, height, width / 2, height / 2);
        CHECK(Seen() == std::vector<std::string>{"down Card"});
        if (Seen() != std::vector<std::string>{"down Card"})
            scenario::Print("seen", Seen());
        Seen().clear();
        Tap(view, height, 10, 10);
        CHECK(Seen().empty());
        // A card turned into a trigger is still picked: the raycaster asks the settings.
        card->QueryComponent<Collider>()->SetIsTrigger(true);
        Tap(view, height, width / 2, height / 2);
        CHECK(Seen() == std::vector<std::string>{"down Card"});
        Seen().clear();
        card->QueryComponent<Collider>()->SetEnabled(false);
        Tap(view, height, width / 2, height / 2);
        CHECK(Seen().empty());
        StopTouches();

        BoxObject("Table", Vector3f(0, -0.5f, 10), Vector3f(4, 1, 4), false);
        const Rest first = ThrowDie();
        const Rest second = ThrowDie();
        CHECK(first.asleep && second.asleep);
        CHECK(fabsf(first.position.y - 0.008f) < 0.002f);
        CHECK(first.face == second.face);
        CHECK(fabsf(first.position.x - second.position.x) < 1e-3f && fabsf(first.position.z - second.position.z) < 1e-3f);
        printf("  the die rests on face %d at (%g, %g, %g), then on face %d at (%g, %g, %g)\n", first.face, first.position.x,
               first.position.y, first.position.z, second.face, second.position.x, second.position.y, second.position.z);
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_physics_pick", &ScenarioOptions, &PlayChecked, "touch pick and dice scenario passed"});
}
