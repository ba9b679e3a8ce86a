#!/usr/bin/env python3
"""Which failed tests of a sanitizer run may run once more: those whose only fault was
LeakSanitizer's own tracer crashing at the program's exit.

  tracer-crash-retry.py JUNIT_XML LOG_DIR SHOW_ONLY_JSON

JUNIT_XML is ctest's --output-junit file, LOG_DIR the sanitizers' logs (log_exe_name=1: each
named after its program), SHOW_ONLY_JSON ctest's --show-only=json-v1 (each test's command).
Prints the names of the tests to run again, one a line, and exits 0 when every failed test is
such a one; exits 1, saying why, when any failed test failed otherwise (a report, a test that
failed, an abort, a hang): that fails the run at the first try.
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET


def only_tracer_crash(text):
    return ("Tracer caught signal" in text
            and "LeakSanitizer has encountered a fatal error" in text
            and not re.search(r"ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error", text))


def passed_all_its_tests(output):
    """The test program's own verdict, printed before its exit: every test passed."""
    if "[  FAILED  ]" in output or re.search(r"^FAIL!", output, re.M):
        return False
    if "[  PASSED  ]" in output:
        return True
    totals = re.findall(r"^Totals: (\d+) passed, (\d+) failed", output, re.M)
    return bool(totals) and all(failed == "0" for _, failed in totals)


def main():
    junit, log_dir, show_only = sys.argv[1:4]
    commands = {t["name"]: t.get("command", []) for t in json.load(open(show_only))["tests"]}
    crashed_programs = set()
    for name in os.listdir(log_dir):
        with open(os.path.join(log_dir, name), errors="replace") as f:
            if only_tracer_crash(f.read()):
                # asan.PROGRAM.PID
                crashed_programs.add(name.split(".")[1] if name.count(".") >= 2 else "")
    retry, refused = [], []
    for case in ET.parse(junit).getroot().iter("testcase"):
        if case.get("status") not in ("fail", "failed") and case.find("failure") is None:
            continue
        name = case.get("name")
        output = "".join(e.text or "" for e in case.iter("system-out"))
        failure = case.find("failure")
        message = failure.get("message", "") if failure is not None else ""
        program = os.path.basename(commands.get(name, [""])[0]) if commands.get(name) else ""
        if "Timeout" in message or "Timeout" in output[-200:]:
            refused.append(f"{name}: timed out")
        elif program not in crashed_programs:
            refused.append(f"{name}: failed with no tracer crash of {program or 'its program'}")
        elif not passed_all_its_tests(output):
            refused.append(f"{name}: a test of its own failed")
        else:
            retry.append(name)
    for line in refused:
        print(line, file=sys.stderr)
    print("\n".join(retry))
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
