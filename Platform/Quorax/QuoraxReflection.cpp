// [SECTION] Reflection: interned type objects, Type's queries and lookups, the default
// binder, invocation through reflection, fields and properties, attributes.

#include <alloca.h>
#include <cxxabi.h>
#include <string.h>

#include <exception>
#include <mutex>
#include <unordered_map>

#include "Platform/Quorax/QuoraxInternal.h"
#include "Platform/Quorax/QuoraxMetadataInternal.h"
#include "Runtime/Core/Utilities/CoreString.h"

using namespace quorax;
using System::Object;
using System::String;
using System::Type;
using System::Reflection::BindingFlags;
using System::Reflection::ConstructorInfo;
using System::Reflection::FieldInfo;
using System::Reflection::MemberInfo;
using System::Reflection::MethodBase;
using System::Reflection::ParameterInfo;
using System::Reflection::PropertyInfo;
// The global MethodInfo is the runtime's method record; this alias names the managed object that
// wraps one, so the two can be told apart below.
typedef System::Reflection::MethodInfo MethodObject;
using ObjectArray = quorax::Array<Ref<Object>>;
using TypeArray = quorax::Array<Ref<Type>>;

namespace
{
    Ref<String> Text(const char* utf8) { return Ref<String>(QuoraxStringNew(utf8)); }

    Ref<String> Text(const core::string& utf8) { return Ref<String>(QuoraxStringNewLength(utf8.c_str(), utf8.size())); }

