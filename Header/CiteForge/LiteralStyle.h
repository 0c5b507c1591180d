#pragma once
// The citation style message literalstyle::Style (generated from the style library's
// literalstyle.proto), for the deliverables that hold styles of their own.
#include "literalstyle.pb.h"
