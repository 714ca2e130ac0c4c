#!/usr/bin/env python3
# Writes the message records of "GamePack" from their declarative list and the assembly's
# data file:
#   PackClasses.h        the class declarations (QUORAX_CLASS, fields in order, constructors)
#   PackClasses.cpp      the constructors and the QUORAX_REGISTER blocks
#   PackMemberNames.h    a plain header of member names per class (for the loopback server)
#   PackClassList.inc    PACK_CLASS(Name) per class (the message registry)
#   PackData.inc         the data tables (option table, level thresholds, code texts ...)
# Usage: PackGen.py <PackClasses.txt> <PackData.json> <output folder>
#
# The list: "class Name [: Base]", then one line per field "type Name [= default]", and
#   ctor A B     a constructor taking fields A and B (after the defaults)
#   init Name    a hand-written method called at the end of the parameterless constructor
#   decl text    a hand-written member declared in the class, as written
#   reg text     a registration line for a hand-written member
#   dump         the class writes its own text dump (ToString, by hand)
#   cctor        the class has a static constructor (StaticConstructor, by hand)
# Types: int32 int64 double bool string DateTime object, T[] (arrays of those or records),
# List<T>, and record names. Defaults: a number, true/false, "new", "new[N] V" (an int32
# array of N entries V) and "data NAME" (an array from the data file).
import json
import os
import re
import sys

PRIMITIVES = {
    "int32": "int32_t", "int64": "int64_t", "double": "double", "bool": "bool",
    "string": "Ref<System::String>", "DateTime": "System::DateTime", "object": "Ref<System::Object>",
}
ELEMENTS = {"int32": "int32_t", "int64": "int64_t", "double": "double", "bool": "bool",
            "string": "Ref<System::String>", "object": "Ref<System::Object>"}


def fail(line_no, message):
    sys.exit("PackClasses.txt:%d: %s" % (line_no, message))


def cxx_type(t, classes, line_no):
    if t in PRIMITIVES:
        return PRIMITIVES[t]
    m = re.fullmatch(r"List<(\w+)>", t)
    if m:
        return "Ref<System::Collections::Generic::List<%s>>" % element_type(m.group(1), classes, line_no)
    if t.endswith("[]"):
        return "Ref<Array<%s>>" % element_type(t[:-2], classes, line_no)
    if t in classes:
        return "Ref<::game::%s>" % t
    fail(line_no, "unknown type '%s'" % t)


def element_type(t, classes, line_no):
    if t in ELEMENTS:
        return ELEMENTS[t]
    if t in classes:
        return "Ref<::game::%s>" % t
    fail(line_no, "unknown element type '%s'" % t)


def parse_classes(path):
    classes = {}
    order = []
    current = None
    names = set()
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    # First pass: class names, so fields may name classes declared later.
    for line in lines:
        m = re.match(r"class\s+(\w+)", line)
        if m:
            names.add(m.group(1))
    for no, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].rstrip() if not raw.lstrip().startswith(("decl", "reg")) else raw.rstrip()
        if not line.strip():
            continue
        if not line.startswith(" "):
            m = re.fullmatch(r"class\s+(\w+)(?:\s*:\s*(\w+))?", line)
            if not m:
                fail(no, "expected 'class Name [: Base]'")
            name, base = m.group(1), m.group(2)
            if name in classes:
                fail(no, "class '%s' declared twice" % name)
            if base is not None and base not in classes:
                fail(no, "base '%s' must be declared before '%s'" % (base, name))
            current = {"name": name, "base": base, "fields": [], "ctors": [], "inits": [], "decls": [], "regs": []}
            classes[name] = current
            order.append(current)
            continue
        if current is None:
            fail(no, "a member outside a class")
        words = line.split()
        key = words[0]
        if key == "ctor":
            current["ctors"].append((words[1:], no))
        elif key == "cctor":
            current["cctor"] = True
        elif key == "dump":
            current["decls"].append("Ref<System::String> ToString() override;")
        elif key == "init":
            current["inits"].append(words[1])
        elif key == "decl":
            current["decls"].append(line.strip()[5:])
        elif key == "reg":
            current["regs"].append(line.strip()[4:])
        else:
            m = re.fullmatch(r"\s*(\S+)\s+(\w+)(?:\s*=\s*(.+))?", line)
            if not m:
                fail(no, "expected 'type Name [= default]'")
            t, fname, default = m.group(1), m.group(2), m.group(3)
            if any(x["name"] == fname for x in all_fields(current, classes)):
                fail(no, "field '%s' declared twice in '%s' or its bases" % (fname, current["name"]))
            current["fields"].append({"type": t, "name": fname, "default": default, "line": no})
    for c in order:
        for fld in c["fields"]:
            fld["cxx"] = cxx_type(fld["type"], names, fld["line"])
        for args, no in c["ctors"]:
            for a in args:
                if not any(x["name"] == a for x in all_fields(c, classes)):
                    fail(no, "constructor argument '%s' is no field of '%s'" % (a, c["name"]))
    return order, classes


