#!/usr/bin/env python3
"""The benchmark's measuring half, started by bench/run: for each shape of centre and each size,
generates the files, runs exportar, importar and their floors in turn, and prints per shape a
table of medians with their spread, the growth from 8x to 64x and which goals are met.

    medir.py CLI [--repeticiones N] [--formas corta,realista] [--escalas 1,8,64]

CPU time is user + system of the command and everything it waited for (wait4's rusage, to the
microsecond), wall time is taken around the spawn; peak memory is the largest resident set of
the command or of any child it waited for, as /usr/bin/time reports it in separate runs. Each repetition runs the four commands one after
the other, so that a slow moment of the shared machine falls on all of them alike.

Floors: exportar against `xmllint --noout` of the same file (libxml2's own parse, which it
cannot avoid); importar against that parse plus reading SOLUC.DBF (`cat`) plus writing a file
as large as the document importar writes (`head -c` from /dev/zero): no program writes those
bytes for free. exportar runs into the folder a first exportar filled, so it compares the old
tables with the new; exportar-vacia is that first one, into a folder removed before each run,
and its CPU/suelo column is exportar's CPU against its own.

A CPU ratio is the median of the ratios taken repetition by repetition (the commands of one
repetition run back to back): the shared machine has slow spells, and a median of each command
on its own can put one on one side only."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

AQUI = Path(__file__).resolve().parent
GENERADOR = AQUI / "generar_centro.py"

# Goals at 64x, CPU time against the floor, and growth from 8x to 64x.
META_EXPORTAR = 1.0
META_IMPORTAR = 1.3
META_CRECIMIENTO = 9.0
# A second exportar into a full folder compares the old tables with the new: at most this much
# CPU against the first into an empty one.
META_CARPETA_LLENA = 1.10


def medir(orden, preparar=None):
    """Wall seconds and CPU seconds of one run; its output is discarded. `preparar` runs
    first, outside the measure."""
    if preparar:
        preparar()
    with open(os.devnull, "wb") as nulo:
        t0 = time.perf_counter()
        p = subprocess.Popen(orden, stdout=nulo, stderr=nulo)
        _, estado, uso = os.wait4(p.pid, 0)
        pared = time.perf_counter() - t0
    if os.waitstatus_to_exitcode(estado) != 0:
        sys.exit(f"falló: {' '.join(map(str, orden))}")
    return pared, uso.ru_utime + uso.ru_stime


def pico(orden, preparar=None):
    """Peak resident KiB of one run, taken by /usr/bin/time in a run of its own: a child
    forked from this Python process would count Python's pages (the high-water mark survives
    exec), and time's own start would blur the CPU of the small sizes."""
    if preparar:
        preparar()
    with tempfile.NamedTemporaryFile("r") as salida:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", salida.name] + orden, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(salida.read().split()[-1])


