// The graph script (src/features/graph/graph.js) in jsdom with the embedded D3, driven the way the
// program drives it: a script calling draw with one string literal holding the JSON data.
import { strict as assert } from "node:assert";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, it } from "node:test";
import { JSDOM } from "jsdom";

const script = readFileSync(new URL("../../../src/features/graph/graph.js", import.meta.url), "utf8");
const d3Source = process.env.ZOLM_PAGE_FIXTURES
  ? readFileSync(join(process.env.ZOLM_PAGE_FIXTURES, "assets", "d3.js"), "utf8")
  : readFileSync(new URL("../../../node_modules/d3/dist/d3.min.js", import.meta.url), "utf8");

const node = (id, group = "http", trigger = "http request") => ({ id, trigger, group });
const link = (source, target, kind, label = "") => ({ source, target, label, kind });

const SITE = {
  nodes: [node("a"), node("b", "queue"), node("c", "generic", ""), node("lonely", "blob")],
  links: [link("a", "b", "queue", "queue:orders"), link("b", "c", "invoke", "invoke")],
};

describe("graph script", () => {
  let window;
  let document;

  // The page as the program makes it: the script installed before the body exists (twice, as a
  // second copy would), then the panel's svg and tooltip, then D3 evaluated before the first draw.
  beforeEach(() => {
    const dom = new JSDOM("<!DOCTYPE html><html><head></head></html>", {
      runScripts: "outside-only",
      pretendToBeVisual: true,
    });
    window = dom.window;
    document = window.document;
    document.documentElement.removeChild(document.body);
    window.eval(script);
    const first = window.__zolm_graph;
    window.eval(script);
    assert.equal(window.__zolm_graph, first);
    document.documentElement.appendChild(document.createElement("body")).innerHTML =
      '<div><svg id="graph-svg"></svg><div id="graph-tooltip"></div></div>';
    window.eval(d3Source);
  });
  afterEach(() => window.close());

  // As graph_draw_script writes it: the data is a string literal, parsed in the page.
  const draw = (data) =>
    window.eval(`window.__zolm_graph && window.__zolm_graph.draw(${JSON.stringify(JSON.stringify(data))});`);
  const svg = () => document.getElementById("graph-svg");
  const all = (selector) => [...svg().querySelectorAll(selector)];
  const firstTick = async () => {
    for (let i = 0; i < 200 && all("svg > g > g:nth-child(3) > g[transform]").length === 0; i++) {
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
  };
  const fire = (target, type, init = {}) =>
    target.dispatchEvent(new window.MouseEvent(type, { bubbles: true, ...init }));

  it("draws nodes, links, labels and arrows by kind and group", () => {
    draw(SITE);
    const circles = all("circle");
    assert.deepEqual(
      circles.map((c) => [c.getAttribute("class"), c.getAttribute("r")]),
      [["graph-node graph-node-http", "10"], ["graph-node graph-node-queue", "10"],
       ["graph-node graph-node-generic", "6"], ["graph-node graph-node-blob", "10"]],
    );
    assert.deepEqual(all("text.graph-node-name").map((t) => t.textContent), ["a", "b", "c", "lonely"]);
    assert.deepEqual(
      all("line").map((l) => [l.getAttribute("class"), l.getAttribute("stroke-width"),
        l.getAttribute("stroke-dasharray"), l.getAttribute("marker-end")]),
      [["graph-link graph-link-queue", "2", null, "url(#arrow-queue)"],
       ["graph-link graph-link-invoke", "1", "6 3", "url(#arrow-invoke)"]],
    );
    // The invoke link has no label; the queue link's reads without its prefix.
    assert.deepEqual(all("text.graph-link-label").map((t) => t.textContent), ["orders"]);
    assert.deepEqual(all("marker").map((m) => m.id),
      ["arrow-queue", "arrow-eventgrid", "arrow-invoke", "arrow-function", "arrow-other"]);
  });

  it("replaces the whole drawing at each draw; empty lists leave an empty drawing", () => {
    draw(SITE);
    draw({ nodes: [node("b", "queue")], links: [] });
    assert.deepEqual(all("text.graph-node-name").map((t) => t.textContent), ["b"]);
    assert.equal(all("line").length, 0);
    draw({ nodes: [], links: [] });
    assert.equal(all("circle").length + all("line").length + all("text").length, 0);
    assert.equal(window.__zolm_graph.draws, 3);
  });

  it("lays a zero-size svg out around (400, 300)", async () => {
    draw(SITE);
    await firstTick();
    const points = all("svg > g > g:nth-child(3) > g").map((g) =>
      g.getAttribute("transform").match(/translate\(([^,]+),([^)]+)\)/).slice(1).map(Number));
    assert.equal(points.length, 4);
    const mean = (i) => points.reduce((sum, p) => sum + p[i], 0) / points.length;
    // The centring force pulls the mean there; the other forces of the same tick move it a little.
    assert.ok(Math.abs(mean(0) - 400) < 15 && Math.abs(mean(1) - 300) < 15, `${mean(0)}, ${mean(1)}`);
    // The layout comes to rest and says so; a new drawing starts over.
    for (let i = 0; i < 400 && !window.__zolm_graph.settled; i++) {
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    assert.equal(window.__zolm_graph.settled, true);
    draw(SITE);
    assert.equal(window.__zolm_graph.settled, false);
  });

  it("shows hostile names and triggers as text, in the drawing and the tooltip", () => {
    const name = 'a"b\\c\nd</script><img src=x onerror="window.ran=1">\u2028';
    draw({ nodes: [node(name, "http", "<b>x</b> \"q\" \\"), node("z", "generic", "")],
           links: [link(name, "z", "other", "');window.ran=2;//")] });
    assert.equal(window.ran, undefined);
    assert.equal(document.querySelectorAll("img, script, b b").length, 0);
    assert.equal(all("text.graph-node-name")[0].textContent, name);
    assert.equal(all("text.graph-link-label")[0].textContent, "');window.ran=2;//");

    const tooltip = document.getElementById("graph-tooltip");
    const [hostile, plain] = all("svg > g > g:nth-child(3) > g");
    fire(hostile.firstChild, "mouseover");
    assert.equal(tooltip.style.display, "block");
    assert.deepEqual([...tooltip.childNodes].map((n) => [n.nodeName, n.textContent]),
      [["B", name], ["BR", ""], ["#text", '<b>x</b> "q" \\']]);
    fire(hostile.firstChild, "mousemove", { clientX: 100, clientY: 50 });
    assert.equal(tooltip.style.left, "112px");
    assert.equal(tooltip.style.top, "30px");
    fire(plain.firstChild, "mouseover");
    assert.equal(tooltip.lastChild.textContent, "no trigger");
    fire(plain.firstChild, "mouseout");
    assert.equal(tooltip.style.display, "none");
  });

  it("highlights a node's neighbours on click and undoes it on double-click", () => {
    draw(SITE);
    const groups = all("svg > g > g:nth-child(3) > g");
    const opacity = (selector, attr) => all(selector).map((e) => e.getAttribute(attr));
    fire(groups[1].firstChild, "click"); // b: linked to a and c
    assert.deepEqual(opacity("circle", "fill-opacity"), ["1", "1", "1", "0.15"]);
    assert.deepEqual(opacity("text.graph-node-name", "fill-opacity"), ["1", "1", "1", "0.2"]);
    assert.deepEqual(opacity("line", "stroke-opacity"), ["0.9", "0.9"]);
    fire(groups[3].firstChild, "click"); // lonely: no links
    assert.deepEqual(opacity("circle", "fill-opacity"), ["0.15", "0.15", "0.15", "1"]);
    assert.deepEqual(opacity("line", "stroke-opacity"), ["0.1", "0.1"]);
    assert.deepEqual(opacity("text.graph-link-label", "fill-opacity"), ["0.1"]);
    fire(svg(), "dblclick");
    assert.deepEqual(opacity("circle", "fill-opacity"), ["1", "1", "1", "1"]);
    assert.deepEqual(opacity("line", "stroke-opacity"), ["0.5", "0.5"]);
    assert.deepEqual(opacity("text.graph-link-label", "fill-opacity"), ["1"]);
  });

  it("does nothing without the svg", () => {
    svg().remove();
    draw(SITE);
    assert.equal(document.querySelectorAll("circle").length, 0);
  });
});
