#!/usr/bin/env python3
"""Writes the component conformance templates (comp-*.rtm, text form).

Run from anywhere: python3 comp-make.py. Every file is rebuilt from the
tables below; the pictures come from comp-tiny.bmp and comp-tiny.jpg next
to this script. Lines end with CR LF and nest by two blanks.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


# ---------------------------------------------------------------- values

class Raw:
    """A value written as it stands: identifiers, numbers, sets."""

    def __init__(self, text):
        self.text = text

    def render(self, level):
        return [self.text]


def quote(s):
    """Quoted runs; characters below 32, the apostrophe and anything above
    127 as #code (UTF-16 code unit for the last)."""
    out, inq = [], False
    for ch in s:
        o = ord(ch)
        if 32 <= o <= 127 and ch != "'":
            if not inq:
                out.append("'")
                inq = True
            out.append(ch)
        else:
            if inq:
                out.append("'")
                inq = False
            out.append('#%d' % o)
    if inq:
        out.append("'")
    return ''.join(out) or "''"


class Str:
    def __init__(self, text):
        self.text = text

    def render(self, level):
        if len(self.text) <= 64:
            return [quote(self.text)]
        runs = [self.text[i:i + 64] for i in range(0, len(self.text), 64)]
        pad = '  ' * (level + 1)
        lines = ['']
        for i, p in enumerate(runs):
            lines.append(pad + quote(p) + (' +' if i < len(runs) - 1 else ''))
        return lines


class Lst:
    """A list of strings (TStrings "Strings")."""

    def __init__(self, items):
        self.items = items

    def render(self, level):
        pad = '  ' * (level + 1)
        lines = ['(']
        for i, it in enumerate(self.items):
            assert len(it) <= 64
            lines.append(pad + quote(it) + (')' if i == len(self.items) - 1 else ''))
        return lines


class Bin:
    def __init__(self, data):
        self.data = data

    def render(self, level):
        hexs = self.data.hex().upper()
        if len(self.data) < 32:
            return ['{' + hexs + '}']
        pad = '  ' * (level + 1)
        chunks = [hexs[i:i + 64] for i in range(0, len(hexs), 64)]
        lines = ['{']
        for i, c in enumerate(chunks):
            lines.append(pad + c + ('}' if i == len(chunks) - 1 else ''))
        return lines


def ext(v):
    """Extended float in the text form: fixed, 18 decimals."""
    return Raw('%.18f' % v)


def val(v):
    if isinstance(v, (Raw, Str, Lst, Bin)):
        return v
    if v is True:
        return Raw('True')
    if v is False:
        return Raw('False')
    if isinstance(v, int):
        return Raw(str(v))
    if isinstance(v, float):
        return ext(v)
    if isinstance(v, str):
        return Raw(v)          # identifiers and sets are plain text
    raise TypeError(v)


S = Str


def picture_data(class_name, path):
    """TPicture "Data": class name as a short string, 4-byte length, bytes."""
    payload = open(os.path.join(HERE, path), 'rb').read()
    cn = class_name.encode('ascii')
    return Bin(bytes([len(cn)]) + cn + struct.pack('<I', len(payload)) + payload)


# --------------------------------------------------------------- objects

class Obj:
    def __init__(self, name, cls, props=(), children=()):
        self.name, self.cls = name, cls
        self.props = list(props)
        self.children = list(children)

    def render(self, level=0):
        pad = '  ' * level
        out = [pad + 'object %s: %s' % (self.name, self.cls) if self.name
               else pad + 'object ' + self.cls]
        for k, v in self.props:
            r = val(v).render(level + 1)
            out.append(('  ' * (level + 1) + k + ' = ' + r[0]).rstrip())
            out.extend(r[1:])
        for c in self.children:
            out.extend(c.render(level + 1))
        out.append(pad + 'end')
        return out


def write(fname, root):
    text = '\r\n'.join(root.render()) + '\r\n'
    with open(os.path.join(HERE, fname), 'wb') as f:
        f.write(text.encode('ascii'))


# --------------------------------------------------- shared property sets

BORDER_ALL = [
    ('Border.BorderPositions', '[bpLeft, bpTop, bpRight, bpBottom]'),
    ('Border.Color', 'clRed'),
    ('Border.Style', 'psDash'),
    ('Border.Visible', True),
    ('Border.Weight', 1.5),
]
BORDER_TWO = [
    ('Border.BorderPositions', '[bpLeft, bpBottom]'),
    ('Border.Color', 'clGreen'),
    ('Border.Style', 'psDot'),
    ('Border.Visible', True),
    ('Border.Weight', 0.75),
]

# 細明體 (the Big5 name of a Ming face)
MING = '\u7d30\u660e\u9ad4'


def font(charset='CHINESEBIG5_CHARSET', color='clNavy', name=MING, size=12,
         style='[fsBold, fsItalic]', pitch=None):
    p = [('Font.Charset', charset), ('Font.Color', color), ('Font.Name', S(name))]
    if pitch:
        p.append(('Font.Pitch', pitch))
    p += [('Font.Size', size), ('Font.Style', style)]
    return p


FONT_A = font()
FONT_B = font('ANSI_CHARSET', 'clMaroon', 'Arial', 9, '[fsUnderline, fsStrikeOut]',
              'fpVariable')
FONT_C = font('GB2312_CHARSET', 'clBtnText', 'Courier New', 14, '[fsBold]', 'fpFixed')


def geom(left, top, width, height):
    return [('mmHeight', height), ('mmLeft', left), ('mmTop', top), ('mmWidth', width)]


def comp_defined(band_type, left, top, width, height, pipeline=None, group_no=None):
    """Printable then component defined properties."""
    p = []
    if pipeline:
        p.append(('DataPipelineName', S(pipeline)))
    p += geom(left, top, width, height)
    p.append(('BandType', band_type))
    if group_no is not None:
        p.append(('GroupNo', group_no))
    return p


def stretch_defined(bottom=0, overflow=0, stop=0):
    return [('mmBottomOffset', bottom), ('mmOverFlowOffset', overflow),
            ('mmStopPosition', stop)]


# ---------------------------------------------------------------- report

HEADER, DETAIL, FOOTER, GHEADER, GFOOTER = 0, 4, 8, 3, 5


