#!/usr/bin/env python3
"""Tells which generated app setting values hold a secret, each value read by the real reader of
its form (json, xml.etree.ElementTree, PyYAML, shlex, urllib.parse, configparser, base64, uuid,
and for the few forms Python has no reader of, a pattern of the form), not by the secret rule it
is held against.

Reads from standard input a JSON list of {"reader": ..., "name": ..., "value": ...}, the name being
the setting's, and writes a JSON list as long: "secret", "plain", or "unreadable: why" for a value
that does not read as its form, which is a fault of whatever generated it.
"""

import base64
import configparser
import json
import re
import shlex
import sys
import uuid
import xml.etree.ElementTree as ElementTree
from pathlib import PurePosixPath
from urllib.parse import parse_qsl, unquote, urlsplit

import yaml

# A name says it holds a secret when, lower-cased and with all but its letters and digits taken
# out, it holds one of these ("DB_PASSWORD", "clientSecret", "api-key", "SmtpCreds").
SECRET_WORDS = ("password", "passwd", "pwd", "secret", "token", "key", "credential", "creds")

# Values that only switch something on or off.
FLAGS = ("true", "false", "yes", "no")

# The fields that name the value of a name/value pair: {"name": "DB_PASSWORD", "value": "..."},
# <add key="DbPassword" value="..."/>.
PAIR_NAMES = ("name", "key")


def says_secret(name):
    squeezed = re.sub(r"[^a-z0-9]", "", str(name).lower())
    return any(word in squeezed for word in SECRET_WORDS)


# Plain names parted by single blanks, as a setting, a label, a ticket or a region is named: each a
# letter, then words of letters alone or of digits alone parted by "-", "_", ".", ":" or "/"
# ("region", "OPS-1234", "orders-01", "West Europe").
PLAIN_NAMES = re.compile(
    r"[A-Za-z]+(?:[-_.:/](?:[A-Za-z]+|[0-9]+))*(?: [A-Za-z]+(?:[-_.:/](?:[A-Za-z]+|[0-9]+))*)*"
)


def is_plain_value(value):
    """A value that reads as a name, not as a key: plain names of 64 characters at most that say
    nothing of a secret themselves ("SuperSecretKeyForJwtAuthentication" is a key made of words).
    Under a "key" field without a "value" field beside it such a value names something."""
    text = str(value).strip()
    return len(text) <= 64 and PLAIN_NAMES.fullmatch(text) is not None and not says_secret(text)


def holds_value(value):
    """A number, or a string that is neither blank nor a flag. YAML reads some flags as booleans
    and JSON writes them so: a boolean holds none."""
    if isinstance(value, bool) or value is None:
        return False
    if isinstance(value, (int, float)):
        return True
    return isinstance(value, str) and value.strip() != "" and value.strip().lower() not in FLAGS


def is_token(text):
    """Whether a run of letters and digits in the text (parted by anything else) is a token: 20 or
    more of them with a capital, a small letter and a digit, or 32 or more hexadecimal digits."""
    for run in re.findall(r"[A-Za-z0-9]+", text):
        if len(run) >= 20 and all(re.search(kind, run) for kind in ("[A-Z]", "[a-z]", "[0-9]")):
            return True
        if len(run) >= 32 and re.fullmatch(r"[0-9A-Fa-f]+", run):
            return True
    return False


def fields_hold_secret(fields):
    """The fields of one element, object, mapping, section or query: one whose name says secret
    holds a value, or, beside a "value" field, a "name" or "key" field names a secret and the
    "value" holds one. Beside a "value" field, "name" and "key" are the pair's name, not a key;
    without one, a "key" field that holds a plain value (`is_plain_value`) holds no key. A
    "secureValue" field, as a container app keeps a secret, holds one whatever the name."""
    by_name = {str(name).lower(): value for name, value in fields.items()}
    if holds_value(by_name.get("securevalue")):
        return True
    if "value" in by_name:
        pair_names = [by_name[name] for name in PAIR_NAMES if name in by_name]
        if any(says_secret(name) for name in pair_names) and holds_value(by_name["value"]):
            return True
        by_name = {n: v for n, v in by_name.items() if n not in PAIR_NAMES + ("value",)}
    return any(
        says_secret(name) and holds_value(value) and not (name == "key" and is_plain_value(value))
        for name, value in by_name.items()
    )


def tree_holds_secret(node):
    """A JSON or YAML document: the plain members of each object or mapping are its fields."""
    if isinstance(node, dict):
        fields = {k: v for k, v in node.items() if not isinstance(v, (dict, list))}
        return fields_hold_secret(fields) or any(tree_holds_secret(v) for v in node.values())
    if isinstance(node, list):
        return any(tree_holds_secret(item) for item in node)
    return False


def document(node):
    if not isinstance(node, (dict, list)):
        raise ValueError("not an object or a list")
    return node


def read_json(value, _name):
    return tree_holds_secret(document(json.loads(value)))


def read_yaml(value, _name):
    return tree_holds_secret(document(yaml.safe_load(value)))


