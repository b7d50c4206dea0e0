// class_join_bench: the component pass on boards whose components all join
// one component group, against the same boards without a group. Joining a
// class appends its member, so the pass grows linearly with the group
// (BigO reports the fit); the ungrouped rows are the floor.
//
//   class_join_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "clientapi/client.h"
#include "fake_client.h"
#include "host/korvex/korvex.h"
#include "mapping/user_translate.h"
#include "maxwriter/max_builder.h"
#include "orcad/orcad_loader.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/pcbapi_binding.h"
#include "report/report_sinks.h"
#include "translate/translator.h"

namespace {

// The component pass alone, on options the translate dialog proposes for the
// design (TOP and BOTTOM bound by name).
class TComponentPassTranslator : public TOrcadTranslator {
 public:
  using TOrcadTranslator::TOrcadTranslator;
  using TOrcadTranslator::TranslateComponents;
};

// A board of n one-pad components, all in group 1 when grouped.
std::unique_ptr<TOrcadPCB> Design(int n, bool grouped, const std::string& path) {
  fixture::MaxFileBuilder b;
  b.Header().Db({.inchFactor = 1.0 / 1000, .xMax = 100000, .yMax = 100000});
  b.NamedLayer("Conn", 0).NamedLayer("TOP").NamedLayer("BOTTOM");
  b.Name("PAD").ThruCode({.layers = {{1, {.left = 10, .below = 10, .right = 10, .above = 10, .shape = 1}}}});
  b.Names({"FP", "1"}).Footprint({.pads = {{.thruCode = 1}}});
  for (int k = 0; k < n; ++k) {
    const std::string name = "R" + std::to_string(k + 1);
    b.Names({name, name, "10K"})
        .Component({.x = (k % 200) * 100, .y = (k / 200) * 100, .group = static_cast<int16_t>(grouped ? 1 : 0)});
  }
  b.EndOfFile();
  b.WriteTo(path);
  TUnreportedLoadLog log;
  THostProgress bar;
  TOrcadLoader loader(log, bar);
  return std::unique_ptr<TOrcadPCB>(loader.Load(path));
}

void ComponentPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool grouped = state.range(1) != 0;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("class_join_bench_" + std::to_string(getpid()) + ".MAX")).string();
  std::unique_ptr<TOrcadPCB> design = Design(n, grouped, path);
  std::filesystem::remove(path);
  // The dialog reads (and may write) the stored mapping: a folder of its own.
  const std::filesystem::path config = path + ".config";
  std::filesystem::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  fixture::FakeClient::Reset();
  BindClientApi();
  BindPcbApi();
  for (auto _ : state) {
    state.PauseTiming();
    korvex::Document* document = korvex::CreateDocument(korvex::DocumentKind::Board, path);
    korvex::SetCurrentDocument(document);
    auto translator = std::make_unique<TComponentPassTranslator>(design.get(), path, korvex::BoardHandleOf(document));
    TTranslateDialog dialog(nullptr, design.get());
    translator->AttachDialog(&dialog);
    state.ResumeTiming();
    benchmark::DoNotOptimize(translator->TranslateComponents());
    state.PauseTiming();
    translator.reset();
    korvex::CloseAllDocuments();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(config);
  state.SetComplexityN(n);
  state.counters["components/s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(ComponentPass)
    ->ArgNames({"components", "grouped"})
    ->ArgsProduct({{2500, 5000, 10000, 20000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(ComponentPass)
    ->ArgNames({"components", "grouped"})
    ->ArgsProduct({{2500, 5000, 10000, 20000}, {0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
