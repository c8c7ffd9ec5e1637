#!/usr/bin/env python3
"""Writes a fake-az scenario for looking at the real program: a signed-in account, one saved
profile and a Logic App site of CHAINS chains (each an HTTP workflow sending to a queue read by a
second workflow, every third chain with a third step), with recent runs (some failed, one
running), queue counts with dead letters, and the look-ups the main screen makes at mount; for
the access and configuration tabs, Function Apps with identities and roles, app settings against
an App Configuration store, and DevOps variable groups beside a workspace with a pipeline file.

    demo_site.py OUT_DIR [CHAINS] [STEPS]

STEPS, when given, makes every chain a pipeline of that many workflows instead (an HTTP intake,
then one queue reader per step, every fourth chain started by a schedule), for the Graph tab.

    demo_site.py --service-bus OUT_DIR

OUT_DIR gets scenario.json, config/zolm-monitor/profiles.json (use OUT_DIR/config as
XDG_CONFIG_HOME), the profile's workspace folder workspace/ and service_bus_seed.json, the queues'
counts for the Service Bus stand-in. The second form adds the stand-in's connection string to the
scenario once the stand-in listens. Used by tests/demo/run_demo.sh and by the every-tab test
(tests/smoke/run_every_tab.sh).

    demo_site.py --reads DEPTH

prints a scenario that answers every run list read with DEPTH runs and every queue read with the
same counts, whatever the workflow or queue (bench/check_all_bench.cpp, bench/home_bench.cpp).

    demo_site.py --site APP CHAINS STEPS

prints a scenario of the Logic App site APP alone, as discovery reads it (the
workflow listing and definitions of CHAINS chains of STEPS workflows); every other call fails as
without access. The benchmarks' sites (bench/start/profile_windows.cpp)."""
import json
import os
import sys

SUB = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c"
RG = "rg-integration-prod"
APP = "la-orders-prod"
NS = "sb-orders-prod"


def site_url(app):
    return f"https://management.azure.com/subscriptions/{SUB}/resourceGroups/{RG}/providers/Microsoft.Web/sites/{app}"


SITE = site_url(APP)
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


def queue_counts(queue, active, dead_letters):
    """A queue of `az servicebus queue show`, with its message counts."""
    return {"name": queue, "countDetails": {"activeMessageCount": active,
                                            "deadLetterMessageCount": dead_letters,
                                            "scheduledMessageCount": 0}}


def run_actions(status):
    """The actions of a run: a failed run failed at sending, after which the audit was skipped."""
    failed = status == "Failed"
    send = {"status": "Failed" if failed else "Succeeded"}
    if failed:
        send["error"] = {"code": "ServiceProviderActionFailed",
                         "message": "The messaging entity could not be found. TrackingId:5c7e"}
    return {"value": [
        {"name": "Parse_order", "properties": {"status": "Succeeded"}},
        {"name": "Send_message", "properties": send},
        {"name": "Audit_log", "properties": {"status": "Skipped" if failed else "Succeeded"}},
    ]}


SUB2 = "7a6b5c4d-3e2f-4a1b-8c9d-0e1f2a3b4c5d"
# The Function Apps of the resource group, one answer for every view: (name, state, principal id
# of the system-assigned identity or None, functions).
FUNC_APPS = [("fa-orders-prod", "Running", "5e0c2a1b-7d3f-4c9e-8b6a-2f1e0d9c8b7a",
              [("ProcessOrder", "dotnet-isolated", False),
               ("ValidateInvoice", "dotnet-isolated", False),
               ("LegacySync", "dotnet-isolated", True)]),
             ("fa-billing-prod", "Running", "a7b6c5d4-e3f2-4a1b-9c8d-7e6f5a4b3c2d",
              [("ChargeInvoice", "node", False)]),
             ("fa-legacy-sync", "Stopped", None, [("ReserveStock", "node", False)])]
INSIGHTS = "appi-integration-prod"
LOGIC_APP_PRINCIPAL = "9c1f2e3d-4b5a-6978-8a9b-0c1d2e3f4a5b"


def eg_sub(name, kind, dest, filters=None, subject=None, identity=None):
    """An event subscription as az prints it: the destination's properties beside its type (a
    Service Bus queue by resource id, a storage queue by account and queue name, a webhook by its
    base address; its full address is never printed). One that delivers with the topic's managed
    identity (`identity` its kind) has a null destination and the same one beside the identity."""
    if kind == "ServiceBusQueue":
        destination = {"resourceId": f"/subscriptions/{SUB}/resourceGroups/{RG}/providers/"
                                     f"Microsoft.ServiceBus/namespaces/{NS}/queues/{dest}",
                       "deliveryAttributeMappings": None}
    elif kind == "StorageQueue":
        account, queue = dest
        destination = {"resourceId": f"/subscriptions/{SUB}/resourceGroups/{RG}/providers/"
                                     f"Microsoft.Storage/storageAccounts/{account}",
                       "queueName": queue, "queueMessageTimeToLiveInSeconds": None}
    else:
        destination = {"endpointBaseUrl": dest, "endpointUrl": None, "maxEventsPerBatch": 1,
                       "preferredBatchSizeInKilobytes": 64}
    destination = {"endpointType": kind, **destination}
    with_identity = None
    if identity:
        with_identity = {"identity": {"type": identity, "userAssignedIdentity": None},
                         "destination": destination}
        destination = None
    return {"name": name, "type": "Microsoft.EventGrid/eventSubscriptions",
            "provisioningState": "Succeeded", "eventDeliverySchema": "EventGridSchema",
            "destination": destination, "deliveryWithResourceIdentity": with_identity,
            "filter": {"advancedFilters": filters or [], "includedEventTypes": None,
                       "subjectBeginsWith": subject or "", "subjectEndsWith": "",
                       "isSubjectCaseSensitive": False},
            "retryPolicy": {"eventTimeToLiveInMinutes": 1440, "maxDeliveryAttempts": 30}}


