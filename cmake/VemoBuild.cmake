# Build conventions shared by every target.

# ccache takes compiles that use a precompiled header only when told that the header's macros
# and time stamps may be trusted (its "sloppiness"), for this build alone.
find_program(CCACHE_PROGRAM ccache)
find_program(ENV_PROGRAM env)
set(launcher)
if(CCACHE_PROGRAM AND ENV_PROGRAM)
  set(launcher ${ENV_PROGRAM}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
endif()

# Unity builds: each target compiles its sources in batches of VEMO_UNITY_BATCH, one unit per
# batch (CMake's UNITY_BUILD), so what the sources share (the templates and inline functions
# of the headers they include) is compiled and optimised once per batch, not once per source.
# A source compiles on its own when it defines or undefines a macro (it would reach the sources
# after it), when cmake/unity-alone.txt lists it, or when a target turns UNITY_BUILD off. A
# batch whose sources do not compile together (names of two sources' files collide) does not
# fail the build: cmake/UnityCompile.py, the launcher of every compile, takes out the sources
# its errors name and compiles them on their own (docs/development.md, "How the build compiles").
option(VEMO_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(VEMO_UNITY_BATCH 8 CACHE STRING "Sources in one unity batch")
# The launcher also notes each compile's processor time for tools/build-cost.
# The build runs the interpreter for every compile and link, so it names the interpreter itself
# rather than a version manager's stand-in for it: pyenv's "python3" on the path is a shell
# script that starts several programs before the interpreter (a fifth of a second a call).
if(NOT DEFINED Python3_EXECUTABLE)
  find_program(VEMO_PYTHON_ON_PATH NAMES python3)
  if(VEMO_PYTHON_ON_PATH)
    execute_process(COMMAND ${VEMO_PYTHON_ON_PATH} -c "import sys; print(sys.executable)"
                    OUTPUT_VARIABLE real OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0 AND EXISTS "${real}")
      set(Python3_EXECUTABLE ${real} CACHE FILEPATH "The Python interpreter of the build's scripts")
    endif()
  endif()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The build's scripts use the standard library alone: started without the site's packages
# (-S), Python starts in a quarter of the time (a site's startup files may import whole
# packages), and the build starts one for every compile and link.
set(VEMO_PYTHON_SCRIPT ${Python3_EXECUTABLE} -S)
set(VEMO_COMPILE_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/UnityCompile.py)
set(launcher ${VEMO_PYTHON_SCRIPT} ${VEMO_COMPILE_LAUNCHER} ${launcher})
if(VEMO_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VEMO_UNITY_BATCH})
  # A source of a batch is not the unit's main file, so GCC would warn of every class of it
  # that uses a type of its unnamed namespace (a test fixture there and its TEST_F).
  add_compile_options(-Wno-subobject-linkage)
endif()
set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})

# vemo_choice_cache(<name> <default> <doc> <choice>...): a cache variable of one of the choices,
# the environment's value of the same name when the build folder is set up, else the default.
function(vemo_choice_cache name default doc)
  if(DEFINED ENV{${name}})
    set(default $ENV{${name}})
  endif()
  set(${name} ${default} CACHE STRING "${doc}")
  set_property(CACHE ${name} PROPERTY STRINGS ${ARGN})
  if(NOT ${name} IN_LIST ARGN)
    string(REPLACE ";" " or " choices "${ARGN}")
    message(FATAL_ERROR "${name} is ${choices}, not \"${${name}}\"")
  endif()
endfunction()

# The debug information of the programs and libraries: "full" (-g, the build type's), "lines"
# (-g1, line tables for backtraces, far quicker to compile) or "none" (-g0, for a build whose
# programs nobody debugs: tools/test asks for it when it sets up a build folder, and the test
# code and checked benchmarks then go without line tables too). The optimisation is the build
# type's either way.
vemo_choice_cache(VEMO_DEBUG_INFO full "Debug information of the product: full, lines or none" full lines none)
# The debug flag of test code (and of the benchmarks a build only checks).
if(VEMO_DEBUG_INFO STREQUAL "none")
  set(VEMO_TEST_DEBUG -g0)
