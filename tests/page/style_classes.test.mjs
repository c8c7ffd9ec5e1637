// The style sheet as the program holds it (web/base.css and every sheet under src/, joined): that it
// reads as plain CSS, that it fetches nothing, and that it declares every variable and animation
// it uses. That each class the views render has a rule is checked by the test programs that render
// them (tests/support/style_rules_check.cpp).
import { strict as assert } from "node:assert";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";

const css = readFileSync(join(process.env.ZOLM_PAGE_FIXTURES, "assets", "style.css"), "utf8");

const KNOWN_AT_RULES = new Set(["media", "supports", "keyframes"]);

// A small reader of the CSS this sheet uses: style rules, @media/@supports groups and
// @keyframes, with comments and strings skipped. Nested style rules and statement at-rules
// (@import, @charset) are reported as errors, and so is every block left open or closed twice.
function readSheet(text) {
  const rules = []; // { prelude, decls: [{ prop, value }], context: [group preludes] }
  const keyframes = [];
  const errors = [];
  const stack = []; // { kind: "group" | "keyframes" | "rule" | "keyframe", prelude, decls }
  let buf = "";
  let line = 1;

  const top = () => stack[stack.length - 1];
  const declaration = (raw) => {
    const frame = top();
    const colon = raw.indexOf(":");
    const prop = colon < 0 ? "" : raw.slice(0, colon).trim();
    const value = colon < 0 ? "" : raw.slice(colon + 1).trim();
    if (!/^(--[a-z0-9-]+|-webkit-[a-z-]+|[a-z][a-z-]*)$/.test(prop) || value === "") {
      errors.push(`line ${line}: not a declaration: ${raw}`);
      return;
    }
    const bare = value.replace(/"[^"]*"|'[^']*'/g, "");
    if (bare.split("(").length !== bare.split(")").length) {
      errors.push(`line ${line}: unbalanced parentheses in ${prop}`);
    }
    frame.decls.push({ prop, value });
  };

  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === "\n") line++;
    if (c === "/" && text[i + 1] === "*") {
      const end = text.indexOf("*/", i + 2);
      if (end < 0) {
        errors.push(`line ${line}: comment never closed`);
        break;
      }
      line += text.slice(i, end).split("\n").length - 1;
      i = end + 1;
      continue;
    }
    if (c === '"' || c === "'") {
      const end = text.indexOf(c, i + 1);
      const nl = text.indexOf("\n", i + 1);
      if (end < 0 || (nl >= 0 && nl < end)) {
        errors.push(`line ${line}: string never closed`);
        break;
      }
      buf += text.slice(i, end + 1);
      i = end;
      continue;
    }
    if (c === "{") {
      const prelude = buf.trim();
      buf = "";
      const parent = top();
      if (prelude === "") errors.push(`line ${line}: block without a prelude`);
      if (prelude.startsWith("@")) {
        const name = /^@([a-z-]+)/.exec(prelude)?.[1] ?? "";
        if (!KNOWN_AT_RULES.has(name)) errors.push(`line ${line}: unknown at-rule @${name}`);
        if (parent && parent.kind !== "group") errors.push(`line ${line}: @${name} inside a rule`);
        if (name === "keyframes") keyframes.push(prelude.slice("@keyframes".length).trim());
        stack.push({ kind: name === "keyframes" ? "keyframes" : "group", prelude, decls: [] });
      } else if (parent?.kind === "keyframes") {
        stack.push({ kind: "keyframe", prelude, decls: [] });
      } else {
        if (parent && parent.kind !== "group") errors.push(`line ${line}: nested rule ${prelude}`);
        const frame = { kind: "rule", prelude, decls: [] };
        rules.push({ prelude, decls: frame.decls, context: stack.map((f) => f.prelude) });
        stack.push(frame);
      }
      continue;
    }
    if (c === ";") {
      const raw = buf.trim();
      buf = "";
      const frame = top();
      if (frame && (frame.kind === "rule" || frame.kind === "keyframe")) {
        if (raw !== "") declaration(raw);
      } else if (raw !== "") {
        errors.push(`line ${line}: statement outside a rule: ${raw}`);
      }
      continue;
    }
    if (c === "}") {
      const raw = buf.trim();
      buf = "";
      const frame = stack.pop();
      if (!frame) {
        errors.push(`line ${line}: "}" without an open block`);
        continue;
      }
      if (raw !== "") {
        if (frame.kind === "rule" || frame.kind === "keyframe") {
          stack.push(frame);
          declaration(raw);
          stack.pop();
        } else {
          errors.push(`line ${line}: stray text in a block: ${raw}`);
        }
      }
      continue;
    }
    buf += c;
  }
  if (stack.length > 0) errors.push(`${stack.length} block(s) never closed: ${stack.map((f) => f.prelude).join(" / ")}`);
  if (buf.trim() !== "") errors.push(`stray text at the end: ${buf.trim()}`);
  return { rules, keyframes, errors };
}

