#!/usr/bin/env python3
"""Fights many random duels with two builds and compares their traces byte for byte.

  trace_equivalence.py OLD_BUILD NEW_BUILD [DUELS]

The programs are the demo programs, the scripted tests' programs and generated ones; the
fields the demo fields and generated ones of every size from 1 cell up. Exits 1 on the
first duel whose trace or summary differs.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DIRS = "FRBL"
OBJECTS = ["GRASS", "ROCK", "BARREL", "TREE", "BRANCH", "WATER", "GRAVEL", "SAND", "MINE",
           "BLOCK", "TANK", "EMPTY", "USED"]
REGS = "XYABCDE"
# mnemonic: operand kinds (r register, v value, d direction, o object, l label)
OPS = {
    "FORWD": "v", "BACK": "v", "RIGHT": "v", "LEFT": "v", "TRGT": "v", "TLFT": "v",
    "FIRE": "v", "FILO": "v", "MINE": "", "BLOCK": "", "RADAR": "", "SEEK": "do",
    "IFSHT": "l", "IFRAD": "l", "IFSEE": "l", "MOV": "rv", "INC": "r", "DEC": "r",
    "ADD": "rv", "SUB": "rv", "CMP": "rv", "JMP": "l", "JZ": "l", "JNZ": "l", "JC": "l",
    "JNC": "l", "LOOP": "lr", "CALL": "l", "CZ": "l", "CNZ": "l", "CC": "l", "CNC": "l",
    "RET": "", "PUSH": "r", "POP": "r", "ISKEY": "v", "TOUCH": "do", "LOOK": "dv",
    "ABS": "rv", "SGN": "rv", "IRET": "", "ATOM": "r", "TRDIR": "r", "WAIT": "",
}
# Actions and sensing more often than the rest, so that duels are eventful.
WEIGHTED = (list(OPS) + ["FIRE", "FILO", "FORWD", "SEEK", "RADAR", "RIGHT", "TRGT", "LOOK",
                         "FILO", "FORWD", "MINE", "BLOCK", "TOUCH", "FILO", "FIRE", "FILO",
                         "FIRE", "TRGT", "FILO"])


def value(rng):
    if rng.random() < 0.4:
        return rng.choice(REGS)
    return str(rng.choice([rng.randint(-3, 9), rng.randint(-100, 100)]))


def program(rng, n):
    lines = []
    labels = [f"L{i}" for i in range(n)]
    for i in range(n):
        op = rng.choice(WEIGHTED)
        args = []
        for kind in OPS[op]:
            if kind == "r":
                args.append(rng.choice(REGS))
            elif kind == "v":
                args.append(value(rng))
            elif kind == "d":
                args.append(rng.choice(DIRS))
            elif kind == "o":
                args.append(rng.choice(OBJECTS))
            else:
                args.append(rng.choice(labels))
        lines.append(f"{labels[i]:<8} {op} {','.join(args)}".rstrip())
    return "\n".join(lines) + "\n"


def field(rng, side):
    rows = []
    for _ in range(side):
        cells = []
        for _ in range(side):
            g = rng.choice(".....s:~")
            o = rng.choice([g] * 6 + list("RBTb"))
            cells.append(g + o)
        rows.append(" ".join(cells))
    return "\n".join(rows) + "\n"


def main():
    old, new = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    duels = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    rng = random.Random(22)
    work = tempfile.mkdtemp(prefix="korvanta-trace-")
    try:
        src = os.path.join(work, "src")
        os.makedirs(src)
        sources = []
        for name in ["DEMO", "DEMOFOE", "DEMO2", "DEMO2FOE"]:
            shutil.copy(os.path.join(ROOT, "data/demo", name + ".prg"), src)
            sources.append(os.path.join(src, name + ".prg"))
        for name in ["SITTER", "SNIPER"]:
            shutil.copy(os.path.join(ROOT, "tests/scripts", name + ".prg"), src)
            sources.append(os.path.join(src, name + ".prg"))
        for i in range(40):
            path = os.path.join(src, f"GEN{i}.prg")
            with open(path, "w") as f:
                f.write(program(rng, rng.randint(3, 60)))
            sources.append(path)
        for name in ["DEMO", "DEMO2"]:
            shutil.copy(os.path.join(ROOT, "data/demo", name + ".fld.txt"), src)
            sources.append(os.path.join(src, name + ".fld.txt"))
        for side in [1, 2, 3, 4, 5, 7, 10, 13, 20, 33, 50]:
            path = os.path.join(src, f"F{side}.fld.txt")
            with open(path, "w") as f:
                f.write(field(rng, side))
            sources.append(path)
        out = os.path.join(work, "play")
        subprocess.run([os.path.join(new, "data/demo/mkdemo"), out] + sources, check=True,
                       stdout=subprocess.DEVNULL)
        programs = sorted(p[:-4] for p in os.listdir(out) if p.endswith(".cod"))
        fields = [""] + sorted(p[:-4] for p in os.listdir(out) if p.endswith(".fld"))

        def one(k):
            r = random.Random(k)
            a, b = r.choice(programs), r.choice(programs)
            args = ["duel", a, b, "--seed", str(r.randint(1, 1 << 31)), "--atoms",
                    str(r.choice([0, 1, 5, 9, 30])), "--max-turns", str(r.choice([50, 300, 1000]))]
            f = r.choice(fields)
            if f:
                args += ["--field", f]
            if r.random() < 0.3:
                args += ["--duels", str(r.randint(2, 5))]
            outs = []
            for build in (old, new):
                p = subprocess.run([os.path.join(build, "korvanta")] + args + ["--trace", "-"],
                                   cwd=out, capture_output=True)
                outs.append((p.returncode, p.stdout, p.stderr))
            trace = outs[1][1]
            return (k, args, outs[0] == outs[1], len(trace),
                    trace.count(b'"explosions":[['), trace.count(b'"shells":[{'))

        bad = 0
        total = 0
        blasts = 0
        flying = 0
        with ThreadPoolExecutor(max_workers=6) as pool:
            for k, args, same, size, b, f in pool.map(one, range(duels)):
                total += size
                blasts += b
                flying += f
                if not same:
                    bad += 1
                    if bad <= 5:
                        print("differs:", " ".join(args))
        print(f"{duels} series compared, {total // 1024} KiB of trace ({flying} turns with shells"
              f" in flight, {blasts} with explosions), {bad} differ")
        return 1 if bad else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
