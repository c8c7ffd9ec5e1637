// A fresh page as a window shows it: the page HTML with web/runtime.js inlined, in jsdom, with
// the WebKit message handler standing in as a recorder of what the page sends.
import { readFileSync } from "node:fs";
import { JSDOM, VirtualConsole } from "jsdom";

export const runtimeSource = readFileSync(new URL("../../web/runtime.js", import.meta.url), "utf8");

const pageHtml = (runtime) =>
  '<!DOCTYPE html><html><head><meta charset="utf-8"></head>' +
  `<body><div id="zolm-root"></div><script>${runtime}</script></body></html>`;

export function loadPage({ url = "about:blank", webkit = true } = {}) {
  const sent = [];
  const errors = [];
  const jsdomErrors = [];
  const virtualConsole = new VirtualConsole();
  virtualConsole.on("error", (...args) => errors.push(args.join(" ")));
  virtualConsole.on("jsdomError", (e) => jsdomErrors.push(e));
  const dom = new JSDOM(pageHtml(runtimeSource), {
    url,
    runScripts: "dangerously",
    virtualConsole,
    beforeParse(window) {
      if (webkit) window.webkit = { messageHandlers: { zolm: { postMessage: (text) => sent.push(text) } } };
    },
  });
  const { window } = dom;
  const { document } = window;
  return {
    window,
    document,
    root: document.getElementById("zolm-root"),
    // The raw texts in the order sent.
    sent,
    // Everything the page wrote to console.error.
    errors,
    jsdomErrors,
    // Parsed in the page, as the host's script does.
    apply: (batch) => window.__zolm.apply(window.JSON.parse(JSON.stringify(batch))),
    // The parsed messages, emptying the record.
    take: () => sent.splice(0).map((t) => JSON.parse(t)),
    close: () => window.close(),
  };
}
