// The client's exported functions, found by name as the importer finds them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/client/paths.h"
#include "host/client/tarsel_client.h"
#include "tarsel/clientapi.h"

namespace {

// Expands the header's function list into one pointer type per export, such as
// ClientAPI_ExistSpecific_t, so each lookup below is called with the signature the header
// declares.
#define CLIENT_EXPORT_TYPE(R, NAME, PARAMS) using NAME##_t = R(TARSEL_STDCALL*) PARAMS;
TARSEL_CLIENTAPI_FUNCTIONS(CLIENT_EXPORT_TYPE)
#undef CLIENT_EXPORT_TYPE

template <typename Fn>
Fn Find(const char* name) {
  // Searches the program and its loaded libraries by plain name. A function linked into the
  // program itself is found only if it is in the dynamic symbol table.
  return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

TEST(ClientExports, EveryFunctionIsFoundByName) {
// Goes through the same list again, so a function added to the header is checked here without
// touching the test.
#define CLIENT_EXPORT_FOUND(R, NAME, PARAMS) EXPECT_NE(dlsym(RTLD_DEFAULT, #NAME), nullptr) << #NAME;
  TARSEL_CLIENTAPI_FUNCTIONS(CLIENT_EXPORT_FOUND)
#undef CLIENT_EXPORT_FOUND
  auto get = Find<ClientAPI_GetClientInterface_t>("ClientAPI_GetClientInterface");
  ASSERT_NE(get, nullptr);
  // The export must hand out the one shared client, not a new object.
  EXPECT_EQ(get(), tarsel_client::TheClient());
}

// Calls a result-writing export with a buffer filled with marks.
template <typename Call>
std::string Result(Call call) {
  char result[tarsel::ClientBufferSize];
  // With marks everywhere, a zero in the buffer can only have been written by the call.
  std::memset(result, '#', sizeof result);
  call(result);
  const void* end = std::memchr(result, 0, sizeof result);
  EXPECT_NE(end, nullptr);
  // Without a terminator the expectation has already failed, and reading the buffer as a string
  // would run past its end.
  return end ? std::string(result) : std::string();
}

struct PathCase {
  const char* Path;
  const char* FileName;
  const char* Folder;
  const char* WithRpt;
};

class PathExports : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathExports, SplitAndRenamePaths) {
  const PathCase& c = GetParam();
  auto name = Find<ClientAPI_ExtractFileNameFromPath_t>("ClientAPI_ExtractFileNameFromPath");
  auto vfsName = Find<VFSAPI_VFS_ExtractFileName_t>("VFSAPI_VFS_ExtractFileName");
  auto folder = Find<VFSAPI_VFS_ExtractFilePath_t>("VFSAPI_VFS_ExtractFilePath");
  auto force = Find<ClientAPI_ForceFileNameExtension_t>("ClientAPI_ForceFileNameExtension");
  // Both file name exports have to agree on every case.
  EXPECT_EQ(Result([&](char* r) { name(c.Path, r); }), c.FileName);
  EXPECT_EQ(Result([&](char* r) { vfsName(c.Path, r); }), c.FileName);
  EXPECT_EQ(Result([&](char* r) { folder(c.Path, r); }), c.Folder);
  EXPECT_EQ(Result([&](char* r) { force(c.Path, "rpt", r); }), c.WithRpt);
  // The extension may be given with or without its dot; the result has one dot either way.
  EXPECT_EQ(Result([&](char* r) { force(c.Path, ".rpt", r); }), c.WithRpt);
}

// Only the last extension of the file name is replaced: "a.b.c" becomes "a.b.rpt". The dot in
// "/d.x/" belongs to the folder, so BOARD just gains ".rpt", and a path without a file name yields
// ".rpt" behind its folder.
INSTANTIATE_TEST_SUITE_P(Paths, PathExports,
                         ::testing::Values(PathCase{"/d/BOARD.MAX", "BOARD.MAX", "/d/", "/d/BOARD.rpt"},
                                           PathCase{"BOARD.MAX", "BOARD.MAX", "", "BOARD.rpt"},
                                           PathCase{"/d.x/BOARD", "BOARD", "/d.x/", "/d.x/BOARD.rpt"},
                                           PathCase{"/d/a.b.c", "a.b.c", "/d/", "/d/a.b.rpt"},
                                           PathCase{"/d/", "", "/d/", "/d/.rpt"}, PathCase{"", "", "", ".rpt"}));

TEST(ClientExports, FilesExistWhenTheyAreRegularFiles) {
  auto exists = Find<ClientAPI_ExistSpecific_t>("ClientAPI_ExistSpecific");
  auto vfsExists = Find<VFSAPI_VFS_FileExists_t>("VFSAPI_VFS_FileExists");
  std::string folder = std::filesystem::temp_directory_path().string();
  std::string file = folder + "/client-exports-test.max";
  std::ofstream(file) << "x";
  EXPECT_TRUE(exists(file.c_str()));
  EXPECT_TRUE(vfsExists(file.c_str()));
  // A folder exists but is no regular file, so both exports say no, with or without a final slash.
  // Null and empty paths are also answered with no.
  EXPECT_FALSE(exists(folder.c_str()));
  EXPECT_FALSE(vfsExists((folder + "/").c_str()));
  EXPECT_FALSE(exists(nullptr));
  EXPECT_FALSE(exists(""));
  // The second question after the removal shows that the earlier answer was not remembered.
  std::filesystem::remove(file);
  EXPECT_FALSE(exists(file.c_str()));
}

TEST(ClientExports, AssignFileNamesThePathItself) {
  auto assign = Find<VFSAPI_VFSAssignFile_t>("VFSAPI_VFSAssignFile");
  tarsel::Bool8 ok = 0;
  // The lambda stores the return value while Result checks the buffer, so one call gives both.
  EXPECT_EQ(Result([&](char* r) { ok = assign("/r/BOARD.rpt", r); }), "/r/BOARD.rpt");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(Result([&](char* r) { ok = assign("", r); }), "");
  EXPECT_EQ(ok, 0);
}

TEST(ClientExports, AResultLongerThanTheBufferIsEmptyNotCut) {
  auto name = Find<ClientAPI_ExtractFileNameFromPath_t>("ClientAPI_ExtractFileNameFromPath");
  auto assign = Find<VFSAPI_VFSAssignFile_t>("VFSAPI_VFSAssignFile");
  // The name alone has ClientBufferSize characters, leaving no room for the terminator: one too
  // many.
  std::string huge = "/" + std::string(tarsel::ClientBufferSize, 'n');
  EXPECT_EQ(Result([&](char* r) { name(huge.c_str(), r); }), "");
  tarsel::Bool8 ok = 1;
  EXPECT_EQ(Result([&](char* r) { ok = assign(huge.c_str(), r); }), "");
  EXPECT_EQ(ok, 0);
  // The slash and the name make ClientBufferSize - 1 characters, so with the terminator even the
  // whole path just fits.
  std::string fits = "/" + std::string(tarsel::ClientBufferSize - 2, 'n');
  EXPECT_EQ(Result([&](char* r) { name(fits.c_str(), r); }).size(), static_cast<size_t>(tarsel::ClientBufferSize - 2));
}

struct ReplyCase {
  const char* Text;
  int Size;
  const char* Written;
};

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, KeepWholePartsInsideTheBuffer) {
  const ReplyCase& c = GetParam();
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  tarsel_client::WriteReply(buffer, c.Size, c.Text);
  EXPECT_STREQ(buffer, c.Written);
  // Bytes from Size onwards must keep their marks.
  for (int i = c.Size; i < 32; ++i) EXPECT_EQ(buffer[i], '#') << i;
}

// The eight characters of "A=1|B=22" need 9 bytes. With 8 the last part is dropped whole, leaving
// "A=1", which still fits in 4; with 3 nothing fits and the reply is empty. A first part that is
// too long is not cut either.
INSTANTIATE_TEST_SUITE_P(Buffers, Replies,
                         ::testing::Values(ReplyCase{"A=1|B=22", 9, "A=1|B=22"}, ReplyCase{"A=1|B=22", 8, "A=1"},
                                           ReplyCase{"A=1|B=22", 4, "A=1"}, ReplyCase{"A=1|B=22", 3, ""},
                                           ReplyCase{"Long=value", 4, ""}, ReplyCase{"", 1, ""}));

}  // namespace
