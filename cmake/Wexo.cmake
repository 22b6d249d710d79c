# Build helpers: one call each for a folder library, the program, the tests, the benchmarks and
# the fuzz targets. Sources are found by glob so that adding a file needs no edit here.

include_guard(GLOBAL)

set(WEXO_ROOT ${CMAKE_SOURCE_DIR})
set_property(GLOBAL PROPERTY WEXO_LIBS "")

# Sanitizer and fuzz instrumentation applies to every target, third-party main functions included.
# The undefined-behaviour group leaves out float-to-int conversions that overflow; the program
# converts measured times and speeds, so those are checked too.
if(WEXO_SANITIZE STREQUAL "asan")
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  # The software rasterizer fills every pixel of every frame a test draws: unoptimised, it was
  # most of the sample runs' time under the sanitizers. Optimised, it is still checked.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/src/dx/soft3d/Raster.cpp PROPERTIES COMPILE_OPTIONS -O1)
elseif(WEXO_SANITIZE STREQUAL "tsan")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT WEXO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "WEXO_SANITIZE must be empty, asan or tsan")
endif()
if(WEXO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "WEXO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The fill's per-pixel loop stays checked for addresses but counts no coverage (the list says
  # why).
  set_source_files_properties(${CMAKE_SOURCE_DIR}/graphics/MemoryImageDraw.cpp PROPERTIES COMPILE_OPTIONS
                              -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage_ignore.txt)
  # The particle system's per-tick loops walk thousands of particles, and traced comparisons
  # (pointers to the next particle, ages against lives) took about a fifth of a level target's
  # run while telling the mutator nothing about its input; its branches still count coverage.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/game/particles/cParticleSystem.cpp PROPERTIES COMPILE_OPTIONS
                              -fno-sanitize-coverage=trace-cmp)
  # The level's own per-tick walks do the same: every tick compares each object of the update
  # list with every other, builds boxes and polygons and sweeps them through the wall grid, and
  # the traced comparisons there (pointers, counts, cell indices) took a quarter to a third of a
  # level target's run. What these files compare comes from geometry, not from the input's
  # bytes; their branches still count coverage. Files that also read map or wall data (the
  # object, folder and layer properties, the wall cache) keep their comparisons traced.
  foreach(file game/world/cLevel.cpp game/world/cKinematic.cpp game/world/Collision.cpp
               game/world/CellGrid.cpp game/world/cBoundInstance.cpp game/world/cUnit.cpp
               game/world/LightObject.cpp
               # the exit gate's face pieces: up to a few thousand, moved and drawn each tick
               game/objects/PieceSet.cpp
               # an image's per-pixel passes: palette building, alpha scans, expansion (a scaled
               # font builds its layers through them on every run)
               graphics/MemoryImage.cpp)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} PROPERTIES COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
  endforeach()
endif()

function(wexo_project_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off)
  if(WEXO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12's optimiser reports impossible overlaps and out-of-bounds copies inside the
    # standard library's string concatenation and vector insertion at -O2 and above; the
    # warnings stay visible, they just cannot fail a build.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=restrict -Wno-error=array-bounds
                                               -Wno-error=stringop-overflow)
    endif()
  endif()
endfunction()

