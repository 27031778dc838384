#!/usr/bin/env python3
"""Writes the real-world YAML benchmark inputs into a folder.

    make_real_inputs.py OUTPUT_DIR [--size MB] [--stats]

Four files, each about --size megabytes (16 by default), shaped like what
people parse every day:

  crd.yaml        a stream of Kubernetes custom-resource definitions whose
                  OpenAPI schemas nest 15-30 levels deep, with long folded
                  and multi-line plain descriptions, enums and required lists
  workflows.yaml  a stream of CI workflow files: shallow mappings, literal
                  run scripts and ${{ }} expressions, plain and quoted
  ansible.yaml    Ansible task lists: sequences of mappings, Jinja strings
                  in quotes, comments
  openapi.yaml    one OpenAPI description: deep mappings, quoted '$ref' and
                  status-code keys, long descriptions

Every run with the same size writes the same bytes (fixed seeds, no clock).
--stats prints, per file, the line figures the shapes were tuned to.
"""

import argparse
import os
import random
import sys

WORDS = (
    "the of to and a in is it you that he was for on are with as his they be at one have this from "
    "or had by hot word but what some we can out other were all there when up use your how said an "
    "each she which do their time if will way about many then them write would like so these her "
    "long make thing see him two has look more day could go come did number sound no most people my "
    "over know water than call first who may down side been now find any new work part take get "
    "place made live where after back little only round man year came show every good me give our "
    "under name very through just form sentence great think say help low line differ turn cause "
    "much mean before move right boy old too same tell does set three want air well also play small "
    "end put home read hand port large spell add even land here must big high such follow act why "
    "ask men change went light kind off need house picture try us again animal point mother world "
    "near build self earth father head stand own page should country found answer school grow study "
    "still learn plant cover food sun four between state keep eye never last let thought city tree "
    "cross farm hard start might story saw far sea draw left late run don't while press close night "
    "real life few north open seem together next white children begin got walk example ease paper "
    "group always music those both mark often letter until mile river car feet care second book "
    "carry took science eat room friend began idea fish mountain stop once base hear horse cut sure "
    "watch color face wood main enough plain girl usual young ready above ever red list though feel "
    "talk bird soon body dog family direct pose leave song measure door product black short numeral "
    "class wind question happen complete ship area half rock order fire south problem piece told "
    "knew pass since top whole king space heard best hour better true during hundred five remember "
    "step early hold west ground interest reach fast verb sing listen six table travel less morning "
    "ten simple several vowel toward war lay against pattern slow center love person money serve "
    "appear road map rain rule govern pull cold notice voice unit power town fine certain fly fall "
    "lead cry dark machine note wait plan figure star box noun field rest correct able pound done "
    "beauty drive stood contain front teach week final gave green oh quick develop ocean warm free "
    "minute strong special mind behind clear tail produce fact street inch multiply nothing course "
    "stay wheel full force blue object decide surface deep moon island foot system busy test record "
    "boat common gold possible plane stead dry wonder laugh thousand ago ran check game shape equate"
).split()

# Words for names: field names, resource kinds, hosts, packages.
NAMES = (
    "api app backend batch bucket cache cert channel check claim client cluster config connection "
    "container controller cron data database deploy disk domain driver endpoint engine event export "
    "filter gateway group handler health host identity image index ingress instance job key label "
    "limit listener log match memory metric mode monitor mount network node notify object operator "
    "option owner pipeline plugin policy pool port probe provider proxy queue quota region registry "
    "release replica request resource restore role route rule runtime scale schedule scope secret "
    "selector server service session shard snapshot source spec stage status storage stream subnet "
    "target task template tenant timeout token topic trigger upstream user value version volume "
    "watch webhook worker zone"
).split()


