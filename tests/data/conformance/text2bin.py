#!/usr/bin/env python3
"""Independent converter between the text and the binary form of component
streams (report templates).

    text2bin.py FILE.rtm [...]          write FILE.bin.rtm beside each FILE.rtm
    text2bin.py -o OUT FILE.rtm         write one binary file
    text2bin.py --to-text FILE.bin.rtm  print the text form of a binary stream
    text2bin.py --check FILE.rtm [...]  convert, convert back, and report every
                                        file whose text differs from the
                                        canonical text form (CR LF or LF, a
                                        blank after a bare "=" or none)

Text form: lines end with CR LF (LF alone is accepted), two blanks per nesting
level, "object Name: TClass" ... "end".  Several top-level objects in one file
make a component list: each gets its own "TPF0" signature and the list ends
with one 0 byte, as a binary template does.

Only the standard library is used.  The narrow-string code page (for quoted
bytes above 127 and for the text form of strings) is --codepage (cp950 unless
told otherwise).
"""

import argparse
import decimal
import os
import struct
import sys
from fractions import Fraction

# value type codes
VA_NULL, VA_LIST, VA_INT8, VA_INT16, VA_INT32, VA_EXTENDED, VA_STRING, VA_IDENT, \
    VA_FALSE, VA_TRUE, VA_BINARY, VA_SET, VA_LSTRING, VA_NIL, VA_COLLECTION, \
    VA_SINGLE, VA_CURRENCY, VA_DATE, VA_WSTRING, VA_INT64, VA_UTF8STRING = range(21)

SIGNATURE = b"TPF0"


class ConvertError(Exception):
    pass


# ---------------------------------------------------------------- tokens

T_IDENT, T_INT, T_FLOAT, T_STRING, T_SYMBOL, T_EOF = "ident", "int", "float", "string", "symbol", "eof"


class Token:
    __slots__ = ("kind", "value", "line", "suffix", "wide")

    def __init__(self, kind, value, line, suffix=None, wide=False):
        self.kind, self.value, self.line, self.suffix, self.wide = kind, value, line, suffix, wide

    def __repr__(self):
        return "Token(%s,%r,line %d)" % (self.kind, self.value, self.line)