    // Converts in two passes: the call without a target only measures the bytes, the second fills
    // the buffer. A null string gives an empty one, so callers that must refuse null test for it
    // first.
    core::string Utf8(const QuoraxString* text)
    {
        core::string out;
        if (text == nullptr)
            return out;
        const size_t bytes = QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr);
        out.resize(bytes);
        QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), out.begin());
        return out;
    }

    // A by-reference type gives the same class as its plain form; callers for which that matters
    // also ask get_IsByRef. A null type gives null, which Bind and MakeGenericType turn into an
    // argument exception and IsAssignableFrom into false.
    const QuoraxClass* ClassOfType(const Ref<Type>& type) { return type.Get() != nullptr ? type->Class() : nullptr; }

    // True when at least one of the asked bits is set, so InvokeMember can pass Public | NonPublic
    // to learn whether either was given.
    bool Has(BindingFlags flags, BindingFlags bit) { return ((int32_t)flags & (int32_t)bit) != 0; }

    // The low three bits of a method's or field's attribute word hold its access as a number, not
    // as separate flags, so they are compared whole: 6 is public here, and Selected tests for 1,
    // private.
    bool IsPublic(uint32_t attributes) { return (attributes & 7u) == 6u; }

    // Whether a member of the given access and staticness is selected by the flags; base
    // classes' private members and (without FlattenHierarchy) statics are never inherited.
    bool Selected(uint32_t access, bool isStatic, BindingFlags flags, bool inherited)
    {
        // Both tests need a bit from the caller: staticness here and access next. Flags of Public
        // alone therefore select nothing, since neither Instance nor Static is set.
        if (!Has(flags, isStatic ? BindingFlags::Static : BindingFlags::Instance))
            return false;
        if (!Has(flags, IsPublic(access) ? BindingFlags::Public : BindingFlags::NonPublic))
            return false;
        if (inherited)
        {
            // For a member found on an ancestor, DeclaredOnly shuts it out and so does private
            // access, even with NonPublic set.
            if (Has(flags, BindingFlags::DeclaredOnly) || (access & 7u) == 1u)
                return false;
            if (isStatic && !Has(flags, BindingFlags::FlattenHierarchy))
                return false;
        }
        return true;
    }

    // Two methods match when they have the same number of parameters and the same class at each
    // position. The return type plays no part.
    bool SameReflectedParameters(const MethodInfo* a, const MethodInfo* b)
    {
        if (a->parameterCount != b->parameterCount)
            return false;
        for (int32_t i = 0; i < a->parameterCount; ++i)
            if (a->parameters[i].klass() != b->parameters[i].klass())
                return false;
        return true;
    }

    enum MethodKind
    {
        kMethods,       // ordinary methods and generic definitions
        kConstructors,
    };

    // The methods of a class and its ancestors that the flags select, most derived first;
    // a method hides the same name and parameters further up.
    void CollectMethods(const QuoraxClass* klass, const char* name, BindingFlags flags, MethodKind kind,
                        dynamic_array<const MethodInfo*>& out)
    {
        // Walks from the class towards the root. Since out grows in that order, the first entry
        // with a name is the most derived one, and FindAccessors relies on this when it takes the
        // first match.
        for (const QuoraxClass* k = klass; k != nullptr; k = k->parent)
        {
            const bool inherited = k != klass;
            if (kind == kConstructors && inherited)
                break;
            // Marks where this class's own entries begin. Only entries before the mark can hide a
            // method, so overloads within one class never hide each other.
            const size_t before = out.size();
            for (int32_t i = 0; i < k->methodCount; ++i)
            {
                const MethodInfo* m = k->methods[i];
                const bool constructor = (m->flags & kQuoraxMethodConstructor) != 0;
                if (constructor != (kind == kConstructors) || (m->flags & kQuoraxMethodGenericInstance) != 0)
                    continue;
                if (name != nullptr && strcmp(m->name, name) != 0)
                    continue;
                const uint32_t attributes = QuoraxMethodGetAttributes(m);
                if (!Selected(attributes, (m->flags & kQuoraxMethodStatic) != 0, flags, inherited))
                    continue;
                bool hidden = false;
                // When the walk reaches Object, ToString() of a derived class is already in out.
                // The same name with the same empty parameter list hides Object's version, and
                // GetMethod("ToString") finds one method instead of raising an ambiguity.
                for (size_t j = 0; j < before && !hidden; ++j)
                    hidden = strcmp(out[j]->name, m->name) == 0 && SameReflectedParameters(out[j], m);
                if (!hidden)
                    out.PushBack(m);
            }
        }
    }

    // [SECTION] Primitive conversions: the widenings the default binder and Invoke allow.
    bool CanWiden(uint8_t from, uint8_t to)
    {
        // Equal codes pass whatever they are; this is the one way for Boolean, which has no row
        // below and is no row's target.
        if (from == to)
            return true;
        switch (from)
        {
            case kQuoraxTypeCodeChar:
                return to == kQuoraxTypeCodeU2 || to == kQuoraxTypeCodeU4 || to == kQuoraxTypeCodeI4 || to == kQuoraxTypeCodeU8 ||
                       to == kQuoraxTypeCodeI8 || to == kQuoraxTypeCodeR4 || to == kQuoraxTypeCodeR8;
            case kQuoraxTypeCodeU1:
                return to == kQuoraxTypeCodeChar || to == kQuoraxTypeCodeU2 || to == kQuoraxTypeCodeI2 || to == kQuoraxTypeCodeU4 ||
                       to == kQuoraxTypeCodeI4 || to == kQuoraxTypeCodeU8 || to == kQuoraxTypeCodeI8 || to == kQuoraxTypeCodeR4 ||
                       to == kQuoraxTypeCodeR8;
            // Signed sources go only to signed or floating targets, as a negative value has no
            // unsigned form. Unsigned ones may also go to a larger signed type that holds their
            // whole range: U4 to I8, but not U4 to I4.
            case kQuoraxTypeCodeI1:
                return to == kQuoraxTypeCodeI2 || to == kQuoraxTypeCodeI4 || to == kQuoraxTypeCodeI8 || to == kQuoraxTypeCodeR4 ||
                       to == kQuoraxTypeCodeR8;
            case kQuoraxTypeCodeU2:
                return to == kQuoraxTypeCodeU4 || to == kQuoraxTypeCodeI4 || to == kQuoraxTypeCodeU8 || to == kQuoraxTypeCodeI8 ||
                       to == kQuoraxTypeCodeR4 || to == kQuoraxTypeCodeR8;
            case kQuoraxTypeCodeI2:
                return to == kQuoraxTypeCodeI4 || to == kQuoraxTypeCodeI8 || to == kQuoraxTypeCodeR4 || to == kQuoraxTypeCodeR8;
            case kQuoraxTypeCodeU4:
                return to == kQuoraxTypeCodeU8 || to == kQuoraxTypeCodeI8 || to == kQuoraxTypeCodeR4 || to == kQuoraxTypeCodeR8;
            case kQuoraxTypeCodeI4:
                return to == kQuoraxTypeCodeI8 || to == kQuoraxTypeCodeR4 || to == kQuoraxTypeCodeR8;
            // The 64-bit integers reach only the floating types, where large values can lose low
            // digits: R8 holds every integer exactly only up to 2 to the 53rd.
            case kQuoraxTypeCodeU8:
            case kQuoraxTypeCodeI8:
                return to == kQuoraxTypeCodeR4 || to == kQuoraxTypeCodeR8;
            case kQuoraxTypeCodeR4:
                return to == kQuoraxTypeCodeR8;
            default:
                return false;
        }
    }

    bool IsNumeric(const QuoraxClass* k)
    {
        // Tests a range of type codes, from Boolean to R8, so it depends on the order in which
        // those codes are numbered. Boolean itself counts as numeric here; CanWiden then decides
        // what may convert.
        return (k->flags & kQuoraxClassPrimitive) != 0 && k->typeCode >= kQuoraxTypeCodeBoolean && k->typeCode <= kQuoraxTypeCodeR8;
    }

    // Writes the value at source (of code from) into target as code to (a widening).
    void Widen(uint8_t from, const void* source, uint8_t to, void* target)
    {
        // The value is loaded once and held in three forms: signed, unsigned and double. Each
        // target then takes the form that fits it, which spares a case for every pair of types.
        int64_t i = 0;
        uint64_t u = 0;
        double d = 0;
        bool isFloat = false, isUnsigned = false;
        switch (from)
        {
            case kQuoraxTypeCodeChar: u = *static_cast<const char16_t*>(source); isUnsigned = true; break;
            case kQuoraxTypeCodeU1: u = *static_cast<const uint8_t*>(source); isUnsigned = true; break;
            case kQuoraxTypeCodeI1: i = *static_cast<const int8_t*>(source); break;
            case kQuoraxTypeCodeU2: u = *static_cast<const uint16_t*>(source); isUnsigned = true; break;
            case kQuoraxTypeCodeI2: i = *static_cast<const int16_t*>(source); break;
            case kQuoraxTypeCodeU4: u = *static_cast<const uint32_t*>(source); isUnsigned = true; break;
            case kQuoraxTypeCodeI4: i = *static_cast<const int32_t*>(source); break;
            case kQuoraxTypeCodeU8: u = *static_cast<const uint64_t*>(source); isUnsigned = true; break;
            case kQuoraxTypeCodeI8: i = *static_cast<const int64_t*>(source); break;
            case kQuoraxTypeCodeR4: d = *static_cast<const float*>(source); isFloat = true; break;
            case kQuoraxTypeCodeR8: d = *static_cast<const double*>(source); isFloat = true; break;
            default: break;
        }
        // An integer source fills the other two forms. The double must come from the form the
        // source was read in: U4 with all bits set gives 4294967295, while I4 with the same bits
        // gives -1.
        if (!isFloat)
        {
            if (isUnsigned)
                i = (int64_t)u, d = (double)u;
            else
                u = (uint64_t)i, d = (double)i;
        }
        // A floating source fills only d, and CanWiden sends it only to R4 or R8, so i and u are
        // not read for it.
        switch (to)
        {
            case kQuoraxTypeCodeChar: *static_cast<char16_t*>(target) = (char16_t)u; break;
            case kQuoraxTypeCodeU1: *static_cast<uint8_t*>(target) = (uint8_t)u; break;
            case kQuoraxTypeCodeI1: *static_cast<int8_t*>(target) = (int8_t)i; break;
            case kQuoraxTypeCodeU2: *static_cast<uint16_t*>(target) = (uint16_t)u; break;
            case kQuoraxTypeCodeI2: *static_cast<int16_t*>(target) = (int16_t)i; break;
            case kQuoraxTypeCodeU4: *static_cast<uint32_t*>(target) = (uint32_t)u; break;
            case kQuoraxTypeCodeI4: *static_cast<int32_t*>(target) = (int32_t)i; break;
            case kQuoraxTypeCodeU8: *static_cast<uint64_t*>(target) = u; break;
            case kQuoraxTypeCodeI8: *static_cast<int64_t*>(target) = i; break;
            case kQuoraxTypeCodeR4: *static_cast<float*>(target) = (float)d; break;
            case kQuoraxTypeCodeR8: *static_cast<double*>(target) = d; break;
            default: break;
        }
    }

    // The class record keeps an enum's underlying type in elementClass, the field that holds the
    // element type for arrays. Hence the flag test first.
    const QuoraxClass* Underlying(const QuoraxClass* k) { return (k->flags & kQuoraxClassEnum) != 0 ? k->elementClass : k; }

    // Can a parameter of class p take an argument of class t (default binder)?
    bool Accepts(const QuoraxClass* p, const QuoraxClass* t)
    {
        if (p == t || p == ClassOf<Object>())
            return true;
        // A primitive parameter takes only what widens to it, with an enum argument judged by its
        // underlying type. No assignability test follows, so a failed widening ends in false.
        if ((p->flags & kQuoraxClassPrimitive) != 0)
            return (t->flags & kQuoraxClassPrimitive) != 0 && IsNumeric(p) && IsNumeric(Underlying(t)) &&
                   CanWiden(Underlying(t)->typeCode, p->typeCode);
        return QuoraxClassIsAssignableFrom(p, t);
    }

    [[noreturn]] void ThrowCannotConvert(const QuoraxClass* from, const QuoraxClass* to)
    {
        internal::TextBuilder text;
        text.Append("Object of type '");
        text.AppendFullName(from);
        text.Append("' cannot be converted to type '");
        text.AppendFullName(to);
        text.Append("'.");
        Throw(New<System::ArgumentException>(text.ToString()));
    }

    // A box of exactly class to holding the argument's value: null gives zero, the box
    // itself when it is of that class and may be shared, an enum and its underlying type
    // convert, primitives widen.
    Ref<Object> BoxFor(const Ref<Object>& argument, const QuoraxClass* to, bool fresh)
    {
        QuoraxObject* a = argument.GetObject();
        if (a == nullptr)
            return Ref<Object>::FromObject(QuoraxObjectNew(to));
        const QuoraxClass* from = a->QuoraxGetClass();
        // InvokeRecord asks for a fresh box for by-reference parameters: the callee may write into
        // it, and the caller's own box must keep its value.
        if (from == to && !fresh)
            return argument;
        Ref<Object> box = Ref<Object>::FromObject(QuoraxObjectNew(to));
        // The value lies 16 bytes into a box. InvokeRecord and FieldInfo::SetValue use the same
        // offset, so a change of the object layout must reach all three.
        char* target = reinterpret_cast<char*>(box.GetObject()) + 16;
        const char* source = reinterpret_cast<const char*>(a) + 16;
        // These pairs share one bit pattern, so a plain copy converts: an enum to its underlying
        // type, the type to the enum, or one enum to another over the same type.
        if (from == to || ((from->flags & (kQuoraxClassEnum | kQuoraxClassPrimitive)) != 0 &&
                           (to->flags & (kQuoraxClassEnum | kQuoraxClassPrimitive)) != 0 && Underlying(from) == Underlying(to)))
        {
            memcpy(target, source, to->valueSize);
            return box;
        }
        // Here the bits differ and the value is converted: an I4 of -5 for an R8 parameter becomes
        // -5.0. Narrowing, such as I8 to I4, falls through to the exception.
        if ((from->flags & kQuoraxClassPrimitive) != 0 && (to->flags & kQuoraxClassPrimitive) != 0 && IsNumeric(from) && IsNumeric(to) &&
            CanWiden(from->typeCode, to->typeCode))
        {
            Widen(from->typeCode, source, to->typeCode, target);
            return box;
        }
        ThrowCannotConvert(from, to);
    }

    // The default binder over a parameter-type list: the applicable methods, then an exact
    // match, then the one most specific; several equally specific raise.
    const MethodInfo* Bind(const dynamic_array<const MethodInfo*>& candidates, const Ref<TypeArray>& types)
    {
        const int32_t count = types.Get() != nullptr ? types->get_Length() : 0;
        dynamic_array<const MethodInfo*> applicable(kMemTempAlloc);
        for (const MethodInfo* m : candidates)
        {
            if (m->parameterCount != count)
                continue;
            bool ok = true;
            for (int32_t i = 0; i < count && ok; ++i)
            {
                const QuoraxClass* t = ClassOfType(types->at(i));
                if (t == nullptr)
                    ThrowArgumentNull("types");
                // A by-reference type fits only a by-reference parameter of exactly its class.
                // Widening is ruled out, because the callee writes back through the same storage.
                if (types->at(i)->get_IsByRef())
                    ok = (m->parameters[i].flags & kQuoraxParameterByRef) != 0 && m->parameters[i].klass() == t;
                else
                    ok = Accepts(m->parameters[i].klass(), t);
            }
            if (ok)
                applicable.PushBack(m);
        }
        if (applicable.empty())
            return nullptr;
        if (applicable.size() == 1)
            return applicable[0];
        // An exact match has the wanted class and the same by-reference state at each position.
        // With M(int) and M(ref int) both applicable to a plain int type, the by-reference
        // comparison leaves M(int) as the only exact one.
        const MethodInfo* exact = nullptr;
        int exactCount = 0;
        for (const MethodInfo* m : applicable)
        {
            bool same = true;
            for (int32_t i = 0; i < count && same; ++i)
                same = m->parameters[i].klass() == ClassOfType(types->at(i)) &&
                       ((m->parameters[i].flags & kQuoraxParameterByRef) != 0) == types->at(i)->get_IsByRef();
            if (same)
                exact = m, ++exactCount;
        }
        // Two exact matches are possible, since methods of one class may differ only in their
        // return type. The choice then goes on to the comparison below, which finds them equally
        // specific and raises.
        if (exactCount == 1)
            return exact;
        // m is at least as specific as n when each of its parameters converts to n's.
        auto asSpecific = [count](const MethodInfo* m, const MethodInfo* n) {
            // Take M(int) and M(long) asked for with the type short: both apply. int widens to
            // long but long does not widen to int, so M(int) is as specific as M(long), not the
            // reverse, and wins.
            for (int32_t i = 0; i < count; ++i)
                if (!Accepts(n->parameters[i].klass(), m->parameters[i].klass()))
                    return false;
            return true;
        };
        const MethodInfo* best = nullptr;
        for (const MethodInfo* m : applicable)
        {
            // A winner must be as specific as each other candidate while none of them is as
            // specific as it. At most one method can meet that, so the search may stop at the
            // first.
            bool beatsAll = true;
            for (const MethodInfo* n : applicable)
                if (n != m && (!asSpecific(m, n) || asSpecific(n, m)))
                    beatsAll = false;
            if (beatsAll)
            {
                best = m;
                break;
            }
        }
        // With M(string, object) and M(object, string) and the types (string, string), each is
        // better at one position, so neither wins.
        if (best == nullptr)
            Throw(New<System::Reflection::AmbiguousMatchException>());
        return best;
    }

    [[noreturn]] void ThrowTargetInvocation(QuoraxObject* inner)
    {
        Throw(New<System::Reflection::TargetInvocationException>(Ref<System::Exception>::FromObject(inner)));
    }

    // Calls a method record with reflection's argument rules; whatever the callee raises
    // arrives wrapped in TargetInvocationException.
    Ref<Object> InvokeRecord(const MethodInfo* m, const Ref<Object>& target, const Ref<ObjectArray>& args)
    {
        // An open generic definition cannot run, and without an invoker there is nothing to call;
        // both are refused before the arguments are looked at.
        if (m->invoker == nullptr || (m->flags & kQuoraxMethodGenericDefinition) != 0)
            ThrowInvalidOperation("Late bound operations cannot be performed on types or methods for which ContainsGenericParameters is true.");
        // A null array counts as no arguments, which is how PropertyInfo::GetValue calls a getter.
        const int32_t count = args.Get() != nullptr ? args->get_Length() : 0;
        if (count != m->parameterCount)
            Throw(New<System::Reflection::TargetParameterCountException>());
        const bool isStatic = (m->flags & kQuoraxMethodStatic) != 0;
        QuoraxObject* self = nullptr;
        if (!isStatic)
        {
            self = target.GetObject();
            if (self == nullptr)
                Throw(New<System::Reflection::TargetException>(Text("Non-static method requires a target.")));
            // The invoker takes a bare object pointer, so the class is checked here, before the
            // call can read fields through it.
            if (QuoraxObjectIsInstance(self, m->klass) == nullptr)
                Throw(New<System::Reflection::TargetException>(Text("Object does not match target type.")));
        }
        // Boxes made here sit in this managed array while the call runs.
        Ref<ObjectArray> keep = ObjectArray::New(count);
        void* stackArguments[16];
        // The buffer holds one pointer per argument. alloca memory lives until this function
        // returns, so it outlasts the call made from the try block.
        void** arguments = count <= 16 ? stackArguments : static_cast<void**>(alloca(sizeof(void*) * (size_t)count));
        for (int32_t i = 0; i < count; ++i)
        {
            const QuoraxClass* p = m->parameters[i].klass();
            const bool byRef = (m->parameters[i].flags & kQuoraxParameterByRef) != 0;
            Ref<Object> a = args->at(i);
            // Value types go to the invoker as a pointer to the bytes inside a box, reference
            // types as the object pointer itself.
            if ((p->flags & kQuoraxClassValueType) != 0)
            {
                Ref<Object> box = BoxFor(a, p, byRef);
                keep->at(i) = box;
                // The fresh box goes into the caller's array before the call. When the callee then
                // writes through arguments[i], the caller sees the new value in args with no copy
                // back afterwards.
                if (byRef)
                    args->at(i) = box;  // written back through the box
                arguments[i] = reinterpret_cast<char*>(box.GetObject()) + 16;
            }
            else
            {
                if (a.Get() != nullptr && QuoraxObjectIsInstance(a.GetObject(), p) == nullptr)
                    ThrowCannotConvert(a->QuoraxGetClass(), p);
                // A by-reference parameter gets the address of the slot in the caller's array, so
                // an assignment by the callee lands there directly.
                arguments[i] = byRef ? static_cast<void*>(&args->data()[i]) : static_cast<void*>(a.GetObject());
            }
        }
        QuoraxObject* thrown = nullptr;
        // Class initialisation and the call itself lie inside the try, so what they raise is
        // wrapped; the argument and target exceptions above reach the caller as they are.
        try
        {
            detail::StressPoint();
            if (isStatic)
                QuoraxClassInit(m->klass);
            return Ref<Object>::FromObject(m->invoker(m, self, arguments));
        }
        catch (const QuoraxExceptionWrapper& wrapper)
        {
            thrown = wrapper.Exception().GetObject();
        }
        catch (abi::__forced_unwind&)
        {
            // glibc unwinds a thread with this on cancellation or pthread_exit, and aborts the
            // process if it is caught and not thrown on.
            throw;
        }
        catch (const std::exception& error)
        {
            thrown = internal::NewSystemException(error.what());
        }
        ThrowTargetInvocation(thrown);
    }

    // [SECTION] Attributes
    // AttributeUsage of an attribute class, from its registered arguments (validOn,
    // allowMultiple, inherited); defaults: single, inherited.
    void Usage(const QuoraxClass* attributeClass, bool& allowMultiple, bool& inherited)
    {
        allowMultiple = false;
        inherited = true;
        const QuoraxClass* usage = ClassOf<System::AttributeUsageAttribute>();
        // The walk starts at the attribute class, and the first usage found decides, so a derived
        // attribute class can override its base's usage.
        for (const QuoraxClass* k = attributeClass; k != nullptr; k = k->parent)
            for (int32_t i = 0; i < k->attributeCount; ++i)
                if (k->attributes[i].klass() == usage)
                {
                    const QuoraxCustomAttribute& a = k->attributes[i];
                    // Usage registered with validOn alone has one argument, and both defaults
                    // stay. The raw arguments are read, without creating the usage object.
                    if (a.argumentCount > 1)
                        allowMultiple = a.arguments[1].integer != 0;
                    if (a.argumentCount > 2)
                        inherited = a.arguments[2].integer != 0;
                    return;
                }
    }

    // Makes new instances on each call. ClassAttributeObjects keeps what it gets; the method and
    // field queries do not, so two asks there give different objects.
    Ref<ObjectArray> NewAttributes(const QuoraxCustomAttribute* attributes, int32_t count)
    {
        Ref<ObjectArray> out = ObjectArray::New(count);
        for (int32_t i = 0; i < count; ++i)
            out->at(i) = Ref<Object>::FromObject(QuoraxCustomAttributeCreate(&attributes[i]));
        return out;
    }

    // A class's own attribute instances: made on the first ask, kept by the class record.
    Ref<ObjectArray> ClassAttributeObjects(const QuoraxClass* klass)
    {
        // Zero means not made yet. The acquire load pairs with the exchange below, so a thread
        // that sees the handle also sees the filled array.
        QuoraxGCHandle handle = __atomic_load_n(&klass->attributeObjects, __ATOMIC_ACQUIRE);
        if (handle != 0)
            return Ref<ObjectArray>::FromObject(QuoraxGCHandleGetTarget(handle));
        Ref<ObjectArray> made = NewAttributes(klass->attributes, klass->attributeCount);
        QuoraxGCHandle mine = QuoraxGCHandleNew(made.GetObject(), false);
        QuoraxGCHandle expected = 0;
        // Two threads may both have built an array, and the first to store its handle wins. On
        // failure the exchange writes the winner's handle into expected; the loser drops its own
        // and answers the winner's array, so all callers share the same instances.
        if (!__atomic_compare_exchange_n(&const_cast<QuoraxClass*>(klass)->attributeObjects, &expected, mine, false, __ATOMIC_ACQ_REL,
                                         __ATOMIC_ACQUIRE))
        {
            QuoraxGCHandleFree(mine);
            return Ref<ObjectArray>::FromObject(QuoraxGCHandleGetTarget(expected));
        }
        return made;
    }

    // Elements of source that are instances of filter (all with null), in an array whose
    // element class is filter (Object without one).
    Ref<ObjectArray> Filter(const Ref<ObjectArray>& source, const QuoraxClass* filter)
    {
        // Arrays have a fixed length, so matches are counted first and copied second; both passes
        // must use the same test.
        int32_t n = 0;
        for (const Ref<Object>& a : *source.Get())
            if (filter == nullptr || QuoraxObjectIsInstance(a.GetObject(), filter) != nullptr)
                ++n;
        // An element class of filter lets managed code cast the result to an array of that
        // attribute type.
        Ref<ObjectArray> out = Ref<ObjectArray>::FromObject(QuoraxArrayNew(filter != nullptr ? filter : ClassOf<Object>(), n));
        int32_t j = 0;
        for (const Ref<Object>& a : *source.Get())
            if (filter == nullptr || QuoraxObjectIsInstance(a.GetObject(), filter) != nullptr)
                out->data()[j++] = a;
        return out;
    }

    Ref<ObjectArray> TypeAttributes(const QuoraxClass* klass, bool inherit)
    {
        Ref<ObjectArray> own = ClassAttributeObjects(klass);
        if (!inherit)
        {
            // The cached array is shared by later calls, so the caller gets a copy that it may
            // change. The attribute objects inside are the shared ones.
            Ref<ObjectArray> copy = ObjectArray::New(own->get_Length());
            for (int32_t i = 0; i < own->get_Length(); ++i)
                copy->at(i) = own->at(i);
            return copy;
        }
        int32_t total = 0;
        for (const QuoraxClass* k = klass; k != nullptr; k = k->parent)
            total += k->attributeCount;
        Ref<ObjectArray> all = ObjectArray::New(total);
        int32_t n = 0;
        for (const QuoraxClass* k = klass; k != nullptr; k = k->parent)
        {
            Ref<ObjectArray> mine = k == klass ? own : ClassAttributeObjects(k);
            // Marks the end of the entries from more derived classes; the duplicate search stops
            // there, so attributes on one class are not compared with each other.
            const int32_t before = n;
            for (int32_t i = 0; i < mine->get_Length(); ++i)
            {
                const QuoraxClass* a = mine->at(i)->QuoraxGetClass();
                if (k != klass)
                {
                    bool allowMultiple, inherited;
                    Usage(a, allowMultiple, inherited);
                    if (!inherited)
                        continue;
                    bool present = false;
                    // When a class and its base both carry a single-use attribute, the derived one
                    // is already listed and the base's is left out. With allowMultiple the search
                    // is skipped and both stay.
                    for (int32_t j = 0; j < before && !allowMultiple && !present; ++j)
                        present = all->at(j)->QuoraxGetClass() == a;
                    if (present)
                        continue;
                }
                all->at(n++) = mine->at(i);
            }
        }
        Ref<ObjectArray> out = ObjectArray::New(n);
        for (int32_t i = 0; i < n; ++i)
            out->at(i) = all->at(i);
        return out;
    }

    // [SECTION] Type names
    // "Namespace.Name+Nested" in one image; null when missing.
    const QuoraxClass* FindInImage(const QuoraxImage* image, const core::string& name)
    {
        // Takes "A.B.C+D" apart: the part before the first plus is split at its last dot into
        // namespace "A.B" and name "C", and D is then looked up inside C. Without a dot the
        // namespace is empty.
        size_t plus = name.find('+');
        core::string outer = plus == core::string::npos ? name : name.substr(0, plus);
        const size_t dot = outer.rfind('.');
        const QuoraxClass* klass = dot == core::string::npos
                                       ? QuoraxClassFromName(image, "", outer.c_str())
                                       : QuoraxClassFromName(image, outer.substr(0, dot).c_str(), outer.substr(dot + 1).c_str());
        while (klass != nullptr && plus != core::string::npos)
        {
            const size_t next = name.find('+', plus + 1);
            const core::string part = name.substr(plus + 1, next == core::string::npos ? core::string::npos : next - plus - 1);
            klass = QuoraxClassGetNestedClassFromName(klass, part.c_str());
            plus = next;
        }
        return klass;
    }

    core::string Trim(const core::string& text)
    {
        size_t begin = 0, end = text.size();
        while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
            ++begin;
        while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
            --end;
        return text.substr(begin, end - begin);
    }

    // The first comma of text at or after from that no brackets enclose; npos when none.
    size_t TopLevelComma(const core::string& text, size_t from)
    {
        // In "Box`1[A,B], Lib" the comma at index 7 lies at depth 1 and is skipped; the answer is
        // 10, the one that starts the assembly part.
        int depth = 0;
        for (size_t i = from; i < text.size(); ++i)
        {
            if (text[i] == '[')
                ++depth;
            else if (text[i] == ']')
                --depth;
            else if (text[i] == ',' && depth == 0)
                return i;
        }
        return core::string::npos;
    }

    // "Namespace.Name+Nested", "Name`1[Arg,Arg]" or "Name`1[[Arg, Assembly],[Arg, Assembly]]",
    // each with optional "[]" ranks, then an optional ", Assembly" and further assembly parts
    // (version, culture, key token: ignored). Without an assembly the class library is
    // searched first, then every image. Generic arguments are found the same way; only
    // instances the program names exist.
    const QuoraxClass* ResolveTypeName(const core::string& fullText, int depth = 0)
    {
        // Each generic argument adds a level. The limit bounds the recursion on deeply nested
        // text, which then answers null like an unknown name.
        if (depth > 16)
            return nullptr;
        const size_t comma = TopLevelComma(fullText, 0);
        core::string name = Trim(fullText.substr(0, comma));
        core::string assembly;
        if (comma != core::string::npos)
        {
            const core::string rest = fullText.substr(comma + 1);
            // Takes the text up to the next comma, so in "T, Lib, Version=1" the assembly is
            // "Lib".
            assembly = Trim(rest.substr(0, rest.find(',')));
        }
        int arrayRank = 0;
        // Ranks are stripped from the end before the bracket search, or "[]" would be read as a
        // generic argument list. "Int32[][]" leaves Int32 with a rank of 2, meaning an array of
        // arrays.
        while (name.size() > 2 && strcmp(name.c_str() + name.size() - 2, "[]") == 0)
        {
            name.resize(name.size() - 2);
            ++arrayRank;
        }
        dynamic_array<const QuoraxClass*> arguments(kMemTempAlloc);
        const size_t open = name.find('[');
        if (open != core::string::npos)
        {
            if (name[name.size() - 1] != ']')
                return nullptr;
            const core::string list = name.substr(open + 1, name.size() - open - 2);
            name.resize(open);
            // The bound is inclusive so that a trailing comma counts: "A," gives a second, empty
            // argument, which fails to resolve, and the whole name with it.
            for (size_t begin = 0; begin <= list.size();)
            {
                const size_t end = TopLevelComma(list, begin);
                core::string argument = Trim(list.substr(begin, end == core::string::npos ? core::string::npos : end - begin));
                // Brackets around an argument keep its assembly part from being split at the comma
                // above; once cut out, they are removed and the recursion reads "Arg, Assembly"
                // itself.
                if (argument.size() >= 2 && argument[0] == '[' && argument[argument.size() - 1] == ']')
                    argument = argument.substr(1, argument.size() - 2);
                const QuoraxClass* resolved = ResolveTypeName(argument, depth + 1);
                if (resolved == nullptr)
                    return nullptr;
                arguments.PushBack(resolved);
                if (end == core::string::npos)
                    break;
                begin = end + 1;
            }
        }
        if (name.empty())
            return nullptr;
        const QuoraxClass* klass = nullptr;
        const int32_t images = internal::ImageCount();
        // A named assembly confines the search: there is no fallback to other images. Either the
        // image's name or its assembly name may match.
        if (!assembly.empty())
        {
            for (int32_t i = 0; i < images && klass == nullptr; ++i)
            {
                const QuoraxImage* image = internal::ImageAt(i);
                if (assembly == QuoraxImageGetName(image) || assembly == internal::ImageAssemblyName(image))
                    klass = FindInImage(image, name);
            }
        }
        else
        {
            // The class library goes first, so a class of the same name elsewhere cannot take the
            // place of one of its own. The loop then skips it.
            const QuoraxImage* corlib = QuoraxGetCorlib();
            klass = FindInImage(corlib, name);
            for (int32_t i = 0; i < images && klass == nullptr; ++i)
                if (internal::ImageAt(i) != corlib)
                    klass = FindInImage(internal::ImageAt(i), name);
        }
        // The definition found by name is exchanged for its instance with these arguments. The
        // lookup finds existing instances, so a combination the program lacks gives null.
        if (klass != nullptr && !arguments.empty())
            klass = QuoraxClassFindGenericInstance(klass, arguments.data(), (int32_t)arguments.size());
        for (int i = 0; i < arrayRank && klass != nullptr; ++i)
            klass = QuoraxArrayClassOf(klass);
        return klass;
    }

    Ref<TypeArray> TypesOf(const QuoraxClass* const* classes, int32_t count)
    {
        Ref<TypeArray> out = TypeArray::New(count);
        for (int32_t i = 0; i < count; ++i)
            out->at(i) = Type::FromClass(classes[i]);
        return out;
    }

    template<class T, class F>
    Ref<quorax::Array<Ref<T>>> ToArray(const dynamic_array<const MethodInfo*>& methods, F make)
    {
        Ref<quorax::Array<Ref<T>>> out = quorax::Array<Ref<T>>::New((int32_t)methods.size());
        for (size_t i = 0; i < methods.size(); ++i)
            out->at((int32_t)i) = make(methods[i]);
        return out;
    }

    // Used by the overloads that take no flags. It has no FlattenHierarchy, so a static member of
    // a base class is not found through a derived type.
    constexpr BindingFlags kDefaultLookup = BindingFlags::Instance | BindingFlags::Static | BindingFlags::Public;
}

