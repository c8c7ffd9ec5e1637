# Script mode: writes OUT with the files of INPUTS (separated by "|") one after another, each
# preceded by a comment naming it, so a joined sheet or script can be traced back to its file.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(body "")
foreach(path ${inputs})
  file(READ ${path} text)
  file(RELATIVE_PATH name ${ROOT} ${path})
  string(APPEND body "/* ${name} */\n${text}\n")
endforeach()
file(WRITE ${OUT}.tmp "${body}")
file(RENAME ${OUT}.tmp ${OUT})