def band(name, cls, height, children=(), props=()):
    return Obj(name, cls, list(props) + [('mmBottomOffset', 0), ('mmHeight', height),
                                         ('mmPrintPosition', 0)], children)


def group(name, header_children=(), footer_children=(), break_name='OrderNo'):
    return Obj(name, 'TppGroup', [
        ('BreakName', S(break_name)),
        ('DataPipeline', 'plDetail'),
        ('UserName', S('Group1')),
        ('mmNewColumnThreshold', 0),
        ('mmNewPageThreshold', 0),
        ('DataPipelineName', S('plDetail')),
    ], [band('ppGroupHeaderBand1', 'TppGroupHeaderBand', 10000, header_children),
        band('ppGroupFooterBand1', 'TppGroupFooterBand', 10000, footer_children)])


def report(header=(), detail=(), footer=(), groups=(), two_pass=False,
           detail_dynamic=False):
    props = [('DataPipeline', 'plDetail')]
    if two_pass:
        props.append(('PassSetting', 'psTwoPass'))
    props += [('Units', 'utMillimeters'),
              ('Version', S('10.09')),
              ('mmColumnWidth', 0),
              ('DataPipelineName', S('plDetail'))]
    dprops = [('PrintHeight', 'phDynamic')] if detail_dynamic else []
    return Obj('ppReport1', 'TppReport', props, [
        band('ppHeaderBand1', 'TppHeaderBand', 30000, header),
        band('ppDetailBand1', 'TppDetailBand', 40000, detail, dprops),
        band('ppFooterBand1', 'TppFooterBand', 20000, footer),
    ] + list(groups))


# ---------------------------------------------------------- text helpers

def draw_events(name):
    return [('OnDrawCommandClick', name + 'DrawCommandClick'),
            ('OnDrawCommandCreate', name + 'DrawCommandCreate')]


# ===================================================================
# labels


def labels():
    l1 = Obj('ppLabel1', 'TppLabel', [
        ('Tag', 11),
        ('UserName', S('Label1')),
        ('OnPrint', 'ppLabel1Print'),
        ('CharWrap', True),
        ('OnGetText', 'ppLabel1GetText'),
        ('ReprintOnOverFlow', True),
        ('Save', True),
        ('SaveLength', 20),
        ('SaveOrder', 0),
        ('Anchors', '[atRight, atBottom]'),
        ('AutoSize', False),
    ] + BORDER_ALL + [
        ('Caption', S('Order No.')),
        ('Color', 'clSilver'),
    ] + FONT_A + draw_events('ppLabel1') + [
        ('TextAlignment', 'taCentered'),
        ('Transparent', True),
        ('WordWrap', True),
    ] + comp_defined(HEADER, 5000, 2000, 40000, 12000))

    # rotated; Big5 caption whose characters have the trail byte 0x5C
    l2 = Obj('ppLabel2', 'TppLabel', [
        ('UserName', S('Label2')),
        ('OnPrint', 'ppLabel1Print'),
        ('Angle', 90),
        ('Save', True),
        ('SaveOrder', 1),
        ('Anchors', '[atLeft, atBottom]'),
    ] + BORDER_TWO + [
        ('Caption', S('\u529f\u8a31')),
        ('Color', 'clMoneyGreen'),
    ] + FONT_B + [
        ('TextAlignment', 'taRightJustified'),
        ('Visible', False),
    ] + comp_defined(HEADER, 60000, 1000, 6000, 20000)
      + [('RotatedOriginLeft', 1234), ('RotatedOriginTop', 18500)])

    # long caption (cut into lines), apostrophe and tab, angle 270
    long_caption = ("Supplier's fax copy\tplease sign and return the second "
                    "page to the purchasing office before the delivery date")
    l3 = Obj('ppLabel3', 'TppLabel', [
        ('Tag', -40000),
        ('UserName', S('Label3')),
        ('Angle', 270),
        ('SaveLength', 70000),
        ('Anchors', '[atRight, atTop]'),
        ('Caption', S(long_caption)),
        ('Color', 'clBtnFace'),
    ] + FONT_C + [
        ('TextAlignment', 'taCentered'),
    ] + comp_defined(DETAIL, 1000, 1000, 5000, 30000)
      + [('RotatedOriginLeft', 0), ('RotatedOriginTop', 0)])

    # mixed ASCII and Big5 caption, empty anchors, a colour without a name,
    # caption of two blanks
    l4 = Obj('ppLabel4', 'TppLabel', [
        ('UserName', S('Label4')),
        ('Anchors', '[]'),
        ('Caption', S('No.\u8a02\u55ae')),
        ('Color', 3355443),
        ('Transparent', True),
    ] + comp_defined(FOOTER, 100000, 15000, 30000, 4498))
    l5 = Obj('ppLabel5', 'TppLabel', [
        ('UserName', S('Label5')),
        ('Caption', S('  ')),
        ('Color', 'clNone'),
    ] + font('DEFAULT_CHARSET', 'clWindowText', 'Arial', 8, '[]')
      + comp_defined(FOOTER, 0, 0, 17198, 4498))
    write('comp-label.rtm', report(header=[l1, l2], detail=[l3], footer=[l4, l5]))


# ===================================================================
# data texts