class Writer:
    """Collects lines; counts what --stats reports."""

    def __init__(self):
        self.lines = []
        self.size = 0
        self.continued = 0

    def continuation(self, indent, text):
        """A line that goes on with the scalar of the line before."""
        self.continued += 1
        self.line(indent, text)

    def line(self, indent, text):
        self.lines.append(" " * indent + text)
        self.size += indent + len(text) + 1

    def raw(self, text):
        self.lines.append(text)
        self.size += len(text) + 1

    def text(self):
        return "\n".join(self.lines) + "\n"


def filled(w, size, seed, piece):
    """Appends piece(w, rng, n) for n = 0, 1, ... until w holds size bytes."""
    rng = random.Random(seed)
    n = 0
    while w.size < size:
        piece(w, rng, n)
        n += 1
    return w


def sentence(rng, lo, hi):
    words = [rng.choice(WORDS) for _ in range(rng.randint(lo, hi))]
    words[0] = words[0].capitalize()
    return " ".join(words) + "."


def wrap(text, width):
    """Splits prose into lines of at most width bytes (a word longer stays whole)."""
    out, current = [], ""
    for word in text.split(" "):
        if current and len(current) + 1 + len(word) > width:
            out.append(current)
            current = word
        else:
            current = word if not current else current + " " + word
    if current:
        out.append(current)
    return out


def camel(rng, parts):
    words = [rng.choice(NAMES) for _ in range(parts)]
    return words[0] + "".join(w.capitalize() for w in words[1:])


# ---------------------------------------------------------------- (a) CRDs

def crd_description(w, rng, indent):
    """A description the way generators of CRDs write them: a plain scalar
    continued on more-indented lines, or now and then a folded block."""
    prose = " ".join(sentence(rng, 5, 12) for _ in range(rng.randint(1, 3)))
    if rng.random() < 0.3:
        w.line(indent, "description: >-" if rng.random() < 0.5 else "description: >")
        for part in wrap(prose, 40):
            w.continuation(indent + 2, part)
        return
    lines = wrap(prose, 44)
    w.line(indent, "description: " + lines[0])
    for part in lines[1:]:
        w.continuation(indent + 2, part)


def crd_leaf(w, rng, indent):
    kind = rng.random()
    if kind < 0.45:
        w.line(indent, "type: string")
        if rng.random() < 0.25:
            w.line(indent, "enum:")
            for _ in range(rng.randint(2, 6)):
                w.line(indent, "- " + camel(rng, 1).capitalize() + camel(rng, 1).capitalize())
        elif rng.random() < 0.15:
            w.line(indent, "format: " + rng.choice(("date-time", "byte", "int-or-string", "uri")))
    elif kind < 0.65:
        w.line(indent, "type: integer")
        w.line(indent, "format: " + rng.choice(("int32", "int64")))
        if rng.random() < 0.3:
            w.line(indent, "minimum: %d" % rng.randint(0, 1))
    elif kind < 0.8:
        w.line(indent, "type: boolean")
    elif kind < 0.9:
        w.line(indent, "type: array")
        w.line(indent, "items:")
        w.line(indent + 2, "type: string")
    else:
        w.line(indent, "anyOf:")
        w.line(indent, "- type: integer")
        w.line(indent, "- type: string")
        w.line(indent, "x-kubernetes-int-or-string: true")


def crd_schema(w, rng, indent, depth, max_depth):
    """An object schema: description, type, properties nested until max_depth."""
    if rng.random() < 0.6:
        crd_description(w, rng, indent)
    w.line(indent, "type: object")
    if depth >= max_depth:
        if rng.random() < 0.5:
            w.line(indent, "x-kubernetes-preserve-unknown-fields: true")
        return
    w.line(indent, "properties:")
    fields = [camel(rng, rng.randint(1, 3)) for _ in range(rng.randint(2, 4) if depth > 3 else 2)]
    fields = sorted(set(fields))
    deeper = rng.randrange(len(fields))
    for n, field in enumerate(fields):
        w.line(indent + 2, field + ":")
        if n == deeper or rng.random() < 0.3:
            if rng.random() < 0.2:
                if rng.random() < 0.6:
                    crd_description(w, rng, indent + 4)
                w.line(indent + 4, "type: array")
                w.line(indent + 4, "items:")
                crd_schema(w, rng, indent + 6, depth + 2, max_depth)
            else:
                crd_schema(w, rng, indent + 4, depth + 1, max_depth)
        else:
            if rng.random() < 0.7:
                crd_description(w, rng, indent + 4)
            crd_leaf(w, rng, indent + 4)
    required = [f for f in fields if rng.random() < 0.4]
    if required:
        w.line(indent, "required:")
        for field in required:
            w.line(indent, "- " + field)


