#!/usr/bin/python3
"""Screens to measure text recognition on, made from what Debian installs, with the truth beside each.

The text is never ours: Korean and English interface strings come from the installed translations
(/usr/share/locale/ko/LC_MESSAGES/*.mo, read as msgunfmt reads them), documents and terminals show the
installed manual pages (Korean ones from /usr/share/man/ko, English ones from /usr/share/man). They are
drawn as the screens people capture look: dialogs over a list, two-column settings tables, a code
editor, documents, terminals; light and dark; Noto Sans/Serif/Mono CJK KR, Nanum where installed, and
DejaVu with a Hangul fallback; 11-16 px at scale 1 and 22-32 px at scale 2 (3840x2160). With --windows,
real X windows are added too (xterm showing a Korean manual page, GTK dialogs through zenity), captured by
`glintfold capture` under the X server in $DISPLAY. With --photos, pages without text: photographs and
drawings from the installed wallpapers, noise, a grid of icons.

Beside every page-NNN.png lies page-NNN.json:
  {"kind": ..., "scale": 1|2, "font": ..., "theme": "light"|"dark", "source": [...],
   "words": [{"text": ..., "box": [x, y, w, h] or null, "line": n}],
   "lines": [{"block": b, "words": [i, ...]}]}
Lines are in reading order; the lines of one block (a paragraph, a terminal, a column of code) are
read one after the other, so their order is part of the truth.

Usage: ocr_corpus.py OUT [--pages N] [--seed S] [--scale 1|2] [--windows GLINTFOLD] [--photos] [--slice]
  --slice: the few pages the tests read (fixed sources that the project's packages install).
"""
import argparse
import gettext
import glob
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata

from PIL import Image, ImageDraw, ImageFont

HANGUL = re.compile('[\u1100-\u11ff\u3130-\u318f\uac00-\ud7a3]')
WIDE = re.compile('[\u1100-\u11ff\u2e80-\u9fff\uac00-\ud7a3\uf900-\ufaff\uff00-\uffef]')
FORMAT = re.compile(r'%[-+ #0-9.$*]*[a-zA-Z]|%\d|\{[^}]*\}|\$[{(]|\\')
MARKUP = re.compile(r'<[^>]*>|&[a-z]+;')


# -- sources -------------------------------------------------------------------------------------

def clean_ui(text):
    """An interface string as a window shows it: no accelerator marks, one line; None if it holds
    placeholders or markup that a program would fill in or draw otherwise."""
    if not text or FORMAT.search(text) or MARKUP.search(text) or '\t' in text:
        return None
    text = re.sub(r'\(_?&?[A-Za-z0-9]\)', '', text)  # "열기(_O)"
    text = re.sub(r'_(?=\w)', '', text)                # GTK's mnemonics
    text = re.sub(r'&(?=\w)', '', text)                # Qt's
    text = text.replace('\n', ' ').strip()
    text = re.sub(r'\s+', ' ', text)
    if not 2 <= len(text) <= 90 or any(unicodedata.category(c)[0] == 'C' for c in text):
        return None
    return text


def catalogue(path):
    try:
        with open(path, 'rb') as f:
            return gettext.GNUTranslations(f)._catalog
    except (OSError, Exception):
        return {}


def ui_strings(mo_files):
    """Per catalogue: its Korean strings, its English ones (the originals), and the pairs of both."""
    by_catalogue = {}
    for path in mo_files:
        korean, english, pairs = set(), set(), set()
        for key, value in catalogue(path).items():
            original = key[0] if isinstance(key, tuple) else key
            if not original or not isinstance(value, str):
                continue
            original = original.split('\x04')[-1]  # a message context
            ko, en = clean_ui(value), clean_ui(original)
            if not (ko and HANGUL.search(ko)):
                ko = None
            if not (en and re.fullmatch(r"[A-Za-z][A-Za-z0-9 ,.'()/:+-]*", en) and len(en.split()) >= 2):
                en = None
            if ko:
                korean.add(ko)
            if en:
                english.add(en)
            if ko and en:
                pairs.add((en, ko))
        if korean or english:
            by_catalogue[os.path.basename(path)] = (sorted(korean), sorted(english), sorted(pairs))
    return by_catalogue