def dbtexts():
    d1 = Obj('ppDBText1', 'TppDBText', [
        ('Tag', 3),
        ('UserName', S('DBText1')),
        ('OnPrint', 'ppDBText1Print'),
        ('CharWrap', True),
        ('OnGetText', 'ppDBText1GetText'),
        ('ReprintOnOverFlow', True),
        ('Save', True),
        ('SaveLength', 12),
        ('SaveOrder', 0),
        ('Anchors', '[atRight, atTop]'),
        ('AutoSize', True),
        ('BlankWhenZero', True),
    ] + BORDER_ALL + [
        ('Color', 'clYellow'),
        ('DataField', S('Amount')),
        ('DataPipeline', 'plDetail'),
        ('DisplayFormat', S('#,0.00;-#,0.00')),
    ] + FONT_A + draw_events('ppDBText1') + [
        ('OnFormat', 'ppDBText1Format'),
        ('ReprintOnSubsequent', True),
        ('ResetGroup', 'ppGroup1'),
        ('SuppressRepeatedValues', True),
        ('TextAlignment', 'taRightJustified'),
        ('Transparent', True),
        ('WordWrap', True),
    ] + comp_defined(DETAIL, 120000, 2000, 30000, 5000, pipeline='plDetail'))

    # header pipeline of its own, rotated, hidden
    d2 = Obj('ppDBText2', 'TppDBText', [
        ('UserName', S('DBText2')),
        ('Angle', 90),
        ('Anchors', '[atLeft, atBottom]'),
        ('Color', 'clCream'),
        ('DataField', S('OrderDate')),
        ('DataPipeline', 'plHeader'),
        ('DisplayFormat', S('yyyy/mm/dd')),
    ] + FONT_B + [
        ('ParentDataPipeline', False),
        ('TextAlignment', 'taCentered'),
        ('Visible', False),
    ] + comp_defined(HEADER, 10000, 3000, 5000, 25000, pipeline='plHeader')
      + [('RotatedOriginLeft', 0), ('RotatedOriginTop', 25000)])

    # in a group header band: GroupNo, an edit-mask display format
    d3 = Obj('ppDBText3', 'TppDBText', [
        ('UserName', S('DBText3')),
        ('Save', True),
        ('SaveOrder', 0),
        ('DataField', S('SupplierName')),
        ('DataPipeline', 'plDetail'),
        ('DisplayFormat', S('!\\(999\\)\\ 000\\-0000;0; ')),
    ] + FONT_C + comp_defined(GHEADER, 2000, 1000, 80000, 5000,
                              pipeline='plDetail', group_no=0))
    write('comp-dbtext.rtm', report(header=[d2], detail=[d1],
                                    groups=[group('ppGroup1', [d3])]))


# ===================================================================
# memos

def memos():
    m1 = Obj('ppMemo1', 'TppMemo', [
        ('Tag', 1),
        ('UserName', S('Memo1')),
        ('OnPrint', 'ppMemo1Print'),
        ('Anchors', '[atRight, atTop]'),
    ] + BORDER_ALL + [
        ('Caption', S('Memo1 caption')),
        ('CharWrap', True),
        ('Color', 'clAqua'),
    ] + FONT_A + [
        ('ForceJustifyLastLine', True),
        ('KeepTogether', True),
        ('Lines.Strings', Lst(['First line of the memo',
                               '',
                               '\u529f\u8a31 \u8a02\u55ae',
                               "it's\tthe last"])),
    ] + draw_events('ppMemo1') + [
        ('Stretch', True),
        ('TabStopPositions.Strings', Lst(['12700', '25400'])),
        ('TextAlignment', 'taFullJustified'),
        ('Transparent', True),
    ] + comp_defined(DETAIL, 5000, 2000, 90000, 10000)
      + stretch_defined(1270, 2540, 0) + [('mmLeading', 500)])

    # shifts below memo 1, hidden
    m2 = Obj('ppMemo2', 'TppMemo', [
        ('UserName', S('Memo2')),
        ('CharWrap', False),
        ('Lines.Strings', Lst(['Shifted below Memo1'])),
        ('ShiftRelativeTo', 'ppMemo1'),
        ('TextAlignment', 'taRightJustified'),
        ('Visible', False),
    ] + comp_defined(DETAIL, 5000, 14000, 90000, 5000)
      + stretch_defined() + [('mmLeading', 0)])

    # reprints on overflow, bottom anchor, CharWrap written although False
    m3 = Obj('ppMemo3', 'TppMemo', [
        ('UserName', S('Memo3')),
        ('Anchors', '[atLeft, atBottom]'),
        ('CharWrap', False),
        ('Lines.Strings', Lst(['Reprinted on each overflow page'])),
        ('ReprintOnOverFlow', True),
        ('TextAlignment', 'taCentered'),
    ] + comp_defined(DETAIL, 100000, 2000, 50000, 8000)
      + stretch_defined(0, 0, 0) + [('mmLeading', 0)])

    # header pipeline, no auto display, OnGetMemo
    dm1 = Obj('ppDBMemo1', 'TppDBMemo', [
        ('Tag', 2),
        ('UserName', S('DBMemo1')),
        ('OnPrint', 'ppDBMemo1Print'),
        ('Anchors', '[atLeft, atBottom]'),
        ('AutoDisplay', False),
    ] + BORDER_TWO + [
        ('CharWrap', False),
        ('Color', 'clSkyBlue'),
        ('DataField', S('Note')),
        ('DataPipeline', 'plHeader'),
    ] + FONT_B + draw_events('ppDBMemo1') + [
        ('OnGetMemo', 'ppDBMemo1GetMemo'),
        ('ParentDataPipeline', False),
        ('ReprintOnOverFlow', True),
        ('TextAlignment', 'taRightJustified'),
        ('Transparent', True),
        ('Visible', False),
    ] + comp_defined(HEADER, 5000, 5000, 100000, 20000, pipeline='plHeader')
      + stretch_defined(0, 0, 0) + [('mmLeading', 250)])

    # detail pipeline, suppressed repeats reset by the group, stretching
    dm2 = Obj('ppDBMemo2', 'TppDBMemo', [
        ('UserName', S('DBMemo2')),
        ('CharWrap', True),
        ('DataField', S('Remark')),
        ('DataPipeline', 'plDetail'),
        ('ForceJustifyLastLine', True),
        ('KeepTogether', True),
        ('ResetGroup', 'ppGroup1'),
        ('Stretch', True),
        ('SuppressRepeatedValues', True),
        ('TabStopPositions.Strings', Lst(['5000', '10000', '15000'])),
        ('TextAlignment', 'taFullJustified'),
    ] + comp_defined(DETAIL, 5000, 24000, 150000, 10000, pipeline='plDetail')
      + stretch_defined(500, 1000, 0) + [('mmLeading', 0)])
    write('comp-memo.rtm', report(header=[dm1], detail=[m1, m2, m3, dm2],
                                  groups=[group('ppGroup1')], detail_dynamic=True))


# ===================================================================
# images

