"""Checks that a guide quotes its compiled snippets as they are.

Part of the tests (docs). Usage:
    quoted_snippets.py GUIDE.md SNIPPET_DIR
Every ```cpp block of the guide must follow a line
    <!-- snippet: FILE NAME -->
and hold exactly the lines of SNIPPET_DIR/FILE between "// [NAME]" and
"// [/NAME]", less their common indentation. The snippets are built by the
tests, so the guide shows only code that compiles. Prints each mismatch
and exits 1 when there is any.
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
    body = lines[start[0] + 1 : end[0]]
    indents = [len(line) - len(line.lstrip(" ")) for line in body if line.strip()]
    cut = min(indents) if indents else 0
    return [line[cut:] for line in body]


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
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
    for p in problems:
        print(p)
    print("%d blocks, %d problems" % (blocks, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
