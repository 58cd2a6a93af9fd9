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
        pieces = [self.text[i:i + 64] for i in range(0, len(self.text), 64)]
        pad = '  ' * (level + 1)
        lines = ['']
        for i, p in enumerate(pieces):
            lines.append(pad + quote(p) + (' +' if i < len(pieces) - 1 else ''))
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
            out.append('  ' * (level + 1) + k + ' = ' + r[0])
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


if __name__ == '__main__':
    labels()
    dbtexts()
    memos()
    images()
