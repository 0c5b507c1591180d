#!/usr/bin/env python3
"""Writes the text form of the shipped citation styles (run by hand after changing a rule;
the build turns the .textproto files into .els files)."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

FONT_ZH = 'font { name: "宋体" size: 10.5 bold: false italic: false underline: false }'
FONT_EN = 'font { name: "Times New Roman" size: 10.5 bold: false italic: false underline: false }'


def unit(name):
    return f'{name} {{ type: UT_CHAR char_value: 0 }}'


def paragraph(name, hanging=0):
    return (f'{name} {{ alignment: PA_JUSTIFY {unit("left_indent")} {unit("right_indent")} '
            f'{unit("first_line_indent")} hanging_indent {{ type: UT_CHAR char_value: {hanging} }} '
            f'{unit("space_before")} {unit("space_after")} line_spacing {{ type: LS_SINGLE }} '
            f'hanging_indent_type: {1 if hanging else 0} }}')


def member(kind, context, necessary, font):
    n = 'true' if necessary else 'false'
    return f'    member {{ context: "{context}" type: "{kind}" {font} is_necessary: {n} }}'


def group(name, items, font):
    """items: a list; "!Key" a necessary field, "Key" a field, anything in quotes
    punctuation ("'.'"), "~." text that is always written (a member of another type)."""
    lines = [f'  edit_group_member {{', f'    group_type: "{name}"']
    for item in items:
        if item.startswith('~'):
            lines.append(member('Text', item[1:], False, font))
        elif item.startswith("'"):
            lines.append(member('Punctuation', item.strip("'"), False, font))
        elif item.startswith('!'):
            lines.append(member('Field', item[1:], True, font))
        else:
            lines.append(member('Field', item, False, font))
    lines.append('  }')
    return '\n'.join(lines)


# The date of citation and the link close every numeric entry; the closing point is always
# written, also when the fields before it are empty.
ONLINE = ["'['", 'AccessedDate', "']'", '~.', 'Url']

# Numeric entries of the national standard: author. title[type]. rest. A book, a collection, a
# conference paper or a report without place or publisher shows the standard's marks for them
# ("[出版地不详]", "[S.l.]" and "[出版者不详]", "[s.n.]").
NUMERIC = {
    'journal': ['!Authors', "'. '", '!Title', "'['", 'Type', "']'", "'. '", '!Media', "','", '!Year', "','",
                'Volume', "'('", 'Issue', "')'", "':'", 'PageScope'] + ONLINE,
    'book': ['!Authors', "'. '", '!Title', "'['", 'Type', "']'", "'.'", 'Version', "'.'", '!Place', "':'",
             '!Press', "','", '!Year', "':'", 'PageScope'] + ONLINE,
    'degree': ['!Authors', "'. '", '!Title', "'['", 'Type', "']'", "'.'", 'City', "':'", '!School', "','",
               '!Year'] + ONLINE,
    'conference': ['!Authors', "'. '", '!Title', "'['", 'Type', "']'", "'//'", '!Media', "'.'", '!Place',
                   "':'", '!Press', "','", '!Year', "':'", 'PageScope'] + ONLINE,
    'collection': ['!Authors', "'. '", '!Title', "'['", 'Type', "']'", "'//'", 'DutyPerson', "'.'", '!Media',
                   "'.'", '!Place', "':'", '!Press', "','", '!Year', "':'", 'PageScope'] + ONLINE,
    'newspaper': ['!Authors', "'. '", '!Title', "'['", 'Type', "']'", "'. '", '!Media', "','", '!PrintDate',
                  "'('", 'Issue', "')'"] + ONLINE,
    'patent': ['!Authors', "'. '", '!Title', "':'", 'Country', "','", 'ISSN', "'['", 'Type', "']'", "'.'",
               'Issue'] + ONLINE,
    'standard': ['!Title', "':'", '!Media', "'['", 'Type', "']'", "'.'", 'Place', "':'", 'Press', "','",
                 'Year'] + ONLINE,
    'report': ['!Authors', "'. '", '!Title', "'['", 'Type', "']'", "'.'", '!Place', "':'", '!Press', "','",
               '!Year'] + ONLINE,
    'eBulletin': ['!Authors', "'. '", '!Title', "'['", 'Type', "']'", "'.'", "'('", 'ModifiedDate', "')'",
                  "'['", 'AccessedDate', "']'", "'.'", 'Url'],
    'general': ['!Authors', "'. '", '!Title', "'['", 'Type', "']'", "'.'", 'Media', "','", '!Year', "':'",
                'PageScope'] + ONLINE,
}

# Author-year entries: author (year). title. rest.
AUTHOR_YEAR = {
    'journal': ['!Authors', "'('", '!Year', "')'", "'. '", '!Title', "'. '", '!Media', "','", 'Volume', "'('",
                'Issue', "')'", "','", 'PageScope', "'.'", 'Url'],
    'book': ['!Authors', "'('", '!Year', "')'", "'. '", '!Title', "'('", 'Version', "')'", "'.'", 'Place',
             "':'", 'Press', "'.'", 'Url'],
    'degree': ['!Authors', "'('", '!Year', "')'", "'. '", '!Title', "'['", 'Degree', "']'", "'.'", 'School',
               "'.'", 'Url'],
    'conference': ['!Authors', "'('", '!Year', "')'", "'. '", '!Title', "'.'", 'Media', "','", 'PageScope',
                   "'.'", 'Place', "':'", 'Press', "'.'", 'Url'],
    'newspaper': ['!Authors', "'('", '!PrintDate', "')'", "'. '", '!Title', "'. '", '!Media', "','",
                  'PageScope', "'.'", 'Url'],
    'eBulletin': ['!Authors', "'('", 'Year', "')'", "'. '", '!Title', "'.'", 'Media', "'.'", 'Url'],
    'general': ['!Authors', "'('", '!Year', "')'", "'. '", '!Title', "'.'", 'Media', "'.'", 'Url'],
}


def template(name, groups, font):
    body = '\n'.join(group(t, items, font) for t, items in groups.items())
    return f' {name} {{\n{body}\n }}'


def name_format(use_chinese, family_first, separator, first, last):
    b = lambda v: 'true' if v else 'false'
    return (f'use_chinese: {b(use_chinese)} only_family_name: false family_name_first: {b(family_first)} '
            f'name_separtor_name: {b(separator)} firstname_format: {first} lastname_format: {last}')


def ref_list(language, date, author, edition, show_all, limit, replace, separator, last_separator, name, templates):
    font = FONT_ZH if language == 'zh-CHS' else FONT_EN
    parts = [
        'reference_list {',
        f' language: "{language}"',
        f' data_foramt: {date}',
        f' ref_List_author {{ type: MIT_REPLACE_TEXT value: "{author}" }}',
        ' ref_List_place_publish { type: MIT_REPLACE_TEXT value: "%s" }' % ('[出版地不详]' if language == 'zh-CHS' else '[S.l.]'),
        ' ref_List_publisher { type: MIT_REPLACE_TEXT value: "%s" }' % ('[出版者不详]' if language == 'zh-CHS' else '[s.n.]'),
        f' edition_publish: {edition}',
        f' ref_list_name {{ show_all_authors: {"true" if show_all else "false"} separator_author: "{separator}" '
        f'separator_last_author: "{last_separator}" author_all_limit: {limit} author_party_limit: {limit} '
        f'author_replace: "{replace}" author_name {{ {name} }} }}',
    ]
    for tname, groups in templates:
        parts.append(template(tname, groups, font))
    parts.append('}')
    return '\n'.join(parts)


def in_text(language, replace):
    return (f'author_year_in_text {{ language: "{language}" citation_author {{ type: MIT_REPLACE_TEXT value: "{replace}" }} '
            f'citation_name {{ separator_author_year: ", " citation_name {{ show_all_authors: false '
            f'separator_author: ", " separator_last_author: " & " author_all_limit: 2 author_party_limit: 1 '
            f'author_replace: " et al." author_name {{ {name_format(False, True, False, "FNSF_KEEPOLD", "WSF_KEEPOLD")} }} }} }} }}')


def style(name, description, system, default_language, common_rule, citation, lists, in_texts=()):
    return '\n'.join([
        '# Shipped citation style (text form of literalstyle.Style); generated by generate.py.',
        f'common_info {{ name: "{name}" description: "{description}" create_time: "2026-12-17 00:00:00" '
        f'update_time: "2026-12-17 00:00:00" style_type: ST_CHINESEJOURNALS reference_type: {system} '
        f'default_language: "{default_language}" language: "zh-CHS" language: "en" }}',
        f'ref_title_layout {{ name: "参考文献" font {{ name: "黑体" size: 12 bold: true italic: false underline: false }} '
        f'{paragraph("paragraph")} }}',
        f'ref_list_layout {{ {paragraph("paragraph", 2)} chinese_font {{ name: "宋体" size: 10.5 bold: false italic: false '
        f'underline: false }} english_font {{ name: "Times New Roman" size: 10.5 bold: false italic: false '
        f'underline: false }} reference_index_prefix: "[" reference_index_suffix: "]" align_left: true }}',
        common_rule,
        citation,
        *lists,
        *in_texts,
        '',
    ])


def common_rule(pages, separator, title_rule, pinyin_name):
    setting = f'rule_work: true full_name {{ {pinyin_name} }} separator_exist_rule: false separate_string: ""'
    return (f'common_rule {{ bilingual: false page_num_show_format: {pages} page_num_separator: "{separator}" '
            f'journal_short_name: JSN_FULL journal_spell_rule: WSF_KEEPOLD title_spell_rule: {title_rule} '
            f'organ_spell_rule: WSF_KEEPOLD publisher_spell_rule: WSF_KEEPOLD city_spell_rule: WSF_KEEPOLD '
            f'sort_list: "Authors" sort_list: "Year" Citation_pinyin_rule {{ {setting} }} '
            f'Reflist_pinyin_rule {{ {setting} }} }}')


NUMERIC_CITATION = ('citation_format { format_bracket: true foramt_super_script: true format_num_limit: 3 '
                    'format_separator: "," format_separator_cap: true west_font: "Times New Roman" '
                    'chinese_font: "宋体" font_size: 10 using_font_size: false }')
AUTHOR_YEAR_CITATION = ('citation_format { format_bracket: true foramt_super_script: false format_num_limit: 0 '
                        'format_separator: "; " format_separator_cap: false }')

PINYIN = name_format(False, True, False, 'FNSF_FIRST_CAP', 'WSF_WORDS_FIRST_LETTER_CAP')


def write(file_name, text):
    with open(os.path.join(HERE, file_name), 'w', encoding='utf-8') as f:
        f.write(text)


write('gb7714-2005.textproto', style(
    '国标7714-2005', '顺序编码制参考文献著录规则', 'RS_NUMERIC_REFERENCES_METHOD', 'zh-CHS',
    common_rule('PNSF_SHOW_FULL_PAGE', '-', 'WSF_KEEPOLD', PINYIN), NUMERIC_CITATION, [
        ref_list('zh-CHS', 'DFH_YEAR_MONTH_DAY', '佚名', 'EF_CHINRESE_EDITION', False, 3, ', 等', ', ', ', ',
                 name_format(False, True, False, 'FNSF_FIRST_CAP', 'WSF_WORDS_FIRST_LETTER_CAP'),
                 [('template_order', NUMERIC)]),
        ref_list('en', 'DFH_YEAR_MONTH_DAY', 'Anon', 'EF_ENGLISH_EDITION', False, 3, ', et al', ', ', ', ',
                 name_format(False, True, False, 'FNSF_FIRST_CAP', 'WSF_WORDS_FIRST_LETTER_CAP'),
                 [('template_order', NUMERIC)]),
    ]))

write('vemo-standard.textproto', style(
    'Vemo标准样式', '本系统的标准参考文献样式', 'RS_NUMERIC_REFERENCES_METHOD', 'zh-CHS',
    common_rule('PNSF_SHOW_FULL_PAGE', '-', 'WSF_KEEPOLD', PINYIN), NUMERIC_CITATION, [
        ref_list('zh-CHS', 'DFH_YEAR_SIGNMONTH_SIGNDAY', '佚名', 'EF_CHINESE_FULL_EDITION', True, 0, '', ', ', ', ',
                 name_format(False, True, False, 'FNSF_FIRST_CAP', 'WSF_WORDS_FIRST_LETTER_CAP'),
                 [('template_order', NUMERIC)]),
        ref_list('en', 'DFH_MONTH_DAY_YEAR', 'Anon', 'EF_ENGLISH_EDITION', True, 0, '', ', ', ' and ',
                 name_format(False, True, False, 'FNSF_CAP_SPACE', 'WSF_WORDS_FIRST_LETTER_CAP'),
                 [('template_order', NUMERIC)]),
    ]))

write('apa.textproto', style(
    'APA', 'Author-date references', 'RS_AUTHORS_PUBLISHING_YEAR', 'en',
    common_rule('PNSF_SHOW_FULL_PAGE', '-', 'WSF_SENTENCE_FIRST_LETTER_CAP', PINYIN), AUTHOR_YEAR_CITATION, [
        ref_list('zh-CHS', 'DFH_YEAR_MONTH_DAY', '佚名', 'EF_CHINRESE_EDITION', False, 6, ', 等', ', ', ', ',
                 name_format(False, True, False, 'FNSF_FIRST_CAP', 'WSF_WORDS_FIRST_LETTER_CAP'),
                 [('template_order', AUTHOR_YEAR), ('template_author_year', AUTHOR_YEAR)]),
        ref_list('en', 'DFH_MONTH_DAY_YEAR', 'Anonymous', 'EF_ENGLISH_EDITION', False, 6, ', et al.', ', ', ', & ',
                 name_format(False, True, True, 'FNSF_CAP_POINT', 'WSF_WORDS_FIRST_LETTER_CAP'),
                 [('template_order', AUTHOR_YEAR), ('template_author_year', AUTHOR_YEAR)]),
    ], [in_text('zh-CHS', '佚名'), in_text('en', 'Anonymous')]))
