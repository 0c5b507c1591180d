#pragma once
// Hand-built styles and a runner of the real citeforge-cite program for the style tests.

#include <filesystem>
#include <string>
#include <vector>

#include "Code/CiteForge/Style/literalstyle.pb.h"

namespace citeforge::test {

// Text form of the parts every complete style needs (description, layouts, common rules,
// citation format), without reference lists. `commonRule` replaces the common rule's inner
// settings when given.
std::string BaseStyleText(const std::string& system = "RS_NUMERIC_REFERENCES_METHOD",
                          const std::string& commonRule = "");

// One template group in text form. Items: "!Key" a necessary field, "Key" a field,
// "'text'" punctuation, "~text" a member of another type, "?Key" a field typed "field",
// "<text" a prefix and ">text" a suffix.
std::string GroupText(const std::string& groupType, const std::vector<std::string>& items);

// One reference list; `settings` holds the list's own fields in text form (defaults filled in
// for what it does not name is not possible in text form, so pass all or use ListText).
std::string ListText(const std::string& language, const std::string& groups,
                     const std::string& nameFormat = "", const std::string& extra = "",
                     const std::string& templateName = "template_order");

// A style from text form (fails the test when it does not parse).
literalstyle::Style StyleFromText(const std::string& text);

struct CiteRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs build/bin/citeforge-cite with the arguments (stdout and stderr captured).
CiteRun Cite(const std::vector<std::string>& args);

// Runs a shell command line, capturing stdout.
CiteRun Shell(const std::string& commandLine);

// Quotes one argument for the shell.
std::string Quote(const std::string& arg);

}  // namespace citeforge::test