def crd_document(w, rng, n):
    kind = camel(rng, 2).capitalize() + str(n)
    group = rng.choice(NAMES) + "." + rng.choice(("example.com", "k8s.io", "acme.dev", "cloud.org"))
    w.raw("---")
    w.line(0, "apiVersion: apiextensions.k8s.io/v1")
    w.line(0, "kind: CustomResourceDefinition")
    w.line(0, "metadata:")
    w.line(2, "annotations:")
    w.line(4, "controller-gen.kubebuilder.io/version: v0.%d.%d" % (rng.randint(4, 14), rng.randint(0, 9)))
    w.line(2, "name: %ss.%s" % (kind.lower(), group))
    w.line(0, "spec:")
    w.line(2, "group: " + group)
    w.line(2, "names:")
    w.line(4, "kind: " + kind)
    w.line(4, "listKind: %sList" % kind)
    w.line(4, "plural: %ss" % kind.lower())
    w.line(4, "singular: " + kind.lower())
    w.line(2, "scope: " + rng.choice(("Namespaced", "Cluster")))
    w.line(2, "versions:")
    for version in ("v1beta1", "v1")[: rng.randint(1, 2)]:
        w.line(2, "- name: " + version)
        w.line(4, "schema:")
        w.line(6, "openAPIV3Schema:")
        crd_description(w, rng, 8)
        w.line(8, "type: object")
        w.line(8, "properties:")
        w.line(10, "apiVersion:")
        crd_description(w, rng, 12)
        w.line(12, "type: string")
        w.line(10, "spec:")
        crd_schema(w, rng, 12, 1, rng.randint(7, 11))
        w.line(10, "status:")
        crd_schema(w, rng, 12, 1, rng.randint(5, 9))
        w.line(4, "served: true")
        w.line(4, "storage: %s" % ("true" if version == "v1" else "false"))
        w.line(4, "subresources:")
        w.line(6, "status: {}")


def make_crd(size):
    return filled(Writer(), size, 0xC4D, crd_document)


# ----------------------------------------------------------- (b) workflows

def workflow_script(w, rng, indent):
    w.line(indent, "run: |")
    commands = (
        "set -euo pipefail",
        "echo \"Building ${{ matrix.target }} on $RUNNER_OS\"",
        "cmake -S . -B build -DCMAKE_BUILD_TYPE=${{ matrix.build_type }}",
        "cmake --build build -j\"$(nproc)\"",
        "ctest --test-dir build --output-on-failure",
        "if [ \"${{ github.event_name }}\" = \"push\" ]; then",
        "  ./scripts/publish.sh --tag \"${GITHUB_REF#refs/tags/}\"",
        "fi",
        "python -m pip install --upgrade pip wheel",
        "pip install -r requirements/%s.txt" % rng.choice(NAMES),
        "npm ci && npm run %s -- --coverage" % rng.choice(("test", "lint", "build")),
        "docker build -t ghcr.io/${{ github.repository }}:${{ github.sha }} .",
        "for f in dist/*; do sha256sum \"$f\" >> checksums.txt; done",
        "",
        "# keep the logs of a failed run",
        "tar czf logs-${{ matrix.os }}.tgz build/Testing/Temporary",
    )
    w.line(indent + 2, commands[0])
    for _ in range(rng.randint(1, 8)):
        command = rng.choice(commands[1:])
        w.line(indent + 2 if command else 0, command)


