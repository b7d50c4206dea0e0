// Under LeakSanitizer the test program names its suppression file itself.
#ifdef IMPORTER_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_options() {
  return "suppressions=" IMPORTER_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif
