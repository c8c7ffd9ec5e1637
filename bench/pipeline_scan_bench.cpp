// The workspace scan for pipeline variable references: a workspace of 200 folders, each with a
// pipeline file of about 400 lines (macros, template and runtime expressions) beside a skipped
// build folder and files that are not read.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "services/pipeline_scan.hpp"

namespace {

namespace fs = std::filesystem;

std::string pipeline_text(int seed) {
    std::string text = "trigger:\n  - main\nvariables:\n  - group: shared\nsteps:\n";
    for (int line = 0; line < 100; ++line) {
        text += fmt::format("  - script: deploy --url $(ApiUrl_{}) --id $(Build.BuildId)\n",
                            (seed + line) % 300);
        text += fmt::format("    condition: eq(variables.Flag_{}, 'true')\n", line % 40);
        text += fmt::format("    env: {{ NAME: ${{{{ variables['Name_{}'] }}}} }}\n", line % 60);
        text += "    displayName: a step without any reference at all in its text\n";
    }
    return text;
}

class Workspace {
  public:
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "zolm-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        for (int i = 0; i < 200; ++i) {
            const auto folder = root_ / fmt::format("service-{}", i) / "pipelines";
            fs::create_directories(folder / "bin");
            std::ofstream(folder / "azure-pipelines.yml") << pipeline_text(i);
            std::ofstream(folder / "bin" / "copy.yml") << pipeline_text(i);
            std::ofstream(folder / "README.md") << pipeline_text(i);
        }
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    const fs::path& root() const { return root_; }

  private:
    fs::path root_;
};

void BM_ScanWorkspace(benchmark::State& state) {
    const Workspace workspace;
    std::size_t names = 0;
    for (auto _ : state) {
        const auto scan = zolm::services::scan_pipeline_variables(workspace.root().string());
        names = scan.names.size();
        benchmark::DoNotOptimize(names);
    }
    state.counters["names"] = static_cast<double>(names);
}
BENCHMARK(BM_ScanWorkspace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