def all_fields(c, classes):
    chain = []
    while c is not None:
        chain.insert(0, c)
        c = classes.get(c["base"]) if c["base"] else None
    return [f for k in chain for f in k["fields"]]


def default_code(fld, data_arrays):
    d = fld["default"]
    if d is None:
        return None
    n = fld["name"]
    if d == "new":
        inner = fld["cxx"][4:-1]  # Ref<...>
        return "%s = New<%s>();" % (n, inner)
    m = re.fullmatch(r"new\[(\d+)\]\s+(-?\d+)", d)
    if m:
        return "%s = Array<int32_t>::New(%s);\n        for (int32_t i = 0; i < %s; ++i)\n            %s->data()[i] = %s;" % (
            n, m.group(1), m.group(1), n, m.group(2))
    m = re.fullmatch(r"data\s+(\w+)", d)
    if m:
        if m.group(1) not in data_arrays:
            sys.exit("PackClasses.txt:%d: no data array '%s'" % (fld["line"], m.group(1)))
        return "%s = packdata::Make%s();" % (n, m.group(1))
    return "%s = %s;" % (n, d)


def ctor_param(fld):
    return "%s %s" % (fld["cxx"], "a" + fld["name"])


def write_header(order, out):
    lines = ["#pragma once",
             "// Generated by Tools/PackGen from Game/Session/Pack/Data/PackClasses.txt; do not edit.",
             "// The message records of \"GamePack\": public fields in declaration order, a",
             "// parameterless constructor setting the listed defaults.",
             "",
             "#include \"Game/GameImages.h\"",
             "#include \"Platform/ClassLibrary/Collections/List.h\"",
             "#include \"Platform/ClassLibrary/DateTime.h\"",
             "",
             "namespace game",
             "{"]
    for c in order:
        lines.append("    class %s;" % c["name"])
    lines.append("")
    for c in order:
        base = c["base"] or "System::Object"
        lines.append("    class %s : public %s" % (c["name"], base))
        lines.append("    {")
        lines.append("        QUORAX_CLASS(%s, \"\", \"%s\", %s)" % (c["name"], c["name"], base))
        if c.get("cctor"):
            lines.append("        QUORAX_CCTOR(%s)  // StaticConstructor, by hand" % c["name"])
        lines.append("")
        lines.append("    public:")
        lines.append("        %s();" % c["name"])
        for args, _ in c["ctors"]:
            lines.append("        %s%s(%s);" % ("explicit " if len(args) == 1 else "", c["name"],
                                               ", ".join(ctor_param(field_named(c, a)) for a in args)))
        for d in c["decls"]:
            lines.append("        " + d)
        if c["fields"]:
            lines.append("")
            lines.append("    public:")
        for fld in c["fields"]:
            lines.append("        %s %s;" % (fld["cxx"], fld["name"]))
        lines.append("    };")
        lines.append("")
    lines.append("}")
    write(out, "PackClasses.h", lines)


CLASSES_BY_NAME = {}


def field_named(c, name):
    for f in all_fields(c, CLASSES_BY_NAME):
        if f["name"] == name:
            return f
    raise KeyError(name)