def manual_text(path, width):
    """A manual page as `man` lays it out for a terminal `width` columns wide: lines, no overstrike."""
    env = dict(os.environ, MANWIDTH=str(width), MAN_KEEP_FORMATTING='', LC_ALL='C.UTF-8')
    try:
        out = subprocess.run(['man', '--encoding=UTF-8', '-l', path], env=env, capture_output=True,
                             timeout=60, check=True).stdout
        plain = subprocess.run(['col', '-bx'], input=out, capture_output=True, check=True).stdout
    except (OSError, subprocess.SubprocessError):
        return []
    lines = plain.decode('utf-8', 'replace').splitlines()
    # groff leaves the odd escape it does not know ("fI"), which a terminal would show too; drop
    # the running header and footer lines, which repeat on every page.
    return [l.rstrip() for l in lines[1:-1]]


def paragraphs(lines):
    """The manual's running text as paragraphs; a line at the left margin (a section's name) is one of
    its own."""
    out, current = [], []

    def close():
        if current:
            out.append(re.sub(r'\s+', ' ', ' '.join(current)))
            current.clear()

    for line in lines:
        if not line.strip():
            close()
        elif not line.startswith(' '):
            close()
            out.append(line.strip())
        else:
            current.append(line.strip())
    close()
    return [p for p in out if len(p) >= 2]


# -- fonts ---------------------------------------------------------------------------------------

def installed_fonts():
    """family|style -> (file, index) of what fontconfig knows."""
    out = subprocess.run(['fc-list', '-f', '%{family[0]}|%{style[0]}|%{file}|%{index}\n'],
                         capture_output=True, text=True).stdout
    fonts = {}
    for line in out.splitlines():
        parts = line.split('|')
        if len(parts) == 4:
            fonts.setdefault(parts[0] + '|' + parts[1], (parts[2], int(parts[3] or 0)))
    return fonts


FONT_SETS = [
    # name, regular, bold, monospace, serif-like; DejaVu has no Hangul: it takes the fallback
    ('Noto Sans CJK KR', 'Noto Sans CJK KR|Regular', 'Noto Sans CJK KR|Bold'),
    ('Noto Serif CJK KR', 'Noto Serif CJK KR|Regular', 'Noto Serif CJK KR|Bold'),
    ('NanumGothic', 'NanumGothic|Regular', 'NanumGothic|Bold'),
    ('NanumBarunGothic', 'NanumBarunGothic|Regular', 'NanumBarunGothic|Bold'),
    ('NanumMyeongjo', 'NanumMyeongjo|Regular', 'NanumMyeongjo|Bold'),
    ('DejaVu Sans', 'DejaVu Sans|Book', 'DejaVu Sans|Bold'),
]
MONO_SETS = [
    ('Noto Sans Mono CJK KR', 'Noto Sans Mono CJK KR|Regular'),
    ('NanumGothicCoding', 'NanumGothicCoding|Regular'),
    ('DejaVu Sans Mono', 'DejaVu Sans Mono|Book'),
]
FALLBACK = 'Noto Sans CJK KR|Regular'


class Face:
    """A font at a size, with a Hangul fallback for faces without Hangul (DejaVu), as fontconfig
    would substitute one."""

    def __init__(self, fonts, key, size, fallback_key=FALLBACK):
        path, index = fonts[key]
        self.font = ImageFont.truetype(path, size, index=index)
        self.wide = not key.startswith('DejaVu')
        fpath, findex = fonts[fallback_key]
        self.fallback = self.font if self.wide else ImageFont.truetype(fpath, size, index=findex)
        self.size = size
        a, d = self.font.getmetrics()
        fa, fd = self.fallback.getmetrics()
        self.ascent, self.descent = max(a, fa), max(d, fd)
        self.height = self.ascent + self.descent

    def runs(self, text):
        if self.wide:
            return [(text, self.font)] if text else []
        out = []
        for ch in text:
            font = self.fallback if WIDE.match(ch) else self.font
            if out and out[-1][1] is font:
                out[-1] = (out[-1][0] + ch, font)
            else:
                out.append((ch, font))
        return out

    def length(self, text):
        return sum(font.getlength(run) for run, font in self.runs(text))


