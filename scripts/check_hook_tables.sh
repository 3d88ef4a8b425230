#!/usr/bin/env bash
# Every hook table registers: a variable at namespace scope in engine/ (but the platform
# layer) or source/ whose type is a function pointer or a record of function pointers
# only is named in a REGISTER_HOOK_TABLE... of its file (engine/system/hook_registry.h),
# or its line says "// not a hook: <why>". Run from anywhere; a tree may be given.
set -u
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
exec python3 - "$top" <<'PY'
import os, re, sys

top = sys.argv[1]
roots = [os.path.join(top, "engine"), os.path.join(top, "source")]

def files(ext):
    for root in roots:
        for folder, _, names in os.walk(root):
            if os.path.relpath(folder, top).startswith(os.path.join("engine", "platform")):
                continue
            for name in sorted(names):
                if name.endswith(ext):
                    yield os.path.join(folder, name)

def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)

# the hook types: function pointer aliases, and records of function pointers only
hook_types = set()
for path in files(".h"):
    text = strip_comments(open(path, encoding="latin-1").read())
    for m in re.finditer(r"\busing\s+(\w+)\s*=\s*[^;]*\(\s*\*\s*\)\s*\(", text):
        hook_types.add(m.group(1))
    for m in re.finditer(r"\btypedef\s+[^;]*\(\s*\*\s*(\w+)\s*\)\s*\(", text):
        hook_types.add(m.group(1))
    for m in re.finditer(r"\bstruct\s+(\w+)\s*\{([^{}]*)\}\s*;", text):
        members = [s.strip() for s in m.group(2).split(";") if s.strip()]
        if members and all(re.search(r"\(\s*\*\s*\w+\s*\)\s*\(", s) or any(s.startswith(t + " ") for t in hook_types) for s in members):
            hook_types.add(m.group(1))

declaration = re.compile(r"^(?:static\s+|thread_local\s+)*(const\s+)?(\w+)(\s+const)?\s*(\*?)\s*(\w+)\s*(\[[^;]*)?(=[^;]*)?;")
raw_pointer = re.compile(r"^(?:static\s+|thread_local\s+)*[\w:<> ]+?\(\s*\*\s*(\w+)\s*\)\s*\([^;]*\)\s*(=[^;]*)?;")
bad = 0
for path in files(".cpp"):
    lines = open(path, encoding="latin-1").read().split("\n")
    text = "\n".join(lines)
    registered = set(re.findall(r"REGISTER_HOOK_TABLE\w*\(\s*(\w+)", text))
    for number, line in enumerate(lines, 1):
        if not line or line[0] in " \t#/}" or line.startswith(("using ", "typedef ", "struct ", "enum ", "namespace ", "extern ", "return ")):
            continue
        code = line.split("//")[0]
        name = None
        m = declaration.match(code)
        if m and m.group(2) in hook_types:
            const_value = m.group(1) and not m.group(4)
            if const_value or (m.group(3) and not m.group(4)):
                continue   # a filled record, not a hook
            name = m.group(5)
        else:
            m = raw_pointer.match(code)
            if m:
                name = m.group(1)
        if not name or name in registered or "// not a hook:" in line:
            continue
        print(f"check_hook_tables: {os.path.relpath(path, top)}:{number}: hook table '{name}' does not register")
        bad = 1
if not bad:
    print("check_hook_tables: every hook table registers")
sys.exit(bad)
PY
