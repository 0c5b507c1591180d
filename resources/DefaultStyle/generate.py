#!/usr/bin/env python3
"""Writes the text form of the shipped citation styles (run by hand after changing a rule;
the build turns the .textproto files into .els files)."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

FONT_ZH = 'font { name: "宋体" size: 10.5 bold: false italic: false underline: false }'
FONT_EN = 'font { name: "Times New Roman" size: 10.5 bold: false italic: false underline: false }'


def unit(name):
    return f'{name} {{ type: UT_CHAR char_value: 0 }}'


def paragraph(name, hanging=0, alignment='PA_JUSTIFY'):
    return (f'{name} {{ alignment: {alignment} {unit("left_indent")} {unit("right_indent")} '
            f'{unit("first_line_indent")} hanging_indent {{ type: UT_CHAR char_value: {hanging} }} '
            f'{unit("space_before")} {unit("space_after")} line_spacing {{ type: LS_SINGLE }} '
            f'hanging_indent_type: {1 if hanging else 0} }}')


def member(kind, context, necessary, font):
    n = 'true' if necessary else 'false'
    return f'    member {{ context: "{context}" type: "{kind}" {font} is_necessary: {n} }}'


def group(name, items, font):
    """items: a list; "!Key" a necessary field, "Key" a field, anything in quotes
    punctuation ("'. '"), "~//" text that is always written, "<. " text written before the next
    field only when that field is (a Prefix), ">. " text written after the field before it only
    when that field is (a Suffix)."""
    lines = [f'  edit_group_member {{', f'    group_type: "{name}"']
    for item in items:
        if item.startswith('~'):
            lines.append(member('Text', item[1:], False, font))
        elif item.startswith('<'):
            lines.append(member('Prefix', item[1:], False, font))
        elif item.startswith('>'):
            lines.append(member('Suffix', item[1:], False, font))
        elif item.startswith("'"):
            lines.append(member('Punctuation', item[1:-1], False, font))
        elif item.startswith('!'):
            lines.append(member('Field', item[1:], True, font))
        else:
            lines.append(member('Field', item, False, font))
    lines.append('  }')
    return '\n'.join(lines)


# Numeric entries (order of citation): responsible. title[type code]. further parts. Marks are
# followed by a space (". ", ", ", ": ") except the type brackets, the host mark "//" and the
# brackets of an issue or a date. A book, a collection, a conference paper or a report without
# place or publisher shows the marks for them ("[出版地不详]", "[S.l.]" and "[出版者不详]",
# "[s.n.]"). An online item closes with the date of citation in brackets and, after ". ", its
# link; every entry ends with ".".
ONLINE = ["'['", 'AccessedDate', "']'", '<. ', 'Url', '~.']
HEAD = ['!Authors', "'. '", '!Title', "'['", 'Type', "']'"]
PUBLISHED = ['!Place', "': '", '!Press', "', '", '!Year', "': '", 'PageScope']
# A journal's name is not required: an article without one leaves that part out (no placeholder
# text in the entry).
# "//" then the host: its responsible (the editors), its title, its publication.
HOST = ['~//', 'Editors', '>. ', '!Media', "'. '"] + PUBLISHED

NUMERIC = {
    'journal': HEAD + ["'. '", 'Media', "', '", '!Year', "', '", 'Volume', "'('", 'Issue', "')'", "': '",
                       'PageScope'] + ONLINE,
    'book': HEAD + ["'. '", 'Version', "'. '"] + PUBLISHED + ONLINE,
    'degree': HEAD + ["'. '", 'City', "': '", '!School', "', '", '!Year'] + ONLINE,
    'conference': HEAD + HOST + ONLINE,
    'collection': HEAD + HOST + ONLINE,
    'newspaper': HEAD + ["'. '", '!Media', "', '", '!PrintDate', "'('", 'Issue', "')'"] + ONLINE,
    'patent': ['!Authors', "'. '", '!Title', "': '", 'Country', "', '", 'ISSN', "'['", 'Type', "']'", "'. '",
               'Issue'] + ONLINE,
    'standard': ['Authors', "'. '", '!Media', "' '", '!Title', "'['", 'Type', "']'", "'. '", 'Place', "': '",
                 'Press', "', '", 'Year'] + ONLINE,
    'report': HEAD + ["'. '"] + PUBLISHED + ONLINE,
    'eBulletin': HEAD + ["'. '", "'('", 'ModifiedDate', "')'", "'['", 'AccessedDate', "']'", '<. ', 'Url', '~.'],
    'general': HEAD + ["'. '", 'Media', "', '", '!Year', "': '", 'PageScope'] + ONLINE,
}

# Author-date entries: responsible. (date). title. source. link -- the responsible part closes
# with a point (one point after an initial), the link (the DOI as https://doi.org/..., else the
# URL) ends the entry without one.
AY_HEAD = ['!Authors', "'.'", "' ('", '!Year', "')'", "'. '", '!Title']
LINK = ["'.'", '< ', 'Link']


def author_year(in_word):
    """The author-date groups; in_word introduces a host edited by others ("In ")."""
    # "In" the editors (Ed.), the host's title (edition, pages). publisher.
    host = ["'. '", f"'{in_word}'", 'Editors', '>, ', '!Media', "' ('", 'Version', "', '", '<pp. ', 'PageScope',
            "')'", "'. '", 'Press']
    return {
        'journal': AY_HEAD + ["'. '", 'Media', "', '", 'Volume', "'('", 'Issue', "')'", "', '", 'PageScope'] + LINK,
        'book': AY_HEAD + ["' ('", 'Version', "')'", "'. '", 'Press'] + LINK,
        'collection': AY_HEAD + host + LINK,
        'conference': AY_HEAD + host + LINK,
        'degree': AY_HEAD + ["' ['", 'Thesis', "', '", 'School', "']'"] + LINK,
        'newspaper': ['!Authors', "'.'", "' ('", 'Dated', "')'", "'. '", '!Title', "'. '", '!Media', "', '",
                      'PageScope'] + LINK,
        'eBulletin': ['!Authors', "'.'", "' ('", 'Dated', "')'", "'. '", '!Title', "'. '", 'Media'] + LINK,
        'report': AY_HEAD + ["' ('", 'Media', "')'", "'. '", 'Press'] + LINK,
        'general': AY_HEAD + ["'. '", 'Media'] + LINK,
    }


def gb_author_year(numeric):
    """The national standard's author-year entries (著者-出版年制): the numeric entry with the
    year moved from the publication to after the responsible ("Authors. Year. Title[Type]. ...")."""
    groups = {}
    for kind, items in numeric.items():
        items = list(items)
        year = 'Year'
        for i, item in enumerate(items):
            if item in ('!Year', 'Year'):
                year = item
                del items[i - 1:i + 1]  # the year and the mark before it
                break
        at = items.index("'. '") + 1
        groups[kind] = items[:at] + [year, "'. '"] + items[at:]
    return groups


def template(name, groups, font):
    body = '\n'.join(group(t, items, font) for t, items in groups.items())
    return f' {name} {{\n{body}\n }}'


def name_format(use_chinese, family_first, separator, first, last, only_family=False):
    b = lambda v: 'true' if v else 'false'
    return (f'use_chinese: {b(use_chinese)} only_family_name: {b(only_family)} family_name_first: {b(family_first)} '
            f'name_separtor_name: {b(separator)} firstname_format: {first} lastname_format: {last}')


def ref_list(language, date, author, edition, names, name, templates, editors=None, theses=None, no_year=None):
    """names: (show_all, all_limit, party_limit, replace, separator, last_separator, omission);
    editors: (editor name form or None, text after one editor, text after several);
    theses: (the kind of a doctoral thesis, of a master's thesis); no_year: the text for a
    missing year."""
    show_all, all_limit, party_limit, replace, separator, last_separator, omission = names
    font = FONT_ZH if language == 'zh-CHS' else FONT_EN
    editor = ''
    if editors:
        form, one, several = editors
        editor = (f' editor_name {{ {form} }}' if form else '') + f' editor_suffix: "{one}" editors_suffix: "{several}"'
    parts = [
        'reference_list {',
        f' language: "{language}"',
        f' data_foramt: {date}',
        # No author text: the title takes the authors' place.
        f' ref_List_author {{ type: MIT_REPLACE_TEXT value: "{author}" }}' if author else
        ' ref_List_author { type: MIT_FULL_TITLE_REPLACE value: "" }',
        ' ref_List_place_publish { type: MIT_REPLACE_TEXT value: "%s" }' % ('[出版地不详]' if language == 'zh-CHS' else '[S.l.]'),
        ' ref_List_publisher { type: MIT_REPLACE_TEXT value: "%s" }' % ('[出版者不详]' if language == 'zh-CHS' else '[s.n.]'),
        f' edition_publish: {edition}',
        f' ref_list_name {{ show_all_authors: {"true" if show_all else "false"} separator_author: "{separator}" '
        f'separator_last_author: "{last_separator}" author_all_limit: {all_limit} author_party_limit: {party_limit} '
        f'author_replace: "{replace}" author_name {{ {name} }} author_omission: {omission}{editor} }}',
    ]
    for tname, groups in templates:
        parts.append(template(tname, groups, font))
    if theses:
        parts.append(f' doctoral_thesis: "{theses[0]}" master_thesis: "{theses[1]}"')
    if no_year:
        parts.append(f' ref_List_year {{ type: MIT_REPLACE_TEXT value: "{no_year}" }}')
    parts.append('}')
    return '\n'.join(parts)


def in_text(language, replace):
    """In-text citations of an author-year system: family names only, as written; two names
    joined by " & ", three or more the first and " et al."."""
    return (f'author_year_in_text {{ language: "{language}" citation_author {{ type: MIT_REPLACE_TEXT value: "{replace}" }} '
            f'citation_name {{ separator_author_year: ", " citation_name {{ show_all_authors: false '
            f'separator_author: ", " separator_last_author: " & " author_all_limit: 2 author_party_limit: 1 '
            f'author_replace: " et al." author_name {{ use_chinese: false only_family_name: true '
            f'family_name_first: true name_separtor_name: false firstname_format: FNSF_KEEPOLD '
            f'lastname_format: WSF_KEEPOLD }} }} }} }}')


def style(name, description, system, default_language, common_rule, citation, lists, in_texts=(), heading='参考文献'):
    numbered = system == 'RS_NUMERIC_REFERENCES_METHOD'
    prefix, suffix = ('[', ']') if numbered else ('', '')
    return '\n'.join([
        '# Shipped citation style (text form of literalstyle.Style); generated by generate.py.',
        f'common_info {{ name: "{name}" description: "{description}" create_time: "2026-12-17 00:00:00" '
        f'update_time: "2026-12-19 00:00:00" style_type: ST_CHINESEJOURNALS reference_type: {system} '
        f'default_language: "{default_language}" language: "zh-CHS" language: "en" }}',
        f'ref_title_layout {{ name: "{heading}" font {{ name: "黑体" size: 12 bold: true italic: false underline: false }} '
        f'{paragraph("paragraph")} }}',
        # The entries align left (justified lines of an entry's few long words and numbers
        # spread them apart).
        f'ref_list_layout {{ {paragraph("paragraph", 2, "PA_LEFT")} chinese_font {{ name: "宋体" size: 10.5 bold: false italic: false '
        f'underline: false }} english_font {{ name: "Times New Roman" size: 10.5 bold: false italic: false '
        f'underline: false }} reference_index_prefix: "{prefix}" reference_index_suffix: "{suffix}" align_left: true }}',
        common_rule,
        citation,
        *lists,
        *in_texts,
        '',
    ])


# In-text citations name pinyin names as they name Western ones: by the family name alone.
PINYIN_IN_TEXT = name_format(False, False, False, 'FNSF_KEEPOLD', 'WSF_KEEPOLD', only_family=True)


def common_rule(pages, separator, title_rule, pinyin_name, sort_list):
    def setting(name):
        return f'rule_work: true full_name {{ {name} }} separator_exist_rule: false separate_string: ""'
    sort = ' '.join(f'sort_list: "{key}"' for key in sort_list)
    return (f'common_rule {{ bilingual: false page_num_show_format: {pages} page_num_separator: "{separator}" '
            f'journal_short_name: JSN_FULL journal_spell_rule: WSF_KEEPOLD title_spell_rule: {title_rule} '
            f'organ_spell_rule: WSF_KEEPOLD publisher_spell_rule: WSF_KEEPOLD city_spell_rule: WSF_KEEPOLD '
            f'{sort} Citation_pinyin_rule {{ {setting(PINYIN_IN_TEXT)} }} Reflist_pinyin_rule {{ {setting(pinyin_name)} }} }}')


NUMERIC_CITATION = ('citation_format { format_bracket: true foramt_super_script: true format_num_limit: 3 '
                    'format_separator: "," format_separator_cap: true west_font: "Times New Roman" '
                    'chinese_font: "宋体" font_size: 10 using_font_size: false }')
AUTHOR_YEAR_CITATION = ('citation_format { format_bracket: true foramt_super_script: false format_num_limit: 0 '
                        'format_separator: "; " format_separator_cap: false }')



def write(file_name, text):
    with open(os.path.join(HERE, file_name), 'w', encoding='utf-8') as f:
        f.write(text)


# Names: family name first. The national standard writes Western family names in capitals with
# unpointed initials ("EINSTEIN A", "LEFÈVRE A S") and pinyin names with the family name in
# capitals and the given name whole ("LI Jiangning"); the first three names, then ", 等" or
# ", et al". An edition is "2版" / "2nd ed."; dates "2012-03-07". The style also carries the
# standard's author-year system (its template and in-text citations) for documents that
# switch to it.
GB_PINYIN = name_format(False, True, False, 'FNSF_KEEPOLD', 'WSF_ALL_LETTER_CAP')
GB_WESTERN = name_format(False, True, False, 'FNSF_CAP_SPACE', 'WSF_ALL_LETTER_CAP')
write('gb7714-2005.textproto', style(
    '国标7714-2005', '顺序编码制参考文献著录规则', 'RS_NUMERIC_REFERENCES_METHOD', 'zh-CHS',
    common_rule('PNSF_SHOW_FULL_PAGE', '-', 'WSF_KEEPOLD', GB_PINYIN, ['Authors', 'Year']), NUMERIC_CITATION, [
        ref_list('zh-CHS', 'DFH_YEAR_MONTH_DAY', '佚名', 'EF_CHINRESE_EDITION',
                 (False, 3, 3, ', 等', ', ', ', ', 'AO_REPLACE_REST'), GB_WESTERN,
                 [('template_order', NUMERIC), ('template_author_year', gb_author_year(NUMERIC))]),
        ref_list('en', 'DFH_YEAR_MONTH_DAY', 'Anon', 'EF_ENGLISH_EDITION',
                 (False, 3, 3, ', et al', ', ', ', ', 'AO_REPLACE_REST'), GB_WESTERN,
                 [('template_order', NUMERIC), ('template_author_year', gb_author_year(NUMERIC))]),
    ], [in_text('zh-CHS', '佚名'), in_text('en', 'Anon')]))

# The system's own numeric style: the national standard's entries with every author, the last
# two English names joined by "and", Western and pinyin names as "Smith J R", editions
# "第2版" / "2nd ed." and dates "2012-3-7".
VEMO_NAMES = name_format(False, True, False, 'FNSF_CAP_SPACE', 'WSF_WORDS_FIRST_LETTER_CAP')
write('vemo-standard.textproto', style(
    'Vemo标准样式',
    '顺序编码制，著录全部作者；英文及拼音姓名姓在前，名缩写为首字母并以空格分隔（Smith J R），'
    '英文末位作者前用 and；版本作“第2版”“2nd ed.”；日期作“2012-3-7”；其余著录与标点同国标7714-2005',
    'RS_NUMERIC_REFERENCES_METHOD', 'zh-CHS',
    common_rule('PNSF_SHOW_FULL_PAGE', '-', 'WSF_KEEPOLD', VEMO_NAMES, ['Authors', 'Year']), NUMERIC_CITATION, [
        ref_list('zh-CHS', 'DFH_YEAR_SIGNMONTH_SIGNDAY', '佚名', 'EF_CHINESE_FULL_EDITION',
                 (True, 0, 0, '', ', ', ', ', 'AO_REPLACE_REST'), VEMO_NAMES, [('template_order', NUMERIC)]),
        ref_list('en', 'DFH_YEAR_SIGNMONTH_SIGNDAY', 'Anon', 'EF_ENGLISH_EDITION',
                 (True, 0, 0, '', ', ', ' and ', 'AO_REPLACE_REST'), VEMO_NAMES, [('template_order', NUMERIC)]),
    ]))

# Author-date entries: "Family, A. B." with up to 20 names (", &" before the last), more give
# the first 19, ". . ." and the last; editors "A. B. Family (Ed.)"; theses "[Doctoral
# dissertation, School]"; no author: the title in its place; no year "(n.d.)"; editions "2nd ed."; page
# ranges with an en dash; dates "2018, May 24"; the list sorted by authors, year and title.
APA_NAMES = name_format(False, True, True, 'FNSF_CAP_POINT', 'WSF_WORDS_FIRST_LETTER_CAP')
APA_EDITORS = name_format(False, False, False, 'FNSF_CAP_POINT', 'WSF_WORDS_FIRST_LETTER_CAP')
APA_LIMITS = (False, 20, 19, ', . . . ', ', ', ', & ', 'AO_KEEP_LAST')
APA_ZH_LIMITS = (False, 20, 19, ', . . . ', ', ', ', ', 'AO_KEEP_LAST')
write('apa.textproto', style(
    'APA', 'Author-date references', 'RS_AUTHORS_PUBLISHING_YEAR', 'en',
    common_rule('PNSF_SHOW_FULL_PAGE', '–', 'WSF_KEEPOLD', APA_NAMES, ['Authors', 'Year', 'Title']),
    AUTHOR_YEAR_CITATION, [
        ref_list('zh-CHS', 'DFH_YEAR_MONTH_DAY', '', 'EF_CHINESE_FULL_EDITION', APA_ZH_LIMITS, APA_NAMES,
                 [('template_order', author_year('见 ')), ('template_author_year', author_year('见 '))],
                 (None, ' (编)', ' (编)'), ('博士学位论文', '硕士学位论文'), 'n.d.'),
        ref_list('en', 'DFH_YEAR_COMMA_MONTH_DAY', '', 'EF_ENGLISH_EDITION', APA_LIMITS, APA_NAMES,
                 [('template_order', author_year('In ')), ('template_author_year', author_year('In '))],
                 (APA_EDITORS, ' (Ed.)', ' (Eds.)'), ('Doctoral dissertation', "Master's thesis"), 'n.d.'),
    ], [in_text('zh-CHS', '佚名'), in_text('en', 'Anonymous')], heading='References'))
