// A minimal client for tests: the ClientAPI_* and VFSAPI_* functions that
// the importer binds by name (defined with C linkage in fake_client.cpp, so
// the test program must export its symbols, as importer_test does), and a
// client object whose current view names a document path. Call
// BindClientApi() after changing what the client offers.
#pragma once

#include <string>

namespace tarsel {
class IClient;
}

namespace fixture {

struct FakeClient {
  // The path the current view's document reports; the report lands beside it.
  static std::string& DocumentPath();
  // False: ClientAPI_GetClientInterface answers nil.
  static bool& HasClient();
  // False: the client has no current view.
  static bool& HasView();
  // False: VFSAPI_VFSAssignFile refuses every path.
  static bool& CanAssign();
  // When set, ClientAPI_GetClientInterface answers this client object
  // instead (a test that needs documents or processes brings its own).
  static tarsel::IClient*& Replacement();
  // Back to a client with a view, a document at "" and assignable files.
  static void Reset();
};

}  // namespace fixture
