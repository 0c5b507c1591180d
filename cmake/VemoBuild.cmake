# Build conventions shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Programs and libraries land side by side, so "start X from its own folder" works.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")

# Each module keeps its own copy of code compiled in from Common (one logger per module):
# only what a deliverable exports is visible.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

add_compile_options(-Wall -Wextra)

# vemo_platform_facility(<Name> SOURCES ... [LIBS ...])
# A Platform facility is one shared library per process, so its state (queues, handles,
# last-error values) is shared by every module of the process.
function(vemo_platform_facility name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_library(Platform${name} SHARED ${F_SOURCES})
  set_target_properties(Platform${name} PROPERTIES CXX_VISIBILITY_PRESET default
                        VISIBILITY_INLINES_HIDDEN OFF)
  target_link_libraries(Platform${name} PUBLIC ${F_LIBS})
  add_library(Platform::${name} ALIAS Platform${name})
endfunction()

# vemo_common_library(<Name> SOURCES ... [LIBS ...]): code compiled into several deliverables.
function(vemo_common_library name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_library(Common${name} STATIC ${F_SOURCES})
  target_link_libraries(Common${name} PUBLIC ${F_LIBS})
  add_library(Common::${name} ALIAS Common${name})
endfunction()

# vemo_test(<name> SOURCES ... [LIBS ...]): one GoogleTest binary registered with ctest.
function(vemo_test name)
  if(NOT VEMO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} VemoTestSupport GTest::gtest GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                       PROPERTIES ENVIRONMENT "VEMO_TEST_BIN=${CMAKE_BINARY_DIR}/bin"
                                  # Text recognition runs on one thread (tests run side by side).
                                  ENVIRONMENT_MODIFICATION "OMP_THREAD_LIMIT=set:1")
endfunction()

# vemo_facility_tests(<Name> [LIBS ...]): the tests of the Platform facility <Name>, one test
# binary per tests/*Test.cpp (named Platform<Name><file>), and one program vemo_helper_<file>
# per tests/helpers/*.cpp (programs the tests start). Both link Platform::<Name> and LIBS.
function(vemo_facility_tests name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    vemo_test(Platform${name}${n} SOURCES ${t} LIBS Platform::${name} ${F_LIBS})
  endforeach()
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/helpers/*.cpp)
  foreach(h ${helpers})
    get_filename_component(n ${h} NAME_WE)
    add_executable(vemo_helper_${n} ${h})
    target_link_libraries(vemo_helper_${n} PRIVATE Platform::${name} ${F_LIBS})
  endforeach()
endfunction()

# vemo_bench(<name> SOURCES ... [LIBS ...]): one Google Benchmark binary (run on demand).
function(vemo_bench name)
  if(NOT VEMO_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${F_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${F_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# vemo_add_zip_resource(<target> <id> <base folder> <entry>... [DEPENDS <file or target>...]):
# a zip of the entries (paths below the base folder, kept as the names inside the archive)
# built into <target> as its resource of type "ZIP" and that id (Platform/System/Resource.h
# finds it). With DEPENDS the entries are built (what DEPENDS names builds them) and not
# looked for when the build is set up.
set(VEMO_EMBED_RESOURCE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake)
function(vemo_add_zip_resource target id base)
  cmake_parse_arguments(Z "" "" "DEPENDS" ${ARGN})
  set(entries ${Z_UNPARSED_ARGUMENTS})
  set(depends ${Z_DEPENDS})
  foreach(e ${entries})
    if(Z_DEPENDS)
      # (built entries: what builds them is the whole dependency)
    elseif(IS_DIRECTORY ${base}/${e})
      file(GLOB_RECURSE files CONFIGURE_DEPENDS ${base}/${e}/*)
      list(APPEND depends ${files})
    else()
      list(APPEND depends ${base}/${e})
    endif()
  endforeach()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources/${target})
  set(out ${dir}/zip_${id}.cpp)
  string(REPLACE ";" "|" joined "${entries}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DBASE=${base} "-DENTRIES=${joined}" -DZIP=${dir}/zip_${id}.zip
            -DOUT=${out} -DTYPE=ZIP -DID=${id} -P ${VEMO_EMBED_RESOURCE_SCRIPT}
    DEPENDS ${depends} ${VEMO_EMBED_RESOURCE_SCRIPT}
    COMMENT "Resource ZIP ${id} of ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE Platform::System)
endfunction()

# vemo_add_resources(<target> <description>): the resources of a resource description (the
# format is in README.md, "Module resources") compiled into the section ".vemo_rsrc" of
# <target>'s file (a program or shared library). The section is not loaded with the module:
# Platform/System/Resource.h reads it from the file as data.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VEMO_RESOURCE_COMPILER ${CMAKE_CURRENT_LIST_DIR}/ResourceCompiler.py)
function(vemo_add_resources target description)
  get_filename_component(desc ${description} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources/${target})
  set(blob ${dir}/resources.vemo_rsrc)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${blob}
    COMMAND Python3::Interpreter ${VEMO_RESOURCE_COMPILER} ${desc} ${blob} ${blob}.d
    DEPENDS ${desc} ${VEMO_RESOURCE_COMPILER}
    DEPFILE ${blob}.d
    COMMENT "Resources of ${target}" VERBATIM)
  add_custom_target(${target}_vemo_rsrc DEPENDS ${blob})
  add_dependencies(${target} ${target}_vemo_rsrc)
  # A changed description links the module again, and the section goes in after each link.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${blob})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.vemo_rsrc --add-section .vemo_rsrc=${blob}
            --set-section-flags .vemo_rsrc=readonly,contents $<TARGET_FILE:${target}>
    VERBATIM)
  target_link_libraries(${target} PRIVATE Platform::System)
endfunction()

# vemo_layering_check(): tools/check-layering as a step of every build, run again when a
# source file of a layer changes, so an include that crosses a layer fails the build.
function(vemo_layering_check)
  set(sources)
  foreach(layer Platform Common Code Header)
    foreach(ext c cc cpp h hpp inc)
      file(GLOB_RECURSE found ${CMAKE_SOURCE_DIR}/${layer}/*.${ext})
      list(APPEND sources ${found})
    endforeach()
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/check-layering.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/check-layering
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/tools/check-layering
    COMMENT "Checking the includes against the layers" VERBATIM)
  add_custom_target(check_layering ALL DEPENDS ${stamp})
endfunction()