def eventgrid_rules(sub, suffix, extra_topic):
    """Topics, system topics and their subscriptions of RG in `sub`."""
    def eg(words, more, out):
        return answer(["eventgrid", *words, "--subscription", sub, *more, "--output", "json"], out)
    topics = [("orders-events", [eg_sub("orders-to-queue", "ServiceBusQueue", "orders-in",
                                        [{"key": "data.kind", "operatorType": "StringIn",
                                          "values": ["created", "updated"]},
                                         {"key": "data.total", "operatorType": "NumberGreaterThan",
                                          "value": 0}]),
                                 eg_sub("orders-audit-hook", "WebHook",
                                        f"https://audit{suffix}.contoso.com/api/events")]),
              ("invoices-events", [eg_sub("invoices-to-queue", "ServiceBusQueue", "invoices-in",
                                          identity="SystemAssigned")])]
    if extra_topic:
        topics.append(("returns-events", []))
    rules = [eg(["topic", "list"], ["--resource-group", RG],
                [{"name": n, "id": f"/subscriptions/{sub}/resourceGroups/{RG}/providers/Microsoft.EventGrid/topics/{n}",
                  "endpoint": f"https://{n}{suffix}.westeurope-1.eventgrid.azure.net/api/events"}
                 for n, _ in topics])]
    for n, subs in topics:
        rules.append(eg(["event-subscription", "list"], ["--source-resource-id",
                        f"/subscriptions/{sub}/resourceGroups/{RG}/providers/Microsoft.EventGrid/topics/{n}"], subs))
    rules.append(eg(["system-topic", "list"], ["--resource-group", RG],
                    [{"name": "st-blob-drops", "id": "/st/blob", "topicType": "Microsoft.Storage.StorageAccounts",
                      "source": f"/subscriptions/{sub}/resourceGroups/{RG}/providers/Microsoft.Storage/storageAccounts/stdrops{suffix or 'prod'}"}]))
    rules.append(eg(["system-topic", "event-subscription", "list"],
                    ["--resource-group", RG, "--system-topic-name", "st-blob-drops"],
                    [eg_sub("drops-to-queue", "StorageQueue", (f"stdrops{suffix or 'prod'}", "drops"),
                            subject="/blobServices/default/containers/drops/")]))
    return rules


def function_app(name, state, principal):
    """A Function App as az lists it: the whole site, its identity and its configuration."""
    identity = {"principalId": principal, "tenantId": "72f988bf-86f1-41af-91ab-2d7cd011db47",
                "type": "SystemAssigned", "userAssignedIdentities": None} if principal else None
    return {"id": f"/subscriptions/{SUB}/resourceGroups/{RG}/providers/Microsoft.Web/sites/{name}",
            "name": name, "type": "Microsoft.Web/sites", "kind": "functionapp,linux",
            "location": "West Europe", "resourceGroup": RG, "state": state, "enabled": True,
            "defaultHostName": f"{name}.azurewebsites.net", "httpsOnly": True,
            "identity": identity,
            "siteConfig": {"alwaysOn": False, "appSettings": None, "numberOfWorkers": 1,
                           "linuxFxVersion": "DOTNET-ISOLATED|8.0", "minTlsVersion": "1.2"},
            "tags": {}}


def function_envelope(app, function, language, disabled):
    """One function of `az functionapp function list`."""
    site = f"/subscriptions/{SUB}/resourceGroups/{RG}/providers/Microsoft.Web/sites/{app}"
    return {"id": f"{site}/functions/{function}", "name": f"{app}/{function}",
            "type": "Microsoft.Web/sites/functions", "resourceGroup": RG, "functionAppId": site,
            "config": {"bindings": []}, "isDisabled": disabled, "language": language,
            "invokeUrlTemplate": f"https://{app}.azurewebsites.net/api/{function}"}