def workflow_step(w, rng, indent):
    kind = rng.random()
    if kind < 0.35:
        action = rng.choice(("actions/checkout@v4", "actions/setup-python@v5", "actions/cache@v4",
                             "actions/upload-artifact@v4", "docker/login-action@v3"))
        w.line(indent, "- uses: " + action)
        if rng.random() < 0.6:
            w.line(indent + 2, "with:")
            for key in rng.sample(("path", "key", "python-version", "name", "registry", "fetch-depth"),
                                  rng.randint(1, 3)):
                value = rng.choice((
                    "${{ runner.os }}-%s-${{ hashFiles('**/lockfile') }}" % rng.choice(NAMES),
                    "'${{ matrix.python }}'",
                    "\"${{ secrets.%s_TOKEN }}\"" % rng.choice(NAMES).upper(),
                    "0", "ghcr.io", "dist/"))
                w.line(indent + 4, key + ": " + value)
    else:
        w.line(indent, "- name: " + sentence(rng, 2, 6)[:-1])
        if rng.random() < 0.3:
            w.line(indent + 2, "if: " + rng.choice((
                "${{ github.event_name == 'push' && startsWith(github.ref, 'refs/tags/') }}",
                "matrix.os == 'ubuntu-latest'", "success() || failure()",
                "\"!cancelled() && needs.build.result == 'success'\"")))
        if rng.random() < 0.3:
            w.line(indent + 2, "env:")
            for name in rng.sample(NAMES, rng.randint(1, 3)):
                w.line(indent + 4, "%s_%s: ${{ %s }}" % (name.upper(), rng.choice(NAMES).upper(),
                                                       rng.choice(("secrets.TOKEN", "vars.REGION", "env.HOME",
                                                                   "steps.meta.outputs.tags"))))
        if rng.random() < 0.15:
            w.line(indent + 2, "shell: bash")
        if rng.random() < 0.25:
            w.line(indent + 2, "run: " + rng.choice(("make check", "./gradlew test --no-daemon",
                                                     "echo \"sha=${{ github.sha }}\" >> \"$GITHUB_OUTPUT\"",
                                                     "go test ./... -race")))
        else:
            workflow_script(w, rng, indent + 2)


def workflow_document(w, rng, n):
    w.raw("---")
    w.raw("# workflow %d" % n)
    w.line(0, "name: %s %d" % (rng.choice(("CI", "Release", "Nightly", "Lint", "Docs")), n))
    w.line(0, "on:")
    w.line(2, "push:")
    w.line(4, "branches: [main, 'release/**']")
    w.line(2, "pull_request:")
    w.line(4, "paths:")
    for _ in range(rng.randint(1, 3)):
        w.line(6, "- '%s/**'" % rng.choice(NAMES))
    if rng.random() < 0.4:
        w.line(2, "schedule:")
        w.line(4, "- cron: '%d %d * * *'" % (rng.randint(0, 59), rng.randint(0, 23)))
    w.line(0, "permissions:")
    w.line(2, "contents: read")
    w.line(0, "concurrency:")
    w.line(2, "group: ${{ github.workflow }}-${{ github.ref }}")
    w.line(2, "cancel-in-progress: true")
    w.line(0, "env:")
    w.line(2, "REGISTRY: ghcr.io")
    w.line(2, "IMAGE_NAME: ${{ github.repository }}")
    w.line(0, "jobs:")
    for job in range(rng.randint(2, 5)):
        w.line(2, "%s-%d:" % (rng.choice(("build", "test", "lint", "deploy", "package")), job))
        w.line(4, "runs-on: ${{ matrix.os }}")
        if job:
            w.line(4, "needs: [%s]" % ", ".join("job-%d" % k for k in range(job)))
        w.line(4, "timeout-minutes: %d" % rng.randint(5, 90))
        w.line(4, "strategy:")
        w.line(6, "fail-fast: false")
        w.line(6, "matrix:")
        w.line(8, "os: [ubuntu-latest, macos-latest, windows-latest]")
        w.line(8, "build_type: [Debug, Release]")
        if rng.random() < 0.5:
            w.line(8, "include:")
            w.line(10, "- os: ubuntu-latest")
            w.line(12, "target: \"x86_64-unknown-linux-gnu\"")
        w.line(4, "steps:")
        for _ in range(rng.randint(3, 9)):
            workflow_step(w, rng, 6)


