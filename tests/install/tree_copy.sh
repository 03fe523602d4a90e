# copy_tree SOURCE DEST: the source tree as it is, its tracked files and the
# new ones git does not ignore (no build folders), into DEST; a tree that is
# no Git checkout is copied whole but for build/.
copy_tree() {
  mkdir -p "$2"
  if git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$1" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r tar -cf - --no-recursion 2>/dev/null) |
      tar -xf - -C "$2"
  else
    tar -C "$1" --exclude=./build -cf - . | tar -xf - -C "$2"
  fi
}
