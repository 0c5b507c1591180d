#!/usr/bin/env python3
"""An independent writing of citations, compared with what citeforge-cite prints for the
shipped styles over 1,000 generated records.

The records are made here the way reference files and users leave them: Chinese and English
journal articles (and some books, theses and reports), Chinese names, Chinese names in pinyin,
Western names in Chinese entries, particles ("van der Berg", "de la Cruz"), hyphenated and
apostrophe names, given names written whole, as initials with points or in lower case, more
authors than the lists show, no authors at all, article numbers and reversed page ranges as
pages, issues with leading zeros, online articles with a link and the date they were read,
titles with BibTeX's case-protecting braces, and articles without a journal name.

National standard (numeric list), journal entries, written here from the standard's rules:
    RESPONSIBLE. Title[J] or [J/OL]. Journal, Year, Volume(Issue): Pages[Date read]. Link.
  - up to three names, then ", 等" (Chinese entry) or ", et al" (English entry); no names:
    "佚名" / "Anon";
  - a name in Chinese characters as written; a Western name as its family name in capitals
    (particles too) and one initial per given-name word without points ("VAN DER BERG L R");
    a Chinese name in pinyin within a Chinese entry keeps its given name ("ZHANG Xiaoming"):
    a name is written by what it is, not by the entry's language;
  - the title without BibTeX's braces; no journal name: the part is left out;
  - a missing volume or issue leaves out its part; pages as ranges low to high, an article
    number as it is;
  - online: "/OL" after the type code, the date read in brackets after the pages, then the link.
Entries are compared after reducing white space and taking "等" and "et al." as one.

Author-date list (APA): every entry's names are "Family, I. I." with ", " between family name
and initials ("J.-P." for a hyphenated given name), ", & " before the last name of an English
entry; every in-text citation (the word processor add-in's) names family names only:
"(Family, Year)", "(Family & Family, Year)", "(Family et al., Year)"; the list is sorted by the
first author: Chinese names by the reading of the surname (曾 zeng, 单 shan ...), then Latin
names alphabetically.

usage: independent_citations.py BIN_DIR STYLE_DIR WORK_DIR
Exit status 0 when at least 97 % of the journal entries agree and every author-date check holds.
"""
import json
from collections import Counter
import random
import re
import subprocess
import sys
import unicodedata
from pathlib import Path

# ---------------------------------------------------------------------------------------------
# Pinyin: whether a Latin name is a Chinese name written in pinyin.

_INITIALS = ['b', 'p', 'm', 'f', 'd', 't', 'n', 'l', 'g', 'k', 'h', 'j', 'q', 'x', 'zh', 'ch', 'sh',
             'r', 'z', 'c', 's', 'y', 'w', '']
_SYLLABLES = set('''
a ai an ang ao e ei en eng er o ou
ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu
pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou pu
ma mai man mang mao me mei men meng mi mian miao mie min ming miu mo mou mu
fa fan fang fei fen feng fo fou fu
da dai dan dang dao de dei deng di dian diao die ding diu dong dou du duan dui dun duo
ta tai tan tang tao te teng ti tian tiao tie ting tong tou tu tuan tui tun tuo
na nai nan nang nao ne nei nen neng ni nian niang niao nie nin ning niu nong nu nuan nuo nv nve
la lai lan lang lao le lei leng li lia lian liang liao lie lin ling liu long lou lu luan lun luo lv lve
ga gai gan gang gao ge gei gen geng gong gou gu gua guai guan guang gui gun guo
ka kai kan kang kao ke ken keng kong kou ku kua kuai kuan kuang kui kun kuo
ha hai han hang hao he hei hen heng hong hou hu hua huai huan huang hui hun huo
ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun
qi qia qian qiang qiao qie qin qing qiong qiu qu quan que qun
xi xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun
zha zhai zhan zhang zhao zhe zhei zhen zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo
cha chai chan chang chao che chen cheng chi chong chou chu chuai chuan chuang chui chun chuo
sha shai shan shang shao she shei shen sheng shi shou shu shua shuai shuan shuang shui shun shuo
ran rang rao re ren reng ri rong rou ru ruan rui run ruo
za zai zan zang zao ze zei zen zeng zi zong zou zu zuan zui zun zuo
ca cai can cang cao ce cen ceng ci cong cou cu cuan cui cun cuo
sa sai san sang sao se sen seng si song sou su suan sui sun suo
ya yan yang yao ye yi yin ying yo yong you yu yuan yue yun
wa wai wan wang wei wen weng wo wu
'''.split())