macro(wexo_find_dependencies)
  find_package(PkgConfig REQUIRED)
  find_package(Threads REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
  pkg_check_modules(XMP REQUIRED IMPORTED_TARGET libxmp)
  pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
  pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
  pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
  find_package(JPEG REQUIRED)
  # Tremor is linked statically with its symbols kept out of our exports, so that an ov_* of
  # another Vorbis library pulled in by the system audio stack can never bind to it.
  find_library(TREMOR_STATIC NAMES libvorbisidec.a REQUIRED)
  add_library(wexo_tremor INTERFACE)
  target_link_libraries(wexo_tremor INTERFACE ${TREMOR_STATIC} PkgConfig::OGG)
  target_link_options(wexo_tremor INTERFACE "-Wl,--exclude-libs,libvorbisidec.a")
  set(WEXO_PLATFORM_SYSTEM_LIBS PkgConfig::SDL2 PkgConfig::FREETYPE PkgConfig::FONTCONFIG
      PkgConfig::MPG123 PkgConfig::XMP PkgConfig::OPENJP2 wexo_tremor Threads::Threads
      ${CMAKE_DL_LIBS})
  # Xlib (under SDL's X11 driver already) does what a missing window manager would.
  pkg_check_modules(X11 IMPORTED_TARGET x11)
  if(X11_FOUND)
    list(APPEND WEXO_PLATFORM_SYSTEM_LIBS PkgConfig::X11)
  endif()
  set(WEXO_FORMATS_SYSTEM_LIBS PkgConfig::PNG JPEG::JPEG PkgConfig::ZLIB)
  if(WEXO_TESTS OR WEXO_FUZZ)
    find_package(GTest REQUIRED)
  endif()
  if(WEXO_BENCH AND NOT WEXO_FUZZ)
    find_package(benchmark REQUIRED)
  endif()
endmacro()

# Sources of DIR (recursively), less those below any EXCLUDE folder.
function(wexo_glob_sources out dir)
  cmake_parse_arguments(G "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${WEXO_ROOT}/${dir}/*.cpp ${WEXO_ROOT}/${dir}/*.c)
  foreach(ex IN LISTS G_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${WEXO_ROOT}/${ex}/")
  endforeach()
  list(SORT srcs)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# Keeps only the dependencies that exist: project libraries appear with their first source.
function(wexo_existing out)
  set(result "")
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep} OR NOT dep MATCHES "^[a-z_]+$")
      list(APPEND result ${dep})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(wexo_folder_library name)
  cmake_parse_arguments(L "" "DIR" "EXCLUDE;DEPS" ${ARGN})
  wexo_glob_sources(srcs ${L_DIR} EXCLUDE ${L_EXCLUDE})
  set_property(GLOBAL PROPERTY WEXO_DEPS_${name} "${L_DEPS}")
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  wexo_project_flags(${name})
  target_include_directories(${name} PUBLIC ${WEXO_ROOT} ${WEXO_ROOT}/platform/include)
  set_property(GLOBAL APPEND PROPERTY WEXO_DEFINED_LIBS ${name})
  if(NOT name STREQUAL "platform_main")
    set_property(GLOBAL APPEND PROPERTY WEXO_LIBS ${name})
  endif()
endfunction()

# Links every library to its dependencies once all exist; two libraries of one layer may depend
# on each other (static libraries may form a cycle).
function(wexo_link_libraries)
  get_property(libs GLOBAL PROPERTY WEXO_DEFINED_LIBS)
  foreach(name IN LISTS libs)
    get_property(d GLOBAL PROPERTY WEXO_DEPS_${name})
    wexo_existing(deps ${d})
    target_link_libraries(${name} PUBLIC ${deps})
  endforeach()
endfunction()

# The project libraries that exist, and the support library of each.
function(wexo_all_libs out)
  get_property(libs GLOBAL PROPERTY WEXO_LIBS)
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# NAME and every project library it depends on, directly or not.
function(wexo_dep_closure out name)
  set(seen "")
  set(todo ${name})
  while(todo)
    list(POP_FRONT todo cur)
    if(cur IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${cur})
    get_property(d GLOBAL PROPERTY WEXO_DEPS_${cur})
    foreach(x IN LISTS d)
      if(x MATCHES "^[a-z_]+$")
        list(APPEND todo ${x})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(wexo_program name)
  cmake_parse_arguments(P "" "DIR" "" ${ARGN})
  if(WEXO_FUZZ)
    return()
  endif()
  wexo_glob_sources(srcs ${P_DIR})
  if(NOT srcs OR NOT TARGET platform_main)
    return()
  endif()
  add_executable(${name} ${srcs})
  wexo_project_flags(${name})
  # Exported symbols let the crash reporter name the program's own functions.
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  wexo_all_libs(libs)
  target_link_libraries(${name} PRIVATE platform_main ${libs})
endfunction()

function(wexo_test_support)
  wexo_glob_sources(common tests/support EXCLUDE tests/support/seeds)
  list(FILTER common INCLUDE REGEX "^${WEXO_ROOT}/tests/support/[^/]+$")
  if(common)
    add_library(support_common STATIC ${common})
    wexo_project_flags(support_common)
    target_link_libraries(support_common PUBLIC platform GTest::gtest GTest::gmock)
  endif()
  file(GLOB dirs LIST_DIRECTORIES true ${WEXO_ROOT}/tests/support/*)
  foreach(dir IN LISTS dirs)
    get_filename_component(folder ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR folder STREQUAL "seeds" OR NOT TARGET ${folder})
      continue()
    endif()
    wexo_glob_sources(srcs tests/support/${folder})
    if(NOT srcs)
      continue()
    endif()
    add_library(support_${folder} STATIC ${srcs})
    wexo_project_flags(support_${folder})
    wexo_existing(common_lib support_common)
    target_link_libraries(support_${folder} PUBLIC ${folder} ${common_lib} GTest::gtest GTest::gmock)
  endforeach()
  # The seed writer for the fuzz targets: every seeds/*.cpp registers its own seeds.
  wexo_glob_sources(seed_srcs tests/support/seeds)
  if(seed_srcs)
    add_executable(write_seeds ${seed_srcs})
    wexo_project_flags(write_seeds)
    wexo_all_libs(libs)
    wexo_existing(support_libs support_common support_game)
    target_link_libraries(write_seeds PRIVATE ${libs} ${support_libs})
  endif()
endfunction()

# Registers the test binary EXE as several CTest tests, which CTest runs side by side: each
# NAME FILTER pair is the test EXE_NAME running the binary's GoogleTest cases that FILTER names.
# The part whose FILTER is "*" runs every case that no other part names; without one, EXE_rest
# does. So a case added later always runs somewhere. Call it before wexo_tests.
function(wexo_test_parts exe)
  set_property(GLOBAL PROPERTY WEXO_TEST_PARTS_${exe} "${ARGN}")
endfunction()

# The parts of a sample test binary whose tests play one track or one level a test (instantiated
# as "Tracks", named "Track<t>" or "Track<t>Level<l>", see tests/game/SampleSolutionFile.h): a
# part `track<t>` for each track, which holds the levels' tests too; for the tracks (numbered from
# 1) in `by_level`, a part `track<t>_level<l>` for each of its levels in its place (the binary's
# tests of such a track are instantiated a level a test). `lengths` lists the levels of each
# track. The parts go into `out`, for wexo_test_parts.
function(wexo_track_parts out lengths by_level)
  set(parts "")
  set(track 0)
  foreach(length IN LISTS lengths)
    math(EXPR track "${track} + 1")
    if(track IN_LIST by_level)
      foreach(level RANGE 1 ${length})
        list(APPEND parts track${track}_level${level} "Tracks/*.*/Track${track}Level${level}")
      endforeach()
    else()
      list(APPEND parts track${track} "Tracks/*.*/Track${track}:Tracks/*.*/Track${track}Level*")
    endif()
  endforeach()
  set(${out} ${parts} PARENT_SCOPE)
endfunction()

# A gtest filter of the tests `pattern`/Track<track>Level<l> for each level l given after the
# track, for one part of wexo_test_parts.
function(wexo_level_filter out pattern track)
  set(filters "")
  foreach(level IN LISTS ARGN)
    list(APPEND filters "${pattern}/Track${track}Level${level}")
  endforeach()
  list(JOIN filters ":" joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

function(wexo_tests)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${WEXO_ROOT}/tests/*_test.cpp)
  list(SORT files)
  # The threaded tests' programs and nothing else, for the ThreadSanitizer pass.
  add_custom_target(threaded_tests)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel ${WEXO_ROOT}/tests ${file})
    string(REGEX MATCH "^[^/]+" folder ${rel})
    if(folder STREQUAL "support" OR folder STREQUAL "rules")
      continue()
    endif()
    get_filename_component(stem ${file} NAME_WE)
    string(REGEX REPLACE "_test$" "" base ${stem})
    set(threaded OFF)
    if(base MATCHES "_threaded$")
      set(threaded ON)
    endif()
    if(WEXO_THREADED_ONLY AND NOT threaded)
      continue()
    endif()
    if(NOT TARGET ${folder})
      message(STATUS "skipping ${rel}: no library ${folder} yet")
      continue()
    endif()
    set(exe test_${folder}_${base})
    add_executable(${exe} ${file})
    wexo_project_flags(${exe})
    set_target_properties(${exe} PROPERTIES ENABLE_EXPORTS ON)
    wexo_dep_closure(closure ${folder})
    set(supports "")
    foreach(lib IN LISTS closure)
      if(TARGET support_${lib})
        list(APPEND supports support_${lib})
      endif()
    endforeach()
    wexo_existing(common_lib support_common)
    target_link_libraries(${exe} PRIVATE ${folder} ${supports} ${common_lib}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    get_property(parts GLOBAL PROPERTY WEXO_TEST_PARTS_${exe})
    set(tests "")
    if(parts)
      set(named "")
      set(rest rest)
      while(parts)
        list(POP_FRONT parts part filter)
        if(filter STREQUAL "*")
          set(rest ${part})
          continue()
        endif()
        add_test(NAME ${exe}_${part} COMMAND ${exe} --gtest_filter=${filter})
        list(APPEND tests ${exe}_${part})
        list(APPEND named ${filter})
      endwhile()
      list(JOIN named ":" named)
      add_test(NAME ${exe}_${rest} COMMAND ${exe} --gtest_filter=-${named})
      list(APPEND tests ${exe}_${rest})
      # A part whose filter meets no test fails: the tests it was made for, renamed, run in the
      # rest again, which would grow towards its timeout with every part still passing.
      set_tests_properties(${tests} PROPERTIES FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
    else()
      add_test(NAME ${exe} COMMAND ${exe})
      set(tests ${exe})
    endif()
    set(labels ${folder})
    if(threaded)
      list(APPEND labels threaded)
      add_dependencies(threaded_tests ${exe})
    endif()
    # Tests run in UTC, and text is rasterised from the two packaged font families only, so
    # golden values do not depend on the fonts a machine happens to have. The timeout is
    # several times the longest test's time under the sanitizers on a quiet machine.
    set_tests_properties(${tests} PROPERTIES LABELS "${labels}" TIMEOUT 600
      ENVIRONMENT "TZ=UTC;WEXO_FONT_DIR=/usr/share/fonts/truetype/liberation2:/usr/share/fonts/truetype/dejavu")
  endforeach()
endfunction()

function(wexo_rules_tests)
  if(WEXO_THREADED_ONLY)
    return()
  endif()
  add_test(NAME rules_source_calls
           COMMAND bash ${WEXO_ROOT}/tests/rules/check_source_calls.sh ${WEXO_ROOT})
  add_test(NAME rules_source_calls_planted
           COMMAND bash ${WEXO_ROOT}/tests/rules/check_source_calls_planted.sh ${WEXO_ROOT})
  add_test(NAME rules_include_layers
           COMMAND bash ${WEXO_ROOT}/tests/rules/check_include_layers.sh ${WEXO_ROOT})
  add_test(NAME rules_include_layers_planted
           COMMAND bash ${WEXO_ROOT}/tests/rules/check_include_layers_planted.sh ${WEXO_ROOT})
  set_tests_properties(rules_source_calls rules_source_calls_planted rules_include_layers
                       rules_include_layers_planted PROPERTIES LABELS rules)
  # The game library is linked as an archive, so a member defining a symbol twice would pass
  # the link silently; the check reads the built library (build the game target first).
  if(TARGET game)
    add_test(NAME rules_duplicate_symbols
             COMMAND ${CMAKE_COMMAND} -E env NM=${CMAKE_NM}
                     bash ${WEXO_ROOT}/tests/rules/check_duplicate_symbols.sh $<TARGET_FILE:game>)
    add_test(NAME rules_duplicate_symbols_planted
             COMMAND bash ${WEXO_ROOT}/tests/rules/check_duplicate_symbols_planted.sh ${WEXO_ROOT}
                     ${CMAKE_CXX_COMPILER} ${CMAKE_AR})
    set_tests_properties(rules_duplicate_symbols rules_duplicate_symbols_planted PROPERTIES LABELS rules)
  endif()
endfunction()

function(wexo_benchmarks)
  file(GLOB files CONFIGURE_DEPENDS ${WEXO_ROOT}/bench/*_bench.cpp)
  wexo_all_libs(libs)
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME_WE)
    add_executable(${name} ${file})
    wexo_project_flags(${name})
    target_link_libraries(${name} PRIVATE ${libs} benchmark::benchmark)
    # Levels to measure come from the map writer and run in the level runner.
    if(TARGET mapwriter)
      target_link_libraries(${name} PRIVATE mapwriter)
    endif()
    if(TARGET levelrunner)
      target_link_libraries(${name} PRIVATE levelrunner)
    endif()
    # The blit and display benchmarks set our blits and paints beside pixman's; nothing else
    # links pixman.
    # The layout, screen and shop benchmarks build their files with the layout writer.
    if((name STREQUAL "layout_bench" OR name STREQUAL "screen_bench" OR name STREQUAL "shop_bench")
       AND TARGET layoutwriter)
      target_link_libraries(${name} PRIVATE layoutwriter)
    endif()
    if(name STREQUAL "blit_bench" OR name STREQUAL "display_bench")
      pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
      target_link_libraries(${name} PRIVATE PkgConfig::PIXMAN)
    endif()
  endforeach()
  # The instruction counter (scripts/count_instructions.sh): one program, a region per budget.
  add_executable(instr_count ${WEXO_ROOT}/bench/instr_count.cpp)
  wexo_project_flags(instr_count)
  target_link_libraries(instr_count PRIVATE ${libs} $<TARGET_NAME_IF_EXISTS:layoutwriter>
                        $<TARGET_NAME_IF_EXISTS:levelrunner> $<TARGET_NAME_IF_EXISTS:mapwriter>
                        $<TARGET_NAME_IF_EXISTS:samplerun>)
endfunction()

function(wexo_fuzz_targets)
  file(GLOB files CONFIGURE_DEPENDS ${WEXO_ROOT}/fuzz/*_fuzz.cpp)
  wexo_all_libs(libs)
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME_WE)
    add_executable(${name} ${file})
    wexo_project_flags(${name})
    target_link_libraries(${name} PRIVATE ${libs})
    # The map target writes its fixed companion files with the map writer.
    if(TARGET mapwriter)
      target_link_libraries(${name} PRIVATE mapwriter)
    endif()
    # The level step target runs its levels in the level runner.
    if(TARGET levelrunner)
      target_link_libraries(${name} PRIVATE levelrunner)
    endif()
    # The effect sprites', shop and score dialog targets build their layouts with the layout
    # writer; the layout text target reads and writes its text.
    if((name STREQUAL "effect_sprites_fuzz" OR name STREQUAL "shop_fuzz" OR
        name STREQUAL "score_dialog_fuzz" OR name STREQUAL "layout_text_fuzz") AND TARGET layoutwriter)
      target_link_libraries(${name} PRIVATE layoutwriter)
    endif()
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()
