// Writes the page runtime's replay fixtures: the edit batches that real renders produce, and the
// test page's serialisation after them. The page runtime (in jsdom) must reach the same page.
// Also writes the page assets as the program holds them (assets/), for the node tests.

#include <filesystem>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "../ui/random_tree.hpp"
#include "ui/testing/test_host.hpp"
#include "web_assets/web_assets.hpp"

using namespace zolm::ui;
using namespace zolm::ui::testing;

namespace {

Signal<Shape> g_shape;

Node Root(const std::monostate&) {
    auto shape = use_signal(Shape{Shape::Kind::Element, "main"});
    g_shape = shape;
    return build(shape.get());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_fixtures FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Generator gen(seed);
        Shape a{Shape::Kind::Element, "main"};
        a.children = {gen.tree(3), gen.tree(3)};
        Shape b = gen.mutate(a, 3);
        b.kind = Shape::Kind::Element;
        b.tag = "main";
        b.key.reset();
        TestHost host([] { return component(Root, std::monostate{}); });
        for (const Shape* step : {&a, &b, &a}) {
            g_shape.set(*step);
            host.run_ready();
        }
        nlohmann::json fixture;
        fixture["name"] = "random tree pair " + std::to_string(seed);
        fixture["batches"] = nlohmann::json::array();
        for (const auto& batch : host.batch_log())
            fixture["batches"].push_back(nlohmann::json::parse(batch));
        fixture["expected"] = host.dom().serialize();
        std::ofstream(folder / ("random_" + std::to_string(seed) + ".json")) << fixture.dump();
    }
    std::filesystem::create_directories(folder / "assets");
    const std::pair<const char*, std::string_view> assets[] = {
        {"style.css", zolm::web::style_css()},
        {"page_scripts.js", zolm::web::page_scripts_js()},
        {"d3.js", zolm::web::d3_js()},
    };
    for (const auto& [name, bytes] : assets) {
        std::ofstream(folder / "assets" / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::cout << "wrote 60 fixtures and the page assets to " << folder << "\n";
    return 0;
}
