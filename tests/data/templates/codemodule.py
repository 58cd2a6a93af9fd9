#!/usr/bin/env python3
"""Writes codemodule.txt and codemodule.rtm: one small report, in text and in
binary form, whose code module holds a constant program, a variable program,
a global function and an event handler. The ProgramStream block is encoded
here value by value, not by the runtime, so that tests compare the runtime
against the stored form rather than against itself."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

VA_NULL, VA_LIST, VA_INT8, VA_INT16, VA_INT32 = 0, 1, 2, 3, 4
VA_STRING, VA_IDENT, VA_FALSE, VA_TRUE, VA_BINARY = 6, 7, 8, 9, 10


def short(text):
    data = text.encode("latin-1")
    return bytes([len(data)]) + data


def integer(value):
    if -128 <= value <= 127:
        return bytes([VA_INT8]) + struct.pack("<b", value)
    if -32768 <= value <= 32767:
        return bytes([VA_INT16]) + struct.pack("<h", value)
    return bytes([VA_INT32]) + struct.pack("<i", value)


def string(text):
    data = text.encode("latin-1")
    assert len(data) < 256
    return bytes([VA_STRING, len(data)]) + data


def ident(text):
    return bytes([VA_IDENT]) + short(text)


def boolean(value):
    return bytes([VA_TRUE if value else VA_FALSE])


def program(class_name, child_type, name, program_type, source, is_function=False, handler=None):
    item = bytes([VA_LIST]) + string(class_name)
    item += short("ChildType") + integer(child_type)
    item += short("IsFunctionType") + boolean(is_function)
    item += short("Hidden") + boolean(False)
    item += short("Locked") + boolean(False)
    item += short("ProgramName") + string(name)
    item += short("ProgramType") + ident(program_type)
    item += short("Source") + string(source)
    item += short("SourceModified") + boolean(False)
    if handler:
        component, event, event_id = handler
        item += short("ComponentName") + string(component)
        item += short("EventName") + string(event)
        item += short("EventID") + integer(event_id)
    return item + bytes([VA_NULL])


# Module order: constant program, variable program, global programs, others.
PROGRAMS = [
    program("TraConstProgram", 18, "GlobalConstants", "ttProcedure", "const\r\n  cTitle = 'Fax';\r\n"),
    program("TraVarProgram", 17, "GlobalVariables", "ttProcedure", "var\r\n  gCount: Integer;\r\n"),
    program("TraProgram", 21, "Twice", "ttFunction",
            "function Twice(aValue: Integer): Integer;\r\nbegin\r\n  Result := aValue * 2;\r\nend;\r\n", True),
    program("TraEventHandler", 0, "Label1OnPrint", "ttProcedure",
            "procedure Label1OnPrint;\r\nbegin\r\n  Label1.Caption := cTitle;\r\nend;\r\n",
            handler=("Label1", "OnPrint", 34)),
]
PROGRAM_STREAM = b"".join(PROGRAMS) + bytes([VA_NULL])

# (class, name, properties, children); a property value is (text form, binary form).
REPORT = ("TppReport", "ppReport1", [("Units", "utMillimeters", ident("utMillimeters"))], [
    ("TppHeaderBand", "ppHeaderBand1", [("mmHeight", "10000", integer(10000))], [
        ("TppLabel", "ppLabel1", [
            ("UserName", "'Label1'", string("Label1")),
            ("Caption", "'Code module'", string("Code module")),
            ("mmHeight", "4500", integer(4500)),
            ("mmWidth", "30000", integer(30000)),
        ], []),
    ]),
    ("TppDetailBand", "ppDetailBand1", [("mmHeight", "5000", integer(5000))], []),
    ("TraCodeModule", "raCodeModule1", [("ProgramStream", None, bytes([VA_BINARY]) +
                                         struct.pack("<I", len(PROGRAM_STREAM)) + PROGRAM_STREAM)], []),
])


def hex_lines(data, indent):
    rows = [data[i:i + 32].hex().upper() for i in range(0, len(data), 32)]
    return "{\n" + "".join(indent + "  " + row + "\n" for row in rows)[:-1] + "}"


def text_form(node, indent=""):
    class_name, name, properties, children = node
    out = f"{indent}object {name}: {class_name}\n"
    for prop, text, _ in properties:
        value = hex_lines(PROGRAM_STREAM, indent + "  ") if text is None else text
        out += f"{indent}  {prop} = {value}\n"
    for child in children:
        out += text_form(child, indent + "  ")
    return out + f"{indent}end\n"


def binary_form(node):
    class_name, name, properties, children = node
    out = short(class_name) + short(name)
    for prop, _, value in properties:
        out += short(prop) + value
    out += bytes([VA_NULL])
    for child in children:
        out += binary_form(child)
    return out + bytes([VA_NULL])


def main():
    with open(os.path.join(HERE, "codemodule.txt"), "w", newline="\n") as f:
        f.write(text_form(REPORT))
    with open(os.path.join(HERE, "codemodule.rtm"), "wb") as f:
        # A binary template ends the list of its root components.
        f.write(b"TPF0" + binary_form(REPORT) + bytes([VA_NULL]))


if __name__ == "__main__":
    main()