def make_workflows(size):
    return filled(Writer(), size, 0xC1, workflow_document)


# ------------------------------------------------------------- (c) Ansible

def ansible_task(w, rng, indent):
    if rng.random() < 0.3:
        w.line(indent, "# " + sentence(rng, 3, 10))
    w.line(indent, "- name: " + rng.choice((
        sentence(rng, 2, 7)[:-1],
        "\"Ensure {{ %s_%s }} is present\"" % (rng.choice(NAMES), rng.choice(NAMES)),
        "'Configure %s for {{ inventory_hostname }}'" % rng.choice(NAMES))))
    module = rng.random()
    if module < 0.25:
        w.line(indent + 2, "ansible.builtin.template:")
        w.line(indent + 4, "src: \"templates/{{ item }}.j2\"")
        w.line(indent + 4, "dest: \"/etc/%s/{{ item }}\"" % rng.choice(NAMES))
        w.line(indent + 4, "mode: '0644'")
        w.line(indent + 2, "loop: \"{{ %s_files | default([]) }}\"" % rng.choice(NAMES))
    elif module < 0.45:
        w.line(indent + 2, "ansible.builtin.package:")
        w.line(indent + 4, "name:")
        for _ in range(rng.randint(1, 4)):
            w.line(indent + 6, "- " + rng.choice(NAMES) + rng.choice(("", "-dev", "-utils", "3")))
        w.line(indent + 4, "state: present")
    elif module < 0.65:
        w.line(indent + 2, "ansible.builtin.shell: >")
        w.line(indent + 4, "%s --config /etc/%s.conf" % (rng.choice(NAMES), rng.choice(NAMES)))
        w.line(indent + 4, "--level {{ log_level | default('info') }}")
        w.line(indent + 2, "args:")
        w.line(indent + 4, "chdir: /opt/%s" % rng.choice(NAMES))
        w.line(indent + 2, "register: %s_result" % rng.choice(NAMES))
        w.line(indent + 2, "changed_when: \"'changed' in %s_result.stdout\"" % rng.choice(NAMES))
    elif module < 0.8:
        w.line(indent + 2, "ansible.builtin.lineinfile:")
        w.line(indent + 4, "path: /etc/%s.conf" % rng.choice(NAMES))
        w.line(indent + 4, "regexp: '^%s='" % rng.choice(NAMES))
        w.line(indent + 4, "line: \"%s={{ %s }}\"" % (rng.choice(NAMES), rng.choice(NAMES)))
        w.line(indent + 2, "notify: restart %s" % rng.choice(NAMES))
    else:
        w.line(indent + 2, "ansible.builtin.service:")
        w.line(indent + 4, "name: \"{{ %s_service }}\"" % rng.choice(NAMES))
        w.line(indent + 4, "state: %s" % rng.choice(("started", "restarted", "stopped")))
        w.line(indent + 4, "enabled: %s" % rng.choice(("true", "yes", "false")))
    if rng.random() < 0.35:
        w.line(indent + 2, "when: %s" % rng.choice((
            "ansible_os_family == \"Debian\"",
            "\"{{ %s_enabled | bool }}\"" % rng.choice(NAMES),
            "inventory_hostname in groups['%s']" % rng.choice(NAMES))))
    if rng.random() < 0.2:
        w.line(indent + 2, "become: true")
    if rng.random() < 0.2:
        w.line(indent + 2, "tags: [%s, %s]" % (rng.choice(NAMES), rng.choice(NAMES)))


