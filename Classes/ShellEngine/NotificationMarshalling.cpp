#include "Classes/ShellEngine/NotificationMarshalling.h"

#include <string.h>

#include <vector>

#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/Host/HostPropertyList.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Scripting/ScriptingRaise.h"

namespace
{
    using quorax::Ref;
    using ObjectRef = Ref<System::Object>;

    const char kInvalidType[] = "Invalid key/value type.";
    // Ticks of 2001-01-01 00:00:00, the platform's reference date.
    constexpr int64_t kTicksAt2001 = 631139040000000000;
    constexpr int64_t kTicksPerSecond = 10000000;

    [[noreturn]] void RaiseInvalidType()
    {
        RaiseMorvaException("%s", kInvalidType);
        __builtin_unreachable();
    }

    ObjectRef AsObject(QuoraxObject* object) { return ObjectRef(reinterpret_cast<System::Object*>(object)); }

    template<class T>
    QuoraxObject* Boxed(T value)
    {
        return quorax::Box<T>(value).Get();
    }

    bool Implements(QuoraxObject* object, const QuoraxClass* interfaceClass)
    {
        return QuoraxClassIsAssignableFrom(interfaceClass, QuoraxObjectGetClass(object));
    }

    bool Is(QuoraxObject* object, const QuoraxClass* klass)
    {
        return QuoraxObjectGetClass(object) == klass;
    }

    core::string Utf8(QuoraxObject* string)
    {
        const QuoraxString* s = reinterpret_cast<const QuoraxString*>(string);
        const int32_t length = QuoraxStringLength(s);
        const size_t bytes = QuoraxUTF16ToUTF8(QuoraxStringChars(s), (size_t)length, nullptr);
        std::vector<char> text(bytes);
        QuoraxUTF16ToUTF8(QuoraxStringChars(s), (size_t)length, text.data());
        return core::string(text.data(), bytes);
    }

    // Interfaces are not C++ bases: an interface's parent members are reached through a
    // reference of the parent interface to the same object.
    template<class I>
    Ref<I> As(QuoraxObject* object)
    {
        return Ref<I>(reinterpret_cast<I*>(object));
    }

    template<class T>
    T UnboxAs(QuoraxObject* box)
    {
        return *static_cast<const T*>(QuoraxObjectUnbox(box));
    }
}

QuoraxObject* DictionaryToManaged(const host::PropertyList& dictionary)
{
    Ref<System::Collections::Hashtable> table = quorax::New<System::Collections::Hashtable>();
    for (size_t i = 0; i < dictionary.GetCount(); ++i)
    {
        const char* key = dictionary.KeyAt(i);
        if (key == nullptr)
            RaiseInvalidType();
        QuoraxObject* value = ObjectToManaged(dictionary.At(i));
        if (value != nullptr)
            table->Add(AsObject(QuoraxStringNew(key)), AsObject(value));
    }
    return table.GetObject();
}

QuoraxObject* ObjectToManaged(const host::PropertyList& value)
{
    switch (value.GetType())
    {
        case host::PropertyList::kDictionary:
            return DictionaryToManaged(value);
        case host::PropertyList::kArray:
        {
            Ref<System::Collections::ArrayList> list = quorax::New<System::Collections::ArrayList>();
            for (size_t i = 0; i < value.GetCount(); ++i)
                if (QuoraxObject* element = ObjectToManaged(value.At(i)))
                    list->Add(AsObject(element));
            return list.GetObject();
        }
        case host::PropertyList::kString:
            return reinterpret_cast<QuoraxObject*>(QuoraxStringNew(value.GetString()));
        case host::PropertyList::kData:
        {
            Ref<System::Collections::ArrayList> list = quorax::New<System::Collections::ArrayList>();
            const core::string& bytes = value.GetDataBytes();
            for (size_t i = 0; i < bytes.size(); ++i)
                list->Add(AsObject(Boxed<uint8_t>((uint8_t)bytes[i])));
            return list.GetObject();
        }
        case host::PropertyList::kDate:
        {
            const double since2001 = value.GetDateSinceReferenceDate();
            const int64_t ticks = (int64_t)(since2001 * (double)kTicksPerSecond) + kTicksAt2001;
            return Boxed(System::DateTime(ticks, System::DateTimeKind::Utc));
        }
        case host::PropertyList::kInteger:
        case host::PropertyList::kReal:
        case host::PropertyList::kBoolean:
            switch (value.GetNumberEncoding())
            {
                case 'c': return Boxed<bool>(value.GetInteger() != 0);
                case 'd': return Boxed<double>(value.GetReal());
                case 'f': return Boxed<float>((float)value.GetReal());
                case 'i': return Boxed<int32_t>((int32_t)value.GetInteger());
                case 'q': return Boxed<int64_t>(value.GetInteger());
                default: return nullptr;
            }
        case host::PropertyList::kNull:
            break;
    }
    RaiseInvalidType();
}

