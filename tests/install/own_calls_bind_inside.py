#!/usr/bin/env python3
"""The shared library's calls to its own exported routines bind inside it.

    own_calls_bind_inside.py LIBRARY

A routine the library exports (DRELK_API) and also calls itself, as the
drawing code calls Blt for every point of a fill-based shape, is to be
called directly, as in a static link: no procedure-table slot may name a
routine the library defines. A slot that does is a call that goes through
the table and that a program could redirect to a definition of its own.
"""
import subprocess
import sys


def main():
    library = sys.argv[1]
    symbols = subprocess.run(["readelf", "-W", "--dyn-syms", library], capture_output=True, text=True,
                             check=True).stdout
    defined = set()
    for line in symbols.splitlines():
        fields = line.split()
        # Num: Value Size Type Bind Vis Ndx Name
        if len(fields) >= 8 and fields[3] == "FUNC" and fields[6] != "UND":
            defined.add(fields[7].split("@")[0])
    relocations = subprocess.run(["readelf", "-W", "-r", library], capture_output=True, text=True,
                                 check=True).stdout
    through_table = sorted({line.split()[4].split("@")[0] for line in relocations.splitlines()
                            if "JUMP_SLOT" in line and len(line.split()) >= 5} & defined)
    if not defined:
        print("no routines found in", library)
        return 1
    if through_table:
        print(f"{len(through_table)} of the library's own routines are called through its procedure table:")
        for name in through_table[:20]:
            print("  " + name)
        return 1
    print(f"{len(defined)} exported routines; none called through the procedure table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