def functions_rules():
    apps = [function_app(n, st, p) for n, st, p, _ in FUNC_APPS]
    first = FUNC_APPS[0][0]
    rules = [{"argv": ["functionapp", "list", "--subscription", SUB, "--resource-group", RG, "--query",
                       "[].{name:name,state:state,principalId:identity.principalId}", "-o", "json"],
              "when_state": {first: "Stopped"},
              "stdout_json": [dict(a, state="Stopped") if a["name"] == first else a for a in apps]},
             answer(["functionapp", "list", "--subscription", SUB, "--resource-group", RG, "--query",
                     "[].{name:name,state:state,principalId:identity.principalId}", "-o", "json"], apps),
             answer(["monitor", "app-insights", "component", "show", "--subscription", SUB,
                     "--resource-group", RG, "--query", "[].name", "-o", "json"],
                    [{"name": INSIGHTS, "kind": "web", "applicationType": "web",
                      "id": f"/subscriptions/{SUB}/resourceGroups/{RG}/providers/"
                            f"microsoft.insights/components/{INSIGHTS}"}])]
    for app, _, _, functions in FUNC_APPS:
        rules.append(answer(["functionapp", "function", "list", "--subscription", SUB,
                             "--resource-group", RG, "--name", app,
                             "--query", "[].{name:name,language:language,isDisabled:isDisabled}",
                             "-o", "json"],
                            [function_envelope(app, f, lang, off) for f, lang, off in functions]))
        for verb in ["start", "stop", "restart"]:
            rules.append({"argv": ["functionapp", verb, "--subscription", SUB, "--resource-group", RG,
                                   "--name", app], "stdout": "",
                          "set_state": {app: "Stopped" if verb == "stop" else "Running"}})
        rules.append({"argv": ["rest", "--method", "POST", "--url",
                               f"https://management.azure.com/subscriptions/{SUB}/resourceGroups/{RG}/"
                               f"providers/Microsoft.Web/sites/{app}/syncfunctiontriggers?"
                               "api-version=2023-12-01"], "stdout": ""})
        for days in [1, 7, 30, 90]:
            metrics_query = (f"requests | where timestamp > ago({days}d) | where cloud_RoleName == '{app}' | "
                             "summarize success=countif(success==true), errors=countif(success==false), "
                             "lastRun=max(timestamp) by operation_Name | order by operation_Name asc")
            rows = [[f, 120 * days + i * 17, (3 + i) * days if i != 1 else 0,
                     f"2026-12-14T1{5 - i}:4{i}:12.123Z"] for i, (f, _, _) in enumerate(functions)]
            rules.append({"prefix": ["monitor", "app-insights", "query"],
                          "flags": {"--analytics-query": metrics_query},
                          "stdout_json": {"tables": [{"rows": rows}]}})
            for f, _, _ in functions:
                failures_query = (f"requests | where timestamp > ago({days}d) | where cloud_RoleName == '{app}' | "
                                  f"where success == false | where operation_Name == '{f}' | project timestamp, "
                                  "operation_Name, resultCode, tostring(customDimensions) | order by timestamp desc | take 50")
                rows = [[f"2026-12-14T{16 - k:02d}:{(k * 13) % 60:02d}:07.5Z", f, ["500", "408", "503"][k % 3],
                         json.dumps({"InvocationId": f"{k:04d}-9f2c", "Category": f"Function.{f}",
                                     "Exception": ["Timeout talking to Cosmos DB", "Lock lost on message",
                                                   "Downstream 503 from pricing API"][k % 3]})]
                        for k in range(4)]
                rules.append({"prefix": ["monitor", "app-insights", "query"],
                              "flags": {"--analytics-query": failures_query},
                              "stdout_json": {"tables": [{"rows": rows}]}})
    return rules
STORE = "appcs-orders-prod"
ORG = "https://dev.azure.com/contoso"
PROJECT = "Integration"
FUNCTION_APPS = [(name, principal) for name, _, principal, _ in FUNC_APPS]


def role_assignment(principal, role, scope):
    """One role assignment of `az role assignment list` (az adds the role's name)."""
    name = f"b6c1e2a4-{len(role):02d}e0-4d7f-9a31-2c5b8e7f1d09"
    return {"id": f"{scope}/providers/Microsoft.Authorization/roleAssignments/{name}", "name": name,
            "principalId": principal, "principalType": "ServicePrincipal",
            "roleDefinitionId": "/providers/Microsoft.Authorization/roleDefinitions/"
                                "4f6d3b9b-027b-4f4c-9142-0e5a2a2247e0",
            "roleDefinitionName": role, "scope": scope, "condition": None,
            "type": "Microsoft.Authorization/roleAssignments"}


def rid(name, kind):
    return f"/subscriptions/{SUB}/resourceGroups/{RG}/providers/{kind}/{name}"


def generic_resource(name, kind):
    """A resource of `az resource list` / `az resource show`."""
    return {"id": rid(name, kind), "name": name, "type": kind, "kind": None,
            "location": "westeurope", "resourceGroup": RG, "managedBy": None, "sku": None,
            "identity": None, "tags": {}, "provisioningState": "Succeeded"}


