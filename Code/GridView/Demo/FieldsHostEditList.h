#pragma once
// gridview-fields editlist: the in-place editing list in a window (arguments after "editlist").
namespace gridview_fields {
int EditList(int argc, char** argv);
}