// [SECTION] Interned type objects
const QuoraxClass* quorax::detail::TypeClass() { return ClassOf<Type>(); }

// One type object exists per class and is kept in the class record, so managed code can compare
// types by reference. A null class gives null, which FromClass passes on; lookups use that to
// answer "not found".
QuoraxObject* QuoraxClassGetTypeObject(const QuoraxClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    QuoraxGCHandle handle = __atomic_load_n(&klass->typeObject, __ATOMIC_ACQUIRE);
    if (handle != 0)
        return QuoraxGCHandleGetTarget(handle);
    Ref<Type> type = Ref<Type>::FromObject(QuoraxObjectNew(ClassOf<Type>()));
    // Both fields are set before the object is published, as another thread may use it as soon as
    // the exchange succeeds.
    type->m_Class = klass;
    type->m_ByRef = false;
    QuoraxGCHandle mine = QuoraxGCHandleNew(type.GetObject(), false);
    QuoraxGCHandle expected = 0;
    if (!__atomic_compare_exchange_n(&const_cast<QuoraxClass*>(klass)->typeObject, &expected, mine, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE))
    {
        QuoraxGCHandleFree(mine);
        return QuoraxGCHandleGetTarget(expected);
    }
    return type.GetObject();
}

// The class must be Type exactly; any other object gives null. A by-reference type gives its plain
// class.
const QuoraxClass* QuoraxClassFromTypeObject(QuoraxObject* type)
{
    if (type == nullptr || type->QuoraxGetClass() != ClassOf<Type>())
        return nullptr;
    return static_cast<Type*>(type)->Class();
}

