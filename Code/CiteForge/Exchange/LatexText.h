#pragma once
// The LaTeX commands that BibTeX files use for letters outside ASCII, decoded to Unicode.
//
// Decoded:
// - the accents \" \' \` \^ \~ \= \. and \u \v \H \c \k \r \d \b \t over a letter, the
//   letter written bare, in braces or as \i or \j (dotless i and j): \"o, \"{o}, \" o,
//   \v{s}, \c c, \'\i, \'{\i} give ö ö ö š ç í í. A letter with no precomposed form keeps
//   the accent as a combining mark after it (\d{t}: t U+0323);
// - the letters \ss \o \O \aa \AA \ae \AE \oe \OE \l \L \i \j \dh \DH \th \TH \ng \NG \dj
//   \DJ; like TeX, the blanks after one go, and so does an empty "{}" ("Stra\ss e",
//   "Stra\ss{}e": Straße);
// - the escaped characters \& \% \$ \# \_ \{ \};
// - commands that only change the look (\em, \it, \bfseries, \emph, \textit, \textbf ...):
//   they go and the text they apply to stays ("{\em vivo}": vivo);
// - symbols written as words (\ldots, \textendash, \copyright ...).
// A group that begins with a backslash ("{\"o}", "{\v{S}}", "{\ss}", "{\'Eric}") is one
// character to BibTeX: it loses its braces when every command in it was decoded and it
// holds no group of its own. Every other group keeps its braces ("A {DNA} study"), its
// commands decoded inside them. A command not listed, and an accent with no letter to go
// over ("{\"}"), stay as written ("{\unknown}book"); so do "--" and "~".
//
// `plain` gives the text a reader shows and stores: every brace that groups or protects
// goes ("A {DNA} study": A DNA study), "--" and "---" become the en and em dash, "~" a
// space, `` and '' the typographic quotes, "\ " and "\," a space, "\-" nothing.
//
// One pass over the text, however deep its braces are nested.

#include <string>
#include <string_view>

namespace citeforge::exchange {

std::wstring DecodeLatexText(std::wstring_view text, bool plain = false);

}  // namespace citeforge::exchange
