// The built plug-in module, as a host loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "entry/fake_client.h"
#include "entry/temp_folder.h"
#include "tarsel/importer.h"

namespace {

// Each name is the macro argument turned into text, so the set follows TARSEL_IMPORTER_EXPORTS and
// needs no edit when that list changes. It is built on the first call and returned by reference
// afterwards.
const std::set<std::string>& ExportNames() {
  static const std::set<std::string> names = {
#define EXPORT_NAME(NAME) #NAME,
      TARSEL_IMPORTER_EXPORTS(EXPORT_NAME)
#undef EXPORT_NAME
  };
  return names;
}

// The names of the module's dynamic symbol table that it defines.
std::set<std::string> DefinedDynamicSymbols(const std::string& path, bool& ok) {
  std::set<std::string> names;
  // The quotes keep a path with spaces as one argument for the shell that popen starts.
  std::string command = "nm -D --defined-only '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ok = pipe != nullptr;
  if (!pipe) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    // A line of nm for a defined symbol has three fields, as in "0000000000001139 T Name". A line
    // with fewer fields adds nothing.
    if (fields >> address >> type >> name) names.insert(name);
  }
  // pclose gives the exit status of the command, so a missing or failing nm is told apart from a
  // module without symbols.
  ok = pclose(pipe) == 0;
  return names;
}

TEST(ImporterModule, ExportsExactlyTheNineImporterFunctions) {
  bool ok = false;
  std::set<std::string> symbols = DefinedDynamicSymbols(IMPORTER_MODULE_PATH, ok);
  ASSERT_TRUE(ok) << "nm could not read " << IMPORTER_MODULE_PATH;
  EXPECT_EQ(ExportNames().size(), 9u);
  // Comparing whole sets catches a missing export and also a helper symbol that leaked out of the
  // module.
  EXPECT_EQ(symbols, ExportNames());
}

class LoadedModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The counter belongs to the whole test program, so it is cleared just before dlopen and
    // copied just after. Calls made by later tests then cannot change callsAtLoad.
    fake_client::ClientInterfaceCalls = 0;
    handle = dlopen(IMPORTER_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    callsAtLoad = fake_client::ClientInterfaceCalls;
  }
  static void TearDownTestSuite() {
    if (handle) dlclose(handle);
    handle = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(handle, nullptr) << dlerror();
    fake_client::ReportsExisting = true;
  }
  // The cast is unchecked: Fn must match the real signature of the export. An unknown name gives
  // null, which callers assert on before calling.
  template <typename Fn>
  static Fn Find(const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
  }
  static inline void* handle = nullptr;
  static inline int callsAtLoad = 0;
};

TEST_F(LoadedModule, EveryExportIsFoundByName) {
  for (const std::string& name : ExportNames()) EXPECT_NE(dlsym(handle, name.c_str()), nullptr) << name;
}

TEST_F(LoadedModule, BindsTheClientWhenLoaded) { EXPECT_EQ(callsAtLoad, 1); }

TEST_F(LoadedModule, RecognisesThroughTheClientItBound) {
  auto recognised = Find<tarsel::RecognisedPCBFileFn>("RecognisedPCBFile");
  ASSERT_NE(recognised, nullptr);
  TempFolder folder;
  // The length is passed because the literal holds zero bytes: 4 header bytes and 33 characters of
  // text make 37.
  std::string header("\x01\x00\x2c\x00OrCAD INC., Layout Database V9.20", 37);
  tarsel::ShortString name(folder.Write("board.max", header));
  EXPECT_EQ(recognised(&name), 1);
  fake_client::ReportsExisting = false;
  EXPECT_EQ(recognised(&name), 0);
}

TEST_F(LoadedModule, DescribesItselfAsOrcadMax) {
  auto describe = Find<tarsel::GetPcbImporterDescriptionFn>("GetPcbImporterDescription");
  ASSERT_NE(describe, nullptr);
  EXPECT_STREQ(describe(), "Orcad (*.MAX)");
  EXPECT_EQ(describe(), describe());
}

}  // namespace
