# Configures the source tree in a scratch folder and checks what CMake says.
#   cmake -DSOURCE=<tree> -DSCRATCH=<folder> -DEXPECT=<regex> -DEXPECT_FAILURE=ON|OFF
#         -DARGS=<;-list of further -D words> -P configure_check.cmake
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}" -DGITTRON_TESTS=OFF -DGITTRON_CCACHE=OFF ${ARGS}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(REMOVE_RECURSE "${SCRATCH}")
if(EXPECT_FAILURE AND result EQUAL 0)
  message(FATAL_ERROR "configuring succeeded, a failure was expected:\n${output}")
endif()
if(NOT EXPECT_FAILURE AND NOT result EQUAL 0)
  message(FATAL_ERROR "configuring failed:\n${output}")
endif()
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(NOT flat MATCHES "${EXPECT}")
  message(FATAL_ERROR "CMake did not say \"${EXPECT}\":\n${output}")
endif()
