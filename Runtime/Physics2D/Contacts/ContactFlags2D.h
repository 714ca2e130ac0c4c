#pragma once
// [SECTION] The disabled-by-effector mark of a library contact: a flag bit (0x40) beside
// the library's own (which end at 0x20), kept until the contact ends. An effector sets it
// to keep a contact off for its whole life; the listener clears it when the contact ends.

#include <stdint.h>

#include <box2d/b2_contact.h>

enum : uint32_t
{
    kContactDisabledByEffector = 0x40,
};

// The library keeps the flag word protected; a pointer to the member reaches it.
struct ContactFlagAccess2D : b2Contact
{
    static uint32 b2Contact::*FlagWord() { return &ContactFlagAccess2D::m_flags; }
};

inline bool IsContactDisabledByEffector(const b2Contact& contact)
{
    return (contact.*ContactFlagAccess2D::FlagWord() & kContactDisabledByEffector) != 0;
}

inline void SetContactDisabledByEffector(b2Contact& contact, bool disabled)
{
    uint32& flags = contact.*ContactFlagAccess2D::FlagWord();
    flags = disabled ? (flags | kContactDisabledByEffector) : (flags & ~(uint32)kContactDisabledByEffector);
}
