#!/usr/bin/env python3
"""The shared library exports exactly the public headers' names.

    exported_symbols.py CLANG++ LIBRARY PUBLIC_INCLUDE

PUBLIC_INCLUDE is the staged public header tree (what installs as include/).
A file that includes <drelk/drelk.h> and <drelk/test_support.h> is parsed by
clang, and every routine, method and global those headers declare for the
library to define (not inline, not constexpr, not a template, not internal)
gives its mangled name. The library's defined dynamic symbols must be that
set: a name missing from the library is a public routine without DRELK_API,
an extra one is an internal routine or global that any program could call or
replace.

clang's JSON dump of the whole file is some 250 MB, nearly all of it the
standard library, so it is read line by line: it is split into top-level
declarations, and only those that lie in the public headers are parsed.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

DECL_KINDS = {"FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "VarDecl"}
FILE_LINE = re.compile(r'^\s*"file": "(.*)",?$')
# Names the linker itself defines in every shared object.
LINKER_NAMES = {"_init", "_fini", "_edata", "_end", "__bss_start"}
# The standard library's headers declare its namespace visible, so a template
# of theirs that the library instantiates over a built-in type (a number's
# digits for std::to_chars) is exported as a weak or unique symbol whatever
# the library's own visibility; every program that uses it shares one copy.
STANDARD_PREFIXES = ("_ZNSt", "_ZNKSt", "_ZSt", "_ZZNSt", "_ZZNKSt", "_ZZSt", "_ZGVZNSt", "_ZN9__gnu_cxx")


def top_level_chunks(lines):
    """Yields (file before the chunk, chunk text) for each top-level declaration.

    The dump names a location's file only where it differs from the location
    written before it, so the file in force is followed through the whole
    text; an "includedFrom" file is not a location's own."""
    current = None
    chunk = None
    chunk_file = None
    included_from = False
    for line in lines:
        if line == "    {\n":
            chunk, chunk_file = [], current
        if chunk is not None:
            chunk.append(line)
        if line.rstrip().endswith('"includedFrom": {'):
            included_from = True
        else:
            m = FILE_LINE.match(line)
            if m:
                if not included_from:
                    current = json.loads('"' + m.group(1) + '"')
                included_from = False
        if line in ("    },\n", "    }\n") and chunk is not None:
            yield chunk_file, "".join(chunk)
            chunk = None


class Walker:
    """Follows the file in force through a parsed chunk, in the dump's order,
    and collects the public declarations' mangled names."""

    def __init__(self, start_file, is_public):
        self.file = start_file
        self.is_public = is_public
        self.names = {}

    def location(self, loc):
        if not loc:
            return self.file
        if "spellingLoc" in loc:
            self.location(loc["spellingLoc"])
            return self.location(loc["expansionLoc"])
        if "file" in loc:
            self.file = loc["file"]
        return self.file

    def node(self, node, scope):
        decl_file = self.location(node.get("loc"))
        rng = node.get("range", {})
        self.location(rng.get("begin"))
        self.location(rng.get("end"))
        kind = node.get("kind", "")
        if kind in DECL_KINDS and scope in ("namespace", "class") and self.is_public(decl_file):
            self.consider(node, scope)
        inner_scope = "body"
        if kind in ("NamespaceDecl", "LinkageSpecDecl", "TranslationUnitDecl"):
            # An unnamed namespace's names are internal.
            inner_scope = "namespace" if (kind != "NamespaceDecl" or "name" in node) and scope == "namespace" else "body"
        elif kind in ("CXXRecordDecl",) and scope in ("namespace", "class"):
            inner_scope = "class" if "name" in node else "body"
        for child in node.get("inner", []):
            self.node(child, inner_scope)

    def consider(self, node, scope):
        if node.get("isImplicit") or node.get("inline") or node.get("constexpr"):
            return
        if node.get("explicitlyDefaulted") or node.get("explicitlyDeleted"):
            return
        if any(child.get("kind") == "CompoundStmt" for child in node.get("inner", [])):
            return  # defined in the header
        storage = node.get("storageClass")
        if node["kind"] == "VarDecl":
            # At namespace scope only an extern variable is the library's;
            # a class's static member is, unless inline.
            if scope == "namespace" and storage != "extern":
                return
            if scope == "class" and storage != "static":
                return
        elif scope == "namespace" and storage == "static":
            return
        name = node.get("mangledName")
        if not name:
            return
        self.names[name] = node.get("name", name)
        # clang names one of a constructor's or destructor's two forms (the
        # complete object's and the base's); the library defines both.
        if node["kind"] in ("CXXConstructorDecl", "CXXDestructorDecl"):
            m = re.match(r"^(.*[0-9A-Za-z_])([CD])([12])(E.*)$", name)
            if m:
                other = m.group(1) + m.group(2) + ("2" if m.group(3) == "1" else "1") + m.group(4)
                self.names[other] = self.names[name]


def declared_names(clang, include):
    is_public = lambda f: f is not None and os.path.abspath(f).startswith(include + os.sep)
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "public.cpp")
        with open(source, "w") as out:
            out.write("#include <drelk/drelk.h>\n#include <drelk/test_support.h>\n")
        dump = os.path.join(scratch, "ast.json")
        with open(dump, "w") as out:
            subprocess.run([clang, "-std=c++20", "-fsyntax-only", "-Xclang", "-ast-dump=json", "-I", include,
                            source], stdout=out, check=True)
        names = set()
        with open(dump) as lines:
            for start_file, text in top_level_chunks(lines):
                if include not in text and not is_public(start_file):
                    continue
                walker = Walker(start_file, is_public)
                walker.node(json.loads(text.rstrip().rstrip(",")), "namespace")
                names |= set(walker.names)
    return names


def exported_names(library):
    out = subprocess.run(["nm", "-D", "--defined-only", "--format=posix", library], capture_output=True, text=True,
                         check=True).stdout
    names, standard = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2 or fields[0] in LINKER_NAMES:
            continue
        name = fields[0].split("@")[0]
        # AddressSanitizer gives every exported global a companion that
        # tells two definitions apart; it stands for the global itself.
        name = name.removeprefix("__odr_asan.")
        if fields[1] in ("W", "V", "u") and name.startswith(STANDARD_PREFIXES):
            standard.add(name)
        else:
            names.add(name)
    return names, standard


def demangled(names):
    if not names:
        return []
    out = subprocess.run(["c++filt"], input="\n".join(sorted(names)), capture_output=True, text=True,
                         check=True).stdout
    return sorted(out.splitlines())


def main():
    clang, library, include = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    declared = declared_names(clang, include)
    exported, standard = exported_names(library)
    if len(declared) < 100:
        print(f"only {len(declared)} names found in the public headers: the header scan is broken")
        return 1
    missing = declared - exported
    extra = exported - declared
    for title, names in (("Declared by the public headers but not exported (DRELK_API missing, or never defined):",
                          missing), ("Exported but not declared by the public headers:", extra)):
        if names:
            print(title)
            for name in demangled(names):
                print("  " + name)
    print(f"{len(declared)} public names, {len(exported)} exported, and {len(standard)} of the standard "
          "library's template instances")
    return 1 if missing or extra else 0


if __name__ == "__main__":
    sys.exit(main())
