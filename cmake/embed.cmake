# Builds page assets into the program: zolm_embed_assets(target NAMESPACE ns FILES name=path ...)
# generates a source file with one `std::string_view name()` per file in namespace `ns`.
function(zolm_embed_assets target)
  cmake_parse_arguments(ARG "" "NAMESPACE;HEADER" "FILES" ${ARGN})
  set(out_cpp ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  set(script ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake)
  set(inputs)
  set(pairs)
  foreach(entry ${ARG_FILES})
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 1 path)
    list(APPEND inputs ${path})
    list(APPEND pairs ${entry})
  endforeach()
  string(REPLACE ";" "|" pairs_arg "${pairs}")
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out_cpp} -DNAMESPACE=${ARG_NAMESPACE} -DHEADER=${ARG_HEADER}
            "-DPAIRS=${pairs_arg}" -P ${script}
    DEPENDS ${inputs} ${script}
    COMMENT "Embedding page assets into ${target}"
    VERBATIM)
  add_library(${target} STATIC ${out_cpp})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# zolm_join_files(OUT file...): a build step that writes OUT with the files one after another.
function(zolm_join_files out)
  set(script ${PROJECT_SOURCE_DIR}/cmake/join_files.cmake)
  string(REPLACE ";" "|" inputs_arg "${ARGN}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DROOT=${PROJECT_SOURCE_DIR} "-DINPUTS=${inputs_arg}"
            -P ${script}
    DEPENDS ${ARGN} ${script}
    COMMENT "Joining ${out}"
    VERBATIM)
endfunction()
