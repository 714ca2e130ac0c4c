#pragma once
// [SECTION] Dictionary marshalling for the notifications' user information: platform value
// trees to managed collections and back. A value of a kind neither side can carry raises
// "Invalid key/value type." as a MorvaEngine.MorvaException into the managed caller; the
// partly built result is dropped. Main thread, with the thread attached to the runtime.

struct QuoraxObject;
namespace host { class PropertyList; }

// A platform dictionary as a new managed Hashtable (string keys; values by ObjectToManaged,
// entries whose value converts to null left out).
QuoraxObject* DictionaryToManaged(const host::PropertyList& dictionary);
// Dictionaries give Hashtables, arrays and data ArrayLists (data as boxed bytes), strings
// strings, dates DateTimes (UTC), numbers encoded 'c', 'd', 'f', 'i', 'q' a boxed Boolean,
// Double, Single, Int32, Int64; other number encodings give null.
QuoraxObject* ObjectToManaged(const host::PropertyList& value);

// A managed IDictionary (string keys only; null values skipped) as a platform dictionary.
host::PropertyList DictionaryFromManaged(QuoraxObject* dictionary);
// IDictionary, IList (a non-empty list of bytes gives data), String, DateTime, Int32, Int64,
// Single, Double and Boolean; null gives the null value.
host::PropertyList ObjectFromManaged(QuoraxObject* value);