class Lexer:
    """Tokens of the text form.  The text is a byte string; quoted characters
    are bytes.  A string token's value is a list of UTF-16 code units when
    `wide` is True (a "#" code of 128 or more occurred: quoted bytes are then
    taken as their byte values), else a bytes object."""

    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.line = 1
        self.peeked = None

    def error(self, msg, line=None):
        raise ConvertError("%s on line %d" % (msg, line if line is not None else self.line))

    def _skip_blank(self):
        d = self.data
        while self.pos < len(d):
            c = d[self.pos]
            if c == 0x0A:
                self.line += 1
                self.pos += 1
            elif c in (0x20, 0x09, 0x0D):
                self.pos += 1
            else:
                break

    def peek(self):
        if self.peeked is None:
            self.peeked = self._next()
        return self.peeked

    def next(self):
        t = self.peek()
        self.peeked = None
        return t

    def _next(self):
        self._skip_blank()
        d = self.data
        if self.pos >= len(d):
            return Token(T_EOF, None, self.line)
        c = chr(d[self.pos])
        line = self.line
        if c.isalpha() and d[self.pos] < 128 or c == "_":
            start = self.pos
            while self.pos < len(d) and (chr(d[self.pos]).isalnum() and d[self.pos] < 128 or d[self.pos] == 0x5F):
                self.pos += 1
            return Token(T_IDENT, d[start:self.pos].decode("ascii"), line)
        if c in "'#":
            return self._string(line)
        if c == "$":
            start = self.pos
            self.pos += 1
            while self.pos < len(d) and chr(d[self.pos]) in "0123456789abcdefABCDEF":
                self.pos += 1
            text = d[start + 1:self.pos].decode("ascii")
            if not text:
                self.error("Number expected")
            return Token(T_INT, int(text, 16), line)
        if c.isdigit() or (c == "-" and self.pos + 1 < len(d) and chr(d[self.pos + 1]).isdigit()):
            return self._number(line)
        if c in "()<>[]{}=.:+,":
            self.pos += 1
            return Token(T_SYMBOL, c, line)
        self.error("Invalid character %r" % c)

    def _number(self, line):
        d = self.data
        start = self.pos
        self.pos += 1
        is_float = False
        while self.pos < len(d):
            ch = chr(d[self.pos])
            if ch.isdigit():
                self.pos += 1
            elif ch in ".eE":
                is_float = True
                self.pos += 1
            elif ch in "+-" and chr(d[self.pos - 1]) in "eE":
                self.pos += 1
            else:
                break
        text = d[start:self.pos].decode("ascii")
        suffix = None
        if self.pos < len(d) and chr(d[self.pos]) in "sScCdD":
            nxt = chr(d[self.pos + 1]) if self.pos + 1 < len(d) else " "
            if not (nxt.isalnum() or nxt == "_"):
                suffix = chr(d[self.pos]).lower()
                is_float = True
                self.pos += 1
        if is_float:
            try:
                decimal.Decimal(text)
            except decimal.InvalidOperation:
                self.error("Number expected", line)
            return Token(T_FLOAT, text, line, suffix)
        return Token(T_INT, int(text), line)

    def _string(self, line):
        """One string constant: quoted runs and #codes, joined by '+' across
        lines."""
        d = self.data
        units = []          # list of ints: byte values or UTF-16 units
        wide = False
        while True:
            progressed = False
            while self.pos < len(d) and chr(d[self.pos]) in "'#":
                progressed = True
                if d[self.pos] == 0x27:
                    self.pos += 1
                    while True:
                        if self.pos >= len(d) or d[self.pos] in (0x0A, 0x0D):
                            self.error("Invalid string constant", line)
                        b = d[self.pos]
                        if b == 0x27:
                            if self.pos + 1 < len(d) and d[self.pos + 1] == 0x27:
                                units.append(0x27)
                                self.pos += 2
                                continue
                            self.pos += 1
                            break
                        units.append(b)
                        self.pos += 1
                else:
                    self.pos += 1
                    start = self.pos
                    if self.pos < len(d) and d[self.pos] == 0x24:
                        self.pos += 1
                        while self.pos < len(d) and chr(d[self.pos]) in "0123456789abcdefABCDEF":
                            self.pos += 1
                        digits = d[start + 1:self.pos].decode("ascii")
                        code = int(digits, 16) if digits else None
                    else:
                        while self.pos < len(d) and chr(d[self.pos]).isdigit():
                            self.pos += 1
                        digits = d[start:self.pos].decode("ascii")
                        code = int(digits) if digits else None
                    if code is None or code > 0xFFFF:
                        self.error("Invalid string constant", line)
                    if code >= 128:
                        wide = True
                    units.append(code)
            if not progressed:
                self.error("String expected", line)
            # a '+' joins the next line's run
            save_pos, save_line = self.pos, self.line
            self._skip_blank()
            if self.pos < len(d) and d[self.pos] == 0x2B:
                self.pos += 1
                self._skip_blank()
                if self.pos < len(d) and chr(d[self.pos]) in "'#":
                    continue
                self.error("String expected")
            self.pos, self.line = save_pos, save_line
            break
        return Token(T_STRING, units, line, wide=wide)


# ---------------------------------------------------------------- value writers

def short_string(text):
    b = text.encode("ascii") if isinstance(text, str) else text
    if len(b) > 255:
        b = b[:255]
    return bytes([len(b)]) + b


def int_value(n):
    if -128 <= n <= 127:
        return bytes([VA_INT8]) + struct.pack("<b", n)
    if -32768 <= n <= 32767:
        return bytes([VA_INT16]) + struct.pack("<h", n)
    if -2**31 <= n <= 2**31 - 1:
        return bytes([VA_INT32]) + struct.pack("<i", n)
    if -2**63 <= n <= 2**63 - 1:
        return bytes([VA_INT64]) + struct.pack("<q", n)
    raise ConvertError("Integer out of range: %d" % n)


