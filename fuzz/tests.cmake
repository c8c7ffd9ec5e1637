# Builds the fuzz targets with clang (a build of its own below the build folder) and runs each
# for a few seconds as a test, starting from its seeds, so that they keep building and keep
# finding nothing. A finding fails the test and leaves the input in fuzz-findings/.
include(ExternalProject)
find_program(ZOLM_CLANGXX NAMES clang++ clang++-14 REQUIRED)

include(${CMAKE_SOURCE_DIR}/fuzz/targets.cmake)
set(ZOLM_FUZZ_BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(ZOLM_FUZZ_BYPRODUCTS)
foreach(target IN LISTS ZOLM_FUZZ_TARGETS)
  list(APPEND ZOLM_FUZZ_BYPRODUCTS ${ZOLM_FUZZ_BINARY_DIR}/fuzz_${target})
endforeach()

ExternalProject_Add(zolm_fuzz
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
  BINARY_DIR ${ZOLM_FUZZ_BINARY_DIR}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${ZOLM_CLANGXX} -DCMAKE_BUILD_TYPE=
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${ZOLM_FUZZ_BYPRODUCTS}
)

# The sub-build runs its own ninja with as many jobs as there are cores. Run beside the main
# build's jobs it would double them, so it waits until every other target of the build is done.
function(zolm_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zolm_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
zolm_collect_targets(${CMAKE_SOURCE_DIR} zolm_all_targets)
list(REMOVE_ITEM zolm_all_targets zolm_fuzz)
add_dependencies(zolm_fuzz ${zolm_all_targets})

set(ZOLM_FUZZ_SECONDS 3 CACHE STRING "How long each fuzz target runs as a test")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-findings)
foreach(target IN LISTS ZOLM_FUZZ_TARGETS)
  # New inputs go to a corpus in the build folder; the seeds in the source tree stay as they are.
  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${target})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME fuzz_${target}
    COMMAND ${ZOLM_FUZZ_BINARY_DIR}/fuzz_${target} -max_total_time=${ZOLM_FUZZ_SECONDS}
            -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
            -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-findings/${target}-
            ${corpus} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()
