import { strict as assert } from "node:assert";
import { afterEach, beforeEach, describe, it } from "node:test";

import { loadPage, runtimeSource } from "./page.mjs";
import { serializeChildren } from "./serialize.mjs";

const SVG_NS = "http://www.w3.org/2000/svg";
const HTML_NS = "http://www.w3.org/1999/xhtml";
const XLINK_NS = "http://www.w3.org/1999/xlink";

// Each suite opens a fresh page per test (hooks per suite: older test runners ignore top-level
// ones).
let page;
const openPage = () => {
  page = loadPage({ url: "https://zolm.invalid/app/index.html" });
  page.take(); // the ready message
};
const closePage = () => page.close();

const html = () => serializeChildren(page.root);
// The message the page sends for one DOM event on created node `id`.
const event = (id, type, extra = {}) => ({ node: id, type, value: "", checked: false, key: "", ...extra });

describe("edits", () => {
  beforeEach(openPage);
  afterEach(closePage);

  const cases = [
    {
      name: "elements, texts and attributes",
      batches: [
        [
          ["el", 2, "div", ""],
          ["at", 2, "class", "card"],
          ["tx", 3, "hello"],
          ["in", 2, 3, 0],
          ["in", 1, 2, 0],
        ],
      ],
      expected: '<div class="card">hello</div>',
    },
    {
      name: "attributes in byte order of their names, escaped",
      batches: [
        [
          ["el", 2, "svg", "svg"],
          ["at", 2, "y", "1"],
          ["at", 2, "viewBox", "0 0 10 10"],
          ["at", 2, "Z", "z"],
          ["at", 2, "data-x", 'a&b "c" <d> \'e\''],
          ["in", 1, 2, 0],
        ],
      ],
      expected: '<svg Z="z" data-x="a&amp;b &quot;c&quot; &lt;d> \'e\'" viewBox="0 0 10 10" y="1"></svg>',
    },
    {
      name: "attribute removed and replaced",
      batches: [
        [
          ["el", 2, "p", ""],
          ["at", 2, "title", "old"],
          ["at", 2, "hidden", ""],
          ["in", 1, 2, 0],
        ],
        [
          ["ra", 2, "hidden"],
          ["at", 2, "title", "new"],
          ["ra", 2, "never-set"],
        ],
      ],
      expected: '<p title="new"></p>',
    },
    {
      name: "text replaced, escaped",
      batches: [
        [
          ["tx", 2, "one"],
          ["in", 1, 2, 0],
        ],
        [["st", 2, 'a < b && c > "d"']],
      ],
      expected: 'a &lt; b &amp;&amp; c &gt; "d"',
    },
    {
      name: "placeholder holds a place for a later insert",
      batches: [
        [
          ["tx", 2, "a"],
          ["ph", 3],
          ["tx", 4, "c"],
          ["in", 1, 2, 0],
          ["in", 1, 3, 0],
          ["in", 1, 4, 0],
        ],
        [
          ["el", 5, "b", ""],
          ["in", 1, 5, 3],
        ],
      ],
      expected: "a<b></b><!---->c",
    },
    {
      name: "in moves within a parent and across parents",
      batches: [
        [
          ["el", 2, "ul", ""],
          ["el", 3, "ol", ""],
          ["el", 4, "li", ""],
          ["el", 5, "li", ""],
          ["el", 6, "li", ""],
          ["at", 4, "id", "a"],
          ["at", 5, "id", "b"],
          ["at", 6, "id", "c"],
          ["in", 2, 4, 0],
          ["in", 2, 5, 0],
          ["in", 2, 6, 0],
          ["in", 1, 2, 0],
          ["in", 1, 3, 0],
        ],
        [
          ["in", 2, 6, 4],
          ["in", 3, 4, 0],
        ],
      ],
      expected: '<ul><li id="c"></li><li id="b"></li></ul><ol><li id="a"></li></ol>',
    },
    {
      name: "rm takes the subtree away",
      batches: [
        [
          ["el", 2, "section", ""],
          ["el", 3, "span", ""],
          ["tx", 4, "x"],
          ["tx", 5, "kept"],
          ["in", 3, 4, 0],
          ["in", 2, 3, 0],
          ["in", 1, 2, 0],
          ["in", 1, 5, 0],
        ],
        [["rm", 2]],
      ],
      expected: "kept",
    },
    {
      name: "controls carry their value and checked state",
      batches: [
        [
          ["el", 2, "input", ""],
          ["at", 2, "type", "checkbox"],
          ["pc", 2, true],
          ["el", 3, "input", ""],
          ["pv", 3, "value", 'say "hi" & <go>'],
          ["el", 4, "textarea", ""],
          ["pv", 4, "value", "two\nlines"],
          ["el", 5, "select", ""],
          ["el", 6, "option", ""],
          ["at", 6, "value", "a"],
          ["el", 7, "option", ""],
          ["at", 7, "value", "b"],
          ["in", 5, 6, 0],
          ["in", 5, 7, 0],
          ["pv", 5, "value", "b"],
          ["in", 1, 2, 0],
          ["in", 1, 3, 0],
          ["in", 1, 4, 0],
          ["in", 1, 5, 0],
        ],
      ],
      expected:
        '<input type="checkbox" .value="on" .checked="true"></input>' +
        '<input .value="say &quot;hi&quot; &amp; &lt;go>" .checked="false"></input>' +
        '<textarea .value="two\nlines"></textarea>' +
        '<select .value="b"><option value="a"></option><option value="b"></option></select>',
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      for (const batch of c.batches) page.apply(batch);
      assert.equal(html(), c.expected);
      assert.deepEqual(page.errors, []);
    });
  }

  it("creates svg elements in the svg namespace with case kept in tags and attribute names", () => {
    page.apply([
      ["el", 2, "svg", "svg"],
      ["at", 2, "viewBox", "0 0 4 4"],
      ["el", 3, "linearGradient", "svg"],
      ["at", 3, "gradientUnits", "userSpaceOnUse"],
      ["el", 4, "use", "svg"],
      ["at", 4, "xlink:href", "#g"],
      ["el", 5, "div", ""],
      ["in", 2, 3, 0],
      ["in", 2, 4, 0],
      ["in", 1, 2, 0],
      ["in", 1, 5, 0],
    ]);
    const svg = page.root.firstChild;
    const [gradient, use] = svg.childNodes;
    assert.equal(svg.namespaceURI, SVG_NS);
    assert.equal(gradient.namespaceURI, SVG_NS);
    assert.equal(gradient.localName, "linearGradient");
    assert.equal(svg.attributes[0].name, "viewBox");
    assert.equal(svg.getAttribute("viewBox"), "0 0 4 4");
    assert.equal(gradient.getAttribute("gradientUnits"), "userSpaceOnUse");
    assert.equal(use.getAttributeNS(XLINK_NS, "href"), "#g");
    assert.equal(page.root.lastChild.namespaceURI, HTML_NS);
    assert.equal(
      html(),
      '<svg viewBox="0 0 4 4"><linearGradient gradientUnits="userSpaceOnUse"></linearGradient>' +
        '<use xlink:href="#g"></use></svg><div></div>',
    );
    page.apply([["ra", 4, "xlink:href"]]);
    assert.equal(use.attributes.length, 0);
  });

  it("forgets the ids of a removed subtree, and only those", () => {
    page.apply([
      ["el", 2, "div", ""],
      ["el", 3, "span", ""],
      ["tx", 4, "inner"],
      ["el", 5, "p", ""],
      ["in", 3, 4, 0],
      ["in", 2, 3, 0],
      ["in", 1, 2, 0],
      ["in", 1, 5, 0],
    ]);
    page.apply([["rm", 2]]);
    assert.deepEqual(page.errors, []);
    page.apply([
      ["at", 2, "class", "x"],
      ["at", 3, "class", "x"],
      ["st", 4, "again"],
      ["in", 1, 3, 0],
      ["at", 5, "class", "still-known"],
    ]);
    assert.equal(html(), '<p class="still-known"></p>');
    assert.equal(page.errors.length, 1);
  });

  it("keeps its hands off what page scripts put into a managed node", () => {
    page.apply([
      ["el", 2, "svg", "svg"],
      ["in", 1, 2, 0],
    ]);
    const svg = page.root.firstChild;
    const drawn = page.document.createElementNS(SVG_NS, "g");
    drawn.appendChild(page.document.createElementNS(SVG_NS, "circle"));
    svg.appendChild(drawn);

    page.apply([
      ["el", 3, "title", "svg"],
      ["in", 2, 3, 0],
      ["at", 2, "width", "10"],
    ]);
    assert.equal(html(), '<svg width="10"><g><circle></circle></g><title></title></svg>');

    // Events from the drawn nodes count as the managed svg's.
    drawn.firstChild.dispatchEvent(new page.window.MouseEvent("click", { bubbles: true }));
    assert.deepEqual(page.take(), [event(2, "click")]);

    page.apply([["rm", 2]]);
    assert.equal(html(), "");
    assert.deepEqual(page.errors, []);
  });

  it("skips bad edits, applies the rest of the batch and logs once per batch without the texts", () => {
    page.apply([
      ["el", 2, "div", ""],
      ["tx", 3, "t"],
      ["in", 1, 2, 0],
      ["at", 99, "title", "secret-value"], // unknown id
      ["in", 99, 3, 0], // unknown parent
      ["in", 1, 98, 0], // unknown child
      ["in", 1, 3, 97], // unknown before
      ["st", 97, "secret-value"],
      ["rm", 96],
      ["zz", 2], // unknown op
      ["at", 2, "title"], // too short
      ["el", 2, "span", ""], // id in use
      ["el", 4, "span", "math"], // unknown namespace
      ["in", 3, 2, 0], // a text cannot hold children
      ["in", 2, 2, 0], // into itself
      ["pv", 2, "value", "secret-value"], // a div has no value
      ["pv", 2, "innerHTML", "<b>x</b>"], // only the value property
      ["pc", 2, true],
      ["st", 2, "text"], // not a text node
      ["at", 2, "bad name", "x"], // invalid attribute name
      ["rm", 1], // the root stays
      ["in", 2, 1, 0],
      "not an op",
      null,
      ["at", 2, "class", "applied"],
      ["in", 2, 3, 0],
    ]);
    assert.equal(html(), '<div class="applied">t</div>');
    assert.equal(page.errors.length, 1);
    assert.match(page.errors[0], /skipped 21 of 26 edits/);
    assert.match(page.errors[0], /at 99/);
    assert.doesNotMatch(page.errors[0], /secret/);
    assert.equal(page.root.parentNode, page.document.body);

    page.apply([["at", 95, "title", "x"]]);
    assert.equal(page.errors.length, 2);
    page.apply({ not: "a batch" });
    assert.equal(page.errors.length, 3);
    assert.deepEqual(page.jsdomErrors, []);
  });
});