def extended_bytes(text):
    """80-bit extended of a decimal text, rounded to nearest, ties to even."""
    x = Fraction(decimal.Decimal(text))
    sign = 0
    if x < 0:
        sign, x = 1, -x
    if x == 0:
        return bytes(8) + struct.pack("<H", sign << 15)
    # exponent e with 2**e <= x < 2**(e+1)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    while Fraction(2) ** (e + 1) <= x:
        e += 1
    scaled = x * Fraction(2) ** (63 - e)
    m = scaled.numerator // scaled.denominator
    rem = scaled - m
    if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and m & 1):
        m += 1
    if m == 1 << 64:
        m >>= 1
        e += 1
    biased = e + 16383
    if not 0 < biased < 0x7FFF:
        raise ConvertError("Float out of range: %s" % text)
    return struct.pack("<Q", m) + struct.pack("<H", (sign << 15) | biased)


def extended_to_text(raw):
    m, se = struct.unpack("<QH", raw)
    sign = -1 if se & 0x8000 else 1
    e = se & 0x7FFF
    if e == 0 and m == 0:
        return Fraction(0)
    return sign * Fraction(m) * Fraction(2) ** (e - 16383 - 63)


def currency_int(text):
    v = decimal.Decimal(text) * 10000
    return int(v.quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_EVEN))