def write_source(order, data_arrays, out):
    lines = ["// Generated by Tools/PackGen from Game/Session/Pack/Data/PackClasses.txt; do not edit.",
             "#include \"PackClasses.h\"",
             "",
             "#include \"Game/Session/Pack/PackDataTables.h\"",
             "",
             "namespace game",
             "{"]
    for c in order:
        body = [x for x in (default_code(f, data_arrays) for f in c["fields"]) if x]
        body += ["%s();" % i for i in c["inits"]]
        lines.append("    %s::%s()" % (c["name"], c["name"]))
        lines.append("    {")
        for b in body:
            lines.append("        " + b)
        lines.append("    }")
        for args, _ in c["ctors"]:
            lines.append("    %s::%s(%s) : %s()" % (c["name"], c["name"],
                                                  ", ".join(ctor_param(field_named(c, a)) for a in args), c["name"]))
            lines.append("    {")
            for a in args:
                lines.append("        %s = a%s;" % (a, a))
            lines.append("    }")
        lines.append("")
    lines.append("}")
    lines.append("")
    for c in order:
        lines.append("QUORAX_REGISTER(game::%s, game::kPackImage)" % c["name"])
        lines.append("{")
        for f in c["fields"]:
            lines.append("    QUORAX_FIELD(%s);" % f["name"])
        lines.append("    QUORAX_CONSTRUCTOR();")
        for args, _ in c["ctors"]:
            lines.append("    QUORAX_CONSTRUCTOR(%s);" % ", ".join(field_named(c, a)["cxx"] for a in args))
        for r in c["regs"]:
            lines.append("    " + r)
        lines.append("}")
        lines.append("")
    write(out, "PackClasses.cpp", lines)


def write_names(order, out):
    lines = ["#pragma once",
             "// Generated by Tools/PackGen from Game/Session/Pack/Data/PackClasses.txt; do not edit.",
             "// The JSON member names of the message records, one namespace per class (base class",
             "// members included, in order), for code outside the managed runtime.",
             "",
             "namespace packnames",
             "{"]
    for c in order:
        fields = all_fields(c, CLASSES_BY_NAME)
        lines.append("    namespace %s" % c["name"])
        lines.append("    {")
        for f in fields:
            lines.append("        inline constexpr const char %s[] = \"%s\";" % (f["name"], f["name"]))
        lines.append("        inline constexpr const char* const kMembers[] = {%s};" % (
            ", ".join(f["name"] for f in fields) if fields else "nullptr"))
        lines.append("        inline constexpr int kMemberCount = %d;" % len(fields))
        lines.append("    }")
    lines.append("}")
    write(out, "PackMemberNames.h", lines)


def write_list(order, out):
    lines = ["// Generated by Tools/PackGen from Game/Session/Pack/Data/PackClasses.txt; do not edit.",
             "// PACK_CLASS(Name) for every message record, in list order."]
    lines += ["PACK_CLASS(%s)" % c["name"] for c in order]
    write(out, "PackClassList.inc", lines)


def cstr(text):
    return "u\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\""


