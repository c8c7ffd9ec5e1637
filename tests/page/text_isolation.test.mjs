// Text from outside (names, message bodies, error texts) may hold direction controls such as a
// right-to-left override. The style sheet makes every inline element an island of its own, so such
// a text reorders nothing beside it; no later rule of the sheet takes that back.
import { strict as assert } from "node:assert";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { JSDOM } from "jsdom";

const css = readFileSync(join(process.env.ZOLM_PAGE_FIXTURES, "assets", "style.css"), "utf8");
const RLO = "\u202e";

// Rows as the views draw them, each with an outside text that carries the override.
const rows = `
  <div class="chain-item"><div class="chain-header">
    <span class="chain-name" id="chain">orders${RLO}-intake</span><span class="chain-badge">3 steps</span>
  </div></div>
  <div class="sb-dl-row">
    <span class="sb-dl-idx">#1</span><span class="sb-dl-reason" id="reason">${RLO}MaxDeliveryCount</span>
    <span class="sb-dl-when">2m ago</span>
  </div>
  <div class="sb-dl-body-header"><span class="sb-dl-mid" id="mid">MessageId: ${RLO}abc</span></div>
  <div class="step-row"><span class="col col-name"><span class="step-name" id="step">▶ ship${RLO}ping</span></span></div>
  <table class="data-table home-table"><tr><td class="name-cell"><div class="home-wf-cell">
    <span class="home-wf-name" id="workflow">pay${RLO}ments</span><span class="home-wf-chain" id="wfchain">billing</span>
  </div></td></tr></table>
  <div class="unlinked-banner-row"><span class="unlinked-banner-name" id="unlinked">idle${RLO}</span></div>
  <div class="activity-row"><span class="activity-target" id="target">queue:${RLO}orders</span></div>
  <p class="modal-body">Queue: <code id="code">orders${RLO}</code></p>
  <span class="eg-topic-name" id="topic">topic${RLO}</span>
`;

describe("outside text in the page", () => {
  it("is isolated wherever an inline element shows it, in both themes", () => {
    for (const theme of ["", "light"]) {
      const dom = new JSDOM(`<!doctype html><html><head><style>${css}</style></head>` +
        `<body class="${theme}">${rows}</body></html>`);
      const { document } = dom.window;
      const islands = [...document.querySelectorAll("[id]")];
      assert.ok(islands.length >= 10);
      for (const element of islands) {
        assert.equal(dom.window.getComputedStyle(element).unicodeBidi, "isolate",
          `#${element.id} (${element.className || element.tagName}) in theme "${theme || "dark"}"`);
      }
    }
  });
});
