#!/usr/bin/env python3
"""An independent reading of RIS and BibTeX files, compared with citeforge-exchange.

For each file it reads the records by the published rules of the format (RIS: tag lines
"XX  - value" (one or two blanks before the dash) between "TY" and "ER", continuation lines
joined, ST as the title without TI or T1; BibTeX: @type{key, fields} with balanced braces,
quoted and bare values and "#", @string macros and the month names expanded,
@comment/@preamble skipped, crossref and biblatex date giving a missing year, subtitle
after the title, LaTeX accents and special letters turned into Unicode by composing the
accent's combining mark with its letter) and compares record count, titles, years and first authors with what
`citeforge-exchange read` prints.

usage: independent_reader.py BIN_DIR DATA_DIR
"""
import json
import re
import subprocess
import sys
import unicodedata
from pathlib import Path


def decode(data):
    if data.startswith(b'\xef\xbb\xbf'):
        return data[3:].decode('utf-8')
    if data.startswith(b'\xff\xfe'):
        return data[2:].decode('utf-16-le')
    if data.startswith(b'\xfe\xff'):
        return data[2:].decode('utf-16-be')
    return data.decode('utf-8')


TAG = re.compile(r'^([A-Z][A-Z0-9]) {1,2}-(?: (.*))?$')


def read_ris(text):
    records, rec, last = [], None, None
    for line in re.split(r'\r\n|\r|\n', text):
        m = TAG.match(line)
        if m:
            tag, value = m.group(1), (m.group(2) or '').strip()
            if tag == 'TY':
                rec = {}
                records.append(rec)
            elif tag == 'ER':
                rec, last = None, None
                continue
            if rec is not None:
                rec.setdefault(tag, []).append(value)
                last = tag
        elif rec is not None and last and line.strip():
            if last == 'KW':
                rec[last].append(line.strip())
            else:
                rec[last][-1] = (rec[last][-1] + ' ' + line.strip()).strip()
    out = []
    for r in records:
        title = (r.get('TI') or r.get('T1') or r.get('ST') or [''])[-1]
        year = (r.get('PY') or r.get('Y1') or r.get('DA') or [''])[-1]
        authors = r.get('AU', []) + r.get('A1', []) + r.get('A2', []) + r.get('A3', []) + r.get('A4', [])
        out.append({'title': title, 'year': re.match(r'\s*(\d*)', year).group(1),
                    'first_author': authors[0] if authors else ''})
    return out


MARKS = {'"': '\u0308', "'": '\u0301', '`': '\u0300', '^': '\u0302', '~': '\u0303', '=': '\u0304',
         '.': '\u0307', 'u': '\u0306', 'v': '\u030c', 'H': '\u030b', 'c': '\u0327', 'k': '\u0328',
         'r': '\u030a', 'd': '\u0323', 'b': '\u0331', 't': '\u0361'}
LETTERS = {'ss': 'ß', 'o': 'ø', 'O': 'Ø', 'aa': 'å', 'AA': 'Å', 'ae': 'æ', 'AE': 'Æ', 'oe': 'œ', 'OE': 'Œ',
           'l': 'ł', 'L': 'Ł', 'i': 'ı', 'j': 'ȷ'}
# One special character, in braces of its own or not: an accent over a letter (bare, in
# braces, or dotless i/j), a special letter, an escaped symbol.
SPECIAL = re.compile(r"""(\{)?\\(?:
      (?P<accent>["'`^~=.]|[uvHckrdbt](?![A-Za-z]))\s*(?:\{\s*(?P<inner>\\[ij]|[A-Za-z])\s*\}|(?P<bare>\\[ij](?![A-Za-z])\s*|[A-Za-z]))
    | (?P<letter>[A-Za-z]+)(?![A-Za-z])(?:\s*\{\})?(?(1)|\s*)
    | (?P<symbol>[&%$#_{}])
    )(?(1)\})""", re.X)


WORDS = {'TeX': 'TeX', 'LaTeX': 'LaTeX', 'BibTeX': 'BibTeX', 'ldots': '\u2026', 'dots': '\u2026',
         'textendash': '\u2013', 'textemdash': '\u2014'}
LOOK_ONLY = r'em|it|bf|sc|sl|rm|tt|sf|emph|textit|textbf|textsc|textsl|textrm|texttt|textsf|mbox'


def latex(value):
    # The text a reader stores: look-only commands go, symbols written as words become the
    # symbol, accents, letters and escapes are decoded, then every brace that groups or
    # protects goes (escaped braces are kept aside meanwhile).
    value = value.replace('\\{', '\ue000').replace('\\}', '\ue001')
    value = re.sub(r'\\(?:' + LOOK_ONLY + r')(?![A-Za-z])\s*', '', value)
    value = re.sub(r'\\([A-Za-z]+)(?![A-Za-z])', lambda m: WORDS.get(m.group(1), m.group(0)), value)

    def one(m):
        if m.group('accent'):
            base = (m.group('inner') or m.group('bare')).strip()[-1]
            return unicodedata.normalize('NFC', base + MARKS[m.group('accent')])
        if m.group('letter'):
            return LETTERS.get(m.group('letter'), m.group(0))
        return m.group('symbol')
    value = SPECIAL.sub(one, value)
    value = re.sub(r'[{}]', '', value).replace('---', '\u2014').replace('--', '\u2013')
    value = re.sub(r'(?<!\\)~', ' ', value)
    return value.replace('\ue000', '{').replace('\ue001', '}')


MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
          'October', 'November', 'December']


def read_bibtex(text):
    out, i, n = [], 0, len(text)
    macros = {m[:3].lower(): m for m in MONTHS}
    entries = []

    def balanced(j):  # text[j] == '{': index after the matching brace
        depth = 0
        while j < n:
            if text[j] == '{':
                depth += 1
            elif text[j] == '}':
                depth -= 1
                if depth == 0:
                    return j + 1
            j += 1
        return None

    while True:
        m = re.compile(r'@\s*([A-Za-z]+)\s*\{').search(text, i)
        if not m:
            break
        kind, body_start = m.group(1).lower(), m.end()
        end = balanced(m.end() - 1)
        if end is None:
            break
        i = end
        if kind in ('comment', 'preamble'):
            continue
        body = text[body_start:end - 1]
        fields, j = {}, (0 if kind == 'string' else body.find(',') + 1)
        key_of_entry = body[:body.find(',')].strip().lower() if kind != 'string' else ''
        while j < len(body):
            km = re.compile(r'\s*([^\s=,{}"#]+)\s*=\s*').match(body, j)
            if not km:
                break
            key, j, value = km.group(1).lower(), km.end(), ''
            while j < len(body):
                c = body[j]
                if c == '{':
                    depth, k = 0, j
                    while k < len(body):
                        depth += body[k] == '{'
                        depth -= body[k] == '}'
                        k += 1
                        if depth == 0:
                            break
                    value += body[j + 1:k - 1]
                    j = k
                elif c == '"':  # up to the next quote outside braces
                    k, depth = j + 1, 0
                    while body[k] != '"' or depth:
                        depth += (body[k] == '{') - (body[k] == '}')
                        k += 1
                    value += body[j + 1:k]
                    j = k + 1
                else:
                    bm = re.compile(r'[^,#}\n]*').match(body, j)
                    word = bm.group(0).strip()
                    value += word if word.isdigit() else macros.get(word.lower(), word)
                    j = bm.end()
                hm = re.compile(r'\s*#\s*').match(body, j)
                if hm:
                    j = hm.end()
                    continue
                break
            if kind == 'string':
                macros[key] = value
                cm = re.compile(r'\s*,?').match(body, j)
                j = cm.end()
                continue
            value = re.sub(r'\s*\n\s*', ' ', value).strip()
            while value.startswith('{') and value.endswith('}'):
                depth, whole = 0, True
                for k, ch in enumerate(value):
                    depth += ch == '{'
                    depth -= ch == '}'
                    if depth == 0 and k < len(value) - 1:
                        whole = False
                        break
                if not whole:
                    break
                value = value[1:-1].strip()
            fields.setdefault(key, latex(value))
            cm = re.compile(r'\s*,?').match(body, j)
            j = cm.end()
        if kind == 'string':
            continue
        entries.append((key_of_entry, fields))
    by_key = dict(entries)
    for key_of_entry, fields in entries:
        parent = by_key.get(fields.get('crossref', '').lower(), {})
        year = fields.get('year') or parent.get('year') or re.match(r'\s*(\d*)', fields.get('date', '')).group(1)
        title = fields.get('title', '')
        if title and fields.get('subtitle'):
            title += ': ' + fields['subtitle']
        names, depth, cur = [], 0, ''
        for word in re.split(r'(\s+)', fields.get('author', '')):
            depth += word.count('{') - word.count('}')
            if word == 'and' and depth == 0:
                names.append(cur.strip())
                cur = ''
            else:
                cur += word
        if cur.strip():
            names.append(cur.strip())
        first = names[0] if names else ''
        if first.startswith('{') and first.endswith('}'):
            first = first[1:-1]
        out.append({'title': title, 'year': year, 'first_author': first})
    return out


def tool_records(bin_dir, path):
    run = subprocess.run([str(Path(bin_dir) / 'citeforge-exchange'), 'read', str(path)],
                         capture_output=True, check=True)
    lines = [json.loads(line) for line in run.stdout.decode('utf-8').splitlines()]
    out = []
    for rec in lines[:-1]:
        out.append({'title': rec.get('sTitle', ''), 'year': rec.get('sYear', ''),
                    'first_author': rec.get('sAuthors', '').split(';')[0]})
    return out, lines[-1]


def main():
    bin_dir, data = sys.argv[1], Path(sys.argv[2])
    failures = 0
    files = sorted(list(data.glob('*.ris')) + list(data.glob('*.bib')))
    for path in files:
        text = decode(path.read_bytes())
        expected = read_ris(text) if path.suffix == '.ris' else read_bibtex(text)
        expected = [e for e in expected if e['title']]
        got, counts = tool_records(bin_dir, path)
        if got != expected or counts.get('accepted') != len(expected):
            failures += 1
            print(f'{path.name}: independent reading differs')
            print('  expected:', json.dumps(expected, ensure_ascii=False))
            print('  got:     ', json.dumps(got, ensure_ascii=False))
        else:
            print(f'{path.name}: {len(got)} records agree')
    if not files:
        print('no files')
        return 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
