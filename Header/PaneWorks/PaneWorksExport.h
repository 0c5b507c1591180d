#pragma once
// Symbols the skin engine library exports: the factory, the interfaces hosts hold and cast
// between, and the engine classes its tools and tests reach. Everything else stays hidden.

#define PANEWORKS_API __attribute__((visibility("default")))