# -- pages ---------------------------------------------------------------------------------------

THEMES = {
    'light': dict(desk=(222, 221, 218), window=(246, 245, 244), view=(255, 255, 255), text=(30, 30, 30),
                  dim=(110, 110, 110), line=(218, 218, 218), stripe=(242, 242, 242), head=(235, 235, 235),
                  accent=(53, 132, 228), accent_text=(255, 255, 255), select=(203, 223, 248),
                  code=(163, 21, 21), comment=(0, 128, 0), gutter=(150, 150, 150)),
    'dark': dict(desk=(36, 36, 36), window=(48, 48, 48), view=(30, 30, 30), text=(235, 235, 235),
                 dim=(160, 160, 160), line=(70, 70, 70), stripe=(38, 38, 38), head=(56, 56, 56),
                 accent=(53, 132, 228), accent_text=(255, 255, 255), select=(38, 80, 130),
                 code=(206, 145, 120), comment=(106, 153, 85), gutter=(110, 110, 110)),
}


class Page:
    def __init__(self, width, height, theme, scale):
        self.scale = scale
        self.theme = THEMES[theme]
        self.image = Image.new('RGB', (width, height), self.theme['desk'])
        self.draw = ImageDraw.Draw(self.image)
        self.words = []
        self.lines = []
        self.block = 0

    def new_block(self):
        self.block += 1

    def rect(self, box, fill, outline=None, radius=0):
        x, y, w, h = box
        self.draw.rounded_rectangle((x, y, x + w - 1, y + h - 1), radius=radius, fill=fill, outline=outline)

    def text(self, x, y, text, face, fill, record=True):
        """One line of text with its top at y; the words go into the truth as one line."""
        pen = x
        for run, font in face.runs(text):
            a, _ = font.getmetrics()
            self.draw.text((pen, y + face.ascent - a), run, font=font, fill=fill)
            pen += font.getlength(run)
        if record:
            indexes = []
            offset = 0
            for word in text.split(' '):
                if word:
                    left = x + face.length(text[:offset])
                    width = face.length(word)
                    indexes.append(len(self.words))
                    self.words.append({'text': word, 'line': len(self.lines),
                                       'box': [round(left), y, max(1, round(width)), face.height]})
                offset += len(word) + 1
            if indexes:
                self.lines.append({'block': self.block, 'words': indexes})
        return pen - x

    def wrapped(self, text, face, width):
        lines, current = [], ''
        for word in text.split(' '):
            trial = (current + ' ' + word).strip()
            if current and face.length(trial) > width:
                lines.append(current)
                current = word
            else:
                current = trial
        if current:
            lines.append(current)
        return lines

    def paragraph(self, x, y, width, text, face, fill, gap=1.45, max_y=None):
        """Wrapped text in its own block; the y below it."""
        self.new_block()
        step = round(face.size * gap)
        for line in self.wrapped(text, face, width):
            if max_y is not None and y + step > max_y:
                break
            self.text(x, y, line, face, fill)
            y += step
        return y

    def truth(self, **meta):
        return dict(meta, scale=self.scale, words=self.words, lines=self.lines)


