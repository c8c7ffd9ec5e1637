// Replays recorded edit batches on a fresh page and compares the page's text form with the one
// the program's in-memory DOM produced for the same batches. The program's tests write such
// recordings into the folder named by ZOLM_PAGE_FIXTURES; the folder beside this file holds
// recordings made by hand.
import { strict as assert } from "node:assert";
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, it } from "node:test";

import { loadPage } from "./page.mjs";
import { serializeChildren } from "./serialize.mjs";

const readFixtures = (folder) =>
  readdirSync(folder)
    .filter((f) => f.endsWith(".json"))
    .sort()
    .map((f) => {
      const fixture = JSON.parse(readFileSync(join(folder, f), "utf8"));
      assert.equal(typeof fixture.name, "string", `${f}: "name" must be a text`);
      assert.ok(Array.isArray(fixture.batches), `${f}: "batches" must be an array`);
      assert.equal(typeof fixture.expected, "string", `${f}: "expected" must be a text`);
      return { file: f, ...fixture };
    });

const replay = (fixture) => {
  const page = loadPage();
  try {
    for (const batch of fixture.batches) page.apply(batch);
    assert.equal(serializeChildren(page.root), fixture.expected);
    // An edit the page had to skip is a fault on the program's side, even when the text matches.
    assert.deepEqual(page.errors, [], "the page skipped edits");
  } finally {
    page.close();
  }
};

const suite = (title, folder) =>
  describe(title, () => {
    const fixtures = readFixtures(folder);
    it("has recordings", () => assert.notEqual(fixtures.length, 0, `no *.json in ${folder}`));
    for (const fixture of fixtures) it(`${fixture.name} (${fixture.file})`, () => replay(fixture));
  });

suite("hand-made recordings", fileURLToPath(new URL("./fixtures/", import.meta.url)));

const recorded = process.env.ZOLM_PAGE_FIXTURES;
if (!recorded) {
  describe("the program's recordings", () => {
    it("replays them", { skip: "ZOLM_PAGE_FIXTURES is not set: run through CTest to replay the program's recordings" }, () => {});
  });
} else if (!existsSync(recorded) || !statSync(recorded).isDirectory()) {
  describe("the program's recordings", () => {
    it("has its folder", () => assert.fail(`ZOLM_PAGE_FIXTURES names no folder: ${recorded}`));
  });
} else {
  suite(`the program's recordings in ${recorded}`, recorded);
}
