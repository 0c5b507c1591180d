# Build step of vemo_add_zip_resource: zips ENTRIES ("|"-separated, below BASE) into ZIP and
# writes OUT, a source file that registers the archive's bytes as resource TYPE / ID of the
# module it is linked into.
string(REPLACE "|" ";" entries "${ENTRIES}")
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip -- ${entries}
                WORKING_DIRECTORY ${BASE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot zip ${entries} below ${BASE}")
endif()
file(READ ${ZIP} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.tmp
"// Generated from ${ENTRIES} below ${BASE}.\n"
"#include \"Platform/System/Resource.h\"\n\n"
"namespace {\n\n"
"const unsigned char kData[${size}] = {\n${bytes}};\n\n"
"struct Registration {\n"
"    Registration() { vemo::platform::RegisterResource(kData, sizeof(kData), L\"${TYPE}\", ${ID}); }\n"
"} g_registration;\n\n"
"}  // namespace\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
