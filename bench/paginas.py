#!/usr/bin/env python3
"""The timetable pages at 1x, 8x and 64x a 100-group school (the corta shape of
generar_centro.py, as bench/run makes it): the size of every page, the largest one, and how
long Chromium takes to show the first screen of the largest grid page and of the index.

    paginas.py CLI [--escalas 1,8,64] [--repeticiones 3]

Time to first paint is taken from outside, the way a user meets it: the wall time of
`chromium --headless --screenshot` of the page (which returns once the first screen is laid
out and painted), less the time of the same command on an empty page run just before it
(Chromium's own start, several seconds on a loaded machine). The median of those differences
over the repetitions; the machine is shared, so read them as a few tenths of a second either
way, and run it on a machine without other work for numbers worth quoting."""
import argparse
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

AQUI = Path(__file__).resolve().parent
GENERADOR = AQUI / "generar_centro.py"
CHROMIUM = ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--hide-scrollbars", "--window-size=1280,900"]


def pintar(pagina, perfil, salida):
    """Wall seconds of a screenshot of the page's first screen."""
    orden = CHROMIUM + [f"--user-data-dir={perfil}", f"--screenshot={salida}", f"file://{pagina}"]
    t0 = time.perf_counter()
    subprocess.run(orden, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    return time.perf_counter() - t0


def mediana_pintar(pagina, vacia, perfil, salida, veces):
    """Median over `veces` of the page's time less the empty page's, each pair run together."""
    return statistics.median(pintar(pagina, perfil, salida) - pintar(vacia, perfil, salida)
                             for _ in range(veces))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("cli", type=Path)
    p.add_argument("--escalas", default="1,8,64")
    p.add_argument("--repeticiones", type=int, default=5)
    a = p.parse_args()
    if not shutil.which("chromium"):
        sys.exit("falta chromium")
    with tempfile.TemporaryDirectory(prefix="tov-paginas-") as tmp:
        tmp = Path(tmp)
        vacia = tmp / "vacia.html"
        vacia.write_text("<!DOCTYPE html><html><body></body></html>")
        perfil, captura = tmp / "perfil", tmp / "captura.png"
        arranque = statistics.median(pintar(vacia, perfil, captura) for _ in range(a.repeticiones))
        print(f"Arranque de Chromium (página vacía): {arranque:.2f} s\n")
        print("| escala | grupos | páginas | total MB | mayor página | MB | primera pantalla (s) | índice MB | índice (s) |")
        print("|---|---|---|---|---|---|---|---|---|")
        for escala in [int(e) for e in a.escalas.split(",")]:
            grupos = 100 * escala
            carpeta = tmp / f"x{escala}"
            subprocess.run([sys.executable, str(GENERADOR), str(grupos), str(carpeta)], check=True)
            trabajo = carpeta / "XCAMBIO"
            subprocess.run([str(a.cli), "exportar", str(carpeta / "centro.xml"), "--carpeta", str(trabajo)],
                           check=True, stdout=subprocess.DEVNULL)
            shutil.copy(carpeta / "SOLUC.DBF", trabajo / "SOLUC.DBF")
            horario = carpeta / "horario"
            subprocess.run([str(a.cli), "importar", str(carpeta / "centro.xml"), "--carpeta", str(trabajo),
                            "--horario", str(horario)], check=True, stdout=subprocess.DEVNULL)
            paginas = sorted(horario.glob("*.html"), key=lambda f: f.stat().st_size)
            mayor = max((f for f in paginas if f.name != "index.html"), key=lambda f: f.stat().st_size)
            indice = horario / "index.html"
            t_mayor = mediana_pintar(mayor, vacia, perfil, captura, a.repeticiones)
            t_indice = mediana_pintar(indice, vacia, perfil, captura, a.repeticiones)
            mb = lambda f: f.stat().st_size / 1e6  # noqa: E731
            print(f"| {escala}x | {grupos} | {len(paginas)} | {sum(map(mb, paginas)):.1f} | {mayor.name} | "
                  f"{mb(mayor):.2f} | {t_mayor:.2f} | {mb(indice):.2f} | {t_indice:.2f} |", flush=True)
            shutil.rmtree(carpeta)


if __name__ == "__main__":
    main()
