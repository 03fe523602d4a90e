"""Checks that a guide quotes its compiled snippets as they are.

Part of the tests (docs). Usage:
    quoted_snippets.py GUIDE.md SNIPPET_DIR [WHOLE...]
Every ```cpp block of the guide must follow a line
    <!-- snippet: FILE NAME -->
and hold exactly the lines of SNIPPET_DIR/FILE between "// [NAME]" and
"// [/NAME]", as they are indented there. The snippets are built by the
tests, so the guide shows only code that compiles.

A WHOLE file is quoted whole, in its order: outside its parts it holds
only its opening comment and blank lines, and the guide quotes each of its
parts once, in the file's order, so that the guide's blocks read in order
are the program. Prints each mismatch and exits 1 when there is any.
"""
import os
import re
import sys

SOURCE = re.compile(r"^<!-- snippet: (\S+) (\S+) -->$")


def region(path, name):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = [i for i, line in enumerate(lines) if line.strip() == "// [%s]" % name]
    end = [i for i, line in enumerate(lines) if line.strip() == "// [/%s]" % name]
    if len(start) != 1 or len(end) != 1 or end[0] < start[0]:
        return None
    return lines[start[0] + 1 : end[0]]


MARK = re.compile(r"^\s*// \[(/?)([A-Za-z0-9_]+)\]$")


def whole_problems(path, quoted_order):
    """What keeps the file's parts, quoted in quoted_order, from being the whole file."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    problems, parts, inside, seen_code = [], [], None, False
    for number, line in enumerate(lines, 1):
        mark = MARK.match(line)
        if mark:
            closing, name = mark.groups()
            if closing:
                inside = None
            else:
                inside = name
                parts.append(name)
                seen_code = True
            continue
        if inside is None and line.strip() and not (line.lstrip().startswith("//") and not seen_code):
            problems.append("%s:%d lies outside every quoted part: %s" % (os.path.basename(path), number, line))
    if quoted_order != parts:
        problems.append("%s: the guide quotes its parts as %s; the file holds %s"
                        % (os.path.basename(path), " ".join(quoted_order) or "none", " ".join(parts)))
    return problems


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    quoted_order = {}
    with open(argv[1], encoding="utf-8") as f:
        guide = f.read().split("\n")
    problems = []
    blocks = 0
    i = 0
    while i < len(guide):
        if guide[i].strip() != "```cpp":
            i += 1
            continue
        blocks += 1
        end = i + 1
        while end < len(guide) and guide[end].strip() != "```":
            end += 1
        quoted = guide[i + 1 : end]
        source = SOURCE.match(guide[i - 1].strip()) if i > 0 else None
        if not source:
            problems.append("line %d: a cpp block without a snippet line before it" % (i + 1))
        else:
            file, name = source.groups()
            quoted_order.setdefault(file, []).append(name)
            want = region(os.path.join(argv[2], file), name)
            if want is None:
                problems.append("line %d: no region %s in %s" % (i + 1, name, file))
            elif want != quoted:
                for k in range(max(len(want), len(quoted))):
                    a = want[k] if k < len(want) else "<end>"
                    b = quoted[k] if k < len(quoted) else "<end>"
                    if a != b:
                        problems.append(
                            "line %d: %s %s differs at its line %d:\n  source: %s\n  guide:  %s"
                            % (i + 1, file, name, k + 1, a, b))
                        break
        i = end + 1
    if blocks == 0:
        problems.append("the guide has no cpp block")
    for whole in argv[3:]:
        problems += whole_problems(os.path.join(argv[2], whole), quoted_order.get(whole, []))
    for p in problems:
        print(p)
    print("%d blocks, %d problems" % (blocks, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