class Writer:
    def __init__(self, codepage):
        self.out = bytearray()
        self.codepage = codepage

    def string_value(self, tok):
        """A string is written as a string property is: its text in UTF-16
        (narrow text through the ANSI code page); pure ASCII as a string
        (long string above 255); else a UTF-8 string when that is shorter
        than the UTF-16 form, otherwise a wide string."""
        if tok.wide:
            units = list(tok.value)
        else:
            raw = bytes(tok.value)
            if all(b < 128 for b in raw):
                units = list(raw)
            else:
                text = raw.decode(self.codepage)
                u16 = text.encode("utf-16-le")
                units = list(struct.unpack("<%dH" % (len(u16) // 2), u16))
        if all(u < 128 for u in units):
            b = bytes(units)
            if len(b) <= 255:
                return bytes([VA_STRING, len(b)]) + b
            return bytes([VA_LSTRING]) + struct.pack("<I", len(b)) + b
        u16 = struct.pack("<%dH" % len(units), *units)
        text = u16.decode("utf-16-le", errors="surrogatepass")
        utf8 = text.encode("utf-8", errors="surrogatepass")
        if len(utf8) < 2 * len(units):
            return bytes([VA_UTF8STRING]) + struct.pack("<I", len(utf8)) + utf8
        return bytes([VA_WSTRING]) + struct.pack("<I", len(units)) + u16


# ---------------------------------------------------------------- text -> binary

class TextToBinary:
    def __init__(self, data, codepage="cp950"):
        self.lex = Lexer(data)
        self.w = Writer(codepage)

    def expect_symbol(self, sym):
        t = self.lex.next()
        if t.kind != T_SYMBOL or t.value != sym:
            raise ConvertError("''%s'' expected on line %d" % (sym, t.line))
        return t

    def expect_ident(self):
        t = self.lex.next()
        if t.kind != T_IDENT:
            raise ConvertError("Identifier expected on line %d" % t.line)
        return t

    def convert(self):
        out = self.w.out
        count = 0
        while self.lex.peek().kind != T_EOF:
            out += SIGNATURE
            self.component()
            count += 1
        if count == 0:
            raise ConvertError("Identifier expected on line %d" % self.lex.line)
        out.append(0)          # end of the component list
        return bytes(out)

    def component(self):
        out = self.w.out
        kw = self.expect_ident()
        flags = {"object": 0, "inherited": 1, "inline": 4}.get(kw.value.lower())
        if flags is None:
            raise ConvertError("''object'' expected on line %d" % kw.line)
        first = self.expect_ident().value
        name, cls = "", first
        t = self.lex.peek()
        if t.kind == T_SYMBOL and t.value == ":":
            self.lex.next()
            name, cls = first, self.expect_ident().value
        position = None
        t = self.lex.peek()
        if t.kind == T_SYMBOL and t.value == "[":
            self.lex.next()
            n = self.lex.next()
            if n.kind != T_INT:
                raise ConvertError("Number expected on line %d" % n.line)
            position = n.value
            self.expect_symbol("]")
            flags |= 2
        if flags:
            out.append(0xF0 | flags)
            if position is not None:
                out += int_value(position)
        out += short_string(cls)
        out += short_string(name)
        # properties until end / object / inherited / inline
        while True:
            t = self.lex.peek()
            if t.kind == T_IDENT and t.value.lower() in ("end", "object", "inherited", "inline"):
                break
            if t.kind != T_IDENT:
                raise ConvertError("Identifier expected on line %d" % t.line)
            self.property()
        out.append(0)
        while True:
            t = self.lex.peek()
            if t.kind == T_IDENT and t.value.lower() == "end":
                self.lex.next()
                break
            if t.kind == T_IDENT and t.value.lower() in ("object", "inherited", "inline"):
                self.component()
                continue
            raise ConvertError("''end'' expected on line %d" % t.line)
        out.append(0)

    def property(self):
        out = self.w.out
        names = [self.expect_ident().value]
        while True:
            t = self.lex.peek()
            if t.kind == T_SYMBOL and t.value == ".":
                self.lex.next()
                names.append(self.expect_ident().value)
            else:
                break
        out += short_string(".".join(names))
        self.expect_symbol("=")
        self.value()

    def value(self):
        out = self.w.out
        t = self.lex.next()
        if t.kind == T_IDENT:
            low = t.value.lower()
            if low == "false":
                out.append(VA_FALSE)
            elif low == "true":
                out.append(VA_TRUE)
            elif low == "nil":
                out.append(VA_NIL)
            elif low == "null":
                out.append(VA_NULL)
            else:
                name = t.value
                while True:
                    p = self.lex.peek()
                    if p.kind == T_SYMBOL and p.value == ".":
                        self.lex.next()
                        name += "." + self.expect_ident().value
                    else:
                        break
                out.append(VA_IDENT)
                out += short_string(name)
        elif t.kind == T_INT:
            out += int_value(t.value)
        elif t.kind == T_FLOAT:
            if t.suffix == "s":
                out.append(VA_SINGLE)
                out += struct.pack("<f", float(decimal.Decimal(t.value)))
            elif t.suffix == "c":
                out.append(VA_CURRENCY)
                out += struct.pack("<q", currency_int(t.value))
            elif t.suffix == "d":
                out.append(VA_DATE)
                out += struct.pack("<d", float(decimal.Decimal(t.value)))
            else:
                out.append(VA_EXTENDED)
                out += extended_bytes(t.value)
        elif t.kind == T_STRING:
            out += self.w.string_value(t)
        elif t.kind == T_SYMBOL and t.value == "(":
            out.append(VA_LIST)
            while True:
                p = self.lex.peek()
                if p.kind == T_SYMBOL and p.value == ")":
                    self.lex.next()
                    break
                if p.kind == T_EOF:
                    raise ConvertError("'')'' expected on line %d" % p.line)
                self.value()
            out.append(0)
        elif t.kind == T_SYMBOL and t.value == "[":
            out.append(VA_SET)
            first = True
            while True:
                p = self.lex.next()
                if p.kind == T_SYMBOL and p.value == "]":
                    break
                if not first:
                    if not (p.kind == T_SYMBOL and p.value == ","):
                        raise ConvertError("'']'' expected on line %d" % p.line)
                    p = self.lex.next()
                if p.kind == T_IDENT:
                    out += short_string(p.value)
                elif p.kind == T_INT:
                    out += short_string(str(p.value))
                else:
                    raise ConvertError("Identifier expected on line %d" % p.line)
                first = False
            out.append(0)
        elif t.kind == T_SYMBOL and t.value == "{":
            out.append(VA_BINARY)
            digits = bytearray()
            lex = self.lex
            d = lex.data
            while True:
                if lex.pos >= len(d):
                    raise ConvertError("Invalid binary value on line %d" % t.line)
                c = d[lex.pos]
                lex.pos += 1
                if c == 0x7D:
                    break
                if c == 0x0A:
                    lex.line += 1
                    continue
                if c in b" \t\r":
                    continue
                if chr(c) not in "0123456789abcdefABCDEF":
                    raise ConvertError("Invalid binary value on line %d" % lex.line)
                digits.append(c)
            if len(digits) % 2:
                raise ConvertError("Invalid binary value on line %d" % t.line)
            data = bytes.fromhex(digits.decode("ascii"))
            out += struct.pack("<I", len(data)) + data
        elif t.kind == T_SYMBOL and t.value == "<":
            out.append(VA_COLLECTION)
            while True:
                p = self.lex.next()
                if p.kind == T_SYMBOL and p.value == ">":
                    break
                if not (p.kind == T_IDENT and p.value.lower() == "item"):
                    raise ConvertError("''item'' expected on line %d" % p.line)
                q = self.lex.peek()
                if q.kind == T_SYMBOL and q.value == "[":
                    self.lex.next()
                    n = self.lex.next()
                    if n.kind != T_INT:
                        raise ConvertError("Number expected on line %d" % n.line)
                    out += int_value(n.value)
                    self.expect_symbol("]")
                out.append(VA_LIST)
                while True:
                    q = self.lex.peek()
                    if q.kind == T_IDENT and q.value.lower() == "end":
                        self.lex.next()
                        break
                    if q.kind != T_IDENT:
                        raise ConvertError("Identifier expected on line %d" % q.line)
                    self.property()
                out.append(0)
            out.append(0)
        else:
            raise ConvertError("Invalid property value on line %d" % t.line)


def text_to_binary(data, codepage="cp950"):
    return TextToBinary(data, codepage).convert()


# ---------------------------------------------------------------- binary -> text

class BinaryToText:
    """The text form as the writer produces it (used by --check and
    --to-text)."""

    def __init__(self, data, codepage="cp950"):
        self.d = data
        self.p = 0
        self.codepage = codepage
        self.lines = []

    def need(self, n):
        if self.p + n > len(self.d):
            raise ConvertError("Stream read error")

    def byte(self):
        self.need(1)
        b = self.d[self.p]
        self.p += 1
        return b

    def take(self, n):
        self.need(n)
        b = self.d[self.p:self.p + n]
        self.p += n
        return b

    def sstr(self):
        return self.take(self.byte()).decode("latin-1")

    def convert(self):
        first = True
        while True:
            if not first and self.p == len(self.d):
                break           # a single component without the list end
            first = False
            self.need(1)
            if self.d[self.p] == 0:
                self.p += 1
                break
            if self.take(4) != SIGNATURE:
                raise ConvertError("Invalid stream format")
            self.component(0)
        return "".join(line + "\r\n" for line in self.lines).encode("latin-1")

    def int_of(self, t):
        if t == VA_INT8:
            return struct.unpack("<b", self.take(1))[0]
        if t == VA_INT16:
            return struct.unpack("<h", self.take(2))[0]
        if t == VA_INT32:
            return struct.unpack("<i", self.take(4))[0]
        if t == VA_INT64:
            return struct.unpack("<q", self.take(8))[0]
        raise ConvertError("Invalid property value")

    def component(self, indent):
        pad = "  " * indent
        kw, pos = "object", None
        if self.d[self.p] & 0xF0 == 0xF0:
            flags = self.byte() & 0x0F
            if flags & 2:
                pos = self.int_of(self.byte())
            kw = "inline" if flags & 4 else "inherited" if flags & 1 else "object"
        cls = self.sstr()
        name = self.sstr()
        head = pad + kw + " " + (name + ": " if name else "") + cls
        if pos is not None:
            head += " [%d]" % pos
        self.lines.append(head)
        while self.d[self.p] != 0:
            self.prop(indent + 1)
        self.p += 1
        while True:
            self.need(1)
            if self.d[self.p] == 0:
                self.p += 1
                break
            self.component(indent + 1)
        self.lines.append(pad + "end")

    def prop(self, indent):
        name = self.sstr()
        self.value(indent, "  " * indent + name + " = ")

    @staticmethod
    def quote_runs(units, wide_form):
        """Quoted runs and # codes of a run of characters, as a list of
        text fragments to be joined."""
        frags = []
        run = []

        def flush():
            if run:
                frags.append("'" + "".join(run) + "'")
                run.clear()
        for u in units:
            if u < 32 or u == 0x27 or (wide_form and u > 127):
                flush()
                frags.append("#%d" % u)
            else:
                run.append(chr(u))
        flush()
        return frags

    def string_text(self, units, wide_form, indent, prefix):
        if not units:
            self.lines.append(prefix + "''")
            return
        if len(units) <= 64:
            self.lines.append(prefix + "".join(self.quote_runs(units, wide_form)))
            return
        self.lines.append(prefix)
        chunks = []
        i = 0
        while i < len(units):
            end = min(i + 64, len(units))
            if not wide_form and end < len(units) and self.splits_pair(units, i, end):
                end -= 1
            chunks.append(units[i:end])
            i = end
        for i, chunk in enumerate(chunks):
            text = "  " * (indent + 1) + "".join(self.quote_runs(chunk, wide_form))
            if i < len(chunks) - 1:
                text += " +"
            self.lines.append(text)

    def splits_pair(self, units, start, end):
        """True when the byte before `end` is the lead byte of a double-byte
        character of the narrow code page whose trail byte is at `end`."""
        if self.codepage.lower().replace("-", "") not in ("cp950", "big5", "cp936", "gbk", "cp932", "cp949"):
            return False
        i = start
        while i < end:
            b = units[i]
            if 0x81 <= b <= 0xFE and i + 1 < len(units):
                try:
                    bytes(units[i:i + 2]).decode(self.codepage)
                    pair = True
                except UnicodeDecodeError:
                    pair = False
                if pair:
                    if i + 1 == end:
                        return True
                    i += 2
                    continue
            i += 1
        return False

    @staticmethod
    def fmt_general(v):
        s = "%.15g" % v
        if "e" in s:
            mant, exp = s.split("e")
            s = mant + "E" + ("%+03d" % int(exp) if abs(int(exp)) < 100 else "%+d" % int(exp))
        return s

    def value(self, indent, prefix):
        t = self.byte()
        pad1 = "  " * (indent + 1)
        if t in (VA_INT8, VA_INT16, VA_INT32, VA_INT64):
            self.lines.append(prefix + str(self.int_of(t)))
        elif t == VA_EXTENDED:
            x = extended_to_text(self.take(10))
            with decimal.localcontext() as ctx:
                ctx.prec = 60
                dec = decimal.Decimal(x.numerator) / decimal.Decimal(x.denominator)
                ctx.prec = 16
                dec = +dec          # 16 significant digits
                ctx.prec = 60
                text = format(dec.quantize(decimal.Decimal("1e-18")), "f")
            self.lines.append(prefix + text)
        elif t == VA_SINGLE:
            self.lines.append(prefix + self.fmt_general(struct.unpack("<f", self.take(4))[0]) + "s")
        elif t == VA_CURRENCY:
            c = struct.unpack("<q", self.take(8))[0]
            self.lines.append(prefix + self.fmt_general(c / 10000) + "c")
        elif t == VA_DATE:
            self.lines.append(prefix + self.fmt_general(struct.unpack("<d", self.take(8))[0]) + "d")
        elif t == VA_STRING:
            self.string_text(list(self.take(self.byte())), False, indent, prefix)
        elif t == VA_LSTRING:
            n = struct.unpack("<I", self.take(4))[0]
            self.string_text(list(self.take(n)), False, indent, prefix)
        elif t == VA_WSTRING:
            n = struct.unpack("<I", self.take(4))[0]
            units = list(struct.unpack("<%dH" % n, self.take(2 * n)))
            self.string_text(units, True, indent, prefix)
        elif t == VA_UTF8STRING:
            n = struct.unpack("<I", self.take(4))[0]
            u16 = self.take(n).decode("utf-8", errors="surrogatepass").encode("utf-16-le", errors="surrogatepass")
            units = list(struct.unpack("<%dH" % (len(u16) // 2), u16))
            self.string_text(units, True, indent, prefix)
        elif t == VA_IDENT:
            self.lines.append(prefix + self.sstr())
        elif t == VA_FALSE:
            self.lines.append(prefix + "False")
        elif t == VA_TRUE:
            self.lines.append(prefix + "True")
        elif t == VA_NIL:
            self.lines.append(prefix + "nil")
        elif t == VA_NULL:
            self.lines.append(prefix + "Null")
        elif t == VA_SET:
            names = []
            while True:
                s = self.sstr()
                if not s:
                    break
                names.append(s)
            self.lines.append(prefix + "[" + ", ".join(names) + "]")
        elif t == VA_BINARY:
            n = struct.unpack("<I", self.take(4))[0]
            data = self.take(n).hex().upper()
            if n < 32:
                self.lines.append(prefix + "{" + data + "}")
            else:
                self.lines.append(prefix + "{")
                rows = [data[i:i + 64] for i in range(0, len(data), 64)]
                for i, row in enumerate(rows):
                    self.lines.append(pad1 + row + ("}" if i == len(rows) - 1 else ""))
        elif t == VA_LIST:
            self.lines.append(prefix + "(")
            count = 0
            while self.d[self.p] != 0:
                self.value(indent + 1, pad1)
                count += 1
            self.p += 1
            self.lines[-1] += ")"
        elif t == VA_COLLECTION:
            self.lines.append(prefix + "<")
            while self.d[self.p] != 0:
                head = pad1 + "item"
                if self.d[self.p] in (VA_INT8, VA_INT16, VA_INT32):
                    head += " [%d]" % self.int_of(self.byte())
                self.lines.append(head)
                if self.byte() != VA_LIST:
                    raise ConvertError("Invalid property value")
                while self.d[self.p] != 0:
                    self.prop(indent + 2)
                self.p += 1
                self.lines.append(pad1 + "end")
            self.p += 1
            self.lines[-1] += ">"
        else:
            raise ConvertError("Invalid property value")


def binary_to_text(data, codepage="cp950"):
    return BinaryToText(data, codepage).convert()


# ---------------------------------------------------------------- command line

def canonical_lines(text):
    """Lines for --check: CR LF or LF line ends; a line that ends with "="
    (a long string follows on the next line) may or may not keep the blank
    after the "="."""
    lines = text.replace(b"\r\n", b"\n").split(b"\n")
    return [l.rstrip(b" ") if l.rstrip(b" ").endswith(b"=") else l for l in lines]


def bin_name(path):
    root, ext = os.path.splitext(path)
    return root + ".bin" + ext


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("files", nargs="+")
    ap.add_argument("-o", "--output")
    ap.add_argument("--to-text", action="store_true")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--codepage", default="cp950")
    args = ap.parse_args(argv)
    status = 0
    for path in args.files:
        with open(path, "rb") as f:
            data = f.read()
        try:
            if args.to_text:
                sys.stdout.buffer.write(binary_to_text(data, args.codepage))
                continue
            binary = text_to_binary(data, args.codepage)
            if args.check:
                back = binary_to_text(binary, args.codepage)
                if canonical_lines(back) != canonical_lines(data):
                    sys.stderr.write("%s: not in canonical text form\n" % path)
                    mine = canonical_lines(data)
                    theirs = canonical_lines(back)
                    for i, (a, b) in enumerate(zip(mine, theirs)):
                        if a != b:
                            sys.stderr.write("  line %d: %r\n     canonical: %r\n" % (i + 1, a, b))
                            break
                    status = 1
                continue
            out = args.output or bin_name(path)
            with open(out, "wb") as f:
                f.write(binary)
        except ConvertError as e:
            sys.stderr.write("%s: %s\n" % (path, e))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