class Material:
    """What the pages are made of, drawn in a fixed order from a seed: a catalogue first, then one of
    its strings, so that the large lists (languages, places) do not crowd out the programs' texts."""

    def __init__(self, rng, catalogues, ko_manuals, en_manuals):
        self.rng = rng
        self.catalogues = catalogues
        self.names = sorted(catalogues)
        self.ko_manuals, self.en_manuals = ko_manuals, en_manuals
        self.used = set()

    def pick(self, which, longest, shortest):
        for _ in range(400):
            name = self.rng.choice(self.names)
            pool = self.catalogues[name][which]
            if not pool:
                continue
            item = self.rng.choice(pool)
            length = len(item) if isinstance(item, str) else max(len(item[0]), len(item[1]))
            if shortest <= length <= longest:
                self.used.add(name)
                return item
        return item

    def ko(self, longest=90, shortest=2):
        return self.pick(0, longest, shortest)

    def en(self, longest=60, shortest=2):
        return self.pick(1, longest, shortest)

    def pair(self, longest=70):
        return self.pick(2, longest, 2)

    def manuals(self, korean):
        """Manual pages, one after another in a fixed order from a random start."""
        pool = self.ko_manuals if korean and self.ko_manuals else self.en_manuals
        start = self.rng.randrange(len(pool))
        for i in range(len(pool)):
            path = pool[(start + i) % len(pool)]
            self.used.add(os.path.relpath(path, '/usr/share/man'))
            yield path