Ref<Type> QuoraxObject::GetType() const { return Type::FromClass(QuoraxGetClass()); }

// [SECTION] System.Type
Ref<Type> Type::FromClass(const QuoraxClass* klass) { return Ref<Type>::FromObject(QuoraxClassGetTypeObject(klass)); }

Ref<Type> Type::GetType(Ref<String> typeName)
{
    if (typeName.Get() == nullptr)
        ThrowArgumentNull("typeName");
    return FromClass(ResolveTypeName(Utf8(typeName.Get())));
}

Ref<String> Type::get_Name()
{
    const char* byRef = m_ByRef ? "&" : "";
    if ((m_Class->flags & kQuoraxClassArray) != 0)
    {
        // The array name is composed with its namespace, which is then cut off. The search for the
        // dot starts at the first bracket and goes left: "System.Int32[]" becomes "Int32[]".
        core::string name;
        internal::AppendTypeName(name, m_Class);
        const size_t dot = name.rfind('.', name.find('['));
        return Text((dot == core::string::npos ? name : name.substr(dot + 1)) + byRef);
    }
    return Text(core::string(m_Class->name) + byRef);
}

Ref<String> Type::get_Namespace() { return Text(m_Class->nameSpace != nullptr ? m_Class->nameSpace : ""); }

