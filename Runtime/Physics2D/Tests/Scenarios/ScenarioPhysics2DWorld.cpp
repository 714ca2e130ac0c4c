// The 2D world end to end in the headless player: a data folder whose global managers carry
// Physics2DSettings with gravity (0, -5) and whose first scene holds rigid bodies (one
// interpolating, one extrapolating, one with its X frozen and pushed sideways by a constant
// force, one spun by a constant torque with a falling body below it in the hierarchy) runs
// 120 frames on the virtual clock. The transforms' world poses of every frame are compared
// with the reviewed golden file beside this one, and two runs of the player, each in a
// process of its own, must give the same bits.
//
// With MORVA_UPDATE_GOLDEN set the first run's poses are written as the new golden.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

namespace scenario_physics2d_world
{
    constexpr int kFrames = 120;
    const char* const kBodies[] = {"Interpolated", "Extrapolated", "FrozenX", "Holder", "Nested"};

    // [SECTION] The data folder
    void SetGravity(Object& manager, void*)
    {
        if (manager.Is<Physics2DSettings>())
            static_cast<Physics2DSettings&>(manager).SetGravity(Vector2f(0.0f, -5.0f));
    }

    void SetBody(GameObject& gameObject, void* userData)
    {
        const int which = (int)(intptr_t)userData;
        Rigidbody2D* body = gameObject.QueryComponent<Rigidbody2D>();
        ConstantForce2D* force = gameObject.QueryComponent<ConstantForce2D>();
        switch (which)
        {
        case 0: body->SetInterpolation(kRigidbodyInterpolate); break;
        case 1: body->SetInterpolation(kRigidbodyExtrapolate); break;
        case 2:
            body->SetConstraints(kRigidbodyFreezePositionX);
            force->SetForce(Vector2f(3.0f, 0.0f));
            break;
        case 3:
            body->SetGravityScale(0.0f);
            force->SetTorque(45.0f);
            break;
        default: body->SetInterpolation(kRigidbodyInterpolate); break;
        }
    }

    DataFolderNativeObject Native(const char* path, float x, float y, std::vector<core::string> components, int which)
    {
        DataFolderNativeObject native;
        native.path = path;
        native.x = x;
        native.y = y;
        native.components = std::move(components);
        native.setFields = &SetBody;
        native.userData = (void*)(intptr_t)which;
        return native;
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        options.setManagerFields = &SetGravity;
        options.m_NativeObjects.push_back(Native("Interpolated", -3.0f, 5.0f, {"Rigidbody2D"}, 0));
        options.m_NativeObjects.push_back(Native("Extrapolated", -1.0f, 5.0f, {"Rigidbody2D"}, 1));
        options.m_NativeObjects.push_back(Native("FrozenX", 1.0f, 5.0f, {"Rigidbody2D", "ConstantForce2D"}, 2));
        options.m_NativeObjects.push_back(Native("Holder", 3.0f, 5.0f, {"Rigidbody2D", "ConstantForce2D"}, 3));
        options.m_NativeObjects.push_back(Native("Holder/Nested", 1.0f, 0.0f, {"Rigidbody2D"}, 4));
        return options;
    }

    // [SECTION] One run: the poses of every frame as exact hexadecimal floats
    int PlayAndPrint(int argc, char** argv)
    {
        const std::string bundle = argv[2];
        FILE* out = fopen(argv[3], "wb");
        if (out == nullptr)
            return 1;
        scenario::StartPlayer(bundle, argc, argv);
        const Physics2DSettings* settings = GetPhysics2DSettings();
        if (settings == nullptr || settings->GetGravity().y != -5.0f)
        {
            fprintf(stderr, "the settings' gravity did not load\n");
            return 1;
        }
        for (int frame = 0; frame < kFrames; ++frame)
        {
            scenario::Frame();
            fprintf(out, "frame %d\n", frame);
            for (const char* name : kBodies)
            {
                GameObject* gameObject = scenario::FindGameObject(name);
                if (gameObject == nullptr || gameObject->QueryComponent<Rigidbody2D>() == nullptr)
                {
                    fprintf(stderr, "no body '%s'\n", name);
                    return 1;
                }
                Vector3f p;
                Quaternionf q;
                gameObject->QueryComponent<Transform>()->GetPositionAndRotation(p, q);
                fprintf(out, "  %s %a %a %a  %a %a %a %a\n", name, p.x, p.y, p.z, q.x, q.y, q.z, q.w);
            }
        }
        fclose(out);
        return 0;
    }

    // [SECTION] The comparison
    bool RunChild(const std::string& bundle, const std::string& poses, std::string& output)
    {
        return scenario::RunSelf("--play '" + bundle + "' '" + poses + "'", poses, output, "the play child");
    }

    void Play(const std::string& bundle, int, char**)
    {
        std::string first, second;
        CHECK(RunChild(bundle, bundle + "/../poses-1.txt", first));
        CHECK(RunChild(bundle, bundle + "/../poses-2.txt", second));
        CHECK(!first.empty());
        CHECK(first == second);
        scenario::CheckGolden(first, MORVA_PHYSICS2D_GOLDEN);
    }
}

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "--play") == 0)
        return scenario_physics2d_world::PlayAndPrint(argc, argv);
    return scenario::Run(argc, argv,
                         {"morva_physics2d_world", &scenario_physics2d_world::Options, &scenario_physics2d_world::Play,
                          "2D world scenario passed"});
}
