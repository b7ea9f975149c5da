#!/usr/bin/python3
# Checks drawings Orlix saved against the files they came from, with ezdxf as
# the independent reader and auditor.
# Usage: check_saved.py <list file>
# Each line of the list: "same <original> <saved>" (the saved copy must be of
# the same version and hold the same entities in every layout and block, with
# no audit error the original lacks), "like <original> <saved>" (the same,
# in another version) or "reads <saved> <entities>" (the copy must read and
# audit without errors, with that many entities in model and paper space).
# Prints one "FAIL <saved>: <reason>" line per fault and "checked N" at the end.
import sys
from collections import Counter

import ezdxf


def load(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    return doc, auditor


def contents(doc):
    result = {}
    for layout in doc.layouts:
        key = "*Model_Space" if layout.name == "Model" else "layout " + layout.name
        result[key] = Counter(e.dxftype() for e in layout)
    for block in doc.blocks:
        if block.name.lower().startswith(("*model_space", "*paper_space")):
            continue
        result["block " + block.name] = Counter(e.dxftype() for e in block)
    return result


def error_codes(auditor):
    return Counter(e.code for e in auditor.errors)


def spaces_count(doc):
    return sum(len(layout) for layout in doc.layouts)


def main():
    failures = 0
    checked = 0
    with open(sys.argv[1]) as listing:
        for line in listing:
            parts = line.split()
            if not parts:
                continue
            checked += 1
            try:
                if parts[0] in ("same", "like"):
                    original, saved = parts[1], parts[2]
                    a_doc, a_audit = load(original)
                    b_doc, b_audit = load(saved)
                    if parts[0] == "same" and a_doc.dxfversion != b_doc.dxfversion:
                        print("FAIL %s: version %s, not %s" % (saved, b_doc.dxfversion, a_doc.dxfversion))
                        failures += 1
                    a, b = contents(a_doc), contents(b_doc)
                    for key in sorted(set(a) | set(b)):
                        if a.get(key, Counter()) != b.get(key, Counter()):
                            print("FAIL %s: %s holds %s, the original %s" % (
                                saved, key, dict(b.get(key, {})), dict(a.get(key, {}))))
                            failures += 1
                    new = error_codes(b_audit) - error_codes(a_audit)
                    for e in b_audit.errors:
                        if new.get(e.code, 0) > 0:
                            print("FAIL %s: audit error %s %s" % (saved, e.code, e.message))
                            failures += 1
                            new[e.code] -= 1
                elif parts[0] == "reads":
                    saved, expected = parts[1], int(parts[2])
                    doc, auditor = load(saved)
                    for e in auditor.errors:
                        print("FAIL %s: audit error %s %s" % (saved, e.code, e.message))
                        failures += 1
                    if spaces_count(doc) != expected:
                        print("FAIL %s: %d entities in the layouts, %d expected" % (
                            saved, spaces_count(doc), expected))
                        failures += 1
            except Exception as error:  # a file ezdxf cannot read at all
                print("FAIL %s: %s: %s" % (parts[2] if parts[0] in ("same", "like") else parts[1],
                                           type(error).__name__, error))
                failures += 1
    print("checked %d" % checked)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