def read_xml(value, _name):
    """An element's fields are its attributes and the text of its children that have none; an
    element without children that a "name" or "key" attribute names holds its text as its
    "value" (<entry key="db.password">...</entry>)."""
    root = ElementTree.fromstring(value)

    def fields(element):
        found = dict(element.attrib)
        found.update((child.tag, child.text) for child in element if len(child) == 0)
        if len(element) == 0 and any(name.lower() in PAIR_NAMES for name in element.attrib):
            found.setdefault("value", element.text)
        return found

    root_alone = {root.tag: root.text} if len(root) == 0 else {}
    return fields_hold_secret(root_alone) or any(fields_hold_secret(fields(e)) for e in root.iter())


def read_command_line(value, _name):
    """The words as a POSIX shell splits them, the first a program: an option whose name says
    secret holds a value after "=", or in the next word when that is not another option."""
    words = shlex.split(value)
    if not words or words[0].startswith("-"):
        raise ValueError("no program")
    for at, word in enumerate(words[1:], start=1):
        if not word.startswith("-"):
            continue
        option, equals, given = word.lstrip("-").partition("=")
        if not equals:
            following = words[at + 1] if at + 1 < len(words) else None
            given = following if following is not None and not following.startswith("-") else None
        if says_secret(option) and holds_value(given):
            return True
    return False


def read_url(value, _name):
    """An address with a scheme and a host: a password in its user information, a user that is a
    token, a path segment that is one, or a query parameter whose name says secret."""
    parts = urlsplit(value)
    if not parts.scheme or not parts.hostname:
        raise ValueError("no scheme or no host")
    parts.port  # raises for a port that is not a number
    if parts.password:
        return True
    if parts.username and is_token(unquote(parts.username)):
        return True
    if any(is_token(unquote(segment)) for segment in parts.path.split("/")):
        return True
    query = parse_qsl(parts.query, keep_blank_values=True, strict_parsing=bool(parts.query))
    return fields_hold_secret(dict(query))


def read_encoded(value, name):
    """An address whose query parameters hold, percent-decoded as urllib.parse decodes them, a
    connection string (pairs parted by ";", one last) or an address with a query of its own."""
    query = urlsplit(value).query
    if not query:
        raise ValueError("no query")
    for _, given in parse_qsl(query, keep_blank_values=True, strict_parsing=True):
        if given.startswith("/"):
            inner = urlsplit(given).query
            if fields_hold_secret(dict(parse_qsl(inner, keep_blank_values=True,
                                                 strict_parsing=True))):
                return True
        elif read_pairs(given.removesuffix(";"), name):
            return True
    return False


