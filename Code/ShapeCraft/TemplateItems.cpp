// The item tables of the template editor: the eleven reference types, the keys and commands of
// the items, the item menu's pop-ups and the full-width to half-width mapping.

#include "Code/ShapeCraft/TemplateItems.h"

#include "Code/ShapeCraft/PropInterface.h"
#include "Header/CiteForge/StyleText.h"
#include "Platform/Controls/Menus.h"

namespace shapecraft {

// Both directions only forward to the citeforge conversions, so the encoding of the narrow strings
// is decided there and not here.
std::wstring Wide(const std::string& ansi) { return citeforge::StyleText(ansi); }
std::string Ansi(const std::wstring& text) { return citeforge::ToStyleText(text); }

// The position in this array is the box number used everywhere else: kFields is matched to it by
// position alone, and MakeItemMenu adds its pop-ups in the same order. Moving a row here means
// moving the same row in kFields, or a box gets another type's fields.
const BoxType kBoxTypes[kBoxCount] = {
    {"general", L"通用文章"}, {"journal", L"期刊类"},   {"book", L"图书类"},     {"newspaper", L"报纸类"},
    {"collection", L"论文集"}, {"degree", L"学位论文"}, {"report", L"研究报告"}, {"patent", L"专利"},
    {"standard", L"标准"},     {"eBulletin", L"电子文献"}, {"conference", L"会议论文"},
};

namespace {

// One entry of a pop-up. The same command may stand in several of the tables below under different
// labels, so a label identifies a command only together with its box.
struct MenuItem {
    UINT command;
    // The label in the menu; for the line break and the space it differs from what the box shows,
    // see Shown.
    const wchar_t* text;
};

// The keys of the commands 32775 onwards, in command order.
const wchar_t* const kKeys[] = {
    L",", L".", L":", L";", L"//", L"/", L"(", L")", L"[", L"]", L"\n",
    L"Authors", L"Type", L"Year", L"Place", L"Press", L"Title", L"Volume", L"Issue", L"PageScope", L"DOI", L"Country",
    L"Version", L"ISSN", L"Prints", L"Url", L"AuthorEnglish", L"ConferenceForeignTitle", L"PublisherAddressEn",
    L"PublisherEn", L"CountryEn", L"VersionEn", L"DutyPerson", L"PrintDate", L"Media", L"MediaEn", L"DegreeType",
    L"Department", L"City", L"School", L"Degree", L"ApplicationNum", L"PublicationDate", L"InternationalClassification",
    L"DutyPersonEn", L"ModifiedDate", L"MediaAddressEn",
    L"in Chinese", L"英文版", L" ", L"AccessedDate", L"等", L"et al",
};
// Checks the count only: 32827 - 32775 + 1 = 53 keys. Two keys swapped in the table still compile
// but exchange their commands, so a new key must go in at the position of its number.
static_assert(sizeof kKeys / sizeof kKeys[0] == kLastItemCommand - kFirstItemCommand + 1, "one key per command");

// What every pop-up starts with, in menu order.
const MenuItem kPunctuation[] = {
    {32775, L","}, {32776, L"."}, {32777, L":"}, {32778, L";"}, {32779, L"//"}, {32780, L"/"},
    {32781, L"("}, {32782, L")"}, {32783, L"["}, {32784, L"]"}, {32826, L"等"}, {32827, L"et al"},
    {32824, L"空格"}, {32785, L"换行符"}, {32822, L"in Chinese"}, {32823, L"英文版"},
};

// The fields of each reference type, in menu order, under their labels.
const std::vector<MenuItem> kFields[kBoxCount] = {
    // general
    {{32786, L"作者"}, {32787, L"题录类型"}, {32788, L"出版年"}, {32789, L"出版地"}, {32790, L"出版者"}, {32791, L"标题"}, {32792, L"卷"}, {32793, L"期"}, {32794, L"页码范围"}, {32795, L"DOI"}, {32796, L"国家和地区"}, {32808, L"发表时间"}, {32807, L"第二责任人"}, {32797, L"版本"}, {32798, L"ISSN/ISBN"}, {32799, L"印次"}, {32801, L"作者英译"}, {32802, L"标题英译"}, {32803, L"出版地英译"}, {32804, L"出版者英译"}, {32805, L"国家英译"}, {32806, L"版本英译"}, {32800, L"获取和访问路径"}, {32825, L"引用日期"}},
    // journal
    {{32786, L"作者"}, {32787, L"题录类型"}, {32788, L"出版年"}, {32789, L"出版地"}, {32790, L"出版者"}, {32791, L"标题"}, {32792, L"卷"}, {32793, L"期"}, {32794, L"页码范围"}, {32795, L"DOI"}, {32796, L"国家和地区"}, {32808, L"发表时间"}, {32797, L"版本"}, {32809, L"刊名"}, {32798, L"ISSN"}, {32799, L"印次"}, {32800, L"获取和访问路径"}, {32801, L"作者英译"}, {32802, L"标题英译"}, {32810, L"刊名英译"}, {32803, L"出版地英译"}, {32804, L"出版者英译"}, {32805, L"国家英译"}, {32806, L"版本英译"}, {32825, L"引用日期"}},
    // book
    {{32786, L"作者"}, {32787, L"题录类型"}, {32788, L"出版年"}, {32789, L"出版地"}, {32790, L"出版者"}, {32791, L"标题"}, {32792, L"卷"}, {32807, L"译者"}, {32794, L"页码范围"}, {32795, L"DOI"}, {32796, L"国家和地区"}, {32808, L"发表时间"}, {32797, L"版本"}, {32809, L"图书题名"}, {32798, L"ISBN"}, {32799, L"印次"}, {32801, L"作者英译"}, {32802, L"标题英译"}, {32810, L"图书题名英译"}, {32803, L"出版地英译"}, {32804, L"出版者英译"}, {32805, L"国家英译"}, {32806, L"版本英译"}, {32800, L"获取和访问路径"}, {32825, L"引用日期"}},
    // newspaper
    {{32786, L"作者"}, {32787, L"题录类型"}, {32788, L"出版年"}, {32791, L"标题"}, {32809, L"报纸名称"}, {32793, L"期"}, {32808, L"出版日期"}, {32794, L"页码范围"}, {32795, L"DOI"}, {32797, L"版本"}, {32798, L"ISSN"}, {32799, L"印次"}, {32801, L"作者英译"}, {32802, L"标题英译"}, {32810, L"报纸名称英译"}, {32806, L"版本英译"}, {32800, L"获取和访问路径"}, {32825, L"引用日期"}},
    // collection
    {{32786, L"作者"}, {32787, L"题录类型"}, {32788, L"出版年"}, {32789, L"出版地"}, {32790, L"出版者"}, {32791, L"文章标题"}, {32792, L"卷"}, {32808, L"发表时间"}, {32794, L"页码范围"}, {32807, L"编者"}, {32809, L"论文集篇名"}, {32795, L"DOI"}, {32797, L"版本"}, {32798, L"ISBN"}, {32799, L"印次"}, {32801, L"作者英译"}, {32802, L"标题英译"}, {32810, L"篇名英译"}, {32806, L"版本英译"}, {32803, L"出版地英译"}, {32804, L"出版者英译"}, {32800, L"获取和访问路径"}, {32825, L"引用日期"}},
    // degree
    {{32786, L"作者"}, {32787, L"题录类型"}, {32788, L"出版年"}, {32791, L"标题"}, {32809, L"学位授予单位"}, {32807, L"导师"}, {32789, L"出版地"}, {32790, L"出版者"}, {32808, L"发表时间"}, {32794, L"页码范围"}, {32811, L"论文类型"}, {32795, L"DOI"}, {32797, L"版本"}, {32812, L"院系"}, {32813, L"城市"}, {32814, L"大学"}, {32815, L"学位"}, {32798, L"ISBN"}, {32801, L"作者英译"}, {32802, L"标题英译"}, {32806, L"版本英译"}, {32803, L"出版地英译"}, {32804, L"出版者英译"}, {32800, L"获取和访问路径"}, {32825, L"引用日期"}},
    // report
    {{32786, L"作者"}, {32787, L"题录类型"}, {32788, L"出版年"}, {32791, L"标题"}, {32792, L"卷"}, {32809, L"报告编号"}, {32807, L"组织/研究所"}, {32796, L"国家和地区"}, {32808, L"发表时间"}, {32789, L"出版地"}, {32790, L"出版者"}, {32794, L"页码范围"}, {32795, L"DOI"}, {32797, L"版本"}, {32798, L"ISBN"}, {32799, L"印次"}, {32801, L"作者英译"}, {32802, L"标题英译"}, {32805, L"国家英译"}, {32806, L"版本英译"}, {32803, L"出版地英译"}, {32804, L"出版者英译"}, {32800, L"获取和访问路径"}, {32825, L"引用日期"}},
    // patent
    {{32786, L"所有者"}, {32791, L"专利名称"}, {32787, L"题录类型"}, {32788, L"出版年"}, {32798, L"专利号"}, {32809, L"专利类型"}, {32796, L"国别"}, {32807, L"申请者"}, {32816, L"申请号"}, {32794, L"页码范围"}, {32808, L"申请日期"}, {32817, L"公开日期"}, {32793, L"公告日期"}, {32818, L"国际专利分类号"}, {32795, L"DOI"}, {32801, L"所有者英译"}, {32819, L"申请者英译"}, {32802, L"专利名称英译"}, {32805, L"国别英译"}, {32800, L"获取和访问路径"}, {32825, L"引用日期"}},
    // standard
    {{32786, L"制定机构"}, {32787, L"题录类型"}, {32791, L"标准名称"}, {32809, L"标准编号"}, {32788, L"出版年"}, {32789, L"出版地"}, {32790, L"出版者"}, {32807, L"发布部门"}, {32813, L"发行地点"}, {32808, L"发布日期"}, {32796, L"国家和地区"}, {32794, L"页码范围"}, {32795, L"DOI"}, {32816, L"标准状态"}, {32797, L"版本"}, {32798, L"ISBN"}, {32802, L"标准名称英译"}, {32805, L"国家英译"}, {32806, L"版本英译"}, {32803, L"出版地英译"}, {32804, L"出版者英译"}, {32800, L"获取和访问路径"}, {32825, L"引用日期"}},
    // eBulletin
    {{32786, L"作者"}, {32787, L"题录类型"}, {32789, L"出版地"}, {32790, L"出版者"}, {32791, L"标题"}, {32792, L"卷"}, {32793, L"期"}, {32809, L"媒体类型"}, {32808, L"发表时间"}, {32794, L"页码范围"}, {32795, L"DOI"}, {32797, L"版本"}, {32796, L"国家和地区"}, {32798, L"ISSN/ISBN"}, {32820, L"更新/修订日期"}, {32801, L"作者英译"}, {32805, L"国家英译"}, {32802, L"标题英译"}, {32806, L"版本英译"}, {32803, L"出版地英译"}, {32804, L"出版者英译"}, {32800, L"获取和访问路径"}, {32825, L"引用日期"}},
    // conference
    {{32786, L"作者"}, {32787, L"题录类型"}, {32788, L"出版年"}, {32789, L"出版地"}, {32790, L"出版者"}, {32791, L"标题"}, {32792, L"卷"}, {32793, L"会议地点"}, {32809, L"会议/论文集"}, {32808, L"会议日期"}, {32794, L"页码范围"}, {32795, L"DOI"}, {32797, L"版本"}, {32796, L"国家和地区"}, {32798, L"ISBN"}, {32801, L"作者英译"}, {32805, L"国家英译"}, {32802, L"标题英译"}, {32821, L"会议地点英译"}, {32810, L"会议名称英译"}, {32806, L"版本英译"}, {32803, L"出版地英译"}, {32804, L"出版者英译"}, {32800, L"获取和访问路径"}, {32825, L"引用日期"}},
};

// "换行符" and "空格" as the items show in a box.
std::wstring Shown(UINT command, const wchar_t* text) {
    // These two labels name characters that would be invisible in a menu. ItemText and
    // CommandOfText both pass through here, which keeps text put into a box and text looked up
    // from it in agreement.
    if (command == kLineBreakCommand) return L"\n";
    if (command == kSpaceCommand) return L" ";
    return text;
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The map is sorted by key, not by command.
const std::map<std::wstring, UINT>& FieldCommandMap() {
    static const std::map<std::wstring, UINT> map = [] {
        std::map<std::wstring, UINT> m;
        // The index is the distance from the first command: 32786 gives kKeys[11], "Authors".
        // emplace keeps the first entry of a repeated key, so a duplicate in kKeys would leave the
        // later command without a key and KeyOfCommand would return an empty text for it.
        for (UINT c = kFirstItemCommand; c <= kLastItemCommand; ++c) m.emplace(kKeys[c - kFirstItemCommand], c);
        return m;
    }();
    return map;
}

// The map is keyed the other way round, so this walks its entries; a command outside the item
// range, 0 included, finds nothing.
std::wstring KeyOfCommand(UINT command) {
    for (const auto& [key, id] : FieldCommandMap())
        if (id == command) return key;
    return {};
}

bool IsFieldCommand(UINT command) {
    // Numbers up to 32785 are punctuation, but so are five above the first fields: 32822 to 32824,
    // 32826 and 32827. 32825 (AccessedDate) lies between them and is a field. A punctuation item
    // added above 32785 has to be excluded here as well as listed in kPunctuation.
    return command > kLineBreakCommand && command != 32822 && command != 32823 && command != kSpaceCommand &&
           command != 32826 && command != 32827;
}

const std::vector<std::pair<UINT, std::wstring>>& PopupItems(int box) {
    // All boxes are built together on the first call; the strings are copies owned by this static,
    // so the returned reference stays valid.
    static const auto popups = [] {
        std::vector<std::vector<std::pair<UINT, std::wstring>>> all(kBoxCount);
        for (int i = 0; i < kBoxCount; ++i) {
            for (const auto& p : kPunctuation) all[i].emplace_back(p.command, p.text);
            // The separator, at index 16 after the punctuation. Its command 0 is also the "nothing
            // found" value of CommandOfText, so no real item may use 0.
            all[i].emplace_back(0, L"");
            for (const auto& f : kFields[i]) all[i].emplace_back(f.command, f.text);
        }
        return all;
    }();
    static const std::vector<std::pair<UINT, std::wstring>> none;
    // A box number out of range gives the shared empty list, so ItemText and CommandOfText then
    // find nothing instead of reading past the table.
    return box >= 0 && box < kBoxCount ? popups[static_cast<size_t>(box)] : none;
}

// The text depends on the box: 32809 is "刊名" in box 1 (journal), "图书题名" in box 2 (book) and empty
// in box 0 (general), whose pop-up lacks it.
std::wstring ItemText(int box, UINT command) {
    for (const auto& [id, text] : PopupItems(box))
        if (id == command && id != 0) return Shown(id, text.c_str());
    return {};
}

// Compares with the shown text, not the menu label: "\n" gives 32785, while "换行符" gives 0. The
// first match in menu order wins, so punctuation is tried before the fields.
UINT CommandOfText(int box, const std::wstring& text) {
    for (const auto& [id, menuText] : PopupItems(box))
        if (id != 0 && Shown(id, menuText.c_str()) == text) return id;
    return 0;
}

// A pop-up's position equals its box number, which lets the template page pick one with GetSubMenu
// and the current box index.
HMENU MakeItemMenu() {
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < kBoxCount; ++i) {
        HMENU popup = CreatePopupMenu();
        for (const auto& [id, text] : PopupItems(i)) {
            if (id == 0) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            else AppendMenuW(popup, MF_STRING, id, text.c_str());
        }
        // From here the pop-up belongs to the outer menu: DestroyMenu on that menu destroys it
        // too, so it must not be destroyed separately.
        AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), kBoxTypes[i].label);
    }
    return menu;
}

