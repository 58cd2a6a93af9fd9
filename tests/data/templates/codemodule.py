#!/usr/bin/env python3
"""Writes two small reports, each in text form (.txt) and binary form (.rtm),
whose code modules hold programs: codemodule, with a constant program, a
variable program, a global function and an event handler; scripted, whose
handlers change a text, hide a band and read a field into a label, over the
pipeline "plItems" that the test provides. The ProgramStream blocks are
encoded here value by value, not by the runtime, so that tests compare the
runtime against the stored form rather than against itself."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

VA_NULL, VA_LIST, VA_INT8, VA_INT16, VA_INT32 = 0, 1, 2, 3, 4
VA_STRING, VA_IDENT, VA_FALSE, VA_TRUE, VA_BINARY, VA_LSTRING = 6, 7, 8, 9, 10, 12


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
    data = text.encode("cp950")
    if len(data) < 256:
        return bytes([VA_STRING, len(data)]) + data
    return bytes([VA_LSTRING]) + struct.pack("<I", len(data)) + data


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


# Module order: constant program, variable program, start program, global programs, others.
PROGRAMS = [
    program("TraConstProgram", 18, "GlobalConstants", "ttProcedure",
            "procedure GlobalConstants;\r\nconst\r\n  cTitle = 'Fax';\r\nbegin\r\nend;\r\n"),
    program("TraVarProgram", 17, "GlobalVariables", "ttProcedure",
            "procedure GlobalVariables;\r\nvar\r\n  gCount: Integer;\r\nbegin\r\nend;\r\n"),
    program("TraProgram", 21, "Twice", "ttFunction",
            "function Twice(aValue: Integer): Integer;\r\nbegin\r\n  Result := aValue * 2;\r\nend;\r\n", True),
    program("TraEventHandler", 0, "Label1OnGetText", "ttProcedure",
            "procedure Label1OnGetText(var Text: String);\r\nbegin\r\n  Text := cTitle + IntToStr(Twice(21));\r\nend;\r\n",
            handler=("Label1", "OnGetText", 53)),
]


def block(programs):
    return b"".join(programs) + bytes([VA_NULL])


def code_module(programs):
    return ("TraCodeModule", "raCodeModule1", [("ProgramStream", None, block(programs))], [])


def label(name, user_name, caption, top=0, width=30000):
    return ("TppLabel", name, [
        ("UserName", "'%s'" % user_name, string(user_name)),
        ("Caption", "'%s'" % caption, string(caption)),
        ("mmHeight", "4500", integer(4500)),
        ("mmTop", str(top), integer(top)),
        ("mmWidth", str(width), integer(width)),
    ], [])


# (class, name, properties, children); a property value is (text form, binary form).
REPORT = ("TppReport", "ppReport1", [("Units", "utMillimeters", ident("utMillimeters"))], [
    ("TppHeaderBand", "ppHeaderBand1", [("mmHeight", "10000", integer(10000))], [
        label("ppLabel1", "Label1", "Code module"),
    ]),
    ("TppDetailBand", "ppDetailBand1", [("mmHeight", "5000", integer(5000))], []),
    code_module(PROGRAMS),
])

SCRIPTED_PROGRAMS = [
    program("TraConstProgram", 18, "GlobalConstants", "ttProcedure",
            "procedure GlobalConstants;\r\nconst\r\n  cTitle = '\u50b3\u771f';\r\nbegin\r\nend;\r\n"),
    program("TraVarProgram", 17, "GlobalVariables", "ttProcedure",
            "procedure GlobalVariables;\r\nvar\r\n  gCount: Integer;\r\nbegin\r\nend;\r\n"),
    program("TraProgram", 19, "ReportStart", "ttProcedure",
            "procedure ReportStart;\r\nbegin\r\n  gCount := 100;\r\nend;\r\n"),
    program("TraEventHandler", 0, "TitleOnGetText", "ttProcedure",
            "procedure TitleOnGetText(var Text: String);\r\nbegin\r\n  Text := cTitle + ' ' + Text;\r\nend;\r\n",
            handler=("Title", "OnGetText", 53)),
    program("TraEventHandler", 0, "TitleOnPrint", "ttProcedure",
            "procedure TitleOnPrint;\r\nbegin\r\n  Footer.Visible := False;\r\nend;\r\n",
            handler=("Title", "OnPrint", 32)),
    program("TraEventHandler", 0, "DetailBeforePrint", "ttProcedure",
            "procedure DetailBeforePrint;\r\nbegin\r\n  gCount := gCount + 1;\r\n"
            "  Note.Caption := IntToStr(gCount) + ':' + Copy(plItems['NAME'], 1, 4);\r\nend;\r\n",
            handler=("Detail", "BeforePrint", 24)),
]

SCRIPTED = ("TppReport", "ppReport1", [
    ("AutoStop", "False", boolean(False)),
    ("DataPipeline", "plItems", ident("plItems")),
    ("Units", "utMillimeters", ident("utMillimeters")),
], [
    ("TppHeaderBand", "ppHeaderBand1", [("mmHeight", "5000", integer(5000))], [
        label("ppLabel1", "Title", "Order", 0, 60000),
    ]),
    ("TppDetailBand", "ppDetailBand1", [("mmHeight", "5000", integer(5000))], [
        label("ppLabel2", "Note", "none", 0, 60000),
    ]),
    ("TppFooterBand", "ppFooterBand1", [("mmHeight", "5000", integer(5000))], [
        label("ppLabel3", "FooterText", "FOOTER"),
    ]),
    code_module(SCRIPTED_PROGRAMS),
])


def hex_lines(data, indent):
    rows = [data[i:i + 32].hex().upper() for i in range(0, len(data), 32)]
    return "{\n" + "".join(indent + "  " + row + "\n" for row in rows)[:-1] + "}"


def text_form(node, indent=""):
    class_name, name, properties, children = node
    out = f"{indent}object {name}: {class_name}\n"
    for prop, text, value in properties:
        value = hex_lines(value, indent + "  ") if text is None else text
        out += f"{indent}  {prop} = {value}\n"
    for child in children:
        out += text_form(child, indent + "  ")
    return out + f"{indent}end\n"


def binary_form(node):
    class_name, name, properties, children = node
    out = short(class_name) + short(name)
    for prop, text, value in properties:
        if text is None:
            value = bytes([VA_BINARY]) + struct.pack("<I", len(value)) + value
        out += short(prop) + value
    out += bytes([VA_NULL])
    for child in children:
        out += binary_form(child)
    return out + bytes([VA_NULL])


def write(name, report):
    with open(os.path.join(HERE, name + ".txt"), "w", newline="\n", encoding="cp950") as f:
        f.write(text_form(report))
    with open(os.path.join(HERE, name + ".rtm"), "wb") as f:
        # A binary template ends the list of its root components.
        f.write(b"TPF0" + binary_form(report) + bytes([VA_NULL]))


def main():
    write("codemodule", REPORT)
    write("scripted", SCRIPTED)


if __name__ == "__main__":
    main()