def access_rules():
    """Function Apps with their identities and roles, their settings against the store, and the
    variable groups of the DevOps project."""
    rg_scope = f"/subscriptions/{SUB}/resourceGroups/{RG}"
    conn = (f"Endpoint=sb://{NS}.servicebus.windows.net/;SharedAccessKeyName=RootManageSharedAccessKey;"
            "SharedAccessKey=bXlzZWNyZXRrZXl2YWx1ZWZvcmRlbW8=")
    store = {"ServiceBusQueue": "orders-in", "StorageConnection": conn,
             "ApiBaseUrl": "https://api.contoso.com/v2", "RetryCount": "5"}
    rules = [
        answer(["role", "assignment", "list", "--subscription", SUB, "--assignee",
                FUNCTION_APPS[0][1], "--all", "--query",
                "[].{roleName:roleDefinitionName,scope:scope}", "-o", "json"],
               [role_assignment(FUNCTION_APPS[0][1], "Azure Service Bus Data Receiver",
                                f"{rg_scope}/providers/Microsoft.ServiceBus/namespaces/{NS}"),
                role_assignment(FUNCTION_APPS[0][1], "Key Vault Secrets User",
                                f"{rg_scope}/providers/Microsoft.KeyVault/vaults/kv-orders-prod")]),
        {"argv": ["role", "assignment", "list", "--subscription", SUB, "--assignee",
                  FUNCTION_APPS[1][1], "--all",
                  "--query", "[].{roleName:roleDefinitionName,scope:scope}", "-o", "json"],
         "stderr": "ERROR: (AuthorizationFailed) The client 'ops@contoso.com' does not have "
                   "authorization to perform action 'Microsoft.Authorization/roleAssignments/read'",
         "exit": 1},
        {"prefix": ["role", "assignment", "create"], "stdout": "{}"},
        {"prefix": ["cosmosdb", "sql", "role", "assignment", "create"], "stdout": "{}"},
        answer(["appconfig", "kv", "list", "--subscription", SUB, "--name", STORE, "--auth-mode",
                "login", "--all", "--query", "[].{key:key,value:value}", "-o", "json"],
               [{"contentType": "", "etag": "Qm9yZWFsaXM", "key": k, "label": None,
                 "lastModified": "2026-12-01T09:30:00+00:00", "locked": False, "tags": {},
                 "value": v} for k, v in store.items()]),
        answer(["webapp", "config", "appsettings", "list", "--subscription", SUB,
                "--resource-group", RG, "--name", FUNCTION_APPS[0][0], "--output", "json"],
               [{"name": "ServiceBusQueue", "value": "orders-in"},
                {"name": "AzureWebJobsStorage",
                 "value": "DefaultEndpointsProtocol=https;AccountName=stordersprod;"
                          "AccountKey=ZGVtby1zdG9yYWdlLWtleS1mb3ItdGhlLWRlbW8tc2l0ZQ==;"
                          "EndpointSuffix=core.windows.net"},
                {"name": "StorageConnection", "value": conn},
                {"name": "ApiBaseUrl", "value": "https://api.contoso.com/v1"},
                {"name": "BillingHookUrl",
                 "value": "https://fn-billing-prod.azurewebsites.net/api/Charge?code=ZGVtby1mdW5jdGlvbi1rZXk="},
                {"name": "DB_PW", "value": "Winter2026!"},
                {"name": "OrdersDb", "value": "Server=db;User ID=app;Password=True Love 4ever;"},
                {"name": "OrdersEnv", "value": "DB_HOST=db\nDB_PASSWORD=false alarm 99"},
                {"name": "OrdersYaml", "value": "db:\n  host: pg\n  password:\n    s3cret99"},
                {"name": "OrdersConfig", "value": '{\\"password\\":\\"x12345Q\\"}'},
                {"name": "PartnerHook", "value": "https://user:pa://ss77@host.example.org/"},
                {"name": "OAUTH_ENABLED", "value": "true"},
                {"name": "SqlTrusted", "value": "Trusted_Connection=yes;Server=db"},
                {"name": "KeyVaultName", "value": "kv-orders-prod"},
                {"name": "ServiceBusConnection__fullyQualifiedNamespace",
                 "value": "sb-orders-prod-01.servicebus.windows.net"},
                {"name": "SlackAlertHook",
                 "value": "https://hooks.slack.com/services/T0A1B2C3D/B0A1B2C3D/"
                          "AbCdEfGhIjKlMnOpQrStUvWx"},
                {"name": "OrdersDbXml",
                 "value": "<credentials><username>app</username>"
                          "<password>S3cr3t</password></credentials>"},
                {"name": "FeatureConfig", "value": '<add key="FeatureFlag" value="on"/>'},
                {"name": "IdentityId",
                 "value": "/subscriptions/00000000-0000-0000-0000-000000000000/resourceGroups/"
                          "rg-orders/providers/Microsoft.ManagedIdentity/"
                          "userAssignedIdentities/id-orders"},
                {"name": "HostingPlanId",
                 "value": "/subscriptions/00000000-0000-0000-0000-000000000000/resourceGroups/"
                          "rg-orders/providers/Microsoft.Web/serverfarms/EastUS2LinuxDynamicPlan"},
                {"name": "AzureWebJobsSecretStorageType", "value": "files"},
                {"name": "PartnerBlob",
                 "value": '"Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/'
                          'K1SZFPTOtr/KBHBeksoGMGw=="'},
                {"name": "JwtSettings",
                 "value": '{"Jwt": {"Key": "SuperSecretKeyForJwtAuthentication", '
                          '"Issuer": "https://id.contoso.com", "Audience": "orders-api"}}'},
                {"name": "WEBSITE_AUTH_UNAUTHENTICATED_ACTION", "value": "RedirectToLoginPage"},
                {"name": "PlanSku",
                 "value": "/subscriptions/00000000-0000-0000-0000-000000000000/resourceGroups/"
                          "rg-ops/providers/Microsoft.Web/serverfarms/ASP-rgops-P2v3"},
                {"name": "TeamChatHook",
                 "value": "https://chat.contoso.com/hooks/xq7f3k9mzp1tb4wna8c2re6dyo"},
                {"name": "MYSQL_DSN",
                 "value": "orders_svc:Tq8#vLw2Zr@tcp(mysql-orders-prod.mysql.database.azure.com"
                          ":3306)/orders?parseTime=true"},
                {"name": "HTTPS_PROXY_ADDRESS", "value": "proxyuser:Wn4!pZr7Tq@proxy.contoso.com:3128"},
                {"name": "LegacyOrdersDb", "value": "orders/Gt6vB9nQ2w@db-prod.contoso.com/ORDERSPDB"},
                {"name": "FlowName", "value": "LogicAppToAPIMToSAPFlow"},
                {"name": "TokenLifetime", "value": "01:00:00"},
                {"name": "IdentityClient",
                 "value": '{"tokenType": "Bearer", "passwordLength": 16, "tokenEndpoint": '
                          '"https://login.microsoftonline.com/contoso.onmicrosoft.com/oauth2/v2.0/token"}'},
                {"name": "QuickstartDsn",
                 "value": "myadmin@mydemoserver:Zq7!rVx2Lp@tcp(mydemoserver.mysql.database."
                          "azure.com:3306)/quickstartdb?allowNativePasswords=true"},
                {"name": "UserSecretsDump",
                 "value": "Jwt:Issuer = https://id.contoso.com\nJwt:Key = orders-api-signing-"
                          "material\nJwt:Audience = orders-api"},
                {"name": "DeployToken",
                 "value": "dop_v1_4f0c1e7a9b2d5c8e3f6a1b4d7e0c3f6a9b2d5e8f1a4c7d0e3b6f9a2c5d8e1f4a"},
                {"name": "Cosmos__PartitionKey", "value": "/tenantId"},
                {"name": "WEBSITE_AUTH_COOKIE_EXPIRATION_TIME", "value": "08:00:00"},
                {"name": "AUTH_AUTHORITY",
                 "value": "https://login.microsoftonline.com/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/v2.0"},
                {"name": "WEBSITE_OWNER_NAME",
                 "value": "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c+rg-orders-prod-WestEuropewebspace-Linux"},
                {"name": "VAULT_SECRET_ID", "value": "6a174c20-f6de-a53c-74d2-6018fcceff64"},
                {"name": "HiveSite",
                 "value": "<configuration><property><name>javax.jdo.option.ConnectionPassword"
                          "</name><value>Hive-Metastore-2026</value></property></configuration>"},
                {"name": "SettingsList",
                 "value": '// app settings\n[{"name": "DB_PASSWORD", "value": "Orders-Db-2026"},]'},
                {"name": "GIT_HASH", "value": "9fceb02d0ae598e95dc970b74767f19372d61af8"},
                {"name": "AUTH_DISABLED", "value": "0"},
                {"name": "ShardKey", "value": "/customerId"},
                {"name": "LenientConfig",
                 "value": "{db: {password: 'Ledger-Db-7731'}, region: 'westeurope',}"},
                {"name": "ContainerEnv",
                 "value": "env:\n  - name: PARTNER_API_KEY\n    value: \"Kq7Lm2Px9WdT4z\"\n"
                          "  - name: LOG_LEVEL\n    value: Information\n"},
                {"name": "HASŁO_BAZY", "value": "Zamek-Brama-2026"},
                {"name": "LegacyDb", "value": "Server=db;Contraseña=Cierre-Llave-88;Encrypt=yes"},
                {"name": "DB_PASSWORD", "value": "${DB_PASSWORD:-Fallback-Pass-42}"},
                {"name": "AuthService", "value": "https://auth.internal.contoso.com:8443"},
                {"name": "FUNCTIONS_WORKER_RUNTIME", "value": "dotnet-isolated"}]),
        {"argv": ["webapp", "config", "appsettings", "list", "--subscription", SUB,
                  "--resource-group", RG, "--name", FUNCTION_APPS[1][0], "--output", "json"],
         "stderr": "ERROR: (AuthorizationFailed) no permission to list the app settings of "
                   "fa-billing-prod", "exit": 1},
        answer(["webapp", "config", "appsettings", "list", "--subscription", SUB,
                "--resource-group", RG, "--name", FUNCTION_APPS[2][0], "--output", "json"], []),
        {"prefix": ["webapp", "config", "appsettings", "set"], "stdout": "[]"},
        answer(["pipelines", "variable-group", "list", "--organization", ORG, "--project",
                PROJECT, "-o", "json"],
               [{"id": 12, "name": "orders-shared", "variables": {
                   "ServiceBusQueue": {"value": "orders-in"},
                   "ApiBaseUrl": {"value": "https://api.contoso.com/v1"},
                   "RetryCount": {"value": "5"},
                   "StoragePassword": {"value": None, "isSecret": True}}},
                {"id": 14, "name": "release", "variables": {
                    "Environment": {"value": "prod"},
                    "ServiceBusQueue": {"value": "orders-in"}}}]),
        {"prefix": ["pipelines", "variable-group", "variable", "delete"], "stdout": ""},
    ]
    return rules