def ansible_play(w, rng, n):
    w.raw("# play %d" % n)
    w.line(0, "- name: " + sentence(rng, 3, 6)[:-1])
    w.line(2, "hosts: %s" % rng.choice(("all", "webservers", "db:&staging", "'{{ target_hosts }}'")))
    w.line(2, "gather_facts: %s" % rng.choice(("true", "false")))
    w.line(2, "vars:")
    for name in rng.sample(NAMES, rng.randint(2, 5)):
        w.line(4, "%s_%s: %s" % (name, rng.choice(NAMES), rng.choice((
            "\"{{ lookup('env', 'HOME') }}/%s\"" % rng.choice(NAMES), str(rng.randint(1, 65535)),
            "'%s'" % rng.choice(NAMES), "[a, b, c]", "true"))))
    w.line(2, "tasks:")
    for _ in range(rng.randint(4, 14)):
        ansible_task(w, rng, 4)
    if rng.random() < 0.5:
        w.line(2, "handlers:")
        for _ in range(rng.randint(1, 3)):
            w.line(4, "- name: restart %s" % rng.choice(NAMES))
            w.line(6, "ansible.builtin.service:")
            w.line(8, "name: %s" % rng.choice(NAMES))
            w.line(8, "state: restarted")


def make_ansible(size):
    w = Writer()
    w.raw("---")
    return filled(w, size, 0xA5, ansible_play)


# ------------------------------------------------------------- (d) OpenAPI

def openapi_description(w, rng, indent):
    prose = " ".join(sentence(rng, 8, 20) for _ in range(rng.randint(1, 5)))
    style = rng.random()
    if style < 0.35:
        w.line(indent, "description: |")
        for part in wrap(prose, 72):
            w.continuation(indent + 2, part)
    elif style < 0.6:
        w.line(indent, "description: >-")
        for part in wrap(prose, 72):
            w.continuation(indent + 2, part)
    elif style < 0.8:
        lines = wrap(prose, 72)
        w.line(indent, "description: " + lines[0])
        for part in lines[1:]:
            w.continuation(indent + 2, part)
    else:
        w.line(indent, "description: \"%s\"" % sentence(rng, 5, 14))


def openapi_schema(w, rng, indent, depth):
    if depth > 2 and rng.random() < 0.5:
        w.line(indent, "$ref: '#/components/schemas/%s'" % camel(rng, 2).capitalize())
        return
    if rng.random() < 0.5:
        openapi_description(w, rng, indent)
    if depth >= 6 or rng.random() < 0.3:
        w.line(indent, "type: " + rng.choice(("string", "integer", "number", "boolean")))
        if rng.random() < 0.3:
            w.line(indent, "example: %s" % rng.choice(("42", "\"abc-123\"", "true", "3.25")))
        return
    w.line(indent, "type: object")
    w.line(indent, "properties:")
    for name in sorted({camel(rng, rng.randint(1, 2)) for _ in range(rng.randint(2, 5))}):
        w.line(indent + 2, name + ":")
        openapi_schema(w, rng, indent + 4, depth + 1)