def check_data(data):
    rows = data["optionRows"]
    lengths = [1, 1, 11, 11, 12, 14, 8, 13, 1, 11, 11, 16, 9, 10, 16, 17, 13, 14, 18, 9, 2, 1, 17, 9, 17, 7, 10, 14, 8,
               4, 12, 5, 1, 1]
    fixed = {0: [110100], 1: [120100], 8: [310100], 20: [460100, 460200], 21: [500100], 32: [820000], 33: [810000]}
    if len(rows) != len(lengths):
        sys.exit("PackData.json: %d option rows, not %d" % (len(rows), len(lengths)))
    for r, (row, n) in enumerate(zip(rows, lengths)):
        if len(row["options"]) != n:
            sys.exit("PackData.json: option row %d has %d entries, not %d" % (r, len(row["options"]), n))
        ids = [o[0] for o in row["options"]]
        if any(not (100000 <= i <= 999999) for i in ids):
            sys.exit("PackData.json: option row %d holds an id that is not six digits" % r)
        if r in fixed and ids != fixed[r]:
            sys.exit("PackData.json: option row %d must hold the ids %s" % (r, fixed[r]))
        # Titles: a single-option row is titled by its option, row 6 by its second.
        title = row.get("title")
        if n == 1 or r == 6:
            expected = row["options"][1 if r == 6 else 0][1]
            if title is not None and title != expected:
                sys.exit("PackData.json: option row %d takes its title from its options" % r)
            row["title"] = expected
        elif not title:
            sys.exit("PackData.json: option row %d needs a title" % r)
    if len(data["levelThresholds"]) != 100 or data["levelThresholds"] != sorted(data["levelThresholds"]):
        sys.exit("PackData.json: levelThresholds must be 100 ascending values")
    if len(data["codeTexts"]) != 69:
        sys.exit("PackData.json: codeTexts must hold the 69 texts of codes 1 to 69")
    if len(data["wearSlots"]) != 4:
        sys.exit("PackData.json: wearSlots must hold four values")
    regions = data["regionRows"]
    for r, row in enumerate(regions):
        if not row["texts"]:
            sys.exit("PackData.json: region row %d needs its region text" % r)
        if not 0 <= row["secondRow"] < len(regions):
            sys.exit("PackData.json: region row %d maps to a row that does not exist" % r)


def write_data(data, out):
    rows = data["optionRows"]
    lines = ["// Generated by Tools/PackGen from Game/Session/Pack/Data/PackData.json; do not edit.",
             "// Included by PackDataTables.cpp only.",
             "",
             "constexpr int32_t kOptionRowCount = %d;" % len(rows),
             "constexpr int32_t kOptionRowLengths[] = {%s};" % ", ".join(str(len(r["options"])) for r in rows),
             "constexpr int32_t kOptionIds[] = {%s};" % ", ".join(str(o[0]) for r in rows for o in r["options"]),
             "constexpr const char16_t* kOptionNames[] = {%s};" % ", ".join(cstr(o[1]) for r in rows for o in r["options"]),
             "constexpr const char16_t* kOptionTitles[] = {%s};" % ", ".join(cstr(r["title"]) for r in rows),
             "constexpr int32_t kOptionRowValues[] = {%s};" % ", ".join(str(r["rowValue"]) for r in rows),
             "constexpr const char16_t* kOptionDefaultName = %s;" % cstr(data["defaultName"]),
             "constexpr int32_t kLevelThresholds[] = {%s};" % ", ".join(str(v) for v in data["levelThresholds"]),
             "constexpr const char16_t* kCodeTexts[] = {%s};" % ", ".join(cstr(t) for t in [""] + data["codeTexts"]),
             "constexpr const char16_t* kCodeFixedText = %s;" % cstr(data["codeFixedText"]),
             "constexpr int32_t kWearSlots[] = {%s};" % ", ".join(str(v) for v in data["wearSlots"]),
             "constexpr int32_t kRegionRowCount = %d;" % len(data["regionRows"]),
             "constexpr int32_t kRegionRowLengths[] = {%s};" % ", ".join(str(len(r["texts"])) for r in data["regionRows"]),
             "constexpr const char16_t* kRegionTexts[] = {%s};" % ", ".join(cstr(t) for r in data["regionRows"] for t in r["texts"]),
             "constexpr int32_t kRegionSecondRows[] = {%s};" % ", ".join(str(r["secondRow"]) for r in data["regionRows"]),
             ]
    write(out, "PackData.inc", lines)


def write(out, name, lines):
    text = "\n".join(lines) + "\n"
    path = os.path.join(out, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: PackGen.py <PackClasses.txt> <PackData.json> <output folder>")
    order, classes = parse_classes(sys.argv[1])
    CLASSES_BY_NAME.update(classes)
    with open(sys.argv[2], encoding="utf-8") as f:
        data = json.load(f)
    check_data(data)
    os.makedirs(sys.argv[3], exist_ok=True)
    data_arrays = {"WearSlots"}
    write_header(order, sys.argv[3])
    write_source(order, data_arrays, sys.argv[3])
    write_names(order, sys.argv[3])
    write_list(order, sys.argv[3])
    write_data(data, sys.argv[3])


if __name__ == "__main__":
    main()