def images():
    i1 = Obj('ppImage1', 'TppImage', [
        ('Tag', 5),
        ('UserName', S('Image1')),
        ('OnPrint', 'ppImage1Print'),
        ('AutoSize', True),
        ('Center', False),
        ('DirectDraw', True),
        ('MaintainAspectRatio', True),
        ('ReprintOnOverFlow', True),
        ('Stretch', True),
        ('Transparent', True),
        ('Anchors', '[atRight, atBottom]'),
    ] + BORDER_ALL + draw_events('ppImage1') + [
        ('Picture.Data', picture_data('TBitmap', 'comp-tiny.bmp')),
    ] + comp_defined(HEADER, 5000, 2000, 13229, 13229))

    i2 = Obj('ppImage2', 'TppImage', [
        ('UserName', S('Image2')),
        ('MaintainAspectRatio', False),
        ('Visible', False),
        ('Picture.Data', picture_data('TJPEGImage', 'comp-tiny.jpg')),
    ] + comp_defined(HEADER, 30000, 2000, 20000, 20000))

    di1 = Obj('ppDBImage1', 'TppDBImage', [
        ('Tag', 6),
        ('UserName', S('DBImage1')),
        ('OnPrint', 'ppDBImage1Print'),
        ('Center', False),
        ('DirectDraw', True),
        ('MaintainAspectRatio', True),
        ('ReprintOnOverFlow', True),
        ('Stretch', True),
        ('Transparent', True),
        ('Anchors', '[atLeft, atBottom]'),
        ('AutoDisplay', False),
    ] + BORDER_TWO + [
        ('DataField', S('Photo')),
        ('DataPipeline', 'plDetail'),
        ('GraphicType', S('MetaFile')),
    ] + draw_events('ppDBImage1') + [
        ('OnGetPicture', 'ppDBImage1GetPicture'),
    ] + comp_defined(DETAIL, 5000, 2000, 30000, 30000, pipeline='plDetail'))

    di2 = Obj('ppDBImage2', 'TppDBImage', [
        ('UserName', S('DBImage2')),
        ('AutoSize', True),
        ('MaintainAspectRatio', False),
        ('DataField', S('Logo')),
        ('DataPipeline', 'plHeader'),
        ('GraphicType', S('Icon')),
        ('ParentDataPipeline', False),
        ('Visible', False),
    ] + comp_defined(FOOTER, 5000, 2000, 10000, 10000, pipeline='plHeader'))
    write('comp-image.rtm', report(header=[i1, i2], detail=[di1], footer=[di2]))


# ===================================================================
# text properties shared by variables, system variables and the legacy calc

def text_full(name, tag):
    """Every text-component property at a value other than its default."""
    return [
        ('Tag', tag),
        ('UserName', S(name[2:])),
        ('OnPrint', name + 'Print'),
        ('CharWrap', True),
        ('OnGetText', name + 'GetText'),
        ('ReprintOnOverFlow', True),
        ('Save', True),
        ('SaveLength', 10),
        ('SaveOrder', 0),
        ('Anchors', '[atRight, atBottom]'),
        ('AutoSize', False),
    ] + BORDER_ALL + [('Color', 'clSilver')] + FONT_A + draw_events(name) + [
        ('TextAlignment', 'taRightJustified'),
        ('Transparent', True),
        ('WordWrap', True),
    ]


def text_min(name):
    return [('UserName', S(name[2:]))]


# ===================================================================
# data-field calculations

def dbcalcs():
    c1 = Obj('ppDBCalc1', 'TppDBCalc', [
        ('Tag', 21),
        ('UserName', S('DBCalc1')),
        ('OnPrint', 'ppDBCalc1Print'),
        ('CharWrap', True),
        ('OnGetText', 'ppDBCalc1GetText'),
        ('ReprintOnOverFlow', True),
        ('Save', True),
        ('SaveLength', 14),
        ('SaveOrder', 0),
        ('Anchors', '[atRight, atTop]'),
        ('AutoSize', True),
        ('BlankWhenZero', True),
    ] + BORDER_ALL + [
        ('Color', 'clYellow'),
        ('DataField', S('Amount')),
        ('DataPipeline', 'plDetail'),
        ('DisplayFormat', S('$#,0.00;($#,0.00)')),
    ] + FONT_A + draw_events('ppDBCalc1') + [
        ('OnFormat', 'ppDBCalc1Format'),
        ('ReprintOnSubsequent', True),
        ('ResetGroup', 'ppGroup1'),
        ('SuppressRepeatedValues', True),
        ('TextAlignment', 'taRightJustified'),
        ('Transparent', True),
        ('WordWrap', True),
        ('DBCalcType', 'dcAverage'),
        ('LookAhead', True),
        ('OnCalc', 'ppDBCalc1Calc'),
        ('OnGroupBreak', 'ppDBCalc1GroupBreak'),
    ] + comp_defined(GFOOTER, 120000, 1000, 30000, 5000, pipeline='plDetail',
                     group_no=0))
    # count without a field, in the page footer
    c2 = Obj('ppDBCalc2', 'TppDBCalc', [
        ('UserName', S('DBCalc2')),
        ('DataPipeline', 'plDetail'),
        ('DisplayFormat', S('#,0')),
        ('DBCalcType', 'dcCount'),
    ] + comp_defined(FOOTER, 5000, 2000, 20000, 5000, pipeline='plDetail'))
    c3 = Obj('ppDBCalc3', 'TppDBCalc', [
        ('UserName', S('DBCalc3')),
        ('Angle', 90),
        ('DataField', S('Qty')),
        ('DataPipeline', 'plDetail'),
        ('ResetGroup', 'ppGroup1'),
        ('Visible', False),
        ('DBCalcType', 'dcMinimum'),
    ] + comp_defined(GFOOTER, 5000, 1000, 5000, 8000, pipeline='plDetail', group_no=0)
      + [('RotatedOriginLeft', 0), ('RotatedOriginTop', 8000)])
    c4 = Obj('ppDBCalc4', 'TppDBCalc', [
        ('UserName', S('DBCalc4')),
        ('DataField', S('ShipDate')),
        ('DataPipeline', 'plDetail'),
        ('DisplayFormat', S('yyyy/mm/dd hh:nn')),
        ('ResetGroup', 'ppGroup1'),
        ('DBCalcType', 'dcMaximum'),
    ] + comp_defined(GFOOTER, 40000, 1000, 40000, 5000, pipeline='plDetail', group_no=0))
    # dcSum is the default: no DBCalcType record
    c5 = Obj('ppDBCalc5', 'TppDBCalc', [
        ('UserName', S('DBCalc5')),
        ('DataField', S('Price')),
        ('DataPipeline', 'plHeader'),
        ('ParentDataPipeline', False),
        ('LookAhead', True),
    ] + comp_defined(FOOTER, 60000, 2000, 30000, 5000, pipeline='plHeader'))
    write('comp-dbcalc.rtm', report(footer=[c2, c5], two_pass=True,
                                    groups=[group('ppGroup1', [], [c1, c3, c4])]))


