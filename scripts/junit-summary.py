#!/usr/bin/env python3
"""junit-summary.py FILE: "PASSED FAILED" of the tests in ctest's JUnit report (ctest
--output-junit). A test passed when it ran and passed; it failed when it failed, timed out or
could not be started. A disabled test, or one that asked to be skipped (SKIP_RETURN_CODE,
SKIP_REGULAR_EXPRESSION), counts as neither."""
import sys
import xml.etree.ElementTree as ElementTree

passed = failed = 0
for case in ElementTree.parse(sys.argv[1]).getroot().iter("testcase"):
    status = case.get("status")
    skipped = case.find("skipped")
    if status == "run":
        passed += 1
    elif status == "disabled" or (skipped is not None and skipped.get("message", "").startswith("SKIP_")):
        continue
    else:
        failed += 1
print(passed, failed)
