#include "translator_fixture.h"

#include "clientapi/client.h"
#include "fake_client.h"
#include "orcad/orcad_loader.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/pcbapi_binding.h"
#include "support/report_texts.h"

void TranslatorTest::SetUp() {
  dir = std::make_unique<fixture::TempDir>();
  fixture::FakeClient::Reset();
  BindClientApi();
  BindPcbApi();
}

void TranslatorTest::TearDown() {
  translator.reset();
  design.reset();
  korvex::CloseAllDocuments();
}

void TranslatorTest::Load(fixture::MaxFileBuilder& builder, const std::string& fileName) {
  path = builder.WriteTo(dir->File(fileName));
  THostProgress bar;
  TOrcadLoader loader(report, bar);
  design.reset(loader.Load(path));
  ASSERT_NE(design, nullptr);
  ASSERT_LT(loader.LoadStatus, 392000) << "the fixture design did not load completely";
}

void TranslatorTest::LoadDesign(fixture::MaxFileBuilder& builder) {
  builder.EndOfFile();
  Load(builder);
  MakeTranslator();
}

void TranslatorTest::MakeTranslator(korvex::DocumentKind kind) {
  document = korvex::CreateDocument(kind, path);
  ASSERT_NE(document, nullptr);
  korvex::SetCurrentDocument(document);
  translator = std::make_unique<TOrcadTranslator>(design.get(), path, korvex::BoardHandleOf(document));
  translator->AttachReport(report);
  if (design && design->GetDb()) {
    translator->inchFactor_ = TOrcadDbRec(design->GetDb()->Body()).InchFactor();
  }
}

tarsel::Handle TranslatorTest::Board() const { return korvex::BoardHandleOf(document); }

std::vector<tarsel::Handle> TranslatorTest::Objects(uint8_t kind) const {
  std::vector<tarsel::Handle> found;
  ForEachHostObject(Board(), kind, [&](tarsel::Handle h) {
    found.push_back(h);
    return true;
  });
  return found;
}

tarsel::Handle TranslatorTest::MakeNet(int number, const std::string& name) {
  TPcbNet net(PcbApi.PcbApi_CreateObject(NetObject));
  net.Synchronise(SyncRead);
  net.Name.Assign(name);
  net.Synchronise(SyncWrite);
  PcbApi.PcbApi_AddObjectToContainer(Board(), net.Handle);
  translator->SetNetHandle(number, net.Handle);
  return net.Handle;
}

std::vector<std::string> TranslatorTest::ImportEvents() const {
  return fixture::Texts(report.ImportEvents);
}

std::vector<std::string> TranslatorTest::ImportWarnings() const {
  return fixture::Texts(report.ImportWarnings);
}
