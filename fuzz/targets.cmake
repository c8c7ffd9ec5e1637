# The fuzz targets: every source file of this folder is one, named after the file. Read by this
# folder's build (fuzz/CMakeLists.txt) and by the tests that run each target (tests.cmake).
file(GLOB ZOLM_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
set(ZOLM_FUZZ_TARGETS)
foreach(source IN LISTS ZOLM_FUZZ_SOURCES)
  get_filename_component(target ${source} NAME_WE)
  list(APPEND ZOLM_FUZZ_TARGETS ${target})
endforeach()
