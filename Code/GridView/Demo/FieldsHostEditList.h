#pragma once
#include <string>
// gridview-fields editlist: the in-place editing list in a window (arguments after "editlist").
namespace gridview_fields {
int EditList(int argc, char** argv);
// gridview-fields header: a list with a skinned header (arguments after "header").
int Header(int argc, char** argv);
// gridview-fields fields, type-name, type-number and languages.
int Fields(int argc, char** argv);
int Lookups(const std::string& what, int argc, char** argv);
}
