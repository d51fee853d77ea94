// The sanitizers' settings for every fuzz target. The build keeps undefined behaviour
// recoverable, which would only print a report and let the input pass: here the first report
// stops the target, so that the fuzzer keeps the input.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