describe("controlled values", () => {
  beforeEach(openPage);
  afterEach(closePage);

  // Counts writes to an element's value property, passing them on.
  const spyValue = (el) => {
    const proto = Object.getPrototypeOf(el);
    const { get, set } = Object.getOwnPropertyDescriptor(proto, "value");
    const writes = [];
    Object.defineProperty(el, "value", {
      configurable: true,
      get() {
        return get.call(el);
      },
      set(v) {
        writes.push(v);
        set.call(el, v);
      },
    });
    return writes;
  };

  it("leaves an equal value alone, so the caret stays", () => {
    page.apply([
      ["el", 2, "input", ""],
      ["in", 1, 2, 0],
    ]);
    const input = page.root.firstChild;
    input.value = "hello";
    input.setSelectionRange(2, 2);
    const writes = spyValue(input);

    // The program echoes what the user typed: nothing to write.
    page.apply([["pv", 2, "value", "hello"]]);
    assert.deepEqual(writes, []);
    assert.equal(input.selectionStart, 2);
    assert.equal(input.selectionEnd, 2);

    // It compares with the page's value, not with what it sent before.
    input.value = "hello!";
    writes.length = 0;
    page.apply([["pv", 2, "value", "hello"]]);
    assert.deepEqual(writes, ["hello"]);
    assert.equal(input.value, "hello");
  });

  it("writes checked both ways", () => {
    page.apply([
      ["el", 2, "input", ""],
      ["at", 2, "type", "checkbox"],
      ["in", 1, 2, 0],
      ["pc", 2, true],
    ]);
    const box = page.root.firstChild;
    assert.equal(box.checked, true);
    page.apply([["pc", 2, false]]);
    assert.equal(box.checked, false);
    assert.equal(box.hasAttribute("checked"), false);
  });
});

