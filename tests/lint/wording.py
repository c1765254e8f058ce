#!/usr/bin/python3
# The words a Linux user sees: every string literal of the program (C++ and QML) and the texts of
# its desktop entry and AppStream metadata, checked for what belongs to another platform and for the
# one particle form after "Glintfold" (it reads 글린트폴드, so 를, 가, 는, 와, 로), for the Korean of
# another platform where Linux has its own (as GTK's and Qt's Korean translations say it), and for
# particles left for the reader to choose ("이(가)").
# Usage: wording.py SOURCE-ROOT
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
# ("시스템 설정" stays allowed: it is KDE's own name for its settings.)
foreign = ['Finder', '⌘', '⌥', '⌃', '⇧', '맥북', 'MacBook', 'Dock', 'macOS', 'Command-']
# macOS Korean, with the word Linux desktops use.
macos_korean = {'윈도우': '창', '오려두기': '잘라내기', '복사하기': '복사', '가리기': '숨기기'}
# One word per thing: a command-line option is 옵션, as the command line says it; a program is a
# 프로그램 (앱 stays only in the desktops' own settings paths, "설정 › 앱 › …"); a monitor is a 디스플레이,
# as the display picker names it (화면 is what is on it).
one_word = {'스위치': '옵션', r'(?<!› )앱': '프로그램', '마우스가 있는 화면': '마우스가 있는 디스플레이',
            '주 화면': '주 디스플레이'}
placeholders = re.compile(r'[가-힣]\([가-힣]\)')
# The consonant-final forms: wrong after a name that ends in a vowel sound.
particles = re.compile(r'Glintfold(을|이(?![가-힣])|은|과|으로)')
# The glossary's own words with the particle of the wrong form: 디스플레이 ends in a vowel, 프로그램
# in a consonant.
word_particles = re.compile(r'디스플레이(을|은|과|으로)(?![가-힣])|프로그램(를|가|는|와|로)(?![가-힣])')
literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def texts(path):
    for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        if path.suffix in ('.cpp', '.h', '.qml'):
            code = line.split('//', 1)[0] if not re.search(r'"[^"]*//', line) else line
            if code.lstrip().startswith(('*', '/*', '#include')):
                continue
            for match in literal.finditer(code):
                yield number, match.group(1)
        else:
            yield number, re.sub(r'<[^>]+>', ' ', line)


problems = []
files = [p for p in (root / 'src').rglob('*') if p.suffix in ('.cpp', '.h', '.qml')]
files += [root / 'data' / 'io.glintfold.Glintfold.metainfo.xml', root / 'data' / 'glintfold.1',
          root / 'data' / 'ko' / 'glintfold.1']
files += [p for p in (root / 'data').glob('*.desktop')]
for path in sorted(set(f for f in files if f.exists())):
    for number, text in texts(path):
        for word in foreign:
            if word in text:
                problems.append(f'{path.relative_to(root)}:{number}: "{word}" in "{text}"')
        for word, linux in macos_korean.items():
            if word in text:
                problems.append(f'{path.relative_to(root)}:{number}: "{word}" in "{text}" (Linux: {linux})')
        for word, ours in one_word.items():
            if re.search(word, text):
                problems.append(f'{path.relative_to(root)}:{number}: "{word}" in "{text}" (ours: {ours})')
        if placeholders.search(text):
            problems.append(f'{path.relative_to(root)}:{number}: a particle left to choose in "{text}"')
        if particles.search(text):
            problems.append(f'{path.relative_to(root)}:{number}: particle after Glintfold in "{text}"')
        if word_particles.search(text):
            problems.append(f'{path.relative_to(root)}:{number}: a particle of the wrong form in "{text}"')
checked = len(files)
for p in problems:
    print(p)
print(f'{len(problems)} problems in the texts of {checked} files')
sys.exit(1 if problems else 0)