host::PropertyList DictionaryFromManaged(QuoraxObject* dictionary)
{
    host::PropertyList result = host::PropertyList::Dictionary();
    if (dictionary == nullptr)
        return result;
    Ref<System::Collections::IDictionary> source(reinterpret_cast<System::Collections::IDictionary*>(dictionary));
    Ref<System::Collections::IDictionaryEnumerator> entries = source->GetEnumerator();
    const QuoraxClass* stringClass = quorax::ClassOf<QuoraxString>();
    Ref<System::Collections::IEnumerator> cursor = As<System::Collections::IEnumerator>(entries.GetObject());
    while (cursor->MoveNext())
    {
        ObjectRef key = entries->get_Key();
        if (key.Get() == nullptr || !QuoraxClassIsAssignableFrom(stringClass, QuoraxObjectGetClass(key.GetObject())))
            RaiseInvalidType();
        ObjectRef value = entries->get_Value();
        if (value.Get() == nullptr)
            continue;
        host::PropertyList converted = ObjectFromManaged(value.GetObject());
        if (!converted.IsNull())
            result.Set(Utf8(key.GetObject()).c_str(), converted);
    }
    return result;
}

host::PropertyList ObjectFromManaged(QuoraxObject* value)
{
    if (value == nullptr)
        return host::PropertyList();
    if (Implements(value, quorax::ClassOf<System::Collections::IDictionary>()))
        return DictionaryFromManaged(value);
    if (Implements(value, quorax::ClassOf<System::Collections::IList>()))
    {
        Ref<System::Collections::IList> list(reinterpret_cast<System::Collections::IList*>(value));
        const int32_t count = As<System::Collections::ICollection>(value)->get_Count();
        ObjectRef first = count > 0 ? list->get_Item(0) : ObjectRef();
        if (first.Get() != nullptr && Is(first.GetObject(), quorax::ClassOf<uint8_t>()))
        {
            std::vector<uint8_t> bytes;
            bytes.reserve((size_t)count);
            Ref<System::Collections::IEnumerator> elements = As<System::Collections::IEnumerable>(value)->GetEnumerator();
            while (elements->MoveNext())
            {
                ObjectRef element = elements->get_Current();
                if (element.Get() == nullptr || !Is(element.GetObject(), quorax::ClassOf<uint8_t>()))
                    RaiseInvalidType();
                bytes.push_back(UnboxAs<uint8_t>(element.GetObject()));
            }
            return host::PropertyList::Data(bytes.data(), bytes.size());
        }
        host::PropertyList array = host::PropertyList::Array();
        Ref<System::Collections::IEnumerator> elements = As<System::Collections::IEnumerable>(value)->GetEnumerator();
        while (elements->MoveNext())
        {
            host::PropertyList converted = ObjectFromManaged(elements->get_Current().GetObject());
            if (!converted.IsNull())
                array.Append(converted);
        }
        return array;
    }
    const QuoraxClass* klass = QuoraxObjectGetClass(value);
    if (QuoraxClassIsAssignableFrom(quorax::ClassOf<QuoraxString>(), klass))
        return host::PropertyList::String(Utf8(value).c_str());
    if (klass == quorax::ClassOf<System::DateTime>())
    {
        const int64_t ticks = UnboxAs<System::DateTime>(value).ToUniversalTime().get_Ticks();
        return host::PropertyList::DateSinceReferenceDate((double)(ticks - kTicksAt2001) / (double)kTicksPerSecond);
    }
    if (klass == quorax::ClassOf<int32_t>())
        return host::PropertyList::Number('i', UnboxAs<int32_t>(value));
    if (klass == quorax::ClassOf<int64_t>())
        return host::PropertyList::Integer(UnboxAs<int64_t>(value));
    if (klass == quorax::ClassOf<float>())
        return host::PropertyList::Number('f', UnboxAs<float>(value));
    if (klass == quorax::ClassOf<double>())
        return host::PropertyList::Real(UnboxAs<double>(value));
    if (klass == quorax::ClassOf<bool>())
        return host::PropertyList::Boolean(UnboxAs<bool>(value));
    RaiseInvalidType();
}