else()
  set(VEMO_TEST_DEBUG -g1)
endif()
# How the benchmarks are compiled: "measure" (optimised, as the programs are: their figures
# are what users get) or "check" (as the test code is, unoptimised: they are built to see that
# they build and link, and never run; tools/test sets a build folder up so, tools/bench makes
# it "measure" again before it runs them).
vemo_choice_cache(VEMO_BENCH_BUILD measure "How the benchmarks are compiled: measure or check" measure check)

# mold links when it is there (tools/packages.txt installs it): the test programs link large
# static libraries, and every change to one links them all again.
find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()
# Each program names the system libraries it loads, the heaviest first, ahead of its own: the
# loader finds their symbols without looking through every library of the suite first
# (cmake/LinkFront.py, the launcher of every link).
set(CMAKE_C_LINKER_LAUNCHER ${VEMO_PYTHON_SCRIPT} ${CMAKE_CURRENT_LIST_DIR}/LinkFront.py)
set(CMAKE_CXX_LINKER_LAUNCHER ${VEMO_PYTHON_SCRIPT} ${CMAKE_CURRENT_LIST_DIR}/LinkFront.py)

# Programs and libraries land side by side, so "start X from its own folder" works.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")
# The test hosts (vemo_test_host) land in a folder of their own beside it, and the test
# programs, the benchmarks and the fuzz targets each in theirs (build/tests/bin, build/bench/bin,
# build/fuzz/bin), so that build/bin shows the product alone. Each loads the libraries of
# build/bin.
set(VEMO_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/test-bin)
set(VEMO_TEST_PROGRAM_DIR ${CMAKE_BINARY_DIR}/tests/bin)
set(VEMO_BENCH_BIN_DIR ${CMAKE_BINARY_DIR}/bench/bin)
set(VEMO_FUZZ_BIN_DIR ${CMAKE_BINARY_DIR}/fuzz/bin)

# Each module keeps its own copy of code compiled in from Common (one logger per module):
# only what a deliverable exports is visible.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

add_compile_options(-Wall -Wextra)
# Warnings fail the compile in the build folders that tools/test sets up (CI's): "on" or "off",
# the environment's value when the folder is set up. The suite compiles with Debian 12's GCC 12
# (programs, libraries, test hosts) and clang 14 (test code), the compilers CI runs; another
# compiler's new warnings are no reason to fail a user's build, so it is off by default. What
# GCC reports of the platform layer's Windows-style idioms stays a warning there, as the test
# code's clang is told of them (VEMO_TEST_CLANG_QUIET): a function of GetProcAddress (FARPROC)
# or a handler of an event sink cast to its own type, a "this" test of a safe accessor
# (GetSafeHwnd), an aggregate initialiser that leaves members to their defaults.
vemo_choice_cache(VEMO_WERROR off "Warnings fail the compile: on or off" off on)
if(VEMO_WERROR STREQUAL "on")
  add_compile_options(-Werror -Wno-error=cast-function-type -Wno-error=nonnull-compare
                      -Wno-error=missing-field-initializers)
endif()
# VEMO_SANITIZE (empty by default; the asan-ubsan preset gives "address,undefined"): every unit
# compiled and linked with those sanitizers, a finding ending the process. Such a build folder
# runs the fuzz targets (label asan-ubsan): their seeds and mutations through the instrumented
# readers and codecs. Its test code is compiled by GCC too, whose sanitizer runtime it links.
set(VEMO_SANITIZE "" CACHE STRING "Sanitizers every unit is compiled with (address,undefined), or empty")
if(VEMO_SANITIZE)
  add_compile_options(-fsanitize=${VEMO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VEMO_SANITIZE})
  set(VEMO_TEST_CLANG OFF CACHE BOOL "" FORCE)