def vaciados(orden):
    """Flushes of one run under strace: calls and wall seconds spent in fsync and fdatasync,
    and the run's wall time. None when strace is missing or cannot trace here."""
    if not shutil.which("strace"):
        return None
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as salida:
        t0 = time.perf_counter()
        r = subprocess.run(["strace", "-f", "--seccomp-bpf", "-c", "-w", "-e", "trace=fsync,fdatasync",
                            "-o", salida.name] + orden, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pared = time.perf_counter() - t0
        if r.returncode != 0:
            return None
        llamadas, segundos = 0, 0.0
        for linea in salida.read().splitlines():
            campos = linea.split()
            if campos and campos[-1] in ("fsync", "fdatasync"):
                segundos += float(campos[1])
                llamadas += int(campos[3])
        return llamadas, segundos, pared


def generar(forma, escala, carpeta, cli):
    """centro.xml and a work folder holding the tables of a first exportar and SOLUC.DBF."""
    grupos = 100 * escala
    subprocess.run([sys.executable, GENERADOR, "--forma", forma, str(grupos), carpeta], check=True)
    xml, trabajo = carpeta / "centro.xml", carpeta / "XCAMBIO"
    subprocess.run([cli, "exportar", xml, "--carpeta", trabajo], check=True, stdout=subprocess.DEVNULL)
    if forma == "realista":  # its SOLUC names the short codes that exportar gave
        subprocess.run([sys.executable, GENERADOR, "soluc", carpeta, trabajo], check=True)
    shutil.copy(carpeta / "SOLUC.DBF", trabajo / "SOLUC.DBF")
    subprocess.run([cli, "importar", xml, "--carpeta", trabajo], check=True, stdout=subprocess.DEVNULL)
    resultado = xml.with_name("ResultadoOrvant" + xml.name)
    return xml, trabajo, resultado.stat().st_size


def razon_pares(datos, a, b):
    """Median of a's CPU over b's, repetition by repetition."""
    return statistics.median(x[1] / y[1] for x, y in zip(datos[a], datos[b]))


def resumen(valores):
    return statistics.median(valores), min(valores), max(valores)


def ms(v):
    return f"{v * 1000:.0f}" if v >= 0.0995 else f"{v * 1000:.1f}"


def con_margen(valores):
    m, lo, hi = resumen(valores)
    return f"{ms(m)} ({ms(lo)}–{ms(hi)})"


def main():
    a = argparse.ArgumentParser()
    a.add_argument("cli")
    a.add_argument("--repeticiones", type=int, default=5)
    a.add_argument("--formas", default="corta,realista")
    a.add_argument("--escalas", default="1,8,64")
    args = a.parse_args()
    cli = Path(args.cli).resolve()
    escalas = [int(e) for e in args.escalas.split(",")]
    formas = args.formas.split(",")

    with tempfile.TemporaryDirectory(prefix="tov-bench-") as tmp:
        for forma in formas:
            filas, cpu_med, metas = [], {}, []
            for escala in escalas:
                carpeta = Path(tmp) / forma / str(escala)
                xml, trabajo, bytes_resultado = generar(forma, escala, carpeta, cli)
                soluc = trabajo / "SOLUC.DBF"
                vacia = carpeta / "VACIA"
                ordenes = {
                    # Into the full folder: the old tables are compared with the new ones.
                    "exportar": [cli, "exportar", xml, "--carpeta", trabajo],
                    # The first exportar: the folder is removed before each run, unmeasured.
                    "exportar-vacia": [cli, "exportar", xml, "--carpeta", vacia],
                    "xmllint": ["xmllint", "--noout", xml],
                    "importar": [cli, "importar", xml, "--carpeta", trabajo],
                    "suelo-imp": ["sh", "-c", 'xmllint --noout "$1" && cat "$2" >/dev/null && '
                                  'head -c "$3" /dev/zero >"$4"', "-", xml, soluc,
                                  str(bytes_resultado), carpeta / "suelo-escrito.xml"],
                }
                preparar = {"exportar-vacia": lambda: shutil.rmtree(vacia, ignore_errors=True)}
                datos = {k: [] for k in ordenes}
                for _ in range(args.repeticiones):
                    for k, orden in ordenes.items():
                        datos[k].append(medir(orden, preparar.get(k)) + (pico(orden, preparar.get(k)),))
                kb = xml.stat().st_size // 1024
                for k in ordenes:
                    pared = [d[0] for d in datos[k]]
                    cpu = [d[1] for d in datos[k]]
                    mem = statistics.median(d[2] for d in datos[k])
                    cpu_med[(k, escala)] = statistics.median(cpu)
                    suelo = {"exportar": "xmllint", "importar": "suelo-imp"}.get(k)
                    razon = f"{razon_pares(datos, k, suelo):.2f}" if suelo else ""
                    razon_mem = (f"{mem / statistics.median(d[2] for d in datos['xmllint']):.2f}"
                                 if suelo else "")
                    vac = ""
                    if suelo:
                        v = vaciados(ordenes[k])
                        vac = "no medible" if v is None else (
                            f"{v[0]} fsync, {v[1] * 1000:.1f} ms = {100 * v[1] / v[2]:.0f}%")
                    if k == "exportar-vacia":
                        razon = f"{razon_pares(datos, 'exportar', k):.2f}"
                        if escala == escalas[-1]:
                            metas.append((f"exportar en carpeta llena: CPU ≤ {META_CARPETA_LLENA:g}x en vacía",
                                          float(razon) <= META_CARPETA_LLENA, razon))
                    filas.append((f"{escala}x", str(kb), k, con_margen(cpu), con_margen(pared),
                                  f"{mem:.0f}", razon, razon_mem, vac))
                    if escala == escalas[-1] and suelo:
                        meta = META_EXPORTAR if k == "exportar" else META_IMPORTAR
                        metas.append((f"{k}: CPU ≤ {meta}x su suelo", float(razon) <= meta, razon))
                        metas.append((f"{k}: memoria ≤ la de xmllint", float(razon_mem) <= 1.0, razon_mem))

            print(f"\n### Forma {forma}\n")
            cab = ("escala", "xml KiB", "orden", "CPU ms (mín–máx)", "pared ms (mín–máx)", "pico KiB",
                   "CPU/suelo", "pico/xmllint", "fsync (una ejecución)")
            print("| " + " | ".join(cab) + " |")
            print("|" + "|".join("---" for _ in cab) + "|")
            for f in filas:
                print("| " + " | ".join(f) + " |")
            if 8 in escalas and 64 in escalas:
                print()
                partes = []
                for k in ("exportar", "xmllint", "importar", "suelo-imp"):
                    g = cpu_med[(k, 64)] / cpu_med[(k, 8)]
                    partes.append(f"{k} {g:.1f}x")
                    if k in ("exportar", "importar"):
                        metas.append((f"{k}: crecimiento 8x→64x ≤ {META_CRECIMIENTO:g}x", g <= META_CRECIMIENTO, f"{g:.1f}"))
                print("Crecimiento de la CPU de 8x a 64x: " + ", ".join(partes) + ".")
            if metas:
                print(f"\nMetas a {escalas[-1]}x:\n")
                for texto, ok, valor in metas:
                    print(f"- {texto}: {'cumplida' if ok else 'NO cumplida'} ({valor})")


if __name__ == "__main__":
    main()