# ===================================================================
# variables

def variables():
    def var(name, band_type, order, calc=None, calc_comp=None, reset=None,
            reset_comp=None, data_type=None, extra=(), defined=(), full=False,
            geom_=(5000, 1000, 30000, 5000), group_no=None, tag=31):
        p = text_full(name, tag) if full else text_min(name)
        p += list(extra)
        own = []
        if calc_comp:
            own.append(('CalcComponent', calc_comp))
        own.append(('CalcOrder', order))
        if calc:
            own.append(('CalcType', calc))
        if data_type:
            own.append(('DataType', data_type))
        own += [x for x in defined if x[0] in ('DisplayFormat', 'LookAhead',
                                               'OldOnCalc', 'OnCalc', 'OnReset',
                                               'BlankWhenZero')]
        if reset_comp:
            own.append(('ResetComponent', reset_comp))
        if reset:
            own.append(('ResetType', reset))
        # BlankWhenZero is declared first among the variable's own properties
        own.sort(key=lambda kv: ['BlankWhenZero', 'CalcComponent', 'CalcOrder',
                                 'CalcType', 'DataType', 'DisplayFormat', 'LookAhead',
                                 'OldOnCalc', 'OnCalc', 'OnReset', 'ResetComponent',
                                 'ResetType'].index(kv[0]))
        d = comp_defined(band_type, *geom_, group_no=group_no)
        d += [x for x in defined if x[0] in ('RotatedOriginLeft', 'RotatedOriginTop',
                                             'CalcDataPipelineName',
                                             'ResetDataPipelineName')]
        return Obj(name, 'TppVariable', p + own + d)

    G = 'ppGroup1'
    v1 = var('ppVariable1', DETAIL, 0, reset='veGroupEnd', reset_comp=G,
             data_type='dtCurrency', full=True, defined=[
                 ('BlankWhenZero', True), ('DisplayFormat', S('#,0.00;-#,0.00')),
                 ('LookAhead', True), ('OnCalc', 'ppVariable1Calc'),
                 ('OnReset', 'ppVariable1Reset')])
    v2 = var('ppVariable2', DETAIL, 1, calc='veDataPipelineTraversal',
             reset='veGroupStart', reset_comp=G, data_type='dtInteger',
             geom_=(40000, 1000, 30000, 5000),
             defined=[('OldOnCalc', 'ppVariable2OldCalc'),
                      ('CalcDataPipelineName', S('plDetail'))])
    v3 = var('ppVariable3', FOOTER, 0, calc='vePageStart', reset='vePageEnd',
             data_type='dtDouble', geom_=(5000, 1000, 30000, 5000))
    v4 = var('ppVariable4', FOOTER, 1, calc='vePageEnd', reset='vePageStart',
             data_type='dtExtended', geom_=(40000, 1000, 30000, 5000))
    v5 = var('ppVariable5', FOOTER, 2, calc='veColumnStart', reset='veColumnEnd',
             data_type='dtSingle', geom_=(75000, 1000, 30000, 5000))
    v6 = var('ppVariable6', FOOTER, 3, calc='veColumnEnd', reset='veColumnStart',
             data_type='dtBoolean', geom_=(110000, 1000, 30000, 5000),
             defined=[('DisplayFormat', S('Yes;No'))])
    v7 = var('ppVariable7', HEADER, 0, calc='veReportStart', reset='veTraversal',
             data_type='dtDate', defined=[('DisplayFormat', S('yyyy/mm/dd'))])
    v8 = var('ppVariable8', HEADER, 1, calc='veReportEnd', reset='veReportStart',
             data_type='dtTime', geom_=(40000, 1000, 30000, 5000),
             defined=[('DisplayFormat', S('hh:nn:ss'))])
    v9 = var('ppVariable9', GHEADER, 0, calc='veGroupStart', calc_comp=G,
             reset='veDataPipelineTraversal', data_type='dtDateTime', group_no=0,
             defined=[('ResetDataPipelineName', S('plHeader'))])
    v10 = var('ppVariable10', GFOOTER, 0, calc='veGroupEnd', calc_comp=G,
              reset='veGroupBeforeHeader', reset_comp=G, data_type='dtChar',
              group_no=0)
    v11 = var('ppVariable11', GFOOTER, 1, calc='veGroupBeforeHeader', calc_comp=G,
              reset='veGroupBeforeFooter', reset_comp=G, group_no=0,
              geom_=(40000, 1000, 30000, 5000))
    v12 = var('ppVariable12', GFOOTER, 2, calc='veGroupBeforeFooter', calc_comp=G,
              data_type='dtInteger', group_no=0,
              geom_=(75000, 1000, 5000, 8000),
              extra=[('Angle', 90), ('Visible', False)],
              defined=[('RotatedOriginLeft', 0), ('RotatedOriginTop', 8000)])
    # Angle must sit with the text-component properties
    v12.props = ([kv for kv in v12.props if kv[0] == 'UserName'] + [('Angle', 90)] +
                 [kv for kv in v12.props if kv[0] not in ('UserName', 'Angle')])
    write('comp-variable.rtm', report(header=[v7, v8], detail=[v1, v2],
                                      footer=[v3, v4, v5, v6], two_pass=True,
                                      groups=[group(G, [v9], [v10, v11, v12])]))


# ===================================================================
# system variables

