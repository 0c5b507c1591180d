// Pinyin names (the rule is in PinyinName.h).

#include "Code/CiteForge/Style/PinyinName.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace citeforge {

namespace {

// The syllables of Mandarin in pinyin without tones ("v" stands for ü).
const std::unordered_set<std::string_view>& Syllables() {
    // The set is built once, on the first call, and shared by later calls. Its entries are views
    // into the literal below, which lives as long as the program, so no syllable is copied. Keep
    // that text static, or the views would dangle.
    static const std::unordered_set<std::string_view> kSyllables = [] {
        // The adjacent pieces join into one string, so a piece needs its closing blank: without it
        // "ce" and "cen" would become the single entry "cecen".
        static const char* const kText =
            "a ai an ang ao ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu ca cai can cang cao ce "
            "cen ceng cha chai chan chang chao che chen cheng chi chong chou chu chua chuai chuan chuang chui chun "
            "chuo ci cong cou cu cuan cui cun cuo da dai dan dang dao de dei den deng di dia dian diao die ding diu "
            "dong dou du duan dui dun duo e ei en eng er fa fan fang fei fen feng fo fou fu ga gai gan gang gao ge "
            "gei gen geng gong gou gu gua guai guan guang gui gun guo ha hai han hang hao he hei hen heng hong hou "
            "hu hua huai huan huang hui hun huo ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun ka kai "
            "kan kang kao ke kei ken keng kong kou ku kua kuai kuan kuang kui kun kuo la lai lan lang lao le lei "
            "leng li lia lian liang liao lie lin ling liu lo long lou lu lv luan lue lve lun luo ma mai man mang "
            "mao me mei men meng mi mian miao mie min ming miu mo mou mu na nai nan nang nao ne nei nen neng ni "
            "nian niang niao nie nin ning niu nong nou nu nv nuan nue nve nuo o ou pa pai pan pang pao pei pen "
            "peng pi pian piao pie pin ping po pou pu qi qia qian qiang qiao qie qin qing qiong qiu qu quan que qun "
            "ran rang rao re ren reng ri rong rou ru rua ruan rui run ruo sa sai san sang sao se sen seng sha shai "
            "shan shang shao she shei shen sheng shi shou shu shua shuai shuan shuang shui shun shuo si song sou su "
            "suan sui sun suo ta tai tan tang tao te teng ti tian tiao tie ting tong tou tu tuan tui tun tuo wa wai "
            "wan wang wei wen weng wo wu xi xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun ya yan yang "
            "yao ye yi yin ying yo yong you yu yuan yue yun za zai zan zang zao ze zei zen zeng zha zhai zhan zhang "
            "zhao zhe zhei zhen zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong zou zu zuan "
            "zui zun zuo";
        std::unordered_set<std::string_view> set;
        std::string_view all(kText);
        // Single blanks separate the entries. After the last one, end is all.size() and start
        // passes it, which ends the loop.
        for (size_t start = 0; start < all.size();) {
            size_t end = all.find(' ', start);
            if (end == std::string_view::npos) end = all.size();
            set.insert(all.substr(start, end - start));
            start = end + 1;
        }
        return set;
    }();
    return kSyllables;
}

// The words of a name part in lower-case ASCII, cut at blanks, hyphens and points; an
// apostrophe stays in its word. False when a character is no Latin letter of pinyin.
bool Words(const std::wstring& text, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    auto flush = [&] {
        // Separators in a row, as in "J. R.", give no empty word.
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (wchar_t c : text) {
        if (c == L' ' || c == L'-' || c == 0x2010 || c == L'.' || c == L'\t') {
            flush();
        } else if (c == L'\'' || c == 0x2019) {
            // Both apostrophes become the ASCII one, the only form SyllableCount looks for.
            word += '\'';
        } else if (c >= L'a' && c <= L'z') {
            word += static_cast<char>(c);
        } else if (c >= L'A' && c <= L'Z') {
            word += static_cast<char>(c - L'A' + L'a');
        } else if (c == 0xFC || c == 0xDC) {  // ü, Ü
            // Matches the spelling of the table: "Lü" becomes "lv".
            word += 'v';
        } else {
            // The words found so far stay in the vector, so a caller must test the result before
            // using them.
            return false;
        }
    }
    flush();
    return true;
}

// The fewest syllables a word splits into, 0 when it does not split.
int SyllableCount(const std::string& word) {
    const auto& syllables = Syllables();
    const size_t n = word.size();
    constexpr int kNone = 1 << 20;
    // best[i] is the fewest syllables that cover exactly the first i letters, kNone while no split
    // ends there. For "jianguo", "jian" sets best[4] to 1 and "guo" then sets best[7] to 2;
    // "jiang" sets best[5], but nothing in the table continues with "uo".
    std::vector<int> best(n + 1, kNone);
    best[0] = 0;
    for (size_t i = 0; i < n; ++i) {
        if (best[i] == kNone) continue;
        size_t from = i;
        bool afterApostrophe = false;
        if (word[from] == '\'') {
            // An apostrophe has to stand between two syllables. A leading one fails here; a
            // trailing one leaves best[n] at kNone, which also returns 0.
            if (from == 0) return 0;
            ++from;
            afterApostrophe = true;
        }
        if (from >= n) continue;
        // This keeps many Western names out: "maria" splits into "ma" and "ri", but the "a" left
        // over may not stand alone, so the count is 0. "xi'an" passes with 2.
        const char lead = word[from];
        // A syllable with no initial consonant starts a word or follows an apostrophe.
        if ((lead == 'a' || lead == 'o' || lead == 'e') && from != 0 && !afterApostrophe) continue;
        // The longest syllables in the table, such as "zhuang", have six letters.
        for (size_t len = 1; len <= 6 && from + len <= n; ++len) {
            if (syllables.count(std::string_view(word).substr(from, len)))
                best[from + len] = std::min(best[from + len], best[i] + 1);
        }
    }
    return best[n] == kNone ? 0 : best[n];
}

// The syllables of a whole name part, 0 when some word is no pinyin or the part is initials.
int PartSyllables(const std::wstring& part) {
    std::vector<std::string> words;
    // An empty part gives no words and so counts 0.
    if (!Words(part, words) || words.empty()) return 0;
    int total = 0;
    for (const std::string& word : words) {
        // Needed because "a", "e" and "o" are in the table: the initial "A." would otherwise count
        // as a syllable.
        if (word.size() < 2) return 0;  // an initial
        const int count = SyllableCount(word);
        if (count == 0) return 0;
        total += count;
    }
    return total;
}

}  // namespace

// Both parts must split completely into syllables, judged by spelling alone. "Ouyang, Xiu" gives 2
// and 1 and passes; "Garcia, James" fails at the family name. FormatWesternName drops the pinyin
// rule when this returns false.
bool IsPinyinName(const std::wstring& family, const std::wstring& given) {
    const int familySyllables = PartSyllables(family);
    if (familySyllables < 1 || familySyllables > 2) return false;
    const int givenSyllables = PartSyllables(given);
    // A name without a given part fails here, since its count is 0. "Xiaoming", "Xiao Ming" and
    // "Xiao-Ming" all count 2.
    return givenSyllables >= 1 && givenSyllables <= 3;
}

}  // namespace citeforge