describe("events", () => {
  const dispatch = (target, make) => target.dispatchEvent(make(page.window));
  const click = (w) => new w.MouseEvent("click", { bubbles: true, cancelable: true });

  beforeEach(() => {
    openPage();
    page.apply([
      ["el", 2, "div", ""],
      ["el", 3, "button", ""],
      ["tx", 4, "Go"],
      ["el", 5, "input", ""],
      ["el", 6, "input", ""],
      ["at", 6, "type", "checkbox"],
      ["el", 7, "select", ""],
      ["el", 8, "option", ""],
      ["tx", 9, "one"],
      ["el", 10, "option", ""],
      ["tx", 11, "two"],
      ["el", 12, "textarea", ""],
      ["in", 3, 4, 0],
      ["in", 8, 9, 0],
      ["in", 10, 11, 0],
      ["in", 7, 8, 0],
      ["in", 7, 10, 0],
      ["in", 2, 3, 0],
      ["in", 2, 5, 0],
      ["in", 2, 6, 0],
      ["in", 2, 7, 0],
      ["in", 2, 12, 0],
      ["in", 1, 2, 0],
    ]);
  });
  afterEach(closePage);
  const nodeOf = (...path) => path.reduce((n, i) => n.childNodes[i], page.root);

  it("reports a click on the nearest created ancestor", () => {
    const button = nodeOf(0, 0);
    const label = page.document.createElement("b"); // put there by a page script
    button.appendChild(label);
    dispatch(label, click);
    dispatch(button, click);
    dispatch(nodeOf(0), click);
    assert.deepEqual(page.take(), [event(3, "click"), event(3, "click"), event(2, "click")]);
  });

  it("reports nothing for events outside the created nodes", () => {
    dispatch(page.root, click);
    dispatch(page.document.body, click);
    const outside = page.document.createElement("span");
    page.document.body.appendChild(outside);
    dispatch(outside, click);
    dispatch(outside, (w) => new w.KeyboardEvent("keydown", { key: "a", bubbles: true }));
    assert.deepEqual(page.take(), []);
  });

  it("carries the values of text fields and selects", () => {
    const input = nodeOf(0, 1);
    input.value = "ab\"c";
    dispatch(input, (w) => new w.InputEvent("input", { bubbles: true }));
    const area = nodeOf(0, 4);
    area.value = "x\ny";
    dispatch(area, (w) => new w.InputEvent("input", { bubbles: true }));
    const select = nodeOf(0, 3);
    select.selectedIndex = 1;
    dispatch(select, (w) => new w.Event("change", { bubbles: true }));
    assert.deepEqual(page.take(), [
      event(5, "input", { value: 'ab"c' }),
      event(12, "input", { value: "x\ny" }),
      event(7, "change", { value: "two" }),
    ]);
  });

  it("carries the checked state of a clicked checkbox", () => {
    const box = nodeOf(0, 2);
    box.click();
    const messages = page.take();
    assert.deepEqual(messages.find((m) => m.type === "change"), event(6, "change", { value: "on", checked: true }));
    assert.deepEqual(messages[0], event(6, "click", { value: "on", checked: true }));
    box.click();
    assert.deepEqual(page.take().find((m) => m.type === "change"), event(6, "change", { value: "on" }));
  });

  it("carries the key of key events only", () => {
    const input = nodeOf(0, 1);
    input.value = "query";
    dispatch(input, (w) => new w.KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    dispatch(input, (w) => new w.KeyboardEvent("keypress", { key: "é", bubbles: true }));
    dispatch(nodeOf(0, 0), (w) => new w.KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    assert.deepEqual(page.take(), [
      event(5, "keydown", { value: "query", key: "Enter" }),
      event(5, "keypress", { value: "query", key: "é" }),
      event(3, "keydown", { key: "Escape" }),
    ]);
  });

  it("sees events that a page script stops", () => {
    const button = nodeOf(0, 0);
    button.addEventListener("click", (e) => e.stopPropagation());
    dispatch(button, click);
    assert.deepEqual(page.take(), [event(3, "click")]);
  });

  it("prevents every submit and reports the created form's", () => {
    page.apply([
      ["el", 20, "form", ""],
      ["el", 21, "button", ""],
      ["at", 21, "type", "submit"],
      ["in", 20, 21, 0],
      ["in", 1, 20, 0],
    ]);
    const form = page.root.lastChild;
    form.firstChild.click();
    assert.deepEqual(page.take(), [event(21, "click"), event(20, "submit")]);

    const outside = page.document.createElement("form");
    page.document.body.appendChild(outside);
    const allowed = outside.dispatchEvent(new page.window.Event("submit", { bubbles: true, cancelable: true }));
    assert.equal(allowed, false);
    assert.deepEqual(page.take(), []);
    assert.deepEqual(page.jsdomErrors, []);
  });

  it("never follows a link and reports its resolved address after the click", () => {
    page.apply([
      ["el", 30, "a", ""],
      ["at", 30, "href", "../runs?id=a b&x=1#top"],
      ["el", 31, "span", ""],
      ["tx", 32, "Open"],
      ["in", 31, 32, 0],
      ["in", 30, 31, 0],
      ["in", 1, 30, 0],
    ]);
    const link = page.root.lastChild;
    const allowed = dispatch(link.firstChild, click);
    assert.equal(allowed, false);
    assert.deepEqual(page.take(), [event(31, "click"), { link: "https://zolm.invalid/runs?id=a%20b&x=1#top" }]);

    // A link a page script drew, in HTML or in svg, is not followed either.
    const drawn = page.document.createElement("a");
    drawn.href = "https://portal.example/resource";
    page.document.body.appendChild(drawn);
    const svgLink = page.document.createElementNS(SVG_NS, "a");
    svgLink.setAttribute("href", "https://portal.example/svg");
    const shape = page.document.createElementNS(SVG_NS, "rect");
    svgLink.appendChild(shape);
    page.document.body.appendChild(svgLink);
    assert.equal(dispatch(drawn, click), false);
    assert.equal(dispatch(shape, click), false);
    assert.deepEqual(page.take(), [{ link: "https://portal.example/resource" }, { link: "https://portal.example/svg" }]);

    // A middle click is refused without a message; an anchor without href is no link.
    assert.equal(dispatch(link, (w) => new w.MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 })), false);
    page.apply([["ra", 30, "href"]]);
    assert.equal(dispatch(link, click), true);
    assert.deepEqual(page.take(), [event(30, "click")]);
    assert.deepEqual(page.jsdomErrors, []);
  });

  it("sends through a replaced send", () => {
    const texts = [];
    page.window.__zolm.send = (text) => texts.push(text);
    dispatch(nodeOf(0, 0), click);
    assert.deepEqual(texts, ['{"node":3,"type":"click","value":"","checked":false,"key":""}']);
    assert.deepEqual(page.sent, []);
  });
});

describe("start", () => {
  it("says it is ready once, through the WebKit message handler", () => {
    const fresh = loadPage();
    try {
      assert.deepEqual(fresh.sent, ['{"ready":true}']);
      assert.deepEqual(fresh.errors, []);
      assert.equal(typeof fresh.window.__zolm.apply, "function");
    } finally {
      fresh.close();
    }
  });

  it("starts without a message handler, saying so once", () => {
    const bare = loadPage({ webkit: false });
    try {
      bare.apply([
        ["el", 2, "button", ""],
        ["in", 1, 2, 0],
      ]);
      bare.root.firstChild.click();
      bare.root.firstChild.click();
      assert.equal(serializeChildren(bare.root), "<button></button>");
      assert.equal(bare.errors.length, 1);
      assert.match(bare.errors[0], /no message handler/);
    } finally {
      bare.close();
    }
  });

  it("holds no closing script tag, since the page inlines it", () => {
    assert.doesNotMatch(runtimeSource, /<\/script/i);
  });
});