def _splits_into_syllables(word, most):
    """Whether the word (lower case, letters only) is 1..most pinyin syllables; a syllable that
    begins with a vowel stands only at the start."""
    word = word.lower().replace('ü', 'v')
    def go(rest, count, first):
        if not rest:
            return count >= 1
        if count == most:
            return False
        for n in range(min(6, len(rest)), 0, -1):
            s = rest[:n]
            if s in _SYLLABLES and (first or s[0] not in 'aoe') and go(rest[n:], count + 1, False):
                return True
        return False
    return go(word, 0, True)


def is_pinyin(family, given):
    if not given or not family:
        return False
    fam = family.replace("'", '')
    if not fam.isalpha() or not _splits_into_syllables(fam, 2):
        return False
    words = [w for w in re.split(r"[\s\-']+", given) if w]
    if not words or any(not w.isalpha() or len(w) < 2 for w in words):
        return False
    return _splits_into_syllables(''.join(words), 3)


def has_chinese(text):
    return any('\u4e00' <= c <= '\u9fa5' for c in text)


def split_name(name):
    if ',' in name:
        family, given = name.split(',', 1)
        return family.strip(), given.strip()
    return name.strip(), ''


# ---------------------------------------------------------------------------------------------
# The national standard's journal entries.

def gb_name(name, chinese_entry):
    name = name.strip()
    if has_chinese(name):
        return name
    family, given = split_name(name)
    if not given:
        return family  # an organisation, or a family name alone
    if chinese_entry and is_pinyin(family, given):
        return family.upper() + ' ' + given[0].upper() + given[1:]
    initials = [w[0].upper() for w in given.replace('.', ' ').split() if w]
    return family.upper() + ' ' + ' '.join(initials)


def strip_braces(title):
    title = re.sub(r'\\(em|it|bf|textit|textbf|emph)\b\s*', '', title)
    return title.replace('{', '').replace('}', '')


def number_text(text):
    return str(int(text)) if text.isdigit() else text


def gb_pages(pages):
    m = re.fullmatch(r'(\d+)-(\d+)', pages)
    if m:
        a, b = int(m.group(1)), int(m.group(2))
        a, b = min(a, b), max(a, b)
        return f'{a}-{b}'
    return pages


def iso_date(text):
    m = re.fullmatch(r'(\d{4})[-/](\d{1,2})[-/](\d{1,2})', text)
    return f'{int(m.group(1)):04d}-{int(m.group(2)):02d}-{int(m.group(3)):02d}' if m else text


def gb_journal(r):
    chinese = r['Language'] in ('zh-CHS', '2052')
    names = [n for n in r.get('Authors', '').split(';') if n.strip()]
    if not names:
        authors = '佚名' if chinese else 'Anon'
    else:
        shown = [gb_name(n, chinese) for n in names[:3]]
        authors = ', '.join(shown) + ((', 等' if chinese else ', et al') if len(names) > 3 else '')
    url = r.get('Url', '')
    entry = f"{authors}. {strip_braces(r['Title'])}[J{'/OL' if url else ''}]. "
    if r.get('Media'):
        entry += r['Media'] + ', '
    entry += r['Year']
    if r.get('Volume'):
        entry += ', ' + number_text(r['Volume'])
    if r.get('Issue'):
        entry += '(' + number_text(r['Issue']) + ')'
    if r.get('PageScope'):
        entry += ': ' + gb_pages(r['PageScope'])
    if url and r.get('AccessedDate'):
        entry += '[' + iso_date(r['AccessedDate']) + ']'
    if url:
        entry += '. ' + url
    return entry + '.'


def normalised(entry):
    entry = re.sub(r'\s+', ' ', entry).strip()
    entry = re.sub(r',? ?(等|et al\.?)', ' <et al>', entry)
    return entry


# ---------------------------------------------------------------------------------------------
# The author-date checks.

def apa_initials(given):
    out = []
    for word in given.replace('.', '. ').split():
        parts = [p for p in word.split('-') if p.strip('.')]
        out.append('-'.join(p.strip('.')[0].upper() + '.' for p in parts))
    return ' '.join(out)


def apa_authors(r):
    """The names as the list writes them, compared ignoring case (the list capitalises family
    names typed in lower case)."""
    names = [n.strip() for n in r.get('Authors', '').split(';') if n.strip()]
    if not names:
        return None
    written = []
    for n in names:
        family, given = split_name(n)
        written.append(family + (', ' + apa_initials(given) if given and not has_chinese(n) else ''))
    english = r['Language'] in ('en', '1033')
    if len(written) > 20:
        return ', '.join(written[:19]) + ', . . . ' + written[-1]
    if len(written) == 1:
        return written[0]
    return ', '.join(written[:-1]) + (', & ' if english else ', ') + written[-1]


