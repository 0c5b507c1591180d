#pragma once
// host-citeforge-dialog picture: one animated picture window in a host window (PictureTool.cpp).

// argv[0] is the program, argv[1] "picture"; 1 is a usage error.
int RunPicture(int argc, char** argv);