def read_ini(value, _name):
    """Each section of a configuration file is one set of fields."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.read_string(value)
    if not parser.sections():
        raise ValueError("no section")
    return any(fields_hold_secret(dict(parser[section])) for section in parser.sections())


# An Oracle connect string, plain or after JDBC's thin driver: user/password@address, the password
# in double quotes when it holds more than letters, digits, "_", "$" and "#"; the address a host
# and port, "//" before it or not, then a service after "/" or a SID after ":".
ORACLE = re.compile(
    r'(?:jdbc:oracle:thin:)?(?P<user>\w+)/(?P<password>"[^"]*"|[\w$#]+)@'
    r"(?://)?[A-Za-z0-9.-]+:[0-9]+[/:][\w.]+"
)


def decoded(text):
    """The bytes of base64 or base64url text, padded or not; raises for any other text."""
    padded = text + "=" * (-len(text) % 4)
    return base64.b64decode(padded.translate(str.maketrans("-_", "+/")), validate=True)


def read_token(value, _name):
    """A key or a signed token: base64 or base64url that decodes into 24 bytes or more, or a JWT,
    three such parts parted by "." whose first decodes into a JSON object with an "alg"."""
    parts = value.split(".")
    if len(parts) == 3:
        if "alg" not in json.loads(decoded(parts[0])):
            raise ValueError("no JWT header")
        decoded(parts[1])
        decoded(parts[2])
        return True
    if len(decoded(value)) < 24:
        raise ValueError("shorter than a key")
    return True


def read_quoted_key(value, _name):
    """A key in one pair of quotes, read as a shell reads the word: hex digits or base64 that
    decode into 16 bytes or more."""
    if len(value) < 2 or value[0] not in "\"'" or value[-1] != value[0]:
        raise ValueError("not in one pair of quotes")
    (key,) = shlex.split(value)
    raw = bytes.fromhex(key) if re.fullmatch(r"[0-9A-Fa-f]+", key) else decoded(key)
    if len(raw) < 16:
        raise ValueError("shorter than a key")
    return True


def read_pairs(value, _name):
    """A connection string: pairs "name=value" parted by ";", the white space around each name and
    value taken off as Python's str.strip takes it (Unicode's spaces too)."""
    fields = {}
    for part in value.split(";"):
        name, equals, given = part.partition("=")
        if not equals or not name.strip():
            raise ValueError("not name=value")
        fields[name.strip()] = given.strip()
    return fields_hold_secret(fields)


def read_resource_id(value, _name):
    """An Azure resource ID: "/subscriptions/" and a GUID, "/resourceGroups/" and a group,
    "/providers/" and a namespace, then types and names in pairs, the names as Azure allows them
    (letters, digits, "_", "-", ".", "(" and ")"). It names resources and holds nothing else."""
    match = re.fullmatch(r"/subscriptions/([^/]+)/resourceGroups/([^/]+)/providers/"
                         r"([A-Za-z]+(?:\.[A-Za-z]+)+)/(.+)", value)
    if not match:
        raise ValueError("not a resource ID")
    uuid.UUID(match[1])
    types_and_names = match[4].split("/")
    if len(types_and_names) % 2 or not all(
        re.fullmatch(r"[\w().-]+", name) for name in [match[2]] + types_and_names
    ):
        raise ValueError("not types and names in pairs")
    return False


def read_oracle(value, _name):
    match = ORACLE.fullmatch(value)
    if not match:
        raise ValueError("not user/password@host:port/service")
    return holds_value(match["password"].strip('"'))


def read_armour(value, _name):
    """An armoured key or certificate: its BEGIN and END lines, header lines and a blank line
    after them (a PGP block's), and a body that decodes as base64. What it holds is a secret when
    its label says it is a private key."""
    lines = value.splitlines()
    begin = re.fullmatch(r"-----BEGIN ([A-Z0-9 ]+)-----", lines[0])
    if not begin or lines[-1] != f"-----END {begin[1]}-----":
        raise ValueError("no matching BEGIN and END lines")
    body = lines[1:-1]
    while body and re.fullmatch(r"[A-Za-z-]+: .*", body[0]):
        body.pop(0)
    if body and body[0] == "":
        body.pop(0)
    base64.b64decode("".join(body), validate=True)
    return "PRIVATE KEY" in begin[1]


def read_credentials(value, name):
    """user:password under a setting whose name says it holds credentials."""
    user, colon, password = value.partition(":")
    if not colon or not user:
        raise ValueError("not user:password")
    return says_secret(name) and holds_value(password)


def read_host(value, _name):
    """A DNS name: labels of letters, digits and "-" parted by "."; it names a place only."""
    labels = value.encode("idna").decode("ascii").split(".")  # refuses empty or long labels
    if len(labels) < 2 or not all(re.fullmatch(r"[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?", label)
                                  for label in labels):
        raise ValueError("not a host name")
    return False


def read_path(value, _name):
    """An absolute path, such as an Azure resource ID: a secret when one of its parts is a token."""
    path = PurePosixPath(value)
    if not path.is_absolute() or str(path) != value:
        raise ValueError("not an absolute path")
    return any(is_token(part) for part in path.parts)


def read_thumbprints(value, name):
    """The certificates an App Service app loads: thumbprints of 40 hexadecimal digits parted by
    ",", or "*". A thumbprint names a public certificate."""
    items = [item.strip() for item in value.split(",")]
    if name != "WEBSITE_LOAD_CERTIFICATES" or not all(
        item == "*" or re.fullmatch(r"[0-9A-Fa-f]{40}", item) for item in items
    ):
        raise ValueError("not thumbprints under WEBSITE_LOAD_CERTIFICATES")
    return False


def read_app_configuration(value, _name):
    """A reference to an App Configuration key: its parameters parted by ";", an https endpoint
    and a key among them. The value it stands for stays in the store."""
    match = re.fullmatch(r"@Microsoft\.AppConfiguration\((.*)\)", value)
    if not match:
        raise ValueError("not an App Configuration reference")
    parameters = dict(p.strip().partition("=")[::2] for p in match[1].split(";"))
    endpoint = urlsplit(parameters.get("Endpoint", ""))
    if endpoint.scheme != "https" or not endpoint.hostname or not parameters.get("Key"):
        raise ValueError("no https endpoint or no key")
    return False


def read_hyphenated(value, _name):
    """Words of small letters and digits joined by "-": a name."""
    if not re.fullmatch(r"[a-z0-9]+(-[a-z0-9]+)+", value):
        raise ValueError("not words joined by -")
    return False


READERS = {
    "json": read_json,
    "yaml": read_yaml,
    "xml": read_xml,
    "command line": read_command_line,
    "url": read_url,
    "ini": read_ini,
    "encoded": read_encoded,
    "oracle": read_oracle,
    "armour": read_armour,
    "credentials": read_credentials,
    "host": read_host,
    "path": read_path,
    "thumbprints": read_thumbprints,
    "app configuration": read_app_configuration,
    "hyphenated": read_hyphenated,
    "token": read_token,
    "quoted key": read_quoted_key,
    "pairs": read_pairs,
    "resource id": read_resource_id,
}


def verdict(case):
    try:
        return "secret" if READERS[case["reader"]](case["value"], case["name"]) else "plain"
    except Exception as error:  # a value its reader refuses: the generator's fault
        return f"unreadable: {type(error).__name__}: {error}"


if __name__ == "__main__":
    json.dump([verdict(case) for case in json.load(sys.stdin.buffer)], sys.stdout)