def openapi_operation(w, rng, method, resource):
    w.line(4, method + ":")
    w.line(6, "operationId: %s%s" % (method, resource.capitalize()))
    w.line(6, "summary: " + sentence(rng, 3, 8))
    openapi_description(w, rng, 6)
    w.line(6, "tags: [%s]" % resource)
    w.line(6, "parameters:")
    w.line(6, "- \"$ref\": '#/components/parameters/%sId'" % resource)
    for name in rng.sample(NAMES, rng.randint(0, 3)):
        w.line(6, "- name: %s" % name)
        w.line(8, "in: query")
        w.line(8, "required: %s" % rng.choice(("true", "false")))
        w.line(8, "schema:")
        w.line(10, "type: " + rng.choice(("string", "integer")))
    if method in ("post", "put", "patch"):
        w.line(6, "requestBody:")
        w.line(8, "required: true")
        w.line(8, "content:")
        w.line(10, "application/json:")
        w.line(12, "schema:")
        openapi_schema(w, rng, 14, 1)
    w.line(6, "responses:")
    for code in ("'200'", "'400'", "'404'", "default")[: rng.randint(2, 4)]:
        w.line(8, code + ":")
        w.line(10, "description: " + sentence(rng, 2, 6))
        w.line(10, "content:")
        w.line(12, "application/json:")
        w.line(14, "schema:")
        if code == "'200'":
            openapi_schema(w, rng, 16, 1)
        else:
            w.line(16, "\"$ref\": \"#/components/schemas/Error\"")
    if rng.random() < 0.3:
        w.line(6, "security:")
        w.line(6, "- bearerAuth: []")


def make_openapi(size):
    rng = random.Random(0x0A1)
    w = Writer()
    w.line(0, "openapi: 3.0.3")
    w.line(0, "info:")
    w.line(2, "title: Generated API")
    w.line(2, "version: '1.0'")
    openapi_description(w, rng, 2)
    w.line(0, "servers:")
    w.line(0, "- url: https://api.example.com/v1")
    w.line(0, "paths:")
    n = 0
    half = size * 3 // 4
    while w.size < half:
        resource = rng.choice(NAMES)
        w.line(2, "/%ss/{%sId}/%s-%d:" % (resource, resource, rng.choice(NAMES), n))
        for method in rng.sample(("get", "put", "post", "delete", "patch"), rng.randint(1, 3)):
            openapi_operation(w, rng, method, resource)
        n += 1
    w.line(0, "components:")
    w.line(2, "securitySchemes:")
    w.line(4, "bearerAuth:")
    w.line(6, "type: http")
    w.line(6, "scheme: bearer")
    w.line(2, "schemas:")
    w.line(4, "Error:")
    w.line(6, "type: object")
    w.line(6, "required: [code, message]")
    n = 0
    while w.size < size:
        w.line(4, "%s%d:" % (camel(rng, 2).capitalize(), n))
        openapi_schema(w, rng, 6, 0)
        n += 1
    return w


INPUTS = (
    ("crd.yaml", make_crd),
    ("workflows.yaml", make_workflows),
    ("ansible.yaml", make_ansible),
    ("openapi.yaml", make_openapi),
)


def stats(w):
    text = w.text()
    lines = [line for line in w.lines if line.strip()]
    lead = sum(len(line) - len(line.lstrip(" ")) for line in lines) / len(lines)
    length = sum(len(line) for line in lines) / len(lines)
    openers = sum(1 for line in lines if line.rstrip().endswith(":") and ": " not in line.strip()
                  and not line.strip().startswith("- ")) / len(lines)
    depth = max(len(line) - len(line.lstrip(" ")) for line in lines) // 2
    return ("%.1f MB, %d lines, lead %.1f, length %.1f, bare openers %.0f%%, continuations %.0f%%, "
            "deepest indent %d levels") % (len(text) / 1048576, len(lines), lead, length, openers * 100,
                                          w.continued * 100 / len(lines), depth)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("output_dir")
    parser.add_argument("--size", type=float, default=16, help="megabytes per file (default 16)")
    parser.add_argument("--stats", action="store_true", help="print the line figures of each file")
    args = parser.parse_args()
    os.makedirs(args.output_dir, exist_ok=True)
    size = int(args.size * 1048576)
    for name, make in INPUTS:
        written = make(size)
        text = written.text()
        path = os.path.join(args.output_dir, name)
        # Written beside and renamed, so that a reader never sees half a file.
        with open(path + ".part", "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
        os.replace(path + ".part", path)
        if args.stats:
            print("%-15s %s" % (name, stats(written)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