Ref<String> Type::get_FullName()
{
    core::string name;
    internal::AppendTypeName(name, m_Class);
    if (m_ByRef)
        name += "&";
    return Text(name);
}

Ref<String> Type::get_AssemblyQualifiedName()
{
    core::string name;
    internal::AppendTypeName(name, m_Class);
    if (m_ByRef)
        name += "&";
    name += ", ";
    name += internal::ImageAssemblyName(m_Class->image);
    return Text(name);
}

Ref<String> Type::ToString() { return get_FullName(); }
Ref<Type> Type::get_BaseType() { return FromClass(m_Class->parent); }
Ref<Type> Type::get_DeclaringType() { return FromClass(m_Class->declaringClass); }
bool Type::get_IsValueType() const { return QuoraxClassIsValueType(m_Class); }
bool Type::get_IsEnum() const { return QuoraxClassIsEnum(m_Class); }
bool Type::get_IsInterface() const { return (m_Class->flags & kQuoraxClassInterface) != 0; }
bool Type::get_IsAbstract() const { return QuoraxClassIsAbstract(m_Class); }
bool Type::get_IsSealed() const { return (m_Class->flags & kQuoraxClassSealed) != 0; }
// Defined by exclusion: whatever is no interface, value type or generic parameter counts as a
// class, abstract and sealed ones included.
bool Type::get_IsClass() const
{
    return (m_Class->flags & (kQuoraxClassInterface | kQuoraxClassValueType | kQuoraxClassGenericParameter)) == 0;
}
bool Type::get_IsPrimitive() const { return (m_Class->flags & kQuoraxClassPrimitive) != 0; }
bool Type::get_IsArray() const { return (m_Class->flags & kQuoraxClassArray) != 0; }
bool Type::get_IsSerializable() const { return (QuoraxClassGetTypeAttributes(m_Class) & kQuoraxTypeSerializable) != 0; }
bool Type::get_IsGenericType() const { return (m_Class->flags & (kQuoraxClassGenericDefinition | kQuoraxClassGenericInstance)) != 0; }
bool Type::get_IsGenericTypeDefinition() const { return QuoraxClassIsGeneric(m_Class); }
bool Type::get_IsGenericParameter() const { return (m_Class->flags & kQuoraxClassGenericParameter) != 0; }

Ref<TypeArray> Type::GetGenericArguments() { return TypesOf(m_Class->genericArguments, m_Class->genericArgumentCount); }

Ref<Type> Type::GetGenericTypeDefinition()
{
    if (QuoraxClassIsGeneric(m_Class))
        return Ref<Type>(this);
    if (!QuoraxClassIsGenericInstance(m_Class))
        ThrowInvalidOperation("This operation is only valid on generic types.");
    return FromClass(m_Class->genericDefinition);
}

// Looks up an instance that the program already contains; none is created at run time. A
// combination that is not there raises an argument exception naming the definition.
Ref<Type> Type::MakeGenericType(Ref<TypeArray> typeArguments)
{
    if (typeArguments.Get() == nullptr)
        ThrowArgumentNull("typeArguments");
    if (!QuoraxClassIsGeneric(m_Class))
        ThrowInvalidOperation("This operation is only valid on generic type definitions.");
    const int32_t count = typeArguments->get_Length();
    const QuoraxClass* stackArguments[16];
    const QuoraxClass** arguments = count <= 16 ? stackArguments : static_cast<const QuoraxClass**>(alloca(sizeof(void*) * (size_t)count));
    for (int32_t i = 0; i < count; ++i)
    {
        arguments[i] = ClassOfType(typeArguments->at(i));
        if (arguments[i] == nullptr)
            ThrowArgumentNull("typeArguments");
    }
    const QuoraxClass* instance = QuoraxClassFindGenericInstance(m_Class, arguments, count);
    if (instance == nullptr)
    {
        core::string message("The program has no instance of ");
        internal::AppendTypeName(message, m_Class);
        message += " with these arguments.";
        ThrowArgument(message.c_str());
    }
    return FromClass(instance);
}

Ref<Type> Type::GetElementType()
{
    // The by-reference case comes first, so the by-reference form of an array answers the array
    // and not its element. The array flag is needed because enums fill elementClass too.
    if (m_ByRef)
        return FromClass(m_Class);
    return (m_Class->flags & kQuoraxClassArray) != 0 ? FromClass(m_Class->elementClass) : Ref<Type>();
}

// One by-reference form per class, made on first ask and kept for the process.
Ref<Type> Type::MakeByRefType()
{
    if (m_ByRef)
        ThrowInvalidOperation("A by-reference type has no by-reference form.");
    static std::mutex s_Lock;
    static std::unordered_map<const QuoraxClass*, QuoraxGCHandle> s_ByRefTypes;
    // One lock covers both the search and the insert, so two threads cannot each make an object
    // for the same class, and by-reference types can be compared by reference.
    std::lock_guard<std::mutex> lock(s_Lock);
    auto found = s_ByRefTypes.find(m_Class);
    if (found != s_ByRefTypes.end())
        return Ref<Type>::FromObject(QuoraxGCHandleGetTarget(found->second));
    Ref<Type> type = Ref<Type>::FromObject(QuoraxObjectNew(ClassOf<Type>()));
    type->m_Class = m_Class;
    type->m_ByRef = true;
    s_ByRefTypes.emplace(m_Class, QuoraxGCHandleNew(type.GetObject(), false));
    return type;
}

Ref<Type> Type::GetEnumUnderlyingType()
{
    if (!QuoraxClassIsEnum(m_Class))
        ThrowArgument("Type provided must be an Enum.");
    return FromClass(m_Class->elementClass);
}

Ref<TypeArray> Type::GetInterfaces()
{
    // Goes from the class to the root, and each interface is listed once even when a class and its
    // base both name it. The order is that of first sight, most derived first.
    dynamic_array<const QuoraxClass*> found(kMemTempAlloc);
    for (const QuoraxClass* k = m_Class; k != nullptr; k = k->parent)
        for (int32_t i = 0; i < k->interfaceCount; ++i)
        {
            const QuoraxClass* candidate = k->interfaces[i].interfaceClass;
            bool present = false;
            for (const QuoraxClass* f : found)
                present = present || f == candidate;
            if (!present)
                found.PushBack(candidate);
        }
    return TypesOf(found.data(), (int32_t)found.size());
}

Ref<Type> Type::GetNestedType(Ref<String> name)
{
    if (name.Get() == nullptr)
        ThrowArgumentNull("name");
    return FromClass(QuoraxClassGetNestedClassFromName(m_Class, Utf8(name.Get()).c_str()));
}

bool Type::IsSubclassOf(Ref<Type> other)
{
    if (other.Get() == nullptr)
        ThrowArgumentNull("c");
    const QuoraxClass* c = other->Class();
    // A type is not a subclass of itself, and an interface never counts here, even one the type
    // implements.
    return c != m_Class && (c->flags & kQuoraxClassInterface) == 0 && QuoraxClassHasParent(m_Class, c);
}

bool Type::IsAssignableFrom(Ref<Type> other)
{
    const QuoraxClass* c = ClassOfType(other);
    return c != nullptr && QuoraxClassIsAssignableFrom(m_Class, c);
}

bool Type::IsInstanceOfType(Ref<Object> object) { return QuoraxObjectIsInstance(object.GetObject(), m_Class) != nullptr; }

Ref<MethodObject> Type::GetMethod(Ref<String> name) { return GetMethod(name, kDefaultLookup); }

