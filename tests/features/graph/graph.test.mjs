// The graph script (src/features/graph/graph.js) in jsdom with the embedded D3, driven the way the
// program drives it: a script calling draw with one string literal holding the JSON data.
import { strict as assert } from "node:assert";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, it } from "node:test";
import vm from "node:vm";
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
  // Lets the page's timers run, a few milliseconds at a time, until `done()` holds or a minute
  // has gone by: a busy machine runs the layout's frames late, never fewer of them.
  const waitFor = async (done, pause = 5) => {
    const end = Date.now() + 60_000;
    while (!done() && Date.now() < end) {
      await new Promise((resolve) => setTimeout(resolve, pause));
    }
  };
  const firstTick = () => waitFor(() => all("svg > g > g:nth-child(3) > g[transform]").length > 0);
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
      ["arrow-queue", "arrow-eventgrid", "arrow-invoke", "arrow-other"]);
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
    await waitFor(() => window.__zolm_graph.settled);
    assert.equal(window.__zolm_graph.settled, true);
    // Another graph starts over.
    draw({ nodes: SITE.nodes, links: SITE.links.slice(1) });
    assert.equal(window.__zolm_graph.settled, false);
  });

  const positions = () =>
    all("svg > g > g:nth-child(3) > g").map((g) => g.getAttribute("transform"));
  const settle = async () => {
    await waitFor(() => window.__zolm_graph.settled);
    assert.equal(window.__zolm_graph.settled, true);
  };

  it("starts a second showing of the same graph from the positions found, at rest", async () => {
    draw(SITE);
    await settle();
    const found = positions();
    const placed = window.__zolm_graph.placed;
    assert.ok(placed > 0);

    // Showing the tab again hands the same data over once more, as new objects.
    draw(SITE);
    assert.equal(window.__zolm_graph.draws, 2);
    assert.equal(window.__zolm_graph.settled, true);
    assert.deepEqual(positions(), found);
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.deepEqual(positions(), found);
    assert.equal(window.__zolm_graph.placed, 1);
    assert.deepEqual(all("text.graph-link-label").map((t) => t.getAttribute("x") !== null), [true]);
  });

  // A page too slow to restyle on every frame: each frame comes 200 ms after the one before.
  it("works a slow graph out between frames, its link labels hidden until it rests", async () => {
    let clock = 0;
    window.requestAnimationFrame = (run) => setTimeout(() => run((clock += 200)), 0);
    const ring = Array.from({ length: 300 }, (_, i) => node(`wf-${i}`, "queue"));
    const links = ring.slice(1).map((n, i) => link(`wf-${i}`, n.id, "queue", `queue:q-${i}`));
    draw({ nodes: ring, links });
    const labelLayer = () => svg().querySelector("svg > g > g:nth-child(2)");
    let hiddenWhileMoving = false;
    await waitFor(() => {
      if (labelLayer().getAttribute("display") === "none") hiddenWhileMoving = true;
      return window.__zolm_graph.settled;
    }, 2);
    assert.equal(window.__zolm_graph.settled, true);
    assert.equal(hiddenWhileMoving, true);
    // Far fewer placements than the 300 steps, labels shown and placed at rest.
    assert.ok(window.__zolm_graph.placed < 60, `${window.__zolm_graph.placed} placements`);
    assert.equal(labelLayer().getAttribute("display"), null);
    assert.ok(all("text.graph-link-label").every((t) => t.getAttribute("x") !== null));
  });

  // Workers as the page runs them, in a context of their own: the script comes from a Blob's URL,
  // messages are cloned and arrive in later tasks, terminate drops what is still on its way.
  // `failing` makes every worker report an error instead of running.
  const installWorkers = ({ failing = false } = {}) => {
    const scripts = new Map();
    const workers = [];
    window.Blob = class {
      constructor(parts) {
        this.text = parts.join("");
      }
    };
    window.URL.createObjectURL = (blob) => {
      const url = `blob:null/${scripts.size}`;
      scripts.set(url, blob.text);
      return url;
    };
    window.Worker = class {
      constructor(url) {
        workers.push(this);
        this.stopped = false;
        const deliver = (data) => setTimeout(() => !this.stopped && this.onmessage?.({ data }), 0);
        this.scope = vm.createContext({ performance, setTimeout, clearTimeout, setInterval, clearInterval,
          Float64Array,
          postMessage: (data) => deliver(structuredClone(data)) });
        this.scope.self = this.scope;
        if (!failing) vm.runInContext(scripts.get(url), this.scope);
      }
      postMessage(data) {
        const job = structuredClone(data);
        setTimeout(() => {
          if (this.stopped) return;
          if (failing) this.onerror?.({ message: "refused" });
          else this.scope.onmessage({ data: job });
        }, 0);
      }
      terminate() {
        this.stopped = true;
      }
    };
    // As the program installs D3: through the graph script, which keeps its text for the worker.
    window.eval(`window.__zolm_graph.useD3(function () {\n${d3Source}\n});`);
    return workers;
  };

  // The layout stepped to rest in the page itself: what the worker must arrive at.
  const restingPositions = (data) => {
    const copy = structuredClone(data);
    const layout = window.__zolm_graph.simulate(copy.nodes, copy.links, 800, 600);
    while (layout.alpha() >= layout.alphaMin()) layout.tick();
    return copy.nodes.map((n) => `translate(${n.x},${n.y})`);
  };

  it("works the layout out in a worker and shows where it comes to rest", async () => {
    const workers = installWorkers();
    draw(SITE);
    // The first drawing shows the starting positions at once, before the worker answers.
    assert.equal(window.__zolm_graph.placed, 1);
    assert.equal(positions().length, 4);
    await settle();
    assert.equal(workers[0].stopped, true);
    assert.deepEqual(positions(), restingPositions(SITE));
    assert.ok(all("text.graph-link-label").every((t) => t.getAttribute("x") !== null));

    // The next drawing of other links runs in a worker made ready meanwhile, from where it was.
    const fewer = { nodes: SITE.nodes, links: SITE.links.slice(1) };
    draw(fewer);
    assert.equal(window.__zolm_graph.settled, false);
    await settle();
    assert.ok(workers.length >= 2 && workers[1].stopped);
  });

  it("steps the layout in the page when its worker fails", async () => {
    const workers = installWorkers({ failing: true });
    draw(SITE);
    await settle();
    assert.equal(workers[0].stopped, true);
    assert.deepEqual(positions(), restingPositions(SITE));
  });

  // Names and labels of many nodes would make each drawing slow: shown only at rest.
  it("hides a large graph's texts from its first drawing until it rests", async () => {
    installWorkers();
    const many = Array.from({ length: 600 }, (_, i) => node(`wf-${i}`, "queue"));
    const links = many.slice(1).map((n, i) => link(`wf-${i}`, n.id, "queue", `queue:q-${i}`));
    draw({ nodes: many, links });
    const shown = (selector) => all(selector).filter((t) => t.closest("[display=none]") === null);
    assert.equal(shown("text").length, 0);
    await settle();
    assert.equal(shown("text.graph-node-name").length, 600);
    assert.equal(shown("text.graph-link-label").length, 599);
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

// The drawing's colours come from the graph's sheet by class, in the dark palette on the page
// and the light one under body.light, so switching the theme recolours it without a redraw.
describe("graph colours", () => {
  const css = readFileSync(new URL("../../../src/features/graph/graph.css", import.meta.url), "utf8");

  // jsdom computes a custom property only where it is declared: follow var() up the ancestors.
  const colour = (window, element, property) => {
    let value = window.getComputedStyle(element).getPropertyValue(property).trim();
    for (let match; (match = /^var\((--[a-z0-9-]+)\)$/.exec(value)); ) {
      let holder = element;
      value = "";
      for (; holder && value === ""; holder = holder.parentElement) {
        value = window.getComputedStyle(holder).getPropertyValue(match[1]).trim();
      }
    }
    return value;
  };

  it("gives every kind of link, node and text its own colour in each theme", () => {
    const dom = new JSDOM(`<!DOCTYPE html><html><head><style>${css}</style></head><body>
      <div class="graph-panel"><svg id="graph-svg"></svg><div id="graph-tooltip"></div></div>
      </body></html>`, { runScripts: "outside-only", pretendToBeVisual: true });
    const { window } = dom;
    window.eval(script);
    window.eval(d3Source);
    window.__zolm_graph.draw(JSON.stringify({
      nodes: ["http", "queue", "blob", "recurrence", "generic", "timer"].map((g) => node(g, g)),
      links: ["queue", "eventgrid", "invoke", "other", "webhook"].map((k) =>
        link("http", "queue", k, k)),
    }));
    const first = (selector) => window.document.querySelector(selector);
    const cases = [
      // element, property, dark, light
      [".graph-link-queue", "stroke", "#f0c040", "#b08800"],
      [".graph-link-eventgrid", "stroke", "#c060e0", "#8250df"],
      [".graph-link-invoke", "stroke", "#4080d0", "#0969da"],
      [".graph-link-other", "stroke", "#888", "#8c959f"],
      ["line:nth-of-type(5)", "stroke", "#888", "#8c959f"], // a kind of its own draws as "other"
      [".graph-arrow-queue", "fill", "#f0c040", "#b08800"],
      [".graph-node-http", "stroke", "#3fb950", "#1a7f37"],
      [".graph-node-http", "fill", "#1a3a2a", "#dafbe1"],
      [".graph-node-queue", "fill", "#1a2a3a", "#ddf4ff"],
      [".graph-node-blob", "stroke", "#d29922", "#9a6700"],
      [".graph-node-recurrence", "fill", "#2a1a2a", "#fbefff"],
      [".graph-node-generic", "fill", "#1a1a2a", "#eaeef2"],
      [".graph-node-name", "fill", "#c9d1d9", "#1f2328"],
      [".graph-link-label", "fill", "#8b949e", "#656d76"],
    ];
    const node6 = window.document.querySelectorAll("circle")[5];
    assert.equal(node6.getAttribute("class"), "graph-node graph-node-generic");
    for (const [light, column] of [[false, 2], [true, 3]]) {
      window.document.body.classList.toggle("light", light);
      for (const c of cases) {
        const element = first(c[0]);
        assert.ok(element, c[0]);
        assert.equal(colour(window, element, c[1]), c[column], `${c[0]} ${c[1]} light=${light}`);
      }
    }
    assert.equal(window.__zolm_graph.draws, 1);
    window.close();
  });
});
