#pragma once
// Test support for the animation objects: an owned test object and a builder of game object
// hierarchies, both destroyed at the end of the test.

#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace animationtest
{
    // A test object, deleted at the end of the scope (or by Release).
    template<class T>
    struct Owned
    {
        T* object = CreateTestObject<T>();
        ~Owned() { Release(); }
        void Release()
        {
            if (object != nullptr)
                DeleteObjectInternal(object);
            object = nullptr;
        }
        T* operator->() const { return object; }
        T& operator*() const { return *object; }
    };

    // Game objects with a Transform (and optionally one more component); the roots go at
    // the end.
    class HierarchyBuilder
    {
    public:
        ~HierarchyBuilder()
        {
            for (InstanceID id : m_Roots)
            {
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectImmediate(object);
            }
        }

        Transform* Make(const char* name, Transform* parent, const char* component = nullptr)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", component, nullptr);
            if (parent != nullptr)
                go->QueryTransform()->SetParent(parent, false);
            else
                m_Roots.push_back(go->GetInstanceID());
            return go->QueryTransform();
        }

    private:
        std::vector<InstanceID> m_Roots;
    };
}
