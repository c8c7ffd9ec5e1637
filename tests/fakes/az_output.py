"""Prints a JSON answer (standard input) the way the Azure command-line tool prints a command's
result: its --query applied with the JMESPath library the tool itself uses, then its --output
format. Run by the fake az:

    az_output.py QUERY FORMAT      (QUERY may be empty: no query; FORMAT json, tsv or none)

A query result of null prints nothing in every format. "json": two-space indent, keys sorted,
raw UTF-8. "tsv": one line per list item (a lone value is a list of one); an object's values in
key order, or in the query's order for an object the query built; a nested list prints its
length, a nested object nothing; a lone true/false prints in lower case, one inside a row as
"True"/"False" and a null inside a row as "None". A query that does not parse ends with exit code 2,
one that fails on the answer (a function given the wrong type) with exit code 1, each with its
message."""
import collections
import io
import json
import sys

import jmespath
import jmespath.exceptions


def tsv_value(value):
    if isinstance(value, list):
        return str(len(value))
    if isinstance(value, dict):
        return ""
    return value if isinstance(value, str) else str(value)


def tsv_row(item):
    if isinstance(item, collections.OrderedDict):
        return "\t".join(tsv_value(v) for v in item.values())
    if isinstance(item, dict):
        return "\t".join(tsv_value(v) for _, v in sorted(item.items()))
    if isinstance(item, list):
        return "\t".join(tsv_value(v) for v in item)
    if isinstance(item, bool):
        return str(item).lower()
    return tsv_value(item)


def formatted(result, output):
    if output == "tsv":
        rows = result if isinstance(result, list) else [result]
        out = io.StringIO()
        for row in rows:
            out.write(tsv_row(row) + "\n")
        return out.getvalue()
    if output == "none":
        return ""
    return json.dumps(result, ensure_ascii=False, indent=2, sort_keys=True,
                      separators=(",", ": ")) + "\n"


def main():
    query, output = sys.argv[1], sys.argv[2]
    result = json.loads(sys.stdin.read())
    if query:
        try:
            compiled = jmespath.compile(query)
        except jmespath.exceptions.ParseError as error:
            sys.stderr.write(f"argument --query: invalid jmespath_type value: {query!r}\n{error}\n")
            return 2
        try:
            result = compiled.search(result, jmespath.Options(collections.OrderedDict))
        except jmespath.exceptions.JMESPathError as error:
            sys.stderr.write(f"ERROR: {error}\n")
            return 1
    if result is not None:
        sys.stdout.write(formatted(result, output))
    return 0


if __name__ == "__main__":
    sys.exit(main())
