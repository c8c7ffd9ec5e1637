# Project-wide compiler settings: warnings for every target, sanitizers when asked.
# Partly initialised aggregates are idiomatic here: the rest take their empty values.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(ZOLM_WERROR)
  add_compile_options(-Werror)
endif()
if(ZOLM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
