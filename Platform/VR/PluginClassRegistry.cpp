#include "Platform/VR/PluginClassRegistry.h"

#include <memory>
#include <mutex>
#include <string.h>

namespace vrplugin
{
    namespace
    {
        std::mutex& RegistryMutex()
        {
            static std::mutex mutex;
            return mutex;
        }
        // Classes stay where they are while registered: FindClass hands out pointers.
        std::vector<std::unique_ptr<PluginClass>>& Classes()
        {
            static std::vector<std::unique_ptr<PluginClass>> classes;
            return classes;
        }
        std::vector<std::unique_ptr<PluginClass>>& Retired()
        {
            static std::vector<std::unique_ptr<PluginClass>> retired;
            return retired;
        }
    }

    BoxedValue BoxedValue::WithPointer(const void* value)
    {
        BoxedValue boxed;
        boxed.kind = kPointer;
        boxed.pointer = value;
        return boxed;
    }

    BoxedValue BoxedValue::WithBool(bool value)
    {
        BoxedValue boxed;
        boxed.kind = kNumber;
        boxed.number = value ? 1 : 0;
        return boxed;
    }

    bool BoxedValue::BoolValue() const
    {
        switch (kind)
        {
            case kNumber: return number != 0;
            case kPointer: return pointer != nullptr;
            default: return false;
        }
    }

    void PluginClass::AddMethod(const char* selector, PluginMethod method)
    {
        for (auto& entry : m_Methods)
            if (entry.first == selector)
            {
                entry.second = std::move(method);
                return;
            }
        m_Methods.emplace_back(selector, std::move(method));
    }

    bool PluginClass::RespondsTo(const char* selector) const
    {
        if (selector == nullptr)
            return false;
        for (const auto& entry : m_Methods)
            if (entry.first == selector)
                return true;
        return false;
    }

    BoxedValue PluginClass::Perform(const char* selector, std::initializer_list<BoxedValue> arguments) const
    {
        if (selector == nullptr)
            return BoxedValue();
        for (const auto& entry : m_Methods)
            if (entry.first == selector && entry.second)
                return entry.second(std::vector<BoxedValue>(arguments));
        return BoxedValue();
    }

    void RegisterClass(const PluginClass& pluginClass)
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        for (auto& entry : Classes())
            if (strcmp(entry->GetName(), pluginClass.GetName()) == 0)
            {
                // A caller may still hold the old class; it lives on until exit.
                Retired().push_back(std::move(entry));
                entry = std::make_unique<PluginClass>(pluginClass);
                return;
            }
        Classes().push_back(std::make_unique<PluginClass>(pluginClass));
    }

    void UnregisterClass(const char* name)
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto& classes = Classes();
        for (size_t i = 0; i < classes.size(); ++i)
            if (strcmp(classes[i]->GetName(), name) == 0)
            {
                Retired().push_back(std::move(classes[i]));
                classes.erase(classes.begin() + (long)i);
                return;
            }
    }

    const PluginClass* FindClass(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> lock(RegistryMutex());
        for (const auto& entry : Classes())
            if (strcmp(entry->GetName(), name) == 0)
                return entry.get();
        return nullptr;
    }
}