const sheet = readSheet(css);
const declarations = sheet.rules.flatMap((r) => r.decls.map((d) => ({ ...d, prelude: r.prelude })));

describe("style sheet", () => {
  it("reads as plain CSS: closed blocks, known at-rules, well-formed declarations", () => {
    assert.deepEqual(sheet.errors, []);
    assert.ok(sheet.rules.length > 0);
    for (const rule of sheet.rules) assert.ok(rule.decls.length > 0, `empty rule ${rule.prelude}`);
  });

  it("fetches nothing", () => {
    for (const { prop, value } of declarations) {
      for (const [, target] of value.matchAll(/url\(\s*["']?([^"')]*)/g)) {
        assert.match(target, /^data:/, `${prop} loads ${target}`);
      }
    }
  });

  it("defines both themes and every variable and animation it uses", () => {
    const declared = (prelude) =>
      new Set(
        sheet.rules
          .filter((r) => r.prelude === prelude)
          .flatMap((r) => r.decls.filter((d) => d.prop.startsWith("--")).map((d) => d.prop)),
      );
    const dark = declared(":root");
    const light = declared("body.light");
    // The colours the views also name in their inline styles and the graph's palette.
    const colours = ["--bg0", "--bg1", "--bg2", "--bg3", "--border", "--border2", "--text1", "--text2", "--text3",
      "--green", "--green-bg", "--red", "--red-bg", "--blue", "--blue-bg", "--blue-dark", "--yellow", "--orange",
      "--purple", "--cyan"];
    for (const name of colours) {
      assert.ok(dark.has(name), `${name} missing from the dark theme`);
      assert.ok(light.has(name), `${name} missing from the light theme`);
    }
    // The fonts are declared once; the light theme overrides colours only.
    assert.ok(dark.has("--mono") && dark.has("--font-mono"));
    assert.deepEqual([...light].filter((name) => !dark.has(name)), []);

    const defined = new Set(declarations.filter((d) => d.prop.startsWith("--")).map((d) => d.prop));
    const undefinedVars = declarations.flatMap(({ value }) =>
      [...value.matchAll(/var\(\s*(--[a-zA-Z0-9-]+)\s*(,?)/g)]
        .filter(([, name, fallback]) => !defined.has(name) && fallback === "")
        .map(([, name]) => name),
    );
    assert.deepEqual(undefinedVars, []);

    const KEYWORDS = new Set(["infinite", "linear", "ease", "ease-in", "ease-out", "ease-in-out", "alternate",
      "reverse", "normal", "both", "forwards", "backwards", "none", "running", "paused"]);
    const animated = declarations
      .filter((d) => d.prop === "animation" || d.prop === "animation-name")
      .flatMap((d) => d.value.split(/[\s,]+/))
      .filter((token) => /^[a-z][a-z0-9-]*$/i.test(token) && !KEYWORDS.has(token));
    const unknown = animated.filter((name) => !sheet.keyframes.includes(name));
    assert.deepEqual(unknown, []);
  });
});