def write_workspace(out_dir):
    path = os.path.join(out_dir, "workspace", "pipelines")
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, "deploy.yml"), "w") as f:
        f.write("variables:\n  - group: release\nsteps:\n"
                "  - script: echo deploying to $(Environment)\n"
                "  - script: echo ${{ variables.RetryCount }}\n")


def tail_lines():
    out = []
    for i in range(40):
        second = 10 + i % 50
        level = "Error" if i % 13 == 7 else "Information"
        out.append(f"2026-12-14T17:02:{second:02d}.{i:03d} [{level}] Executed 'Functions.ProcessOrder' "
                   f"(Succeeded, Id=4f1c{i:04d}-7a2b-4c3d-9e8f-0a1b2c3d4e5f, Duration={12 + i % 9}ms)")
    return out


def health_rules():
    """The settings, cost, log tail, probes and resources of the health views (their Function Apps
    are those of every view)."""
    resources = [("la-orders-prod", "Microsoft.Web/sites", "Running", "Available"),
                 ("fa-orders-prod", "Microsoft.Web/sites", "Running", "Available"),
                 ("fa-legacy-sync", "Microsoft.Web/sites", "Stopped", "Unavailable"),
                 ("sb-orders-prod", "Microsoft.ServiceBus/namespaces", "Active", "Available"),
                 ("kv-orders-prod", "Microsoft.KeyVault/vaults", "Succeeded", "Degraded"),
                 ("st-orders-prod", "Microsoft.Storage/storageAccounts", "Succeeded", "Unknown")]
    rules = [
        {"prefix": ["webapp", "config", "appsettings", "list"], "flags": {"--name": "fa-orders-prod"},
         "stdout_json": [{"name": "FUNCTIONS_WORKER_RUNTIME", "value": "dotnet-isolated"},
                         {"name": "AzureWebJobsStorage",
                          "value": "DefaultEndpointsProtocol=https;AccountName=stordersprod"}]},
        {"prefix": ["webapp", "config", "appsettings", "list"], "flags": {"--name": "fa-billing-prod"},
         "stdout_json": [{"name": "FUNCTIONS_WORKER_RUNTIME", "value": "dotnet-isolated"}]},
        {"prefix": ["webapp", "config", "appsettings", "list"],
         "stderr": "ERROR: (AuthorizationFailed) The client does not have authorization to perform "
                   "action 'Microsoft.Web/sites/config/list/action'.\n", "exit": 1},
        {"prefix": ["role", "assignment", "list"], "stdout_json": []},
        {"prefix": ["webapp", "log", "tail"], "flags": {"--name": "fa-billing-prod"},
         "stderr": "ERROR: Please run 'az login' to setup account.\n", "exit": 1},
        {"prefix": ["webapp", "log", "tail"], "lines": tail_lines(), "line_delay_ms": 150,
         "hang_after_lines": True},
        {"prefix": ["keyvault", "secret", "show"], "delay_ms": 180,
         "stdout_json": {"attributes": {"enabled": True, "recoveryLevel": "Recoverable+Purgeable"},
                         "contentType": None, "name": "demo-secret", "tags": {},
                         "id": "https://kv-orders-prod.vault.azure.net/secrets/demo-secret/6f0d2c4e",
                         "value": "demo-secret"}},
        {"prefix": ["resource", "list"],
         "stdout_json": [generic_resource(n, t) for n, t, _, _ in resources]},
    ]
    for name, kind, state, health in resources:
        rules.append({"argv": ["resource", "show", "--ids", rid(name, kind), "--query",
                               "properties.state || properties.provisioningState || 'Unknown'",
                               "-o", "tsv"],
                      "stdout_json": dict(generic_resource(name, kind),
                                          properties={"state": state} if kind == "Microsoft.Web/sites"
                                          else {"provisioningState": state})})
        rules.append({"prefix": ["rest", "--method", "GET"],
                      "flags": {"--uri": "https://management.azure.com" + rid(name, kind) +
                                "/providers/Microsoft.ResourceHealth/availabilityStatuses/current"
                                "?api-version=2020-05-01"},
                      "stdout_json": {"id": rid(name, kind) + "/providers/Microsoft.ResourceHealth/"
                                            "availabilityStatuses/current",
                                      "name": "current", "location": "westeurope",
                                      "type": "Microsoft.ResourceHealth/AvailabilityStatuses",
                                      "properties": {"availabilityState": health,
                                                     "summary": "There aren't any known Azure "
                                                                "platform problems affecting this "
                                                                "resource.",
                                                     "reasonType": "", "occuredTime":
                                                         "2026-12-14T16:00:00Z"}}})
    return rules


