// LaTeX letters and accents in BibTeX values: the commands one by one, the braces around
// them, what stays as written, and the fields of records read from BibTeX text.

#include <gtest/gtest.h>

#include "Code/CiteForge/Exchange/LatexText.h"
#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"

using namespace exchange_test;
using citeforge::exchange::DecodeLatexText;

TEST(LatexText, CommandsWithAndWithoutBraces) {
    struct {
        const char* latex;
        const char* text;
    } cases[] = {
        // every accent, bare, with its letter in braces, and in a group of its own
        {R"(\"o \'e \`e \^o \~n \=a \.z)", "ö é è ô ñ ā ż"},
        {R"(\u{g} \v{s} \H{o} \c{c} \k{a} \r{u})", "ğ š ő ç ą ů"},
        {R"(\"{o}{\"o}{\"{o}}\" o\"{ o })", "ööööö"},
        {R"(\v s\c c\u g)", "šçğ"},
        {R"(Schr{\"o}der Lef{\`e}vre {\v{S}}imi{\'c} \v{S}imi\'{c})", "Schröder Lefèvre Šimić Šimić"},
        {R"({\'E}mile \'Emile {\'Emile})", "Émile Émile Émile"},
        // dotless i and j under an accent, and alone
        {R"({\'\i} \'{\i} {\'\i}nez Mart\'\i nez \^{\j} \i)", "í í ínez Martínez ĵ ı"},
        // a letter without a precomposed form keeps the accent as a combining mark
        {R"(\d{t}\"x)", "t\xCC\xA3x\xCC\x88"},
        // the special letters; the blanks or "{}" after one go, as in TeX
        {R"(\ss \o \O \aa \AA \ae \AE \oe \OE \l \L)", "ßøØåÅæÆœŒłŁ"},
        {R"(Stra\ss e Stra\ss{}e Stra{\ss}e {\O}rsted \L{}ukasz)", "Straße Straße Straße Ørsted Łukasz"},
        {R"(\dh\DH\th\TH\ng\NG\dj\DJ)", "ðÐþÞŋŊđĐ"},
        // escaped characters
        {R"(Smith \& Sons, 50\% \$5 \#1 a\_b \{x\})", "Smith & Sons, 50% $5 #1 a_b {x}"},
        {R"(Proc. {\&} Trans.)", "Proc. & Trans."},
        // protective braces stay, the commands inside them are decoded
        {R"(A {DNA} study)", "A {DNA} study"},
        {R"(The {\"U}ber {DNA} of {M\"uller})", "The Über {DNA} of {Müller}"},
        {R"({{\"o}})", "{ö}"},
        // not ours: stays as written, and so does the group around it
        {R"(The {\TeX}book)", "The TeXbook"},
        {R"(The {\unknown}book)", "The {\\unknown}book"},
        {R"(Quoted {\"} title)", "Quoted {\\\"} title"},
        {R"({\em Emphasis \"o})", "Emphasis ö"},
        // look-only commands go, their text stays; symbols written as words
        {R"(In {\em vivo} and \emph{in vitro}, \textbf{bold}\ldots)", "In vivo and {in vitro}, {bold}…"},
        {R"(\"1 \" \v{} \\ end\)", "\\\"1 \\\" \\v{} \\\\ end\\"},
        {R"(\vs \ssx)", "\\vs \\ssx"},
        {R"(12--15 D.~E. http://x/~u)", "12--15 D.~E. http://x/~u"},
        // unbalanced braces are copied
        {R"({\"o {x} } }{)", "{ö {x} } }{"},
    };
    for (const auto& c : cases) EXPECT_EQ(U8(DecodeLatexText(W(c.latex))), c.text) << c.latex;
}

TEST(LatexText, PlainTextDropsProtectiveBracesDashesAndTies) {
    struct {
        const char* latex;
        const char* text;
    } cases[] = {
        {R"(A {DNA} study)", "A DNA study"},
        {R"({{Title}} of {\"U}ber {M\"uller})", "Title of Über Müller"},
        {R"(In {\em vivo}, \emph{in vitro} \& \textit{ex} {\it situ})", "In vivo, in vitro & ex situ"},
        {R"(pages 12--15, 1990---2000, D.~E. Knuth)", "pages 12–15, 1990—2000, D. E. Knuth"},
        {R"(``Quoted'' \{braces\} 50\% a\-b c\ d)", "“Quoted” {braces} 50% ab c d"},
        {R"(The {\TeX}book, \LaTeX{} and \unknown{x})", "The TeXbook, LaTeX and \\unknownx"},
        {R"(plain text)", "plain text"},
    };
    for (const auto& c : cases) EXPECT_EQ(U8(DecodeLatexText(W(c.latex), true)), c.text) << c.latex;
}

TEST(LatexText, DeepNestingIsReadInOnePass) {
    const std::wstring deep = std::wstring(200000, L'{') + L"\\\"o" + std::wstring(200000, L'}');
    const std::wstring decoded = DecodeLatexText(deep);
    EXPECT_EQ(decoded, std::wstring(199999, L'{') + L"ö" + std::wstring(199999, L'}'));
    std::wstring many;
    for (int i = 0; i < 100000; ++i) many += L"{\\\"o}";
    EXPECT_EQ(DecodeLatexText(many), std::wstring(100000, L'ö'));
}

TEST(LatexText, EveryFieldOfABibTexRecordIsDecoded) {
    const std::wstring text = W(R"(@inproceedings{k,
  author    = {Schr{\"o}der, David and Lef{\`e}vre, Ana{\"\i}s and {\v{S}}imi{\'c}, Ivan and {M\"uller and Sons}},
  title     = {A {DNA} study of {\O}resund {\&} Gda{\'n}sk},
  booktitle = {Proc. of the Soci{\'e}t{\'e} Fran{\c{c}}aise},
  publisher = "Springer {\&} Co.",
  school    = {Universit{\"a}t Z{\"u}rich},
  abstract  = {Stra\ss e, \aa, \o.},
  keywords  = {Bj{\"o}rk; {\AE}sir},
  doi       = {10.1/a\_b},
  url       = {http://x.org/\~{}u},
  pages     = {12--15},
  year      = 2010,
}
)");
    SReferenceReadResult r = ReadText(text, eRefFormatBibTex);
    ASSERT_EQ(r.vecLiterature.size(), 1u);
    const SLiteratureInfo& rec = *r.vecLiterature[0];
    EXPECT_EQ(U8(rec.sAuthors), "Schröder, David;Lefèvre, Anaïs;Šimić, Ivan;Müller and Sons;");
    EXPECT_EQ(U8(rec.sTitle), "A DNA study of Øresund & Gdańsk");
    EXPECT_EQ(U8(rec.sSource), "Proc. of the Société Française");
    EXPECT_EQ(U8(rec.sPublisher), "Springer & Co.");
    EXPECT_EQ(U8(rec.sSchool), "Universität Zürich");
    EXPECT_EQ(U8(rec.sSummary), "Straße, å, ø.");
    EXPECT_EQ(U8(rec.sKeyWord), "Björk;Æsir;");
    EXPECT_EQ(U8(rec.sDOI), "10.1/a_b");
    EXPECT_EQ(U8(rec.sLink), "http://x.org/\\~{}u");  // an accent over nothing stays
    EXPECT_EQ(U8(rec.sPage), "12-15");
    EXPECT_EQ(U8(rec.sPageCount), "4");
    EXPECT_EQ(U8(rec.sStyle), "4");
    EXPECT_EQ(U8(rec.sLCID), "1033");
}
