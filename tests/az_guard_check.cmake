# Fails when the az guard recorded a call: some test ran an az that was not the fake.
if(EXISTS "${LOG}")
  file(READ "${LOG}" calls)
  if(NOT calls STREQUAL "")
    message(FATAL_ERROR "Tests ran az without the fake az first on their PATH:\n${calls}")
  endif()
endif()
