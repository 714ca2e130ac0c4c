/*
 * Compares navigation records, builds the default one and registers the type and its serialized
 * fields. The boxed Equals checks the class and then hands over to the typed one, so both give the
 * same answer for the same pair. The conversion to native code has no result: it always throws.
 */
#include "Managed/UI/Widgets/Navigation.h"

#include "Managed/Api/Core/Marshalling.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace MorvaEngine::UI
{
    Navigation Navigation::get_defaultNavigation()
    {
        // The braces clear the record, which would leave the mode at None (0), so Automatic has to
        // be set explicitly.
        Navigation n{};
        n.m_Mode = Mode::Automatic;
        return n;
    }

    bool Navigation::Equals(const Navigation& other) const
    {
        // The targets count in every mode: two Automatic records with different stored targets are
        // unequal, although only Explicit uses them. Equal records share a mode and therefore a
        // hash code.
        return m_Mode == other.m_Mode && Object::CompareObjects(m_SelectOnUp, other.m_SelectOnUp) &&
               Object::CompareObjects(m_SelectOnDown, other.m_SelectOnDown) && Object::CompareObjects(m_SelectOnLeft, other.m_SelectOnLeft) &&
               Object::CompareObjects(m_SelectOnRight, other.m_SelectOnRight);
    }

    bool Navigation::Equals(Ref<System::Object> other) const
    {
        QuoraxObject* object = other.GetObject();
        // Null and foreign classes are turned away before Unbox, which needs a boxed Navigation.
        if (object == nullptr || object->QuoraxGetClass() != ClassOf<Navigation>())
            return false;
        return Equals(Unbox<Navigation>(other));
    }
}

namespace MorvaEngine::Marshalling
{
    // Names the first of the four reference fields; one is enough to rule out the conversion.
    void NavigationToNative(const UI::Navigation&) { ThrowCannotMarshalField("m_SelectOnUp", "Navigation", FieldKind::Reference); }
}

QUORAX_REGISTER_TYPE(MorvaEngine::UI::Navigation::Mode, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER(MorvaEngine::UI::Navigation, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    // The former name lets data saved under "mode" still load into this field; the targets below
    // do the same.
    QUORAX_FIELD(m_Mode, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "mode"));
    QUORAX_FIELD(m_SelectOnUp, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "selectOnUp"));
    QUORAX_FIELD(m_SelectOnDown, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "selectOnDown"));
    QUORAX_FIELD(m_SelectOnLeft, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "selectOnLeft"));
    QUORAX_FIELD(m_SelectOnRight, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "selectOnRight"));
    QUORAX_METHOD(get_mode);
    QUORAX_METHOD(set_mode);
    QUORAX_METHOD(get_selectOnUp);
    QUORAX_METHOD(set_selectOnUp);
    QUORAX_METHOD(get_selectOnDown);
    QUORAX_METHOD(set_selectOnDown);
    QUORAX_METHOD(get_selectOnLeft);
    QUORAX_METHOD(set_selectOnLeft);
    QUORAX_METHOD(get_selectOnRight);
    QUORAX_METHOD(set_selectOnRight);
    QUORAX_METHOD(get_defaultNavigation);
    // Equals has two overloads, so the signature picks the boxed one.
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(GetHashCode);
    QUORAX_NESTED(MorvaEngine::UI::Navigation::Mode);
}
