#pragma once
// gridview-fields editlist: the in-place editing list in a window (arguments after "editlist").
namespace gridview_fields {
int EditList(int argc, char** argv);
// gridview-fields header: a list with a skinned header (arguments after "header").
int Header(int argc, char** argv);
}
