#!/usr/bin/env bash
# Runs one command block of a guide, as a reader would, in a folder:
#   guide_commands.sh GUIDE.md NAME FOLDER
# The block is the indented command lines right after the line
# "<!-- commands: NAME -->"; each runs with bash in FOLDER, and the first
# that fails ends the script with its status.
set -euo pipefail
guide=$1
name=$2
folder=$3
mapfile -t commands < <(awk -v mark="<!-- commands: $name -->" '
  $0 == mark { found = 1; next }
  found && /^    [^ ]/ { print substr($0, 5); started = 1; next }
  found && started { exit }
  found && !/^[[:space:]]*$/ { exit }' "$guide")
[ "${#commands[@]}" -gt 0 ] || { echo "$guide has no command block \"$name\""; exit 1; }
mkdir -p "$folder"
cd "$folder"
for command in "${commands[@]}"; do
  echo "+ $command"
  bash -c "$command"
done
