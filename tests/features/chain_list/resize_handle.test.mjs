// The chain list's resize script (src/features/chain_list/resize_handle.js) in jsdom, run as the
// window runs it: when the document starts, before the body exists. Dragging "resize-handle" sets
// the width of the element before it, clamped to 160..520 pixels, and the listener is installed
// once per page.
import { strict as assert } from "node:assert";
import { readFileSync } from "node:fs";
import { afterEach, beforeEach, describe, it } from "node:test";
import { JSDOM } from "jsdom";

const script = readFileSync(
  new URL("../../../src/features/chain_list/resize_handle.js", import.meta.url),
  "utf8",
);

describe("resize script", () => {
  let dom;
  let window;
  let document;
  let list;
  let handle;
  let grip;
  let pressListeners;

  // The document as it is when a page script starts: no body yet. The script runs twice, as a
  // second copy of it would, then the page renders the chains view.
  beforeEach(() => {
    dom = new JSDOM("<!DOCTYPE html><html><head></head></html>", { runScripts: "outside-only" });
    window = dom.window;
    document = window.document;
    document.documentElement.removeChild(document.body);
    pressListeners = 0;
    const add = document.addEventListener.bind(document);
    document.addEventListener = (type, ...rest) => {
      if (type === "mousedown") pressListeners += 1;
      return add(type, ...rest);
    };
    assert.equal(document.body, null);
    window.eval(script);
    window.eval(script);
    document.documentElement.appendChild(document.createElement("body")).innerHTML =
      '<div class="main-content"><div id="list"></div>' +
      '<div class="resize-handle" id="resize-handle"><span id="grip"></span></div>' +
      '<div class="detail-pane"></div></div>';
    list = document.getElementById("list");
    handle = document.getElementById("resize-handle");
    grip = document.getElementById("grip");
    list.getBoundingClientRect = () => ({ width: 300 });
  });
  afterEach(() => window.close());

  const mouse = (target, type, clientX) => {
    const event = new window.MouseEvent(type, { bubbles: true, cancelable: true, clientX });
    target.dispatchEvent(event);
    return event;
  };

  it("drags the list's width between 160 and 520 pixels and cleans up on release", () => {
    assert.equal(pressListeners, 1);
    assert.equal(window.__zolm_monitor_resize_init, true);

    const down = mouse(handle, "mousedown", 100);
    assert.equal(down.defaultPrevented, true);
    assert.ok(handle.classList.contains("dragging"));
    assert.equal(document.body.style.cursor, "col-resize");
    assert.equal(document.body.style.userSelect, "none");

    mouse(document, "mousemove", 150.5);
    assert.equal(list.style.width, "350.5px");
    mouse(document, "mousemove", 500); // 300 + 400
    assert.equal(list.style.width, "520px");
    mouse(document, "mousemove", -1000);
    assert.equal(list.style.width, "160px");

    mouse(document, "mouseup", -1000);
    assert.ok(!handle.classList.contains("dragging"));
    assert.equal(document.body.style.cursor, "");
    assert.equal(document.body.style.userSelect, "");
    // Released: further moves change nothing.
    mouse(document, "mousemove", 400);
    assert.equal(list.style.width, "160px");
  });

  it("ignores a press anywhere but on the handle itself", () => {
    for (const target of [grip, list]) {
      const down = mouse(target, "mousedown", 100);
      assert.equal(down.defaultPrevented, false);
      mouse(document, "mousemove", 300);
    }
    assert.equal(list.style.width, "");
    assert.ok(!handle.classList.contains("dragging"));
  });
});