Ref<MethodObject> Type::GetMethod(Ref<String> name, BindingFlags flags)
{
    if (name.Get() == nullptr)
        ThrowArgumentNull("name");
    dynamic_array<const MethodInfo*> found(kMemTempAlloc);
    CollectMethods(m_Class, Utf8(name.Get()).c_str(), flags, kMethods, found);
    // Any two matches raise, even overloads that differ in their parameters; the versions of
    // GetMethod with a type list pick among those. Overrides do not count twice, since
    // CollectMethods has dropped the hidden ones.
    if (found.size() > 1)
        Throw(New<System::Reflection::AmbiguousMatchException>());
    return MethodObject::FromMethod(found.empty() ? nullptr : found[0]);
}

Ref<MethodObject> Type::GetMethod(Ref<String> name, Ref<TypeArray> types) { return GetMethod(name, kDefaultLookup, nullptr, types, nullptr); }

Ref<MethodObject> Type::GetMethod(Ref<String> name, BindingFlags flags, Ref<System::Reflection::Binder>, Ref<TypeArray> types, Ref<Object>)
{
    if (name.Get() == nullptr)
        ThrowArgumentNull("name");
    if (types.Get() == nullptr)
        ThrowArgumentNull("types");
    dynamic_array<const MethodInfo*> found(kMemTempAlloc);
    CollectMethods(m_Class, Utf8(name.Get()).c_str(), flags, kMethods, found);
    return MethodObject::FromMethod(Bind(found, types));
}

Ref<quorax::Array<Ref<MethodObject>>> Type::GetMethods() { return GetMethods(kDefaultLookup); }

Ref<quorax::Array<Ref<MethodObject>>> Type::GetMethods(BindingFlags flags)
{
    dynamic_array<const MethodInfo*> found(kMemTempAlloc);
    CollectMethods(m_Class, nullptr, flags, kMethods, found);
    return ToArray<MethodObject>(found, [](const MethodInfo* m) { return MethodObject::FromMethod(m); });
}

Ref<ConstructorInfo> Type::GetConstructor(Ref<TypeArray> types)
{
    if (types.Get() == nullptr)
        ThrowArgumentNull("types");
    dynamic_array<const MethodInfo*> found(kMemTempAlloc);
    // Looks only at public instance constructors, so a static constructor or a private one is not
    // found.
    CollectMethods(m_Class, nullptr, BindingFlags::Instance | BindingFlags::Public, kConstructors, found);
    return ConstructorInfo::FromMethod(Bind(found, types));
}

Ref<FieldInfo> Type::GetField(Ref<String> name) { return GetField(name, kDefaultLookup); }

Ref<FieldInfo> Type::GetField(Ref<String> name, BindingFlags flags)
{
    if (name.Get() == nullptr)
        ThrowArgumentNull("name");
    const core::string wanted = Utf8(name.Get());
    // Most derived first, so a field hides one of the same name further up. A field the flags rule
    // out is passed over and the search goes on to the ancestors.
    for (const QuoraxClass* k = m_Class; k != nullptr; k = k->parent)
        for (int32_t i = 0; i < k->fieldCount; ++i)
        {
            const QuoraxField& f = k->fields[i];
            if (wanted == f.name && Selected(f.flags, (f.flags & kQuoraxFieldStatic) != 0, flags, k != m_Class))
                return FieldInfo::FromField(&f);
        }
    return Ref<FieldInfo>();
}

Ref<quorax::Array<Ref<FieldInfo>>> Type::GetFields() { return GetFields(BindingFlags::Instance | BindingFlags::Static | BindingFlags::Public); }

Ref<quorax::Array<Ref<FieldInfo>>> Type::GetFields(BindingFlags flags)
{
    dynamic_array<const QuoraxField*> found(kMemTempAlloc);
    // Unlike methods, fields do not hide each other here: a base field that shares its name with a
    // derived one is listed as well.
    for (const QuoraxClass* k = m_Class; k != nullptr; k = k->parent)
        for (int32_t i = 0; i < k->fieldCount; ++i)
            if (Selected(k->fields[i].flags, (k->fields[i].flags & kQuoraxFieldStatic) != 0, flags, k != m_Class))
                found.PushBack(&k->fields[i]);
    Ref<quorax::Array<Ref<FieldInfo>>> out = quorax::Array<Ref<FieldInfo>>::New((int32_t)found.size());
    for (size_t i = 0; i < found.size(); ++i)
        out->at((int32_t)i) = FieldInfo::FromField(found[i]);
    return out;
}

namespace
{
    // The accessors of property name: get_name without parameters, set_name with one.
    bool FindAccessors(const QuoraxClass* klass, const char* name, BindingFlags flags, const MethodInfo*& getter, const MethodInfo*& setter)
    {
        // Properties are recognised by their accessors' names alone; no property table is read.
        // For "Count" the search is for get_Count and set_Count. Both results are set before
        // anything else, so callers may pass uninitialised pointers.
        getter = setter = nullptr;
        core::string getName("get_"), setName("set_");
        getName += name;
        setName += name;
        dynamic_array<const MethodInfo*> found(kMemTempAlloc);
        CollectMethods(klass, getName.c_str(), flags, kMethods, found);
        // The first match is the most derived. An accessor with more parameters, as indexers have,
        // is passed over.
        for (const MethodInfo* m : found)
            if (getter == nullptr && m->parameterCount == 0)
                getter = m;
        found.clear();
        // The flags are applied to each accessor on its own: a public getter with a private setter
        // gives, under Public, a property that can only be read.
        CollectMethods(klass, setName.c_str(), flags, kMethods, found);
        for (const MethodInfo* m : found)
            if (setter == nullptr && m->parameterCount == 1)
                setter = m;
        return getter != nullptr || setter != nullptr;
    }

    Ref<PropertyInfo> MakeProperty(const QuoraxClass* klass, const char* name, const MethodInfo* getter, const MethodInfo* setter)
    {
        return PropertyInfo::Create(klass, Text(name), getter, setter);
    }
}

Ref<PropertyInfo> Type::GetProperty(Ref<String> name) { return GetProperty(name, kDefaultLookup); }

Ref<PropertyInfo> Type::GetProperty(Ref<String> name, BindingFlags flags)
{
    if (name.Get() == nullptr)
        ThrowArgumentNull("name");
    const core::string wanted = Utf8(name.Get());
    const MethodInfo *getter, *setter;
    if (!FindAccessors(m_Class, wanted.c_str(), flags, getter, setter))
        return Ref<PropertyInfo>();
    return MakeProperty(m_Class, wanted.c_str(), getter, setter);
}

Ref<quorax::Array<Ref<PropertyInfo>>> Type::GetProperties(BindingFlags flags)
{
    dynamic_array<const MethodInfo*> found(kMemTempAlloc);
    CollectMethods(m_Class, nullptr, flags, kMethods, found);
    // The names point into the method records just past the four-character prefix, so nothing is
    // copied for them. MakeProperty turns each into a managed string.
    dynamic_array<const char*> names(kMemTempAlloc);
    for (const MethodInfo* m : found)
    {
        if ((strncmp(m->name, "get_", 4) != 0 || m->parameterCount != 0) && (strncmp(m->name, "set_", 4) != 0 || m->parameterCount != 1))
            continue;
        bool present = false;
        for (const char* n : names)
            present = present || strcmp(n, m->name + 4) == 0;
        if (!present)
            names.PushBack(m->name + 4);
    }
    Ref<quorax::Array<Ref<PropertyInfo>>> out = quorax::Array<Ref<PropertyInfo>>::New((int32_t)names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        const MethodInfo *getter, *setter;
        // The result needs no test: the name came from an accessor found under the same class and
        // flags, so at least one is found again.
        FindAccessors(m_Class, names[i], flags, getter, setter);
        out->at((int32_t)i) = MakeProperty(m_Class, names[i], getter, setter);
    }
    return out;
}

Ref<ObjectArray> Type::GetCustomAttributes(bool inherit) { return TypeAttributes(m_Class, inherit); }

Ref<ObjectArray> Type::GetCustomAttributes(Ref<Type> attributeType, bool inherit)
{
    if (attributeType.Get() == nullptr)
        ThrowArgumentNull("attributeType");
    return Filter(TypeAttributes(m_Class, inherit), attributeType->Class());
}

bool Type::IsDefined(Ref<Type> attributeType, bool inherit)
{
    if (attributeType.Get() == nullptr)
        ThrowArgumentNull("attributeType");
    // Answers from the attribute records without creating the attribute objects. Without inherit
    // the loop ends after the class itself.
    for (const QuoraxClass* k = m_Class; k != nullptr; k = inherit ? k->parent : nullptr)
        for (int32_t i = 0; i < k->attributeCount; ++i)
        {
            const QuoraxClass* a = k->attributes[i].klass();
            if (!QuoraxClassHasParent(a, attributeType->Class()))
                continue;
            bool allowMultiple, inherited;
            Usage(a, allowMultiple, inherited);
            // An attribute found on an ancestor counts only when its usage lets it be inherited;
            // one on the class itself always counts.
            if (k == m_Class || inherited)
                return true;
        }
    return false;
}

