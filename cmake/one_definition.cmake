# The one-definition check. Two different types of one name in one namespace link without a word
# and then share one copy of the template code made for them, which frees one with the other's
# layout. GCC reports such a pair when it merges the intermediate code of the whole program, so:
# - the program's own code is compiled with that code beside the machine code (fat LTO objects;
#   every ordinary link goes on using the machine code);
# - the test `one_definition` merges the intermediate code of every object of those libraries and
#   of the program into one relocatable object, without generating code, and fails on -Wodr.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "ZOLM_ODR_CHECK needs GCC (its link-time -Wodr)")
endif()

set(zolm_program_libraries zolm_base zolm_chain zolm_records zolm_services zolm_ui zolm_platform
    zolm_features zolm_screens zolm_app)
foreach(target IN LISTS zolm_program_libraries ITEMS zolm-monitor)
  target_compile_options(${target} PRIVATE -flto -ffat-lto-objects)
endforeach()

set(zolm_program_archives)
foreach(library IN LISTS zolm_program_libraries)
  list(APPEND zolm_program_archives $<TARGET_FILE:${library}>)
endforeach()

add_test(NAME one_definition
  COMMAND ${CMAKE_CXX_COMPILER} -flto -Wodr -Werror=odr -r -flinker-output=rel -nostdlib
          -o ${CMAKE_BINARY_DIR}/one_definition.o
          $<TARGET_OBJECTS:zolm-monitor>
          -Wl,--whole-archive ${zolm_program_archives} -Wl,--no-whole-archive
  COMMAND_EXPAND_LISTS)
