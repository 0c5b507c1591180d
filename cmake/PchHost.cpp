// Compiles a precompiled header that other targets reuse (cmake/VemoBuild.cmake,
// vemo_build_profiles); a program host needs an entry point.
int main() { return 0; }