# A loopback endpoint the demo's requests and triggers go to (start one, e.g. a small Python
# server on this port, before sending).
ENDPOINT = os.environ.get("ZOLM_DEMO_ENDPOINT", "http://127.0.0.1:18437")
APIM = "orders-gw"
APIM_RG = "rg-apim-prod"


def api_rules(workflows):
    """API Management look-ups of the request tester and the HTTP triggers' callback addresses."""
    service = (f"https://management.azure.com/subscriptions/{SUB}/resourceGroups/{APIM_RG}"
               f"/providers/Microsoft.ApiManagement/service/{APIM}")
    out = [
        {"argv": ["resource", "list", "--subscription", SUB, "--resource-type",
                  "Microsoft.ApiManagement/service", "--query",
                  f"[?name=='{APIM}'] | [0].resourceGroup", "--output", "tsv"],
         "stdout_json": [{"name": APIM, "resourceGroup": APIM_RG,
                          "type": "Microsoft.ApiManagement/service", "location": "westeurope",
                          "id": f"/subscriptions/{SUB}/resourceGroups/{APIM_RG}/providers/"
                                f"Microsoft.ApiManagement/service/{APIM}",
                          "sku": {"name": "Developer", "capacity": 1}}]},
        answer(["rest", "--method", "GET", "--url",
                service + "/subscriptions?api-version=2022-08-01", "--output", "json"],
               {"value": [{"name": "starter", "properties": {"displayName": "Starter",
                                                              "scope": service + "/products/starter"}},
                          {"name": "partner-1", "properties": {"displayName": "",
                                                               "scope": service + "/apis/orders"}}]}),
    ]
    for sid in ("starter", "partner-1"):
        out.append(answer(["rest", "--method", "POST", "--url",
                           f"{service}/subscriptions/{sid}/listSecrets?api-version=2022-08-01",
                           "--output", "json"],
                          {"primaryKey": f"demo-{sid}-key-0f9e8d7c", "secondaryKey": "x"}))
    hooks = f"{SITE}/hostruntime/runtime/webhooks/workflow/api/management/workflows"
    for name, triggers, _ in workflows:
        out.append(answer(["rest", "--method", "GET", "--url",
                           f"{hooks}/{name}/triggers?api-version=2024-04-01", "--output", "json"],
                          {"value": [{"name": t} for t in triggers]}))
        if "manual" in triggers:
            out.append(answer(["rest", "--method", "POST", "--url",
                               f"{hooks}/{name}/triggers/manual/listCallbackUrl?api-version=2024-04-01",
                               "--output", "json"],
                              {"value": f"{ENDPOINT}/workflows/{name}/triggers/manual/paths/invoke"
                                        "?api-version=2022-05-01&sp=%2Ftriggers%2Fmanual%2Frun"
                                        "&sv=1.0&sig=demo-signature-0a1b2c3d"}))
    return out