endif()
# Every unit compiles as threaded code (-pthread, as GTK's flags already ask of the modules that
# use it), so the standard headers see one set of macros everywhere and one precompiled header
# serves every target of its profile (vemo_build_profiles).
add_compile_options(-pthread)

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

# vemo_test_under_own_root(<target>): ctest runs the test program through vemo-test-root
# (tests/support/TestRootLauncher.cpp), which makes the test's fresh root and starts the program
# under it; started otherwise, the program makes its root and starts itself again (loading its
# libraries twice).
function(vemo_test_under_own_root name)
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR $<TARGET_FILE:vemo-test-root>)
  add_dependencies(${name} vemo-test-root)
endfunction()

# vemo_test_program(<target>): <target> is a test program; it lands in build/tests/bin. ctest
# runs it in build/bin (VEMO_TEST_BIN), where a bare name it loads or starts is found.
function(vemo_test_program name)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEMO_TEST_PROGRAM_DIR}
                        BUILD_RPATH "$ORIGIN;$ORIGIN/../../bin")
endfunction()

# vemo_test(<name> [SERIAL] [PREFIX <text>] SOURCES ... [LIBS ...]): one GoogleTest binary
# registered with ctest. SERIAL: its tests run with no other test beside them (for tests that look
# at every process of the account). PREFIX: put before each test's name in ctest (a second build
# of tests that exist under their own names).
function(vemo_test name)
  if(NOT VEMO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(F "SERIAL" "PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} VemoTestSupport GTest::gtest GTest::gmock Threads::Threads)
  vemo_test_program(${name})
  vemo_test_under_own_root(${name})
  # The first session's database that tests lay into their roots (tests/harness/ReadyDatabase.h).
  add_dependencies(${name} vemo_ready_database)
  set(serial)
  if(F_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${F_PREFIX}"
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                       PROPERTIES ENVIRONMENT "VEMO_TEST_BIN=${CMAKE_BINARY_DIR}/bin"
                                  # Text recognition runs on one thread (tests run side by side).
                                  ENVIRONMENT_MODIFICATION "OMP_THREAD_LIMIT=set:1" ${serial})
endfunction()

# vemo_facility_tests(<Name> [LIBS ...]): the tests of the Platform facility <Name>, one test
# binary per tests/*Test.cpp (named Platform<Name><file>), and one test host host-<file> (its
# "_" read as "-") per tests/hosts/<file>.cpp named in lower case (programs the tests start;
# the facility's probes there, named in CamelCase, are programs of its build file). Both link
# Platform::<Name> and LIBS.
function(vemo_facility_tests name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    vemo_test(Platform${name}${n} SOURCES ${t} LIBS Platform::${name} ${F_LIBS})
  endforeach()
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/hosts/[a-z]*.cpp)
  foreach(h ${helpers})
    get_filename_component(n ${h} NAME_WE)
    string(REPLACE "_" "-" host host-${n})
    add_executable(${host} ${h})
    target_link_libraries(${host} PRIVATE Platform::${name} ${F_LIBS})
    vemo_test_host(${host})
  endforeach()
endfunction()

# vemo_test_host(<target>): the program <target> is a test host, a probe, demo or helper program
# that only tests, benchmarks and developers run (its sources in a tests/hosts/ folder of its
# deliverable or facility, or, for the doubles the tests share, in tests/). It lands
# in build/test-bin, apart from the programs a user or an installer runs, and loads the
# libraries of build/bin. The tests find it by name (ProgramPath, tests/support/TestSupport.h).
# Its name begins with "host-", which tells it from the links there to the programs of
# build/bin and from the stand-ins of outside programs.
function(vemo_test_host name)
  if(NOT name MATCHES "^host-")
    message(FATAL_ERROR "test host ${name}: a test host's name begins with \"host-\"")
  endif()
  # Libraries beside it first, as for every program (a test may copy it beside some).
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEMO_TEST_BIN_DIR}
                        BUILD_RPATH "$ORIGIN;$ORIGIN/../bin")
endfunction()