Ref<Object> Type::InvokeMember(Ref<String> name, BindingFlags flags, Ref<System::Reflection::Binder>, Ref<Object> target,
                               Ref<ObjectArray> args)
{
    if (name.Get() == nullptr)
        ThrowArgumentNull("name");
    if (!Has(flags, BindingFlags::InvokeMethod))
        ThrowArgument("Only method invocation (BindingFlags.InvokeMethod) is supported.");
    // Flags that leave out access or staticness get defaults here, as Selected would otherwise
    // reject every method. InvokeMethod alone thus means public, instance and static.
    if (!Has(flags, BindingFlags::Public | BindingFlags::NonPublic))
        flags = flags | BindingFlags::Public;
    if (!Has(flags, BindingFlags::Instance | BindingFlags::Static))
        flags = flags | BindingFlags::Instance | BindingFlags::Static;
    const core::string wanted = Utf8(name.Get());
    dynamic_array<const MethodInfo*> found(kMemTempAlloc);
    CollectMethods(m_Class, wanted.c_str(), flags, kMethods, found);
    const int32_t count = args.Get() != nullptr ? args->get_Length() : 0;
    // The methods whose parameters take these arguments (null takes any reference or value).
    const MethodInfo* chosen = nullptr;
    // Starts below zero so that a candidate with no exact match still becomes the first choice.
    int exactness = -1;
    bool ambiguous = false;
    for (const MethodInfo* m : found)
    {
        if (m->parameterCount != count || (m->flags & kQuoraxMethodGenericDefinition) != 0)
            continue;
        // Without a target an instance method cannot run, so it must not compete with a static one
        // of the same name.
        if ((m->flags & kQuoraxMethodStatic) == 0 && target.Get() == nullptr)
            continue;
        bool ok = true;
        int exact = 0;
        for (int32_t i = 0; i < count && ok; ++i)
        {
            QuoraxObject* a = args->at(i).GetObject();
            // A null argument neither rules a method out nor counts as exact. For a value type
            // parameter BoxFor later makes it zero.
            if (a == nullptr)
                continue;
            const QuoraxClass* p = m->parameters[i].klass();
            ok = Accepts(p, a->QuoraxGetClass());
            exact += p == a->QuoraxGetClass() ? 1 : 0;
        }
        if (!ok)
            continue;
        // More positions of exactly the argument's class win: for one int argument, M(int) scores
        // 1 and M(long) 0. A tie is only noted, because a later candidate may still score higher
        // and clear it.
        if (exact > exactness)
            chosen = m, exactness = exact, ambiguous = false;
        else if (exact == exactness)
            ambiguous = true;
    }
    if (chosen == nullptr)
    {
        core::string message("Method '");
        internal::AppendTypeName(message, m_Class);
        message += '.';
        message += wanted;
        message += "' not found.";
        ThrowMissingMethod(message.c_str());
    }
    // Tested after the whole scan, so it concerns only ties at the highest score.
    if (ambiguous)
        Throw(New<System::Reflection::AmbiguousMatchException>());
    return InvokeRecord(chosen, (chosen->flags & kQuoraxMethodStatic) != 0 ? Ref<Object>() : target, args);
}

// [SECTION] Members
Ref<String> MemberInfo::get_Name() { return Ref<String>(); }
Ref<Type> MemberInfo::get_DeclaringType() { return Ref<Type>(); }
// An empty array and not null, because Filter walks the result without a test.
Ref<ObjectArray> MemberInfo::GetCustomAttributes(bool) { return ObjectArray::New(0); }

Ref<ObjectArray> MemberInfo::GetCustomAttributes(Ref<Type> attributeType, bool inherit)
{
    if (attributeType.Get() == nullptr)
        ThrowArgumentNull("attributeType");
    return Filter(GetCustomAttributes(inherit), attributeType->Class());
}

bool MemberInfo::IsDefined(Ref<Type> attributeType, bool inherit)
{
    if (attributeType.Get() == nullptr)
        ThrowArgumentNull("attributeType");
    return Filter(GetCustomAttributes(inherit), attributeType->Class())->get_Length() != 0;
}

Ref<String> MethodBase::get_Name() { return Text(m_Method->name); }
Ref<Type> MethodBase::get_DeclaringType() { return Type::FromClass(m_Method->klass); }

Ref<ObjectArray> MethodBase::GetCustomAttributes(bool)
{
    return NewAttributes(m_Method->customAttributes, m_Method->customAttributeCount);
}

Ref<quorax::Array<Ref<ParameterInfo>>> MethodBase::GetParameters()
{
    Ref<quorax::Array<Ref<ParameterInfo>>> out = quorax::Array<Ref<ParameterInfo>>::New(m_Method->parameterCount);
    for (int32_t i = 0; i < m_Method->parameterCount; ++i)
    {
        Ref<ParameterInfo> p = New<ParameterInfo>();
        // The parameter object holds its method and position and reads its type and by-reference
        // state from the method record when asked. The reference also keeps the method object
        // alive.
        p->m_Member = Ref<MethodBase>(this);
        p->m_Position = i;
        out->at(i) = p;
    }
    return out;
}

// Staticness comes from the record's flags, as do the constructor and generic marks, while access,
// virtual and abstract come from the attribute word. Each constant must be tested on its own word.
bool MethodBase::get_IsStatic() const { return (m_Method->flags & kQuoraxMethodStatic) != 0; }
bool MethodBase::get_IsPublic() const { return IsPublic(QuoraxMethodGetAttributes(m_Method)); }
bool MethodBase::get_IsPrivate() const { return (QuoraxMethodGetAttributes(m_Method) & 7u) == 1u; }
bool MethodBase::get_IsVirtual() const { return (QuoraxMethodGetAttributes(m_Method) & kQuoraxMethodVirtual) != 0; }
bool MethodBase::get_IsAbstract() const { return (QuoraxMethodGetAttributes(m_Method) & kQuoraxMethodAbstract) != 0; }
bool MethodBase::get_IsConstructor() const { return (m_Method->flags & kQuoraxMethodConstructor) != 0; }
bool MethodBase::get_IsGenericMethod() const
{
    return (m_Method->flags & (kQuoraxMethodGenericDefinition | kQuoraxMethodGenericInstance)) != 0;
}
bool MethodBase::get_IsGenericMethodDefinition() const { return (m_Method->flags & kQuoraxMethodGenericDefinition) != 0; }

Ref<Object> MethodBase::Invoke(Ref<Object> target, Ref<ObjectArray> parameters)
{
    // Without a target a constructor creates its object: ConstructorInfo::Invoke allocates and
    // returns it. With a target the constructor runs on the object given, as any method would.
    if ((m_Method->flags & kQuoraxMethodConstructor) != 0 && target.Get() == nullptr)
        return Cast<ConstructorInfo>(Ref<MethodBase>(this))->Invoke(parameters);
    return InvokeRecord(m_Method, target, parameters);
}

// Lookups make a new object each time, so two objects for one method are equal when they share the
// record.
bool MethodBase::Equals(Ref<Object> other)
{
    Ref<MethodBase> m = As<MethodBase>(other);
    return m.Get() != nullptr && m->m_Method == m_Method;
}

// Built from the same pointer that Equals compares, so equal objects hash alike. The shift drops
// low bits, which alignment leaves much the same from record to record.
int32_t MethodBase::GetHashCode() { return (int32_t)(reinterpret_cast<uintptr_t>(m_Method) >> 4); }

Ref<MethodObject> MethodObject::FromMethod(const ::MethodInfo* method)
{
    if (method == nullptr)
        return Ref<MethodObject>();
    Ref<MethodObject> m = New<MethodObject>();
    m->m_Method = method;
    return m;
}

Ref<Type> MethodObject::get_ReturnType() { return Type::FromClass(QuoraxMethodGetReturnClass(m_Method)); }
Ref<TypeArray> MethodObject::GetGenericArguments() { return TypesOf(m_Method->genericArguments, m_Method->genericArgumentCount); }

Ref<MethodObject> MethodObject::GetGenericMethodDefinition()
{
    if ((m_Method->flags & kQuoraxMethodGenericDefinition) != 0)
        return Ref<MethodObject>(this);
    if (m_Method->genericDefinition == nullptr)
        ThrowInvalidOperation("The method is not generic.");
    return FromMethod(m_Method->genericDefinition);
}

// Gives the simple names of the classes, without namespaces, and marks by-reference parameters:
// "Int32 Find(String, Int32&)".
Ref<String> MethodObject::ToString()
{
    core::string text;
    const QuoraxClass* result = QuoraxMethodGetReturnClass(m_Method);
    text += result != nullptr ? result->name : "Void";
    text += ' ';
    text += m_Method->name;
    text += '(';
    for (int32_t i = 0; i < m_Method->parameterCount; ++i)
    {
        if (i != 0)
            text += ", ";
        text += m_Method->parameters[i].klass()->name;
        if ((m_Method->parameters[i].flags & kQuoraxParameterByRef) != 0)
            text += '&';
    }
    text += ')';
    return Text(text);
}

bool MethodObject::op_Equality(Ref<MethodObject> a, Ref<MethodObject> b)
{
    // Two nulls are equal and a null differs from any object; only after that are the records
    // read.
    if (a.Get() == nullptr || b.Get() == nullptr)
        return a.Get() == b.Get();
    return a->Method() == b->Method();
}

Ref<ConstructorInfo> ConstructorInfo::FromMethod(const ::MethodInfo* method)
{
    if (method == nullptr)
        return Ref<ConstructorInfo>();
    Ref<ConstructorInfo> c = New<ConstructorInfo>();
    c->m_Method = method;
    return c;
}

Ref<Object> ConstructorInfo::Invoke(Ref<ObjectArray> parameters)
{
    // The object is allocated first and the constructor then runs on it as its target;
    // InvokeRecord's own result is ignored. If the constructor raises, the caller gets
    // TargetInvocationException and no object.
    Ref<Object> object = Ref<Object>::FromObject(QuoraxObjectNew(m_Method->klass));
    InvokeRecord(m_Method, object, parameters);
    return object;
}

