#!/usr/bin/env python3
"""Writes a fake-az scenario for looking at the real program: a signed-in account, one saved
profile and a Logic App site of CHAINS chains (each an HTTP workflow sending to a queue read by a
second workflow, every third chain with a third step), with recent runs (some failed, one
running), queue counts with dead letters, and the look-ups the main screen makes at mount.

    demo_site.py OUT_DIR [CHAINS] [STEPS]

STEPS, when given, makes every chain a pipeline of that many workflows instead (an HTTP intake,
then one queue reader per step, every fourth chain started by a schedule), for the Graph tab.

OUT_DIR gets scenario.json and config/zolm-monitor/profiles.json (use OUT_DIR/config as
XDG_CONFIG_HOME). Used by tests/demo/run_demo.sh; not part of the test suite."""
import json
import os
import sys

SUB = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c"
RG = "rg-integration-prod"
APP = "la-orders-prod"
NS = "sb-orders-prod"
SITE = f"https://management.azure.com/subscriptions/{SUB}/resourceGroups/{RG}/providers/Microsoft.Web/sites/{APP}"
NAMES = ["orders", "invoices", "stock", "shipping", "returns", "payments", "customers", "pricing",
         "catalog", "loyalty", "refunds", "tickets"]


def answer(argv, out):
    return {"argv": argv, "stdout_json": out}


def reads(queue):
    return {f"When_messages_are_available_in_{queue}_(peek-lock)": {
        "type": "ServiceProvider",
        "inputs": {"parameters": {"queueName": queue},
                   "serviceProviderConfiguration": {"operationId": "peekLockQueueMessages"}}}}


def sends(queue):
    return {"Send_message": {
        "type": "ServiceProvider",
        "inputs": {"parameters": {"entityName": queue},
                   "serviceProviderConfiguration": {"operationId": "sendMessage"}}}}


def http():
    return {"manual": {"type": "Request", "kind": "Http"}}


def runs(workflow, seed, depth=20):
    out = []
    for i in range(depth):
        status = "Succeeded"
        if (i + seed) % 9 == 4:
            status = "Failed"
        if i == 0 and seed % 5 == 2:
            status = "Running"
        minute = 59 - i * 2
        start = f"2026-12-14T16:{minute:02d}:{(seed * 7 + i) % 60:02d}.1234567Z"
        end = f"2026-12-14T16:{minute:02d}:{min(59, (seed * 7 + i) % 60 + 3 + i % 4):02d}.7654321Z"
        props = {"status": status, "startTime": start,
                 "correlation": {"clientTrackingId": f"{seed:08d}-{i:04d}"},
                 "workflow": {"name": f"0858{seed:04d}{i:012d}"}}
        if status != "Running":
            props["endTime"] = end
        out.append({"id": f"/workflows/{workflow}/runs/0858{seed:04d}{i:012d}",
                    "name": f"0858{seed:04d}{i:012d}", "type": "workflows/runs",
                    "properties": props})
    return {"value": out}