# What programs look for beside themselves in build/bin: the data files (skins, descriptions,
# settings, page archives, the drag cursors' module), the libraries they load by a name of
# their folder (the reader engine's, the late services) and the companion programs and workers
# they start. build/test-bin, build/tests/bin, build/bench/bin and build/fuzz/bin link each (and
# build/tests, build/bench and build/fuzz link share, which programs read as ../share), so
# that a test host, a test program, a benchmark or a fuzz target finds them as a program of
# build/bin does (a program started through a link runs from build/bin). What a program newly
# looks for in its own folder takes its place here.
set(VEMO_TEST_BIN_LINKS AppVersionInfo.ini DownloadUIDes.xml ListColumn.xml QRVUIDes.xml
    ZyClient.ini log.cfg lumio_html.zip OLE32.dll download frame panes reading
    Leafscan.so Pixmill.so VemoLumioServices.so
    Bulletin CloudGate FetchHub HandIn JotPad ManuscriptPost ProposalSmith ProposalSmithX64
    RecordVault Restyler SafeKeep Transmute UnitRefresh VemoLumio Warden docreader-pages wordhost
    WINWORD.EXE EXCEL.EXE POWERPNT.EXE)
function(vemo_test_bin_links)
  foreach(dir ${VEMO_TEST_BIN_DIR} ${VEMO_TEST_PROGRAM_DIR} ${VEMO_BENCH_BIN_DIR} ${VEMO_FUZZ_BIN_DIR})
    file(MAKE_DIRECTORY ${dir})
    # (what programs read from ../share: the shipped styles, templates and fonts)
    get_filename_component(above ${dir} DIRECTORY)
    if(NOT above STREQUAL CMAKE_BINARY_DIR AND NOT IS_SYMLINK ${above}/share)
      file(RELATIVE_PATH share ${above} ${CMAKE_BINARY_DIR}/share)
      file(CREATE_LINK ${share} ${above}/share SYMBOLIC)
    endif()
    file(RELATIVE_PATH up ${dir} ${CMAKE_BINARY_DIR}/bin)
    foreach(entry ${VEMO_TEST_BIN_LINKS})
      # (a file of that name that the build put there stays)
      if(NOT IS_SYMLINK ${dir}/${entry} AND NOT EXISTS ${dir}/${entry})
        file(CREATE_LINK ${up}/${entry} ${dir}/${entry} SYMBOLIC)
      endif()
    endforeach()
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
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEMO_BENCH_BIN_DIR}
                        BUILD_RPATH "$ORIGIN;$ORIGIN/../../bin")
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
  # (data under names of its own: two resources of one target would collide in a batch)
  set_source_files_properties(${out} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${target} PRIVATE Platform::System)
endfunction()

