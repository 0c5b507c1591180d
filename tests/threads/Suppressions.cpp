// What the thread sanitizer is not to report: races it sees inside the font and text libraries
// the drawing layer calls. They are built without the sanitizer and hand their data between
// their own threads (Pango's font matching thread) through atomics the sanitizer does not see;
// our code reaches them only through the drawing layer's locks.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:libfontconfig.so\n"
           "race:libglib-2.0.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libharfbuzz.so\n";
}