def site_workflows(chains, steps):
    """The workflows of the site's chains, (name, trigger names, definition) each, and the queues
    that link them."""
    workflows = []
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
    return workflows, queues


def listing_rule(app, workflows):
    """The site's workflow listing, which discovery starts from."""
    return answer(["rest", "--method", "GET", "--url",
                   site_url(app) + "/hostruntime/runtime/webhooks/workflow/api/management/workflows?api-version=2024-04-01",
                   "--output", "json"],
                  {"value": [{"name": n, "triggers": {t: {} for t in ts}} for n, ts, _ in workflows]})


def definition_rule(app, name, definition):
    return answer(["rest", "--method", "GET", "--uri",
                   f"{site_url(app)}/workflows/{name}?api-version=2023-12-01", "--output", "json"],
                  {"properties": {"files": {"workflow.json": {"definition": definition}}}})


def main():
    out_dir = sys.argv[1]
    chains = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    steps = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    workflows, queues = site_workflows(chains, steps)

    rules = [
        answer(["account", "show", "--output", "json"],
               {"environmentName": "AzureCloud", "id": SUB, "isDefault": True,
                "name": "Contoso Integration Prod", "state": "Enabled",
                "tenantId": "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b",
                "user": {"name": "ops@contoso.com", "type": "user"}}),
        {"argv": ["account", "get-access-token", "--output", "none"], "stdout": ""},
        listing_rule(APP, workflows),
        answer(["webapp", "config", "appsettings", "list", "--subscription", SUB,
                "--resource-group", RG, "--name", APP, "--output", "json"], []),
        {"argv": ["webapp", "show", "--subscription", SUB, "--resource-group", RG, "--name", APP,
                  "--query", "location", "--output", "tsv"],
         "stdout_json": dict(function_app(APP, "Running", LOGIC_APP_PRINCIPAL),
                             kind="functionapp,workflowapp")},
        {"argv": ["webapp", "identity", "show", "--subscription", SUB, "--resource-group", RG,
                  "--name", APP, "--query", "principalId", "-o", "tsv"],
         "stdout_json": function_app(APP, "Running", LOGIC_APP_PRINCIPAL)["identity"]},
        answer(["servicebus", "namespace", "list", "--subscription", SUB, "--resource-group", RG,
                "--output", "json"], [{"name": NS}]),
        *eventgrid_rules(SUB, "", False),
        *eventgrid_rules(SUB2, "-dr", True),
        *functions_rules(),
        {"prefix": ["eventgrid"], "stdout": "[]"},
    ]
    for seed, (name, _, definition) in enumerate(workflows):
        rules.append(definition_rule(APP, name, definition))
        rules.append({"prefix": ["rest", "--method", "GET"],
                      "flags": {"--url": f"{SITE}/hostruntime/runtime/webhooks/workflow/api/management/workflows/{name}/runs?api-version=2024-04-01&$top=20"},
                      "stdout_json": runs(name, seed)})
        for run in runs(name, seed)["value"]:
            rules.append({"prefix": ["rest", "--method", "GET"],
                          "flags": {"--url": f"{SITE}/hostruntime/runtime/webhooks/workflow/api/management/workflows/{name}/runs/{run['name']}/actions?api-version=2024-04-01"},
                          "stdout_json": run_actions(run["properties"]["status"])})
        # The Home tab's poll reads the newest ten.
        rules.append({"prefix": ["rest", "--method", "GET"],
                      "flags": {"--url": f"{SITE}/hostruntime/runtime/webhooks/workflow/api/management/workflows/{name}/runs?api-version=2024-04-01&$top=10"},
                      "stdout_json": runs(name, seed, 10)})
    seed = [{"queue": queue, "active": i % 4 * 3, "dead_letters": 12 if i % 5 == 1 else 0}
            for i, queue in enumerate(queues)]
    for q in seed:
        rules.append({"prefix": ["servicebus", "queue", "show"], "flags": {"--name": q["queue"]},
                      "stdout_json": queue_counts(q["queue"], q["active"], q["dead_letters"])})
    # The same counts for the Service Bus stand-in (tests/fakes/service_bus_stand_in_main.cpp).
    with open(os.path.join(out_dir, "service_bus_seed.json"), "w") as f:
        json.dump(seed, f, indent=2)
    rules += home_overview()
    for seed, (name, _, _) in enumerate(workflows):
        for i in range(10):
            rules.append({"prefix": ["rest", "--method", "GET"],
                          "flags": {"--url": f"{SITE}/hostruntime/runtime/webhooks/workflow/api/management/workflows/{name}/runs/0858{seed:04d}{i:012d}/actions?api-version=2024-04-01"},
                          "stdout_json": RUN_ACTIONS})
    rules.extend(access_rules())
    write_workspace(out_dir)
    rules += health_rules()
    rules += api_rules(workflows)
    scenario = {"rules": rules, "default": {"stderr": "ERROR: not in the demo scenario", "exit": 2}}
    os.makedirs(os.path.join(out_dir, "config", "zolm-monitor"), exist_ok=True)
    with open(os.path.join(out_dir, "scenario.json"), "w") as f:
        json.dump(scenario, f)
    profiles = [{"subscription": SUB, "resource_group": RG, "app_name": APP,
                 "sb_namespace": NS, "tenant": "", "label": "Orders — production",
                 "local_dir": os.path.join(os.path.abspath(out_dir), "workspace"),
                 "app_config_store": STORE, "devops_org": ORG,
                 "devops_project": PROJECT}]
    if os.environ.get("DEMO_SECOND_PROFILE"):
        # The same resource group in a disaster-recovery subscription, to compare Event Grid with.
        profiles.append(dict(profiles[0], subscription=SUB2, label="Orders — DR"))
    with open(os.path.join(out_dir, "config", "zolm-monitor", "profiles.json"), "w") as f:
        json.dump(profiles, f, indent=2)
    write_history(out_dir, workflows)