// Replaces character by character, so the length and all positions in the text stay the same. No
// result is itself a character that gets replaced, so a second pass changes nothing.
std::wstring ToHalfWidth(const std::wstring& text) {
    // In the order of U+FFE0 to U+FFE6, which index it directly: U+FFE5 takes entry 5, U+00A5. The
    // order must not change.
    static const wchar_t kSigns[] = {0x00A2, 0x00A3, 0x00AC, 0x00AF, 0x00A6, 0x00A5, 0x20A9};
    std::wstring out(text);
    for (auto& c : out) {
        // Unsigned, so the range tests do not depend on the sign of wchar_t. The large range
        // shifts by a fixed distance: U+FF21 becomes 0xFF21 - 0xFF01 + 0x21 = 0x41, "A". The last
        // four cases go up instead, from the ordinary line, arrows, square and circle to their
        // narrow forms at U+FFE8 to U+FFEE.
        const auto u = static_cast<uint32_t>(c);
        if (u == 0x3000) c = L' ';
        else if (u >= 0xFF01 && u <= 0xFF5E) c = static_cast<wchar_t>(u - 0xFF01 + 0x21);
        else if (u == 0xFF5F) c = 0x2985;
        else if (u >= 0xFFE0 && u <= 0xFFE6) c = kSigns[u - 0xFFE0];
        else if (u == 0x2502) c = 0xFFE8;
        else if (u >= 0x2190 && u <= 0x2193) c = static_cast<wchar_t>(u - 0x2190 + 0xFFE9);
        else if (u == 0x25A0) c = 0xFFED;
        else if (u == 0x25CB) c = 0xFFEE;
    }
    return out;
}

// Accepts null, so the result of GetTemplate can be passed straight in. The pointer refers to the
// group inside the template, so changes through it change the template; a missing group is not
// added.
literalstyle::EditGroup* FindGroup(literalstyle::Template* tmpl, const std::string& groupType) {
    if (!tmpl) return nullptr;
    for (auto& g : *tmpl->mutable_edit_group_member())
        if (g.group_type() == groupType) return &g;
    return nullptr;
}

// The read-only counterpart: it takes a reference and so needs no null test, and it leaves the
// template untouched.
const literalstyle::EditGroup* FindGroup(const literalstyle::Template& tmpl, const std::string& groupType) {
    for (const auto& g : tmpl.edit_group_member())
        if (g.group_type() == groupType) return &g;
    return nullptr;
}

literalstyle::Template* GetTemplate(literalstyle::ReferenceList* list, bool numeric) {
    if (!list) return nullptr;
    // Both branches use the mutable accessor, so code that only wants to know whether a template
    // exists should not ask through this function.
    return numeric ? list->mutable_template_order() : list->mutable_template_author_year();
}

}  // namespace shapecraft
