// The text form of a page that the page tests and the program's in-memory test DOM both produce,
// so that a render can be compared across the two byte for byte.

const encoder = new TextEncoder();

// Ascending order of the names' UTF-8 bytes (not of UTF-16 units, not locale order).
const byBytes = (a, b) => {
  const x = encoder.encode(a.name);
  const y = encoder.encode(b.name);
  const n = Math.min(x.length, y.length);
  for (let i = 0; i < n; i += 1) if (x[i] !== y[i]) return x[i] - y[i];
  return x.length - y.length;
};

export const escapeAttribute = (s) => s.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");
export const escapeText = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

export function serializeNode(node) {
  switch (node.nodeType) {
    case 3: // text
      return escapeText(node.data);
    case 8: // comment: the runtime's placeholders
      return "<!---->";
    case 1: {
      const tag = node.localName;
      let out = `<${tag}`;
      for (const attr of [...node.attributes].sort(byBytes)) out += ` ${attr.name}="${escapeAttribute(attr.value)}"`;
      if (tag === "input" || tag === "textarea" || tag === "select") out += ` .value="${escapeAttribute(String(node.value))}"`;
      if (tag === "input") out += ` .checked="${node.checked ? "true" : "false"}"`;
      return `${out}>${serializeChildren(node)}</${tag}>`;
    }
    default:
      throw new Error(`no text form for node type ${node.nodeType}`);
  }
}

export function serializeChildren(node) {
  let out = "";
  for (let c = node.firstChild; c !== null; c = c.nextSibling) out += serializeNode(c);
  return out;
}