# vemo_add_resources(<target> <description>): the resources of a resource description (the
# format is in README.md, "Module resources") compiled into the section ".vemo_rsrc" of
# <target>'s file (a program or shared library). The section is not loaded with the module:
# Platform/System/Resource.h reads it from the file as data.
set(VEMO_RESOURCE_COMPILER ${CMAKE_CURRENT_LIST_DIR}/ResourceCompiler.py)
function(vemo_add_resources target description)
  get_filename_component(desc ${description} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources/${target})
  set(blob ${dir}/resources.vemo_rsrc)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${blob}
    COMMAND Python3::Interpreter -S ${VEMO_RESOURCE_COMPILER} ${desc} ${blob} ${blob}.d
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
# source file changes, so an include that crosses a layer, or reaches a module the including
# target does not link, fails the build. Called last: it reads the targets (vemo_target_includes).
function(vemo_layering_check)
  set(sources)
  foreach(layer Platform Common Code Header tests bench)
    foreach(ext c cc cpp h hpp inc)
      file(GLOB_RECURSE found ${CMAKE_SOURCE_DIR}/${layer}/*.${ext})
      list(APPEND sources ${found})
    endforeach()
  endforeach()
  set(graph ${CMAKE_BINARY_DIR}/layering-targets.txt)
  vemo_target_includes(${graph})
  set(stamp ${CMAKE_BINARY_DIR}/check-layering.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/check-layering --targets ${graph}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${graph} ${CMAKE_SOURCE_DIR}/tools/check-layering
    COMMENT "Checking the includes against the layers and the links" VERBATIM)
  add_custom_target(check_layering ALL DEPENDS ${stamp})
  # Each of its rules fails on a violation planted in a tree of its own.
  if(VEMO_BUILD_TESTS)
    add_test(NAME CheckLayeringSelfTest
             COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/check-layering --self-test)
    # No test skips unless a needed-tools check lets it (tests/support/NeededTools.h), so that
    # under CI=true a missing tool fails it; the checker itself on planted skips.
    add_test(NAME CheckSkips COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/check-skips)
    add_test(NAME CheckSkipsSelfTest COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/check-skips --self-test)
    # The link launcher's program loads what it would load otherwise, its runtimes named first.
    add_test(NAME LinkFrontSelfTest
             COMMAND Python3::Interpreter ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LinkFront.py --self-test ${CMAKE_CXX_COMPILER})
  endif()
endfunction()

# The targets defined in `dir` and below it.
function(vemo_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    vemo_targets_below(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The project's targets named by a list of link items (aliases resolved; outside libraries,
# flags and items that only link, $<LINK_ONLY:...>, left out).
function(vemo_linked_targets items out)
  set(found)
  foreach(item ${items})
    if(item MATCHES "^\\$<BUILD_INTERFACE:(.*)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item MATCHES "^\\$<" OR item MATCHES "^::@" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      list(APPEND found ${item})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vemo_target_includes(<file>): every target of the project gets the source root as its own
# include path (sources include by the path from the root: "Platform/Base/Root.h"); nothing
# is set for the whole tree. <file> gets, per target, the sources it compiles and the targets
# whose headers it may include: itself, what it links, and what those pass on to their users
# (their PUBLIC and INTERFACE links), as tools/check-layering --targets reads them:
#   target <name> <folder of its CMakeLists.txt>
#   source <path>          (one line per source)
#   objects <name>         (a target whose objects it compiles in)
#   uses <name>            (one line per target used)
function(vemo_target_includes file)
  vemo_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(text "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_include_directories(${t} BEFORE INTERFACE ${CMAKE_SOURCE_DIR})
    else()
      target_include_directories(${t} BEFORE PRIVATE ${CMAKE_SOURCE_DIR})
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    string(APPEND text "target ${t} ${dir}\n")
    # The objects of another target compiled in count as its link.
    set(objects)
    get_target_property(sources ${t} SOURCES)
    if(sources)
      foreach(src ${sources})
        if(src MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
          list(APPEND objects ${CMAKE_MATCH_1})
          continue()
        elseif(src MATCHES "^\\$<")
          continue()
        endif()
        get_filename_component(src ${src} ABSOLUTE BASE_DIR ${dir})
        string(APPEND text "source ${src}\n")
      endforeach()
    endif()
    # What the target links, then what each linked target passes on, transitively.
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} LINK_LIBRARIES)
    endif()
    get_target_property(passed ${t} INTERFACE_LINK_LIBRARIES)
    foreach(o ${objects})
      string(APPEND text "objects ${o}\n")
    endforeach()
    vemo_linked_targets("${objects};${links};${passed}" queue)
    set(seen)
    while(queue)
      list(POP_FRONT queue u)
      if(u IN_LIST seen OR u STREQUAL t)
        continue()
      endif()
      list(APPEND seen ${u})
      # What a target passes on is the same for every target that reaches it: resolved once.
      get_property(known GLOBAL PROPERTY VEMO_PASSES_${u} SET)
      if(known)
        get_property(more GLOBAL PROPERTY VEMO_PASSES_${u})
      else()
        get_target_property(more ${u} INTERFACE_LINK_LIBRARIES)
        if(more)
          vemo_linked_targets("${more}" more)
        else()
          set(more)
        endif()
        set_property(GLOBAL PROPERTY VEMO_PASSES_${u} "${more}")
      endif()
      list(APPEND queue ${more})
    endwhile()
    foreach(u ${seen})
      string(APPEND text "uses ${u}\n")
    endforeach()
  endforeach()
  file(WRITE ${file}.new "${text}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()

# vemo_build_profiles(): how each target is compiled, once every target is known. Called last.
#
# The programs and libraries keep the build type's flags (RelWithDebInfo: -O2 -g). Test code
# (a target whose sources lie in a "tests" folder: the test programs, their support libraries,
# sleepers and doubles) is compiled at -Og with line tables only (-g1; none in a folder of
# VEMO_DEBUG_INFO=none): it is built far more
# often than it is debugged, and a failure still gives a backtrace with lines. The test hosts
# (tests/hosts/ folders) are compiled as the programs, since tests and benchmarks time them.
# Benchmarks stay optimised, as they measure what the templates they instantiate cost, with
# line tables only, unless the build folder only checks them (VEMO_BENCH_BUILD=check, as
# tools/test sets one up): then they compile as the test code does. tools/build-cost tells the
# three kinds apart by the same rule.
#
# Every C++ target also gets a precompiled header of the standard library (and, for test
# programs, GoogleTest): one header is compiled per profile and reused by every
# target of that profile, a profile being the set of flags a precompiled header must share with
# its users (kind, position-independent code for a library or a program, symbol visibility).
# A target with compile options of its own (a sanitizer) or without C++ sources is left as it is.
set(VEMO_PCH_STD
  <algorithm> <atomic> <chrono> <condition_variable> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <cwchar> <cwctype> <deque> <filesystem> <fstream> <functional> <list> <map>
  <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <unordered_map>
  <utility> <vector>)
set(VEMO_PCH_TEST <gtest/gtest.h>)
set(VEMO_PCH_DIR ${CMAKE_CURRENT_LIST_DIR})

# The kind of a source path: test, bench or product.
function(vemo_source_kind path out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${path})
  if(rel MATCHES "^\\.\\./")
    set(${out} generated PARENT_SCOPE)
  elseif(rel MATCHES "^bench/")
    set(${out} bench PARENT_SCOPE)
  elseif(rel MATCHES "(^|/)tests/hosts/")
    # A test host is compiled as the programs are: the tests and benchmarks time it as one.
    set(${out} product PARENT_SCOPE)
  elseif(rel MATCHES "(^|/)tests/")
    set(${out} test PARENT_SCOPE)
  else()
    set(${out} product PARENT_SCOPE)
  endif()
endfunction()

# The kind of a target: test or bench when one of its sources is (a test program may compile a
# product source in, never the other way round), product otherwise.
function(vemo_target_kind t out)
  get_target_property(dir ${t} SOURCE_DIR)
  get_target_property(sources ${t} SOURCES)
  set(kind product)
  set(has_cxx FALSE)
  if(sources)
    foreach(src ${sources})
      if(src MATCHES "^\\$<")
        continue()
      endif()
      if(src MATCHES "\\.(cpp|cc|cxx)$")
        set(has_cxx TRUE)
      endif()
      get_filename_component(src ${src} ABSOLUTE BASE_DIR ${dir})
      vemo_source_kind(${src} k)
      if(k STREQUAL "test" OR k STREQUAL "bench")
        set(kind ${k})
      endif()
    endforeach()
  endif()
  if(NOT has_cxx)
    set(kind none)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# Whether a target links GoogleTest itself (its precompiled header may then hold it).
function(vemo_links_gtest t out)
  get_target_property(links ${t} LINK_LIBRARIES)
  set(found FALSE)
  foreach(l ${links})
    if(l MATCHES "^(GTest::gtest|GTest::gmock|GTest::GTest|VemoTestSupport)$")
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The target that compiles the precompiled header of one profile (made on first use).
function(vemo_pch_host profile type kind gtest visibility inlines out)
  set(host vemo_pch_${profile})
  if(NOT TARGET ${host})
    set(src ${VEMO_PCH_DIR}/PchHost.cpp)
    if(type STREQUAL "EXECUTABLE")
      add_executable(${host} EXCLUDE_FROM_ALL ${src})
      # (not a program of the suite: kept out of bin/)
      set_target_properties(${host} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
    else()
      add_library(${host} OBJECT EXCLUDE_FROM_ALL ${src})
    endif()
    set(headers ${VEMO_PCH_STD})
    if(gtest)
      list(APPEND headers ${VEMO_PCH_TEST})
      target_link_libraries(${host} PRIVATE GTest::gtest)
    endif()
    target_precompile_headers(${host} PRIVATE ${headers})
    set_target_properties(${host} PROPERTIES CXX_VISIBILITY_PRESET ${visibility}
                          VISIBILITY_INLINES_HIDDEN ${inlines})
    vemo_kind_flags(${host} ${kind} FALSE)
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

# Test code is compiled by clang when it is installed (tools/packages.txt): at -O0 it compiles a
# unit in about 60 % of the time GCC takes at -Og, and the test programs' C++ is half of what
# the build compiles. The programs, libraries, test hosts and benchmarks are compiled by the
# build's own compiler, so the tests run what users run. The compile launcher swaps the
# compiler of a test unit (UnityCompile.py --compiler); the objects link with the rest as
# GCC's do (one C++ runtime, one ABI). A test target with compile options of its own (a
# sanitizer, whose runtime is the build compiler's) and the C sources stay with GCC.
option(VEMO_TEST_CLANG "Compile the test code with clang when it is installed" ON)
# Unoptimised, a unit's time is mostly the headers it reads, which a batch reads once: test
# code compiled by clang goes in larger batches than the programs'.
set(VEMO_TEST_UNITY_BATCH 16 CACHE STRING "Sources in one unity batch of test code compiled by clang")
set(VEMO_TEST_CXX "")
if(VEMO_TEST_CLANG AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(VEMO_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
  if(VEMO_CLANGXX)
    set(VEMO_TEST_CXX ${VEMO_CLANGXX})
  endif()
endif()
# What clang reports of the platform layer's Windows-style idioms that GCC, the product's
# compiler, does not (a method overriding without "override" beside others that say it, a
# "this" test of a safe accessor, NULL as FALSE, a designated initialiser that leaves members
# to their defaults); the warnings of the test code itself are kept.
set(VEMO_TEST_CLANG_QUIET -Wno-unknown-warning-option -Wno-inconsistent-missing-override
    -Wno-overloaded-virtual -Wno-undefined-bool-conversion -Wno-null-conversion
    -Wno-delete-non-abstract-non-virtual-dtor -Wno-macro-redefined -Wno-string-concatenation
    -Wno-missing-field-initializers)

# vemo_kind_flags(<target> <kind> <own>): the optimisation and debug information of a target of
# the kind; own is TRUE when the target sets compile options of its own.
function(vemo_kind_flags t kind own)
  if(NOT CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|MinSizeRel)$")
    return()
  endif()
  # Benchmarks built only to be checked are compiled as the test code is.
  if(kind STREQUAL "bench" AND VEMO_BENCH_BUILD STREQUAL "check")
    set(kind test)
  endif()
  if(kind STREQUAL "test" AND VEMO_TEST_CXX AND NOT own)
    get_target_property(launcher ${t} CXX_COMPILER_LAUNCHER)
    # (after the script's name: what comes before it is the interpreter's)
    list(FIND launcher ${VEMO_COMPILE_LAUNCHER} script)
    math(EXPR script "${script} + 1")
    list(INSERT launcher ${script} --compiler ${VEMO_TEST_CXX} --instead-of ${CMAKE_CXX_COMPILER})
    set_target_properties(${t} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}"
                          UNITY_BUILD_BATCH_SIZE ${VEMO_TEST_UNITY_BATCH})
    string(REPLACE ";" "$<SEMICOLON>" quiet "${VEMO_TEST_CLANG_QUIET}")
    # (A precompiled header of clang's holds no time stamps, so one that ccache hands back
    # matches headers that another worktree or a fresh clone wrote later.)
    target_compile_options(${t} PRIVATE "$<IF:$<COMPILE_LANGUAGE:CXX>,-O0,-Og>" ${VEMO_TEST_DEBUG}
                           "$<$<COMPILE_LANGUAGE:CXX>:${quiet}>"
                           "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  elseif(kind STREQUAL "test")
    # (a sanitizer's report names the lines of its stacks: such targets keep their tables)
    target_compile_options(${t} PRIVATE -Og -g1)
  elseif(kind STREQUAL "bench" OR VEMO_DEBUG_INFO STREQUAL "lines")
    target_compile_options(${t} PRIVATE -g1)
  elseif(VEMO_DEBUG_INFO STREQUAL "none")
    target_compile_options(${t} PRIVATE -g0)
  endif()
endfunction()

# The sources of cmake/unity-alone.txt (paths from the source root), read once.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity-alone.txt VEMO_UNITY_ALONE REGEX "^[^#]")
list(TRANSFORM VEMO_UNITY_ALONE STRIP)
list(TRANSFORM VEMO_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/)

# vemo_unity_sources(<target>): the sources of a unity-built target that compile on their own:
# those listed in cmake/unity-alone.txt and those that define or undefine a macro, which would
# reach the sources after them in a batch.
function(vemo_unity_sources t)
  get_target_property(unity ${t} UNITY_BUILD)
  if(NOT unity)
    return()
  endif()
  get_target_property(dir ${t} SOURCE_DIR)
  get_target_property(sources ${t} SOURCES)
  set(alone)
  foreach(src ${sources})
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(cpp|cc|cxx|c)$")
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
    if(path IN_LIST VEMO_UNITY_ALONE)
      list(APPEND alone ${path})
    elseif(EXISTS ${path})
      file(STRINGS ${path} macros REGEX "^[ \t]*#[ \t]*(define|undef)[ \t]")
      if(macros)
        list(APPEND alone ${path})
      endif()
    endif()
  endforeach()
  if(alone)
    set_source_files_properties(${alone} TARGET_DIRECTORY ${t}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

function(vemo_build_profiles)
  vemo_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(t MATCHES "^vemo_pch_")
      continue()
    endif()
    vemo_target_kind(${t} kind)
    if(kind STREQUAL "none")
      continue()
    endif()
    vemo_unity_sources(${t})
    # A target that sets options of its own beyond the warnings (a sanitizer, libFuzzer)
    # compiles without a precompiled header.
    get_target_property(own ${t} COMPILE_OPTIONS)
    if(own)
      list(FILTER own EXCLUDE REGEX "^(-W.*|-pthread)$")
    endif()
    set(has_own FALSE)
    if(own)
      set(has_own TRUE)
    endif()
    vemo_kind_flags(${t} ${kind} ${has_own})
    if(own)
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE")
      set(pic EXECUTABLE)
    else()
      set(pic LIBRARY)
    endif()
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    if(NOT visibility)
      set(visibility default)
    endif()
    get_target_property(inlines ${t} VISIBILITY_INLINES_HIDDEN)
    if(inlines)
      set(inlines ON)
    else()
      set(inlines OFF)
    endif()
    set(gtest FALSE)
    if(kind STREQUAL "test")
      vemo_links_gtest(${t} gtest)
    endif()
    string(TOLOWER "${kind}_${pic}_${visibility}_${inlines}" profile)
    if(gtest)
      string(APPEND profile "_gtest")
    endif()
    vemo_pch_host(${profile} ${pic} ${kind} ${gtest} ${visibility} ${inlines} host)
    target_precompile_headers(${t} REUSE_FROM ${host})
  endforeach()
endfunction()