def apa_mark(r):
    names = [split_name(n)[0] for n in r.get('Authors', '').split(';') if n.strip()]
    if len(names) == 1:
        who = names[0]
    elif len(names) == 2:
        who = names[0] + ' & ' + names[1]
    else:
        who = names[0] + ' et al.'
    return who + ', ' + r['Year']


# Readings of the generator's surnames, as names are sorted (surname readings).
SURNAME_READING = {'张': 'zhang', '李': 'li', '王': 'wang', '欧': 'ou', '曾': 'zeng', '单': 'shan', '查': 'zha',
                   '陈': 'chen', '司': 'si', '刘': 'liu', '蔡': 'cai', '解': 'xie', '仇': 'qiu', '区': 'ou',
                   '赵': 'zhao', '黄': 'huang'}


def latin_key(text):
    """Letters without their accents, in lower case, words apart ("nothing before something":
    "de la Cruz" before "Deep")."""
    text = unicodedata.normalize('NFKD', text)
    return ''.join(c for c in text if (c.isalpha() or c == ' ') and not unicodedata.combining(c)).lower()


# ---------------------------------------------------------------------------------------------
# The records.

CHINESE = ['张三', '李四', '王小明', '欧阳修', '曾国藩', '单田芳', '查良镛', '陈力', '司马光', '刘德华', '蔡元培',
           '解缙', '仇英', '区寄', '赵六', '黄河清']
PINYIN = ['Zhang, Xiaoming', 'Li, Jiangning', 'Ouyang, Xiu', 'Wang, Wei', 'Chen, Jing', 'Liu, Yang',
          'Huang, Xiao-ming', 'Zhao, Lei']
WESTERN = ['Garcia, James', 'van der Berg, Lukas R.', 'de la Cruz, Anna C.', 'Robinson, Yuki M.', "O'Brien, Ian",
           "d'Angelo, Maria", 'Williams-Ellis, Amabel', 'Müller, Jean-Paul', 'Smith, John Robert', 'Ivanov, S.',
           'lefèvre, anne sophie', 'Nguyen, Thi Hoa', 'Mo, K. C.', 'Schröder, Dieter', 'McDonald, Ross',
           'Šimić, Carla', 'Kowalski, Jan', 'Dubois, Marie-Claire']
ZH_TITLES = ['机器学习研究', '汉语方言的分布', '城市交通的模型', '蛋白质结构预测', '古代文献的整理']
EN_TITLES = ['Deep learning for {VLSI} placement', 'A {F}rench corpus of speech', 'Can recognition be learned?',
             'Sea-level change in the {P}acific', 'Fast algorithms for sorting', 'Models of {DNA} repair']
ZH_JOURNALS = ['计算机学报', '中国语文', '科学通报', '图书情报工作']
EN_JOURNALS = ['Nature', 'Bioinformatics', 'Journal of Applied Physics', 'Lingua']


def make_records(count=1000, seed=153):
    rnd = random.Random(seed)
    records = []
    for i in range(count):
        chinese = i % 5 < 3
        kind = 'journal' if i % 10 < 8 else ['book', 'degree'][i % 2]
        n = rnd.choice([0, 1, 1, 2, 2, 3, 3, 4, 5, 7, 22]) if i % 50 else 0
        pool = []
        for k in range(n):
            if chinese:
                pool.append(rnd.choice([CHINESE, CHINESE, PINYIN, WESTERN])[rnd.randrange(8)])
            else:
                pool.append(rnd.choice(WESTERN + PINYIN[:2]))
        r = {'Type': kind, 'Language': rnd.choice(['zh-CHS', '2052'] if chinese else ['en', '1033']),
             'Authors': ';'.join(pool), 'Title': rnd.choice(ZH_TITLES if chinese else EN_TITLES) + f' {i}',
             'Year': str(1980 + (i * 37) % 45)}
        if kind == 'journal':
            r['Media'] = rnd.choice(ZH_JOURNALS if chinese else EN_JOURNALS) if i % 40 != 7 else ''
            if rnd.random() < 0.8:
                r['Volume'] = str(rnd.randrange(1, 90))
            if rnd.random() < 0.8:
                r['Issue'] = rnd.choice(['1', '2', '03', '12', '034'])
            r['PageScope'] = rnd.choice(['12-15', '281-270', 'e0815', '1145-1173', '5', '', 'e1002319'])
            if rnd.random() < 0.25:
                r['Url'] = f'https://example.org/article/{i}'
                if rnd.random() < 0.8:
                    r['AccessedDate'] = rnd.choice(['2020-01-02', '2021/3/9', '2019-11-30'])
        else:
            r['Place'] = '北京' if chinese else 'London'
            r['Press'] = '科学出版社' if chinese else 'Wiley'
            r['School'] = '北京大学' if chinese else 'University of Tokyo'
            r['City'] = r['Place']
        records.append(r)
    return records


