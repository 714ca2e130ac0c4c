#pragma once
// [SECTION] The platform's registry of plug-in classes: classes are found by name at run time
// (null for a class that is not linked), asked whether they answer a selector, and sent a
// selector with boxed arguments (a pointer value or a number), answering a boxed value.
// Any thread; registration before use.
//
//   const PluginClass* c = FindClass("SomeIntegration");
//   if (c != nullptr && c->RespondsTo("load:"))
//       ok = c->Perform("load:", {BoxedValue::WithPointer(block)}).BoolValue();

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace vrplugin
{
    // A pointer value or a number; kNone for "no object".
    struct BoxedValue
    {
        enum Kind { kNone, kPointer, kNumber };
        Kind kind = kNone;
        const void* pointer = nullptr;
        long long number = 0;

        static BoxedValue WithPointer(const void* value);
        static BoxedValue WithBool(bool value);
        // Numbers: non-zero; pointers: non-null; none: false.
        bool BoolValue() const;
        const void* PointerValue() const { return kind == kPointer ? pointer : nullptr; }
    };

    typedef std::function<BoxedValue(const std::vector<BoxedValue>& arguments)> PluginMethod;

    class PluginClass
    {
    public:
        explicit PluginClass(const char* name) : m_Name(name) {}
        const char* GetName() const { return m_Name.c_str(); }
        void AddMethod(const char* selector, PluginMethod method);
        bool RespondsTo(const char* selector) const;
        // A selector the class does not answer gives kNone.
        BoxedValue Perform(const char* selector, std::initializer_list<BoxedValue> arguments) const;

    private:
        std::string m_Name;
        std::vector<std::pair<std::string, PluginMethod>> m_Methods;
    };

    // The same name replaces the earlier class.
    void RegisterClass(const PluginClass& pluginClass);
    void UnregisterClass(const char* name);
    const PluginClass* FindClass(const char* name);
}
