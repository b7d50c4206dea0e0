// A module that exports one function naming the module it lives in.
extern "C" __attribute__((visibility("default"))) const char* PlatformProbeName() { return PROBE_NAME; }