# ---------------------------------------------------------------------------------------------

def run(args):
    p = subprocess.run(args, capture_output=True)
    return p.returncode, p.stdout.decode('utf-8'), p.stderr.decode('utf-8', 'replace')


def main():
    bin_dir, style_dir, work = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    work.mkdir(parents=True, exist_ok=True)
    cite = str(bin_dir / 'citeforge-cite')
    records = make_records()
    fields = work / 'records.jsonl'
    fields.write_text(''.join(json.dumps(r, ensure_ascii=False) + '\n' for r in records), encoding='utf-8')
    failures = 0

    # National standard.
    status, out, err = run([cite, 'format', '--style', str(style_dir / '国标7714-2005.els'), '--fields', str(fields)])
    lines = out.split('\n')[:-1]
    if status != 0 or len(lines) != len(records):
        print(f'national standard: status {status}, {len(lines)} entries: {err}')
        return 1
    journals = agreed = 0
    for r, line in zip(records, lines):
        if r['Type'] != 'journal':
            continue
        journals += 1
        got = re.sub(r'^\[\d+\]', '', line)
        want = gb_journal(r)
        if normalised(got) == normalised(want):
            agreed += 1
        else:
            print(f'differs: {json.dumps(r, ensure_ascii=False)}\n  printed     {got}\n  independent {want}')
    share = 100.0 * agreed / journals
    print(f'national standard: {agreed} of {journals} journal entries agree ({share:.1f} %, at least 97 % wanted)')
    if share < 97.0:
        failures += 1

    # Author-date list.
    status, out, err = run([cite, 'format', '--style', str(style_dir / 'APA.els'), '--fields', str(fields)])
    entries = out.split('\n')[:-1]
    if status != 0 or len(entries) != len(records):
        print(f'author-date: status {status}, {len(entries)} entries: {err}')
        return 1
    wanted = Counter(a.rstrip('.').casefold() for a in map(apa_authors, records) if a is not None)
    printed = Counter(e[:e.find(' (')].rstrip('.').casefold() for e in entries if ' (' in e)
    missing = wanted - printed
    bad_names = sum(missing.values())
    for r in records:
        a = apa_authors(r)
        if a is not None and missing[a.rstrip('.').casefold()] > 0:
            print(f'author-date names: no entry begins with "{a}" ({r["Authors"]})')
    print(f'author-date: {bad_names} entries without their names as "Family, I. I."')
    failures += bad_names > 0

    # Order: Chinese first authors by surname reading, then Latin ones alphabetically.
    # (Entries led by a Chinese title, of records without names, are left out: their place is
    # the title's reading.)
    def first_key(e):
        if has_chinese(e[:1]):
            return (0, SURNAME_READING[e[0]]) if e[0] in SURNAME_READING else None
        return (1, latin_key(e.split(',')[0].split('.')[0]))
    keys = [k for k in map(first_key, entries) if k is not None]
    out_of_order = sum(1 for a, b in zip(keys, keys[1:]) if a > b)
    for a, b in zip(keys, keys[1:]):
        if a > b:
            print(f'author-date order: {b} after {a}')
    print(f'author-date: {out_of_order} entries out of order')
    failures += out_of_order > 0

    # In-text citations of the word processor's add-in, one citation per record.
    bad_marks = 0
    one = work / 'one.jsonl'
    for i, r in enumerate(records):
        if not r['Authors']:
            continue
        one.write_text(json.dumps(dict(r, id=str(i + 1)), ensure_ascii=False) + '\n', encoding='utf-8')
        status, mark, err = run([cite, 'addin', 'cite', '--style', str(style_dir / 'APA.els'), '--records', str(one)])
        mark = mark.strip()
        want = '(' + apa_mark(r) + ')'
        if status != 0 or re.sub(r'(\d{4})[a-z]\)', r'\1)', mark).casefold() != want.casefold():
            bad_marks += 1
            if bad_marks <= 20:
                print(f'in-text: {mark!r} where {want!r} ({r["Authors"]})')
    print(f'in-text: {bad_marks} citations not of family names only')
    failures += bad_marks > 0
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