// Gives the plain class for a by-reference parameter too; get_IsByRef carries that part.
Ref<Type> ParameterInfo::get_ParameterType() { return Type::FromClass(m_Member->Method()->parameters[m_Position].klass()); }
bool ParameterInfo::get_IsByRef() const { return (m_Member->Method()->parameters[m_Position].flags & kQuoraxParameterByRef) != 0; }

Ref<FieldInfo> FieldInfo::FromField(const QuoraxField* field)
{
    if (field == nullptr)
        return Ref<FieldInfo>();
    Ref<FieldInfo> f = New<FieldInfo>();
    f->m_Field = field;
    return f;
}

Ref<String> FieldInfo::get_Name() { return Text(m_Field->name); }
Ref<Type> FieldInfo::get_DeclaringType() { return Type::FromClass(m_Field->parent); }
Ref<ObjectArray> FieldInfo::GetCustomAttributes(bool) { return NewAttributes(m_Field->attributes, m_Field->attributeCount); }
Ref<Type> FieldInfo::get_FieldType() { return Type::FromClass(m_Field->type()); }
int32_t FieldInfo::get_Attributes() const { return (int32_t)m_Field->flags; }
bool FieldInfo::get_IsStatic() const { return (m_Field->flags & kQuoraxFieldStatic) != 0; }
bool FieldInfo::get_IsPublic() const { return IsPublic(m_Field->flags); }
bool FieldInfo::get_IsPrivate() const { return (m_Field->flags & 7u) == 1u; }
bool FieldInfo::get_IsInitOnly() const { return (m_Field->flags & kQuoraxFieldInitOnly) != 0; }
bool FieldInfo::get_IsLiteral() const { return (m_Field->flags & kQuoraxFieldLiteral) != 0; }
bool FieldInfo::get_IsNotSerialized() const { return (m_Field->flags & kQuoraxFieldNotSerialized) != 0; }

namespace
{
    void* FieldAddress(const QuoraxField* f, const Ref<Object>& target)
    {
        if ((f->flags & kQuoraxFieldStatic) != 0)
        {
            // The class is initialised before the address is used, so a read does not come before
            // its static initialisers and a write is not overwritten by them.
            QuoraxClassInit(f->parent);
            return f->staticAddress;
        }
        QuoraxObject* object = target.GetObject();
        if (object == nullptr)
            Throw(New<System::Reflection::TargetException>(Text("Non-static field requires a target.")));
        // The offset is only meaningful in an object of the declaring class, so this test must
        // come before the address is formed.
        if (QuoraxObjectIsInstance(object, f->parent) == nullptr)
            ThrowArgument("Field is not defined on the target object's type.");
        return reinterpret_cast<char*>(object) + f->offset;
    }
}

Ref<Object> FieldInfo::GetValue(Ref<Object> target)
{
    void* address = FieldAddress(m_Field, target);
    const QuoraxClass* type = m_Field->type();
    // A value type is boxed into a copy, so changes to the box do not reach the field. A reference
    // type's slot holds the object pointer, which is returned as it is.
    if ((type->flags & kQuoraxClassValueType) != 0)
        return Ref<Object>::FromObject(QuoraxValueBox(type, address));
    return Ref<Object>::FromObject(*static_cast<QuoraxObject**>(address));
}

bool FieldInfo::Equals(Ref<Object> other)
{
    Ref<FieldInfo> f = As<FieldInfo>(other);
    return f.Get() != nullptr && f->m_Field == m_Field;
}

int32_t FieldInfo::GetHashCode() { return (int32_t)(reinterpret_cast<uintptr_t>(m_Field) >> 4); }

void FieldInfo::SetValue(Ref<Object> target, Ref<Object> value)
{
    // Constants are refused before FieldAddress, so no class is initialised for a write that
    // cannot happen.
    if ((m_Field->flags & kQuoraxFieldLiteral) != 0)
        Throw(New<System::FieldAccessException>(Text("Cannot set a constant field.")));
    void* address = FieldAddress(m_Field, target);
    const QuoraxClass* type = m_Field->type();
    if ((type->flags & kQuoraxClassValueType) != 0)
    {
        // No fresh box is needed, as its bytes are only copied out. BoxFor also supplies the
        // conversions: null stores zero, and an int box given to a long field is widened first, so
        // valueSize bytes are there to copy.
        Ref<Object> box = BoxFor(value, type, false);
        memcpy(address, reinterpret_cast<char*>(box.GetObject()) + 16, type->valueSize);
        return;
    }
    if (value.Get() != nullptr && QuoraxObjectIsInstance(value.GetObject(), type) == nullptr)
        ThrowCannotConvert(value->QuoraxGetClass(), type);
    *static_cast<QuoraxObject**>(address) = value.GetObject();
}

// At least one accessor must be given, since get_DeclaringType and get_PropertyType fall back to
// the setter without testing it. FindAccessors reports whether that holds.
Ref<PropertyInfo> PropertyInfo::Create(const QuoraxClass* klass, Ref<String> name, const ::MethodInfo* getter, const ::MethodInfo* setter)
{
    Ref<PropertyInfo> p = New<PropertyInfo>();
    p->m_Name = name;
    p->m_Getter = getter;
    p->m_Setter = setter;
    p->m_Class = klass;
    return p;
}

Ref<Type> PropertyInfo::get_DeclaringType()
{
    // The accessor's class, not the one the search began at, so an inherited property names its
    // base.
    return Type::FromClass(m_Getter != nullptr ? m_Getter->klass : m_Setter->klass);
}

Ref<Type> PropertyInfo::get_PropertyType()
{
    // A property without a getter takes its type from the setter's one parameter.
    return Type::FromClass(m_Getter != nullptr ? QuoraxMethodGetReturnClass(m_Getter) : m_Setter->parameters[0].klass());
}

Ref<MethodObject> PropertyInfo::GetGetMethod() { return MethodObject::FromMethod(m_Getter); }
Ref<MethodObject> PropertyInfo::GetSetMethod() { return MethodObject::FromMethod(m_Setter); }

Ref<Object> PropertyInfo::GetValue(Ref<Object> target, Ref<ObjectArray> index)
{
    if (m_Getter == nullptr)
        ThrowArgument("Property get method not found.");
    // FindAccessors takes no indexed accessors, so an index with elements can never fit.
    if (index.Get() != nullptr && index->get_Length() != 0)
        Throw(New<System::Reflection::TargetParameterCountException>());
    return InvokeRecord(m_Getter, target, nullptr);
}

void PropertyInfo::SetValue(Ref<Object> target, Ref<Object> value) { SetValue(target, value, nullptr); }

void PropertyInfo::SetValue(Ref<Object> target, Ref<Object> value, Ref<ObjectArray> index)
{
    if (m_Setter == nullptr)
        ThrowArgument("Property set method not found.");
    if (index.Get() != nullptr && index->get_Length() != 0)
        Throw(New<System::Reflection::TargetParameterCountException>());
    // The value goes through InvokeRecord's argument rules like any other: it widens, null becomes
    // zero for a value type, and what the setter raises arrives wrapped.
    Ref<ObjectArray> args = ObjectArray::New(1);
    args->at(0) = value;
    InvokeRecord(m_Setter, target, args);
}

// [SECTION] Exceptions and attributes
namespace System::Reflection
{
    TargetInvocationException::TargetInvocationException(Ref<Exception> innerException)
        : ApplicationException(Text("Exception has been thrown by the target of an invocation."), innerException)
    {
        set_HResult((int32_t)0x80131604u);
    }
    TargetInvocationException::TargetInvocationException(Ref<String> message, Ref<Exception> innerException)
        : ApplicationException(message, innerException)
    {
        set_HResult((int32_t)0x80131604u);
    }
    TargetException::TargetException() : ApplicationException() { set_HResult((int32_t)0x80131603u); }
    TargetException::TargetException(Ref<String> message) : ApplicationException(message) { set_HResult((int32_t)0x80131603u); }
    TargetParameterCountException::TargetParameterCountException() : ApplicationException(Text("Parameter count mismatch."))
    {
        set_HResult((int32_t)0x80138002u);
    }
    TargetParameterCountException::TargetParameterCountException(Ref<String> message) : ApplicationException(message)
    {
        set_HResult((int32_t)0x80138002u);
    }
    // Derives from SystemException, unlike the other three, so a handler for ApplicationException
    // does not take it.
    AmbiguousMatchException::AmbiguousMatchException() : SystemException(Text("Ambiguous match found."))
    {
        set_HResult((int32_t)0x8000211Du);
    }
    AmbiguousMatchException::AmbiguousMatchException(Ref<String> message) : SystemException(message) { set_HResult((int32_t)0x8000211Du); }
}

// Usage has the same defaults written out, since it reads the registered arguments and not this
// object; the two must agree.
System::AttributeUsageAttribute::AttributeUsageAttribute(AttributeTargets validOn) : m_ValidOn(validOn), m_AllowMultiple(false), m_Inherited(true) {}
System::AttributeUsageAttribute::AttributeUsageAttribute(AttributeTargets validOn, bool allowMultiple, bool inherited)
    : m_ValidOn(validOn), m_AllowMultiple(allowMultiple), m_Inherited(inherited)
{
}
