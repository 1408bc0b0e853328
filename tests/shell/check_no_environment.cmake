# Fails when the program imports a call that reads the environment.
execute_process(COMMAND nm -D --undefined-only ${PROGRAM} OUTPUT_VARIABLE imports RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list the imports of ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n ]*getenv[^\n ]*" readers "${imports}")
if(readers)
  message(FATAL_ERROR "${PROGRAM} reads the environment: ${readers}")
endif()