# The actions of every run, for the Home tab's run-log console.
RUN_ACTIONS = {"value": [
    {"name": "Parse_order", "properties": {"status": "Succeeded"}},
    {"name": "Send_message", "properties": {"status": "Failed", "error": {
        "code": "ServiceProviderActionFailed",
        "message": "The Service Bus entity was not found.\nTrackingId: 0858-demo"}}},
    {"name": "Reply", "properties": {"status": "Skipped"}}]}


def cost_query_answer(rows):
    """Cost Management's answer to the query of the group's pre-tax cost this month, summed: one
    row per currency."""
    name = "9af9459d-441d-4055-9ed0-83d4c4a363fb"
    return {"id": f"subscriptions/{SUB}/resourcegroups/{RG}/providers/Microsoft.CostManagement/query/{name}",
            "name": name, "type": "Microsoft.CostManagement/query", "location": None, "sku": None,
            "eTag": None,
            "properties": {"nextLink": None,
                           "columns": [{"name": "PreTaxCost", "type": "Number"},
                                       {"name": "Currency", "type": "String"}],
                           "rows": rows}}


def home_overview():
    """The Home tab's overview reads (its Function Apps, their settings and roles are those of
    every view): no resources, the month's cost (the observability view's too), partly billed in
    another currency (a marketplace charge in USD)."""
    return [
        {"prefix": ["resource", "list"], "stdout": "[]"},
        {"prefix": ["rest", "--method", "POST"],
         "flags": {"--url": f"https://management.azure.com/subscriptions/{SUB}/resourceGroups/{RG}/"
                            "providers/Microsoft.CostManagement/query?api-version=2025-03-01"},
         "stdout_json": cost_query_answer([[932.25, "EUR"], [12.5, "USD"]])},
    ]


def write_history(out_dir, workflows):
    """Health samples of the first chain whose success rate fell: a regression on the Home tab."""
    folder = os.path.join(out_dir, "config", "zolm-monitor", f"{SUB}_{RG}_{APP}")
    os.makedirs(folder, exist_ok=True)
    first = workflows[0][0]
    points = [{"ts": 1765700000 + i * 600, "success_rate": rate, "dead_letters": 0,
               "stuck_count": 0, "failure_streak": 0}
              for i, rate in enumerate([98.0, 97.0, 99.0, 96.0, 71.0])]
    with open(os.path.join(folder, "history.json"), "w") as f:
        json.dump({"chains": {first: points}}, f, indent=2)


def add_service_bus(out_dir):
    """Puts the stand-in's connection string (OUT_DIR/service_bus.json, written by the stand-in
    once it listens) first among the scenario's answers: the namespace's key look-up of the Queues
    tab's peek, maintenance and send."""
    with open(os.path.join(out_dir, "service_bus.json")) as f:
        connection = json.load(f)["connection_string"]
    path = os.path.join(out_dir, "scenario.json")
    with open(path) as f:
        scenario = json.load(f)
    scenario["rules"].insert(0, {
        "argv": ["servicebus", "namespace", "authorization-rule", "keys", "list", "--subscription",
                 SUB, "--resource-group", RG, "--namespace-name", NS, "--name",
                 "RootManageSharedAccessKey", "--query", "primaryConnectionString", "-o", "tsv"],
        "stdout_json": {"keyName": "RootManageSharedAccessKey", "primaryConnectionString": connection,
                        "primaryKey": connection.rsplit("SharedAccessKey=", 1)[-1],
                        "secondaryConnectionString": None, "secondaryKey": None}})
    with open(path, "w") as f:
        json.dump(scenario, f)


def print_site(app, chains, steps):
    workflows, _ = site_workflows(chains, steps)
    rules = [listing_rule(app, workflows)]
    rules += [definition_rule(app, name, definition) for name, _, definition in workflows]
    scenario = {"rules": rules,
                "default": {"stderr": "ERROR: (AuthorizationFailed) no access", "exit": 1}}
    json.dump(scenario, sys.stdout)


def print_reads(depth):
    scenario = {"rules": [{"prefix": ["rest", "--method", "GET"], "stdout_json": runs("wf", 0, depth)},
                          {"prefix": ["servicebus", "queue", "show"],
                           "stdout_json": queue_counts("q", 12, 1)}]}
    json.dump(scenario, sys.stdout)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--service-bus"]:
        add_service_bus(sys.argv[2])
    elif sys.argv[1:2] == ["--reads"]:
        print_reads(int(sys.argv[2]))
    elif sys.argv[1:2] == ["--site"]:
        print_site(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        main()
