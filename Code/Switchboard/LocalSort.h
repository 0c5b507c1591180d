#pragma once
// Simplified-Chinese collation of the local sorts (the platform's, in pinyin order).

#include "Platform/Text/Collation.h"

namespace switchboard {

using vemo::text::ChineseCollator;

}  // namespace switchboard
