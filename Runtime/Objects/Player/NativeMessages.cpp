// The player's drain of the native message queue (slot 84): each message is found by object
// name or path and handed to its script components with the value converted to a managed
// object.
#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    // Main thread only.
    int s_ConversionDepth;

    enum { kMaxConversionDepth = 10 };

    ScriptingClassPtr CorlibClass(const char* name)
    {
        return ScriptingClassFromImage(ScriptingGetCorlibImage(), "System", name);
    }

    // A plain name or a path ("/" first anchors it at a root), active objects only.
    GameObject* FindGameObjectByPath(const char* path)
    {
        Transform* transform = Transform::FindFromRoots(path);
        if (transform == nullptr)
            return nullptr;
        GameObject* gameObject = transform->GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActiveInHierarchy() ? gameObject : nullptr;
    }
}

ScriptingObjectPtr NativeMessageValue::ToScripting(const NativeMessageValue& value)
{
    struct Depth
    {
        Depth() { ++s_ConversionDepth; }
        ~Depth() { --s_ConversionDepth; }
    } depth;
    if (s_ConversionDepth > kMaxConversionDepth)
        return nullptr;
    switch (value.kind)
    {
        case kInt:
        {
            static ScriptingClassPtr int32Class = CorlibClass("Int32");
            return ScriptingValueBox(int32Class, &value.intValue);
        }
        case kFloat:
        {
            static ScriptingClassPtr singleClass = CorlibClass("Single");
            return ScriptingValueBox(singleClass, &value.floatValue);
        }
        case kString:
            return reinterpret_cast<ScriptingObjectPtr>(
                ScriptingStringNewWithLength(value.text.c_str(), value.text.GetLength()));
        case kArray:
        {
            static ScriptingClassPtr objectClass = CorlibClass("Object");
            const int32_t count = value.itemCount > 0 ? value.itemCount : 0;
            ScriptingArrayPtr array = ScriptingArrayNew(objectClass, sizeof(void*), count);
            for (int32_t i = 0; array != nullptr && i < count; ++i)
                ScriptingArraySetElement(array, i, ToScripting(value.items[i]));
            return reinterpret_cast<ScriptingObjectPtr>(array);
        }
        default:
            return nullptr;
    }
}

void DeliverNativeMessages()
{
    // Each message is taken out under the queue's lock and delivered without it, so a
    // receiver (or another thread) may send more: they arrive later in this same drain.
    NativeMessageQueue& queue = GetNativeMessageQueue();
    NativeMessage message;
    while (queue.Pop(message))
    {
        GameObject* gameObject = FindGameObjectByPath(message.objectName.c_str());
        if (gameObject == nullptr)
        {
            PrintfConsole("SendMessage: object %s not found!\n", message.objectName.c_str());
            continue;
        }
        ScriptingObjectPtr argument = NativeMessageValue::ToScripting(message.value);
        if (!gameObject->SendMessageToScripts(message.methodName.c_str(), argument, 0))
            PrintfConsole("SendMessage: object %s does not have receiver for function %s!\n", message.objectName.c_str(),
                          message.methodName.c_str());
    }
}
