/*
 * Checks platform::FindModuleSymbol against probe libraries that the tests load themselves with
 * dlopen. The probes export the same function name, PlatformProbeName, so the string it returns
 * tells which module was searched. The cases cover a module held by the fixture, one left
 * unloaded, one whose reference count matters, and the running program itself. IsLoaded looks at
 * the loader's state before and after a lookup without changing it.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

// Found through the running program (the test exports its symbols).
extern "C" __attribute__((visibility("default"))) int PlatformTestProgramExport() { return 7; }

namespace {

using ProbeName = const char* (*)();

std::string ProbePath(const std::string& name) { return std::string(PROBE_DIR) + "/lib" + name + ".so"; }

// RTLD_NOLOAD makes dlopen give a handle only if the library is already in the process, so asking
// never loads it. A successful call still adds a reference; without the dlclose the question
// itself would keep the module loaded.
bool IsLoaded(const std::string& name) {
  void* handle = dlopen(ProbePath(name).c_str(), RTLD_NOLOAD | RTLD_LAZY);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

class ModuleSymbolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Loaded locally, so that only a lookup in this very module can find it.
    loaded_ = dlopen(ProbePath("PlatformProbeLoaded").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loaded_, nullptr) << dlerror();
  }
  static void TearDownTestSuite() {
    // Still null if the load in SetUpTestSuite failed, and then there is no handle to release.
    if (loaded_) dlclose(loaded_);
    loaded_ = nullptr;
  }
  static void* loaded_;
};
void* ModuleSymbolTest::loaded_ = nullptr;

TEST_F(ModuleSymbolTest, FindsExportOfLoadedModuleUnderEachSpelling) {
  void* expected = dlsym(loaded_, "PlatformProbeName");
  ASSERT_NE(expected, nullptr);
  for (const char* spelling : {"PlatformProbeLoaded", "PlatformProbeLoaded.dll", "PlatformProbeLoaded.DLL",
                               "libPlatformProbeLoaded.so", "libPlatformProbeLoaded"}) {
    SCOPED_TRACE(spelling);
    void* found = platform::FindModuleSymbol(spelling, "PlatformProbeName");
    // Must hold before the cast below, as the found address is called as a function.
    ASSERT_EQ(found, expected);
    EXPECT_STREQ(reinterpret_cast<ProbeName>(found)(), "PlatformProbeLoaded");
  }
}

TEST_F(ModuleSymbolTest, LocallyLoadedModuleIsNotPartOfTheProgramScope) {
  EXPECT_EQ(platform::FindModuleSymbol(nullptr, "PlatformProbeName"), nullptr);
}

TEST_F(ModuleSymbolTest, MissingExportOrEmptyNamesGiveNull) {
  EXPECT_EQ(platform::FindModuleSymbol("PlatformProbeLoaded", "NoSuchExport"), nullptr);
  EXPECT_EQ(platform::FindModuleSymbol("PlatformProbeLoaded", nullptr), nullptr);
  EXPECT_EQ(platform::FindModuleSymbol("PlatformProbeLoaded", ""), nullptr);
  EXPECT_EQ(platform::FindModuleSymbol("", "PlatformProbeName"), nullptr);
  // A bare suffix names no module and gives null like the empty name.
  EXPECT_EQ(platform::FindModuleSymbol(".dll", "PlatformProbeName"), nullptr);
}

TEST(ModuleSymbol, ModuleThatIsNotLoadedGivesNullAndStaysUnloaded) {
  // The file is there to be found: only the lookup's refusal to load keeps it out.
  ASSERT_TRUE(platform::FileExists(ProbePath("PlatformProbeUnloaded")));
  // Were the module already loaded, the lookups below could find it and would show nothing about
  // loading.
  ASSERT_FALSE(IsLoaded("PlatformProbeUnloaded"));
  EXPECT_EQ(platform::FindModuleSymbol("PlatformProbeUnloaded", "PlatformProbeName"), nullptr);
  EXPECT_EQ(platform::FindModuleSymbol("PlatformProbeUnloaded.dll", "PlatformProbeName"), nullptr);
  EXPECT_EQ(platform::FindModuleSymbol("libPlatformProbeUnloaded.so", "PlatformProbeName"), nullptr);
  EXPECT_FALSE(IsLoaded("PlatformProbeUnloaded"));
}

TEST(ModuleSymbol, LookupKeepsNoReferenceToTheModule) {
  void* handle = dlopen(ProbePath("PlatformProbeCounted").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // A reference kept by any of these lookups would outlast the single dlclose below, and IsLoaded
  // would still see the module.
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(platform::FindModuleSymbol("PlatformProbeCounted", "PlatformProbeName"), nullptr);
  // Our one reference was the last: the module leaves the process.
  dlclose(handle);
  EXPECT_FALSE(IsLoaded("PlatformProbeCounted"));
  EXPECT_EQ(platform::FindModuleSymbol("PlatformProbeCounted", "PlatformProbeName"), nullptr);
}

TEST(ModuleSymbol, NullModuleSearchesTheRunningProgram) {
  void* found = platform::FindModuleSymbol(nullptr, "PlatformTestProgramExport");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)()>(found)(), 7);
  // ... and what it has loaded globally, such as the platform runtime itself.
  EXPECT_NE(platform::FindModuleSymbol(nullptr, "_ZN8platform16FindModuleSymbolEPKcS1_"), nullptr);
  EXPECT_EQ(platform::FindModuleSymbol(nullptr, "PlatformTestNoSuchExport"), nullptr);
}

TEST(ModuleSymbol, PlatformRuntimeIsFoundByItsOwnModuleName) {
  // A C++ function is exported under its mangled name, which encodes the namespace and both const
  // char* parameters, so a change of signature needs a new string here and in the test above.
  EXPECT_EQ(platform::FindModuleSymbol("TarselPlatform", "_ZN8platform16FindModuleSymbolEPKcS1_"),
            reinterpret_cast<void*>(&platform::FindModuleSymbol));
}

}  // namespace