def sysvars():
    def sv(name, band_type, vtype, left, fmt=None, full=False, extra=()):
        p = text_full(name, 41) if full else text_min(name)
        p += list(extra)
        if fmt is not None:
            p.append(('DisplayFormat', S(fmt)))
        if vtype:
            p.append(('VarType', vtype))
        return Obj(name, 'TppSystemVariable',
                   p + comp_defined(band_type, left, 1000, 30000, 5000))

    # vtDate is the default: no VarType record
    s1 = sv('ppSystemVariable1', HEADER, None, 5000, 'yyyy/mm/dd', full=True)
    s2 = sv('ppSystemVariable2', HEADER, 'vtDateTime', 40000, 'yyyy/mm/dd hh:nn:ss')
    s3 = sv('ppSystemVariable3', HEADER, 'vtDocumentName', 75000)
    s4 = sv('ppSystemVariable4', HEADER, 'vtPrintDateTime', 110000, 'c')
    s5 = sv('ppSystemVariable5', HEADER, 'vtTime', 145000, 'hh:nn AM/PM',
            extra=[('Visible', False)])
    s6 = sv('ppSystemVariable6', FOOTER, 'vtPageCount', 5000, '#,0')
    s7 = sv('ppSystemVariable7', FOOTER, 'vtPageSet', 40000)
    s8 = sv('ppSystemVariable8', FOOTER, 'vtPageSetDesc', 75000)
    s9 = sv('ppSystemVariable9', FOOTER, 'vtPageNo', 110000, '000')
    s10 = sv('ppSystemVariable10', FOOTER, 'vtPageNoDesc', 145000)
    write('comp-sysvar.rtm', report(header=[s1, s2, s3, s4, s5],
                                    footer=[s6, s7, s8, s9, s10], two_pass=True))


# ===================================================================
# shapes and lines

def shapes():
    def shape(name, left, kind=None, brush=(), pen=(), extra=(), full=False, tag=51):
        p = [('UserName', S(name[2:]))]
        if full:
            p = [('Tag', tag)] + p + [('OnPrint', name + 'Print'),
                                      ('Anchors', '[atRight, atBottom]')]
        p += list(brush)
        if full:
            p += draw_events(name)
        p += [kv for kv in extra if kv[0] in ('ParentHeight', 'ParentWidth')]
        p += list(pen)
        p += [kv for kv in extra if kv[0] == 'ReprintOnOverFlow']
        if kind:
            p.append(('Shape', kind))
        p += [kv for kv in extra if kv[0] in ('StretchWithParent', 'Visible')]
        return Obj(name, 'TppShape', p + comp_defined(DETAIL, left, 2000, 20000, 15000))

    sh1 = shape('ppShape1', 5000, 'stRoundRect', full=True,
                brush=[('Brush.Color', 'clSilver'), ('Brush.Style', 'bsBDiagonal')],
                pen=[('Pen.Color', 'clBlue'), ('Pen.Style', 'psDashDot'),
                     ('Pen.Width', 3)],
                extra=[('ReprintOnOverFlow', True), ('StretchWithParent', True)])
    sh2 = shape('ppShape2', 0, 'stSquare', brush=[('Brush.Style', 'bsClear')],
                extra=[('ParentWidth', True), ('Visible', False)])
    sh3 = shape('ppShape3', 55000, 'stRoundSquare',
                brush=[('Brush.Color', 'clInfoBk'), ('Brush.Style', 'bsCross')],
                pen=[('Pen.Style', 'psDashDotDot')],
                extra=[('ParentHeight', True)])
    sh4 = shape('ppShape4', 80000, 'stEllipse',
                brush=[('Brush.Style', 'bsDiagCross')],
                pen=[('Pen.Color', 'clFuchsia'), ('Pen.Style', 'psInsideFrame'),
                     ('Pen.Width', 4)])
    sh5 = shape('ppShape5', 105000, 'stCircle',
                brush=[('Brush.Color', 'clLime'), ('Brush.Style', 'bsHorizontal')],
                pen=[('Pen.Style', 'psClear')])
    # stRectangle is the default: no Shape record
    sh6 = shape('ppShape6', 130000, None,
                brush=[('Brush.Color', 'clTeal'), ('Brush.Style', 'bsVertical')],
                pen=[('Pen.Color', 'clGray'), ('Pen.Style', 'psDash')])
    sh7 = shape('ppShape7', 150000, None,
                brush=[('Brush.Style', 'bsFDiagonal')], pen=[('Pen.Style', 'psDot')])

    def line(name, left, position=None, style=None, weight=0.75, pen=(), extra=(),
             full=False):
        p = [('UserName', S(name[2:]))]
        if full:
            p = [('Tag', 61)] + p + [('OnPrint', name + 'Print'),
                                     ('Anchors', '[atLeft, atBottom]')]
            p += BORDER_TWO + draw_events(name)
        p += list(pen)
        p += [kv for kv in extra if kv[0] in ('ParentHeight', 'ParentWidth')]
        if position:
            p.append(('Position', position))
        p += [kv for kv in extra if kv[0] in ('ReprintOnOverFlow', 'StretchWithParent')]
        if style:
            p.append(('Style', style))
        p += [kv for kv in extra if kv[0] == 'Visible']
        p.append(('Weight', weight))
        return Obj(name, 'TppLine', p + comp_defined(FOOTER, left, 2000, 30000, 4000))

    ln1 = line('ppLine1', 0, 'lpBottom', 'lsDouble', 1.5, full=True,
               pen=[('Pen.Color', 'clRed'), ('Pen.Width', 2)],
               extra=[('ParentWidth', True), ('ReprintOnOverFlow', True),
                      ('StretchWithParent', True)])
    ln2 = line('ppLine2', 40000, 'lpLeft', None, 0.75, pen=[('Pen.Style', 'psDot')],
               extra=[('ParentHeight', True), ('Visible', False)])
    ln3 = line('ppLine3', 80000, 'lpRight', 'lsDouble', 3.0,
               pen=[('Pen.Color', 'clPurple'), ('Pen.Width', 4)])
    # lpTop and lsSingle are the defaults: Weight alone (always written)
    ln4 = line('ppLine4', 120000, None, None, 2.25, pen=[('Pen.Width', 3)])
    write('comp-shape.rtm', report(detail=[sh1, sh2, sh3, sh4, sh5, sh6, sh7],
                                   footer=[ln1, ln2, ln3, ln4]))


# ===================================================================
# page breaks

def pagebreaks():
    memo = Obj('ppMemo1', 'TppMemo', [
        ('UserName', S('Memo1')),
        ('CharWrap', False),
        ('Lines.Strings', Lst(['Above the page break'])),
        ('Stretch', True),
    ] + comp_defined(DETAIL, 5000, 1000, 90000, 5000)
      + stretch_defined() + [('mmLeading', 0)])
    pb1 = Obj('ppPageBreak1', 'TppPageBreak', [
        ('Tag', 71),
        ('UserName', S('PageBreak1')),
        ('OnPrint', 'ppPageBreak1Print'),
        ('ShiftRelativeTo', 'ppMemo1'),
    ] + comp_defined(DETAIL, 0, 8000, 190000, 3440)
      + stretch_defined(0, 0, 0))
    pb2 = Obj('ppPageBreak2', 'TppPageBreak', [
        ('UserName', S('PageBreak2')),
        ('Visible', False),
    ] + comp_defined(DETAIL, 0, 20000, 190000, 3440)
      + stretch_defined(500, 1000, 0))
    after = Obj('ppLabel1', 'TppLabel', [
        ('UserName', S('Label1')),
        ('Caption', S('Below the page break')),
    ] + comp_defined(DETAIL, 5000, 30000, 40000, 5000))
    write('comp-pagebreak.rtm', report(detail=[memo, pb1, pb2, after],
                                       detail_dynamic=True))


# ===================================================================
# regions

def regions():
    inner_label = Obj('ppLabel1', 'TppLabel', [
        ('UserName', S('Label1')),
        ('Caption', S('In region 1')),
    ] + comp_defined(DETAIL, 7000, 3000, 40000, 5000))
    inner_text = Obj('ppDBText1', 'TppDBText', [
        ('UserName', S('DBText1')),
        ('DataField', S('ItemName')),
        ('DataPipeline', 'plDetail'),
    ] + comp_defined(DETAIL, 50000, 3000, 40000, 5000, pipeline='plDetail'))
    inner_memo = Obj('ppMemo1', 'TppMemo', [
        ('UserName', S('Memo1')),
        ('CharWrap', False),
        ('Lines.Strings', Lst(['Stretching inside region 1'])),
        ('Stretch', True),
    ] + comp_defined(DETAIL, 7000, 9000, 80000, 4000)
      + stretch_defined() + [('mmLeading', 0)])
    rg1 = Obj('ppRegion1', 'TppRegion', [
        ('Tag', 81),
        ('UserName', S('Region1')),
        ('OnPrint', 'ppRegion1Print'),
        ('Anchors', '[atRight, atTop]'),
        ('Brush.Color', 'clCream'),
        ('Brush.Style', 'bsCross'),
        ('Caption', S('Region1 caption')),
        ('KeepTogether', True),
    ] + draw_events('ppRegion1') + [
        ('Pen.Color', 'clNavy'),
        ('Pen.Style', 'psDash'),
        ('Pen.Width', 2),
        ('Stretch', True),
        ('Transparent', True),
    ] + comp_defined(DETAIL, 5000, 1000, 100000, 15000)
      + stretch_defined(1000, 2000, 0),
        [inner_label, inner_text, inner_memo])
    rg2 = Obj('ppRegion2', 'TppRegion', [
        ('UserName', S('Region2')),
        ('Anchors', '[atLeft, atBottom]'),
        ('ParentHeight', True),
        ('ParentWidth', True),
        ('ReprintOnOverFlow', True),
        ('StretchWithParent', True),
        ('Visible', False),
    ] + comp_defined(DETAIL, 0, 0, 190000, 40000)
      + stretch_defined())
    rg3 = Obj('ppRegion3', 'TppRegion', [
        ('UserName', S('Region3')),
        ('ShiftRelativeTo', 'ppRegion1'),
    ] + comp_defined(DETAIL, 5000, 20000, 100000, 10000)
      + stretch_defined())
    write('comp-region.rtm', report(detail=[rg1, rg2, rg3], detail_dynamic=True))


# ===================================================================
# legacy calc component (current version: it stays a TppCalc)

CALC_TYPES = [  # calc type, the data type it goes with
    (None, 'dtDate'),            # ctDate is the default
    ('ctDateTime', 'dtDateTime'),
    ('ctPrintDateTime', 'dtDateTime'),
    ('ctPageCount', 'dtInteger'),
    ('ctPageSet', 'dtString'),
    ('ctPageSetDesc', 'dtString'),
    ('ctPageNo', 'dtInteger'),
    ('ctPageNoDesc', 'dtString'),
    ('ctTime', 'dtTime'),
    ('ctCustom', 'dtDouble'),
]


def calcs():
    header, footer = [], []
    for i, (ct, dt) in enumerate(CALC_TYPES, 1):
        name = 'ppCalc%d' % i
        full = ct == 'ctCustom'
        p = text_full(name, 91) if full else text_min(name)
        if ct:
            p.append(('CalcType', ct))
        p.append(('CustomType', dt))          # always written
        if ct in (None, 'ctDateTime', 'ctPrintDateTime', 'ctTime'):
            p.append(('DisplayFormat', S('yyyy/mm/dd hh:nn')))
        if full:
            p += [('DisplayFormat', S('#,0.000')), ('OnCalc', name + 'Calc')]
        target = header if i <= 5 else footer
        left = 5000 + 35000 * ((i - 1) % 5)
        target.append(Obj(name, 'TppCalc', p + comp_defined(
            HEADER if i <= 5 else FOOTER, left, 1000, 30000, 5000)))
    write('comp-calc.rtm', report(header=header, footer=footer, two_pass=True))


# ===================================================================
# OnFormat of the value texts whose published list is not explicit

def onformat():
    v = Obj('ppVariable1', 'TppVariable', [
        ('UserName', S('Variable1')),
        ('CalcOrder', 0),
        ('DataType', 'dtInteger'),
        ('OnFormat', 'ppVariable1Format'),
    ] + comp_defined(DETAIL, 5000, 1000, 30000, 5000))
    sv = Obj('ppSystemVariable1', 'TppSystemVariable', [
        ('UserName', S('SystemVariable1')),
        ('OnFormat', 'ppSystemVariable1Format'),
        ('VarType', 'vtPageNo'),
    ] + comp_defined(FOOTER, 5000, 1000, 30000, 5000))
    c = Obj('ppCalc1', 'TppCalc', [
        ('UserName', S('Calc1')),
        ('CalcType', 'ctPageNo'),
        ('CustomType', 'dtInteger'),
        ('OnFormat', 'ppCalc1Format'),
    ] + comp_defined(FOOTER, 40000, 1000, 30000, 5000))
    write('comp-onformat.rtm', report(detail=[v], footer=[sv, c]))


# ===================================================================
# legacy stream properties: read, applied or dropped, never written

