#!/usr/bin/python3
"""orcad-import --report-format json: every JSON report is valid against
docs/report.schema.json, and the text report is its entries filtered by the
levels, line for line.

usage: report_schema_test.py ORCAD_IMPORT SOURCE_DIR   (IMPORTER_REALDATA: real designs)
Exits 77 (skipped) without the jsonschema module.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed")
    sys.exit(77)

PROGRAM, SOURCE = sys.argv[1], sys.argv[2]
SCHEMA = json.load(open(os.path.join(SOURCE, "docs", "report.schema.json")))
jsonschema.Draft202012Validator.check_schema(SCHEMA)
VALIDATOR = jsonschema.Draft202012Validator(SCHEMA)

COUNTED = [("load_errors", "Load Errors"), ("import_errors", "Import Errors"),
           ("load_warnings", "Load Warnings"), ("import_warnings", "Import Warnings")]
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def text_report_from(report):
    """The text report's lines after its title block, made from the JSON."""
    levels, lines = report["levels"], []

    def shown(text):  # the text report shows control characters as "?"
        return "".join("?" if ord(c) < 0x20 or ord(c) == 0x7F else c for c in text)

    def kept(name):
        return [shown(e["text"]) for e in report["entries"]
                if e["list"] == name and e["level"] <= levels[name]]

    for name, heading in COUNTED:
        lines.append("%s : %d" % (heading, report["counts"][name]))
        lines += kept(name)
        lines.append("")
    if levels["load_events"] > 0:
        lines.append("Load Event List :")
    lines += kept("load_events")
    lines.append("")
    if levels["import_events"] > 0:
        lines.append("Import Event List :")
    lines += kept("import_events")
    return lines


def check(design, folder, args, expect_status):
    stem = os.path.splitext(os.path.basename(design))[0]
    library = design.upper().endswith(".LLB")
    output = os.path.join(folder, stem + (".PcbLib.json" if library else ".PcbDoc.json"))
    env = dict(os.environ, XDG_CONFIG_HOME=folder, SOURCE_DATE_EPOCH="0")
    run = subprocess.run([PROGRAM, design, "--quiet", "--output", output, "--report-format", "json"]
                         + args, env=env, capture_output=True)
    if run.returncode != expect_status:
        fail("%s: exit %d, not %d: %s" % (design, run.returncode, expect_status, run.stderr))
        return None
    path = os.path.join(folder, stem + ".report.json")
    with open(path, "rb") as f:
        raw = f.read()
    if any(b > 127 for b in raw):
        fail("%s: the JSON report is not plain ASCII" % path)
    report = json.loads(raw.decode("ascii"))
    for error in VALIDATOR.iter_errors(report):
        fail("%s: %s at %s" % (path, error.message, list(error.absolute_path)))
    with open(os.path.join(folder, stem + ".rpt"), "rb") as f:
        text = f.read().decode("latin-1").split("\r\n")
    if text[-1] == "":
        text.pop()
    if text[1] != "PCB File : " + "".join("?" if ord(c) < 0x20 else c for c in report["design"]):
        fail("%s: design %r against %r" % (design, report["design"], text[1]))
    if text[6:] != text_report_from(report):
        fail("%s: the text report is not the JSON entries filtered by the levels" % design)
    rpt = os.path.join(folder, stem + ".rpt")
    expected = [rpt] + ([output] if expect_status == 0 else [])
    if report["outputs"] != expected:
        fail("%s: outputs %r, not %r" % (design, report["outputs"], expected))
    return report


def main():
    folder = tempfile.mkdtemp(prefix="orcad-import-json-")
    try:
        demo = os.path.join(folder, "DEMO.MAX")
        shutil.copy(os.path.join(SOURCE, "examples", "DEMO.MAX"), demo)
        report = check(demo, folder, ["--events", "--detail", "Detailed"], 0)
        if report:
            if report["status"] != "Status: Translation Successful":
                fail("demo status %r" % report["status"])
            if report["levels"] != {"load_errors": 4, "import_errors": 4, "load_warnings": 4,
                                    "import_warnings": 4, "load_events": 4, "import_events": 4}:
                fail("demo levels %r" % report["levels"])
            kinds = {e["kind"] for e in report["entries"] if e["list"] == "load_events"}
            if not {0, 3, 13} <= kinds:
                fail("demo load event kinds %r" % sorted(k for k in kinds if k is not None))
            if {"orcad": "TOP", "tarsel": "Top Layer", "layer": 1} not in report["layer_bindings"]:
                fail("demo layer bindings %r" % report["layer_bindings"][:3])
        # The default levels keep the events out of the text report, not out of the JSON.
        quiet = check(demo, folder, [], 0)
        if quiet and not any(e["list"] == "load_events" for e in quiet["entries"]):
            fail("the JSON report holds every entry whatever the levels")
        library = os.path.join(folder, "DEMOLIB.LLB")
        shutil.copy(os.path.join(SOURCE, "examples", "DEMOLIB.LLB"), library)
        check(library, folder, ["--no-warnings"], 0)
        cancelled = check(demo, folder, ["--cancel"], 1)
        if cancelled and (cancelled["status"] != "Status: Translation Failed"
                          or cancelled["counts"]["import_errors"] != 1):
            fail("a cancelled import: %r %r" % (cancelled["status"], cancelled["counts"]))

        realdata = os.environ.get("IMPORTER_REALDATA", "")
        if os.path.isdir(realdata):
            for name in sorted(os.listdir(realdata)):
                if os.path.splitext(name)[1].upper() in (".MAX", ".LLB"):
                    sub = os.path.join(folder, name)
                    os.mkdir(sub)
                    check(os.path.join(realdata, name), sub,
                          ["--auto-map", "--skip-unmapped", "--events", "--detail", "Full"], 0)
        else:
            print("no real designs")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("%d failures" % len(failures))
    return 1 if failures else 0


sys.exit(main())