def window_frame(page, box, title, face, t):
    """A window with a header bar that shows its title; the content box inside."""
    x, y, w, h = box
    s = page.scale
    page.rect(box, t['window'], outline=t['line'], radius=8 * s)
    bar = round(face.height * 2.2)
    page.draw.line((x, y + bar, x + w - 1, y + bar), fill=t['line'], width=s)
    page.new_block()
    page.text(x + (w - face.length(title)) / 2, y + (bar - face.height) // 2, title, face, t['text'])
    return (x + s, y + bar + s, w - 2 * s, h - bar - 2 * s)


def dialog_page(page, m, faces, size):
    t, s = page.theme, page.scale
    W, H = page.image.size
    regular, bold = faces
    # Behind: a window with a list of items.
    inner = window_frame(page, (60 * s, 50 * s, W - 120 * s, H - 110 * s), m.en(40), bold, t)
    x, y, w, h = inner
    page.rect(inner, t['view'])
    row = round(regular.height * 2)
    yy = y + 8 * s
    i = 0
    while yy + row < y + h - 8 * s:
        if i % 2:
            page.rect((x, yy, w, row), t['stripe'])
        page.new_block()
        page.text(x + 24 * s, yy + (row - regular.height) // 2, m.ko(50), regular, t['text'])
        yy += row
        i += 1
    # In front: the dialog.
    dw = round(min(W * 0.45, 620 * s * size / 13))
    body = [m.ko(90, 24) for _ in range(m.rng.randint(1, 3))]
    lines = sum(len(page.wrapped(b, regular, dw - 48 * s)) for b in body)
    dh = round(bold.height * 3 + lines * regular.size * 1.45 + len(body) * 10 * s + regular.height * 4)
    dx, dy = (W - dw) // 2, (H - dh) // 2
    page.rect((dx + 3 * s, dy + 5 * s, dw, dh), (0, 0, 0), radius=10 * s)  # shadow
    page.rect((dx, dy, dw, dh), t['window'], outline=t['line'], radius=10 * s)
    page.new_block()
    yy = dy + 20 * s
    page.text(dx + 24 * s, yy, m.ko(40), bold, t['text'])
    yy += round(bold.height * 1.8)
    for b in body:
        yy = page.paragraph(dx + 24 * s, yy, dw - 48 * s, b, regular, t['dim']) + 10 * s
    # Buttons, the default one in the accent colour.
    labels = [m.ko(12), m.ko(12)]
    bx = dx + dw - 24 * s
    by = dy + dh - regular.height * 2 - 16 * s
    for n, label in enumerate(reversed(labels)):
        bw = round(regular.length(label) + 32 * s)
        bx -= bw
        page.rect((bx, by, bw, regular.height * 2), t['accent'] if n == 0 else t['head'], radius=6 * s)
        page.new_block()
        page.text(bx + 16 * s, by + regular.height // 2, label, regular,
                  t['accent_text'] if n == 0 else t['text'])
        bx -= 12 * s


def table_page(page, m, faces, size):
    t, s = page.theme, page.scale
    W, H = page.image.size
    regular, bold = faces
    inner = window_frame(page, (40 * s, 40 * s, W - 80 * s, H - 80 * s), m.ko(30), bold, t)
    x, y, w, h = inner
    side = round(w * 0.22)
    page.rect((x, y, side, h), t['head'])
    row = round(regular.height * 2.2)
    yy = y + 12 * s
    while yy + row < y + h:
        page.new_block()
        page.text(x + 20 * s, yy + (row - regular.height) // 2, m.ko(18), regular, t['text'])
        yy += row
    # The table: a header, then label | value rows.
    tx, tw = x + side + 30 * s, w - side - 60 * s
    split = tx + round(tw * 0.5)
    yy = y + 24 * s
    page.new_block()
    page.text(tx, yy, m.ko(30), bold, t['text'])
    yy += round(bold.height * 2)
    page.rect((tx, yy, tw, row), t['head'], radius=4 * s)
    page.new_block()
    page.text(tx + 14 * s, yy + (row - bold.height) // 2, m.ko(14), bold, t['text'])
    page.new_block()
    page.text(split + 14 * s, yy + (row - bold.height) // 2, m.ko(14), bold, t['text'])
    yy += row
    n = 0
    while yy + row < y + h - 16 * s:
        page.rect((tx, yy, tw, row), t['stripe'] if n % 2 else t['view'])
        page.new_block()
        page.text(tx + 14 * s, yy + (row - regular.height) // 2, m.ko(38), regular, t['text'])
        value = m.en(36) if m.rng.random() < 0.6 else m.ko(30)
        page.new_block()
        page.text(split + 14 * s, yy + (row - regular.height) // 2, value, regular, t['dim'])
        page.draw.line((tx, yy + row - 1, tx + tw, yy + row - 1), fill=t['line'], width=1)
        yy += row
        n += 1


def po_lines(m, count):
    """A stretch of a translation catalogue as its source file reads."""
    out = []
    while len(out) < count:
        en, ko = m.pair(70)
        out += ['', '#: src/%s.c:%d' % (m.rng.choice(['main', 'window', 'dialog', 'util']), m.rng.randint(10, 2000)),
                'msgid "%s"' % en, 'msgstr "%s"' % ko]
    return out[:count]


def editor_page(page, m, mono, size):
    t, s = page.theme, page.scale
    W, H = page.image.size
    bar = round(mono.height * 2.2)
    page.rect((0, 0, W, H), t['view'])
    page.rect((0, 0, W, bar), t['head'])
    tx = 10 * s
    for name in ['ko.po', m.en(20).split(' ')[0].lower() + '.c', 'README']:
        page.new_block()
        tx += page.text(tx + 12 * s, (bar - mono.height) // 2, name, mono, t['text']) + 36 * s
    step = round(mono.size * 1.5)
    rows = (H - bar - 16 * s) // step
    gutter = round(mono.length('0000') + 24 * s)
    page.rect((0, bar, gutter, H - bar), t['stripe'])
    first = m.rng.randint(1, 900)
    page.new_block()
    code_block = page.block
    for r, line in enumerate(po_lines(m, rows)):
        yy = bar + 8 * s + r * step
        page.block = code_block + 1000  # line numbers: a block of their own
        page.text(gutter - 12 * s - mono.length(str(first + r)), yy, str(first + r), mono, t['gutter'])
        page.block = code_block
        colour = t['comment'] if line.startswith('#') else t['code'] if line.startswith('msg') else t['text']
        if line:
            page.text(gutter + 16 * s, yy, line, mono, colour)
    page.block = code_block + 1001


def document_page(page, m, faces, size, korean=True):
    t, s = page.theme, page.scale
    W, H = page.image.size
    regular, bold = faces
    page.rect((0, 0, W, H), t['desk'])
    pw = round(min(W - 200 * s, regular.size * 58))
    px = (W - pw) // 2
    page.rect((px, 30 * s, pw, H - 30 * s), t['view'], outline=t['line'])
    yy = 70 * s
    for path in m.manuals(korean):
        for n, para in enumerate(paragraphs(manual_text(path, 80))):
            if yy > H - 60 * s:
                return
            if n == 0 or (len(para) < 24 and not para[:1].isspace() and ' ' not in para.strip()):
                page.new_block()
                page.text(px + 60 * s, yy, para[:60], bold, t['text'])
                yy += round(bold.height * 1.8)
                continue
            yy = page.paragraph(px + 60 * s, yy, pw - 120 * s, para, regular, t['text'], gap=1.6, max_y=H - 40 * s)
            yy += round(regular.size * 0.8)
        yy += round(regular.size * 2)


def terminal_page(page, m, mono, size, korean=True):
    t, s = page.theme, page.scale
    W, H = page.image.size
    page.rect((0, 0, W, H), t['view'])
    step = round(mono.height * 1.15)
    cols = int((W - 40 * s) // max(1, mono.length('M')))
    page.new_block()
    yy = 10 * s
    for path in m.manuals(korean):
        name = os.path.basename(path).split('.')[0]
        for line in ['$ man ' + name] + manual_text(path, min(cols - 2, 120)):
            if yy + step > H - 10 * s:
                return
            if line.strip():
                # A terminal keeps every column: the words stand where they stand in the line.
                indent = mono.length(line[:len(line) - len(line.lstrip())])
                page.text(20 * s + indent, yy, line.strip(), mono, t['text'])
            yy += step


KINDS = ['dialog', 'table', 'editor', 'document', 'terminal']


def make_page(n, m, fonts, kind=None, theme=None, scale=None):
    rng = m.rng
    kind = kind or KINDS[n % len(KINDS)]
    theme = theme or ('dark' if (n // len(KINDS)) % 2 else 'light')
    scale = scale or (2 if (n // (2 * len(KINDS))) % 2 else 1)
    size = rng.randint(11, 16) * scale if scale == 1 else rng.randint(22, 32)
    page = Page(1920 * scale, 1080 * scale, theme, scale)
    available = [f for f in FONT_SETS if f[1] in fonts and f[2] in fonts]
    mono_available = [f for f in MONO_SETS if f[1] in fonts]
    if kind in ('editor', 'terminal'):
        name, key = mono_available[(n // len(KINDS)) % len(mono_available)]
        face = Face(fonts, key, size)
        if kind == 'editor':
            editor_page(page, m, face, size)
        else:
            terminal_page(page, m, face, size, korean=n % 3 != 2)
    else:
        name, key, bold_key = available[(n // len(KINDS)) % len(available)]
        faces = (Face(fonts, key, size), Face(fonts, bold_key, size))
        if kind == 'dialog':
            dialog_page(page, m, faces, size)
        elif kind == 'table':
            table_page(page, m, faces, size)
        else:
            document_page(page, m, faces, size, korean=n % 3 != 2)
    return page, dict(kind=kind, theme=theme, font=name, size=size)


# -- real windows and pages without text ------------------------------------------------------------

def capture_with(glintfold, home, keep):
    """The screen as `glintfold capture` saves it, copied to `keep`."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + '/.config', XDG_PICTURES_DIR=home + '/Pictures',
               QT_QPA_PLATFORM='xcb')
    env.pop('WAYLAND_DISPLAY', None)
    out = subprocess.run([glintfold, 'capture'], env=env, capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise RuntimeError('glintfold capture: ' + out.stderr)
    shutil.copy(out.stdout.strip().splitlines()[-1], keep)
    return keep


def captured_while_shown(command, env, glintfold, home, keep):
    """Starts a program, captures the screen with `glintfold capture` once its window is up, ends it."""
    program = subprocess.Popen(command, env=env)
    try:
        time.sleep(3)
        return capture_with(glintfold, home, keep)
    finally:
        program.kill()
        program.wait()


def window_pages(glintfold, out, first, m):
    """Real programs' windows under the X server in $DISPLAY, captured by Glintfold itself."""
    made = []
    home = tempfile.mkdtemp(prefix='glintfold-corpus-')
    shot = lambda: os.path.join(out, 'page-%03d.png' % (first + len(made)))
    try:
        # xterm showing a Korean manual page as `man` lays it out, exactly the lines that fit.
        for n, (font_size, columns, rows) in enumerate([(12, 110, 44), (20, 96, 34)]):
            path = next(m.manuals(True))
            lines = [l for l in manual_text(path, columns - 2)][: rows - 1]
            shown = os.path.join(home, 'shown-%d.txt' % n)
            with open(shown, 'w', encoding='utf-8') as f:
                f.write('\n'.join(lines))
            # Latin in DejaVu Sans Mono, Hangul (two cells wide) in Noto Sans Mono CJK, as set up for Korean.
            term = ['xterm', '-geometry', '%dx%d+0+0' % (columns, rows), '-fa', 'DejaVu Sans Mono',
                    '-fd', 'Noto Sans Mono CJK KR', '-fs', str(font_size), '-bg', 'black', '-fg', 'gray90', '+sb',
                    '-e', 'sh', '-c', 'cat "$0"; sleep 600', shown]
            made.append(('xterm', captured_while_shown(term, dict(os.environ, LC_ALL='C.UTF-8'), glintfold, home, shot()),
                         lines, os.path.relpath(path, '/usr/share/man')))
        # GTK dialogs: a message and a list, with Korean text.
        gtk = dict(os.environ, GDK_BACKEND='x11', LC_ALL='C.UTF-8')
        message = wrapped_plain(' '.join(m.ko(90, 30) for _ in range(4)), 50)
        # zenity takes its line breaks as the escape \n.
        dialog = ['zenity', '--info', '--no-wrap', '--width=700', '--title', m.ko(30), '--text', '\\n'.join(message)]
        made.append(('gtk-dialog', captured_while_shown(dialog, gtk, glintfold, home, shot()), message, 'zenity'))
        rows = [(m.ko(30), m.en(30)) for _ in range(12)]
        headers = (m.ko(8), m.ko(8))
        listing = ['zenity', '--list', '--width=900', '--height=600', '--column', headers[0], '--column', headers[1]]
        for a, b in rows:
            listing += [a, b]
        made.append(('gtk-list', captured_while_shown(listing, gtk, glintfold, home, shot()),
                     [a + ' ' + b for a, b in [headers] + rows], 'zenity'))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    for n, (kind, path, lines, source) in enumerate(made):
        number = first + n
        words, truth_lines = [], []
        for line in lines:
            indexes = []
            for word in line.split():
                indexes.append(len(words))
                words.append({'text': word, 'box': None, 'line': len(truth_lines)})
            if indexes:
                # A list's rows are lines of their own; a terminal and a message read as one block.
                truth_lines.append({'block': 0 if kind != 'gtk-list' else len(truth_lines), 'words': indexes})
        write_truth(out, number, dict(kind=kind, theme='dark' if kind == 'xterm' else 'light', font='(the program\'s)',
                                      scale=1, source=[source], words=words, lines=truth_lines, real_window=True))
    return len(made)


def wrapped_plain(text, width):
    lines, current = [], ''
    for word in text.split(' '):
        if current and len(current) + 1 + len(word) > width:
            lines.append(current)
            current = word
        else:
            current = (current + ' ' + word).strip()
    if current:
        lines.append(current)
    return lines


def textless_pages(out, first):
    """Photographs and drawings from the installed wallpapers, noise, and a grid of icons: no word
    belongs on any of them."""
    made = []
    for pattern in ['/usr/share/backgrounds/gnome/wood-l.webp', '/usr/share/backgrounds/gnome/pixels-l.webp',
                    '/usr/share/wallpapers/Next/contents/images/1920x1080.png',
                    '/usr/share/backgrounds/gnome/blobs-d.svg']:
        for path in sorted(glob.glob(pattern)):
            try:
                image = Image.open(path).convert('RGB').resize((1920, 1080))
            except Exception:
                continue
            made.append(('photo', image, path))
    noise = Image.effect_noise((1920, 1080), 64).convert('RGB')
    made.append(('noise', noise, 'noise'))
    icons = sorted(glob.glob('/usr/share/icons/hicolor/48x48/apps/*.png'))[:200]
    if icons:
        grid = Image.new('RGB', (1920, 1080), (246, 245, 244))
        for i, path in enumerate(icons):
            try:
                icon = Image.open(path).convert('RGBA').resize((48, 48))
            except Exception:
                continue
            grid.paste(icon, (40 + (i % 24) * 76, 40 + (i // 24) * 96), icon)
        made.append(('icons', grid, 'hicolor 48x48 apps'))
    for n, (kind, image, source) in enumerate(made):
        image.save(os.path.join(out, 'page-%03d.png' % (first + n)))
        write_truth(out, first + n, dict(kind=kind, theme='light', font='', scale=1, source=[source], words=[],
                                         lines=[]))
    return len(made)


def write_truth(out, number, truth):
    with open(os.path.join(out, 'page-%03d.json' % number), 'w', encoding='utf-8') as f:
        json.dump(truth, f, ensure_ascii=False, indent=None)


# -- the slice the tests read ---------------------------------------------------------------------

# Sources that the project's own packages install on every machine that runs the tests.
SLICE_CATALOGUES = ['coreutils.mo', 'gtk30.mo', 'kwin.mo', 'dpkg.mo', 'apt.mo', 'glib20.mo']
SLICE_MANUALS = ['/usr/share/man/ko/man1/xz.1.gz', '/usr/share/man/ko/man1/man.1.gz']
SLICE = [('dialog', 'light', 1), ('table', 'dark', 1), ('document', 'light', 2), ('terminal', 'dark', 1),
         ('document', 'dark', 1), ('terminal', 'light', 1)]  # the last an English manual page


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('out')
    parser.add_argument('--pages', type=int, default=60)
    parser.add_argument('--seed', type=int, default=2026)
    parser.add_argument('--windows', metavar='GLINTFOLD')
    parser.add_argument('--photos', action='store_true')
    parser.add_argument('--slice', action='store_true')
    parser.add_argument('--scale', type=int, choices=[1, 2], help='every page at this scale (default: both)')
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    fonts = installed_fonts()
    if FALLBACK not in fonts:
        sys.exit('Noto Sans CJK KR is not installed (fonts-noto-cjk)')
    locale_dir = '/usr/share/locale/ko/LC_MESSAGES'
    if args.slice:
        mo_files = [os.path.join(locale_dir, name) for name in SLICE_CATALOGUES]
        ko_manuals = [p for p in SLICE_MANUALS if os.path.exists(p)]
        en_manuals = ['/usr/share/man/man1/ls.1.gz']
    else:
        mo_files = sorted(glob.glob(locale_dir + '/*.mo'))
        ko_manuals = sorted(glob.glob('/usr/share/man/ko/man[18]/*.gz'))
        en_manuals = sorted(glob.glob('/usr/share/man/man1/*.1.gz'))
    mo_files = [p for p in mo_files if os.path.exists(p)]
    en_manuals = [p for p in en_manuals if os.path.exists(p)]
    catalogues = ui_strings(mo_files)
    korean = sum(len(c[0]) for c in catalogues.values())
    english = sum(len(c[1]) for c in catalogues.values())
    if korean < 50 or english < 50 or not en_manuals:
        sys.exit('too few installed translations or manual pages to make screens of (%d Korean, %d English strings)'
                 % (korean, english))
    rng = random.Random(args.seed)
    m = Material(rng, catalogues, ko_manuals, en_manuals)
    plan = [(k, t, s) for k, t, s in SLICE] if args.slice else [(None, None, args.scale)] * args.pages
    number = 1
    for n, (kind, theme, scale) in enumerate(plan):
        m.used = set()
        page, meta = make_page(n, m, fonts, kind, theme, scale)
        page.image.save(os.path.join(args.out, 'page-%03d.png' % number))
        write_truth(args.out, number, page.truth(source=sorted(m.used), **meta))
        number += 1
    if args.windows:
        number += window_pages(args.windows, args.out, number, m)
    if args.photos:
        number += textless_pages(args.out, number)
    print('%d pages in %s' % (number - 1, args.out))


if __name__ == '__main__':
    main()