def legacy():
    # printable, component, custom component and custom text
    def lab(name, band_type, left, props, legacy_props):
        return Obj(name, 'TppLabel', [('UserName', S(name[2:]))] + props +
                   comp_defined(band_type, left, 1000, 30000, 5000) + legacy_props)
    l1 = lab('ppLabel1', HEADER, 5000, [('Caption', S('Right'))],
             [('Alignment', 'taRightJustify')])
    l2 = lab('ppLabel2', HEADER, 40000, [('Caption', S('Centre'))],
             [('Alignment', 'taCenter')])
    l3 = lab('ppLabel3', HEADER, 75000,
             [('Caption', S('Unknown word')), ('TextAlignment', 'taRightJustified')],
             [('Alignment', 'taJustify')])
    l4 = lab('ppLabel4', HEADER, 110000, [('Caption', S('Shifts'))],
             [('ShiftWithParent', True)])
    l5 = lab('ppLabel5', HEADER, 145000,
             [('Anchors', '[atRight, atTop]'), ('Caption', S('Stays'))],
             [('ShiftWithParent', False)])
    l6 = lab('ppLabel6', DETAIL, 5000, [('Caption', S('Band shift'))],
             [('ShiftWithBand', True), ('StretchWithBand', True)])
    l7 = lab('ppLabel7', DETAIL, 40000, [('Caption', S('Dropped'))],
             [('DataSource', 'dsOld'), ('OnFormatText', 'ppLabel7FormatText'),
              ('Region', 'ppRegion9'), ('ReportField', S('OldField')),
              ('ParentDataSource', True), ('OnSave', 'ppLabel7Save')])
    d1 = Obj('ppDBText1', 'TppDBText', [
        ('UserName', S('DBText1')),
        ('DataField', S('Amount')),
        ('DataPipeline', 'plDetail'),
    ] + comp_defined(DETAIL, 75000, 1000, 30000, 5000, pipeline='plDetail') + [
        ('DataSource', 'dsDetail'), ('ReportField', S('Amount')),
        ('ParentDataSource', False)])
    sh = Obj('ppShape1', 'TppShape', [
        ('UserName', S('Shape1')),
        ('Anchors', '[atLeft, atBottom]'),
    ] + comp_defined(DETAIL, 110000, 1000, 20000, 15000) + [
        ('StretchWithBand', True), ('ShiftWithBand', False)])
    write('comp-legacy-printable.rtm',
          report(header=[l1, l2, l3, l4, l5], detail=[l6, l7, d1, sh]))

    # memo: "Position" is read and dropped; ShiftWithParent on a memo
    m1 = Obj('ppMemo1', 'TppMemo', [
        ('UserName', S('Memo1')),
        ('CharWrap', False),
        ('Lines.Strings', Lst(['Legacy memo'])),
    ] + comp_defined(DETAIL, 5000, 1000, 90000, 10000)
      + stretch_defined() + [('mmLeading', 0), ('Position', 3),
                             ('ShiftWithParent', True)])
    dm1 = Obj('ppDBMemo1', 'TppDBMemo', [
        ('UserName', S('DBMemo1')),
        ('CharWrap', False),
        ('DataField', S('Remark')),
        ('DataPipeline', 'plDetail'),
    ] + comp_defined(DETAIL, 5000, 15000, 90000, 10000, pipeline='plDetail')
      + stretch_defined() + [('mmLeading', 0), ('Position', 0),
                             ('DataSource', 'dsDetail')])
    write('comp-legacy-memo.rtm', report(detail=[m1, dm1]))

    # legacy "DataType" of the calc component: sets CustomType
    ft = [('ftString', 'dtString'), ('ftSmallint', 'dtInteger'),
          ('ftInteger', 'dtInteger'), ('ftWord', 'dtInteger'),
          ('ftBytes', 'dtInteger'), ('ftFloat', 'dtDouble'),
          ('ftCurrency', 'dtDouble'), ('ftBoolean', 'dtBoolean'),
          ('ftDate', 'dtDate'), ('ftTime', 'dtTime'), ('ftDateTime', 'dtDateTime'),
          ('ftLargeint', None), ('FTSTRING', None)]
    calcs_ = []
    for i, (ident, _) in enumerate(ft, 1):
        name = 'ppCalc%d' % i
        calcs_.append(Obj(name, 'TppCalc', [
            ('UserName', S(name[2:])),
            ('CalcType', 'ctCustom'),
            ('CustomType', 'dtChar'),
        ] + comp_defined(DETAIL, 5000 + 12000 * ((i - 1) % 12), 1000 + 6000 * ((i - 1) // 12),
                         10000, 5000) + [('DataType', ident)]))
    write('comp-legacy-calc.rtm', report(detail=calcs_))

    # an old template (version 3.50): every calc is replaced after loading
    c1 = Obj('ppCalc1', 'TppCalc', [
        ('UserName', S('Calc1')),
        ('OnPrint', 'ppCalc1Print'),
        ('OnGetText', 'ppCalc1GetText'),
        ('AutoSize', False),
        ('Color', 'clSilver'),
    ] + FONT_B + draw_events('ppCalc1') + [
        ('Transparent', True),
        ('Visible', False),
        ('WordWrap', True),
        ('CalcType', 'ctPageSetDesc'),
        ('CustomType', 'dtString'),
        ('DisplayFormat', S('unused')),
    ] + comp_defined(FOOTER, 5000, 1000, 40000, 5000)
      + [('Alignment', 'taCenter')])
    c2 = Obj('ppCalc2', 'TppCalc', [
        ('UserName', S('Calc2')),
        ('OnGetText', 'ppCalc2GetText'),
        ('CalcType', 'ctCustom'),
        ('CustomType', 'dtDouble'),
        ('DisplayFormat', S('#,0.00')),
        ('OnCalc', 'ppCalc2Calc'),
    ] + comp_defined(FOOTER, 50000, 1000, 40000, 5000))
    old = report(footer=[c1, c2])
    old.props = [kv if kv[0] != 'Version' else ('Version', S('3.50')) for kv in old.props]
    write('comp-legacy-calc-v350.rtm', old)


if __name__ == '__main__':
    labels()
    dbtexts()
    memos()
    images()
    dbcalcs()
    variables()
    sysvars()
    shapes()
    pagebreaks()
    regions()
    calcs()
    onformat()
    legacy()
