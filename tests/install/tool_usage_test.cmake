# The project's own tools behave like tools: `--help` prints the usage on standard output and ends
# with 0, a wrong call says what is wrong on standard error and ends with 2. songgen has its own
# test (tests/song/songgen_test.cc); the benchmark programs are checked when they are built.
#   cmake -DSOURCE_DIR=<source tree> -DBENCH_DIR=<build tree>/bench -P tool_usage_test.cmake
function(check_tool program)
  execute_process(COMMAND ${program} --help
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^usage: " OR NOT err STREQUAL "")
    message(SEND_ERROR "${program} --help ended with ${status}\nout: ${out}\nerr: ${err}")
  endif()
  execute_process(COMMAND ${program} ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^[^\n]+: [^\n]+\n.*usage: ")
    message(SEND_ERROR "${program} ${ARGN} ended with ${status}\nout: ${out}\nerr: ${err}")
  endif()
endfunction()

check_tool("${SOURCE_DIR}/tools/setup-test-deps" --frobnicate)
check_tool("${SOURCE_DIR}/bench/run.sh" --frobnicate)
check_tool("${SOURCE_DIR}/bench/web.sh" --frobnicate)
check_tool("${SOURCE_DIR}/tests/cli/run" --frobnicate)
if(EXISTS "${BENCH_DIR}/measure")
  check_tool("${BENCH_DIR}/measure")
  check_tool("${BENCH_DIR}/floor" --frobnicate out in)
endif()
if(EXISTS "${BENCH_DIR}/conversion_bench")
  check_tool("${BENCH_DIR}/conversion_bench" --frobnicate)
endif()