def main():
    out_dir = sys.argv[1]
    chains = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    steps = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    workflows = []  # (name, trigger names, definition)
    queues = []
    for c in range(chains if steps else 0):
        base = NAMES[c % len(NAMES)] + ("" if c < len(NAMES) else f"-{c // len(NAMES)}")
        stages = [f"{base}-intake"] + [f"{base}-stage-{i}" for i in range(1, steps)]
        for i, name in enumerate(stages):
            inbox, outbox = f"{base}-q{i}", f"{base}-q{i + 1}"
            actions = sends(outbox) if i + 1 < len(stages) else {}
            if i > 0:
                triggers = reads(inbox)
            elif c % 4 == 3:
                triggers = {"Every_hour": {"type": "Recurrence",
                                           "recurrence": {"frequency": "Hour", "interval": 1}}}
            else:
                triggers = http()
            workflows.append((name, list(triggers), {"triggers": triggers, "actions": actions}))
            if i + 1 < len(stages):
                queues.append(outbox)
    for c in range(0 if steps else chains):
        base = NAMES[c % len(NAMES)] + ("" if c < len(NAMES) else f"-{c // len(NAMES)}")
        q1, q2 = f"{base}-in", f"{base}-done"
        workflows.append((f"{base}-intake", ["manual"],
                          {"triggers": http(), "actions": sends(q1)}))
        third = c % 3 == 0
        workflows.append((f"{base}-process", [next(iter(reads(q1)))],
                          {"triggers": reads(q1), "actions": sends(q2) if third else {}}))
        queues.append(q1)
        if third:
            workflows.append((f"{base}-archive", [next(iter(reads(q2)))],
                              {"triggers": reads(q2), "actions": {}}))
            queues.append(q2)

    rules = [
        answer(["account", "show", "--output", "json"],
               {"environmentName": "AzureCloud", "id": SUB, "isDefault": True,
                "name": "Contoso Integration Prod", "state": "Enabled",
                "tenantId": "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b",
                "user": {"name": "ops@contoso.com", "type": "user"}}),
        {"argv": ["account", "get-access-token", "--output", "none"], "stdout": ""},
        answer(["rest", "--method", "GET", "--url",
                SITE + "/hostruntime/runtime/webhooks/workflow/api/management/workflows?api-version=2024-04-01",
                "--output", "json"],
               {"value": [{"name": n, "triggers": {t: {} for t in ts}} for n, ts, _ in workflows]}),
        answer(["webapp", "config", "appsettings", "list", "--subscription", SUB,
                "--resource-group", RG, "--name", APP, "--output", "json"], []),
        {"argv": ["webapp", "show", "--subscription", SUB, "--resource-group", RG, "--name", APP,
                  "--query", "location", "--output", "tsv"], "stdout": "westeurope\n"},
        {"argv": ["webapp", "identity", "show", "--subscription", SUB, "--resource-group", RG,
                  "--name", APP, "--query", "principalId", "-o", "tsv"],
         "stdout": "9c1f2e3d-4b5a-6978-8a9b-0c1d2e3f4a5b\n"},
        answer(["servicebus", "namespace", "list", "--subscription", SUB, "--resource-group", RG,
                "--output", "json"], [{"name": NS}]),
        {"prefix": ["eventgrid"], "stdout": "[]"},
    ]
    for seed, (name, _, definition) in enumerate(workflows):
        rules.append(answer(["rest", "--method", "GET", "--uri",
                             f"{SITE}/workflows/{name}?api-version=2023-12-01", "--output", "json"],
                            {"properties": {"files": {"workflow.json": {"definition": definition}}}}))
        rules.append({"prefix": ["rest", "--method", "GET"],
                      "flags": {"--url": f"{SITE}/hostruntime/runtime/webhooks/workflow/api/management/workflows/{name}/runs?api-version=2024-04-01&$top=20"},
                      "stdout_json": runs(name, seed)})
    for i, queue in enumerate(queues):
        rules.append({"prefix": ["servicebus", "queue", "show"], "flags": {"--name": queue},
                      "stdout_json": {"name": queue, "countDetails": {
                          "activeMessageCount": i % 4 * 3,
                          "deadLetterMessageCount": 12 if i % 5 == 1 else 0,
                          "scheduledMessageCount": 0}}})
    scenario = {"rules": rules, "default": {"stderr": "ERROR: not in the demo scenario", "exit": 2}}
    os.makedirs(os.path.join(out_dir, "config", "zolm-monitor"), exist_ok=True)
    with open(os.path.join(out_dir, "scenario.json"), "w") as f:
        json.dump(scenario, f)
    profiles = [{"subscription": SUB, "resource_group": RG, "app_name": APP,
                              "sb_namespace": NS, "tenant": "", "label": "Orders — production",
                              "local_dir": "", "app_config_store": "", "devops_org": "",
                              "devops_project": ""}]
    with open(os.path.join(out_dir, "config", "zolm-monitor", "profiles.json"), "w") as f:
        json.dump(profiles, f, indent=2)


if __name__ == "__main__":
    main()
