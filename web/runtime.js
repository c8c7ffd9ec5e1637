// The page runtime: applies the program's edit batches to the DOM and reports DOM events back.
// The program names every node it creates by a number; the runtime keeps that map and touches
// nothing else, so other page scripts may fill a node (a graph's svg) without being disturbed.
// This text is inlined into the page's <script> element: it must never contain a closing tag.
(() => {
  "use strict";
  if (window.__zolm) return;

  const SVG_NS = "http://www.w3.org/2000/svg";
  const XLINK_NS = "http://www.w3.org/1999/xlink";
  const HTML_NS = "http://www.w3.org/1999/xhtml";
  const ROOT_ID = 1;

  // id -> node for the root and every node the runtime created; node -> id for created ones
  // only, so that events on the root itself (or above it) are never reported.
  const nodes = new Map();
  const ids = new WeakMap();
  let root = null;

  class Skip extends Error {}
  const fail = (why) => {
    throw new Skip(why);
  };

  const node = (id) => {
    const n = nodes.get(id);
    return n === undefined ? fail(`unknown node ${id}`) : n;
  };
  const element = (id) => {
    const n = node(id);
    return n.nodeType === Node.ELEMENT_NODE ? n : fail(`node ${id} is not an element`);
  };
  const text = (v) => (typeof v === "string" ? v : fail("a text was expected"));
  const fresh = (id) => {
    if (!Number.isSafeInteger(id) || id < 1) fail("bad node id");
    if (nodes.has(id)) fail(`node ${id} exists already`);
    return id;
  };
  const adopt = (id, n) => {
    nodes.set(id, n);
    ids.set(n, id);
  };

  // Forgets the created nodes of a removed subtree. The walk goes through unmanaged nodes too:
  // a created node may sit below one only if a page script moved it there, and it is gone all
  // the same.
  const forget = (top) => {
    const stack = [top];
    while (stack.length > 0) {
      const n = stack.pop();
      const id = ids.get(n);
      if (id !== undefined) {
        ids.delete(n);
        nodes.delete(id);
      }
      for (let c = n.firstChild; c !== null; c = c.nextSibling) stack.push(c);
    }
  };

  const ops = {
    el(id, tag, ns) {
      fresh(id);
      text(tag);
      let el;
      if (ns === "") el = document.createElement(tag);
      else if (ns === "svg") el = document.createElementNS(SVG_NS, tag);
      else fail("unknown namespace");
      adopt(id, el);
    },
    tx(id, data) {
      fresh(id);
      adopt(id, document.createTextNode(text(data)));
    },
    ph(id) {
      fresh(id);
      adopt(id, document.createComment(""));
    },
    at(id, name, value) {
      const el = element(id);
      text(name);
      text(value);
      // Without its namespace an xlink attribute is inert in older engines.
      if (name.startsWith("xlink:")) el.setAttributeNS(XLINK_NS, name, value);
      else el.setAttribute(name, value);
    },
    ra(id, name) {
      element(id).removeAttribute(text(name));
    },
    pv(id, property, value) {
      const el = element(id);
      if (property !== "value" || !("value" in el)) fail(`node ${id} has no value property`);
      text(value);
      // Writing an equal value would still move the caret to the end in some engines.
      if (el.value !== value) el.value = value;
    },
    pc(id, checked) {
      const el = element(id);
      if (typeof checked !== "boolean" || !("checked" in el)) fail(`node ${id} cannot be checked`);
      if (el.checked !== checked) el.checked = checked;
    },
    st(id, data) {
      const n = node(id);
      if (n.nodeType !== Node.TEXT_NODE) fail(`node ${id} is not a text`);
      if (n.data !== text(data)) n.data = data;
    },
    in(parent, id, before) {
      const p = node(parent);
      if (id === ROOT_ID) fail("the root cannot move");
      const n = node(id);
      p.insertBefore(n, before === 0 ? null : node(before));
    },
    rm(id) {
      if (id === ROOT_ID) fail("the root cannot be removed");
      const n = node(id);
      if (n.parentNode !== null) n.parentNode.removeChild(n);
      forget(n);
    },
  };

  const run = (op) => {
    if (!Array.isArray(op) || typeof op[0] !== "string") fail("not an edit");
    const name = op[0];
    const handler = Object.prototype.hasOwnProperty.call(ops, name) ? ops[name] : null;
    if (handler === null) fail("unknown edit");
    if (op.length !== handler.length + 1) fail("wrong number of arguments");
    handler(...op.slice(1));
  };

  // Names the op by its kind and ids only: its texts are the program's content and stay out of
  // the console.
  const describe = (op, error) => {
    const shown = (v, i) =>
      typeof v === "number" || typeof v === "boolean" || (i === 0 && /^[a-z]{2}$/.test(v)) ? String(v) : "…";
    const what = Array.isArray(op) ? op.map(shown).join(" ") : typeof op;
    const why = error instanceof Skip ? error.message : error && error.name ? error.name : "error";
    return `[${what}]: ${why}`;
  };

  // A bad edit is skipped and the rest of the batch still applies: one stale id must not freeze
  // the window. One console line per batch keeps a fault visible without flooding.
  const apply = (batch) => {
    if (!Array.isArray(batch)) {
      console.error("zolm: an edit batch must be an array");
      return;
    }
    let skipped = 0;
    let first = "";
    for (const op of batch) {
      try {
        run(op);
      } catch (error) {
        if (skipped === 0) first = describe(op, error);
        skipped += 1;
      }
    }
    if (skipped > 0) console.error(`zolm: skipped ${skipped} of ${batch.length} edits, the first ${first}`);
  };

  let noHandlerLogged = false;
  const api = {
    apply,
    send(message) {
      const handlers = window.webkit && window.webkit.messageHandlers;
      if (handlers && handlers.zolm) {
        handlers.zolm.postMessage(message);
      } else if (!noHandlerLogged) {
        noHandlerLogged = true;
        console.error("zolm: no message handler; page messages are dropped");
      }
    },
  };
  // Through the property, so that a replaced send is the one used.
  const post = (message) => window.__zolm.send(JSON.stringify(message));

  const managedId = (target) => {
    for (let n = target; n && n !== root; n = n.parentNode) {
      const id = ids.get(n);
      if (id !== undefined) return id;
    }
    return 0;
  };

  const isHtml = (n, ...tags) => n.namespaceURI === HTML_NS && tags.includes(n.localName);

  const linkOf = (target) => {
    for (let n = target; n; n = n.parentNode) {
      if (n.nodeType === Node.ELEMENT_NODE && n.localName === "a") {
        const href = n.getAttribute("href") ?? n.getAttributeNS(XLINK_NS, "href");
        if (href !== null) return href;
      }
    }
    return null;
  };

  const resolve = (href) => {
    try {
      return new URL(href, document.baseURI).href;
    } catch (error) {
      return href;
    }
  };

  const forward = (event) => {
    const target = event.target;
    // A submitted form would navigate the page away.
    if (event.type === "submit") event.preventDefault();
    const id = managedId(target);
    if (id !== 0) {
      const keyed = event.type === "keydown" || event.type === "keypress";
      post({
        node: id,
        type: event.type,
        value: isHtml(target, "input", "textarea", "select") ? String(target.value) : "",
        checked: isHtml(target, "input") ? target.checked === true : false,
        key: keyed && typeof event.key === "string" ? event.key : "",
      });
    }
    // Links are the program's to open; the page itself never navigates, wherever the link is.
    if (event.type === "click") {
      const href = linkOf(target);
      if (href !== null) {
        event.preventDefault();
        post({ link: resolve(href) });
      }
    }
  };

  // Every key the user pressed or released, as the page sees it: the program holds a click back
  // until the keys typed before it have all reached the page (the engine hands keys and clicks
  // to the page on separate queues, and a click would overtake keys still waiting in theirs).
  // Only the user's own keys count; a script's keyboard events reach no such queue.
  const keySeen = (event) => {
    if (event.isTrusted) post({ key_seen: true });
  };

  // A middle click would open a link without a click event.
  const refuseAuxLink = (event) => {
    if (linkOf(event.target) !== null) event.preventDefault();
  };

  const start = () => {
    root = document.getElementById("zolm-root");
    if (root === null) {
      console.error("zolm: the page has no zolm-root element");
      return;
    }
    nodes.set(ROOT_ID, root);
    post({ ready: true });
  };

  window.__zolm = api;
  // Capturing, so that a page script stopping an event cannot hide it from the program.
  for (const type of ["click", "input", "change", "keydown", "keypress", "submit"]) {
    document.addEventListener(type, forward, true);
  }
  document.addEventListener("auxclick", refuseAuxLink, true);
  window.addEventListener("keydown", keySeen, true);
  window.addEventListener("keyup", keySeen, true);
  if (document.getElementById("zolm-root") === null && document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", start, { once: true });
  } else {
    start();
  }
})();
