# What a host gets in libPqBillComponent.so: the four entry points exported and nothing
# else, and no test hook among its symbols. Run as
#   cmake -DNM=nm -DLIBRARY=path -P check_library_symbols.cmake
execute_process(COMMAND ${NM} -D -C --defined-only ${LIBRARY}
                OUTPUT_VARIABLE exported RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} -D failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${exported}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
set(expected DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported: ${names}; expected: ${expected}")
endif()

# Local symbols too (when the library is not stripped): a hook compiled in is reachable
# from inside, and its presence means the library was built with the tests' hooks.
execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE all ERROR_QUIET)
string(REGEX MATCHALL "[^\n]*(ForTesting|SystemBeepHook)[^\n]*" hooks "${all}")
if(hooks)
  message(FATAL_ERROR "test hooks in ${LIBRARY}: ${hooks}")
endif()
