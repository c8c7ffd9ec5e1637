// D3 as the program holds it: the embedded bundle loads into a page with no network and draws.
import { strict as assert } from "node:assert";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { JSDOM } from "jsdom";

const d3Source = readFileSync(join(process.env.ZOLM_PAGE_FIXTURES, "assets", "d3.js"), "utf8");

describe("embedded D3", () => {
  it("is version 7 and runs a force layout and a data join in the page", () => {
    const dom = new JSDOM('<!DOCTYPE html><html><body><svg id="g"></svg></body></html>', {
      runScripts: "outside-only",
    });
    const { window } = dom;
    window.eval(d3Source);
    const d3 = window.d3;
    assert.match(d3.version, /^7\./);

    const nodes = [{ id: "a" }, { id: "b" }, { id: "c" }];
    const links = [{ source: "a", target: "b" }, { source: "b", target: "c" }];
    const simulation = d3
      .forceSimulation(nodes)
      .force("link", d3.forceLink(links).id((n) => n.id))
      .force("charge", d3.forceManyBody())
      .stop();
    simulation.tick(50);
    for (const n of nodes) assert.ok(Number.isFinite(n.x) && Number.isFinite(n.y));

    d3.select(window.document.getElementById("g"))
      .selectAll("circle")
      .data(nodes, (n) => n.id)
      .join("circle")
      .attr("r", 4);
    assert.equal(window.document.querySelectorAll("#g circle").length, 3);
    window.close();
  });
});
